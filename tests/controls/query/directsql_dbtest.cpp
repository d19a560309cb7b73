/*
 * Drives a complete SQL Dialog against a live database, as a user would: text goes into the
 * editor, execute() runs it, and the tests read grids, lists, labels, history and recorded
 * prompts. The fixture signs in a probe role and opens two connections, one owned by the dialog
 * and one, session, that looks at the data from outside. Since execute() returns after its
 * questions have been answered, a test has to script the answers before it calls run(). The probe
 * role can also end sessions or refuse logins, which is how lost and failed connections are
 * produced. Tearing down goes from the dialog to its connections and then to the role.
 */
#include "controls/query/sqldialog/directsql.h"

#include "controls/query/results/resultgrid.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/query/parameterdialog.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/functions.h"
#include "util/history.h"
#include "util/prompt.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

using namespace TessaryDBL;
using TessaryQCon::DirectSQL;
using TessaryUtil::PromptAnswer;
using TessaryUtil::PromptIcon;

// Lets a failed comparison print readable text. It stands outside the unnamed namespace because
// GoogleTest finds it by argument lookup, in the namespace of QString.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const TessaryTest::ProbeRole probe(QStringLiteral("DSQL'PROBE"), QStringLiteral("probe"));

// One SQL Dialog on its own connection of a session of the probe role.
class SqlDialog : public ::testing::Test {
protected:
    // The role must exist before the manager can sign in with it. The manager comes from info, so
    // the dialog, which is given info in open(), works with the same one.
    void SetUp() override
    {
        probe.create();
        manager = info->conMan();
        probe.signIn(*manager);
        manager->setProtWindow(&protocol);
        // Tests start in the plain view; the test of the clipped view turns this on again before
        // it calls open().
        info->userProfile()->setClippedResultView(false);
    }

    void TearDown() override
    {
        // The QPointer is null when a test has already destroyed the dialog, and deleting null
        // does nothing.
        delete control.data();
        session.reset();
        manager->disconnect();
        probe.drop();
    }


    // Opens the session and an SQL Dialog on a connection of its own.
    void open(int autoCommit = AutoCommitOn, int sqlMode = Internal)
    {
        // This connection keeps the default settings whatever the arguments say, so a test can
        // compare what it sees with what the dialog's own connection sees.
        ASSERT_TRUE(manager->getConnection(Committed, Internal, AutoCommitOn, session));
        std::shared_ptr<Connection> own;
        ASSERT_TRUE(manager->getConnection(Committed, sqlMode, autoCommit, own));
        control = new DirectSQL;
        control->resize(800, 600);
        control->setGlobalInfo(info);
        control->setConnection(own);
        control->setStatementList(history);
        control->show();
        control->activateWindow();
        // Key presses go to the focus widget, and there is none until the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(control));
    }

    // Replaces the whole editor text, so nothing of an earlier statement runs again.
    void run(const QString& text)
    {
        editor()->setText(text);
        control->execute();
    }

    PlatformSqlEditor::TessaryDSQLInput* editor() const
    {
        return control->findChild<PlatformSqlEditor::TessaryDSQLInput*>(QStringLiteral("rtfSQL"));
    }
    // Gives null when no child has both this object name and this type.
    template <typename Part = QWidget>
    Part* part(const char* name) const
    {
        return control->findChild<Part*>(QLatin1String(name));
    }
    QString stateText() const { return part<QLabel>("ExecutionState")->text(); }
    QStringList chooserLines() const
    {
        QStringList lines;
        auto* chooser = part<QComboBox>("lstResults");
        for (int line = 0; line < chooser->count(); ++line)
            lines.append(chooser->itemText(line));
        return lines;
    }
    // Identifies the server process behind the dialog's current connection; a test keeps the value
    // to find out later whether that process has ended.
    QString backendPid() const { return DblTest::firstValue(control->connection(), "SELECT pg_backend_pid()"); }
    // Asks through adminSql, because the connection in question may be gone by now.
    bool backendAlive(const QString& pid) const
    {
        return TessaryTest::adminSql("SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid).trimmed() == "1";
    }
    // Leaves out other kinds of prompts, such as the parameter dialog, which records() does count.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& record : prompt.records())
            if (record.kind == TessaryUtil::PromptKind::Message)
                texts.append(record.text);
        return texts;
    }
    // The visible grids, by index.
    QList<int> shownGrids() const
    {
        QList<int> shown;
        const auto grids = control->ctlResult();
        // isVisible() is also false for a grid whose parent is hidden, so the list holds what is
        // really on screen.
        for (int index = 0; index < grids.size(); ++index)
            if (grids[index] && grids[index]->isVisible())
                shown.append(index);
        return shown;
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    // Declared before info and manager, and so destroyed after them, because the manager is handed
    // its bare address.
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::shared_ptr<Connections> manager;
    std::shared_ptr<Connection> session;
    std::shared_ptr<TessaryUtil::History> history = TessaryUtil::Functions::createHistory(50);
    // Turns null by itself when the dialog is destroyed, which the test that closes it during a
    // question relies on.
    QPointer<DirectSQL> control;
};

TEST_F(SqlDialog, AScriptOfThreeQueriesGivesThreeGridsAndTheChooserNamesThem)
{
    open();
    // A line of "--" separates the statements. In the chooser, outer blanks go and a tab, CR or LF
    // becomes one blank, so the CR LF and two blanks before "AS c" make four blanks.
    run("SELECT 1 AS a\r\n--\r\nSELECT\t2 AS b \r\n--\r\n\r\n  SELECT 3\r\n  AS c");
    ASSERT_EQ(control->ctlResult().size(), 3);
    EXPECT_TRUE(control->resultsShown());
    EXPECT_EQ(chooserLines(), QStringList({"SELECT 1 AS a", "SELECT 2 AS b", "SELECT 3    AS c"}));
    EXPECT_EQ(part<QComboBox>("lstResults")->currentIndex(), 0);
    EXPECT_EQ(shownGrids(), QList<int>({0}));
    EXPECT_EQ(control->ctlResult()[2]->rowsShown(), 1);
    EXPECT_TRUE(part("cmdClose")->isVisible());

    part<QComboBox>("lstResults")->setCurrentIndex(2);
    EXPECT_EQ(shownGrids(), QList<int>({2}));
    EXPECT_EQ(control->currentResultIndex(), 2);

    editor()->setFocus();
    // The key goes to the focus widget and not to editor(), which passes its focus on to an inner
    // widget.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    // Widgets released with deleteLater() wait for the event loop, which the test does not run;
    // this deletes them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing does not empty the list: one cleared grid stays behind, without a result and hidden.
    ASSERT_EQ(control->ctlResult().size(), 1);
    EXPECT_EQ(shownGrids(), QList<int>());
    EXPECT_EQ(control->ctlResult()[0]->result(), nullptr);
    // Only the emptied title row is left.
    EXPECT_EQ(control->ctlResult()[0]->grid().Rows(), 1);
    EXPECT_EQ(control->ctlResult()[0]->grid().Cols(), 2);
    EXPECT_EQ(control->ctlResult()[0]->grid().TextMatrix(0, 1), QString());
    EXPECT_FALSE(control->resultsShown());
    EXPECT_FALSE(part("lstResults")->isVisible());
    EXPECT_FALSE(part("cmdClose")->isVisible());
    // With no results the editor box takes the full height except for the status bar.
    EXPECT_EQ(part("frameSQLBox")->height(), control->height() - part("stbConProp")->height());
}

TEST_F(SqlDialog, ExecuteRunsTheSelectionOrTheWholeTextAndRefusesConnectionCommands)
{
    open();
    struct Case {
        const char* name;
        QString text;
        int selectionStart, selectionEnd;
        QStringList chooser;  // what ran, as listed
        QStringList messages;
        int historyGrowth;
    };
    // The end of a selection is exclusive. "SELECT 41 AS x" has 14 characters, so 14 to 20 covers
    // just the blanks and line breaks behind it; in the second case 17 to 32 is exactly the second
    // statement.
    const Case cases[] = {
        {"a selection of blanks and CR LF runs the whole text", "SELECT 41 AS x\r\n  \r\n", 14, 20,
         {"SELECT 41 AS x"}, {}, 1},
        {"a selection runs alone", "SELECT 1 AS one\r\nSELECT 2 AS two", 17, 32, {"SELECT 2 AS two"}, {}, 1},
        {"line breaks only run nothing", "\r\n\r\n\n", 0, 0, {}, {}, 0},
        {"CONNECT is refused", "connect x", 0, 0, {},
         {"Please use menu File/Connect to create a connection."}, 0},
        {"COMMIT WORK RELEASE is refused", "commit  work release", 0, 0, {},
         {"Please use menu File/Disconnect to release the connection."}, 0},
        {"a SHOW is listed under the user's statement", "SHOW transaction_isolation", 0, 0,
         {"SHOW transaction_isolation"}, {}, 1},
    };
    for (const Case& c : cases) {
        // Closes what the case before left open, since results still on show would be taken for
        // those of this case.
        control->findChild<QAction*>("mnuCloseResult")->trigger();
        // A marker: when nothing runs, the state line must still read "before" at the end.
        part<QLabel>("ExecutionState")->setText("before");
        prompt.clear();
        const int historyBefore = history->count();
        editor()->setText(c.text);
        editor()->SetSelectionIndexes(c.selectionStart, c.selectionEnd);
        control->execute();
        // The chooser counts as empty while the results are hidden, whatever lines it may still
        // hold.
        EXPECT_EQ(control->resultsShown() ? chooserLines() : QStringList(), c.chooser) << c.name;
        EXPECT_EQ(messages(), c.messages) << c.name;
        EXPECT_EQ(history->count() - historyBefore, c.historyGrowth) << c.name;
        if (c.chooser.isEmpty()) {
            EXPECT_EQ(stateText(), "before") << c.name;
        }
    }
}

TEST_F(SqlDialog, TheStateLineTellsSuccessAndErrors)
{
    open();
    run("SELECT 1");
    EXPECT_EQ(stateText(), "Last Statement: Statement successfully executed.");
    EXPECT_FALSE(part("fraErrorOccured")->isVisible());
    run("SELECT * FRM nowhere");
    EXPECT_EQ(stateText(), "At least one error occurred.");
    EXPECT_TRUE(part("fraErrorOccured")->isVisible());
    EXPECT_EQ(part<QLabel>("lblErrorOccured")->text(), "At least one error occurred.");
    EXPECT_FALSE(control->resultsShown());
}

// The server's message reaches the user: in the protocol while it is in
// view, else in the message box.
TEST_F(SqlDialog, AFailedStatementShowsTheServersMessageWhereTheUserCanSeeIt)
{
    open();
    // Is not shown at any point, so a child of it is invisible even after setVisible(true).
    QWidget hiddenPane;
    // The pane would delete its child, but protocol is a member of the fixture. Declared after the
    // pane, the guard runs before the pane is destroyed, also when an ASSERT leaves the test
    // early.
    const auto unparent = qScopeGuard([&] { protocol.setParent(nullptr); });
    struct Case {
        const char* name;
        QWidget* parent;
        bool shown;
        bool messageBox;
    };
    const Case cases[] = {
        {"protocol in view", nullptr, true, false},
        {"protocol hidden", nullptr, false, true},
        {"protocol in a hidden pane", &hiddenPane, true, true},
    };
    for (const Case& c : cases) {
        // The parent is set first because setParent() hides a widget, which would undo
        // setVisible().
        protocol.setParent(c.parent);
        protocol.setVisible(c.shown);
        protocol.setText(QString());
        prompt.clear();
        if (c.messageBox)
            prompt.answer(PromptAnswer::Ok);
        run("SELECT * FRM nowhere");
        EXPECT_EQ(stateText(), "At least one error occurred.") << c.name;
        EXPECT_TRUE(protocol.text().contains(R"(syntax error at or near "FRM")")) << c.name;
        const auto records = prompt.records();
        // Stops here on a wrong count, before records[0] is read.
        ASSERT_EQ(records.size(), c.messageBox ? 1 : 0) << c.name;
        if (c.messageBox) {
            EXPECT_EQ(records[0].title, "error") << c.name;
            EXPECT_EQ(records[0].icon, PromptIcon::Exclamation) << c.name;
            EXPECT_TRUE(records[0].text.startsWith("Database error occured:\r\n\r\nNative error:\t")) << c.name;
            EXPECT_TRUE(records[0].text.contains(R"(syntax error at or near "FRM")")) << c.name;
        }
    }
}

TEST_F(SqlDialog, ServerMessagesReachTheErrorDialogTheStateLineAndTheProtocolAsWritten)
{
    open();
    manager->setStatusVerbose(true);
    // The texts come from SQL expressions: a "[" in a statement would be asked
    // for as a parameter.
    struct Case {
        const char* name;
        QString expression;  // of the server's text
        QString text;        // as the server writes it
    };
    // The last text is 666 times the three characters "[;]" plus "ab", which makes 1998 + 2 =
    // 2000.
    const Case cases[] = {
        {"a semicolon", "'a;b'", "a;b"},
        {"a closing bracket", "'a]b'", "a]b"},
        {"an opening bracket", "chr(91) || 'x] y'", "[x] y"},
        {"CR LF", "'a' || chr(13) || chr(10) || 'b'", "a\r\nb"},
        {"a semicolon before a line break", "'a;' || chr(10) || 'b'", "a;\nb"},
        {"2,000 characters", "repeat(chr(91) || ';]', 666) || 'ab'", QString("[;]").repeated(666) + "ab"},
    };
    // The handler runs inside showLastDBError(), so the map is filled by the time that call
    // returns. It is keyed by the object names of the text boxes.
    const auto dialogFields = [&] {
        QMap<QString, QString> fields;
        prompt.answerDialog([&](QDialog& dialog) {
            dialog.show();
            for (auto* field : dialog.findChildren<QPlainTextEdit*>())
                fields[field->objectName()] = field->toPlainText();
            return int(QDialog::Rejected);
        });
        control->connection()->showLastDBError();
        return fields;
    };
    // The dialog's boxes hold paragraphs.
    const auto paragraphs = [](QString text) { return text.replace("\r\n", "\n"); };
    for (const Case& c : cases) {
        prompt.clear();
        protocol.setText(QString());
        // A notice is no error: its text appears in the state line and the protocol, followed by
        // ". No Result".
        run("DO $$ BEGIN RAISE NOTICE USING MESSAGE = " + c.expression + "; END $$");
        EXPECT_EQ(stateText(), "Last Statement: " + c.text + ". No Result") << c.name;
        EXPECT_TRUE(protocol.text().contains("\r\n" + c.text + ". No Result\r\n")) << c.name;

        protocol.setText(QString());
        run("DO $$ BEGIN RAISE EXCEPTION USING MESSAGE = " + c.expression + "; END $$");
        EXPECT_EQ(stateText(), "At least one error occurred.") << c.name;
        const auto fields = dialogFields();
        const QString native = fields.value("txtNativeErrorNo");
        EXPECT_LT(native.toInt(), -100000) << c.name;
        // P0001 is the SQLSTATE PostgreSQL gives to an exception raised without a code of its own.
        EXPECT_EQ(fields.value("txtSQLState"), paragraphs("[ODBC] [P0001] " + c.text)) << c.name;
        EXPECT_TRUE(fields.value("txtErrorText").startsWith(paragraphs(" " + c.text + ";" + native + " POS(0) ")))
            << c.name;
        // The status text holds the server's message once.
        EXPECT_TRUE(protocol.text().contains("\r\n" + c.text + ". ")) << c.name;
        // The number and position that the dialog's error text carries must not turn up in the
        // protocol.
        EXPECT_FALSE(protocol.text().contains(native + " POS(")) << c.name;
    }

    protocol.setText(QString());
    run(R"(SELECT * FROM "x;y]z")");
    const auto fields = dialogFields();
    EXPECT_EQ(fields.value("txtSQLState"), R"([ODBC] [42P01] relation "x;y]z" does not exist)");
    // The position counts from 1: "SELECT * FROM " has 14 characters, so the quoted name starts at
    // 15.
    EXPECT_EQ(fields.value("txtPosition"), "15");
    EXPECT_TRUE(protocol.text().contains("\r\n" R"(relation "x;y]z" does not exist)")) << protocol.text().toStdString();
    EXPECT_FALSE(protocol.text().contains("POS(")) << protocol.text().toStdString();
}

TEST_F(SqlDialog, ALostBackendOffersToReconnect)
{
    open();
    struct Case {
        const char* name;
        PromptAnswer answer;
        bool refuseLogins;
        QString state;
        bool confirmation;
    };
    // The case with refused logins has to be last, because nothing lets the role log in again
    // within this test.
    const Case cases[] = {
        {"Yes", PromptAnswer::Yes, false, "Reconnect successful.", true},
        {"No", PromptAnswer::No, false, "No Database Connection", true},
        {"Yes with logins refused", PromptAnswer::Yes, true, "At least one error occurred.", false},
    };
    for (const Case& c : cases) {
        prompt.clear();
        // The dialog is not told; it finds out when the next statement fails.
        probe.endSessions();
        if (c.refuseLogins)
            probe.refuseLogins();
        prompt.answer(c.answer);
        run("SELECT 1");
        EXPECT_TRUE(messages().contains("Try Reconnect ?")) << c.name;
        EXPECT_EQ(stateText(), c.state) << c.name;
        EXPECT_TRUE(part("fraErrorOccured")->isVisible()) << c.name;
        EXPECT_EQ(info->userProfile()->confirmation(), c.confirmation) << c.name;
        if (c.refuseLogins) {
            // This case records more than one message, so the failure is looked up by its text and
            // not by its place.
            const auto failed = std::find_if(prompt.records().begin(), prompt.records().end(),
                                             [](const auto& r) { return r.text == "Reconnect failed."; });
            ASSERT_NE(failed, prompt.records().end());
            EXPECT_EQ(failed->icon, PromptIcon::Critical);
        }
    }
}

// Stands for a user who closes the SQL Dialog while its reconnect question is
// open (the question pumps events) and then answers it.
class ClosingOnReconnectPrompt : public TessaryUtil::ScriptedPrompt {
public:
    QPointer<QWidget> window;
    // The window goes before the answer is given, so the dialog's code resumes with its own object
    // already destroyed. Other questions are answered as usual.
    TessaryUtil::PromptAnswer message(const TessaryUtil::MessageQuestion& question) override
    {
        if (question.text == QLatin1String("Try Reconnect ?"))
            delete window.data();
        return TessaryUtil::ScriptedPrompt::message(question);
    }
};

TEST_F(SqlDialog, ClosedWhileAskingToReconnectItStopsQuietly)
{
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        // True in both rounds, since the first one ends with the dialog destroyed and the QPointer
        // null.
        if (!control)
            open();
        probe.endSessions();
        ClosingOnReconnectPrompt closing;
        closing.window = control.data();
        closing.answer(answer);
        // Takes the place of the fixture's prompt for this run; it is put back before closing goes
        // out of scope.
        TessaryUtil::Prompt* previous = TessaryUtil::installPrompt(&closing);
        run("SELECT 1");
        TessaryUtil::installPrompt(previous);
        EXPECT_TRUE(closing.window.isNull());
        // An answer left over would mean that the question was not asked.
        EXPECT_TRUE(closing.unanswered().isEmpty());
    }
}

TEST_F(SqlDialog, TurningAutoCommitOffAsksNothingAndKeepsChangesToItself)
{
    open();
    // Auto commit is still on here, so the table is committed and session can count its rows
    // below.
    ASSERT_TRUE(DblTest::execute(control->connection(), "CREATE TABLE probe_rows (k int)"));
    const QString oldPid = backendPid();
    part<QComboBox>("lstAutoCommit")->setCurrentIndex(1);
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_EQ(control->connection()->autoCommit(), AutoCommitOff);
    EXPECT_EQ(control->storedFileContent()->autoCommit(), AutoCommitOff);
    // The change is made by opening a new connection, and the old backend ends with it.
    EXPECT_FALSE(backendAlive(oldPid));
    run("INSERT INTO probe_rows VALUES (1)");
    // The inserted row is not committed, so the other connection still counts none.
    EXPECT_EQ(DblTest::firstValue(session, "SELECT count(*) FROM probe_rows"), "0");

    // Any change now asks to roll back; No keeps everything.
    const auto connection = control->connection();
    prompt.answer(PromptAnswer::No);
    part<QComboBox>("lstIsoLevel")->setCurrentText("Serializable");
    EXPECT_EQ(messages(), QStringList({"Rollback connection ?"}));
    // Compares the connection object itself: No must not replace it by one with the same settings.
    EXPECT_EQ(control->connection(), connection);
    EXPECT_EQ(part<QComboBox>("lstIsoLevel")->currentText(), "Committed");
    EXPECT_EQ(part<QComboBox>("lstAutoCommit")->currentText(), "Auto Commit: Off");
}

TEST_F(SqlDialog, ChangingTheIsolationLevelClosesResultsAndOpensANewConnection)
{
    open();
    run("SELECT 1 AS a\r\n--\r\nSELECT 2 AS b\r\n--\r\nSELECT 3 AS c");
    part<QComboBox>("lstResults")->setCurrentIndex(2);
    const QString oldPid = backendPid();
    prompt.answer(PromptAnswer::Yes);
    part<QComboBox>("lstIsoLevel")->setCurrentText("Serializable");
    // One question covers all three results.
    EXPECT_EQ(messages(), QStringList({"Close result ?"}));
    EXPECT_FALSE(control->resultsShown());
    // Asks the server, because the list alone would not prove that the new level is in force.
    EXPECT_EQ(DblTest::firstValue(control->connection(), "SHOW transaction_isolation"), "serializable");
    EXPECT_FALSE(backendAlive(oldPid));
    // Brings the menu entries up to date before one of them is read.
    control->checkMenus();
    EXPECT_FALSE(control->findChild<QAction*>("mnuCloseResult")->isEnabled());
    // The panels keep the texts of the connection the host gave.
    EXPECT_EQ(part<QLabel>("Isolationlevel")->text(), "Committed");
}

TEST_F(SqlDialog, ARefusedConnectKeepsTheConnectionAndPutsTheListBack)
{
    open();
    const auto connection = control->connection();
    // Stops new logins but leaves the open connection working, so the dialog has something to
    // keep.
    probe.refuseLogins();
    part<QComboBox>("lstSQLMode")->setCurrentText("Ansi");
    // The text names Internal and not the requested Ansi.
    EXPECT_TRUE(messages().contains("-23062 Cannot open connection. (Auto Commit: On, Internal, Committed)"));
    EXPECT_EQ(control->connection(), connection);
    EXPECT_EQ(part<QComboBox>("lstSQLMode")->currentText(), "Internal");
}

TEST_F(SqlDialog, AnExclusiveUserSeesPanelTextsAndNoLists)
{
    // Entered before open(), so that the dialog already finds the role listed when it gets its
    // connection. literal() supplies the name, which holds a quote, as an SQL string.
    TessaryTest::adminSql("INSERT INTO domain.exclusive_users VALUES (" + probe.literal() + ")");
    open(AutoCommitOff);
    for (const char* list : {"lstAutoCommit", "lstSQLMode", "lstIsoLevel"})
        EXPECT_FALSE(part(list)->isVisible()) << list;
    EXPECT_EQ(part<QLabel>("Autocommit")->text(), "Auto Commit: Off");
    EXPECT_EQ(part<QLabel>("SQLMode")->text(), "Internal");
    EXPECT_EQ(part<QLabel>("Isolationlevel")->text(), "Committed");
}

TEST_F(SqlDialog, TheClippedViewRunsOnlyInSqlModeInternal)
{
    info->userProfile()->setClippedResultView(true);
    open();
    auto* clipped = control->findChild<QAction*>("mnuCommonVirtualMode");
    EXPECT_TRUE(clipped->isChecked());
    run("SELECT 1");
    ASSERT_NE(control->ctlResult()[0]->result(), nullptr);
    EXPECT_EQ(control->ctlResult()[0]->result()->resultMode(), brivaneVirtualMode);

    // Answers the question about closing the result that is still on show.
    prompt.answer(PromptAnswer::Yes);
    part<QComboBox>("lstSQLMode")->setCurrentText("Oracle");
    ASSERT_EQ(control->connection()->sqlMode(), Oracle);
    // Sent by hand, as no menu is opened here; the entry is checked and enabled anew on this
    // signal.
    control->menu()->aboutToShow();
    EXPECT_FALSE(clipped->isChecked());
    EXPECT_FALSE(clipped->isEnabled());
    run("SELECT 1");
    ASSERT_NE(control->ctlResult()[0]->result(), nullptr);
    EXPECT_EQ(control->ctlResult()[0]->result()->resultMode(), brivaneSimpleMode);
}

TEST_F(SqlDialog, WhileTheParameterDialogIsOpenTheControlRefusesEverything)
{
    open();
    const auto connection = control->connection();
    // Runs while the outer execute() is still waiting for the parameter, so the three calls below
    // are made in the middle of a run.
    prompt.answerDialog([&](QDialog& dialog) {
        control->execute();
        part<QComboBox>("lstAutoCommit")->setCurrentIndex(1);
        control->findChild<QAction*>("mnuCloseResult")->trigger();
        // Throws when another dialog is shown, which fails the test at once.
        auto& parameters = dynamic_cast<TessaryMan::frmGetParameters&>(dialog);
        parameters.valueBoxes().at(0)->setText("7");
        parameters.okButton()->click();
        return dialog.result();
    });
    run("SELECT [value] AS v");
    EXPECT_TRUE(prompt.unanswered().isEmpty());
    // The parameter dialog is the single record: the three calls asked nothing and showed no
    // message.
    EXPECT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(control->ctlResult().size(), 1);
    EXPECT_TRUE(control->resultsShown());
    EXPECT_EQ(control->connection(), connection);
    EXPECT_EQ(part<QComboBox>("lstAutoCommit")->currentText(), "Auto Commit: On");
    EXPECT_EQ(history->count(), 1);
}

TEST_F(SqlDialog, HidingTheControlDropsItsResultsHidingItsWindowDoesNot)
{
    QWidget window;
    open();
    // setParent() hides the control, hence the show() after that of the window.
    control->setParent(&window);
    window.show();
    control->show();
    run("SELECT 1");
    // The control gets a hide event here as well, although it was not hidden itself, and has to
    // tell the two apart.
    window.hide();
    window.show();
    EXPECT_TRUE(control->resultsShown());
    control->hide();
    EXPECT_FALSE(control->resultsShown());
    // Takes the control out before the local window is destroyed and deletes its children;
    // TearDown() deletes it instead.
    control->setParent(nullptr);
}

// --- layout, in twips at 96 dpi (15 twips a pixel) ---

TEST_F(SqlDialog, TheSplitterStopsAtItsLimitsAndAClickRaisesTheGripByTheStatusBar)
{
    open();
    control->resize(600, 400);  // 9000 x 6000 twips
    run("SELECT 1");
    ASSERT_TRUE(control->resultsShown());
    const double H = control->scaleHeight();
    const double S = control->statusBarHeight();
    auto twipsTop = [](QWidget* widget) { return widget->y() * 15.0; };
    QWidget* grip = part("imgSplitter");
    QWidget* bar = part("picSplitter");
    const double gripTop = twipsTop(grip);
    // The grip covers the last strip of the editor, as high as the status bar.
    EXPECT_EQ(gripTop, control->editorHeight() - S);

    struct Move {
        double y;
        double barTop;
    };
    control->imgSplitterMouseDown();
    EXPECT_TRUE(bar->isVisible());
    // The moves are relative to the grip. The first aims at 0 and stops at 900, the second aims
    // below the control and stops 900 above its bottom, the third lies between and is taken as it
    // is.
    for (const Move& move : {Move{-gripTop, 900}, Move{H, H - 900}, Move{300, gripTop + 300}}) {
        control->imgSplitterMouseMove(move.y);
        EXPECT_EQ(twipsTop(bar), move.barTop) << move.y;
    }
    control->imgSplitterMouseMove(0);
    control->imgSplitterMouseUp();
    EXPECT_FALSE(bar->isVisible());
    // Even without a move, releasing makes the old top of the grip the new editor height, and the
    // grip sits one status bar height above that.
    EXPECT_EQ(twipsTop(grip), gripTop - S);

    control->imgSplitterMouseDown();
    control->imgSplitterMouseUp();
    EXPECT_EQ(twipsTop(grip), gripTop - 2 * S);
}

TEST_F(SqlDialog, LayoutFollowsTheHeightOfTheControl)
{
    open();
    run("SELECT 1");
    ASSERT_TRUE(control->resultsShown());
    auto* state = part<QLabel>("ExecutionState");
    auto* chooser = part("lstResults");

    control->resize(600, 400);
    EXPECT_TRUE(chooser->isVisible());
    // The state panel takes what is left of the bar right of its own left edge, short of the close button.
    EXPECT_NEAR(state->x() + state->width(), 600 - part("cmdClose")->width(), 1);

    // 240 twips high: only the editor, lists and error label are placed.
    const int stateWidth = state->width();
    control->resize(500, 16);
    // The control is 100 pixels narrower, so an unchanged width proves that the panel was not
    // placed again.
    EXPECT_EQ(state->width(), stateWidth);

    // A splitter near the bottom leaves a results area under one twip.
    control->resize(600, 400);
    control->imgSplitterMouseDown();
    // Far below the control, so the bar stops 900 twips above the bottom, at 5100 of 6000.
    control->imgSplitterMouseMove(6000);
    control->imgSplitterMouseUp();
    control->resize(600, 80);  // 1200 twips: the editor height stays above
    EXPECT_FALSE(chooser->isVisible());
}

}  // namespace

TEST_F(SqlDialog, PreviousStatementAfterARunBringsBackTheEntryBeforeIt)
{
    open();
    run(QStringLiteral("SELECT 1 AS first"));
    run(QStringLiteral("SELECT 2 AS second"));
    editor()->setFocus();
    // The last entry is the statement just run, so one step back has to skip it and bring the one
    // before.
    QTest::keyClick(editor()->focusProxy(), Qt::Key_F6);
    EXPECT_EQ(editor()->text(), QStringLiteral("SELECT 1 AS first"));
    EXPECT_TRUE(control->isDirty());
}
