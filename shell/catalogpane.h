#pragma once

#include "management/session/enums.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace TessaryDBL {
class Connection;
class Connections;
class Result;
}  // namespace TessaryDBL
namespace TessaryMan {
class GlobalInfo;
class StoredFileContent;
class TableObject;
}  // namespace TessaryMan

namespace Moravel {

using ResultList = QList<std::shared_ptr<TessaryDBL::Result>>;

// The catalog tree as the main window hosts it in its catalog pane: the
// members the shell calls and the events it answers, as signals in the order
// of the control's event interface. CatalogViewPane adapts the catalog view
// to it; a main window holds CatalogPanePlaceholder until one is installed.
class CatalogPane : public QWidget {
    Q_OBJECT

public:
    // Parts of the tree to load.
    enum ItemsToLoad : std::int32_t { itemAll = 0 };

    using QWidget::QWidget;

    virtual void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) = 0;
    virtual void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) = 0;
    virtual void setTinyMode(bool tinyMode) = 0;
    virtual QString tableFilter() const = 0;
    virtual void loadTableFilterList() = 0;
    virtual void saveTableFilterList() = 0;
    virtual bool loadCatalog(const QString& user, const QString& filter, ItemsToLoad itemToLoad) = 0;
    // Lets the next loadCatalog find the connections it needs already open;
    // `manager` holds the session's login.
    virtual void openConnectionsAhead(const TessaryDBL::Connections& /*manager*/) {}
    // Ends the connections opened ahead when no loadCatalog is to take them.
    virtual void discardConnectionsAhead() {}
    // Makes the pictures a loaded catalog shows first, so that the load
    // finds them made.
    virtual void prepareImages() {}
    virtual QString getNodeInfo() const = 0;
    virtual bool setNodeInfo(const QString& nodeInfo, bool restore) = 0;
    virtual void clearResults() = 0;
    // Whether the tree holds the focus.
    virtual bool isActive() const = 0;
    // Runs the stored statement selected in the tree.
    virtual void executeSelectedTessaryObject() = 0;
    // Stores the object as sFileName in the folder sPath ("/" at the top);
    // bUpdate replaces an existing one. Anything but Saved: not stored.
    virtual TessaryMan::FileSaveState saveFileInFolder(const std::shared_ptr<TessaryMan::StoredFileContent>& content,
                                                       const QString& sPath, const QString& sFileName,
                                                       bool bUpdate) = 0;
    // Whether a stored object or folder has the full name.
    virtual bool soFileExists(const QString& fullPath) = 0;
    // The workbench created, altered or dropped an object of this type in the
    // owner's schema: the tree shows the owner's objects as they are now.
    virtual void reloadOwner(TessaryMan::CvItemType /*itemType*/, const QString& /*owner*/) {}

signals:
    void Activate();
    void MouseMove(int button, int shift, double x, double y);
    void MouseDown(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void NodeDBlClick(const QString& itemOwner, const QString& itemName, const QString& property,
                      TessaryMan::CvItemType itemType);
    void NewView();
    void NewSequence();
    void NewTable();
    void NewTableDef(const QString& itemOwner, const QString& itemName);
    void NewViewDef(const QString& itemOwner, const QString& itemName);
    void NewSequenceDef(const QString& itemOwner, const QString& itemName);
    void NewIndex(const QString& itemOwner, const QString& itemName, const QString& property,
                  TessaryMan::CvItemType itemType);
    void NewSynonym(const QString& itemOwner, const QString& itemName, const QString& property,
                    TessaryMan::CvItemType itemType);
    void AlterTable(const QString& itemOwner, const QString& itemName);
    void ShowTable(const QString& itemOwner, const QString& itemName);
    void ShowSystem(const QString& itemOwner, const QString& itemName, std::int32_t itemType);
    void ShowView(const QString& itemOwner, const QString& itemName);
    void ShowSequence(const QString& itemOwner, const QString& itemName);
    void ShowTrigger(const QString& itemOwner, const QString& itemName, const QString& table);
    void ShowSchema(const QString& itemOwner, const QString& itemName, const QString& property);
    void ShowDBProc(const QString& itemOwner, const QString& itemName, std::int32_t dbProcType);
    void ShowIndex(const QString& itemOwner, const QString& itemName, const QString& table);
    void ShowSynonym(const QString& itemOwner, const QString& itemName);
    void HereIsAStoredFile(std::shared_ptr<TessaryMan::StoredFileContent> content);
    void ShowOldStoredObjects();
    void ShowContentOfDBObject(const QString& itemOwner, const QString& itemName, const QString& property,
                               TessaryMan::CvItemType itemType);
    void SOFileClick(const QString& filePath, const QString& fileName, TessaryMan::CvItemType itemType);
    void SendToSqlDialog(const QString& text);
    void SendToVisualQuery(std::shared_ptr<TessaryMan::TableObject> tableObject);
    void SendToFormDialog(std::shared_ptr<TessaryMan::TableObject> tableObject);
    void SendStoredObjectToVisualQuery(std::shared_ptr<TessaryMan::StoredFileContent> content);
    void SendStoredObjectToFormDialog(std::shared_ptr<TessaryMan::StoredFileContent> content);
    void SendToViewDefinition(std::shared_ptr<TessaryMan::StoredFileContent> content);
    void SendToTableDefinition(std::shared_ptr<TessaryMan::StoredFileContent> content);
    void ShowResults(const Moravel::ResultList& results, const QString& caption, std::int32_t resultMode);
    void SetState(const QString& state, bool withTimer);
};

// The empty pane a main window shows until a catalog pane is installed: it
// loads nothing and raises no events.
class CatalogPanePlaceholder : public CatalogPane {
    Q_OBJECT

public:
    explicit CatalogPanePlaceholder(QWidget* parent = nullptr);

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo>) override {}
    void setConnection(std::shared_ptr<TessaryDBL::Connection>) override {}
    void setTinyMode(bool) override {}
    QString tableFilter() const override { return {}; }
    void loadTableFilterList() override {}
    void saveTableFilterList() override {}
    bool loadCatalog(const QString&, const QString&, ItemsToLoad) override { return true; }
    QString getNodeInfo() const override { return {}; }
    bool setNodeInfo(const QString&, bool) override { return true; }
    void clearResults() override {}
    bool isActive() const override;
    void executeSelectedTessaryObject() override {}
    TessaryMan::FileSaveState saveFileInFolder(const std::shared_ptr<TessaryMan::StoredFileContent>&, const QString&,
                                               const QString&, bool) override
    {
        return TessaryMan::NotSave;
    }
    bool soFileExists(const QString&) override { return false; }
};

}  // namespace Moravel
