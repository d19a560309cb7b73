#include "platform/odbcdriver/odbcdriver.h"

#include "platform/odbcdriver/connectstring.h"
#include "platform/odbcdriver/datachangingwith.h"
#include "platform/odbcdriver/diagnostics.h"
#include "platform/odbcdriver/handlestate.h"
#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/loginrefusal.h"
#include "platform/odbcdriver/publicsynonyms.h"
#include "platform/odbcdriver/rowidentity.h"
#include "platform/odbcdriver/scrollcursor.h"
#include "platform/odbcdriver/standardstrings.h"
#include "platform/odbcdriver/statementtrace.h"
#include "platform/odbcdriver/supportpath.h"
#include "platform/odbcdriver/transactionblock.h"
#include "platform/odbcdriver/utf8locale.h"
#include "platform/sqldialect/sqldialect.h"
#include "platform/sqldialect/sqltokens.h"


#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

namespace OdbcDriver {

namespace {

std::atomic<bool> reportNI{false};

const QString PasswordMask = QStringLiteral("*****");

// --- Diagnostics of forwarded calls -----------------------------------------

// Keeps the records of a forwarded call as the handle's records.
SQLRETURN keep(HandleState* state, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc)
{
    if (!state) return rc;
    if (rc == SQL_ERROR || rc == SQL_SUCCESS_WITH_INFO)
        state->setRecords(readRecords(handleType, handle));
    else if (rc != SQL_STILL_EXECUTING)
        state->clearRecords();
    return rc;
}

SQLRETURN keep(StmtState* state, SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc)
{
    keep(static_cast<HandleState*>(state), handleType, handle, rc);
    if (state && rc == SQL_ERROR) state->failed(state->records());
    return rc;
}

SQLRETURN fail(HandleState* state, const QString& sqlState, const QString& text)
{
    if (state) state->setRecord(makeRecord(sqlState, text));
    return SQL_ERROR;
}

// Whether the caller cannot see `column`: past its own, where the row
// identity and the text twins lie.
bool hides(const StmtState& state, SQLUSMALLINT column)
{
    return state.identity.hides(column) || state.texts.hides(column);
}

// The columns the caller sees, when the result holds more.
std::optional<SQLSMALLINT> visibleColumns(const StmtState& state)
{
    if (state.identity.visibleColumns >= 0) return state.identity.visibleColumns;
    if (state.texts.twinCount() > 0) return state.texts.columns();
    return std::nullopt;
}

// A column the caller cannot see.
SQLRETURN invalidColumn(HandleState* state)
{
    return fail(state, QStringLiteral("07009"), QStringLiteral("Invalid descriptor index"));
}

SQLRETURN busyError(HandleState* state)
{
    return fail(state, QStringLiteral("HY010"),
                QStringLiteral("Another statement is still executing on this connection"));
}

// True when an asynchronous execution of another call holds the connection.
bool busy(const std::shared_ptr<ConnState>& conn)
{
    return conn && conn->busy.load() != SQL_NULL_HSTMT;
}

// Runs a forwarded statement call unless the connection is busy. A call that
// moves the cursor (`newPosition`) ends the piecewise read of a value.
template <typename Call>
SQLRETURN onStatement(SQLHSTMT handle, Call&& call, bool newPosition = false)
{
    const Utf8Locale utf8;
    StmtState* state = stmtStateInCall(handle);
    if (state && newPosition && state->pieces.column != 0) state->pieces = {};
    if (state && busy(state->conn)) return busyError(state);
    return keep(state, SQL_HANDLE_STMT, handle, call());
}

template <typename Call>
SQLRETURN onConnection(SQLHDBC handle, Call&& call)
{
    const Utf8Locale utf8;
    auto state = connState(handle);
    if (busy(state)) return busyError(state.get());
    return keep(state.get(), SQL_HANDLE_DBC, handle, call());
}

// --- Character values read as bytes -------------------------------------------

// The PostgreSQL driver puts a NUL over the last byte of the last piece when a
// character value is read as bytes in more than one piece. A single read of
// the whole value is right, so the value is read whole once and its pieces
// are handed out here, as the driver would hand them out.

bool isCharacterColumn(SQLHSTMT statement, SQLUSMALLINT column)
{
    SQLLEN type = 0;
    if (!SQL_SUCCEEDED(::SQLColAttribute(statement, column, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type)))
        return false;
    switch (type) {
    case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR:
    case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR:
        return true;
    default:
        return false;
    }
}

SQLRETURN getCharacterBytes(StmtState& state, SQLUSMALLINT column, SQLPOINTER value, SQLLEN bufferLength,
                            SQLLEN* indicator)
{
    auto& pieces = state.pieces;
    if (pieces.column != column) {
        pieces = {};
        char probe = 0;
        SQLLEN total = 0;
        SQLRETURN rc = ::SQLGetData(state.handle, column, SQL_C_BINARY, &probe, 0, &total);
        if (!SQL_SUCCEEDED(rc) || total == SQL_NULL_DATA || total == SQL_NO_TOTAL) {
            if (rc == SQL_SUCCESS_WITH_INFO && total == SQL_NULL_DATA) rc = SQL_SUCCESS;
            if (SQL_SUCCEEDED(rc) && total == SQL_NO_TOTAL)
                return keep(&state, SQL_HANDLE_STMT, state.handle,
                            ::SQLGetData(state.handle, column, SQL_C_BINARY, value, bufferLength, indicator));
            if (indicator && SQL_SUCCEEDED(rc)) *indicator = total;
            return keep(&state, SQL_HANDLE_STMT, state.handle, rc);
        }
        pieces.bytes.resize(total);
        if (total > 0) {
            SQLLEN read = 0;
            rc = ::SQLGetData(state.handle, column, SQL_C_BINARY, pieces.bytes.data(), total, &read);
            if (!SQL_SUCCEEDED(rc)) {
                pieces = {};
                return keep(&state, SQL_HANDLE_STMT, state.handle, rc);
            }
        }
        pieces.column = column;
    }
    if (pieces.done) {
        state.clearRecords();
        return SQL_NO_DATA;
    }
    const qsizetype remaining = pieces.bytes.size() - pieces.offset;
    const qsizetype count = std::min<qsizetype>(remaining, bufferLength);
    std::memcpy(value, pieces.bytes.constData() + pieces.offset, size_t(count));
    if (indicator) *indicator = SQLLEN(remaining);
    pieces.offset += count;
    if (count < remaining) {
        state.setRecord(makeRecord(QStringLiteral("01004"), QStringLiteral("String data, right truncated")));
        return SQL_SUCCESS_WITH_INFO;
    }
    pieces.done = true;
    state.clearRecords();
    return SQL_SUCCESS;
}

// --- Dates and time stamps the driver wrote anew ------------------------------

// The driver's text of a judged column (see exacttexts.h), or UnreadableText
// in its place.
SQLRETURN getJudgedText(StmtState& state, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER value,
                        SQLLEN bufferLength, SQLLEN* indicator)
{
    SQLLEN length = 0;
    const SQLRETURN rc = keep(&state, SQL_HANDLE_STMT, state.handle,
                              ::SQLGetData(state.handle, column, cType, value, bufferLength, &length));
    if (indicator) *indicator = length;
    if (!SQL_SUCCEEDED(rc) || length < 0) return rc;
    const bool wide = cType == SQL_C_WCHAR;
    const qsizetype units = std::min<qsizetype>(length, bufferLength) / (wide ? 2 : 1);
    const QString text = wide ? QString::fromUtf16(static_cast<const char16_t*>(value), units)
                              : QString::fromUtf8(static_cast<const char*>(value), units);
    // A piece of the text cannot be judged: a judged value is read whole.
    if (rc != SQL_SUCCESS)
        return fail(&state, QStringLiteral("22007"),
                    QStringLiteral("The driver cannot read this date or time stamp exactly in pieces"));
    if (!state.texts.unreadable(column, text)) return rc;
    const QByteArray marker = wide ? QByteArray(reinterpret_cast<const char*>(UnreadableText.utf16()),
                                                UnreadableText.size() * 2)
                                   : UnreadableText.toUtf8();
    const qsizetype terminator = wide ? 2 : 1;
    if (bufferLength < marker.size() + terminator)
        return fail(&state, QStringLiteral("22007"),
                    QStringLiteral("The driver cannot read this date or time stamp exactly"));
    std::memcpy(value, marker.constData(), size_t(marker.size()));
    std::memset(static_cast<char*>(value) + marker.size(), 0, size_t(terminator));
    if (indicator) *indicator = marker.size();
    return rc;
}

// --- Statement texts ----------------------------------------------------------

// The argument modes of the procedure a CALL names, one letter per argument
// ('i' in, 'o' out, 'b' in and out), from the server's catalog.
QString argumentModes(SQLHDBC connection, const QString& text)
{
    static const QRegularExpression call(QStringLiteral("^\\s*\\{?\\s*(?:CALL|EXEC|EXECUTE)\\s+([^(\\s]+)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = call.match(text);
    if (!match.hasMatch()) return {};
    return lookupInternal(connection,
                          QStringLiteral("SELECT coalesce(array_to_string(proargmodes, ''), repeat('i', pronargs)) "
                                         "FROM pg_proc WHERE oid = to_regproc(")
                              + SqlDialect::quoteLiteral(match.captured(1)) + u')')
        .value_or(QString());
}

// Before the layer runs a statement it built or rewrote after the caller's
// own statements: standard_conforming_strings must still be on. False with
// the refusal recorded on `state`.
bool standardStringsChecked(StmtState& state)
{
    if (!state.conn->stringsUnchecked.load()) return true;
    DiagRecords errors;
    if (!ensureStandardStrings(state.conn->handle, &errors, &state.internal)) {
        state.setRecords(errors);
        return false;
    }
    state.conn->stringsUnchecked.store(false);
    return true;
}

// Commits the driver's implicit transaction before a statement it runs
// without a cursor (see openresults.h); never a transaction block the caller
// opened, which holds the open results itself.
bool protectOpenResults(StmtState& state, DiagRecords* errors)
{
    return state.conn->callerTransaction || state.conn->openResults.protect(state.conn->handle, errors);
}

// The dialect layer's questions run without a cursor, protected like any
// such statement.
std::optional<QString> ask(StmtState& state, const QString& query)
{
    if (!protectOpenResults(state, nullptr) || !standardStringsChecked(state)) return std::nullopt;
    return lookupInternal(state.conn->handle, query, &state.internal);
}

SqlDialect::CatalogLookup lookupFor(StmtState& state)
{
    return [&state](const QString& query) { return ask(state, query); };
}

// Whether the statement runs inside a transaction block: with auto commit off
// the driver opens one before it; with auto commit on, a BEGIN of the
// caller's that the server still has open (a script may have ended it).
SqlDialect::TransactionBlockQuery transactionBlockFor(StmtState& state)
{
    return [&state]() -> std::optional<bool> {
        SQLULEN autocommit = SQL_AUTOCOMMIT_ON;
        if (SQL_SUCCEEDED(::SQLGetConnectAttr(state.conn->handle, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr))
            && autocommit == SQL_AUTOCOMMIT_OFF)
            return true;
        if (!state.conn->callerTransaction)
            return false;
        // The transaction began before this question's own statement.
        const auto open = ask(state, QStringLiteral("/* transaction check */ SELECT now() <> statement_timestamp()"));
        if (!open)
            return std::nullopt;
        return *open == u"1" || *open == u"t";
    };
}

// The statements to run for `text`, or an error recorded on `state`.
struct Plan {
    QStringList prelude;
    QString last;
    bool keepRows = false;  // a SHOW or EXPLAIN whose rows are served again later
    bool built = false;     // the layer built or rewrote what runs
};

std::optional<Plan> plan(StmtState& state, const QString& text)
{
    if (const QString refusal = standardStringsRefusal(text); !refusal.isEmpty()) {
        fail(&state, QStringLiteral("42000"), refusal);
        return std::nullopt;
    }
    state.identity.table.clear();
    state.identity.checksOneRow = false;
    state.texts = {};
    const SqlDialect::PositionedStatement positioned = planPositioned(state, text, lookupFor(state));
    if (!positioned.refusal.isEmpty()) {
        fail(&state, QStringLiteral("24000"), positioned.refusal);
        return std::nullopt;
    }
    state.identity.checksOneRow = positioned.positioned;
    state.identity.row = positioned.row;
    state.identity.deletes = positioned.deletes;
    const SqlDialect::Translation translation =
        SqlDialect::translate(positioned.text, lookupFor(state), transactionBlockFor(state));
    if (!translation.refusal.isEmpty()) {
        fail(&state, QStringLiteral("42000"), translation.refusal);
        return std::nullopt;
    }
    Plan result;
    if (translation.servesPreviousResult && state.conn->previousResultQuery) {
        result.last = *state.conn->previousResultQuery;
        result.built = true;
        return result;
    }
    if (translation.statements.isEmpty()) {
        fail(&state, QStringLiteral("42000"), QStringLiteral("The statement is empty"));
        return std::nullopt;
    }
    result.prelude = translation.statements.mid(0, translation.statements.size() - 1);
    result.last = translation.statements.last();
    result.keepRows = translation.remembersResult;
    // A row's identity reads the same whatever standard_conforming_strings
    // says: only the dialect layer's own rewrites need the setting checked.
    result.built = !result.prelude.isEmpty() || result.last != positioned.text || result.keepRows;
    if (result.prelude.isEmpty() && !result.keepRows) result.last = planIdentity(state, result.last, lookupFor(state));
    if (result.prelude.isEmpty() && !result.keepRows && !isDataChangingWith(result.last)) {
        const auto exact = planExactTexts(state, result.last);
        if (!exact) return std::nullopt;
        result.last = *exact;
    }
    // The driver opens a cursor only for statements that begin with SELECT or
    // WITH; a leading comment makes it run this one plainly, rows and all.
    if (isDataChangingWith(result.last)) result.last.prepend(QStringLiteral("/* without cursor */ "));
    return result;
}

// Puts the server's error position into the first record of a statement the
// server refused as written.
void addErrorPosition(StmtState& state, const QString& text)
{
    DiagRecords records = state.records();
    if (records.isEmpty() || !state.conn->positions) return;
    const int position = state.conn->positions->position(text, records.first().state);
    if (position <= 0) return;
    records.first().position = position;
    state.setRecords(records);
}

// A statement runs in steps: the layer's questions to the catalog, the
// describing of its result, the statements before it, itself. A cancel that
// came during one of them ends the statement before the next reaches the
// server; the step it hit may have taken it for its own failure.
bool cancelledBefore(StmtState& state)
{
    if (!state.cancelRequested.load()) return false;
    fail(&state, QStringLiteral("57014"), QStringLiteral("canceling statement due to user request"));
    return true;
}

bool runPrelude(StmtState& state, const QStringList& prelude)
{
    for (const QString& statement : prelude) {
        if (cancelledBefore(state)) return false;
        DiagRecords errors;
        if (!runInternal(state.conn->handle, statement, &errors, &state.internal)) {
            state.setRecords(errors);
            return false;
        }
    }
    return true;
}

void noteTransactionBlock(StmtState& state, const QString& text, SQLRETURN rc)
{
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        state.conn->callerTransaction = transactionBlockAfter(state.conn->callerTransaction, text);
}

// After a caller's statement that may have changed the search path, the
// support's domain goes back at its end (see supportpath.h). Returns `rc`.
SQLRETURN keepSupportPath(StmtState& state, const QString& text, SQLRETURN rc)
{
    const PathChange change = searchPathChange(text);
    if ((SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) && change != PathChange::None && protectOpenResults(state, nullptr))
        lookupInternal(state.conn->handle, withoutServerCursor(QStringLiteral("SELECT ") + supportPathAppend(change)),
                       &state.internal);
    return rc;
}

// Ends the statement's previous result and keeps the connection's open
// results alive across what is about to run (see openresults.h). Preparing
// a positioned statement leaves them as they are: committing the driver's
// transaction would make the server materialise the very result the
// statement is positioned on, which the caller closes before executing it.
bool startExecution(StmtState& state, const QStringList& prelude, const QString& last, bool readsRowsFirst,
                    bool preparing = false)
{
    OpenResults& results = state.conn->openResults;
    closeOwnedCursor(state);
    results.closed(state.handle);
    state.identity.resultClosed();
    state.reading = {};
    if (preparing && prelude.isEmpty() && state.identity.checksOneRow) return true;
    if (prelude.isEmpty() && OpenResults::endsTransaction(last)) return true;
    if (prelude.isEmpty() && !readsRowsFirst && OpenResults::readsThroughCursor(last)) return true;
    DiagRecords errors;
    if (protectOpenResults(state, &errors)) return true;
    state.setRecords(errors);
    return false;
}

// The driver notes (01S02) that it changed the cursor the caller asked for
// whenever a statement cannot be read through that cursor, also when the
// statement returns no rows at all: then there is no cursor and nothing to
// report, and the note would stand as the statement's outcome.
bool onlyCursorChanges(const DiagRecords& records)
{
    return !records.isEmpty() && std::all_of(records.cbegin(), records.cend(), [](const DiagRecord& record) {
        return record.state == QLatin1String("01S02");
    });
}

SQLRETURN finishExecution(StmtState& state, const QString& last, SQLRETURN rc)
{
    state.conn->stringsUnchecked.store(true);
    OpenResults& results = state.conn->openResults;
    if (!SQL_SUCCEEDED(rc)) {
        results.risked();
        return checkOneRow(state, rc);
    }
    const bool throughCursor = OpenResults::readsThroughCursor(last);
    if (!throughCursor) results.transactionEnded();
    if (OpenResults::endsTransaction(last)) results.risked();
    SQLSMALLINT columns = 0;
    if (SQL_SUCCEEDED(::SQLNumResultCols(state.handle, &columns)) && columns > 0) {
        results.opened(state.conn->handle, state.handle, throughCursor);
        state.reading = results.reading(throughCursor);
        state.texts.opened(state.handle, columns);
        identityOpened(state, SQLSMALLINT(columns - state.texts.twinCount()));
    }
    if (rc == SQL_SUCCESS_WITH_INFO && columns == 0 && onlyCursorChanges(state.records())) {
        state.clearRecords();
        return checkOneRow(state, SQL_SUCCESS);
    }
    return checkOneRow(state, rc);
}

// The caller's statement again, when it failed only for naming a public
// synonym with its owner (see publicsynonyms.h).
std::optional<QString> publicSynonymRetry(StmtState& state, const QString& text)
{
    if (!namesMissingRelation(state.records())) return std::nullopt;
    return withPublicSynonyms(text, lookupFor(state));
}

SQLRETURN execDirectNow(StmtState& state, const QString& text, bool retried = false)
{
    const Utf8Locale utf8;
    const auto steps = plan(state, text);
    if (!steps || cancelledBefore(state)) return SQL_ERROR;
    if (steps->built && !standardStringsChecked(state)) return SQL_ERROR;
    if (!startExecution(state, steps->prelude, steps->last, steps->keepRows)) return SQL_ERROR;
    if (steps->keepRows) state.conn->previousResultQuery.reset();
    if (!runPrelude(state, steps->prelude)) return SQL_ERROR;
    QString last = steps->last;
    if (steps->keepRows) {
        // Read the rows once and serve them from the server from now on, so
        // the statement never runs twice.
        DiagRecords errors;
        const auto rows = queryInternal(state.conn->handle, last, &errors, &state.internal, ColumnTypes::Read);
        if (!rows) {
            state.setRecords(errors);
            return SQL_ERROR;
        }
        if (!rows->columnNames.isEmpty()) {
            last = servingQuery(*rows);
            state.conn->previousResultQuery = last;
        }
    }
    if (cancelledBefore(state) || !beginOneRow(state)) return SQL_ERROR;
    std::u16string wide = toWide(last);
    const bool ownCursor = ownsCursorFor(state, last, false);
    const PlainRead plainRead(state);
    const SQLRETURN rc = ownCursor ? openOwnedCursor(state, last, false)
                                   : keep(&state, SQL_HANDLE_STMT, state.handle,
                                          ::SQLExecDirectW(state.handle, reinterpret_cast<SQLWCHAR*>(wide.data()),
                                                           static_cast<SQLINTEGER>(wide.size())));
    if (rc == SQL_ERROR && !retried && steps->prelude.isEmpty())
        if (const auto again = publicSynonymRetry(state, text)) return execDirectNow(state, *again, true);
    if (rc == SQL_ERROR && steps->prelude.isEmpty() && last == text) addErrorPosition(state, text);
    noteTransactionBlock(state, text, rc);
    return keepSupportPath(state, text, finishExecution(state, last, rc));
}

SQLRETURN prepareOnDriver(StmtState& state, const QString& text)
{
    std::u16string wide = toWide(text);
    return keep(&state, SQL_HANDLE_STMT, state.handle,
                ::SQLPrepareW(state.handle, reinterpret_cast<SQLWCHAR*>(wide.data()), static_cast<SQLINTEGER>(wide.size())));
}

SQLRETURN prepareNow(StmtState& state, const QString& text)
{
    const auto steps = plan(state, text);
    if (!steps) return SQL_ERROR;
    if ((steps->built || state.parameterDirection) && !standardStringsChecked(state)) return SQL_ERROR;
    if (!startExecution(state, steps->prelude, steps->last, false, true)) return SQL_ERROR;
    state.preparedPrelude = steps->prelude;
    state.preparedLast = steps->last;
    state.argumentModes = state.parameterDirection ? argumentModes(state.conn->handle, steps->last) : QString();
    const PlainRead plainRead(state);
    const SQLRETURN rc = prepareOnDriver(state, steps->last);
    if (rc == SQL_ERROR && steps->prelude.isEmpty() && steps->last == text) addErrorPosition(state, text);
    return rc;
}

// Prepares `again` in place of the prepared statement and executes it; the
// parameters stay bound. (The driver sends a prepared statement to the
// server only when it is executed, so a missing relation shows here.)
SQLRETURN executeAgain(StmtState& state, const QString& again)
{
    const SQLRETURN rc = prepareOnDriver(state, again);
    if (!SQL_SUCCEEDED(rc)) return rc;
    state.preparedLast = again;
    return keep(&state, SQL_HANDLE_STMT, state.handle, ::SQLExecute(state.handle));
}

SQLRETURN executeNow(StmtState& state)
{
    const Utf8Locale utf8;
    if (!state.preparedPrelude.isEmpty() && !standardStringsChecked(state)) return SQL_ERROR;
    if (!startExecution(state, state.preparedPrelude, state.preparedLast, false)) return SQL_ERROR;
    if (!runPrelude(state, state.preparedPrelude) || cancelledBefore(state) || !beginOneRow(state))
        return SQL_ERROR;
    const bool ownCursor = ownsCursorFor(state, state.preparedLast, true);
    const PlainRead plainRead(state);
    SQLRETURN rc = ownCursor ? openOwnedCursor(state, state.preparedLast, true)
                             : keep(&state, SQL_HANDLE_STMT, state.handle, ::SQLExecute(state.handle));
    if (rc == SQL_ERROR && state.preparedPrelude.isEmpty())
        if (const auto again = publicSynonymRetry(state, state.preparedLast)) rc = executeAgain(state, *again);
    noteTransactionBlock(state, state.preparedText, rc);
    return keepSupportPath(state, state.preparedText, finishExecution(state, state.preparedLast, rc));
}

// The outcome of the statement's asynchronous call, once its worker has
// ended it; SQL_STILL_EXECUTING until then. Waits up to `grace` for the end.
SQLRETURN collect(StmtState& state, AsyncCall call, std::chrono::milliseconds grace = {})
{
    if (state.asyncCall != call) return fail(&state, QStringLiteral("HY010"), QStringLiteral("Function sequence error"));
    if (!state.workerDone(grace)) return SQL_STILL_EXECUTING;
    state.asyncCall = AsyncCall::None;
    state.conn->busy.store(SQL_NULL_HSTMT);
    return state.asyncResult.load();
}

// Starts `work` on the statement's worker thread; the connection is busy
// until its outcome is collected.
void startOnWorker(StmtState& state, AsyncCall call, std::function<SQLRETURN()> work)
{
    state.conn->busy.store(state.handle);
    state.asyncCall = call;
    state.startWork(std::move(work));
}

// How long a call that polls a running execution may wait for its end: a
// statement that ends meanwhile is handed over at once instead of after the
// caller's next sleep.
constexpr std::chrono::milliseconds pollGrace{1};

// Runs an execution, on a worker thread when the statement is asynchronous.
template <typename Work>
SQLRETURN execution(const std::shared_ptr<StmtState>& state, AsyncCall call, Work work)
{
    if (state->asyncCall != AsyncCall::None) return collect(*state, call, pollGrace);
    if (busy(state->conn)) return busyError(state.get());
    state->cancelRequested.store(false);
    if (!state->asyncEnabled) return work();
    startOnWorker(*state, call, std::move(work));
    return SQL_STILL_EXECUTING;
}

// How long an asynchronous fetch may keep its caller before it answers
// SQL_STILL_EXECUTING: a block the server sends at once is handed over
// without a round of polling, a slow one leaves the caller free. A fetch
// ahead (FetchAheadAttr) leaves its caller at once.
constexpr std::chrono::milliseconds fetchGrace{10};

// The rows of a rowset: SQLExtendedFetch reads SQL_ROWSET_SIZE, the others
// the row array size.
qint64 rowsetSize(const StmtState& state, AsyncCall kind)
{
    SQLULEN rows = 1;
    ::SQLGetStmtAttrW(state.handle, kind == AsyncCall::ExtendedFetch ? SQL_ROWSET_SIZE : SQL_ATTR_ROW_ARRAY_SIZE, &rows, 0,
                      nullptr);
    return std::max<qint64>(1, qint64(rows));
}

// The offset of a fetch, a bookmark's row for SQL_FETCH_BOOKMARK: SQLFetchScroll
// reads the bookmark through SQL_ATTR_FETCH_BOOKMARK_PTR and moves `offset`
// rows from it, SQLExtendedFetch is given the bookmark itself.
SQLLEN fetchOffset(const StmtState& state, AsyncCall kind, SQLSMALLINT orientation, SQLLEN offset)
{
    if (orientation != SQL_FETCH_BOOKMARK || kind != AsyncCall::FetchScroll) return offset;
    SQLINTEGER* bookmark = nullptr;
    ::SQLGetStmtAttrW(state.handle, SQL_ATTR_FETCH_BOOKMARK_PTR, &bookmark, 0, nullptr);
    return bookmark ? *bookmark + offset : 0;
}

// The rows a fetch of the driver's own cursor hands out at a time, as the
// reading of the result counts them: SQLExtendedFetch is counted a row a
// call.
qint64 forwardRowset(const StmtState& state, AsyncCall kind)
{
    return kind == AsyncCall::ExtendedFetch ? 1 : qint64(state.rowArraySize);
}

// A fetch as the caller asked for it: follows the caller's forward reading of
// the result; a forward fetch of a result whose cursor was lost, a scroll
// that found its session or cursor gone, and any fetch after a failed one,
// fails instead of reporting the end (see openresults.h). A new position
// ends the piecewise read of a value.
template <typename Call>
SQLRETURN fetchNow(StmtState& state, AsyncCall kind, SQLSMALLINT orientation, SQLLEN offset, Call& call)
{
    const Utf8Locale utf8;
    if (state.pieces.column != 0) state.pieces = {};
    state.identity.positioned.reset();
    ResultReading& reading = state.reading;
    if (reading.fetchFailed) {
        state.setRecords(OpenResults::failedBefore());
        return SQL_ERROR;
    }
    OpenResults& open = state.conn->openResults;
    if (state.owned) {
        const SQLRETURN rc = fetchOwned(state, orientation, fetchOffset(state, kind, orientation, offset),
                                        rowsetSize(state, kind),
                                        [&](qint64* rows) { return call(rows, SQL_FETCH_NEXT, 0); });
        if (rc == SQL_ERROR) {
            open.risked();
            reading.fetchFailed = true;
        }
        return rc;
    }
    if (orientation != SQL_FETCH_NEXT) reading.rows = -1;
    const qint64 rowset = forwardRowset(state, kind);
    if (const auto lost = open.lostBeforeFetch(state.conn->handle, state.handle, reading, orientation, rowset)) {
        state.setRecords(*lost);
        return SQL_ERROR;
    }
    const bool scroll = reading.rows < 0 && open.mayAskServer(reading, orientation);
    qint64 rows = 1;
    const SQLRETURN rc = keep(&state, SQL_HANDLE_STMT, state.handle, call(&rows, orientation, offset));
    if (kind != AsyncCall::ExtendedFetch && rowset > 1)
        rows = state.rowsFetched ? qint64(*state.rowsFetched) : rowset;
    if (scroll && (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)) {
        const bool broughtRow = SQL_SUCCEEDED(rc) && rows > 0;
        if (const auto lost = open.lostAfterScroll(state.conn->handle, state.handle, reading, broughtRow)) {
            state.setRecords(*lost);
            reading.fetchFailed = true;
            return SQL_ERROR;
        }
    }
    if (rc == SQL_ERROR) {
        open.risked();
        reading.fetchFailed = true;
    }
    if (SQL_SUCCEEDED(rc) && reading.rows >= 0) reading.rows += rows;
    return rc;
}

// Runs a fetch, on the worker thread when the statement is asynchronous and
// the driver may have to ask the server for the rows; every other fetch is
// served from the rows the driver holds, at once.
template <typename Call>
SQLRETURN fetching(SQLHSTMT statement, AsyncCall kind, SQLSMALLINT orientation, SQLLEN offset, Call call)
{
    StmtState* state = stmtStateInCall(statement);
    if (!state) {
        qint64 rows = 1;
        return call(&rows, orientation, offset);
    }
    if (state->asyncCall != AsyncCall::None) return collect(*state, kind, fetchGrace);
    if (busy(state->conn)) return busyError(state);
    const bool mayAskServer =
        state->owned ? !state->reading.fetchFailed &&
                           !answeredAtOnce(*state, orientation, fetchOffset(*state, kind, orientation, offset),
                                                rowsetSize(*state, kind))
                     : state->conn->openResults.mayAskServer(state->reading, orientation,
                                                             forwardRowset(*state, kind));
    if (!state->asyncEnabled || !mayAskServer) return fetchNow(*state, kind, orientation, offset, call);
    startOnWorker(*state, kind, [state, kind, orientation, offset, call]() mutable {
        return fetchNow(*state, kind, orientation, offset, call);
    });
    return collect(*state, kind, state->fetchAhead ? std::chrono::milliseconds{} : fetchGrace);
}

// Ends a running asynchronous call before its handle goes away.
void settle(const std::shared_ptr<StmtState>& state)
{
    if (!state || state->asyncCall == AsyncCall::None) return;
    if (!state->workerDone({})) {
        state->internal.cancel();
        ::SQLCancel(state->handle);
    }
    state->awaitWorker();
    state->asyncCall = AsyncCall::None;
    state->conn->busy.store(SQL_NULL_HSTMT);
}

void settleConnection(const std::shared_ptr<ConnState>& conn)
{
    if (!conn) return;
    const SQLHSTMT running = conn->busy.load();
    if (running) settle(stmtState(running));
}

// --- Connecting ---------------------------------------------------------------

// A connection runs with standard_conforming_strings on (see
// standardstrings.h), or not at all.
bool makeStandardStrings(ConnState& conn, DiagRecords* errors)
{
    conn.stringsUnchecked.store(false);
    if (ensureStandardStrings(conn.handle, nullptr)) return true;
    if (errors)
        *errors = {makeRecord(QStringLiteral("08004"),
                              QStringLiteral("The server does not run with standard_conforming_strings on, "
                                             "the connection is refused"))};
    return false;
}

// The session's first statement: the server's encoding and the session's
// process, and the support's schema domain added at the end of the search
// path (see supportpath.h).
const QString SessionFacts =
    QStringLiteral("SELECT pg_catalog.current_setting('server_encoding'), pg_catalog.pg_backend_pid(), ")
    + supportPathAppend();

// The login of a connect string as libpq options, for a side session.
QString sideSessionConninfo(const QString& connectString, const QString& applicationName)
{
    const auto keys = parseConnectString(connectString);
    const ConnectFacts facts = connectFacts(connectString);
    QMap<QString, QString> values = parseConninfo(keys.value(QStringLiteral("PQOPT")));
    auto put = [&values](const char* key, const QString& value) {
        if (!value.isEmpty()) values.insert(QLatin1String(key), value);
    };
    put("host", facts.host);
    put("port", facts.port);
    put("user", facts.user);
    put("dbname", facts.database);
    put("password", keys.value(QStringLiteral("PWD")));
    values.insert(QStringLiteral("connect_timeout"), QStringLiteral("5"));
    values.insert(QStringLiteral("application_name"), applicationName);
    return conninfoText(values);
}

// Rows per block when the connect string asks for declare/fetch mode (the
// driver's default block is 100 rows), 0 otherwise.
qint64 declareFetchBlockRows(const QString& connectString)
{
    const auto keys = parseConnectString(connectString);
    if (keys.value(QStringLiteral("USEDECLAREFETCH")) != QStringLiteral("1")) return 0;
    return keys.value(QStringLiteral("FETCH"), QStringLiteral("100")).toLongLong();
}

// Gives a failed connect's first record the state the server refused the
// login with, when it did (see loginrefusal.h).
void markLoginRefusal(ConnState& conn, const QString& connectString)
{
    DiagRecords records = conn.records();
    if (records.isEmpty() || !records.first().state.startsWith(QStringLiteral("08"))) return;
    const QString state = loginRefusalState(sideSessionConninfo(connectString, QStringLiteral("Tessary login check")));
    if (state.isEmpty()) return;
    DiagRecord& first = records.first();
    first.state = state;
    first.native = nativeErrorForState(state);
    conn.setRecords(records);
}

QString keyConnectString(const ConnectFacts& facts)
{
    return QStringLiteral(";UID=") + facts.user + QStringLiteral(";PWD=") + PasswordMask +
           QStringLiteral(";SERVERDB=") + facts.database + QStringLiteral(";SERVERNODE=") + facts.serverNode() +
           u';';
}

// Writes a text into a wide buffer of `bufferBytes` bytes; the length is
// given in bytes.
SQLRETURN putWideBytes(const QString& text, SQLPOINTER value, SQLSMALLINT bufferBytes, SQLSMALLINT* length)
{
    const qsizetype bytes = text.size() * 2;
    if (length) *length = static_cast<SQLSMALLINT>(std::min<qsizetype>(bytes, SHRT_MAX));
    if (!value || bufferBytes < 2) return SQL_SUCCESS_WITH_INFO;
    const qsizetype room = (bufferBytes / 2) - 1;
    const qsizetype used = std::min<qsizetype>(room, text.size());
    std::memcpy(value, text.utf16(), static_cast<size_t>(used) * 2);
    static_cast<SQLWCHAR*>(value)[used] = 0;
    return used < text.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

// Writes a text into a wide buffer of `bufferChars` characters.
SQLRETURN putWideChars(const QString& text, SQLWCHAR* buffer, SQLSMALLINT bufferChars, SQLSMALLINT* length)
{
    if (length) *length = static_cast<SQLSMALLINT>(std::min<qsizetype>(text.size(), SHRT_MAX));
    if (!buffer || bufferChars < 1) return SQL_SUCCESS_WITH_INFO;
    const qsizetype used = std::min<qsizetype>(bufferChars - 1, text.size());
    std::memcpy(buffer, text.utf16(), static_cast<size_t>(used) * 2);
    buffer[used] = 0;
    return used < text.size() ? SQL_SUCCESS_WITH_INFO : SQL_SUCCESS;
}

SQLRETURN putState(const QString& state, SQLWCHAR* buffer)
{
    if (!buffer) return SQL_SUCCESS;
    for (int i = 0; i < 5; ++i) buffer[i] = i < state.size() ? state[i].unicode() : u' ';
    buffer[5] = 0;
    return SQL_SUCCESS;
}

SQLULEN integerValue(SQLPOINTER value) { return static_cast<SQLULEN>(reinterpret_cast<uintptr_t>(value)); }

}  // namespace

void setReportNIConnection(bool on) { reportNI.store(on); }

// --- Environment and handles ---------------------------------------------------

SQLRETURN SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE inputHandle, SQLHANDLE* outputHandle)
{
    if (handleType == SQL_HANDLE_STMT) {
        auto conn = connState(inputHandle);
        if (busy(conn)) return busyError(conn.get());
        const SQLRETURN rc = keep(conn.get(), SQL_HANDLE_DBC, inputHandle,
                                  ::SQLAllocHandle(handleType, inputHandle, outputHandle));
        if (SQL_SUCCEEDED(rc) && conn && outputHandle) registerStmt(*outputHandle, conn);
        return rc;
    }
    const SQLRETURN rc = ::SQLAllocHandle(handleType, inputHandle, outputHandle);
    if (SQL_SUCCEEDED(rc) && outputHandle) {
        if (handleType == SQL_HANDLE_ENV) registerEnv(*outputHandle);
        if (handleType == SQL_HANDLE_DBC) registerConn(*outputHandle, inputHandle);
    }
    return rc;
}

SQLRETURN SQLAllocStmt(SQLHDBC connection, SQLHSTMT* statement)
{
    return SQLAllocHandle(SQL_HANDLE_STMT, connection, statement);
}

SQLRETURN SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle)
{
    if (handleType == SQL_HANDLE_STMT) {
        const auto state = stmtState(handle);
        settle(state);
        if (state) closeOwnedCursor(*state);
        if (state) state->conn->openResults.closed(handle);
        if (state) state->conn->handedOutCursors.forget(handle);
        if (state) abandonOneRow(*state);
    }
    if (handleType == SQL_HANDLE_DBC) settleConnection(connState(handle));
    const SQLRETURN rc = ::SQLFreeHandle(handleType, handle);
    if (rc == SQL_SUCCESS) forget(handle);
    return rc;
}

SQLRETURN SQLSetEnvAttr(SQLHENV environment, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    return keep(envState(environment).get(), SQL_HANDLE_ENV, environment,
                ::SQLSetEnvAttr(environment, attribute, value, length));
}

// --- Connections -------------------------------------------------------------

SQLRETURN SQLDriverConnectW(SQLHDBC connection, SQLHWND window, SQLWCHAR* inConnectionString, SQLSMALLINT inLength,
                            SQLWCHAR* outConnectionString, SQLSMALLINT outBufferLength, SQLSMALLINT* outLength,
                            SQLUSMALLINT driverCompletion)
{
    auto conn = connState(connection);
    if (!conn)
        return ::SQLDriverConnectW(connection, window, inConnectionString, inLength, outConnectionString,
                                   outBufferLength, outLength, driverCompletion);
    const QString text = fromWide(inConnectionString, inLength == SQL_NTS ? -1 : inLength);
    conn->keyConnectString = keyConnectString(connectFacts(text));
    conn->previousResultQuery.reset();
    conn->callerTransaction = false;
    conn->positions.reset();
    conn->canceller.reset();
    conn->openResults.clear();
    conn->openResults.setBlockRows(declareFetchBlockRows(text));

    // The driver's own completed connect string holds the password: never
    // handed back.
    SQLRETURN rc = ::SQLDriverConnectW(connection, window, inConnectionString, inLength, nullptr, 0, nullptr,
                                       driverCompletion);
    if (outLength) *outLength = 0;
    if (outConnectionString && outBufferLength > 0) outConnectionString[0] = 0;
    keep(conn.get(), SQL_HANDLE_DBC, connection, rc);
    if (rc == SQL_ERROR) markLoginRefusal(*conn, text);
    if (!SQL_SUCCEEDED(rc)) return rc;

    DiagRecords errors;
    if (!makeStandardStrings(*conn, &errors)) {
        ::SQLDisconnect(connection);
        conn->setRecords(errors);
        return SQL_ERROR;
    }
    const auto facts = queryInternal(connection, withoutServerCursor(SessionFacts));
    const auto row = facts && !facts->rows.isEmpty() ? facts->rows.first() : QList<std::optional<QString>>();
    conn->unicodeDatabase = row.value(0) == QStringLiteral("UTF8");
    if (const auto pid = row.value(1))
        conn->canceller = std::make_unique<ServerCancel>(sideSessionConninfo(text, QStringLiteral("Tessary cancel")),
                                                         pid->toLongLong());
    conn->positions =
        std::make_unique<ErrorPositionFinder>(sideSessionConninfo(text, QStringLiteral("Tessary error positions")));
    return rc;
}

SQLRETURN SQLDisconnect(SQLHDBC connection)
{
    auto conn = connState(connection);
    settleConnection(conn);
    if (conn) {
        conn->previousResultQuery.reset();
        conn->callerTransaction = false;
        conn->positions.reset();
        conn->canceller.reset();
        conn->openResults.clear();
    }
    return keep(conn.get(), SQL_HANDLE_DBC, connection, ::SQLDisconnect(connection));
}

SQLRETURN SQLSetConnectAttrW(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    auto conn = connState(connection);
    if (!conn) return ::SQLSetConnectAttrW(connection, attribute, value, length);
    if (busy(conn)) return busyError(conn.get());
    const auto number = static_cast<SQLINTEGER>(reinterpret_cast<intptr_t>(value));
    switch (attribute) {
    case SqlModeAttr:
        if (number < 1 || number > 5) return fail(conn.get(), QStringLiteral("HY024"), QStringLiteral("Invalid SQL mode"));
        conn->sqlMode = number;
        conn->clearRecords();
        return SQL_SUCCESS;
    case TimeoutAttr:
        conn->timeout = number;
        conn->clearRecords();
        return SQL_SUCCESS;
    case UnicodeDatabaseAttr:
    case PendingChangesAttr:
        return fail(conn.get(), QStringLiteral("HY092"), QStringLiteral("The attribute can only be read"));
    case SQL_ATTR_TXN_ISOLATION: {
        const bool versionizing = static_cast<SQLUINTEGER>(number) == IsoVersionizing;
        const SQLPOINTER level = versionizing ? reinterpret_cast<SQLPOINTER>(SQL_TXN_REPEATABLE_READ) : value;
        const SQLRETURN rc = keep(conn.get(), SQL_HANDLE_DBC, connection,
                                  ::SQLSetConnectAttrW(connection, attribute, level, length));
        if (SQL_SUCCEEDED(rc)) conn->versionizing = versionizing;
        return rc;
    }
    case SQL_ATTR_AUTOCOMMIT:
        // Switching commits the driver's transaction, open cursors and all.
        conn->openResults.transactionEnded();
        conn->openResults.risked();
        return keep(conn.get(), SQL_HANDLE_DBC, connection, ::SQLSetConnectAttrW(connection, attribute, value, length));
    default:
        return keep(conn.get(), SQL_HANDLE_DBC, connection, ::SQLSetConnectAttrW(connection, attribute, value, length));
    }
}

SQLRETURN SQLSetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    return SQLSetConnectAttrW(connection, attribute, value, length);
}

SQLRETURN SQLGetConnectAttrW(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                             SQLINTEGER* length)
{
    auto conn = connState(connection);
    if (!conn) return ::SQLGetConnectAttrW(connection, attribute, value, bufferLength, length);
    if (busy(conn)) return busyError(conn.get());
    auto answer = [&](SQLINTEGER number) {
        if (value) *static_cast<SQLINTEGER*>(value) = number;
        if (length) *length = sizeof(SQLINTEGER);
        conn->clearRecords();
        return SQL_SUCCESS;
    };
    switch (attribute) {
    case SqlModeAttr:
        return answer(conn->sqlMode);
    case TimeoutAttr:
        return answer(conn->timeout);
    case UnicodeDatabaseAttr:
        return answer(conn->unicodeDatabase ? 1 : 0);
    case PendingChangesAttr: {
        // A transaction gets an id of its own only when it writes.
        const auto written = lookupInternal(connection, QStringLiteral("SELECT pg_current_xact_id_if_assigned() IS NOT NULL"));
        if (!written)
            return fail(conn.get(), QStringLiteral("HY000"), QStringLiteral("The state of the transaction could not be read"));
        return answer(*written == QStringLiteral("1") || *written == QStringLiteral("t") ? 1 : 0);
    }
    case SQL_ATTR_TXN_ISOLATION: {
        SQLUINTEGER level = 0;
        const SQLRETURN rc = keep(conn.get(), SQL_HANDLE_DBC, connection,
                                  ::SQLGetConnectAttrW(connection, attribute, &level, sizeof level, nullptr));
        if (!SQL_SUCCEEDED(rc)) return rc;
        if (conn->versionizing && level == SQL_TXN_REPEATABLE_READ) level = IsoVersionizing;
        return answer(static_cast<SQLINTEGER>(level));
    }
    default:
        return keep(conn.get(), SQL_HANDLE_DBC, connection,
                    ::SQLGetConnectAttrW(connection, attribute, value, bufferLength, length));
    }
}

SQLRETURN SQLGetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                            SQLINTEGER* length)
{
    return SQLGetConnectAttrW(connection, attribute, value, bufferLength, length);
}

SQLRETURN SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completionType)
{
    if (handleType == SQL_HANDLE_DBC) {
        if (auto conn = connState(handle)) conn->openResults.risked();
        return onConnection(handle, [&] {
            const SQLRETURN rc = ::SQLEndTran(handleType, handle, completionType);
            if (auto conn = connState(handle); conn && SQL_SUCCEEDED(rc)) conn->callerTransaction = false;
            return rc;
        });
    }
    return keep(envState(handle).get(), SQL_HANDLE_ENV, handle, ::SQLEndTran(handleType, handle, completionType));
}

SQLRETURN SQLGetInfoW(SQLHDBC connection, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                      SQLSMALLINT* length)
{
    return onConnection(connection, [&] { return ::SQLGetInfoW(connection, infoType, value, bufferLength, length); });
}

// --- Statements ---------------------------------------------------------------

SQLRETURN SQLSetStmtAttrW(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    auto state = stmtState(statement);
    if (!state) return ::SQLSetStmtAttrW(statement, attribute, value, length);
    if (busy(state->conn)) return busyError(state.get());
    const SQLULEN number = integerValue(value);
    switch (attribute) {
    case SQL_ATTR_ASYNC_ENABLE:
        state->asyncEnabled = number == SQL_ASYNC_ENABLE_ON;
        break;
    case SqlModeAttr:
        if (number < 1 || number > 5)
            return fail(state.get(), QStringLiteral("HY024"), QStringLiteral("Invalid SQL mode"));
        state->sqlMode = number;
        break;
    case ParameterDirectionAttr:
        state->parameterDirection = number;
        break;
    case KeysetAttr:
        state->keyset = number;
        break;
    case FetchAheadAttr:
        state->fetchAhead = number != 0;
        break;
    default: {
        const SQLRETURN rc =
            keep(state.get(), SQL_HANDLE_STMT, statement, ::SQLSetStmtAttrW(statement, attribute, value, length));
        if (SQL_SUCCEEDED(rc) && attribute == SQL_ATTR_ROW_ARRAY_SIZE) state->rowArraySize = std::max<SQLULEN>(number, 1);
        if (SQL_SUCCEEDED(rc) && attribute == SQL_ATTR_ROWS_FETCHED_PTR) state->rowsFetched = static_cast<SQLULEN*>(value);
        return rc;
    }
    }
    state->clearRecords();
    return SQL_SUCCESS;
}

SQLRETURN SQLSetStmtAttr(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    return SQLSetStmtAttrW(statement, attribute, value, length);
}

SQLRETURN SQLGetStmtAttrW(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                          SQLINTEGER* length)
{
    auto state = stmtState(statement);
    if (!state) return ::SQLGetStmtAttrW(statement, attribute, value, bufferLength, length);
    if (busy(state->conn)) return busyError(state.get());
    std::optional<SQLULEN> own;
    switch (attribute) {
    case SQL_ATTR_ASYNC_ENABLE: own = state->asyncEnabled ? SQL_ASYNC_ENABLE_ON : SQL_ASYNC_ENABLE_OFF; break;
    case SqlModeAttr: own = state->sqlMode; break;
    case ParameterDirectionAttr: own = state->parameterDirection; break;
    case KeysetAttr: own = state->keyset; break;
    case BlockRowsAttr:
        own = state->reading.throughCursor ? std::max<qint64>(state->conn->openResults.blockRows(), 0) : 0;
        break;
    case SQL_ATTR_CURSOR_TYPE:
        if (state->owned) {
            own = state->owned->cursorType;
            break;
        }
        [[fallthrough]];
    default: {
        const SQLRETURN rc = keep(state.get(), SQL_HANDLE_STMT, statement,
                                  ::SQLGetStmtAttrW(statement, attribute, value, bufferLength, length));
        if (state->owned && value && SQL_SUCCEEDED(rc) && attribute == SQL_ATTR_ROW_NUMBER)
            *static_cast<SQLULEN*>(value) = ownedRowNumber(*state, *static_cast<SQLULEN*>(value));
        return rc;
    }
    }
    if (value) *static_cast<SQLULEN*>(value) = *own;
    if (length) *length = sizeof(SQLULEN);
    state->clearRecords();
    return SQL_SUCCESS;
}

SQLRETURN SQLGetStmtAttr(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* length)
{
    return SQLGetStmtAttrW(statement, attribute, value, bufferLength, length);
}

SQLRETURN SQLGetStmtOption(SQLHSTMT statement, SQLUSMALLINT option, SQLPOINTER value)
{
    if (option == SQL_ASYNC_ENABLE || option == SqlModeAttr) return SQLGetStmtAttrW(statement, option, value, 0, nullptr);
    const SQLRETURN rc = onStatement(statement, [&] { return ::SQLGetStmtOption(statement, option, value); });
    // Row numbers and bookmarks of a window count the rows before it.
    const StmtState* state = stmtStateInCall(statement);
    if (state && state->owned && value && SQL_SUCCEEDED(rc) && (option == SQL_ROW_NUMBER || option == SQL_GET_BOOKMARK))
        *static_cast<SQLULEN*>(value) = ownedRowNumber(*state, *static_cast<SQLULEN*>(value));
    return rc;
}

SQLRETURN SQLExecDirectW(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER length)
{
    auto state = stmtState(statement);
    if (!state) return ::SQLExecDirectW(statement, text, length);
    QString sql;
    if (state->asyncCall == AsyncCall::None) sql = fromWide(text, length == SQL_NTS ? -1 : length);
    return execution(state, AsyncCall::ExecDirect, [state = state.get(), sql] {
        const SQLRETURN rc = execDirectNow(*state, sql);
        traceStatement(state->conn->handle, u"execute direct", sql, rc);
        return rc;
    });
}

SQLRETURN SQLPrepareW(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER length)
{
    auto state = stmtState(statement);
    if (!state) return ::SQLPrepareW(statement, text, length);
    if (busy(state->conn)) return busyError(state.get());
    const QString sql = fromWide(text, length == SQL_NTS ? -1 : length);
    state->preparedText = sql;
    const SQLRETURN rc = prepareNow(*state, sql);
    traceStatement(state->conn->handle, u"prepare", sql, rc);
    return rc;
}

SQLRETURN SQLExecute(SQLHSTMT statement)
{
    auto state = stmtState(statement);
    if (!state) return ::SQLExecute(statement);
    return execution(state, AsyncCall::Execute, [state = state.get()] {
        const SQLRETURN rc = executeNow(*state);
        traceStatement(state->conn->handle, u"execute", state->preparedText, rc);
        return rc;
    });
}

// Data at execution is sent in short steps between which the caller does not
// poll, so these run at once.
SQLRETURN SQLParamData(SQLHSTMT statement, SQLPOINTER* value)
{
    const SQLRETURN rc = onStatement(statement, [&] { return ::SQLParamData(statement, value); });
    StmtState* state = stmtStateInCall(statement);
    return state ? checkOneRow(*state, rc) : rc;
}

SQLRETURN SQLPutData(SQLHSTMT statement, SQLPOINTER data, SQLLEN length)
{
    return onStatement(statement, [&] { return ::SQLPutData(statement, data, length); });
}

// An asynchronous execution is cancelled on the server while the worker still
// runs it; a cancel that comes after it ended changes nothing, and the
// execution's own result is collected as usual.
SQLRETURN SQLCancel(SQLHSTMT statement)
{
    auto state = stmtState(statement);
    if (!state) return ::SQLCancel(statement);
    if (state->asyncCall != AsyncCall::None) {
        std::lock_guard gate(state->cancelGate);
        if (!state->working || !state->conn->canceller) return SQL_SUCCESS;
        state->cancelRequested.store(true);
        DiagRecords errors;
        if (state->conn->canceller->cancel(&errors)) return SQL_SUCCESS;
        state->setRecords(errors);
        return SQL_ERROR;
    }
    state->cancelRequested.store(true);
    state->internal.cancel();
    const SQLRETURN rc = keep(state.get(), SQL_HANDLE_STMT, statement, ::SQLCancel(statement));
    abandonOneRow(*state);
    return rc;
}

SQLRETURN SQLFreeStmt(SQLHSTMT statement, SQLUSMALLINT option)
{
    auto state = stmtState(statement);
    if (option == SQL_DROP) return SQLFreeHandle(SQL_HANDLE_STMT, statement);
    if (state && state->asyncCall != AsyncCall::None) settle(state);
    if (state) state->pieces = {};
    if (state && option == SQL_CLOSE) {
        closeOwnedCursor(*state);
        state->conn->openResults.closed(statement);
        state->identity.resultClosed();
    }
    return onStatement(statement, [&] { return ::SQLFreeStmt(statement, option); });
}

SQLRETURN SQLCloseCursor(SQLHSTMT statement)
{
    if (StmtState* state = stmtStateInCall(statement); state && state->owned && !busy(state->conn)) {
        closeOwnedCursor(*state);
        state->conn->openResults.closed(statement);
        state->identity.resultClosed();
        state->clearRecords();
        return SQL_SUCCESS;
    }
    const SQLRETURN rc = onStatement(statement, [&] { return ::SQLCloseCursor(statement); }, true);
    if (StmtState* state = stmtStateInCall(statement); state && SQL_SUCCEEDED(rc)) {
        state->conn->openResults.closed(statement);
        state->identity.resultClosed();
    }
    return rc;
}

SQLRETURN SQLMoreResults(SQLHSTMT statement)
{
    return onStatement(statement, [&] { return ::SQLMoreResults(statement); }, true);
}

SQLRETURN SQLNumResultCols(SQLHSTMT statement, SQLSMALLINT* count)
{
    const SQLRETURN rc = onStatement(statement, [&] { return ::SQLNumResultCols(statement, count); });
    const StmtState* state = stmtStateInCall(statement);
    if (state && count && SQL_SUCCEEDED(rc))
        if (const auto visible = visibleColumns(*state)) *count = *visible;
    return rc;
}

SQLRETURN SQLDescribeColW(SQLHSTMT statement, SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                          SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                          SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    if (StmtState* state = stmtStateInCall(statement); state && hides(*state, column))
        return invalidColumn(state);
    return onStatement(statement, [&] {
        return ::SQLDescribeColW(statement, column, name, bufferLength, nameLength, dataType, columnSize,
                                 decimalDigits, nullable);
    });
}

SQLRETURN SQLColAttributeW(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                           SQLSMALLINT bufferLength, SQLSMALLINT* length, SQLLEN* number)
{
    StmtState* state = stmtStateInCall(statement);
    const bool counts = field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT;
    if (state && !counts && hides(*state, column)) return invalidColumn(state);
    const SQLRETURN rc = onStatement(
        statement, [&] { return ::SQLColAttributeW(statement, column, field, text, bufferLength, length, number); });
    if (state && counts && number && SQL_SUCCEEDED(rc))
        if (const auto visible = visibleColumns(*state)) *number = *visible;
    return rc;
}

// The count of a result read through windows is as unknown as the driver's
// own cursor leaves it.
SQLRETURN SQLRowCount(SQLHSTMT statement, SQLLEN* count)
{
    const SQLRETURN rc = onStatement(statement, [&] { return ::SQLRowCount(statement, count); });
    if (const StmtState* state = stmtStateInCall(statement); state && state->owned && count && SQL_SUCCEEDED(rc))
        *count = -1;
    return rc;
}

SQLRETURN SQLBindCol(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER value, SQLLEN bufferLength,
                     SQLLEN* indicator)
{
    StmtState* state = stmtStateInCall(statement);
    if (state && hides(*state, column)) return invalidColumn(state);
    // A judged column is read by SQLGetData alone (see exacttexts.h).
    if (state && state->texts.judges(column, cType))
        return onStatement(statement, [&] { return ::SQLBindCol(statement, column, cType, nullptr, 0, nullptr); });
    // A column with a twin is bound where it is read from: the other of the
    // two holds no buffer the driver could write into.
    if (const SQLUSMALLINT twin = state ? state->texts.twinOf(column) : 0) {
        const SQLUSMALLINT bound = state->texts.readFrom(column, cType);
        return onStatement(statement, [&] {
            const SQLRETURN unbound = ::SQLBindCol(statement, bound == twin ? column : twin, cType, nullptr, 0, nullptr);
            return SQL_SUCCEEDED(unbound) ? ::SQLBindCol(statement, bound, cType, value, bufferLength, indicator)
                                          : unbound;
        });
    }
    return onStatement(statement, [&] { return ::SQLBindCol(statement, column, cType, value, bufferLength, indicator); });
}

// The arguments are copied: an asynchronous fetch uses them after the call
// that started it has returned. Repeating the call collects its outcome.
SQLRETURN SQLFetch(SQLHSTMT statement)
{
    return fetching(statement, AsyncCall::Fetch, SQL_FETCH_NEXT, 0,
                    [statement](qint64*, SQLSMALLINT, SQLLEN) { return ::SQLFetch(statement); });
}

SQLRETURN SQLFetchScroll(SQLHSTMT statement, SQLSMALLINT orientation, SQLLEN offset)
{
    return fetching(statement, AsyncCall::FetchScroll, orientation, offset,
                    [=](qint64*, SQLSMALLINT move, SQLLEN by) { return ::SQLFetchScroll(statement, move, by); });
}

SQLRETURN SQLExtendedFetch(SQLHSTMT statement, SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                           SQLUSMALLINT* rowStatus)
{
    return fetching(statement, AsyncCall::ExtendedFetch, SQLSMALLINT(orientation), offset,
                    [=](qint64* rows, SQLSMALLINT move, SQLLEN by) {
        SQLULEN fetched = 0;
        const SQLRETURN rc = ::SQLExtendedFetch(statement, SQLUSMALLINT(move), by, &fetched, rowStatus);
        if (rowCount) *rowCount = fetched;
        *rows = qint64(fetched);
        return rc;
    });
}

SQLRETURN SQLGetData(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER value, SQLLEN bufferLength,
                     SQLLEN* indicator)
{
    const Utf8Locale utf8;
    StmtState* state = stmtStateInCall(statement);
    if (state && busy(state->conn)) return busyError(state);
    if (state && hides(*state, column)) return invalidColumn(state);
    if (state && cType == SQL_C_BINARY && bufferLength > 0 && isCharacterColumn(statement, column))
        return getCharacterBytes(*state, column, value, bufferLength, indicator);
    if (state && state->texts.judges(column, cType))
        return getJudgedText(*state, column, cType, value, bufferLength, indicator);
    if (state) column = state->texts.readFrom(column, cType);
    return keep(state, SQL_HANDLE_STMT, statement,
                ::SQLGetData(statement, column, cType, value, bufferLength, indicator));
}

SQLRETURN SQLSetPos(SQLHSTMT statement, SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lockType)
{
    const SQLRETURN rc = onStatement(statement, [&] { return ::SQLSetPos(statement, row, operation, lockType); }, true);
    StmtState* state = stmtStateInCall(statement);
    if (state && operation == SQL_POSITION) {
        state->identity.positioned.reset();
        if (SQL_SUCCEEDED(rc)) identityPositioned(*state);
    }
    return rc;
}

// The name handed out may be written in a positioned statement (see
// rowidentity.h).
SQLRETURN SQLGetCursorNameW(SQLHSTMT statement, SQLWCHAR* name, SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    const SQLRETURN rc =
        onStatement(statement, [&] { return ::SQLGetCursorNameW(statement, name, bufferLength, length); });
    StmtState* state = stmtStateInCall(statement);
    SQLWCHAR full[256] = {};
    if (state && SQL_SUCCEEDED(rc) && SQL_SUCCEEDED(::SQLGetCursorNameW(statement, full, 256, nullptr)))
        state->conn->handedOutCursors.handedOut(statement, fromWide(full, -1));
    return rc;
}

SQLRETURN SQLSetCursorNameW(SQLHSTMT statement, SQLWCHAR* name, SQLSMALLINT length)
{
    const SQLRETURN rc = onStatement(statement, [&] { return ::SQLSetCursorNameW(statement, name, length); });
    if (StmtState* state = stmtStateInCall(statement); state && SQL_SUCCEEDED(rc))
        state->conn->handedOutCursors.forget(statement);
    return rc;
}

SQLRETURN SQLNumParams(SQLHSTMT statement, SQLSMALLINT* count)
{
    return onStatement(statement, [&] { return ::SQLNumParams(statement, count); });
}

// With ParameterDirectionAttr on, the type tells the direction of a procedure
// argument: an OUT argument's type times 100, an INOUT argument's type moved
// 10000 away from zero, an IN argument's type as it is.
SQLRETURN SQLDescribeParam(SQLHSTMT statement, SQLUSMALLINT parameter, SQLSMALLINT* dataType, SQLULEN* size,
                           SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    const SQLRETURN rc = onStatement(
        statement, [&] { return ::SQLDescribeParam(statement, parameter, dataType, size, decimalDigits, nullable); });
    auto state = stmtState(statement);
    if (!SQL_SUCCEEDED(rc) || !state || !dataType || parameter < 1 || parameter > state->argumentModes.size())
        return rc;
    const QChar mode = state->argumentModes[parameter - 1];
    if (mode == u'o' || mode == u't') *dataType = static_cast<SQLSMALLINT>(*dataType * 100);
    if (mode == u'b') *dataType = static_cast<SQLSMALLINT>(*dataType >= 0 ? *dataType + 10000 : *dataType - 10000);
    return rc;
}

SQLRETURN SQLBindParameter(SQLHSTMT statement, SQLUSMALLINT parameter, SQLSMALLINT ioType, SQLSMALLINT cType,
                           SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits, SQLPOINTER value,
                           SQLLEN bufferLength, SQLLEN* indicator)
{
    return onStatement(statement, [&] {
        return ::SQLBindParameter(statement, parameter, ioType, cType, sqlType, columnSize, decimalDigits, value,
                                  bufferLength, indicator);
    });
}

// --- Diagnostics ----------------------------------------------------------------

SQLRETURN SQLGetDiagRecW(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLWCHAR* state,
                         SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                         SQLSMALLINT* messageLength)
{
    std::shared_ptr<void> keepAlive;
    HandleState* own = anyState(handleType, handle, keepAlive);
    if (!own)
        return ::SQLGetDiagRecW(handleType, handle, record, state, nativeError, message, bufferLength, messageLength);
    if (record < 1) return SQL_ERROR;
    const DiagRecords records = own->records();
    if (record > records.size()) return SQL_NO_DATA;
    const DiagRecord& r = records[record - 1];
    putState(r.state, state);
    if (nativeError) *nativeError = r.native;
    return putWideChars(r.message(), message, bufferLength, messageLength);
}

SQLRETURN SQLGetDiagFieldW(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                           SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    std::shared_ptr<void> keepAlive;
    HandleState* own = anyState(handleType, handle, keepAlive);
    if (!own) return ::SQLGetDiagFieldW(handleType, handle, record, field, value, bufferLength, length);

    if (handleType == SQL_HANDLE_DBC && record == 0) {
        auto conn = connState(handle);
        if (field == ConnectStringField) return putWideBytes(conn->keyConnectString, value, bufferLength, length);
        if (field == NIConnectionField)
            return putWideBytes(reportNI.load() ? QStringLiteral("Y") : QStringLiteral("N"), value, bufferLength, length);
    }
    const DiagRecords records = own->records();
    if (record == 0) {
        if (field != SQL_DIAG_NUMBER) return ::SQLGetDiagFieldW(handleType, handle, record, field, value, bufferLength, length);
        if (value) *static_cast<SQLINTEGER*>(value) = static_cast<SQLINTEGER>(records.size());
        return SQL_SUCCESS;
    }
    if (record > records.size()) return SQL_NO_DATA;
    const DiagRecord& r = records[record - 1];
    switch (field) {
    case SQL_DIAG_SQLSTATE:
        return putWideBytes(r.state, value, bufferLength, length);
    case SQL_DIAG_NATIVE:
        if (value) *static_cast<SQLINTEGER*>(value) = r.native;
        return SQL_SUCCESS;
    case SQL_DIAG_MESSAGE_TEXT:
        return putWideBytes(r.message(), value, bufferLength, length);
    default:
        return SQL_ERROR;
    }
}

SQLRETURN SQLGetDiagField(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                          SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    return SQLGetDiagFieldW(handleType, handle, record, field, value, bufferLength, length);
}

SQLRETURN SQLErrorW(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, SQLWCHAR* state,
                    SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength, SQLSMALLINT* messageLength)
{
    std::shared_ptr<void> keepAlive;
    HandleState* own = statement   ? anyState(SQL_HANDLE_STMT, statement, keepAlive)
                       : connection ? anyState(SQL_HANDLE_DBC, connection, keepAlive)
                                    : anyState(SQL_HANDLE_ENV, environment, keepAlive);
    if (!own)
        return ::SQLErrorW(environment, connection, statement, state, nativeError, message, bufferLength, messageLength);
    const auto record = own->takeNextError();
    if (!record) return SQL_NO_DATA;
    putState(record->state, state);
    if (nativeError) *nativeError = record->native;
    return putWideChars(record->message(), message, bufferLength, messageLength);
}

}  // namespace OdbcDriver
