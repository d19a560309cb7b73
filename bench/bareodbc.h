#pragma once

#include <sql.h>

// A connection of the driver alone, without the workbench's layers, to the
// cluster that bench/run-* started (PGHOST, PGPORT, PGDATABASE, PGUSER,
// PGPASSWORD), made with the connect string the pool builds for the
// workbench's own connections: a floor to measure the workbench against.
namespace BenchSupport {

class BareOdbcConnection {
public:
    // Throws std::runtime_error when it cannot connect.
    BareOdbcConnection();
    ~BareOdbcConnection();
    BareOdbcConnection(const BareOdbcConnection&) = delete;
    BareOdbcConnection& operator=(const BareOdbcConnection&) = delete;

    SQLHDBC handle() const { return connection_; }

private:
    SQLHENV environment_ = SQL_NULL_HENV;
    SQLHDBC connection_ = SQL_NULL_HDBC;
};

}  // namespace BenchSupport
