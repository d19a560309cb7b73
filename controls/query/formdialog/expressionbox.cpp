/*
 * Turns a combo box into a source of requests: mouse and key input leaves it as signals and never
 * edits the text. Events of the inner line edit arrive through the event filter, the combo's own
 * keys through keyPressEvent, and both paths meet in handOver. A separate recorder filters the
 * widgets given to it and keeps one shared flag for the Up key.
 */
#include "controls/query/formdialog/expressionbox.h"

#include "platform/keycodes/keycodes.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace TessaryQCon {

ExpressionBox::ExpressionBox(QWidget* parent) : QComboBox(parent)
{
    // lineEdit() is null until the combo is editable, so this comes before the two calls on it.
    setEditable(true);
    lineEdit()->setReadOnly(true);
    lineEdit()->installEventFilter(this);
}

bool ExpressionBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            emit doubleClicked();
            return true;
        }
        // The box cannot be typed into: a click asks for the editor.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            emit clicked();
            return true;
        }
        if (event->type() == QEvent::KeyPress && handOver(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void ExpressionBox::keyPressEvent(QKeyEvent* event)
{
    if (!handOver(event))
        QComboBox::keyPressEvent(event);
}

bool ExpressionBox::handOver(QKeyEvent* event)
{
    // Tab keeps moving the focus.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return false;
    // Stored before the signal goes out, so that a slot can already read it through typedText().
    typedText_ = event->text();
    emit keyDown(PlatformKeys::keyCode(event->key()), PlatformKeys::shiftMask(event->modifiers()));
    event->accept();
    return true;
}

bool UpArrowKey::held_ = false;

void UpArrowKey::watch(QWidget* widget)
{
    // One recorder serves all watched widgets; installing it twice on a widget still filters each
    // event once.
    static UpArrowKey recorder;
    widget->installEventFilter(&recorder);
}

bool UpArrowKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A key held down sends repeated events, releases among them on some platforms; skipping
        // those keeps the flag true until the real release.
        if (key->key() == Qt::Key_Up && !key->isAutoRepeat())
            held_ = event->type() == QEvent::KeyPress;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace TessaryQCon
