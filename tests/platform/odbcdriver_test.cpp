// The driver layer against the private cluster through the real driver.
#include "platform/odbcdriver/diagnostics.h"
#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/messageform.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "support/testdb.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace D = OdbcDriver;

// Makes googletest print a QString as quoted text. It is found by argument-dependent lookup, so it
// has to stay in the global namespace, where QString lives, and would be missed inside the unnamed
// namespace below.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

struct Diagnostic {
    QString state;
    SQLINTEGER native = 0;
    QString message;
};

// Takes the next record off the statement through the ODBC 2 call. A record is handed out once, so
// a test that checks several fields keeps the result in a variable.
Diagnostic firstError(SQLHSTMT statement)
{
    SQLWCHAR state[6] = {};
    SQLWCHAR message[257] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    D::SQLErrorW(nullptr, nullptr, statement, state, &native, message, 256, &length);
    // The reported length is that of the whole message and can exceed the buffer. The cap keeps
    // the read inside the array: a length of 300 is read as 256.
    return {D::fromWide(state, 5), native, D::fromWide(message, std::min<SQLSMALLINT>(length, 256))};
}

SQLRETURN execDirect(SQLHSTMT statement, const QString& text)
{
    // A local copy, because the call wants a mutable pointer. The length passed with it counts
    // UTF-16 units, without a terminator.
    std::u16string wide = D::toWide(text);
    return D::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), static_cast<SQLINTEGER>(wide.size()));
}

// Repeats an asynchronous call until it ends.
template <typename Call>
SQLRETURN poll(Call call, int* stillExecuting = nullptr)
{
    SQLRETURN rc = SQL_STILL_EXECUTING;
    while ((rc = call()) == SQL_STILL_EXECUTING) {
        // Counts the answers that said the call was still running; the final one is not included.
        if (stillExecuting) ++*stillExecuting;
        QThread::msleep(1);
    }
    return rc;
}

// Gives each test its own environment and connection handle, allocated but not connected. A test
// starts with connect(), or with connectAndAllocate() when it also needs stmt. TearDown releases
// the statement, then the connection, then the environment, because ODBC wants children gone
// before their parent.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SQL_SUCCEEDED(D::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)));
        // The tests depend on ODBC 2 behaviour, such as the older numbers for date types. It has
        // to be set before the connection handle is allocated.
        D::SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
        ASSERT_TRUE(SQL_SUCCEEDED(D::SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)));
    }
    void TearDown() override
    {
        // Stays null in a test that only connects.
        if (stmt) D::SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        D::SQLDisconnect(dbc);
        D::SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        D::SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
    SQLRETURN connect(const QString& password = TessaryTest::testDatabase().password)
    {
        const auto& db = TessaryTest::testDatabase();
        // Results are read through a cursor in blocks of 1000 rows. The test that waits for row
        // 1001 relies on exactly this number, so change both together.
        std::u16string text = D::toWide(db.odbcConnectString(db.user, password) + ";UseDeclareFetch=1;Fetch=1000");
        return D::SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                                    static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    }
    void connectAndAllocate()
    {
        ASSERT_TRUE(SQL_SUCCEEDED(connect()));
        // Overwrites stmt, so a test that connects a second time must free the old handle first.
        ASSERT_TRUE(SQL_SUCCEEDED(D::SQLAllocStmt(dbc, &stmt)));
    }
    QString firstValue(const QString& query)
    {
        return D::lookupInternal(dbc, query).value_or(QStringLiteral("<none>"));
    }
    // The state a new statement on the connection is refused with; empty
    // when it is allocated.
    QString busyState()
    {
        SQLHSTMT other = SQL_NULL_HSTMT;
        if (SQL_SUCCEEDED(D::SQLAllocStmt(dbc, &other))) {
            D::SQLFreeHandle(SQL_HANDLE_STMT, other);
            return {};
        }
        SQLWCHAR state[6] = {};
        // A refused allocation leaves no statement to ask, so the state is read from the
        // connection.
        D::SQLGetDiagRecW(SQL_HANDLE_DBC, dbc, 1, state, nullptr, nullptr, 0, nullptr);
        return D::fromWide(state, 5);
    }
    // Reads a header field, record number 0, from the connection. Anything but plain success, a
    // truncated value included, comes back as an empty string.
    QString diagField(SQLSMALLINT field)
    {
        SQLWCHAR buffer[512] = {};
        SQLSMALLINT bytes = 0;
        if (D::SQLGetDiagFieldW(SQL_HANDLE_DBC, dbc, 0, field, buffer, sizeof buffer, &bytes) != SQL_SUCCESS) return {};
        // The length is reported in bytes, while fromWide counts 16-bit units: the single letter
        // "N" comes as 2 bytes and is read as 1 unit.
        return D::fromWide(buffer, bytes / 2);
    }

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
};

}  // namespace

TEST(DriverMessages, NativeErrorsFollowTheState)
{
    EXPECT_EQ(D::nativeErrorForState("57014"), -102);
    for (const char* lost : {"08S01", "08001", "57P01", "57P02", "57P03"}) EXPECT_EQ(D::nativeErrorForState(lost), -708) << lost;
    EXPECT_EQ(D::nativeErrorForState("01004"), 0);
    // A state without a fixed number gets one below -100000, well away from -102 and -708. It must
    // be the same on each call and differ between these two states, so that it can identify the
    // error.
    const SQLINTEGER syntax = D::nativeErrorForState("42601");
    EXPECT_LT(syntax, -100000);
    EXPECT_EQ(syntax, D::nativeErrorForState("42601"));
    EXPECT_NE(syntax, D::nativeErrorForState("42P01"));
}

TEST(DriverMessages, RewritesTheDriversTextIntoTheReadableForm)
{
    const D::DiagRecord r = D::rewriteRecord(
        "42601", "ERROR: syntax error at or near \";\";\nError while executing the query");
    // The form is prefix, text, semicolon, native number, position, then the text again with the
    // driver's sentence. "ERROR: " is dropped and the driver's ";" and line break become ". ",
    // while the semicolon inside the quotes stays. The position is 0 because none was set.
    EXPECT_EQ(r.message(), QStringLiteral("[Tessary][VEXNOR32 DLL][PostgreSQL] syntax error at or near \";\";%1 POS(0) "
                                          "syntax error at or near \";\". Error while executing the query")
                               .arg(r.native));
    // The driver manager's own tags give way to the common prefix. With no second sentence, the
    // details are just the text again.
    EXPECT_EQ(D::rewriteRecord("24000", "[unixODBC][Driver Manager]Invalid cursor state").message(),
              QStringLiteral("[Tessary][VEXNOR32 DLL][PostgreSQL] Invalid cursor state;%1 POS(0) Invalid cursor state")
                  .arg(D::nativeErrorForState("24000")));
}

TEST(DriverMessages, TheServersTextComesThroughTheFormWhateverItHolds)
{
    const QString raised = QString::number(D::nativeErrorForState("P0001"));
    // Each text holds characters that the form itself uses as marks. The sixth imitates a complete
    // tail with the real number and POS(3), and the last is long: 666 * 3 + 2 = 2000 characters.
    const QString texts[] = {
        "a;b", "a]b", "[x] y", "a\r\nb", "a;\nb", "x;" + raised + " POS(3) y", QString("[;]").repeated(666) + "ab",
    };
    for (const QString& text : texts) {
        D::DiagRecord error = D::rewriteRecord("P0001", "ERROR: " + text + ";\nError while executing the query");
        // Differs from the 3 in the imitated tail, so taking that one for the real tail would show
        // in the position below.
        error.position = 7;
        EXPECT_EQ(error.text, text);
        const D::MessageParts parts = D::splitMessage(error.message(), error.native);
        EXPECT_EQ(parts.prefix, "[Tessary][VEXNOR32 DLL][PostgreSQL]") << text.toStdString();
        // The blank after the prefix belongs to the text part.
        EXPECT_EQ(parts.text, " " + text);
        EXPECT_EQ(parts.native, raised) << text.toStdString();
        EXPECT_EQ(parts.position, "7") << text.toStdString();
        EXPECT_EQ(parts.details, text + ". Error while executing the query");

        // With state 00000 the message is only prefix and text, without number, position or
        // details.
        EXPECT_EQ(D::rewriteRecord("00000", "NOTICE: " + text).message(), "[Tessary][VEXNOR32 DLL][PostgreSQL] " + text);
    }
}

TEST(DriverMessages, OtherDriversMessagesSplitAtTheirTail)
{
    struct Case {
        QString message;
        SQLINTEGER native;
        QString text, nativeText, position, details;
    };
    // A tail begins at a semicolon followed by the native number passed in, and its POS part may
    // be absent. Without such a tail, everything after the prefix is text. A native number of 0
    // marks no tail, so ";0 x" stays in the text. Brackets in the details, as in "see [x]", do not
    // extend the prefix.
    const Case cases[] = {
        {"[A][B] Syntax error;-3014 POS(7) Invalid keyword", -3014, " Syntax error", "-3014", "7", "Invalid keyword"},
        {"[A][B] Syntax error;-3014 Invalid keyword", -3014, " Syntax error", "-3014", "", "Invalid keyword"},
        {"[A][B] short;-5 POS(3) see [x]", -5, " short", "-5", "3", "see [x]"},
        {"[A][B] short;-5", -5, " short", "-5", "", ""},
        {"[A][B] no tail", -5, " no tail", "", "", ""},
        {"[A][B] short;0 x", 0, " short;0 x", "", "", ""},
    };
    for (const Case& c : cases) {
        const D::MessageParts parts = D::splitMessage(c.message, c.native);
        EXPECT_EQ(parts.prefix, "[A][B]") << c.message.toStdString();
        EXPECT_EQ(parts.text, c.text) << c.message.toStdString();
        EXPECT_EQ(parts.native, c.nativeText) << c.message.toStdString();
        EXPECT_EQ(parts.position, c.position) << c.message.toStdString();
        EXPECT_EQ(parts.details, c.details) << c.message.toStdString();
    }
}

TEST_F(DriverTest, ReportsAUnicodeDatabaseAndRunsStandardStrings)
{
    connectAndAllocate();
    SQLINTEGER unicode = 0;
    ASSERT_EQ(D::SQLGetConnectAttrW(dbc, D::UnicodeDatabaseAttr, &unicode, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(unicode, 1);
    // The server receives a single backslash between the letters and must return it as an ordinary
    // character, not read it as the start of an escape.
    EXPECT_EQ(firstValue("select 'a\\b'"), "a\\b");
}

TEST_F(DriverTest, ReadsTheConnectStringWithAMaskedPasswordAndTheNIFlag)
{
    connectAndAllocate();
    const auto& db = TessaryTest::testDatabase();
    // The password shows as five asterisks, and the string begins and ends with a semicolon.
    EXPECT_EQ(diagField(D::ConnectStringField),
              QStringLiteral(";UID=%1;PWD=*****;SERVERDB=%2;SERVERNODE=%3;").arg(db.user, db.database, db.serverNode()));
    EXPECT_EQ(diagField(D::NIConnectionField), "N");
    // The flag is set without a connection handle, so it reaches beyond this test and has to be
    // switched back at the end.
    D::setReportNIConnection(true);
    EXPECT_EQ(diagField(D::NIConnectionField), "Y");
    D::setReportNIConnection(false);
}

TEST_F(DriverTest, VersionizingRunsAsRepeatableReadAndReadsBackAs16)
{
    ASSERT_TRUE(SQL_SUCCEEDED(connect()));
    // PostgreSQL has no level 16. The layer has to choose one for the server and remember the
    // number, so the attribute reads back as 16 while the server reports its own level.
    ASSERT_EQ(D::SQLSetConnectAttrW(dbc, SQL_ATTR_TXN_ISOLATION, reinterpret_cast<SQLPOINTER>(16), 0), SQL_SUCCESS);
    SQLINTEGER level = 0;
    ASSERT_EQ(D::SQLGetConnectAttrW(dbc, SQL_ATTR_TXN_ISOLATION, &level, 0, nullptr), SQL_SUCCESS);
    EXPECT_EQ(level, 16);
    EXPECT_EQ(firstValue("show transaction_isolation"), "repeatable read");
}

TEST_F(DriverTest, DriverAttributesAreKept)
{
    connectAndAllocate();
    // ODBC passes an integer attribute in the pointer argument itself, so 3 is the value and not
    // an address.
    EXPECT_EQ(D::SQLSetConnectAttrW(dbc, D::SqlModeAttr, reinterpret_cast<SQLPOINTER>(3), 0), SQL_SUCCESS);
    SQLINTEGER mode = 0;
    D::SQLGetConnectAttrW(dbc, D::SqlModeAttr, &mode, 0, nullptr);
    EXPECT_EQ(mode, 3);
    for (SQLINTEGER attribute : {D::ParameterDirectionAttr, D::SqlModeAttr, D::KeysetAttr})
        EXPECT_EQ(D::SQLSetStmtAttrW(stmt, attribute, reinterpret_cast<SQLPOINTER>(1), 0), SQL_SUCCESS) << attribute;
}

TEST_F(DriverTest, SyntaxErrorComesInTheReadableForm)
{
    connectAndAllocate();
    ASSERT_EQ(execDirect(stmt, "SELECT * FRM x"), SQL_ERROR);
    const Diagnostic d = firstError(stmt);
    EXPECT_EQ(d.state, "42601");
    EXPECT_NE(d.native, 0);
    static const QRegularExpression form(
        QStringLiteral("^\\[Tessary\\]\\[VEXNOR32 DLL\\]\\[PostgreSQL\\] syntax error at or near \"FRM\";(-\\d+) "
                       "POS\\((\\d+)\\) "));
    const auto match = form.match(d.message);
    ASSERT_TRUE(match.hasMatch()) << d.message.toStdString();
    // The number in the text and the one returned beside it must agree.
    EXPECT_EQ(match.captured(1).toInt(), d.native);
    // Positions count from 1: "SELECT * " fills nine places, so FRM starts at 10.
    EXPECT_EQ(match.captured(2).toInt(), 10);
    // ODBC 2: the record is handed out once.
    SQLWCHAR state[6];
    SQLINTEGER native = 0;
    EXPECT_EQ(D::SQLErrorW(nullptr, nullptr, stmt, state, &native, nullptr, 0, nullptr), SQL_NO_DATA);
}

TEST_F(DriverTest, DateColumnsHaveTheOdbc2Types)
{
    connectAndAllocate();
    ASSERT_EQ(execDirect(stmt, "select current_date, localtime(0), localtimestamp"), SQL_SUCCESS);
    for (SQLUSMALLINT column : {1, 2, 3}) {
        SQLWCHAR name[64];
        SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        D::SQLDescribeColW(stmt, column, name, 64, &length, &type, &size, &digits, &nullable);
        // ODBC 2 numbers date, time and timestamp as 9, 10 and 11, hence 8 + column. Under ODBC 3
        // they would be 91, 92 and 93.
        EXPECT_EQ(type, 8 + column);
    }
}

TEST_F(DriverTest, AsynchronousExecutionIsPolledUntilDoneAndHoldsTheConnection)
{
    connectAndAllocate();
    ASSERT_EQ(D::SQLSetStmtAttrW(stmt, SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0),
              SQL_SUCCESS);
    std::u16string text = D::toWide("select 42 from pg_sleep(0.3)");
    // ODBC polls by repeating the same call on the same statement, so the call is kept in a lambda
    // that poll can run again.
    auto call = [&] {
        return D::SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    };
    ASSERT_EQ(call(), SQL_STILL_EXECUTING);

    // A running statement holds the whole connection: no second statement can be allocated, and
    // its own rows can't be fetched until the execution has been polled to its end.
    EXPECT_EQ(busyState(), "HY010");
    EXPECT_EQ(D::SQLFetch(stmt), SQL_ERROR);

    int polls = 0;
    EXPECT_EQ(poll(call, &polls), SQL_SUCCESS);
    // The server sleeps 300 ms and poll pauses about 1 ms a round, so more than ten rounds show
    // that the calls returned at once instead of blocking.
    EXPECT_GT(polls, 10);
    ASSERT_EQ(D::SQLFetch(stmt), SQL_SUCCESS);
    SQLINTEGER value = 0;
    D::SQLGetData(stmt, 1, SQL_C_SLONG, &value, 0, nullptr);
    EXPECT_EQ(value, 42);
}

TEST_F(DriverTest, CancelFromThePollingThreadEndsTheStatementWithMinus102)
{
    connectAndAllocate();
    D::SQLSetStmtAttrW(stmt, SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0);
    // The EXPLAIN's rows are read on a handle of the driver layer's own.
    for (const char* sql : {"select pg_sleep(60)", "EXPLAIN ANALYZE select pg_sleep(60)"}) {
        std::u16string text = D::toWide(sql);
        auto call = [&] {
            return D::SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
        };
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(call(), SQL_STILL_EXECUTING) << sql;
        // Gives the query time to be running on the server when the cancel comes.
        QThread::msleep(200);
        EXPECT_EQ(D::SQLCancel(stmt), SQL_SUCCESS) << sql;
        // The success of SQLCancel only means that the request was taken. The statement's own
        // outcome still has to be collected by polling, and it is an error.
        EXPECT_EQ(poll(call), SQL_ERROR) << sql;
        // Only a cancel ends the statement this far before the sleep would.
        EXPECT_LT(timer.elapsed(), 30000) << sql;
        const Diagnostic d = firstError(stmt);
        EXPECT_EQ(d.state, "57014") << sql;
        EXPECT_EQ(d.native, D::NativeCancelled) << sql;
        // The connection serves the next statement.
        EXPECT_EQ(firstValue("select 7"), "7") << sql;
        // Closes the statement so that the next round can execute on the same handle.
        D::SQLFreeStmt(stmt, SQL_CLOSE);
    }
}

// The rows of the first block come with the execution and are fetched at
// once; the fetch that needs the next block runs on the worker.
TEST_F(DriverTest, AFetchThatWaitsForTheNextBlockIsPolledAndCancelled)
{
    connectAndAllocate();
    D::SQLSetStmtAttrW(stmt, SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0);
    // Only row 1001 sleeps. With blocks of 1000 it falls into the second one, so rows 1 to 1000
    // arrive without waiting and the next fetch has to wait.
    std::u16string text = D::toWide("select g, case when g = 1001 then pg_sleep(30) end from generate_series(1, 2000) g");
    ASSERT_EQ(poll([&] {
                  return D::SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()),
                                           static_cast<SQLINTEGER>(text.size()));
              }),
              SQL_SUCCESS);
    // These fetches are not polled, so a single answer of still executing would fail the test.
    for (int row = 1; row <= 1000; ++row)
        ASSERT_EQ(D::SQLFetch(stmt), SQL_SUCCESS) << row;

    ASSERT_EQ(D::SQLFetch(stmt), SQL_STILL_EXECUTING);
    EXPECT_EQ(busyState(), "HY010");
    // Repeating the call polls the fetch already under way.
    EXPECT_EQ(D::SQLFetch(stmt), SQL_STILL_EXECUTING);

    EXPECT_EQ(D::SQLCancel(stmt), SQL_SUCCESS);
    EXPECT_EQ(poll([&] { return D::SQLFetch(stmt); }), SQL_ERROR);
    const Diagnostic d = firstError(stmt);
    EXPECT_EQ(d.state, "57014");
    EXPECT_EQ(d.native, D::NativeCancelled);
    // The rest of the result is lost, and says so; the connection serves
    // the next statements, with and without a cursor, and the handle the
    // next execution.
    EXPECT_EQ(poll([&] { return D::SQLFetch(stmt); }), SQL_ERROR);
    EXPECT_EQ(firstError(stmt).state, "24000");
    EXPECT_EQ(firstValue("select 7"), "7");
    // The asynchronous attribute was set on stmt alone, so this handle executes in one call
    // without polling.
    SQLHSTMT other = SQL_NULL_HSTMT;
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLAllocStmt(dbc, &other)));
    EXPECT_EQ(execDirect(other, "create temp table after_cancel(x int)"), SQL_SUCCESS)
        << firstError(other).message.toStdString();
    D::SQLFreeHandle(SQL_HANDLE_STMT, other);
    // The lost result has to be closed before the handle can execute again.
    D::SQLFreeStmt(stmt, SQL_CLOSE);
    EXPECT_EQ(poll([&] { return execDirect(stmt, "select count(*) from after_cancel"); }), SQL_SUCCESS)
        << firstError(stmt).message.toStdString();
}

// Whether run directly or prepared and then executed.
TEST_F(DriverTest, TerminatedServerProcessGivesMinus708)
{
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "direct");
        // Both rounds share one SetUp, so the second has to give up the dead statement and
        // connection before it connects anew on the same handle.
        if (prepared) {
            D::SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            // Cleared so that TearDown does not free the handle again if the new connect fails.
            stmt = SQL_NULL_HSTMT;
            D::SQLDisconnect(dbc);
        }
        connectAndAllocate();
        const QString pid = firstValue("select pg_backend_pid()");
        // The order to end the process is not sent over this connection, whose own server process
        // is the one that ends. PostgreSQL writes true as "t".
        ASSERT_EQ(TessaryTest::adminSql("select pg_terminate_backend(" + pid + ")"), "t");
        // pg_terminate_backend only sends a signal, so the process gets a moment to end before the
        // next statement.
        QThread::msleep(100);
        if (prepared) {
            std::u16string text = D::toWide("create temp table gone (a int)");
            // Preparing has to succeed although the server process is gone; the loss is reported
            // by SQLExecute.
            ASSERT_TRUE(SQL_SUCCEEDED(D::SQLPrepareW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()),
                                                     SQLINTEGER(text.size()))));
            EXPECT_EQ(D::SQLExecute(stmt), SQL_ERROR);
        } else {
            EXPECT_EQ(execDirect(stmt, "select 1"), SQL_ERROR);
        }
        EXPECT_EQ(firstError(stmt).native, D::NativeConnectionLost) << firstError(stmt).message.toStdString();
    }
}

TEST_F(DriverTest, ExplainRowsAreServedAgainWithoutRunningTheStatementTwice)
{
    connectAndAllocate();
    ASSERT_EQ(execDirect(stmt, "create temp table once(x int)"), SQL_SUCCESS);
    // EXPLAIN ANALYZE really runs the insert, so a second run would leave a second row in the
    // table.
    ASSERT_EQ(execDirect(stmt, "EXPLAIN ANALYZE INSERT INTO once VALUES (1)"), SQL_SUCCESS);
    D::SQLFreeStmt(stmt, SQL_CLOSE);
    // Reads the plan of the EXPLAIN before it once more. The column name below shows that these
    // are the plan's rows and not those of a table.
    ASSERT_EQ(execDirect(stmt, "SELECT * FROM SHOW"), SQL_SUCCESS) << firstError(stmt).message.toStdString();
    SQLWCHAR name[64] = {};
    SQLSMALLINT length = 0;
    D::SQLDescribeColW(stmt, 1, name, 64, &length, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(D::fromWide(name, length), "QUERY PLAN");
    int rows = 0;
    while (D::SQLFetch(stmt) == SQL_SUCCESS) ++rows;
    EXPECT_GT(rows, 0);
    // One row proves that the insert ran for the EXPLAIN and not again for the reading.
    EXPECT_EQ(firstValue("select count(*) from once"), "1");
}

TEST_F(DriverTest, DataChangingWithRunsOnceAndReturnsItsRows)
{
    connectAndAllocate();
    ASSERT_EQ(execDirect(stmt, "create temp table changed(x int)"), SQL_SUCCESS);
    // PostgreSQL allows no cursor over a WITH that changes data, although this connection asks for
    // cursors. The statement must still return its rows.
    ASSERT_EQ(execDirect(stmt, "WITH added AS (INSERT INTO changed VALUES (7), (8) RETURNING x) SELECT x FROM added ORDER BY x"),
              SQL_SUCCESS)
        << firstError(stmt).message.toStdString();
    int rows = 0;
    while (D::SQLFetch(stmt) == SQL_SUCCESS) ++rows;
    EXPECT_EQ(rows, 2);
    D::SQLFreeStmt(stmt, SQL_CLOSE);
    // Two rows and not four: the insert was not repeated to get at the result.
    EXPECT_EQ(firstValue("select count(*) from changed"), "2");
}

TEST_F(DriverTest, CharacterValuesReadAsBytesInPiecesComeBackWhole)
{
    connectAndAllocate();
    // The é takes two bytes, so the nine letters make 10 bytes and three repeats make 30.
    ASSERT_EQ(execDirect(stmt, QString::fromUtf8("select repeat('abcdéfghi', 3), ''::text, null::text, 'short'::text")),
              SQL_SUCCESS);
    ASSERT_EQ(D::SQLFetch(stmt), SQL_SUCCESS);

    QByteArray whole;
    char piece[10];
    SQLLEN indicator = 0;
    QList<SQLLEN> indicators;
    SQLRETURN rc;
    // Each call delivers the next ten bytes, and the indicator tells how many were left before it:
    // 30, 20, then 10. The first two calls warn of truncation, and the third fits exactly and ends
    // the loop with plain success.
    while ((rc = D::SQLGetData(stmt, 1, SQL_C_BINARY, piece, sizeof piece, &indicator)) == SQL_SUCCESS_WITH_INFO) {
        EXPECT_EQ(firstError(stmt).state, "01004");
        // Binary pieces carry no terminator, so all ten bytes are data.
        whole.append(piece, sizeof piece);
        indicators << indicator;
    }
    ASSERT_EQ(rc, SQL_SUCCESS);
    // For the last piece, the indicator is its actual length.
    whole.append(piece, indicator);
    indicators << indicator;
    EXPECT_EQ(QString::fromUtf8(whole), QString::fromUtf8("abcdéfghiabcdéfghiabcdéfghi"));
    EXPECT_EQ(indicators, QList<SQLLEN>({30, 20, 10}));
    // Once a value has been read to its end, a further call reports no data instead of starting
    // over.
    EXPECT_EQ(D::SQLGetData(stmt, 1, SQL_C_BINARY, piece, sizeof piece, &indicator), SQL_NO_DATA);

    EXPECT_EQ(D::SQLGetData(stmt, 2, SQL_C_BINARY, piece, sizeof piece, &indicator), SQL_SUCCESS);
    // An empty string and a null both return success; only the indicator, 0 or SQL_NULL_DATA,
    // tells them apart.
    EXPECT_EQ(indicator, 0);
    EXPECT_EQ(D::SQLGetData(stmt, 3, SQL_C_BINARY, piece, sizeof piece, &indicator), SQL_SUCCESS);
    EXPECT_EQ(indicator, SQL_NULL_DATA);
    EXPECT_EQ(D::SQLGetData(stmt, 4, SQL_C_BINARY, piece, sizeof piece, &indicator), SQL_SUCCESS);
    EXPECT_EQ(QByteArray(piece, indicator), "short");
}

TEST_F(DriverTest, DialectRefusalsAndCatalogLookupsReachTheStatement)
{
    connectAndAllocate();
    ASSERT_EQ(execDirect(stmt, "create temp table withdefault(x int default 5)"), SQL_SUCCESS);
    ASSERT_EQ(execDirect(stmt, "insert into withdefault values (5), (6)"), SQL_SUCCESS);
    // PostgreSQL does not accept DEFAULT in a comparison, so the layer has to put in the default
    // of column x. That is 5, which matches one of the two rows.
    ASSERT_EQ(execDirect(stmt, "SELECT count(*) FROM withdefault WHERE x = DEFAULT"), SQL_SUCCESS)
        << firstError(stmt).message.toStdString();
    ASSERT_EQ(D::SQLFetch(stmt), SQL_SUCCESS);
    SQLINTEGER count = 0;
    D::SQLGetData(stmt, 1, SQL_C_SLONG, &count, 0, nullptr);
    EXPECT_EQ(count, 1);
    D::SQLFreeStmt(stmt, SQL_CLOSE);

    // Here DEFAULT is compared with a constant, so there is no column whose default could be used,
    // and the statement is refused.
    ASSERT_EQ(execDirect(stmt, "SELECT 1 WHERE 1 = DEFAULT"), SQL_ERROR);
    const Diagnostic d = firstError(stmt);
    EXPECT_EQ(d.state, "42000");
    EXPECT_TRUE(d.message.contains("DEFAULT")) << d.message.toStdString();
}

TEST_F(DriverTest, ParameterDirectionIsEncodedInTheDescribedType)
{
    connectAndAllocate();
    // The pg_temp schema belongs to the session, so the procedure vanishes with the connection.
    // PostgreSQL finds functions there only by their qualified name, hence the prefix in the CALL
    // too.
    ASSERT_EQ(execDirect(stmt, "create or replace procedure pg_temp.directions(a integer, inout b integer, out c integer) "
                               "language plpgsql as $$ begin b := b + a; c := a * 2; end $$"),
              SQL_SUCCESS);
    D::SQLFreeStmt(stmt, SQL_CLOSE);
    // Set before the statement is prepared, so that the parameters are described with their
    // directions.
    ASSERT_EQ(D::SQLSetStmtAttrW(stmt, D::ParameterDirectionAttr, reinterpret_cast<SQLPOINTER>(1), 0), SQL_SUCCESS);
    std::u16string text = D::toWide("CALL pg_temp.directions(?, ?, ?)");
    ASSERT_EQ(D::SQLPrepareW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size())),
              SQL_SUCCESS)
        << firstError(stmt).message.toStdString();
    SQLSMALLINT count = 0;
    ASSERT_EQ(D::SQLNumParams(stmt, &count), SQL_SUCCESS);
    ASSERT_EQ(count, 3);
    QList<SQLSMALLINT> types;
    for (SQLUSMALLINT i = 1; i <= 3; ++i) {
        SQLSMALLINT type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        ASSERT_EQ(D::SQLDescribeParam(stmt, i, &type, &size, &digits, &nullable), SQL_SUCCESS);
        types.append(type);
    }
    // An in parameter keeps its type, inout adds 10000 and out multiplies by 100. SQL_INTEGER is
    // 4, so the three are 4, 10004 and 400.
    EXPECT_EQ(types, (QList<SQLSMALLINT>{SQL_INTEGER, SQL_INTEGER + 10000, SQL_INTEGER * 100}));
}
