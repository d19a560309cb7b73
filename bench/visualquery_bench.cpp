// How long a Visual Query takes from the drop of a table to its box shown
// with a row per column, and whether the time per column holds from 160
// columns to 1,600 (the most a table can have). Run through
// bench/run-visualquery, which starts a private cluster and hands its
// parameters over in the environment.
//
// Each run drops the table on a shown control whose earlier boxes were
// cleared away and painted over; the fastest of 3 runs counts. The last line printed is
//   visual query box: ms <t(1600)> scale ratio <(t(1600)/1600)/(t(160)/160)> peak MB <peak resident memory>
#include "benchcontrol.h"

#include "controls/common/qtable.h"
#include "controls/query/visualquery/visualquery.h"
#include "management/session/dragpayloads.h"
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
constexpr Table tables[] = {{"visualquery_bench_160", 160}, {"visualquery_bench_1600", 1600}};

BenchSupport::Session* session = nullptr;
TessaryQCon::VisualQuery* control = nullptr;
double fastest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

void createTable(const Table& table)
{
    QStringList columns;
    const char* types[] = {"integer", "varchar(40)", "numeric(10,2)", "date", "text"};
    for (int i = 1; i <= table.columns; ++i)
        columns << QStringLiteral("column_%1 %2").arg(i).arg(QLatin1String(types[i % 5]));
    session->execute(QStringLiteral("create table if not exists %1 (%2, primary key (column_1))")
                         .arg(QLatin1String(table.name), columns.join(QStringLiteral(", "))));
}

std::shared_ptr<TessaryMan::TableObject> catalogObject(const Table& table)
{
    auto object = std::make_shared<TessaryMan::TableObject>();
    object->setFormat(TessaryMan::DBOTable);
    object->setObjectName(u'"' + session->manager.uid() + u'"' + QChar(4) + u'"' + QLatin1String(table.name) + u'"'
                          + QChar(4) + QString::number(TessaryMan::cmTable));
    return object;
}

void BM_DropTable(benchmark::State& state)
{
    const auto index = size_t(state.range(0));
    const Table& table = tables[index];
    createTable(table);
    for (auto _ : state) {
        control->mnuTablesClear_Click();
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        control->setDBOTable(catalogObject(table));
        QCoreApplication::processEvents();
        fastest[index] =
            std::min(fastest[index], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const QPointer<TessaryCCon::QTable> box = control->lstTable(1);
        if (!box || !box->isVisible() || box->columns()->count() != table.columns + 1)
            throw std::runtime_error("the box of " + std::string(table.name) + " is not filled");
    }
    state.counters["columns"] = table.columns;
}

BENCHMARK(BM_DropTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

std::string lastLine()
{
    const bool measured = std::isfinite(fastest[0]) && std::isfinite(fastest[1]);
    const double perColumnRatio = measured ? (fastest[1] / tables[1].columns) / (fastest[0] / tables[0].columns) : 0.0;
    char line[256];
    std::snprintf(line, sizeof line, "visual query box: ms %.0f scale ratio %.2f peak MB %.0f",
                  measured ? fastest[1] * 1000 : 0.0, perColumnRatio, BenchSupport::peakMegabytes());
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runOnShownControl(argc, argv, "visualquery_bench", session, control, lastLine);
}
