#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <sql.h>

#include <variant>
#include <vector>

namespace PlatformVaultline {

// How a database call failed, as far as the file system cares.
struct DbFailure {
    enum class Kind { Statement, Timeout, ConnectionLost };
    Kind kind = Kind::Statement;
    QString sqlState;
    QString text;
};

// A statement parameter: text, a 64-bit integer or bytes.
using DbParameter = std::variant<QString, qint64, QByteArray>;

// One row: text columns as QString, binary columns as QByteArray, NULL as an invalid QVariant.
using DbRow = std::vector<QVariant>;

// One ODBC connection through unixODBC, in auto-commit mode: every statement
// is its own transaction.
class OdbcSession {
public:
    OdbcSession();
    ~OdbcSession();
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    bool connect(const QString& connectString, DbFailure& failure);
    void disconnect();
    bool isConnected() const { return connected_; }

    // Runs `sql` with `parameters` bound in order and reads every row of its result.
    bool run(const QString& sql, const std::vector<DbParameter>& parameters, std::vector<DbRow>& rows,
             DbFailure& failure);

private:
    DbFailure diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) const;

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
};

}  // namespace PlatformVaultline
