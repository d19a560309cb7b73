// The view definition's alias input box: the line raised over an alias cell,
// its keys and the check for names given twice.
#include "controls/design/objects/viewdefinition.h"

#include "controls/design/common.h"
#include "util/twips.h"
#include "controls/design/objects/viewparts.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "util/twips.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

namespace TessaryCDCon {

using namespace TessaryUtil::Twips;
using namespace ViewParts;

// Hiding doesn't copy the typed alias to the grid. A caller that wants to keep it must write it
// there first.
void ViewDefinition::hideInput()
{
    fraInput_->hide();
}

// Moves the input box to the grid's current row, first storing the alias of the row it leaves.
// Clicks, Return and moveInputLine all come through here.
void ViewDefinition::enterCell()
{
    guarded(source, "enterCell", [&] {
        if (showMode())
            return;
        // A click on the captions closes the box, but Return must work wherever the mouse happens
        // to rest, hence enterFromKey_.
        if ((grdColumns_->MouseRow() == 0 && !enterFromKey_) || !queryPresent_ || aliasLocked_
            || grdColumns_->Rows() < 2) {
            hideInput();
            return;
        }
        // inputRow_ still means the row being left. A duplicate keeps the box open there, and
        // nothing is stored.
        if (fraInput_->isVisible()) {
            if (!checkForDoubleNames())
                return;
            grdColumns_->setTextMatrix(inputRow_, aliasColumn, txtInput_->text());
        }
        grdColumns_->setCol(aliasColumn);
        if (grdColumns_->Row() < 1)
            grdColumns_->setRow(1);
        inputRow_ = grdColumns_->Row();
        const QRectF grid = twipsOf(grdColumns_);
        const double scrollBar =
            TessaryUtil::Twips::fromPixelsX(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
        const double width = grdColumns_->CellWidth() - scrollBar + 100;
        // The box stands on the cell; the border above it stays below the
        // column captions, so on the top row it goes.
        const double boxTop = grid.top() + grdColumns_->CellTop();
        const double captionsBottom = grid.top() + grdColumns_->RowPos(grdColumns_->TopRow());
        const double frameTop = std::max(boxTop - inputBorder, captionsBottom);
        // What the frame loses at the top is taken off its height, so its lower edge stays put.
        // For a cell directly under the captions frameTop equals boxTop: the frame is shorter by
        // inputBorder and the text box sits at 0 inside it.
        place(fraInput_, grid.left() + grdColumns_->CellLeft(), frameTop, width,
              inputFrameHeight - (frameTop - (boxTop - inputBorder)));
        place(txtInput_, inputBorder, boxTop - frameTop, width - 2 * inputBorder, twipsOf(txtInput_).height());
        fraInput_->show();
        fraInput_->raise();
        // Text() reads the current cell, so the row and column must have been set by now.
        txtInput_->setText(grdColumns_->Text());
        txtInput_->selectAll();
        if (txtInput_->isVisible())
            txtInput_->setFocus();
        enterFromKey_ = false;
    });
}

void ViewDefinition::setTopRow(int row)
{
    // The flag makes gridScrolled ignore a scroll caused here, which would otherwise hide the
    // input box.
    settingTopRow_ = true;
    grdColumns_->setTopRow(row);
    settingTopRow_ = false;
    // With top row 5 and 10 visible rows the last visible one is 14.
    lastVisibleRow_ = grdColumns_->TopRow() + visibleRows_ - 1;
}

void ViewDefinition::moveInputLine(int step)
{
    guarded(source, "moveInputLine", [&] {
        if (step == 0)
            return;
        if (step > 0) {
            if (inputRow_ >= grdColumns_->Rows() - 1)
                return;
            // Scrolls before moving, so that the target cell has a place on screen when enterCell
            // positions the box. From row 14, the last visible, a step of 1 moves the top row from
            // 5 to 6.
            if (inputRow_ + step > lastVisibleRow_)
                setTopRow(grdColumns_->TopRow() + step);
        } else {
            if (inputRow_ <= 1)
                return;
            if (inputRow_ + step < grdColumns_->TopRow())
                setTopRow(grdColumns_->TopRow() + step);
        }
        // Only the grid's row changes here; inputRow_ keeps the old row until enterCell has stored
        // its alias.
        grdColumns_->setRow(inputRow_ + step);
        enterCell();
    });
}

bool ViewDefinition::checkForDoubleNames()
{
    return guarded(source, "checkForDoubleNames", [&] {
        const QString input = txtInput_->text();
        // An empty alias names no column: it stands for the query's own name.
        if (input.isEmpty())
            return true;
        // The alias being typed isn't in the grid yet. With columns ID and NAME and no aliases,
        // typing NAME in row 1 clashes with the query's column in row 2, while ID passes because
        // its own row is skipped.
        const bool aliases = anyAlias();
        const int column = aliases ? aliasColumn : nameColumn;
        for (int row = 1; row < grdColumns_->Rows(); ++row) {
            if (row == inputRow_ || grdColumns_->TextMatrix(row, column) != input)
                continue;
            message(aliases ? DuplicateAliasText : DuplicateColumnText, DuplicateNamesTitle);
            txtInput_->clear();
            txtInput_->setFocus();
            return false;
        }
        return true;
    }, false);
}

void ViewDefinition::inputKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Tab and Escape leave without storing the typed text.
        hideInput();
        if (!Common::isBackwardTab(key, modifiers))
            chkReplace_->setFocus(Qt::TabFocusReason);
        else if (txtViewname_->isVisible() && txtViewname_->isEnabled())
            txtViewname_->setFocus(Qt::BacktabFocusReason);
        break;
    case Qt::Key_Down:
        moveInputLine(1);
        break;
    case Qt::Key_Up:
        moveInputLine(-1);
        break;
    case Qt::Key_Escape:
        hideInput();
        grdColumns_->setFocus();
        break;
    default:
        // Return and Enter arrive here, as eventFilter passes on no other keys. A duplicate keeps
        // the box open.
        if (!checkForDoubleNames())
            return;
        grdColumns_->setTextMatrix(inputRow_, aliasColumn, txtInput_->text());
        grdColumns_->setRow(inputRow_);
        grdColumns_->setFocus();
        hideInput();
        break;
    }
}

void ViewDefinition::gridKeyDown(int& keyCode, int& shift)
{
    if (keyCode == PlatformKeys::vbKeyReturn) {
        enterFromKey_ = true;
        enterCell();
        // Zeroing the code through the reference keeps the grid from acting on the key as well.
        keyCode = 0;
        return;
    }
    if (keyCode != PlatformKeys::vbKeyTab)
        return;
    keyCode = 0;
    if (shift == 0) {
        if (chkReplace_->isVisible())
            chkReplace_->setFocus(Qt::TabFocusReason);
    } else if (txtViewname_->isVisible() && txtViewname_->isEnabled()) {
        txtViewname_->setFocus(Qt::BacktabFocusReason);
    }
}

void ViewDefinition::gridScrolled()
{
    if (settingTopRow_)
        return;
    // Keys typed into the dropped input go on to the grid, not the next box.
    if (txtInput_->hasFocus())
        grdColumns_->setFocus();
    // The box has a fixed place over the grid and would end up on the wrong row.
    hideInput();
    lastVisibleRow_ = grdColumns_->TopRow() + visibleRows_ - 1;
}

void ViewDefinition::currentAliasCell(int row)
{
    // Without a data row the upper bound would fall below 1, which std::clamp doesn't allow. With
    // 8 rows, 0 becomes 1 and 20 becomes 7.
    if (grdColumns_->Rows() < 2)
        return;
    grdColumns_->setRow(std::clamp(row, 1, grdColumns_->Rows() - 1));
    grdColumns_->setCol(aliasColumn);
}

void ViewDefinition::upperCaseAliases()
{
    guarded(source, "chkUpperCase_Click", [&] {
        // Unticking changes nothing: the former spelling isn't kept.
        if (!chkUpperCase_->isChecked())
            return;
        for (int row = 1; row < grdColumns_->Rows(); ++row) {
            const QString alias = grdColumns_->TextMatrix(row, aliasColumn);
            if (!alias.isEmpty())
                grdColumns_->setTextMatrix(row, aliasColumn, alias.toUpper());
        }
    });
}

}  // namespace TessaryCDCon
