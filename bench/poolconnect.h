#pragma once

#include <QString>

namespace BenchSupport {

// The connect string the pool builds for the workbench's own connections, to
// the cluster that bench/run-* started (PGHOST, PGPORT, PGDATABASE, PGUSER,
// PGPASSWORD): its driver options and server settings decide what the
// driver's work costs. Throws std::runtime_error when a value is missing or
// refused.
QString poolConnectString();

}  // namespace BenchSupport
