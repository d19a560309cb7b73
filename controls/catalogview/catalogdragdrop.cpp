// The catalog tree as a drag source: the text on the drag and the session's
// drag payloads, which Copy and the table chooser share; Cut and Paste of
// stored objects, and drops onto their folders.
#include "controls/catalogview/catalogview.h"

#include "controls/catalogview/catalogstatements.h"
#include "controls/catalogview/reporter.h"
#include "controls/catalogview/storedobjectbranch.h"
#include "controls/catalogview/strings.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/treeview/treeview.h"
#include "util/prompt.h"

#include <QMimeData>

#include <algorithm>

namespace TessaryCV {

using PlatformTreeView::Node;
using TessaryMan::CvItemType;
using TessaryMan::DBObjectType;
namespace Keys = NodeKeys;

namespace {

// Folds the catalog's item types into the fewer formats a drag payload carries: views, system
// tables, snapshots, synonyms and schemas all travel as DBOTable, and internal and external
// procedures both as DBODBProc. A type with no case here becomes DBOUnknown, so a new database
// item type needs its own case to be recognised by the receiver.
DBObjectType dbObjectType(CvItemType itemType)
{
    switch (itemType) {
    case TessaryMan::cmTable:
    case TessaryMan::cmView:
    case TessaryMan::cmSystem:
    case TessaryMan::cmSnapshot:
    case TessaryMan::cmSynonym:
    case TessaryMan::cmSchema:
        return TessaryMan::DBOTable;
    case TessaryMan::cmUser:
        return TessaryMan::DBOUser;
    case TessaryMan::cmUserGroup:
        return TessaryMan::DBOUserGroup;
    case TessaryMan::cmIndex:
        return TessaryMan::DBOIndex;
    case TessaryMan::cmSequence:
        return TessaryMan::DBOSequence;
    case TessaryMan::cmDBProcInt:
    case TessaryMan::cmDBProcExt:
        return TessaryMan::DBODBProc;
    case TessaryMan::cmTrigger:
        return TessaryMan::DBOTrigger;
    default:
        return TessaryMan::DBOUnknown;
    }
}

// Stored objects, folders and links become the key that a Paste or a drop acts on.
bool isClipboardKind(CvItemType itemType)
{
    return Keys::isItemAnyDBFSObject(itemType) || itemType == TessaryMan::cmLinkVIQ ||
           itemType == TessaryMan::cmLinkQBE || itemType == TessaryMan::cmLinkDraft;
}

}  // namespace

// Checks the three name parts before a payload is built from them, and tells the user when one is
// refused, so callers only have to stop on false. An empty part passes.
bool CatalogView::namesFitDragText(const QString& owner, const QString& name, const QString& property)
{
    // Only codes 1 to 6 are refused. A name containing code 3 fails, while one containing a tab,
    // code 9, passes.
    const auto separatorFree = [](const QString& text) {
        return std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 1 && c.unicode() <= 6; });
    };
    if (separatorFree(owner) && separatorFree(name) && separatorFree(property))
        return true;
    TessaryUtil::messageBox(QStringLiteral("The name of this object holds a control character. It cannot be handed on."),
                            TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation);
    return false;
}

void CatalogView::tvwCM_OLEStartDrag(QMimeData& data, Qt::DropActions& allowedEffects)
{
    guarded(controlSource, "tvwCM_OLEStartDrag", [&] {
        data.clear();
        // The empty text is set before the selection is looked at, so the drag has a text entry
        // even when no node is selected.
        data.setText(QString());
        // Besides returning the text, makeDragDropItem refills the session's payloads and sets
        // clipboardKey_, which the drag-over and drop handlers read later.
        if (Node* node = tvwCM_->selectedItem())
            data.setText(makeDragDropItem(node->key()));
        allowedEffects = Qt::CopyAction | Qt::MoveAction;
    });
}

void CatalogView::tvwCM_OLEDragOver(const QMimeData*, int& effect, int, int shift, double x, double y)
{
    guarded(controlSource, "tvwCM_OLEDragOver", [&] {
        // Zero refuses the drop. It is set first so that both early returns below leave the drop
        // refused, and handleDragDropInfo likewise transfers nothing on a zero effect.
        effect = 0;
        Node* node = tvwCM_->hitTest(QPointF(x, y).toPoint());
        if (!node)
            return;
        // This comes before the folder test, so hovering over a node of any kind brings it into
        // view and the user can reach folders that were out of sight.
        node->ensureVisible();
        QString owner, name, property;
        CvItemType itemType = TessaryMan::cmUnknown;
        // A stored object or folder goes into a folder: copied with Ctrl alone, moved otherwise.
        if (!node->tag().startsWith(Keys::storedObjectFolderTag) ||
            !Keys::splitItemKeyInfo(clipboardKey_, owner, name, property, itemType) || Keys::isItemSOLink(itemType))
            return;
        effect = shift == PlatformTreeView::vbCtrlMask ? Qt::CopyAction : Qt::MoveAction;
    });
}

void CatalogView::tvwCM_OLECompleteDrag(int)
{
    dragging_ = false;
}

// Prepares everything a drag or copy of the node needs: the returned text, the payloads in
// globalInfo_ and, for stored objects and links, clipboardKey_. Without globalInfo_ it returns
// empty text and leaves clipboardKey_ as it was.
QString CatalogView::makeDragDropItem(const QString& key)
{
    return guarded(controlSource, "makeDragDropItem", [&] {
        if (!globalInfo_)
            return QString();
        // The previous payloads and key are dropped together, before the new key is examined.
        // Dragging a table therefore leaves clipboardKey_ empty, and a drop of it onto a folder
        // finds no source to move.
        globalInfo_->clearDragObjects();
        clipboardKey_.clear();
        QString owner, name, property;
        CvItemType itemType = TessaryMan::cmUnknown;
        Keys::splitItemKeyInfo(key, owner, name, property, itemType);
        if (isClipboardKind(itemType))
            clipboardKey_ = key;
        QString description;
        QString text;
        Node* node = tvwCM_->find(key);
        // The node itself is needed as well as its key, because whether the file is local is read
        // from the node. If loading yields nothing, the text stays empty and no file content is
        // added.
        if (Keys::isItemSOFile(itemType) && node) {
            // Owner and name are joined with nothing between them, so any separator must already
            // be in one of the parts: "x/" and "y" give "x/y".
            if (auto content = stored_->loadStoredObject(Keys::isItemLocal(*node), owner + name)) {
                text = content->sqlData();
                globalInfo_->addStoredFileContent(content);
            }
        }
        // For a stored file this returns DBOUnknown without touching text, so the SQL loaded above
        // survives. The table object is added in either case, with an empty description when the
        // key is not a database object.
        const DBObjectType format = makeDBObjectDragDropItem(key, description, text);
        globalInfo_->addTableObject(0, description, format);
        return text;
    }, QString());
}

// Fills description and text only for database objects. For other keys both keep what the caller
// put in them, which makeDragDropItem relies on.
DBObjectType CatalogView::makeDBObjectDragDropItem(const QString& key, QString& description, QString& text)
{
    return guarded(controlSource, "makeDBObjectDragDropItem", [&] {
        QString owner, name, property;
        CvItemType itemType = TessaryMan::cmUnknown;
        Keys::splitItemKeyInfo(key, owner, name, property, itemType);
        if (!Keys::isItemDBObject(itemType))
            return TessaryMan::DBOUnknown;
        // The text pastes as SQL: embedded quotes are doubled.
        text = CatalogStatements::qualifiedName(owner, name);
        // Indexes and triggers need the property part of the key in their description. The other
        // types are described by owner and name alone.
        description = itemType == TessaryMan::cmIndex || itemType == TessaryMan::cmTrigger
                          ? buildDBODescEx(owner, name, property, itemType)
                          : buildDBODesc(owner, name, itemType);
        return dbObjectType(itemType);
    }, TessaryMan::DBOUnknown);
}

// Builds a payload for the selected node without changing clipboardKey_ or the session's payload
// list. A stored file yields its loaded content, a database object a TableObject, and anything
// else null.
std::shared_ptr<TessaryMan::DragPayload> CatalogView::getSelectedCatalogObject()
{
    return guarded(controlSource, "getSelectedCatalogObject", [&]() -> std::shared_ptr<TessaryMan::DragPayload> {
        Node* node = tvwCM_->selectedItem();
        QString owner, name, property;
        CvItemType itemType = TessaryMan::cmUnknown;
        if (!node || !Keys::splitItemKeyInfo(node->key(), owner, name, property, itemType))
            return nullptr;
        if (Keys::isItemSOFile(itemType))
            return stored_->loadStoredObject(Keys::isItemLocal(*node), owner + name);
        if (!Keys::isItemDBObject(itemType) || !namesFitDragText(owner, name, property))
            return nullptr;
        QString description, text;
        auto tableObject = std::make_shared<TessaryMan::TableObject>();
        // This call also fills description, so it must run before setObjectName. The text it
        // produces is not used here.
        tableObject->setFormat(makeDBObjectDragDropItem(node->key(), description, text));
        tableObject->setObjectName(description);
        return tableObject;
    }, nullptr);
}

// --- Cut and Paste of stored objects ---

void CatalogView::mnuCMCut_Click()
{
    guarded(controlSource, "mnuCMCut_Click", [&] {
        const auto fields = selectedFields();
        if (!fields)
            return;
        Node* node = tvwCM_->selectedItem();
        // Main folders stay where they are, and only stored objects and folders can be cut.
        if (Keys::isItemMainFolder(node->tag()) || !Keys::isItemAnyDBFSObject(fields->itemType))
            return;
        checkLastCutImage(node, fields->itemType);
        checkImage(node->key(), fields->itemType, true);
        CheckMenus();
        // These two members are what mnuCMPaste_Click works from: the key names the source, and
        // the flag makes the paste a move.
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
        // With a file selected, the paste goes into the folder that holds it.
        if (Keys::isItemSOFile(fields->itemType))
            target = target->parentNode();
        Node* source = tvwCM_->find(clipboardKey_);
        if (!target || !source || !source->parentNode())
            return;
        // Pasting into the folder the source already sits in is refused with a message, for a cut
        // as well as for a copy.
        if (source->parentNode() == target) {
            TessaryUtil::messageBox(loadString(FileOrFolderExistsText), TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical);
            return;
        }
        // Mode 1 moves and mode 2 copies, the same codes handleDragDropInfo passes.
        stored_->copyMoveLinkFolderOrItem(clipboardKey_, target->key(), cutFlag_ ? 1 : 2);
    });
}

// Reverses the marking mnuCMCut_Click gives a node, by passing false to checkImage. A key that
// cannot be split, or whose node is no longer in the tree, is ignored. Neither clipboardKey_ nor
// cutFlag_ is assigned here.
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

// --- drops onto folders ---

void CatalogView::tvwCM_OLEDragDrop(const QMimeData*, int& effect, int, int shift, double x, double y)
{
    guarded(controlSource, "tvwCM_OLEDragDrop", [&] {
        Node* target = tvwCM_->hitTest(QPointF(x, y).toPoint());
        // A drop anywhere but on a stored object folder returns before anything is cleared, so the
        // payloads and clipboardKey_ remain.
        if (!target || !target->tag().startsWith(Keys::storedObjectFolderTag))
            return;
        if (globalInfo_)
            globalInfo_->clearDragObjects();
        // An empty key means the drag did not start from a stored object or link. The second test
        // keeps a folder from being dropped onto itself.
        if (!clipboardKey_.isEmpty() && clipboardKey_ != target->key())
            handleDragDropInfo(clipboardKey_, target->key(), effect, shift);
    });
}

void CatalogView::handleDragDropInfo(const QString& sourceKey, const QString& targetKey, int effect, int shift)
{
    guarded(controlSource, "handleDragDropInfo", [&] {
        // The caller passes clipboardKey_ itself by reference, so clearing it below would also
        // empty sourceKey. The copy keeps the source key alive for the transfer.
        const QString source = sourceKey;
        // The key is cleared even when the effect is zero, so a refused drop also uses it up.
        clipboardKey_.clear();
        // The effect only decides whether anything happens; the mode comes from the keys held.
        // Ctrl alone gives 2, a copy, while no key or Ctrl with Shift gives 1, a move, matching
        // the choice in tvwCM_OLEDragOver.
        if (effect != 0)
            stored_->copyMoveLinkFolderOrItem(source, targetKey, shift == PlatformTreeView::vbCtrlMask ? 2 : 1);
    });
}

}  // namespace TessaryCV
