#pragma once

// What the driver layer keeps beside the driver manager's handles.

#include "platform/odbcdriver/diagnostics.h"
#include "platform/odbcdriver/errorposition.h"
#include "platform/odbcdriver/exacttexts.h"
#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/openresults.h"
#include "platform/odbcdriver/rowidentity.h"
#include "platform/odbcdriver/scrollcursor.h"
#include "platform/odbcdriver/servercancel.h"

#include <sql.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace OdbcDriver {

// The diagnostic records of a handle's last call. Guarded, because an
// asynchronous execution writes them from its worker thread.
class HandleState {
public:
    void setRecords(DiagRecords records);
    void setRecord(DiagRecord record) { setRecords({std::move(record)}); }
    // Most calls succeed on a handle without records: nothing to lock then.
    void clearRecords()
    {
        if (hasRecords_.load(std::memory_order_acquire)) setRecords({});
    }
    DiagRecords records() const;
    // The next record not yet read by SQLErrorW, as ODBC 2 hands them out.
    std::optional<DiagRecord> takeNextError();

private:
    mutable std::mutex mutex_;
    std::atomic<bool> hasRecords_{false};
    DiagRecords records_;
    qsizetype nextError_ = 0;
};

struct EnvState : HandleState {
    SQLHENV handle = SQL_NULL_HENV;
};

struct ConnState : HandleState {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC handle = SQL_NULL_HDBC;
    // The statement whose asynchronous execution runs; no other call may use
    // the connection meanwhile.
    std::atomic<SQLHSTMT> busy{SQL_NULL_HSTMT};
    SQLINTEGER sqlMode = 1;
    SQLINTEGER timeout = 0x40000000;
    bool versionizing = false;  // isolation 16 asked, REPEATABLE READ in force
    bool unicodeDatabase = false;
    // ";UID=..;PWD=..;SERVERDB=..;SERVERNODE=..;" of the latest connect.
    QString keyConnectString;
    // The caller opened a transaction block with BEGIN (see transactionblock.h).
    bool callerTransaction = false;
    // A query that serves the rows of the previous SHOW or EXPLAIN statement.
    std::optional<QString> previousResultQuery;
    // The caller's statements ran since standard_conforming_strings was last
    // read (see standardstrings.h).
    std::atomic<bool> stringsUnchecked{false};
    // Results open on the connection's statements.
    OpenResults openResults;
    // Cursors the layer declared on the connection so far (see scrollcursor.h).
    quint64 ownedCursors = 0;
    // Cursor names handed out for positioned statements (see rowidentity.h).
    HandedOutCursors handedOutCursors;
    // Cancels an asynchronous execution on the server.
    std::unique_ptr<ServerCancel> canceller;
    // Finds error positions on a side session of the same login.
    std::unique_ptr<ErrorPositionFinder> positions;
};

enum class AsyncCall { None, ExecDirect, Execute, Fetch, FetchScroll, ExtendedFetch };

struct StmtState : HandleState {
    SQLHSTMT handle = SQL_NULL_HSTMT;
    std::shared_ptr<ConnState> conn;
    bool asyncEnabled = false;
    SQLULEN sqlMode = 1;
    SQLULEN parameterDirection = 0;
    SQLULEN keyset = 0;
    bool fetchAhead = false;  // FetchAheadAttr
    // The rows SQLFetch and SQLFetchScroll fetch at a time, and where the
    // caller has them count the rows they fetched (SQL_ATTR_ROW_ARRAY_SIZE,
    // SQL_ATTR_ROWS_FETCHED_PTR).
    SQLULEN rowArraySize = 1;
    SQLULEN* rowsFetched = nullptr;
    // The prepared statement as the caller wrote it (for the trace).
    QString preparedText;
    // Statements the dialect layer put before the prepared one; run by each
    // execution of it.
    QStringList preparedPrelude;
    // The prepared statement as sent to the driver.
    QString preparedLast;
    // Argument modes of the prepared procedure call ('i', 'o', 'b', ...), read
    // when ParameterDirectionAttr is on; empty when unknown.
    QString argumentModes;

    // How far the caller has read the open result.
    ResultReading reading;
    // The row identity of the planned statement and the open result.
    ResultIdentity identity;
    // The text twins of the planned statement's dates and time stamps (see
    // exacttexts.h).
    ExactTexts texts;
    // The open result's cursor when the layer declared it (see scrollcursor.h).
    std::optional<OwnedCursor> owned;

    // A character value read as bytes in pieces: read whole on the first
    // piece and handed out from here (see SQLGetData).
    struct PieceRead {
        SQLUSMALLINT column = 0;  // 0: no value held
        QByteArray bytes;
        qsizetype offset = 0;
        bool done = false;
    } pieces;

    // The handle of the prelude statement, catalog lookup or SHOW/EXPLAIN
    // read the execution currently runs, which a cancel must reach as well.
    InternalHandleSlot internal;

    // A cancel came since the statement's execution began: it ends the
    // execution before its next step reaches the server.
    std::atomic<bool> cancelRequested{false};

    AsyncCall asyncCall = AsyncCall::None;
    // True while the worker runs a call; a cancel sent while it holds the
    // gate reaches the call or nothing.
    std::mutex cancelGate;
    bool working = false;
    std::atomic<SQLRETURN> asyncResult{SQL_SUCCESS};

    // Keeps the records of a failure. A statement that fails because the
    // server ended the session is at times reported under a general state
    // (an execution of a prepared statement); the connection then knows it
    // is dead, and the failure is a lost connection.
    void failed(DiagRecords records);

    // Runs `work` on the statement's worker thread, which is started on first
    // use and waits for the statement's next call (handing a call to a
    // waiting thread costs far less than starting one). Both sides spin a
    // little before they sleep: a result read block by block hands a call
    // over every few milliseconds, and waking a sleeping thread can take a
    // virtual machine most of a millisecond, longer than a block takes.
    void startWork(std::function<SQLRETURN()> work);
    // Whether the worker has ended its call, waiting up to `grace` for it.
    bool workerDone(std::chrono::milliseconds grace);
    void awaitWorker();

    ~StmtState();

private:
    void runWorker();

    std::condition_variable workPosted_;
    std::condition_variable workEnded_;
    std::function<SQLRETURN()> work_;
    // Mirror `work_` and `working` for the spinning side, which reads them
    // without the gate.
    std::atomic<bool> posted_{false};
    std::atomic<bool> ended_{true};
    bool quitting_ = false;
    std::thread worker_;
};

// The registry of handles made through the driver layer.
std::shared_ptr<EnvState> envState(SQLHANDLE handle);
std::shared_ptr<ConnState> connState(SQLHANDLE handle);
std::shared_ptr<StmtState> stmtState(SQLHANDLE handle);
// The state of a statement handle for a call that runs to its end on this
// thread: no reference is taken, and the thread's last answer is reused
// while no handle was registered or forgotten since. The state lives as long
// as its handle, which ODBC forbids freeing during a call on it.
StmtState* stmtStateInCall(SQLHANDLE handle);
void registerEnv(SQLHENV handle);
std::shared_ptr<ConnState> registerConn(SQLHDBC handle, SQLHENV env);
std::shared_ptr<StmtState> registerStmt(SQLHSTMT handle, const std::shared_ptr<ConnState>& conn);
void forget(SQLHANDLE handle);
// The state of any registered handle.
HandleState* anyState(SQLSMALLINT handleType, SQLHANDLE handle, std::shared_ptr<void>& keepAlive);

}  // namespace OdbcDriver
