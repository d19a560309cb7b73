#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace TessaryDBL {
class Connection;
}

namespace TessaryQCon {

// One column of a table as the catalog lists it: its name as stored, its
// mode ("KEY" for a key column), data type and code type names.
struct CatalogColumn {
    QString name;
    QString mode;
    QString dataType;
    QString codeType;
};

// What reading the columns of a table gave.
struct CatalogColumns {
    enum Outcome {
        NotRead,  // the read could not begin: no rows at all
        Broken,   // a row could not be read: the rows before it
        Read,     // every row (a fetch that fails later ends the rows)
    };
    Outcome outcome = NotRead;
    std::vector<CatalogColumn> rows;
};

// Where the table boxes of a visual query read their columns from: the
// catalog, or whatever a caller without a database hands in.
class TableColumnSource {
public:
    virtual ~TableColumnSource() = default;
    // The columns of owner.name in the catalog's order; `kind` is the
    // catalog item type, and a synonym (6) lists its table's columns.
    virtual CatalogColumns columnsOf(const QString& owner, const QString& name, std::int32_t kind) = 0;
};

// The catalog's domain.columns on a connection, read in SQL mode 1. Every
// read pumps events: the caller may be gone when it returns.
class CatalogColumnSource : public TableColumnSource {
public:
    explicit CatalogColumnSource(std::shared_ptr<TessaryDBL::Connection> connection);

    CatalogColumns columnsOf(const QString& owner, const QString& name, std::int32_t kind) override;

    // The SELECT that lists the columns, owner and name as literals.
    static QString columnQuery(const QString& owner, const QString& name);

private:
    std::shared_ptr<TessaryDBL::Connection> connection_;
};

}  // namespace TessaryQCon
