#pragma once

#include "management/session/dragpayload.h"
#include "management/session/enums.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace TessaryMan {

// A database object dragged from the catalog tree, named by its catalog drag
// text (read with GlobalInfo::splitCatalogDragInfo or, for indexes and
// triggers, splitCatalogDragInfoEx).
class TableObject : public FormattedPayload {
public:
    std::intptr_t hWnd() const { return hWnd_; }
    void setHWnd(std::intptr_t window) { hWnd_ = window; }
    const QString& objectName() const { return objectName_; }
    void setObjectName(const QString& name) { objectName_ = name; }

private:
    std::intptr_t hWnd_ = 0;
    QString objectName_;
};

// A column row dragged from a table box of the visual query, with the
// description text the row carries and the parts read from it:
//   "owner" <4> "table" <4> itemType <4> (skipped) <4> occurrence <4> "column" <4> colType <4> ...
// The table box and its row belong to a higher library; they are held as
// plain objects and may go away before the payload does.
class VIQColumn : public FormattedPayload {
public:
    std::intptr_t hWnd() const { return hWnd_; }
    void setHWnd(std::intptr_t window) { hWnd_ = window; }
    QObject* table() const { return table_; }
    void setTable(QObject* table) { table_ = table; }
    QObject* column() const { return column_; }
    void setColumn(QObject* column) { column_ = column; }

    const QString& columnInfo() const { return columnInfo_; }
    // Stores the description and reads its parts.
    void setColumnInfo(const QString& info);

    const QString& tableOwner() const { return tableOwner_; }
    const QString& tableName() const { return tableName_; }
    // "OWNER.TABLE_n" for the (n+1)th occurrence of a table in the query,
    // empty for the first; kept when a description carries no occurrence.
    const QString& tableRefName() const { return tableRefName_; }
    const QString& columnName() const { return columnName_; }
    CvItemType tableItemType() const { return tableItemType_; }
    // A TessaryDBL BrivaneColumnType value.
    std::int32_t brivaneColType() const { return brivaneColType_; }

private:
    void splitColumnInfo(QString info);

    std::intptr_t hWnd_ = 0;
    QString tableOwner_;
    QString tableName_;
    QString tableRefName_;
    QString columnName_;
    QString columnInfo_;
    QPointer<QObject> table_;
    QPointer<QObject> column_;
    CvItemType tableItemType_ = cmUnknown;
    std::int32_t brivaneColType_ = 0;
};

// A stored object named by key, owner, name and file type.
class StoredDragObject : public FormattedPayload {
public:
    const QString& storedObjectOwner() const { return owner_; }
    void setStoredObjectOwner(const QString& owner) { owner_ = owner; }
    const QString& storedObjectName() const { return name_; }
    void setStoredObjectName(const QString& name) { name_ = name; }
    const QString& storedObjectKey() const { return key_; }
    void setStoredObjectKey(const QString& key) { key_ = key; }
    std::int32_t fileType() const { return fileType_; }
    void setFileType(std::int32_t type) { fileType_ = type; }

private:
    QString owner_;
    QString name_;
    std::int32_t fileType_ = 0;
    QString key_;
};

// The drag payloads of a session in the order added; duplicates allowed.
class DragObjects {
public:
    using Item = std::shared_ptr<DragPayload>;

    void add(Item payload) { items_.push_back(std::move(payload)); }
    int count() const { return int(items_.size()); }
    // Position counted from 1; throws std::out_of_range outside 1..count().
    const Item& item(int position) const { return items_.at(std::size_t(position - 1)); }

    // The first catalog object of the table format, if any.
    std::shared_ptr<TableObject> firstTable() const;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Item> items_;
};

// Takes the next Chr(4) field of a drag text and removes its first and last
// character (the quotes) when it is longer than one character.
QString takeQuotedDragField(QString& text);

}  // namespace TessaryMan
