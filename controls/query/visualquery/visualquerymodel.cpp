// The design: table boxes with their table and occurrence numbers, and the
// criteria columns of the grid.
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/reporter.h"
#include "controls/query/visualquery/join.h"
#include "controls/query/visualquery/qtableinfo.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/freelist.h"
#include "util/functions.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace TessaryQCon {

using namespace VisualQueryParts;

namespace {

// How the grid shows one criteria column, while columns are moved.
struct GridColumn {
    QList<int> alignments;  // rows FieldRow to OrderRow
    int width = 0;
};

GridColumn takeColumn(PlatformFlexGrid::FlexGrid& grid, int c)
{
    GridColumn column;
    grid.setCol(c);
    for (int row = FieldRow; row <= OrderRow; ++row) {
        grid.setRow(row);
        column.alignments << grid.CellAlignment();
    }
    column.width = grid.ColWidth(c);
    return column;
}

void putColumn(PlatformFlexGrid::FlexGrid& grid, int c, const GridColumn& column)
{
    grid.setCol(c);
    for (int row = FieldRow; row <= OrderRow; ++row) {
        grid.setRow(row);
        grid.setCellAlignment(column.alignments.at(row));
    }
    grid.setColWidth(c, column.width);
}

}  // namespace

bool VisualQuery::hasTables() const
{
    return tableFreeList_->freeCount() < maxTables;
}

QString VisualQuery::qTableInfo(int index) const
{
    const QPointer<TessaryCCon::QTable> box = lstTable(index);
    return box ? box->property(boxTagProperty).toString() : QString();
}

int VisualQuery::loadTableBox()
{
    return guarded(source, "loadTableBox", [&] {
        std::int32_t index = 0;
        if (!tableFreeList_->getNextFreeIndex(index))
            return 0;
        auto* box = new TessaryCCon::QTable(fraTable_);
        box->setObjectName(QStringLiteral("lstTable"));
        box->setFont(lstTable_[0]->font());
        box->setGeometryTwips(lstTable_[0]->geometryTwips());
        box->hide();
        lstTable_[std::size_t(index)] = box;
        return int(index);
    }, 0);
}

std::int32_t VisualQuery::checkForTable(const QString& owner, const QString& table, std::int32_t kind, int p)
{
    return guarded(source, "checkForTable", [&]() -> std::int32_t {
        QTableInfo info{owner, table, kind, 0, 0};
        for (int index = 1; index <= maxTables; ++index) {
            if (index == p || tableFreeList_->isFree(index))
                continue;
            const auto other = QTableInfo::split(qTableInfo(index));
            if (other && other->owner == owner && other->table == table) {
                info.kind = other->kind;
                info.tableNumber = other->tableNumber;
                break;
            }
        }
        if (claimedOccurrence_ > 0) {
            // A stored design's numbers, checked free by its reader.
            if (info.tableNumber == 0)
                occurrenceFreeList_[0]->takeIndex(claimedTable_);
            info.tableNumber = claimedTable_;
            info.occurrence = claimedOccurrence_;
            occurrenceFreeList_.at(std::size_t(info.tableNumber))->takeIndex(info.occurrence);
        } else {
            if (info.tableNumber == 0)
                occurrenceFreeList_[0]->getNextFreeIndex(info.tableNumber);
            occurrenceFreeList_.at(std::size_t(info.tableNumber))->getNextFreeIndex(info.occurrence);
        }
        TessaryCCon::QTable& box = *lstTable_.at(std::size_t(p));
        box.setProperty(boxTagProperty, info.joined());
        box.setCaption(info.caption());
        return info.occurrence - 1;
    }, 0);
}

bool VisualQuery::FindTable(const QString& reference, QPointer<TessaryCCon::QTable>& box) const
{
    return guarded(source, "FindTable", [&] {
        box = nullptr;
        for (int index = 1; index <= maxTables; ++index) {
            if (tableFreeList_->isFree(index))
                continue;
            const auto info = QTableInfo::split(qTableInfo(index));
            if (info && info->caption() == reference) {
                box = lstTable_[std::size_t(index)];
                return true;
            }
        }
        return false;
    }, false);
}

bool VisualQuery::FindColumn(TessaryCCon::QTable& box, const QString& columnName, TessaryCCon::Column*& row) const
{
    return guarded(source, "FindColumn", [&] {
        row = nullptr;
        for (const auto& [key, item] : *box.columns()) {
            if (item->text() == columnName) {
                row = item.get();
                return true;
            }
        }
        return false;
    }, false);
}

QString VisualQuery::criteriaCell(int row, int c) const
{
    return c >= 1 && std::size_t(c) <= design_.columns.size() ? design_.columns[std::size_t(c - 1)].cells.at(std::size_t(row))
                                                              : QString();
}

std::shared_ptr<TessaryMan::VIQColumn> VisualQuery::criteriaColumn(int c) const
{
    if (c < 1 || std::size_t(c) > design_.columns.size() || design_.columns[std::size_t(c - 1)].description.isEmpty())
        return nullptr;
    auto criteria = std::make_shared<TessaryMan::VIQColumn>();
    criteria->setColumnInfo(design_.columns[std::size_t(c - 1)].description);
    return criteria;
}

bool VisualQuery::isColumnEmpty(int c) const
{
    if (c < 1 || std::size_t(c) > design_.columns.size())
        return true;
    const auto& cells = design_.columns[std::size_t(c - 1)].cells;
    return std::all_of(cells.begin(), cells.end(), [](const QString& cell) { return cell.isEmpty(); });
}

void VisualQuery::setCriteriaCell(int row, int c, const QString& text)
{
    design_.column(c).cells.at(std::size_t(row)) = text;
    showingColumn_ = true;
    sprColumn_->setTextMatrix(row, c, text);
    showingColumn_ = false;
}

void VisualQuery::showColumn(int c)
{
    const QScopedValueRollback showing(showingColumn_, true);
    for (int row = 0; row < gridRows; ++row) {
        const QString text = criteriaCell(row, c);
        if (sprColumn_->TextMatrix(row, c) != text)
            sprColumn_->setTextMatrix(row, c, text);
    }
}

void VisualQuery::takeGridTexts(int top, int left, int bottom, int right)
{
    if (showingColumn_)
        return;
    // The spare column is no column of the design.
    for (int c = std::max(left, 1); c <= std::min(right, QueryDesign::criteriaColumns); ++c) {
        for (int row = std::max(top, 0); row <= std::min(bottom, gridRows - 1); ++row) {
            const QString text = sprColumn_->TextMatrix(row, c);
            if (text != criteriaCell(row, c))
                design_.column(c).cells.at(std::size_t(row)) = text;
        }
    }
}

void VisualQuery::rotateColumns(int first, int last, bool toTheRight)
{
    // Columns right of the last one holding anything are empty alike: the
    // turn need not pass them.
    int used = last;
    while (used > first && isColumnEmpty(used) && isColumnEmpty(used - 1))
        --used;
    last = used;
    // The design's columns turn; the spare column beyond them is empty alike.
    const int designLast = std::min(last, QueryDesign::criteriaColumns);
    if (designLast > first) {
        design_.column(designLast);
        const auto begin = design_.columns.begin() + (first - 1);
        const auto end = design_.columns.begin() + designLast;
        if (toTheRight)
            std::rotate(begin, end - 1, end);
        else
            std::rotate(begin, begin + 1, end);
    }
    const int previousRow = sprColumn_->Row();
    const QScopedValueRollback showing(showingColumn_, true);
    sprColumn_->setRedraw(false);
    const auto take = [this](int c) { return takeColumn(*sprColumn_, c); };
    const auto put = [this](int c, const GridColumn& column) {
        putColumn(*sprColumn_, c, column);
        showColumn(c);
    };
    if (toTheRight) {
        const GridColumn wrapped = take(last);
        for (int k = last - 1; k >= first; --k)
            put(k + 1, take(k));
        put(first, wrapped);
    } else {
        const GridColumn wrapped = take(first);
        for (int k = first + 1; k <= last; ++k)
            put(k - 1, take(k));
        put(last, wrapped);
    }
    sprColumn_->setRow(previousRow);
    sprColumn_->setRedraw(true);
}

bool VisualQuery::InsertColumn(const QString& columnInfo, int c)
{
    return guarded(source, "InsertColumn", [&] {
        // The spare column stays empty: nothing is inserted at it, nor
        // pushed into it.
        if (c <= 0 || c >= spareColumn || !isColumnEmpty(spareColumn - 1))
            return false;
        rotateColumns(c, spareColumn, true);
        const QString field = CriteriaColumn::fieldText(columnInfo);
        CriteriaColumn& column = design_.column(c);
        column = CriteriaColumn{columnInfo, {}};
        column.cells[VisibleRow] = tr("Yes");
        column.cells[GroupRow] = tr("No");
        column.cells[FieldRow] = field;
        showColumn(c);
        sprColumn_->setCol(c);
        for (int row : {VisibleRow, GroupRow, FieldRow}) {
            sprColumn_->setRow(row);
            sprColumn_->setCellAlignment(centredCell);
        }
        sprColumn_->setColWidth(c, int(std::max(textWidth(field) + fieldMargin, minimumFieldWidth)));
        return true;
    }, false);
}

bool VisualQuery::removeColumn(int c)
{
    return guarded(source, "removeColumn", [&] {
        if (c >= spareColumn)
            return true;
        if (c >= 1)
            design_.column(c) = CriteriaColumn{};
        showColumn(c);
        sprColumn_->setColWidth(c, sprColumn_->ColWidth(0));
        rotateColumns(c, spareColumn, false);
        isGrouped_ = anyColumnGrouped();
        return true;
    }, false);
}

bool VisualQuery::RemoveTable(int index)
{
    return guarded(source, "RemoveTable", [&] {
        const auto info = index > 0 ? QTableInfo::split(qTableInfo(index)) : std::nullopt;
        if (!info)
            return false;
        const QString prefix = info->fieldPrefix();
        for (int c = 1; c < spareColumn;) {
            if (criteriaCell(FieldRow, c).startsWith(prefix))
                removeColumn(c);
            else
                ++c;
        }
        TessaryUtil::FreeList& occurrences = *occurrenceFreeList_.at(std::size_t(info->tableNumber));
        occurrences.freeIndex(info->occurrence);
        if (occurrences.freeCount() == maxTables)
            occurrenceFreeList_[0]->freeIndex(info->tableNumber);
        const QPointer<TessaryCCon::QTable> box = lstTable_.at(std::size_t(index));
        removeJoinsOf(box);
        lstTable_[std::size_t(index)] = nullptr;
        if (currentTable_ == index)
            currentTable_ = 0;
        if (box) {
            box->cleanUp();
            box->hide();
            box->deleteLater();
        }
        tableFreeList_->freeIndex(index);
        OrganizeTables();
        setFocusBack();
        return true;
    }, false);
}

bool VisualQuery::GetColumnList(QString& list, int index)
{
    return guarded(source, "GetColumnList", [&] {
        const auto info = QTableInfo::split(qTableInfo(index));
        TessaryCCon::QTable* box = lstTable_.at(std::size_t(index));
        if (!info || !box)
            return false;
        const QString table = info->referenceName().isEmpty()
                                  ? TessaryUtil::Functions::quoteIdentifier(info->owner) + QLatin1Char('.')
                                        + TessaryUtil::Functions::quoteIdentifier(info->table)
                                  : TessaryUtil::Functions::quoteIdentifier(info->referenceName());
        bool listed = false;
        for (const auto& [key, row] : *box->columns()) {
            if (!row->selected())
                continue;
            list += table + QLatin1Char('.') + TessaryUtil::Functions::quoteIdentifier(row->text())
                    + QStringLiteral(", ");
            listed = true;
            // The payload reads the row's description where the session looks for it.
            row->setProperty(TessaryMan::columnTagProperty, row->tag());
            if (globalInfo_)
                globalInfo_->addColumnObject(box->hWnd(), box, row.get());
        }
        if (listed)
            list.chop(2);
        return true;
    }, false);
}

void VisualQuery::cleanUpTables()
{
    guarded(source, "cleanUpTables", [&] {
        selectedJoin_.reset();
        joins_.clear();
        for (std::size_t index = 0; index < lstTable_.size(); ++index) {
            const QPointer<TessaryCCon::QTable> box = lstTable_[index];
            if (!box)
                continue;
            box->cleanUp();
            if (index == 0)
                continue;
            lstTable_[index] = nullptr;
            box->hide();
            box->deleteLater();
        }
    });
}

void VisualQuery::mnuTablesClear_Click()
{
    guarded(source, "mnuTablesClear_Click", [&] {
        if (busy())
            return;
        for (int index = 1; index <= maxTables; ++index) {
            if (!tableFreeList_->isFree(index))
                RemoveTable(index);
        }
        if (resultShown_)
            closeResult();
    });
}

}  // namespace TessaryQCon
