/*
 * Keeps the application responsive while a database call is polled, by filtering what the event
 * loop delivers. The shared depth counts open scopes: the one that finds it at zero installs
 * itself as the application's event filter and alone processes events, while inner ones only
 * count. The filter refuses closes first, turns left releases on listed buttons into clicks,
 * records Escape in keyboardKeyState() and swallows the remaining user input; other events pass.
 */
#include "dblayer/pollscope.h"

#include "dblayer/keystate.h"
#include "util/closerefuser.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

namespace TessaryDBL {

namespace {
int depth = 0;

QList<QPointer<QAbstractButton>>& clickableButtons()
{
    static QList<QPointer<QAbstractButton>> buttons;
    return buttons;
}

// The visible button let through that a left button release on `watched`
// (a widget, or the window it lies in) at `position` hits.
QAbstractButton* clickedButton(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return nullptr;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return nullptr;
    for (const QPointer<QAbstractButton>& button : std::as_const(clickableButtons())) {
        if (!button || !button->isVisible())
            continue;
        if (watched == button)
            return button;
        // Qt delivers a release to the native window before the widget, so the position is
        // window-relative here: (50, 30) on a button placed at (10, 20) maps to (40, 10), inside
        // an 80 by 24 rect.
        if (watched == button->window()->windowHandle()
            && button->rect().contains(button->mapFrom(button->window(), mouse->position().toPoint())))
            return button;
    }
    return nullptr;
}

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}
}  // namespace

PollScope::PollScope() : outermost_(depth == 0)
{
    ++depth;
    if (outermost_ && QCoreApplication::instance()) {
        keyboardKeyState().setEscapeDown(false);
        QCoreApplication::instance()->installEventFilter(this);
    }
}

PollScope::~PollScope()
{
    --depth;
    // Clears an Escape still held, so it does not outlive the poll; QObject's destructor detaches
    // the filter itself.
    if (outermost_)
        keyboardKeyState().setEscapeDown(false);
}

bool PollScope::isPolling()
{
    return depth > 0;
}

void PollScope::processEvents()
{
    if (outermost_ && QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void PollScope::letClicksThrough(QAbstractButton* button)
{
    QList<QPointer<QAbstractButton>>& buttons = clickableButtons();
    // A QPointer turns null when its button is destroyed; dropping those keeps the list from
    // growing with each operation.
    buttons.removeAll(nullptr);
    buttons.append(button);
}

bool PollScope::eventFilter(QObject* watched, QEvent* event)
{
    // A window closed now would free statements the poll still runs on: the
    // close is refused, the user may close it once the statement ended.
    if (TessaryUtil::CloseRefuser::refused(event))
        return true;
    if (!isUserInput(event->type()))
        return QObject::eventFilter(watched, event);
    if (QAbstractButton* button = clickedButton(watched, event)) {
        // The press was swallowed, so the button never went down and must be clicked by hand;
        // click() does nothing on a disabled button.
        button->click();
        return true;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape)
            keyboardKeyState().setEscapeDown(event->type() == QEvent::KeyPress);
    }
    return true;
}

}  // namespace TessaryDBL
