// The column editor's row operations: appending, copying and removing
// columns.
#include "controls/design/table/columndefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/table/columnparts.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/plinthos/plinthos.h"
#include "util/prompt.h"


namespace TessaryCDCon {

using namespace ColumnParts;
using Common::warn;

// --- appending ---

void ColumnDefinitionControl::appendNewColumn()
{
    // During copyColumns bulkAppend_ is set, so the appended rows do not each open an editor.
    guarded(source, "appendNewColumn", [&] { internalAppendNewColumn(!bulkAppend_); });
}

// Adds one empty row to the grid, the locks and the generator together. These three must stay in
// step: grid row n uses lockedCells_[n] and generator column n - 1.
void ColumnDefinitionControl::internalAppendNewColumn(bool openEditor)
{
    // Rows also counts row 0, which holds no column. A table without a key may therefore grow to
    // columnLimit - 1 columns and one with a key to columnLimit.
    const int limit = columnLimit - 1 + (Plinthos::table_keyCount(tableDef_) > 0 ? 1 : 0);
    if (grdColumnDefinition_->Rows() > limit) {
        warn(QStringLiteral("Maximum number of columns (1024) was reached."), QStringLiteral("Too Many Columns"));
        return;
    }
    const int row = grdColumnDefinition_->Rows();
    // Asked before the new column is added, so the answer covers the columns that were there
    // already.
    const bool keyed = hasKeyColumn();
    grdColumnDefinition_->setRows(row + 1);
    lockedCells_.resize(size_t(row) + 1);
    Plinthos::table_addColumn(tableDef_);
    setCurrent(row, gcName);
    tabDirection_ = None;
    if (alterMode())
        setNewColorForRow(row, newColumnColor);
    writeRowNumber(row);
    RowLocks& locks = lockedCells_[size_t(row)];
    locks.fill(false);
    // The row has no data type yet. resetCellsByType opens these cells as far as the chosen type
    // uses them.
    locks[gcDimension] = locks[gcCodeType] = locks[gcDefault] = true;
    if (alterMode()) {
        locks[gcUnique] = true;
        // When the table being altered already has a key, a new column cannot join it.
        locks[gcKey] = keyed;
    }
    grdColumnDefinition_->setTextMatrix(row, gcDefault, nullText_);
    grdColumnDefinition_->setFocus();
    grdColumnDefinition_->setCol(gcName);
    if (openEditor)
        enterCell(row, gcName);
}

bool ColumnDefinitionControl::hasKeyColumn() const
{
    for (std::int32_t i = 0; i < Plinthos::table_columnCount(tableDef_); ++i)
        if (Plinthos::column_key(Plinthos::table_column(tableDef_, i)) == 1)
            return true;
    return false;
}

// --- cloning ---

void ColumnDefinitionControl::copyColumns()
{
    // Appends a copy of each selected row at the end of the table, in the same order. It stops at
    // the first row that a limit refuses and keeps the copies made until then.
    guarded(source, "copyColumns", [&] {
        const int first = selectedFirst();
        const int last = selectedLast();
        if (refuseWithoutSelection(first, last))
            return;
        const int rows = grdColumnDefinition_->Rows();
        bulkAppend_ = true;
        // The old row count is the index of the first new row: with Rows at 5, copies of rows 2
        // and 3 land in rows 5 and 6.
        for (int s = first, target = rows; s <= last; ++s, ++target) {
            const std::int32_t src = Plinthos::table_column(tableDef_, s - 1);
            if (Plinthos::column_key(src) == 1 && Plinthos::table_keyCount(tableDef_) >= keyColumnLimit) {
                warn(QStringLiteral("Maximum number of key columns (512) was reached."), QStringLiteral("Too Many Keys"));
                break;
            }
            // appendNewColumn reports no result, so an unchanged row count is the sign of a
            // refusal.
            const int before = grdColumnDefinition_->Rows();
            appendNewColumn();
            // A row the column limit refused is not written.
            if (grdColumnDefinition_->Rows() == before)
                break;
            // A copied key column is a key as well, so its size counts a second time.
            if (Plinthos::column_key(src) == 1)
                keyLength_ += rowSize(s);
            cloneRow(s, target);
        }
        bulkAppend_ = false;
        setCurrent(rows, gcName);
        // The editor opens once, on the name of the first copy, since cloneRow leaves the names to
        // the user.
        enterCell(rows, gcName);
    });
}

// Copies grid cells, locks and generator values of row s to the row target, which must exist
// already. The name is not copied.
void ColumnDefinitionControl::cloneRow(int s, int target)
{
    const std::int32_t src = Plinthos::table_column(tableDef_, s - 1);
    const std::int32_t dst = Plinthos::table_column(tableDef_, target - 1);
    const bool key = Plinthos::column_key(src) == 1;
    // The copy is not yet flagged as a key, hence the 1 added to the count: with three keys in the
    // table it becomes the fourth and shows X(4).
    const std::int32_t position = key ? Plinthos::table_keyCount(tableDef_) + 1 : Plinthos::column_keyPos(src);
    const QString defaultValue = Plinthos::column_defaultValue(src);
    grdColumnDefinition_->setTextMatrix(target, gcDataType, Plinthos::column_dataType(src));
    grdColumnDefinition_->setTextMatrix(target, gcDimension, Plinthos::column_dimension(src));
    grdColumnDefinition_->setTextMatrix(target, gcCodeType, Plinthos::column_codeType(src));
    grdColumnDefinition_->setTextMatrix(target, gcKey, key ? keyText(position) : QString());
    grdColumnDefinition_->setTextMatrix(target, gcNotNull, flagText(Plinthos::column_notNull(src)));
    grdColumnDefinition_->setTextMatrix(target, gcDefault, defaultValue.isEmpty() ? nullText_ : defaultValue);
    grdColumnDefinition_->setTextMatrix(target, gcUnique, flagText(Plinthos::column_unique(src)));
    grdColumnDefinition_->setTextMatrix(target, gcComment, Plinthos::column_comment(src));
    lockedCells_[size_t(target)] = lockedCells_[size_t(s)];
    Plinthos::column_setDataType(dst, Plinthos::column_dataType(src));
    Plinthos::column_setDimension(dst, Plinthos::column_dimension(src));
    Plinthos::column_setCodeType(dst, Plinthos::column_codeType(src));
    Plinthos::column_setKey(dst, Plinthos::column_key(src));
    Plinthos::column_setKeyPos(dst, position);
    Plinthos::column_setNotNull(dst, Plinthos::column_notNull(src));
    Plinthos::column_setDefaultValue(dst, defaultValue);
    Plinthos::column_setUnique(dst, Plinthos::column_unique(src));
    Plinthos::column_setComment(dst, Plinthos::column_comment(src));
}

// --- removing ---

void ColumnDefinitionControl::removeColumns()
{
    guarded(source, "removeColumns", [&] {
        const int first = selectedFirst();
        const int last = selectedLast();
        if (refuseWithoutSelection(first, last))
            return;
        // Checked for the whole selection before anything is removed, so one key column among the
        // rows refuses the removal altogether.
        if (alterMode()) {
            for (int row = first; row <= last; ++row) {
                if (grdColumnDefinition_->TextMatrix(row, gcKey).startsWith(yes)) {
                    warn(QStringLiteral("Key columns are not allowed to be removed."),
                         QStringLiteral("Removing Columns"));
                    return;
                }
            }
        }
        if (TessaryUtil::messageBox(QStringLiteral("Do you really want to delete the selected column definitions?"),
                                    TessaryUtil::PromptButtons::YesNo, TessaryUtil::PromptIcon::NoIcon,
                                    QStringLiteral("Confirmation")) != TessaryUtil::PromptAnswer::Yes)
            return;
        // Removing a row moves the later ones up, so the same index is removed again and again:
        // for rows 3 to 5, row 3 three times.
        for (int i = first; i <= last; ++i)
            removeRow(first);
        // The rows behind the gap still show their old numbers.
        for (int row = first; row < grdColumnDefinition_->Rows(); ++row)
            writeRowNumber(row);
        clearSelection();
        emit CheckValidColumns();
    });
}

// Removes one row with its column and gives back its share of the key. The last remaining row is
// emptied instead, so the grid keeps a row to type in.
void ColumnDefinitionControl::removeRow(int first)
{
    setCurrent(first, grdColumnDefinition_->Col());
    if (grdColumnDefinition_->TextMatrix(first, gcKey).startsWith(yes)) {
        // Size and key position are read while grid row and generator column still belong
        // together; after table_removeColumn the index would name the next column.
        keyLength_ -= rowSize(first);
        reduceKeyPos(Plinthos::column_keyPos(Plinthos::table_column(tableDef_, first - 1)), 1);
    }
    Plinthos::table_removeColumn(tableDef_, first - 1);
    // Rows above 2 means at least two column rows besides row 0.
    if (grdColumnDefinition_->Rows() > 2) {
        grdColumnDefinition_->RemoveItem(first);
        lockedCells_.erase(lockedCells_.begin() + first);
        return;
    }
    for (int col = gcName; col < gridColumnCount; ++col)
        grdColumnDefinition_->setTextMatrix(first, col, QString());
    // Replaces the column just removed, so that the emptied row again has one behind it.
    Plinthos::table_addColumn(tableDef_);
}

// Closes a gap in the key order by lowering the positions behind it, in generator and cell alike.
// With keys 1, 2 and 3, giving up position 2 turns 3 into 2 and leaves 1 alone.
void ColumnDefinitionControl::reduceKeyPos(int position, int by)
{
    for (int row = 1; row < grdColumnDefinition_->Rows(); ++row) {
        const std::int32_t column = Plinthos::table_column(tableDef_, row - 1);
        const std::int32_t own = Plinthos::column_keyPos(column);
        if (Plinthos::column_key(column) == 1 && own > position) {
            Plinthos::column_setKeyPos(column, own - by);
            grdColumnDefinition_->setTextMatrix(row, gcKey, keyText(own - by));
        }
    }
}

}  // namespace TessaryCDCon
