/*
 * Drives a Form Dialog window against a live database: it is saved into a folder through the
 * catalog pane, moves between table rows and is closed. The login and its table are created once
 * for the suite; each test then gets a catalog rooted in a temporary folder and a window that
 * already holds unsaved work. Dialogs are answered by script, so the answers must be in place
 * before the action that opens them is triggered.
 */
#include "shell/catalogviewpane.h"
#include "shell/documents/documentwindow.h"
#include "shell/documents/frmsaveso.h"
#include "shell/session.h"

#include "connectedshell.h"
#include "sessionroles.h"
#include "controls/catalogview/catalogview.h"
#include "controls/common/imagecontrol.h"
#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbe.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/treeview/treeview.h"
#include "support/testdb.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace Moravel;
using TessaryUtil::PromptAnswer;

namespace {

// Relative to the catalog's local root: with /Forms appended it names both the folder on disk and
// the one chosen in the save dialog.
const QString local = QStringLiteral("/Local Folder");
const ShellTest::Role formLogin{"FormDoc", "", false};
constexpr char formLoginPassword[] = "Form'Pw1";

// A Form Dialog window over a table of the login's own schema, saved into
// local folders through the session's catalog.
class FormDialogWindow : public ShellTest::ConnectedShell {
protected:
    // The role comes first because the schema is created under its authorization. The
    // administrator creates the table, so its ownership is handed over afterwards. The navigation
    // test relies on there being exactly three rows.
    static void SetUpTestSuite()
    {
        ShellTest::createRole(formLogin, formLoginPassword);
        TessaryTest::adminSql(R"(CREATE SCHEMA "FormDoc" AUTHORIZATION "FormDoc";
                                 CREATE TABLE "FormDoc"."Parts" (id integer PRIMARY KEY);
                                 INSERT INTO "FormDoc"."Parts" VALUES (1), (2), (3);
                                 ALTER TABLE "FormDoc"."Parts" OWNER TO "FormDoc";)");
    }
    static void TearDownTestSuite() { TessaryTest::dropRole(formLogin.name); }
    std::pair<QString, QString> login() const override
    {
        return {QString::fromLatin1(formLogin.name), QString::fromLatin1(formLoginPassword)};
    }

    void SetUp() override
    {
        ConnectedShell::SetUp();
        const auto& info = Moravel::shell().sessionGlobalInfo;
        // Files saved by a test land in the temporary folder, which is removed along with the
        // fixture.
        info->userProfile()->setLocalRoot(root.path());
        info->setSystemtablesLoaded(true);
        catalog = new CatalogViewPane;
        main.setCatalogPane(catalog);
        catalog->view().setGlobalInfo(info);
        catalog->view().setConnection(Moravel::shell().sessionConnection);
        ASSERT_TRUE(catalog->view().loadCatalog(info->conMan()->uid(), {}, TessaryCV::itemStoredObjects));
        ASSERT_TRUE(QDir().mkpath(catalog->view().localRoot() + local + "/Forms"));

        auto owned = std::make_unique<TessaryQCon::QBE>();
        // The raw pointer is taken before the window receives ownership; held in a QPointer, it
        // turns null once the control is destroyed.
        qbe = owned.get();
        std::shared_ptr<TessaryDBL::Connection> own;
        ASSERT_TRUE(info->conMan()->getConnection(TessaryDBL::Committed, TessaryDBL::Internal,
                                                  TessaryDBL::AutoCommitOn, own));
        owned->setGlobalInfo(info);
        owned->setConnection(own);
        // Without stored content the dialog counts as new, so its first save asks for a folder and
        // a name.
        owned->setStoredFileContent(nullptr);
        window = new DocumentWindow(main, DocumentKind::FormDialog, std::move(owned));
        window->setWindowTitle("Form Dialog 1");
        window->showDocument();
        auto table = std::make_shared<TessaryMan::TableObject>();
        table->setFormat(TessaryMan::DBOTable);
        // Owner, table and type number are separated by the character with code 4; the double
        // quotes are part of the names.
        table->setObjectName(QStringLiteral("\"FormDoc\"\4\"Parts\"\4%1").arg(TessaryMan::cmTable));
        qbe->setDBOTable(table);
        ASSERT_TRUE(qbe->isDirty());
    }

    // Scripts the save dialog: the folder Forms, the name, Save.
    void saveAs(const QString& name)
    {
        // Only registers the answer; the function runs when the dialog opens, after saveAs() has
        // returned, so the name is captured by copy.
        prompt.answerDialog([=](QDialog& dialog) {
            auto& save = dynamic_cast<frmSaveSO&>(dialog);
            dialog.show();
            // Follows child() from the top node down until it is null, opening each level before
            // the folder is selected.
            for (PlatformTreeView::Node* node = save.ctlCM()->tree().item(1); node; node = node->child())
                node->setExpanded(true);
            save.ctlCM()->setSelectedSOFolder(local + "/Forms");
            save.txtFileName()->setText(name);
            save.cmdSave_Click();
            return save.result();
        });
    }
    QAction* action(const char* name) const { return qbe->menu()->findChild<QAction*>(name); }

    QTemporaryDir root;
    CatalogViewPane* catalog = nullptr;
    QPointer<DocumentWindow> window;
    QPointer<TessaryQCon::QBE> qbe;
};

TEST_F(FormDialogWindow, SaveStoresTheDialogInItsFolderAndTheWindowClosesWithoutAQuestion)
{
    saveAs("Parts form");
    action("mnuSave")->trigger();
    EXPECT_TRUE(catalog->soFileExists(local + "/Forms/Parts form"));
    EXPECT_EQ(main.panelText("xState"), "Form Dialog saved.");
    EXPECT_FALSE(qbe->isDirty());
    EXPECT_EQ(qbe->storedFileContent()->fileName(), local + "/Forms/Parts form");
    // The content keeps the path with its leading slash, while the title shows it without.
    EXPECT_EQ(window->windowTitle(), "Local Folder/Forms/Parts form");
    // Drops what the save recorded, so an empty list afterwards shows that the close asked
    // nothing.
    prompt.clear();
    EXPECT_TRUE(window->closeByProgram());
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(FormDialogWindow, TheFormsKeysWorkAfterAClickOnANavigationArrow)
{
    auto* bar = qbe->findChild<TessaryCCon::Navigation*>("ctrDataScroll");
    ASSERT_NE(bar, nullptr);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::mouseClick(bar->buttonWidget(TessaryCCon::Navigation::NextButton), Qt::LeftButton);
    EXPECT_EQ(bar->rowInfo(), "2 / 3");
    // The arrow takes no focus: the keys go wherever the click left it.
    const struct {
        Qt::Key key;
        const char* row;
    } keys[] = {{Qt::Key_F12, "3 / 3"}, {Qt::Key_F9, "1 / 3"}, {Qt::Key_F11, "2 / 3"}};
    // The steps build on each other from row 2: F12 reaches 3, F9 returns to 1 and F11 goes to 2.
    // F9 passing over row 2 shows it is no single step back, and F11 stopping there that it is no
    // jump to the end.
    for (const auto& k : keys) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, k.key);
        EXPECT_EQ(bar->rowInfo(), k.row) << k.key;
    }
}

TEST_F(FormDialogWindow, AFailedStoreKeepsTheWindowDirtyAndTheCloseAsksAgain)
{
    ASSERT_EQ(catalog->saveFileInFolder(std::make_shared<TessaryMan::StoredFileContent>(), local + "/Forms", "Taken",
                                        false),
              TessaryMan::Saved);
    prompt.answerDialog([&](QDialog& dialog) {
        auto& save = dynamic_cast<frmSaveSO&>(dialog);
        dialog.show();
        for (PlatformTreeView::Node* node = save.ctlCM()->tree().item(1); node; node = node->child())
            node->setExpanded(true);
        save.ctlCM()->setSelectedSOFolder(local + "/Forms");
        save.txtFileName()->setText("Taken");
        prompt.answer(PromptAnswer::Yes);
        save.cmdSave_Click();
        // Withdraws the replacement after the dialog accepted the taken name, so the store meets
        // the existing file and is refused.
        save.setReplaceOrUpdate(false);
        return save.result();
    });
    prompt.answer(PromptAnswer::Ok);
    action("mnuSave")->trigger();
    EXPECT_TRUE(qbe->isDirty());
    // Closing asks; Cancel keeps the window through a disconnect.
    prompt.clear();
    prompt.answer(PromptAnswer::Cancel);
    // Starts at 0, so the 1 checked below can only come from the refused close.
    int cancel = 0;
    Moravel::disconnect(cancel);
    EXPECT_EQ(cancel, 1);
    EXPECT_TRUE(window);
    ASSERT_FALSE(prompt.records().isEmpty());
    // The host named the content before its store was refused.
    EXPECT_EQ(prompt.records().last().text, '"' + local + "/Forms/Taken\"\r\nSave Modified Form Dialog ?");
    EXPECT_TRUE(shell().sessionGlobalInfo->disconnectCanceled());
}

}  // namespace
