#include "platform/plinthos/model.h"

#include <algorithm>

namespace Plinthos {

bool Column::isEmpty() const
{
    return name.isEmpty() && dataType.isEmpty() && dimension.isEmpty() && defaultValue.isEmpty()
           && comment.isEmpty() && !key && !unique;
}

Table::Table(const Table& other)
{
    *this = other;
}

Table& Table::operator=(const Table& other)
{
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
    lastIdentity = other.lastIdentity;
    columns.clear();
    columns.reserve(other.columns.size());
    for (const auto& column : other.columns)
        columns.push_back(std::make_shared<Column>(*column));
    return *this;
}

Column& Table::addColumn()
{
    auto column = std::make_shared<Column>();
    column->identity = ++lastIdentity;
    columns.push_back(column);
    return *column;
}

std::int32_t Table::keyCount() const
{
    return std::int32_t(std::count_if(columns.begin(), columns.end(), [](const auto& c) { return c->key; }));
}

bool Table::sameContent(const Table& other) const
{
    const auto sameColumns = std::equal(columns.begin(), columns.end(), other.columns.begin(), other.columns.end(),
                                        [](const auto& a, const auto& b) { return *a == *b; });
    return sameColumns && mode == other.mode && name == other.name && owner == other.owner
           && basedOn == other.basedOn && createAs == other.createAs && comment == other.comment
           && duplicates == other.duplicates && sampleUnit == other.sampleUnit && sampleValue == other.sampleValue
           && caseSensitive == other.caseSensitive && temporary == other.temporary
           && ignoreRollback == other.ignoreRollback;
}

}  // namespace Plinthos
