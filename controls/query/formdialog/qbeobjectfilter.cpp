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
        for (const auto& filter : columnFilterList_) {
            if (filter->columnDefinition()->colName().compare(column->colName(), Qt::CaseInsensitive) == 0)
                QBEParts::throwDuplicateKey();
        }
        columnFilterList_.append(std::make_shared<QBEColumnFilter>(column));
    });
}

}  // namespace TessaryQCon
