/*
 * Connects through ODBC and reads a query's result in blocks of text cells. A BoundTextRowsets
 * takes its statement from a BareOdbcConnection, which has to outlive it. Each next() has the
 * driver refill the same buffers, so a pointer from value() holds its text only until the
 * following fetch.
 */
#include "bareodbc.h"

#include "poolconnect.h"

#include <sqlext.h>

#include <stdexcept>

namespace BenchSupport {

BareOdbcConnection::BareOdbcConnection()
{
    const QByteArray bytes = poolConnectString().toUtf8();
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_);
    SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_);
    if (!SQL_SUCCEEDED(SQLDriverConnect(connection_, nullptr, (SQLCHAR*)bytes.constData(), SQL_NTS, nullptr, 0,
                                        nullptr, SQL_DRIVER_NOPROMPT))) {
        // The destructor does not run for an object whose constructor throws, so both handles are
        // freed here.
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        throw std::runtime_error("cannot connect to the benchmark cluster with the driver alone");
    }
}

BareOdbcConnection::~BareOdbcConnection()
{
    // A connected handle cannot be freed, and the environment goes last because the connection
    // belongs to it.
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

BoundTextRowsets::BoundTextRowsets(const BareOdbcConnection& bare, const QByteArray& query, int columns)
    : values_(rowsetRows * valueBytes * size_t(columns)), indicators_(rowsetRows * size_t(columns))
{
    SQLAllocHandle(SQL_HANDLE_STMT, bare.handle(), &statement_);
    SQLSetStmtAttr(statement_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowsetRows), 0);
    SQLSetStmtAttr(statement_, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0);
    if (!SQL_SUCCEEDED(SQLExecDirect(statement_, (SQLCHAR*)query.constData(), SQL_NTS))) {
        SQLFreeHandle(SQL_HANDLE_STMT, statement_);
        throw std::runtime_error("the driver alone could not run " + query.toStdString());
    }
    // ODBC numbers columns from 1, and the 1,000 cells of a column lie together: column index 2 is
    // bound as 3, from byte 1,024,000.
    for (int column = 0; column < columns; ++column)
        SQLBindCol(statement_, SQLUSMALLINT(column + 1), SQL_C_CHAR,
                   values_.data() + size_t(column) * rowsetRows * valueBytes, valueBytes,
                   indicators_.data() + size_t(column) * rowsetRows);
}

BoundTextRowsets::~BoundTextRowsets() { SQLFreeHandle(SQL_HANDLE_STMT, statement_); }

bool BoundTextRowsets::next()
{
    const SQLRETURN rc = SQLFetch(statement_);
    if (rc == SQL_NO_DATA)
        return false;
    if (!SQL_SUCCEEDED(rc))
        throw std::runtime_error("a fetch of the driver alone failed");
    return true;
}

const char* BoundTextRowsets::value(SQLULEN row, int column, SQLLEN& length) const
{
    // Same layout as the binding: row 5 of column index 2 is cell 2005, at byte 1,026,560.
    const size_t cell = size_t(column) * rowsetRows + row;
    length = indicators_[cell];
    return length == SQL_NULL_DATA ? nullptr : values_.data() + cell * valueBytes;
}

}  // namespace BenchSupport
