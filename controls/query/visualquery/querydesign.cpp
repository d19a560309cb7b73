// The SELECT text of the design: the FROM list of the boxes, the join
// conditions and the whole statement.
#include "controls/query/visualquery/querydesign.h"

#include "management/session/dragpayloads.h"
#include "util/errorreporter.h"
#include "util/functions.h"

#include <QStringList>

namespace TessaryQCon {

namespace {

const QString tab = QStringLiteral("\t");
const QString crlf = QStringLiteral("\r\n");
// The marker brings its own blanks, so the operator can follow it directly.
const QString outerMarker = QStringLiteral(" (+) ");
const QString starColumn = QStringLiteral("*");

QString quoted(const QString& name)
{
    return TessaryUtil::Functions::quoteIdentifier(name);
}

// One side of a join: its reference name when it has one, else owner and table.
QString sideReference(const JoinSide& side)
{
    // A reference such as A.T_1 is quoted as one name, point included, because fromList() gives it
    // to the box as one correlation name. Quoting its parts apart would name an owner and a table
    // instead.
    const QString qualifier =
        side.reference.isEmpty() ? quoted(side.owner) + QLatin1Char('.') + quoted(side.table) : quoted(side.reference);
    return qualifier + QLatin1Char('.') + quoted(side.column);
}

}  // namespace

// With three columns there, a call for column 5 grows the vector to five, leaves column 4 empty
// and returns the one at index 4. Growing may move the columns, so a reference from an earlier
// call must not be used after it. Column 0 makes at() throw.
CriteriaColumn& QueryDesign::column(int c)
{
    if (std::size_t(c) > columns.size())
        columns.resize(std::size_t(c));
    return columns.at(std::size_t(c - 1));
}

JoinSide JoinSide::of(const QTableInfo& box, const QString& column)
{
    // Occurrence 3 of T gives T_2 here and owner.T_2 as the reference; the first occurrence keeps
    // plain T and an empty reference.
    const QString table =
        box.occurrence > 1 ? box.table + QLatin1Char('_') + QString::number(box.occurrence - 1) : box.table;
    return {box.owner, table, box.referenceName(), column};
}

void DesignJoin::nameSides(const JoinSide& left, const JoinSide& right)
{
    leftTableOwner = left.owner;
    leftTableName = left.table;
    leftRefTableName = left.reference;
    leftColumnName = left.column;
    rightTableOwner = right.owner;
    rightTableName = right.table;
    rightRefTableName = right.reference;
    rightColumnName = right.column;
}

QString CriteriaColumn::fieldText(const QString& description)
{
    TessaryMan::VIQColumn field;
    field.setColumnInfo(description);
    // Built without quotes, as text for the grid cell; columnReference() makes the quoted form for
    // the SELECT.
    const QString table = field.tableRefName().isEmpty()
                              ? field.tableOwner() + QLatin1Char('.') + field.tableName()
                              : field.tableRefName();
    return table + QLatin1Char('.') + field.columnName();
}

QString QueryDesign::columnReference(const CriteriaColumn& column, bool& star)
{
    if (column.description.isEmpty())
        throw TessaryUtil::RuntimeError(TessaryUtil::ObjectRequired, QStringLiteral("Object required"));
    TessaryMan::VIQColumn field;
    field.setColumnInfo(column.description);
    star = field.columnName() == starColumn;
    const QString qualifier = field.tableRefName().isEmpty()
                                  ? quoted(field.tableOwner()) + QLatin1Char('.') + quoted(field.tableName())
                                  : quoted(field.tableRefName());
    // The star stays unquoted: in quotes it would name a column called *.
    return qualifier + QLatin1Char('.') + (star ? starColumn : quoted(field.columnName()));
}

QString QueryDesign::criteria(const QString& andSeparator, const QString& orSeparator) const
{
    // Built once per column, before the rows are walked. An unused column or a star column keeps
    // an empty reference, which makes the loop below pass over its cells.
    std::vector<QString> references(columns.size());
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (!columns[k].inUse())
            continue;
        bool star = false;
        const QString reference = columnReference(columns[k], star);
        if (!star)
            references[k] = reference;
    }
    // Cells of one row are ANDed, rows are ORed; empty rows do not count.
    QStringList groups;
    for (int row = PredicateRow; row < CriteriaColumn::rows; ++row) {
        QStringList conditions;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            const QString& cell = columns[k].cells.at(std::size_t(row));
            if (references[k].isEmpty() || cell.isEmpty())
                continue;
            // The cell supplies its own operator: "> 5" under column C becomes (C > 5). With "= 1"
            // under D in the same row and "< 2" under C in the next, the result is ((C > 5) AND (D
            // = 1)) OR ((C < 2)), given " AND " and " OR " as separators.
            conditions << QLatin1Char('(') + TessaryUtil::Functions::trimBlanks(references[k] + QLatin1Char(' ') + cell)
                              + QLatin1Char(')');
        }
        if (!conditions.isEmpty())
            groups << QLatin1Char('(') + conditions.join(andSeparator) + QLatin1Char(')');
    }
    return groups.join(orSeparator);
}

QString QueryDesign::fromList() const
{
    QStringList entries;
    for (const DesignBox& box : boxes) {
        // Two boxes of A.T give, quoting left out, A.T,A.T A.T_1: the plain table name stands in
        // both entries, since the suffix belongs to the correlation name alone.
        QString entry = quoted(box.info.owner) + QLatin1Char('.') + quoted(box.info.table);
        if (!box.info.referenceName().isEmpty())
            entry += QLatin1Char(' ') + quoted(box.info.referenceName());
        entries << entry;
    }
    return entries.join(QLatin1Char(','));
}

QString QueryDesign::joinConditions() const
{
    QStringList texts;
    for (const auto& joined : joins) {
        const DesignJoin& join = *joined;
        // The mark goes on the side the type is named for, on both sides for type 3 and on neither
        // for any other number. A left outer join on = gives L (+) = R.
        const bool leftMarked = join.joinType == JoinTypeLeftOuter || join.joinType == JoinTypeBothOuter;
        const bool rightMarked = join.joinType == JoinTypeRightOuter || join.joinType == JoinTypeBothOuter;
        texts << sideReference(join.leftSide()) + (leftMarked ? outerMarker : QString()) + join.compareOperator
                     + QLatin1Char(' ') + sideReference(join.rightSide()) + (rightMarked ? outerMarker : QString());
    }
    return texts.join(crlf + QStringLiteral("AND ") + tab);
}

QString QueryDesign::select() const
{
    const QString joined = joinConditions();
    const QString itemSeparator = QLatin1Char(',') + crlf + tab;
    QStringList selected;
    QStringList ordered;
    for (const CriteriaColumn& column : columns) {
        if (!column.inUse())
            continue;
        bool star = false;
        const QString reference = columnReference(column, star);
        // A hidden column is left out of the select list but can still sort below and, through
        // criteria(), still filters.
        if (column.cells[VisibleRow] == QLatin1String("Yes")) {
            const QString& synonym = column.cells[SynonymRow];
            selected << (!synonym.isEmpty() && !star ? reference + QLatin1Char(' ') + quoted(synonym) : reference);
        }
        const QString& order = column.cells[OrderRow];
        if (order.isEmpty() || star)
            continue;
        // A cell with any other text sorts without ASC or DESC, which SQL takes as ascending.
        ordered << reference
                       + (order == QLatin1String("Ascending")    ? QStringLiteral(" ASC")
                          : order == QLatin1String("Descending") ? QStringLiteral(" DESC")
                                                                 : QString());
    }
    if (selected.isEmpty())
        return QString();
    const QString where =
        criteria(crlf + QStringLiteral("AND") + tab + QLatin1Char(' '), crlf + QStringLiteral("OR") + tab);
    QString text = QStringLiteral("SELECT") + tab + selected.join(itemSeparator) + crlf + QStringLiteral("FROM") + tab
                   + fromList();
    // The parentheses hold the ORed rows together. AND binds tighter than OR, so without them the
    // join conditions would apply to the last row's group only.
    if (!where.isEmpty() && !joined.isEmpty())
        text += crlf + QStringLiteral("WHERE") + tab + QLatin1Char('(') + where + QLatin1Char(')') + crlf
                + QStringLiteral("AND") + tab + joined;
    else if (!where.isEmpty())
        text += crlf + QStringLiteral("WHERE") + tab + where;
    else if (!joined.isEmpty())
        text += crlf + QStringLiteral("WHERE") + tab + joined;
    if (!ordered.isEmpty())
        text += crlf + QStringLiteral("ORDER BY") + tab + ordered.join(itemSeparator);
    return text;
}

}  // namespace TessaryQCon
