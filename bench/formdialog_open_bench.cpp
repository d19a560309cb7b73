// How long a Form Dialog takes from setDBOTable to its row 1, and whether that
// depends on the size of the table: a 10,000,000-row table must open as fast
// as a 100-row one and hold no more than its first block; then what one block
// costs while Last reads on. Run through bench/run-formdialog-open, which
// starts a private cluster and hands its parameters over in the environment.
//
// Each run opens the table in a shown dialog with the profile's default (read
// only), so both of its SELECTs count; the fastest of 5 runs counts. Last on
// the large table is cancelled after 50 blocks. The last line printed is
//   form dialog open: scale ratio <t(10M)/t(100)> last ms per block <n> peak MB <n>
#include "benchcontrol.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbe.h"
#include "controls/query/formdialog/qbeobject.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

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
constexpr Table tables[] = {{"formdialog_open_small", 100}, {"formdialog_open_large", 10000000}};
constexpr int cancelledAfterBlocks = 50;

BenchSupport::Session* session = nullptr;
std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
TessaryQCon::QBE* dialog = nullptr;
double fastest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
double lastPerBlock = 0;

void createTable(const Table& table)
{
    BenchSupport::createNumberedRows(*session, QLatin1String(table.name), table.rows);
}

std::shared_ptr<TessaryMan::TableObject> catalogObject(const Table& table)
{
    return BenchSupport::catalogTable(*session, QLatin1String(table.name));
}

PlatformFlexGrid::FlexGrid& grid()
{
    return *dialog->findChild<PlatformFlexGrid::FlexGrid*>(QStringLiteral("grdResult"));
}

void makeDialog()
{
    globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    dialog = BenchSupport::showControl<TessaryQCon::QBE>(*session, globalInfo);
}

void BM_Open(benchmark::State& state)
{
    const auto index = size_t(state.range(0));
    const Table& table = tables[index];
    createTable(table);
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        dialog->setDBOTable(catalogObject(table));
        fastest[index] =
            std::min(fastest[index], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (dialog->qbeObject().tableName() != QLatin1String(table.name) || grid().Rows() < 2
            || grid().Rows() > 65)
            throw std::runtime_error("the dialog shows " + std::to_string(grid().Rows() - 1) + " rows");
    }
    state.counters["rows"] = double(table.rows);
}

// Last reads block after block with events between them; Cancel is clicked
// once 50 blocks beyond the first are in.
void BM_LastCancelled(benchmark::State& state)
{
    const Table& table = tables[1];
    createTable(table);
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cmdCancelFetch"));
    QAction* last = dialog->menu()->findChild<QAction*>(QStringLiteral("mnuNavigateLast"));
    for (auto _ : state) {
        state.PauseTiming();
        dialog->setDBOTable(catalogObject(table));
        const int firstRows = grid().Rows() - 1;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (grid().Rows() - 1 >= firstRows + cancelledAfterBlocks * dialog->state().fetchBlockSize)
                cancel->click();
        });
        watch.start(0);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        last->trigger();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int blocks = (grid().Rows() - 1 - firstRows) / dialog->state().fetchBlockSize;
        if (blocks < cancelledAfterBlocks || blocks > cancelledAfterBlocks + 1)
            throw std::runtime_error("Last read " + std::to_string(blocks) + " blocks");
        lastPerBlock = seconds * 1000 / blocks;
    }
}

BENCHMARK(BM_Open)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_LastCancelled)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

std::string lastLine()
{
    const bool measured = std::isfinite(fastest[0]) && std::isfinite(fastest[1]);
    char line[256];
    std::snprintf(line, sizeof line, "form dialog open: scale ratio %.2f last ms per block %.1f peak MB %.0f",
                  measured ? fastest[1] / fastest[0] : 0.0, lastPerBlock, BenchSupport::peakMegabytes());
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(
        argc, argv, "formdialog_open_bench",
        [](BenchSupport::Session& workbench) {
            session = &workbench;
            makeDialog();
        },
        [] {
            delete dialog;
            globalInfo.reset();
            session = nullptr;
        },
        lastLine);
}
