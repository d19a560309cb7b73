// Commands on stored-object folders: New Folder, renaming and dropping
// objects and folders in either storage place.
#include "controls/catalogview/storedobjectbranch.h"

#include "controls/catalogview/catalogview.h"

#include "controls/catalogview/dbfolderstore.h"
#include "controls/catalogview/localfolderstore.h"
#include "controls/catalogview/reporter.h"
#include "controls/catalogview/storednames.h"
#include "controls/catalogview/strings.h"
#include "platform/treeview/treeview.h"
#include "util/prompt.h"

#include <QPointer>

namespace TessaryCV {

using PlatformTreeView::Node;
using TessaryMan::CvItemType;
namespace Keys = NodeKeys;

namespace {

// The path of a folder node for its children: "/" for the stored-objects root.
QString folderPathOf(const QString& owner, const QString& name)
{
    // With owner "/a/" and name "b" the result is "/a/b/". The root is already named "/" and would
    // otherwise gain a second slash.
    return name == QLatin1String("/") ? name : owner + name + QLatin1Char('/');
}

}  // namespace

// The folder is expanded first because getValidNewName looks for taken names among the tree's
// nodes, and a folder not yet listed holds just the filler child from addTreeItem. AddFolder then
// leaves the new node selected, which is what the label edit at the end works on.
void StoredObjectBranch::newFolder()
{
    guarded(controlSource, "mnuCMNewFolder_Click", [&] {
        Node* folder = tree().selectedItem();
        if (!folder || view_.isBusy())
            return;
        QPointer<CatalogView> self(&view_);
        const QString key = folder->key();
        if (!folder->isExpanded())
            folder->setExpanded(true);
        // Expanding can replace nodes or end the view, so the old pointer is dropped and the
        // folder is looked up again by its key.
        folder = self ? tree().find(key) : nullptr;
        QString owner, name, property;
        CvItemType itemType = TessaryMan::cmUnknown;
        if (!folder || !Keys::splitItemKeyInfo(key, owner, name, property, itemType))
            return;
        QString folderName = loadString(NewFolderText);
        if (AddFolder(folder, folderName, itemType) && self)
            tree().startLabelEdit();
    });
}

// The folder is made in the store first and gets a node only if that worked, so a refused folder
// leaves no node behind. The name passed in is a wish: it is overwritten with the free name that
// was really used.
bool StoredObjectBranch::AddFolder(Node* parent, QString& name, CvItemType itemType)
{
    return guarded(controlSource, "AddFolder", [&] {
        QString owner, parentName, property;
        CvItemType parentType = TessaryMan::cmUnknown;
        if (!Keys::splitItemKeyInfo(parent->key(), owner, parentName, property, parentType))
            return false;
        // Read again at the next expansion.
        parent->setTag(Keys::withoutLoadedMark(parent->tag()));
        // This has to come before the path is used, since the same final name goes into the
        // directory, the key, the label and the tag.
        name = getValidNewName(parent, name, itemType);
        const QString path = folderPathOf(owner, parentName);
        const bool local = Keys::isItemLocal(*parent);
        if (!makeDir(local, path + name))
            return false;
        const QString localWord = local ? Keys::localFolder : QString();
        // The key is built from the same path, property word and type that getValidNewName tests
        // with. If the two drifted apart, taken names would look free.
        const QString key = Keys::itemKey(path, name, Keys::storedObjectFolderTag + localWord, itemType);
        Node* node = tree().add(parent, PlatformTreeView::tvwChild, key, name, QStringLiteral("FolderClosed"));
        node->setSorted(true);
        node->setTag(Keys::storedObjectFolderTag + localWord + path + name);
        node->ensureVisible();
        tree().setSelectedItem(node);
        return true;
    }, false);
}

// Returns the wanted name if no node has its key, otherwise the first free numbered one. If
// "Reports" and "Reports (2)" are both there, the loop tries i = 2, finds it taken, and stops at
// "Reports (3)". A parent key that cannot be split gives the wanted name back untested.
QString StoredObjectBranch::getValidNewName(Node* parent, const QString& wanted, CvItemType itemType)
{
    return guarded(controlSource, "getValidNewName", [&] {
        QString owner, name, property;
        CvItemType parentType = TessaryMan::cmUnknown;
        if (!Keys::splitItemKeyInfo(parent->key(), owner, name, property, parentType))
            return wanted;
        const QString word = Keys::storedObjectFolderTag + (Keys::isItemLocal(*parent) ? Keys::localFolder : QString());
        const QString path = folderPathOf(owner, name);
        const auto taken = [&](const QString& candidate) {
            // The item type is part of the key, so this compares with entries of the same type
            // only, and only with those the tree holds now.
            return tree().contains(Keys::itemKey(path, candidate, word, itemType));
        };
        if (!taken(wanted))
            return wanted;
        QString candidate;
        for (int i = 2; i <= 65536; ++i) {
            candidate = wanted + QStringLiteral(" (") + QString::number(i) + QLatin1Char(')');
            if (!taken(candidate))
                break;
        }
        return candidate;
    }, wanted);
}

// A failure has already been shown by changeStore when this returns false, so callers just stop.
bool StoredObjectBranch::makeDir(bool local, const QString& path)
{
    return guarded(moduleSource, "makeDir", [&] {
        return changeStore(local, [&](const LocalFolderStore& disk) { return disk.makeDir(path); },
                           [&](const DbFolderStore& store) { return store.makeDir(path); });
    }, false);
}

// Filters a committed label before RenameSOItem touches the store. True means the label may stay
// as typed, false that the old text comes back.
bool StoredObjectBranch::renameStoredLabel(Node* node, const QString& newName, CvItemType itemType)
{
    QString owner, name, property;
    CvItemType type = TessaryMan::cmUnknown;
    if (!Keys::splitItemKeyInfo(node->key(), owner, name, property, type))
        return false;
    // A label committed unchanged renames nothing: the disk would find the name taken by the object itself.
    if (newName == name)
        return true;
    // Refused silently: the label goes back to its old text.
    if (!storedNameProblem(newName).isEmpty())
        return false;
    // At the top level this name belongs to the node of the disk folders. A database entry called
    // so would be skipped by readDirectory and drop out of the tree.
    if (owner == QLatin1String("/") && newName == Keys::localFolder)
        return false;
    return RenameSOItem(node, newName, itemType);
}

// Renames in the store first, then brings key, tag, text and children of the node into line. With
// owner "/a/", name "b" and new name "c", the store is asked to turn "/a/b" into "/a/c". If it
// refuses, the tree is left as it was.
bool StoredObjectBranch::RenameSOItem(Node* node, const QString& newName, CvItemType itemType)
{
    return guarded(controlSource, "RenameSOItem", [&] {
        QString owner, name, property;
        CvItemType type = TessaryMan::cmUnknown;
        if (!Keys::splitItemKeyInfo(node->key(), owner, name, property, type))
            return false;
        const bool local = Keys::isItemLocal(*node);
        QPointer<CatalogView> self(&view_);
        const QString key = node->key();
        const QString oldPath = owner + name;
        const QString newPath = owner + newName;
        if (!changeStore(local, [&](const LocalFolderStore& disk) { return disk.rename(oldPath, newPath); },
                         [&](const DbFolderStore& store) { return store.rename(oldPath, newPath); }))
            return false;
        // The node is fetched again by its old key, which is still valid here because the key
        // changes only below.
        Node* renamed = self ? tree().find(key) : nullptr;
        if (!renamed)
            return false;
        renamed->setKey(Keys::changeKey(key, owner, newName, property, itemType, false));
        // The new tag is put together from scratch and so carries no loaded mark: a renamed folder
        // counts as not yet read.
        const QString localWord = local ? Keys::localFolder : QString();
        if (Keys::isItemSOFile(itemType))
            renamed->setTag(Keys::storedObjectItemTag + localWord + owner + newName);
        else if (itemType == TessaryMan::cmSOFolder)
            renamed->setTag(Keys::storedObjectFolderTag + localWord + owner + newName);
        else
            return false;
        renamed->setNodeText(newName);
        // Must come last: it takes the folder's new path from the key, and whether the folder is
        // local from the node, both of which were just set.
        return changeKeyForAllChilds(renamed);
    }, false);
}

// Gives the direct children the path of their renamed folder. After "/a/b" became "/a/c", the
// child "x" moves from owner "/a/b/" to "/a/c/" and keeps its own name, property and type. Deeper
// levels are not visited; a child folder's tag is rewritten without the loaded mark, so its
// content counts as unread.
bool StoredObjectBranch::changeKeyForAllChilds(Node* folder)
{
    return guarded(controlSource, "changeKeyForAllChilds", [&] {
        QString owner, name, property;
        CvItemType type = TessaryMan::cmUnknown;
        if (!Keys::splitItemKeyInfo(folder->key(), owner, name, property, type))
            return false;
        const QString path = owner + name + QLatin1Char('/');
        const QString localWord = Keys::isItemLocal(*folder) ? Keys::localFolder : QString();
        for (Node* child = folder->child(); child; child = child->next()) {
            QString childOwner, childName, childProperty;
            CvItemType childType = TessaryMan::cmUnknown;
            // Stops at the first child whose key cannot be split; the children before it already
            // have their new keys.
            if (!Keys::splitItemKeyInfo(child->key(), childOwner, childName, childProperty, childType))
                return false;
            QString tag;
            // An unreadable file (type unknown) moves with its folder like an object.
            if (Keys::isItemSOFile(childType) || childType == TessaryMan::cmUnknown)
                tag = Keys::storedObjectItemTag;
            else if (childType == TessaryMan::cmSOFolder)
                tag = Keys::storedObjectFolderTag;
            else
                return false;
            child->setKey(Keys::changeKey(child->key(), path, childName, childProperty, childType, false));
            child->setTag(tag + localWord + path + childName);
        }
        return true;
    }, false);
}

// Drops an entry and refreshes the view if that worked. The type decides the route: a folder goes
// straight to removeSODir, while anything else passes through deleteExistingItem, which first asks
// the store what really lies at the path.
void StoredObjectBranch::dropStoredItem(const QString& fullPath, bool local, CvItemType itemType)
{
    guarded(controlSource, "dropStoredItem", [&] {
        Node* node = tree().selectedItem();
        // The selection leaves the node before it is dropped, so the refresh below does not start
        // from an entry that no longer exists. It stays on the parent even if the drop fails.
        if (node && node->parentNode())
            tree().setSelectedItem(node->parentNode());
        QPointer<CatalogView> self(&view_);
        const bool dropped =
            itemType == TessaryMan::cmSOFolder ? removeSODir(fullPath, local) : deleteExistingItem(fullPath, local);
        if (dropped && self)
            view_.mnuCMRefresh_Click();
    });
}

// Goes by what the store holds now and not by what the tree shows: kind 1 is removed as a folder,
// any higher kind as an object. Zero (nothing there) and negative (the question failed) both
// return false.
bool StoredObjectBranch::deleteExistingItem(const QString& path, bool local)
{
    return guarded(controlSource, "deleteExistingItem", [&] {
        if (!local && fileSystemHandle() == 0)
            return false;
        const int kind = storedKindAt(local, path);
        if (kind <= 0)
            return false;
        return kind == 1 ? removeSODir(path, local) : deleteSOFile(local, path);
    }, false);
}

bool StoredObjectBranch::removeSODir(const QString& path, bool local)
{
    return guarded(controlSource, "removeSODir", [&] {
        return changeStore(local, [&](const LocalFolderStore& disk) { return disk.removeAll(path); },
                           [&](const DbFolderStore& store) { return store.removeAll(path); });
    }, false);
}

}  // namespace TessaryCV
