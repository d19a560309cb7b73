#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace TessaryDBL {
class Column;
}

namespace TessaryMan {
class PredicateOrderCols;
class PredicateRowNo;
}  // namespace TessaryMan

namespace TessaryQCon {

class QBEColumnFilter;

// The filter of one Form Dialog: its column filters, one per column in mask
// order (entry i belongs to mask row i), a row limit and a sort order. It
// renders them as the tail of the dialog's SELECT and as the text a stored
// Form Dialog keeps. Column names are unique keys, compared without regard to
// case. Unexpected errors are reported under "QBEObjectFilter".
class QBEObjectFilter {
public:
    using FilterList = QList<std::shared_ptr<QBEColumnFilter>>;

    QBEObjectFilter();
    ~QBEObjectFilter();

    const FilterList& columnFilterList() const { return columnFilterList_; }
    // Appends a filter for the column; a name already listed is reported
    // (source "QBEObjectFilter") and leaves the list as it was.
    void AddColumnFilter(const std::shared_ptr<TessaryDBL::Column>& column);
    // Removes the filter of that column; a name not listed is reported.
    void RemoveColumnFilter(const QString& name);

    std::shared_ptr<TessaryMan::PredicateRowNo> predicateRowno() const { return predicateRowno_; }
    void setPredicateRowno(std::shared_ptr<TessaryMan::PredicateRowNo> rowno) { predicateRowno_ = std::move(rowno); }
    std::shared_ptr<TessaryMan::PredicateOrderCols> predicateOrderCols() const { return predicateOrderCols_; }
    void setPredicateOrderCols(std::shared_ptr<TessaryMan::PredicateOrderCols> order)
    {
        predicateOrderCols_ = std::move(order);
    }

    // " WHERE " and the column conditions in parentheses, each joined to the
    // next by the arrangement of the one before, the row limit, then the
    // order over the columns of this filter only; empty or beginning with a
    // blank. Empty after an unexpected error.
    QString GetFilterAsStatement(bool bFormated) const;
    // Each column filter's description at level + 2 followed by Chr(level + 1),
    // then the column part, the row limit and the order, each followed by
    // Chr(level); every part is escaped in its separator. Above 6 refused.
    bool GetDescription(QString& description, int level) const;
    // Reads a text written at level 2, consuming the caller's text. Columns
    // the table lacks are dropped; a row limit or order present already is
    // kept. False, without reading the limit and order, when a column
    // filter refuses its text.
    bool setDescription(QString& description);

private:
    FilterList columnFilterList_;
    QSet<QString> foldedNames_;
    std::shared_ptr<TessaryMan::PredicateRowNo> predicateRowno_;
    std::shared_ptr<TessaryMan::PredicateOrderCols> predicateOrderCols_;
};

}  // namespace TessaryQCon
