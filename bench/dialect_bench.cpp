// What the dialect layer costs a statement. Run through bench/run-dialect,
// which starts a private cluster and hands its parameters over in the
// environment (PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE).
//
//  - Translate: the layer alone on a statement without any form it rewrites
//    (what every statement pays).
//  - PlainStatement: a one-row SELECT through the driver layer, no form.
//  - CheckedStatement: the same SELECT comparing with X'A5' on a bit column:
//    the server is asked and accepts it, so it runs unchanged.
//  - RewrittenStatement: X'A5' compared with a bytea column: asked, refused,
//    rewritten.
// The last line printed is
//   parse check: <CheckedStatement - PlainStatement> us per statement
#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "platform/sqldialect/sqldialect.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

namespace D = OdbcDriver;

namespace {

QString env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string("missing environment variable ") + name);
    return QString::fromLocal8Bit(value);
}

// A connection through the driver layer with the workbench's options.
class Session {
public:
    Session()
    {
        D::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        D::SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        D::SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        QString password = env("PGPASSWORD");
        password.replace(u'}', QStringLiteral("}}"));
        std::u16string text = D::toWide(
            QStringLiteral("DRIVER={TESSARYODBC};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD={%5};"
                           "UseDeclareFetch=1;Fetch=1000;UseServerSidePrepare=1;BoolsAsChar=0;ByteaAsLongVarBinary=1")
                .arg(env("PGHOST"), env("PGPORT"), env("PGDATABASE"), env("PGUSER"), password));
        if (!SQL_SUCCEEDED(D::SQLDriverConnectW(dbc_, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                                                SQLSMALLINT(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            throw std::runtime_error("cannot connect to the benchmark database");
        for (const char* sql : {"CREATE TEMP TABLE dialect_bench (k int, b bit(8), y bytea)",
                                "INSERT INTO dialect_bench SELECT g, X'A5', '\\xa5' FROM generate_series(1, 100) g"})
            if (!run(QString::fromUtf8(sql)))
                throw std::runtime_error(std::string("set-up failed: ") + sql);
    }
    ~Session()
    {
        D::SQLDisconnect(dbc_);
        D::SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        D::SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    // Runs a statement and reads its rows; false when it fails.
    bool run(const QString& sql)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        D::SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt);
        std::u16string text = D::toWide(sql);
        const bool ok = SQL_SUCCEEDED(D::SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()),
                                                        SQLINTEGER(text.size())));
        while (ok && SQL_SUCCEEDED(D::SQLFetch(stmt))) {
        }
        D::SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return ok;
    }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
};

Session* session = nullptr;
std::map<std::string, double> microseconds;

void runStatement(benchmark::State& state, const char* sql)
{
    const QString text = QString::fromUtf8(sql);
    for (auto _ : state)
        if (!session->run(text))
            state.SkipWithError("the statement failed");
}

void BM_Translate(benchmark::State& state)
{
    const QString sql = QStringLiteral(
        "SELECT c.relname, n.nspname, count(*) FILTER (WHERE a.attnum > 0) AS columns FROM pg_class c "
        "JOIN pg_namespace n ON n.oid = c.relnamespace LEFT JOIN pg_attribute a ON a.attrelid = c.oid "
        "WHERE c.relkind IN ('r', 'v') AND n.nspname NOT LIKE 'pg_%' GROUP BY 1, 2 ORDER BY 1 LIMIT 50");
    for (auto _ : state)
        benchmark::DoNotOptimize(SqlDialect::translate(sql));
}

void BM_PlainStatement(benchmark::State& state)
{
    runStatement(state, "SELECT count(*) FROM dialect_bench WHERE k = 7 AND b = B'10100101'");
}

void BM_CheckedStatement(benchmark::State& state)
{
    runStatement(state, "SELECT count(*) FROM dialect_bench WHERE k = 7 AND b = X'A5'");
}

void BM_RewrittenStatement(benchmark::State& state)
{
    runStatement(state, "SELECT count(*) FROM dialect_bench WHERE k = 7 AND y = X'A5'");
}

BENCHMARK(BM_Translate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainStatement)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_CheckedStatement)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RewrittenStatement)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps the real time per iteration of each run for the closing line.
class Recorder : public benchmark::ConsoleReporter {
public:
    Recorder() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            microseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Session connected;
    session = &connected;
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    const double plain = microseconds["BM_PlainStatement/real_time"];
    const double checked = microseconds["BM_CheckedStatement/real_time"];
    if (plain > 0 && checked > 0)
        std::printf("parse check: %.0f us per statement\n", checked - plain);
    benchmark::Shutdown();
    return 0;
}
