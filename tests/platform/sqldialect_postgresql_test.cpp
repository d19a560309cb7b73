// Statements in PostgreSQL's own syntax pass the dialect layer byte for byte
// and run through the driver layer with the result they have as written:
// each runs on a session through the driver layer and on a plain session of
// the same driver, each in a schema of its own with the same tables.
#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "platform/odbcdriver/transactionblock.h"
#include "platform/sqldialect/sqldialect.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

namespace D = OdbcDriver;

namespace {

// The ODBC calls a session makes: the driver layer's or the driver manager's.
struct Calls {
    decltype(&::SQLAllocHandle) allocHandle;
    decltype(&::SQLFreeHandle) freeHandle;
    decltype(&::SQLSetEnvAttr) setEnvAttr;
    decltype(&::SQLDriverConnectW) driverConnect;
    decltype(&::SQLDisconnect) disconnect;
    decltype(&::SQLExecDirectW) execDirect;
    decltype(&::SQLNumResultCols) numResultCols;
    decltype(&::SQLFetch) fetch;
    decltype(&::SQLGetData) getData;
    decltype(&::SQLGetDiagRecW) getDiagRec;
};

const Calls throughLayer{&D::SQLAllocHandle, &D::SQLFreeHandle, &D::SQLSetEnvAttr, &D::SQLDriverConnectW,
                         &D::SQLDisconnect,  &D::SQLExecDirectW, &D::SQLNumResultCols, &D::SQLFetch,
                         &D::SQLGetData,     &D::SQLGetDiagRecW};
const Calls asWritten{&::SQLAllocHandle, &::SQLFreeHandle, &::SQLSetEnvAttr, &::SQLDriverConnectW,
                      &::SQLDisconnect,  &::SQLExecDirectW, &::SQLNumResultCols, &::SQLFetch,
                      &::SQLGetData,     &::SQLGetDiagRecW};

// What a statement did: its SQL state when it failed, else its rows.
struct Outcome {
    QString failedWith;
    QList<QStringList> rows;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out)
{
    *out << (o.failedWith.isEmpty() ? "ok" : "failed " + o.failedWith.toStdString());
    for (const auto& row : o.rows)
        *out << " [" << row.join(u'|').toStdString() << "]";
}

class Session {
public:
    Session(const Calls& calls, const QString& options, const QString& schema) : calls_(calls)
    {
        calls_.allocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        calls_.setEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        calls_.allocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        std::u16string text = D::toWide(TessaryTest::testDatabase().odbcConnectString() + options);
        connected_ = SQL_SUCCEEDED(calls_.driverConnect(dbc_, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                                                        SQLSMALLINT(text.size()), nullptr, 0, nullptr,
                                                        SQL_DRIVER_NOPROMPT));
        run(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        run(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        run(QStringLiteral("SET search_path = %1, public, domain").arg(schema));
    }
    ~Session()
    {
        calls_.disconnect(dbc_);
        calls_.freeHandle(SQL_HANDLE_DBC, dbc_);
        calls_.freeHandle(SQL_HANDLE_ENV, env_);
    }

    bool connected() const { return connected_; }
    SQLHDBC handle() const { return dbc_; }

    Outcome run(const QString& sql)
    {
        Outcome outcome;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        calls_.allocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
        std::u16string text = D::toWide(sql);
        const SQLRETURN rc = calls_.execDirect(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()));
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            SQLWCHAR state[6] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            calls_.getDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length);
            outcome.failedWith = D::fromWide(state, 5);
        }
        SQLSMALLINT columns = 0;
        if (outcome.failedWith.isEmpty())
            calls_.numResultCols(stmt, &columns);
        while (columns > 0 && SQL_SUCCEEDED(calls_.fetch(stmt))) {
            QStringList row;
            for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
                SQLWCHAR value[256] = {};
                SQLLEN indicator = 0;
                calls_.getData(stmt, c, SQL_C_WCHAR, value, sizeof value, &indicator);
                row << (indicator == SQL_NULL_DATA ? QStringLiteral("NULL") : D::fromWide(value, -1));
            }
            outcome.rows << row;
        }
        calls_.freeHandle(SQL_HANDLE_STMT, stmt);
        return outcome;
    }

private:
    const Calls& calls_;
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

// A 5,000-row result on the driver layer's session, read to its first row
// and left open.
class OpenResult {
public:
    explicit OpenResult(SQLHDBC connection)
    {
        D::SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_);
        std::u16string text = D::toWide(QStringLiteral("SELECT g FROM generate_series(1, 5000) g"));
        started_ = D::SQLExecDirectW(handle_, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()))
                == SQL_SUCCESS
            && D::SQLFetch(handle_) == SQL_SUCCESS;
    }
    ~OpenResult() { D::SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
    OpenResult(const OpenResult&) = delete;
    OpenResult& operator=(const OpenResult&) = delete;

    bool started() const { return started_; }
    // The number of rows still to come.
    int rest()
    {
        int rows = 0;
        while (D::SQLFetch(handle_) == SQL_SUCCESS)
            ++rows;
        return rows;
    }

private:
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
    bool started_ = false;
};

const char* const setUp[] = {
    "CREATE TABLE people (country text, name text)",
    "INSERT INTO people VALUES ('AT', 'Anna'), ('AT', 'Bert'), ('DE', 'Carl'), ('DE', 'Dora'), ('DE', 'Emil')",
    "CREATE TABLE t (k int PRIMARY KEY, a int, b int DEFAULT 7, flag boolean, rowno int)",
    "INSERT INTO t VALUES (1, 10, 1, true, 1), (2, 20, 2, false, 2), (3, NULL, 3, false, 3), (4, 40, 4, true, 4), "
    "(5, 50, 5, false, 5)",
    "CREATE TABLE u (k int, x int)",
    "INSERT INTO u VALUES (1, 100), (2, 200), (9, 900)",
    "CREATE TABLE bits (b bit(8), v varbit)",
    "CREATE TABLE show (name text)",
    "INSERT INTO show VALUES ('a table named show')",
    "CREATE TEMP TABLE tmp_bits (b bit(8))",
};

// Run in this order; each is valid PostgreSQL (or refused by PostgreSQL
// itself, with the same error through the layer).
const char* const statements[] = {
    // Bit strings.
    "SELECT x'00000001'::integer",
    "SELECT x'FF'::int, X'1F'::bit(8)::int",
    "SELECT x'12'\n'ab'",
    "SELECT x'0F' & x'F0', x'0F' | x'F0', X'FF' = B'11111111', B'1010' # B'0110'",
    "CREATE TABLE f (b bit(8) DEFAULT X'FF')",
    "INSERT INTO f DEFAULT VALUES",
    "INSERT INTO bits VALUES (X'A5', X'0F'), (X'00', X'')",
    "SELECT b, v FROM bits WHERE b = X'A5' OR v = X'' ORDER BY b",
    "INSERT INTO tmp_bits VALUES (X'A5')",
    "SELECT b FROM tmp_bits WHERE b <> X'00'",
    "UPDATE bits SET v = X'FFFF' WHERE b = X'00'",
    "SELECT b FROM bits WHERE b = X'A5' AND 'what?' <> E'it\\'s?' AND $$?$$ = '?'",
    "SELECT b, v FROM f, bits WHERE f.b <> bits.b ORDER BY 2",
    // Cursors inside a transaction block.
    "BEGIN",
    "DECLARE c CURSOR FOR SELECT k FROM t ORDER BY k",
    "FETCH 2 FROM c",
    "MOVE 1 IN c",
    "FETCH NEXT FROM c",
    "DECLARE c2 CURSOR FOR SELECT * FROM t WHERE k = 4 FOR UPDATE",
    "FETCH 1 FROM c2",
    "UPDATE t SET a = -4 WHERE CURRENT OF c2",
    "CLOSE c2",
    "CLOSE c",
    "COMMIT",
    "SELECT k, a FROM t ORDER BY k",
    // PostgreSQL refuses a cursor that stores rows; no table comes of it.
    "DECLARE c3 CURSOR FOR SELECT 1 INTO t2",
    "SELECT to_regclass('t2') IS NULL",
    // A column named rowno.
    "SELECT * FROM (SELECT country, name, row_number() OVER (PARTITION BY country ORDER BY name) AS RowNo "
    "FROM people) p WHERE RowNo <= 1 ORDER BY country",
    "SELECT k FROM t WHERE rowno <= 4 AND rowno > 2 ORDER BY k",
    "SELECT k FROM t WHERE rowno < 2 OR flag ORDER BY k",
    "SELECT k FROM t WHERE ROWNO <= 2 ORDER BY k DESC",
    // DEFAULT assigned after conditions of subqueries and WITH parts.
    "UPDATE t SET a = (SELECT max(x) FROM u WHERE u.k = t.k), b = DEFAULT WHERE k < 3",
    "WITH m AS (SELECT max(x) AS x FROM u WHERE k > 0) UPDATE t SET b = DEFAULT FROM m WHERE t.a < m.x AND t.k = 4",
    "MERGE INTO t USING u ON t.k = u.k WHEN MATCHED AND u.x > 150 THEN UPDATE SET b = DEFAULT "
    "WHEN NOT MATCHED THEN INSERT (k, a) VALUES (u.k, u.x)",
    "INSERT INTO t (k, a) VALUES (5, 55) ON CONFLICT (k) DO UPDATE SET b = DEFAULT WHERE t.a IS NOT NULL",
    "SELECT k, a, b FROM t ORDER BY k",
    // Named operators.
    "SELECT 1 OPERATOR(+) 2, 2 OPERATOR(pg_catalog.*) 3",
    "SELECT k FROM t WHERE a OPERATOR(+) 1 > 30 ORDER BY k",
    // A table named show, read after a SHOW.
    "SHOW datestyle",
    "SELECT * FROM show",
    "SELECT * FROM SHOW",
    // Windows, common table expressions, arrays and names that look like key words.
    "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 3) SELECT n FROM r",
    "SELECT name, rank() OVER w FROM people WINDOW w AS (PARTITION BY country ORDER BY name DESC) ORDER BY 1",
    "SELECT \"offset\", rowno, sounds FROM (SELECT 1 AS \"offset\", 2 AS rowno, 'x' AS sounds) s "
    "WHERE sounds LIKE 'x' AND rowno < 3",
    "SELECT 3 = ANY ('{1,2,3}'), 2 = ALL (ARRAY[2, 2]), 'a' = SOME (string_to_array('a,b', ','))",
    "DELETE FROM u USING t WHERE u.k = t.k AND t.a > 100",
    "SELECT count(*) FROM u",
    "CREATE SEQUENCE nocache",
    "SELECT nextval('nocache')",
};

class SqlDialectPostgreSql : public ::testing::Test {
protected:
    // The options of the workbench's connections; the plain session sends
    // every statement as it is, as psql does (no cursor around queries).
    Session layer{throughLayer, QStringLiteral(";UseDeclareFetch=1;Fetch=1000;UseServerSidePrepare=1;BoolsAsChar=0"),
                  QStringLiteral("dialect_layer")};
    Session plain{asWritten, QStringLiteral(";BoolsAsChar=0"), QStringLiteral("dialect_plain")};

    void TearDown() override
    {
        plain.run(QStringLiteral("DROP SCHEMA IF EXISTS dialect_layer CASCADE"));
        plain.run(QStringLiteral("DROP SCHEMA IF EXISTS dialect_plain CASCADE"));
    }
};

}  // namespace

TEST_F(SqlDialectPostgreSql, StatementsRunAsWritten)
{
    ASSERT_TRUE(layer.connected() && plain.connected());
    for (const char* sql : setUp) {
        ASSERT_EQ(layer.run(QString::fromUtf8(sql)), Outcome{}) << sql;
        ASSERT_EQ(plain.run(QString::fromUtf8(sql)), Outcome{}) << sql;
    }
    const SqlDialect::CatalogLookup lookup = [this](const QString& query) {
        return D::lookupInternal(layer.handle(), query);
    };
    bool inBlock = false;
    for (const char* sql : statements) {
        const QString text = QString::fromUtf8(sql);
        const auto translation = SqlDialect::translate(text, lookup, [&inBlock] { return inBlock; });
        EXPECT_EQ(translation.statements, QStringList{text});
        EXPECT_TRUE(translation.refusal.isEmpty() && !translation.servesPreviousResult) << sql;

        const Outcome expected = plain.run(text);
        EXPECT_EQ(layer.run(text), expected) << sql;
        inBlock = D::transactionBlockAfter(inBlock, text);
    }
}

// The workbench's own cursor form still reads its rows outside a transaction
// block, also while another result of the connection holds the driver's own
// transaction open; inside one the cursor is PostgreSQL's.
TEST_F(SqlDialectPostgreSql, TheWorkbenchsCursorOutsideATransactionBlockReadsItsRows)
{
    ASSERT_TRUE(layer.connected());
    const QString declare = QStringLiteral("DECLARE C1 CURSOR FOR SELECT g FROM generate_series(1, 3) g");
    const Outcome rows{{}, {{"1"}, {"2"}, {"3"}}};
    EXPECT_EQ(layer.run(declare), rows);

    {
        OpenResult open(layer.handle());
        ASSERT_TRUE(open.started());
        EXPECT_EQ(layer.run(declare), rows);
    }

    // After the caller's block ends, the form is the workbench's again.
    EXPECT_EQ(layer.run(QStringLiteral("BEGIN")), Outcome{});
    EXPECT_EQ(layer.run(declare), Outcome{});
    EXPECT_EQ(layer.run(QStringLiteral("FETCH 2 FROM C1")), (Outcome{{}, {{"1"}, {"2"}}}));
    EXPECT_EQ(layer.run(QStringLiteral("ROLLBACK")), Outcome{});
    EXPECT_EQ(layer.run(declare), rows);

    // With auto commit off every statement is inside a transaction block.
    D::SQLSetConnectAttr(layer.handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    EXPECT_EQ(layer.run(declare), Outcome{});
    EXPECT_EQ(layer.run(QStringLiteral("FETCH 3 FROM C1")), rows);
    D::SQLEndTran(SQL_HANDLE_DBC, layer.handle(), SQL_ROLLBACK);
    D::SQLSetConnectAttr(layer.handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    EXPECT_EQ(layer.run(declare), rows);
}

// The server's parse check of X'..' fails on a bytea column; the rewritten
// statement then runs, and neither the caller's transaction nor an open
// result of the connection notices the failed check.
TEST_F(SqlDialectPostgreSql, AFailedParseCheckKeepsTheTransactionAndOpenResults)
{
    ASSERT_TRUE(layer.connected());
    ASSERT_EQ(layer.run(QStringLiteral("CREATE TABLE bytes (y bytea)")), Outcome{});
    ASSERT_EQ(layer.run(QStringLiteral("INSERT INTO bytes VALUES ('\\x41')")), Outcome{});
    const QString byteQuery = QStringLiteral("SELECT count(*) FROM bytes WHERE y = X'41'");
    for (const bool callersBlock : {false, true}) {
        if (callersBlock) {
            ASSERT_EQ(layer.run(QStringLiteral("BEGIN")), Outcome{});
        }
        ASSERT_EQ(layer.run(QStringLiteral("INSERT INTO bytes VALUES (NULL)")), Outcome{});
        {
            OpenResult open(layer.handle());
            ASSERT_TRUE(open.started());
            EXPECT_EQ(layer.run(byteQuery), (Outcome{{}, {{"1"}}})) << callersBlock;
            EXPECT_EQ(open.rest(), 4999) << callersBlock;
        }
        if (callersBlock) {
            EXPECT_EQ(layer.run(QStringLiteral("COMMIT")), Outcome{});
        }
    }
    // Both inserts of NULL were kept.
    EXPECT_EQ(layer.run(QStringLiteral("SELECT count(*) FROM bytes")), (Outcome{{}, {{"3"}}}));
}

// Inside the caller's own transaction block, with another result open, a
// cursor is PostgreSQL's own and nothing is committed behind the caller's
// back: ROLLBACK undoes the block.
TEST_F(SqlDialectPostgreSql, TheCallersTransactionBlockHoldsItsCursorsWhileAResultIsOpen)
{
    ASSERT_EQ(layer.run(QStringLiteral("CREATE TABLE kept (x int)")), Outcome{});
    ASSERT_EQ(layer.run(QStringLiteral("BEGIN")), Outcome{});
    {
        OpenResult open(layer.handle());
        ASSERT_TRUE(open.started());
        EXPECT_EQ(layer.run(QStringLiteral("INSERT INTO kept VALUES (1)")), Outcome{});
        EXPECT_EQ(layer.run(QStringLiteral("DECLARE c CURSOR FOR SELECT x FROM kept")), Outcome{});
        EXPECT_EQ(layer.run(QStringLiteral("FETCH 1 FROM c")), (Outcome{{}, {{"1"}}}));
        EXPECT_EQ(open.rest(), 4999);
    }
    EXPECT_EQ(layer.run(QStringLiteral("ROLLBACK")), Outcome{});
    EXPECT_EQ(layer.run(QStringLiteral("SELECT count(*) FROM kept")), (Outcome{{}, {{"0"}}}));
}

TEST(TransactionBlock, FollowsTheCallersStatements)
{
    const struct {
        bool before;
        const char* statement;
        bool after;
    } cases[] = {
        {false, "BEGIN", true},
        {false, "start transaction isolation level serializable", true},
        {true, "SELECT 1", true},
        {true, "COMMIT", false},
        {true, "end", false},
        {true, "ROLLBACK", false},
        {true, "abort", false},
        {true, "PREPARE TRANSACTION 'x'", false},
        {true, "ROLLBACK TO SAVEPOINT s", true},
        {true, "COMMIT AND CHAIN", true},
        {true, "COMMIT AND NO CHAIN", false},
        {false, "COMMIT PREPARED 'x'", false},
        {false, "/* BEGIN */ SELECT 'BEGIN'", false},
        {false, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(D::transactionBlockAfter(c.before, QString::fromUtf8(c.statement)), c.after) << c.statement;
}
