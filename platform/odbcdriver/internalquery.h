#pragma once

// Statements the driver layer runs on a connection for itself, on statement
// handles of its own, straight through the driver manager.

#include "platform/odbcdriver/diagnostics.h"

#include <sql.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace OdbcDriver {

struct QueryRows {
    QStringList columnNames;
    QList<SQLSMALLINT> columnTypes;  // ODBC SQL types
    QList<QList<std::optional<QString>>> rows;  // nullopt = NULL
};

// Runs `text`; on failure returns false with the statement's records.
bool runInternal(SQLHDBC connection, const QString& text, DiagRecords* errors = nullptr);
// Runs `text` and reads every row as text.
std::optional<QueryRows> queryInternal(SQLHDBC connection, const QString& text, DiagRecords* errors = nullptr);
// The first column of the first row; nullopt for no row, NULL or an error.
std::optional<QString> lookupInternal(SQLHDBC connection, const QString& text);

// A SELECT that yields `rows` again, each column cast back to the type it
// came with (text where the ODBC type names none).
QString servingQuery(const QueryRows& rows);

// Texts to and from the wide ODBC buffers.
QString fromWide(const SQLWCHAR* text, qsizetype length);  // length < 0: NUL-terminated
std::u16string toWide(const QString& text);

}  // namespace OdbcDriver
