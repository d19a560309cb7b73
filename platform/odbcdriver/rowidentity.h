#pragma once

// Positioned UPDATE and DELETE on the driver's results.
//
// A result opened with row version concurrency (SQL_CONCUR_ROWVER) whose
// statement is `SELECT *` of one table (partitioned or with inheritance
// children too) also reads each row's ctid, xmin and tableoid after the
// caller's columns; the caller never sees them: column count,
// descriptions and values are those of the same statement read plainly. A
// synonym of a table is read through that table; a view, a synonym of a view
// or a join opens without identity.
//
// SQLSetPos(..., SQL_POSITION) keeps the identity of the row it positions on
// beside the statement. A statement prepared or run with `WHERE CURRENT OF
// <name>`, where <name> is a cursor name SQLGetCursorNameW handed out for an
// open result on the same connection, is written as a condition on that
// identity when it is prepared (see SqlDialect::rewriteCurrentOf): the caller
// may close the result before executing it. It is refused, with nothing
// sent, when that cursor is not positioned, its result has no identity, or
// the statement names another table. It runs in a transaction of its own
// (a savepoint inside the caller's transaction) that ends only after it ran
// and after the last piece of data at execution: it is kept when the
// statement changed exactly one row, and rolled back otherwise, so that a
// failure reported has written nothing. A row still there as read was
// refused by the table's row-level security or skipped by a trigger or rule:
// the policies are named where they refused it, both where the server
// cannot tell which (policies for DELETE alone beside such a trigger or
// rule); a row gone that is back once the
// statement was rolled back was changed by a trigger or rule in its place;
// only a row gone even then was changed or deleted by another user. Any
// other cursor name is PostgreSQL's own and passes unchanged.

#include "platform/sqldialect/positioned.h"
#include "platform/sqldialect/sqldialect.h"

#include <sql.h>

#include <QString>

#include <map>
#include <mutex>
#include <optional>

namespace OdbcDriver {

struct StmtState;
struct ConnState;

// The identity of one row as the server writes it.
struct RowId {
    QString ctid;
    QString xmin;
    QString tableoid;
};

// What a statement keeps of row identity, for its planned statement and for
// its open result.
struct ResultIdentity {
    // Planned: the quoted table whose rows the statement reads with identity
    // (empty: none), and whether it is a rewritten positioned statement.
    QString table;
    QString relation;  // the relation as the statement names it
    bool only = false;  // the table had no children: written with ONLY
    bool checksOneRow = false;
    // A positioned statement: the row it names, and how it is kept apart
    // until its row count is known.
    SqlDialect::PositionedRow row;
    bool deletes = false;
    enum class Guard { none, transaction, savepoint } guard = Guard::none;
    // Planned: a row-version read of one relation without identity (a view),
    // which the driver runs read only (see PlainRead).
    bool readOnly = false;
    // The open result: the caller's columns when it reads identity (-1
    // otherwise), and the row SQLSetPos positioned on.
    bool open = false;
    SQLSMALLINT visibleColumns = -1;
    std::optional<RowId> positioned;

    bool hides(SQLUSMALLINT column) const { return visibleColumns >= 0 && column > visibleColumns; }
    void resultClosed()
    {
        open = false;
        visibleColumns = -1;
        positioned.reset();
    }
};

// While it lives, the driver runs a statement planned `readOnly` with read
// only concurrency: for row versions it would read the ctid of every row
// of a single relation, which a view does not have, and the statement would
// fail. The caller's concurrency is back once the statement ran.
class PlainRead {
public:
    explicit PlainRead(const StmtState& state);
    ~PlainRead();
    PlainRead(const PlainRead&) = delete;
    PlainRead& operator=(const PlainRead&) = delete;

private:
    SQLHSTMT lowered_ = SQL_NULL_HSTMT;
};

// The cursor names SQLGetCursorNameW handed out on one connection.
class HandedOutCursors {
public:
    void handedOut(SQLHSTMT statement, const QString& name);
    void forget(SQLHSTMT statement);
    // The statement a cursor name written in a statement stands for: a
    // quoted name as it is, an unquoted one without regard to case.
    SQLHSTMT find(const QString& name, bool quoted) const;

private:
    mutable std::mutex mutex_;
    std::map<SQLHSTMT, QString> names_;
};

// The text to plan for `text` on `state`: a positioned statement on one of
// the connection's cursors rewritten, or a refusal.
SqlDialect::PositionedStatement planPositioned(StmtState& state, const QString& text,
                                               const SqlDialect::CatalogLookup& lookup);
// The statement the driver runs for `last`: with the identity columns when
// the statement's result reads row identity, planned read only when it
// reads a relation without identity (recorded on `state`).
QString planIdentity(StmtState& state, const QString& last, const SqlDialect::CatalogLookup& lookup);

// After a successful execution whose result has `columns` columns.
void identityOpened(StmtState& state, SQLSMALLINT columns);
// After SQLSetPos(SQL_POSITION) succeeded: keeps the positioned row's identity.
void identityPositioned(StmtState& state);
// Before a positioned statement is executed: opens its transaction or
// savepoint. False with the server's records on `state`.
bool beginOneRow(StmtState& state);
// After a statement ran with `rc`: a positioned statement that succeeded or
// found no row fails unless it changed exactly one row; once it has ended,
// its transaction or savepoint is kept or rolled back.
SQLRETURN checkOneRow(StmtState& state, SQLRETURN rc);
// A positioned statement given up while it waited for data at execution:
// its transaction or savepoint is rolled back.
void abandonOneRow(StmtState& state);

}  // namespace OdbcDriver
