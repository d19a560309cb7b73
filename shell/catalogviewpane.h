#pragma once

#include "shell/catalogpane.h"

namespace TessaryCV {
class CatalogView;
}

namespace Moravel {

// The main window's catalog pane on the real catalog tree: the shell's calls
// go to the hosted CatalogView and its events come out as this pane's
// signals, arguments in the same order.
class CatalogViewPane : public CatalogPane {
    Q_OBJECT

public:
    explicit CatalogViewPane(QWidget* parent = nullptr);
    // A loader of the view may still be running below this call: the view
    // then leaves with deleteLater, once that loop has returned.
    ~CatalogViewPane() override;

    TessaryCV::CatalogView& view() const { return *view_; }

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    void setTinyMode(bool tinyMode) override;
    QString tableFilter() const override;
    void loadTableFilterList() override;
    void saveTableFilterList() override;
    bool loadCatalog(const QString& user, const QString& filter, ItemsToLoad itemToLoad) override;
    void openConnectionsAhead(const TessaryDBL::Connections& manager) override;
    void discardConnectionsAhead() override;
    void prepareImages() override;
    QString getNodeInfo() const override;
    bool setNodeInfo(const QString& nodeInfo, bool restore) override;
    // Ends the session's part of the tree: closes its cursors and empties it,
    // so no node of a closed session stays behind.
    void clearResults() override;
    bool isActive() const override;
    void executeSelectedTessaryObject() override;
    TessaryMan::FileSaveState saveFileInFolder(const std::shared_ptr<TessaryMan::StoredFileContent>& content,
                                               const QString& sPath, const QString& sFileName, bool bUpdate) override;
    bool soFileExists(const QString& fullPath) override;
    void reloadOwner(TessaryMan::CvItemType itemType, const QString& owner) override;

private:
    void relayEvents();
    // The focus lives inside the view; the host watches the pane for it, so
    // the pane tells of the focus entering from outside as its own FocusIn.
    void noteFocusChange(QWidget* old, QWidget* now);

    TessaryCV::CatalogView* view_;
};

}  // namespace Moravel
