// What the mask's value boxes accept, and when a field counts as changed.
#include "controls/query/formdialog/qbe.h"

#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/reporter.h"
#include "dblayer/result.h"

#include <QCursor>
#include <QMenu>

namespace TessaryQCon {

using namespace QBEParts;

namespace {

const QString longValueHint = QStringLiteral("A LONG value comes by right-click, Import Long");

}  // namespace

// Most handlers keep the row number and look the box up in rows_ when called, so the numbering
// must stay stable. Call this once per box: Qt would run handlers connected twice two times per
// signal.
void QBE::connectValueBox(int row)
{
    MaskValueBox* box = rows_[row].txtColumn;
    box->setKeyPressRule([this, row](QChar character) { return txtColumn_KeyPress(row, character); });
    box->setRightClickRule([this, row] { return txtColumn_RightClick(row); });
    // textChanged also comes when code sets the text, textEdited just for the user's edits. That
    // is why marking the field as changed hangs on the second signal.
    connect(box, &QLineEdit::textChanged, this, [this, row] { txtColumn_Change(row); });
    connect(box, &QLineEdit::textEdited, this, [this, row] { txtColumn_Edited(row); });
    // Remembers the text at the paste key; txtColumn_Change puts it back when a numeric box
    // receives characters it does not accept.
    connect(box, &MaskValueBox::pasteKey, this, [this, box] { state_.savedValueText = box->text(); });
    connect(box, &MaskValueBox::keyDown, this, [this](int keyCode, int shift) {
        guarded(source, "txtColumn_KeyDown", [&] { manageKeyDownClick(keyCode, shift); });
    });
    connect(box, &MaskValueBox::gotFocus, this, [this, row] { txtColumn_GotFocus(row); });
    connect(box, &MaskValueBox::lostFocus, this, [this, row] { txtColumn_LostFocus(row); });
}

// Gives -1 for a box whose Tag holds no number.
int QBE::columnTypeOf(int row) const
{
    bool numeric = false;
    const int type = rows_[row].txtColumn->property("Tag").toString().toInt(&numeric);
    return numeric ? type : -1;
}

QString QBE::nullText()
{
    return result()->representationOfNullValue();
}

void QBE::markFieldChanged(int row)
{
    // A LONG field's entry may hold an imported value or file, which must not be overwritten with
    // these empty ones.
    if (!isLongType(state_.qbeColumns.at(row).brivaneColType()))
        state_.qbeColumns.SetColumn(row, QByteArray(), 0, QString());
    state_.currentRowDirty = true;
}

// True lets the key through to the box. In a numeric box a refused character may still begin the
// NULL text, which is then filled in whole.
bool QBE::txtColumn_KeyPress(int row, QChar character)
{
    return guarded(source, "txtColumn_KeyPress", [&] {
        if (isLongType(columnTypeOf(row))) {
            showLongValueHint();
            return false;
        }
        if (!isNumericType(columnTypeOf(row)) || acceptedInNumber(character))
            return true;
        MaskValueBox* box = rows_[row].txtColumn;
        const QString text = box->text();
        QString wouldBe = text + character;
        // A selection is replaced by the key: with "12" fully selected, typing N gives "N", not
        // "12N".
        if (box->hasSelectedText() && box->selectionStart() < text.size())
            wouldBe = text.left(box->selectionStart()) + character + text.mid(box->selectionEnd());
        const QString null = nullText();
        if (agreesWithNullText(wouldBe, null) && text != null) {
            // Code completes the NULL text for the user's key: no edit is
            // signalled, so the field is marked here.
            box->setText(null);
            markFieldChanged(row);
        }
        return false;
    }, false);
}

void QBE::txtColumn_Change(int row)
{
    guarded(source, "txtColumn_Change", [&] {
        state_.currentRowDirty = true;
        if (!isNumericType(columnTypeOf(row)))
            return;
        MaskValueBox* box = rows_[row].txtColumn;
        const QString text = box->text();
        for (QChar character : text) {
            if (!acceptedInNumber(character)) {
                const QString null = nullText();
                // Setting the text brings the signal back into this function. That ends by itself,
                // because QLineEdit sends no textChanged when the text set equals the present one,
                // as happens for a NULL text with letters.
                box->setText(agreesWithNullText(text, null) ? null : state_.savedValueText);
                return;
            }
        }
    });
}

void QBE::txtColumn_Edited(int row)
{
    guarded(source, "txtColumn_Edited", [&] { markFieldChanged(row); });
}

void QBE::txtColumn_GotFocus(int row)
{
    guarded(source, "txtColumn_GotFocus", [&] {
        state_.currentColumn = row;
        // Boxes beyond the known columns have no entry to look up below.
        if (row > state_.qbeColumns.count())
            return;
        if (isLongType(columnTypeOf(row)))
            showLongValueHint();
        MaskValueBox* box = rows_[row].txtColumn;
        // An unchanged value is selected, so typing replaces it; a changed one is left unselected,
        // so the next key does not wipe out what was entered.
        if (state_.qbeColumns.at(row).dirty())
            box->deselect();
        else
            box->selectAll();
    });
}

void QBE::txtColumn_LostFocus(int row)
{
    // Cursor position 0 scrolls a text wider than its box back to its beginning.
    guarded(source, "txtColumn_LostFocus", [&] { rows_[row].txtColumn->setCursorPosition(0); });
}

// The box of a LONG column is locked; while rows may be changed, the state
// line says where its value comes from.
void QBE::showLongValueHint()
{
    if (state_.editable)
        setStateExecute(longValueHint, true);
}

// Returns true where it has opened the form's own menu, which is for LONG columns. checkMenus runs
// first so that the menu matches the box that has just taken the focus.
bool QBE::txtColumn_RightClick(int row)
{
    return guarded(source, "txtColumn_MouseDown", [&] {
        MaskValueBox* box = rows_[row].txtColumn;
        if (!box->isHidden())
            box->setFocus();
        if (!isLongType(columnTypeOf(row)))
            return false;
        checkMenus();
        mnuQueryByExample_->popup(QCursor::pos());
        return true;
    }, false);
}

}  // namespace TessaryQCon
