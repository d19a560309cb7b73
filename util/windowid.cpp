/*
 * Converts between top-level windows and integer ids, with 0 and nullptr both standing for no
 * window.
 */
#include "util/windowid.h"

#include <QWidget>

namespace TessaryUtil {

std::intptr_t topLevelWindowId(const QWidget* widget)
{
    if (!widget)
        return 0;
    return static_cast<std::intptr_t>(widget->window()->winId());
}

QWidget* topLevelWindow(std::intptr_t id)
{
    if (id == 0)
        return nullptr;
    QWidget* widget = QWidget::find(static_cast<WId>(id));
    // An id that belongs to a child widget gives nullptr.
    return widget && widget->isWindow() ? widget : nullptr;
}

}  // namespace TessaryUtil
