/*
 * Drives the SQL dialogs and trigger definition windows of the shell against a live PostgreSQL
 * server. A test connects as one of two roles, opens windows through the shell's own functions,
 * then compares window titles, connection modes, recorded prompts and the number of server
 * backends the role holds. The suite's set-up creates the roles before the first connect, and the
 * server keeps its state from one test to the next. Closing and disconnecting leave part of their
 * work to the event loop, so many checks come after settle().
 */
#include "shell/asobjectsuggestions.h"
#include "shell/common.h"
#include "shell/documents/documentwindow.h"
#include "shell/documents/sqldialogopeners.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/session.h"
#include "shell/shellvalues.h"
#include "shell/strings.h"

#include "controls/common/asobject.h"
#include "controls/common/autosuppose.h"
#include "controls/query/sqldialog/directsql.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "documentsession.h"
#include "fakes.h"
#include "sessionroles.h"
#include "management/session/appmanagement.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Moravel;
using ShellTest::backends;
using ShellTest::Role;
using TessaryDBL::AutoCommitOff;
using TessaryDBL::AutoCommitOn;
using TessaryUtil::PromptAnswer;
using TessaryUtil::PromptButtons;
using TessaryUtil::PromptIcon;

namespace {

// The quote is deliberate test data: creating the roles and logging in both have to carry it
// through unharmed.
constexpr char password[] = "Pw'1";

// Apart from the name, the two roles differ only in the last field. With false, an auto commit off
// dialog gets a connection of its own; with true, it shares the session's connection.
const Role standardUser{"DOCUMENTS_STD", "CREATEDB", false};
const Role exclusiveUser{"DOCUMENTS_EXCL", "CREATEDB", true};

class DocumentSession : public ShellTest::DocumentSession {
protected:
    // GoogleTest runs this once before the first test of the suite, so all tests share the two
    // roles and backend counts by role name are only meaningful if earlier sessions have ended.
    static void SetUpTestSuite()
    {
        for (const Role& role : {standardUser, exclusiveUser})
            ShellTest::createRole(role, password);
    }

    // This one-argument form hides the base class's connectAs, which is why the call inside has to
    // be qualified.
    void connectAs(const Role& role) { ShellTest::DocumentSession::connectAs(role, password); }

    // The cast is unchecked, so the window passed in must hold a DirectSQL control, as the SQL
    // dialogs here do.
    static TessaryQCon::DirectSQL* directSQL(const DocumentWindow& window)
    {
        return &static_cast<TessaryQCon::DirectSQL&>(window.control());
    }

    // The lookup goes by Qt object name and type together; findChild returns null if either stops
    // matching.
    static PlatformSqlEditor::TessaryDSQLInput* editor(const DocumentWindow& window)
    {
        return directSQL(window)->findChild<PlatformSqlEditor::TessaryDSQLInput*>("rtfSQL");
    }

    // Types `text` into the window's editor as the user does.
    static void typeInto(const DocumentWindow& window, const char* text)
    {
        // Keys are sent to the focus proxy, the widget that takes the keyboard focus on the
        // editor's behalf.
        QWidget* typing = editor(window)->focusProxy();
        typing->setFocus();
        QTest::keyClicks(typing, text);
    }
};

TEST_F(DocumentSession, AUserWhoIsNotExclusiveGetsANewConnectionInTheNewWindowModes)
{
    connectAs(standardUser);
    ASSERT_EQ(windows().size(), 1);
    EXPECT_EQ(newest()->windowTitle(), "SQL Dialog 1");
    const auto app = shell().sessionGlobalInfo->userProfile()->appManagment();
    for (std::int32_t autoCommit : {AutoCommitOn, AutoCommitOff}) {
        // The doubled quote has to reach the editor exactly as given, which the last check of the
        // loop confirms.
        openNewSQLDialog(autoCommit, "SELECT 'O''X'");
        const auto connection = newest()->control().connection();
        ASSERT_TRUE(connection);
        EXPECT_NE(connection, shell().sessionConnection);
        EXPECT_EQ(connection->autoCommit(), autoCommit);
        // For this user the isolation level and SQL mode come from the user profile, whereas the
        // exclusive user's auto commit on dialog takes the driver's values.
        EXPECT_EQ(connection->isoLevel(), app->isoLevel());
        EXPECT_EQ(connection->sqlMode(), app->sqlMode());
        EXPECT_EQ(newest()->property("iconKey").toString(), autoCommit == AutoCommitOff ? "IconSQLACOff" : "");
        EXPECT_EQ(editorText(*newest()), "SELECT 'O''X'");
    }
    EXPECT_EQ(newest()->windowTitle(), "SQL Dialog 3");
    EXPECT_EQ(main->panelText("xState"), "");
    // One backend for the session plus one for each of the three dialogs: 1 + 3 = 4. Closing the
    // newest dialog brings it to 3.
    EXPECT_EQ(backends(standardUser), 4);

    // Closing hands the window's connection back at once.
    newest()->frame()->close();
    EXPECT_EQ(backends(standardUser), 3);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(DocumentSession, TheFirstSQLDialogAfterANewConnectIsNumberOneAgain)
{
    connectAs(standardUser);
    openNewSQLDialog(AutoCommitOn, QString());
    EXPECT_EQ(newest()->windowTitle(), "SQL Dialog 2");
    // disconnect reports through this argument: it becomes 1 when a question is answered with
    // Cancel and the session stays, and remains 0 when the session ends.
    int cancel = 0;
    Moravel::disconnect(cancel);
    settle();
    EXPECT_TRUE(windows().isEmpty());
    connectAs(standardUser);
    ASSERT_EQ(windows().size(), 1);
    EXPECT_EQ(newest()->windowTitle(), "SQL Dialog 1");
}

// The SQL Dialog that follows a connect belongs to that session alone: a
// disconnect before it opened leaves no window and no connection, and the
// next session gets one SQL Dialog of its own.
TEST_F(DocumentSession, TheSQLDialogThatFollowsAConnectOpensInItsOwnSessionOnly)
{
    // startConnect is used instead of connectAs so that the disconnect arrives before the dialog
    // that follows a connect has opened.
    startConnect(standardUser, password);
    int cancel = 0;
    Moravel::disconnect(cancel);
    // Processing events for a while gives a dialog that was still due the chance to appear;
    // without the wait an empty window list would prove nothing.
    QTest::qWait(100);
    EXPECT_TRUE(windows().isEmpty());
    // The server winds up a closed connection in its own time, so the count is polled for up to
    // ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return backends(standardUser) == 0; }, 10000));

    connectAs(standardUser);
    QTest::qWait(100);
    ASSERT_EQ(windows().size(), 1);
    EXPECT_EQ(newest()->windowTitle(), "SQL Dialog 1");
    EXPECT_NE(newest()->control().connection(), shell().sessionConnection);
    // Two backends are the session's connection and the single dialog's own. A dialog left over
    // from the first connect would raise the count.
    EXPECT_TRUE(QTest::qWaitFor([&] { return backends(standardUser) == 2; }, 10000));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(DocumentSession, FortyThreeLoadedFormsOpenOneMoreAndFortyFourRefuse)
{
    connectAs(standardUser);
    // Hidden forms count as loaded too. The loop starts at the current count, so it tops up to
    // exactly 43 however many forms the connect has loaded.
    for (int index = loadedForms().count(); index < 43; ++index)
        loadedForms().loadHidden(QString("dialog %1").arg(index));
    openNewSQLDialog(AutoCommitOn, QString());
    EXPECT_EQ(loadedForms().count(), 44);
    const int open = windows().size();

    // With 44 forms loaded both calls are refused. The trigger named here need not exist, because
    // the limit is reported and not a missing definition.
    openNewSQLDialog(AutoCommitOn, QString());
    openTriggerDefinition("public", "none", "none");
    EXPECT_EQ(windows().size(), open);
    ASSERT_EQ(prompt.records().size(), 2);
    for (const auto& record : prompt.records()) {
        EXPECT_EQ(record.text, "-23054 Maximum numbers of windows reached.");
        EXPECT_EQ(record.icon, PromptIcon::Critical);
        EXPECT_EQ(record.title, "");
    }
}

TEST_F(DocumentSession, AnExclusiveUsersAutoCommitOffDialogHoldsTheSessionConnectionAndClosesOnlyWithTheSession)
{
    // Set before connecting, so that the setting is in place when the session starts.
    shell().startAutoCommit = AutoCommitOff;
    connectAs(exclusiveUser);
    closeDocuments();
    // The steps below depend on this count: the first auto commit off dialog makes it 3 + 1 = 4,
    // and at four a second such dialog does not open.
    ASSERT_EQ(loadedForms().count(), 3);

    openNewSQLDialog(AutoCommitOff, QString());
    QPointer<DocumentWindow> window = newest();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->control().connection(), shell().sessionConnection);
    EXPECT_EQ(window->property("iconKey").toString(), "IconSQLACOff");
    // A close by the user leaves this window loaded, since it works on the session's connection;
    // the disconnect at the end of the test does remove it.
    window->frame()->close();
    EXPECT_TRUE(loadedForms().isLoaded(window));

    // With four forms loaded no window opens, silently.
    openNewSQLDialog(AutoCommitOff, QString());
    EXPECT_EQ(windows().size(), 1);
    EXPECT_EQ(main->panelText("xState"), "");

    // Auto commit on takes the driver's modes.
    openNewSQLDialog(AutoCommitOn, QString());
    const auto connection = newest()->control().connection();
    // The bound of four forms does not stop an auto commit on dialog, which opens with a
    // connection separate from the session's.
    EXPECT_NE(connection, shell().sessionConnection);
    EXPECT_EQ(connection->isoLevel(), manager().driverIsoLevel());
    EXPECT_EQ(connection->sqlMode(), manager().driverSQLMode());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    int cancel = 0;
    Moravel::disconnect(cancel);
    EXPECT_EQ(cancel, 0);
    EXPECT_FALSE(loadedForms().isLoaded(window));
}

TEST_F(DocumentSession, AStoredAutoCommitOffStatementWarnsAnExclusiveUserAndStillAsksForItsConnection)
{
    connectAs(exclusiveUser);
    auto content = std::make_shared<TessaryMan::StoredFileContent>();
    content->setAutoCommit(AutoCommitOff);
    content->setSqlData("SELECT 1");
    content->setFileName("Stored/O'X statement");
    // The count is taken after the connect, which opens a window itself, so only the growth by one
    // is checked.
    const int open = windows().size();
    openSQLDialog(content);
    ASSERT_FALSE(prompt.records().isEmpty());
    // The warning does not stop the opening: the window still appears, titled with the stored file
    // name instead of a numbered title, and with the auto commit off icon.
    EXPECT_EQ(prompt.records().at(0).text, "-23056 User is exclusive.");
    EXPECT_EQ(prompt.records().at(0).icon, PromptIcon::NoIcon);
    ASSERT_EQ(windows().size(), open + 1) << messages().join('|').toStdString();
    EXPECT_EQ(newest()->windowTitle(), "Stored/O'X statement");
    EXPECT_EQ(editorText(*newest()), "SELECT 1");
    EXPECT_EQ(newest()->property("iconKey").toString(), "IconSQLACOff");
}

TEST_F(DocumentSession, WithoutSystemTablesTheSessionStartsDialogCannotBeClosedByTheUser)
{
    connectAs(standardUser);
    shell().sessionGlobalInfo->setSystemtablesLoaded(false);
    std::shared_ptr<TessaryDBL::Connection> connection;
    // The connection is requested with auto commit on, although it goes to the auto commit off
    // opener. The test is about who may close the window, not about transactions.
    ASSERT_TRUE(manager().getConnection(manager().driverIsoLevel(), manager().driverSQLMode(), AutoCommitOn, connection));
    showDirectSQLAutoCommitOff(connection);
    QPointer<DocumentWindow> window = newest();
    EXPECT_EQ(window->windowTitle(), "SQL Dialog");
    // The user's close is refused and the window stays loaded, while closeByProgram below
    // succeeds, so only the program can remove it.
    window->frame()->close();
    settle();
    EXPECT_TRUE(loadedForms().isLoaded(window));
    EXPECT_TRUE(window->closeByProgram());
}

TEST_F(DocumentSession, ATriggerOfAQuotedTableOpensWithItsDefinitionAndAMissingOneLeavesNoConnection)
{
    // Dropping the schema first clears what an interrupted run left behind. Schema, table and
    // trigger names all contain a quote, so a lookup that failed to escape them would not find the
    // trigger. The grant lets the test role reach the schema.
    TessaryTest::adminSql(R"(
        DROP SCHEMA IF EXISTS "Doc'S" CASCADE;
        CREATE SCHEMA "Doc'S";
        CREATE TABLE "Doc'S"."O'X" (id int);
        CREATE FUNCTION "Doc'S".touch() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NEW; END $$;
        CREATE TRIGGER "Trg'1" BEFORE INSERT ON "Doc'S"."O'X" FOR EACH ROW EXECUTE FUNCTION "Doc'S".touch();
        GRANT USAGE ON SCHEMA "Doc'S" TO PUBLIC;)");
    connectAs(standardUser);
    const int before = backends(standardUser);

    openTriggerDefinition("Doc'S", "Trg'1", "O'X");
    ASSERT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(newest()->windowTitle(), "Trg'1 for O'X");
    EXPECT_TRUE(editorText(*newest()).contains("CREATE TRIGGER \"Trg'1\"")) << editorText(*newest()).toStdString();
    EXPECT_EQ(newest()->control().connection()->autoCommit(), AutoCommitOn);
    // The definition window holds one connection of its own on top of those open before.
    EXPECT_EQ(backends(standardUser), before + 1);

    const int open = windows().size();
    // The trigger exists, but on another table, so this shows that the table name takes part in
    // the lookup. The failed read must leave neither a window nor a backend.
    openTriggerDefinition("Doc'S", "Trg'1", "other");
    EXPECT_EQ(windows().size(), open);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).text, "Cannot read trigger definition.");
    EXPECT_EQ(prompt.records().at(0).title, "Missing Information");
    EXPECT_EQ(prompt.records().at(0).icon, PromptIcon::Critical);
    EXPECT_EQ(backends(standardUser), before + 1);

    // The server ended the session's backends: the definition cannot be read.
    TessaryTest::adminSql(QString("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '%1'")
                              .arg(standardUser.name));
    openTriggerDefinition("Doc'S", "Trg'1", "O'X");
    EXPECT_EQ(windows().size(), open);
    EXPECT_EQ(prompt.records().last().text, "Cannot read trigger definition.");
    EXPECT_EQ(backends(standardUser), 0);
    TessaryTest::adminSql(R"(DROP SCHEMA "Doc'S" CASCADE)");
}

TEST_F(DocumentSession, DisconnectFromADocumentWindowsOwnMenuClosesItSafely)
{
    connectAs(standardUser);
    openNewSQLDialog(AutoCommitOn, QString());
    QPointer<DocumentWindow> window = newest();
    // Triggering a disabled QAction does nothing, so the action is enabled by hand first.
    window->action("mnuFileDisconnect")->setEnabled(true);
    window->action("mnuFileDisconnect")->trigger();
    settle();
    // The QPointer turns null only once the window is destroyed, so this proves more than that it
    // was hidden. The window's own action set off its removal, and settle() lets that finish.
    EXPECT_FALSE(window);
    EXPECT_FALSE(manager().isConnected());
    EXPECT_EQ(backends(standardUser), 0);
}

// Exit in the Session menu of an active document window ends the program as
// the main window's own Exit does, after the questions of the windows it
// closes; a window that is kept keeps the program.
TEST_F(DocumentSession, ExitFromAnActiveDocumentWindowsMenuEndsTheProgramAfterItsQuestions)
{
    const struct {
        const char* name;
        PromptAnswer answer;
        bool ended;
    } cases[] = {
        {"Cancel keeps the program", PromptAnswer::Cancel, false},
        {"No ends it", PromptAnswer::No, true},
    };
    connectAs(standardUser);
    shell().sessionGlobalInfo->userProfile()->setConfirmation(true);
    openNewSQLDialog(AutoCommitOn, QString());
    QPointer<DocumentWindow> window = newest();
    typeInto(*window, "SELECT 1");
    ASSERT_TRUE(directSQL(*window)->isDirty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        prompt.answer(c.answer);
        QMenu* session = main->menuBar()->actions().first()->menu();
        // The main window's first menu must be the document window's own, which shows that the
        // active document has put its menus in the bar.
        ASSERT_EQ(session, window->menus().first());
        // Emitted by hand to stand for the user opening the menu, before Exit is looked up and
        // checked for being enabled.
        emit session->aboutToShow();
        QAction* exit = session->findChild<QAction*>("mnuFileExit");
        ASSERT_TRUE(exit && exit->isEnabled());
        // The program's loop ends by itself when Exit closes the main window.
        QTimer::singleShot(0, main.get(), [&] {
            // This has to run inside exec(), because QApplication::exit has no effect before the
            // loop has started.
            exit->trigger();
            if (main->isVisible())
                QApplication::exit(2);
        });
        QTimer failsafe;
        failsafe.setSingleShot(true);
        QObject::connect(&failsafe, &QTimer::timeout, [] { QApplication::exit(1); });
        failsafe.start(30000);
        // The code tells how the loop ended: 0 when it finished by itself, 2 when the main window
        // was still visible after Exit, 1 when the thirty-second failsafe fired.
        EXPECT_EQ(QApplication::exec(), c.ended ? 0 : 2);
        settle();
        ASSERT_EQ(messages(), QStringList{"Save SQL Dialog ?"});
        EXPECT_EQ(main->isVisible(), !c.ended);
        EXPECT_EQ(bool(window), !c.ended);
        EXPECT_EQ(manager().isConnected(), !c.ended);
        EXPECT_EQ(recent.calls.contains("saveConnections"), c.ended);
    }
    EXPECT_EQ(backends(standardUser), 0);
}

TEST_F(DocumentSession, ASQLDialogHoldsTheSessionsSuggestionsAndKeyWordsFromLoadToUnload)
{
    ASObjectSuggestions suggestions;
    // Declared after the suggestions, so it is destroyed before them. It is also in place before
    // the connect and the dialog's load.
    const ScopedSessionSuggestions installed(&suggestions);
    connectAs(standardUser);
    openNewSQLDialog(AutoCommitOn, QStringLiteral("select 1"));
    QPointer<DocumentWindow> window = newest();
    auto* list = directSQL(*window)->findChild<TessaryCCon::AutoSuppose*>("ctlAutoSuppose");
    PlatformSqlEditor::TessaryDSQLInput* text = editor(*window);
    EXPECT_EQ(list->autoSuppose(), suggestions.asObject());
    EXPECT_EQ(suggestions.asObject()->sqlSupposeList()->size(), 419);
    EXPECT_TRUE(text->isKeyWordAt(0));

    // The list and editor pointers are read again after this close, so settle() must wait until
    // the end of the test; it could delete the controls.
    EXPECT_TRUE(window->closeByProgram());
    // Reading an emptied list makes a new, empty object.
    EXPECT_NE(list->autoSuppose(), suggestions.asObject());
    EXPECT_EQ(list->autoSuppose()->totalCount(), 0);
    EXPECT_FALSE(text->isKeyWordAt(0));
    settle();
}

TEST_F(DocumentSession, ClosingADialogWithTypedTextAsksFirstAndCancelKeepsItThroughADisconnect)
{
    struct Case {
        const char* name;
        bool confirmation;
        PromptAnswer answer;
        bool asked;
        bool kept;
    };
    // The third row pairs Cancel with no question: had the dialog asked, Cancel would have kept
    // the window and the row would fail.
    const Case cases[] = {
        {"Cancel keeps it", true, PromptAnswer::Cancel, true, true},
        {"No closes it", true, PromptAnswer::No, true, false},
        {"without confirmation nothing is asked", false, PromptAnswer::Cancel, false, false},
    };
    connectAs(standardUser);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        shell().sessionGlobalInfo->userProfile()->setConfirmation(c.confirmation);
        openNewSQLDialog(AutoCommitOn, QString());
        QPointer<DocumentWindow> window = newest();
        typeInto(*window, "SELECT 'O''X'");
        ASSERT_TRUE(directSQL(*window)->isDirty());

        prompt.answer(c.answer);
        window->frame()->close();
        settle();
        // The null check comes first because the window may already be destroyed after settle().
        EXPECT_EQ(bool(window) && loadedForms().isLoaded(window), c.kept);
        ASSERT_EQ(prompt.records().size(), c.asked ? 1 : 0);
        if (!c.asked)
            continue;
        const auto& question = prompt.records().at(0);
        EXPECT_EQ(question.text, "Save SQL Dialog ?");
        EXPECT_EQ(question.title, "SQL Dialog");
        EXPECT_EQ(question.buttons, PromptButtons::YesNoCancel);
        EXPECT_EQ(question.icon, PromptIcon::Question);
        if (!c.kept)
            continue;

        // Only the kept window gets here. A disconnect has to ask about it as well, and Cancel
        // there keeps both the window and the session.
        prompt.answer(PromptAnswer::Cancel);
        int cancel = 0;
        Moravel::disconnect(cancel);
        settle();
        EXPECT_EQ(cancel, 1);
        EXPECT_TRUE(manager().isConnected());
        EXPECT_TRUE(window && loadedForms().isLoaded(window));
        // Removes the kept window so that the next row starts without it.
        prompt.answer(PromptAnswer::No);
        EXPECT_TRUE(window->closeByProgram());
        settle();
    }
    EXPECT_TRUE(prompt.unanswered().isEmpty());
}

// Changes made with auto commit off are never rolled back unasked: the close
// box and a disconnect ask Commit (Yes), Rollback (No) or Cancel.
TEST_F(DocumentSession, ClosingADialogWithUncommittedChangesAsksToCommitThem)
{
    TessaryTest::adminSql("DROP TABLE IF EXISTS public.pending_rows; CREATE TABLE public.pending_rows (n integer); "
                          "GRANT ALL ON public.pending_rows TO \"DOCUMENTS_STD\"");
    // The count runs over the admin connection, outside the dialog's transaction, so it sees
    // committed rows only.
    const auto rows = [] { return TessaryTest::adminSql("SELECT count(*) FROM public.pending_rows"); };
    struct Case {
        const char* name;
        const char* statement;
        bool byDisconnect;
        PromptAnswer answer;
        bool asked;
        const char* rowsAfter;
    };
    // The rows build on each other: the committed insert gives 1, the rolled back one leaves 1,
    // the read leaves 1 and the committed delete gives 0. Reordering them changes the expected
    // counts.
    const Case cases[] = {
        {"Yes commits", "INSERT INTO public.pending_rows VALUES (1)", false, PromptAnswer::Yes, true, "1"},
        {"No rolls back", "INSERT INTO public.pending_rows VALUES (2)", false, PromptAnswer::No, true, "1"},
        {"a read changes nothing", "SELECT count(*) FROM public.pending_rows", false, PromptAnswer::Cancel, false, "1"},
        {"Yes on a disconnect commits", "DELETE FROM public.pending_rows", true, PromptAnswer::Yes, true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connectAs(standardUser);
        // With confirmation off the question about unsaved text does not come up, so any prompt
        // recorded is the one about the changes.
        shell().sessionGlobalInfo->userProfile()->setConfirmation(false);
        openNewSQLDialog(AutoCommitOff, QString());
        QPointer<DocumentWindow> window = newest();
        directSQL(*window)->setText(c.statement);
        directSQL(*window)->execute();
        settle();
        // Drops whatever was recorded while connecting and executing, so that the count below
        // covers the closing attempts only.
        prompt.clear();

        // Cancel first: the window stays, and so does the session.
        if (c.asked) {
            prompt.answer(PromptAnswer::Cancel);
            int cancel = 0;
            Moravel::disconnect(cancel);
            settle();
            EXPECT_EQ(cancel, 1);
            EXPECT_TRUE(window && loadedForms().isLoaded(window));
            EXPECT_TRUE(manager().isConnected());
        }
        prompt.answer(c.answer);
        if (c.byDisconnect) {
            int cancel = 0;
            Moravel::disconnect(cancel);
        } else {
            window->frame()->close();
        }
        settle();
        EXPECT_FALSE(window && loadedForms().isLoaded(window));
        // A row that asks does so twice, once for the Cancel attempt above and once for the real
        // answer; the read never asks.
        EXPECT_EQ(prompt.records().size(), c.asked ? 2 : 0);
        if (c.asked) {
            EXPECT_EQ(prompt.records().last().text, "Commit the changes made in this SQL Dialog ?\r\nNo rolls them back.");
            EXPECT_EQ(prompt.records().last().buttons, PromptButtons::YesNoCancel);
        }
        EXPECT_EQ(rows(), c.rowsAfter);
        // Ends the session so that the next row can connect afresh. In the disconnect row the
        // session is already over and this call repeats it.
        int cancel = 0;
        Moravel::disconnect(cancel);
        settle();
    }
}

TEST_F(DocumentSession, APaneToggleInOneWindowKeepsEveryMenuInStep)
{
    connectAs(standardUser);
    openNewSQLDialog(AutoCommitOn, QString());
    const auto open = windows();
    ASSERT_EQ(open.size(), 2);
    // The pane starts out shown, so the first trigger must clear the check mark and the second set
    // it again.
    for (bool shown : {false, true}) {
        open.at(0)->action("mnuViewStatusWindow")->trigger();
        EXPECT_EQ(main->action("mnuViewStatusWindow")->isChecked(), shown);
        // The action is triggered in the first window only, yet the other window and the main
        // window must show the same state.
        for (DocumentWindow* window : open)
            EXPECT_EQ(window->action("mnuViewStatusWindow")->isChecked(), shown) << window->windowTitle().toStdString();
    }
}

}  // namespace
