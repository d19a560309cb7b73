#include "controls/common/menuitem.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QWidget>

namespace TessaryCCon {

QAction* addMenuItem(QMenu* menu, QWidget* owner, const char* name, const QString& caption, const QKeySequence& key,
                     const std::function<void()>& refresh)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    if (key.isEmpty())
        return item;
    // The item's own shortcut only labels the menu; the owner's shortcut acts.
    item->setShortcut(key);
    item->setShortcutContext(Qt::WidgetShortcut);
    auto* shortcut = new QShortcut(key, owner);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // The menu owns the item, so the item's lifetime bounds the connection.
    QObject::connect(shortcut, &QShortcut::activated, item, [menu, item, refresh] {
        if (refresh)
            refresh();
        if (menu->menuAction()->isEnabled() && item->isVisible() && item->isEnabled())
            item->trigger();
    });
    return item;
}

}  // namespace TessaryCCon
