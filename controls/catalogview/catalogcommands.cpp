// The catalog view's answers to the user: tree clicks, keys and mouse, label
// edits, the context menu and its commands.
#include "controls/catalogview/catalogview.h"

#include "controls/catalogview/catalogmenu.h"
#include "controls/catalogview/catalogstatements.h"
#include "controls/catalogview/reporter.h"
#include "controls/catalogview/storedobjectbranch.h"
#include "controls/catalogview/strings.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/error.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/keycodes/keycodes.h"
#include "platform/treeview/treeview.h"
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QApplication>
#include <QClipboard>
#include <QScopeGuard>

namespace TessaryCV {

using PlatformTreeView::Node;
using TessaryMan::CvItemType;
using TessaryUtil::Functions;
namespace Keys = NodeKeys;
namespace Statements = CatalogStatements;

namespace {

// Besides the stored objects, these are the kinds whose labels tvwCM_BeforeLabelEdit opens for
// editing.
bool isRenamedInDatabase(CvItemType itemType)
{
    return Keys::isItemTableType(itemType) || itemType == TessaryMan::cmUser || itemType == TessaryMan::cmUserGroup;
}

// Callers go on only when the answer is Yes. Events run while the prompt is open and the view may
// be destroyed by then, so callers hold a QPointer to it and test that before touching a member.
TessaryUtil::PromptAnswer confirm(const QString& text)
{
    return TessaryUtil::messageBox(text, TessaryUtil::PromptButtons::YesNo, TessaryUtil::PromptIcon::Question,
                                   loadString(ShowTablesText));
}

}  // namespace

// Splits the selected node's key into owner, name, property and type. The result is empty when
// nothing is selected, the view is busy or the key does not split, so a command that starts here
// needs no checks of its own for these cases.
std::optional<CatalogView::ItemFields> CatalogView::selectedFields()
{
    Node* node = tvwCM_->selectedItem();
    ItemFields fields;
    // The null test must stay first, because the key is read through the node.
    if (!node || isBusy() ||
        !Keys::splitItemKeyInfo(node->key(), fields.owner, fields.name, fields.property, fields.itemType))
        return std::nullopt;
    return fields;
}

// The common frame of the commands: the body runs inside guarded, and only when selectedFields
// gives a result. The body gets a modifiable reference to a local copy, so it may blank or change
// fields before emitting them without touching the node.
template <typename Body>
void CatalogView::onSelected(const char* procedure, Body&& body)
{
    guarded(controlSource, procedure, [&] {
        if (auto fields = selectedFields())
            body(*fields);
    });
}

// --- tree events ---

void CatalogView::tvwCM_DblClick()
{
    // A database object goes to the host by its names, a stored file as loaded content. Other
    // kinds, and a stored file for which openableStoredObject gives null, emit nothing.
    onSelected("tvwCM_DblClick", [&](ItemFields& fields) {
        auto& [owner, name, property, itemType] = fields;
        if (Keys::isItemDBObject(itemType))
            emit NodeDBlClick(owner, name, property, itemType);
        else if (auto content = Keys::isItemSOFile(itemType) ? stored_->openableStoredObject(itemType, owner, name)
                                                             : nullptr)
            emit HereIsAStoredFile(content);
    });
}

// Delete, F8 and F2 go through runOffered, so a key can't start a command that the menu would not
// offer at that moment.
void CatalogView::tvwCM_KeyDown(int keyCode, int shift)
{
    guarded(controlSource, "tvwCM_KeyDown", [&] {
        switch (keyCode) {
        case PlatformKeys::vbKeyPause:
            // Only sets a flag and returns. Unlike the commands, this key is not held back while
            // the view is busy.
            stopLoading_ = true;
            break;
        case PlatformKeys::vbKeyDelete:
            runOffered("mnuCMDropItem", &CatalogView::mnuCMDropItem_Click);
            break;
        case PlatformKeys::vbKeyEscape:
            realeaseCutImage(clipboardKey_);
            break;
        case PlatformKeys::vbKeyF8:
            runOffered("mnuCMExecuteItem", &CatalogView::mnuCMExecuteItem_Click);
            break;
        case PlatformKeys::vbKeyF2:
            runOffered("mnuCMRenameItem", &CatalogView::mnuCMRenameItem_Click);
            break;
        case PlatformKeys::vbKeyReturn:  // with Alt alone
            // The comparison is for equality, not a bit test, so Alt+Shift+Return does nothing.
            if (shift == PlatformKeys::vbAltMask)
                mnuCMContent_Click();
            break;
        default:
            break;
        }
    });
}

// Remembers the node under the point as the one a drag may start from. It is kept by key and not
// by pointer, so tvwCM_MouseMove can check that the node is still in the tree. A point over empty
// space leaves no candidate.
void CatalogView::getNodeDrag(double x, double y)
{
    guarded(controlSource, "getNodeDrag", [&] {
        hasDragCandidate_ = false;
        dragCandidateKey_.clear();
        if (Node* node = tvwCM_->hitTest(QPointF(x, y).toPoint())) {
            hasDragCandidate_ = true;
            dragCandidateKey_ = node->key();
            dragStart_ = QPointF(x, y);
        }
    });
}

void CatalogView::tvwCM_MouseDown(int button, int shift, double x, double y)
{
    guarded(controlSource, "tvwCM_MouseDown", [&] {
        // Only the left button starts a drag. The right button takes its candidate on release, in
        // tvwCM_MouseUp.
        if (button == PlatformKeys::vbLeftButton)
            getNodeDrag(x, y);
        Node* hit = tvwCM_->hitTest(QPointF(x, y).toPoint());
        Node* selected = tvwCM_->selectedItem();
        // Selecting on the press, with any button, makes the context menu opened on release apply
        // to the node that was pressed. A node that is already selected is left alone, and a press
        // on empty space keeps the old selection.
        if (hit && (!selected || hit->key() != selected->key())) {
            tvwCM_->setSelectedItem(hit);
            hit->setSelected(true);
        }
    });
    // Sent after the selection has moved, so a host that looks at the view in its handler finds
    // the new node selected.
    emit MouseDown(button, shift, x, y);
}

// Starts a drag when the pressed left button has moved far enough, then passes the move on to the
// host.
void CatalogView::tvwCM_MouseMove(int button, int shift, double x, double y)
{
    // OLEDrag can let other events run before it returns, and the view may be destroyed in them.
    // The last lines therefore test this pointer before they emit.
    QPointer<CatalogView> self(this);
    bool raise = false;
    guarded(controlSource, "tvwCM_MouseMove", [&] {
        Node* selected = tvwCM_->selectedItem();
        if (!selected || !globalInfo_)
            return;
        // Set before the drag tests, so the host hears of the move even when no drag starts.
        // Without a selection or session information it hears nothing.
        raise = true;
        if (globalInfo_->hourglass()->state() == TessaryUtil::kxIBeam)
            globalInfo_->hourglass()->setState(TessaryUtil::kxHourglassOff);
        QString owner, name, property;
        CvItemType itemType = TessaryMan::cmUnknown;
        Keys::splitItemKeyInfo(selected->key(), owner, name, property, itemType);
        const QString path = owner + name;
        // The two top folders of the stored objects are known by their path, which is owner and
        // name joined. They can't be dragged.
        const bool root = path == Keys::storedObjectMain + QStringLiteral("/") ||
                          path == QStringLiteral("/") + Keys::localFolder;
        // Keeps a shaky click from becoming a drag. With a drag distance of 10, a move from (100,
        // 100) to (104, 105) counts 4 + 5 = 9 and is ignored, while one to (106, 104) counts 10
        // and may start the drag.
        const bool moved = (QPointF(x, y) - dragStart_).manhattanLength() >= QApplication::startDragDistance();
        // Every condition must hold for a drag: a candidate still in the tree, the left button
        // down, no root and no table owner selected, and no drag already under way.
        if (root || !hasDragCandidate_ || !tvwCM_->contains(dragCandidateKey_) ||
            button != PlatformKeys::vbLeftButton || itemType == TessaryMan::cmTableOwner || dragging_ || !moved)
            return;
        // Dropping the candidate makes the test above fail for the following moves, so the names
        // are not checked again until a new press sets a candidate.
        if (Keys::isItemDBObject(itemType) && !namesFitDragText(owner, name, property)) {
            hasDragCandidate_ = false;  // said once for this press
            return;
        }
        // Set before the drag begins, so that moves arriving during it can't start a second one.
        dragging_ = true;
        tvwCM_->OLEDrag();
    });
    if (self && raise)
        emit MouseMove(button, shift, x, y);
}

// A release of the right button opens the context menu, where the view has one. Any release is
// passed on to the host.
void CatalogView::tvwCM_MouseUp(int button, int shift, double x, double y)
{
    guarded(controlSource, "tvwCM_MouseUp", [&] {
        if (button != PlatformKeys::vbRightButton || !hasMenu())
            return;
        getNodeDrag(x, y);
        // The enabled states must fit the current selection before the menu is seen.
        CheckMenus();
        // The tree reports viewport coordinates while the menu wants screen coordinates. popup
        // returns at once, so MouseUp below is emitted while the menu is still open.
        mnuCM_->popup(tvwCM_->viewport()->mapToGlobal(QPointF(x, y).toPoint()));
    });
    emit MouseUp(button, shift, x, y);
}

// Decides whether the label of the selected node may be edited. The work of renaming is done in
// tvwCM_AfterLabelEdit.
void CatalogView::tvwCM_BeforeLabelEdit(bool& cancel)
{
    guarded(controlSource, "tvwCM_BeforeLabelEdit", [&] {
        // Refusal is the starting point: each early return leaves the edit cancelled, and only the
        // last line of the body allows it.
        cancel = true;
        Node* node = tvwCM_->selectedItem();
        const auto fields = selectedFields();
        if (!fields || !isOffered("mnuCMRenameItem"))
            return;
        const auto& [owner, name, property, itemType] = *fields;
        if (!Keys::isItemAnyDBFSObject(itemType) && !isRenamedInDatabase(itemType))
            return;
        // The editor starts from the node's text, so a synonym's label is first cut down to its
        // bare name. Anything else the label showed would otherwise become part of the new name.
        if (itemType == TessaryMan::cmSynonym)
            node->setNodeText(name);
        if (Keys::isItemMainFolder(node->tag()))
            return;
        // A folder directly below the node that carries the database's name can't be renamed.
        if (Keys::isItemAnyDBFSFolder(itemType) && node->parentNode() &&
            node->parentNode()->nodeText() == globalInfo_->conMan()->dataBase())
            return;
        cancel = false;
    });
}

// Carries out the rename: kinds with a rename statement run it in the database, stored objects are
// renamed through stored_. Setting cancel makes the tree drop the typed text.
void CatalogView::tvwCM_AfterLabelEdit(bool& cancel, const QString& newString)
{
    guarded(controlSource, "tvwCM_AfterLabelEdit", [&] {
        Node* node = tvwCM_->selectedItem();
        const auto fields = selectedFields();
        if (!fields || newString.isEmpty()) {
            cancel = true;
            return;
        }
        const auto& [owner, name, property, itemType] = *fields;
        // Copied because running the statement can let the tree change. From there on the node is
        // looked up by this key, and the earlier pointer is not used again.
        const QString key = node->key();
        const bool user = itemType == TessaryMan::cmUser || itemType == TessaryMan::cmUserGroup;
        // The text to put back if the statement fails. A user or group is restored to its label,
        // other kinds to the name from the key.
        const QString oldText = user ? node->nodeText() : name;
        // The synonym test comes first, so other kinds are spared the question whether they are
        // public.
        const bool publicSynonym = itemType == TessaryMan::cmSynonym && isSynonymPublic(connection_, owner, name);
        const QString statement = Statements::renameStatement(itemType, owner, name, newString, publicSynonym);
        // An empty statement means the database has nothing to rename for this kind, and only the
        // stored object branch below can apply.
        if (!statement.isEmpty()) {
            QPointer<CatalogView> self(this);
            const bool renamed = executeStatement(statement, connection_);
            if (!self)
                return;
            // The node may have gone while the statement ran. A successful rename then has no
            // label to change, and that is not an error.
            Node* renamedNode = tvwCM_->find(key);
            if (renamed && renamedNode) {
                renamedNode->setNodeText(newString);
                // The commands read the names out of the key, so it must change along with the
                // label. With the old key, the next command would address the object by its former
                // name.
                renamedNode->setKey(Keys::changeKey(key, owner, newString, property, itemType, true));
            } else if (!renamed) {
                if (renamedNode)
                    renamedNode->setNodeText(oldText);
                cancel = true;
            }
        }
        // Stored objects are found again by the old key. If the node has gone or the rename fails,
        // the typed label is refused.
        if (Keys::isItemAnyDBFSObject(itemType)) {
            Node* stored = tvwCM_->find(key);
            if (!stored || !stored_->renameStoredLabel(stored, newString, itemType))
                cancel = true;
        }
    });
}

// --- the context menu ---

void CatalogView::buildMenu()
{
    // Builds the menu and ties each item to its handler by the item's name, the same name that
    // isOffered and the key shortcuts use. An entry left out of the table has no handler here.
    mnuCM_ = new CatalogMenu(this);
    using Handler = void (CatalogView::*)();
    const std::pair<const char*, Handler> handlers[] = {
        {"mnuCMCopy", &CatalogView::mnuCMCopy_Click},
        {"mnuCMRefresh", &CatalogView::mnuCMRefresh_Click},
        {"mnuCMNewTable", &CatalogView::mnuCMNewTable_Click},
        {"mnuCMNewView", &CatalogView::mnuCMNewView_Click},
        {"mnuCMNewIndex", &CatalogView::mnuCMNewIndex_Click},
        {"mnuCMNewSynonym", &CatalogView::mnuCMNewSynonym_Click},
        {"mnuCMNewSequence", &CatalogView::mnuCMNewSequence_Click},
        {"mnuCMSendToTable", &CatalogView::mnuCMSendToTable_Click},
        {"mnuCMSendToView", &CatalogView::mnuCMSendToView_Click},
        {"mnuCMSendToSQLDialog", &CatalogView::mnuCMSendToSQLDialog_Click},
        {"mnuCMSendToFormDialog", &CatalogView::mnuCMSendToFormDialog_Click},
        {"mnuCMSendToVisualQuery", &CatalogView::mnuCMSendToVisualQuery_Click},
        {"mnuCMAlterItem", &CatalogView::mnuCMAlterItem_Click},
        {"mnuCMDropItem", &CatalogView::mnuCMDropItem_Click},
        {"mnuCMDelete", &CatalogView::mnuCMDelete_Click},
        {"mnuCMRenameItem", &CatalogView::mnuCMRenameItem_Click},
        {"mnuCMShowItem", &CatalogView::mnuCMShowItem_Click},
        {"mnuCMContent", &CatalogView::mnuCMContent_Click},
        {"mnuCMNewFolder", &CatalogView::mnuCMNewFolder_Click},
        {"mnuCMCut", &CatalogView::mnuCMCut_Click},
        {"mnuCMPaste", &CatalogView::mnuCMPaste_Click},
        {"mnuCMExecuteItem", &CatalogView::mnuCMExecuteItem_Click},
    };
    for (const auto& entry : handlers) {
        // The lambda outlives this loop and the table, so it captures copies. The name is a
        // pointer to a string literal, which lasts as long as the program.
        const auto item = entry.first;
        const auto handler = entry.second;
        connect(mnuCM_->action(QLatin1String(item)), &QAction::triggered, this,
                [this, item, handler] { runOffered(item, handler); });
    }
    // Adding the actions to the tree lets the shortcuts they carry work without the menu being
    // open.
    tvwCM_->addActions(mnuCM_->commandItems());
    // Runs each time the menu is about to open, so its states are checked again even when it was
    // not opened through tvwCM_MouseUp.
    connect(mnuCM_, &QMenu::aboutToShow, this, &CatalogView::mnuCM_Click);
}

// The one gate for menu actions and keys alike. A command that is not offered is dropped without a
// message.
void CatalogView::runOffered(const char* item, void (CatalogView::*handler)())
{
    // A stale enabled state (the selection moved since the last check) never reaches a command.
    if (!isBusy() && isOffered(item))
        (this->*handler)();
}

// A view that loads only tables or only stored objects opens no context menu on a right click.
bool CatalogView::hasMenu() const
{
    return itemsToLoad_ != itemTables && itemsToLoad_ != itemStoredObjects;
}

// Gathers what checkMenus decides from, so the decision itself needs no access to the view.
// Without a node or session information the matching facts keep their defaults.
MenuFacts CatalogView::menuFacts() const
{
    MenuFacts facts;
    Node* node = tvwCM_->selectedItem();
    // Needs the session as well as a node, although key and tag are filled in from the node alone.
    facts.hasNode = node && globalInfo_;
    if (node) {
        facts.key = node->key();
        facts.tag = node->tag();
    }
    facts.loading = loading_;
    facts.clipboardKey = clipboardKey_;
    if (globalInfo_) {
        facts.notExclusive = globalInfo_->conMan()->isNotExclusive();
        facts.resourceUser = globalInfo_->conMan()->isResourceUser();
    }
    facts.useFileSystem = useFileSystem_;
    return facts;
}

void CatalogView::CheckMenus()
{
    guarded(controlSource, "CheckMenus", [&] { mnuCM_->apply(checkMenus(menuFacts())); });
}

// Works the answer out afresh from the current facts and does not read the action's enabled state.
// If that fails the answer is false, so an error never lets a command through.
bool CatalogView::isOffered(const char* item) const
{
    return guarded(controlSource, "CheckMenus", [&] { return checkMenus(menuFacts()).isEnabled(item); }, false);
}

void CatalogView::mnuCM_Click()
{
    guarded(controlSource, "mnuCM_Click", [&] {
        Node* node = tvwCM_->selectedItem();
        if (!node)
            return;
        CheckMenus();
        // Makes the selected node the drag candidate, in place of whatever the pointer last
        // touched.
        hasDragCandidate_ = true;
        dragCandidateKey_ = node->key();
    });
}


// --- commands that hand the object to the host ---

void CatalogView::mnuCMAlterItem_Click()
{
    // Only a plain table can be altered; for other kinds the command emits nothing.
    onSelected("mnuCMAlterItem_Click", [&](ItemFields& fields) {
        auto& [owner, name, property, itemType] = fields;
        if (itemType == TessaryMan::cmTable)
            emit AlterTable(owner, name);
    });
}

void CatalogView::mnuCMNewTable_Click()
{
    // A new table needs no selected node, so this uses guarded directly and has to ask isBusy
    // itself, which onSelected would have done.
    guarded(controlSource, "mnuCMNewTable_Click", [&] {
        if (!isBusy())
            emit NewTable();
    });
}

void CatalogView::mnuCMNewView_Click()
{
    onSelected("mnuCMNewView_Click", [&](ItemFields& fields) {
        if (!Keys::isItemTableType(fields.itemType))
            fields = ItemFields{{}, {}, {}, fields.itemType};  // a view of nothing yet
        emit NewViewDef(fields.owner, fields.name);
    });
}

// Blanks the names of anything that is not a table but keeps its type. A selected view APP.V thus
// reaches the host with empty owner, name and property and the view's type, and the dialog can
// open without a table.
void CatalogView::keepTableOnly(ItemFields& fields)
{
    if (fields.itemType != TessaryMan::cmTable)
        fields = ItemFields{{}, {}, {}, fields.itemType};
}

void CatalogView::mnuCMNewIndex_Click()
{
    onSelected("mnuCMNewIndex_Click", [&](ItemFields& fields) {
        keepTableOnly(fields);
        emit NewIndex(fields.owner, fields.name, fields.property, fields.itemType);
    });
}

void CatalogView::mnuCMNewSynonym_Click()
{
    onSelected("mnuCMNewSynonym_Click", [&](ItemFields& fields) {
        keepTableOnly(fields);
        emit NewSynonym(fields.owner, fields.name, fields.property, fields.itemType);
    });
}

void CatalogView::mnuCMNewSequence_Click()
{
    onSelected("mnuCMNewSequence_Click", [&](ItemFields& fields) {
        auto& [owner, name, property, itemType] = fields;
        emit NewSequenceDef(owner, name);
    });
}

// A table is handed over by name, a stored file by its content. For stored files, owner and name
// joined give the path.
void CatalogView::mnuCMSendToTable_Click()
{
    onSelected("mnuCMSendToTable_Click", [&](ItemFields& fields) {
        auto& [owner, name, property, itemType] = fields;
        if (itemType == TessaryMan::cmTable) {
            emit NewTableDef(owner, name);
        } else if (Keys::isItemSOFile(itemType)) {
            auto content = stored_->sendableStoredObject(owner + name);
            emit SendToTableDefinition(content);
        }
    });
}

void CatalogView::mnuCMSendToView_Click()
{
    onSelected("mnuCMSendToView_Click", [&](ItemFields& fields) {
        auto& [owner, name, property, itemType] = fields;
        if (Keys::isItemTableType(itemType)) {
            emit NewViewDef(owner, name);
        } else if (Keys::isItemSOFile(itemType)) {
            auto content = stored_->sendableStoredObject(owner + name);
            emit SendToViewDefinition(content);
        }
    });
}

// The dialog receives plain text: the SQL of a stored file, or the qualified name of a database
// object.
void CatalogView::mnuCMSendToSQLDialog_Click()
{
    onSelected("mnuCMSendToSQLDialog_Click", [&](ItemFields& fields) {
        auto& [owner, name, property, itemType] = fields;
        if (Keys::isItemSOFile(itemType)) {
            QString text = stored_->sendableStoredObject(owner + name)->sqlData();
            emit SendToSqlDialog(text);
            return;
        }
        if (!Keys::isItemDBObject(itemType) ||
            !namesFitDragText(owner, name, property))
            return;
        QString text = Statements::qualifiedName(owner, name);
        emit SendToSqlDialog(text);
    });
}

void CatalogView::mnuCMSendToFormDialog_Click()
{
    guarded(controlSource, "mnuCMSendToFormDialog_Click", [&] { sendTableObject(false); });
}

void CatalogView::mnuCMSendToVisualQuery_Click()
{
    guarded(controlSource, "mnuCMSendToVisualQuery_Click", [&] { sendTableObject(true); });
}

// Serves the form dialog and the Visual Query. The flag picks both the stored kind that is
// accepted and the signals that are sent.
void CatalogView::sendTableObject(bool toVisualQuery)
{
    const auto fields = selectedFields();
    if (!fields)
        return;
    const auto& [owner, name, property, itemType] = *fields;
    // Only the stored kind that belongs to the target is sent as content. The other one goes on to
    // the table test below.
    if (itemType == (toVisualQuery ? TessaryMan::cmStoredVIQ : TessaryMan::cmStoredQBE)) {
        auto content = stored_->sendableStoredObject(owner + name);
        if (toVisualQuery)
            emit SendStoredObjectToVisualQuery(content);
        else
            emit SendStoredObjectToFormDialog(content);
        return;
    }
    if (!(Keys::isItemTableType(itemType) || itemType == TessaryMan::cmSystem) ||
        !namesFitDragText(owner, name, property))
        return;
    // Tables and system objects travel as the same kind of object that a drag and drop delivers,
    // so the receiver needs only one way to take them in.
    auto tableObject = std::make_shared<TessaryMan::TableObject>();
    tableObject->setFormat(TessaryMan::DBOTable);
    tableObject->setObjectName(buildDBODesc(owner, name, itemType));
    if (toVisualQuery)
        emit SendToVisualQuery(tableObject);
    else
        emit SendToFormDialog(tableObject);
}

void CatalogView::mnuCMShowItem_Click()
{
    onSelected("mnuCMShowItem_Click", [&](ItemFields& fields) {
        auto& [owner, name, property, itemType] = fields;
        switch (itemType) {
        case TessaryMan::cmTable:
            emit ShowTable(owner, name);
            break;
        case TessaryMan::cmView:
            emit ShowView(owner, name);
            break;
        case TessaryMan::cmSystem: {
            // A system object has its real kind as a word in the property: VIEW becomes cmView,
            // for example. A word not listed gives cmUnknown, and nothing is shown.
            static const QHash<QString, CvItemType> kinds = {
                {QStringLiteral("TABLE"), TessaryMan::cmTable},
                {QStringLiteral("VIEW"), TessaryMan::cmView},
                {QStringLiteral("SYNONYM"), TessaryMan::cmSynonym},
            };
            CvItemType kind = kinds.value(property, TessaryMan::cmUnknown);
            if (kind != TessaryMan::cmUnknown)
                emit ShowSystem(owner, name, kind);
            break;
        }
        case TessaryMan::cmSynonym:
            emit ShowSynonym(owner, name);
            break;
        // Users and groups share the signal of the system objects but pass their own type.
        case TessaryMan::cmUser:
        case TessaryMan::cmUserGroup:
            emit ShowSystem(owner, name, itemType);
            break;
        case TessaryMan::cmIndex:
            emit ShowIndex(owner, name, property);
            break;
        case TessaryMan::cmSequence:
            emit ShowSequence(owner, name);
            break;
        case TessaryMan::cmDBProcInt:
        case TessaryMan::cmDBProcExt:
            emit ShowDBProc(owner, name, itemType);
            break;
        case TessaryMan::cmTrigger:
            emit ShowTrigger(owner, name, property);
            break;
        case TessaryMan::cmSchema:
            emit ShowSchema(owner, name, property);
            break;
        default:
            break;
        }
    });
}

// A stored file shows its properties, a database object its content. Clearing the owner below
// changes only the local copy of the fields, not the node's key.
void CatalogView::mnuCMContent_Click()
{
    onSelected("mnuCMContent_Click", [&](ItemFields& fields) {
        auto& [owner, name, property, itemType] = fields;
        if (Keys::isItemSOFile(itemType)) {
            stored_->showSOFileProperties(owner + name);
            return;
        }
        if (!Keys::isItemDBObject(itemType))
            return;
        // A public synonym is addressed by its name alone.
        if (itemType == TessaryMan::cmSynonym && isSynonymPublic(connection_, owner, name))
            owner.clear();
        emit ShowContentOfDBObject(owner, name, property, itemType);
    });
}

// --- commands on the tree ---

void CatalogView::mnuCMRenameItem_Click()
{
    // Only opens the editor. Whether the label may change is decided in tvwCM_BeforeLabelEdit, and
    // the change is made in tvwCM_AfterLabelEdit.
    guarded(controlSource, "mnuCMRenameItem_Click", [&] {
        if (!isBusy())
            tvwCM_->startLabelEdit();
    });
}

void CatalogView::mnuCMCopy_Click()
{
    onSelected("mnuCMCopy_Click", [&](ItemFields& fields) {
        Node* node = tvwCM_->selectedItem();
        auto& [owner, name, property, itemType] = fields;
        if (Keys::isItemMainFolder(node->tag()))
            return;
        // The names have to fit the drag text because the clipboard gets that same form below.
        if (Keys::isItemDBObject(itemType) && !namesFitDragText(owner, name, property))
            return;
        checkLastCutImage(node, itemType);
        checkImage(node->key(), itemType, false);
        CheckMenus();
        // Marks the clipboard entry as a copy and no longer a cut. menuFacts does not read this
        // flag, so it may change after CheckMenus.
        cutFlag_ = false;
        QGuiApplication::clipboard()->setText(makeDragDropItem(node->key()));
    });
}

// --- commands that run SQL ---

void CatalogView::mnuCMDropItem_Click()
{
    // The switch prepares the question together with the parts of the statement; nothing is
    // dropped before the user has agreed. Stored objects then go to stored_, database objects to
    // dropItem.
    onSelected("mnuCMDropItem_Click", [&](ItemFields& fields) {
        Node* node = tvwCM_->selectedItem();
        auto& [owner, name, property, itemType] = fields;
        if (Keys::isItemMainFolder(node->tag()))
            return;
        const QString drop = loadString(DropText) + QLatin1Char(' ');
        const QString asked = loadString(QuestionEndText);
        const QString word = Keys::getItemTypeAsString(itemType);
        const QString ownerAndName = owner + QLatin1Char('.') + name;
        QString question;
        // The qualified name and an empty property suit most kinds. The cases below replace them
        // where the statement needs something else.
        QString dropName = Statements::qualifiedName(owner, name);
        QString dropProperty;
        switch (itemType) {
        case TessaryMan::cmTable:
        case TessaryMan::cmView:
        case TessaryMan::cmSnapshot:
        case TessaryMan::cmSequence:
        case TessaryMan::cmSchema:
            question = drop + word + QLatin1Char(' ') + ownerAndName + asked;
            break;
        case TessaryMan::cmIndex:
        case TessaryMan::cmTrigger:
            // The table goes with its owner, so another schema's object of that name is never hit.
            question = drop + word + QLatin1Char(' ') + ownerAndName + asked;
            // For index IX1 of owner APP on table ORDERS, the question names APP.IX1, the
            // statement gets the quoted IX1 alone, and the property becomes the qualified name of
            // APP's ORDERS.
            dropName = Functions::quoteIdentifier(name);
            dropProperty = Statements::qualifiedName(owner, property);
            break;
        case TessaryMan::cmDBProcInt:
        case TessaryMan::cmDBProcExt:
            question = drop + loadString(ProcedureText) + QLatin1Char(' ') + ownerAndName + asked;
            break;
        case TessaryMan::cmSynonym:
            if (isSynonymPublic(connection_, owner, name)) {
                question = drop + loadString(PublicText) + QLatin1Char(' ') + word + QLatin1Char(' ') + name + asked;
                dropName = Functions::quoteIdentifier(name);
                // A public synonym has no owner to name, so the property carries the word for
                // public instead.
                dropProperty = loadString(PublicText);
            } else {
                question = drop + word + QLatin1Char(' ') + ownerAndName + asked;
            }
            break;
        case TessaryMan::cmUser:
        case TessaryMan::cmUserGroup:
            // Users and groups are named by the node's label, both in the question and in the
            // statement.
            question = drop + word + QLatin1Char(' ') + node->nodeText() + asked;
            dropName = Functions::quoteIdentifier(node->nodeText());
            break;
        case TessaryMan::cmStoredDSQL:
        case TessaryMan::cmStoredVIQ:
        case TessaryMan::cmStoredQBE:
        case TessaryMan::cmStoredDraft:
        case TessaryMan::cmSOFolder:
        case TessaryMan::cmLinkDSQL:
        case TessaryMan::cmLinkVIQ:
        case TessaryMan::cmLinkQBE:
        case TessaryMan::cmLinkDraft:
            // Only the question is needed here, as stored objects and links are dropped by path
            // and not by a statement.
            question = drop + word + QLatin1Char(' ') + node->nodeText() + asked;
            break;
        // A kind without a case is never asked about and never dropped.
        default:
            return;
        }
        QPointer<CatalogView> self(this);
        // Read before the prompt, because the node may be gone once it closes. Owner and name are
        // copies and stay valid.
        const bool local = Keys::isItemLocal(*node);
        if (confirm(question) != TessaryUtil::PromptAnswer::Yes || !self)
            return;
        // This way out also skips the refresh at the end, which is meant for database objects.
        if (Keys::isItemAnyDBFSObject(itemType) || Keys::isItemSOLink(itemType)) {
            stored_->dropStoredItem(owner + name, local, itemType);
            return;
        }
        dropItem(dropName, itemType, dropProperty);
        // The owner's items reload whatever the outcome.
        if (self)
            mnuCMRefresh_Click();
    });
}

// Removes the rows and keeps the object, so the tree is not refreshed afterwards.
void CatalogView::mnuCMDelete_Click()
{
    onSelected("mnuCMDelete_Click", [&](ItemFields& fields) {
        Node* node = tvwCM_->selectedItem();
        auto& [owner, name, property, itemType] = fields;
        checkLastCutImage(node, itemType);
        checkImage(node->key(), itemType, false);
        const QString question = loadString(DeleteAllRowsText) + Keys::getItemTypeAsString(itemType) +
                                 QLatin1Char(' ') + owner + QLatin1Char('.') + name + loadString(QuestionEndText);
        QPointer<CatalogView> self(this);
        if (confirm(question) != TessaryUtil::PromptAnswer::Yes || !self)
            return;
        if (Keys::isItemTableType(itemType) || itemType == TessaryMan::cmSnapshot)
            deleteAllTableRows(getSelectedItemName());
    });
}

// Name and property must arrive ready for the statement, quoted or qualified as
// mnuCMDropItem_Click prepares them.
bool CatalogView::dropItem(const QString& name, CvItemType itemType, const QString& property)
{
    return guarded(controlSource, "dropItem", [&] {
        executeStatement(Statements::dropStatement(name, itemType, property), connection_);
        return true;
    }, false);
}

bool CatalogView::deleteAllTableRows(const QString& name)
{
    return guarded(controlSource, "deleteAllTableRows", [&] {
        executeStatement(Statements::deleteAllRowsStatement(name), connection_);
        return true;
    }, false);
}

// Runs one statement and reports the outcome: results go to the host through ShowResults, a
// statement without results sends the connection's text through SetState, and a failure is shown
// to the user. The return value is true only if the statement ran. handedResults is set only when
// results go out, so the caller must start it at false.
bool CatalogView::executeStatement(const QString& statement, const std::shared_ptr<TessaryDBL::Connection>& connection,
                                   bool* handedResults)
{
    return guarded(controlSource, "executeStatement", [&] {
        // Events can arrive while a statement runs, so a second one started from them is refused
        // here.
        if (!globalInfo_ || !connection || running_)
            return false;
        auto profile = globalInfo_->userProfile();
        // No comment markers: a generated statement is one statement, whatever its names hold.
        TessaryMan::BreakStatement runner;
        runner.setAsyncExecute(profile->asyncExecute());
        runner.setAsyncExecuteWaitTime(profile->asyncExecuteWaitTime());
        runner.setCallingWindow(this);
        runner.setConnection(connection);
        runner.setStatement(statement);
        // The virtual mode is used only on an internal connection and when the profile asks for
        // clipped results. The same value goes out with ShowResults, so the host knows how the
        // results were opened.
        std::int32_t resultMode = connection->sqlMode() == TessaryDBL::Internal && profile->clippedResultView()
                                      ? TessaryDBL::brivaneVirtualMode
                                      : TessaryDBL::brivaneSimpleMode;
        runner.setResultMode(resultMode);
        // Tested before the running mark and the hourglass are set, so there is nothing to undo on
        // this way out.
        if (!Functions::isStatementSupported(statement))
            return false;

        QPointer<CatalogView> self(this);
        running_ = true;
        // Clears the mark on every way out, an exception included; if it stayed set, each later
        // statement would be refused. The pointer test keeps it from writing to a view destroyed
        // meanwhile.
        const auto done = qScopeGuard([&] {
            if (self)
                running_ = false;
        });
        setHourglass(TessaryUtil::kxHourglassOn);
        TessaryMan::BreakStatement::Results results;
        const bool ran = runner.executeStatements(results, TessaryDBL::Internal);
        // From here on members may be used only if the view outlived the run.
        if (!self)
            return false;
        // Switched off before the error is shown, so the user does not face the message with a
        // busy pointer.
        setHourglass(TessaryUtil::kxHourglassOff);
        if (!ran) {
            connection->error().showError();
            return false;
        }
        if (!results.isEmpty()) {
            QString caption = statement;
            if (handedResults)
                *handedResults = true;
            // The results are now the host's to read, so the connection they come from has to stay
            // open.
            emit ShowResults(results, caption, resultMode);
            return true;
        }
        emit SetState(connection->error().text(), true);
        return true;
    }, false);
}

// --- stored objects ---

void CatalogView::mnuCMNewFolder_Click()
{
    stored_->newFolder();
}

void CatalogView::mnuCMExecuteItem_Click()
{
    executeSelectedTessaryObject();
}

// Loads the selected stored file and runs its SQL on a connection obtained with the file's own
// isolation level, SQL mode and autocommit, not on the one the view reads the catalog with.
void CatalogView::executeSelectedTessaryObject()
{
    guarded(controlSource, "executeSelectedTessaryObject", [&] {
        const auto fields = selectedFields();
        if (!fields || !Keys::isItemSOFile(fields->itemType) || !globalInfo_)
            return;
        Node* node = tvwCM_->selectedItem();
        QPointer<CatalogView> self(this);
        // Loading can fail, giving null, or let events run that destroy the view; either one ends
        // the command.
        const auto content = stored_->loadStoredObject(Keys::isItemLocal(*node), fields->owner + fields->name);
        if (!content || !self)
            return;
        std::shared_ptr<TessaryDBL::Connection> connection;
        if (!globalInfo_->conMan()->getConnection(content->isoLevel(), content->sqlMode(), content->autoCommit(),
                                                  connection) ||
            !self)
            return;
        // Stays false when the statement is refused, fails or has no results, and the connection
        // is closed in all three cases.
        bool handedResults = false;
        executeStatement(content->sqlData(), connection, &handedResults);
        // The results read from this connection; without them it has nothing left to do.
        if (!handedResults)
            connection->disconnect();
    });
}

}  // namespace TessaryCV
