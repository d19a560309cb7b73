// How a clipped result view moves through a large result: a grid 20 rows
// high over 1,000,000 rows of a scrollable cursor jumps to the end and to row
// 500,000 without reading the rows in between, so the process stays small and
// does not grow from jump to jump. Run through bench/run-clipped, which starts
// a private cluster and hands its parameters over in the environment.
//
// Each run opens the result, fills the first window, runs a statement beside
// it, then times End of Result,
// Goto Row 500000 and, after End of Result again, Top of Result from the end;
// the fastest of 5 runs counts. The last line printed is
//   clipped view 1M rows: end ms <t> goto ms <t> top ms <t> peak MB <peak resident memory>
#include "benchsession.h"

#include "controls/query/results/resultgrid.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/prompt.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

constexpr long tableRows = 1000000;
constexpr int visible = 20;
constexpr int gotoLine = 500000;

// The grid with the commands a user gives it in reach.
class ClippedGrid : public TessaryQCon::ResultGrid {
public:
    using ResultGrid::mnuGoto_Click;
    using ResultGrid::mnuToTheBeginning_Click;
    using ResultGrid::mnuToTheEnd_Click;
    using ResultGrid::visibleRows;
};

BenchSupport::Session* session = nullptr;
std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
ClippedGrid* grid = nullptr;
TessaryUtil::ScriptedPrompt* answers = nullptr;
double fastestEnd = std::numeric_limits<double>::infinity();
double fastestGoto = std::numeric_limits<double>::infinity();
double fastestTop = std::numeric_limits<double>::infinity();

// Filled once per cluster: five columns of the common kinds.
void createTable()
{
    session->execute(QStringLiteral("create table if not exists clipped_bench_rows as select g as id, "
                                    "'row ' || g as name, (g * 1.25)::numeric(14,2) as amount, "
                                    "date '2024-01-01' + (g % 1000) as day, (g % 100)::smallint as part "
                                    "from generate_series(1, %1) g")
                         .arg(tableRows));
}

// A grid as a result window holds it, 20 rows high with its titles.
void makeGrid()
{
    globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    grid = new ClippedGrid;
    grid->setGlobalInfo(globalInfo);
    grid->resize(800, 400);
    grid->show();
    answers = new TessaryUtil::ScriptedPrompt;
    TessaryUtil::installPrompt(answers);
}

std::shared_ptr<TessaryDBL::Result> openClipped()
{
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(session->connection);
    result->setResultMode(TessaryDBL::brivaneVirtualMode);
    result->setRepresentationOfNullValue(globalInfo->userProfile()->repOfNullValue());
    if (!result->openResult(QStringLiteral("select id, name, amount, day, part from clipped_bench_rows order by id"),
                            TessaryDBL::Internal))
        throw std::runtime_error("the benchmark query did not open");
    grid->setResult(result);
    grid->showResult();
    return result;
}

// Sizes the grid to 20 visible rows once a result shows its row height.
void sizeGrid()
{
    openClipped();
    for (int height = 60; height < 2000 && grid->visibleRows() != visible; ++height)
        grid->resize(800, height);
    QCoreApplication::processEvents();
    if (grid->visibleRows() != visible)
        throw std::runtime_error("the grid does not show 20 rows");
}

void expectFirstRow(const char* step, int id)
{
    const QString text = grid->grid().TextMatrix(1, 1);
    if (text != QString::number(id))
        throw std::runtime_error(std::string(step) + " shows row " + text.toStdString() + ", not " +
                                 std::to_string(id));
}

double secondsOf(const std::function<void()>& step)
{
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ClippedJumps(benchmark::State& state)
{
    createTable();
    sizeGrid();
    for (auto _ : state) {
        openClipped();
        expectFirstRow("the first fill", 1);
        // A statement beside the open result, as a SQL Dialog runs them,
        // ends the driver's transaction: from then on the server reads the
        // result's rows from a store of its own.
        session->execute(QStringLiteral("set application_name = 'clipped bench'"));
        fastestEnd = std::min(fastestEnd, secondsOf([] { grid->mnuToTheEnd_Click(); }));
        if (grid->grid().TextMatrix(grid->grid().Rows() - 1, 1) != QString::number(tableRows))
            throw std::runtime_error("End of Result does not show the last row");
        answers->answerInput(QString::number(gotoLine));
        fastestGoto = std::min(fastestGoto, secondsOf([] { grid->mnuGoto_Click(); }));
        expectFirstRow("Goto Row", gotoLine);
        grid->mnuToTheEnd_Click();
        fastestTop = std::min(fastestTop, secondsOf([] { grid->mnuToTheBeginning_Click(); }));
        expectFirstRow("Top of Result", 1);
        state.counters["peak MB"] = BenchSupport::peakMegabytes();
    }
    grid->setResult(nullptr);
    if (!answers->unanswered().isEmpty())
        throw std::runtime_error("the grid asked an unexpected question");
}

BENCHMARK(BM_ClippedJumps)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(
        argc, argv, "clipped_bench",
        [](BenchSupport::Session& workbench) {
            session = &workbench;
            makeGrid();
        },
        [] {
            delete grid;
            TessaryUtil::installPrompt(nullptr);
            delete answers;
            globalInfo.reset();
            session = nullptr;
        },
        [] {
            char line[160];
            std::snprintf(line, sizeof line, "clipped view 1M rows: end ms %.1f goto ms %.1f top ms %.1f peak MB %.0f",
                          fastestEnd * 1000, fastestGoto * 1000, fastestTop * 1000, BenchSupport::peakMegabytes());
            return std::string(line);
        });
}
