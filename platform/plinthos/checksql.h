#pragma once

// What a check constraint becomes in PostgreSQL. A condition with the column
// or function term c, the predicate and the expression e renders as:
//
//   = <> < > <= >=   c op e            NOT (c op e)
//     "ANY (l)"      c op ANY (ARRAY[l])   and ALL likewise
//     "DEFAULT"      c op (the column's default); incomplete without one
//   NULL TRUE FALSE  c IS [NOT] NULL
//   BETWEEN "a AND b"            c [NOT] BETWEEN a AND b
//   IN "l"                       c [NOT] IN (l)
//   LIKE "p" / "p ESCAPE x"      c [NOT] LIKE p [ESCAPE x]
//   LIKE "p (SOUNDS)"            [NOT] (soundex(c) = soundex(p))
//
// The separators " AND ", " ESCAPE " and " (SOUNDS)" count only with their
// blanks and outside quoted literals and names. Conditions are joined in
// order by their AND or OR (any other joint reads as AND):
// [CONSTRAINT "N"] CHECK ((c1) AND (c2) OR (c3)). A column term is quoted
// unless it is a function term; function terms and expressions are the
// user's SQL, kept on one line (line breaks become blanks); one that does not
// lex or holds a ";" outside its literals and names is incomplete, so that
// no condition ends the statement and starts another.
#include "platform/plinthos/model.h"

#include <QString>

#include <optional>
#include <vector>

namespace Plinthos {

// The cells of a condition row that findIncompleteDefs names.
enum ConditionCell : int { cellConditionColumn = 1, cellPredicate = 2, cellExpression = 3 };

// The user's SQL on one line: line breaks become blanks, other blanks stay,
// since the separators of an expression count only with theirs.
QString oneLine(const QString& sql);

// 1 when the text is not a plain column of the table.
bool isFunctionTerm(const Table& table, const QString& text);

// The first cell that keeps a non-empty condition from being written.
std::optional<ConditionCell> incompleteCell(const Table& table, const Condition& condition);
// Written when it has a non-empty condition and none incomplete.
bool isWritable(const Table& table, const Constraint& constraint);
// The editor row (among all conditions of all constraints) and cell of the
// first incomplete condition.
std::optional<std::pair<int, ConditionCell>> firstIncompleteCondition(const Table& table);

// [CONSTRAINT "N"] CHECK (...) of a writable constraint.
QString checkClause(const Table& table, const Constraint& constraint);

}  // namespace Plinthos
