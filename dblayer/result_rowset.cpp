// Reading a result a rowset at a time into buffers bound to its columns: a
// row's values come from the buffers, without a call of the driver for each.
#include "dblayer/result.h"

#include "dblayer/boundrowset.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/reporter.h"
#include "platform/odbcdriver/odbcdriver.h"

#include <utility>

namespace TessaryDBL {

namespace {

// How many rows ahead of its reading a row's values are loaded.
constexpr int prefetchDistance = 4;

}  // namespace

// Binds buffers for the caller's own use. leaveReadAhead goes first because bindRows frees the
// buffers already bound, which may hold rows of a read ahead that nobody has had yet; in that case
// the answer is false and nothing changes.
bool Result::bindRowset(int rows)
{
    return guarded(source, "bindRowset", [&] { return leaveReadAhead() && bindRows(rows); }, false);
}

// Lays out a buffer for each visible column, works out how many rows fit the byte budget, then
// binds the columns one by one. A column that fails undoes the whole binding, so afterwards either
// all visible columns are bound or the call returns false.
bool Result::bindRows(int rows)
{
    return guarded(
        source, "bindRows",
        [&] {
            if (!handlesOk() || hResult_ == SQL_NULL_HSTMT)
                return false;
            if (bound_)
                releaseRowset();
            QList<std::pair<short, ValueLayout>> shown;
            SQLLEN rowBytes = 0;
            for (short n = 1; n <= colCount_ && n <= columns_.size(); ++n) {
                const Column& column = *columns_.at(n - 1);
                if (!column.colDisplayVisible())
                    continue;
                shown.append({n, boundLayout(column)});
                // Each value takes its buffer plus a length indicator, so wide columns reduce the
                // number of rows a rowset can hold.
                rowBytes += shown.last().second.length + SQLLEN(sizeof(SQLLEN));
            }
            // At least one row and at most the rows asked for. With a budget of 1,000,000 bytes,
            // rows of 5,000 bytes and 500 rows asked for, 200 are taken. The inner qMax keeps a
            // result without visible columns from dividing by zero.
            const int mostRows = int(qBound<SQLLEN>(1, boundRowsetBytes / qMax<SQLLEN>(rowBytes, 1), SQLLEN(qMax(rows, 1))));
            // The buffers get room for mostRows, but the first fetch stays small: nothing is known
            // yet of how long the values really are. prepareBoundFetch adjusts the size from what
            // was measured.
            if (!setRowsetSize(qMin(mostRows, firstBoundRows)))
                return false;
            auto bound = std::make_unique<BoundRowset>(mostRows);
            for (const auto& [n, layout] : shown) {
                const SQLRETURN rc = bound->bind(hResult_, n, layout);
                if (rc != SQL_SUCCESS && !connection_->error().checkRC(rc, hResult_)) {
                    writeEntry(rc);
                    // The columns bound so far keep their buffers until they are unbound.
                    bound_ = std::move(bound);
                    releaseRowset();
                    return false;
                }
            }
            bound_ = std::move(bound);
            // No limit from a caller yet; startRowsetFetch sets one from the rows asked for before
            // each fetch.
            boundRowsLimit_ = INT_MAX;
            readBlockRows();
            return true;
        },
        false);
}

// Asks the driver for its block size in rows. When it gives none, 0 is kept, and prepareBoundFetch
// then leaves out the fitting to blocks.
void Result::readBlockRows()
{
    SQLULEN rows = 0;
    const SQLRETURN rc = OdbcDriver::SQLGetStmtAttr(hResult_, OdbcDriver::BlockRowsAttr, &rows, 0, nullptr);
    blockRows_ = SQL_SUCCEEDED(rc) ? int(qMin<SQLULEN>(rows, INT_MAX)) : 0;
}

// Chooses the size of the next rowset from the rowset read last, which is in bound_ even when the
// next one goes to other buffers. `rowsBefore` is the number of rows fetched so far.
void Result::prepareBoundFetch(BoundRowset& into, int rowsBefore)
{
    int rows = 0;
    qint64 bytes = 0;
    bound_->measureWritten(rows, bytes);
    qint64 next = rowsetSize_;
    // Average row length decides: 100 rows that held 50,000 bytes need 500 each, so a target of
    // 1,000,000 bytes gives 2,000 rows, cut to the rows the buffers have room for.
    if (rows > 0)
        next = qBound<qint64>(1, rowsetValueBytes * rows / qMax<qint64>(bytes, 1), qint64(bound_->rows()));
    next = qMin<qint64>(next, boundRowsLimit_);
    // Ends the rowset at the edge of a block at the latest. With blocks of 1,000 rows and 2,300
    // rows before, 300 of the current block are used up, so at most 700 are fetched.
    if (blockRows_ > 0)
        next = qMin<qint64>(next, blockRows_ - qMax(rowsBefore, 0) % blockRows_);
    if (next != rowsetSize_)
        setRowsetSize(int(next));
    into.markUnread();
}

// Fills the visible columns of one row from the buffers and leaves to `readAtRow` the values the
// buffers cannot give. The two callers differ just in how that reads a LONG value: whole, or up to
// the limit getData keeps.
template <typename ReadAtRow>
bool Result::readRowsetValues(int row, const char* name, ReadAtRow readAtRow)
{
    return guarded(
        source, name,
        [&] {
            if (!handlesOk())
                return false;
            if (bound_)
                bound_->prefetch(row + prefetchDistance);
            bool positioned = false;
            for (short n = 1; n <= colCount_ && n <= columns_.size(); ++n) {
                Column& column = *columns_.at(n - 1);
                if (!column.colDisplayVisible())
                    continue;
                const char* data = nullptr;
                SQLLEN indicator = 0;
                if (bound_ && bound_->value(n, row, data, indicator)) {
                    storeBound(column, data, indicator);
                    continue;
                }
                // Longer than its buffer, not bound or not written: the driver reads it at the row.
                if (!positioned && !positionInRowset(row))
                    return false;
                positioned = true;
                if (!readAtRow(n, column))
                    return false;
            }
            return true;
        },
        false);
}

bool Result::readRowsetRow(int row)
{
    return readRowsetValues(row, "readRowsetRow", [this](short n, Column&) { return getColumnDataWhole(n); });
}

bool Result::readRowsetRowAsGetData(int row)
{
    return readRowsetValues(row, "readRowsetRowAsGetData",
                            [this](short n, Column& column) { return getColData(n, column); });
}

bool Result::fetchNextRowset(int rows, int& fetched, int rowsAfter)
{
    fetched = 0;
    return guarded(
        source, "fetchNextRowset",
        [&] {
            readAhead_.touchedOtherwise();
            // The buffers are the read ahead's: the caller did not bind its own.
            return !readAhead_.active() && fetchRowset(rows, fetched, rowsAfter);
        },
        false);
}

// Makes the next rowset the bound one, taking the rowset fetched ahead if there is one. The end of
// the result is a success with `fetched` at 0 and noRows_ set; a failure returns false, and a
// cancelled fetch sets noRows_ as well.
bool Result::fetchRowset(int rows, int& fetched, int rowsAfter)
{
    fetched = 0;
    noRows_ = false;
    if (!bound_ || !handlesOk())
        return false;
    Error& error = connection_->error();
    SQLRETURN rc = SQL_SUCCESS;
    if (ahead_) {
        rc = aheadRc_;
        // The buffers change roles: those fetched ahead become the bound ones, and those just read
        // become the spare for the fetch after. Pointers into the old rowset must not be used from
        // here on.
        spare_ = std::exchange(bound_, std::exchange(ahead_, nullptr));
    } else {
        rc = startRowsetFetch(*bound_, rows, false);
    }
    // An asynchronous fetch is finished by repeating the same call until it no longer reports that
    // it is executing.
    if (rc == SQL_STILL_EXECUTING)
        rc = functions().complete(hResult_, [this] { return OdbcDriver::SQLFetchScroll(hResult_, SQL_FETCH_NEXT, 0); });
    if (!error.checkRC(rc, hResult_)) {
        if (error.wasCancelled())
            noRows_ = true;
        writeEntry(-1);
        return false;
    }
    if (rc == SQL_NO_DATA || arrayRowsFetched_ == 0) {
        noRows_ = true;
        return true;
    }
    // The count is copied and added before fetchAhead runs: that sets arrayRowsFetched_ back to 0
    // and uses fetchedRows_ to find the edge of the block.
    fetched = int(arrayRowsFetched_);
    fetchedRows_ += fetched;
    // Fetching ahead moves the cursor off this rowset, after which a value missing from the
    // buffers could not be read at its row. So it is done just when the buffers hold all values.
    if (rowsAfter > 0 && bound_->holdEvery(fetched))
        fetchAhead(rowsAfter);
    return true;
}

// Starts a fetch into buffers already bound at the statement and returns the driver's code
// unchecked, which may be SQL_STILL_EXECUTING. Until the fetch has finished, the driver may write
// into `into` and arrayRowsFetched_.
SQLRETURN Result::startRowsetFetch(BoundRowset& into, int rows, bool ahead)
{
    Error& error = connection_->error();
    boundRowsLimit_ = qMax(rows, 1);
    prepareBoundFetch(into, fetchedRows_);
    // Set before the attributes, so that releaseRowset puts them back even if one of them fails
    // here.
    arrayFetching_ = true;
    const std::pair<SQLINTEGER, SQLPOINTER> attributes[] = {
        {SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(rowsetSize_))},
        {SQL_ATTR_ROWS_FETCHED_PTR, &arrayRowsFetched_},
        {OdbcDriver::FetchAheadAttr, reinterpret_cast<SQLPOINTER>(SQLULEN(ahead ? 1 : 0))},
    };
    for (const auto& [attribute, value] : attributes) {
        const SQLRETURN rc = OdbcDriver::SQLSetStmtAttr(hResult_, attribute, value, 0);
        if (rc != SQL_SUCCESS && !error.checkRC(rc, hResult_))
            return rc;
    }
    arrayRowsFetched_ = 0;
    cursorMoved(1);
    return OdbcDriver::SQLFetchScroll(hResult_, SQL_FETCH_NEXT, 0);
}

// The next rowset goes to other buffers than the one the caller reads.
void Result::fetchAhead(int rows)
{
    // Two sets of buffers take turns: the spare is used again if there is one, otherwise a twin of
    // the bound set is made.
    std::unique_ptr<BoundRowset> next = spare_ ? std::move(spare_) : bound_->twin();
    if (!SQL_SUCCEEDED(next->bindAll(hResult_))) {
        // The rowset read stays bound; the next rowset is fetched when asked for.
        bound_->bindAll(hResult_);
        spare_ = std::move(next);
        return;
    }
    ahead_ = std::move(next);
    // The code is not checked here. fetchRowset looks at it when these rows are asked for, so an
    // error ahead does not spoil the rowset being read.
    aheadRc_ = startRowsetFetch(*ahead_, rows, true);
}

// Gives up a rowset fetched ahead. A cancelled call has to be repeated until it stops reporting
// that it is executing; freeing the buffers earlier would let the driver write into released
// memory.
void Result::dropFetchAhead()
{
    if (!ahead_)
        return;
    if (aheadRc_ == SQL_STILL_EXECUTING) {
        OdbcDriver::SQLCancel(hResult_);
        while (OdbcDriver::SQLFetchScroll(hResult_, SQL_FETCH_NEXT, 0) == SQL_STILL_EXECUTING) {
        }
    }
    ahead_.reset();
}

// Appends a row as text straight from the buffers, with the separator after each value, the last
// too: 1 and 2 with ";" give "1;2;". If one value cannot be taken as it is, `line` gets its old
// length back and the answer is false.
bool Result::appendPlainRowsetRow(int row, QByteArrayView separator, QByteArray& line) const
{
    return guarded(
        source, "appendPlainRowsetRow",
        [&] {
            if (!bound_ || !handlesOk())
                return false;
            const qsizetype start = line.size();
            for (short n = 1; n <= colCount_ && n <= columns_.size(); ++n) {
                if (!columns_.at(n - 1)->colDisplayVisible())
                    continue;
                const char* data = nullptr;
                SQLLEN indicator = 0;
                if (!bound_->value(n, row, data, indicator) ||
                    !appendPlainBound(bound_->cType(n), data, indicator, line)) {
                    line.resize(start);
                    return false;
                }
                line += separator;
            }
            return true;
        },
        false);
}

void Result::unbindRowset()
{
    readAhead_.touchedOtherwise();
    // The buffers of a read ahead stay until the result closes.
    if (!readAhead_.active())
        releaseRowset();
}

// Takes the statement back to fetching single rows. A fetch still running is ended first, then the
// array attributes are put back, and the buffers go last, once the driver has let go of them.
void Result::releaseRowset()
{
    guarded(source, "releaseRowset", [&] {
        dropFetchAhead();
        spare_.reset();
        if (arrayFetching_ && hResult_ != SQL_NULL_HSTMT) {
            OdbcDriver::SQLSetStmtAttr(hResult_, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
            OdbcDriver::SQLSetStmtAttr(hResult_, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
            OdbcDriver::SQLSetStmtAttr(hResult_, OdbcDriver::FetchAheadAttr, nullptr, 0);
        }
        arrayFetching_ = false;
        if (bound_ && hResult_ != SQL_NULL_HSTMT) {
            const SQLRETURN rc = OdbcDriver::SQLFreeStmt(hResult_, SQL_UNBIND);
            // Buffers the driver may still write into stay until the statement goes.
            if (rc != SQL_SUCCESS && !connection_->error().checkRC(rc, hResult_))
                writeEntry(rc);
            else
                bound_.reset();
        }
        setRowsetSize(1);
    });
}

// Reading ahead must not show in the values, so it is allowed just where the buffers give the same
// text getData would.
bool Result::mayReadAhead() const
{
    return resultMode_ == brivaneSimpleMode && !dbProcedureResult_ && !bound_ && hResult_ != SQL_NULL_HSTMT &&
           !noRows_ && rowsetReadsAsGetData();
}

void Result::startReadingAhead()
{
    if (bindRows(ReadAhead::rowsetRows))
        readAhead_.start();
    else
        readAhead_.touchedOtherwise();
}

// Moves on by one row and asks for a new rowset when the present one is used up. At the end it
// returns true with noRows_ set and counts no row.
bool Result::fetchReadAhead()
{
    noRows_ = false;
    if (!readAhead_.nextInRowset()) {
        // fetch counts the rows as it hands them out, one at a time.
        const int handedOut = fetchedRows_;
        int fetched = 0;
        const bool ok = fetchRowset(ReadAhead::rowsetRows, fetched, 0);
        // With 40 rows handed out and a rowset of 100, fetchRowset leaves 140. The 40 is put back,
        // and the increment below makes it 41 for the first row.
        fetchedRows_ = handedOut;
        readAhead_.rowsetFetched(fetched);
        if (!ok || noRows_)
            return ok;
    }
    ++fetchedRows_;
    return true;
}

// Ends the reading ahead so that the statement can be used in another way. False means that unread
// rows are still held and everything stays as it was.
bool Result::leaveReadAhead()
{
    readAhead_.touchedOtherwise();
    if (!readAhead_.active())
        return true;
    // Rows fetched ahead that the caller has not had would be lost.
    if (readAhead_.holdsUnreadRows())
        return false;
    readAhead_.stop();
    releaseRowset();
    return true;
}

// Places the driver's cursor on the row handed out last, which a read by SQLGetData needs while a
// whole rowset is fetched. The mark keeps further columns of that row from placing it again.
bool Result::atCurrentRow()
{
    readAhead_.touchedOtherwise();
    if (!readAhead_.active() || readAhead_.positioned())
        return true;
    if (!positionInRowset(readAhead_.row()))
        return false;
    readAhead_.markPositioned();
    return true;
}

}  // namespace TessaryDBL
