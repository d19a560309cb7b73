/*
 * Filters the events of the grid's table and its cell editors and turns the ones that matter into
 * signals. The table's branch comes first, so whatever reaches the second part is one of the
 * editors.
 */
#include "controls/query/visualquery/criteriagridevents.h"

#include "platform/keycodes/keycodes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace TessaryQCon {

CriteriaGridEvents::CriteriaGridEvents(QWidget* gridTable, std::initializer_list<QWidget*> editors,
                                       QObject* parent)
    : QObject(parent), gridTable_(gridTable)
{
    gridTable_->installEventFilter(this);
    for (QWidget* editor : editors)
        editor->installEventFilter(this);
}

bool CriteriaGridEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gridTable_) {
        // Qt sends ShortcutOverride before it tries shortcuts. Accepting it makes Ctrl+V arrive as
        // an ordinary key press in the table. The modifiers must match exactly, so Ctrl+Shift+V is
        // not claimed.
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_V && key->modifiers() == Qt::ControlModifier) {
            event->accept();
            return true;
        }
        return false;
    }
    auto* editor = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int code = PlatformKeys::keyCode(static_cast<QKeyEvent*>(event)->key());
        if (code != PlatformKeys::vbKeyReturn && code != PlatformKeys::vbKeyEscape)
            return false;
        emit editorKey(editor, code);
        return true;
    }
    case QEvent::FocusOut:
        // A list's own popup takes the focus while the list stays open.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            emit editorLeft(editor);
        // The editor still gets its own focus handling.
        return false;
    default:
        return false;
    }
}

}  // namespace TessaryQCon
