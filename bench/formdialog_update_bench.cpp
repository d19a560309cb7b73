// How long a Form Dialog takes to update one field of row 70 and to show the
// table again after it, and whether that depends on the size of the table: on
// 10,000,000 rows it must take about as long as on 100 and hold no more than
// its blocks. Run through bench/run-formdialog-update, which starts a private
// cluster and hands its parameters over in the environment.
//
// Each run opens the table in a shown dialog with rows editable, moves to row
// 70 (past the first block) and types into the second field; Update, with the
// refresh that follows it, is timed. The fastest of 5 runs counts. The last
// line printed is
//   form dialog update: scale ratio <t(10M)/t(100)> peak MB <n>
#include "benchcontrol.h"

#include "controls/query/formdialog/qbe.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeparts.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>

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
constexpr Table tables[] = {{"formdialog_update_small", 100}, {"formdialog_update_large", 10000000}};
constexpr int updatedRow = 70;

BenchSupport::Session* session = nullptr;
std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
TessaryQCon::QBE* dialog = nullptr;
double fastest[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};

std::shared_ptr<TessaryMan::TableObject> catalogObject(const Table& table)
{
    return BenchSupport::catalogTable(*session, QLatin1String(table.name));
}

QAction* command(const char* name)
{
    return dialog->menu()->findChild<QAction*>(QLatin1String(name));
}

void BM_Update(benchmark::State& state)
{
    const auto index = size_t(state.range(0));
    const Table& table = tables[index];
    BenchSupport::createNumberedRows(*session, QLatin1String(table.name), table.rows);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        dialog->setDBOTable(catalogObject(table));
        for (int row = 1; row < updatedRow; ++row)
            command("mnuNavigateNext")->trigger();
        if (dialog->state().currentRow != updatedRow || !dialog->state().editable)
            throw std::runtime_error("the dialog is not on an editable row " + std::to_string(updatedRow));
        QLineEdit* name = dialog->maskRows().at(2).txtColumn;
        const QString typed = QStringLiteral("updated %1").arg(++run);
        name->setText(typed);
        emit name->textEdited(typed);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        command("mnuUpdateRow")->trigger();
        fastest[index] =
            std::min(fastest[index], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (dialog->state().currentRowDirty || dialog->state().currentRow != updatedRow)
            throw std::runtime_error("the update was not written");
    }
    state.counters["rows"] = double(table.rows);
}

BENCHMARK(BM_Update)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runScaleBenchmarks(
        argc, argv, "formdialog_update_bench", "form dialog update", fastest,
        [](BenchSupport::Session& workbench) {
            session = &workbench;
            globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
            globalInfo->userProfile()->setQbeReadOnly(false);
            dialog = BenchSupport::showControl<TessaryQCon::QBE>(workbench, globalInfo);
        },
        [] {
            delete dialog;
            globalInfo.reset();
            session = nullptr;
        });
}
