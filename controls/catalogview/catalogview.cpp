/*
 * Implements the widget that shows a database catalog and the stored objects as a tree below a
 * filter box. loadCatalog builds the top nodes, each expandable folder with a placeholder child,
 * and the loaders for owners, items and users fill a branch later. Nodes are found again by key
 * and recognised by tag, because a load replaces them and makes pointers to them stale. A refresh
 * therefore notes the expanded keys, rebuilds, and expands those keys again. Loads and probes let
 * events run that may destroy the view, so methods hold a QPointer to it and test that before
 * touching a member. The global info has to be set before loadCatalog, which otherwise returns
 * false.
 */
#include "controls/catalogview/catalogview.h"

#include "controls/catalogview/catalogmenu.h"
#include "controls/catalogview/catalogstatements.h"
#include "controls/catalogview/reporter.h"
#include "controls/catalogview/storedobjectbranch.h"
#include "controls/catalogview/strings.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/tabletypes.h"
#include "management/session/userprofile.h"
#include "platform/keycodes/keycodes.h"
#include "platform/treeview/treeview.h"
#include "platform/vaultline/vaultline.h"
#include "util/deferredicon.h"
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/prompt.h"
#include "util/standardicon.h"
#include "util/stdfont.h"
#include "util/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace TessaryCV {

using PlatformTreeView::Node;
using PlatformTreeView::TreeView;
using TessaryMan::CvItemType;
using TessaryUtil::Functions;
namespace Twips = TessaryUtil::Twips;
namespace Keys = NodeKeys;

namespace {

// The images of the tree, in the order of the image list.
constexpr const char* imageKeys[] = {
    "World",        "Indexes",         "SYSTEMTABLE",    "Synonym",   "Sequences",  "USER",
    "FolderClosed", "SQLCUT",          "VIEW",           "FolderClosedCut", "FolderOpenCut", "TABLE",
    "USERGROUP",    "FolderOpen",      "STOREDSQL",      "STOREDVIQ", "LINKVIQ",    "StoredObject",
    "LINKDSQL",     "CreateTable",     "LINKCREATETABLE", "CREATETABLECUT", "LINKCREATETABLECUT", "LINKDSQLCUT",
    "VIQCUT",       "LINKVIQCUT",      "DBPROCINT",      "DBPROCEXT", "STOREDQBE",  "QBECUT",
    "LINKQBE",      "LINKQBECUT",      "Continue",       "TRIGGERS",  "SCHEMA",     "lt",
};

// The keys of the hash are the image names that nodes are given, so a new image needs an entry in
// imageKeys and an svg resource of the same name.
QHash<QString, QIcon> imageList()
{
    QHash<QString, QIcon> images;
    // The suffix names the format: without it the icon asks the MIME
    // database to read each file's content first. Each picture is read when
    // a node first shows it.
    for (const char* key : imageKeys) {
        const QString file = QStringLiteral(":/catalogview/") + QString::fromLatin1(key) + QStringLiteral(".svg");
        // The lambda keeps its own copy of the file name, since it runs long after this loop has
        // ended.
        images.insert(QString::fromLatin1(key), TessaryUtil::deferredIcon([file] { return QIcon(file); }));
    }
    return images;
}

// The image of a node when it is cut, and when it is not.
struct CutImages {
    const char* cut;
    const char* normal;
};

// A type without an entry keeps its picture when it is cut. Stored object folders are not listed,
// because checkImage treats them separately.
const QHash<int, CutImages>& cutImages()
{
    static const QHash<int, CutImages> images = {
        {TessaryMan::cmStoredDSQL, {"SQLCUT", "STOREDSQL"}},
        {TessaryMan::cmStoredVIQ, {"VIQCUT", "STOREDVIQ"}},
        {TessaryMan::cmStoredQBE, {"QBECUT", "STOREDQBE"}},
        {TessaryMan::cmStoredDraft, {"CREATETABLECUT", "CreateTable"}},
        {TessaryMan::cmLinkDSQL, {"LINKDSQLCUT", "LINKDSQL"}},
        {TessaryMan::cmLinkVIQ, {"LINKVIQCUT", "LINKVIQ"}},
        {TessaryMan::cmLinkQBE, {"LINKQBECUT", "LINKQBE"}},
        {TessaryMan::cmLinkDraft, {"LINKCREATETABLECUT", "LINKCREATETABLE"}},
    };
    return images;
}

// Tags of the category folders that the Refresh command reloads, and the loader kind of each.
constexpr const char* folderWords[] = {"TABLES", "INDEXES", "SEQUENCES", "DBPROC", "TRIGGERS", "SCHEMATA"};

// The loader kind of a catalog item's type, itemNone for other nodes.
CmItemsToLoad kindOfItemType(CvItemType itemType)
{
    // Views, system tables, snapshots and synonyms share the branch of the tables, so refreshing
    // one of them reloads the whole table list of its owner.
    switch (itemType) {
    case TessaryMan::cmTable:
    case TessaryMan::cmView:
    case TessaryMan::cmSystem:
    case TessaryMan::cmSnapshot:
    case TessaryMan::cmSynonym:
        return itemTables;
    case TessaryMan::cmIndex:
        return itemIndexes;
    case TessaryMan::cmSequence:
        return itemSequence;
    case TessaryMan::cmDBProcInt:
    case TessaryMan::cmDBProcExt:
        return itemDBProc;
    case TessaryMan::cmTrigger:
        return itemTriggers;
    default:
        return itemNone;
    }
}

QString placeholderKey(const QString& key)
{
    // Doubling gives the placeholder a key that differs from its folder's own: folder "AB" gets
    // the child "ABAB".
    return key + key;
}

}  // namespace

CatalogView::CatalogView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CatalogView"));
    // The children come first, so that the stored object branch receives a view whose tree already
    // exists.
    buildChildren();
    stored_ = std::make_unique<StoredObjectBranch>(*this);
    connect(qApp, &QApplication::focusChanged, this, &CatalogView::focusChanged);
}

CatalogView::~CatalogView()
{
    // The focus moves while the widget goes: it must not reach this half-destroyed object.
    if (qApp)
        disconnect(qApp, &QApplication::focusChanged, this, &CatalogView::focusChanged);
    stopLoading_ = true;
    // An open label editor commits while the window closes: no handler of this object may run then.
    tvwCM_->blockSignals(true);
    // closeFileSystem is called twice on this path, since clearResults calls it too, so it has to
    // bear a repeated call.
    guarded(controlSource, "UserControl_Terminate", [&] {
        stored_->closeFileSystem();
        clearResults();
    });
}

// Creates the filter bar, the tree and the delete timer, and wires their signals. The event
// filters go in near the end because eventFilter reads the filter box and its line edit, and the
// closing resizeControls needs both the frame and the tree.
void CatalogView::buildChildren()
{
    frmTableList_ = new QFrame(this);
    frmTableList_->setObjectName(QStringLiteral("frmTableList"));
    frmTableList_->setFrameShape(QFrame::NoFrame);
    // Sizes are in twips, 1440 to the inch: at 96 dpi the filter box of 1650 is 110 pixels wide.
    // The button starts at 1700, which leaves a gap of 50 twips.
    Twips::setSize(frmTableList_, 2000, 325);

    lstTableFilter_ = new QComboBox(frmTableList_);
    lstTableFilter_->setObjectName(QStringLiteral("lstTableFilter"));
    lstTableFilter_->setEditable(true);
    lstTableFilter_->setInsertPolicy(QComboBox::NoInsert);
    lstTableFilter_->setToolTip(QStringLiteral("Catalog Objects start with ..."));
    Twips::place(lstTableFilter_, 0, 0, 1650, 315);

    cmdRefresh_ = new QToolButton(frmTableList_);
    cmdRefresh_->setObjectName(QStringLiteral("cmdRefresh"));
    cmdRefresh_->setIcon(TessaryUtil::standardIcon(QStyle::SP_BrowserReload, style()));
    cmdRefresh_->setToolTip(QStringLiteral("Refresh"));
    Twips::place(cmdRefresh_, 1700, 0, 310, 310);

    tvwCM_ = new TreeView(this);
    tvwCM_->setObjectName(QStringLiteral("tvwCM"));
    tvwCM_->setImageList(imageList());

    tmrDelete_ = new QTimer(this);
    tmrDelete_->setObjectName(QStringLiteral("tmrDelete"));
    // The timer is neither started here nor single-shot: once started it fires every 400 ms until
    // it is stopped.
    tmrDelete_->setInterval(400);

    connect(tvwCM_, &TreeView::Expand, this, &CatalogView::tvwCM_Expand);
    connect(tvwCM_, &TreeView::Collapse, this, &CatalogView::tvwCM_Collapse);
    connect(tvwCM_, &TreeView::Click, this, &CatalogView::tvwCM_Click);
    connect(tvwCM_, &TreeView::KeyDown, this, &CatalogView::tvwCM_KeyDown);
    connect(tvwCM_, &TreeView::DblClick, this, &CatalogView::tvwCM_DblClick);
    connect(tvwCM_, &TreeView::MouseDown, this, &CatalogView::tvwCM_MouseDown);
    connect(tvwCM_, &TreeView::MouseMove, this, &CatalogView::tvwCM_MouseMove);
    connect(tvwCM_, &TreeView::MouseUp, this, &CatalogView::tvwCM_MouseUp);
    connect(tvwCM_, &TreeView::BeforeLabelEdit, this, &CatalogView::tvwCM_BeforeLabelEdit);
    connect(tvwCM_, &TreeView::AfterLabelEdit, this, &CatalogView::tvwCM_AfterLabelEdit);
    connect(tvwCM_, &TreeView::OLEStartDrag, this, &CatalogView::tvwCM_OLEStartDrag);
    connect(tvwCM_, &TreeView::OLEDragOver, this, &CatalogView::tvwCM_OLEDragOver);
    connect(tvwCM_, &TreeView::OLECompleteDrag, this, &CatalogView::tvwCM_OLECompleteDrag);
    connect(tvwCM_, &TreeView::OLEDragDrop, this, &CatalogView::tvwCM_OLEDragDrop);
    buildMenu();
    connect(cmdRefresh_, &QToolButton::clicked, this, &CatalogView::cmdRefresh_Click);
    connect(lstTableFilter_, &QComboBox::editTextChanged, this, &CatalogView::lstTableFilter_Change);
    connect(tmrDelete_, &QTimer::timeout, this, &CatalogView::tmrDelete_Timer);
    // The box and its line edit are both watched, so a key release counts whichever of the two
    // receives it.
    lstTableFilter_->installEventFilter(this);
    lstTableFilter_->lineEdit()->installEventFilter(this);
    frmTableList_->installEventFilter(this);
    cmdRefresh_->installEventFilter(this);
    resizeControls();
}

// --- properties ---

std::int32_t CatalogView::fileSystemHandle()
{
    // The session and the local root belong to the stored object branch; this and the following
    // accessors just pass through to it.
    return stored_->fileSystemHandle();
}

const QString& CatalogView::localRoot() const
{
    return stored_->localRoot();
}

TessaryMan::FileSaveState CatalogView::saveFileInFolder(const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC,
                                                        const QString& sPath, const QString& sFileName, bool bUpdate)
{
    return stored_->saveFileInFolder(oSFC, sPath, sFileName, bUpdate);
}

QString CatalogView::selectedSOFolder()
{
    return stored_->selectedSOFolder();
}

void CatalogView::setSelectedSOFolder(const QString& sPath)
{
    stored_->setSelectedSOFolder(sPath);
}

bool CatalogView::soFileExists(const QString& sFullPath)
{
    return stored_->soFileExists(sFullPath);
}

void CatalogView::setAppVersion(std::int32_t version)
{
    appVersion_ = version;
}

void CatalogView::setTinyMode(bool tiny)
{
    tinyMode_ = tiny;
}

void CatalogView::setStopLoading(bool stop)
{
    // Besides this setter, clear, the Pause key and the destructor raise the flag, while
    // loadCatalog and showEvent lower it.
    stopLoading_ = stop;
}

void CatalogView::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    guarded(controlSource, "P_SET globalInfo", [&] {
        globalInfo_ = std::move(globalInfo);
        // A null global info is accepted and leaves the current fonts as they are.
        if (globalInfo_)
            setFont(globalInfo_->userProfile()->getUserStdFont()->toQFont());
    });
}

void CatalogView::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    guarded(controlSource, "P_SET Connection", [&] {
        connection_ = std::move(connection);
        // Word and image are chosen together, so that the column the queries use and the picture
        // of the owner nodes agree. A null connection falls back to owner and USER. Nodes already
        // in the tree are not touched, so a new connection shows after the next load.
        const bool schemas = connection_ && connection_->dataBaseHasSchemaCatalog();
        ownerWord_ = schemas ? QStringLiteral("schema") : QStringLiteral("owner");
        ownerImage_ = schemas ? QStringLiteral("SCHEMA") : QStringLiteral("USER");
    });
}

void CatalogView::setStyle(int style)
{
    guarded(controlSource, "Let style", [&] { tvwCM_->setTreeStyle(style); });
}

// Hides QWidget::setFont: the font goes to the tree and the filter box, and the view's own font
// stays unchanged.
bool CatalogView::setFont(const QFont& newFont)
{
    return guarded(controlSource, "setFont", [&] {
        tvwCM_->setFont(newFont);
        lstTableFilter_->setFont(newFont);
        tvwCM_->update();
        lstTableFilter_->update();
        return true;
    }, false);
}

void CatalogView::setUseLocalFolderInd(bool)
{
    // The argument is ignored and no state changes; the caller gets a message box instead.
    TessaryUtil::messageBox(loadString(PropertyNotValidText), TessaryUtil::PromptButtons::Ok,
                            TessaryUtil::PromptIcon::Critical);
}

void CatalogView::showLastDBError()
{
    if (connection_)
        connection_->showLastDBError();
}

// --- building the top of the tree ---

void CatalogView::clear()
{
    // Leaves the tree empty and ready for another load: loading_ is reset, and stopLoading_ stays
    // raised until loadCatalog or showEvent lowers it. The pending Continue key is dropped because
    // its node goes with the others.
    guarded(controlSource, "clear", [&] {
        stopLoading_ = true;
        loading_ = false;
        for (std::size_t i = 0; i < slots_.size(); ++i)
            releaseSlot(i);
        pendingContinueKey_.clear();
        tvwCM_->clearNodes();
    });
}

bool CatalogView::loadCatalog(const QString& sUser, const QString& sFilter, CmItemsToLoad itemToLoad)
{
    // Stored before the checks, so even a refused call decides which kind the next
    // cmdRefresh_Click loads.
    itemsToLoad_ = itemToLoad;
    // loading_ keeps out a second load that an event could start while the first one is still
    // probing; that call returns false and leaves the tree alone.
    if (!globalInfo_ || loading_)
        return false;
    QPointer<CatalogView> self(this);
    loading_ = true;  // the probes below let events run
    const bool built = guarded(controlSource, "loadCatalog", [&] {
        // The marked, pending and owned-users keys all name nodes that clearNodes is about to
        // remove. Keeping one could make a later call act on a new node that happens to have the
        // same key.
        markedKey_.clear();
        stopLoading_ = false;
        user_ = sUser;
        filter_ = sFilter;
        stored_->setLocalRoot(globalInfo_->userProfile()->localRoot());
        for (std::size_t i = 0; i < slots_.size(); ++i)
            releaseSlot(i);
        pendingContinueKey_.clear();
        ownedUsersFolderKey_.clear();
        tvwCM_->clearNodes();

        // The probe is skipped in tiny mode and on an exclusive connection; the stored objects
        // root then falls back to the local folder.
        useFileSystem_ = false;
        if (!tinyMode_ && globalInfo_->conMan()->isNotExclusive()) {
            // A new probe opens a new session: the old one goes first.
            stored_->closeFileSystem();
            // The answer waits in a local variable until self has been tested: assigning the
            // member directly would write into a destroyed view if the probe's events had deleted
            // it.
            const bool useFileSystem = checkForDbFileSystem();
            if (!self)
                return false;
            useFileSystem_ = useFileSystem;
        }
        if (!self)
            return false;
        // A session opened ahead that the probes did not adopt has no use.
        stored_->discardFileSystemAhead();

        const bool storedObjectsOnly = itemToLoad == itemStoredObjects;
        if (storedObjectsOnly || itemToLoad == itemAll)
            stored_->checkForLocalFolder();
        // The filter applies to catalog names, so the bar goes when stored objects alone are
        // shown. Hiding it is not enough: resizeControls places the tree by the frame's height,
        // which therefore has to be 0 before that call.
        frmTableList_->setVisible(!storedObjectsOnly);
        Twips::setHeight(frmTableList_, storedObjectsOnly ? 0 : 325);
        resizeControls();

        if (storedObjectsOnly) {
            addStoredObjectsRoot();
            return true;
        }

        // A full load hangs its folders below the database node. For a single kind root stays
        // null, and !root then makes that folder a top-level node.
        Node* root = itemToLoad == itemAll ? addDatabaseRoot() : nullptr;
        if (itemToLoad == itemTables) {
            // The probe inside may have destroyed the view, so this path returns at once and
            // touches no member.
            addTablesFolder(true);
            return true;
        }
        const bool all = itemToLoad == itemAll;
        if (all)
            addTablesFolder(false);
        if (!self)
            return false;
        if (all || itemToLoad == itemIndexes)
            addCategoryFolder(801, itemIndexes, !root);
        if (all || itemToLoad == itemSequence)
            addCategoryFolder(802, itemSequence, !root);
        // The key is kept because a user node may sit below a group: a refresh on it then reaches
        // the folder without climbing the tree.
        if (all || itemToLoad == itemOwnedUser)
            ownedUsersFolderKey_ = addCategoryFolder(805, itemOwnedUser, !root)->key();
        if (all || itemToLoad == itemDBProc)
            addCategoryFolder(810, itemDBProc, !root);
        if (all || itemToLoad == itemTriggers)
            addCategoryFolder(240, itemTriggers, !root);
        // Selecting the database node gives a following menu refresh a node to work on; without a
        // selection it does nothing.
        if (root)
            tvwCM_->setSelectedItem(root);
        return true;
    }, false);
    // Reset outside the guarded block, so that a load which ended early does not lock out the next
    // one. The member is touched only if the view still exists.
    if (self)
        loading_ = false;
    return built;
}

void CatalogView::openFileSystemAhead(const TessaryDBL::Connections& conMan)
{
    // Ignored during a load, which manages the session itself. Otherwise the next loadCatalog
    // takes the session over or discards it.
    if (!loading_)
        stored_->openFileSystemAhead(conMan);
}

void CatalogView::discardFileSystemAhead()
{
    stored_->discardFileSystemAhead();
}

void CatalogView::prepareImages()
{
    // Asking for a pixmap makes the deferred icons read their files now. These two are the images
    // that the nodes built by loadCatalog use, so the first load does not wait for them.
    for (const char* key : {"World", "FolderClosed"})
        tvwCM_->icon(QString::fromLatin1(key)).pixmap(tvwCM_->iconSize());
}

void CatalogView::addStoredObjectsRoot()
{
    Node* root = nullptr;
    // The two roots differ in key and tag, so expanding and refreshing can tell the database's
    // file system from the local folder. Both tags begin with the same folder prefix.
    if (useFileSystem_) {
        root = tvwCM_->add(nullptr, PlatformTreeView::tvwLast, Keys::storedObjectsRootKey, loadString(StoredObjectsRootText),
                           QStringLiteral("FolderClosed"));
        root->setTag(Keys::storedObjectFolderTag + Keys::storedObjectMain);
    } else {
        root = tvwCM_->add(nullptr, PlatformTreeView::tvwLast, Keys::localFolderRootKey, Keys::localFolder,
                           QStringLiteral("FolderClosed"));
        root->setTag(Keys::storedObjectFolderTag + Keys::localFolder);
    }
    // An empty root would offer nothing to expand; the placeholder stands in until the directory
    // is read.
    tvwCM_->add(root, PlatformTreeView::tvwChild, placeholderKey(root->key()), root->nodeText() + root->nodeText());
    tvwCM_->setSelectedItem(root);
}

Node* CatalogView::addDatabaseRoot()
{
    Node* root = tvwCM_->add(nullptr, PlatformTreeView::tvwLast, Keys::rootKey, globalInfo_->conMan()->dataBase(),
                             QStringLiteral("World"));
    // The tag repeats the key, and mnuCMRefresh_Click recognises the database node by it and
    // reloads the whole tree.
    root->setTag(Keys::rootKey);
    root->setExpanded(true);
    Node* stored = tvwCM_->add(root, PlatformTreeView::tvwChild, Keys::storedObjectsRootKey, loadString(StoredObjectsRootText),
                               QStringLiteral("FolderClosed"));
    stored->setTag(Keys::storedObjectFolderTag + Keys::storedObjectMain);
    tvwCM_->add(stored, PlatformTreeView::tvwChild, placeholderKey(stored->key()),
                stored->nodeText() + stored->nodeText());
    return root;
}

void CatalogView::addTablesFolder(bool top)
{
    const QPointer<CatalogView> self(this);  // the probe lets events run
    const bool typed = checkForTableTypeColumn();
    if (!self)
        return;
    if (typed) {
        addCategoryFolder(800, itemTables, top);
        return;
    }
    // Without the type column no tables folder is added. The message is left out when
    // checkReconnect returns true.
    if (!checkReconnect())
        TessaryUtil::messageBox(loadString(CatalogNotLoadedText), TessaryUtil::PromptButtons::Ok,
                                TessaryUtil::PromptIcon::Critical);
}

// The filter shows in the folder's text but not in its key: with filter AB the text ends in "
// (AB)", while the key depends on caption and kind alone. That way setNodeInfo finds an expanded
// folder again after the filter has changed. The owned users folder shows no filter, because its
// query takes none.
Node* CatalogView::addCategoryFolder(int captionId, CmItemsToLoad kind, bool top)
{
    const QString caption = loadString(captionId);
    QString text = caption;
    if (!filter_.isEmpty() && kind != itemOwnedUser)
        text += QStringLiteral(" (") + filter_ + QStringLiteral(")");
    Node* root = top ? nullptr : tvwCM_->item(Keys::rootKey);
    Node* folder = tvwCM_->add(root, top ? PlatformTreeView::tvwLast : PlatformTreeView::tvwChild,
                               Keys::categoryFolderKey(caption, kind), text, QStringLiteral("FolderClosed"));
    // The tag carries the kind word, from which a refresh and reloadOwner work out which loader
    // the folder needs.
    folder->setTag(Keys::kindWord(kind));
    folder->setSorted(true);
    tvwCM_->add(folder, PlatformTreeView::tvwChild, QStringLiteral("Brivane.") + caption + caption, caption + caption);
    return folder;
}

// Refreshes what the selected node stands for, not the whole tree. With nothing selected no load
// takes place, yet the result is true.
bool CatalogView::refreshCatalog(const QString& sUser, const QString& sFilter)
{
    return guarded(controlSource, "refreshCatalog", [&] {
        user_ = sUser;
        filter_ = sFilter;
        markedKey_.clear();
        mnuCMRefresh_Click();
        return true;
    }, false);
}

void CatalogView::cmdRefresh_Click()
{
    guarded(controlSource, "cmdRefresh_Click", [&] {
        if (!globalInfo_)
            return;
        QPointer<CatalogView> self(this);
        setHourglass(TessaryUtil::kxArrowHourglassOn);
        // Has to come before loadCatalog, which removes the nodes whose expanded state is read
        // here.
        const QString nodes = getNodeInfo();
        loadCatalog(globalInfo_->conMan()->uid(), lstTableFilter_->currentText(), itemsToLoad_);
        if (!self)
            return;
        setNodeInfo(nodes, true);
        if (!self)
            return;
        setHourglass(TessaryUtil::kxHourglassOff);
        const QString text = lstTableFilter_->currentText();
        // A filter enters the list once, at the top; "Ab" and "AB" count as two. The text is
        // written back in case the insertion changed the current entry.
        if (lstTableFilter_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            lstTableFilter_->insertItem(0, text);
            lstTableFilter_->setEditText(text);
        }
    });
}

// The tag of the selected node decides how much is reloaded: the whole tree, the owners of a
// folder, the items of one owner, the owned users or a directory. Nodes without a matching tag go
// by the item type in their key.
void CatalogView::mnuCMRefresh_Click()
{
    guarded(controlSource, "mnuCMRefresh_Click", [&] {
        Node* node = tvwCM_->selectedItem();
        if (!node)
            return;
        QPointer<CatalogView> self(this);
        const QString nodes = getNodeInfo();
        const CvItemType itemType = getSelectedTybleType();
        // Tag, key, state and parent are copied up front, because any of the loads below may
        // delete the node.
        const QString tag = node->tag();
        const QString key = node->key();
        const bool expanded = node->isExpanded();
        const QString parentKey = node->parentNode() ? node->parentNode()->key() : QString();

        setHourglass(TessaryUtil::kxArrowHourglassOn);
        const auto isFolderTag = [&] {
            // A prefix match, so that a tag still counts when a loaded mark follows its folder
            // word.
            return std::any_of(std::begin(folderWords), std::end(folderWords),
                               [&](const char* word) { return tag.startsWith(QLatin1String(word)); });
        };
        if (tag == Keys::rootKey) {
            loadCatalog(user_, lstTableFilter_->currentText(), itemsToLoad_);
            if (self)
                setNodeInfo(nodes, true);
        } else if (isFolderTag()) {
            loadItemOwners(key, Keys::kindOfWord(Keys::withoutLoadedMark(tag)));
        } else if (tag.startsWith(Keys::itemOwnerTag)) {
            const CmItemsToLoad kind = Keys::kindOfWord(Keys::withoutLoadedMark(tag.mid(Keys::itemOwnerTag.size())));
            // A collapsed owner shows no items worth reloading, so the owner list of its folder is
            // read anew; an expanded one gets just its own items.
            if (!expanded)
                loadItemOwners(parentKey, kind);
            else
                loadItems(key, kind);
        } else if (tag.startsWith(Keys::kindWord(itemOwnedUser))) {
            // A collapsed folder is left alone.
            if (expanded)
                loadOwnedUsers(key);
        } else if (itemType == TessaryMan::cmUser || itemType == TessaryMan::cmUserGroup) {
            // Reloads the complete folder by its remembered key, whatever level the selected user
            // or group is on.
            loadOwnedUsers(ownedUsersFolderKey_);
        } else if (itemType == TessaryMan::cmSOFolder) {
            // The node pointer is still good here, since no load has run on this path.
            stored_->readDirectory(node);
        } else if (const CmItemsToLoad kind = kindOfItemType(itemType); kind != itemNone && !parentKey.isEmpty()) {
            // An item cannot be reloaded by itself: its parent is the owner node, and all items of
            // that owner are read again.
            loadItems(parentKey, kind);
        }
        if (self)
            setHourglass(TessaryUtil::kxHourglassOff);
    });
}

// Brings the open branches up to date after a change to one owner's objects. Collapsed folders and
// collapsed owners are skipped, and a busy view, an empty owner or a type without a loader kind
// ends the call at once.
void CatalogView::reloadOwner(CvItemType itemType, const QString& owner)
{
    guarded(controlSource, "reloadOwner", [&] {
        const CmItemsToLoad kind = kindOfItemType(itemType);
        if (kind == itemNone || owner.isEmpty() || isBusy())
            return;
        // Found first: every load rebuilds part of the tree.
        QStringList ownerKeys;
        QStringList folderKeys;
        // The tree counts its nodes from 1, so the loop runs up to and including count().
        for (int i = 1; i <= tvwCM_->count(); ++i) {
            Node* folder = tvwCM_->item(i);
            if (Keys::withoutLoadedMark(folder->tag()) != Keys::kindWord(kind) || !folder->isExpanded())
                continue;
            Node* ownerNode = folder->child();
            while (ownerNode && ownerNode->nodeText() != owner)
                ownerNode = ownerNode->next();
            // An open folder that lacks the owner needs its owner list read again, for instance
            // when the owner has just got its first object of this kind. An owner that is listed
            // and open needs its items only.
            if (!ownerNode)
                folderKeys << folder->key();
            else if (ownerNode->isExpanded())
                ownerKeys << ownerNode->key();
        }
        if (ownerKeys.isEmpty() && folderKeys.isEmpty())
            return;
        QPointer<CatalogView> self(this);
        Node* selected = tvwCM_->selectedItem();
        // The selection is kept as a key because the loads may replace the selected node. If the
        // key no longer exists afterwards, the selection stays as the loads left it.
        const QString selectedKey = selected ? selected->key() : QString();
        for (const QString& key : ownerKeys) {
            if (self)
                loadItems(key, kind);
        }
        for (const QString& key : folderKeys) {
            if (self)
                loadItemOwners(key, kind);
        }
        if (!self)
            return;
        if (Node* former = selectedKey.isEmpty() ? nullptr : tvwCM_->find(selectedKey))
            tvwCM_->setSelectedItem(former);
    });
}

// Unlike clear, this leaves the nodes in the tree and lets go of the result slots and the file
// system session behind them.
void CatalogView::clearResults()
{
    guarded(controlSource, "clearResults", [&] {
        stored_->closeFileSystem();
        // Slot numbers stay taken: a Continue node still in the tree must not reach another owner's cursor.
        for (std::size_t i = 0; i < slots_.size(); ++i)
            releaseSlot(i);
    });
}

// --- node keys of the selection ---

CvItemType CatalogView::getSelectedTybleType()
{
    // The type is read from the node's key, not from its tag or image. No selection, or a key that
    // does not split into item parts, gives cmUnknown.
    return guarded(controlSource, "getSelectedTybleType", [&] {
        Node* node = tvwCM_->selectedItem();
        QString owner, name, property;
        CvItemType itemType = TessaryMan::cmUnknown;
        if (node && Keys::splitItemKeyInfo(node->key(), owner, name, property, itemType))
            return itemType;
        return TessaryMan::cmUnknown;
    }, TessaryMan::cmUnknown);
}

QString CatalogView::getSelectedItemName()
{
    return guarded(controlSource, "getSelectedItemName", [&] {
        Node* node = tvwCM_->selectedItem();
        if (!node)
            return QString();
        // Top-level nodes and nodes with short keys give their plain text. Any other node is
        // joined with its parent's text, so T below O becomes "O"."T"; that is an object name only
        // when the parent is an owner node.
        if (node->key().size() <= 8 || !node->parentNode())
            return node->nodeText();
        // The names go into statements: embedded double quotes are doubled.
        return CatalogStatements::qualifiedName(node->parentNode()->nodeText(), node->nodeText());
    }, QString());
}

// Lists the keys of the expanded nodes, each followed by the level 3 separator, and closes with
// one level 2 separator. With nothing expanded the closing separator alone is returned, so the
// text is not empty. setNodeInfo reads this same form.
QString CatalogView::getNodeInfo()
{
    QString text;
    guarded(controlSource, "GetNodeInfo", [&] {
        const QString separator = Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel3);
        const int count = tvwCM_->count();
        for (int i = 1; i <= count; ++i) {
            Node* node = tvwCM_->item(i);
            if (node->isExpanded())
                text += node->key() + separator;
        }
    });
    return text + Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2);
}

bool CatalogView::setNodeInfo(const QString& sNodeInfo, bool bRestore)
{
    return guarded(controlSource, "setNodeInfo", [&] {
        if (sNodeInfo.isEmpty())
            return false;
        QString list = sNodeInfo;
        QString keys;
        Functions::getNextToken(list, keys, Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2));
        // Without bRestore the call stops here: it reports true for any non-empty text and expands
        // nothing.
        if (!bRestore)
            return true;
        QPointer<CatalogView> self(this);
        const QString separator = Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel3);
        QString key;
        while (Functions::getNextToken(keys, key, separator)) {
            // Expanding a node can start a load that lets events run, so the view is tested again
            // before each key.
            if (!self)
                return false;
            // A key without a node is skipped. A node deep in the tree is found only if its
            // parents were filled by then, so their keys have to come earlier in the list.
            if (Node* node = key.isEmpty() ? nullptr : tvwCM_->find(key))
                node->setExpanded(true);
        }
        return true;
    }, false);
}

void CatalogView::checkImage(const QString& key, CvItemType itemType, bool cut)
{
    guarded(controlSource, "checkImage", [&] {
        Node* node = tvwCM_->find(key);
        if (!node)
            return;
        if (itemType == TessaryMan::cmSOFolder) {
            const QString closed = QStringLiteral("FolderClosed");
            const QString closedCut = QStringLiteral("FolderClosedCut");
            // The swap requires the exact counterpart: an open folder keeps its picture, and so
            // does one that already has the wanted image.
            if (cut && node->image() == closed)
                node->setImage(closedCut);
            else if (!cut && node->image() == closedCut)
                node->setImage(closed);
            return;
        }
        if (const auto images = cutImages().find(itemType); images != cutImages().end())
            node->setImage(QString::fromLatin1(cut ? images->cut : images->normal));
    });
}

// Keeps at most one node marked. The former one gets its normal picture back through its key,
// which does no harm if that node has gone since. The new node is just remembered here; its cut
// picture needs a separate checkImage call, and a null node clears the mark.
void CatalogView::checkLastCutImage(Node* node, CvItemType itemType)
{
    guarded(controlSource, "checkLastCutImage", [&] {
        if (!markedKey_.isEmpty())
            checkImage(markedKey_, markedType_, false);
        markedKey_ = node ? node->key() : QString();
        markedType_ = itemType;
    });
}

// --- filter box ---

QString CatalogView::tableFilter()
{
    return guarded(controlSource, "Get tableFilter", [&] { return lstTableFilter_->currentText(); }, QString());
}

void CatalogView::loadTableFilterList()
{
    guarded(controlSource, "loadTableFilterList", [&] {
        lstTableFilter_->clear();
        if (!globalInfo_)
            return;
        auto profile = globalInfo_->userProfile();
        // The entries * and % are not listed, and as the current filter they turn into an empty
        // text: the queries append % themselves, so empty already means no restriction.
        const auto listed = [](const QString& entry) {
            return !entry.isEmpty() && entry != QLatin1String("*") && entry != QLatin1String("%");
        };
        for (int position = 1; position <= 10; ++position)
            if (const QString entry = profile->getTableFilterList(position); listed(entry))
                lstTableFilter_->addItem(entry);
        // A blank entry closes the list, so that the user can pick "no filter".
        lstTableFilter_->addItem(QString());
        const QString current = profile->tableFilter();
        lstTableFilter_->setEditText(current == QLatin1String("*") || current == QLatin1String("%") ? QString()
                                                                                                   : current);
    });
}

void CatalogView::saveTableFilterList()
{
    guarded(controlSource, "saveTableFilterList", [&] {
        if (!globalInfo_ || !globalInfo_->conMan()->isConnected())
            return;
        auto profile = globalInfo_->userProfile();
        // The old list is emptied first, otherwise its entries would remain beside the ones added
        // below. The save calls come last, after the profile has received all values.
        profile->clearFilterList();
        profile->setTableFilter(lstTableFilter_->currentText());
        for (int i = 0; i < lstTableFilter_->count(); ++i)
            profile->addTableFilterList(lstTableFilter_->itemText(i));
        profile->setExpandedNodes(getNodeInfo());
        profile->saveExpandedNodesInReg();
        profile->saveTableFilterInReg();
    });
}

void CatalogView::lstTableFilter_Change(const QString& text)
{
    // setText below emits editTextChanged again; filterChanging_ makes that nested call return at
    // once.
    if (filterChanging_ || !globalInfo_)
        return;
    guarded(controlSource, "lstTableFilter_Change", [&] {
        if (!globalInfo_->userProfile()->cmFilterInputUpper())
            return;
        QLineEdit* edit = lstTableFilter_->lineEdit();
        // setText moves the caret to the end, so its place is saved. Typing b between A and C
        // gives "AbC" with the caret at 2; the text becomes "ABC" and the caret returns to 2.
        const int caret = edit->cursorPosition();
        filterChanging_ = true;
        edit->setText(text.toUpper());
        filterChanging_ = false;
        edit->setCursorPosition(caret);
    });
    // Cleared once more outside the guarded block, so that an early end in there cannot leave the
    // handler switched off.
    filterChanging_ = false;
}

void CatalogView::lstTableFilter_KeyUp()
{
    guarded(controlSource, "lstTableFilter_KeyUp", [&] {
        // Each key release stores the filter in the profile; the tree keeps its content until a
        // refresh.
        if (globalInfo_)
            globalInfo_->userProfile()->setTableFilter(lstTableFilter_->currentText());
    });
}

// --- the control's own surface ---

void CatalogView::focusChanged(QWidget*, QWidget* now)
{
    // now is null when the focus leaves the application, which counts as no focus.
    hasFocus_ = now && (now == this || isAncestorOf(now));
}

void CatalogView::resizeControls()
{
    guarded(controlSource, "resizeControls", [&] {
        Twips::placeAt(frmTableList_, 0, 10);
        // The tree starts right below the filter frame. With the frame at y 1, 22 pixels high, and
        // a gap of 1, treeTop is 24, and a view 300 pixels high leaves 276 for the tree.
        const int treeTop = frmTableList_->height() + frmTableList_->y() + Twips::toPixelsY(10);
        int width = tvwCM_->width();
        int height = tvwCM_->height();
        // A view too small for the subtraction keeps the tree's former width or height, so no zero
        // or negative size is set.
        if (this->width() > Twips::toPixelsX(20))
            width = this->width() - Twips::toPixelsX(20);
        if (treeTop < this->height())
            height = this->height() - treeTop;
        tvwCM_->setGeometry(0, treeTop, width, height);
    });
}

void CatalogView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    resizeControls();
}

void CatalogView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Lowers a stop request left over from the Pause key or clear before the view was shown.
    stopLoading_ = false;
}

void CatalogView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Pause)
        stopLoading_ = true;
    QWidget::keyPressEvent(event);
}

void CatalogView::mousePressEvent(QMouseEvent* event)
{
    // The base class is not called, so the event stays accepted and does not travel on to the
    // parent widget; the signal takes its place.
    emit MouseDown(PlatformKeys::buttonMask(event->button()), PlatformKeys::shiftMask(event->modifiers()),
                   event->position().x(), event->position().y());
}

void CatalogView::mouseMoveEvent(QMouseEvent* event)
{
    if (globalInfo_ && globalInfo_->hourglass()->state() == TessaryUtil::kxIBeam)
        globalInfo_->hourglass()->setState(TessaryUtil::kxHourglassOff);
    // A move event has no single button, so the mask comes from buttons(), the ones held down,
    // where press and release use button().
    emit MouseMove(PlatformKeys::buttonMask(event->buttons()), PlatformKeys::shiftMask(event->modifiers()),
                   event->position().x(), event->position().y());
}

void CatalogView::mouseReleaseEvent(QMouseEvent* event)
{
    emit MouseUp(PlatformKeys::buttonMask(event->button()), PlatformKeys::shiftMask(event->modifiers()),
                 event->position().x(), event->position().y());
}

bool CatalogView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == lstTableFilter_ || watched == lstTableFilter_->lineEdit()) && event->type() == QEvent::KeyRelease)
        lstTableFilter_KeyUp();
    // Presses on the bar and on the refresh button count as presses on the view, but their
    // coordinates remain relative to the widget that was hit. The cast relies on the type test
    // before it.
    if ((watched == frmTableList_ || watched == cmdRefresh_) && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        emit MouseDown(PlatformKeys::buttonMask(mouse->button()), PlatformKeys::shiftMask(mouse->modifiers()),
                       mouse->position().x(), mouse->position().y());
    }
    // The events are just observed: the base class result lets the watched widgets handle them as
    // usual.
    return QWidget::eventFilter(watched, event);
}

}  // namespace TessaryCV
