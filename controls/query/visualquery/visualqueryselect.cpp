// The design the control shows, and its SELECT text written from it.
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/reporter.h"
#include "controls/query/visualquery/criteriagrid.h"
#include "controls/query/visualquery/join.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "management/session/dragpayloads.h"
#include "util/freelist.h"

namespace TessaryQCon {

using namespace VisualQueryParts;

static_assert(VisualQuery::gridRows == CriteriaColumn::rows && VisualQuery::maxTables == QueryDesign::maxBoxes
              && VisualQuery::spareColumn == QueryDesign::criteriaColumns + 1
              && DesignBox::farthestPlace == double(VisualQuery::maxScroll) * VisualQuery::scrollUnit);

namespace {

JoinSide sideOf(const QString& owner, const QString& table, const QString& reference, const QString& column)
{
    return {owner, table, reference, column};
}

}  // namespace

QueryDesign VisualQuery::design() const
{
    QueryDesign design;
    for (int index = 1; index <= maxTables; ++index) {
        const QPointer<TessaryCCon::QTable> box = lstTable(index);
        const auto info = tableFreeList_->isFree(index) || !box ? std::nullopt : QTableInfo::split(qTableInfo(index));
        if (info)
            design.boxes.push_back({*info, box->geometryTwips().topLeft()});
    }
    for (const auto& join : joins_) {
        design.joins.push_back(
            {join->joinType, join->compareOperator,
             sideOf(join->leftTableOwner, join->leftTableName, join->leftRefTableName, join->leftColumnName),
             sideOf(join->rightTableOwner, join->rightTableName, join->rightRefTableName, join->rightColumnName)});
    }
    design.columns = criteria_->columns();
    return design;
}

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
        if (!text.isEmpty())
            sql = text;
        return true;
    }, false);
}

}  // namespace TessaryQCon
