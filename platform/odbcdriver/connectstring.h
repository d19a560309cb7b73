#pragma once

#include <QMap>
#include <QString>

namespace OdbcDriver {

// Keywords of an ODBC connect string, upper-cased, with their values. A value
// in braces may hold ";" and doubles a closing brace.
QMap<QString, QString> parseConnectString(const QString& connectString);

// Keywords of a libpq conninfo text (psqlODBC's pqopt): key=value pairs split
// by blanks, a value in single quotes escapes ' and \ with a backslash.
QMap<QString, QString> parseConninfo(const QString& conninfo);

// A libpq conninfo text of `values` (each value single-quoted).
QString conninfoText(const QMap<QString, QString>& values);

// Login facts of a connect string, from pqopt first, then from the ODBC
// keywords.
struct ConnectFacts {
    QString user;
    QString database;
    QString host;
    QString port;
    // "host" or "host:port".
    QString serverNode() const { return port.isEmpty() ? host : host + u':' + port; }
};
ConnectFacts connectFacts(const QString& connectString);

}  // namespace OdbcDriver
