#pragma once

#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "platform/sqleditor/tessarydsqlinput.h"

#include <memory>
#include <string>

// What the benchmarks share: the cluster that bench/run-* started, reached
// through the environment (PGHOST, PGPORT, PGUSER, PGPASSWORD, PGDATABASE).
namespace BenchSupport {

// The value of an environment variable; throws when it is missing.
std::string env(const char* name);

// The peak resident memory of this process so far.
double peakMegabytes();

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

}  // namespace BenchSupport
