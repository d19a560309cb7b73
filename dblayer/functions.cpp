/*
 * Runs SQL statements over ODBC handles: allocating, preparing, binding, executing, polling,
 * cancelling and freeing. The full... methods do a whole run on a handle of their own, while the
 * smaller steps work on a handle the caller owns. Both ways of executing meet in execute, which
 * either blocks or polls, then adds the row count and writes the protocol entry. Failures go
 * through the connection's Error object and come back as false or -1. Parameters are described
 * first, then bound to buffers inside Parameter objects, which have to stay alive until the
 * statement has run.
 */
#include "dblayer/functions.h"

#include "dblayer/common.h"
#include "dblayer/connection.h"
#include "dblayer/error.h"
#include "dblayer/keystate.h"
#include "dblayer/parameter.h"
#include "dblayer/pollscope.h"
#include "dblayer/reporter.h"
#include "dblayer/sqlcancelwindow.h"
#include "dblayer/strings.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "platform/sqldialect/sqltokens.h"
#include "util/functions.h"

#include <QHash>
#include <QThread>

#include <cmath>

namespace TessaryDBL {

namespace {

using Util = TessaryUtil::Functions;

// Looks only for a window that already exists, so that hiding does not bring one into being.
void hideCancelWindow()
{
    if (frmSQLCancel* window = frmSQLCancel::existing(); window && window->isVisible())
        window->hide();
}

// Whether the server's parse can be asked for before execute: not with a "?"
// parameter marker outside literals, quoted names and comments (the lexer may
// glue it to an operator, as in "a=?"), whose types come only with execute;
// not for INSERT, UPDATE and DELETE, which return no rows to describe and are
// parsed at execute anyway (a positioned one has no cursor to parse against
// before then).
bool describableAtPrepare(const QString& statement)
{
    const std::optional<SqlDialect::TokenList> tokens = SqlDialect::TokenList::lex(statement);
    // Text the lexer cannot read is still described, which leaves the verdict to the server.
    if (!tokens)
        return true;
    bool first = true;
    for (qsizetype i = 0; i < tokens->size(); ++i) {
        const SqlDialect::Token::Kind kind = (*tokens)[i].kind;
        if (kind == SqlDialect::Token::Space || kind == SqlDialect::Token::Comment)
            continue;
        if (first && (tokens->isWord(i, u"INSERT") || tokens->isWord(i, u"UPDATE") || tokens->isWord(i, u"DELETE")))
            return false;
        first = false;
        if (kind == SqlDialect::Token::Operator && tokens->source(i).contains(u'?'))
            return false;
    }
    return true;
}

}  // namespace

Functions::Functions() = default;
Functions::~Functions() = default;

// Guards the methods below against a missing connection; each of them answers its failure value
// without an error entry when this is false.
bool Functions::handlesOk() const
{
    return connection_ && connection_->hEnv() != SQL_NULL_HENV && connection_->hDbc() != SQL_NULL_HDBC;
}

void Functions::writeError(int rc)
{
    displaySQLOrError(*connection_, rc, callingWindow_, QString());
}

// True when `rc` is refused; the error entry is then written.
bool Functions::rejected(SQLRETURN rc, SQLHSTMT hStmt)
{
    // Plain success returns before checkRC, so the Error fields stay as the previous step left
    // them. execute relies on this: the row count query after a successful statement must not wipe
    // the text it is about to extend.
    if (rc == SQL_SUCCESS || connection_->error().checkRC(rc, hStmt))
        return false;
    writeError(rc);
    return true;
}

bool Functions::allocStmt(SQLHSTMT& hStmt)
{
    // Cleared first, so a caller never sees a stale handle after a failure.
    hStmt = SQL_NULL_HSTMT;
    return guarded(
        "Functions", "allocStmt",
        [&] {
            if (!handlesOk())
                return false;
            const SQLRETURN rc = OdbcDriver::SQLAllocStmt(connection_->hDbc(), &hStmt);
            return !rejected(rc, hStmt);
        },
        false);
}

bool Functions::setSqlMode(SQLHSTMT hStmt, int emSQLMode)
{
    // For integer attributes ODBC takes the value itself in the pointer argument, not the address
    // of a variable.
    const SQLRETURN rc = OdbcDriver::SQLSetStmtAttr(hStmt, OdbcDriver::SqlModeAttr,
                                                    reinterpret_cast<SQLPOINTER>(SQLLEN(emSQLMode)), 0);
    return !rejected(rc, hStmt);
}

bool Functions::prepareStmt(SQLHSTMT hStmt, const QString& statement, int emSQLMode)
{
    return guarded(
        "Functions", "prepareStmt",
        [&] {
            if (!handlesOk())
                return false;
            auto wide = toWide(statement);
            // Set before the first driver call, so a refusal in any later step is reported and
            // masked against this statement.
            connection_->error().setStatement(statement);
            if (!setSqlMode(hStmt, emSQLMode))
                return false;
            const SQLRETURN rc = OdbcDriver::SQLPrepareW(hStmt, wide.data(), SQLINTEGER(statement.size()));
            if (rejected(rc, hStmt))
                return false;
            // The driver defers the server's parse until the result columns
            // are asked for: ask now, so a refused query fails here.
            if (!describableAtPrepare(statement))
                return true;
            SQLSMALLINT count = 0;
            // The count itself is not used; only the return code matters, because it carries the
            // result of the parse.
            return !rejected(OdbcDriver::SQLNumResultCols(hStmt, &count), hStmt);
        },
        false);
}

bool Functions::execDirectStmt(SQLHSTMT hStmt, const QString& statement)
{
    return guarded("Functions", "ExecDirectStmt", [&] { return execute(hStmt, &statement); }, false);
}

bool Functions::executeStmt(SQLHSTMT hStmt)
{
    return guarded("Functions", "executeStmt", [&] { return execute(hStmt, nullptr); }, false);
}

// Shared by both entry points: directText is the statement to run at once, or null for a handle
// that is already prepared. In the second case the statement text in Error stays the one set at
// prepare.
bool Functions::execute(SQLHSTMT hStmt, const QString* directText)
{
    if (!handlesOk())
        return false;
    Error& error = connection_->error();
    // Has to live through the whole method, because in asynchronous mode each repeated call passes
    // the same buffer again.
    std::vector<SQLWCHAR> wide;
    if (directText)
        wide = toWide(*directText);
    // Starts from the success text, which stays in place when the driver answers plain SQL_SUCCESS
    // and is extended by addAffectedRows.
    error.reset();
    if (directText)
        error.setStatement(*directText);
    // The statement is refused before it reaches the driver, so there is no diagnostic record; the
    // error is set by hand and written with SQL_ERROR.
    if (connection_->statementsHeld()) {
        error.setIsError(true);
        error.setText(loadString(WaitingForParametersText));
        writeError(SQL_ERROR);
        return false;
    }
    if (callingWindow_)
        callingWindow_->update();
    const QString start = Util::getTime();
    // ODBC finishes an asynchronous call by repeating the same function with the same arguments,
    // so the call is kept as one closure for poll.
    auto call = [&] {
        return directText ? OdbcDriver::SQLExecDirectW(hStmt, wide.data(), SQLINTEGER(directText->size()))
                          : OdbcDriver::SQLExecute(hStmt);
    };

    bool slept = false;
    SQLRETURN rc = SQL_SUCCESS;
    if (!asyncExecution_) {
        rc = call();
        if (rejected(rc, hStmt))
            return false;
    } else {
        // Nothing here switches the attribute off again, so later calls on this handle may also
        // answer SQL_STILL_EXECUTING; complete() waits for such calls.
        rc = OdbcDriver::SQLSetStmtAttr(hStmt, SQL_ATTR_ASYNC_ENABLE, reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON),
                                        0);
        if (rejected(rc, hStmt))
            return false;
        rc = poll(hStmt, call, call(), slept);
        // Checked even on plain success, unlike in rejected(), because a cancel tried during
        // polling may have left its own outcome in Error.
        if (!error.checkRC(rc, hStmt)) {
            writeError(rc);
            return false;
        }
    }

    // After a sleep the statement may have ended anywhere within the last wait, so the end time is
    // taken with the wait interval as offset.
    QString end = slept ? Util::getTimeWithOffset(asyncExecuteWaitTime_) : Util::getTime();
    // The offset must not put the end before the start. With start 10:00:00.050 and end
    // 10:00:00.040, the end becomes 10:00:00.050 and the duration is zero.
    if (start.compare(end, Qt::CaseInsensitive) > 0)
        end = start;
    const QString executionTime = loadString(ExecutionTimeText) + QStringLiteral(":  ") + start + QStringLiteral(" - ")
                                  + end + QStringLiteral("  (")
                                  + Util::timeDiff(QStringLiteral("hh:mm:ss.xxx"), start, end).toString()
                                  + QLatin1Char(')');
    // SQL_NO_DATA also arrives here as a success, but it keeps its "row not found" text and gets
    // no row count.
    if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO)
        addAffectedRows(hStmt);
    displaySQLOrError(*connection_, 0, callingWindow_, executionTime);
    // A cancel reaches the statement or nothing: one that came after the
    // statement ended leaves its success standing.
    error.setWasCancelled(false);
    return true;
}

// Repeats call until the driver stops answering SQL_STILL_EXECUTING and returns the final code
// unchecked. rc is the answer of the first call; if that is already final, the loop does not run
// and slept keeps its value.
SQLRETURN Functions::poll(SQLHSTMT hStmt, const std::function<SQLRETURN()>& call, SQLRETURN rc, bool& slept)
{
    PollScope poll;
    const Connection::RunningStatement running(connection_);
    // Opens the door for cancelPolled. A request left over from an earlier run is dropped, so it
    // cannot cancel this statement.
    polling_ = true;
    cancelAsked_ = false;
    bool cancelAllowed = false;
    bool cancelRequested = false;
    while (rc == SQL_STILL_EXECUTING) {
        // Events first and the sleep last: a statement that ends while the
        // events run is collected without a sleep.
        poll.processEvents();
        rc = call();
        // Once the statement has ended there is nothing to cancel: the
        // driver would close the statement and lose its result.
        if (rc != SQL_STILL_EXECUTING)
            break;
        // A negative wait time is taken as no wait.
        QThread::msleep(qMax(0, asyncExecuteWaitTime_));
        slept = true;
        // One accepted cancel is enough; from then on the loop only waits for the driver to report
        // how the statement ended.
        if (cancelRequested)
            continue;
        const bool escape = keyState().escapeDown();
        if (frmSQLCancel* window = frmSQLCancel::existing(); window && window->isVisible())
            window->repaint();
        // Escape counts only once the calling window has been in front while the key was down, so
        // a key press meant for another program does not cancel. Without a calling window any
        // Escape counts. The permission then lasts for the rest of the run.
        if (escape && (!callingWindow_ || keyState().isInFront(callingWindow_)))
            cancelAllowed = true;
        // A request made through cancelPolled needs no key and no window in front.
        if (!(escape && cancelAllowed) && !cancelAsked_)
            continue;
        // If the driver refuses the cancel, cancelRequested stays false, so a request through
        // cancelPolled is tried again on the next pass.
        if (cancelStmt(hStmt)) {
            frmSQLCancel& window = frmSQLCancel::instance();
            window.setMessageText(loadString(CommandCanceledText) + QStringLiteral("  ") + loadString(PleaseWaitText));
            window.show();
            window.repaint();
            cancelRequested = true;
        }
    }
    polling_ = false;
    hideCancelWindow();
    return rc;
}

// For single calls on a handle in asynchronous mode. The returned code is not checked, so the
// caller has to pass it to rejected or checkRC.
SQLRETURN Functions::complete(SQLHSTMT hStmt, const std::function<SQLRETURN()>& call)
{
    const SQLRETURN rc = call();
    if (rc != SQL_STILL_EXECUTING)
        return rc;
    bool slept = false;
    return poll(hStmt, call, rc, slept);
}

// Only leaves a note for the running loop, which acts on it after its next sleep. When nothing is
// being polled the request is ignored.
void Functions::cancelPolled()
{
    if (polling_)
        cancelAsked_ = true;
}

bool Functions::cancelStmt(SQLHSTMT hStmt)
{
    return guarded(
        "Functions", "cancelStmt",
        [&] {
            if (!handlesOk())
                return false;
            return !rejected(OdbcDriver::SQLCancel(hStmt), hStmt);
        },
        false);
}

void Functions::addAffectedRows(SQLHSTMT hStmt)
{
    guarded("Functions", "addAffectedRows", [&] {
        // A negative count means unknown: it is stored, but the text stays as it is. A count of 3
        // adds the label and "3" after the closing full stop, and 0 adds the text for no result.
        const int rows = getAffectedRows(hStmt);
        affectedRows_ = rows;
        if (rows < 0)
            return;
        Error& error = connection_->error();
        QString text = error.text();
        if (!text.endsWith(QLatin1Char('.')))
            text += QLatin1Char('.');
        if (rows > 0)
            text += QLatin1Char(' ') + loadString(AffectedRowsText) + QStringLiteral(": ") + QLatin1Char(' ')
                    + QString::number(rows);
        else
            text += QLatin1Char(' ') + loadString(NoResultText);
        error.setText(text);
    });
}

// Answers -1 when the handles are missing or the call is refused; ODBC drivers also use -1 for a
// count they cannot give.
int Functions::getAffectedRows(SQLHSTMT hStmt)
{
    return guarded(
        "Functions", "getAffectedRows",
        [&] {
            if (!handlesOk())
                return -1;
            SQLLEN rows = 0;
            if (rejected(OdbcDriver::SQLRowCount(hStmt, &rows), hStmt))
                return -1;
            return int(rows);
        },
        -1);
}

// Gives body a fresh handle with the SQL mode set, and frees it whether or not body succeeds.
// Whatever body needs from the result has to be read before it returns, since the handle is gone
// afterwards.
bool Functions::onNewStatement(const QString& statement, int emSQLMode, const std::function<bool(SQLHSTMT)>& body)
{
    if (!handlesOk())
        return false;
    SQLHSTMT hStmt = SQL_NULL_HSTMT;
    if (!allocStmt(hStmt))
        return false;
    bool done = false;
    if (setSqlMode(hStmt, emSQLMode)) {
        connection_->error().setStatement(statement);
        done = body(hStmt);
    }
    commonFreeStmt(hStmt);
    return done;
}

bool Functions::fullExecDirectStmt(const QString& statement, int emSQLMode)
{
    // Reset up front, so a run that fails before counting rows does not show the count of the
    // statement before it.
    affectedRows_ = -1;
    return guarded(
        "Functions", "fullExecDirectStmt",
        [&] { return onNewStatement(statement, emSQLMode, [&](SQLHSTMT hStmt) { return execDirectStmt(hStmt, statement); }); },
        false);
}

bool Functions::fullExecStmtCheckResult(const QString& statement, int emSQLMode, bool& hasResult)
{
    return guarded(
        "Functions", "fullExecStmtCheckResult",
        [&] {
            return onNewStatement(statement, emSQLMode, [&](SQLHSTMT hStmt) {
                if (!execDirectStmt(hStmt, statement))
                    return false;
                // Asked while the handle still exists. hasResult is written only after a
                // successful execution, and a failed column count reads as no result.
                hasResult = numberOfCols(hStmt) > 0;
                return true;
            });
        },
        false);
}

bool Functions::fullExecuteStmt(const QString& statement, int emSQLMode)
{
    affectedRows_ = -1;
    return guarded(
        "Functions", "fullExecuteStmt",
        [&] {
            if (!handlesOk())
                return false;
            SQLHSTMT hStmt = SQL_NULL_HSTMT;
            if (!allocStmt(hStmt))
                return false;
            connection_->error().setStatement(statement);
            // onNewStatement is not needed here, because prepareStmt sets the SQL mode itself. The
            // handle is freed even if one of the two steps fails.
            const bool done = prepareStmt(hStmt, statement, emSQLMode) && executeStmt(hStmt);
            commonFreeStmt(hStmt);
            return done;
        },
        false);
}

// Returns 0 for a statement without a result set and -1 on failure, so callers test for more than
// 0.
short Functions::numberOfCols(SQLHSTMT hStmt)
{
    return guarded(
        "Functions", "numberOfCols",
        [&]() -> short {
            SQLSMALLINT count = 0;
            const SQLRETURN rc = OdbcDriver::SQLNumResultCols(hStmt, &count);
            if (rc != SQL_SUCCESS && !connection_->error().checkRC(rc, hStmt)) {
                writeError(-1);
                return -1;
            }
            return count;
        },
        short(-1));
}

bool Functions::getColumnDescription(SQLHSTMT hStmt, short index, QString& colName, short& nameLength, QString& type,
                                     int& length, short& decimals, bool& notNull)
{
    // The output arguments are written only after the driver's call is accepted; on failure they
    // keep the caller's values.
    return guarded(
        "Functions", "getColumnDescription",
        [&] {
            // One element more than the length passed to the driver, so the zero-filled array
            // always ends in a terminator.
            SQLWCHAR name[513] = {};
            SQLSMALLINT nameLen = 0;
            SQLSMALLINT dataType = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            const SQLRETURN rc =
                OdbcDriver::SQLDescribeColW(hStmt, SQLUSMALLINT(index), name, 512, &nameLen, &dataType, &size, &digits, &nullable);
            if (rc != SQL_SUCCESS && !connection_->error().checkRC(rc, hStmt)) {
                writeError(-1);
                return false;
            }
            nameLength = nameLen;
            // Long columns can report sizes beyond int, so 4294967295 becomes 2147483647 instead
            // of a negative length.
            length = int(qMin<SQLULEN>(size, SQLULEN(INT32_MAX)));
            decimals = digits;
            colName = QString::fromUtf16(reinterpret_cast<const char16_t*>(name), qBound(qsizetype(0), qsizetype(nameLen), qsizetype(512)));
            // BIGINT is a FIXED of the driver's 19 digits, as the catalog views name it.
            static const QHash<int, QString> names = {
                {1, "CHAR"},          {2, "DECIMAL"},        {3, "FIXED"},       {4, "INTEGER"},
                {5, "SMALLINT"},      {6, "FLOAT"},          {7, "REAL"},        {8, "DOUBLE PRECISION"},
                {9, "DATE"},          {10, "TIME"},          {11, "TIMESTAMP"},  {12, "VARCHAR"},
                {-1, "LONG"},         {-2, "CHAR() BYTE"},   {-3, "VARCHAR() BYTE"}, {-4, "LONG BYTE"},
                {-7, "BOOLEAN"},      {-8, "CHAR UNICODE"},  {-9, "VARCHAR() UNICODE"}, {-10, "LONG UNICODE"},
                {-5, "FIXED"},
            };
            // A type code that is not in the table, such as -6, gives an empty name.
            type = names.value(dataType);
            // ODBC's codes are 0 for no nulls, 1 for nullable and 2 for unknown, so an unknown
            // column counts as nullable.
            notNull = nullable <= SQL_NO_NULLS;
            return true;
        },
        false);
}

void Functions::freeStmt(SQLHSTMT hStmt)
{
    // The caller's variable is not reset and must not be used as a handle afterwards.
    SQLHSTMT copy = hStmt;
    commonFreeStmt(copy);
}

// --- Parameters and data at execution ---------------------------------------

bool Functions::prepareForParamaters(SQLHSTMT hStmt, const QString& statement, bool bindAll)
{
    // Describing has to come before binding, because bindParameters walks the list that
    // getParameterDescription builds. The statement text in Error is not set here;
    // fullParameterExecute has it set through onNewStatement, and a direct caller has to do so
    // itself.
    return guarded(
        "Functions", "prepareForParamaters",
        [&] {
            if (hStmt == SQL_NULL_HSTMT || !connection_ || connection_->hDbc() == SQL_NULL_HDBC)
                return false;
            Error& error = connection_->error();
            SQLRETURN rc = OdbcDriver::SQLSetStmtAttr(hStmt, OdbcDriver::ParameterDirectionAttr,
                                                      reinterpret_cast<SQLPOINTER>(1), 0);
            if (rc != SQL_SUCCESS) {
                error.checkRC(rc, hStmt);
                return false;
            }
            auto wide = toWide(statement);
            rc = OdbcDriver::SQLPrepareW(hStmt, wide.data(), SQLINTEGER(statement.size()));
            // Stricter than prepareStmt: only plain SQL_SUCCESS goes on, so a prepare that returns
            // information also ends here.
            if (rc != SQL_SUCCESS) {
                error.checkRC(rc, hStmt);
                writeError(rc);
                return false;
            }
            return getParameterDescription(hStmt, bindAll) && bindParameters();
        },
        false);
}

bool Functions::getParameterDescription(SQLHSTMT hStmt, bool /*bindAll*/)
{
    return guarded(
        "Functions", "getParameterDescription",
        [&] {
            // Collected in a local list and taken over only when each parameter could be
            // described, so a failure leaves the previous definitions in place.
            QList<std::shared_ptr<Parameter>> described;
            if (hStmt == SQL_NULL_HSTMT || !connection_ || connection_->hDbc() == SQL_NULL_HDBC)
                return false;
            Error& error = connection_->error();
            SQLSMALLINT count = 0;
            SQLRETURN rc = OdbcDriver::SQLNumParams(hStmt, &count);
            if (rc != SQL_SUCCESS) {
                error.checkRC(rc, hStmt);
                return false;
            }
            // ODBC numbers parameters from 1.
            for (int i = 1; i <= count; ++i) {
                SQLSMALLINT type = 0;
                SQLULEN size = 0;
                SQLSMALLINT digits = 0;
                SQLSMALLINT nullable = 0;
                rc = OdbcDriver::SQLDescribeParam(hStmt, SQLUSMALLINT(i), &type, &size, &digits, &nullable);
                if (rc != SQL_SUCCESS) {
                    error.checkRC(rc, hStmt);
                    return false;
                }
                auto parameter = std::make_shared<Parameter>();
                parameter->callingWindow_ = callingWindow_;
                parameter->connection_ = connection_;
                parameter->statementHandle_ = hStmt;
                parameter->parameterNo_ = i;
                // Negative until a length is stored; value() reads a binary parameter in this
                // state as empty.
                parameter->valueLength_ = -2;
                // The type code carries the direction in its size. 12 is an input VARCHAR, 1200 an
                // output (1200 / 100 = 12) and 10012 an input/output (10012 - 10000 = 12). The
                // sign belongs to the type, so -900 is an output of type -9 and -10009 an
                // input/output of the same type.
                const int magnitude = std::abs(int(type));
                if (magnitude <= 99) {
                    parameter->parameterType_ = ptIn;
                    parameter->columnType_ = type;
                } else if (magnitude <= 9900) {
                    parameter->parameterType_ = ptOut;
                    parameter->columnType_ = short(std::nearbyint(type / 100.0));
                } else {
                    parameter->parameterType_ = ptInOut;
                    parameter->columnType_ = short(type >= 0 ? type - 10000 : type + 10000);
                }
                described.append(parameter);
            }
            parameterDefinitions_ = described;
            return true;
        },
        false);
}

// Stops at the first refusal and leaves the parameters before it bound. An empty list succeeds, so
// statements without parameters pass through.
bool Functions::bindParameters()
{
    for (const auto& parameter : parameterDefinitions_) {
        if (!parameter->bindParameter())
            return false;
    }
    return true;
}

// paramTag is not an address: ODBC keeps it as an opaque value and hands it back from
// SQLParamData, where paramData passes it on to say which parameter wants data. The driver reads
// indicator only at execution, so the caller has to keep it alive and put a data-at-execution
// length into it before then.
bool Functions::bindForDataAtExecution(SQLHSTMT hStmt, int paramNum, std::intptr_t paramTag, SQLSMALLINT cType,
                                       SQLSMALLINT sqlType, SQLLEN* indicator)
{
    const SQLRETURN rc = OdbcDriver::SQLBindParameter(hStmt, SQLUSMALLINT(paramNum), SQL_PARAM_INPUT, cType, sqlType, 0,
                                                      0, reinterpret_cast<SQLPOINTER>(paramTag), 0, indicator);
    return !rejected(rc, hStmt);
}

bool Functions::bindBlob(SQLHSTMT hStmt, int paramNum, std::intptr_t paramTag, SQLLEN& objectLen)
{
    return guarded(
        "Functions", "bindBlob",
        [&] {
            if (!handlesOk())
                return false;
            return bindForDataAtExecution(hStmt, paramNum, paramTag, SQL_C_BINARY, SQL_LONGVARBINARY, &objectLen);
        },
        false);
}

bool Functions::bindLongObjects(SQLHSTMT hStmt, int paramNum, std::intptr_t paramTag, std::vector<SQLLEN>& objectLen)
{
    return guarded(
        "Functions", "bindLongObjects",
        [&] {
            // The parameter number is used as the index without a shift, so element 0 belongs to
            // no parameter and parameter 3 needs at least four elements. The vector must not grow
            // between binding and execution, because the driver holds the address of the element.
            if (paramNum < 0 || std::size_t(paramNum) >= objectLen.size())
                return false;
            return bindForDataAtExecution(hStmt, paramNum, paramTag, SQL_C_BINARY, SQL_LONGVARBINARY,
                                          &objectLen[paramNum]);
        },
        false);
}

bool Functions::bindLongColumns(SQLHSTMT hStmt, int paramNum, std::intptr_t paramTag, int sqlDataType,
                                std::vector<SQLLEN>& objectLen)
{
    return guarded(
        "Functions", "bindLongColumns",
        [&] {
            SQLSMALLINT cType = 0;
            // The C type follows the family of the SQL type, so data is sent in the form in which
            // the column keeps it: bytes, narrow or wide characters. Other types are refused
            // without an error entry.
            switch (sqlDataType) {
            case SQL_CHAR:
            case SQL_VARCHAR:
            case SQL_LONGVARCHAR:
                cType = SQL_C_CHAR;
                break;
            case SQL_WCHAR:
            case SQL_WVARCHAR:
            case SQL_WLONGVARCHAR:
                cType = SQL_C_WCHAR;
                break;
            case SQL_BINARY:
            case SQL_VARBINARY:
            case SQL_LONGVARBINARY:
                cType = SQL_C_BINARY;
                break;
            default:
                return false;
            }
            if (paramNum < 0 || std::size_t(paramNum) >= objectLen.size())
                return false;
            return bindForDataAtExecution(hStmt, paramNum, paramTag, cType, SQLSMALLINT(sqlDataType),
                                          &objectLen[paramNum]);
        },
        false);
}

// Drives the data-at-execution loop: after execution the caller asks here which parameter is next,
// sends its data with putBinaryData and asks again. True covers both outcomes, all data taken and
// more data wanted; when more is wanted, paramNo holds the tag given at binding and the error's rc
// reads SQL_NEED_DATA.
bool Functions::paramData(SQLHSTMT hStmt, std::intptr_t& paramNo)
{
    return guarded(
        "Functions", "paramData",
        [&] {
            if (!handlesOk())
                return false;
            SQLPOINTER tag = nullptr;
            const SQLRETURN rc = OdbcDriver::SQLParamData(hStmt, &tag);
            paramNo = reinterpret_cast<std::intptr_t>(tag);
            if (rc == SQL_SUCCESS)
                return true;
            Error& error = connection_->error();
            if (error.checkRC(rc, hStmt) || error.rc().toInt() == SQL_NEED_DATA)
                return true;
            writeError(rc);
            return false;
        },
        false);
}

bool Functions::putBinaryData(SQLHSTMT hStmt, const QByteArray& data, std::int32_t dataLen)
{
    return guarded(
        "Functions", "putBinaryData",
        [&] {
            if (!handlesOk())
                return false;
            SQLRETURN rc = SQL_SUCCESS;
            // A negative length is a code for the driver rather than a size, as with SQL_NULL_DATA
            // (-1), which sends a null; so no data goes with it.
            if (dataLen < 0) {
                rc = OdbcDriver::SQLPutData(hStmt, nullptr, dataLen);
            } else {
                // A dataLen beyond the end sends what there is: of 10 bytes, 4 sends the first
                // four and 20 sends all ten.
                QByteArray bytes = data.left(dataLen);
                rc = OdbcDriver::SQLPutData(hStmt, bytes.data(), bytes.size());
            }
            if (connection_->error().checkRC(rc, hStmt))
                return true;
            writeError(rc);
            return false;
        },
        false);
}

bool Functions::setPosition(SQLHSTMT hStmt, int position)
{
    return guarded(
        "Functions", "setPosition",
        [&] {
            if (!handlesOk())
                return false;
            // ODBC counts this row from 1 within the current rowset, not within the whole result.
            const SQLRETURN rc = OdbcDriver::SQLSetPos(hStmt, SQLSETPOSIROW(position), SQL_POSITION, SQL_LOCK_NO_CHANGE);
            return !rejected(rc, hStmt);
        },
        false);
}

bool Functions::fullParameterExecute(const QString& statement, int emSQLMode)
{
    return guarded(
        "Functions", "fullParameterExecute",
        [&] {
            return onNewStatement(statement, emSQLMode, [&](SQLHSTMT hStmt) {
                // All steps share one handle, since the prepared statement and its bindings belong
                // to it.
                return prepareForParamaters(hStmt, statement, true) && executeStmt(hStmt);
            });
        },
        false);
}

// --- Parameter ----------------------------------------------------------------

bool Parameter::isBinary() const
{
    return columnType_ == SQL_BINARY || columnType_ == SQL_VARBINARY || columnType_ == SQL_LONGVARBINARY;
}

bool Parameter::setValue(const QString& value)
{
    return guarded(
        "Parameter", "P_Let Value",
        [&] {
            // Binary values carry one byte per character, codes 0 to 255, while text goes as
            // UTF-8. The limit therefore counts bytes: "ä" takes one byte as binary and two as
            // text.
            const QByteArray bytes = isBinary() ? value.toLatin1() : value.toUtf8();
            // Checked before anything is changed, so a value that is too long is refused whole and
            // the old one stays. guarded turns the exception into false.
            if (bytes.size() > bufferSize)
                throw TessaryUtil::RuntimeError(TessaryUtil::SubscriptOutOfRange,
                                                QStringLiteral("The value is longer than %1 bytes.").arg(bufferSize));
            value_ = value;
            std::copy(bytes.begin(), bytes.end(), buffer_.begin());
            // A value of exactly bufferSize bytes puts its terminator at index bufferSize, so
            // buffer_ needs one element more than that.
            buffer_[bytes.size()] = '\0';
            valueLength_ = bytes.size();
            return true;
        },
        false);
}

// Reads the buffer and not the stored string, because the driver writes output parameters there.
// Binary data may contain zero bytes and is cut by its length, held to bufferSize; text ends at
// the first zero byte.
QString Parameter::value()
{
    return guarded(
        "Parameter", "P_Get Value",
        [&] {
            if (isBinary()) {
                const qsizetype used = valueLength_ < 0 ? 0 : qMin<qsizetype>(valueLength_, bufferSize);
                value_ = QString::fromLatin1(buffer_.data(), used);
            } else {
                value_ = QString::fromUtf8(buffer_.data(), qsizetype(qstrnlen(buffer_.data(), bufferSize)));
            }
            return value_;
        },
        QString());
}

bool Parameter::bindParameter()
{
    return guarded(
        "Parameter", "bindParameter",
        [&] {
            if (statementHandle_ == SQL_NULL_HSTMT)
                return false;
            SQLSMALLINT cType = SQL_C_BINARY;
            if (!isBinary()) {
                // Text is marked as zero-terminated, which fits the terminator written by
                // setValue. A setValue after binding replaces this with the exact byte count, and
                // the driver reads whichever is there at execution.
                valueLength_ = SQL_NTS;
                cType = SQL_C_CHAR;
            }
            // The driver keeps the addresses of buffer_ and valueLength_ and uses them at
            // execution, so this object must neither move nor be destroyed before then. The shared
            // pointers in parameterDefinitions_ keep it in place.
            const SQLRETURN rc = OdbcDriver::SQLBindParameter(statementHandle_, SQLUSMALLINT(parameterNo_),
                                                              SQLSMALLINT(parameterType_), cType, columnType_, 0, 0,
                                                              buffer_.data(), bufferSize, &valueLength_);
            if (rc == SQL_SUCCESS || connection_->error().checkRC(rc, statementHandle_))
                return true;
            displaySQLOrError(*connection_, rc, callingWindow_, QString());
            return false;
        },
        false);
}

}  // namespace TessaryDBL
