#pragma once

// Scrollable results whose server cursor the layer declares itself.
//
// The driver positions its own cursor by relative moves only: a jump back to
// the first rows of a held cursor makes the server read every row in between
// backwards from its temporary file (seconds over a million rows), where an
// absolute move near the start rewinds at once. So a result that scrolls (a
// cursor type other than forward only, declare/fetch mode, auto commit on
// outside a transaction block of the caller's), is read only (no row identity,
// see rowidentity.h) and has no parameters is read through a cursor of the
// layer's own: `BEGIN;DECLARE "<name>" SCROLL CURSOR WITH HOLD FOR <select>`,
// declared where the driver would declare its own (declared in auto commit,
// the server would store the whole result at once). Its transaction counts
// as the implicit one of openresults.h: the statements protected against it
// commit it, and closing the last open result commits it.
//
// Every fetch is served from a window on the caller's own handle: the layer
// positions the cursor with MOVE ABSOLUTE on an internal handle (a long jump
// back rewinds first, so the server reads forward) and runs `FETCH FORWARD n`
// on the caller's handle. The driver reads that as a forward-only result:
// it fills the bound buffers, marks a short rowset, serves SQLSetPos and
// SQLGetData, and a lost cursor or session fails the FETCH with a real error.
// The rowset each fetch orientation asks for is computed here; row numbers
// and bookmarks are the window's plus the rows before it. Forward reading
// runs windows of a block, one round trip per block; for rowsets of more
// than one row, windows end where a block ends (blocks counted from the
// first row, see BlockRowsAttr).

#include "platform/odbcdriver/diagnostics.h"

#include <sql.h>
#include <sqlext.h>

#include <QString>

#include <functional>
#include <optional>

namespace OdbcDriver {

struct StmtState;

// Where a rowset begins: on a row (1 = the first), before the first row or
// after the last.
struct RowsetTarget {
    enum class Kind { Row, BeforeStart, AfterEnd };
    Kind kind = Kind::BeforeStart;
    qint64 row = 0;
};

// The rowset a result's reader is on, and the one each fetch asks for.
class ScrollPosition {
public:
    // The rowset of `rowsetSize` rows a fetch in `orientation` with `offset`
    // (a bookmark for SQL_FETCH_BOOKMARK) asks for. `total` counts the
    // result's rows where the orientation needs it; nullopt when it cannot.
    std::optional<RowsetTarget> target(SQLSMALLINT orientation, SQLLEN offset, qint64 rowsetSize,
                                       const std::function<std::optional<qint64>()>& total) const;
    // Whether the reader is on a rowset (not before the start or after the end).
    bool onARow() const { return current_.kind == RowsetTarget::Kind::Row; }
    // The reader is now on `target`, a rowset of `rowsetSize` rows.
    void moved(RowsetTarget target, qint64 rowsetSize)
    {
        current_ = target;
        rowsetSize_ = rowsetSize;
    }

private:
    RowsetTarget current_;
    qint64 rowsetSize_ = 1;
};

// The layer's cursor of one result and the window it reads.
struct OwnedCursor {
    QString quotedName;
    SQLULEN cursorType = SQL_CURSOR_STATIC;  // the caller's: the window's FETCH reads forward only
    bool prepared = false;                   // the caller's handle held a prepared statement
    ScrollPosition position;
    std::optional<qint64> total;      // rows of the result, once known
    std::optional<qint64> serverRow;  // rows the server cursor stands after (0: at the start)
    qint64 windowStart = 1;           // the window's first row
    qint64 windowRows = 0;            // rows it holds
    bool windowEnds = false;          // it holds the last row of the result
    qint64 windowNext = 1;            // the next row the driver hands out from it
};

// Whether the layer reads the result of `select` on `state` through a
// cursor of its own (see above); `prepared` for an execution of a prepared
// statement.
bool ownsCursorFor(StmtState& state, const QString& select, bool prepared);
// Declares the cursor for `select` and opens its first window; on failure
// the records are on `state` and nothing stays declared.
SQLRETURN openOwnedCursor(StmtState& state, const QString& select, bool prepared);
// The driver's fetch of the next rowset of the window, with the caller's
// arguments and buffers; puts the rows it brought into `rows`.
using WindowFetch = std::function<SQLRETURN(qint64* rows)>;
// Whether a fetch in `orientation` is answered at once: from the window, as
// before the start or after the end, or from a result of one block.
bool answeredAtOnce(const StmtState& state, SQLSMALLINT orientation, SQLLEN offset, qint64 rowsetSize);
// Serves a fetch of the caller's in `orientation` (rowset of `rowsetSize`
// rows) from a window of the owned cursor.
SQLRETURN fetchOwned(StmtState& state, SQLSMALLINT orientation, SQLLEN offset, qint64 rowsetSize,
                     const WindowFetch& fetch);
// The current row's number in the result (SQL_ROW_NUMBER, and the
// bookmark): the driver's number `inWindow` in the window plus the rows
// before it; 0 before the start and after the end.
SQLULEN ownedRowNumber(const StmtState& state, SQLULEN inWindow);
// Closes the owned cursor of `state`, if any, and gives the caller's handle
// its cursor type back.
void closeOwnedCursor(StmtState& state);

}  // namespace OdbcDriver
