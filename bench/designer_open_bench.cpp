// How long the designers take to read one table's columns from the catalog,
// and whether that depends on the size of the catalog: a Form Dialog opening
// to its first row, a Visual Query box dropped, the foreign key pop-up's
// indexed columns and the index definition's column list, each on table
// TESSARY_BENCH_TABLE of schema TESSARY_BENCH_OWNER. Run through
// bench/run-designer-open, which runs it on a database of 100 tables (with
// TESSARY_BENCH_FIGURES, where the fastest times go) and again after adding
// 100,000 tables (with TESSARY_BENCH_SMALL_FIGURES, the times to compare with).
// The fastest of 5 runs counts. The last line printed is
//   designer open: worst ratio <largest t(100,000)/t(100)> worst ms <largest t(100,000)>
// or, on the small database, "designer open small: ms <t> <t> <t> <t>".
#include "benchcontrol.h"

#include "controls/common/qtable.h"
#include "controls/design/objects/indexdefinition.h"
#include "controls/design/table/refintegritydefinition.h"
#include "controls/query/formdialog/qbe.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/visualquery/visualquery.h"
#include "platform/flexgrid/flexgrid.h"

#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

BenchSupport::Session* session = nullptr;
std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;

enum Designer { FormDialog, VisualQueryBox, ForeignKeyPopup, IndexColumns, designers };
const char* const designerNames[designers] = {"form dialog", "visual query box", "foreign key pop-up",
                                              "index columns"};
std::array<double, designers> fastest = {std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::infinity()};

QString owner()
{
    return QString::fromStdString(BenchSupport::env("TESSARY_BENCH_OWNER"));
}

QString table()
{
    return QString::fromStdString(BenchSupport::env("TESSARY_BENCH_TABLE"));
}

std::shared_ptr<TessaryMan::TableObject> catalogObject()
{
    auto object = std::make_shared<TessaryMan::TableObject>();
    object->setFormat(TessaryMan::DBOTable);
    object->setObjectName(u'"' + owner() + u'"' + QChar(4) + u'"' + table() + u'"' + QChar(4)
                          + QString::number(TessaryMan::cmTable));
    return object;
}

// Times `open` 5 times after `reset`; `check` throws when it did not read the table.
template <class Reset, class Open, class Check>
void measure(benchmark::State& state, Designer designer, Reset reset, Open open, Check check)
{
    for (auto _ : state) {
        reset();
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        open();
        QCoreApplication::processEvents();
        fastest[designer] = std::min(fastest[designer],
                                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        check();
    }
}

void BM_FormDialogOpen(benchmark::State& state)
{
    BenchSupport::Session own;
    auto* dialog = BenchSupport::showControl<TessaryQCon::QBE>(own, globalInfo);
    auto& grid = *dialog->findChild<PlatformFlexGrid::FlexGrid*>(QStringLiteral("grdResult"));
    measure(
        state, FormDialog, [] {}, [&] { dialog->setDBOTable(catalogObject()); },
        [&] {
            if (dialog->qbeObject().tableName() != table() || grid.Rows() < 2)
                throw std::runtime_error("the form dialog shows no row");
        });
    delete dialog;
}

void BM_VisualQueryBox(benchmark::State& state)
{
    BenchSupport::Session own;
    auto* control = BenchSupport::showControl<TessaryQCon::VisualQuery>(own, globalInfo);
    measure(
        state, VisualQueryBox, [&] { control->mnuTablesClear_Click(); },
        [&] { control->setDBOTable(catalogObject()); },
        [&] {
            const QPointer<TessaryCCon::QTable> box = control->lstTable(1);
            if (!box || box->columns()->count() < 3)
                throw std::runtime_error("the box is not filled");
        });
    delete control;
}

void BM_ForeignKeyPopupColumns(benchmark::State& state)
{
    TessaryCDCon::RefIntegrityDefinitionControl control;
    control.setGlobalInfo(globalInfo);
    control.setConnection(session->connection);
    measure(
        state, ForeignKeyPopup, [] {}, [&] { control.loadIndexedColumns(owner(), table()); },
        [&] {
            auto* list = control.findChild<QListWidget*>(QStringLiteral("lstIndexedColumns"));
            if (!list || list->count() != 1)
                throw std::runtime_error("the pop-up lists no indexed column");
        });
}

void BM_IndexDefinitionColumns(benchmark::State& state)
{
    TessaryCDCon::IndexDefinition control;
    control.setConnection(session->connection);
    measure(
        state, IndexColumns, [] {}, [&] { control.loadColumnDefinitionEx(owner(), table()); },
        [&] {
            if (control.tableName() != table())
                throw std::runtime_error("the index definition took no columns");
        });
}

// The document windows come last, each on a connection of its own: what
// one leaves open on a connection would make the next find it busy.
BENCHMARK(BM_ForeignKeyPopupColumns)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_IndexDefinitionColumns)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_VisualQueryBox)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FormDialogOpen)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// On the small database: the times in ms, written for the large run.
std::string smallLine()
{
    QFile out(QString::fromStdString(BenchSupport::env("TESSARY_BENCH_FIGURES")));
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the figures");
    QTextStream figures(&out);
    for (const double seconds : fastest)
        figures << seconds * 1000 << ' ';
    char line[256];
    std::snprintf(line, sizeof line, "designer open small: ms %.1f %.1f %.1f %.1f", fastest[0] * 1000,
                  fastest[1] * 1000, fastest[2] * 1000, fastest[3] * 1000);
    return line;
}

std::string largeLine(const QString& smallFigures)
{
    QFile in(smallFigures);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the small database's figures");
    QTextStream figures(&in);
    double worstRatio = 0;
    double worstMs = 0;
    for (int designer = 0; designer < designers; ++designer) {
        double smallMs = 0;
        figures >> smallMs;
        const double ms = fastest[size_t(designer)] * 1000;
        std::printf("%s: ms %.1f on 100 tables %.1f\n", designerNames[designer], ms, smallMs);
        worstRatio = std::max(worstRatio, smallMs > 0 ? ms / smallMs : 0.0);
        worstMs = std::max(worstMs, ms);
    }
    char line[256];
    std::snprintf(line, sizeof line, "designer open: worst ratio %.2f worst ms %.1f", worstRatio, worstMs);
    return line;
}

std::string lastLine()
{
    const QString smallFigures = qEnvironmentVariable("TESSARY_BENCH_SMALL_FIGURES");
    return smallFigures.isEmpty() ? smallLine() : largeLine(smallFigures);
}

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(
        argc, argv, "designer_open_bench",
        [](BenchSupport::Session& workbench) {
            session = &workbench;
            globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
        },
        [] {
            globalInfo.reset();
            session = nullptr;
        },
        lastLine);
}
