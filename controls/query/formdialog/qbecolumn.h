#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace TessaryQCon {

// The pending state of one mask field: whether the user changed it since the
// row was shown, and a LONG value waiting to be written (from the clipboard
// or a file): the bytes to send, or the path of a file streamed when the row
// is written, with its length in bytes.
class QBEColumn {
public:
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }
    int brivaneColType() const { return brivaneColType_; }
    void setBrivaneColType(int type) { brivaneColType_ = type; }
    QByteArray columnValue() const { return columnValue_; }
    void setColumnValue(const QByteArray& value) { columnValue_ = value; }
    QString fileReferenz() const { return fileReferenz_; }
    void setFileReferenz(const QString& path) { fileReferenz_ = path; }
    std::int64_t valueLength() const { return valueLength_; }
    void setValueLength(std::int64_t length) { valueLength_ = length; }

private:
    QByteArray columnValue_;
    bool dirty_ = false;
    int brivaneColType_ = 0;
    QString fileReferenz_;
    std::int64_t valueLength_ = 0;
};

// The QBEColumn of every mask row, in mask order: entry i belongs to row i
// (counted from 1). An index of 0 or below is refused (false, nothing
// changed); one beyond the list is an unexpected error (reported under
// "QueryByExample", false).
class QBEColumnList {
public:
    int count() const { return int(columns_.size()); }
    // Every entry clean, with no pending value; types, lengths and file
    // references stay.
    void InitColumns();
    bool AddQBEColumn(std::int32_t index, int brivaneColType);
    // Marks the entry dirty with that pending value.
    bool SetColumn(std::int32_t index, const QByteArray& value, std::int64_t valueLength, const QString& fileReferenz);
    bool GetColumn(std::int32_t index, QByteArray& value, std::int64_t& valueLength, QString& fileReferenz, bool& dirty,
                   int& brivaneColType) const;
    // The entry of row `index`; throws beyond the list.
    const QBEColumn& at(std::int32_t index) const;
    void clear() { columns_.clear(); }

private:
    QBEColumn& entry(std::int32_t index);

    QList<QBEColumn> columns_;
};

}  // namespace TessaryQCon
