#pragma once

#include <QByteArray>

#include <sql.h>

#include <vector>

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

// A query read through the driver alone in rowsets of 1,000 rows, every
// column bound as text of up to 512 bytes: the least a read of every value
// through this driver can cost. Throws std::runtime_error when the query or
// a fetch fails.
class BoundTextRowsets {
public:
    BoundTextRowsets(const BareOdbcConnection& bare, const QByteArray& query, int columns);
    ~BoundTextRowsets();
    BoundTextRowsets(const BoundTextRowsets&) = delete;
    BoundTextRowsets& operator=(const BoundTextRowsets&) = delete;

    // Fetches the next rowset; false after the last.
    bool next();
    SQLULEN rows() const { return fetched_; }
    // The value of a row of the rowset and its length; nullptr for NULL.
    const char* value(SQLULEN row, int column, SQLLEN& length) const;

private:
    static constexpr SQLULEN rowsetRows = 1000;
    static constexpr SQLLEN valueBytes = 512;
    SQLHSTMT statement_ = SQL_NULL_HSTMT;
    std::vector<char> values_;
    std::vector<SQLLEN> indicators_;
    SQLULEN fetched_ = 0;
};

}  // namespace BenchSupport
