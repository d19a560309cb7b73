#pragma once

// Texts of positioned changes: a result that reads each row's identity
// (ctid, xmin and tableoid) beside its columns, and `WHERE CURRENT OF
// <cursor>` written as a condition on that identity. PostgreSQL's own
// positioned statements need a cursor that is neither held over commits nor
// scrollable, which the driver's results are; the row's identity finds the
// row instead, and its xmin tells whether anybody changed it since it was
// read. A ctid names a row only within one table: the tableoid keeps the
// statement off the rows of other tables that inherit from the one named.

#include <QString>

#include <functional>
#include <optional>

namespace SqlDialect {

// The columns a result reads after the caller's own to identify each row:
// its ctid, its xmin, then its tableoid.
constexpr int IdentityColumns = 3;

// The relation `SELECT * FROM <name> [[AS] alias] [WHERE ...] [ORDER BY ...]`
// reads, its name as written ("O"."T", T); nullopt for any other statement
// (a join, a select list, grouping, a set operation, ...), whose rows have no
// identity of their own.
std::optional<QString> selectedRelation(const QString& select);

// A statement selectedRelation accepts, reading `table` (a quoted name) in
// place of its relation and the identity columns after its own. A relation
// read through another name keeps that name as its alias, so the statement's
// references to it still hold.
QString selectWithIdentity(const QString& select, const QString& table);

// The row that a cursor the driver handed out is positioned on.
struct PositionedRow {
    QString refusal;  // non-empty: the statement cannot run (see PositionedRowLookup)
    QString table;    // the table to write, quoted ("O"."T")
    QString ctid;     // "(block,offset)"
    QString xmin;     // a transaction id
    QString tableoid; // the oid of the table that holds the row
    bool only = false;  // the table had no children when read: written with ONLY
};

// Asked for `WHERE CURRENT OF <cursor>` (`quoted`: the name as written in
// quotes, else as an unquoted word) of a statement that writes `target` (its
// name as written): the row of that cursor, or a refusal when the cursor is
// not positioned, its result has no row identity, or `target` is not its
// table. nullopt when the driver did not hand out the cursor: the statement
// then names a cursor of PostgreSQL's own.
using PositionedRowLookup =
    std::function<std::optional<PositionedRow>(const QString& cursor, bool quoted, const QString& target)>;

struct PositionedStatement {
    QString text;     // the statement to run
    QString refusal;  // non-empty: run nothing, report this
    bool positioned = false;  // rewritten: it must change exactly one row
    PositionedRow row;        // rewritten: the row it names
    bool deletes = false;     // rewritten: a DELETE (else an UPDATE)
};

// `UPDATE <table> ... WHERE CURRENT OF <cursor>` and `DELETE [FROM] <table>
// WHERE CURRENT OF <cursor>` on a cursor of the driver's, written as
// `WHERE tableoid = 'n' AND ctid = '(b,o)' AND xmin = 'x'` on the cursor's
// table (named with ONLY when the row says so); every other statement comes
// back unchanged.
PositionedStatement rewriteCurrentOf(const QString& statement, const PositionedRowLookup& rows);

// The condition on `row`'s identity that rewriteCurrentOf writes; `row` must
// be one it accepted.
QString rowCondition(const PositionedRow& row);

}  // namespace SqlDialect
