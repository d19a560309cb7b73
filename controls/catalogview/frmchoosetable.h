#pragma once

#include "controls/catalogview/nodekeys.h"

#include <QDialog>

#include <memory>

class QFont;
class QPushButton;

namespace TessaryDBL {
class Connection;
}
namespace TessaryMan {
class DragPayload;
class GlobalInfo;
}

namespace TessaryCV {

class CatalogView;

// The modal "Choose Table" dialog: a catalog view of the session's tables
// from which a tool takes one object instead of dragging it. Callers set the
// connection, the session (and the font), call loadFolders, show it through
// the prompt as "frmChooseTable" and read getCatalogObject; each use takes a
// fresh dialog.
//
// OK (Enter) and a double click on a database object choose the selected
// object; Cancel, Escape and the close box choose nothing. The place and size
// are kept under WindowPlacement\ChooseTable, saved whenever the shown dialog
// is left. The two variants differ as their callers need: the query controls'
// loads tables only and takes Escape only on its buttons; the definition
// editors' loads the kind it is given and takes Escape wherever the focus is.
class frmChooseTable : public QDialog {
    Q_OBJECT

public:
    enum class Variant { QueryControls, DesignControls };

    explicit frmChooseTable(Variant variant = Variant::QueryControls, QWidget* parent = nullptr);
    ~frmChooseTable() override;

    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection);
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo);
    // Handed on to the catalog view; the definition editors' variant keeps
    // the view's own font.
    void setFont(const QFont& newFont);
    // Loads the catalog as the session user under the profile's name filter,
    // expands the nodes the user had open and restores the placement. The
    // query controls' variant always loads tables. The loaders let events run:
    // the dialog may be left or deleted meanwhile.
    void loadFolders(CmItemsToLoad kind = itemTables);
    // The object chosen by OK or a double click; null otherwise.
    std::shared_ptr<TessaryMan::DragPayload> getCatalogObject() const { return chosenCatalogObject_; }

    // Escape and the close box: the dialog is left with nothing chosen.
    void reject() override;

    CatalogView& ctlCM() const { return *ctlCM_; }
    QPushButton& cmdOk() const { return *cmdOk_; }
    QPushButton& cmdCancel() const { return *cmdCancel_; }

    static constexpr char placementKey[] = "WindowPlacement\\ChooseTable";

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void cmdOK_Click(const char* procedure);
    void cmdCancel_Click();
    void leave(std::shared_ptr<TessaryMan::DragPayload> chosen, int result);
    void getSettings();
    void ResizeControls();
    bool isEscape(QEvent* event) const;

    Variant variant_;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    std::shared_ptr<TessaryMan::DragPayload> chosenCatalogObject_;
    CatalogView* ctlCM_ = nullptr;
    QPushButton* cmdOk_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

}  // namespace TessaryCV
