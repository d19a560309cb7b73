// How the result grid's Export Result to File compares with what a user would
// compare it to: psql's \copy of the same query into a file. A clipped view
// over 1,000,000 rows of five columns exports the whole result; then psql
// copies the same rows. Run through bench/run-export, which starts a private
// cluster and hands its parameters over in the environment.
//
// Each run times the export, then the copy, alternating; the fastest of 3 of
// each counts, by wall and by CPU time (this process's for the export, the
// psql child's for the copy). Then the export must hold the copy's rows in
// its own format. The peak resident memory is this process's until that
// comparison. Beside them runs the driver's floor: the same rows read through
// the driver alone in bound rowsets and written as plain lines, the least an
// export through this driver can cost. The last two lines printed are
//   export 1M driver floor: ratio <t_floor/t_psql> cpu ratio <c_floor/c_psql>
//   export 1M: ratio <t/t_psql> cpu ratio <c/c_psql> peak MB <peak resident memory>
#include "bareodbc.h"
#include "benchsession.h"

#include "controls/query/results/resultgrid.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "util/prompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sql.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>
#include <stdexcept>

namespace {

constexpr long tableRows = 1000000;
const QString query = QStringLiteral("select id, name, amount, day, part from export_bench_rows order by id");

// The grid with the menu command in reach.
class ExportGrid : public TessaryQCon::ResultGrid {
public:
    using ResultGrid::mnuResultToFile_Click;
};

BenchSupport::Session* session = nullptr;
std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
ExportGrid* grid = nullptr;
TessaryUtil::ScriptedPrompt* answers = nullptr;
QTemporaryDir* folder = nullptr;

struct Cost {
    double wall = std::numeric_limits<double>::infinity();
    double cpu = std::numeric_limits<double>::infinity();
};
Cost exportCost;
Cost copyCost;
Cost floorCost;
double peakMB = 0;  // before the comparison reads both files

// Filled once per cluster: five columns of the common kinds, every seventh
// row with NULLs.
void createTable()
{
    session->execute(QStringLiteral("create table if not exists export_bench_rows as select g as id, "
                                    "case when g % 7 = 0 then null else 'row ' || g end as name, "
                                    "case when g % 7 = 1 then null else (g * 1.25)::numeric(14,2) end as amount, "
                                    "date '2024-01-01' + (g % 1000) as day, (g % 100)::smallint as part "
                                    "from generate_series(1, %1) g")
                         .arg(tableRows));
}

void makeGrid()
{
    globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    grid = new ExportGrid;
    grid->setGlobalInfo(globalInfo);
    grid->resize(800, 400);
    grid->show();
    answers = new TessaryUtil::ScriptedPrompt;
    TessaryUtil::installPrompt(answers);
    folder = new QTemporaryDir;
    if (!folder->isValid())
        throw std::runtime_error("no folder for the export files");
}

void openClipped()
{
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(session->connection);
    result->setResultMode(TessaryDBL::brivaneVirtualMode);
    result->setRepresentationOfNullValue(globalInfo->userProfile()->repOfNullValue());
    if (!result->openResult(query, TessaryDBL::Internal))
        throw std::runtime_error("the benchmark query did not open");
    grid->setResult(result);
    grid->showResult();
}

double processCpu()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double childrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double wallClock()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long linesOf(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    long lines = 0;
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 20);
        lines += long(block.count('\n'));
    }
    return lines;
}

void expectRows(const char* what, const QString& fileName)
{
    const long lines = linesOf(fileName);
    if (lines != tableRows)
        throw std::runtime_error(std::string(what) + " wrote " + std::to_string(lines) + " rows, not " +
                                 std::to_string(tableRows));
}

// The copy's text as the export writes it: NULL as the grid's null text, a
// separator after every value and CR LF at the end of a line.
QByteArray asExported(const QByteArray& copied)
{
    const QByteArray null = globalInfo->userProfile()->repOfNullValue().toUtf8();
    QByteArray text;
    text.reserve(copied.size() + copied.size() / 4);
    for (const QByteArray& line : copied.split('\n')) {
        if (line.isEmpty())
            continue;
        for (const QByteArray& value : line.split('\t'))
            text += (value == "\\N" ? null : value) + '\t';
        text += "\r\n";
    }
    return text;
}

QByteArray contentOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Once, after the runs: the export and the copy hold the same rows.
void expectSameRows()
{
    const QByteArray exported = contentOf(folder->filePath(QStringLiteral("export.txt")));
    if (exported.isEmpty() || exported != asExported(contentOf(folder->filePath(QStringLiteral("copy.txt")))))
        throw std::runtime_error("the export differs from psql's copy");
}

void exportOnce()
{
    openClipped();
    const QString fileName = folder->filePath(QStringLiteral("export.txt"));
    answers->answerFile(fileName);
    const double wall = wallClock();
    const double cpu = processCpu();
    grid->mnuResultToFile_Click();
    exportCost.wall = std::min(exportCost.wall, wallClock() - wall);
    exportCost.cpu = std::min(exportCost.cpu, processCpu() - cpu);
    grid->setResult(nullptr);
    expectRows("the export", fileName);
}

void copyOnce()
{
    const QString fileName = folder->filePath(QStringLiteral("copy.txt"));
    QProcess psql;
    psql.setProgram(QStringLiteral("psql"));
    psql.setArguments({QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                       QStringLiteral("-c"), QStringLiteral("\\copy (%1) to '%2'").arg(query, fileName)});
    const double wall = wallClock();
    const double cpu = childrenCpu();
    psql.start();
    if (!psql.waitForFinished(-1) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
        throw std::runtime_error("psql failed: " + psql.readAllStandardError().toStdString());
    copyCost.wall = std::min(copyCost.wall, wallClock() - wall);
    copyCost.cpu = std::min(copyCost.cpu, childrenCpu() - cpu);
    expectRows("psql", fileName);
}

// The driver alone: rowsets of 1,000 rows bound as text, each row written
// as the export writes a plain one.
void driverFloorOnce(const BenchSupport::BareOdbcConnection& bare)
{
    constexpr int columns = 5;
    const QByteArray null = globalInfo->userProfile()->repOfNullValue().toUtf8();
    const QString fileName = folder->filePath(QStringLiteral("floor.txt"));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the driver floor's file");
    const double wall = wallClock();
    const double cpu = processCpu();
    BenchSupport::BoundTextRowsets rowsets(bare, query.toUtf8(), columns);
    QByteArray block;
    while (rowsets.next()) {
        for (SQLULEN row = 0; row < rowsets.rows(); ++row) {
            for (int column = 0; column < columns; ++column) {
                SQLLEN length = 0;
                if (const char* value = rowsets.value(row, column, length))
                    block.append(value, length);
                else
                    block += null;
                block += '\t';
            }
            block += "\r\n";
        }
        if (block.size() >= (1 << 16)) {
            file.write(block);
            block.resize(0);
        }
    }
    file.write(block);
    file.close();
    floorCost.wall = std::min(floorCost.wall, wallClock() - wall);
    floorCost.cpu = std::min(floorCost.cpu, processCpu() - cpu);
    expectRows("the driver floor", fileName);
}

void BM_ExportAgainstCopy(benchmark::State& state)
{
    createTable();
    const BenchSupport::BareOdbcConnection bare;
    for (auto _ : state) {
        exportOnce();
        driverFloorOnce(bare);
        copyOnce();
    }
    peakMB = BenchSupport::peakMegabytes();
    expectSameRows();
    if (!answers->unanswered().isEmpty())
        throw std::runtime_error("the export asked an unexpected question");
    state.counters["export s"] = exportCost.wall;
    state.counters["psql s"] = copyCost.wall;
    state.counters["export cpu s"] = exportCost.cpu;
    state.counters["psql cpu s"] = copyCost.cpu;
    state.counters["floor s"] = floorCost.wall;
    state.counters["floor cpu s"] = floorCost.cpu;
}

BENCHMARK(BM_ExportAgainstCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return BenchSupport::runBenchmarks(
        argc, argv, "export_bench",
        [](BenchSupport::Session& workbench) {
            session = &workbench;
            makeGrid();
        },
        [] {
            delete grid;
            TessaryUtil::installPrompt(nullptr);
            delete answers;
            delete folder;
            globalInfo.reset();
            session = nullptr;
        },
        [] {
            char line[240];
            std::snprintf(line, sizeof line,
                          "export 1M driver floor: ratio %.2f cpu ratio %.2f\n"
                          "export 1M: ratio %.2f cpu ratio %.2f peak MB %.0f",
                          floorCost.wall / copyCost.wall, floorCost.cpu / copyCost.cpu,
                          exportCost.wall / copyCost.wall, exportCost.cpu / copyCost.cpu, peakMB);
            return std::string(line);
        });
}
