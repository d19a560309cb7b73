#pragma once

#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "platform/sqleditor/tessarydsqlinput.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <string>

// What the benchmarks share: the cluster that bench/run-* started, reached
// through the environment (PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE).
namespace BenchSupport {

// The value of an environment variable; throws when it is missing.
std::string env(const char* name);

// The peak resident memory of this process so far.
double peakMegabytes();
// Starts the peak over from the memory resident now; throws when the kernel
// refuses.
void resetPeak();

// The workbench's session on the benchmark database: one connection,
// auto commit on.
struct Session {
    TessaryDBL::Connections manager;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> connection;

    Session();
    ~Session();

    // Runs a statement that returns no rows; throws when it fails.
    void execute(const QString& statement);
};

// Runs psql on the benchmark cluster with `arguments` after its usual ones
// (no start file, quiet, stop on the first error) and returns its wall time
// in seconds; throws when it fails.
double psqlSeconds(const QStringList& arguments);

// Creates `table` with `rows` numbered rows (id, name, amount, day) unless it
// exists: tables are filled once per cluster. Filled from a set-returning
// function instead, a SELECT would make the server produce every row before
// the first.
void createNumberedRows(Session& session, const QString& table, long rows);

// Runs the registered benchmarks offscreen at 96 dpi on one Session: `setUp`
// gets the session first, `tearDown` runs before it closes; then prints
// `lastLine()`. Returns the program's exit code; a failure is told under the
// program's name, and any question asked ends the program (failOnAnyQuestion).
int runBenchmarks(int argc, char** argv, const char* program, const std::function<void(Session&)>& setUp,
                  const std::function<void()>& tearDown, const std::function<std::string()>& lastLine);

// "<label>: scale ratio <large / small> peak MB <peakMB>" from the fastest
// times the benchmarks left in `fastest` (small, large); ratio 0 when one did
// not run.
std::string scaleLine(const char* label, const double (&fastest)[2], double peakMB);

// "<label>: ms <large in ms> scale ratio <large / small> peak MB <peakMB>",
// as scaleLine.
std::string timedScaleLine(const char* label, const double (&fastest)[2], double peakMB);

// runBenchmarks with scaleLine(label, fastest, peak memory) as the last line.
int runScaleBenchmarks(int argc, char** argv, const char* program, const char* label, const double (&fastest)[2],
                       const std::function<void(Session&)>& setUp, const std::function<void()>& tearDown);

}  // namespace BenchSupport
