#pragma once

// With auto commit on, the caller may still open a transaction block of its
// own (BEGIN). The server alone cannot tell it from the transaction the
// PostgreSQL driver keeps open for the cursors of unfinished results, which
// the driver ends after the next statement; so the driver layer follows the
// caller's statements.

#include <QString>

namespace OdbcDriver {

// Whether the caller's transaction block is open after `statement` ran
// successfully, given whether it was open before: BEGIN and START
// TRANSACTION open it; COMMIT, END, ROLLBACK, ABORT and PREPARE TRANSACTION
// end it (ROLLBACK TO a savepoint and ... AND CHAIN keep it); any other
// statement leaves it as it was.
bool transactionBlockAfter(bool open, const QString& statement);

}  // namespace OdbcDriver
