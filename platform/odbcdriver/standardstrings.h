#pragma once

// Every connection runs with standard_conforming_strings on: doubling the
// quote is the only escaping of the literals the workbench and the driver
// layer build. With the setting off a backslash escapes a quote, and a name
// such as  x\', true); DROP TABLE t; --  breaks out of its literal.
//
// So a statement that would change the setting is refused before it runs
// (SET, RESET, set_config(...), also inside a DO block or a function body),
// and since a statement can still reach it in ways no reading of its text
// finds (dynamic SQL in a DO block, a function), the setting is read again
// before the driver layer runs a statement it built or rewrote after the
// caller's statements, and set on again when it was found off.

#include "platform/odbcdriver/diagnostics.h"
#include "platform/odbcdriver/internalquery.h"

#include <sql.h>

#include <QString>

namespace OdbcDriver {

// The refusal of a statement that may change standard_conforming_strings;
// empty when it only reads it (SHOW, current_setting), turns it on, or does
// not name it.
QString standardStringsRefusal(const QString& statement);

// Reads the setting (one SHOW) and sets it on when it is off. False with
// records when it cannot be made on, or with the failed read's own records
// (a lost connection is reported as such).
bool ensureStandardStrings(SQLHDBC connection, DiagRecords* errors, InternalHandleSlot* slot = nullptr);

}  // namespace OdbcDriver
