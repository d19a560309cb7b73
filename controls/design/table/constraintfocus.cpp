// The check-constraint editor's keys, focus and mouse, and the expression box
// it opens beside a row's expression cell.
#include "controls/design/table/constraintdefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "platform/plinthos/plinthos.h"
#include "util/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace TessaryCDCon {

using namespace ConstraintRows;

namespace {

constexpr char source[] = "Tessary.ConstraintDefinitionControl";
// Where the expression box stands, in twips from the control's left edge.
constexpr std::int32_t expressionBoxLeft = 6825;

}  // namespace

// The editor-wide keys, seen ahead of the focused widget: true when the key
// goes no further.
bool ConstraintDefinitionControl::shortcutKey(const QKeyEvent* key)
{
    if (isReadOnly_)
        return false;
    // Delete is tested before the modifiers, so it counts with Shift or Ctrl held too. Even after
    // removing rows it returns false: the key goes on through the later tests in eventFilter() and
    // may still reach the focused widget.
    if (key->key() == Qt::Key_Delete) {
        if (!fraExpression_->isVisible())
            removeMarkedConstraints();
        return false;
    }
    // An exact comparison: Ctrl+Shift+N carries a second flag and is left alone.
    if (key->modifiers() != Qt::ControlModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_C:
        copyMarkedConstraints();
        return false;
    case Qt::Key_I:
        emit ImportDefinition(QStringLiteral("Constraints"));
        return true;
    case Qt::Key_N:
        // Rows count from 0, so rowCount_ is the place after the last one: with 3 rows in use the
        // new row is asked for at index 3.
        newRow(rowCount_, true);
        return true;
    case Qt::Key_R:
        if (!fraExpression_->isVisible())
            removeMarkedConstraints();
        return false;
    default:
        return false;
    }
}

// --- keys, focus and mouse ---

bool ConstraintDefinitionControl::eventFilter(QObject* watched, QEvent* event)
{
    return guarded(
        source, "eventFilter",
        [&] {
            // A place is either a row with a cell code in col, or buttonBarRow with a button code
            // in col. Other watched widgets, such as the surface, have none, so test `where`
            // before reading it.
            const std::optional<RowEditor::Place> where = rowEditor_.placeOf(watched);
            const bool inRow = where && where->row != buttonBarRow;
            switch (event->type()) {
            case QEvent::MouseButtonPress:
                predicateArrow_ = 0;
                if (isSurface(watched))
                    fraExpression_->hide();
                return false;
            case QEvent::MouseButtonRelease: {
                // A click opens the expression box as a key does, also when
                // the focus arriving with it only rearmed the box.
                const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
                // A box already opened by the focus that came with the press is left as it is.
                // Created rows may outnumber the rows in use, hence the comparison with rowCount_.
                if (button == Qt::LeftButton && !fraExpression_->isVisible() && inRow && where->col == ccExpression
                    && where->row < rowCount_ && rows_[size_t(where->row)].txtExpression->isEnabled()) {
                    // The row must be current before the box opens, because evaluateInputBox()
                    // later writes the box's fields to currentRow().
                    setCurrentWidget(where->row, ccExpression);
                    openBoxOnFocus_ = true;
                    showInputBox(where->row);
                    return true;
                }
                if (!isSurface(watched) || button != Qt::RightButton)
                    return false;
                // One menu: the release goes no further up.
                emit popupTableMenu();
                return true;
            }
            case QEvent::FocusOut:
                // After the box has taken its leave: the check may give it
                // the focus back, with the name selected.
                if (inRow && where->col == ccName && !rows_[size_t(where->row)].txtName->isHidden())
                    QMetaObject::invokeMethod(
                        this,
                        [this, i = where->row] {
                            // The call runs from the event queue, after the focus change is
                            // complete. By then the row may be out of use or no longer start a
                            // constraint, so both are tested again.
                            if (i < rowCount_ && rows_[size_t(i)].isFirstOfConstraint())
                                checkConstraintName(i);
                        },
                        Qt::QueuedConnection);
                return false;
            // The order of the tests decides who gets a key: shortcuts first, then the arrows,
            // then the expression cell, and Tab last. True ends the key here, false hands it to
            // the focused widget.
            case QEvent::KeyPress: {
                const auto* key = static_cast<QKeyEvent*>(event);
                if (shortcutKey(key))
                    return true;
                // Tested ahead of the expression cell, so Up and Down do not open the box there.
                // The key is only remembered and still acts on the focused widget.
                if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                    predicateArrow_ = key->key();
                    return false;
                }
                if (inRow && where->col == ccExpression && expressionCellKey(where->row, key))
                    return true;
                if (!where || !Common::isTabKey(*key))
                    return false;
                const bool backward = Common::isBackwardTab(*key);
                return inRow ? cellTabKey(where->row, where->col, backward) : buttonTabKey(where->col, backward);
            }
            case QEvent::FocusIn:
                if (inRow)
                    cellFocused(where->row, where->col);
                else if (where && where->col != RemoveConstraint) {
                    // RemoveConstraint is left out of this branch: its focus neither changes the
                    // current place here nor hides the expression box.
                    setCurrentWidget(buttonBarRow, where->col);
                    fraExpression_->hide();
                }
                return false;
            default:
                return false;
            }
        },
        false);
}

// The areas without input of their own: a press there closes the expression box, and a
// right-button release asks for the table menu.
bool ConstraintDefinitionControl::isSurface(const QObject* watched) const
{
    return watched == pictureBox() || std::find(labels_.begin(), labels_.end(), watched) != labels_.end();
}

// Runs whenever a row's cell gains the focus. openBoxOnFocus_ holds back a single opening: when
// closeInputBox() returns the focus from the box to the cell, the flag is false, so this arrival
// only sets it to true again and the next one opens the box.
void ConstraintDefinitionControl::cellFocused(int index, int code)
{
    setCurrentWidget(index, code);
    if (code == ccLogOp)
        logOpBefore_ = rows_[size_t(index)].cbLogOp->currentText();
    if (code != ccExpression)
        fraExpression_->hide();
    else if (openBoxOnFocus_)
        showInputBox(index);
    else
        openBoxOnFocus_ = true;
}

// Moves the focus one cell on or back along mark, name, column, NOT, predicate, expression and
// logical operator, passing over cells that cannot be used, and crosses to the neighbouring row or
// the buttons at the ends. True means the key is used up; false leaves it to Qt's own tab order.
bool ConstraintDefinitionControl::cellTabKey(int index, int code, bool backward)
{
    const Row& row = rows_[size_t(index)];
    // isHidden() looks at the widget's own state only, so a cell still counts as usable while the
    // whole editor is not on screen.
    const auto usable = [](const QWidget* widget) { return !widget->isHidden() && widget->isEnabled(); };
    switch (code) {
    // Going back from row 0 leaves the editor, and this is tested before isReadOnly_, so it works
    // in a read-only editor too. It also ensures that index - 1 below is never negative.
    case ccMark:
        if (backward && index == 0)
            emit ResetFocus();
        else if (isReadOnly_)
            return false;
        else if (!backward)
            // Names read back while altering are disabled and passed over.
            focusCell(index, usable(row.txtName) ? ccName : ccColumn);
        else
            focusCell(index - 1, ccLogOp);
        return true;
    case ccName:
        if (backward)
            focusCell(index, ccMark);
        else
            focusCell(index, ccColumn);
        return true;
    // Row 0 has no row above it, so without a usable name the way back ends at RemoveConstraint.
    // That mirrors buttonTabKey(), which goes forward from that button to row 0's column while a
    // table is altered.
    case ccColumn:
        if (!backward)
            focusCell(index, usable(row.tbToggleNot) ? ccNot : ccPredicate);
        else if (usable(row.txtName))
            alterMode() ? button(RemoveConstraint)->setFocus() : focusCell(index, ccName);
        else if (index > 0)
            focusCell(index - 1, ccLogOp);
        else
            button(RemoveConstraint)->setFocus();
        return true;
    case ccNot:
        focusCell(index, backward ? ccColumn : ccPredicate);
        return true;
    case ccPredicate:
        if (!backward)
            focusCell(index, usable(row.txtExpression) ? ccExpression : ccLogOp);
        else
            focusCell(index, usable(row.tbToggleNot) ? ccNot : ccColumn);
        return true;
    case ccExpression:
        focusCell(index, backward ? ccPredicate : ccLogOp);
        return true;
    // With 3 rows, Tab in row 2 goes to NewConstraint. In row 1 it goes to row 2: to the mark if
    // that is usable, otherwise straight to the column.
    case ccLogOp:
        if (backward)
            focusCell(index, usable(row.txtExpression) ? ccExpression : ccPredicate);
        else if (index == rowCount_ - 1)
            button(NewConstraint)->setFocus();
        else
            focusCell(index + 1, usable(rows_[size_t(index) + 1].cbMark) ? ccMark : ccColumn);
        return true;
    default:
        return false;
    }
}

// Relies on the button codes rising in tab order from NewConstraint to RemoveConstraint, so that a
// neighbour is one code away. Going back from the first button needs at least one row, which
// updateConstraintDefinition() provides even for an empty definition.
bool ConstraintDefinitionControl::buttonTabKey(int which, bool backward)
{
    if (backward) {
        if (which == NewConstraint)
            focusCell(rowCount_ - 1, ccLogOp);
        else
            rowEditor_.button(which - 1)->setFocus();
    } else if (which != RemoveConstraint) {
        rowEditor_.button(which + 1)->setFocus();
    } else if (alterMode()) {
        focusCell(0, ccColumn);
    } else {
        emit ResetFocus();
    }
    return true;
}

// The index must belong to a created row, as at() throws otherwise, and the code to a real cell,
// as cell() gives null otherwise. The place is set again after setFocus() because a cell that
// already has the focus gets no FocusIn, and cellFocused() then does not run.
void ConstraintDefinitionControl::focusCell(int index, int code)
{
    QWidget* cell = rows_.at(size_t(index)).cell(code);
    cell->setFocus();
    setCurrentWidget(index, code);
}

bool ConstraintDefinitionControl::expressionCellKey(int index, const QKeyEvent* key)
{
    // Shift arrives as a key press of its own before the Tab of a backward step; without this
    // exception it would open the box on the way out.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Shift)
        return false;
    // Kept here as well because showInputBox() can return before it takes its own copy.
    expressionBefore_ = rows_[size_t(index)].txtExpression->text();
    showInputBox(index);
    return true;
}

// --- the expression box ---

void ConstraintDefinitionControl::showInputBox(int index)
{
    guarded(source, "showInputBox", [&] {
        if (isReadOnly_)
            return;
        const Row& row = rows_.at(size_t(index));
        const auto layout = ConstraintExpression::layoutOf(row.cbPredicate->currentIndex());
        // A row without a predicate keeps the box's last layout; before the
        // first there is none to show.
        if (layout == ConstraintExpression::Layout::None && fraExpression_->boxHeight() == 0)
            return;
        const QString text = row.txtExpression->text();
        // Text as it was before the box is edited.
        expressionBefore_ = text;
        fraExpression_->show();
        fraExpression_->raise();
        // The predicate chooses the layout, and the cell's text is split into that layout's
        // fields. evaluateInputBox() goes the other way with write().
        if (layout != ConstraintExpression::Layout::None) {
            fraExpression_->arrange(layout);
            fraExpression_->showFields(ConstraintExpression::read(layout, text));
        }
        // Comes last because the position depends on boxHeight(), which belongs to the layout just
        // arranged.
        placeInputBox(index);
    });
}

// Prefers the box to start just above the cell and run downwards. If it would reach the control's
// lower edge, it ends just under the cell instead, or is centred on the cell when that would cover
// the area above the rows.
void ConstraintDefinitionControl::placeInputBox(int index)
{
    // The cell as it stands in the scrolled rows.
    const Row& row = rows_[size_t(index)];
    const std::int32_t pictureTop = rowEditor_.pictureTop();
    // All values are twips, the scroll bar's included. The strip from top to below reaches 100
    // beyond the cell on either side, which is why 200 is added to its height.
    const std::int32_t top = pictureTop + row.top - scrollBar()->value() - 100;
    const std::int32_t below = top + cellPlaces_[ccExpression].height + 200;
    const std::int32_t height = fraExpression_->boxHeight();
    const std::int32_t controlHeight = TessaryUtil::Twips::heightOf(this);
    std::int32_t boxTop = top;
    // With pictureTop 600, top 2900, below 3400, a box 1500 high and a control 4000 high, 4400
    // passes the edge and the box starts at 3400 - 1500 = 1900. With top 1400, below 1900 and a
    // control 2800 high, 400 would lie above 600, so it is centred: 1650 - 750 = 900.
    if (top + height >= controlHeight)
        boxTop = below - height > pictureTop ? below - height : (below + top) / 2 - height / 2;
    // Whole inside the control where it has the room, from its top left
    // corner where it has not.
    boxTop = std::max(0, std::min(boxTop, controlHeight - height));
    const std::int32_t boxLeft = std::max(
        0, std::min(expressionBoxLeft, TessaryUtil::Twips::widthOf(this) - TessaryUtil::Twips::widthOf(fraExpression_)));
    TessaryUtil::Twips::placeAt(fraExpression_, boxLeft, boxTop);
}

void ConstraintDefinitionControl::evaluateInputBox()
{
    guarded(source, "evaluateInputBox", [&] {
        if (currentRow() < 0)
            return;
        const Row& row = rows_.at(size_t(currentRow()));
        const auto layout = ConstraintExpression::layoutOf(row.cbPredicate->currentIndex());
        // Without a layout the fields do not belong to this predicate, so the cell's text stays
        // and is stored as it stands.
        if (layout != ConstraintExpression::Layout::None)
            row.txtExpression->setText(ConstraintExpression::write(layout, fraExpression_->fields()));
        Plinthos::condition_setExpression(conditionOf(currentRow()), row.txtExpression->text());
    });
}

// Stores nothing: input in the box is kept only if evaluateInputBox() has run before.
void ConstraintDefinitionControl::closeInputBox()
{
    guarded(source, "closeInputBox", [&] {
        const QWidget* focused = QApplication::focusWidget();
        // The focus is fetched back only from inside this control, so closing the box does not
        // pull it away from another part of the window.
        if (focused && isAncestorOf(focused) && currentRow() >= 0 && currentRow() < createdRows()) {
            QLineEdit* cell = rows_[size_t(currentRow())].txtExpression;
            // Only the arrival this focus causes passes without opening; a
            // box closed without one leaves the next arrival to open it.
            openBoxOnFocus_ = focused == cell;
            cell->setFocus();
            cell->end(false);
        }
        // Hidden after the focus has moved; hiding a widget that holds the focus makes Qt pass it
        // on to another one.
        fraExpression_->hide();
    });
}

void ConstraintDefinitionControl::boxStored(ConstraintExpressionBox::Exit exit)
{
    // Store, close, then move on: closing puts the focus in the expression cell, and only then can
    // an exit to the predicate or the logical operator take it further. Other exits leave it in
    // the cell.
    const int index = currentRow();
    evaluateInputBox();
    closeInputBox();
    if (index < 0)
        return;
    if (exit == ConstraintExpressionBox::Exit::Predicate)
        focusCell(index, ccPredicate);
    else if (exit == ConstraintExpressionBox::Exit::LogOperator)
        focusCell(index, ccLogOp);
}

void ConstraintDefinitionControl::mousePressEvent(QMouseEvent* event)
{
    fraExpression_->hide();
    ConstraintDefinition::mousePressEvent(event);
}

void ConstraintDefinitionControl::mouseReleaseEvent(QMouseEvent* event)
{
    // Serves releases on the control's own area; for the surface widgets eventFilter() has already
    // sent the signal and stopped the event.
    if (event->button() == Qt::RightButton)
        emit popupTableMenu();
    ConstraintDefinition::mouseReleaseEvent(event);
}

}  // namespace TessaryCDCon
