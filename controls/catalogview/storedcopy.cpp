// Copying and moving stored objects and folders: Cut and Paste, and drops
// onto folders, within and across the two storage places.
#include "controls/catalogview/catalogview.h"

#include "controls/catalogview/dbfolderstore.h"
#include "controls/catalogview/localfolderstore.h"
#include "controls/catalogview/reporter.h"
#include "controls/catalogview/strings.h"
#include "management/session/globalinfo.h"
#include "platform/treeview/treeview.h"
#include "platform/vaultline/vaultline.h"
#include "util/prompt.h"

#include <QPointer>

namespace TessaryCV {

using PlatformTreeView::Node;
using TessaryMan::CvItemType;
namespace Keys = NodeKeys;

namespace {

const QString notMovedText = QStringLiteral("These entries cannot be stored there and stay where they were:");
const QString notCopiedText = QStringLiteral("These entries cannot be stored there and were not copied:");

void showFailure(const QString& text)
{
    TessaryUtil::messageBox(text, TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical);
}

// The path below which a folder node's children lie: "/" for the stored-objects root.
QString childPathOf(const QString& owner, const QString& name)
{
    return name == QLatin1String("/") ? name : owner + name + QLatin1Char('/');
}

}  // namespace

int CatalogView::storedKindAt(bool local, const QString& path)
{
    if (local)
        return localStore().kindAt(path);
    if (!fileSystemHandle_)
        return 0;
    DbFolderStore store = dbStore();
    const int kind = store.kindAt(path);
    if (kind < 0)
        showDBFSError(store);
    return kind;
}

void CatalogView::mnuCMCut_Click()
{
    guarded(controlSource, "mnuCMCut_Click", [&] {
        const auto fields = selectedFields();
        if (!fields)
            return;
        Node* node = tvwCM_->selectedItem();
        if (Keys::isItemMainFolder(node->tag()) || !Keys::isItemAnyDBFSObject(fields->itemType))
            return;
        checkLastCutImage(node, fields->itemType);
        checkImage(node->key(), fields->itemType, true);
        CheckMenus();
        clipboardKey_ = node->key();
        cutFlag_ = true;
    });
}

void CatalogView::mnuCMPaste_Click()
{
    guarded(controlSource, "mnuCMPaste_Click", [&] {
        const auto fields = selectedFields();
        if (!fields)
            return;
        QString owner, name, property;
        CvItemType clipType = TessaryMan::cmUnknown;
        if (!Keys::splitItemKeyInfo(clipboardKey_, owner, name, property, clipType))
            return;
        Node* target = tvwCM_->selectedItem();
        if (Keys::isItemSOFile(fields->itemType))
            target = target->parentNode();
        Node* source = tvwCM_->find(clipboardKey_);
        if (!target || !source || !source->parentNode())
            return;
        if (source->parentNode() == target) {
            showFailure(loadString(FileOrFolderExistsText));
            return;
        }
        copyMoveLinkFolderOrItem(clipboardKey_, target->key(), cutFlag_ ? 1 : 2);
    });
}

void CatalogView::realeaseCutImage(const QString& key)
{
    guarded(controlSource, "realeaseCutImage", [&] {
        QString owner, name, property;
        CvItemType itemType = TessaryMan::cmUnknown;
        if (!Keys::splitItemKeyInfo(key, owner, name, property, itemType))
            return;
        Node* node = tvwCM_->find(key);
        if (!node)
            return;
        checkLastCutImage(node, itemType);
        checkImage(key, itemType, false);
    });
}

bool CatalogView::copyMoveLinkFolderOrItem(const QString& sourceKey, const QString& targetKey, int mode)
{
    return guarded(controlSource, "copyMoveLinkFolderOrItem", [&] {
        QString s1, s2, sourceProperty, t1, t2, targetProperty;
        CvItemType sourceType = TessaryMan::cmUnknown;
        CvItemType targetType = TessaryMan::cmUnknown;
        if (!Keys::splitItemKeyInfo(sourceKey, s1, s2, sourceProperty, sourceType) ||
            !Keys::splitItemKeyInfo(targetKey, t1, t2, targetProperty, targetType))
            return false;
        Node* source = tvwCM_->find(sourceKey);
        Node* target = tvwCM_->find(targetKey);
        if (!source || !target || targetType != TessaryMan::cmSOFolder)
            return false;
        const bool sourceLocal = Keys::isItemLocal(*source);
        const bool targetLocal = Keys::isItemLocal(*target);
        if (fileSystemHandle_ == 0 && (!sourceLocal || !targetLocal))
            return false;
        if (!Keys::isItemAnyDBFSObject(sourceType) || (mode != 1 && mode != 2))
            return false;
        QPointer<CatalogView> self(this);
        const CopyOutcome outcome =
            copyOrMoveItem(mode == 2, sourceLocal, targetLocal, s1 + s2, s2, childPathOf(t1, t2));
        if (!self)
            return false;
        if (outcome == CopyOutcome::Taken)
            showFailure(loadString(FileOrFolderExistsText));
        if (outcome != CopyOutcome::Done)
            return false;
        if (Node* folder = tvwCM_->find(targetKey))
            tvwCM_->setSelectedItem(folder);
        // A folder holding what could not be moved stays, and shows what it holds now.
        if (mode == 1 && self && storedKindAt(sourceLocal, s1 + s2) == 0) {
            if (tvwCM_->contains(sourceKey))
                tvwCM_->remove(sourceKey);
        } else if (Node* stayed = mode == 1 && self ? tvwCM_->find(sourceKey) : nullptr;
                   stayed && stayed->tag().endsWith(Keys::loadedMark)) {
            readDirectory(stayed);
        }
        if (!self)
            return false;
        mnuCMRefresh_Click();
        return true;
    }, false);
}

CatalogView::CopyOutcome CatalogView::copyOrMoveItem(bool copy, bool sourceLocal, bool targetLocal,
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
            showFailure(QStringLiteral("A folder cannot be copied or moved into itself."));
            return CopyOutcome::Failed;
        }
        const QString destination = targetFolder + name;
        if (const int taken = storedKindAt(targetLocal, destination); taken != 0)
            return taken < 0 ? CopyOutcome::Failed : CopyOutcome::Taken;
        if (sourceLocal != targetLocal) {
            QStringList stayed;
            QPointer<CatalogView> self(this);
            const CopyOutcome outcome = copyAcross(copy, sourceLocal, sourcePath, destination, stayed);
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
                const QString folder = targetFolder.size() > 1 ? targetFolder.chopped(1) : targetFolder;
                return copy ? store.copy(sourcePath, folder) : store.move(sourcePath, folder);
            });
        return done ? CopyOutcome::Done : CopyOutcome::Failed;
    }, CopyOutcome::Failed);
}

CatalogView::CopyOutcome CatalogView::copyAcross(bool copy, bool sourceLocal, const QString& sourcePath,
                                                const QString& destination, QStringList& stayed)
{
    return guarded(controlSource, "copyAcross", [&] {
        const bool targetLocal = !sourceLocal;
        if (const int taken = storedKindAt(targetLocal, destination); taken != 0)
            return taken < 0 ? CopyOutcome::Failed : CopyOutcome::Taken;
        const int kind = storedKindAt(sourceLocal, sourcePath);
        if (kind < 0)
            return CopyOutcome::Failed;
        QPointer<CatalogView> self(this);
        if (kind != 1) {
            QByteArray bytes;
            if (!readWholeFile(sourceLocal, sourcePath, bytes) || !self || !saveBytes(targetLocal, destination, bytes, false))
                return CopyOutcome::Failed;
            return copy || deleteSOFile(sourceLocal, sourcePath) ? CopyOutcome::Done : CopyOutcome::Failed;
        }
        if (!makeDir(targetLocal, destination))
            return CopyOutcome::Failed;
        QStringList entries, refused;
        if (sourceLocal) {
            LocalFolderStore::Listing listing;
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
        for (const QString& entry : refused)
            stayed.append(sourcePath + QLatin1Char('/') + entry);
        for (const QString& entry : entries) {
            const CopyOutcome outcome = copyAcross(copy, sourceLocal, sourcePath + QLatin1Char('/') + entry,
                                                   destination + QLatin1Char('/') + entry, stayed);
            if (outcome != CopyOutcome::Done || !self)
                return outcome;
        }
        if (copy || stayed.size() > stayedBefore)
            return CopyOutcome::Done;
        return removeEmptySODir(sourceLocal, sourcePath) ? CopyOutcome::Done : CopyOutcome::Failed;
    }, CopyOutcome::Failed);
}

bool CatalogView::removeEmptySODir(bool local, const QString& path)
{
    return guarded(controlSource, "removeEmptySODir", [&] {
        return changeStore(local, [&](const LocalFolderStore& disk) { return disk.removeDir(path); },
                           [&](const DbFolderStore& store) { return store.removeDir(path); });
    }, false);
}

// --- drops onto folders ---

void CatalogView::tvwCM_OLEDragDrop(const QMimeData*, int& effect, int, int shift, double x, double y)
{
    guarded(controlSource, "tvwCM_OLEDragDrop", [&] {
        Node* target = tvwCM_->hitTest(QPointF(x, y).toPoint());
        if (!target || !target->tag().startsWith(Keys::storedObjectFolderTag))
            return;
        if (globalInfo_)
            globalInfo_->clearDragObjects();
        if (!clipboardKey_.isEmpty() && clipboardKey_ != target->key())
            handleDragDropInfo(clipboardKey_, target->key(), effect, shift);
    });
}

void CatalogView::handleDragDropInfo(const QString& sourceKey, const QString& targetKey, int effect, int shift)
{
    guarded(controlSource, "handleDragDropInfo", [&] {
        const QString source = sourceKey;
        clipboardKey_.clear();
        if (effect != 0)
            copyMoveLinkFolderOrItem(source, targetKey, shift == PlatformTreeView::vbCtrlMask ? 2 : 1);
    });
}

}  // namespace TessaryCV
