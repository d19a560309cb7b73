// Open results of the driver layer against other statements on their
// connection, on the private cluster through the real driver.
#include "driverconnection.h"

#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

namespace D = OdbcDriver;
using DriverTest::execDirect;

namespace {

// Ten blocks at the fixture's 1,000 rows each. With generate_series(1, TotalRows) a row's value is
// also its position, so the tests read positions straight from the values.
constexpr int TotalRows = 10000;

// A failed prepare is returned as it is, so the caller sees SQL_ERROR whether the driver refuses
// the text while preparing or while executing it.
SQLRETURN prepareAndExecute(SQLHSTMT statement, const QString& text)
{
    // Kept in a local, mutable string because SQLPrepareW takes a non-const pointer. The length
    // goes along explicitly, in UTF-16 units.
    std::u16string wide = D::toWide(text);
    const SQLRETURN rc =
        D::SQLPrepareW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), static_cast<SQLINTEGER>(wide.size()));
    return SQL_SUCCEEDED(rc) ? D::SQLExecute(statement) : rc;
}

struct Diagnostic {
    QString state;
    SQLINTEGER native = 0;
};

// Reads diagnostic record 1 without its message text. Call it right after the failing call: the
// next ODBC function on the same statement replaces its diagnostics.
Diagnostic firstError(SQLHSTMT statement)
{
    // Five characters of SQLSTATE and the terminator.
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    D::SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state, &native, nullptr, 0, nullptr);
    return {D::fromWide(state, 5), native};
}

// One connection in the workbench's declare/fetch mode (blocks of 1,000
// rows) and a statement handle for the open result.
class OpenResultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both statements below come from this one connection, so whatever runs on `other` shares
        // the server session, and its transaction state, with the open result. A fatal failure
        // here keeps the test body from running.
        ASSERT_TRUE(connection.connect(";UseDeclareFetch=1;Fetch=1000"));
        dbc = connection.handle();
        result = connection.statement();
        other = connection.statement();
    }

    void openResult()
    {
        ASSERT_TRUE(SQL_SUCCEEDED(execDirect(result, QStringLiteral("SELECT g FROM generate_series(1, %1) g").arg(TotalRows))));
    }
    // Reads up to `count` rows; the value of the last one read, 0 for none.
    int read(int count, SQLRETURN* last = nullptr)
    {
        // Because values equal positions, read(1000) == 1000 on a fresh result shows that the
        // fetches got as far as row 1000. A result that stops early gives the smaller value of its
        // last row. `last` gets the code of the final fetch, the failing one included, and stays
        // untouched when count is 0.
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const SQLRETURN rc = D::SQLFetch(result);
            if (last) *last = rc;
            if (!SQL_SUCCEEDED(rc)) break;
            SQLINTEGER g = 0;
            D::SQLGetData(result, 1, SQL_C_SLONG, &g, 0, nullptr);
            value = g;
        }
        return value;
    }
    // Reads to the end: every row must come, in order.
    void expectTheRestFrom(int next)
    {
        // After reading from row 1001 to the end, `expected` stands at 10001, hence the minus one
        // below. The return code is checked apart from the count, so an error in place of the end
        // fails too. A wrong value leaves the helper at once, which reports the first gap and not
        // thousands of later ones.
        SQLRETURN rc = SQL_SUCCESS;
        int expected = next;
        while (SQL_SUCCEEDED(rc = D::SQLFetch(result))) {
            SQLINTEGER g = 0;
            D::SQLGetData(result, 1, SQL_C_SLONG, &g, 0, nullptr);
            ASSERT_EQ(g, expected);
            ++expected;
        }
        EXPECT_EQ(rc, SQL_NO_DATA);
        EXPECT_EQ(expected - 1, TotalRows) << "the result ended early";
    }
    // The schema the test login creates its tables in.
    static QString owner() { return TessaryTest::testDatabase().user; }
    QString value(const QString& query) { return D::lookupInternal(dbc, query).value_or(QStringLiteral("<none>")); }

    DriverTest::DriverConnection connection;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT result = SQL_NULL_HSTMT;
    SQLHSTMT other = SQL_NULL_HSTMT;
};

struct FailureCase {
    const char* name;
    // 1000 stops exactly at the end of the first block, so the next fetch needs the server again.
    // 1500 stops inside the second block, with rows 1501 to 2000 fetched but not yet read.
    int readBefore;
    // Chooses prepareAndExecute over execDirect, since the two reach the server by different
    // driver calls.
    bool prepared;
    const char* statement;
};

class FailingStatement : public OpenResultTest, public ::testing::WithParamInterface<FailureCase> {};

}  // namespace

// In PostgreSQL an error aborts the transaction it happens in, and a cursor living in that
// transaction is lost with it. The test shows that the driver keeps a failure on `other` away from
// the cursor of `result`.
TEST_P(FailingStatement, LeavesTheOpenResultWhole)
{
    const FailureCase& c = GetParam();
    openResult();
    ASSERT_EQ(read(c.readBefore), c.readBefore);
    const QString text = QString::fromUtf8(c.statement);
    // The failure must still reach the caller: an error swallowed to protect the open result would
    // fail here.
    EXPECT_EQ(c.prepared ? prepareAndExecute(other, text) : execDirect(other, text), SQL_ERROR);
    D::SQLFreeStmt(other, SQL_CLOSE);
    // With readBefore 1500 this expects 1501 to 10000: first the rest of the second block, then
    // eight blocks asked for after the failure.
    expectTheRestFrom(c.readBefore + 1);
}

// The cases vary the kind of failure as well as the place: a missing object, text the parser
// rejects, an error raised while running, a prepared statement and a statement in another dialect.
// The names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    AtABlockEndAndInsideABlock, FailingStatement,
    ::testing::Values(FailureCase{"DropOfAMissingTable", 1000, false, "DROP TABLE no_such_table_here"},
                      FailureCase{"SyntaxError", 1000, false, "SELEC 1"},
                      FailureCase{"DropInsideABlock", 1500, false, "DROP TABLE no_such_table_here"},
                      FailureCase{"SyntaxErrorInsideABlock", 1500, false, "INSERT INTO nowhere VALUES ("},
                      FailureCase{"CommentedDivisionByZero", 1500, false, "/* x */ SELECT 1/0"},
                      FailureCase{"PreparedFailure", 1000, true, "DROP TABLE no_such_table_here"},
                      FailureCase{"DialectRewriteFailure", 1500, false, R"(DROP SYNONYM no_such_synonym_here)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenResultTest, AnotherResultFailingInsideItsSecondBlockLeavesTheFirstWhole)
{
    openResult();
    ASSERT_EQ(read(1000), 1000);
    // The divisor is zero at g = 1500, in the second block. Executing therefore succeeds and the
    // first block comes whole.
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(other, "SELECT 1 / (g - 1500) FROM generate_series(1, 3000) g")));
    SQLRETURN rc = SQL_SUCCESS;
    int rows = 0;
    while (SQL_SUCCEEDED(rc = D::SQLFetch(other))) ++rows;
    EXPECT_EQ(rc, SQL_ERROR);
    // The server fails the whole second block, so rows 1001 to 1499 do not arrive although their
    // own values could be computed.
    EXPECT_EQ(rows, 1000);
    D::SQLFreeStmt(other, SQL_CLOSE);
    expectTheRestFrom(1001);
}

// Readers of rowsets end them where the blocks end (see BlockRowsAttr): the
// connect string's Fetch for a result read through a cursor, none for one
// that came whole.
TEST_F(OpenResultTest, TheBlockRowsAreTheConnectStringsForAResultReadThroughACursor)
{
    auto blockRows = [](SQLHSTMT statement) {
        // Starts at a value no case expects, so an attribute call that leaves it unwritten cannot
        // pass for 0.
        SQLULEN rows = 99;
        EXPECT_TRUE(SQL_SUCCEEDED(D::SQLGetStmtAttr(statement, D::BlockRowsAttr, &rows, 0, nullptr)));
        return rows;
    };
    openResult();
    EXPECT_EQ(blockRows(result), 1000u);
    // The leading comment is what sets this query apart from the one in openResult; it is expected
    // to come whole, so even 3,000 rows report no block size.
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(other, "/* read whole */ SELECT g FROM generate_series(1, 3000) g")));
    EXPECT_EQ(blockRows(other), 0u);

    DriverTest::DriverConnection smallBlocks;
    ASSERT_TRUE(smallBlocks.connect(";UseDeclareFetch=1;Fetch=300"));
    const SQLHSTMT statement = smallBlocks.statement();
    // One row only, yet 300 is expected: the attribute gives the block size of the connection, not
    // the number of rows that came. It also shows that a query starting with WITH is read through
    // a cursor.
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(statement, "WITH r AS (SELECT 1) SELECT * FROM r")));
    EXPECT_EQ(blockRows(statement), 300u);
}

TEST_F(OpenResultTest, AChangeWhileAResultIsOpenIsCommittedAtOnce)
{
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(other, "CREATE TABLE open_result_change (a integer)")));
    openResult();
    // Stopping at the block end means that row 1001 has to be fetched after the insert has been
    // committed.
    ASSERT_EQ(read(1000), 1000);
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(other, "INSERT INTO open_result_change VALUES (7)")));
    // Counted through adminSql and not through `value`, because the inserting session would see
    // its own row even before a commit.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT count(*) FROM \"%1\".open_result_change").arg(owner())), "1");
    expectTheRestFrom(1001);
    EXPECT_TRUE(SQL_SUCCEEDED(execDirect(other, "DROP TABLE open_result_change")));
}

TEST_F(OpenResultTest, AUsersRollbackLosesTheResultAndTheNextFetchSaysSo)
{
    openResult();
    // With the first block used up no row is left to hand out, so the next fetch has to ask for
    // the cursor the rollback removed.
    ASSERT_EQ(read(1000), 1000);
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(other, "ROLLBACK")));
    SQLRETURN rc = SQL_SUCCESS;
    read(1, &rc);
    EXPECT_EQ(rc, SQL_ERROR);
    // SQLSTATE 24000 is "invalid cursor state". The lost result must show as an error; SQL_NO_DATA
    // would pass off 1,000 rows as the complete result.
    EXPECT_EQ(firstError(result).state, "24000");
}

TEST_F(OpenResultTest, ATerminatedBackendFailsTheNextFetch)
{
    openResult();
    ASSERT_EQ(read(1000), 1000);
    // Has to be asked before the termination, as it runs on the very session that is about to end.
    const QString pid = value("SELECT pg_backend_pid()");
    ASSERT_FALSE(TessaryTest::adminSql("SELECT pg_terminate_backend(" + pid + ")").isNull());
    SQLRETURN rc = SQL_SUCCESS;
    read(1, &rc);
    EXPECT_EQ(rc, SQL_ERROR);
    // The native code, not the SQLSTATE, is what tells a lost connection from a lost cursor here.
    EXPECT_EQ(firstError(result).native, D::NativeConnectionLost);
}

TEST_F(OpenResultTest, AResultEndingOnABlockBoundaryEndsNormallyAfterAFailure)
{
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(result, "SELECT g FROM generate_series(1, 2000) g")));
    // 2,000 rows fill exactly two blocks. A full block does not show that nothing follows, so the
    // end may still have to be found after the failure on `other`, and must then come as
    // SQL_NO_DATA and not as an error.
    ASSERT_EQ(read(2000), 2000);
    EXPECT_EQ(execDirect(other, "DROP TABLE no_such_table_here"), SQL_ERROR);
    EXPECT_EQ(D::SQLFetch(result), SQL_NO_DATA);
}

TEST_F(OpenResultTest, WithoutAutoCommitAFailingStatementKeepsTheStatementsBeforeIt)
{
    // Created while autocommit is still on, so the table does not depend on the transaction the
    // test opens next.
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(other, "CREATE TABLE statement_rollback (a integer)")));
    D::SQLFreeStmt(other, SQL_CLOSE);
    ASSERT_TRUE(SQL_SUCCEEDED(
        D::SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
    openResult();
    ASSERT_EQ(read(1000), 1000);
    EXPECT_TRUE(SQL_SUCCEEDED(execDirect(other, "INSERT INTO statement_rollback VALUES (1)")));
    // 'x' is not an integer, so the server rejects the insert. In plain PostgreSQL that would
    // abort the transaction and make the next insert fail as well; here the rows 1 and 2 around it
    // must both survive to the commit.
    EXPECT_EQ(execDirect(other, "INSERT INTO statement_rollback VALUES ('x')"), SQL_ERROR);
    EXPECT_TRUE(SQL_SUCCEEDED(execDirect(other, "INSERT INTO statement_rollback VALUES (2)")));
    expectTheRestFrom(1001);
    EXPECT_TRUE(SQL_SUCCEEDED(D::SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT)));
    EXPECT_EQ(TessaryTest::adminSql(
                  QStringLiteral("SELECT string_agg(a::text, ',' ORDER BY a) FROM \"%1\".statement_rollback").arg(owner())),
              "1,2");
    // Autocommit returns before the cleanup, so that the DROP is committed without another
    // SQLEndTran.
    D::SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    EXPECT_TRUE(SQL_SUCCEEDED(execDirect(other, "DROP TABLE statement_rollback")));
}

namespace {

// A fetch after the server session ended, by the cursor the result was read
// with and the direction the caller moves in.
struct LostSessionCase {
    const char* name;
    SQLULEN cursorType;
    SQLUSMALLINT firstMove;  // made before the session ends (0: none)
    SQLUSMALLINT move;       // repeated after it ends
    // Matters to SQL_FETCH_ABSOLUTE, as a row number, and to SQL_FETCH_RELATIVE, as a distance;
    // the other moves pass 0.
    SQLLEN offset;
    // True for the walk back from the end: after SQL_FETCH_LAST on row 10000, the rows before it
    // may already be on the client.
    bool rowHeld;  // the driver may still hold the row the move reaches first
};

class FetchAfterLostSession : public OpenResultTest, public ::testing::WithParamInterface<LostSessionCase> {};

}  // namespace

TEST_P(FetchAfterLostSession, ReportsTheLostConnectionNeverTheEnd)
{
    const LostSessionCase& c = GetParam();
    ASSERT_TRUE(SQL_SUCCEEDED(
        D::SQLSetStmtAttr(result, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(c.cursorType), 0)));
    openResult();
    // The grid reads by SQLExtendedFetch only (it may not be mixed with SQLFetch).
    SQLULEN fetched = 0;
    SQLUSMALLINT status = 0;
    // A thousand single-row fetches use up the first block, so a forward move needs the server
    // next.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_NEXT, 0, &fetched, &status), SQL_SUCCESS);
    if (c.firstMove != 0) {
        ASSERT_TRUE(SQL_SUCCEEDED(D::SQLExtendedFetch(result, c.firstMove, 0, &fetched, &status)));
    }
    const QString pid = value("SELECT pg_backend_pid()");
    ASSERT_FALSE(TessaryTest::adminSql("SELECT pg_terminate_backend(" + pid + ")").isNull());
    // Rows the driver holds may still come; what it must ask the server for
    // may neither end as "no more rows" nor come as another row it holds.
    SQLRETURN rc = SQL_SUCCESS;
    // TotalRows + 1 attempts are enough to walk from one end to the other and step past it. The
    // bound stops a driver that keeps reporting success from looping forever.
    for (int i = 0; i <= TotalRows && SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA; ++i) {
        // Cleared before each move, so the count from the previous fetch cannot stand in for a row
        // that did not come.
        fetched = 0;
        rc = D::SQLExtendedFetch(result, c.move, c.offset, &fetched, &status);
        if (SQL_SUCCEEDED(rc)) {
            ASSERT_TRUE(c.rowHeld) << "the first move after the session ended brought a row";
            ASSERT_EQ(fetched, 1u) << "a fetch without a row after " << i;
        }
    }
    // SQL_NO_DATA also leaves the loop, and fails here: a lost session must not look like the end
    // of the result.
    EXPECT_EQ(rc, SQL_ERROR);
    EXPECT_EQ(firstError(result).native, D::NativeConnectionLost);
}

// Apart from the walk back, each first move aims beyond the 1,000 rows already read: relative 3000
// from row 1000 means row 4000, absolute 5000 and the last row lie further on.
INSTANTIATE_TEST_SUITE_P(
    EveryDirection, FetchAfterLostSession,
    ::testing::Values(LostSessionCase{"ForwardNext", SQL_CURSOR_FORWARD_ONLY, 0, SQL_FETCH_NEXT, 0, false},
                      LostSessionCase{"StaticLast", SQL_CURSOR_STATIC, 0, SQL_FETCH_LAST, 0, false},
                      LostSessionCase{"StaticAbsolute", SQL_CURSOR_STATIC, 0, SQL_FETCH_ABSOLUTE, 5000, false},
                      LostSessionCase{"StaticRelative", SQL_CURSOR_STATIC, 0, SQL_FETCH_RELATIVE, 3000, false},
                      LostSessionCase{"StaticPriorFromTheEnd", SQL_CURSOR_STATIC, SQL_FETCH_LAST, SQL_FETCH_PRIOR, 0, true},
                      LostSessionCase{"StaticNext", SQL_CURSOR_STATIC, 0, SQL_FETCH_NEXT, 0, false},
                      LostSessionCase{"KeysetLast", SQL_CURSOR_KEYSET_DRIVEN, 0, SQL_FETCH_LAST, 0, false},
                      LostSessionCase{"KeysetAbsolute", SQL_CURSOR_KEYSET_DRIVEN, 0, SQL_FETCH_ABSOLUTE, 5000, false},
                      LostSessionCase{"KeysetNext", SQL_CURSOR_KEYSET_DRIVEN, 0, SQL_FETCH_NEXT, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenResultTest, AScrollPastEitherEndOfALiveResultEndsNormally)
{
    for (const SQLULEN cursorType : {SQLULEN(SQL_CURSOR_STATIC), SQLULEN(SQL_CURSOR_KEYSET_DRIVEN)}) {
        SCOPED_TRACE(cursorType);
        // The cursor type cannot be changed while a cursor is open, so the second round must close
        // the first round's result. In the first round there is nothing to close.
        D::SQLFreeStmt(result, SQL_CLOSE);
        ASSERT_TRUE(SQL_SUCCEEDED(
            D::SQLSetStmtAttr(result, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(cursorType), 0)));
        openResult();
        SQLULEN fetched = 0;
        SQLUSMALLINT status = 0;
        // The moves build on each other. Row 10500 does not exist and leaves the position after
        // the end; FIRST must recover from there, PRIOR then steps before row 1, ABSOLUTE returns
        // to the existing row 10000, and NEXT steps past it.
        EXPECT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_ABSOLUTE, TotalRows + 500, &fetched, &status), SQL_NO_DATA);
        EXPECT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_FIRST, 0, &fetched, &status), SQL_SUCCESS);
        EXPECT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_PRIOR, 0, &fetched, &status), SQL_NO_DATA);
        EXPECT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_ABSOLUTE, TotalRows, &fetched, &status), SQL_SUCCESS);
        EXPECT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_NEXT, 0, &fetched, &status), SQL_NO_DATA);
    }
}

TEST_F(OpenResultTest, AUsersRollbackLosesAScrolledResultAndTheNextJumpSaysSo)
{
    ASSERT_TRUE(SQL_SUCCEEDED(
        D::SQLSetStmtAttr(result, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0)));
    openResult();
    SQLULEN fetched = 0;
    SQLUSMALLINT status = 0;
    ASSERT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_NEXT, 0, &fetched, &status), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(other, "ROLLBACK")));
    // One row has been read, so the last row lies far outside the first block and the jump depends
    // on the lost cursor.
    EXPECT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_LAST, 0, &fetched, &status), SQL_ERROR);
    EXPECT_EQ(firstError(result).state, "24000");
}

namespace {

// A jump back to the first rows of a scrolled result, with what ran beside
// it on the connection after the result reached its end.
struct JumpCase {
    const char* name;
    const char* beside;  // nullptr: nothing
    SQLUSMALLINT move;
    SQLLEN offset;
    // The row number expected at the start of the rowset after the jump, however the move states
    // it.
    SQLLEN firstRow;
};

class JumpToTheFirstRows : public OpenResultTest, public ::testing::WithParamInterface<JumpCase> {};

// Also enters the relative offset of one case below, which counts from the start of the last
// rowset.
constexpr SQLULEN RowsetRows = 5;

}  // namespace

TEST_P(JumpToTheFirstRows, BringsThemWithTheirNumbersAndBookmarks)
{
    const JumpCase& c = GetParam();
    ASSERT_TRUE(SQL_SUCCEEDED(
        D::SQLSetStmtAttr(result, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0)));
    // Cursor type and bookmarks have to be set before the statement is executed. SQL_ROWSET_SIZE
    // is the size SQLExtendedFetch goes by; SQLFetch does not use it.
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLSetStmtAttr(result, SQL_ATTR_USE_BOOKMARKS, reinterpret_cast<SQLPOINTER>(SQL_UB_ON), 0)));
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLSetStmtAttr(result, SQL_ROWSET_SIZE, reinterpret_cast<SQLPOINTER>(RowsetRows), 0)));
    // The second column stays unbound, so its text can be read with SQLGetData after SQLSetPos.
    ASSERT_TRUE(SQL_SUCCEEDED(
        execDirect(result, QStringLiteral("SELECT g, 'row ' || g FROM generate_series(1, %1) g").arg(TotalRows))));
    SQLINTEGER values[RowsetRows] = {};
    SQLLEN indicators[RowsetRows] = {};
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLBindCol(result, 1, SQL_C_SLONG, values, 0, indicators)));
    SQLULEN fetched = 0;
    SQLUSMALLINT status[RowsetRows] = {};
    ASSERT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_LAST, 0, &fetched, status), SQL_SUCCESS);
    // LAST brings a full rowset, rows 9996 to 10000, so the final row is in the last array
    // element.
    ASSERT_EQ(values[RowsetRows - 1], TotalRows);
    // The return code is not checked, because the cases include statements that succeed and
    // statements that fail.
    if (c.beside) execDirect(other, QString::fromUtf8(c.beside));
    D::SQLFreeStmt(other, SQL_CLOSE);

    ASSERT_EQ(D::SQLExtendedFetch(result, c.move, c.offset, &fetched, status), SQL_SUCCESS);
    ASSERT_EQ(fetched, RowsetRows);
    for (SQLULEN i = 0; i < RowsetRows; ++i) {
        EXPECT_EQ(values[i], c.firstRow + SQLLEN(i)) << i;
        EXPECT_EQ(status[i], SQL_ROW_SUCCESS) << i;
    }
    SQLULEN number = 0;
    ASSERT_EQ(D::SQLGetStmtOption(result, SQL_ROW_NUMBER, &number), SQL_SUCCESS);
    // Before any SQLSetPos the row number is that of the rowset's first row.
    EXPECT_EQ(number, SQLULEN(c.firstRow));
    // The third row of the rowset: its value, number and bookmark, which
    // brings it back from elsewhere.
    ASSERT_EQ(D::SQLSetPos(result, 3, SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_SUCCESS);
    char text[16] = {};
    ASSERT_EQ(D::SQLGetData(result, 2, SQL_C_CHAR, text, sizeof text, nullptr), SQL_SUCCESS);
    EXPECT_EQ(QString::fromUtf8(text), QStringLiteral("row %1").arg(c.firstRow + 2));
    ASSERT_EQ(D::SQLGetStmtOption(result, SQL_ROW_NUMBER, &number), SQL_SUCCESS);
    EXPECT_EQ(number, SQLULEN(c.firstRow + 2));
    SQLULEN bookmark = 0;
    ASSERT_EQ(D::SQLGetStmtOption(result, SQL_GET_BOOKMARK, &bookmark), SQL_SUCCESS);
    // Moves away first, so that the bookmark has to bring the row back and cannot pass by staying
    // in place.
    ASSERT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_LAST, 0, &fetched, status), SQL_SUCCESS);
    ASSERT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_BOOKMARK, SQLLEN(bookmark), &fetched, status), SQL_SUCCESS);
    // The bookmarked row starts the new rowset: with firstRow 7, the third row is 9, and 9 must
    // now be in values[0].
    EXPECT_EQ(values[0], c.firstRow + 2);
    ASSERT_EQ(D::SQLGetStmtOption(result, SQL_ROW_NUMBER, &number), SQL_SUCCESS);
    EXPECT_EQ(number, SQLULEN(c.firstRow + 2));
}

// The relative case starts from the last rowset, at row 9996: 4 - 9996 = -9992 leads to row 4. A
// negative absolute offset counts from the end, so -10000 is row 1.
INSTANTIATE_TEST_SUITE_P(
    AfterTheEnd, JumpToTheFirstRows,
    ::testing::Values(JumpCase{"First", nullptr, SQL_FETCH_FIRST, 0, 1},
                      JumpCase{"FirstAfterACommittedStatement", "CREATE TEMP TABLE beside_the_result (a integer)",
                               SQL_FETCH_FIRST, 0, 1},
                      JumpCase{"AbsoluteOneAfterAFailedStatement", "DROP TABLE no_such_table_here", SQL_FETCH_ABSOLUTE,
                               1, 1},
                      JumpCase{"NearTheStartAfterACommittedStatement", "SET application_name = 'beside the result'",
                               SQL_FETCH_ABSOLUTE, 7, 7},
                      JumpCase{"BackFromTheEndAfterAFailedStatement", "SELEC 1", SQL_FETCH_RELATIVE,
                               4 - (TotalRows - SQLLEN(RowsetRows) + 1), 4},
                      JumpCase{"FromTheEndAfterAFailedQuery", "/* x */ SELECT 1/0", SQL_FETCH_ABSOLUTE,
                               -TotalRows, 1},
                      JumpCase{"FirstAfterAFailedCursor", "SELECT 1/0 FROM generate_series(1, 2)", SQL_FETCH_FIRST, 0,
                               1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenResultTest, AJumpAfterTheBackendWasTerminatedFailsClearlyAndBringsNoRow)
{
    ASSERT_TRUE(SQL_SUCCEEDED(
        D::SQLSetStmtAttr(result, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_KEYSET_DRIVEN), 0)));
    openResult();
    // -1 is not among the values 1 to 10000, so it shows whether a fetch wrote to the bound
    // buffer.
    SQLINTEGER g = -1;
    SQLLEN indicator = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLBindCol(result, 1, SQL_C_SLONG, &g, 0, &indicator)));
    SQLULEN fetched = 0;
    SQLUSMALLINT status = 0;
    ASSERT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_LAST, 0, &fetched, &status), SQL_SUCCESS);
    ASSERT_EQ(g, TotalRows);
    const QString pid = value("SELECT pg_backend_pid()");
    ASSERT_FALSE(TessaryTest::adminSql("SELECT pg_terminate_backend(" + pid + ")").isNull());
    // The jump fails with the lost connection, and so does every fetch after it.
    g = -1;
    // Both outputs still hold the successful LAST fetch; without the reset the checks below could
    // not tell old contents from a new row.
    fetched = 0;
    EXPECT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_FIRST, 0, &fetched, &status), SQL_ERROR);
    EXPECT_EQ(firstError(result).native, D::NativeConnectionLost);
    EXPECT_EQ(D::SQLExtendedFetch(result, SQL_FETCH_NEXT, 0, &fetched, &status), SQL_ERROR);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(g, -1);
    // Closing must succeed although the server session behind the cursor is gone.
    EXPECT_EQ(D::SQLFreeStmt(result, SQL_CLOSE), SQL_SUCCESS);
}

TEST_F(OpenResultTest, AScrollableResultReadForwardComesWholeInOrderAndClosingItEndsItsTransaction)
{
    ASSERT_TRUE(SQL_SUCCEEDED(
        D::SQLSetStmtAttr(result, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0)));
    openResult();
    SQLLEN count = 0;
    ASSERT_EQ(D::SQLRowCount(result, &count), SQL_SUCCESS);
    EXPECT_EQ(count, -1) << "the count is unknown until the end is read";
    expectTheRestFrom(1);
    ASSERT_EQ(D::SQLFreeStmt(result, SQL_CLOSE), SQL_SUCCESS);
    SQLULEN cursorType = 0;
    ASSERT_EQ(D::SQLGetStmtAttr(result, SQL_ATTR_CURSOR_TYPE, &cursorType, 0, nullptr), SQL_SUCCESS);
    // The driver must not have quietly replaced the requested cursor type with another one.
    EXPECT_EQ(cursorType, SQLULEN(SQL_CURSOR_STATIC));
    // The filter leaves out this query itself, which would be listed if it were read through a
    // cursor.
    EXPECT_EQ(value("SELECT count(*) FROM pg_cursors WHERE statement NOT LIKE '%pg_cursors%'"), "0");
    // now() is the start of the transaction and statement_timestamp() that of the current
    // statement. They agree when the statement began its own transaction, and differ when an
    // earlier one is still open.
    EXPECT_EQ(value("SELECT CASE WHEN now() = statement_timestamp() THEN 'none' ELSE 'open' END"), "none")
        << "a transaction is still open";
}
