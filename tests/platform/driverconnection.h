#pragma once

// One connection to the test database through the driver layer, for tests
// of the layer itself.

#include "platform/odbcdriver/odbcdriver.h"

#include <QList>
#include <QString>

namespace DriverTest {

// The connection options of the workbench's pool.
inline const QString PoolOptions = QStringLiteral(
    ";UseDeclareFetch=1;Fetch=1000;BoolsAsChar=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;UpdatableCursors=1;"
    "TextAsLongVarchar=1");

class DriverConnection {
public:
    DriverConnection() = default;
    ~DriverConnection();
    DriverConnection(const DriverConnection&) = delete;
    DriverConnection& operator=(const DriverConnection&) = delete;

    // Connects with the test login and `options` added to the connect string.
    bool connect(const QString& options = {});
    // Connects with a connect string of the caller's.
    bool connectWith(const QString& connectString);
    // A new statement handle, freed with the connection.
    SQLHSTMT statement();
    SQLHDBC handle() const { return dbc_; }

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    QList<SQLHSTMT> statements_;
};

// Runs `text` directly on `statement`.
SQLRETURN execDirect(SQLHSTMT statement, const QString& text);

}  // namespace DriverTest
