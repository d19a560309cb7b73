// How long a Visual Query takes to run a design of one table with a
// predicate until the first page of its result grid shows, on a table of
// 10,000,000 rows against one of 100: the grid reads the first block only,
// so the time and the memory must not grow with the table. Run through
// bench/run-visualquery-run, which starts a private cluster and hands its
// parameters over in the environment.
//
// Each benchmark builds its design once (the table's box, three columns in
// the grid, a predicate every row passes), then runs it; the fastest of 5
// runs counts. The last line printed is
//   visual query run: scale ratio <t(10M)/t(100)> peak MB <peak resident memory>
#include "benchcontrol.h"

#include "controls/common/qtable.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/visualquery/visualquery.h"
#include "platform/flexgrid/flexgrid.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

struct Table {
    const char* name;
    long rows;
};
constexpr Table tables[] = {{"visualquery_run_100", 100}, {"visualquery_run_10m", 10000000}};

BenchSupport::Session* session = nullptr;
TessaryQCon::VisualQuery* control = nullptr;
double fastest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

void designOn(const Table& table)
{
    control->mnuTablesClear_Click();
    control->setDBOTable(BenchSupport::catalogTable(*session, QLatin1String(table.name)));
    QCoreApplication::processEvents();
    TessaryCCon::QTable* box = control->lstTable(control->currentTable());
    if (!box)
        throw std::runtime_error(std::string("no box for ") + table.name);
    int c = 1;
    for (const char* name : {"id", "name", "amount"}) {
        TessaryCCon::Column* row = nullptr;
        if (!control->FindColumn(*box, QLatin1String(name), row) || !row)
            throw std::runtime_error(std::string("no column ") + name + " in " + table.name);
        control->InsertColumn(row->tag().toString(), c++);
    }
    control->sprColumn().setTextMatrix(5, 3, QStringLiteral("> 0"));
}

void BM_RunUntilFirstPage(benchmark::State& state)
{
    const auto index = std::size_t(state.range(0));
    const Table& table = tables[index];
    BenchSupport::createNumberedRows(*session, QLatin1String(table.name), table.rows);
    designOn(table);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        control->execute();
        QCoreApplication::processEvents();
        fastest[index] =
            std::min(fastest[index], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!control->resultShown() || control->ctlResult().grid().Rows() < 2)
            throw std::runtime_error(std::string("the run of ") + table.name + " showed no rows");
    }
    state.counters["rows"] = double(table.rows);
}

BENCHMARK(BM_RunUntilFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runOnShownControl(argc, argv, "visualquery_run_bench", session, control, [] {
        return BenchSupport::scaleLine("visual query run", fastest, BenchSupport::peakMegabytes());
    });
}
