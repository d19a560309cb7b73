/*
 * Gives benchmarks a connected session, test tables, time and memory figures, and the frame that
 * runs them. runBenchmarks() prepares Qt, opens a Session from the PG* variables and calls setUp,
 * the registered benchmarks and tearDown in that order. The session then closes, and only after
 * that is the last line built from the times left behind. An exception on the way, such as a
 * failed connection or statement, skips that line and gives exit code 1.
 */
#include "benchsession.h"
#include "failfast.h"

#include "dblayer/functions.h"

#include <QApplication>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace BenchSupport {

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string("missing environment variable ") + name);
    return value;
}

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM: 204800 kB" loses its six-character label and its unit, and 204800 /
    // 1024 gives 200. The result is -1 when the file cannot be opened or has no such line.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        throw std::runtime_error("cannot reset the peak resident memory");
}

Session::Session()
{
    manager.setPoolingMode(TessaryDBL::WA_DBC_EXCL_AUTOCOMMIT_OFF);
    manager.setDriver(QStringLiteral("TESSARYODBC"));
    manager.setDbServer(QString::fromStdString(env("PGHOST") + ":" + env("PGPORT")));
    manager.setDataBase(QString::fromStdString(env("PGDATABASE")));
    manager.setUid(QString::fromStdString(env("PGUSER")));
    manager.setPwd(QString::fromStdString(env("PGPASSWORD")));
    manager.setProtWindow(&protocol);
    manager.setStatusVerbose(false);
    if (!manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, connection))
        throw std::runtime_error("cannot connect to the benchmark cluster");
}

Session::~Session()
{
    // The session drops its own reference before the manager disconnects; tearDown has already run
    // by then, so controls that share the connection can be deleted there.
    connection.reset();
    manager.disconnect();
}

void Session::execute(const QString& statement)
{
    TessaryDBL::Functions functions;
    functions.setConnection(connection);
    functions.setAsyncExecution(false);
    if (!functions.fullExecDirectStmt(statement, TessaryDBL::Internal))
        throw std::runtime_error("failed: " + statement.toStdString());
}

double psqlSeconds(const QStringList& arguments)
{
    QProcess psql;
    psql.setProgram(QStringLiteral("psql"));
    // Without ON_ERROR_STOP, psql would carry on after a failed statement in a script and could
    // still exit with 0, which the check below would take for success.
    psql.setArguments(QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                                  QStringLiteral("ON_ERROR_STOP=1")}
                      + arguments);
    const auto start = std::chrono::steady_clock::now();
    psql.start();
    if (!psql.waitForFinished(-1) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
        throw std::runtime_error("psql failed: " + psql.readAllStandardError().toStdString());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void createNumberedRows(Session& session, const QString& table, long rows)
{
    // Row 1001 is 'row 1001' with amount 1251.25 and day 2024-01-02, since the days repeat every
    // 1,000 rows. An existing table is kept even if it holds a different number of rows.
    session.execute(QStringLiteral("create table if not exists %1 as select g as id, 'row ' || g as name, "
                                   "(g * 1.25)::numeric(14,2) as amount, date '2024-01-01' + (g % 1000) as day "
                                   "from generate_series(1, %2) g")
                        .arg(table)
                        .arg(rows));
}

int runBenchmarks(int argc, char** argv, const char* program, const std::function<void(Session&)>& setUp,
                  const std::function<void()>& tearDown, const std::function<std::string()>& lastLine)
{
    // Qt reads these variables when the application object starts up, so they have to be set
    // before it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    failOnAnyQuestion(program);
    benchmark::Initialize(&argc, argv);
    try {
        Session workbench;
        setUp(workbench);
        benchmark::RunSpecifiedBenchmarks();
        tearDown();
        benchmark::Shutdown();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program, error.what());
        return 1;
    }
    // The session is closed by now, so lastLine can use only what was saved outside it.
    std::printf("%s\n", lastLine().c_str());
    return 0;
}

int runScaleBenchmarks(int argc, char** argv, const char* program, const char* label, const double (&fastest)[2],
                       const std::function<void(Session&)>& setUp, const std::function<void()>& tearDown)
{
    // The lambda reads the times and the peak when it is called, after the benchmarks; a string
    // built here would hold the figures from before the run.
    return runBenchmarks(argc, argv, program, setUp, tearDown,
                         [&] { return scaleLine(label, fastest, peakMegabytes()); });
}

std::string scaleLine(const char* label, const double (&fastest)[2], double peakMB)
{
    // An infinite time marks a benchmark that did not run and makes the ratio 0; times of 0.02 and
    // 0.5 give 25.00.
    const bool measured = std::isfinite(fastest[0]) && std::isfinite(fastest[1]);
    char line[256];
    std::snprintf(line, sizeof line, "%s: scale ratio %.2f peak MB %.0f", label,
                  measured ? fastest[1] / fastest[0] : 0.0, peakMB);
    return line;
}

std::string timedScaleLine(const char* label, const double (&fastest)[2], double peakMB)
{
    // The times are in seconds, so a large time of 0.5 prints as ms 500.
    const bool measured = std::isfinite(fastest[0]) && std::isfinite(fastest[1]);
    char line[256];
    std::snprintf(line, sizeof line, "%s: ms %.0f scale ratio %.2f peak MB %.0f", label,
                  measured ? fastest[1] * 1000 : 0.0, measured ? fastest[1] / fastest[0] : 0.0, peakMB);
    return line;
}

}  // namespace BenchSupport
