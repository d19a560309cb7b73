// Connecting through the pool and the driver, the first connection's facts,
// refused logins, rollback at disconnect, database errors in the protocol
// window and the "Database Error" dialog, and a lost connection.
#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "platform/sqldialect/sqltokens.h"
#include "support/testdb.h"
#include "util/prompt.h"
#include "util/windowid.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMap>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace TessaryDBL;
using DblTest::Session;
using DblTest::firstValue;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Drops the roles and tables the tests create before and after each test,
// whatever its assertions found, so a failure leaves nothing in the shared
// cluster.
class ConnectionsDb : public ::testing::Test {
protected:
    void SetUp() override { dropProbes(); }
    void TearDown() override { dropProbes(); }

private:
    // The table is dropped as the test user, and RESET ROLE then returns to the administrator's
    // own rights before the roles are dropped. IF EXISTS lets the same batch run before a test,
    // when usually none of these exist, and after one that made only some of them.
    static void dropProbes()
    {
        const QString user = TessaryTest::testDatabase().user;
        TessaryTest::adminSql("SET ROLE " + SqlDialect::quoteName(user) + "; "
                              "DROP TABLE IF EXISTS rollback_probe; RESET ROLE; "
                              "DROP ROLE IF EXISTS probe_user; DROP ROLE IF EXISTS \"Dbl;UID=postgres;x\"");
    }
};

}  // namespace

// The manager takes over what its first connection finds out about the server and the user, so
// both objects are asked. The expected version comes from a separate administrator session.
TEST_F(ConnectionsDb, FirstConnectionLearnsTheDatabaseAndTheUser)
{
    ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open()) << session.first->error().text().toStdString();
    // The session already has its password, so connecting must raise neither a message nor the
    // login dialog.
    EXPECT_TRUE(prompt.records().isEmpty());

    // The server gives its version as one number, major times 10000 plus minor: 160004 splits into
    // 160004 / 10000 = 16 and 160004 % 10000 = 4.
    const int versionNumber = TessaryTest::adminSql("show server_version_num").trimmed().toInt();
    EXPECT_TRUE(session.manager.isConnected());
    EXPECT_TRUE(session.manager.dataBaseHasSchemaCatalog());
    EXPECT_EQ(session.manager.majorKernelVersion(), versionNumber / 10000);
    EXPECT_EQ(session.manager.minorKernelVersion(), versionNumber % 10000);
    EXPECT_TRUE(session.manager.unicodeDatabase());
    EXPECT_EQ(session.manager.UserMode(), umDBA);  // the test role may create roles
    EXPECT_TRUE(session.manager.isResourceUser());
    // A user who belongs to no group is reported with the user name as the group.
    EXPECT_EQ(session.manager.userGroup(), TessaryTest::testDatabase().user);
    EXPECT_EQ(session.manager.uid(), TessaryTest::testDatabase().user);

    EXPECT_TRUE(session.first->dataBaseHasSchemaCatalog());
    EXPECT_TRUE(session.first->unicodeDatabase());
    EXPECT_EQ(session.first->majorKernelVersion(), versionNumber / 10000);
    EXPECT_EQ(session.first->userGroup(), session.manager.userGroup());
}

// In a connect string a semicolon ends an attribute, so this name, put in unquoted, would add a
// second UID and log in as another user. The password holds a semicolon, a closing brace and a
// quote for the same reason.
TEST_F(ConnectionsDb, AUserNameWithASemicolonConnectsAsExactlyThatUser)
{
    const QString user = "Dbl;UID=postgres;x";
    // SQL doubles the quote inside the literal, so 'p;w}d''1' is the password p;w}d'1 passed to
    // the session below.
    TessaryTest::adminSql("CREATE ROLE \"Dbl;UID=postgres;x\" LOGIN PASSWORD 'p;w}d''1'");
    {
        ScopedScriptedPrompt prompt;
        Session session("p;w}d'1");
        session.manager.setUid(user);
        ASSERT_TRUE(session.open()) << session.first->error().text().toStdString();
        // The server itself is asked who is logged in; the manager's uid alone would only repeat
        // what setUid stored.
        EXPECT_EQ(firstValue(session.first, "select current_user"), user);
        EXPECT_EQ(session.manager.uid(), user);
        EXPECT_TRUE(prompt.records().isEmpty());
    }
}

// The catalog gives user names as case-insensitive text: each of two users
// whose names differ only in case still reads its own row.
TEST_F(ConnectionsDb, UsersWhoseNamesDifferOnlyInCaseEachGetTheirOwnMode)
{
    for (const char* role : {"DblCase", "DBLCASE"})
        TessaryTest::dropRole(role);  // as an earlier run left them
    TessaryTest::adminSql("CREATE ROLE \"DblCase\" LOGIN CREATEDB PASSWORD 'pw1'");
    TessaryTest::adminSql("CREATE ROLE \"DBLCASE\" LOGIN PASSWORD 'pw1'");
    // The two roles get different rights, and so different modes, because reading the other user's
    // row would go unnoticed if both modes were equal.
    const std::pair<QString, int> users[] = {{"DblCase", umRESOURCE}, {"DBLCASE", umSTANDARD}};
    for (const auto& [user, mode] : users) {
        SCOPED_TRACE(user.toStdString());
        ScopedScriptedPrompt prompt;
        Session session("pw1");
        session.manager.setUid(user);
        ASSERT_TRUE(session.open()) << session.first->error().text().toStdString();
        EXPECT_EQ(session.manager.UserMode(), mode);
    }
}

// The user's group, mode and connect mode are the ones DOMAIN.USERS gives
// the user, whatever groups, rights and registrations the user has.
TEST_F(ConnectionsDb, TheConnectedUsersFactsAreTheRowTheUsersViewGivesThem)
{
    const QStringList roles = {"DblFacts", "DblGroupB", "DblGroupA"};
    // Runs at the start as well as at the end: a failing ASSERT leaves the test before the last
    // call, and the roles left behind would make CREATE ROLE fail in the next run.
    const auto dropRoles = [&] {
        TessaryTest::adminSql("DELETE FROM domain.exclusive_users WHERE username = 'DblFacts'");
        for (const QString& role : roles)
            TessaryTest::dropRole(role);
    };
    dropRoles();
    TessaryTest::adminSql("CREATE ROLE \"DblFacts\" LOGIN PASSWORD 'pw1'; CREATE ROLE \"DblGroupB\"; "
                          "CREATE ROLE \"DblGroupA\"");
    // Translates the view's word for the mode into the constant the manager reports. A word that
    // is not listed becomes -1 in the comparison below.
    const QMap<QString, int> modes = {
        {"STANDARD", umSTANDARD}, {"RESOURCE", umRESOURCE}, {"DBA", umDBA}, {"SYSDBA", umSYSDBA}};
    const struct {
        const char* name;
        const char* change;
    } cases[] = {
        {"no group", ""},
        {"a predefined role is no group", "GRANT pg_read_all_stats TO \"DblFacts\""},
        {"the first of two groups", "GRANT \"DblGroupB\", \"DblGroupA\" TO \"DblFacts\""},
        {"may create databases", "ALTER ROLE \"DblFacts\" CREATEDB"},
        {"exclusive and may create roles",
         "INSERT INTO domain.exclusive_users VALUES ('DblFacts'); ALTER ROLE \"DblFacts\" CREATEROLE"},
        {"superuser", "ALTER ROLE \"DblFacts\" SUPERUSER"},
    };
    // The role is not created anew between cases, so the changes add up and their order matters.
    // The CREATEDB case, for example, still has both groups, and the superuser is still registered
    // as exclusive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.change)
            TessaryTest::adminSql(c.change);
        // The cast to text makes the comparison case-sensitive. An empty group still leaves three
        // parts, as split keeps empty ones: "|MULTIPLE|STANDARD" gives "", "MULTIPLE" and
        // "STANDARD".
        const QStringList row =
            TessaryTest::adminSql("SELECT groupname || '|' || connectmode || '|' || usermode FROM domain.users "
                                  "WHERE username::text = 'DblFacts' LIMIT 1")
                .trimmed()
                .split('|');
        // Stops here when the view has no row for the user, before the parts are read by index.
        ASSERT_EQ(row.size(), 3);
        ScopedScriptedPrompt prompt;
        Session session("pw1");
        session.manager.setUid("DblFacts");
        ASSERT_TRUE(session.open()) << session.first->error().text().toStdString();
        // For a user without a group the view gives an empty name, while the manager reports the
        // user's own name.
        const QString group = row[0].isEmpty() ? QStringLiteral("DblFacts") : row[0];
        EXPECT_EQ(session.manager.userGroup().toStdString(), group.toStdString());
        EXPECT_EQ(session.manager.isNotExclusive(), row[1] == "MULTIPLE");
        EXPECT_EQ(session.manager.UserMode(), modes.value(row[2], -1)) << row[2].toStdString();
        EXPECT_TRUE(prompt.records().isEmpty());
    }
    dropRoles();
}

TEST_F(ConnectionsDb, ASecondConnectionRunsSerializable)
{
    ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    // The level is asked for on this connection alone; the checks below show that neither the
    // manager's level nor the first connection's changes with it.
    auto second = session.another(Serializable, Internal, AutoCommitOn);
    ASSERT_NE(second->hDbc(), nullptr);
    EXPECT_EQ(second->isoLevelAsString(), "Serializable");
    // The driver's level stays the one the session's connection reported.
    EXPECT_EQ(session.manager.driverIsoLevel(), Committed);
    // Asks the server on each connection, since isoLevelAsString only tells what the connection
    // object believes.
    EXPECT_EQ(firstValue(second, "show transaction_isolation"), "serializable");
    EXPECT_EQ(firstValue(session.first, "show transaction_isolation"), "read committed");
}

TEST_F(ConnectionsDb, AWrongPasswordIsToldOnceAndTheLoginAskedOnce)
{
    ScopedScriptedPrompt prompt;
    // The answers are queued in the order the prompts come: Ok for the message about the refused
    // login, then a rejected login dialog, which ends the attempt with "Cancel Pressed".
    prompt.answer(TessaryUtil::PromptAnswer::Ok).answerDialog([](QDialog&) { return int(QDialog::Rejected); });
    Session session(QStringLiteral("not-the-password"));
    EXPECT_FALSE(session.open());
    EXPECT_EQ(session.first->error().text(), "Cancel Pressed");
    // The refused password is not kept, so a later connection cannot try it again.
    EXPECT_TRUE(session.manager.pwd().isEmpty());
    EXPECT_FALSE(session.manager.isConnected());

    // Exactly two records mean one message and one dialog: the login was not tried again after the
    // cancel.
    ASSERT_EQ(prompt.records().size(), 2);
    const auto& told = prompt.records().at(0);
    EXPECT_EQ(told.kind, TessaryUtil::PromptKind::Message);
    EXPECT_EQ(told.icon, TessaryUtil::PromptIcon::Critical);
    EXPECT_TRUE(told.title.isEmpty());
    EXPECT_TRUE(told.text.contains("password authentication failed")) << told.text.toStdString();
    // The text of the message comes from the failed connect and must not carry the password that
    // was tried.
    EXPECT_FALSE(told.text.contains("not-the-password"));
    EXPECT_EQ(prompt.records().at(1).kind, TessaryUtil::PromptKind::Dialog);
    EXPECT_TRUE(prompt.unanswered().isEmpty());
}

TEST_F(ConnectionsDb, AMissingPasswordIsAskedInTheLoginDialogOfTheOwnerWindow)
{
    // The document sits inside an MDI area, so the window that should own the dialog is the main
    // window and not the document whose id is requested.
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    auto* document = new QWidget;
    area->addSubWindow(document);
    main.show();

    ScopedScriptedPrompt prompt;
    QWidget* owner = nullptr;
    prompt.answerDialog([&](QDialog& dialog) {
        owner = dialog.parentWidget();
        // Types the password the way a user would; accepting the dialog then lets the same open()
        // call go on and connect.
        dialog.findChild<QLineEdit*>("password")->setText(TessaryTest::testDatabase().password);
        return int(QDialog::Accepted);
    });
    // The braces are needed: with parentheses, Session session(QString()) would declare a function
    // instead of creating a session.
    Session session{QString()};
    session.manager.setHwnd(TessaryUtil::topLevelWindowId(document));
    ASSERT_TRUE(session.open()) << session.first->error().text().toStdString();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).text, "login");
    EXPECT_EQ(owner, &main);
    // internalWinId only reports a native handle, while winId would create one. Finding the
    // top-level window must not turn the embedded document into a native window.
    EXPECT_FALSE(document->internalWinId());
    // The manager keeps the password from the dialog, so further connections need not ask for it.
    EXPECT_EQ(session.manager.pwd(), TessaryTest::testDatabase().password);
}

TEST_F(ConnectionsDb, DisconnectWithoutAutoCommitRollsBack)
{
    ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    // Created on the auto-commit connection, so the table is committed, visible to the worker and
    // untouched by the worker's rollback. It cannot be a temporary table, which only its own
    // session would see.
    ASSERT_TRUE(DblTest::execute(session.first, "create table rollback_probe (x integer)"));
    auto worker = session.another(Committed, Internal, AutoCommitOff);
    ASSERT_TRUE(DblTest::execute(worker, "insert into rollback_probe values (1)"));
    // The insert is still uncommitted here; disconnecting must end the transaction by a rollback
    // and write that to the protocol.
    worker->disconnect();
    EXPECT_EQ(worker->hDbc(), nullptr);
    EXPECT_EQ(firstValue(session.first, "select count(*) from rollback_probe"), "0");
    EXPECT_TRUE(session.protocol.text().contains("RollBack\r\n")) << session.protocol.text().toStdString();
}

TEST_F(ConnectionsDb, ASyntaxErrorInTheProtocolWindowAndTheErrorDialog)
{
    ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    // Empties the window after connecting, so the checks below can rely on the error entry being
    // the first text in it.
    session.protocol.setText(QString());

    Functions functions;
    functions.setConnection(session.first);
    EXPECT_FALSE(functions.fullExecDirectStmt("SELEC 1", Internal));
    Error& error = session.first->error();
    // 42601 is PostgreSQL's SQLSTATE for a syntax error.
    EXPECT_EQ(error.lastSQLStateErrorNumber(), "42601");
    EXPECT_NE(error.lastNativeError().toInt(), 0);
    EXPECT_TRUE(error.lastIsError());
    EXPECT_EQ(error.lastStatement(), "SELEC 1");

    const QString header = "---- Error -------------------------------\r\n";
    const QString settings = "Auto Commit: On, SQL Mode: Internal, Isolation Level: Committed\r\n";
    const QString text = session.protocol.text();
    ASSERT_TRUE(text.startsWith(header + settings)) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\r\nSELEC 1\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("syntax error")) << text.toStdString();
    EXPECT_FALSE(text.contains("VEXNOR32"));
    // Both positions lie in the header line, which is red as a whole.
    EXPECT_EQ(session.protocol.rangeTextColor(0), QColor(255, 0, 0));
    EXPECT_EQ(session.protocol.rangeTextColor(41), QColor(255, 0, 0));
    // The error at position 1 marks the first token red, and only it.
    EXPECT_EQ(error.lastPos(), "1");
    // The entry ends with the statement and a line break: "SELEC 1" has 7 characters and the break
    // 2, so the statement starts 9 from the end. Offsets 0 to 4 are SELEC and offset 5 is the
    // space after it.
    const int statementAt = int(text.size()) - 9;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(session.protocol.rangeTextColor(statementAt + i), QColor(255, 0, 0)) << i;
    EXPECT_NE(session.protocol.rangeTextColor(statementAt + 5), QColor(255, 0, 0));
    EXPECT_TRUE(session.protocol.readOnly());

    bool closedLater = false;
    // Queued before showLastDBError is called, because the answer runs while that call is waiting
    // for its dialog.
    prompt.answerDialog([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Database Error");
        dialog.show();
        auto* statement = dialog.findChild<PlatformSqlEditor::TessaryDSQLInput*>("txtStatement");
        // An ASSERT cannot be used in a lambda that returns a value, so the missing editor is
        // reported here and the return below avoids using a null pointer.
        EXPECT_NE(statement, nullptr);
        if (!statement)
            return int(QDialog::Rejected);
        EXPECT_EQ(statement->text(), "SELEC 1");
        // The server counts from 1 and the editor from 0, so error position "1" selects from 0 up
        // to, but not including, 5.
        EXPECT_EQ(statement->selectionStart(), 0);
        EXPECT_EQ(statement->selectionEnd(), 5);
        EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("txtSQLState")->toPlainText(), error.lastSQLState());
        EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("txtNativeErrorNo")->toPlainText(), error.lastNativeError());
        QWidget* editor = nullptr;
        // The key has to go to the Scintilla widget inside the input, as it would when a user
        // types there. It is found by class name, with the input itself as the fallback.
        for (QWidget* child : statement->findChildren<QWidget*>()) {
            if (child->inherits("QsciScintilla"))
                editor = child;
        }
        QTest::keyClick(editor ? editor : statement, Qt::Key_Escape);
        // The dialog must still be open when the key call returns and close only afterwards, so
        // that it does not go away while its own editor is handling the key. closedLater stays
        // false if it closes at once or not within 30 seconds.
        const bool stillOpen = dialog.isVisible();
        closedLater = stillOpen && QTest::qWaitFor([&] { return !dialog.isVisible(); }, 30000);
        return dialog.result();
    });
    session.first->showLastDBError();
    EXPECT_TRUE(closedLater);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).text, "Database Error");
}

TEST_F(ConnectionsDb, ATerminatedServerProcessIsALostConnection)
{
    ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    // Each connection has its own server process, so the id must be read on the very connection
    // that is to be cut.
    const QString pid = firstValue(session.first, "select pg_backend_pid()");
    ASSERT_FALSE(TessaryTest::adminSql("select pg_terminate_backend(" + pid + ")").isNull());
    Functions functions;
    functions.setConnection(session.first);
    // The client has not used the connection since its process ended; this statement is the one
    // that meets the loss.
    EXPECT_FALSE(functions.fullExecDirectStmt("select 1", Internal));
    EXPECT_EQ(session.first->error().nativeError(), "-708");
}

TEST_F(ConnectionsDb, PasswordsNeverReachTheProtocolWindow)
{
    ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    session.protocol.setText(QString());
    // The first statement creates the role and the second fails because it exists, so the password
    // is looked for both in the entry of a successful statement and in that of an error. The
    // results are therefore not checked.
    DblTest::execute(session.first, "create role probe_user password 'Secret-1' login");
    DblTest::execute(session.first, "create role probe_user password 'Secret-2' login");
    EXPECT_FALSE(session.protocol.text().contains("Secret")) << session.protocol.text().toStdString();
    EXPECT_TRUE(session.protocol.text().contains("password '*****' login"));
}

TEST_F(ConnectionsDb, AnUnquotedPasswordIsMaskedInTheErrorTextToo)
{
    ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    session.protocol.setText(QString());
    Functions functions;
    functions.setConnection(session.first);
    // PASSWORD needs a quoted string, so the server rejects the bare word and names it in its
    // message. Masking the statement alone would leave the password in that message.
    EXPECT_FALSE(functions.fullExecDirectStmt("ALTER ROLE current_user PASSWORD secret", Internal));
    const QString text = session.protocol.text();
    EXPECT_TRUE(text.contains("syntax error")) << text.toStdString();
    EXPECT_FALSE(text.contains("secret")) << text.toStdString();

    QStringList shown;
    // Collects the statement and every plain text field while the dialog exists, and leaves the
    // checks until it has closed.
    prompt.answerDialog([&](QDialog& dialog) {
        dialog.show();
        shown.append(dialog.findChild<PlatformSqlEditor::TessaryDSQLInput*>("txtStatement")->text());
        for (auto* field : dialog.findChildren<QPlainTextEdit*>())
            shown.append(field->toPlainText());
        return int(QDialog::Rejected);
    });
    session.first->showLastDBError();
    // An empty list would pass the check for "secret" without anything having been looked at.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.join('\n').contains("secret")) << shown.join('\n').toStdString();
    // The bare word is replaced by a quoted mask, quotes included.
    EXPECT_TRUE(shown.join('\n').contains("PASSWORD '*****'")) << shown.join('\n').toStdString();
}

TEST_F(ConnectionsDb, TheProtocolWindowIsTrimmedAndQuietWhenNotVerbose)
{
    ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    // Set on the manager after the connection was opened, and still expected to reach that
    // connection.
    session.manager.setStatusVerbose(false);
    EXPECT_FALSE(session.first->statusVerbose());
    session.protocol.setText(QString());
    ASSERT_TRUE(DblTest::execute(session.first, "select 1"));
    EXPECT_EQ(session.protocol.text(), "");

    session.manager.setStatusVerbose(true);
    session.protocol.setTextLimit(3000);
    // The 2,500 characters are below the limit of 3,000, yet the next entry makes the window cut
    // them to 1,000 and then follows directly after those.
    session.protocol.setText(QString(2500, 'x'));
    ASSERT_TRUE(DblTest::execute(session.first, "select 2"));
    const QString text = session.protocol.text();
    EXPECT_TRUE(text.startsWith(QString(1000, 'x') + "++++ Execute")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nselect 2\r\n"));
}

TEST_F(ConnectionsDb, ReconnectOpensEveryListedConnectionAgain)
{
    ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    auto second = session.another(Repeatable, Internal, AutoCommitOn);
    ASSERT_NE(second->hDbc(), nullptr);
    // Closed by hand but still listed with the manager, so reconnect has to open this same object
    // again, at its own isolation level.
    second->disconnect();
    EXPECT_EQ(second->hDbc(), nullptr);

    EXPECT_TRUE(session.manager.reconnect());
    ASSERT_NE(second->hDbc(), nullptr);
    EXPECT_EQ(firstValue(second, "show transaction_isolation"), "repeatable read");
    EXPECT_EQ(firstValue(session.first, "select 7"), "7");

    // Without a password no further connection is tried.
    session.manager.setPwd(QString());
    std::shared_ptr<Connection> third;
    // The call fails but still hands out a connection object, which is why third can be used on
    // the next line.
    EXPECT_FALSE(session.manager.getConnection(Committed, Internal, AutoCommitOn, third));
    EXPECT_EQ(third->hDbc(), nullptr);
    // Unlike the first connection of a session, a further one does not open the login dialog when
    // the password is missing.
    EXPECT_TRUE(prompt.records().isEmpty());
}
