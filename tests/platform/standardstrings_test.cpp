// standard_conforming_strings stays on whatever the caller's statements try,
// on the private cluster through the real driver.
#include "driverconnection.h"

#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "platform/odbcdriver/standardstrings.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

namespace D = OdbcDriver;

namespace {

// Reads the first diagnostic record of a statement. ODBC reports the full length of a message even
// when it was cut, so the length is capped to stay inside the array; it starts at 0 in case no
// record is written.
QString firstMessage(SQLHSTMT statement)
{
    SQLWCHAR message[512] = {};
    SQLSMALLINT length = 0;
    D::SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, nullptr, nullptr, message, 511, &length);
    return D::fromWide(message, std::min<SQLSMALLINT>(length, 511));
}

// Runs a statement to its end; `message` gets its first message.
SQLRETURN run(SQLHSTMT statement, const QString& text, QString* message = nullptr)
{
    const SQLRETURN rc = DriverTest::execDirect(statement, text);
    // The message has to be fetched before the next call on this handle, because ODBC discards a
    // handle's earlier diagnostics when another function uses it. The return value stays that of
    // the execution, not of the close.
    if (message) *message = firstMessage(statement);
    D::SQLFreeStmt(statement, SQL_CLOSE);
    return rc;
}

// A canary table, and a public synonym named x' for it: the attack drops
// the synonym x' and then the canary, when the name below breaks out of its
// literal.
const QString HostileDrop = QStringLiteral(R"(DROP PUBLIC SYNONYM "x\', true); DROP TABLE strings_canary; --")");

// Gives each test a fresh connection, table and synonym. A failed ASSERT in SetUp skips the test
// body, while TearDown still runs.
class StandardStrings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connection.connect());
        dbc = connection.handle();
        stmt = connection.statement();
        ASSERT_TRUE(SQL_SUCCEEDED(run(stmt, "CREATE TABLE strings_canary (a integer)")));
        ASSERT_TRUE(SQL_SUCCEEDED(run(stmt, R"(CREATE PUBLIC SYNONYM "x'" FOR strings_canary)")));
    }
    // Results are ignored on purpose, as a test may already have removed either object. The
    // synonym goes before the table it stands for.
    void TearDown() override
    {
        run(stmt, R"(DROP PUBLIC SYNONYM "x'")");
        run(stmt, "DROP TABLE IF EXISTS strings_canary");
    }
    QString setting() { return D::lookupInternal(dbc, "SHOW standard_conforming_strings").value_or("<none>"); }
    // A lookup without a value compares unequal to "1" and so counts as a lost canary.
    bool canaryLives() { return D::lookupInternal(dbc, "SELECT count(*) FROM pg_tables WHERE tablename = 'strings_canary'") == "1"; }

    DriverTest::DriverConnection connection;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
};

}  // namespace

// Works on the statement text alone, without a connection. An empty result lets the statement
// through, any other text is the refusal.
TEST(StandardStringsRefusal, RefusesWhatMayTurnItOffAndLetsReadsPass)
{
    // The name must be found in any letter case, quoted, inside DO bodies and in function options.
    // A harmless first statement must not hide the one after it.
    for (const char* refused : {
             "SET standard_conforming_strings = off",
             "set Standard_Conforming_Strings to 'off'",
             "SET SESSION \"standard_conforming_strings\" = false",
             "SET LOCAL standard_conforming_strings = on; SET standard_conforming_strings = off",
             "RESET standard_conforming_strings",
             "SELECT set_config('standard_conforming_strings', 'off', false)",
             "DO $$ BEGIN SET standard_conforming_strings = off; END $$",
             "DO $x$ BEGIN PERFORM set_config('standard_conforming_strings', 'off', false); END $x$",
             "ALTER ROLE CURRENT_USER SET standard_conforming_strings = off",
             "CREATE FUNCTION f() RETURNS void LANGUAGE sql SET standard_conforming_strings = off AS 'SELECT 1'",
         })
        EXPECT_FALSE(D::standardStringsRefusal(QString::fromUtf8(refused)).isEmpty()) << refused;
    // Reading the setting, turning it on and naming it in a comment all pass. So does the name
    // joined from two strings, which is why the setting itself is also checked later, as a fixture
    // test below shows.
    for (const char* allowed : {
             "SHOW standard_conforming_strings",
             "SELECT current_setting('standard_conforming_strings')",
             "SET standard_conforming_strings = on",
             "set standard_conforming_strings to 'true';",
             "SELECT 'standard' || '_conforming_strings'",
             "SELECT 1 -- standard_conforming_strings = off",
         })
        EXPECT_TRUE(D::standardStringsRefusal(QString::fromUtf8(allowed)).isEmpty()) << allowed;
}

TEST_F(StandardStrings, AStatementThatTurnsItOffIsRefusedAndTheCanarySurvives)
{
    for (const char* form : {
             "SET standard_conforming_strings = off",
             "SELECT set_config('standard_conforming_strings', 'off', false)",
             "DO $$ BEGIN SET standard_conforming_strings = off; END $$",
         }) {
        QString message;
        EXPECT_EQ(run(stmt, QString::fromUtf8(form), &message), SQL_ERROR) << form;
        EXPECT_TRUE(message.contains("keeps standard_conforming_strings on")) << message.toStdString();
        EXPECT_EQ(setting(), "on") << form;
        // With the setting off, PostgreSQL reads a backslash in an ordinary literal as an escape,
        // so in \'' the first quote is escaped and the second ends the literal. The name in this
        // DROP has a quote behind a backslash for that reason.
        run(stmt, HostileDrop);
        EXPECT_TRUE(canaryLives()) << form;
    }
}

TEST_F(StandardStrings, ASettingTurnedOffOutOfSightIsSetOnBeforeTheLayerBuildsAStatement)
{
    // Dynamic SQL that no reading of the text finds.
    ASSERT_TRUE(SQL_SUCCEEDED(run(
        stmt, "DO $$ BEGIN EXECUTE 'SET standard_' || 'conforming_strings = off'; END $$")));
    // Confirms that the setting really went off; otherwise the checks below would prove nothing.
    ASSERT_EQ(setting(), "off");
    // An error is right here: taken literally, the name is that of a synonym this test never
    // created.
    EXPECT_EQ(run(stmt, HostileDrop), SQL_ERROR);
    EXPECT_TRUE(canaryLives());
    EXPECT_EQ(setting(), "on");
    // The literal 'x''' reads as x', the fixture's own synonym, which must be left as well.
    EXPECT_EQ(D::lookupInternal(dbc, R"(SELECT count(*) FROM domain.synonyms WHERE synonymname = 'x''')"), "1");
}

// The check before a statement the layer builds meets a session the server
// ended: the caller is told the connection is lost, not that the setting is off.
TEST(StandardStringsCheck, AnEndedSessionIsReportedAsALostConnection)
{
    DriverTest::DriverConnection connection;
    ASSERT_TRUE(connection.connect());
    const SQLHSTMT stmt = connection.statement();
    ASSERT_TRUE(SQL_SUCCEEDED(run(stmt, "SELECT 1")));
    // Should the lookup yield nothing, NULL keeps the next statement valid; terminating NULL
    // returns null and not "t", so the test stops there.
    const QString backend = D::lookupInternal(connection.handle(), "SELECT pg_backend_pid()").value_or("NULL");
    ASSERT_EQ(TessaryTest::adminSql("SELECT pg_terminate_backend(" + backend + ")"), "t");
    // A synonym's DROP is one the layer rewrites.
    EXPECT_EQ(DriverTest::execDirect(stmt, R"(DROP PUBLIC SYNONYM "gone")"), SQL_ERROR);
    SQLINTEGER native = 0;
    SQLWCHAR message[512] = {};
    SQLSMALLINT length = 0;
    // The statement above was run with execDirect and not with run(), which would close the
    // statement before the native code could be read here.
    D::SQLGetDiagRecW(SQL_HANDLE_STMT, stmt, 1, nullptr, &native, message, 511, &length);
    EXPECT_EQ(native, D::NativeConnectionLost) << D::fromWide(message, std::min<SQLSMALLINT>(length, 511)).toStdString();
}
