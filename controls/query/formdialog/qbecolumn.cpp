/*
 * Builds and edits the list of pending mask values, addressed by a row index counted from 1.
 * AddQBEColumn fills the list, SetColumn and GetColumn then write and read single entries, and
 * InitColumns resets the entries without removing them. Both accessors go through the bounds check
 * in at(), whose exception guarded turns into a false result.
 */
#include "controls/query/formdialog/qbecolumn.h"

#include "controls/query/reporter.h"

#include <stdexcept>

namespace TessaryQCon {

namespace {
constexpr const char* source = "QueryByExample";
}

void QBEColumnList::InitColumns()
{
    for (QBEColumn& column : columns_) {
        column.setColumnValue(QByteArray());
        column.setDirty(false);
    }
}

bool QBEColumnList::AddQBEColumn(std::int32_t index, int brivaneColType)
{
    return guarded(source, "AddQBEColumn", [&] {
        // The index is checked only for its sign; the entry goes to the end of the list, so rows
        // have to be added in ascending order for entry i to belong to row i.
        if (index <= 0)
            return false;
        QBEColumn column;
        column.setBrivaneColType(brivaneColType);
        columns_.append(column);
        return true;
    }, false);
}

bool QBEColumnList::SetColumn(std::int32_t index, const QByteArray& value, std::int64_t valueLength,
                              const QString& fileReferenz)
{
    return guarded(source, "SetColumn", [&] {
        if (index <= 0)
            return false;
        QBEColumn& column = entry(index);
        column.setColumnValue(value);
        column.setValueLength(valueLength);
        column.setFileReferenz(fileReferenz);
        column.setDirty(true);
        return true;
    }, false);
}

bool QBEColumnList::GetColumn(std::int32_t index, QByteArray& value, std::int64_t& valueLength, QString& fileReferenz,
                              bool& dirty, int& brivaneColType) const
{
    return guarded(source, "GetColumn", [&] {
        if (index <= 0)
            return false;
        // at() throws before the first assignment, so an index beyond the list leaves the caller's
        // variables unchanged.
        const QBEColumn& column = at(index);
        value = column.columnValue();
        valueLength = column.valueLength();
        fileReferenz = column.fileReferenz();
        dirty = column.dirty();
        brivaneColType = column.brivaneColType();
        return true;
    }, false);
}

const QBEColumn& QBEColumnList::at(std::int32_t index) const
{
    // With three entries, 3 reads columns_[2] and 4 throws.
    if (index <= 0 || index > columns_.size())
        throw std::out_of_range("Subscript out of range");
    return columns_[index - 1];
}

QBEColumn& QBEColumnList::entry(std::int32_t index)
{
    return const_cast<QBEColumn&>(std::as_const(*this).at(index));
}

}  // namespace TessaryQCon
