/*
 * Ignores close events, which keeps the window open, and reports them as handled, which stops
 * their delivery.
 */
#include "util/closerefuser.h"

#include <QEvent>

namespace TessaryUtil {

bool CloseRefuser::refused(QEvent* event)
{
    if (event->type() != QEvent::Close)
        return false;
    event->ignore();
    return true;
}

bool CloseRefuser::eventFilter(QObject*, QEvent* event)
{
    return refused(event);
}

}  // namespace TessaryUtil
