#pragma once

#include <sql.h>

#include <QString>

#include <vector>

class QWidget;

namespace TessaryDBL {

class Connection;

// Writes an entry into the connection's protocol window: an error entry for
// a non-zero return code, an execute entry for 0 when the connection is
// verbose. Nothing is written while the connection's statement is empty.
void displaySQLOrError(Connection& connection, int returnCode, QWidget* callingWindow, const QString& executionTime);

// Releases a statement handle (when not null) and clears the variable.
void commonFreeStmt(SQLHSTMT& hStmt);

// A statement text as the wide ODBC functions take it: UTF-16 and one NUL.
std::vector<SQLWCHAR> toWide(const QString& text);

// A driver message without its prefix: the part after the driver marker and
// the first "]" that follows it.
QString errorTextWithoutPrefix(const QString& text);

// A server message as it may be shown: every password value written in
// `statement` (the text after PASSWORD that the statement's own masking
// hides) is replaced by "*****" wherever the message quotes it.
QString maskPasswordValues(const QString& message, const QString& statement);

// Where the error token of a statement ends: the position (from 1) of the
// first blank or carriage return at or after the error position `lastPos`
// (the first character for "0"), or the length plus 1. 0 when there is no
// token to mark (no error, no position or no statement).
int errorTokenEnd(bool lastIsError, const QString& lastPos, const QString& statement);

// Readers of the driver's connect string (";UID=u;PWD=p;SERVERDB=d;SERVERNODE=n;"):
// each replaces its field only when its key and end marker are found.
void getUID(const QString& connectString, QString& uid);
void getServerDB(const QString& connectString, QString& dataBase);
void getServerNode(const QString& connectString, QString& dbServer);

}  // namespace TessaryDBL
