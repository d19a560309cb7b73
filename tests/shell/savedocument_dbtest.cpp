/*
 * Drives document windows through saving: from the control that asks for it, through the save
 * dialog or straight past it, into the catalog's folders below a temporary root. A control of the
 * tests' own emits SaveMe; afterwards the window title, the content's name, the status panel and
 * the session's cancel flag show how the save went. Dialog steps have to be scripted with inDialog
 * before the save that opens the dialog, because that save runs them and returns when the dialog
 * has ended.
 */
#include "shell/catalogviewpane.h"
#include "shell/documents/dbprocinfo.h"
#include "shell/documents/documentwindow.h"
#include "shell/documents/frmsaveso.h"
#include "shell/session.h"

#include "connectedshell.h"
#include "sessionroles.h"
#include "controls/catalogview/catalogview.h"
#include "controls/query/sqldialog/directsql.h"
#include "support/testdb.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/treeview/treeview.h"
#include "support/driventimers.h"
#include "support/textsfit.h"
#include "util/twips.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Moravel;
using TessaryMan::StoredFileContent;
using TessaryUtil::PromptAnswer;

namespace {

const QString local = QStringLiteral("/Local Folder");

// Opens every folder, as the user does to reach one.
void expandAll(PlatformTreeView::Node* node)
{
    // Goes along the siblings and recurses into the children of each. A null node ends the loop,
    // so a folder without children needs no check.
    for (; node; node = node->next()) {
        node->setExpanded(true);
        expandAll(node->child());
    }
}

// A tool control that saves as the real ones do: it names no object when it
// has none, raises SaveMe and takes the session's cancel flag as the answer;
// its close question, answered Yes, saves and keeps the window when that was
// cancelled.
class SavingControl : public ShellTest::RecordingControl {
public:
    // Shared with whoever handles SaveMe, so the name given to the content by a save can be read
    // back through this pointer.
    std::shared_ptr<StoredFileContent> content = std::make_shared<StoredFileContent>();
    bool dirty = true;

    Content storedFileContent() override { return content; }
    void clearUnsavedMark() override { dirty = false; }
    // A control without changes closes without saving. A cancelled save is what blocks the close,
    // and it marks the disconnect as cancelled too, since the unload may be part of one.
    void queryUnload(int& cancel, int) override
    {
        if (dirty && save(false) == TessaryMan::SaveCanceled) {
            cancel = 1;
            shell().sessionGlobalInfo->setDisconnectCanceled(true);
        }
    }

    TessaryMan::FileSaveState save(bool saveAs)
    {
        auto handed = content;
        handed->setSqlData(QStringLiteral("SELECT 1"));
        // A content without a name has no object to overwrite, so a plain save turns into a Save
        // As.
        if (handed->fileName().isEmpty())
            saveAs = true;
        // The next line reads the answer to this very save, so SaveMe must be handled before emit
        // returns. With a queued connection the flag would still be that of an earlier save.
        emit SaveMe(handed, saveAs);
        return shell().sessionGlobalInfo->saveTessaryObjectCanceled() ? TessaryMan::SaveCanceled : TessaryMan::Saved;
    }
};

// A login of the saving tests' own, so the save dialog lists only the folders
// these tests make, whatever other tests leave in the test login's tree.
const ShellTest::Role saveLogin{"SaveDoc", "", false};
constexpr char saveLoginPassword[] = "Save'Pw1";

class SaveDocument : public ShellTest::ConnectedShell {
protected:
    static void SetUpTestSuite() { ShellTest::createRole(saveLogin, saveLoginPassword); }
    std::pair<QString, QString> login() const override
    {
        return {QString::fromLatin1(saveLogin.name), QString::fromLatin1(saveLoginPassword)};
    }

    void SetUp() override
    {
        ConnectedShell::SetUp();
        const auto& info = Moravel::shell().sessionGlobalInfo;
        // The temporary directory becomes the local root before the view gets the session's info
        // and loads, so that the tests' objects land there.
        info->userProfile()->setLocalRoot(root.path());
        catalog = new CatalogViewPane;
        main.setCatalogPane(catalog);
        catalog->view().setGlobalInfo(info);
        catalog->view().setConnection(Moravel::shell().sessionConnection);
        ASSERT_TRUE(catalog->view().loadCatalog(info->conMan()->uid(), {}, TessaryCV::itemStoredObjects));
        ASSERT_TRUE(QDir().mkpath(disk(local + "/Reports")));
        ASSERT_TRUE(QDir().mkpath(disk(local + "/Archive")));
    }

    // Maps a stored object's full name to its path on disk: /Local Folder/Reports lies under that
    // same name below the view's local root.
    QString disk(const QString& fullName) const
    {
        return catalog->view().localRoot() + fullName;
    }
    bool stored(const QString& fullName) const { return catalog->soFileExists(fullName); }

    DocumentWindow* open(DocumentKind kind, const QString& name)
    {
        auto owned = std::make_unique<SavingControl>();
        // Borrowed before the move, because the window owns the control from then on. The pointer
        // is good as long as that window lives, and the next open() points it at the newer
        // control.
        control = owned.get();
        control->content->setFileName(name);
        auto* window = new DocumentWindow(main, kind, std::move(owned));
        window->setWindowTitle(name.isEmpty() ? QStringLiteral("SQL Dialog 1") : name);
        window->showDocument();
        return window;
    }

    // Scripts the save dialog: chooses the folder, then runs `step`.
    void inDialog(const QString& folder, std::function<void(frmSaveSO&)> step)
    {
        // The lambda runs later, inside the save, when this call's arguments may be gone, so it
        // copies folder and step. What a step itself captures by reference has to live until then,
        // as the locals of the test do.
        prompt.answerDialog([=](QDialog& dialog) {
            // A cast to a reference throws std::bad_cast when some other dialog turns up, so a
            // wrong dialog cannot pass unnoticed.
            auto& save = dynamic_cast<frmSaveSO&>(dialog);
            dialog.show();
            // With an empty folder the tree is left alone, which lets a test see the folder the
            // dialog opens on by itself.
            if (!folder.isEmpty()) {
                expandAll(save.ctlCM()->tree().item(1));
                save.ctlCM()->setSelectedSOFolder(folder);
            }
            step(save);
            // Whether the step saved or cancelled reaches the code that opened the dialog through
            // this result.
            return save.result();
        });
    }

    // Removes itself with its content when the fixture is destroyed, so the folders start out
    // empty for each test.
    QTemporaryDir root;
    CatalogViewPane* catalog = nullptr;
    SavingControl* control = nullptr;
};

TEST_F(SaveDocument, APlainSaveOverwritesWithoutTheDialogAndShowsTheWindowsTextForTenSeconds)
{
    struct Case {
        DocumentKind kind;
        const char* text;
    };
    const Case cases[] = {{DocumentKind::SQLDialog, "SQL Dialog saved."},
                          {DocumentKind::VisualQuery, "Visual Query saved."},
                          {DocumentKind::TableDefinition, "Draft saved."},
                          {DocumentKind::FormDialog, "Form Dialog saved."}};
    const QString name = local + "/Reports/Plain";
    // The object exists before the loop, so each round replaces it, and the empty prompt records
    // show that nobody was asked.
    ASSERT_EQ(catalog->saveFileInFolder(std::make_shared<StoredFileContent>(), local + "/Reports", "Plain", false),
              TessaryMan::Saved);
    for (const Case& entry : cases) {
        // The state timer runs on driven time: its ten seconds pass in advance() and not on the
        // clock, so the panel text can be checked before it goes.
        TessaryTest::DrivenTimers timers(&main, {{"tmrState", 10000}});
        DocumentWindow* window = open(entry.kind, name);
        EXPECT_EQ(control->save(false), TessaryMan::Saved) << entry.text;
        EXPECT_FALSE(control->dirty);
        // The title is the full name without its leading slash.
        EXPECT_EQ(window->windowTitle(), "Local Folder/Reports/Plain");
        EXPECT_EQ(main.panelText("xState"), entry.text);
        EXPECT_TRUE(prompt.records().isEmpty());
        timers.advance(10000);
        EXPECT_EQ(main.panelText("xState"), "");
        window->closeByProgram();
    }
}

TEST_F(SaveDocument, SaveAsStoresInTheChosenFolderAndNamesWindowAndContentAfterIt)
{
    DocumentWindow* window = open(DocumentKind::SQLDialog, local + "/Reports/Monthly");
    QString offered;
    // Counted before the dialog opens, so that the comparison after the save shows the dialog has
    // left the loaded forms.
    const int forms = loadedForms().count();
    inDialog(local + "/Archive", [&](frmSaveSO& dialog) {
        offered = dialog.fileName();
        EXPECT_TRUE(loadedForms().isLoaded(&dialog));
        dialog.cmdSave_Click();
    });
    // The content already has a full name, but saveAs asks for the dialog all the same. It offers
    // just the last part of the name, Monthly.
    EXPECT_EQ(control->save(true), TessaryMan::Saved);
    EXPECT_EQ(loadedForms().count(), forms);
    EXPECT_EQ(offered, "Monthly");
    EXPECT_TRUE(stored(local + "/Archive/Monthly"));
    EXPECT_EQ(window->windowTitle(), "Local Folder/Archive/Monthly");
    EXPECT_EQ(control->content->fileName(), local + "/Archive/Monthly");
    EXPECT_EQ(main.panelText("xState"), "SQL Dialog saved.");
}

TEST_F(SaveDocument, ANameWithoutAFolderGoesThroughTheDialogAndARootNameGetsOneSlash)
{
    // A procedure's description carries the bare procedure name.
    DocumentWindow* window = open(DocumentKind::DBProcInfo, "proc_of_o'x");
    inDialog(local + "/Archive", [](frmSaveSO& dialog) {
        EXPECT_EQ(dialog.fileName(), "proc_of_o'x");
        dialog.cmdSave_Click();
    });
    // A plain save, yet the dialog comes: the name is not empty but has no folder to store it in.
    EXPECT_EQ(control->save(false), TessaryMan::Saved);
    EXPECT_EQ(window->windowTitle(), "Local Folder/Archive/proc_of_o'x");
    EXPECT_EQ(main.panelText("xState"), "SQL Dialog saved.");

    frmSaveSO dialog(&main, catalog);
    dialog.setFilePath("/");
    dialog.setFileName("Top");
    // A path of / and the name Top share one slash; plain joining with a separator would give
    // //Top.
    EXPECT_EQ(dialog.fullFileName(), "/Top");
}

TEST_F(SaveDocument, AProcedureWindowSavesItsDescriptionUnderTheProcedureName)
{
    TessaryTest::adminSql(R"(DROP SCHEMA IF EXISTS "SAVE'P" CASCADE; CREATE SCHEMA "SAVE'P";
        GRANT USAGE ON SCHEMA "SAVE'P" TO PUBLIC;
        CREATE FUNCTION "SAVE'P".described() RETURNS integer LANGUAGE sql AS 'SELECT 1';)");
    openDBProcInfo("SAVE'P", "described");
    QMdiSubWindow* active = main.mdiArea()->activeSubWindow();
    // When no window opened there is no active subwindow, so null goes on to the assertion below
    // instead of being dereferenced.
    DocumentWindow* window = active ? documentWindow(active->widget()) : nullptr;
    ASSERT_TRUE(window && window->kind().kind == DocumentKind::DBProcInfo);
    // static_cast checks nothing, so this is valid just because the kind was asserted before.
    auto& procedure = static_cast<DBProcInfoControl&>(window->control());
    inDialog(local + "/Archive", [](frmSaveSO& dialog) {
        EXPECT_EQ(dialog.fileName(), "described");
        dialog.cmdSave_Click();
    });
    // trigger() emits at once, so the dialog is scripted before this line, and the save is over
    // when it returns.
    procedure.ctlDescription().menu()->findChild<QAction*>("mnuSave")->trigger();
    EXPECT_TRUE(stored(local + "/Archive/described"));
    EXPECT_EQ(window->windowTitle(), "Local Folder/Archive/described");
    EXPECT_EQ(main.panelText("xState"), "SQL Dialog saved.");
}

TEST_F(SaveDocument, CancelEscapeAndTheCloseBoxStoreNothingAndKeepTheWindowAsItWas)
{
    const std::function<void(frmSaveSO&)> ways[] = {
        [](frmSaveSO& dialog) { dialog.cmdCancel_Click(); },
        [](frmSaveSO& dialog) { QTest::keyClick(dialog.txtFileName(), Qt::Key_Escape); },
        [](frmSaveSO& dialog) { dialog.close(); },
    };
    DocumentWindow* window = open(DocumentKind::SQLDialog, "");
    const QString state = main.panelText("xState");
    for (const auto& way : ways) {
        inDialog(local + "/Archive", [&](frmSaveSO& dialog) {
            // Every way out leaves with a usable name typed in, so an object named Kept would show
            // that the dialog had stored after all.
            dialog.txtFileName()->setText("Kept");
            way(dialog);
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_EQ(control->save(false), TessaryMan::SaveCanceled);
        EXPECT_EQ(window->windowTitle(), "SQL Dialog 1");
        EXPECT_EQ(control->content->fileName(), "");
        EXPECT_TRUE(control->dirty);
        EXPECT_EQ(main.panelText("xState"), state);
        EXPECT_FALSE(stored(local + "/Archive/Kept"));
    }
    // A plain save after a cancelled one is no cancelled save.
    control->content->setFileName(local + "/Archive/Plain");
    // The name has a folder now, so no dialog is scripted. A cancel flag left standing from the
    // last round would make this SaveCanceled.
    EXPECT_EQ(control->save(false), TessaryMan::Saved);
}

// The dialog opens ready for the name: the focus in the name box, every
// text of it whole.
TEST_F(SaveDocument, TheDialogOpensWithTheFocusInTheNameBoxAndEveryTextWhole)
{
    // Save As comes from the active main window.
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    open(DocumentKind::SQLDialog, "");
    inDialog({}, [](frmSaveSO& dialog) {
        // The window system activates the dialog it shows.
        dialog.activateWindow();
        // QApplication::focusWidget() is null while no window of the application has the focus, so
        // the check below has to wait for the activation.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
        EXPECT_EQ(QApplication::focusWidget(), dialog.txtFileName());
        // Compared as one joined string, so that a failure prints the texts that are cut.
        EXPECT_EQ(TessaryTest::cutLabels(dialog).join(" | ").toStdString(), "");
        dialog.cmdCancel_Click();
    });
    EXPECT_EQ(control->save(false), TessaryMan::SaveCanceled);
}

TEST_F(SaveDocument, AnExistingObjectIsReplacedOnlyWhenTheUserSaysYes)
{
    ASSERT_EQ(catalog->saveFileInFolder(std::make_shared<StoredFileContent>(), local + "/Archive", "Taken", false),
              TessaryMan::Saved);
    open(DocumentKind::SQLDialog, "");
    inDialog(local + "/Archive", [&](frmSaveSO& dialog) {
        dialog.txtFileName()->setText("Taken");
        // Each answer is set before the click that raises its question. No keeps the dialog open
        // with the focus in the name box, ready for another name; Yes closes it with
        // replaceOrUpdate() set.
        prompt.answer(PromptAnswer::No);
        dialog.cmdSave_Click();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), dialog.txtFileName());
        prompt.answer(PromptAnswer::Yes);
        dialog.cmdSave_Click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_TRUE(dialog.replaceOrUpdate());
    });
    EXPECT_EQ(control->save(false), TessaryMan::Saved);
    const auto questions = prompt.records();
    // Two questions were asked, and the dialog itself is recorded as well, which makes three.
    ASSERT_EQ(questions.size(), 3);
    EXPECT_EQ(questions.at(1).text, "Object already exists.\r\nDo you want to replace it ?");
    EXPECT_EQ(questions.at(1).title, "");
    EXPECT_EQ(questions.at(1).icon, TessaryUtil::PromptIcon::NoIcon);
    EXPECT_EQ(questions.at(1).buttons, TessaryUtil::PromptButtons::YesNo);
}

TEST_F(SaveDocument, TheNameBoxDropsTheTenCharactersTypedOrPastedAndTakesSixtyFourAtMost)
{
    frmSaveSO dialog(&main, catalog);
    dialog.show();
    QLineEdit* box = dialog.txtFileName();
    QTest::keyClicks(box, "Q1.2");
    EXPECT_EQ(box->text(), "Q12");
    box->clear();
    QApplication::clipboard()->setText(R"(a/b>:<\?*."|)");
    box->paste();
    EXPECT_EQ(box->text(), "ab");
    box->setText(QString(64, 'x'));
    // The box is full at 64 characters, so the typed y is ignored and pushes nothing out.
    QTest::keyClicks(box, "y");
    EXPECT_EQ(box->text(), QString(64, 'x'));
    // A name the caller or a clicked object brings is filtered as well.
    dialog.setFileName("../up");
    EXPECT_EQ(box->text(), "up");
    dialog.setFileName({});
    // With an empty name the button stores nothing and puts the focus back into the name box.
    dialog.cmdSave_Click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), box);
}

TEST_F(SaveDocument, ARefusedStoreSaysSoAndKeepsTheWindowThroughACloseAndADisconnect)
{
    ASSERT_EQ(catalog->saveFileInFolder(std::make_shared<StoredFileContent>(), local + "/Archive", "Taken", false),
              TessaryMan::Saved);
    DocumentWindow* window = open(DocumentKind::SQLDialog, "");
    // The dialog leaves the replace flag false, as a store that refuses sees it.
    inDialog(local + "/Archive", [&](frmSaveSO& dialog) {
        dialog.txtFileName()->setText("Taken");
        prompt.answer(PromptAnswer::Yes);
        dialog.cmdSave_Click();
        // The dialog has accepted by now. Taking the flag back makes the store meet an existing
        // object without leave to replace it.
        dialog.setReplaceOrUpdate(false);
    });
    prompt.answer(PromptAnswer::Ok);  // the store's own message
    // A QPointer turns null when its object is deleted, so it can still be asked after the
    // disconnect whether the window is there.
    const QPointer<DocumentWindow> kept(window);
    int cancel = 0;
    // The disconnect asks the window to close, which runs the control's queryUnload and with it
    // the save. The store refuses, the save counts as cancelled, and that comes back here as
    // cancel 1.
    Moravel::disconnect(cancel);
    EXPECT_EQ(cancel, 1);
    EXPECT_TRUE(kept);
    EXPECT_EQ(main.panelText("xState"), "Error While Saving");
    EXPECT_TRUE(shell().sessionGlobalInfo->disconnectCanceled());
    EXPECT_TRUE(shell().sessionGlobalInfo->conMan()->isConnected());
    EXPECT_TRUE(control->dirty);
}

TEST_F(SaveDocument, TheNextDialogOpensOnTheLastFolderWithItsPlacementFromTheRegistry)
{
    open(DocumentKind::SQLDialog, "");
    QRect placed;
    inDialog(local + "/Archive", [&](frmSaveSO& dialog) {
        dialog.setGeometry(120, 90, 420, 380);
        placed = dialog.geometry();
        dialog.txtFileName()->setText("First");
        dialog.cmdSave_Click();
    });
    ASSERT_EQ(control->save(false), TessaryMan::Saved);
    QSettings registry(qEnvironmentVariable("TESSARY_REGISTRY"), QSettings::IniFormat);
    EXPECT_FALSE(registry.allKeys().filter("SaveSO").isEmpty());

    // The first save gave the content a full name, with which a plain save would skip the dialog.
    // Clearing it brings the dialog back.
    control->content->setFileName({});
    QString folder;
    QRect reopened;
    inDialog({}, [&](frmSaveSO& dialog) {
        folder = dialog.ctlCM()->selectedSOFolder();
        reopened = dialog.geometry();
        dialog.cmdCancel_Click();
    });
    control->save(false);
    EXPECT_EQ(folder, local + "/Archive");
    // Just the size is compared, as the window system may shift the position.
    EXPECT_EQ(reopened.size(), placed.size());
}

TEST_F(SaveDocument, ShrinkingBelowThreeButtonHeightsMovesNothing)
{
    frmSaveSO dialog(&main, catalog);
    dialog.show();
    dialog.resize(500, 400);
    const QRect tree = dialog.ctlCM()->geometry();
    const QRect save = dialog.cmdSave()->geometry();
    // One pixel short of three button heights, so the layout made for 500 by 400 has to stay.
    dialog.resize(500, 3 * dialog.cmdSave()->height() - 1);
    EXPECT_EQ(dialog.ctlCM()->geometry(), tree);
    EXPECT_EQ(dialog.cmdSave()->geometry(), save);
    // bottom() + 1 is the first pixel row under the Save button, so Cancel starts 40 twips below
    // it.
    EXPECT_EQ(dialog.cmdCancel()->y(), save.bottom() + 1 + TessaryUtil::Twips::toPixelsY(40));
}

}  // namespace
