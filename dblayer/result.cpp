/*
 * Runs a statement through ODBC and walks its rows. Opening frees the earlier statement, allocates
 * a new one, sets the cursor attributes, executes, describes the columns and asks for the row
 * count, in that order. After that, fetch moves one row at a time or hands over to a read ahead,
 * while extendedFetch reads whole rowsets. The connection must be set first: its error object
 * judges the driver's return codes, and allocateStatement and freeStatement register the result
 * with it and take it off again. The moving methods share noRows_, fetchedRows_ and the cursor
 * position.
 */
#include "dblayer/result.h"

#include "dblayer/boundrowset.h"
#include "dblayer/column.h"
#include "dblayer/common.h"
#include "dblayer/connection.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/parameter.h"
#include "dblayer/reporter.h"
#include "dblayer/strings.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "platform/sqldialect/sqltokens.h"
#include "util/prompt.h"

namespace TessaryDBL {

// These are starting sizes: binBuf_, for example, begins at 2 * 32786 + 2 = 65574 bytes.
Result::Result()
    : charBuf_(16386, ' ')
    , wideBuf_(16387, '\0')
    , numBuf_(numberBufferSize, ' ')
    , binBuf_(2 * defaultBinaryAmount + 2, ' ')
{
}

Result::~Result()
{
    // An exception that left a destructor would end the program, so the close runs inside the
    // guard.
    guarded(source, "Class_Terminate", [&] { closeResult(); });
}

// Made on first use. The const getters asyncExecute and asyncExecuteWaitTime do not make it;
// without one they answer true and 1.
Functions& Result::functions()
{
    if (!functions_)
        functions_ = std::make_unique<Functions>();
    return *functions_;
}

// A connection has an environment handle only while it has its connection
// handle: one look at the connection tells both (it is asked for every row).
bool Result::handlesOk() const
{
    return connection_ && connection_->hEnv() != SQL_NULL_HENV;
}

// Needs a connection but no statement handle, so it can still report after freeStatement has run.
void Result::writeEntry(int rc)
{
    displaySQLOrError(*connection_, rc, callingWindow_, QString());
}

Column* Result::column(int n) const
{
    return n >= 1 && n <= columns_.size() ? columns_.at(n - 1).get() : nullptr;
}

void Result::setCallingWindow(QWidget* window)
{
    callingWindow_ = window;
    functions().setCallingWindow(window);
}

void Result::setConnection(std::shared_ptr<Connection> connection)
{
    // An open statement belongs to the connection it was opened on.
    if (connection != connection_)
        closeResult();
    // Replaced only after the close, because freeStatement takes the result off the connection it
    // was opened on. The pointer is copied here and moved on the next line, so the result and its
    // Functions hold the same connection.
    connection_ = connection;
    functions().setConnection(std::move(connection));
}

bool Result::asyncExecute() const
{
    return functions_ ? functions_->asyncExecution() : true;
}

void Result::setAsyncExecute(bool async)
{
    functions().setAsyncExecution(async);
}

int Result::asyncExecuteWaitTime() const
{
    return functions_ ? functions_->asyncExecuteWaitTime() : 1;
}

void Result::setAsyncExecuteWaitTime(int milliseconds)
{
    functions().setAsyncExecuteWaitTime(milliseconds);
}

void Result::cancel()
{
    if (functions_)
        functions_->cancelPolled();
}

bool Result::openResult(const QString& sCmdStr, int emSQLMode)
{
    return guarded(
        source, "openResult",
        [&] {
            // Checked before anything is closed or overwritten: without handles the call fails and
            // the stored statement stays as it was.
            if (!handlesOk())
                return false;
            closeResult();
            sqlMode_ = emSQLMode;
            dbProcedureResult_ = false;
            // reopen passes statementString_ itself, so this can be a self-assignment, which
            // QString allows.
            statementString_ = sCmdStr;
            fetchedRows_ = 0;
            rowsetSize_ = 1;
            hResult_ = SQL_NULL_HSTMT;
            // Stays true until the row count is read below, so an open that fails on the way shows
            // no rows.
            noRows_ = true;
            if (!allocateStatement())
                return false;
            // Cursor type, concurrency and bookmarks have to be set before the statement is
            // executed; ODBC does not take them on an open cursor.
            if (!SetCursorAttributes(emSQLMode)) {
                freeStatement();
                refusedCursor();
                return false;
            }
            if (!functions().execDirectStmt(hResult_, sCmdStr)) {
                freeStatement();
                return false;
            }
            if (!getColDescriptions())
                return false;
            rowCount_ = resultRows(hResult_);
            // Only a count of exactly 0 means no rows. An unknown count of -1 leaves noRows_
            // false, so the caller goes on to fetch.
            noRows_ = rowCount_ == 0;
            return true;
        },
        false);
}

// Columns count from 1, so 0 matches none, and a character cut in one result cannot run on into
// the next.
void Result::forgetPieceTail()
{
    pieceTail_.clear();
    pieceColumn_ = 0;
}

void Result::refusedCursor()
{
    // A refused cursor attribute is an error entry, whatever the verbosity.
    if (attributeRefused_)
        writeEntry(SQL_ERROR);
}

// Stops at the first attribute that fails. attributeRefused_ tells the caller whether the driver
// refused it or the result mode was unknown; only a refusal gets an error entry.
bool Result::SetCursorAttributes(int emSQLMode)
{
    if (hResult_ == SQL_NULL_HSTMT)
        return false;
    Error& error = connection_->error();
    error.setStatement(statementString_);
    attributeRefused_ = false;
    auto set = [&](SQLINTEGER attribute, SQLLEN value) {
        // ODBC takes an integer attribute in the pointer argument itself, so the value is cast,
        // not pointed to; the length of 0 has no meaning for it.
        const SQLRETURN rc =
            OdbcDriver::SQLSetStmtAttr(hResult_, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
        // Plain success skips the error object; any other code, such as SQL_SUCCESS_WITH_INFO, is
        // left to checkRC.
        const bool accepted = rc == SQL_SUCCESS || error.checkRC(rc, hResult_);
        attributeRefused_ = !accepted;
        return accepted;
    };
    if (!set(OdbcDriver::SqlModeAttr, emSQLMode) || !set(SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN))
        return false;
    switch (resultMode_) {
    case brivaneSimpleMode:
        if (!set(SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY) || !set(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY))
            return false;
        break;
    case brivaneSimpleUpdateMode:
        if (!set(SQL_ATTR_CONCURRENCY, SQL_CONCUR_ROWVER) || !set(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC))
            return false;
        break;
    case brivaneVirtualMode:
        if (!set(SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY))
            return false;
        // A driver that answers S1092, the ODBC 2 state for an option out of range, may go on
        // without this attribute. The refusal noted in attributeRefused_ is overwritten by the
        // next set call, so it causes no entry of its own.
        if (!set(OdbcDriver::KeysetAttr, 1) && !error.sqlState().contains(QLatin1String("S1092")))
            return false;
        if (!set(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN))
            return false;
        break;
    default:
        return false;
    }
    // SQL_ROWSET_SIZE governs SQLExtendedFetch, and setRowsetSize changes it later. Bookmarks are
    // switched on here so that getBookMark can ask for them.
    return set(SQL_ATTR_USE_BOOKMARKS, SQL_UB_ON) && set(SQL_ROWSET_SIZE, 1);
}

bool Result::getColDescriptions()
{
    if (!handlesOk())
        return false;
    Error& error = connection_->error();
    SQLSMALLINT count = 0;
    SQLRETURN rc = OdbcDriver::SQLNumResultCols(hResult_, &count);
    if (rc != SQL_SUCCESS && !error.checkRC(rc, hResult_)) {
        writeEntry(rc);
        return false;
    }
    colCount_ = count;
    // Each column is described field by field rather than with
    // SQLDescribeColW: the driver answers that call's nullability and concise
    // type with a catalog query for the first read of every table on a
    // connection, and no reader of a result asks whether a column takes NULL.
    auto number = [&](SQLUSMALLINT n, SQLUSMALLINT field, SQLLEN& value) {
        // Writes to the rc of the enclosing method, so the entry written when a column fails
        // carries the code of the call that failed.
        rc = OdbcDriver::SQLColAttributeW(hResult_, n, field, nullptr, 0, nullptr, &value);
        return rc == SQL_SUCCESS || error.checkRC(rc, hResult_);
    };
    // The verbose type is the concise one but for the date, time and interval
    // types, which only the concise type tells apart.
    auto type = [&](SQLUSMALLINT n, SQLLEN& value) {
        // A timestamp column first answers SQL_DATETIME, and the second call then gives
        // SQL_TYPE_TIMESTAMP; an integer column needs just the one call.
        return number(n, SQL_DESC_TYPE, value)
               && ((value != SQL_DATETIME && value != SQL_INTERVAL) || number(n, SQL_DESC_CONCISE_TYPE, value));
    };
    QList<std::shared_ptr<Column>> described;
    // A negative count cast to the unsigned type would become a huge one, so it is raised to 0
    // first; with no columns the loop does not run.
    for (SQLUSMALLINT n = 1; n <= SQLUSMALLINT(qMax<short>(colCount_, 0)); ++n) {
        SQLWCHAR name[513] = {};
        SQLSMALLINT nameBytes = 0;
        SQLLEN dataType = 0;
        SQLLEN size = 0;
        SQLLEN digits = 0;
        rc = OdbcDriver::SQLColAttributeW(hResult_, n, SQL_DESC_NAME, name, SQLSMALLINT(512 * sizeof(SQLWCHAR)),
                                          &nameBytes, nullptr);
        const bool read = (rc == SQL_SUCCESS || error.checkRC(rc, hResult_)) && type(n, dataType)
                          && number(n, SQL_COLUMN_PRECISION, size) && number(n, SQL_COLUMN_SCALE, digits);
        if (!read) {
            writeEntry(rc);
            return false;
        }
        // The driver gives the length in bytes: 10 bytes are 5 characters. For a name it had to
        // cut it gives the full length, so the cap keeps the read inside the array.
        const qsizetype nameLength = qMin<qsizetype>(nameBytes / qsizetype(sizeof(SQLWCHAR)), 512);
        auto column = std::make_shared<Column>();
        column->setColName(nameLength < 1 ? QString()
                                          : QString::fromUtf16(reinterpret_cast<const char16_t*>(name), nameLength));
        column->setOdbcColType(int(dataType));
        // The size is compared as unsigned, so a negative answer such as -4 becomes a huge number
        // and ends up as INT32_MAX, like a size too large for an int.
        column->setColLength(int(qMin<SQLULEN>(SQLULEN(size), SQLULEN(INT32_MAX))));
        column->setColDecimal(short(digits));
        // Unknown here: a column may take NULL.
        column->setColNullable(1);
        described.append(column);
    }
    // The list is replaced only when every column was described, so a failure half way leaves the
    // earlier list whole.
    columns_ = described;
    // Forgets at which cursor move each column was last read; marks of the former result would
    // make a first read look like a repeated one.
    readAt_.clear();
    return true;
}

int Result::resultRows(SQLHSTMT hStmt)
{
    return guarded(
        source, "resultRows",
        [&] {
            if (!handlesOk())
                return 0;
            SQLLEN count = 0;
            const SQLRETURN rc = OdbcDriver::SQLRowCount(hStmt, &count);
            if (rc == SQL_SUCCESS || connection_->error().checkRC(rc, hStmt))
                return int(count);
            writeEntry(rc);
            // The count is unknown, not zero: fetching finds the end.
            return -1;
        },
        0);
}

bool Result::fetch()
{
    return guarded(
        source, "fetch",
        [&] {
            // Looked at before active(), so the call that starts the read ahead already gets its
            // row from it. If it did not become active, the row is fetched singly below.
            if (readAhead_.due() && mayReadAhead())
                startReadingAhead();
            if (readAhead_.active())
                return fetchReadAhead();
            // An ordinary failure leaves this false, so a caller that loops until noRows must also
            // stop when fetch returns false.
            noRows_ = false;
            if (!handlesOk())
                return false;
            Error& error = connection_->error();
            cursorMoved(1);
            // ODBC has an asynchronous call repeated while it answers SQL_STILL_EXECUTING, so
            // complete gets the call as a function and not its result.
            const SQLRETURN rc = functions().complete(hResult_, [this] { return OdbcDriver::SQLFetch(hResult_); });
            if (!error.checkRC(rc, hResult_)) {
                // A cancelled fetch ends the result; the rows before it stay.
                if (error.wasCancelled())
                    noRows_ = true;
                writeEntry(-1);
                return false;
            }
            // The end is not a failure: after three rows the fourth fetch returns true, sets
            // noRows_ and leaves fetchedRows_ at 3.
            if (rc == SQL_NO_DATA) {
                noRows_ = true;
                return true;
            }
            ++fetchedRows_;
            return true;
        },
        false);
}

bool Result::extendedFetch(short fetchType, int irow, int& row, std::vector<SQLUSMALLINT>& rowStatus)
{
    // Set before the guarded body, so each early return reports 0 rows.
    row = 0;
    return guarded(
        source, "extendedFetch",
        [&] {
            if (!leaveReadAhead())
                return false;
            if (fetchType == SQL_FETCH_FIRST || fetchType == SQL_FETCH_LAST || fetchType == SQL_FETCH_ABSOLUTE)
                fetchedRows_ = 0;
            if (!connection_ || connection_->hDbc() == SQL_NULL_HDBC) {
                noRows_ = true;
                return false;
            }
            // The rowset size may change here: rowStatus grows to it after.
            // The rows before the rowset: those fetched since the first row
            // when it reads forward, those before the row it jumps to; any
            // other rowset is taken to start a block.
            if (bound_)
                prepareBoundFetch(*bound_, fetchType == SQL_FETCH_NEXT ? fetchedRows_
                                           : fetchType == SQL_FETCH_ABSOLUTE ? irow - 1
                                                                             : 0);
            // The driver writes one status for each row of the rowset, so a shorter array would be
            // written past its end.
            if (rowStatus.size() < size_t(rowsetSize_))
                rowStatus.resize(size_t(rowsetSize_));
            cursorMoved(1);
            SQLULEN fetched = 0;
            const SQLRETURN rc = functions().complete(hResult_, [&] {
                return OdbcDriver::SQLExtendedFetch(hResult_, SQLUSMALLINT(fetchType), irow, &fetched, rowStatus.data());
            });
            row = int(fetched);
            if (!connection_->error().checkRC(rc, hResult_)) {
                noRows_ = true;
                writeEntry(-1);
                return false;
            }
            if (rc == SQL_NO_DATA || row == 0) {
                noRows_ = true;
                return true;
            }
            noRows_ = false;
            fetchedRows_ += row;
            return true;
        },
        false);
}

bool Result::setRowsetSize(int rows)
{
    return guarded(
        source, "setRowsetSize",
        [&] {
            if (!handlesOk())
                return false;
            const SQLRETURN rc = OdbcDriver::SQLSetStmtAttr(hResult_, SQL_ROWSET_SIZE,
                                                            reinterpret_cast<SQLPOINTER>(SQLLEN(qMax(rows, 1))), 0);
            if (rc != SQL_SUCCESS && !connection_->error().checkRC(rc, hResult_)) {
                writeEntry(rc);
                return false;
            }
            // Kept only once the driver has accepted the size, since extendedFetch sizes rowStatus
            // by it. A request for 0 rows or fewer sets 1.
            rowsetSize_ = qMax(rows, 1);
            return true;
        },
        false);
}

bool Result::positionInRowset(int row)
{
    return guarded(
        source, "positionInRowset",
        [&] {
            if (!handlesOk())
                return false;
            cursorMoved(row);
            const SQLRETURN rc = OdbcDriver::SQLSetPos(hResult_, SQLSETPOSIROW(row), SQL_POSITION, SQL_LOCK_NO_CHANGE);
            if (rc != SQL_SUCCESS && !connection_->error().checkRC(rc, hResult_)) {
                writeEntry(rc);
                return false;
            }
            return true;
        },
        false);
}

int Result::getBookMark()
{
    return guarded(
        source, "getBookMark",
        [&] {
            // A read ahead may have taken the driver's cursor past the caller's row, so it is put
            // back before the bookmark is asked for.
            if (!handlesOk() || !atCurrentRow())
                return -1;
            SQLULEN value = 0;
            const SQLRETURN rc = OdbcDriver::SQLGetStmtOption(hResult_, SQL_GET_BOOKMARK, &value);
            if (rc == SQL_SUCCESS || connection_->error().checkRC(rc, hResult_))
                return int(value);
            writeEntry(rc);
            return -1;
        },
        -1);
}

int Result::getCursorPos()
{
    return guarded(
        source, "getCursorPos",
        [&] {
            if (!handlesOk())
                return -1;
            readAhead_.touchedOtherwise();
            // Read forward from the first row, the current row is the rows fetched so far.
            if (readAhead_.active())
                return fetchedRows_;
            SQLULEN value = 0;
            const SQLRETURN rc = OdbcDriver::SQLGetStmtOption(hResult_, SQL_ROW_NUMBER, &value);
            if (rc == SQL_SUCCESS || connection_->error().checkRC(rc, hResult_))
                return int(value);
            writeEntry(rc);
            // State 24000 means that no cursor stands on a row, so the position is 0; other
            // failures give -1. The entry is written in both cases.
            return connection_->error().lastSQLStateErrorNumber() == QLatin1String("24000") ? 0 : -1;
        },
        -1);
}

QString Result::NumberRowsInResult() const
{
    return rowCount_ < 0 ? loadString(UnknownText) : QString::number(rowCount_);
}

QString Result::cursorName()
{
    return guarded(
        source, "cursorName",
        [&] {
            if (!connection_ || connection_->hDbc() == SQL_NULL_HDBC)
                return QString();
            // The array is zeroed and one unit longer than the driver is told, so the text ends in
            // a null, which fromUtf16 needs when it gets no length.
            SQLWCHAR name[513] = {};
            SQLSMALLINT length = 0;
            const SQLRETURN rc = OdbcDriver::SQLGetCursorNameW(hResult_, name, 512, &length);
            if (rc != SQL_SUCCESS)
                connection_->error().checkRC(rc, hResult_);
            return SqlDialect::quoteName(QString::fromUtf16(reinterpret_cast<const char16_t*>(name)));
        },
        QString());
}

// Columns, counts and the statement text stay, so values already read remain available and reopen
// can run the statement again. Without an open statement, freeStatement does nothing, so closing
// twice does no harm.
void Result::closeResult()
{
    guarded(source, "closeResult", [&] {
        forgetPieceTail();
        freeStatement();
    });
}

bool Result::allocateStatement()
{
    readAhead_.reset();
    const bool allocated = functions().allocStmt(hResult_);
    // Depends on the handle and not on `allocated`: whenever a handle exists the connection knows
    // the result, and freeStatement takes it off again.
    if (hResult_ != SQL_NULL_HSTMT)
        connection_->resultOpened(this);
    return allocated;
}

void Result::freeStatement()
{
    if (hResult_ == SQL_NULL_HSTMT)
        return;
    // Needs connection_, which is set whenever a handle exists: both open methods check handlesOk
    // before they allocate, and setConnection closes before it changes the connection.
    connection_->resultClosed(this);
    commonFreeStmt(hResult_);
    // Nothing is bound to the buffers any more.
    bound_.reset();
    ahead_.reset();
    spare_.reset();
    arrayFetching_ = false;
    readAhead_.reset();
}

void Result::showError()
{
    guarded(source, "showError", [&] {
        if (connection_)
            connection_->error().showError();
    });
}

// --- Reading values -----------------------------------------------------------

bool Result::openParamResult(const QString& sCmdStr, int emSQLMode)
{
    return guarded(
        source, "openParamResult",
        [&] {
            // Stored before the handles are checked, unlike in openResult, so after a failure for
            // want of a connection reopen can try this statement again.
            sqlMode_ = emSQLMode;
            statementString_ = sCmdStr;
            dbProcedureResult_ = true;
            if (!handlesOk())
                return false;
            closeResult();
            Functions& fn = functions();
            if (!allocateStatement())
                return false;
            if (!SetCursorAttributes(emSQLMode)) {
                freeStatement();
                refusedCursor();
                return false;
            }
            connection_->error().setStatement(statementString_);
            if (!fn.prepareForParamaters(hResult_, statementString_, true) || !fn.executeStmt(hResult_)) {
                freeStatement();
                return false;
            }
            const auto& parameters = fn.parameterDefinitions();
            if (parameters.isEmpty()) {
                // A statement without parameters and without columns has succeeded with nothing to
                // show, so this is an empty result and not an error.
                if (fn.numberOfCols(hResult_) < 1) {
                    rowCount_ = 0;
                    colCount_ = 0;
                    noRows_ = true;
                    return true;
                }
                if (!getColDescriptions())
                    return false;
                rowCount_ = resultRows(hResult_);
                noRows_ = rowCount_ == 0;
                // With no parameters to show this is an ordinary result, and reopen will run it
                // through openResult.
                dbProcedureResult_ = false;
                return true;
            }
            colCount_ = 0;
            noRows_ = false;
            // The parameters form a single row that is already read: three of them give three
            // columns and a row count of 1, with the values stored below and nothing to fetch.
            rowCount_ = 1;
            QList<std::shared_ptr<Column>> described;
            for (const auto& parameter : parameters) {
                ++colCount_;
                auto column = std::make_shared<Column>();
                column->setOdbcColType(parameter->columnType());
                column->setColValue(parameter->value());
                column->setColLength(int(parameter->valueLength()));
                static const QHash<int, int> kindText = {{ptUnknown, 107}, {ptIn, 114},        {ptInOut, 115},
                                                         {ptResultCol, 116}, {ptOut, 117}, {ptReturnValue, 118}};
                const QString kind = kindText.contains(parameter->parameterType())
                                         ? loadString(kindText.value(parameter->parameterType()))
                                         : QString();
                // The name is the text for the kind followed by the number; parameter 2 of a kind
                // not in the table is named just " (2)".
                column->setColName(kind + QStringLiteral(" (") + QString::number(parameter->parameterNo())
                                   + QLatin1Char(')'));
                column->setColNullable(0);
                described.append(column);
            }
            columns_ = described;
            return true;
        },
        false);
}

bool Result::reopen()
{
    return guarded(
        source, "reopen",
        [&] {
            closeResult();
            if (dbProcedureResult_)
                return openParamResult(statementString_, sqlMode_);
            if (!additionalStatement_.isEmpty()) {
                // Runs on a Functions object of its own that takes over only the connection, so
                // the settings and parameters of the result's own object stay untouched. If the
                // statement fails, the result stays closed.
                Functions own;
                own.setConnection(connection_);
                if (!own.fullExecDirectStmt(additionalStatement_, sqlMode_))
                    return false;
            }
            return openResult(statementString_, sqlMode_);
        },
        false);
}

}  // namespace TessaryDBL
