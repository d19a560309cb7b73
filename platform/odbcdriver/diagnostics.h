#pragma once

// Diagnostic records as the workbench reads them: the PostgreSQL driver's
// records rewritten into the workbench's message form (see messageform.h)
// with a native error mapped from the state. The server's text is kept as
// it wrote it.

#include <sql.h>

#include <QList>
#include <QString>

namespace OdbcDriver {

struct DiagRecord {
    QString state;      // five characters
    SQLINTEGER native = 0;
    QString text;       // the short text
    QString details;    // the long text, beginning with the short text
    int position = 0;   // of the error in the statement, from 1; 0 when unknown

    // In the workbench's form.
    QString message() const;
};

using DiagRecords = QList<DiagRecord>;

// A record from a state, a short text and an optional long text that begins
// with the short text (the short text is used again when it is empty).
DiagRecord makeRecord(const QString& state, const QString& shortText, const QString& longText = {},
                      int position = 0);
// Rewrites one record of the PostgreSQL driver (or the driver manager).
DiagRecord rewriteRecord(const QString& state, const QString& driverMessage);
// Reads and rewrites every record of a driver manager handle.
DiagRecords readRecords(SQLSMALLINT handleType, SQLHANDLE handle);

}  // namespace OdbcDriver
