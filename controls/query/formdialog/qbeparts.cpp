/*
 * Answers small questions about characters, column type numbers and texts without keeping state,
 * and gives a mask row's value box its key, click and focus handling. The box emits its signals
 * and asks its rules first, then leaves the remaining work to QLineEdit. Gaining the focus arms
 * one flag, and the next key, mouse press or loss of focus disarms it.
 */
#include "controls/query/formdialog/qbeparts.h"

#include "dblayer/enums.h"
#include "platform/keycodes/keycodes.h"
#include "util/errorreporter.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <utility>

namespace TessaryQCon {

namespace QBEParts {

int whole(double value)
{
    return int(std::nearbyint(value));
}

bool acceptedInNumber(QChar character)
{
    static const QString signs = QStringLiteral("+,-.Ee");
    // Control codes have to pass because Backspace arrives as a text of one character, code 8.
    // Characters are judged singly, so "1e+-" can still be typed.
    return character.unicode() <= 30 || (character >= u'0' && character <= u'9') || signs.contains(character);
}

bool isNumericType(int brivaneColType)
{
    // Relies on the numeric types standing together in the enumeration; a type inserted between
    // the two ends counts as numeric.
    return brivaneColType >= TessaryDBL::brivaneColTypeFixed && brivaneColType <= TessaryDBL::brivaneColTypeSmallInt;
}

bool isLongType(int brivaneColType)
{
    return brivaneColType == TessaryDBL::brivaneColTypeLong || brivaneColType == TessaryDBL::brivaneColTypeLongFile;
}

bool isBinaryOdbcType(int odbcColType)
{
    return odbcColType == TessaryDBL::odbcColTypeBinary || odbcColType == TessaryDBL::odbcColTypeVarBinary
           || odbcColType == TessaryDBL::odbcColTypeLongVarBinary;
}

void throwDuplicateKey()
{
    throw TessaryUtil::RuntimeError(
        457, QStringLiteral("This key is already associated with an element of this collection"));
}

bool agreesWithNullText(const QString& text, const QString& nullText)
{
    // "NU" agrees with "NULL" because two characters are compared; an empty text agrees with
    // everything.
    const qsizetype k = std::min(text.size(), nullText.size());
    return text.left(k) == nullText.left(k);
}

}  // namespace QBEParts

void MaskValueBox::keyPressEvent(QKeyEvent* event)
{
    firstClick_ = false;
    emit keyDown(PlatformKeys::keyCode(event->key()), PlatformKeys::shiftMask(event->modifiers()));
    if (event->key() == Qt::Key_V && event->modifiers() == Qt::ControlModifier) {
        emit pasteKey();
    } else if (event->text().size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
               && keyPressRule_ && !keyPressRule_(event->text().front())) {
        // Accepted but not passed on: the character is not inserted, and the key does not travel
        // on to the parent widget.
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void MaskValueBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (rightClickRule_ && rightClickRule_())
        return;
    QLineEdit::contextMenuEvent(event);
}

void MaskValueBox::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    firstClick_ = true;
    emit gotFocus();
}

// The first click into the box, the one that enters it among others, keeps
// the whole text selected as the control selected it on entering, so that
// typing replaces the text (a new row's NULL text among others).
void MaskValueBox::mousePressEvent(QMouseEvent* event)
{
    // Read before QLineEdit handles the press, which drops the selection. The exchange disarms the
    // flag even when nothing was selected.
    const bool keepSelection = std::exchange(firstClick_, false) && hasSelectedText() && selectedText() == text();
    QLineEdit::mousePressEvent(event);
    if (keepSelection)
        selectAll();
}

void MaskValueBox::focusOutEvent(QFocusEvent* event)
{
    firstClick_ = false;
    QLineEdit::focusOutEvent(event);
    emit lostFocus();
}

}  // namespace TessaryQCon
