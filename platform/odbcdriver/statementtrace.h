#pragma once

// The statement trace behind OdbcDriver::startTrace: one line per statement
// the workbench executes or prepares, passwords masked.

#include <sql.h>

#include <QString>
#include <QStringView>

namespace OdbcDriver {

// Appends "<time> <connection> <call> rc=<rc> <statement>" while a trace is on.
void traceStatement(SQLHDBC connection, QStringView call, const QString& statement, SQLRETURN rc);

}  // namespace OdbcDriver
