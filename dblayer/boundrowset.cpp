/*
 * Holds column-wise buffers for fetching several rows at once: a bound column owns one block of
 * values and one array of indicators, both indexed by row. bind and bindAll give the driver the
 * raw addresses, so the set must outlive any fetch into it. A round runs markUnread, then the
 * fetch, then value, holdEvery or measureWritten, which judge a cell by its indicator. A twin has
 * the same layouts in storage of its own, so bindAll can point a statement from one set to the
 * other.
 */
#include "dblayer/boundrowset.h"

#include "platform/odbcdriver/odbcdriver.h"

#include <algorithm>
#include <limits>

namespace TessaryDBL {

namespace {

// An indicator no driver writes, and no buffer holds.
constexpr SQLLEN unread = std::numeric_limits<SQLLEN>::min();

}  // namespace

BoundRowset::BoundRowset(int rows) : rows_(std::max(rows, 1)) {}

SQLRETURN BoundRowset::bind(SQLHSTMT statement, short column, const ValueLayout& layout)
{
    if (column < 1)
        return SQL_ERROR;
    // Slots are indexed by column number, so slot 0 stays empty. Binding column 5 first makes six
    // slots, and 1 to 4 count as unbound because their indicators are empty.
    if (buffers_.size() <= size_t(column))
        buffers_.resize(size_t(column) + 1);
    Buffer& buffer = buffers_[size_t(column)];
    allocate(buffer, layout);
    return bindBuffer(statement, column, buffer);
}

std::unique_ptr<BoundRowset> BoundRowset::twin() const
{
    auto other = std::make_unique<BoundRowset>(rows_);
    other->buffers_.resize(buffers_.size());
    for (size_t column = 0; column < buffers_.size(); ++column)
        if (!buffers_[column].indicators.empty())
            allocate(other->buffers_[column], buffers_[column].layout);
    return other;
}

SQLRETURN BoundRowset::bindAll(SQLHSTMT statement)
{
    for (size_t column = 1; column < buffers_.size(); ++column) {
        if (buffers_[column].indicators.empty())
            continue;
        const SQLRETURN rc = bindBuffer(statement, short(column), buffers_[column]);
        // Columns bound before the failing one stay bound to this set.
        if (!SQL_SUCCEEDED(rc))
            return rc;
    }
    return SQL_SUCCESS;
}

bool BoundRowset::holdEvery(int rows) const
{
    // A count above the set's size is cut to it, and zero rows are held trivially.
    const auto count = size_t(std::clamp(rows, 0, rows_));
    return std::all_of(buffers_.begin(), buffers_.end(), [&](const Buffer& buffer) {
        return buffer.indicators.empty() ||
               std::all_of(buffer.indicators.begin(), buffer.indicators.begin() + qsizetype(count),
                           [&](SQLLEN indicator) { return buffer.layout.holds(indicator); });
    });
}

void BoundRowset::allocate(Buffer& buffer, const ValueLayout& layout) const
{
    buffer.layout = layout;
    // One contiguous block: with a length of 20, row 3 starts at byte 40. The product is taken in
    // qsizetype so that wide columns times many rows do not overflow an int.
    buffer.values = QByteArray(qsizetype(layout.length) * rows_, '\0');
    buffer.indicators.assign(size_t(rows_), unread);
}

SQLRETURN BoundRowset::bindBuffer(SQLHSTMT statement, short column, Buffer& buffer)
{
    return OdbcDriver::SQLBindCol(statement, SQLUSMALLINT(column), buffer.layout.cType, buffer.values.data(),
                                  buffer.layout.length, buffer.indicators.data());
}

void BoundRowset::markUnread()
{
    for (Buffer& buffer : buffers_)
        std::fill(buffer.indicators.begin(), buffer.indicators.end(), unread);
}

void BoundRowset::measureWritten(int& rows, qint64& bytes) const
{
    rows = 0;
    bytes = 0;
    for (const Buffer& buffer : buffers_) {
        int written = 0;
        for (const SQLLEN indicator : buffer.indicators) {
            if (indicator == unread)
                continue;
            ++written;
            // Null and other negative indicators add nothing, while a value of unknown total
            // counts as a full buffer. Indicators 5, SQL_NULL_DATA and SQL_NO_TOTAL with a length
            // of 20 make three rows and 25 bytes.
            bytes += indicator == SQL_NO_TOTAL ? buffer.layout.length : std::max<SQLLEN>(indicator, 0);
        }
        rows = std::max(rows, written);
    }
}

void BoundRowset::prefetch(int row) const
{
    if (row < 1 || row > rows_)
        return;
    for (const Buffer& buffer : buffers_)
        if (!buffer.indicators.empty())
            __builtin_prefetch(buffer.values.constData() + qsizetype(row - 1) * buffer.layout.length);
}

bool BoundRowset::value(short column, int row, const char*& data, SQLLEN& indicator) const
{
    if (column < 1 || size_t(column) >= buffers_.size() || row < 1 || row > rows_)
        return false;
    const Buffer& buffer = buffers_[size_t(column)];
    if (buffer.indicators.empty())
        return false;
    // Both outputs are set before the verdict, so after false for a bound cell the indicator still
    // tells why. The pointer leads into the buffer, which the next fetch overwrites.
    indicator = buffer.indicators[size_t(row - 1)];
    data = buffer.values.constData() + qsizetype(row - 1) * buffer.layout.length;
    return buffer.layout.holds(indicator);
}

}  // namespace TessaryDBL
