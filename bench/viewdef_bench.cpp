// How long the view definition takes to describe a table of 1,600 columns
// into its grid (prepare and describe, no execute), against one of 160. Run
// through bench/run-viewdef, which starts a private cluster and hands its
// parameters over in the environment.
//
// Each run bases a shown control on the table through loadTableDefinition;
// the fastest of 5 runs counts. The last line printed is
//   view describe 1600 columns: ms <t> scale ratio <t(1600)/t(160)> peak MB <n>
#include "benchcontrol.h"

#include "controls/design/objects/viewdefinition.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

constexpr int columns[] = {160, 1600};

BenchSupport::Session* session = nullptr;
std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
TessaryCDCon::ViewDefinition* control = nullptr;
double fastest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

QString tableName(int count)
{
    return QStringLiteral("viewdef_%1").arg(count);
}

void createTable(int count)
{
    session->execute(QStringLiteral("DO $$ BEGIN EXECUTE (SELECT format('CREATE TABLE IF NOT EXISTS public.%1 (%s)', "
                                    "string_agg('column_' || i || ' integer', ', ')) FROM generate_series(1, %2) i); "
                                    "END $$")
                         .arg(tableName(count))
                         .arg(count));
}

void BM_Describe(benchmark::State& state)
{
    const auto index = size_t(state.range(0));
    const int count = columns[index];
    createTable(count);
    for (auto _ : state) {
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        control->loadTableDefinition(QStringLiteral("public"), tableName(count));
        fastest[index] =
            std::min(fastest[index], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (control->grid()->Rows() != count + 1)
            throw std::runtime_error("the grid shows " + std::to_string(control->grid()->Rows() - 1) + " columns");
    }
    state.counters["columns"] = count;
}

BENCHMARK(BM_Describe)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

std::string lastLine()
{
    const bool measured = std::isfinite(fastest[0]) && std::isfinite(fastest[1]);
    char line[256];
    std::snprintf(line, sizeof line, "view describe 1600 columns: ms %.1f scale ratio %.2f peak MB %.0f",
                  measured ? fastest[1] * 1000 : 0.0, measured ? fastest[1] / fastest[0] : 0.0,
                  BenchSupport::peakMegabytes());
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(
        argc, argv, "viewdef_bench",
        [](BenchSupport::Session& workbench) {
            session = &workbench;
            globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
            control = BenchSupport::showControl<TessaryCDCon::ViewDefinition>(workbench, globalInfo);
        },
        [] {
            delete control;
            globalInfo.reset();
            session = nullptr;
        },
        lastLine);
}
