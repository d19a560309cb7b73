// The column editor's keys, and the rules an input line is checked against
// before its text is written into the column.
#include "controls/design/table/columndefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/table/columninput.h"
#include "controls/design/table/columnparts.h"
#include "controls/design/table/columnrules.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/plinthos/plinthos.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

namespace TessaryCDCon {

using namespace ColumnParts;
using Common::warn;

// Offers a key press first to the shortcuts, then to the handler of the widget it was meant for.
// Returning true swallows the event; false lets the widget handle it as usual. Because the
// shortcuts come first, Ctrl+C copies columns even while an input widget is open.
bool ColumnDefinitionControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        guarded(source, "UserControl_KeyDown", [&] { return shortcutKey(static_cast<QKeyEvent*>(event)); }, false))
        return true;
    // Item views receive mouse events on their viewport but key events on themselves, hence the
    // two different objects compared for the same list. The result is false, so the list still
    // sees the release.
    if (event->type() == QEvent::MouseButtonRelease && watched == lstInputBox_->viewport()) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        guarded(source, "lstInputBox_MouseUp", [&] {
            if (button == Qt::LeftButton)
                selectChoice();
            else if (button == Qt::RightButton)
                closeChoiceList();
        });
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return ColumnDefinition::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == txtInputLine_)
        return guarded(source, "txtInputLine_KeyDown", [&] { return inputLineKey(key); }, false);
    if (watched == txtInputLong_)
        return guarded(source, "txtInputLong_KeyDown", [&] { return commentBoxKey(key); }, false);
    if (watched == lstInputBox_)
        return guarded(source, "lstInputBox_KeyDown", [&] { return choiceListKey(key); }, false);
    if (watched == grdColumnDefinition_->view())
        return guarded(source, "grdColumnDefinition_KeyDown", [&] { return gridKey(key); }, false);
    if (buttonTabKey(watched, key))
        return true;
    return ColumnDefinition::eventFilter(watched, event);
}

bool ColumnDefinitionControl::gridKey(const QKeyEvent* key)
{
    if (Common::isTabKey(*key)) {
        moveFocus(Common::isBackwardTab(*key));
        return true;
    }
    // Takes the grid's own current cell, not currentRow_ and currentCol_, so Enter opens the cell
    // the grid has marked.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        enterCell(grdColumnDefinition_->Row(), grdColumnDefinition_->Col());
        return true;
    }
    return false;
}

bool ColumnDefinitionControl::buttonTabKey(QObject* watched, const QKeyEvent* key)
{
    // Searches only the four entries before MoveUp, which relies on the order of the Button enum
    // and on buttons_ being filled in that order. The two move buttons are never matched and keep
    // their normal Tab handling.
    const auto found = std::find(buttons_.begin(), buttons_.begin() + MoveUp, watched);
    if (found == buttons_.begin() + MoveUp || !Common::isTabKey(*key))
        return false;
    // Indexed by Button, so the order must follow the first four enum values.
    static constexpr std::array<const char*, 4> procedures = {"cmdNewColumn_KeyDown", "cmdCopyColumn_KeyDown",
                                                              "cmdImportColumn_KeyDown", "cmdRemoveColumn_KeyDown"};
    const auto which = Button(found - buttons_.begin());
    guarded(source, procedures[size_t(which)], [&] {
        const bool backward = Common::isBackwardTab(*key);
        tabDirection_ = backward ? Backward : Forward;
        if (backward && which == NewColumn) {
            enterLastCell();
        } else if (backward) {
            buttons_[which - 1]->setFocus();
        } else if (which != RemoveColumn) {
            buttons_[which + 1]->setFocus();
        } else {
            leaveForward();
        }
    });
    // Swallowed in every case, as otherwise Qt's own Tab handling would move the focus a second
    // time.
    return true;
}

// Returns true when the key is used up, which includes the shortcuts that read-only mode turns
// into no-ops. Ctrl must be the only modifier, so Ctrl+Shift+N is not taken, whereas Delete counts
// with any modifier.
bool ColumnDefinitionControl::shortcutKey(const QKeyEvent* key)
{
    const bool ctrlAlone = key->modifiers() == Qt::ControlModifier;
    const int code = key->key();
    const bool remove = (ctrlAlone && code == Qt::Key_R) || code == Qt::Key_Delete;
    if (remove) {
        // Delete edits the text of an open input widget instead.
        if (inputWidgetOpen() || Plinthos::table_mode(tableDef_) == 2)
            return false;
        if (!readOnly_)
            removeColumns();
        return true;
    }
    if (!ctrlAlone || (code != Qt::Key_N && code != Qt::Key_C && code != Qt::Key_I))
        return false;
    if (readOnly_)
        return true;
    if (code == Qt::Key_N) {
        // Closed before the row is appended, so that no editor stays open over the cell it was
        // opened for.
        closeInputWidgets();
        appendNewColumn();
    } else if (code == Qt::Key_C) {
        copyColumns();
    } else {
        // Only announces the request; the import itself is up to whoever receives the signal.
        emit ImportDefinition(QStringLiteral("Columns"));
    }
    return true;
}

// Enter and Tab write the text only after checkRules has accepted it; a refused text keeps the
// line open and the focus in place. Escape hides the line without writing, so grid and generator
// keep their old value.
bool ColumnDefinitionControl::inputLineKey(QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (checkRules()) {
            commitInputLine();
            txtInputLine_->hide();
            grdColumnDefinition_->setFocus();
        }
        return true;
    case Qt::Key_Escape:
        txtInputLine_->hide();
        grdColumnDefinition_->setFocus();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (checkRules()) {
            commitInputLine();
            moveFocus(Common::isBackwardTab(*key));
        }
        return true;
    // Caret moves pass without touching the mask, so walking through an existing text does not yet
    // limit it.
    case Qt::Key_Left:
    case Qt::Key_Right:
        return false;
    case Qt::Key_Backspace:
        // Deletes the selection and puts the caret at the end of the text: with "bc" selected in
        // "abcd", "ad" remains with the caret after the "d", not between the letters.
        if (txtInputLine_->hasSelectedText()) {
            txtInputLine_->del();
            txtInputLine_->end(false);
            return true;
        }
        return false;
    default:
        // Must run before the line handles the key, so that the very first character is already
        // checked against the mask. A text longer than the limit is cut at this point.
        ColumnInput::applyMask(*txtInputLine_, inputMask_, inputMaxLength_);
        return false;
    }
}

bool ColumnDefinitionControl::checkRules()
{
    return guarded(source, "checkRules", [&] {
        const QString text = txtInputLine_->text();
        // Lifts the mask and the shorter limit for the check; the next editing key puts them back.
        ColumnInput::applyMask(*txtInputLine_, QString(), ColumnInput::longestInput);
        if (currentCol_ == gcName) {
            QStringList others;
            for (int row = 1; row < grdColumnDefinition_->Rows(); ++row)
                if (row != currentRow_)
                    others.append(grdColumnDefinition_->TextMatrix(row, gcName));
            if (ColumnRules::nameTaken(text, others)) {
                warn(QStringLiteral("The entered column name already exists."), QStringLiteral("Double Column Name"));
                txtInputLine_->setFocus();
                txtInputLine_->selectAll();
                return false;
            }
        } else if (currentCol_ == gcDimension) {
            const ColumnRules::DimensionCheck check =
                ColumnRules::checkDimension(grdColumnDefinition_->TextMatrix(currentRow_, gcDataType), text);
            if (!check.valid) {
                warn(check.message, QString::fromLatin1(ColumnRules::invalidValueTitle));
                // As for a repeated name: the text stays to be corrected.
                txtInputLine_->setFocus();
                txtInputLine_->selectAll();
                return false;
            }
            // The check may hand back a different text than was typed. It goes into the line
            // because commitInputLine reads its text from there, so checkRules has to run first.
            txtInputLine_->setText(check.text);
        }
        return true;
    }, true);
}

void ColumnDefinitionControl::commitInputLine()
{
    // Grid row 0 is the header, so grid row 1 is the generator's column 0.
    const std::int32_t column = Plinthos::table_column(tableDef_, currentRow_ - 1);
    const QString text = txtInputLine_->text();
    const bool keyRow = grdColumnDefinition_->TextMatrix(currentRow_, gcKey).startsWith(yes);
    // The row's old size is taken off before the cell changes and the new one added afterwards.
    // With a key length of 20 and a row going from 4 to 10, the total drops to 16 and ends at 26.
    if (currentCol_ == gcDimension && keyRow)
        keyLength_ -= rowSize(currentRow_);
    grdColumnDefinition_->setTextMatrix(currentRow_, currentCol_, text);
    if (currentCol_ == gcDimension && keyRow)
        keyLength_ += rowSize(currentRow_);
    if (currentCol_ == gcName) {
        // Read before column_setName overwrites it, since columnChanged needs the old name to find
        // the constraints and foreign keys that use it.
        QString oldName = Plinthos::column_name(column);
        if (Plinthos::table_caseSensitive(tableDef_) != 1)
            oldName = oldName.toUpper();
        Plinthos::column_setName(column, text);
        emit CheckValidColumns();
        columnChanged(oldName, text);
    } else if (currentCol_ == gcDimension) {
        commitDimension(column, text);
    } else if (currentCol_ == gcDefault) {
        // The null text is only how the grid shows a missing default; the generator gets an empty
        // string for it.
        Plinthos::column_setDefaultValue(column, text == nullText_ ? QString() : text);
    }
}

void ColumnDefinitionControl::commitDimension(std::int32_t column, const QString& text)
{
    Plinthos::column_setDimension(column, text);
    const QString defaultText = grdColumnDefinition_->TextMatrix(currentRow_, gcDefault);
    // Only the part before the comma counts: a Dim of "10,2" keeps a default of up to 10
    // characters and drops one of 11. An empty Dim drops the default whatever its length.
    if (text.isEmpty() || text.split(u',').first().toInt() < defaultText.size()) {
        grdColumnDefinition_->setTextMatrix(currentRow_, gcDefault, nullText_);
        // The cell no longer shows the default, so the column has none.
        Plinthos::column_setDefaultValue(column, QString());
    }
}

}  // namespace TessaryCDCon
