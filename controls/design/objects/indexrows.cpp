// The index definition's rows: selecting whole rows by their numbers and
// moving them into the index's column order.
#include "controls/design/objects/indexdefinition.h"

#include "controls/design/objects/indexparts.h"
#include "controls/design/reporter.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "util/functions.h"
#include "util/hourglass.h"

#include <QFrame>

namespace TessaryCDCon {

using namespace IndexParts;
using TessaryUtil::Functions;

void IndexDefinition::gridMouseDown(int button)
{
    guarded(source, "grdColumns_MouseDown", [&] {
        // The number column selects whole rows, as the grid's headings do.
        const int row = grdColumns_->MouseRow();
        // Row 0 is the heading row and lower values lie outside the cells, so neither starts a
        // selection.
        if (button != PlatformKeys::vbLeftButton || grdColumns_->MouseCol() != NumberColumn || row < 1)
            return;
        grdColumns_->setRow(row);
        grdColumns_->setCol(InIndexColumn);
        // The anchor is set first and the far end after it, which spans the row from In Index to
        // Comment.
        grdColumns_->setColSel(gridColumns - 1);
    });
}

void IndexDefinition::gridMouseMove(int button)
{
    guarded(source, "grdColumns_MouseMove", [&] {
        const int col = grdColumns_->MouseCol();
        const int row = grdColumns_->MouseRow();
        // button is tested as a bit mask, so dragging selects while other buttons are held as
        // well. The far end follows the pointer; the anchor from gridMouseDown stays.
        if ((button & PlatformKeys::vbLeftButton) && col == NumberColumn && row > 0)
            grdColumns_->setRowSel(row);
        grdColumns_->setAllowUserResizing(showLayout_ && col >= NumberColumn && col <= SortColumn
                                              ? PlatformFlexGrid::FlexGrid::ResizeNone
                                              : PlatformFlexGrid::FlexGrid::ResizeBoth);
        resetPointer();
    });
}

void IndexDefinition::gridMouseUp(int button)
{
    guarded(source, "grdColumns_MouseUp", [&] {
        const int row = grdColumns_->MouseRow();
        const int col = grdColumns_->MouseCol();
        // A release on the headings or outside the rows leaves the remembered selection as it was.
        if (row <= 0)
            return;
        if (col != NumberColumn) {
            if (!grdColumns_->Redraw())
                grdColumns_->setRedraw(true);
            if (button == PlatformKeys::vbLeftButton)
                fraInput_->hide();
            else if (button == PlatformKeys::vbRightButton)
                mouseUpAction(Qt::RightButton);
            return;
        }
        fraInput_->hide();
        inputRow_ = row;
        // A drag upwards leaves RowSel above Row. Pressing on row 5 and releasing on row 3 gives
        // first 3, last 5 and a count of 3. These three fields are what the move methods work
        // from.
        selFirstRow_ = Functions::min(grdColumns_->RowSel(), grdColumns_->Row());
        selLastRow_ = Functions::max(grdColumns_->RowSel(), grdColumns_->Row());
        selRowCount_ = selLastRow_ - selFirstRow_ + 1;
    });
}

// Moves the grid's current cell to the number cell in order to make it bold, so callers must set
// row and column again afterwards.
void IndexDefinition::setRowNumber(int row, int number)
{
    grdColumns_->setTextMatrix(row, NumberColumn, QString::number(number));
    grdColumns_->setRow(row);
    grdColumns_->setCol(NumberColumn);
    grdColumns_->setCellFontBold(true);
}

// A copy of the row beyond the selection goes to its other side, numbered
// for its new place, and the old row goes; the selection follows its rows.
void IndexDefinition::moveSelectionDown()
{
    guarded(source, "moveSelectionDown", [&] {
        // Rows() - 1 is the last data row; a selection that reaches it has nothing below to change
        // places with.
        if (selRowCount_ == 0 || selLastRow_ >= grdColumns_->Rows() - 1)
            return;
        // With rows 2 and 3 selected, row 4 is copied in as the new row 2. The selected rows
        // become 3 and 4, the old row 4 becomes 5 and is removed, and the selection ends as 3 to
        // 4.
        const int below = selLastRow_ + 1;
        QString item = QString::number(selFirstRow_);
        for (int col = InIndexColumn; col < gridColumns; ++col)
            item += u'\t' + grdColumns_->TextMatrix(below, col);
        grdColumns_->AddItem(item, selFirstRow_);
        setRowNumber(selFirstRow_, selFirstRow_);
        for (int row = selFirstRow_ + 1; row <= selLastRow_ + 1; ++row)
            grdColumns_->setTextMatrix(row, NumberColumn, QString::number(row));
        // The insertion pushed the old row one further down, hence + 2 and not + 1.
        grdColumns_->RemoveItem(selLastRow_ + 2);
        ++selFirstRow_;
        ++selLastRow_;
        grdColumns_->setRow(selFirstRow_);
        grdColumns_->setCol(InIndexColumn);
        grdColumns_->setColSel(gridColumns - 1);
        grdColumns_->setRowSel(selLastRow_);
    });
}

void IndexDefinition::moveSelectionUp()
{
    guarded(source, "moveSelectionUp", [&] {
        if (selRowCount_ == 0 || selFirstRow_ <= 1)
            return;
        // With rows 3 and 4 selected, row 2 is copied in as row 5 but numbered 4. The selected
        // rows are renumbered 2 and 3, and removing row 2 then moves all three up to the places
        // their numbers name.
        const int above = selFirstRow_ - 1;
        QString item = QString::number(selLastRow_);
        for (int col = InIndexColumn; col < gridColumns; ++col)
            item += u'\t' + grdColumns_->TextMatrix(above, col);
        grdColumns_->AddItem(item, selLastRow_ + 1);
        setRowNumber(selLastRow_ + 1, selLastRow_);
        for (int row = selFirstRow_; row <= selLastRow_; ++row)
            grdColumns_->setTextMatrix(row, NumberColumn, QString::number(row - 1));
        // The copy went in below this row, so its index is still valid.
        grdColumns_->RemoveItem(above);
        --selFirstRow_;
        --selLastRow_;
        grdColumns_->setRow(selFirstRow_);
        grdColumns_->setCol(InIndexColumn);
        grdColumns_->setColSel(gridColumns - 1);
        grdColumns_->setRowSel(selLastRow_);
    });
}

// Row 0 is the heading, so zero can stand for no selection; both move methods stop on a count of
// 0. The grid's own highlight is not touched.
void IndexDefinition::dropSelection()
{
    selFirstRow_ = selLastRow_ = selRowCount_ = 0;
}

// A west-east or I-beam pointer that other windows left through the
// session's pointer ends when the mouse moves here.
void IndexDefinition::resetPointer()
{
    if (!globalInfo())
        return;
    const auto hourglass = globalInfo()->hourglass();
    if (hourglass->state() == TessaryUtil::kxArrowWEOn)
        hourglass->setState(TessaryUtil::kxArrowWEOff);
    // The state is read anew, because the call above may have changed it.
    if (hourglass->state() == TessaryUtil::kxIBeam)
        hourglass->setState(TessaryUtil::kxHourglassOff);
}

}  // namespace TessaryCDCon
