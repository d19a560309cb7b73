// The index definition's cell input: the small list raised over an In Index
// or Sort cell, and the Tab walk through the grid's cells.
#include "controls/design/objects/indexdefinition.h"

#include "controls/design/common.h"
#include "controls/design/objects/indexparts.h"
#include "util/twips.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/twips.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>

namespace TessaryCDCon {

using namespace IndexParts;
using namespace TessaryUtil::Twips;

// The cell comes from the grid's Row and Col, which the Tab walk sets before it calls. The mouse
// position decides just two things: whether the row selection is dropped and whether the call
// counts as one on the headings.
void IndexDefinition::enterCell()
{
    guarded(source, "enterCell", [&] {
        const int mouseRow = grdColumns_->MouseRow();
        const int mouseCol = grdColumns_->MouseCol();
        if (mouseCol > 0)
            dropSelection();
        // A release outside every cell counts as one on the headings.
        const bool onHeading = mouseRow <= 0 || mouseCol <= 0;
        // enterFromKey_ lets the Tab walk and enterGrid through while the pointer happens to rest
        // over the headings or outside the grid.
        if ((onHeading && !enterFromKey_) || !columnsLoaded_ || showMode()) {
            fraInput_->hide();
            return;
        }
        lstInput_->clear();
        inputRow_ = grdColumns_->Row();
        const int col = grdColumns_->Col();
        if (col == InIndexColumn) {
            lstInput_->addItem(loadString(YesText));
            lstInput_->addItem(loadString(NoText));
            // Yes is item 0 and No is item 1, the order takeChoice reads back. An empty cell
            // preselects No.
            lstInput_->setCurrentRow(grdColumns_->Text().isEmpty() ? 1 : 0);
        } else if (col == SortColumn) {
            // A column outside the index has no sort order, so no list is raised for its Sort
            // cell.
            if (grdColumns_->TextMatrix(inputRow_, InIndexColumn).isEmpty())
                return;
            lstInput_->addItem(ascending);
            lstInput_->addItem(descending);
            lstInput_->setCurrentRow(grdColumns_->Text() == ascending ? 0 : 1);
        } else {
            return;
        }
        using namespace TessaryUtil::Twips;
        const QRectF gridPlace = twipsOf(grdColumns_);
        const double cellWidth = grdColumns_->CellWidth();
        // The frame reaches 100 twips beyond the list on each side, so the list at 100,100 lands
        // on the cell. With the grid's top at 1000 and the cell's at 300, the frame starts at 1200
        // and the list at 1300.
        place(fraInput_, grdColumns_->CellLeft() + 100, gridPlace.top() + grdColumns_->CellTop() - 100, cellWidth + 200,
              500 + 200);
        place(lstInput_, 100, 100, cellWidth, 500);
        fraInput_->raise();
        fraInput_->show();
        if (lstInput_->isVisible())
            lstInput_->setFocus();
        enterFromKey_ = false;
    });
}

void IndexDefinition::takeChoice()
{
    const int row = grdColumns_->Row();
    // currentRow is -1 when no item is current; that counts as the first item too.
    const bool first = lstInput_->currentRow() <= 0;
    if (grdColumns_->Col() == InIndexColumn) {
        if (!first) {
            // A column taken out of the index loses its sort order with its mark, so the two cells
            // stay in step.
            grdColumns_->setText(QString());
            grdColumns_->setTextMatrix(row, SortColumn, QString());
        } else {
            // This test must come before the mark is written. A newly taken column starts as ASC,
            // while choosing Yes again on a marked one keeps its DESC.
            if (grdColumns_->Text().isEmpty())
                grdColumns_->setTextMatrix(row, SortColumn, ascending);
            grdColumns_->setText(inIndexMark);
        }
    } else {
        grdColumns_->setText(first ? ascending : descending);
    }
    closeInput();
}

void IndexDefinition::closeInput()
{
    fraInput_->hide();
    grdColumns_->setFocus();
}

// Tab moves on without calling takeChoice, so the highlighted item is not written to the cell
// being left.
void IndexDefinition::moveInputForward()
{
    guarded(source, "moveInputForward", [&] {
        const int row = grdColumns_->Row();
        const bool lastRow = row >= grdColumns_->Rows() - 1;
        // Tested before the last-row check, so a marked last row still offers its Sort cell before
        // the focus leaves the grid.
        if (grdColumns_->Col() == InIndexColumn && grdColumns_->Text() == inIndexMark) {
            grdColumns_->setCol(SortColumn);
        } else if (!lastRow) {
            grdColumns_->setRow(row + 1);
            grdColumns_->setCol(InIndexColumn);
        } else {
            fraInput_->hide();
            if (chkUnique_->isVisible() && chkUnique_->isEnabled())
                chkUnique_->setFocus(Qt::TabFocusReason);
            return;
        }
        enterFromKey_ = true;
        enterCell();
    });
}

void IndexDefinition::moveInputBackward()
{
    guarded(source, "moveInputBackward", [&] {
        const int row = grdColumns_->Row();
        if (grdColumns_->Col() != InIndexColumn) {
            // From a Sort cell the step back stays in the row.
            grdColumns_->setCol(InIndexColumn);
        } else if (row < 2) {
            fraInput_->hide();
            if (txtIndexname_->isVisible())
                txtIndexname_->setFocus(Qt::BacktabFocusReason);
            return;
        } else {
            // Walking back enters a row at its last usable cell: Sort if the row is marked,
            // otherwise In Index, because enterCell raises no list over an unmarked row's Sort
            // cell.
            const bool previousInIndex = grdColumns_->TextMatrix(row - 1, InIndexColumn) == inIndexMark;
            grdColumns_->setRow(row - 1);
            grdColumns_->setCol(previousInIndex ? SortColumn : InIndexColumn);
        }
        enterFromKey_ = true;
        enterCell();
    });
}

void IndexDefinition::enterGrid()
{
    const int dataRows = grdColumns_->Rows() - 1;
    // Starts at the topmost row in view. With 8 visible rows and 12 as the last visible one, that
    // is row 5; a grid with fewer rows than fit starts at row 1.
    grdColumns_->setRow(dataRows >= visibleRows_ ? std::max(1, lastVisibleRow_ - visibleRows_ + 1) : 1);
    grdColumns_->setCol(InIndexColumn);
    enterFromKey_ = true;
    enterCell();
}

// Returns true for an event it has dealt with. Key presses are matched on the list itself and
// mouse releases on its viewport, where Qt delivers a scroll area's mouse events.
bool IndexDefinition::inputListEvent(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched == lstInput_) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = true;
        guarded(source, "lstInput_KeyDown", [&] {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                takeChoice();
                break;
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                if (Common::isBackwardTab(*key))
                    moveInputBackward();
                else
                    moveInputForward();
                break;
            case Qt::Key_Escape:
                closeInput();
                break;
            default:
                // Other keys, such as the arrows, are reported as not handled.
                handled = false;
            }
        });
        return handled;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == lstInput_->viewport()) {
        const auto button = static_cast<QMouseEvent*>(event)->button();
        guarded(source, "lstInput_MouseUp", [&] {
            if (button == Qt::LeftButton) {
                // The press chose the item under the pointer.
                if (QListWidgetItem* item = lstInput_->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()))
                    lstInput_->setCurrentItem(item);
                // A release over no item takes the item that was current before.
                takeChoice();
            } else {
                closeInput();
            }
        });
        return true;
    }
    return false;
}

}  // namespace TessaryCDCon
