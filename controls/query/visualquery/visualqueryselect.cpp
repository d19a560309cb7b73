// The SELECT text of the design: the FROM list of the boxes, the join
// conditions and the whole statement. Every name is written as a quoted
// identifier; predicate cells are taken as typed.
#include "controls/query/visualquery/visualquery.h"

#include "controls/query/reporter.h"
#include "controls/query/visualquery/join.h"
#include "controls/query/visualquery/qtableinfo.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "management/session/dragpayloads.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/errorreporter.h"
#include "util/freelist.h"
#include "util/functions.h"

namespace TessaryQCon {

using namespace VisualQueryParts;

namespace {

const QString tab = QStringLiteral("\t");
const QString crlf = QStringLiteral("\r\n");
const QString outerMarker = QStringLiteral(" (+) ");
const QString starColumn = QStringLiteral("*");

QString quoted(const QString& name)
{
    return TessaryUtil::Functions::quoteIdentifier(name);
}

// One side of a join: its reference name when it has one, else owner and table.
QString joinReference(const QString& owner, const QString& table, const QString& reference, const QString& column)
{
    const QString qualifier = reference.isEmpty() ? quoted(owner) + QLatin1Char('.') + quoted(table) : quoted(reference);
    return qualifier + QLatin1Char('.') + quoted(column);
}

}  // namespace

QString VisualQuery::columnReference(int c, bool& star) const
{
    const std::shared_ptr<TessaryMan::VIQColumn>& criteria = criteriaColumns_.at(std::size_t(c));
    if (!criteria)
        throw TessaryUtil::RuntimeError(TessaryUtil::ObjectRequired, QStringLiteral("Object required"));
    star = criteria->columnName() == starColumn;
    const QString qualifier = criteria->tableRefName().isEmpty()
                                  ? quoted(criteria->tableOwner()) + QLatin1Char('.') + quoted(criteria->tableName())
                                  : quoted(criteria->tableRefName());
    return qualifier + QLatin1Char('.') + (star ? starColumn : quoted(criteria->columnName()));
}

QString VisualQuery::criteriaText(const QString& andSeparator, const QString& orSeparator) const
{
    const PlatformFlexGrid::FlexGrid& grid = *sprColumn_;
    std::vector<QString> references(gridCols);
    int lastInUse = 0;
    for (int c = 1; c < gridCols; ++c) {
        if (grid.TextMatrix(FieldRow, c).isEmpty())
            continue;
        bool star = false;
        const QString reference = columnReference(c, star);
        if (!star)
            references[std::size_t(c)] = reference;
        lastInUse = c;
    }
    // Cells of one row are ANDed, rows are ORed; empty rows do not count.
    QStringList groups;
    for (int row = PredicateRow; row < gridRows; ++row) {
        QStringList conditions;
        for (int c = 1; c <= lastInUse; ++c) {
            const QString cell = grid.TextMatrix(row, c);
            if (references[std::size_t(c)].isEmpty() || cell.isEmpty())
                continue;
            conditions << QLatin1Char('(') + TessaryUtil::Functions::trimBlanks(references[std::size_t(c)] + QLatin1Char(' ') + cell)
                              + QLatin1Char(')');
        }
        if (!conditions.isEmpty())
            groups << QLatin1Char('(') + conditions.join(andSeparator) + QLatin1Char(')');
    }
    return groups.join(orSeparator);
}

bool VisualQuery::GetTables(QString& tables) const
{
    return guarded(source, "GetTables", [&] {
        QStringList entries;
        for (int index = 1; index <= maxTables; ++index) {
            if (tableFreeList_->isFree(index))
                continue;
            const auto info = QTableInfo::split(qTableInfo(index));
            if (!info)
                continue;
            QString entry = quoted(info->owner) + QLatin1Char('.') + quoted(info->table);
            if (!info->referenceName().isEmpty())
                entry += QLatin1Char(' ') + quoted(info->referenceName());
            entries << entry;
        }
        tables = entries.join(QLatin1Char(','));
        return true;
    }, false);
}

bool VisualQuery::GetSQLFromJoins(QString& conditions) const
{
    return guarded(source, "GetSQLFromJoins", [&] {
        QStringList texts;
        for (const auto& join : joins_) {
            const bool leftMarked = join->joinType == JoinTypeLeftOuter || join->joinType == JoinTypeBothOuter;
            const bool rightMarked = join->joinType == JoinTypeRightOuter || join->joinType == JoinTypeBothOuter;
            texts << joinReference(join->leftTableOwner, join->leftTableName, join->leftRefTableName,
                                   join->leftColumnName)
                         + (leftMarked ? outerMarker : QString()) + join->compareOperator + QLatin1Char(' ')
                         + joinReference(join->rightTableOwner, join->rightTableName, join->rightRefTableName,
                                         join->rightColumnName)
                         + (rightMarked ? outerMarker : QString());
        }
        conditions = texts.join(crlf + QStringLiteral("AND ") + tab);
        return true;
    }, false);
}

bool VisualQuery::GetSQLFromVisualQuery(QString& sql) const
{
    return guarded(source, "GetSQLFromVisualQuery", [&] {
        QString joins;
        if (!GetSQLFromJoins(joins))
            return false;
        const PlatformFlexGrid::FlexGrid& grid = *sprColumn_;
        const QString itemSeparator = QLatin1Char(',') + crlf + tab;
        QStringList selected;
        QStringList ordered;
        for (int c = 1; c < gridCols; ++c) {
            if (grid.TextMatrix(FieldRow, c).isEmpty())
                continue;
            bool star = false;
            const QString reference = columnReference(c, star);
            if (grid.TextMatrix(VisibleRow, c) == QLatin1String("Yes")) {
                const QString synonym = grid.TextMatrix(SynonymRow, c);
                selected << (!synonym.isEmpty() && !star ? reference + QLatin1Char(' ') + quoted(synonym) : reference);
            }
            const QString order = grid.TextMatrix(OrderRow, c);
            if (order.isEmpty() || star)
                continue;
            ordered << reference
                           + (order == QLatin1String("Ascending")    ? QStringLiteral(" ASC")
                              : order == QLatin1String("Descending") ? QStringLiteral(" DESC")
                                                                     : QString());
        }
        if (selected.isEmpty())
            return true;
        QString tables;
        GetTables(tables);
        const QString criteria =
            criteriaText(crlf + QStringLiteral("AND") + tab + QLatin1Char(' '), crlf + QStringLiteral("OR") + tab);
        QString text = QStringLiteral("SELECT") + tab + selected.join(itemSeparator) + crlf + QStringLiteral("FROM")
                       + tab + tables;
        if (!criteria.isEmpty() && !joins.isEmpty())
            text += crlf + QStringLiteral("WHERE") + tab + QLatin1Char('(') + criteria + QLatin1Char(')') + crlf
                    + QStringLiteral("AND") + tab + joins;
        else if (!criteria.isEmpty())
            text += crlf + QStringLiteral("WHERE") + tab + criteria;
        else if (!joins.isEmpty())
            text += crlf + QStringLiteral("WHERE") + tab + joins;
        if (!ordered.isEmpty())
            text += crlf + QStringLiteral("ORDER BY") + tab + ordered.join(itemSeparator);
        sql = text;
        return true;
    }, false);
}

}  // namespace TessaryQCon
