#include "controls/catalogview/catalogview.h"

#include "controls/catalogview/catalogmenu.h"
#include "controls/catalogview/catalogstatements.h"
#include "controls/catalogview/reporter.h"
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
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/prompt.h"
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

QHash<QString, QIcon> imageList()
{
    QHash<QString, QIcon> images;
    for (const char* key : imageKeys)
        images.insert(QString::fromLatin1(key), QIcon(QStringLiteral(":/catalogview/") + QString::fromLatin1(key)));
    return images;
}

// The image of a node when it is cut, and when it is not.
struct CutImages {
    const char* cut;
    const char* normal;
};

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

QString withoutLoadedMark(const QString& tag)
{
    return tag.endsWith(Keys::loadedMark) ? tag.chopped(Keys::loadedMark.size()) : tag;
}

// The loader kind of a catalog item's type, itemNone for other nodes.
CmItemsToLoad kindOfItemType(CvItemType itemType)
{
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
    return key + key;
}

}  // namespace

CatalogView::CatalogView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CatalogView"));
    buildChildren();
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
    guarded(controlSource, "UserControl_Terminate", [&] {
        closeDBFilesSystem(fileSystemHandle_);
        clearResults();
    });
}

void CatalogView::buildChildren()
{
    frmTableList_ = new QFrame(this);
    frmTableList_->setObjectName(QStringLiteral("frmTableList"));
    frmTableList_->setFrameShape(QFrame::NoFrame);
    frmTableList_->resize(Twips::toPixelsX(2000), Twips::toPixelsY(325));

    lstTableFilter_ = new QComboBox(frmTableList_);
    lstTableFilter_->setObjectName(QStringLiteral("lstTableFilter"));
    lstTableFilter_->setEditable(true);
    lstTableFilter_->setInsertPolicy(QComboBox::NoInsert);
    lstTableFilter_->setToolTip(QStringLiteral("Catalog Objects start with ..."));
    lstTableFilter_->setGeometry(0, 0, Twips::toPixelsX(1650), Twips::toPixelsY(315));

    cmdRefresh_ = new QToolButton(frmTableList_);
    cmdRefresh_->setObjectName(QStringLiteral("cmdRefresh"));
    cmdRefresh_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    cmdRefresh_->setToolTip(QStringLiteral("Refresh"));
    cmdRefresh_->setGeometry(Twips::toPixelsX(1700), 0, Twips::toPixelsX(310), Twips::toPixelsY(310));

    tvwCM_ = new TreeView(this);
    tvwCM_->setObjectName(QStringLiteral("tvwCM"));
    tvwCM_->setImageList(imageList());

    tmrDelete_ = new QTimer(this);
    tmrDelete_->setObjectName(QStringLiteral("tmrDelete"));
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
    lstTableFilter_->installEventFilter(this);
    lstTableFilter_->lineEdit()->installEventFilter(this);
    frmTableList_->installEventFilter(this);
    cmdRefresh_->installEventFilter(this);
    resizeControls();
}

// --- properties ---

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
    stopLoading_ = stop;
}

void CatalogView::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    guarded(controlSource, "P_SET globalInfo", [&] {
        globalInfo_ = std::move(globalInfo);
        if (globalInfo_)
            setFont(globalInfo_->userProfile()->getUserStdFont()->toQFont());
    });
}

void CatalogView::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    guarded(controlSource, "P_SET Connection", [&] {
        connection_ = std::move(connection);
        const bool schemas = connection_ && connection_->dataBaseHasSchemaCatalog();
        ownerWord_ = schemas ? QStringLiteral("schema") : QStringLiteral("owner");
        ownerImage_ = schemas ? QStringLiteral("SCHEMA") : QStringLiteral("USER");
    });
}

void CatalogView::setStyle(int style)
{
    guarded(controlSource, "Let style", [&] { tvwCM_->setTreeStyle(style); });
}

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
    itemsToLoad_ = itemToLoad;
    if (!globalInfo_ || loading_)
        return false;
    QPointer<CatalogView> self(this);
    loading_ = true;  // the probes below let events run
    const bool built = guarded(controlSource, "loadCatalog", [&] {
        markedKey_.clear();
        stopLoading_ = false;
        user_ = sUser;
        filter_ = sFilter;
        localRoot_ = globalInfo_->userProfile()->localRoot();
        for (std::size_t i = 0; i < slots_.size(); ++i)
            releaseSlot(i);
        pendingContinueKey_.clear();
        ownedUsersFolderKey_.clear();
        tvwCM_->clearNodes();

        useFileSystem_ = false;
        if (!tinyMode_ && globalInfo_->conMan()->isNotExclusive()) {
            // A new probe opens a new session: the old one goes first.
            closeDBFilesSystem(fileSystemHandle_);
            useFileSystem_ = checkForDbFileSystem();
        }
        if (!self)
            return false;

        const bool storedObjectsOnly = itemToLoad == itemStoredObjects;
        if (storedObjectsOnly || itemToLoad == itemAll)
            checkForLocalFolder();
        frmTableList_->setVisible(!storedObjectsOnly);
        frmTableList_->resize(frmTableList_->width(), storedObjectsOnly ? 0 : Twips::toPixelsY(325));
        resizeControls();

        if (storedObjectsOnly) {
            Node* root = nullptr;
            if (useFileSystem_) {
                root = tvwCM_->add(nullptr, PlatformTreeView::tvwLast, Keys::storedObjectsRootKey,
                                   loadString(StoredObjectsRootText), QStringLiteral("FolderClosed"));
                root->setTag(Keys::storedObjectFolderTag + Keys::storedObjectMain);
            } else {
                root = tvwCM_->add(nullptr, PlatformTreeView::tvwLast, Keys::localFolderRootKey, Keys::localFolder,
                                   QStringLiteral("FolderClosed"));
                root->setTag(Keys::storedObjectFolderTag + Keys::localFolder);
            }
            tvwCM_->add(root, PlatformTreeView::tvwChild, placeholderKey(root->key()), root->nodeText() + root->nodeText());
            tvwCM_->setSelectedItem(root);
            return true;
        }

        Node* root = nullptr;
        if (itemToLoad == itemAll) {
            root = tvwCM_->add(nullptr, PlatformTreeView::tvwLast, Keys::rootKey, globalInfo_->conMan()->dataBase(),
                               QStringLiteral("World"));
            root->setTag(Keys::rootKey);
            root->setExpanded(true);
            Node* stored = tvwCM_->add(root, PlatformTreeView::tvwChild, Keys::storedObjectsRootKey,
                                       loadString(StoredObjectsRootText), QStringLiteral("FolderClosed"));
            stored->setTag(Keys::storedObjectFolderTag + Keys::storedObjectMain);
            tvwCM_->add(stored, PlatformTreeView::tvwChild, placeholderKey(stored->key()),
                        stored->nodeText() + stored->nodeText());
        }
        if (itemToLoad == itemTables) {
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
        if (all || itemToLoad == itemOwnedUser)
            ownedUsersFolderKey_ = addCategoryFolder(805, itemOwnedUser, !root)->key();
        if (all || itemToLoad == itemDBProc)
            addCategoryFolder(810, itemDBProc, !root);
        if (all || itemToLoad == itemTriggers)
            addCategoryFolder(240, itemTriggers, !root);
        if (root)
            tvwCM_->setSelectedItem(root);
        return true;
    }, false);
    if (self)
        loading_ = false;
    return built;
}

void CatalogView::addTablesFolder(bool top)
{
    if (checkForTableTypeColumn()) {
        addCategoryFolder(800, itemTables, top);
        return;
    }
    if (!checkReconnect())
        TessaryUtil::messageBox(loadString(CatalogNotLoadedText), TessaryUtil::PromptButtons::Ok,
                                TessaryUtil::PromptIcon::Critical);
}

Node* CatalogView::addCategoryFolder(int captionId, CmItemsToLoad kind, bool top)
{
    const QString caption = loadString(captionId);
    QString text = caption;
    if (!filter_.isEmpty() && kind != itemOwnedUser)
        text += QStringLiteral(" (") + filter_ + QStringLiteral(")");
    Node* root = top ? nullptr : tvwCM_->item(Keys::rootKey);
    Node* folder = tvwCM_->add(root, top ? PlatformTreeView::tvwLast : PlatformTreeView::tvwChild,
                               Keys::categoryFolderKey(caption, kind), text, QStringLiteral("FolderClosed"));
    folder->setTag(Keys::kindWord(kind));
    folder->setSorted(true);
    tvwCM_->add(folder, PlatformTreeView::tvwChild, QStringLiteral("Brivane.") + caption + caption, caption + caption);
    return folder;
}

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
        const QString nodes = getNodeInfo();
        loadCatalog(globalInfo_->conMan()->uid(), lstTableFilter_->currentText(), itemsToLoad_);
        if (!self)
            return;
        setNodeInfo(nodes, true);
        if (!self)
            return;
        setHourglass(TessaryUtil::kxHourglassOff);
        const QString text = lstTableFilter_->currentText();
        if (lstTableFilter_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            lstTableFilter_->insertItem(0, text);
            lstTableFilter_->setEditText(text);
        }
    });
}

void CatalogView::mnuCMRefresh_Click()
{
    guarded(controlSource, "mnuCMRefresh_Click", [&] {
        Node* node = tvwCM_->selectedItem();
        if (!node)
            return;
        QPointer<CatalogView> self(this);
        const QString nodes = getNodeInfo();
        const CvItemType itemType = getSelectedTybleType();
        const QString tag = node->tag();
        const QString key = node->key();
        const bool expanded = node->isExpanded();
        const QString parentKey = node->parentNode() ? node->parentNode()->key() : QString();

        setHourglass(TessaryUtil::kxArrowHourglassOn);
        const auto isFolderTag = [&] {
            return std::any_of(std::begin(folderWords), std::end(folderWords),
                               [&](const char* word) { return tag.startsWith(QLatin1String(word)); });
        };
        if (tag == Keys::rootKey) {
            loadCatalog(user_, lstTableFilter_->currentText(), itemsToLoad_);
            if (self)
                setNodeInfo(nodes, true);
        } else if (isFolderTag()) {
            loadItemOwners(key, Keys::kindOfWord(withoutLoadedMark(tag)));
        } else if (tag.startsWith(Keys::itemOwnerTag)) {
            const CmItemsToLoad kind = Keys::kindOfWord(withoutLoadedMark(tag.mid(Keys::itemOwnerTag.size())));
            if (!expanded)
                loadItemOwners(parentKey, kind);
            else
                loadItems(key, kind);
        } else if (tag.startsWith(Keys::kindWord(itemOwnedUser))) {
            if (expanded)
                loadOwnedUsers(key);
        } else if (itemType == TessaryMan::cmUser || itemType == TessaryMan::cmUserGroup) {
            loadOwnedUsers(ownedUsersFolderKey_);
        } else if (itemType == TessaryMan::cmSOFolder) {
            readDirectory(node);
        } else if (const CmItemsToLoad kind = kindOfItemType(itemType); kind != itemNone && !parentKey.isEmpty()) {
            loadItems(parentKey, kind);
        }
        if (self)
            setHourglass(TessaryUtil::kxHourglassOff);
    });
}

// --- capability probes ---

std::shared_ptr<TessaryDBL::Result> CatalogView::newResult() const
{
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(connection_);
    return result;
}

bool CatalogView::checkForDbFileSystem()
{
    return guarded(controlSource, "checkForDbFileSystem", [&] {
        if (!globalInfo_->conMan()->isNotExclusive() || !connection_)
            return false;
        const short major = connection_->majorKernelVersion();
        const short minor = connection_->minorKernelVersion();
        const bool newer = (major == 7 && minor > 5) || major > 7;
        const bool tables = newer ? checkForSystemTable2(QStringLiteral("SYSDBFILESYSTEM"), QStringLiteral("MY_INODE")) &&
                                        checkForSystemTable2(QStringLiteral("SYSDBFILESYSTEM"), QStringLiteral("MY_CONTAINER"))
                                  : checkForSystemTable(QStringLiteral("SYSDBA"), QStringLiteral("WA_MY_INODE")) &&
                                        checkForSystemTable(QStringLiteral("SYSDBA"), QStringLiteral("WA_MY_CONTAINER"));
        std::int32_t handle = 0;
        if (!tables || !openDBFilesSystem(handle))
            return false;
        fileSystemHandle_ = handle;
        return true;
    }, false);
}

bool CatalogView::checkForSystemTable(const QString& owner, const QString& table)
{
    return guarded(controlSource, "checkForSystemTable", [&] {
        const QString ownerText = owner == QLatin1String("SYSDBA")
                                      ? owner
                                      : "'" + Functions::convertStringForCharCol(owner, true) + "'";
        auto result = newResult();
        const bool ran = commonResultOperation(*globalInfo_, *result,
                                               "select tablename from domain.tables where " + ownerWord_ + " = " +
                                                   ownerText + " and tablename = '" +
                                                   Functions::convertStringForCharCol(table, true) + "'");
        const bool found = ran && !result->noRows();
        result->closeResult();
        return found;
    }, false);
}

bool CatalogView::checkForSystemTable2(const QString& owner, const QString& table)
{
    return guarded(controlSource, "checkForSystemTable2", [&] {
        const QString ownerName = owner == QLatin1String("SYSDBA") ? owner : Functions::quoteIdentifier(owner);
        const QString statement = "select * from " + ownerName + "." + Functions::quoteIdentifier(table);
        auto result = newResult();
        const bool ran = commonResultOperation(*globalInfo_, *result, statement);
        result->closeResult();
        return ran;
    }, false);
}

bool CatalogView::checkForTableTypeColumn()
{
    return guarded(controlSource, "checkForTableTypeColumn", [&] {
        const QString statement = QStringLiteral("SELECT TABLETYPE FROM DOMAIN.TABLES WHERE TABLENAME = 'TABLES'");
        auto result = newResult();
        if (!connection_ || !result->openResult(statement, TessaryDBL::Internal))
            return false;
        result->closeResult();
        return commonResultOperation(*globalInfo_, *result, statement) && !result->noRows();
    }, false);
}

bool CatalogView::checkReconnect()
{
    return guarded(controlSource, "checkReconnect", [&] {
        TessaryDBL::Error& error = connection_->error();
        if (!error.connectionLost())
            return true;
        error.showError();
        return offerReconnect(*globalInfo_) == TessaryDBL::ReconnectOutcome::Reconnected;
    }, false);
}

// --- the database file system session ---

bool CatalogView::openDBFilesSystem(std::int32_t& handle)
{
    return guarded(controlSource, "openDBFilesSystem", [&] {
        auto conMan = globalInfo_->conMan();
        if (!conMan->isNotExclusive())
            return false;
        if (conMan->poolHandle() == 0) {
            TessaryUtil::messageBox(QStringLiteral("No connection pool: the database file system cannot be opened."));
            return false;
        }
        // The credentials go to the file system in memory only; no trace file is named.
        const QByteArray empty = Functions::getUtf8FromString(QString());
        const QByteArray driver = Functions::getUtf8FromString(conMan->driver());
        const QByteArray server = Functions::getUtf8FromString(conMan->dbServer());
        const QByteArray database = Functions::getUtf8FromString(conMan->dataBase());
        const QByteArray user = Functions::getUtf8FromString(conMan->uid());
        QByteArray password = Functions::getUtf8FromString(conMan->pwd());
        const std::int32_t opened =
            PlatformVaultline::vltCreateDbcDBFS(conMan->poolHandle(), empty.constData(), driver.constData(),
                                                server.constData(), database.constData(), user.constData(),
                                                password.constData(), empty.constData(), 7);
        password.fill('\0');
        if (opened == 0) {
            TessaryUtil::messageBox(loadString(CreateFileSystemFailedText), TessaryUtil::PromptButtons::Ok,
                                    TessaryUtil::PromptIcon::Critical);
            return false;
        }
        handle = opened;
        return true;
    }, false);
}

bool CatalogView::closeDBFilesSystem(std::int32_t& handle)
{
    return guarded(controlSource, "closeDBFilesSystem", [&] {
        if (!globalInfo_ || !globalInfo_->conMan()->isConnected())
            return false;
        if (handle == 0)
            return true;
        if (PlatformVaultline::vltDestroyDBFS(handle)) {
            handle = 0;
            return true;
        }
        QByteArray text(2049, '\0');
        PlatformVaultline::vltCopyErrorMsg(handle, text.data(), 2048);
        TessaryUtil::messageBox(Functions::getStringFromUtf8(text), TessaryUtil::PromptButtons::Ok,
                                TessaryUtil::PromptIcon::Critical);
        return false;
    }, false);
}

void CatalogView::clearResults()
{
    guarded(controlSource, "clearResults", [&] {
        closeDBFilesSystem(fileSystemHandle_);
        // Slot numbers stay taken: a Continue node still in the tree must not reach another owner's cursor.
        for (std::size_t i = 0; i < slots_.size(); ++i)
            releaseSlot(i);
    });
}

// --- synonyms ---

bool CatalogView::isSynonym(const std::shared_ptr<TessaryDBL::Connection>& oConnection, const QString& sOwner,
                            const QString& sName, bool& bIsSynonym, QString& sOrgOwner, QString& sOrgname)
{
    return guarded(controlSource, "IsSynonym", [&] {
        bIsSynonym = false;
        sOrgOwner.clear();
        sOrgname.clear();
        TessaryDBL::Result result;
        result.setConnection(oConnection);
        const QString statement = "SELECT sOwner, sName  FROM DOMAIN.SYNONYMS WHERE " + isExactly("OWNER", sOwner) +
                                  " AND " + isExactly("SYNONYMNAME", sName);
        if (!result.openResult(statement, TessaryDBL::Internal) || !result.fetch())
            return false;
        if (result.noRows())
            return true;
        result.setLimitForLong(-1);
        if (!result.getData())
            return false;
        bIsSynonym = true;
        sOrgOwner = result.column(1)->colValue();
        sOrgname = result.column(2)->colValue();
        return true;
    }, false);
}

bool CatalogView::isSynonymPublic(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& owner,
                                  const QString& name)
{
    return guarded(controlSource, "isSynonymPublic", [&] {
        TessaryDBL::Result result;
        result.setConnection(connection);
        const QString statement = "SELECT PUBLIC FROM DOMAIN.SYNONYMS WHERE " + isExactly("OWNER", owner) + " AND " +
                                  isExactly("SYNONYMNAME", name);
        return result.openResult(statement, TessaryDBL::Internal) && isPublicSynonymAnswer(result);
    }, false);
}

// --- node keys of the selection ---

CvItemType CatalogView::getSelectedTybleType()
{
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
        if (node->key().size() <= 8 || !node->parentNode())
            return node->nodeText();
        // The names go into statements: embedded double quotes are doubled.
        return CatalogStatements::qualifiedName(node->parentNode()->nodeText(), node->nodeText());
    }, QString());
}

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
        if (!bRestore)
            return true;
        QPointer<CatalogView> self(this);
        const QString separator = Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel3);
        QString key;
        while (Functions::getNextToken(keys, key, separator)) {
            if (!self)
                return false;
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

void CatalogView::checkLastCutImage(Node* node, CvItemType itemType)
{
    guarded(controlSource, "checkLastCutImage", [&] {
        if (!markedKey_.isEmpty())
            checkImage(markedKey_, markedType_, false);
        markedKey_ = node ? node->key() : QString();
        markedType_ = itemType;
    });
}

// --- loaders ---

CatalogQueries CatalogView::queries() const
{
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

void CatalogView::releaseSlot(std::size_t index)
{
    if (index < slots_.size())
        slots_[index].result.reset();
}

void CatalogView::releaseContinueSlots(Node* node)
{
    for (Node* child = node->child(); child; child = child->next()) {
        int slotNumber = 0;
        CmItemsToLoad kind = itemNone;
        if (Keys::readContinueNode(*child, slotNumber, kind)) {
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
    releaseContinueSlots(node);
    while (Node* child = node->child())
        tvwCM_->remove(child->key());
}

template <typename Body>
bool CatalogView::runLoader(const char* procedure, Body&& body)
{
    if (loading_)
        return false;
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
        const QString ownerKeyEnd = QString::number(folder->children() + 1);
        removeChildren(folder);
        folder->setTag(Keys::withLoadedMark(folder->tag()));

        auto result = newResult();
        if (!commonResultOperation(*globalInfo_, *result, query) || !self)
            return false;
        stopLoading_ = false;
        while (!result->noRows() && !stopLoading_) {
            folder = tvwCM_->find(folderKey);
            if (!folder || !result->getData())
                return false;
            const QString owner = result->column(1)->colValue();
            Node* ownerNode = tvwCM_->add(folder, PlatformTreeView::tvwChild,
                                          Keys::itemKey(folder->nodeText(), owner, QStringLiteral("0"),
                                                        TessaryMan::cmTableOwner, {ownerKeyEnd}),
                                          owner, ownerImage_);
            ownerNode->setTag(Keys::itemOwnerTag + Keys::kindWord(kind));
            tvwCM_->add(ownerNode, PlatformTreeView::tvwChild, folder->tag() + owner + owner, owner + owner);
            if (!result->fetch() || !self)
                return false;
        }
        stopLoading_ = false;
        return true;
    });
}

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

CatalogView::BatchEnd CatalogView::readBatch(TessaryDBL::Result& result, const QString& ownerKey,
                                             const QString& continueNodeKey, CmItemsToLoad kind)
{
    QPointer<CatalogView> self(this);
    const int limit = Functions::max(tvwCM_->getVisibleCount(), 32);
    int rows = 0;
    bool first = true;
    for (;;) {
        if (result.noRows() || stopLoading_)
            return stopLoading_ ? BatchEnd::Stopped : BatchEnd::Exhausted;
        if (!result.getData())
            return BatchEnd::Failed;
        ++rows;
        const ItemRow row = readItemRow(result, kind);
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
        Node* node = continueNode ? tvwCM_->add(continueNode, PlatformTreeView::tvwPrevious, key, row.text, row.image)
                                  : tvwCM_->add(owner, PlatformTreeView::tvwChild, key, row.text, row.image);
        node->setTag(Keys::getItemTypeAsString(row.itemType));
        if (first) {
            node->ensureVisible();
            tvwCM_->setSelectedItem(node);
            first = false;
        }
        QCoreApplication::processEvents();
        if (!self || !tvwCM_->contains(ownerKey))
            return BatchEnd::Gone;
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

bool CatalogView::continueLoadItems(const QString& continueNodeKey, int slotNumber, CmItemsToLoad kind)
{
    return runLoader("continueLoadItems", [&](QPointer<CatalogView>& self) {
        loading_ = true;
        Node* continueNode = tvwCM_->find(continueNodeKey);
        if (!continueNode || !continueNode->parentNode())
            return false;
        const QString ownerKey = continueNode->parentNode()->key();
        const std::size_t slot = std::size_t(slotNumber - 1);
        if (slotNumber < 1 || slot >= slots_.size() || !slots_[slot].result)
            return false;
        std::shared_ptr<TessaryDBL::Result> result = slots_[slot].result;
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
    tmrDelete_->stop();
}

// --- tree events ---

void CatalogView::tvwCM_Expand(Node* node)
{
    guarded(controlSource, "tvwCM_Expand", [&] {
        if (!node || node->key() == Keys::rootKey || node->tag().isEmpty())
            return;
        QPointer<CatalogView> self(this);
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
            loading([&] { readDirectory(node); });
        }
        if (!self)
            return;
        if (Node* expanded = tvwCM_->find(key))
            stopLoading_ = !expanded->isExpanded();
    });
}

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
        const CmItemsToLoad kind = Keys::kindOfWord(withoutLoadedMark(tag));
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
        const auto listed = [](const QString& entry) {
            return !entry.isEmpty() && entry != QLatin1String("*") && entry != QLatin1String("%");
        };
        for (int position = 1; position <= 10; ++position)
            if (const QString entry = profile->getTableFilterList(position); listed(entry))
                lstTableFilter_->addItem(entry);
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
    if (filterChanging_ || !globalInfo_)
        return;
    guarded(controlSource, "lstTableFilter_Change", [&] {
        if (!globalInfo_->userProfile()->cmFilterInputUpper())
            return;
        QLineEdit* edit = lstTableFilter_->lineEdit();
        const int caret = edit->cursorPosition();
        filterChanging_ = true;
        edit->setText(text.toUpper());
        filterChanging_ = false;
        edit->setCursorPosition(caret);
    });
    filterChanging_ = false;
}

void CatalogView::lstTableFilter_KeyUp()
{
    guarded(controlSource, "lstTableFilter_KeyUp", [&] {
        if (globalInfo_)
            globalInfo_->userProfile()->setTableFilter(lstTableFilter_->currentText());
    });
}

// --- the control's own surface ---

void CatalogView::focusChanged(QWidget*, QWidget* now)
{
    hasFocus_ = now && (now == this || isAncestorOf(now));
}

void CatalogView::resizeControls()
{
    guarded(controlSource, "resizeControls", [&] {
        frmTableList_->move(0, Twips::toPixelsY(10));
        const int treeTop = frmTableList_->height() + frmTableList_->y() + Twips::toPixelsY(10);
        int width = tvwCM_->width();
        int height = tvwCM_->height();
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
    emit MouseDown(PlatformKeys::buttonMask(event->button()), PlatformKeys::shiftMask(event->modifiers()),
                   event->position().x(), event->position().y());
}

void CatalogView::mouseMoveEvent(QMouseEvent* event)
{
    if (globalInfo_ && globalInfo_->hourglass()->state() == TessaryUtil::kxIBeam)
        globalInfo_->hourglass()->setState(TessaryUtil::kxHourglassOff);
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
    if ((watched == frmTableList_ || watched == cmdRefresh_) && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        emit MouseDown(PlatformKeys::buttonMask(mouse->button()), PlatformKeys::shiftMask(mouse->modifiers()),
                       mouse->position().x(), mouse->position().y());
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace TessaryCV
