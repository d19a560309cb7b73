// How long an SQL Dialog takes from execute to its first grid, and whether
// that depends on the size of the result: SELECT * FROM a 10,000,000-row
// table must show its first block as fast as from a 100-row one, and hold no
// more than that block. Run through bench/run-sqldialog, which starts a
// private cluster and hands its parameters over in the environment.
//
// Each run times execute() of a shown dialog, Clipped Result View off; the
// fastest of 5 runs counts. The last line printed is
//   sqldialog first grid: scale ratio <t(10M)/t(100)> peak MB <peak resident memory>
#include "benchcontrol.h"

#include "controls/query/results/resultgrid.h"
#include "controls/query/sqldialog/directsql.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

struct Table {
    const char* name;
    long rows;
};
constexpr Table tables[] = {{"sqldialog_bench_small", 100}, {"sqldialog_bench_large", 10000000}};

BenchSupport::Session* session = nullptr;
std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
TessaryQCon::DirectSQL* dialog = nullptr;
double fastest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

void createTable(const Table& table)
{
    BenchSupport::createNumberedRows(*session, QLatin1String(table.name), table.rows);
}

void makeDialog()
{
    globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    globalInfo->userProfile()->setClippedResultView(false);
    dialog = BenchSupport::showControl<TessaryQCon::DirectSQL>(*session, globalInfo);
}

void BM_FirstGrid(benchmark::State& state)
{
    const auto index = size_t(state.range(0));
    const Table& table = tables[index];
    createTable(table);
    dialog->setText(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table.name)));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        dialog->execute();
        fastest[index] =
            std::min(fastest[index], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const int rows = dialog->ctlResult().first()->rowsShown();
        if (!dialog->resultsShown() || rows < 1 || rows > 1000)
            throw std::runtime_error("the first grid read " + std::to_string(rows) + " rows");
    }
    state.counters["rows"] = double(table.rows);
}

BENCHMARK(BM_FirstGrid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runScaleBenchmarks(
        argc, argv, "sqldialog_bench", "sqldialog first grid", fastest,
        [](BenchSupport::Session& workbench) {
            session = &workbench;
            makeDialog();
        },
        [] {
            delete dialog;
            globalInfo.reset();
            session = nullptr;
        });
}
