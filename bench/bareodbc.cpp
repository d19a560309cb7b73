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
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        throw std::runtime_error("cannot connect to the benchmark cluster with the driver alone");
    }
}

BareOdbcConnection::~BareOdbcConnection()
{
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

}  // namespace BenchSupport
