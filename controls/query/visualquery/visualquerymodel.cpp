// The design: table boxes with their table and occurrence numbers, and the
// criteria columns of the grid.
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/reporter.h"
#include "controls/query/visualquery/criteriagrid.h"
#include "controls/query/visualquery/join.h"
#include "controls/query/visualquery/qtableinfo.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/freelist.h"
#include "util/functions.h"

#include <algorithm>

namespace TessaryQCon {

using namespace VisualQueryParts;

namespace {

// The design's box that `box` shows: the one of the table and occurrence
// numbers in its Tag.
template <typename Boxes>
auto shownBy(Boxes& boxes, const TessaryCCon::QTable* box) -> decltype(&boxes.front())
{
    // A missing box, or a Tag that does not split into its parts, gives no key and therefore no
    // design box.
    const auto key = box ? QTableInfo::split(box->property(boxTagProperty).toString()) : std::nullopt;
    if (!key)
        return nullptr;
    // Both numbers are needed, as occurrences are counted per table: table 1 and table 2 can each
    // have an occurrence 2.
    const auto at = std::find_if(boxes.begin(), boxes.end(), [&](const DesignBox& shown) {
        return shown.info.tableNumber == key->tableNumber && shown.info.occurrence == key->occurrence;
    });
    // The pointer leads into design_.boxes, so an insert or erase there makes it stale. Copy what
    // is needed before changing the list, as RemoveTable does.
    return at == boxes.end() ? nullptr : &*at;
}

}  // namespace

DesignBox* VisualQuery::designBox(int index)
{
    // Slot 0 holds the pattern box that new boxes are copied from and is not part of the design. A
    // free slot is turned away before its box is looked at.
    return index > 0 && !tableFreeList_->isFree(index) ? shownBy(design_.boxes, lstTable(index)) : nullptr;
}

const DesignBox* VisualQuery::designBox(int index) const
{
    return index > 0 && !tableFreeList_->isFree(index) ? shownBy(design_.boxes, lstTable(index)) : nullptr;
}

// Moves the widget and its entry in the design together, so both keep the same place. A box not
// yet entered in the design is just moved.
void VisualQuery::placeBox(int index, const QPointF& place)
{
    if (DesignBox* shown = designBox(index))
        shown->place = place;
    TessaryCCon::QTable& box = *lstTable_.at(std::size_t(index));
    // moveTopLeft keeps the size; the box is shifted, not stretched.
    QRectF geometry = box.geometryTwips();
    geometry.moveTopLeft(place);
    box.setGeometryTwips(geometry);
}

QString VisualQuery::qTableInfo(int index) const
{
    const DesignBox* shown = designBox(index);
    return shown ? shown->info.joined() : QString();
}

// Returns the slot of a new hidden box, or 0 when no slot is free or an error was caught; 0 can
// serve as failure because it is the pattern's slot. The box belongs to the design only after
// checkForTable has entered it and written its Tag.
int VisualQuery::loadTableBox()
{
    return guarded(source, "loadTableBox", [&] {
        std::int32_t index = 0;
        if (!tableFreeList_->getNextFreeIndex(index))
            return 0;
        auto* box = new TessaryCCon::QTable(fraTable_);
        box->setObjectName(QStringLiteral("lstTable"));
        // Font and size come from the pattern box in slot 0, which therefore has to exist before
        // the first table is loaded.
        box->setFont(lstTable_[0]->font());
        box->setGeometryTwips(lstTable_[0]->geometryTwips());
        box->hide();
        lstTable_[std::size_t(index)] = box;
        return int(index);
    }, 0);
}

// Enters the box in slot p into the design and returns its occurrence counted from zero: the first
// box of a table returns 0, the box with occurrence 2 returns 1. An error caught on the way also
// returns 0.
std::int32_t VisualQuery::checkForTable(const QString& owner, const QString& table, std::int32_t kind, int p)
{
    return guarded(source, "checkForTable", [&]() -> std::int32_t {
        // Table number 0 stands for "not known yet"; the search below or a free list replaces it.
        QTableInfo info{owner, table, kind, 0, 0};
        // Boxes before p in slot order; a box of the table lends its kind and number.
        std::size_t before = 0;
        for (int index = 1; index <= maxTables; ++index) {
            const DesignBox* other = index == p ? nullptr : designBox(index);
            if (!other)
                continue;
            // Counts the design boxes in lower slots to find the insert position. With p = 3 and
            // boxes in slots 1, 2 and 5 it ends at 2, so the new entry goes before that of slot 5.
            before += index < p ? 1 : 0;
            if (info.tableNumber == 0 && other->info.owner == owner && other->info.table == table) {
                info.kind = other->info.kind;
                info.tableNumber = other->info.tableNumber;
            }
        }
        // occurrenceFreeList_[0] hands out the table numbers, and the list at a table's number
        // hands out that table's occurrences. A table number is taken just for the table's first
        // box; later boxes share it.
        if (claimed_) {
            // A stored design's numbers, checked free by its reader.
            if (info.tableNumber == 0)
                occurrenceFreeList_[0]->takeIndex(claimed_->tableNumber);
            info.tableNumber = claimed_->tableNumber;
            info.occurrence = claimed_->occurrence;
            occurrenceFreeList_.at(std::size_t(info.tableNumber))->takeIndex(info.occurrence);
        } else {
            if (info.tableNumber == 0)
                occurrenceFreeList_[0]->getNextFreeIndex(info.tableNumber);
            occurrenceFreeList_.at(std::size_t(info.tableNumber))->getNextFreeIndex(info.occurrence);
        }
        TessaryCCon::QTable& box = *lstTable_.at(std::size_t(p));
        design_.boxes.insert(design_.boxes.begin() + std::ptrdiff_t(before), {info, box.geometryTwips().topLeft()});
        // The Tag is what ties the widget to its entry: until it is written, designBox(p) cannot
        // find the new box.
        box.setProperty(boxTagProperty, info.joined());
        box.setCaption(info.caption());
        return info.occurrence - 1;
    }, 0);
}

bool VisualQuery::FindTable(const QString& reference, QPointer<TessaryCCon::QTable>& box) const
{
    // Matches the whole caption and clears box first, so a caller does not keep an earlier box
    // when nothing is found.
    return guarded(source, "FindTable", [&] {
        box = nullptr;
        for (int index = 1; index <= maxTables; ++index) {
            const DesignBox* shown = designBox(index);
            if (shown && shown->info.caption() == reference) {
                box = lstTable_[std::size_t(index)];
                return true;
            }
        }
        return false;
    }, false);
}

bool VisualQuery::FindColumn(TessaryCCon::QTable& box, const QString& columnName, TessaryCCon::Column*& row) const
{
    // The first row with this text wins. The pointer handed out is borrowed from the box's columns
    // and must not be kept after they change.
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

std::shared_ptr<TessaryMan::VIQColumn> VisualQuery::criteriaColumn(int c) const
{
    return criteria_->description(c);
}

bool VisualQuery::InsertColumn(const QString& columnInfo, int c)
{
    return guarded(source, "InsertColumn", [&] {
        // The spare column stays empty: nothing is inserted at it, nor
        // pushed into it.
        if (c <= 0 || c >= spareColumn || !criteria_->isEmpty(spareColumn - 1))
            return false;
        // Makes room at c before the new column is written. The other way round, the rotation
        // would carry the new column away from c.
        criteria_->rotate(c, spareColumn, true);
        const QString field = CriteriaColumn::fieldText(columnInfo);
        CriteriaColumn column{columnInfo, {}};
        column.cells[VisibleRow] = tr("Yes");
        column.cells[GroupRow] = tr("No");
        column.cells[FieldRow] = field;
        criteria_->replace(c, column);
        // The alignment goes to the grid's current cell, so column and row have to be selected
        // before it is set.
        sprColumn_->setCol(c);
        for (int row : {VisibleRow, GroupRow, FieldRow}) {
            sprColumn_->setRow(row);
            sprColumn_->setCellAlignment(centredCell);
        }
        // The field's text plus its margin, but not less than the minimum: a text of 400 twips
        // gives 520 and is raised to 600, one of 900 gives 1020.
        sprColumn_->setColWidth(c, int(std::max(textWidth(field) + fieldMargin, minimumFieldWidth)));
        return true;
    }, false);
}

bool VisualQuery::removeColumn(int c)
{
    return guarded(source, "removeColumn", [&] {
        // The spare column and those beyond it are left untouched, and this counts as success.
        if (c >= spareColumn)
            return true;
        // Contents and width are reset while the column is still at c; the rotation then carries
        // the blank column to the end and closes the gap.
        criteria_->replace(c, {});
        sprColumn_->setColWidth(c, sprColumn_->ColWidth(0));
        criteria_->rotate(c, spareColumn, false);
        // The column removed may have been the last grouped one. The flag is worked out again
        // because execute chooses between the flat and the structured result by it.
        isGrouped_ = criteria_->anyGrouped();
        return true;
    }, false);
}

// Takes a box out with what depends on it: criteria columns, joins, numbers and slot. Returns
// false when the slot shows no design box or an error was caught.
bool VisualQuery::RemoveTable(int index)
{
    return guarded(source, "RemoveTable", [&] {
        const DesignBox* shown = designBox(index);
        if (!shown)
            return false;
        // A copy, because the erase in the next step makes `shown` stale while the numbers and the
        // prefix are still needed.
        const QTableInfo info = shown->info;
        design_.boxes.erase(design_.boxes.begin() + (shown - design_.boxes.data()));
        const QString prefix = info.fieldPrefix();
        // After a removal c stays where it is, since the next column has moved into its place.
        // With matches in columns 2 and 3, stepping on after removing 2 would miss the old column
        // 3.
        for (int c = 1; c < spareColumn;) {
            if (criteria_->cell(FieldRow, c).startsWith(prefix))
                removeColumn(c);
            else
                ++c;
        }
        TessaryUtil::FreeList& occurrences = *occurrenceFreeList_.at(std::size_t(info.tableNumber));
        occurrences.freeIndex(info.occurrence);
        // With as many free occurrences as there are slots, no box of this table is left, and its
        // table number can go to another table.
        if (occurrences.freeCount() == maxTables)
            occurrenceFreeList_[0]->freeIndex(info.tableNumber);
        const QPointer<TessaryCCon::QTable> box = lstTable_.at(std::size_t(index));
        // The joins go while the box is still at hand, as they are found by it.
        removeJoinsOf(box);
        lstTable_[std::size_t(index)] = nullptr;
        if (currentTable_ == index)
            currentTable_ = 0;
        if (box) {
            box->cleanUp();
            box->hide();
            // Deletion waits for the event loop, so a removal started from one of the box's own
            // events does not return into a deleted object.
            box->deleteLater();
        }
        tableFreeList_->freeIndex(index);
        OrganizeTables();
        setFocusBack();
        return true;
    }, false);
}

// Appends the selected columns to `list` as quoted names and also registers each with the session
// for dragging. With nothing selected it still returns true and leaves the list as it was.
bool VisualQuery::GetColumnList(QString& list, int index)
{
    return guarded(source, "GetColumnList", [&] {
        const DesignBox* shown = designBox(index);
        TessaryCCon::QTable* box = lstTable_.at(std::size_t(index));
        if (!shown || !box)
            return false;
        const QTableInfo info = shown->info;
        // A box with a reference name is named by that alone; otherwise owner and table are joined
        // by a dot, each quoted on its own.
        const QString table = info.referenceName().isEmpty()
                                  ? TessaryUtil::Functions::quoteIdentifier(info.owner) + QLatin1Char('.')
                                        + TessaryUtil::Functions::quoteIdentifier(info.table)
                                  : TessaryUtil::Functions::quoteIdentifier(info.referenceName());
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
        // Cuts the last ", ". Done only when something was added, or text the caller already had
        // in the list would lose two characters.
        if (listed)
            list.chop(2);
        return true;
    }, false);
}

// Drops the whole design at once, without the steps RemoveTable takes box by box: neither the
// criteria columns nor the free lists are touched here.
void VisualQuery::cleanUpTables()
{
    guarded(source, "cleanUpTables", [&] {
        selectedJoin_.reset();
        design_.joins.clear();
        joins_.clear();
        design_.boxes.clear();
        for (std::size_t index = 0; index < lstTable_.size(); ++index) {
            const QPointer<TessaryCCon::QTable> box = lstTable_[index];
            if (!box)
                continue;
            box->cleanUp();
            // The pattern box is emptied but kept, since loadTableBox copies from it.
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
            // Goes through RemoveTable so that numbers, joins and criteria columns are released
            // along with the boxes. Slots are fixed, so removing one does not shift the others and
            // the loop can count upwards.
            if (!tableFreeList_->isFree(index))
                RemoveTable(index);
        }
        if (resultShown_)
            closeResult();
    });
}

}  // namespace TessaryQCon
