#include "controls/query/formdialog/qbeobjectfilter.h"

#include "controls/query/formdialog/qbecolumnfilter.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/reporter.h"
#include "dblayer/column.h"
#include "util/errorreporter.h"

namespace TessaryQCon {

void QBEObjectFilter::AddColumnFilter(const std::shared_ptr<TessaryDBL::Column>& column)
{
    guarded("QBEObjectFilter", "AddColumnFilter", [&] {
        const QString key = column->colName().toCaseFolded();
        if (foldedNames_.contains(key))
            QBEParts::throwDuplicateKey();
        columnFilterList_.append(std::make_shared<QBEColumnFilter>(column));
        foldedNames_.insert(key);
    });
}

void QBEObjectFilter::RemoveColumnFilter(const QString& name)
{
    guarded("QBEObjectFilter", "RemoveColumnFilter", [&] {
        const QString key = name.toCaseFolded();
        for (qsizetype i = 0; i < columnFilterList_.size(); ++i) {
            if (columnFilterList_[i]->columnDefinition()->colName().toCaseFolded() == key) {
                columnFilterList_.removeAt(i);
                foldedNames_.remove(key);
                return;
            }
        }
        throw TessaryUtil::RuntimeError(TessaryUtil::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    });
}

}  // namespace TessaryQCon
