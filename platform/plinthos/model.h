#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Plinthos {

// Alter types of a member: as read from the catalog, or added since.
constexpr std::int32_t alterTypeRead = 0;
constexpr std::int32_t alterTypeNew = 1;

// One column as the editors fill it; texts are kept as they were set.
struct Column {
    std::int32_t identity = 0;  // kept by copies: how ALTER finds a column's old self
    std::int32_t alterType = alterTypeNew;
    QString name;
    QString dataType;
    QString dimension;
    QString codeType;
    QString defaultValue;
    QString comment;
    bool key = false;
    bool notNull = false;
    bool unique = false;
    std::int32_t keyPos = 0;

    // Nothing typed into it: such a row is neither incomplete nor generated.
    bool isEmpty() const;
    bool operator==(const Column&) const = default;
};

// A table definition's content. Constraints and foreign keys join the
// columns here as members of their own.
struct Table {
    std::int32_t mode = 0;  // 0 none, 1 from a table, 2 from a query, 3 alter
    QString name;
    QString owner;
    QString basedOn;
    QString createAs;  // the query of a mode-2 table
    QString comment;
    QString duplicates;
    QString sampleUnit;
    std::int32_t sampleValue = 0;
    bool caseSensitive = false;
    bool temporary = false;
    bool ignoreRollback = false;
    // Shared only inside one definition: a column handle holds a weak
    // reference, so it goes stale when its column leaves.
    std::vector<std::shared_ptr<Column>> columns;
    std::int32_t lastIdentity = 0;

    Table() = default;
    // A deep copy: members keep their identities and alter types.
    Table(const Table& other);
    Table& operator=(const Table& other);
    Table(Table&&) = default;
    Table& operator=(Table&&) = default;

    // A new column at the end, with an identity of its own.
    Column& addColumn();
    std::int32_t keyCount() const;
    bool sameContent(const Table& other) const;
};

}  // namespace Plinthos
