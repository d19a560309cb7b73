#pragma once

#include "dblayer/valuelayout.h"

#include <sql.h>

#include <QByteArray>

#include <memory>
#include <vector>

namespace TessaryDBL {

// Buffers bound to columns of a statement, a value for each row of a rowset:
// a fetch writes the rows' values and indicators there. Every value is marked
// unread before a fetch, so one the driver did not write is never taken for
// a value.
class BoundRowset {
public:
    explicit BoundRowset(int rows);

    int rows() const { return rows_; }
    // Binds a buffer laid out as `layout` to `column` (from 1) of `statement`.
    SQLRETURN bind(SQLHSTMT statement, short column, const ValueLayout& layout);
    // Buffers for as many rows laid out as these, bound to nothing yet.
    std::unique_ptr<BoundRowset> twin() const;
    // Binds every buffer of the set to its column of `statement`, in place
    // of whatever buffers were bound there.
    SQLRETURN bindAll(SQLHSTMT statement);
    // Whether the buffers hold every value of the first `rows` rows whole.
    bool holdEvery(int rows) const;
    void markUnread();
    // The rows the driver wrote since markUnread, and the bytes of their values.
    void measureWritten(int& rows, qint64& bytes) const;
    // The value of `column` in row `row` (from 1) of the rowset fetched last,
    // when its buffer holds it whole; false for a column not bound and for a
    // value unread or longer than its buffer.
    bool value(short column, int row, const char*& data, SQLLEN& indicator) const;
    // Asks the processor to load the values of row `row` ahead of their
    // reading: the driver wrote them on another thread, and each sits in a
    // buffer of its own.
    void prefetch(int row) const;
    // The C type the buffer of `column` takes its values as (a bound column).
    SQLSMALLINT cType(short column) const { return buffers_[size_t(column)].layout.cType; }

private:
    struct Buffer;
    void allocate(Buffer& buffer, const ValueLayout& layout) const;
    static SQLRETURN bindBuffer(SQLHSTMT statement, short column, Buffer& buffer);

    struct Buffer {
        ValueLayout layout;
        QByteArray values;
        std::vector<SQLLEN> indicators;  // empty: the column is not bound
    };

    int rows_;
    std::vector<Buffer> buffers_;  // by column number
};

}  // namespace TessaryDBL
