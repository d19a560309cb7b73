// Positioned changes on a large table. Run through bench/run-positioned,
// which starts a private cluster and hands its parameters over in the
// environment (PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE), connected
// with the connection pool's connect string.
//
//  - open: a result read with row versions (as the row editing opens it) and
//    its first 64 rows, of 10,000,000 rows against 100; fastest of 5.
//  - update: row 70 of the large result positioned, the positioned UPDATE
//    prepared, the result closed, the UPDATE executed; fastest of 5.
// The last line printed is
//   positioned: open scale ratio <t(10M)/t(100)> update ms <t> peak MB <n>
#include "fastest.h"
#include "poolconnect.h"

#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/odbcdriver.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace D = OdbcDriver;

namespace {

QString env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value) throw std::runtime_error(std::string("missing environment variable ") + name);
    return QString::fromLocal8Bit(value);
}

void check(SQLRETURN rc, const char* what)
{
    if (!SQL_SUCCEEDED(rc)) throw std::runtime_error(std::string("failed: ") + what);
}

class Session {
public:
    Session()
    {
        D::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        D::SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        D::SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        // The pool's own connect string: its driver options and server
        // settings decide what opening a large table costs.
        std::u16string text = D::toWide(BenchSupport::poolConnectString());
        check(D::SQLDriverConnectW(dbc_, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()), SQLSMALLINT(text.size()),
                                   nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
              "connect to the benchmark database");
    }
    ~Session()
    {
        D::SQLDisconnect(dbc_);
        D::SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        D::SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    SQLHSTMT statement()
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        check(D::SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), "allocate a statement");
        return stmt;
    }
    void run(const QString& sql)
    {
        SQLHSTMT stmt = statement();
        std::u16string text = D::toWide(sql);
        const SQLRETURN rc = D::SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()));
        D::SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        check(rc, "set-up statement");
    }
    // A result of `table` read with row versions, as the row editing opens it.
    SQLHSTMT open(const QString& table)
    {
        SQLHSTMT stmt = statement();
        auto set = [stmt](SQLINTEGER attribute, SQLULEN value) {
            D::SQLSetStmtAttr(stmt, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
        };
        set(SQL_ATTR_CONCURRENCY, SQL_CONCUR_ROWVER);
        set(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC);
        set(SQL_ATTR_USE_BOOKMARKS, SQL_UB_ON);
        set(SQL_ROWSET_SIZE, 1);
        std::u16string text = D::toWide(QStringLiteral("SELECT * FROM ") + table);
        check(D::SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size())), "open");
        return stmt;
    }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
};

double fastestOf5(const std::function<void()>& work)
{
    return BenchSupport::fastestOf(5, [&] {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    });
}

double openAndRead(Session& session, const QString& table)
{
    return fastestOf5([&] {
        SQLHSTMT stmt = session.open(table);
        SQLULEN fetched = 0;
        SQLUSMALLINT status[1] = {};
        for (int row = 0; row < 64; ++row) check(D::SQLExtendedFetch(stmt, SQL_FETCH_NEXT, 0, &fetched, status), "fetch");
        D::SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    });
}

double positionedUpdate(Session& session, const QString& table)
{
    SQLHSTMT change = session.statement();
    int round = 0;
    const double best = BenchSupport::fastestOf(5, [&] {
        SQLHSTMT result = session.open(table);
        const auto start = std::chrono::steady_clock::now();
        SQLULEN fetched = 0;
        SQLUSMALLINT status[1] = {};
        check(D::SQLExtendedFetch(result, SQL_FETCH_ABSOLUTE, 70, &fetched, status), "position");
        check(D::SQLSetPos(result, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE), "position");
        SQLWCHAR name[128] = {};
        SQLSMALLINT length = 0;
        check(D::SQLGetCursorNameW(result, name, 128, &length), "cursor name");
        std::u16string text = D::toWide(QStringLiteral("UPDATE %1 SET v = 'changed %2' WHERE CURRENT OF %3")
                                            .arg(table).arg(round++).arg(D::fromWide(name, length)));
        check(D::SQLPrepareW(change, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size())), "prepare");
        D::SQLFreeHandle(SQL_HANDLE_STMT, result);
        check(D::SQLExecute(change), "positioned update");
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    });
    D::SQLFreeHandle(SQL_HANDLE_STMT, change);
    return best;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main()
{
    try {
        Session session;
        const QString small = QStringLiteral("\"%1\".positioned_small").arg(env("PGUSER"));
        const QString large = QStringLiteral("\"%1\".positioned_large").arg(env("PGUSER"));
        for (const auto& [table, rows] : {std::pair{small, 100}, std::pair{large, 10000000}}) {
            session.run(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
            session.run(QStringLiteral("CREATE TABLE %1 AS SELECT g AS k, md5(g::text) AS v "
                                       "FROM generate_series(1, %2) g").arg(table).arg(rows));
            session.run(QStringLiteral("VACUUM ANALYZE %1").arg(table));
        }
        const double openSmall = openAndRead(session, small);
        const double openLarge = openAndRead(session, large);
        const double update = positionedUpdate(session, large);
        std::printf("open 100 rows %.1f ms, 10,000,000 rows %.1f ms\n", openSmall, openLarge);
        std::printf("positioned: open scale ratio %.2f update ms %.1f peak MB %.0f\n", openLarge / openSmall, update,
                    peakMegabytes());
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "positioned_bench: %s\n", failure.what());
        return 1;
    }
}
