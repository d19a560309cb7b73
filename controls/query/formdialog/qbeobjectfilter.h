#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace TessaryDBL {
class Column;
}

namespace TessaryQCon {

class QBEColumnFilter;

// The column filters of one Form Dialog, one per column in mask order (entry
// i belongs to mask row i). Column names are unique keys, compared without
// regard to case.
class QBEObjectFilter {
public:
    using FilterList = QList<std::shared_ptr<QBEColumnFilter>>;

    const FilterList& columnFilterList() const { return columnFilterList_; }
    // Appends a filter for the column; a name already listed is reported
    // (source "QBEObjectFilter") and leaves the list as it was.
    void AddColumnFilter(const std::shared_ptr<TessaryDBL::Column>& column);
    // Removes the filter of that column; a name not listed is reported.
    void RemoveColumnFilter(const QString& name);

private:
    FilterList columnFilterList_;
    QSet<QString> foldedNames_;
};

}  // namespace TessaryQCon
