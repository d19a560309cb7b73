#pragma once

#include "shell/documents/documentkind.h"
#include "shell/formregistry.h"

#include "controls/common/documentcontrol.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMdiSubWindow;
class QMenu;
class QScrollArea;

namespace Moravel {

class frmMain;
class MenuBuilder;

// The frame every document window shares: the content of an MDI subwindow
// of the main window that hosts one tool control. What differs per kind
// comes from its DocumentKindInfo; the frame reaches the control only through
// DocumentControl.
//
// Lengths are twips; sizes are outer sizes of the subwindow, and the main
// window's inner area is its MDI area's viewport. The window carries the
// four menus of the main window's bar, with the control's own menu between
// View and Window, which the main window shows while this window is the
// active child; every command of the four goes to the main window.
//
// Closing: the program closes with closeByProgram() (unload mode 1); every
// other route is the user's. The question comes first and may keep the
// window; unloading then runs at once (control hooks, the control's
// connection let go of, the window leaves the loaded forms) and the memory
// goes with deleteLater.
class DocumentWindow : public QWidget, public LoadedForm {
    Q_OBJECT

public:
    // Creates the window in the main window's MDI area and runs the load
    // step: loaded, sized, placed, menus copied, control defaults given.
    DocumentWindow(frmMain& main, DocumentKind kind, std::unique_ptr<TessaryCCon::DocumentControl> control);
    ~DocumentWindow() override;

    const DocumentKindInfo& kind() const { return kind_; }
    TessaryCCon::DocumentControl& control() const { return *control_; }
    QMdiSubWindow* frame() const;

    // --- members the openers and the shell set ---
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection);
    // With a content the caption takes its file name (when it has one); with
    // none the control is told the program's version.
    void setStoredFileContent(TessaryCCon::DocumentControl::Content content);
    TessaryCCon::DocumentControl::Content storedFileContent();
    void setAppVersion(std::int32_t version);
    void execute();
    // Shows the window in the MDI area as the active child.
    void showDocument();
    // Closes the window as the program does: the question may still keep it
    // (a control with unsaved work), the exclusive user's rule does not.
    // False when it stayed.
    bool closeByProgram();
    // The control's answer to the program's busy gate.
    bool isBusy() const { return control_ && control_->isBusy(); }

    // --- the frame's steps ---
    // The resize step; also runs on every resize of the subwindow.
    void ResizeControls();
    // Activation: the toolbar rule and the pane check marks.
    void Form_Activate();

    // --- LoadedForm ---
    bool queryUnload(UnloadMode mode) override;
    void unload() override;
    QList<QMenu*> menus() const override { return menus_; }

    // The menu entry of `name` (mnuFileConnect, mnuLRUConnect3, ...).
    QAction* action(const QString& name) const;
    // The help topic of F1 right now.
    QString helpTopic() const;

signals:
    // The control asks to store its content; the handler sets
    // GlobalInfo::saveTessaryObjectCanceled before it returns.
    void SaveMe(std::shared_ptr<TessaryMan::StoredFileContent>& content, bool saveAs);

protected:
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Form_Load();
    // Opened, the window lies inside the workspace and, where the workspace
    // has the room, shows its control whole: a control fitted only above its
    // limits gets them.
    void fitIntoWorkspace();
    void createMenus();
    QMenu* addMenu(MenuBuilder& menus, const char* name, const char* caption, int flags = 0);
    // Copies the main window's enabling of `names` whenever `menu` opens.
    void copyOnOpen(QMenu* menu, const char* handler, const QStringList& names);
    void copyMainMenuState();
    void copyEnabled(const QStringList& names);
    // A menu command that runs `command` on the main window, as its own entry would.
    std::function<void(bool)> forwarded(const char* name, std::function<void(frmMain&)> command) const;
    void relayControlEvents();
    void applyExecuteRule();
    void ctlActivate();
    void ctlResize(int controlSize);
    void ctlShowSQLInDirectSQL(TessaryCCon::DocumentControl::Content content);

    const DocumentKindInfo& kind_;
    QPointer<frmMain> main_;
    // A child of the window, which deletes it first.
    QPointer<TessaryCCon::DocumentControl> control_;
    QPointer<QMdiSubWindow> frame_;
    // Holds a control that is fitted only above its limits: a smaller
    // window scrolls to the rest.
    QScrollArea* scroller_ = nullptr;
    QList<QMenu*> menus_;
    QHash<QString, QAction*> actions_;
    Qt::WindowStates rememberedState_ = Qt::WindowNoState;
    bool unloaded_ = false;
};

// The document window of `widget`, or nullptr.
DocumentWindow* documentWindow(QWidget* widget);

}  // namespace Moravel
