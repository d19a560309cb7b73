/*
 * Decides which commands the catalog menu offers for the selected node and puts that decision on
 * the menu's actions. checkMenus works on plain facts and returns plain states without touching a
 * widget; CatalogMenu creates the actions, and apply transfers the states to them. Object names
 * are the link between the two halves: a name enabled in the check must be spelled as it was given
 * to addItem, or the command stays disabled. Commands start out disabled and are set anew by each
 * apply.
 */
#include "controls/catalogview/catalogmenu.h"

#include "controls/catalogview/nodekeys.h"
#include "controls/catalogview/strings.h"

namespace TessaryCV {

using TessaryMan::CvItemType;
namespace Keys = NodeKeys;

// The rules run from top to bottom and a later one may overrule an earlier one, so their order is
// part of the result. An early return keeps what was decided up to that point.
MenuStates checkMenus(const MenuFacts& facts)
{
    MenuStates states;
    if (!facts.hasNode)
        return states;
    // Switching off removes the name again, which is what lets a later rule take back an earlier
    // permission.
    const auto enable = [&](const char* item, bool on = true) {
        if (on)
            states.enabled.insert(QLatin1String(item));
        else
            states.enabled.remove(QLatin1String(item));
    };
    enable("mnuCMRefresh", !facts.loading);

    QString owner, name, property;
    CvItemType type = TessaryMan::cmUnknown;
    // A node whose key does not split into item parts, such as a Continue node, is left with
    // Refresh at most.
    if (!Keys::splitItemKeyInfo(facts.key, owner, name, property, type))
        return states;
    if (!facts.clipboardKey.isEmpty()) {
        QString clipOwner, clipName, clipProperty;
        CvItemType clipType = TessaryMan::cmUnknown;
        // A clipboard key that cannot be split ends the check here too: Refresh keeps its state,
        // and no other command is enabled.
        if (!Keys::splitItemKeyInfo(facts.clipboardKey, clipOwner, clipName, clipProperty, clipType))
            return states;
    }
    states.newItem = true;

    const bool mainFolder = Keys::isItemMainFolder(facts.tag);
    const bool dbObject = Keys::isItemDBObject(type);
    const bool storedObject = Keys::isItemAnyDBFSObject(type);
    const bool storedFile = Keys::isItemSOFile(type);
    const bool tableType = Keys::isItemTableType(type);
    const bool system = type == TessaryMan::cmSystem;
    const bool definitions = facts.resourceUser && facts.notExclusive;

    enable("mnuCMCopy", (storedObject || dbObject) && !mainFolder);
    enable("mnuCMCut", storedObject && !mainFolder);
    enable("mnuCMPaste", storedObject && !facts.clipboardKey.isEmpty());
    enable("mnuCMDelete", tableType);
    // The second branch also serves a database object when the mode is exclusive. There Drop is
    // open to everything but system items, while Rename is limited to table types, users and user
    // groups.
    if (facts.notExclusive && storedObject) {
        enable("mnuCMRenameItem", !mainFolder);
        enable("mnuCMDropItem", !mainFolder);
    } else if (dbObject && facts.resourceUser) {
        enable("mnuCMDropItem", !system);
        enable("mnuCMRenameItem", tableType || type == TessaryMan::cmUser || type == TessaryMan::cmUserGroup);
    }
    if (tableType || system || storedFile) {
        enable("mnuCMContent");
        states.contentCaption = loadString(storedFile ? SessionModeText : ShowContentText);
    }
    for (const char* item : {"mnuCMNewTable", "mnuCMNewSequence", "mnuCMNewView", "mnuCMNewIndex", "mnuCMNewSynonym"})
        enable(item, definitions);
    enable("mnuCMAlterItem", definitions && type == TessaryMan::cmTable);
    // A new folder needs a folder node and, in addition, either the database file system or a tag
    // that begins with the local folder's prefix.
    enable("mnuCMNewFolder",
           Keys::isItemAnyDBFSFolder(type) &&
               (facts.useFileSystem || facts.tag.startsWith(Keys::storedObjectFolderTag + Keys::localFolder)));
    enable("mnuCMSendToTable", (storedFile || type == TessaryMan::cmTable) && facts.notExclusive);
    enable("mnuCMSendToView", (tableType || storedFile) && facts.notExclusive);
    enable("mnuCMSendToSQLDialog", dbObject || storedFile);
    enable("mnuCMSendToFormDialog", tableType || system || type == TessaryMan::cmStoredQBE);
    enable("mnuCMSendToVisualQuery", tableType || system || type == TessaryMan::cmStoredVIQ);
    enable("mnuCMShowItem", dbObject || storedFile);
    enable("mnuCMExecuteItem", storedFile);

    // In an exclusive mode the local folder alone decides Drop and Rename.
    if (!facts.notExclusive && Keys::isItemLocal(facts.tag)) {
        // Also takes both commands away from a local main folder, whatever the branches above
        // decided.
        enable("mnuCMDropItem", !mainFolder);
        enable("mnuCMRenameItem", !mainFolder);
    }
    return states;
}

CatalogMenu::CatalogMenu(QWidget* parent) : QMenu(QStringLiteral("Ca&talog Manager"), parent)
{
    setObjectName(QStringLiteral("mnuCM"));
    addItem(this, "mnuCMCut", QStringLiteral("C&ut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    addItem(this, "mnuCMCopy", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    addItem(this, "mnuCMPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    addItem(this, "mnuCMRefresh", QStringLiteral("Refr&esh"), QKeySequence(Qt::Key_F5));
    addSeparator()->setObjectName(QStringLiteral("mnuSeperator"));

    QMenu* newMenu = addMenu(QStringLiteral("&New"));
    newMenu->menuAction()->setObjectName(QStringLiteral("mnuCMNewItem"));
    // The sub-menu actions go into actions_ but not into commands_. The loop in apply therefore
    // passes them by, and New changes only through MenuStates::newItem.
    actions_.insert(QStringLiteral("mnuCMNewItem"), newMenu->menuAction());
    addItem(newMenu, "mnuCMNewTable", QStringLiteral("&Table Definition"));
    addItem(newMenu, "mnuCMNewView", QStringLiteral("&View Definition"));
    addItem(newMenu, "mnuCMNewIndex", QStringLiteral("&Index Definition"));
    addItem(newMenu, "mnuCMNewSynonym", QStringLiteral("&Synonym Definition"));
    addItem(newMenu, "mnuCMNewSequence", QStringLiteral("Se&quence Definition"));
    addItem(newMenu, "mnuCMNewFolder", QStringLiteral("&Folder"));

    QMenu* sendMenu = addMenu(QStringLiteral("&Send Object To"));
    sendMenu->menuAction()->setObjectName(QStringLiteral("mnuCMSendToItem"));
    actions_.insert(QStringLiteral("mnuCMSendToItem"), sendMenu->menuAction());
    addItem(sendMenu, "mnuCMSendToTable", QStringLiteral("&Table Definition"));
    addItem(sendMenu, "mnuCMSendToView", QStringLiteral("&View Definition"));
    addItem(sendMenu, "mnuCMSendToSQLDialog", QStringLiteral("S&QL Dialog"));
    addItem(sendMenu, "mnuCMSendToFormDialog", QStringLiteral("&Form Dialog"));
    addItem(sendMenu, "mnuCMSendToVisualQuery", QStringLiteral("&Visual Query"));

    addItem(this, "mnuCMExecuteItem", QStringLiteral("E&xecute"), QKeySequence(Qt::Key_F8));
    addItem(this, "mnuCMAlterItem", QStringLiteral("&Alter Table"));
    addItem(this, "mnuCMDropItem", QStringLiteral("&Drop Object"));
    addItem(this, "mnuCMDelete", QStringLiteral("Dele&te All Rows"), QKeySequence(Qt::CTRL | Qt::Key_D));
    addItem(this, "mnuCMRenameItem", QStringLiteral("&Rename Object"));
    addItem(this, "mnuCMShowItem", QStringLiteral("Open Ob&ject Definition"));
    addItem(this, "mnuCMContent", QStringLiteral("S&how Table Content"));
    // Disabled actions ignore their shortcuts, so no key can start a command before the first
    // apply. The const view keeps the range loop from detaching the shared Qt list.
    for (QAction* item : std::as_const(commands_))
        item->setEnabled(false);
}

// Registers the action twice: in actions_ for the lookup by name and in commands_ for the pass
// over all commands in apply. The name must be unique, since a second insert would replace the
// first in the hash.
QAction* CatalogMenu::addItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setShortcut(shortcut);
    // The shortcut works while the focus is in a widget that holds the action, or in one of its
    // children, instead of in the whole window.
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    item->setShortcutVisibleInContextMenu(true);
    actions_.insert(QLatin1String(name), item);
    commands_.append(item);
    return item;
}

void CatalogMenu::apply(const MenuStates& states)
{
    // A command missing from the set is switched off, so nothing carries over from the node
    // selected before.
    for (QAction* item : std::as_const(commands_))
        item->setEnabled(states.enabled.contains(item->objectName()));
    if (states.newItem)
        actions_.value(QStringLiteral("mnuCMNewItem"))->setEnabled(true);
    if (!states.contentCaption.isEmpty())
        actions_.value(QStringLiteral("mnuCMContent"))->setText(states.contentCaption);
}

}  // namespace TessaryCV
