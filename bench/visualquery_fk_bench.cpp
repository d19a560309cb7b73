// How long a Visual Query takes from the drop of a table to its box shown
// with the joins its foreign key gives, on a catalog of 10,000 tables with
// 10,000 two-column foreign keys against one of 10 tables with 10: a drop
// reads the foreign key columns between the tables in the area. Run through
// bench/run-visualquery-fk, which starts a private cluster and hands its
// parameters over in the environment.
//
// Table n has the key (a, b) and refers by (pa, pb) to table n - 1 (the
// first to itself). Each run drops table 1, then, timed, table 2 with its two
// joins; the fastest of 3 runs counts. The last line printed is
//   visual query fk joins: ms <t(10000)> scale ratio <t(10000)/t(10)> peak MB <peak resident memory>
#include "benchcontrol.h"

#include "controls/query/visualquery/visualquery.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

constexpr int catalogs[] = {10, 10000};
// Tables made per statement: one transaction must not lock too many.
constexpr int tablesPerStatement = 500;

BenchSupport::Session* session = nullptr;
TessaryQCon::VisualQuery* control = nullptr;
double fastest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
int tablesMade = 0;

QString tableName(int n)
{
    return QStringLiteral("visualquery_fk_%1").arg(n);
}

void growCatalogTo(int tables)
{
    for (int first = tablesMade + 1; first <= tables; first += tablesPerStatement) {
        const int last = std::min(tables, first + tablesPerStatement - 1);
        session->execute(QStringLiteral("DO $$ BEGIN FOR n IN %1..%2 LOOP EXECUTE format('CREATE TABLE IF NOT EXISTS "
                                        "visualquery_fk_%s (a integer, b integer, pa integer, pb integer, "
                                        "PRIMARY KEY (a, b), FOREIGN KEY (pa, pb) REFERENCES visualquery_fk_%s)', n, "
                                        "greatest(n - 1, 1)); END LOOP; END $$")
                             .arg(first)
                             .arg(last));
    }
    tablesMade = std::max(tablesMade, tables);
}

void BM_DropReferringTable(benchmark::State& state)
{
    const auto index = std::size_t(state.range(0));
    growCatalogTo(catalogs[index]);
    for (auto _ : state) {
        control->mnuTablesClear_Click();
        QCoreApplication::processEvents();
        control->setDBOTable(BenchSupport::catalogTable(*session, tableName(1)));
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        control->setDBOTable(BenchSupport::catalogTable(*session, tableName(2)));
        QCoreApplication::processEvents();
        fastest[index] =
            std::min(fastest[index], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Two joins of table 1's foreign key on itself, two of table 2's.
        if (control->joins().size() != 4)
            throw std::runtime_error("table 2 was dropped with " + std::to_string(control->joins().size())
                                     + " joins instead of 4");
    }
    state.counters["tables"] = catalogs[index];
}

BENCHMARK(BM_DropReferringTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runOnShownControl(argc, argv, "visualquery_fk_bench", session, control, [] {
        return BenchSupport::timedScaleLine("visual query fk joins", fastest, BenchSupport::peakMegabytes());
    });
}
