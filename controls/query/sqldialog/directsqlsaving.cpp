// Saving the SQL Dialog's text through its host, and the question before
// the host window closes.
#include "controls/query/sqldialog/directsql.h"

#include "controls/query/reporter.h"
#include "controls/query/sqldialog/directsqlparts.h"
#include "dblayer/connection.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "util/prompt.h"

#include <QAction>
#include <QMenu>

namespace TessaryQCon {

using DirectSQLParts::source;

// Fills the content and raises SaveMe; a never-stored text is always saved
// as. The host reports a cancelled or failed store through the session flag.
TessaryMan::FileSaveState DirectSQL::saveDSQLObject(bool saveAs)
{
    return guarded(source, "saveDSQLObject", [&] {
        TessaryMan::FileSaveState state = TessaryMan::NotSave;
        auto& content = storedFileContent_;
        if (!content)
            storedFileContent();
        content->setSqlData(rtfSQL_->text());
        content->setAppVersion(appVersion());
        content->setVersion(appVersion());
        content->setStoredIcon(TessaryMan::cmStoredDSQL);
        content->setFileType(TessaryMan::fileTypeStatement);
        if (content->fileName().isEmpty())
            saveAs = true;
        const QPointer<DirectSQL> self(this);
        emit SaveMe(content, saveAs);
        if (self && globalInfo_ && globalInfo_->saveTessaryObjectCanceled())
            state = TessaryMan::SaveCanceled;
        return state;
    }, TessaryMan::NotSave);
}

void DirectSQL::queryUnload(int& Cancel, int /*UnloadMode*/)
{
    guarded(source, "queryUnload", [&] {
        if (!globalInfo_)
            return;
        const QPointer<DirectSQL> self(this);
        askToSave(Cancel);
        if (self && Cancel == 0)
            askToCommit(Cancel);
    });
}

void DirectSQL::keepOpen(int& Cancel)
{
    Cancel = 1;
    globalInfo_->setDisconnectCanceled(true);
}

void DirectSQL::askToSave(int& Cancel)
{
    if (!globalInfo_->userProfile()->confirmation() || !isDirty_ || !globalInfo_->systemtablesLoaded())
        return;
    rtfSQL_->SetSelectionIndexes(0, int(rtfSQL_->text().size()));
    const QString fileName = storedFileContent()->fileName();
    const QString question = fileName.isEmpty()
                                 ? tr("Save SQL Dialog ?")
                                 : QLatin1Char('"') + fileName + QStringLiteral("\"\r\n") + tr("Save Modified Statement ?");
    const TessaryUtil::PromptAnswer answer =
        TessaryUtil::messageBox(question, TessaryUtil::PromptButtons::YesNoCancel, TessaryUtil::PromptIcon::Question,
                                tr("SQL Dialog"));
    if (answer == TessaryUtil::PromptAnswer::Yes) {
        if (saveDSQLObject(false) == TessaryMan::SaveCanceled)
            keepOpen(Cancel);
    } else if (answer == TessaryUtil::PromptAnswer::Cancel) {
        keepOpen(Cancel);
    }
}

// Closing the window ends its connection, which rolls its transaction back:
// changes made with auto commit off are never thrown away unasked. Asked
// whatever the confirmation setting, since the changes cannot be had again.
void DirectSQL::askToCommit(int& Cancel)
{
    const std::shared_ptr<TessaryDBL::Connection> connection = connection_;
    if (!connection || running_ || !connection->hasUncommittedChanges())
        return;
    const TessaryUtil::PromptAnswer answer = TessaryUtil::messageBox(
        tr("Commit the changes made in this SQL Dialog ?\r\nNo rolls them back."),
        TessaryUtil::PromptButtons::YesNoCancel, TessaryUtil::PromptIcon::Question, tr("SQL Dialog"));
    if (answer == TessaryUtil::PromptAnswer::Cancel) {
        keepOpen(Cancel);
    } else if (answer == TessaryUtil::PromptAnswer::Yes && !connection->commit()) {
        connection->showLastDBError();
        keepOpen(Cancel);
    }
}

}  // namespace TessaryQCon
