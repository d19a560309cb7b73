#pragma once

#include "util/international.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace TessaryDBL {
class Column;
class Connection;
}  // namespace TessaryDBL
namespace TessaryMan {
class StoredFileContent;
}

namespace TessaryQCon {

class QBEObjectFilter;

// The columns of one table in catalog order, found by name without regard to
// case. Two names that differ only in case cannot both be in it.
class ColumnCatalog {
public:
    using ColumnPtr = std::shared_ptr<TessaryDBL::Column>;

    int count() const { return int(columns_.size()); }
    // The column at position i, counted from 1.
    const ColumnPtr& item(int i) const { return columns_.at(i - 1); }
    // nullptr when no column has that name.
    ColumnPtr find(const QString& name) const;
    // Throws when the name is taken.
    void add(ColumnPtr column);
    QList<ColumnPtr>::const_iterator begin() const { return columns_.begin(); }
    QList<ColumnPtr>::const_iterator end() const { return columns_.end(); }

private:
    QList<ColumnPtr> columns_;
    QHash<QString, ColumnPtr> byFoldedName_;
};

// One row of the column catalog as it was read: the texts of its columns,
// and whether the default was NULL.
struct CatalogRow {
    QString mode;
    QString columnPrivileges;
    QString columnName;
    QString dataType;
    QString codeType;
    QString len;
    QString dec;
    std::optional<QString> defaultText;
};

// The table of one Form Dialog: which table was opened (and the table behind
// a synonym), its column catalog, its filter and whether the filter applies,
// and the dialog's SELECT. Every failure answers false and keeps what was
// there; unexpected errors are reported under "QBEObject".
class QBEObject {
public:
    using Catalog = std::shared_ptr<const ColumnCatalog>;

    QBEObject();
    ~QBEObject();

    std::shared_ptr<TessaryDBL::Connection> connection() const { return connection_; }
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) { connection_ = std::move(connection); }
    QString tableOwner() const { return tableOwner_; }
    void setTableOwner(const QString& owner) { tableOwner_ = owner; }
    QString tableName() const { return tableName_; }
    void setTableName(const QString& name) { tableName_ = name; }
    int tableType() const { return tableType_; }
    void setTableType(int type) { tableType_ = type; }
    QString originTableOwner() const { return originTableOwner_; }
    void setOriginTableOwner(const QString& owner) { originTableOwner_ = owner; }
    QString originTableName() const { return originTableName_; }
    void setOriginTableName(const QString& name) { originTableName_ = name; }
    bool useFilter() const { return useFilter_; }
    void setUseFilter(bool use) { useFilter_ = use; }
    // Created on first use.
    QBEObjectFilter& filter();
    void setFilter(std::shared_ptr<QBEObjectFilter> filter) { filter_ = std::move(filter); }
    // Unset until a catalog was read.
    Catalog tableDefinition() const { return tableDefinition_; }
    void setRepOfNullValue(const QString& text) { repOfNullValue_ = text; }

    // Reads the column catalog of the table, or of the table behind it when
    // `tableType` is a synonym.
    bool getTableDefinition(int& tableType);
    // Reads the catalog rows of one table into a new catalog that replaces
    // tableDefinition on success.
    bool GetColumns(const QString& owner, const QString& tableName);
    // The row reader: turns catalog rows into a new catalog that replaces
    // tableDefinition. A len or dec that is no number, or a name taken
    // twice, is reported and keeps the previous catalog. `resultNullText` is
    // what the reading result gave for NULL.
    bool readCatalogRows(const QList<CatalogRow>& rows, const QString& resultNullText);
    // "SELECT * FROM "owner"."table"", the filter appended while it applies.
    QString GetQueryByExampleSQL();

    // The stored Form Dialog: a new content with this object's SELECT, its
    // description and the connection's settings, keeping the file name of
    // `content`, which it replaces. False, `content` kept, when the filter
    // cannot describe itself.
    bool getQueryByExampleDescription(std::shared_ptr<TessaryMan::StoredFileContent>& content);
    // Reads a stored description after the mask was built (the column
    // filters exist). An empty one changes nothing; a table type that is no
    // number or a filter switch that is no Boolean is reported and keeps the
    // fields read before it.
    bool setQueryByExample(const TessaryMan::StoredFileContent& content);

private:
    std::shared_ptr<TessaryDBL::Column> columnOf(const CatalogRow& row, const QString& resultNullText) const;

    std::shared_ptr<TessaryDBL::Connection> connection_;
    QString tableOwner_;
    QString tableName_;
    int tableType_ = 0;
    QString originTableOwner_;
    QString originTableName_;
    bool useFilter_ = false;
    std::shared_ptr<QBEObjectFilter> filter_;
    Catalog tableDefinition_;
    QString repOfNullValue_ = QStringLiteral("?");
    TessaryUtil::International international_;
};

}  // namespace TessaryQCon
