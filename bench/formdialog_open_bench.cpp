// How long a Form Dialog takes from setDBOTable to its row 1, and whether that
// depends on the size of the table: a 10,000,000-row table must open as fast
// as a 100-row one and hold no more than its first block; then what one block
// costs while the report reads on. Run through bench/run-formdialog-open,
// which starts a private cluster and hands its parameters over in the
// environment.
//
// Each run opens the table in a shown dialog with the profile's default (read
// only), so both of its SELECTs count; the fastest of 5 runs counts. The
// report of the large table is then scrolled to its end 50 times. The last
// line printed is
//   form dialog open: scale ratio <t(10M)/t(100)> report ms per block <n> peak MB <n>
#include "benchcontrol.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbe.h"
#include "controls/query/formdialog/qbeobject.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

struct Table {
    const char* name;
    long rows;
};
constexpr Table tables[] = {{"formdialog_open_small", 100}, {"formdialog_open_large", 10000000}};
constexpr int scrolledBlocks = 50;

BenchSupport::Session* session = nullptr;
std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
TessaryQCon::QBE* dialog = nullptr;
double fastest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
double reportPerBlock = 0;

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

// The report reads one block each time it is scrolled to its end.
void BM_ReportBlocks(benchmark::State& state)
{
    const Table& table = tables[1];
    createTable(table);
    QAction* report = dialog->menu()->findChild<QAction*>(QStringLiteral("mnuReport"));
    for (auto _ : state) {
        state.PauseTiming();
        dialog->setDBOTable(catalogObject(table));
        report->trigger();
        const int firstRows = grid().Rows() - 1;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int block = 0; block < scrolledBlocks; ++block)
            grid().setTopRow(grid().Rows() - 1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int last = std::stoi(grid().TextMatrix(grid().Rows() - 1, 1).toStdString());
        if ((last - firstRows) / dialog->state().fetchBlockSize != scrolledBlocks)
            throw std::runtime_error("the report read up to row " + std::to_string(last));
        reportPerBlock = seconds * 1000 / scrolledBlocks;
        report->trigger();
    }
}

BENCHMARK(BM_Open)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ReportBlocks)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

std::string lastLine()
{
    const bool measured = std::isfinite(fastest[0]) && std::isfinite(fastest[1]);
    char line[256];
    std::snprintf(line, sizeof line, "form dialog open: scale ratio %.2f report ms per block %.1f peak MB %.0f",
                  measured ? fastest[1] / fastest[0] : 0.0, reportPerBlock, BenchSupport::peakMegabytes());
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
