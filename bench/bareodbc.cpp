#include "bareodbc.h"

#include "benchsession.h"

#include "platform/gantrix/connectstringbuilder.h"

#include <sqlext.h>

#include <stdexcept>

namespace BenchSupport {

namespace {

QString fromEnv(const char* name)
{
    return QString::fromStdString(env(name));
}

}  // namespace

BareOdbcConnection::BareOdbcConnection()
{
    Gantrix::LoginValues login;
    login.driver = QStringLiteral("TESSARYODBC");
    login.server = {fromEnv("PGHOST"), fromEnv("PGPORT")};
    login.database = fromEnv("PGDATABASE");
    login.user = fromEnv("PGUSER");
    login.password = fromEnv("PGPASSWORD");
    QString error;
    const auto text = Gantrix::buildConnectString(login, &error);
    if (!text)
        throw std::runtime_error("no connect string for the benchmark cluster: " + error.toStdString());
    const QByteArray bytes = text->toUtf8();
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
