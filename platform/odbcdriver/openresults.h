#pragma once

// Open results that share a connection with other statements.
//
// In declare/fetch mode with auto commit on, the PostgreSQL driver reads a
// SELECT (or WITH) through a cursor declared WITH HOLD inside a transaction it
// opens itself, and keeps that implicit transaction open while the result is
// read. Other statements on the connection join it:
//  - a statement the driver runs through a cursor as well gets the driver's
//    own savepoint: when it or one of its fetches fails, the driver rolls
//    back to that savepoint and the open results live on;
//  - any other statement (DML, DDL, SET, a syntax error, ...) is followed by
//    the driver's COMMIT. After a failure that COMMIT ends the aborted
//    transaction as a rollback, which drops every cursor declared in it: the
//    open results would hand out their cached rows and then report the end as
//    if complete. A savepoint of our own cannot help, because the driver
//    commits right after the SAVEPOINT statement too.
// So before such a statement the implicit transaction is committed
// (`protect`): the held cursors leave it and survive whatever the statement
// does. This costs no more than the driver's own COMMIT after a successful
// statement (the server materialises the rest of the held results either
// way), and no transaction is committed merely to protect a cursor between
// fetches.
//
// With auto commit off the caller's transaction holds the cursors; the
// driver's savepoints give every statement in it statement-level rollback,
// and nothing is committed here.
//
// A result that is lost anyway (the user's ROLLBACK, a failure the driver
// could not roll back to its savepoint) would read as ended: the driver
// forgets the cursor and answers the next block with the end of data. So
// after such an event on the connection (`risked`), a fetch that needs the
// next block first asks the server whether the cursor still exists
// (`lostBeforeFetch`). Without such an event nothing is asked.
//
// A fetch that moves the cursor anywhere but forward (absolute, last,
// prior, ..., and every fetch after one) may need rows the driver must ask
// for with a MOVE. When the session is gone the driver answers that with "no
// more rows", or even with a row it holds that is not the one asked for; when
// only the cursor is gone, with "no more rows". So after such a fetch the
// connection is checked (no round trip), and one that brought no row is
// confirmed with the server (`lostAfterScroll`): only a cursor that still
// exists ends there. A forward fetch reports a lost session itself.
//
// A fetch that failed (a cancel, an error in a row) leaves its cursor behind
// on the server unable to run again, and the driver would answer the next
// fetch with the end of data after a MOVE that breaks the transaction. So
// every later fetch of that result fails at once (`failedBefore`).
//
// `protect` belongs before every statement sent on the connection that the
// driver will not run through a cursor: the driver layer calls it for the
// caller's statements and for the statements it runs before them; any other
// statement of the layer's own that may fail needs the same call. One object
// per connection; safe to call from the worker thread of an asynchronous
// execution.

#include "platform/odbcdriver/diagnostics.h"

#include <sql.h>
#include <sqlext.h>

#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>

namespace OdbcDriver {

// How far the caller has read one result, kept by its statement.
struct ResultReading {
    bool throughCursor = false;  // the rows come through a server cursor
    qint64 rows = 0;             // rows handed out by forward fetches; -1 once it scrolled
    std::uint64_t knownAlive = 0;  // the connection's risk count when the cursor was last known to exist
    bool fetchFailed = false;      // a fetch failed: the rest of the result is lost
};

class OpenResults {
public:
    // Whether the driver reads the rows of `text` through a server cursor:
    // in declare/fetch mode it declares one for every statement that begins
    // with SELECT or WITH (a leading comment makes it run one plainly).
    static bool readsThroughCursor(const QString& text);
    // Whether `text` is the user's own ending of a transaction (COMMIT,
    // ROLLBACK and their synonyms): it acts on the implicit transaction as
    // written and is not protected.
    static bool endsTransaction(const QString& text);

    // Rows per block of the connection's declare/fetch mode; 0 when results
    // are read whole.
    void setBlockRows(qint64 rows);
    qint64 blockRows() const { return blockRows_.load(std::memory_order_relaxed); }
    // `statement` now holds a result of a successful execution.
    void opened(SQLHDBC connection, SQLHSTMT statement, bool throughCursor);
    void closed(SQLHSTMT statement);
    // The connection went away: nothing is open any more.
    void clear();

    // Before a statement the driver runs without a cursor: commits the
    // implicit transaction when it holds open results (auto commit on only).
    // False with the server's records when that commit fails.
    bool protect(SQLHDBC connection, DiagRecords* errors);
    // Before a statement of the layer's own on the cursor of `statement` (see
    // scrollcursor.h): commits the implicit transaction when it holds other
    // open results too, which that statement's failure would end with it.
    bool protectOthers(SQLHDBC connection, SQLHSTMT statement, DiagRecords* errors);
    // The layer began the implicit transaction itself (see scrollcursor.h):
    // the driver takes it for the caller's and never commits it, so closing
    // the last open result does.
    void beganTransaction();
    // A statement ran unprotected (the user's COMMIT or ROLLBACK): the driver
    // has ended its implicit transaction.
    void transactionEnded();
    // Something may have ended the transaction that holds open cursors: a
    // failure, a transaction ended or the auto commit mode changed.
    void risked() { risks_.fetch_add(1, std::memory_order_relaxed); }
    // Starts following the reading of a result just opened.
    ResultReading reading(bool throughCursor) const;

    // Whether a fetch in `orientation` of `rowset` rows may have to ask the
    // server for rows: a forward fetch of a result read through a cursor
    // that reaches past the block the last row handed out came from (the
    // first block comes with the execution), and any fetch after the result
    // was scrolled; never after a failed fetch.
    bool mayAskServer(const ResultReading& reading, SQLSMALLINT orientation, qint64 rowset = 1) const
    {
        if (!reading.throughCursor || reading.fetchFailed || blockRows_.load(std::memory_order_relaxed) <= 0)
            return false;
        return orientation != SQL_FETCH_NEXT || reading.rows < 0 || needsNextBlock(reading, rowset);
    }

    // The error records of a fetch after one of the same result failed.
    static DiagRecords failedBefore();
    // The error records of a fetch whose cursor the server no longer has.
    static DiagRecords cursorLost();

    // Before a fetch of `statement` in `orientation`: the error records when
    // the fetch may need rows of a cursor that no longer exists (asked only
    // after a risk).
    std::optional<DiagRecords> lostBeforeFetch(SQLHDBC connection, SQLHSTMT statement, ResultReading& reading,
                                               SQLSMALLINT orientation, qint64 rowset = 1) const
    {
        if (!reading.throughCursor || reading.knownAlive == risks_.load(std::memory_order_relaxed)) return std::nullopt;
        const bool forward = orientation == SQL_FETCH_NEXT && reading.rows >= 0;
        if (forward ? !needsNextBlock(reading, rowset) : !mayAskServer(reading, orientation))
            return std::nullopt;
        return checkCursor(connection, statement, reading);
    }

    // After a scroll (any fetch but the forward reading) of `statement`
    // that may have asked the server: the error records when the session is
    // gone, or when it brought no row because the cursor is gone (see above).
    std::optional<DiagRecords> lostAfterScroll(SQLHDBC connection, SQLHSTMT statement, ResultReading& reading,
                                               bool broughtRow) const;

private:
    // The driver holds the rows up to the end of the block the last row
    // handed out came from, and asks for the next block only for a row past
    // those.
    bool needsNextBlock(const ResultReading& reading, qint64 rowset) const
    {
        const qint64 block = blockRows_.load(std::memory_order_relaxed);
        if (block <= 0 || reading.rows < 0) return false;
        const qint64 held = std::max<qint64>(1, (reading.rows + block - 1) / block) * block;
        return reading.rows + rowset > held;
    }
    // The error records when the cursor of `statement` is gone or the server
    // cannot be asked.
    std::optional<DiagRecords> checkCursor(SQLHDBC connection, SQLHSTMT statement, ResultReading& reading) const;

    mutable std::mutex mutex_;
    std::set<SQLHSTMT> open_;
    bool implicitTransaction_ = false;  // auto commit on, a cursor declared since the last commit
    bool ownTransaction_ = false;       // the layer began it (see beganTransaction)
    SQLHDBC connection_ = SQL_NULL_HDBC;
    std::atomic<qint64> blockRows_{0};
    std::atomic<std::uint64_t> risks_{0};
};

}  // namespace OdbcDriver
