#include "dblayer/result.h"

#include "dblayer/column.h"
#include "dblayer/common.h"
#include "dblayer/connection.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/parameter.h"
#include "dblayer/reporter.h"
#include "dblayer/strings.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "util/prompt.h"

namespace TessaryDBL {

namespace {

constexpr const char* source = "Tessary Database Result";
constexpr int defaultLongAmount = 8192;
constexpr int defaultBinaryAmount = 32786;
constexpr int numberBufferSize = 64;

void ensureSize(QByteArray& buffer, qsizetype size)
{
    if (buffer.size() < size)
        buffer.resize(size);
}

enum class Group { Number, DateTime, Boolean, Wide, Binary, Character };

Group groupOf(int odbcType)
{
    if (odbcType >= odbcColTypeNumeric && odbcType <= odbcColTypeDouble)
        return Group::Number;
    switch (odbcType) {
    case odbcColTypeDate:
    case odbcColTypeTime:
    case odbcColTypeTimeStamp:
        return Group::DateTime;
    case odbcColTypeBit:
        return Group::Boolean;
    case odbcColTypeWChar:
    case odbcColTypeWVarChar:
    case odbcColTypeWLongVarChar:
        return Group::Wide;
    case odbcColTypeBinary:
    case odbcColTypeVarBinary:
    case odbcColTypeLongVarBinary:
        return Group::Binary;
    default:
        return Group::Character;
    }
}

// The length of the part of UTF-8 `bytes` that does not end inside a character.
qsizetype wholeCharactersLength(const QByteArray& bytes)
{
    qsizetype lead = bytes.size();
    int continuations = 0;
    while (lead > 0 && continuations < 3 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80) {
        --lead;
        ++continuations;
    }
    if (lead == 0)
        return bytes.size();
    const uchar first = uchar(bytes[lead - 1]);
    const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return continuations + 1 < length ? lead - 1 : bytes.size();
}

// The length of UTF-16 `units` without a lone first half of a pair at its end.
qsizetype wholeCharactersLength(const char16_t* units, qsizetype count)
{
    return count > 0 && QChar::isHighSurrogate(units[count - 1]) ? count - 1 : count;
}

}  // namespace

Result::Result()
    : charBuf_(16386, ' ')
    , wideBuf_(16387, '\0')
    , numBuf_(numberBufferSize, ' ')
    , binBuf_(2 * defaultBinaryAmount + 2, ' ')
{
}

Result::~Result()
{
    guarded(source, "Class_Terminate", [&] { closeResult(); });
}

Functions& Result::functions()
{
    if (!functions_)
        functions_ = std::make_unique<Functions>();
    return *functions_;
}

bool Result::handlesOk() const
{
    return connection_ && connection_->hEnv() != SQL_NULL_HENV && connection_->hDbc() != SQL_NULL_HDBC;
}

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
            if (!handlesOk())
                return false;
            closeResult();
            sqlMode_ = emSQLMode;
            dbProcedureResult_ = false;
            statementString_ = sCmdStr;
            fetchedRows_ = 0;
            rowsetSize_ = 1;
            hResult_ = SQL_NULL_HSTMT;
            noRows_ = true;
            if (!allocateStatement())
                return false;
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
            noRows_ = rowCount_ == 0;
            return true;
        },
        false);
}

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

bool Result::SetCursorAttributes(int emSQLMode)
{
    if (hResult_ == SQL_NULL_HSTMT)
        return false;
    Error& error = connection_->error();
    error.setStatement(statementString_);
    attributeRefused_ = false;
    auto set = [&](SQLINTEGER attribute, SQLLEN value) {
        const SQLRETURN rc =
            OdbcDriver::SQLSetStmtAttr(hResult_, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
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
        if (!set(OdbcDriver::KeysetAttr, 1) && !error.sqlState().contains(QLatin1String("S1092")))
            return false;
        if (!set(SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN))
            return false;
        break;
    default:
        return false;
    }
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
    QList<std::shared_ptr<Column>> described;
    for (SQLUSMALLINT n = 1; n <= SQLUSMALLINT(qMax<short>(colCount_, 0)); ++n) {
        SQLWCHAR name[513] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT dataType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        rc = OdbcDriver::SQLDescribeColW(hResult_, n, name, 512, &nameLength, &dataType, &size, &digits, &nullable);
        if (rc != SQL_SUCCESS && !error.checkRC(rc, hResult_)) {
            writeEntry(rc);
            return false;
        }
        auto column = std::make_shared<Column>();
        column->setColName(nameLength < 1 ? QString()
                                          : QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                                                               qMin<qsizetype>(nameLength, 512)));
        column->setOdbcColType(dataType);
        column->setColLength(int(qMin<SQLULEN>(size, SQLULEN(INT32_MAX))));
        column->setColDecimal(digits);
        column->setColNullable(nullable != SQL_NO_NULLS ? 1 : 0);
        described.append(column);
    }
    columns_ = described;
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
            noRows_ = false;
            if (!handlesOk())
                return false;
            Error& error = connection_->error();
            forgetPieceTail();
            const SQLRETURN rc = functions().complete(hResult_, [this] { return OdbcDriver::SQLFetch(hResult_); });
            if (!error.checkRC(rc, hResult_)) {
                // A cancelled fetch ends the result; the rows before it stay.
                if (error.wasCancelled())
                    noRows_ = true;
                writeEntry(-1);
                return false;
            }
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
    row = 0;
    return guarded(
        source, "extendedFetch",
        [&] {
            if (fetchType == SQL_FETCH_FIRST || fetchType == SQL_FETCH_LAST || fetchType == SQL_FETCH_ABSOLUTE)
                fetchedRows_ = 0;
            if (!connection_ || connection_->hDbc() == SQL_NULL_HDBC) {
                noRows_ = true;
                return false;
            }
            if (rowStatus.size() < size_t(rowsetSize_))
                rowStatus.resize(size_t(rowsetSize_));
            forgetPieceTail();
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
            forgetPieceTail();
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
            if (!handlesOk())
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
            SQLULEN value = 0;
            const SQLRETURN rc = OdbcDriver::SQLGetStmtOption(hResult_, SQL_ROW_NUMBER, &value);
            if (rc == SQL_SUCCESS || connection_->error().checkRC(rc, hResult_))
                return int(value);
            writeEntry(rc);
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
            SQLWCHAR name[513] = {};
            SQLSMALLINT length = 0;
            const SQLRETURN rc = OdbcDriver::SQLGetCursorNameW(hResult_, name, 512, &length);
            if (rc != SQL_SUCCESS)
                connection_->error().checkRC(rc, hResult_);
            const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(name));
            QString quotedName = text;
            quotedName.replace(QLatin1Char('"'), QLatin1String("\"\""));
            return QLatin1Char('"') + quotedName + QLatin1Char('"');
        },
        QString());
}

void Result::closeResult()
{
    guarded(source, "closeResult", [&] {
        forgetPieceTail();
        freeStatement();
    });
}

bool Result::allocateStatement()
{
    const bool allocated = functions().allocStmt(hResult_);
    if (hResult_ != SQL_NULL_HSTMT)
        connection_->resultOpened(this);
    return allocated;
}

void Result::freeStatement()
{
    if (hResult_ == SQL_NULL_HSTMT)
        return;
    connection_->resultClosed(this);
    commonFreeStmt(hResult_);
}

void Result::showError()
{
    guarded(source, "showError", [&] {
        if (connection_)
            connection_->error().showError();
    });
}

// --- Reading values -----------------------------------------------------------

bool Result::getData()
{
    return guarded(
        source, "getData",
        [&] {
            if (!handlesOk())
                return false;
            // The handles were checked once for the whole row.
            bool allRead = true;
            const short count = qMin<short>(colCount_, short(columns_.size()));
            for (short n = 1; n <= count; ++n)
                allRead = getColData(n, *columns_.at(n - 1)) && allRead;
            return allRead;
        },
        false);
}

Column* Result::columnToRead(short nCol)
{
    if (!handlesOk())
        return nullptr;
    Column* target = column(nCol);
    if (!target)
        throw TessaryUtil::RuntimeError(TessaryUtil::SubscriptOutOfRange,
                                        QStringLiteral("Column %1 is not in the result.").arg(nCol));
    return target;
}

bool Result::getColumnData(short nCol)
{
    return guarded(
        source, "getColumnData",
        [&] {
            Column* target = columnToRead(nCol);
            return target && getColData(nCol, *target);
        },
        false);
}

bool Result::getColumnDataWhole(short nCol)
{
    return guarded(
        source, "getColumnDataWhole",
        [&] {
            Column* target = columnToRead(nCol);
            if (!target)
                return false;
            const int type = target->odbcColType();
            if (type != odbcColTypeLongVarChar && type != odbcColTypeWLongVarChar && type != odbcColTypeLongVarBinary)
                return getColData(nCol, *target);

            Error& error = connection_->error();
            target->setColReadFailed(false);
            // One buffer for every value: a value of one piece is decoded
            // from it, the pieces of a longer one gather in wholeBuf_.
            ensureSize(pieceBuf_, defaultBinaryAmount);
            wholeBuf_.resize(0);
            const char* piece = pieceBuf_.constData();
            qsizetype pieceLength = 0;
            bool pieces = false;
            for (;;) {
                SQLLEN ind = 0;
                const SQLRETURN rc = OdbcDriver::SQLGetData(hResult_, SQLUSMALLINT(nCol), SQL_C_BINARY,
                                                            pieceBuf_.data(), defaultBinaryAmount, &ind);
                if (rc == SQL_NO_DATA)
                    break;
                if (rc != SQL_SUCCESS && !error.checkRC(rc, hResult_)) {
                    target->setColValue(QString());
                    target->setColReadFailed(true);
                    return false;
                }
                if (ind == SQL_NULL_DATA) {
                    target->setColValue(nullText_);
                    target->setColIsNull(true);
                    return true;
                }
                const bool more = rc == SQL_SUCCESS_WITH_INFO && error.sqlStateErrorNumber() == QLatin1String("01004");
                const qsizetype got = more ? defaultBinaryAmount : qBound(SQLLEN(0), ind, SQLLEN(defaultBinaryAmount));
                if (!more && !pieces) {
                    pieceLength = got;
                    break;
                }
                wholeBuf_.append(pieceBuf_.constData(), got);
                pieces = true;
                if (!more)
                    break;
            }
            if (pieces) {
                piece = wholeBuf_.constData();
                pieceLength = wholeBuf_.size();
            }
            target->setColValue(type == odbcColTypeLongVarBinary ? QString::fromLatin1(piece, pieceLength)
                                                                 : QString::fromUtf8(piece, pieceLength));
            // A rare very long value does not stay held.
            if (wholeBuf_.capacity() > 4 * defaultBinaryAmount)
                wholeBuf_ = QByteArray();
            target->setColIsNull(false);
            return true;
        },
        false);
}

bool Result::markReadFailed(Column& column)
{
    column.setColValue(QString());
    column.setColReadFailed(true);
    return false;
}

bool Result::storeNull(Column& column, const QString& nullText)
{
    column.setColValue(nullText);
    column.setColIsNull(true);
    return true;
}

bool Result::storeValue(Column& column, QString value)
{
    column.setColValue(std::move(value));
    column.setColIsNull(false);
    return true;
}

bool Result::getColData(short n, Column& column)
{
    column.setColReadFailed(false);
    switch (groupOf(column.odbcColType())) {
    case Group::Number:
        return getNumberOrDateData(n, column, numBuf_, numberBufferSize);
    case Group::DateTime:
        return getNumberOrDateData(n, column, charBuf_, 512);
    case Group::Boolean:
        return getBitData(n, column);
    default:
        return getBufferedData(n, column);
    }
}

bool Result::getNumberOrDateData(short n, Column& column, QByteArray& buffer, SQLLEN length)
{
    Error& error = connection_->error();
    SQLLEN ind = 0;
    // Read whole: a long number continues in further pieces.
    QByteArray value;  // the pieces before the last, when the value fills the buffer
    for (;;) {
        const SQLRETURN rc = OdbcDriver::SQLGetData(hResult_, n, SQL_C_CHAR, buffer.data(), length, &ind);
        if (rc != SQL_SUCCESS && !error.checkRC(rc, hResult_))
            return markReadFailed(column);
        if (rc == SQL_NO_DATA)
            break;
        if (ind == SQL_NULL_DATA)
            return storeNull(column, nullText_);
        if (rc == SQL_SUCCESS_WITH_INFO && error.sqlStateErrorNumber() == QLatin1String("01004")) {
            value.append(buffer.constData(), length - 1);
            continue;
        }
        const qsizetype got = qBound<SQLLEN>(0, ind, length - 1);
        if (value.isEmpty())
            return storeValue(column, QString::fromUtf8(buffer.constData(), got));
        value.append(buffer.constData(), got);
        break;
    }
    return storeValue(column, QString::fromUtf8(value));
}

bool Result::getBitData(short n, Column& column)
{
    Error& error = connection_->error();
    SQLLEN ind = 0;
    unsigned char bit = 0;
    const SQLRETURN rc = OdbcDriver::SQLGetData(hResult_, n, SQL_C_BIT, &bit, 1, &ind);
    if (rc != SQL_SUCCESS && !error.checkRC(rc, hResult_))
        return markReadFailed(column);
    if (ind < 1)
        return storeNull(column, nullText_);
    return storeValue(column, bit != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

bool Result::getBufferedData(short n, Column& column)
{
    Error& error = connection_->error();
    const int type = column.odbcColType();
    const Group group = groupOf(type);
    SQLLEN ind = 0;
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN length = 0;
    QByteArray* buffer = &charBuf_;
    bool terminated = true;  // the driver ends the data with a NUL character
    if (group == Group::Character) {
        if (type == odbcColTypeLongVarChar) {
            length = limitForLong_ < 0 ? defaultLongAmount : limitForLong_;
            if (limitForLong_ > defaultLongAmount)
                ensureSize(charBuf_, 2 * qsizetype(limitForLong_) + 2);
        } else {
            length = qMin<SQLLEN>(SQLLEN(column.colLength()) + 1, defaultLongAmount);
        }
    } else if (group == Group::Wide) {
        cType = SQL_C_WCHAR;
        buffer = &wideBuf_;
        if (type == odbcColTypeWLongVarChar) {
            // The limit counts characters here, as the user reads them: a
            // limit in bytes would halve every text the driver sends wide.
            length = limitForLong_ < 0 ? defaultLongAmount : 2 * SQLLEN(limitForLong_) + 2;
            ensureSize(wideBuf_, length + 1);
        } else {
            length = qMin<SQLLEN>(2 * SQLLEN(column.colLength()) + 2, defaultLongAmount);
        }
    } else {
        buffer = &binBuf_;
        length = limitForLong_ < 0 ? defaultBinaryAmount : limitForLong_;
        if (limitForLong_ > defaultBinaryAmount)
            ensureSize(binBuf_, 2 * qsizetype(limitForLong_) + 2);
        if (getCharByteAsHex_ && (type == odbcColTypeBinary || type == odbcColTypeVarBinary)) {
            length = 2 * length + 2;
        } else {
            cType = SQL_C_BINARY;
            terminated = false;
        }
    }
    length = qMax<SQLLEN>(length, 1);
    ensureSize(*buffer, length);

    if (group == Group::Binary)
        error.setNoSQLState(QStringLiteral("01004"));
    const SQLRETURN rc = OdbcDriver::SQLGetData(hResult_, n, cType, buffer->data(), length, &ind);
    const bool accepted = rc == SQL_SUCCESS || error.checkRC(rc, hResult_);
    if (group == Group::Binary)
        error.setNoSQLState(QStringLiteral("00000"));
    if (!accepted)
        return markReadFailed(column);

    // A value cut at the buffer may end inside a character: that character is
    // left out rather than mangled.
    auto decode = [&](qsizetype bytes, bool cut) {
        if (group == Group::Wide) {
            const auto* units = reinterpret_cast<const char16_t*>(buffer->constData());
            return QString::fromUtf16(units, cut ? wholeCharactersLength(units, bytes / 2) : bytes / 2);
        }
        if (group == Group::Binary)
            return QString::fromLatin1(buffer->constData(), bytes);
        if (cut)
            bytes = wholeCharactersLength(QByteArray::fromRawData(buffer->constData(), bytes));
        return QString::fromUtf8(buffer->constData(), bytes);
    };
    if (ind == SQL_NULL_DATA)
        return storeNull(column, nullText_);
    if (ind < 0 && ind != SQL_NO_TOTAL)
        return true;
    if (ind == SQL_NO_TOTAL || ind > length || (terminated && ind >= length)) {
        // Cut at the buffer: the terminating NUL is left out.
        const qsizetype terminator = !terminated ? 0 : group == Group::Wide ? 2 : 1;
        return storeValue(column, decode(length - terminator, true));
    }
    return storeValue(column, decode(ind, false));
}

bool Result::getLongData(QString& value, int amount, int columnNo, bool oneChunk)
{
    return guarded(
        source, "getLongData",
        [&] {
            const Column* target = column(columnNo);
            if (!target)
                throw TessaryUtil::RuntimeError(TessaryUtil::SubscriptOutOfRange,
                                                QStringLiteral("Column %1 is not in the result.").arg(columnNo));
            Error& error = connection_->error();
            const bool binary = groupOf(target->odbcColType()) == Group::Binary;
            if (pieceColumn_ != columnNo) {
                forgetPieceTail();
                pieceColumn_ = columnNo;
            }
            const int size = amount == -1 ? defaultBinaryAmount : amount;
            ensureSize(pieceBuf_, qMax(size, 1));
            const QByteArray& piece = pieceBuf_;
            // A binary piece is one character per byte; any other piece is
            // UTF-8 text whose last character may continue in the next piece.
            auto text = [&](qsizetype bytes, bool last) {
                if (binary)
                    return QString::fromLatin1(piece.constData(), bytes);
                pieceTail_.append(piece.constData(), bytes);
                const qsizetype whole = last ? pieceTail_.size() : wholeCharactersLength(pieceTail_);
                const QString decoded = QString::fromUtf8(pieceTail_.constData(), whole);
                pieceTail_.remove(0, whole);
                return decoded;
            };
            for (;;) {
                SQLLEN ind = 0;
                const SQLRETURN rc =
                    OdbcDriver::SQLGetData(hResult_, SQLUSMALLINT(columnNo), SQL_C_BINARY, pieceBuf_.data(), size, &ind);
                error.checkRC(rc, hResult_);
                const bool more = error.sqlStateErrorNumber() == QLatin1String("01004");
                if (ind < 0 && !more) {
                    forgetPieceTail();
                    TessaryUtil::messageBox(loadString(NoDataFoundText), TessaryUtil::PromptButtons::Ok,
                                            TessaryUtil::PromptIcon::Information);
                    return false;
                }
                if (more) {
                    const QString whole = text(size, false);
                    if (!oneChunk) {
                        value = whole;
                        return false;
                    }
                    value += whole;
                    continue;
                }
                const QString last = text(qBound(SQLLEN(0), ind, SQLLEN(size)), true);
                forgetPieceTail();
                if (oneChunk)
                    value += last;
                else
                    value = last;
                return true;
            }
        },
        false);
}

QByteArray Result::getRawBinaryData(short nCol, int size, SQLLEN& used)
{
    return guarded(
        source, "getRawBinaryData",
        [&] {
            Column* target = column(nCol);
            if (!target)
                throw TessaryUtil::RuntimeError(TessaryUtil::SubscriptOutOfRange,
                                                QStringLiteral("Column %1 is not in the result.").arg(nCol));
            const int type = target->odbcColType();
            if (type != odbcColTypeLongVarChar && type != odbcColTypeVarBinary && type != odbcColTypeLongVarBinary
                && type != odbcColTypeWLongVarChar)
                return QByteArray();
            Error& error = connection_->error();
            QByteArray bytes(qMax(size, 0) + 1, '\0');
            error.setNoSQLState(QStringLiteral("01004"));
            const SQLRETURN rc = OdbcDriver::SQLGetData(hResult_, SQLUSMALLINT(nCol), SQL_C_BINARY, bytes.data(), size, &used);
            const bool accepted = rc == SQL_SUCCESS || error.checkRC(rc, hResult_);
            error.setNoSQLState(QStringLiteral("00000"));
            if (!accepted) {
                target->setColValue(QString());
                target->setColReadFailed(true);
                return QByteArray();
            }
            return bytes;
        },
        QByteArray());
}

bool Result::openParamResult(const QString& sCmdStr, int emSQLMode)
{
    return guarded(
        source, "openParamResult",
        [&] {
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
                dbProcedureResult_ = false;
                return true;
            }
            colCount_ = 0;
            noRows_ = false;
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
