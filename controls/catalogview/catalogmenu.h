#pragma once

#include <QHash>
#include <QMenu>
#include <QSet>
#include <QString>

namespace TessaryCV {

// What the menu check reads of the control, the user and the selection.
struct MenuFacts {
    bool hasNode = false;        // a node is selected and the control has its GlobalInfo
    QString key;                 // the selected node's key
    QString tag;                 // the selected node's tag
    bool loading = false;        // a loader fills the tree
    QString clipboardKey;        // the key that Paste acts on; empty for none
    bool notExclusive = false;   // the user's connect mode shares the database
    bool resourceUser = false;   // the user may create objects
    bool useFileSystem = false;  // the stored objects live in the database file system
};

// The outcome of the check: the command items to enable (by object name), and
// whether New is enabled and which caption the content item gets. An item not
// in `enabled` is disabled; New and the content caption stay as they were when
// the check leaves them unset.
struct MenuStates {
    QSet<QString> enabled;
    bool newItem = false;
    QString contentCaption;

    bool isEnabled(const char* item) const { return enabled.contains(QLatin1String(item)); }
};

// The menu check: which items of the catalog menu a node offers to a user.
MenuStates checkMenus(const MenuFacts& facts);

// The catalog tree's pop-up menu "mnuCM": 22 command items, the New and Send
// Object To sub-menus and a separator, each action named after its item.
// Shortcuts work while the tree has the focus, and only while their item is
// enabled.
class CatalogMenu : public QMenu {
    Q_OBJECT

public:
    explicit CatalogMenu(QWidget* parent = nullptr);

    // The command item or sub-menu action with this object name; null for an unknown name.
    QAction* action(const QString& name) const { return actions_.value(name); }
    // The 22 command items, in menu order.
    const QList<QAction*>& commandItems() const { return commands_; }
    // Enables the items as the check says.
    void apply(const MenuStates& states);

private:
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {});

    QHash<QString, QAction*> actions_;
    QList<QAction*> commands_;
};

}  // namespace TessaryCV
