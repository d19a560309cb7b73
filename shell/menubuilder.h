#pragma once

#include <QHash>
#include <QKeySequence>
#include <QString>

#include <functional>
#include <initializer_list>

class QAction;
class QMenu;
class QObject;

namespace Moravel {

// One line of a menu table: an item with its object name, caption, command
// and starting state, or a separator.
struct MenuEntry {
    enum Flag { Disabled = 1, Checkable = 2, Hidden = 4, Separator = 8 };
    QString name;
    QString caption;
    std::function<void(bool checked)> triggered;
    int flags = 0;
    QKeySequence shortcut = {};
};

// A separator line of a menu table.
MenuEntry menuSeparator(const QString& name, int flags = 0);

// Builds a window's menus from tables, in table order. Every item, separator
// and menu of its own is kept under its object name in `byName`; the
// commands run in the context of `context`.
class MenuBuilder {
public:
    MenuBuilder(QObject& context, QHash<QString, QAction*>& byName);

    // Names the menu's own item in the bar; Disabled starts it disabled.
    void name(QMenu& menu, const QString& name, int flags = 0);
    void add(QMenu& menu, std::initializer_list<MenuEntry> entries);
    QAction* add(QMenu& menu, const MenuEntry& entry);

private:
    QObject& context_;
    QHash<QString, QAction*>& byName_;
};

}  // namespace Moravel
