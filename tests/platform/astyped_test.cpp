// A statement whose dates and time stamps the driver layer reads through
// text twins does what it does as typed: the same effects, waits, cancel,
// errors and calls of its expressions as psql's run of it, and every query
// reads its dates as the server writes them.
#include "driverconnection.h"

#include "platform/odbcdriver/datachangingwith.h"
#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/odbcdriver.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

namespace D = OdbcDriver;
using DriverTest::execDirect;
using DriverTest::PoolOptions;

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

struct Failure {
    QString state;
    QString text;
};

Failure firstFailure(SQLHSTMT statement)
{
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(D::SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state, &native, text, 1024, &length)))
        return {};
    return {D::fromWide(state, 5), D::fromWide(text, length)};
}

// Each test works on tables of its own in the test login's schema, which a
// second session can lock: t(id, d) with the days of 2024 from 2024-01-02.
class AsTyped : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connection.connect(PoolOptions));
        statement = connection.statement();
        t = QStringLiteral("astyped_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        ASSERT_TRUE(run(QStringLiteral("CREATE TABLE %1(id int PRIMARY KEY, d date); INSERT INTO %1 SELECT g, "
                                       "date '2024-01-01' + g FROM generate_series(1, 50) g")
                            .arg(t)));
    }
    void TearDown() override
    {
        D::SQLFreeStmt(statement, SQL_CLOSE);
        run(QStringLiteral("DROP TABLE IF EXISTS %1, %1_audit CASCADE; DROP SEQUENCE IF EXISTS %1_calls; "
                           "DROP FUNCTION IF EXISTS %1_day")
                .arg(t));
    }

    bool run(const QString& sql) { return D::runInternal(connection.handle(), sql); }
    QString value(const QString& sql) { return D::lookupInternal(connection.handle(), sql).value_or("<none>"); }

    // Every row of the open result, read as text, values split by "|".
    QStringList rows()
    {
        SQLSMALLINT columns = 0;
        D::SQLNumResultCols(statement, &columns);
        QStringList lines;
        while (SQL_SUCCEEDED(D::SQLFetch(statement))) {
            QStringList values;
            for (SQLUSMALLINT c = 1; c <= columns; ++c) {
                char buffer[128] = {};
                SQLLEN indicator = 0;
                D::SQLGetData(statement, c, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
                values << (indicator == SQL_NULL_DATA ? QStringLiteral("<NULL>") : QString::fromUtf8(buffer));
            }
            lines << values.join(u'|');
        }
        D::SQLFreeStmt(statement, SQL_CLOSE);
        return lines;
    }

    // A second session that holds t in ACCESS EXCLUSIVE mode until it ends.
    std::unique_ptr<DriverTest::DriverConnection> lockTable()
    {
        auto other = std::make_unique<DriverTest::DriverConnection>();
        EXPECT_TRUE(other->connect());
        D::SQLSetConnectAttrW(other->handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        EXPECT_TRUE(D::runInternal(other->handle(), QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(t)));
        return other;
    }

    DriverTest::DriverConnection connection;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    QString t;
};

// A table with a DO ALSO rule takes no change from inside a WITH: the
// change runs as typed, once, with its rule, in and outside a transaction.
TEST_F(AsTyped, AChangeTheServerTakesOnlyAsTypedRunsAsTyped)
{
    ASSERT_TRUE(run(QStringLiteral("CREATE TABLE %1_audit(id int); CREATE RULE audited AS ON UPDATE TO %1 DO ALSO "
                                   "INSERT INTO %1_audit VALUES (new.id); CREATE VIEW %1_view AS SELECT * FROM %1")
                        .arg(t)));
    for (const bool autoCommit : {true, false}) {
        SCOPED_TRACE(autoCommit ? "auto commit" : "in a transaction");
        D::SQLSetConnectAttrW(connection.handle(), SQL_ATTR_AUTOCOMMIT,
                              reinterpret_cast<SQLPOINTER>(autoCommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0);
        for (const QString& target : {t, t + QStringLiteral("_view")}) {
            ASSERT_EQ(execDirect(statement, QStringLiteral("UPDATE %1 SET d = d + 1 WHERE id = 1 RETURNING id, d")
                                                .arg(target)),
                      SQL_SUCCESS)
                << target.toStdString() << ": " << firstFailure(statement).text.toStdString();
            EXPECT_EQ(rows(), QStringList{QStringLiteral("1|") + QString(D::UnreadableText)}) << target.toStdString();
        }
        if (!autoCommit) {
            ASSERT_TRUE(SQL_SUCCEEDED(D::SQLEndTran(SQL_HANDLE_DBC, connection.handle(), SQL_COMMIT)));
        }
    }
    D::SQLSetConnectAttrW(connection.handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                          0);
    // As psql leaves them after the same four statements.
    EXPECT_EQ(value(QStringLiteral("SELECT d::text FROM %1 WHERE id = 1").arg(t)), "2024-01-06");
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FILTER (WHERE id = 1)::text || '/' || count(*) FROM %1_audit")
                        .arg(t)),
              "4/4");
}

// Escape while the statement waits for another session's lock ends it at
// once, whatever step it waits in.
TEST_F(AsTyped, ACancelWhileTheStatementWaitsEndsIt)
{
    auto holder = lockTable();
    D::SQLSetStmtAttrW(statement, SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0);
    std::u16string text = D::toWide(QStringLiteral("SELECT id, d FROM %1 ORDER BY id").arg(t));
    auto call = [&] {
        return D::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()));
    };
    ASSERT_EQ(call(), SQL_STILL_EXECUTING);
    QThread::msleep(1000);
    ASSERT_EQ(D::SQLCancel(statement), SQL_SUCCESS);
    QElapsedTimer sinceCancel;
    sinceCancel.start();
    // The lock goes after a while, so that a statement the cancel missed
    // ends too.
    SQLRETURN rc = call();
    while (rc == SQL_STILL_EXECUTING) {
        if (holder && sinceCancel.elapsed() > 4000) holder.reset();
        QThread::msleep(5);
        rc = call();
    }
    EXPECT_LT(sinceCancel.elapsed(), 1000);
    EXPECT_EQ(rc, SQL_ERROR);
    EXPECT_EQ(firstFailure(statement).state, "57014");
    EXPECT_EQ(D::SQLFetch(statement), SQL_ERROR) << "no row is read";
}

// A lock or statement timeout ends the statement the first time it runs out,
// as it ends psql's run.
TEST_F(AsTyped, ATimeoutIsWaitedOnce)
{
    const struct {
        const char* setting;
        const char* state;
    } timeouts[] = {{"lock_timeout", "55P03"}, {"statement_timeout", "57014"}};
    for (const auto& timeout : timeouts) {
        SCOPED_TRACE(timeout.setting);
        ASSERT_TRUE(run(QStringLiteral("SET %1 = '1500ms'").arg(QLatin1String(timeout.setting))));
        auto holder = lockTable();
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(execDirect(statement, QStringLiteral("SELECT id, d FROM %1").arg(t)), SQL_ERROR);
        EXPECT_LT(timer.elapsed(), 2 * 1500);
        EXPECT_EQ(firstFailure(statement).state, QLatin1String(timeout.state));
        D::SQLFreeStmt(statement, SQL_CLOSE);
        ASSERT_TRUE(run(QStringLiteral("RESET %1").arg(QLatin1String(timeout.setting))));
    }
}

// A date computed by a function or a correlated subquery is computed once a
// row, as psql computes it, not again for the text the layer reads.
TEST_F(AsTyped, EachExpressionRunsAsOftenAsInPsql)
{
    ASSERT_TRUE(run(QStringLiteral(
        "CREATE SEQUENCE %1_calls; CREATE FUNCTION %1_day(i int) RETURNS date STABLE LANGUAGE plpgsql "
        "AS $$ BEGIN PERFORM nextval('%1_calls'); RETURN date '2024-01-01' + i; END $$")
                        .arg(t)));
    const QString statements[] = {
        QStringLiteral("SELECT id, %1_day(id) FROM %1"),
        QStringLiteral("SELECT id, (SELECT %1_day(u.id) FROM %1 u WHERE u.id = t.id) FROM %1 t"),
    };
    for (const QString& form : statements) {
        const QString sql = form.arg(t);
        SCOPED_TRACE(sql.toStdString());
        const QString calls = QStringLiteral("SELECT nextval('%1_calls')").arg(t);
        const qint64 before = value(calls).toLongLong();
        ASSERT_TRUE(D::queryInternal(connection.handle(), sql));  // as psql runs it
        const qint64 asTyped = value(calls).toLongLong() - before - 1;
        ASSERT_EQ(execDirect(statement, sql), SQL_SUCCESS) << firstFailure(statement).text.toStdString();
        const QStringList read = rows();
        ASSERT_EQ(read.size(), 50);
        EXPECT_TRUE(read.contains("1|2024-01-02"));
        EXPECT_EQ(value(calls).toLongLong() - before - 2 - asTyped, asTyped);
    }
}

// A query in brackets and a WITH query whose text holds the words of a
// change are queries: their dates read as psql shows them, and their rows
// come through a cursor, but where the driver reads a query whole (with FOR
// UPDATE, as it reads any such query).
TEST_F(AsTyped, EveryQueryReadsItsDatesExactly)
{
    const struct {
        const char* query;
        bool throughCursor;
    } queries[] = {
        {"(SELECT id, d FROM %1 ORDER BY id LIMIT 2)", true},
        {"WITH w AS (SELECT id, d AS update FROM %1) SELECT id, update FROM w ORDER BY id LIMIT 2", true},
        {"WITH w AS (SELECT id FROM %1) SELECT t.id, t.d FROM %1 t JOIN w USING (id) WHERE id <= 2 ORDER BY 1 "
         "FOR UPDATE",
         false},
    };
    for (const auto& query : queries) {
        const QString sql = QString::fromUtf8(query.query).arg(t);
        SCOPED_TRACE(sql.toStdString());
        ASSERT_EQ(execDirect(statement, sql), SQL_SUCCESS) << firstFailure(statement).text.toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM pg_cursors WHERE statement NOT LIKE '%pg_cursors%'")),
                  query.throughCursor ? "1" : "0");
        EXPECT_EQ(rows(), (QStringList{"1|2024-01-02", "2|2024-01-03"}));
    }
}

TEST(DataChangingWith, OnlyAPartOrTheStatementThatChangesDataCounts)
{
    const struct {
        const char* text;
        bool changes;
    } cases[] = {
        {"WITH a AS (INSERT INTO t VALUES (1) RETURNING *) SELECT * FROM a", true},
        {"with a as (select 1), b as (delete from t returning *) select * from b", true},
        {"WITH a AS MATERIALIZED ((UPDATE t SET x = 1 RETURNING x)) SELECT 1", true},
        {"WITH a AS (SELECT 1) UPDATE t SET x = 2", true},
        {"WITH RECURSIVE a(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM a) SEARCH DEPTH FIRST BY n SET o, "
         "b AS (MERGE INTO t USING s ON true WHEN MATCHED THEN DELETE) SELECT 1",
         true},
        {"(WITH a AS (SELECT 1) DELETE FROM t)", true},
        {"WITH w AS (SELECT id FROM t) SELECT t.id FROM t JOIN w USING (id) FOR UPDATE", false},
        {"WITH update AS (SELECT 'INSERT' AS \"delete\") SELECT * FROM update", false},
        {"WITH RECURSIVE a(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM a) CYCLE n SET update TO true DEFAULT false "
         "USING delete SELECT * FROM a",
         false},
        {"(WITH a AS (SELECT 1) SELECT * FROM a FOR NO KEY UPDATE)", false},
        {"SELECT 1 FOR UPDATE", false},
        {"UPDATE t SET x = 1 RETURNING x", false},
        {"WITH", true},
        {"WITH a AS SELECT", true},
    };
    for (const auto& form : cases)
        EXPECT_EQ(D::isDataChangingWith(QString::fromUtf8(form.text)), form.changes) << form.text;
}

}  // namespace
