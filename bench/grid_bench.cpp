// How long a result grid takes to show the first page of a result, and
// whether that depends on the size of the result: a grid 20 rows high must
// read its first block of 40 rows as fast from 10,000,000 rows as from 100,
// and hold no more than those rows. Run through bench/run-grid, which starts
// a private cluster and hands its parameters over in the environment.
//
// Each run times a host's steps from openResult (simple mode) to the return
// of showResult; the fastest of 5 runs counts. The last line printed is
//   grid first page: scale ratio <t(10M)/t(100)> peak MB <peak resident memory>
#include "benchsession.h"

#include "controls/query/results/resultgrid.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"

#include <QApplication>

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

BenchSupport::Session* session = nullptr;
std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
TessaryQCon::ResultGrid* grid = nullptr;
double fastest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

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

// A grid as a result window holds it, 20 rows high below its titles.
void makeGrid()
{
    globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    grid = new TessaryQCon::ResultGrid;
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
        auto result = std::make_shared<TessaryDBL::Result>();
        result->setConnection(session->connection);
        result->setRepresentationOfNullValue(globalInfo->userProfile()->repOfNullValue());
        if (!result->openResult(query, TessaryDBL::Internal))
            throw std::runtime_error("the benchmark query did not open");
        grid->setResult(result);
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

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    try {
        BenchSupport::Session workbench;
        session = &workbench;
        makeGrid();
        benchmark::RunSpecifiedBenchmarks();
        delete grid;
        globalInfo.reset();
        session = nullptr;
        benchmark::Shutdown();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "grid_bench: %s\n", error.what());
        return 1;
    }
    const bool measured = std::isfinite(fastest[0]) && std::isfinite(fastest[1]);
    std::printf("grid first page: scale ratio %.2f peak MB %.0f\n", measured ? fastest[1] / fastest[0] : 0.0,
                BenchSupport::peakMegabytes());
    return 0;
}
