#pragma once

#include "shell/catalogpane.h"

#include <QString>

#include <cstdint>

// The openers of Result windows. Each answers false only after an
// unexpected error (reported with the source "Tessary.Common"); a failing
// statement is reported by the statement runner. None checks the window
// limit.
namespace Moravel {

// A new Result window for `results`, captioned with at most 60 characters
// of `caption`; the execution time shows when both times are given. No
// results open nothing.
bool showResults(const ResultList& results, const QString& caption, std::int32_t resultMode,
                 const QString& startTime, const QString& endTime);
// Runs `statement` as one statement on the session connection and shows
// what it returns; the connection's text and "No Result." when it returned
// no rows.
bool executeStatement(const QString& statement);
// Whether an open result found a row. Read through a cursor, a result often
// does not know its row count when opened: a first fetch tells, and a result
// with rows is opened afresh so that its grid starts at its first row; one
// without rows is closed.
bool foundRows(TessaryDBL::Result& result);
// The rows of a table, view or synonym, its names quoted as identifiers.
bool showContent(const QString& owner, const QString& name);
bool showUser(const QString& owner, const QString& userName);
bool showUserGroup(const QString& owner, const QString& groupName);
// The property is not used.
bool showSchema(const QString& owner, const QString& schemaName, const QString& property);

}  // namespace Moravel
