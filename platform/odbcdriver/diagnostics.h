#pragma once

// Diagnostic records as the workbench reads them: the PostgreSQL driver's
// records rewritten into "[Tessary][VEXNOR32 DLL][PostgreSQL] short
// text;<native> POS(<n>) long text" with a native error mapped from the state.

#include <sql.h>

#include <QList>
#include <QString>

namespace OdbcDriver {

struct DiagRecord {
    QString state;      // five characters
    SQLINTEGER native = 0;
    QString message;    // in the workbench's form
};

using DiagRecords = QList<DiagRecord>;

// A record in the workbench's form from a state, a short text and an optional
// long text (the short text is used again when the long text is empty).
DiagRecord makeRecord(const QString& state, const QString& shortText, const QString& longText = {},
                      int position = 0);
// Rewrites one record of the PostgreSQL driver (or the driver manager).
DiagRecord rewriteRecord(const QString& state, const QString& driverMessage);
// Reads and rewrites every record of a driver manager handle.
DiagRecords readRecords(SQLSMALLINT handleType, SQLHANDLE handle);

}  // namespace OdbcDriver
