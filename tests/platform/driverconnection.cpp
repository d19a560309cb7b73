/*
 * Opens an ODBC connection to the test database through the driver layer and runs statements on
 * it. A test connects once per object, then asks for statements; the object owns every handle, so
 * a connect that fails halfway still leaves its handles to the destructor.
 */
#include "driverconnection.h"

#include "platform/odbcdriver/internalquery.h"
#include "support/testdb.h"

namespace DriverTest {

namespace D = OdbcDriver;

DriverConnection::~DriverConnection()
{
    // Handles go in the reverse order of their making, statements before the connection and that
    // before the environment, since ODBC refuses to free a parent with children.
    for (SQLHSTMT statement : statements_) D::SQLFreeHandle(SQL_HANDLE_STMT, statement);
    if (dbc_) {
        D::SQLDisconnect(dbc_);
        D::SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    }
    if (env_) D::SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

bool DriverConnection::connect(const QString& options)
{
    return connectWith(TessaryTest::testDatabase().odbcConnectString() + options);
}

bool DriverConnection::connectWith(const QString& connectString)
{
    if (!SQL_SUCCEEDED(D::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) return false;
    D::SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    if (!SQL_SUCCEEDED(D::SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) return false;
    // The ODBC call takes a non-const pointer, hence a local copy, and a length in UTF-16 units.
    std::u16string text = D::toWide(connectString);
    return SQL_SUCCEEDED(D::SQLDriverConnectW(dbc_, nullptr, reinterpret_cast<SQLWCHAR*>(text.data()),
                                              static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr,
                                              SQL_DRIVER_NOPROMPT));
}

SQLHSTMT DriverConnection::statement()
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(D::SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &statement))) return SQL_NULL_HSTMT;
    statements_.append(statement);
    return statement;
}

SQLRETURN execDirect(SQLHSTMT statement, const QString& text)
{
    std::u16string wide = D::toWide(text);
    return D::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), static_cast<SQLINTEGER>(wide.size()));
}

}  // namespace DriverTest
