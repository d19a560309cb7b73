// How fast a result is fetched and read through Result compared with a bare
// unixODBC loop on the same driver and options. Run through bench/run-fetch,
// which starts a private cluster and hands its parameters over in the
// environment (PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE).
//
// Both paths read a 1,000,000-row, 5-column SELECT row by row, every column
// of every row as text, in turns; the fastest of five runs of each counts.
// The last line printed is
//   fetch ratio: <Result time / bare time> peak MB: <peak resident memory>
#include "bareodbc.h"
#include "benchsession.h"
#include "failfast.h"

#include "dblayer/column.h"
#include "dblayer/result.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

constexpr int rowCount = 1000000;
const char* const query = "select id, n, name, amount, at from fetch_bench";

using BenchSupport::peakMegabytes;
using BenchSupport::Session;

Session* current = nullptr;

Session& session()
{
    return *current;
}

void createTable()
{
    session().execute(
        "create table if not exists fetch_bench as select g as id, g * 2 as n, 'row ' || g as name, "
        "(g * 1.25)::numeric(14,2) as amount, timestamp '2024-01-01' + g * interval '1 second' as at "
        "from generate_series(1, 1000000) g");
}

// The fastest of the runs of each path: the least disturbed by whatever
// else the machine does.
double resultSeconds = std::numeric_limits<double>::infinity();
double bareSeconds = std::numeric_limits<double>::infinity();

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void readThroughResult()
{
    const auto start = std::chrono::steady_clock::now();
    TessaryDBL::Result result;
    result.setConnection(session().connection);
    if (!result.openResult(query, TessaryDBL::Internal))
        throw std::runtime_error("the benchmark query did not open");
    long rows = 0;
    while (result.fetch() && !result.noRows()) {
        result.getData();
        ++rows;
    }
    benchmark::DoNotOptimize(result.column(3)->colValue());
    result.closeResult();
    resultSeconds = std::min(resultSeconds, secondsSince(start));
    if (rows != rowCount)
        throw std::runtime_error("the Result path read " + std::to_string(rows) + " rows");
}

void readThroughBareOdbc(const BenchSupport::BareOdbcConnection& bare)
{
    const auto start = std::chrono::steady_clock::now();
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, bare.handle(), &stmt);
    SQLExecDirect(stmt, (SQLCHAR*)query, SQL_NTS);
    long rows = 0;
    char buffer[8192];
    SQLLEN indicator = 0;
    while (SQL_SUCCEEDED(SQLFetch(stmt))) {
        for (SQLUSMALLINT column = 1; column <= 5; ++column) {
            SQLGetData(stmt, column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
            benchmark::DoNotOptimize(buffer);
        }
        ++rows;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    bareSeconds = std::min(bareSeconds, secondsSince(start));
    if (rows != rowCount)
        throw std::runtime_error("the bare loop read " + std::to_string(rows) + " rows");
}

// The two paths take turns, so that a slower spell of the machine falls on
// both alike.
void BM_ResultAgainstBareOdbc(benchmark::State& state)
{
    createTable();
    const BenchSupport::BareOdbcConnection bare;
    for (auto _ : state) {
        readThroughBareOdbc(bare);
        readThroughResult();
    }
    state.counters["bare s"] = bareSeconds;
    state.counters["Result s"] = resultSeconds;
}

BENCHMARK(BM_ResultAgainstBareOdbc)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchSupport::failOnAnyQuestion("fetch_bench");
    benchmark::Initialize(&argc, argv);
    try {
        Session workbench;
        current = &workbench;
        benchmark::RunSpecifiedBenchmarks();
        current = nullptr;
        benchmark::Shutdown();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "fetch_bench: %s\n", error.what());
        return 1;
    }
    std::printf("fetch ratio: %.2f peak MB: %.0f\n", std::isfinite(bareSeconds) ? resultSeconds / bareSeconds : 0.0,
                peakMegabytes());
    return 0;
}
