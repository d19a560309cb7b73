// The catalog view's loaders: owners, owned users and the items of an owner,
// read in batches behind a Continue node, and the tree events that start them.
#include "controls/catalogview/catalogview.h"

#include "controls/catalogview/reporter.h"
#include "controls/catalogview/storedobjectbranch.h"
#include "controls/catalogview/strings.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/tabletypes.h"
#include "management/session/userprofile.h"
#include "platform/treeview/treeview.h"
#include "util/functions.h"
#include "util/hourglass.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace TessaryCV {

using PlatformTreeView::Node;
using TessaryMan::CvItemType;
using TessaryUtil::Functions;
namespace Keys = NodeKeys;

// --- loaders ---

CatalogQueries CatalogView::queries() const
{
    // Built afresh on each call, so a changed filter, owner word or connection takes effect with
    // the next statement. Without global info or a connection, the matching fields keep the
    // defaults of CatalogQueries.
    CatalogQueries queries;
    queries.ownerWord = ownerWord_;
    queries.filter = filter_;
    if (globalInfo_)
        queries.tableTypeWhere = globalInfo_->userProfile()->selectTableTypes()->tableTypeWhereString();
    if (connection_) {
        queries.majorKernel = connection_->majorKernelVersion();
        queries.minorKernel = connection_->minorKernelVersion();
    }
    return queries;
}

QString CatalogView::generateSQLStatement(CmItemsToLoad itemToLoad, const QString& owner) const
{
    return queries().generateSQLStatement(itemToLoad, owner);
}

void CatalogView::setHourglass(int state)
{
    if (globalInfo_)
        globalInfo_->hourglass()->setState(TessaryUtil::hourGlassState(state));
}

void CatalogView::initExit()
{
    guarded(controlSource, "initExit", [&] {
        loading_ = false;
        setHourglass(TessaryUtil::kxArrowHourglassOff);
    });
}

// Drops the slot's result but keeps its entry in slots_, because Continue nodes carry slot numbers
// that are positions in that vector, and erasing an entry would shift the ones behind it. An index
// past the end is ignored.
void CatalogView::releaseSlot(std::size_t index)
{
    if (index < slots_.size())
        slots_[index].result.reset();
}

// Walks the whole subtree and lets go of the result behind each Continue node, so that a branch
// about to be removed leaves no result waiting that no node can resume.
void CatalogView::releaseContinueSlots(Node* node)
{
    for (Node* child = node->child(); child; child = child->next()) {
        int slotNumber = 0;
        CmItemsToLoad kind = itemNone;
        if (Keys::readContinueNode(*child, slotNumber, kind)) {
            // Slot numbers count from 1 and indexes from 0: number 3 is slots_[2]. A number of 0
            // would wrap to a huge index, which releaseSlot ignores.
            releaseSlot(std::size_t(slotNumber - 1));
            if (child->key() == pendingContinueKey_)
                pendingContinueKey_.clear();
        } else {
            releaseContinueSlots(child);
        }
    }
}

void CatalogView::removeChildren(Node* node)
{
    // Must come before the removal, since the slot numbers are read from the nodes themselves.
    releaseContinueSlots(node);
    while (Node* child = node->child())
        tvwCM_->remove(child->key());
}

// Frame shared by the loaders. A second load is refused while one runs, because readBatch
// processes events and a click or an expand can arrive in the middle. The refusal returns before
// initExit and so leaves the running load's state alone. The body has to set loading_ itself.
template <typename Body>
bool CatalogView::runLoader(const char* procedure, Body&& body)
{
    if (loading_)
        return false;
    // The view can be destroyed by an event during the body. The pointer is then null, initExit is
    // skipped, and only the local result is used.
    QPointer<CatalogView> self(this);
    const bool loaded = guarded(controlSource, procedure, [&] { return body(self); }, false);
    if (self)
        initExit();
    return loaded;
}

bool CatalogView::loadItemOwners(const QString& folderKey, CmItemsToLoad kind)
{
    return runLoader("loadItemOwners", [&](QPointer<CatalogView>& self) {
        Node* folder = tvwCM_->find(folderKey);
        const QString query = queries().ownerQuery(kind);
        if (!folder || query.isEmpty() || !globalInfo_)
            return false;
        loading_ = true;
        // Counted before the children are removed and shared by the owners of this load: a folder
        // that held one child gives "2" for each owner's key.
        const QString ownerKeyEnd = QString::number(folder->children() + 1);
        removeChildren(folder);
        folder->setTag(Keys::withLoadedMark(folder->tag()));

        auto result = newResult();
        if (!commonResultOperation(*globalInfo_, *result, query) || !self)
            return false;
        stopLoading_ = false;
        // The first pass reads a row without a fetch, as commonResultOperation leaves the result
        // on its first row; the fetch at the end of the body moves on. A requested stop ends the
        // loop and still counts as success.
        while (!result->noRows() && !stopLoading_) {
            // Looked up by key in each pass, because a pointer kept from the last one would dangle
            // if the folder was removed during the fetch.
            folder = tvwCM_->find(folderKey);
            if (!folder || !result->getData())
                return false;
            const QString owner = result->column(1)->colValue();
            Node* ownerNode = tvwCM_->add(folder, PlatformTreeView::tvwChild,
                                          Keys::itemKey(folder->nodeText(), owner, QStringLiteral("0"),
                                                        TessaryMan::cmTableOwner, {ownerKeyEnd}),
                                          owner, ownerImage_);
            // tvwCM_Expand cuts this tag apart again to learn which kind of items the owner node
            // loads.
            ownerNode->setTag(Keys::itemOwnerTag + Keys::kindWord(kind));
            // Gives the owner a child so that it can be expanded before its items are read;
            // loadItems removes it first.
            tvwCM_->add(ownerNode, PlatformTreeView::tvwChild, folder->tag() + owner + owner, owner + owner);
            if (!result->fetch() || !self)
                return false;
        }
        stopLoading_ = false;
        return true;
    });
}

// Builds two levels from flat rows of owner, group and user. A member goes below the group node
// added last, without comparing group names, so the query must deliver each group's row directly
// before the rows of its members.
bool CatalogView::loadOwnedUsers(const QString& folderKey)
{
    return runLoader("loadOwnedUsers", [&](QPointer<CatalogView>& self) {
        Node* folder = folderKey.isEmpty() ? nullptr : tvwCM_->find(folderKey);
        if (!folder || !globalInfo_)
            return false;
        loading_ = true;
        removeChildren(folder);
        auto result = newResult();
        if (!commonResultOperation(*globalInfo_, *result, CatalogQueries::ownedUsersQuery(user_)) || !self)
            return false;
        stopLoading_ = false;
        int rows = 0;
        QString groupKey;
        for (;;) {
            folder = tvwCM_->find(folderKey);
            if (!folder)
                return false;
            if (result->noRows() || stopLoading_) {
                // An empty result leaves the folder without the loaded mark; a stop after at least
                // one row still sets it.
                if (rows > 0)
                    folder->setTag(Keys::withLoadedMark(folder->tag()));
                stopLoading_ = false;
                return true;
            }
            if (!result->getData())
                return false;
            const QString owner = result->column(1)->colValue();
            const QString group = result->column(2)->colValue();
            const QString user = result->column(3)->colValue();
            ++rows;
            // A row with group G1 and no user is the group itself; G1 with user U1 is a member
            // below G1; user U1 without a group goes directly below the folder.
            const bool isGroup = !group.isEmpty() && user.isEmpty();
            const QString word = isGroup ? QStringLiteral("USERGROUP") : QStringLiteral("USER");
            const QString name = isGroup ? group : user;
            // A member read before its group's row goes directly below the folder.
            Node* parent = !group.isEmpty() && !isGroup ? tvwCM_->find(groupKey) : nullptr;
            if (!parent)
                parent = folder;
            const CvItemType type = isGroup ? TessaryMan::cmUserGroup : TessaryMan::cmUser;
            Node* node = tvwCM_->add(parent, PlatformTreeView::tvwChild,
                                     Keys::itemKey(owner, name, word, type, {word, QString::number(rows)}), name, word);
            node->setTag(Keys::ownedUserTag);
            if (isGroup)
                groupKey = node->key();
            if (!result->fetch() || !self)
                return false;
        }
    });
}

// Turns the current row into the parts of a node. Column 1 is the name for each kind handled here,
// but columns 2 and 3 depend on the kind's statement, so a change to that statement's column order
// must be followed here.
CatalogView::ItemRow CatalogView::readItemRow(TessaryDBL::Result& result, CmItemsToLoad kind) const
{
    ItemRow row;
    row.name = result.column(1)->colValue();
    row.text = row.name;
    switch (kind) {
    case itemTables:
        row.property = result.column(3)->colValue();
        Keys::switchTableType(result.column(2)->colValue(), row.name, row.itemType, row.image, row.text);
        break;
    case itemSequence:
        row.itemType = TessaryMan::cmSequence;
        row.image = row.property = QStringLiteral("Sequences");
        break;
    case itemIndexes:
        row.itemType = TessaryMan::cmIndex;
        row.image = QStringLiteral("Indexes");
        row.property = result.column(2)->colValue();
        row.text = row.name + QStringLiteral("   (") + loadString(OnText) + QStringLiteral(" ") + row.property +
                   QStringLiteral(")");
        break;
    case itemDBProc: {
        // Internal needs column 2 null and column 3 filled. With both null, or with column 2
        // filled, the procedure counts as external.
        const bool internal = result.column(2)->colIsNull() && !result.column(3)->colIsNull();
        row.itemType = internal ? TessaryMan::cmDBProcInt : TessaryMan::cmDBProcExt;
        row.image = row.property = internal ? QStringLiteral("DBPROCINT") : QStringLiteral("DBPROCEXT");
        break;
    }
    case itemTriggers:
        row.itemType = TessaryMan::cmTrigger;
        row.image = QStringLiteral("TRIGGERS");
        row.property = result.column(2)->colValue();
        row.text = row.name + QStringLiteral(" ") + loadString(ForText) + QStringLiteral(" ") + row.property;
        break;
    case itemSchemata:
        row.itemType = TessaryMan::cmSchema;
        row.image = QStringLiteral("SCHEMA");
        row.property = result.column(2)->colValue();
        break;
    default:
        break;
    }
    return row;
}

// Adds rows as nodes until the rows end, a stop is requested or the limit is reached, and reports
// which it was. The result must already stand on the first row to show. An empty continueNodeKey
// means a first batch, appended below the owner. Gone means that the view, the owner or the
// Continue node has vanished, so callers check the view before they touch a member.
CatalogView::BatchEnd CatalogView::readBatch(TessaryDBL::Result& result, const QString& ownerKey,
                                             const QString& continueNodeKey, CmItemsToLoad kind)
{
    QPointer<CatalogView> self(this);
    // A batch covers at least the visible part of the tree: room for 20 nodes gives 32, room for
    // 50 gives 50.
    const int limit = Functions::max(tvwCM_->getVisibleCount(), 32);
    // The batch's nodes appear in one repaint, not one each, while a Pause or
    // a collapse still gets through after every node.
    const PlatformTreeView::TreeView::RepaintHold repaints(*tvwCM_);
    int rows = 0;
    bool first = true;
    for (;;) {
        // A requested stop wins over the end of the rows, so the caller keeps the result and its
        // Continue node.
        if (result.noRows() || stopLoading_)
            return stopLoading_ ? BatchEnd::Stopped : BatchEnd::Exhausted;
        if (!result.getData())
            return BatchEnd::Failed;
        ++rows;
        const ItemRow row = readItemRow(result, kind);
        // A cmResult row without text gets no node but is counted. The limit is tested only after
        // a node was added: with a limit of 32 and row 32 skipped, row 33 is shown and ends the
        // batch.
        if (row.itemType == TessaryMan::cmResult && row.text.isEmpty()) {
            if (!result.fetch())
                return BatchEnd::Failed;
            if (!self || !tvwCM_->contains(ownerKey))
                return BatchEnd::Gone;
            continue;
        }
        Node* owner = tvwCM_->find(ownerKey);
        Node* continueNode = continueNodeKey.isEmpty() ? nullptr : tvwCM_->find(continueNodeKey);
        if (!owner || (!continueNodeKey.isEmpty() && !continueNode))
            return BatchEnd::Gone;
        const QString key = Keys::itemKey(owner->nodeText(), row.name, row.property, row.itemType, rows);
        // Inserting before the Continue node keeps that node behind the items while the batch
        // grows.
        Node* node = continueNode ? tvwCM_->add(continueNode, PlatformTreeView::tvwPrevious, key, row.text, row.image)
                                  : tvwCM_->add(owner, PlatformTreeView::tvwChild, key, row.text, row.image);
        node->setTag(Keys::getItemTypeAsString(row.itemType));
        if (first) {
            node->ensureVisible();
            tvwCM_->setSelectedItem(node);
            first = false;
        }
        // Timers wait for the batch's end: the tree's layout runs on one and
        // would lay out every shown node again after each new one.
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
        if (!self || !tvwCM_->contains(ownerKey))
            return BatchEnd::Gone;
        // At a limit of 32 the result stays on row 32, and continueLoadItems begins with the fetch
        // of row 33. With exactly 32 rows a Continue node still appears, and the click on it finds
        // the end.
        if (rows < limit && !stopLoading_) {
            if (!result.fetch())
                return BatchEnd::Failed;
            if (!self)
                return BatchEnd::Gone;
            continue;
        }
        stopLoading_ = true;
        return BatchEnd::Stopped;
    }
}

// Loads the first batch of an owner's items. Each load gets a slot of its own; if the batch stops
// early, the slot keeps the result behind a Continue node, and a click on that node resumes it
// through continueLoadItems.
bool CatalogView::loadItems(const QString& ownerKey, CmItemsToLoad kind)
{
    return runLoader("loadItems", [&](QPointer<CatalogView>& self) {
        Node* owner = tvwCM_->find(ownerKey);
        if (!owner || owner->nodeText().isEmpty() || !globalInfo_)
            return false;
        loading_ = true;
        const QString ownerName = owner->nodeText();
        removeChildren(owner);
        slots_.push_back(Slot{newResult(), false});
        const std::size_t slot = slots_.size() - 1;
        const int slotNumber = int(slots_.size());
        std::shared_ptr<TessaryDBL::Result> result = slots_[slot].result;
        owner->setTag(Keys::withLoadedMark(owner->tag()));

        if (!commonResultOperation(*globalInfo_, *result, generateSQLStatement(kind, ownerName)) || !self)
            return false;
        stopLoading_ = false;
        const BatchEnd end = readBatch(*result, ownerKey, QString(), kind);
        if (!self)
            return false;
        switch (end) {
        case BatchEnd::Failed:
            releaseSlot(slot);
            if (Node* failed = tvwCM_->find(ownerKey))
                failed->setTag(QStringLiteral("Empty"));
            return false;
        case BatchEnd::Gone:
            releaseSlot(slot);
            return false;
        case BatchEnd::Stopped: {
            slots_[slot].done = false;
            const QString key = Keys::continueKey(ownerKey, slotNumber);
            Node* continueNode = tvwCM_->find(key);
            if (!continueNode) {
                owner = tvwCM_->item(ownerKey);
                Node* last = owner->lastChild();
                // A stop before the first node leaves the owner without children, and the Continue
                // node becomes its only child; otherwise it goes behind the last one.
                continueNode = last ? tvwCM_->add(last, PlatformTreeView::tvwLast, key, loadString(ContinueText),
                                                  QStringLiteral("Continue"))
                                    : tvwCM_->add(owner, PlatformTreeView::tvwChild, key, loadString(ContinueText),
                                                  QStringLiteral("Continue"));
                continueNode->setTag(Keys::continueTag(slotNumber, kind));
            }
            continueNode->ensureVisible();
            pendingContinueKey_ = key;
            break;
        }
        case BatchEnd::Exhausted:
            slots_[slot].done = true;
            releaseSlot(slot);
            break;
        }
        stopLoading_ = false;
        if (tvwCM_->count() > 0) {
            owner = tvwCM_->item(ownerKey);
            owner->setExpanded(true);
            owner->setSorted(false);
            owner->setSelected(true);
        }
        return true;
    });
}

// Resumes the result behind a Continue node and adds the next batch above it. A failed fetch or
// batch releases the slot, so another click on the node ends at the check for a result.
bool CatalogView::continueLoadItems(const QString& continueNodeKey, int slotNumber, CmItemsToLoad kind)
{
    return runLoader("continueLoadItems", [&](QPointer<CatalogView>& self) {
        loading_ = true;
        Node* continueNode = tvwCM_->find(continueNodeKey);
        if (!continueNode || !continueNode->parentNode())
            return false;
        const QString ownerKey = continueNode->parentNode()->key();
        const std::size_t slot = std::size_t(slotNumber - 1);
        // Released slots keep their entry but hold no result, so the pointer is tested as well as
        // the range.
        if (slotNumber < 1 || slot >= slots_.size() || !slots_[slot].result)
            return false;
        // This copy of the shared pointer keeps the result alive through the batch even if the
        // slot is reset meanwhile.
        std::shared_ptr<TessaryDBL::Result> result = slots_[slot].result;
        // After a batch that ended at its limit the result still stands on the row shown last, so
        // moving on comes first.
        if (!result->fetch()) {
            releaseSlot(slot);
            return false;
        }
        if (!self)
            return false;
        stopLoading_ = false;
        const BatchEnd end = readBatch(*result, ownerKey, continueNodeKey, kind);
        if (!self)
            return false;
        switch (end) {
        case BatchEnd::Failed:
        case BatchEnd::Gone:
            releaseSlot(slot);
            return false;
        case BatchEnd::Stopped:
            slots_[slot].done = false;
            if (Node* node = tvwCM_->find(continueNodeKey))
                node->ensureVisible();
            pendingContinueKey_ = continueNodeKey;
            break;
        case BatchEnd::Exhausted:
            slots_[slot].done = true;
            releaseSlot(slot);
            // The Continue node is not removed here, because this load runs inside the click on
            // that very node. Its key is stored, and tmrDelete_Timer removes the node once the
            // timer fires.
            pendingContinueKey_ = continueNodeKey;
            tmrDelete_->start();
            break;
        }
        stopLoading_ = false;
        return true;
    });
}

void CatalogView::tmrDelete_Timer()
{
    guarded(controlSource, "tmrDelete_Timer", [&] {
        const bool anyDone = std::any_of(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.done; });
        if (anyDone && !pendingContinueKey_.isEmpty()) {
            if (Node* node = tvwCM_->find(pendingContinueKey_)) {
                if (Node* before = node->previous())
                    tvwCM_->setSelectedItem(before);
                tvwCM_->remove(pendingContinueKey_);
            }
            pendingContinueKey_.clear();
        }
    });
    // One start gives one try: the timer stops even if the node was already gone.
    tmrDelete_->stop();
}

// --- tree events ---

void CatalogView::tvwCM_Expand(Node* node)
{
    // Picks the loader by the node's tag: a folder of a kind loads owners, an owner node loads its
    // items, the owned users folder loads users, and a stored object folder reads its directory
    // unless it is marked as loaded.
    guarded(controlSource, "tvwCM_Expand", [&] {
        if (!node || node->key() == Keys::rootKey || node->tag().isEmpty())
            return;
        QPointer<CatalogView> self(this);
        // Key and tag are copied because the load may remove nodes, after which the pointer cannot
        // be relied on.
        const QString key = node->key();
        const QString tag = node->tag();
        const auto loading = [&](auto&& load) {
            setHourglass(TessaryUtil::kxArrowHourglassOn);
            load();
            if (self)
                setHourglass(TessaryUtil::kxHourglassOff);
        };
        const CmItemsToLoad folderKind = Keys::kindOfWord(tag);
        if (folderKind != itemNone && folderKind != itemOwnedUser) {
            loading([&] { loadItemOwners(key, folderKind); });
        } else if (tag.startsWith(Keys::itemOwnerTag)) {
            const CmItemsToLoad kind = Keys::kindOfWord(tag.mid(Keys::itemOwnerTag.size()));
            if (kind != itemNone && kind != itemOwnedUser)
                loading([&] { loadItems(key, kind); });
        } else if (folderKind == itemOwnedUser) {
            loading([&] { loadOwnedUsers(key); });
        } else if (tag.startsWith(Keys::storedObjectFolderTag) && !tag.endsWith(Keys::loadedMark)) {
            loading([&] { stored_->readDirectory(node); });
        }
        if (!self)
            return;
        // The node may have been collapsed during the load, so its state is read anew: collapsed
        // sets the stop request, expanded clears it.
        if (Node* expanded = tvwCM_->find(key))
            stopLoading_ = !expanded->isExpanded();
    });
}

// Turns a collapse into a stop request, which a running loader notices before its next row. Nodes
// already added stay in the tree.
void CatalogView::tvwCM_Collapse(Node* node)
{
    guarded(controlSource, "tvwCM_Collapse", [&] {
        if (!node || node->key() == Keys::rootKey || node->tag().isEmpty())
            return;
        const QString tag = node->tag();
        if (tag.startsWith(Keys::itemOwnerTag)) {
            stopLoading_ = true;
            return;
        }
        // The loaded mark is cut off to read the kind's word, while the test below still needs the
        // full tag.
        const CmItemsToLoad kind = Keys::kindOfWord(Keys::withoutLoadedMark(tag));
        const bool stopsLoading = tag.endsWith(Keys::loadedMark) && (kind == itemTables || kind == itemIndexes ||
                                                                      kind == itemSequence || kind == itemOwnedUser);
        if (stopsLoading || tag.startsWith(Keys::storedObjectFolderTag))
            stopLoading_ = !node->isExpanded();
    });
}

void CatalogView::tvwCM_Click()
{
    guarded(controlSource, "tvwCM_Click", [&] {
        Node* node = tvwCM_->selectedItem();
        if (!node || node->tag().isEmpty())
            return;
        int slotNumber = 0;
        CmItemsToLoad kind = itemNone;
        // Known by key and tag: a stored object named "Continue" stays a stored object.
        if (Keys::readContinueNode(*node, slotNumber, kind)) {
            continueLoadItems(node->key(), slotNumber, kind);
            return;
        }
        QString owner, name, property;
        CvItemType itemType = TessaryMan::cmUnknown;
        if (Keys::splitItemKeyInfo(node->key(), owner, name, property, itemType) && Keys::isItemSOFile(itemType))
            emit SOFileClick(owner, name, itemType);
    });
}

}  // namespace TessaryCV
