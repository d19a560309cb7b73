#pragma once

#include "management/query/keyedlist.h"
#include "management/query/predicate.h"

#include <QStringList>

#include <memory>

namespace TessaryMan {

// One column of an ORDER BY list. It renders nothing by itself.
class PredicateOrderCol : public Predicate {
public:
    PredicateOrderCol();

    QString columnName() const { return columnName_; }
    void setColumnName(const QString& name) { columnName_ = name; }
    PredicateOrderDirection direction() const { return direction_; }
    void setDirection(PredicateOrderDirection direction) { direction_ = direction; }

private:
    void writeFields(DescriptionWriter& writer) const override;
    bool readFields(DescriptionReader& reader) override;
    bool setNamed(const QString& name, const QVariant& value) override;
    QVariant named(const QString& name) const override;

    QString columnName_;
    PredicateOrderDirection direction_ = OrderAscending;
};

// The ORDER BY list of a form-dialog query, keyed by column name (letter
// case ignored) in the order of adding.
//
// Its entries may come from a stored object, so its SQL names only columns
// of the table once the table's columns are known (setTableColumns), and
// always as quoted identifiers.
class PredicateOrderCols : public Predicate {
public:
    using OrderColumnList = KeyedList<std::shared_ptr<PredicateOrderCol>>;

    PredicateOrderCols();

    // The list itself, not a copy.
    OrderColumnList& orderColumns() { return orderColumns_; }
    const OrderColumnList& orderColumns() const { return orderColumns_; }
    // Refused (and reported) for a name already listed.
    void addOrderColumn(std::shared_ptr<PredicateOrderCol> orderColumn);
    // Reported for a name not listed.
    void removeOrderColumn(const QString& orderColumnName);
    void freeOrderColumns();

    // The columns of the table the list orders; an entry that names none of
    // them is left out of the SQL, and a listed one is written as the table
    // spells it. Empty (the default): every entry is written.
    void setTableColumns(const QStringList& columns) { tableColumns_ = columns; }

    // " ORDER BY " and the entries, each a quoted name with " ASC" or " DESC";
    // empty for an empty list.
    QString getPredicateAsStatement(bool bFormated) const;

private:
    void writeFields(DescriptionWriter& writer) const override;
    bool readFields(DescriptionReader& reader) override;
    bool setNamed(const QString&, const QVariant&) override { return false; }
    QVariant named(const QString&) const override { return {}; }

    OrderColumnList orderColumns_;
    QStringList tableColumns_;
};

// The row limit of a form-dialog query: "ROWNO <= n" or "ROWNO < n".
//
// The bound may come from a stored object, so only an unsigned whole number
// reaches the SQL; with an empty or any other bound there is no condition and
// the text is empty.
class PredicateRowNo : public Predicate {
public:
    PredicateRowNo();

    PredicateRowNoCompare rownoComparison() const { return rownoComparison_; }
    void setRownoComparison(PredicateRowNoCompare comparison) { rownoComparison_ = comparison; }
    QString rowno() const { return rowno_; }
    void setRowno(const QString& rowno) { rowno_ = rowno; }

    QString getPredicateAsStatement(bool bFormated) const;

private:
    void writeFields(DescriptionWriter& writer) const override;
    bool readFields(DescriptionReader& reader) override;
    bool setNamed(const QString& name, const QVariant& value) override;
    QVariant named(const QString& name) const override;

    PredicateRowNoCompare rownoComparison_ = PredicateRowNoCompareEqualSmaller;
    QString rowno_;
};

}  // namespace TessaryMan
