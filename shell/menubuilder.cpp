/*
 * Turns menu tables into Qt actions. The list form of add passes each entry in order to the single
 * form, which creates the action, files it in the caller's hash and applies its flags, shortcut
 * and command. A second item with the same name replaces the first in the hash.
 */
#include "shell/menubuilder.h"

#include <QAction>
#include <QMenu>

namespace Moravel {

MenuEntry menuSeparator(const QString& name, int flags)
{
    return {name, QString(), nullptr, flags | MenuEntry::Separator};
}

MenuBuilder::MenuBuilder(QObject& context, QHash<QString, QAction*>& byName) : context_(context), byName_(byName) {}

void MenuBuilder::name(QMenu& menu, const QString& name, int flags)
{
    QAction* own = menu.menuAction();
    own->setObjectName(name);
    own->setEnabled(!(flags & MenuEntry::Disabled));
    byName_.insert(name, own);
}

void MenuBuilder::add(QMenu& menu, std::initializer_list<MenuEntry> entries)
{
    for (const MenuEntry& entry : entries)
        add(menu, entry);
}

QAction* MenuBuilder::add(QMenu& menu, const MenuEntry& entry)
{
    QAction* item = (entry.flags & MenuEntry::Separator) ? menu.addSeparator() : menu.addAction(entry.caption);
    item->setObjectName(entry.name);
    byName_.insert(entry.name, item);
    if (entry.flags & MenuEntry::Disabled)
        item->setEnabled(false);
    if (entry.flags & MenuEntry::Checkable)
        item->setCheckable(true);
    if (entry.flags & MenuEntry::Hidden)
        item->setVisible(false);
    if (!entry.shortcut.isEmpty())
        item->setShortcut(entry.shortcut);
    // An entry without a command stays unconnected, since calling an empty std::function would
    // throw. Destroying the context object ends the connection.
    if (entry.triggered)
        QObject::connect(item, &QAction::triggered, &context_, entry.triggered);
    return item;
}

}  // namespace Moravel
