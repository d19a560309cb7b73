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

// One condition of a check constraint as the constraint editor fills it:
// a column or function term, a predicate, an expression, and the AND or OR
// that joins it to the next ("<none>" on the last).
struct Condition {
    std::int32_t alterType = alterTypeNew;
    QString column;
    QString predicate;
    QString expression;
    QString logOperator = QStringLiteral("<none>");
    bool notOperator = false;
    bool noExpression = false;

    // Nothing typed into it: such a row is neither incomplete nor generated.
    bool isEmpty() const;
    bool operator==(const Condition&) const = default;
};

// A check constraint: its conditions are shared only inside one definition,
// like the columns.
struct Constraint {
    std::int32_t identity = 0;  // kept by copies: how ALTER finds its old self
    std::int32_t alterType = alterTypeNew;
    QString name;
    std::vector<std::shared_ptr<Condition>> conditions;

    Condition& addCondition();
    bool isEmpty() const;
    bool sameContent(const Constraint& other) const;
};

// A foreign key as the foreign key editor fills it: texts kept as set, the
// referencing columns "A,B", the reference "OWNER.TABLE (X,Y)", the rule one
// of RESTRICT, CASCADE, SET NULL, SET DEFAULT with blanks around allowed.
struct ForeignKey {
    std::int32_t identity = 0;  // kept by copies: how ALTER finds its old self
    std::int32_t alterType = alterTypeNew;
    QString name;
    QString referencingColumns;
    QString reference;
    QString onDelete;
    QString comment;

    // Nothing but perhaps a rule: the editor sets the rule of its empty row,
    // and such a key is neither incomplete nor generated.
    bool isEmpty() const;
    bool operator==(const ForeignKey&) const = default;
};

// A table definition's content.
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
    std::vector<std::shared_ptr<Constraint>> constraints;
    std::vector<std::shared_ptr<ForeignKey>> foreignKeys;
    std::int32_t lastIdentity = 0;

    Table() = default;
    // A deep copy: members keep their identities and alter types.
    Table(const Table& other);
    Table& operator=(const Table& other);
    Table(Table&&) = default;
    Table& operator=(Table&&) = default;

    // A new column at the end, with an identity of its own.
    Column& addColumn();
    // A new constraint at the end, without conditions.
    Constraint& addConstraint();
    // A new foreign key at the end, all its texts empty.
    ForeignKey& addForeignKey();
    std::int32_t keyCount() const;
    // The column of that name (without regard to case unless the table is
    // case sensitive); nullptr when there is none.
    const Column* columnNamed(const QString& name) const;
    bool sameContent(const Table& other) const;
};

// How a name the user typed is written: as typed when the table is case
// sensitive, else in upper case.
QString writtenName(const Table& table, const QString& name);

}  // namespace Plinthos
