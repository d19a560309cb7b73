// The SELECT text written from the design the control shows.
#include "controls/query/visualquery/visualquery.h"

#include "controls/query/reporter.h"
#include "controls/query/visualquery/visualqueryparts.h"

namespace TessaryQCon {

using namespace VisualQueryParts;

// The grid, the stored design and the box coordinates state their limits separately, so the build
// stops when they drift apart. The spare column must be the one right after the last criteria
// column, and a box can stand no farther out than the full scroll range in scroll units.
static_assert(VisualQuery::gridRows == CriteriaColumn::rows && VisualQuery::maxTables == QueryDesign::maxBoxes
              && VisualQuery::spareColumn == QueryDesign::criteriaColumns + 1
              && DesignBox::farthestPlace == double(VisualQuery::maxScroll) * VisualQuery::scrollUnit);

bool VisualQuery::GetTables(QString& tables) const
{
    return guarded(source, "GetTables", [&] {
        tables = design().fromList();
        return true;
    }, false);
}

bool VisualQuery::GetSQLFromJoins(QString& conditions) const
{
    return guarded(source, "GetSQLFromJoins", [&] {
        conditions = design().joinConditions();
        return true;
    }, false);
}

bool VisualQuery::GetSQLFromVisualQuery(QString& sql) const
{
    return guarded(source, "GetSQLFromVisualQuery", [&] {
        const QString text = design().select();
        // An empty text leaves the caller's string untouched and still returns true, so a caller
        // passes in an empty string and tests it afterwards.
        if (!text.isEmpty())
            sql = text;
        return true;
    }, false);
}

}  // namespace TessaryQCon
