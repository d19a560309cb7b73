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
    if (buffers_.size() <= size_t(column))
        buffers_.resize(size_t(column) + 1);
    Buffer& buffer = buffers_[size_t(column)];
    buffer.layout = layout;
    buffer.values = QByteArray(qsizetype(layout.length) * rows_, '\0');
    buffer.indicators.assign(size_t(rows_), unread);
    return OdbcDriver::SQLBindCol(statement, SQLUSMALLINT(column), layout.cType, buffer.values.data(), layout.length,
                                  buffer.indicators.data());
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
            bytes += indicator == SQL_NO_TOTAL ? buffer.layout.length : std::max<SQLLEN>(indicator, 0);
        }
        rows = std::max(rows, written);
    }
}

bool BoundRowset::value(short column, int row, const char*& data, SQLLEN& indicator) const
{
    if (column < 1 || size_t(column) >= buffers_.size() || row < 1 || row > rows_)
        return false;
    const Buffer& buffer = buffers_[size_t(column)];
    if (buffer.indicators.empty())
        return false;
    indicator = buffer.indicators[size_t(row - 1)];
    data = buffer.values.constData() + qsizetype(row - 1) * buffer.layout.length;
    return buffer.layout.holds(indicator);
}

}  // namespace TessaryDBL
