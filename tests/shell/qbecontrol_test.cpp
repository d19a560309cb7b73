#include "controls/common/documentcontrol.h"
#include "controls/query/formdialog/qbe.h"
#include "dblayer/connection.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "util/prompt.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using TessaryCCon::DocumentControl;

// The Form Dialog as its window sees it: every member of the document
// control reaches the dialog, and its events arrive as the window's.
TEST(FormDialogAsDocumentControl, TakesEveryMemberAndRaisesTheEvents)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    auto owner = std::make_unique<TessaryQCon::QBE>();
    TessaryQCon::QBE* qbe = owner.get();
    DocumentControl& control = *owner;

    control.setGlobalInfo(std::make_shared<TessaryMan::GlobalInfo>());
    EXPECT_EQ(qbe->maskRows().size(), 1 + TessaryQCon::QBE::startRows);
    auto connection = std::make_shared<TessaryDBL::Connection>();
    control.setConnection(connection);
    EXPECT_EQ(control.connection(), connection);
    EXPECT_EQ(qbe->connection(), connection);
    control.setAppVersion(72100);
    EXPECT_EQ(qbe->appVersion(), 72100);
    QWidget main;
    control.setCallingWindow(&main);
    EXPECT_EQ(qbe->callingWindow(), &main);
    control.setHostCaption("Form Dialog 2");
    control.setStoredFileContent(nullptr);
    EXPECT_EQ(qbe->state().captionText, "Form Dialog 2");
    // A stored dialog naming no table it can read says so.
    auto content = std::make_shared<TessaryMan::StoredFileContent>();
    content->setFileName("Kept");
    control.setStoredFileContent(content);
    // The content is described anew, under the name it had.
    const auto described = control.storedFileContent();
    EXPECT_EQ(described, qbe->state().storedFileContent);
    EXPECT_EQ(described->fileName(), "Kept");
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, "- 23104 Cannot load table definition");
    control.execute();  // no table: nothing to run
    int cancel = 0;
    control.queryUnload(cancel, 0);
    EXPECT_EQ(cancel, 0);
    qbe->setIsDirty(true);
    control.clearUnsavedMark();
    EXPECT_FALSE(qbe->isDirty());

    QSignalSpy activate(&control, &DocumentControl::Activate);
    QSignalSpy moves(&control, &DocumentControl::MouseMove);
    QSignalSpy exports(&control, &DocumentControl::ShowSQLInDirectSQL);
    QSignalSpy captions(&control, &DocumentControl::CaptionChanged);
    emit qbe->Activate();
    emit qbe->CaptionChanged("Form Dialog 2 (read only)");
    ASSERT_EQ(captions.count(), 1);
    EXPECT_EQ(captions[0][0].toString(), "Form Dialog 2 (read only)");
    emit qbe->MouseMove(1, 2, 3, 4);
    emit qbe->ShowSQLInDirectSQL(content);
    EXPECT_EQ(activate.count(), 1);
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves[0][3].toFloat(), 4);
    EXPECT_EQ(exports.count(), 1);
    // SaveMe arrives at once, so the host's answer is there when it returns.
    auto replaced = std::make_shared<TessaryMan::StoredFileContent>();
    QObject::connect(&control, &DocumentControl::SaveMe,
                     [&](std::shared_ptr<TessaryMan::StoredFileContent>& saved, bool) { saved = replaced; });
    std::shared_ptr<TessaryMan::StoredFileContent> asked = content;
    emit qbe->SaveMe(asked, false);
    EXPECT_EQ(asked, replaced);
}
