// Copying and moving stored objects and folders: Cut and Paste, and drops
// onto folders, within and across the two storage places.
#include "controls/catalogview/storedobjectbranch.h"

#include "controls/catalogview/catalogview.h"

#include "controls/catalogview/dbfolderstore.h"
#include "controls/catalogview/localfolderstore.h"
#include "controls/catalogview/reporter.h"
#include "controls/catalogview/strings.h"
#include "platform/treeview/treeview.h"
#include "util/prompt.h"

#include <QPointer>

namespace TessaryCV {

using PlatformTreeView::Node;
using TessaryMan::CvItemType;
namespace Keys = NodeKeys;

namespace {

// Heading above the list of paths that copyAcross left behind; the one below serves copies.
const QString notMovedText = QStringLiteral("These entries cannot be stored there and stay where they were:");
const QString notCopiedText = QStringLiteral("These entries cannot be stored there and were not copied:");

void showFailure(const QString& text)
{
    TessaryUtil::messageBox(text, TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical);
}

// The path below which a folder node's children lie: "/" for the stored-objects root.
QString childPathOf(const QString& owner, const QString& name)
{
    // The trailing slash is part of the contract: copyOrMoveItem appends the entry's name directly
    // and also compares path beginnings with it.
    return name == QLatin1String("/") ? name : owner + name + QLatin1Char('/');
}

}  // namespace

// Tells what lies at a path: 1 is a folder, a higher number an object, 0 nothing, and a negative
// number means the question itself failed. A database without an open session also answers 0. A
// database failure has been shown here already, so callers need not repeat it.
int StoredObjectBranch::storedKindAt(bool local, const QString& path)
{
    if (local)
        return localStore().kindAt(path);
    if (!fileSystemHandle())
        return 0;
    DbFolderStore store = dbStore();
    const int kind = store.kindAt(path);
    if (kind < 0)
        showDBFSError(store);
    return kind;
}

// Carries out a paste or drop between two nodes given by key; mode 1 moves and mode 2 copies,
// others are refused. It checks both nodes, leaves the work to copyOrMoveItem, and then brings the
// tree into line with what the stores hold.
bool StoredObjectBranch::copyMoveLinkFolderOrItem(const QString& sourceKey, const QString& targetKey, int mode)
{
    return guarded(controlSource, "copyMoveLinkFolderOrItem", [&] {
        QString s1, s2, sourceProperty, t1, t2, targetProperty;
        CvItemType sourceType = TessaryMan::cmUnknown;
        CvItemType targetType = TessaryMan::cmUnknown;
        if (!Keys::splitItemKeyInfo(sourceKey, s1, s2, sourceProperty, sourceType) ||
            !Keys::splitItemKeyInfo(targetKey, t1, t2, targetProperty, targetType))
            return false;
        Node* source = tree().find(sourceKey);
        Node* target = tree().find(targetKey);
        if (!source || !target || targetType != TessaryMan::cmSOFolder)
            return false;
        const bool sourceLocal = Keys::isItemLocal(*source);
        const bool targetLocal = Keys::isItemLocal(*target);
        // One side in the database is enough to need its session. Asking for the handle also
        // finishes a session that was adopted but not yet taken.
        if ((!sourceLocal || !targetLocal) && fileSystemHandle() == 0)
            return false;
        if (!Keys::isItemAnyDBFSObject(sourceType) || (mode != 1 && mode != 2))
            return false;
        QPointer<CatalogView> self(&view_);
        const CopyOutcome outcome =
            copyOrMoveItem(mode == 2, sourceLocal, targetLocal, s1 + s2, s2, childPathOf(t1, t2));
        // Messages may have been shown during the copy and the view may have ended meanwhile; from
        // here on the tree is used again.
        if (!self)
            return false;
        if (outcome == CopyOutcome::Taken)
            showFailure(loadString(FileOrFolderExistsText));
        if (outcome != CopyOutcome::Done)
            return false;
        if (Node* folder = tree().find(targetKey))
            tree().setSelectedItem(folder);
        // A folder holding what could not be moved stays, and shows what it holds now.
        if (mode == 1 && self && storedKindAt(sourceLocal, s1 + s2) == 0) {
            // The store was asked because a move also counts as done when some entries had to
            // stay. Only a source that is really gone loses its node.
            if (tree().contains(sourceKey))
                tree().remove(sourceKey);
        } else if (Node* stayed = mode == 1 && self ? tree().find(sourceKey) : nullptr;
                   stayed && stayed->tag().endsWith(Keys::loadedMark)) {
            // Only a folder already listed is read again. One without the loaded mark shows no
            // content that could be out of date.
            readDirectory(stayed);
        }
        if (!self)
            return false;
        view_.mnuCMRefresh_Click();
        return true;
    }, false);
}

// Checks everything that can be checked before anything is written: the source exists, a folder
// does not enter itself, and the destination is free. Then it either hands over to copyAcross,
// when the two places differ, or lets the one store do the work itself.
StoredObjectBranch::CopyOutcome StoredObjectBranch::copyOrMoveItem(bool copy, bool sourceLocal, bool targetLocal,
                                                    const QString& sourcePath, const QString& name,
                                                    const QString& targetFolder)
{
    return guarded(controlSource, "copyOrMoveItem", [&] {
        const int kind = storedKindAt(sourceLocal, sourcePath);
        if (kind < 0)
            return CopyOutcome::Failed;
        if (kind == 0) {
            showFailure(LocalFolderStore::describe(LocalFolderStore::FileNotFound) + QStringLiteral(": ") + sourcePath);
            return CopyOutcome::Failed;
        }
        // A folder never goes into itself or below itself.
        if (kind == 1 && sourceLocal == targetLocal && targetFolder.startsWith(sourcePath + QLatin1Char('/'))) {
            // The slash in the comparison keeps similar names apart: with source "/a/b", the
            // targets "/a/b/" and "/a/b/c/" are refused, while "/a/bc/" is allowed.
            showFailure(QStringLiteral("A folder cannot be copied or moved into itself."));
            return CopyOutcome::Failed;
        }
        const QString destination = targetFolder + name;
        // Nothing is ever overwritten here. Pasting "/a/x" back into "/a/" gives the destination
        // "/a/x", which is the source itself, and so ends as Taken as well.
        if (const int taken = storedKindAt(targetLocal, destination); taken != 0)
            return taken < 0 ? CopyOutcome::Failed : CopyOutcome::Taken;
        if (sourceLocal != targetLocal) {
            QStringList stayed;
            QPointer<CatalogView> self(&view_);
            const CopyOutcome outcome = copyAcross(copy, sourceLocal, sourcePath, destination, stayed);
            // Done can still mean that some entries were left behind, so they are listed in one
            // message at the end instead of one message for each.
            if (outcome == CopyOutcome::Done && self && !stayed.isEmpty())
                showFailure((copy ? notCopiedText : notMovedText) + QStringLiteral("\r\n") + stayed.join(QStringLiteral("\r\n")));
            return outcome;
        }
        const bool done = changeStore(
            sourceLocal,
            [&](const LocalFolderStore& disk) {
                return copy ? disk.copy(sourcePath, destination) : disk.rename(sourcePath, destination);
            },
            [&](const DbFolderStore& store) {
                // Unlike the disk, which gets the full destination, the database store gets the
                // folder alone, without its closing slash: "/t/" becomes "/t", but "/" stays. The
                // name is not passed on, so it has to be the last part of the source path.
                const QString folder = targetFolder.size() > 1 ? targetFolder.chopped(1) : targetFolder;
                return copy ? store.copy(sourcePath, folder) : store.move(sourcePath, folder);
            });
        return done ? CopyOutcome::Done : CopyOutcome::Failed;
    }, CopyOutcome::Failed);
}

// Copies or moves one entry to the other storage place and calls itself for each entry of a
// folder. Paths that cannot be stored there are collected in stayed, which the whole recursion
// shares, and do not make the outcome a failure.
StoredObjectBranch::CopyOutcome StoredObjectBranch::copyAcross(bool copy, bool sourceLocal, const QString& sourcePath,
                                                const QString& destination, QStringList& stayed)
{
    return guarded(controlSource, "copyAcross", [&] {
        const bool targetLocal = !sourceLocal;
        // Tested again at every level, so an entry already present below the destination stops the
        // run instead of being replaced.
        if (const int taken = storedKindAt(targetLocal, destination); taken != 0)
            return taken < 0 ? CopyOutcome::Failed : CopyOutcome::Taken;
        const int kind = storedKindAt(sourceLocal, sourcePath);
        if (kind < 0)
            return CopyOutcome::Failed;
        QPointer<CatalogView> self(&view_);
        if (kind != 1) {
            QByteArray bytes;
            // The object is read whole and saved at its destination before the source is touched.
            // If the delete that follows fails, the move reports Failed and both copies exist.
            if (!readWholeFile(sourceLocal, sourcePath, bytes) || !self || !saveBytes(targetLocal, destination, bytes, false))
                return CopyOutcome::Failed;
            return copy || deleteSOFile(sourceLocal, sourcePath) ? CopyOutcome::Done : CopyOutcome::Failed;
        }
        if (!makeDir(targetLocal, destination))
            return CopyOutcome::Failed;
        QStringList entries, refused;
        if (sourceLocal) {
            LocalFolderStore::Listing listing;
            // The database callback can be empty because changeStore calls just the one for the
            // place it is given.
            if (!changeStore(true, [&](const LocalFolderStore& disk) { return disk.list(sourcePath, listing); }, {}))
                return CopyOutcome::Failed;
            entries = listing.folders + listing.files;
            refused = listing.others;
        } else if (DbFolderStore store = dbStore(); !store.list(sourcePath, entries, &refused)) {
            showDBFSError(store);
            return CopyOutcome::Failed;
        }
        // Names the other place cannot take stay where they are; each moved entry leaves its source
        // only once it arrived, so a failure part way loses nothing.
        const qsizetype stayedBefore = stayed.size();
        // Refused entries are noted with their full source path, as that is what the user gets to
        // read in the message.
        for (const QString& entry : refused)
            stayed.append(sourcePath + QLatin1Char('/') + entry);
        for (const QString& entry : entries) {
            const CopyOutcome outcome = copyAcross(copy, sourceLocal, sourcePath + QLatin1Char('/') + entry,
                                                   destination + QLatin1Char('/') + entry, stayed);
            if (outcome != CopyOutcome::Done || !self)
                return outcome;
        }
        // Comparing sizes shows whether this very folder left something behind. If stayed held 2
        // paths on entry and holds 3 now, the source folder must remain for the third; if it still
        // holds 2, they belong to other folders and this one can go.
        if (copy || stayed.size() > stayedBefore)
            return CopyOutcome::Done;
        return removeEmptySODir(sourceLocal, sourcePath) ? CopyOutcome::Done : CopyOutcome::Failed;
    }, CopyOutcome::Failed);
}

// Used by copyAcross as the last step of moving a folder, after all its listed entries have left.
// It calls removeDir and not removeAll, since nothing should be left to take along.
bool StoredObjectBranch::removeEmptySODir(bool local, const QString& path)
{
    return guarded(controlSource, "removeEmptySODir", [&] {
        return changeStore(local, [&](const LocalFolderStore& disk) { return disk.removeDir(path); },
                           [&](const DbFolderStore& store) { return store.removeDir(path); });
    }, false);
}

}  // namespace TessaryCV
