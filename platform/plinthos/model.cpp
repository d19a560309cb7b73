/*
 * Keeps a table definition in memory and answers three questions about it: whether a row was
 * filled in at all, whether two definitions hold the same content, and which column bears a name.
 * Members sit behind shared pointers, so copying and comparing go through the pointers to the
 * members themselves. Columns, constraints and foreign keys draw their identities from the one
 * counter lastIdentity, which copies take along.
 */
#include "platform/plinthos/model.h"

#include <algorithm>

namespace Plinthos {

// notNull, codeType and keyPos are not asked: a row where just notNull was ticked still counts as
// empty.
bool Column::isEmpty() const
{
    return name.isEmpty() && dataType.isEmpty() && dimension.isEmpty() && defaultValue.isEmpty()
           && comment.isEmpty() && !key && !unique;
}

// The logOperator is left out, so a row holding nothing but AND is still empty.
bool Condition::isEmpty() const
{
    return column.isEmpty() && predicate.isEmpty() && expression.isEmpty() && !notOperator && !noExpression;
}

bool ForeignKey::isEmpty() const
{
    return name.isEmpty() && referencingColumns.isEmpty() && reference.isEmpty() && comment.isEmpty();
}

Condition& Constraint::addCondition()
{
    conditions.push_back(std::make_shared<Condition>());
    return *conditions.back();
}

// all_of is true for an empty list, so a nameless constraint without conditions is empty too.
bool Constraint::isEmpty() const
{
    return name.isEmpty()
           && std::all_of(conditions.begin(), conditions.end(), [](const auto& c) { return c->isEmpty(); });
}

// Conditions are compared through their pointers, as comparing the pointers would call each copy
// different. Giving both ends makes lists of unequal length differ.
bool Constraint::sameContent(const Constraint& other) const
{
    return identity == other.identity && alterType == other.alterType && name == other.name
           && std::equal(conditions.begin(), conditions.end(), other.conditions.begin(), other.conditions.end(),
                         [](const auto& a, const auto& b) { return *a == *b; });
}

Table::Table(const Table& other)
{
    *this = other;
}

Table& Table::operator=(const Table& other)
{
    // Without this the clear() calls below would empty the source before it is read.
    if (this == &other)
        return *this;
    mode = other.mode;
    name = other.name;
    owner = other.owner;
    basedOn = other.basedOn;
    createAs = other.createAs;
    comment = other.comment;
    duplicates = other.duplicates;
    sampleUnit = other.sampleUnit;
    sampleValue = other.sampleValue;
    caseSensitive = other.caseSensitive;
    temporary = other.temporary;
    ignoreRollback = other.ignoreRollback;
    // Carried over so that a member added to the copy gets a fresh identity: after 3 copied
    // columns numbered 1 to 3, the next is 4.
    lastIdentity = other.lastIdentity;
    columns.clear();
    columns.reserve(other.columns.size());
    for (const auto& column : other.columns)
        columns.push_back(std::make_shared<Column>(*column));
    constraints.clear();
    constraints.reserve(other.constraints.size());
    for (const auto& constraint : other.constraints) {
        auto copy = std::make_shared<Constraint>(*constraint);
        // Copying the constraint copied just the pointers; each is replaced by a clone, else an
        // edit in the copy would change the source.
        for (auto& condition : copy->conditions)
            condition = std::make_shared<Condition>(*condition);
        constraints.push_back(std::move(copy));
    }
    foreignKeys.clear();
    foreignKeys.reserve(other.foreignKeys.size());
    for (const auto& foreignKey : other.foreignKeys)
        foreignKeys.push_back(std::make_shared<ForeignKey>(*foreignKey));
    return *this;
}

Column& Table::addColumn()
{
    auto column = std::make_shared<Column>();
    // Counts up first, so identities start at 1 and a removed member's number is not used again.
    column->identity = ++lastIdentity;
    columns.push_back(column);
    return *column;
}

Constraint& Table::addConstraint()
{
    auto constraint = std::make_shared<Constraint>();
    constraint->identity = ++lastIdentity;
    constraints.push_back(constraint);
    return *constraint;
}

ForeignKey& Table::addForeignKey()
{
    auto foreignKey = std::make_shared<ForeignKey>();
    foreignKey->identity = ++lastIdentity;
    foreignKeys.push_back(foreignKey);
    return *foreignKey;
}

std::int32_t Table::keyCount() const
{
    return std::int32_t(std::count_if(columns.begin(), columns.end(), [](const auto& c) { return c->key; }));
}

// Columns without a name are passed over, so an empty name finds nothing; of several matches the
// first wins.
const Column* Table::columnNamed(const QString& name) const
{
    const auto sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const auto found = std::find_if(columns.begin(), columns.end(), [&](const auto& c) {
        return !c->name.isEmpty() && c->name.compare(name, sensitivity) == 0;
    });
    return found == columns.end() ? nullptr : found->get();
}

// Order counts: two swapped columns make a difference. Identities and alter types are compared
// with the members, while lastIdentity is left out, so adding a column and removing it again gives
// the same content.
bool Table::sameContent(const Table& other) const
{
    const auto sameColumns = std::equal(columns.begin(), columns.end(), other.columns.begin(), other.columns.end(),
                                        [](const auto& a, const auto& b) { return *a == *b; });
    const auto sameConstraints =
        std::equal(constraints.begin(), constraints.end(), other.constraints.begin(), other.constraints.end(),
                   [](const auto& a, const auto& b) { return a->sameContent(*b); });
    const auto sameForeignKeys =
        std::equal(foreignKeys.begin(), foreignKeys.end(), other.foreignKeys.begin(), other.foreignKeys.end(),
                   [](const auto& a, const auto& b) { return *a == *b; });
    return sameColumns && sameConstraints && sameForeignKeys && mode == other.mode && name == other.name && owner == other.owner
           && basedOn == other.basedOn && createAs == other.createAs && comment == other.comment
           && duplicates == other.duplicates && sampleUnit == other.sampleUnit && sampleValue == other.sampleValue
           && caseSensitive == other.caseSensitive && temporary == other.temporary
           && ignoreRollback == other.ignoreRollback;
}

QString writtenName(const Table& table, const QString& name)
{
    return table.caseSensitive ? name : name.toUpper();
}

}  // namespace Plinthos
