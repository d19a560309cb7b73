#include "dblayer/pollscope.h"

#include "dblayer/keystate.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace TessaryDBL {

namespace {
int depth = 0;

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

bool PollScope::eventFilter(QObject* watched, QEvent* event)
{
    // A window closed now would free statements the poll still runs on: the
    // close is refused, the user may close it once the statement ended.
    if (event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    if (!isUserInput(event->type()))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape)
            keyboardKeyState().setEscapeDown(event->type() == QEvent::KeyPress);
    }
    return true;
}

}  // namespace TessaryDBL
