// Reading the values of the current row into the result's columns.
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

#include <algorithm>

namespace TessaryDBL {

namespace {

// Grows the buffer but does not shrink it, so one allocation serves many values. Growing may move
// the data: take pointers into it afterwards.
void ensureSize(QByteArray& buffer, qsizetype size)
{
    if (buffer.size() < size)
        buffer.resize(size);
}

enum class Group { Number, DateTime, Boolean, Wide, Binary, Character };

// Sorts the column types by how their values are read. A type not listed counts as Character and
// is read as text.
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
    // Steps back over continuation bytes, three at most, since a UTF-8 character has no more than
    // four bytes.
    while (lead > 0 && continuations < 3 && (uchar(bytes[lead - 1]) & 0xC0) == 0x80) {
        --lead;
        ++continuations;
    }
    // No lead byte in front: there is no character to complete, so all bytes are kept.
    if (lead == 0)
        return bytes.size();
    const uchar first = uchar(bytes[lead - 1]);
    const int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // For "a" followed by E2 82, one continuation byte is passed and E2 calls for three bytes. As
    // 1 + 1 is less than 3, the length is 1 and just "a" stays. With AC added the character is
    // complete and all four bytes count.
    return continuations + 1 < length ? lead - 1 : bytes.size();
}

// The length of UTF-16 `units` without a lone first half of a pair at its end.
qsizetype wholeCharactersLength(const char16_t* units, qsizetype count)
{
    return count > 0 && QChar::isHighSurrogate(units[count - 1]) ? count - 1 : count;
}

// Whether every one of `count` bytes is ASCII: such UTF-8 is Latin-1 too.
bool ascii(const char* bytes, qsizetype count)
{
    // The bytes are gathered with OR and tested once at the end: a single byte of 0x80 or more
    // sets the top bit. No bytes at all count as ASCII.
    uchar all = 0;
    for (qsizetype i = 0; i < count; ++i)
        all |= uchar(bytes[i]);
    return all < 0x80;
}

// Puts the `bytes` of a value of `group` into `column` as text. A value cut
// at the buffer (`cut`) may end inside a character: that character is left
// out rather than mangled.
void putText(Column& column, Group group, const char* data, qsizetype bytes, bool cut)
{
    // `bytes` counts bytes while the column takes UTF-16 units, hence the halving.
    if (group == Group::Wide) {
        const auto* units = reinterpret_cast<const char16_t*>(data);
        column.setColValueUtf16(units, cut ? wholeCharactersLength(units, bytes / 2) : bytes / 2);
        return;
    }
    // Latin-1 makes one character of each byte, so binary data keeps its length and values.
    if (group == Group::Binary) {
        column.setColValueLatin1(data, bytes);
        return;
    }
    // fromRawData refers to the bytes without copying them; `data` outlives the temporary array.
    if (cut)
        bytes = wholeCharactersLength(QByteArray::fromRawData(data, bytes));
    if (ascii(data, bytes))
        column.setColValueLatin1(data, bytes);
    else
        column.setColValue(QString::fromUtf8(data, bytes));
}

// Whether every one of `count` characters is printable ASCII: such a text is
// the same bytes as UTF-8, as Latin-1 and narrowed from UTF-16, and holds no
// control character to replace.
template <typename Char>
bool printableAscii(const Char* characters, qsizetype count)
{
    // One comparison tests both ends of 0x20 to 0x7E. A tab, 9, minus 0x20 wraps round to a huge
    // number and fails; 0x7E gives 0x5E and passes; 0x7F gives 0x5F and fails.
    return std::all_of(characters, characters + count, [](Char c) { return unsigned(c) - 0x20u <= 0x5Eu; });
}

constexpr const char* trueText = "TRUE";
constexpr const char* falseText = "FALSE";

// The types getColumnDataWhole reads whole, as bytes.
bool readWhole(int odbcType)
{
    return odbcType == odbcColTypeLongVarChar || odbcType == odbcColTypeWLongVarChar ||
           odbcType == odbcColTypeLongVarBinary;
}

}  // namespace

// Reads all columns of the current row. A column that fails does not stop the others; the answer
// is then false and the failed column carries its own mark.
bool Result::getData()
{
    return guarded(
        source, "getData",
        [&] {
            if (!handlesOk())
                return false;
            if (readAhead_.active()) {
                // While reading ahead, the row comes from the bound buffers if they give the same
                // values as the driver would. Otherwise the cursor is placed on the row and each
                // column is read by SQLGetData.
                if (rowsetReadsAsGetData())
                    return readRowsetRowAsGetData(readAhead_.row());
                if (!atCurrentRow())
                    return false;
            } else {
                readAhead_.rowReadByGetData();
            }
            // The handles were checked once for the whole row.
            bool allRead = true;
            const short count = qMin<short>(colCount_, short(columns_.size()));
            // getColData stands first in the condition, so it runs even after an earlier column
            // has failed.
            for (short n = 1; n <= count; ++n)
                allRead = getColData(n, *columns_.at(n - 1)) && allRead;
            return allRead;
        },
        false);
}

// Returns null when the handles are not usable and throws for a column the result does not have.
// The callers run it inside `guarded`.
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

// Reads one column with the limits getData keeps for LONG values; getColumnDataWhole reads those
// without a limit.
bool Result::getColumnData(short nCol)
{
    return guarded(
        source, "getColumnData",
        [&] {
            Column* target = columnToRead(nCol);
            return target && atCurrentRow() && getColData(nCol, *target);
        },
        false);
}

// Fetches a LONG value as raw bytes, piece by piece, and decodes it at the end. Other types go
// through getColData.
bool Result::getColumnDataWhole(short nCol)
{
    return guarded(
        source, "getColumnDataWhole",
        [&] {
            Column* target = columnToRead(nCol);
            if (!target || !atCurrentRow())
                return false;
            const int type = target->odbcColType();
            if (!readWhole(type))
                return getColData(nCol, *target);

            Error& error = connection_->error();
            target->setColReadFailed(false);
            if (!readableAgain(nCol))
                return markReadFailed(*target);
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
                // No data on the first call means the value was already read at this position.
                // After at least one piece it just marks the end of the value.
                if (rc == SQL_NO_DATA && !pieces)
                    return handedOutBefore(nCol, *target);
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
                // SQLSTATE 01004 says that the value was cut at the buffer, so another piece
                // follows.
                const bool more = rc == SQL_SUCCESS_WITH_INFO && error.sqlStateErrorNumber() == QLatin1String("01004");
                // When the value was cut, the indicator tells what was left in all, or that the
                // total is unknown, not what arrived; the full buffer counts instead. With a
                // buffer of 1,000 bytes, a value of 2,500 comes as 1,000, 1,000 and 500.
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
            // Decoded in one go, because a character may begin in one piece and end in the next.
            // `piece` may point into wholeBuf_, so that buffer is released after this.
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

// Empties the column and marks it as failed. The result is false so that callers can return it
// directly.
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
    return storeValue(column);
}

bool Result::storeValue(Column& column)
{
    column.setColIsNull(false);
    return true;
}

// To be called whenever the driver's cursor moves. The new position number makes each column
// readable again, and the leftover bytes of a piecewise read are dropped because they belong to
// the old row.
void Result::cursorMoved(int row)
{
    forgetPieceTail();
    cursorRow_ = row;
    ++cursorPosition_;
}

// Makes sure the driver will still hand out the value of column `n`. The first read at a position
// passes at once; a second one places the cursor on the same row again and fails if that fails.
bool Result::readableAgain(short n)
{
    // Column numbers start at 1 and are used as the index directly, so the array needs n + 1
    // entries.
    if (size_t(n) >= readAt_.size())
        readAt_.resize(size_t(n) + 1, 0);
    // The driver hands out a value once at each position of its cursor.
    if (readAt_[size_t(n)] == cursorPosition_ && !positionInRowset(cursorRow_))
        return false;
    // cursorPosition_ is taken after the possible repositioning, so a number changed by it is the
    // one recorded.
    readAt_[size_t(n)] = cursorPosition_;
    return true;
}

// No data from the driver is not an error with a text of its own, so the message is put together
// here. The reset comes first to clear what an earlier call left.
bool Result::handedOutBefore(short n, Column& column)
{
    Error& error = connection_->error();
    error.reset();
    error.setIsError(true);
    error.setText(QStringLiteral("The value of column %1 was read before at this row and cannot be read again.").arg(n));
    error.setLastError();
    return markReadFailed(column);
}

// Reads one value the way its type needs. It does not check the handles or the row: callers must
// have done both.
bool Result::getColData(short n, Column& column)
{
    column.setColReadFailed(false);
    if (!readableAgain(n))
        return markReadFailed(column);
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

// Reads a value to its end. A value of one piece stays in `buffer` and the answer is inBuffer; a
// longer one is gathered in wholeBuf_. `bytes` is set just for these two answers.
Result::Read Result::readPieces(short n, const ValueLayout& layout, QByteArray& buffer, qsizetype& bytes)
{
    Error& error = connection_->error();
    // The driver ends each text piece with a NUL, which must not get into the joined value.
    const SQLLEN room = layout.length - layout.terminator;
    wholeBuf_.resize(0);
    bool pieces = false;
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = OdbcDriver::SQLGetData(hResult_, n, layout.cType, buffer.data(), layout.length, &ind);
        if (rc == SQL_NO_DATA && !pieces)
            return Read::handedOut;
        if (rc == SQL_NO_DATA)
            break;
        if (rc != SQL_SUCCESS && !error.checkRC(rc, hResult_))
            return Read::failed;
        if (ind == SQL_NULL_DATA)
            return Read::null;
        const bool more = rc == SQL_SUCCESS_WITH_INFO && error.sqlStateErrorNumber() == QLatin1String("01004");
        // With a length of 512 and a terminator of 1, a text of 1,200 bytes comes as 511, 511 and
        // 178. The bound keeps an odd indicator from reaching past the buffer.
        const qsizetype got = more ? room : qBound<SQLLEN>(0, ind, room);
        if (!more && !pieces) {
            bytes = got;
            return Read::inBuffer;
        }
        wholeBuf_.append(buffer.constData(), got);
        pieces = true;
        if (!more)
            break;
    }
    bytes = wholeBuf_.size();
    return Read::gathered;
}

// Turns the outcome of readPieces into the column's state. It must follow directly, as the
// gathered bytes are still in wholeBuf_ and the next read clears them.
bool Result::storeRead(Read read, short n, Column& column, const ValueLayout& layout, const QByteArray& buffer,
                       qsizetype bytes)
{
    // The C type tells how the bytes are to be decoded. Binary values are not read by way of
    // readPieces, so two groups are enough.
    const Group group = layout.cType == SQL_C_WCHAR ? Group::Wide : Group::Character;
    switch (read) {
    case Read::handedOut:
        return handedOutBefore(n, column);
    case Read::failed:
        return markReadFailed(column);
    case Read::null:
        return storeNull(column, nullText_);
    case Read::inBuffer:
        putText(column, group, buffer.constData(), bytes, false);
        break;
    case Read::gathered:
        putText(column, group, wholeBuf_.constData(), bytes, false);
        // A rare very long value does not stay held.
        if (wholeBuf_.capacity() > 4 * defaultBinaryAmount)
            wholeBuf_ = QByteArray();
        break;
    }
    return storeValue(column);
}

// Numbers and dates are fetched as text in the driver's own form. `buffer` must already have
// `length` bytes, since that length is handed to the driver as its room.
bool Result::getNumberOrDateData(short n, Column& column, QByteArray& buffer, SQLLEN length)
{
    // Read whole: a long number continues in further pieces.
    const ValueLayout layout{SQL_C_CHAR, length, 1};
    qsizetype bytes = 0;
    const Read read = readPieces(n, layout, buffer, bytes);
    return storeRead(read, n, column, layout, buffer, bytes);
}

bool Result::getBitData(short n, Column& column)
{
    Error& error = connection_->error();
    SQLLEN ind = 0;
    unsigned char bit = 0;
    const SQLRETURN rc = OdbcDriver::SQLGetData(hResult_, n, SQL_C_BIT, &bit, 1, &ind);
    if (rc == SQL_NO_DATA)
        return handedOutBefore(n, column);
    if (rc != SQL_SUCCESS && !error.checkRC(rc, hResult_))
        return markReadFailed(column);
    // A bit takes one byte; the negative indicator of NULL and an empty value both count as NULL.
    if (ind < 1)
        return storeNull(column, nullText_);
    return storeValue(column, QString::fromLatin1(bit != 0 ? trueText : falseText));
}

// Gives the C type, the buffer length in bytes and the size of the terminating NUL for a text or
// binary column. A negative limitForLong_ means that no limit is set and the default amount
// applies.
ValueLayout Result::bufferedLayout(const Column& column) const
{
    const int type = column.odbcColType();
    const Group group = groupOf(type);
    ValueLayout layout;
    if (group == Group::Character) {
        // A column described as 20 long gets 21 bytes, one of them for the NUL. The cap keeps a
        // column with a huge described length from claiming as much memory.
        layout.length = type == odbcColTypeLongVarChar ? (limitForLong_ < 0 ? defaultLongAmount : limitForLong_)
                                                       : qMin<SQLLEN>(SQLLEN(column.colLength()) + 1, defaultLongAmount);
    } else if (group == Group::Wide) {
        layout.cType = SQL_C_WCHAR;
        layout.terminator = 2;
        // The limit counts characters here, as the user reads them: a
        // limit in bytes would halve every text the driver sends wide.
        layout.length = type == odbcColTypeWLongVarChar
                            ? (limitForLong_ < 0 ? defaultLongAmount : 2 * SQLLEN(limitForLong_) + 2)
                            : qMin<SQLLEN>(2 * SQLLEN(column.colLength()) + 2, defaultLongAmount);
    } else {
        layout.length = limitForLong_ < 0 ? defaultBinaryAmount : limitForLong_;
        if (getCharByteAsHex_ && (type == odbcColTypeBinary || type == odbcColTypeVarBinary)) {
            // As hex each byte becomes two characters, so 100 bytes need 200 and the terminator.
            // The layout keeps its default C type here, unlike the branch below, which asks for
            // raw bytes without a NUL.
            layout.length = 2 * layout.length + 2;
        } else {
            layout.cType = SQL_C_BINARY;
            layout.terminator = 0;
        }
    }
    // A limit of 0 would leave no buffer at all, so one byte is the least.
    layout.length = qMax<SQLLEN>(layout.length, 1);
    return layout;
}

// Reads text and binary columns. Text that is not LONG is read to its end; LONG and binary values
// get a single call and are cut at the buffer, which is how the limit takes effect.
bool Result::getBufferedData(short n, Column& column)
{
    Error& error = connection_->error();
    const int type = column.odbcColType();
    const Group group = groupOf(type);
    ValueLayout layout = bufferedLayout(column);
    QByteArray& buffer = group == Group::Wide ? wideBuf_ : group == Group::Binary ? binBuf_ : charBuf_;
    // A text that is not LONG is read whole: its length as described is no
    // bound (an interval, an array, a type the driver does not know and
    // describes as 0 long), so its pieces hold a number's text at least.
    if (group != Group::Binary && !readWhole(type)) {
        layout.length = qMax<SQLLEN>(layout.length, numberBufferSize);
        ensureSize(buffer, layout.length);
        qsizetype bytes = 0;
        const Read read = readPieces(n, layout, buffer, bytes);
        return storeRead(read, n, column, layout, buffer, bytes);
    }
    ensureSize(buffer, layout.length);

    SQLLEN ind = 0;
    // Truncation is expected for a binary value. The state is set around this one call and put
    // back before any of the returns below, so that later calls do not inherit it.
    if (group == Group::Binary)
        error.setNoSQLState(QStringLiteral("01004"));
    const SQLRETURN rc = OdbcDriver::SQLGetData(hResult_, n, layout.cType, buffer.data(), layout.length, &ind);
    const bool accepted = rc == SQL_SUCCESS || error.checkRC(rc, hResult_);
    if (group == Group::Binary)
        error.setNoSQLState(QStringLiteral("00000"));
    // Tested before `accepted`, so that a value already handed out gets its own message whatever
    // checkRC made of the code.
    if (rc == SQL_NO_DATA)
        return handedOutBefore(n, column);
    if (!accepted)
        return markReadFailed(column);

    if (ind == SQL_NULL_DATA)
        return storeNull(column, nullText_);
    if (ind < 0 && ind != SQL_NO_TOTAL)
        return true;
    // With a terminator, a buffer of 101 bytes holds 100: an indicator of 100 is a whole value,
    // 101 is a cut one. Without a terminator a value exactly as long as the buffer still fits. An
    // unknown total is treated as cut.
    if (ind == SQL_NO_TOTAL || ind > layout.length || (layout.terminator > 0 && ind >= layout.length)) {
        // Cut at the buffer: the terminating NUL is left out.
        putText(column, group, buffer.constData(), layout.length - layout.terminator, true);
        return storeValue(column);
    }
    putText(column, group, buffer.constData(), ind, false);
    return storeValue(column);
}

// Layout of a column in the bound rowset, where each row takes the full length. LONG values are
// bound as bytes, as getColumnDataWhole reads them, and no value gets more than boundValueBytes
// for text or binary data.
ValueLayout Result::boundLayout(const Column& column) const
{
    const int type = column.odbcColType();
    if (readWhole(type))
        return {SQL_C_BINARY, boundValueBytes, 0};
    switch (groupOf(type)) {
    case Group::Number:
    case Group::DateTime:
        // Longer texts of numbers and dates are rare: they are read piece by piece.
        return {SQL_C_CHAR, numberBufferSize, 1};
    case Group::Boolean:
        return {SQL_C_BIT, 1, 0};
    default: {
        ValueLayout layout = bufferedLayout(column);
        layout.length = qMin(layout.length, boundValueBytes);
        return layout;
    }
    }
}

// Tells whether a row from the buffers looks just like one read by getData. A hidden column, a
// binary one, or a LONG one whose limit is below the buffer size rules that out.
bool Result::rowsetReadsAsGetData() const
{
    if (colCount_ <= 0 || colCount_ > columns_.size())
        return false;
    // A LONG value the bound buffer holds whole is one getData reads whole.
    const bool longValuesWhole = limitForLong_ < 0 || limitForLong_ >= boundValueBytes;
    for (short n = 1; n <= colCount_; ++n) {
        const Column& column = *columns_.at(n - 1);
        const int type = column.odbcColType();
        if (!column.colDisplayVisible() || groupOf(type) == Group::Binary || (readWhole(type) && !longValuesWhole))
            return false;
    }
    return true;
}

// Puts a value from the bound buffers into its column, as getColData would do after a call of the
// driver. `data` must hold `indicator` bytes unless the value is NULL.
bool Result::storeBound(Column& column, const char* data, SQLLEN indicator)
{
    column.setColReadFailed(false);
    const int type = column.odbcColType();
    const Group group = groupOf(type);
    if (indicator == SQL_NULL_DATA || (group == Group::Boolean && indicator < 1))
        return storeNull(column, nullText_);
    if (group == Group::Boolean)
        return storeValue(column, QString::fromLatin1(*data != 0 ? trueText : falseText));
    // A value read whole comes as bytes: text as UTF-8, whatever its kind.
    const Group textGroup = readWhole(type) && group == Group::Wide ? Group::Character : group;
    putText(column, textGroup, data, indicator, false);
    return storeValue(column);
}

// Appends a value without decoding it, which works if its characters are printable ASCII. On false
// `text` is unchanged, because each check comes before the first byte is added.
bool Result::appendPlainBound(SQLSMALLINT cType, const char* data, SQLLEN indicator, QByteArray& text) const
{
    if (indicator == SQL_NULL_DATA || (cType == SQL_C_BIT && indicator < 1)) {
        // plainNullText_ is set just when the text for NULL is printable ASCII itself.
        if (!plainNullText_)
            return false;
        text += *plainNullText_;
        return true;
    }
    if (cType == SQL_C_BIT) {
        text += *data != 0 ? trueText : falseText;
        return true;
    }
    // A negative indicator other than NULL gives no length to copy.
    if (indicator < 0)
        return false;
    if (cType == SQL_C_WCHAR) {
        const auto* units = reinterpret_cast<const char16_t*>(data);
        const qsizetype count = indicator / 2;
        if (!printableAscii(units, count))
            return false;
        const qsizetype start = text.size();
        text.resize(start + count);
        // Each UTF-16 unit is narrowed to one byte. Nothing is lost, as the check above let
        // through no unit over 0x7E.
        std::copy(units, units + count, text.data() + start);
        return true;
    }
    if (!printableAscii(data, indicator))
        return false;
    text.append(data, indicator);
    return true;
}

// Sets both forms of the text for NULL, which must agree: "NULL" is kept as bytes too, while a
// text with an accented letter leaves plainNullText_ empty, and appendPlainBound then refuses NULL
// values.
void Result::setRepresentationOfNullValue(const QString& text)
{
    nullText_ = text;
    plainNullText_.reset();
    if (printableAscii(text.utf16(), text.size()))
        plainNullText_ = text.toLatin1();
}

// Hands out a long value piece by piece. With `oneChunk` off, each call gives the next piece and
// false means that more follows, true that this was the last. With it on, all pieces are added to
// what `value` already holds. A failure is false as well.
bool Result::getLongData(QString& value, int amount, int columnNo, bool oneChunk)
{
    return guarded(
        source, "getLongData",
        [&] {
            const Column* target = column(columnNo);
            if (!target)
                throw TessaryUtil::RuntimeError(TessaryUtil::SubscriptOutOfRange,
                                                QStringLiteral("Column %1 is not in the result.").arg(columnNo));
            if (!atCurrentRow())
                return false;
            Error& error = connection_->error();
            const bool binary = groupOf(target->odbcColType()) == Group::Binary;
            // The driver keeps its place in the value between calls, and pieceTail_ holds the
            // bytes of a character begun in the last piece. Another column must not get those
            // bytes in front of its text.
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
                // If a piece ends with E2 82, these two bytes wait in pieceTail_; when AC opens
                // the next piece, the character is decoded from all three. At the last piece
                // everything left is decoded, complete or not.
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
                // NULL, or another negative indicator without truncation, has no text to give: the
                // user is told, and no leftover bytes stay behind.
                if (ind < 0 && !more) {
                    forgetPieceTail();
                    TessaryUtil::messageBox(loadString(NoDataFoundText), TessaryUtil::PromptButtons::Ok,
                                            TessaryUtil::PromptIcon::Information);
                    return false;
                }
                if (more) {
                    // A cut piece fills the buffer completely, since binary data has no
                    // terminator, so its length is `size` and not the indicator.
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

// Reads up to `size` raw bytes with one call, for the four types tested below; others give an
// empty array. `used` is the driver's indicator: it can be larger than `size` when the value was
// cut, or negative for NULL.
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
            if (!atCurrentRow())
                return QByteArray();
            Error& error = connection_->error();
            // One byte more than the driver may fill, so a zero byte follows the data. The array
            // is returned at this full length and is not shortened to `used`; callers must go by
            // that.
            QByteArray bytes(qMax(size, 0) + 1, '\0');
            // A value longer than `size` is expected here, so the truncation state is set for this
            // call and put back before the result is judged.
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

}  // namespace TessaryDBL
