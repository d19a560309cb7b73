// How long a Form Dialog takes for Last on a table of 10,000,000 rows, and
// how much memory it holds then, against psql reading all rows of the same
// table (FETCH_COUNT 1000, unaligned output to /dev/null). Run through
// bench/run-formdialog-last, which starts a private cluster and hands its
// parameters over in the environment.
//
// Each run opens the table in a shown dialog, read only (the profile's
// default) and editable (rows read with their identity), and times Last until
// the last row is shown; the fastest of 3 runs of each counts, and the slower
// of the two is compared with the fastest of 3 psql runs. The last line
// printed is
//   form dialog last 10M: s <t> ratio <t/t_psql> peak MB <peak resident memory>
#include "benchcontrol.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbe.h"
#include "controls/query/formdialog/qbeobject.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr long tableRows = 10000000;
const QString table = QStringLiteral("formdialog_last_large");

BenchSupport::Session* session = nullptr;
TessaryQCon::QBE* dialog = nullptr;
// Read only, editable.
double fastest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
double psqlFastest = std::numeric_limits<double>::infinity();

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Last(benchmark::State& state)
{
    const auto editable = size_t(state.range(0));
    BenchSupport::createNumberedRows(*session, table, tableRows);
    dialog->state().globalInfo->userProfile()->setQbeReadOnly(editable == 0);
    QAction* last = dialog->menu()->findChild<QAction*>(QStringLiteral("mnuNavigateLast"));
    auto& grid = *dialog->findChild<PlatformFlexGrid::FlexGrid*>(QStringLiteral("grdResult"));
    auto& navigation = *dialog->findChild<TessaryCCon::Navigation*>(QStringLiteral("ctrDataScroll"));
    for (auto _ : state) {
        state.PauseTiming();
        dialog->setDBOTable(BenchSupport::catalogTable(*session, table));
        if (dialog->qbeObject().tableName() != table || dialog->state().editable != (editable == 1))
            throw std::runtime_error("the dialog did not open the table as asked");
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        last->trigger();
        fastest[editable] = std::min(fastest[editable], secondsSince(start));
        if (dialog->state().currentRow != tableRows || navigation.totalRows() != tableRows
            || grid.Rows() - 1 > dialog->state().fetchBlockSize)
            throw std::runtime_error("Last shows row " + std::to_string(dialog->state().currentRow) + " of "
                                     + std::to_string(navigation.totalRows()) + " holding "
                                     + std::to_string(grid.Rows() - 1) + " rows");
    }
    state.counters["rows"] = double(tableRows);
}

void BM_PsqlReadsAll(benchmark::State& state)
{
    BenchSupport::createNumberedRows(*session, table, tableRows);
    const QStringList arguments{QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-v"),
                                QStringLiteral("FETCH_COUNT=1000"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                QStringLiteral("-c"), QStringLiteral("SELECT * FROM %1").arg(table)};
    for (auto _ : state)
        psqlFastest = std::min(psqlFastest, BenchSupport::psqlSeconds(arguments));
}

BENCHMARK(BM_PsqlReadsAll)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Last)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

std::string lastLine()
{
    const double slower = std::max(fastest[0], fastest[1]);
    const bool measured = std::isfinite(slower) && std::isfinite(psqlFastest);
    char line[256];
    std::snprintf(line, sizeof line, "form dialog last 10M: s %.2f ratio %.2f peak MB %.0f", measured ? slower : 0.0,
                  measured ? slower / psqlFastest : 0.0, BenchSupport::peakMegabytes());
    return line;
}

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runOnShownControl(argc, argv, "formdialog_last_bench", session, dialog, lastLine);
}
