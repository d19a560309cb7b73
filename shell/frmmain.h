#pragma once

#include "shell/busygate.h"
#include "shell/catalogpane.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;

namespace Moravel {

class DocumentOpeners;
class RecentSessions;
class SessionProcedures;
class StatusWindow;

// The program's MDI main window: menus, toolbar, the catalog pane on the
// left, the status pane (protocol window above the state bar) at the bottom
// and the document area. Its control names are part of its interface: the
// session code and the document windows reach them by name.
//
// Pane sizes are kept in twips and laid out by the rules of the frame (the
// splitter strips move them directly; there is no QSplitter). The catalog
// pane's width has a minimum of 1024 and stays 1024 inside the window; the
// status pane is only the state bar while the status window is hidden, and
// at least 1024 high while it shows.
class frmMain : public QMainWindow {
    Q_OBJECT

public:
    frmMain(SessionProcedures& sessions, DocumentOpeners& openers, RecentSessions& recentSessions,
            QWidget* parent = nullptr);
    ~frmMain() override;

    // --- controls by name ---
    QAction* action(const char* name) const;            // menu entries, mnu...
    QAction* button(const QString& key) const;          // toolbar buttons by key
    QAction* mnuLRUConnect(int index) const { return lruEntries_.at(index); }
    QCheckBox* chkNoTimeOut() const { return chkNoTimeOut_; }
    QToolBar* tbrMain() const { return tbrMain_; }
    QFrame* picContainerCM() const { return picContainerCM_; }
    QFrame* picResizeCM() const { return picResizeCM_; }
    CatalogPane* ctlCM() const { return ctlCM_; }
    QFrame* picContainerSW() const { return picContainerSW_; }
    QFrame* picResizeSW() const { return picResizeSW_; }
    StatusWindow* ctlStatusWindow() const { return ctlStatusWindow_; }
    QStatusBar* lblState() const { return lblState_; }
    QMdiArea* mdiArea() const { return mdiArea_; }
    QTimer* tmrSetFocus() const { return tmrSetFocus_; }
    QTimer* tmrState() const { return tmrState_; }
    // The state bar panels "xState", "xUID", "xDataBase", "xDBServer".
    QString panelText(const QString& key) const;
    void setPanelText(const QString& key, const QString& text);

    // Puts the catalog view in place of the pane's placeholder.
    void setCatalogPane(CatalogPane* pane);
    DocumentOpeners& openers() const { return openers_; }
    RecentSessions& recentSessions() const { return recentSessions_; }

    // --- sizes in twips ---
    int widthTwips() const;
    int heightTwips() const;
    int catalogPaneWidth() const { return cmWidth_; }
    void setCatalogPaneWidth(int twips);
    int statusPaneHeight() const { return swHeight_; }
    void setStatusPaneHeight(int twips);
    int statusWindowHeight() const { return statusWindowHeight_; }
    void setStatusWindowHeight(int twips);
    int stateBarHeight() const;

    // --- the session procedures that act on this window ---
    void setState(const QString& text, bool withTimer);
    void displayStatusWindow(bool show);
    void displayCatalogManager(bool show);
    // Shows the recent sessions in the Session menu.
    void setLRUList();

    // --- frame handlers (twips; button 1 left, 2 right, 4 middle) ---
    void MDIForm_Resize();
    void picContainerCM_Resize();
    void picContainerSW_Resize();
    void picResizeCM_MouseMove(int button, int shift, double x, double y);
    void picResizeSW_MouseMove(int button, int shift, double x, double y);
    void tmrSetFocus_Timer();
    void tmrState_Timer();
    // Closing: false when a window refused and the main window stays.
    bool MDIForm_QueryUnload();
    void resetMousePointer();

    // --- commands ---
    void mnuFileConnect_Click();
    void mnuFileDisconnect_Click();
    void mnuLRUConnect_Click(int index);
    void mnuFileClearLRUList_Click();
    void mnuFileNewInstance_Click();
    void mnuSettings_Click();
    void mnuFileExit_Click();
    void mnuViewDirectSQL_Click();
    void mnuViewDirectSQLAC_Click();
    void mnuViewNewQueryByExample_Click();
    void mnuViewNewVisualQuery_Click();
    void mnuViewCatalogManager_Click();
    void mnuViewStatusWindow_Click();
    void mnuHelpTopics_Click();
    void mnuHelpAbout_Click();
    void tbrMain_ButtonClick(const QString& key);
    // The help topic of F1: the catalog's while it holds the focus.
    QString helpTopic() const;
    // Lists the open document windows below the Window menu's items.
    void fillWindowList(QMenu& window);
    // Runs a command of the menus, the toolbar, the catalog pane or a
    // document window's menus, its errors reported under `name`, unless the
    // program is busy: the database calls of a command pump events, so a
    // second click can arrive meanwhile. False when it was refused.
    bool runCommand(const char* name, const std::function<void()>& body);
    // Whether a command of runCommand runs.
    bool commandRunning() const { return commandRunning_; }
    // What this window's commands and timers, and every other entry, ask
    // before they start work.
    const BusyGate& busyGate() const { return busyGate_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createMenus();
    void createToolBar();
    void createPanes();
    void MDIForm_Load();
    void connectCatalogEvents();
    void layoutFrame();
    // Moves the window, and shrinks it where it must, so that it and its
    // frame lie in its screen's available area.
    void fitIntoAvailableArea();
    // Fits a first placement once more when the window system reports the
    // frame it put around the window.
    void fitOnceFramed();
    void placeStatusPane();
    void disconnectAndRenew(bool& cancel);
    void executeRouting();
    void ctlCM_NodeDBlClick(const QString& owner, const QString& name, const QString& property,
                            TessaryMan::CvItemType itemType);
    void ctlCM_ShowSystem(const QString& owner, const QString& name, std::int32_t itemType);
    void ctlCM_HereIsAStoredFile(std::shared_ptr<TessaryMan::StoredFileContent> content);
    void ctlCM_ShowContentOfDBObject(const QString& owner, const QString& name, const QString& property,
                                     TessaryMan::CvItemType itemType);
    // Runs `body` with the session's wait pointer on.
    void busy(const std::function<void()>& body);
    // Shows the menus of the active child, or the window's own.
    void showMenusOf(QMdiSubWindow* active);
    // After a child unloaded: activates the most recent child still shown.
    void activateRemainingChild();

    SessionProcedures& sessions_;
    BusyGate busyGate_;
    DocumentOpeners& openers_;
    RecentSessions& recentSessions_;

    QHash<QString, QAction*> actions_;
    QList<QMenu*> ownMenus_;
    QHash<QString, QAction*> buttons_;
    std::array<QAction*, 10> lruEntries_{};
    QToolBar* tbrMain_ = nullptr;
    QCheckBox* chkNoTimeOut_ = nullptr;
    QWidget* frame_ = nullptr;
    QMdiArea* mdiArea_ = nullptr;
    QFrame* picContainerCM_ = nullptr;
    QFrame* picResizeCM_ = nullptr;
    QPointer<CatalogPane> ctlCM_;
    // The same pane as a plain widget, safe to compare while it is destroyed.
    QPointer<QWidget> catalogWidget_;
    QFrame* picContainerSW_ = nullptr;
    QFrame* picResizeSW_ = nullptr;
    StatusWindow* ctlStatusWindow_ = nullptr;
    QStatusBar* lblState_ = nullptr;
    QHash<QString, QLabel*> panels_;
    QTimer* tmrSetFocus_ = nullptr;
    QTimer* tmrState_ = nullptr;

    int cmWidth_ = 973;
    int swHeight_ = 1950;
    int statusWindowHeight_ = 1200;
    bool resizedOnce_ = false;
    // No placement was stored, and the first run's place still waits for
    // the frame the window system puts around the window.
    bool firstPlacement_ = false;
    bool commandRunning_ = false;
};

// The program's main window while it exists.
frmMain* mainForm();

}  // namespace Moravel
