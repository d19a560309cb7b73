#include "platform/odbcdriver/scrollcursor.h"

#include "platform/odbcdriver/handlestate.h"
#include "platform/odbcdriver/internalquery.h"
#include "platform/sqldialect/sqltokens.h"

#include <algorithm>

namespace OdbcDriver {

namespace {

using Kind = RowsetTarget::Kind;

RowsetTarget onRow(qint64 row) { return {Kind::Row, row}; }
constexpr RowsetTarget beforeStart{Kind::BeforeStart, 0};
constexpr RowsetTarget afterEnd{Kind::AfterEnd, 0};

// The last rowset of a result of `total` rows.
RowsetTarget lastRowset(qint64 total, qint64 rowsetSize) { return onRow(std::max<qint64>(1, total - rowsetSize + 1)); }

// A rowset asked to begin at `row`, which may lie before the first row: the
// first rowset when it overlaps it, before the start otherwise.
RowsetTarget clipped(qint64 row, qint64 moveBack, qint64 rowsetSize)
{
    if (row >= 1) return onRow(row);
    return moveBack > rowsetSize ? beforeStart : onRow(1);
}

qint64 blockRows(const StmtState& state) { return std::max<qint64>(1, state.conn->openResults.blockRows()); }

bool autoCommitOn(SQLHDBC connection)
{
    SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
    ::SQLGetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr);
    return autoCommit == SQL_AUTOCOMMIT_ON;
}

SQLULEN statementAttribute(SQLHSTMT statement, SQLINTEGER attribute)
{
    SQLULEN value = 0;
    ::SQLGetStmtAttrW(statement, attribute, &value, 0, nullptr);
    return value;
}

bool hasParameters(SQLHSTMT statement, bool prepared)
{
    SQLHDESC parameters = SQL_NULL_HDESC;
    SQLSMALLINT bound = 0;
    if (SQL_SUCCEEDED(::SQLGetStmtAttrW(statement, SQL_ATTR_APP_PARAM_DESC, &parameters, 0, nullptr)) && parameters)
        ::SQLGetDescFieldW(parameters, 0, SQL_DESC_COUNT, &bound, 0, nullptr);
    SQLSMALLINT markers = 0;
    if (prepared) ::SQLNumParams(statement, &markers);
    return bound > 0 || markers > 0;
}

// The records of a failed statement on the cursor: a cursor that no longer
// exists is a lost result.
DiagRecords failure(const DiagRecords& records)
{
    if (!records.isEmpty() && records.first().state == QLatin1String("34000")) return OpenResults::cursorLost();
    return records;
}

// Runs a statement of the layer's own on the cursor; false with the records
// on `state`.
bool runOnCursor(StmtState& state, const QString& text)
{
    DiagRecords errors;
    const bool ran = state.conn->openResults.protectOthers(state.conn->handle, state.handle, &errors) &&
                     runInternal(state.conn->handle, text, &errors, &state.internal);
    if (!ran) {
        state.owned->serverRow.reset();
        state.setRecords(failure(errors));
    }
    return ran;
}

// What puts the server cursor after `row` rows; empty when it stands there.
// A long way back is taken from the start: the server rewinds at once and
// reads forward, where a backward move reads its stored rows one by one.
QString moveAfter(const StmtState& state, qint64 row)
{
    const OwnedCursor& cursor = *state.owned;
    if (cursor.serverRow == row) return {};
    const QString move = QStringLiteral("MOVE ABSOLUTE %1 IN ") + cursor.quotedName;
    const bool direct = row == 0 || (cursor.serverRow && *cursor.serverRow - row <= blockRows(state));
    return direct ? move.arg(row) : move.arg(0) + u';' + move.arg(row);
}

bool positionAfter(StmtState& state, qint64 row)
{
    const QString move = moveAfter(state, row);
    if (!move.isEmpty() && !runOnCursor(state, move)) return false;
    state.owned->serverRow = row;
    return true;
}

// Whether the window's next rows are the rowset from `start` on.
bool inWindow(const OwnedCursor& cursor, qint64 start, qint64 rowsetSize)
{
    return start == cursor.windowNext &&
           (cursor.windowEnds || start + rowsetSize <= cursor.windowStart + cursor.windowRows);
}

// Whether `target` lies before the start or after the end.
bool outside(const OwnedCursor& cursor, const RowsetTarget& target)
{
    return target.kind != Kind::Row || (cursor.total && target.row > *cursor.total);
}

// Reads `rows` rows from `start` on into a new window on the caller's handle.
bool openWindow(StmtState& state, qint64 start, qint64 rows)
{
    OwnedCursor& cursor = *state.owned;
    DiagRecords errors;
    if (!state.conn->openResults.protectOthers(state.conn->handle, state.handle, &errors)) {
        state.setRecords(errors);
        return false;
    }
    ::SQLFreeStmt(state.handle, SQL_CLOSE);
    // The move goes in the same round trip; its own result comes first.
    const QString move = moveAfter(state, start - 1);
    const QString fetch = QStringLiteral("FETCH FORWARD %1 FROM ").arg(rows) + cursor.quotedName;
    std::u16string text = toWide(move.isEmpty() ? fetch : move + u';' + fetch);
    // The driver notes (01S02) that it reads this forward only: so it does.
    SQLRETURN rc = ::SQLExecDirectW(state.handle, reinterpret_cast<SQLWCHAR*>(text.data()),
                                    static_cast<SQLINTEGER>(text.size()));
    for (qsizetype moves = move.count(u';') + 1; SQL_SUCCEEDED(rc) && !move.isEmpty() && moves > 0; --moves)
        rc = ::SQLMoreResults(state.handle);
    if (!SQL_SUCCEEDED(rc)) {
        cursor.serverRow.reset();
        state.setRecords(failure(readRecords(SQL_HANDLE_STMT, state.handle)));
        return false;
    }
    SQLLEN got = 0;
    ::SQLRowCount(state.handle, &got);
    cursor.windowStart = start;
    cursor.windowRows = got;
    cursor.windowNext = start;
    cursor.windowEnds = got < rows;
    if (cursor.windowEnds && (got > 0 || start == 1)) cursor.total = start - 1 + got;
    cursor.serverRow = cursor.windowEnds ? cursor.total : std::optional<qint64>(start - 1 + got);
    return true;
}

// The result's rows, counted once by moving to its end.
std::optional<qint64> totalRows(StmtState& state)
{
    OwnedCursor& cursor = *state.owned;
    if (cursor.total) return cursor.total;
    if (!cursor.serverRow && !positionAfter(state, 0)) return std::nullopt;
    DiagRecords errors;
    std::optional<qint64> moved;
    if (state.conn->openResults.protectOthers(state.conn->handle, state.handle, &errors))
        moved = countInternal(state.conn->handle, QStringLiteral("MOVE FORWARD ALL IN ") + cursor.quotedName, &errors,
                              &state.internal);
    if (!moved) {
        cursor.serverRow.reset();
        state.setRecords(failure(errors));
        return std::nullopt;
    }
    cursor.total = *cursor.serverRow + *moved;
    cursor.serverRow = cursor.total;
    return cursor.total;
}

}  // namespace

std::optional<RowsetTarget> ScrollPosition::target(SQLSMALLINT orientation, SQLLEN offset, qint64 rowsetSize,
                                                   const std::function<std::optional<qint64>()>& total) const
{
    const bool before = current_.kind == Kind::BeforeStart;
    const bool after = current_.kind == Kind::AfterEnd;
    switch (orientation) {
    case SQL_FETCH_NEXT:
        if (before) return onRow(1);
        if (after) return afterEnd;
        return onRow(current_.row + rowsetSize_);
    case SQL_FETCH_PRIOR: {
        if (before || (!after && current_.row == 1)) return beforeStart;
        if (!after) return onRow(std::max<qint64>(1, current_.row - rowsetSize));
        const auto rows = total();
        if (!rows) return std::nullopt;
        return *rows == 0 ? beforeStart : lastRowset(*rows, rowsetSize);
    }
    case SQL_FETCH_RELATIVE: {
        if (before) return offset > 0 ? onRow(offset) : beforeStart;
        if (!after) return offset == 0 ? current_ : clipped(current_.row + offset, -offset, rowsetSize);
        if (offset >= 0) return afterEnd;
        const auto rows = total();
        if (!rows) return std::nullopt;
        return clipped(*rows + 1 + offset, -offset, rowsetSize);
    }
    case SQL_FETCH_ABSOLUTE: {
        if (offset > 0) return onRow(offset);
        if (offset == 0) return beforeStart;
        const auto rows = total();
        if (!rows) return std::nullopt;
        return clipped(*rows + 1 + offset, -offset > *rows ? -offset : 0, rowsetSize);
    }
    case SQL_FETCH_FIRST:
        return onRow(1);
    case SQL_FETCH_LAST: {
        const auto rows = total();
        if (!rows) return std::nullopt;
        return *rows == 0 ? afterEnd : lastRowset(*rows, rowsetSize);
    }
    case SQL_FETCH_BOOKMARK:
        return offset >= 1 ? onRow(offset) : beforeStart;
    default:
        return std::nullopt;
    }
}

bool ownsCursorFor(StmtState& state, const QString& select, bool prepared)
{
    const ConnState& conn = *state.conn;
    return conn.openResults.blockRows() > 0 && !conn.callerTransaction && state.identity.table.isEmpty() &&
           OpenResults::readsThroughCursor(select) && autoCommitOn(conn.handle) &&
           statementAttribute(state.handle, SQL_ATTR_CURSOR_TYPE) != SQL_CURSOR_FORWARD_ONLY &&
           statementAttribute(state.handle, SQL_ATTR_CONCURRENCY) == SQL_CONCUR_READ_ONLY &&
           !hasParameters(state.handle, prepared);
}

SQLRETURN openOwnedCursor(StmtState& state, const QString& select, bool prepared)
{
    OpenResults& results = state.conn->openResults;
    DiagRecords errors;
    // A failing declaration ends the open transaction: no other result may
    // be held in it.
    if (!results.protect(state.conn->handle, &errors)) {
        state.setRecords(errors);
        return SQL_ERROR;
    }
    OwnedCursor cursor;
    cursor.quotedName = SqlDialect::quoteName(QStringLiteral("tessary_scroll_%1").arg(++state.conn->ownedCursors));
    cursor.cursorType = statementAttribute(state.handle, SQL_ATTR_CURSOR_TYPE);
    cursor.prepared = prepared;
    if (!runInternal(state.conn->handle,
                     QStringLiteral("BEGIN;DECLARE ") + cursor.quotedName +
                         QStringLiteral(" SCROLL CURSOR WITH HOLD FOR ") + select,
                     &errors, &state.internal)) {
        state.setRecords(errors);
        return SQL_ERROR;
    }
    results.beganTransaction();
    state.owned = cursor;
    if (!openWindow(state, 1, blockRows(state))) {
        // The driver rolled the declaration back with the failed FETCH.
        results.transactionEnded();
        state.reading.fetchFailed = true;
        closeOwnedCursor(state);
        return SQL_ERROR;
    }
    state.clearRecords();
    return SQL_SUCCESS;
}

SQLRETURN fetchOwned(StmtState& state, SQLSMALLINT orientation, SQLLEN offset, qint64 rowsetSize,
                     const WindowFetch& fetch)
{
    OwnedCursor& cursor = *state.owned;
    const auto target = cursor.position.target(orientation, offset, rowsetSize, [&] { return totalRows(state); });
    if (!target) {
        if (state.records().isEmpty())
            state.setRecord(makeRecord(QStringLiteral("HY106"), QStringLiteral("Fetch type out of range")));
        return SQL_ERROR;
    }
    if (outside(cursor, *target)) {
        cursor.position.moved(target->kind == Kind::Row ? afterEnd : *target, rowsetSize);
        state.clearRecords();
        return SQL_NO_DATA;
    }
    const qint64 start = target->row;
    if (!inWindow(cursor, start, rowsetSize)) {
        // A forward window for rowsets ends where a block of the result
        // ends, as the driver's own blocks do: rowsets that stop there never
        // leave rows of a window unread when the next window fails. Single
        // rows read a window to its end, which may lie past a block's.
        const qint64 block = blockRows(state);
        const qint64 forward = rowsetSize > 1 ? block - (start - 1) % block : block;
        const qint64 rows = orientation == SQL_FETCH_NEXT ? std::max(rowsetSize, forward) : rowsetSize;
        if (!openWindow(state, start, rows)) return SQL_ERROR;
    }
    qint64 fetched = 1;  // SQLFetch and SQLFetchScroll bring a row when they succeed
    const SQLRETURN rc = fetch(&fetched);
    if (rc == SQL_ERROR || rc == SQL_SUCCESS_WITH_INFO)
        state.setRecords(failure(readRecords(SQL_HANDLE_STMT, state.handle)));
    else
        state.clearRecords();
    if (SQL_SUCCEEDED(rc) && fetched > 0) {
        cursor.windowNext = start + rowsetSize;
        cursor.position.moved(onRow(start), rowsetSize);
    } else if (rc == SQL_NO_DATA) {
        cursor.position.moved(afterEnd, rowsetSize);
    }
    return rc;
}

bool answeredAtOnce(const StmtState& state, SQLSMALLINT orientation, SQLLEN offset, qint64 rowsetSize)
{
    const OwnedCursor& cursor = *state.owned;
    // A result of one block came whole with its execution, as the driver's
    // own first block does: reading it again costs the server nothing.
    if (cursor.total && *cursor.total <= blockRows(state)) return true;
    bool counts = false;
    const auto target = cursor.position.target(orientation, offset, rowsetSize, [&] {
        counts = !cursor.total;
        return cursor.total;
    });
    if (!target) return !counts;
    return outside(cursor, *target) || inWindow(cursor, target->row, rowsetSize);
}

SQLULEN ownedRowNumber(const StmtState& state, SQLULEN inWindow)
{
    if (inWindow == 0 || !state.owned->position.onARow()) return 0;
    return SQLULEN(state.owned->windowStart - 1) + inWindow;
}

void closeOwnedCursor(StmtState& state)
{
    if (!state.owned) return;
    const OwnedCursor cursor = *state.owned;
    state.owned.reset();
    ::SQLFreeStmt(state.handle, SQL_CLOSE);
    ::SQLSetStmtAttrW(state.handle, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(cursor.cursorType), 0);
    if (cursor.prepared) {
        // The windows replaced the caller's prepared statement on the handle.
        std::u16string text = toWide(state.preparedLast);
        ::SQLPrepareW(state.handle, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size()));
    }
    // A cursor the server lost cannot be closed, and trying would end the
    // transaction other results may be held in.
    if (!state.reading.fetchFailed && state.conn->openResults.protectOthers(state.conn->handle, state.handle, nullptr))
        runInternal(state.conn->handle, QStringLiteral("CLOSE ") + cursor.quotedName);
}

}  // namespace OdbcDriver
