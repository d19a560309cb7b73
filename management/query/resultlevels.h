#pragma once

#include "management/query/keyedlist.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

namespace TessaryMan {

class ResultLevels;

// One level (or result item) of a structured result: the column it comes
// from, an optional synonym, its sort suffix and its data type.
class ResultLevel {
public:
    int brivaneColType() const { return brivaneColType_; }
    void setBrivaneColType(int type) { brivaneColType_ = type; }
    QString columnName() const { return columnName_; }
    void setColumnName(const QString& name) { columnName_ = name; }
    QString tableName() const { return tableName_; }
    void setTableName(const QString& name) { tableName_ = name; }
    QString tableOwner() const { return tableOwner_; }
    void setTableOwner(const QString& owner) { tableOwner_ = owner; }
    QString synonym() const { return synonym_; }
    void setSynonym(const QString& synonym) { synonym_ = synonym; }
    // " ASC", " DESC" or empty (not ordered).
    QString orderBy() const { return orderBy_; }
    // "Ascending" and "Descending" (exactly) set a suffix; anything else none.
    void setOrderBy(const QString& order);
    // Position in its list; 0 before it was added.
    std::int32_t index() const { return index_; }

    // The list key: owner, table and synonym or column, each in double quotes,
    // separated by code 3.
    QString key() const;

private:
    friend class ResultLevels;
    void setIndex(std::int32_t index) { index_ = index; }

    std::int32_t index_ = 0;
    QString synonym_;
    QString orderBy_;
    QString columnName_;
    QString tableName_;
    QString tableOwner_;
    int brivaneColType_ = 0;
};

// The levels of a structured result in order of depth, each column taken
// once, with the FROM list and WHERE condition they are drilled from.
class ResultLevels {
public:
    QString whereClause() const { return whereClause_; }
    void setWhereClause(const QString& clause) { whereClause_ = clause; }
    QString fromList() const { return fromList_; }
    void setFromList(const QString& list) { fromList_ = list; }

    std::int16_t count() const;
    // By position (from 1) or key text; null when there is no such entry (a
    // position out of range is reported, a missing key is not).
    std::shared_ptr<ResultLevel> item(const QVariant& index) const;
    // False for a null entry; true without change for a column already held.
    bool add(const std::shared_ptr<ResultLevel>& oItem);
    void remove(const QVariant& index);
    void clear();

private:
    KeyedList<std::shared_ptr<ResultLevel>> levels_;
    QString whereClause_;
    QString fromList_;
};

}  // namespace TessaryMan
