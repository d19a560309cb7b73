// How long a result grid takes to show the first page of a result, and
// whether that depends on the size of the result: a grid 20 rows high must
// read its first block of 40 rows as fast from 10,000,000 rows as from 100,
// and hold no more than those rows. Run through bench/run-grid, which starts
// a private cluster and hands its parameters over in the environment.
//
// Each run times a host's steps from openResult (simple mode) to the return
// of showResult; the fastest of 5 runs counts.
//
// Then End of Result in the simple view over 1,000,000 rows of 11 columns
// reads every row into the grid, which must hold them in little more than
// the UTF-16 size of their texts: its peak resident memory, counted from
// just before the command, is set against the texts of every cell the grid
// then holds (titles and row numbers included). Its time is set against
// psql's \copy of the same rows to /dev/null (the fastest of 3 runs), and
// so is the driver's floor: the same rows read through the driver alone in
// bound rowsets of text, the least End of Result through this driver can
// cost (the fastest of 3 runs, alternating with psql's).
//
// Last, End of Result over 1,000,000 time stamps read as the server writes
// them, through the text twin the driver layer adds (`select id, ts`),
// against the same texts cast by the query itself (`select id, ts::text`),
// in turns, the fastest of 3 runs each: what the twins cost.
//
// The last lines printed are
//   grid first page: scale ratio <t(10M)/t(100)> peak MB <peak resident memory
//   until then> simple end 1M s <t(End)> ratio <t(End)/t(psql)> peak MB <peak
//   of End of Result> text MB <texts> driver floor s <t(floor)> ratio
//   <t(floor)/t(psql)>
//   time stamps end 1M s <t(End, twin)> cast s <t(End, cast)> twin ratio
//   <t(End, twin)/t(End, cast)>
#include "bareodbc.h"
#include "benchsession.h"

#include "controls/query/results/resultgrid.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

struct Table {
    const char* name;
    long rows;
};
// Five columns of the common kinds; every seventh row has NULLs.
constexpr Table tables[] = {{"grid_bench_small", 100}, {"grid_bench_large", 10000000}};
constexpr int visibleRows = 20;
constexpr long wideRows = 1000000;

// The grid with End of Result in reach.
class BenchGrid : public TessaryQCon::ResultGrid {
public:
    using ResultGrid::mnuToTheEnd_Click;
};

BenchSupport::Session* session = nullptr;
std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
BenchGrid* grid = nullptr;
double fastest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
double firstPagePeakMB = -1;  // the peak before End of Result starts it over
double simpleEndPeakMB = 0;
double simpleEndTextMB = 0;
double simpleEndSeconds = std::numeric_limits<double>::infinity();
double copySeconds = std::numeric_limits<double>::infinity();
double floorSeconds = std::numeric_limits<double>::infinity();
const QString wideQuery = QStringLiteral("select * from grid_bench_wide");
constexpr int wideColumns = 11;
constexpr long stampRows = 1000000;
double twinSeconds = std::numeric_limits<double>::infinity();
double castSeconds = std::numeric_limits<double>::infinity();

// Tables are filled once per cluster; selecting from a set-returning function
// instead would make the server produce every row before the first.
void createTable(const Table& table)
{
    session->execute(QStringLiteral(
                         "create table if not exists %1 as select g as id, "
                         "case when g % 7 = 0 then null else 'row ' || g end as name, "
                         "case when g % 7 = 1 then null else (g * 1.25)::numeric(14,2) end as amount, "
                         "date '2024-01-01' + (g % 1000) as day, (g % 100)::smallint as part "
                         "from generate_series(1, %2) g")
                         .arg(QLatin1String(table.name))
                         .arg(table.rows));
}

// Eleven columns of the common kinds, about 80 characters a row as shown;
// every seventh row has a NULL.
void createWideTable()
{
    session->execute(QStringLiteral(
                         "create table if not exists grid_bench_wide as select g as id, 'row ' || g as name, "
                         "(g * 1.25)::numeric(14,2) as amount, date '2024-01-01' + (g % 1000) as day, "
                         "(g % 100)::smallint as part, g % 3 = 0 as flag, "
                         "timestamp '2024-01-01 08:00:00' + g * interval '1 minute' as created, "
                         "left(md5(g::text), 10) as code, g % 5000 as qty, (g % 997 * 0.5)::numeric(8,2) as price, "
                         "case when g % 7 = 0 then null else 'note ' || (g % 1000) end as note "
                         "from generate_series(1, %1) g")
                         .arg(wideRows));
}

void createStampTable()
{
    session->execute(QStringLiteral("create table if not exists grid_bench_stamps as select g as id, "
                                    "timestamp '2024-01-01 08:00:00' + g * interval '1 second' as ts "
                                    "from generate_series(1, %1) g")
                         .arg(stampRows));
}

std::shared_ptr<TessaryDBL::Result> openSimple(const QString& query)
{
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(session->connection);
    result->setRepresentationOfNullValue(globalInfo->userProfile()->repOfNullValue());
    if (!result->openResult(query, TessaryDBL::Internal))
        throw std::runtime_error("the benchmark query did not open");
    return result;
}

// UTF-16 megabytes of every cell the grid holds.
double gridTextMB()
{
    const PlatformFlexGrid::FlexGrid& cells = grid->grid();
    double bytes = 0;
    for (int row = 0; row < cells.Rows(); ++row)
        for (int col = 0; col < cells.Cols(); ++col)
            bytes += double(cells.TextMatrix(row, col).size()) * sizeof(char16_t);
    return bytes / (1024.0 * 1024.0);
}

// A grid as a result window holds it, 20 rows high below its titles.
void makeGrid()
{
    globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    grid = new BenchGrid;
    grid->setGlobalInfo(globalInfo);
    const int rowPixels = grid->grid().RowHeight(0) / 15;
    grid->resize(800, visibleRows * rowPixels + 18);
    grid->show();
    QCoreApplication::processEvents();
}

void BM_FirstPage(benchmark::State& state)
{
    const auto index = size_t(state.range(0));
    const Table& table = tables[index];
    createTable(table);
    const QString query = QStringLiteral("select id, name, amount, day, part from %1").arg(QLatin1String(table.name));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        grid->setResult(openSimple(query));
        grid->showResult();
        fastest[index] =
            std::min(fastest[index], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const int expected = int(std::min<long>(table.rows, 2 * visibleRows));
        if (grid->rowsShown() != expected)
            throw std::runtime_error("the grid read " + std::to_string(grid->rowsShown()) + " rows, not " +
                                     std::to_string(expected));
    }
    grid->setResult(nullptr);
    state.counters["rows"] = double(table.rows);
}

BENCHMARK(BM_FirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Shows the first page of `query` and times End of Result over its `rows`
// rows, memory counted from its start.
double timeEndOfResult(const QString& query, long rows)
{
    grid->setResult(openSimple(query));
    grid->showResult();
    BenchSupport::resetPeak();
    const auto start = std::chrono::steady_clock::now();
    grid->mnuToTheEnd_Click();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (grid->rowsShown() != rows)
        throw std::runtime_error("End of Result read " + std::to_string(grid->rowsShown()) + " rows, not " +
                                 std::to_string(rows));
    return seconds;
}

void BM_SimpleEnd(benchmark::State& state)
{
    createWideTable();
    firstPagePeakMB = BenchSupport::peakMegabytes();
    for (auto _ : state) {
        simpleEndSeconds = std::min(simpleEndSeconds, timeEndOfResult(wideQuery, wideRows));
        simpleEndPeakMB = BenchSupport::peakMegabytes();
        simpleEndTextMB = gridTextMB();
    }
    grid->setResult(nullptr);
    state.counters["peak MB"] = simpleEndPeakMB;
    state.counters["text MB"] = simpleEndTextMB;
}

BENCHMARK(BM_SimpleEnd)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Every value of the wide rows through the driver alone.
void readWideThroughDriver(const BenchSupport::BareOdbcConnection& bare)
{
    BenchSupport::BoundTextRowsets rowsets(bare, wideQuery.toUtf8(), wideColumns);
    long rows = 0;
    SQLLEN bytes = 0;
    while (rowsets.next()) {
        for (SQLULEN row = 0; row < rowsets.rows(); ++row) {
            for (int column = 0; column < wideColumns; ++column) {
                SQLLEN length = 0;
                if (rowsets.value(row, column, length))
                    bytes += length;
            }
        }
        rows += long(rowsets.rows());
    }
    benchmark::DoNotOptimize(bytes);
    if (rows != wideRows)
        throw std::runtime_error("the driver alone read " + std::to_string(rows) + " rows");
}

void BM_PsqlCopiesWide(benchmark::State& state)
{
    createWideTable();
    const QStringList arguments{QStringLiteral("-c"), QStringLiteral("\\copy (%1) to '/dev/null'").arg(wideQuery)};
    const BenchSupport::BareOdbcConnection bare;
    for (auto _ : state) {
        copySeconds = std::min(copySeconds, BenchSupport::psqlSeconds(arguments));
        const auto start = std::chrono::steady_clock::now();
        readWideThroughDriver(bare);
        floorSeconds =
            std::min(floorSeconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["floor s"] = floorSeconds;
}

BENCHMARK(BM_PsqlCopiesWide)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_TwinEnd(benchmark::State& state)
{
    createStampTable();
    for (auto _ : state) {
        twinSeconds = std::min(twinSeconds, timeEndOfResult(QStringLiteral("select id, ts from grid_bench_stamps"),
                                                            stampRows));
        castSeconds = std::min(castSeconds, timeEndOfResult(QStringLiteral("select id, ts::text from grid_bench_stamps"),
                                                            stampRows));
    }
    grid->setResult(nullptr);
    state.counters["twin ratio"] = twinSeconds / castSeconds;
}

BENCHMARK(BM_TwinEnd)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(
        argc, argv, "grid_bench",
        [](BenchSupport::Session& workbench) {
            session = &workbench;
            makeGrid();
        },
        [] {
            delete grid;
            globalInfo.reset();
            session = nullptr;
        },
        [] {
            const bool timed = std::isfinite(simpleEndSeconds) && std::isfinite(copySeconds);
            const bool floorTimed = std::isfinite(floorSeconds) && std::isfinite(copySeconds);
            char simpleEnd[200];
            std::snprintf(simpleEnd, sizeof simpleEnd,
                          " simple end 1M s %.2f ratio %.2f peak MB %.0f text MB %.0f driver floor s %.2f ratio %.2f",
                          timed ? simpleEndSeconds : 0.0, timed ? simpleEndSeconds / copySeconds : 0.0,
                          simpleEndPeakMB, simpleEndTextMB, floorTimed ? floorSeconds : 0.0,
                          floorTimed ? floorSeconds / copySeconds : 0.0);
            const bool twinTimed = std::isfinite(twinSeconds) && std::isfinite(castSeconds);
            char twins[120];
            std::snprintf(twins, sizeof twins, "\ntime stamps end 1M s %.2f cast s %.2f twin ratio %.2f",
                          twinTimed ? twinSeconds : 0.0, twinTimed ? castSeconds : 0.0,
                          twinTimed ? twinSeconds / castSeconds : 0.0);
            return BenchSupport::scaleLine("grid first page", fastest,
                                           firstPagePeakMB < 0 ? BenchSupport::peakMegabytes() : firstPagePeakMB) +
                   simpleEnd + twins;
        });
}
