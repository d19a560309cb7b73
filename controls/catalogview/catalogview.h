#pragma once

#include "controls/catalogview/catalogqueries.h"
#include "controls/catalogview/nodekeys.h"
#include "management/query/breakstatement.h"
#include "management/session/enums.h"
#include "management/session/storedfilecontent.h"

#include <QFont>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QMimeData;
class QToolButton;
class QTimer;

namespace TessaryDBL {
class Connection;
class Connections;
class Result;
}

namespace TessaryMan {
class DragPayload;
class GlobalInfo;
class StoredFileContent;
class TableObject;
}

namespace PlatformTreeView {
class Node;
class TreeView;
}

namespace TessaryCV {

class CatalogMenu;
class StoredObjectBranch;
struct MenuFacts;

// The catalog tree ("Zidurar Uredava"): the database root with a folder per
// kind of database object, owners below each folder and objects below each
// owner, read lazily from the catalog on the control's connection, and the
// roots of the stored objects.
//
// Loading runs on the user-interface thread and lets events run after every
// row: while isLoading() is true, loadCatalog, the loaders, and every command
// of a host that runs SQL or changes the tree refuse. Items come in batches
// of max(visible rows, 32) from a cursor that stays open behind a Continue
// node; a click on it reads the next batch. Delete the control only with
// deleteLater.
//
// Child widgets by object name: "frmTableList" (the filter bar),
// "lstTableFilter", "cmdRefresh", "tvwCM" (the tree), "tmrDelete" (the timer
// that removes an exhausted Continue node), "mnuCM" (the context menu).
//
// The context menu, the keys (Delete drops, F2 renames, Alt+Enter shows the
// content) and the menu's shortcuts act on the selected node, and only as far
// as the menu check allows that node to this user; commands that run SQL build
// it from quoted catalog names and run it as one statement. A drag hands the
// object's quoted name as text and its catalog drag text as the session's
// drag payload.
class CatalogView : public QWidget {
    Q_OBJECT

public:
    explicit CatalogView(QWidget* parent = nullptr);
    ~CatalogView() override;

    // --- members of the control's interface ---
    void setAppVersion(std::int32_t version);
    std::int32_t appVersion() const { return appVersion_; }
    void setTinyMode(bool tiny);
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo);
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection);
    void setStopLoading(bool stop);
    void clear();
    bool loadCatalog(const QString& sUser, const QString& sFilter, CmItemsToLoad itemToLoad);
    // Starts opening the database file system's session on a worker thread,
    // for the next loadCatalog to take instead of waiting for the server;
    // `conMan` holds the session's login.
    void openFileSystemAhead(const TessaryDBL::Connections& conMan);
    // Ends the session opened ahead when no loadCatalog is to take it.
    void discardFileSystemAhead();
    // Makes the pictures of the root and the folders a load shows first: the
    // first one made loads the picture format's plugin.
    void prepareImages();
    bool refreshCatalog(const QString& sUser, const QString& sFilter);
    QString getNodeInfo();
    bool setNodeInfo(const QString& sNodeInfo, bool bRestore);
    void clearResults();
    bool isSynonym(const std::shared_ptr<TessaryDBL::Connection>& oConnection, const QString& sOwner,
                   const QString& sName, bool& bIsSynonym, QString& sOrgOwner, QString& sOrgname);
    void showLastDBError();
    // Obsolete: says so and changes nothing.
    void setUseLocalFolderInd(bool use);
    // The tree's classic style (1: pictures and text without lines and buttons).
    void setStyle(int style);
    QString tableFilter();
    void loadTableFilterList();
    void saveTableFilterList();
    // True while the focus is anywhere inside the control.
    bool isActive() const { return hasFocus_; }
    bool setFont(const QFont& newFont);

    // --- state that hosts and the other catalog parts read ---
    bool isLoading() const { return loading_; }
    // No command runs while a loader reads or a statement of the control runs.
    bool isBusy() const { return loading_ || running_; }
    CmItemsToLoad itemsToLoad() const { return itemsToLoad_; }
    bool useFileSystem() const { return useFileSystem_; }
    // The database file system session's handle; waits for one still logging in (see StoredObjectBranch).
    std::int32_t fileSystemHandle();
    const QString& localRoot() const;
    PlatformTreeView::TreeView& tree() const { return *tvwCM_; }
    bool tinyMode() const { return tinyMode_; }
    const std::shared_ptr<TessaryMan::GlobalInfo>& globalInfo() const { return globalInfo_; }

    // What a catalog load asks first of every session, without names: a
    // connection opened ahead can run it to have its server session ready.
    static QStringList firstStatements();
    // The SELECT that lists one owner's objects of a kind under the current filter.
    QString generateSQLStatement(CmItemsToLoad itemToLoad, const QString& owner) const;
    // Whether the catalog marks the synonym as public (PUBLIC exactly "YES").
    static bool isSynonymPublic(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& owner,
                                const QString& name);
    // The item type of the selected node; 0 when none or its key does not split.
    TessaryMan::CvItemType getSelectedTybleType();
    // The selected object's name for statements: the text of a short-keyed
    // node, else "owner"."name" with every double quote doubled.
    QString getSelectedItemName();
    // Gives a node its cut or normal image; a key the tree no longer holds is passed over.
    void checkImage(const QString& key, TessaryMan::CvItemType itemType, bool cut);
    void checkLastCutImage(PlatformTreeView::Node* node, TessaryMan::CvItemType itemType);
    // The Refresh command on the selected node.
    void mnuCMRefresh_Click();
    // Another part of the program created, altered or dropped an object of
    // this type in the owner's schema: an open owner node of its folder reads
    // its objects again, an open folder without that owner its owners. The
    // selection stays where it was.
    void reloadOwner(TessaryMan::CvItemType itemType, const QString& owner);
    // The context menu; its items are enabled by the last menu check.
    CatalogMenu& menu() const { return *mnuCM_; }
    // The selected database object as the table chooser takes it (a TableObject), else null.
    std::shared_ptr<TessaryMan::DragPayload> getSelectedCatalogObject();

    // --- stored objects ---
    // Runs the statement of the selected stored object on a new connection
    // with the session settings stored with it.
    void executeSelectedTessaryObject();
    // Stores the object in the folder sPath ("/" at the top) as sFileName;
    // bUpdate replaces an existing object. A new object gets its node when its
    // folder is in the tree. NotSave, after saying why, when it was not stored.
    TessaryMan::FileSaveState saveFileInFolder(const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC,
                                               const QString& sPath, const QString& sFileName, bool bUpdate);
    // The folder path of the selected node ("/" at the top, "" with nothing selected).
    QString selectedSOFolder();
    // Selects the folder node of a path among the nodes in the tree.
    void setSelectedSOFolder(const QString& sPath);
    // Whether an object or folder is at the full path, on disk or in the database file system.
    bool soFileExists(const QString& sFullPath);

signals:
    void Activate();
    void MouseMove(int button, int shift, double x, double y);
    void MouseDown(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void NodeDBlClick(const QString& sItemOwner, const QString& sItemName, const QString& sProperty,
                      TessaryMan::CvItemType enumItemType);
    void NewView();
    void NewSequence();
    void NewTable();
    void NewTableDef(const QString& sItemOwner, const QString& sItemName);
    void NewViewDef(const QString& sItemOwner, const QString& sItemName);
    void NewSequenceDef(const QString& sItemOwner, const QString& sItemName);
    void NewIndex(const QString& sItemOwner, const QString& sItemName, const QString& sProperty,
                  TessaryMan::CvItemType enumItemType);
    void NewSynonym(const QString& sItemOwner, const QString& sItemName, const QString& sProperty,
                    TessaryMan::CvItemType enumItemType);
    void AlterTable(const QString& sItemOwner, const QString& sItemName);
    void ShowTable(const QString& sItemOwner, const QString& sItemName);
    void ShowSystem(const QString& sItemOwner, const QString& sItemName, TessaryMan::CvItemType itemType);
    void ShowView(const QString& sItemOwner, const QString& sItemName);
    void ShowSequence(const QString& sItemOwner, const QString& sItemName);
    void ShowTrigger(const QString& sItemOwner, const QString& sItemName, const QString& sTable);
    void ShowSchema(const QString& sItemOwner, const QString& sItemName, const QString& sProperty);
    void ShowDBProc(const QString& sItemOwner, const QString& sItemName, TessaryMan::CvItemType dbproctype);
    void ShowIndex(const QString& sItemOwner, const QString& sItemName, const QString& sTable);
    void ShowSynonym(const QString& sItemOwner, const QString& sItemName);
    void HereIsAStoredFile(const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC);
    void ShowOldStoredObjects();
    void ShowContentOfDBObject(const QString& sItemOwner, const QString& sItemName, const QString& sProperty,
                               TessaryMan::CvItemType enumItemType);
    void SOFileClick(const QString& sFilePath, const QString& sFileName, TessaryMan::CvItemType cmType);
    void SendToSqlDialog(const QString& sText);
    void SendToVisualQuery(const std::shared_ptr<TessaryMan::TableObject>& aTableObject);
    void SendToFormDialog(const std::shared_ptr<TessaryMan::TableObject>& aTableObject);
    void SendStoredObjectToVisualQuery(const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC);
    void SendStoredObjectToFormDialog(const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC);
    void SendToViewDefinition(const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC);
    void SendToTableDefinition(const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC);
    void ShowResults(const TessaryMan::BreakStatement::Results& Results, const QString& Caption,
                     std::int32_t enumResultMode);
    void SetState(QString State, bool WithTimer);

protected:
    // Runs one statement (never split at comment lines) on a connection and
    // tells the host the outcome: ShowResults for rows, SetState otherwise; a
    // failure shows the database error. False when it did not run.
    // `handedResults`, when given, tells whether the host got results to show.
    bool executeStatement(const QString& statement, const std::shared_ptr<TessaryDBL::Connection>& connection,
                          bool* handedResults = nullptr);

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One kept catalog result: open while its Continue node offers the rest.
    struct Slot {
        std::shared_ptr<TessaryDBL::Result> result;
        bool done = false;
    };
    // What one row of an item query puts into the tree.
    struct ItemRow {
        QString name;
        QString text;
        QString property;
        QString image;
        TessaryMan::CvItemType itemType = TessaryMan::cmUnknown;
    };
    enum class BatchEnd { Stopped, Exhausted, Failed, Gone };

    void buildChildren();
    void resizeControls();
    // The stored objects' root alone: in the database file system, else the local folder.
    void addStoredObjectsRoot();
    // The database root with the stored objects' folder below it.
    PlatformTreeView::Node* addDatabaseRoot();
    PlatformTreeView::Node* addCategoryFolder(int captionId, CmItemsToLoad kind, bool top);
    void addTablesFolder(bool top);
    bool checkForDbFileSystem();
    bool checkForTableTypeColumn();
    bool checkForSystemTable(const QString& owner, const QString& table);
    bool checkForSystemTable2(const QString& owner, const QString& table);
    // The statement that runs when `owner`.`table` is there and readable.
    static QString systemTableProbe(const QString& owner, const QString& table);
    bool checkReconnect();
    CatalogQueries queries() const;
    std::shared_ptr<TessaryDBL::Result> newResult() const;

    // Runs a loader's body unless a loader runs; ends every way out through initExit.
    template <typename Body>
    bool runLoader(const char* procedure, Body&& body);
    bool loadItemOwners(const QString& folderKey, CmItemsToLoad kind);
    bool loadOwnedUsers(const QString& folderKey);
    bool loadItems(const QString& ownerKey, CmItemsToLoad kind);
    bool continueLoadItems(const QString& continueKey, int slotNumber, CmItemsToLoad kind);
    BatchEnd readBatch(TessaryDBL::Result& result, const QString& ownerKey, const QString& continueNodeKey,
                       CmItemsToLoad kind);
    ItemRow readItemRow(TessaryDBL::Result& result, CmItemsToLoad kind) const;
    void removeChildren(PlatformTreeView::Node* node);
    void releaseContinueSlots(PlatformTreeView::Node* node);
    void releaseSlot(std::size_t index);
    void initExit();
    void tmrDelete_Timer();
    void setHourglass(int state);

    void tvwCM_Expand(PlatformTreeView::Node* node);
    void tvwCM_Collapse(PlatformTreeView::Node* node);
    void tvwCM_Click();
    void tvwCM_KeyDown(int keyCode, int shift);
    void cmdRefresh_Click();
    void tvwCM_DblClick();
    void tvwCM_MouseDown(int button, int shift, double x, double y);
    void tvwCM_MouseMove(int button, int shift, double x, double y);
    void tvwCM_MouseUp(int button, int shift, double x, double y);
    void tvwCM_BeforeLabelEdit(bool& cancel);
    void tvwCM_AfterLabelEdit(bool& cancel, const QString& newString);
    void getNodeDrag(double x, double y);

    // --- context menu and commands ---
    void buildMenu();
    bool hasMenu() const;
    MenuFacts menuFacts() const;
    void CheckMenus();
    void mnuCM_Click();
    // Whether the menu check offers the item for the selected node now (the keys ask it too).
    bool isOffered(const char* item) const;
    // Runs a command of the menu (chosen, by its shortcut or by a key) when the check offers it now.
    void runOffered(const char* item, void (CatalogView::*handler)());
    // The selected node's key fields; none when nothing is selected, the key
    // does not split or the control is busy.
    struct ItemFields {
        QString owner;
        QString name;
        QString property;
        TessaryMan::CvItemType itemType = TessaryMan::cmUnknown;
    };
    std::optional<ItemFields> selectedFields();
    // A definition starts from the selected object only when it is a table.
    static void keepTableOnly(ItemFields& fields);
    // Runs a command's body with the selected node's fields, guarded under the command's name.
    template <typename Body>
    void onSelected(const char* procedure, Body&& body);
    void mnuCMAlterItem_Click();
    void mnuCMSendToTable_Click();
    void mnuCMSendToView_Click();
    void mnuCMSendToSQLDialog_Click();
    void mnuCMSendToFormDialog_Click();
    void mnuCMSendToVisualQuery_Click();
    void mnuCMShowItem_Click();
    void mnuCMNewTable_Click();
    void mnuCMNewView_Click();
    void mnuCMNewIndex_Click();
    void mnuCMNewSynonym_Click();
    void mnuCMNewSequence_Click();
    void mnuCMContent_Click();
    void mnuCMCopy_Click();
    void mnuCMDelete_Click();
    void mnuCMDropItem_Click();
    void mnuCMRenameItem_Click();
    void sendTableObject(bool toVisualQuery);
    bool dropItem(const QString& name, TessaryMan::CvItemType itemType, const QString& property);
    bool deleteAllTableRows(const QString& name);

    // --- drag and drop ---
    void tvwCM_OLEStartDrag(QMimeData& data, Qt::DropActions& allowedEffects);
    void tvwCM_OLEDragOver(const QMimeData* data, int& effect, int button, int shift, double x, double y);
    void tvwCM_OLECompleteDrag(int effect);
    QString makeDragDropItem(const QString& key);
    TessaryMan::DBObjectType makeDBObjectDragDropItem(const QString& key, QString& description, QString& text);
    // False, after saying so, when a name holds a separator of the catalog drag text.
    static bool namesFitDragText(const QString& owner, const QString& name, const QString& property);

    // --- stored objects: the view's side; the branch does the rest ---
    void mnuCMNewFolder_Click();
    void mnuCMCut_Click();
    void mnuCMPaste_Click();
    // Gives the node of the key its normal image back; the clipboard key stays.
    void realeaseCutImage(const QString& key);
    void tvwCM_OLEDragDrop(const QMimeData* data, int& effect, int button, int shift, double x, double y);
    void handleDragDropInfo(const QString& sourceKey, const QString& targetKey, int effect, int shift);
    void mnuCMExecuteItem_Click();

    void lstTableFilter_Change(const QString& text);
    void lstTableFilter_KeyUp();
    void focusChanged(QWidget* old, QWidget* now);

    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    std::shared_ptr<TessaryDBL::Connection> connection_;
    QString ownerWord_ = QStringLiteral("owner");
    QString ownerImage_ = QStringLiteral("USER");
    std::int32_t appVersion_ = TessaryMan::StoredFileContent::currentVersion;
    bool tinyMode_ = false;
    bool stopLoading_ = false;
    bool loading_ = false;
    QString user_;
    QString filter_;
    CmItemsToLoad itemsToLoad_ = itemAll;
    bool useFileSystem_ = false;
    std::vector<Slot> slots_;
    QString pendingContinueKey_;
    bool hasFocus_ = false;
    QString markedKey_;
    TessaryMan::CvItemType markedType_ = TessaryMan::cmUnknown;
    QString ownedUsersFolderKey_;
    bool filterChanging_ = false;
    bool running_ = false;
    QString clipboardKey_;
    bool cutFlag_ = false;
    bool hasDragCandidate_ = false;
    QString dragCandidateKey_;
    QPointF dragStart_;
    bool dragging_ = false;

    QFrame* frmTableList_ = nullptr;
    QComboBox* lstTableFilter_ = nullptr;
    QToolButton* cmdRefresh_ = nullptr;
    PlatformTreeView::TreeView* tvwCM_ = nullptr;
    QTimer* tmrDelete_ = nullptr;
    CatalogMenu* mnuCM_ = nullptr;
    std::unique_ptr<StoredObjectBranch> stored_;
};

}  // namespace TessaryCV
