// How long a Form Dialog takes to read a table's column catalog and build its
// mask, and whether the time per column holds from 160 columns to 1,600 (the
// most a table can have). Run through bench/run-formdialog, which starts a
// private cluster and hands its parameters over in the environment.
//
// Each run reads the catalog and builds the mask of a shown control, after
// the previous mask was painted; the fastest of 3 runs counts. The last line printed is
//   form dialog mask: ms <t(1600)> scale ratio <(t(1600)/1600)/(t(160)/160)> peak MB <peak resident memory>
#include "benchcontrol.h"

#include "controls/query/formdialog/qbe.h"
#include "controls/query/formdialog/qbeobject.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"

#include <QCoreApplication>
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
    int columns;
};
constexpr Table tables[] = {{"formdialog_bench_160", 160}, {"formdialog_bench_1600", 1600}};

BenchSupport::Session* session = nullptr;
std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
TessaryQCon::QBE* dialog = nullptr;
double fastest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

void createTable(const Table& table)
{
    QStringList columns;
    const char* types[] = {"integer", "varchar(40)", "numeric(10,2)", "date", "text"};
    for (int i = 1; i <= table.columns; ++i)
        columns << QStringLiteral("column_%1 %2").arg(i).arg(QLatin1String(types[i % 5]));
    session->execute(QStringLiteral("create table if not exists %1 (%2)")
                         .arg(QLatin1String(table.name), columns.join(QStringLiteral(", "))));
}

void makeDialog()
{
    globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    dialog = BenchSupport::showControl<TessaryQCon::QBE>(*session, globalInfo);
}

void BM_CatalogAndMask(benchmark::State& state)
{
    const auto index = size_t(state.range(0));
    const Table& table = tables[index];
    createTable(table);
    for (auto _ : state) {
        // The previous mask is painted first: the catalog read pumps events,
        // and its time would count that painting.
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        TessaryQCon::QBEObject& object = dialog->qbeObject();
        object.setTableOwner(session->manager.uid());
        object.setTableName(QLatin1String(table.name));
        int type = TessaryMan::cmTable;
        if (!object.getTableDefinition(type) || !dialog->buildMask(object))
            throw std::runtime_error("the mask of " + std::string(table.name) + " was not built");
        fastest[index] =
            std::min(fastest[index], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (dialog->state().maskRowCount != table.columns)
            throw std::runtime_error("the mask has " + std::to_string(dialog->state().maskRowCount) + " rows");
    }
    state.counters["columns"] = table.columns;
}

BENCHMARK(BM_CatalogAndMask)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

std::string lastLine()
{
    const bool measured = std::isfinite(fastest[0]) && std::isfinite(fastest[1]);
    const double perColumnRatio = measured ? (fastest[1] / tables[1].columns) / (fastest[0] / tables[0].columns) : 0.0;
    char line[256];
    std::snprintf(line, sizeof line, "form dialog mask: ms %.0f scale ratio %.2f peak MB %.0f",
                  measured ? fastest[1] * 1000 : 0.0, perColumnRatio, BenchSupport::peakMegabytes());
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(
        argc, argv, "formdialog_bench",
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
