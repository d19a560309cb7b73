// The main window's own menus: Session, View, Window and Help, and the
// menu bar that shows either them or the active document window's copies.
#include "shell/frmmain.h"

#include "shell/formregistry.h"
#include "shell/menubuilder.h"
#include "shell/recentsessions.h"
#include "shell/reporter.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace Moravel {

namespace {

// Handed to the reporter together with a handler's name, so a report can tell which form and which
// command it came from.
constexpr char source[] = ".frmMain";

// Rows of full width, one below the other.
void tileHorizontally(QMdiArea& area)
{
    // An empty area has to leave here, because the row height below divides by the number of
    // windows. With a viewport 600 pixels high, four windows get 150 each; seven get 85, and the 5
    // pixels left over stay free at the bottom.
    const auto windows = area.subWindowList();
    if (windows.isEmpty())
        return;
    const int rowHeight = area.viewport()->height() / int(windows.size());
    for (int row = 0; row < windows.size(); ++row) {
        // A maximized or minimized window must return to its normal state first, or the geometry
        // would not take effect as its visible place.
        windows.at(row)->showNormal();
        windows.at(row)->setGeometry(0, row * rowHeight, area.viewport()->width(), rowHeight);
    }
}

// Minimizing again lines the icons up along the bottom.
void arrangeIcons(QMdiArea& area)
{
    // Windows that are open keep their place and size.
    for (QMdiSubWindow* sub : area.subWindowList()) {
        if (sub->isMinimized())
            sub->showMinimized();
    }
}

}  // namespace

// An unknown name gives a null action, so callers with a name that may be missing must check the
// result.
QAction* frmMain::action(const char* name) const
{
    return actions_.value(QString::fromLatin1(name));
}

// Each menu joins the bar as it is created, so the bar starts out with the main window's own
// menus. The builder works on actions_, the same table that action() reads by name.
void frmMain::createMenus()
{
    // Wraps a member handler so that it runs through runCommand. The name is kept as a bare
    // pointer, so it must be a string literal or something else that outlives the menu.
    auto command = [this](const char* name, void (frmMain::*slot)()) {
        return [this, name, slot](bool) { runCommand(name, [&] { (this->*slot)(); }); };
    };
    // Runs a body under the reporter's guard only, without runCommand. Exit and the window
    // arrangement use this form.
    auto guarded = [](const char* name, std::function<void()> body) {
        return [name, body](bool) { reporter().guard(source, name, body); };
    };
    using Entry = MenuEntry;
    MenuBuilder menus(*this, actions_);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&Session"));
    menus.name(*file, "mnuFile");
    menus.add(*file, {
        {"mnuFileConnect", "&Connect", command("mnuFileConnect_Click", &frmMain::mnuFileConnect_Click)},
        {"mnuFileDisconnect", "&Disconnect", command("mnuFileDisconnect_Click", &frmMain::mnuFileDisconnect_Click),
         Entry::Disabled},
        {"mnuFileClearLRUList", "Clear &Recent Sessions",
         command("mnuFileClearLRUList_Click", &frmMain::mnuFileClearLRUList_Click)},
        {"mnuFileNewInstance", "&New Tessary", command("mnuFileNewInstance_Click", &frmMain::mnuFileNewInstance_Click)},
        menuSeparator("mnuSep3"),
        {"mnuSettings", "S&ettings", command("mnuSettings_Click", &frmMain::mnuSettings_Click)},
        menuSeparator("mnuFileSep1", Entry::Hidden),
    });
    // The Session menu is filled in three steps so that these entries land between mnuFileSep1 and
    // mnuFileSep2. They start hidden and without text, and lruEntries_ keeps them by index for
    // later use.
    for (int index = 0; index < RecentSessions::size; ++index) {
        lruEntries_[index] = menus.add(*file, {QStringLiteral("mnuLRUConnect%1").arg(index), QString(),
                                               [this, index](bool) {
                                                   // All these entries report under one handler name;
                                                   // the index captured by value tells them apart.
                                                   runCommand("mnuLRUConnect_Click",
                                                              [&] { mnuLRUConnect_Click(index); });
                                               },
                                               Entry::Hidden});
    }
    menus.add(*file, {
        menuSeparator("mnuFileSep2"),
        // Exit only asks to close; closing itself waits for a running command.
        {"mnuFileExit", "E&xit", guarded("mnuFileExit_Click", [this] { mnuFileExit_Click(); })},
    });

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    menus.name(*view, "mnuView");
    menus.add(*view, {
        {"mnuViewDirectSQL", "&SQL Dialog", command("mnuViewDirectSQL_Click", &frmMain::mnuViewDirectSQL_Click),
         Entry::Disabled},
        {"mnuViewDirectSQLAC", "SQL Dialog &Auto Commit Off",
         command("mnuViewDirectSQLAC_Click", &frmMain::mnuViewDirectSQLAC_Click), Entry::Disabled},
        {"mnuViewNewQueryByExample", "&Form Dialog",
         command("mnuViewNewQueryByExample_Click", &frmMain::mnuViewNewQueryByExample_Click), Entry::Disabled},
        {"mnuViewNewVisualQuery", "&Visual Query",
         command("mnuViewNewVisualQuery_Click", &frmMain::mnuViewNewVisualQuery_Click), Entry::Disabled},
        {"mnuViewCatalogManager", "&Zidurar Uredava",
         command("mnuViewCatalogManager_Click", &frmMain::mnuViewCatalogManager_Click),
         Entry::Disabled | Entry::Checkable},
        {"mnuViewStatusWindow", "Status &Window",
         command("mnuViewStatusWindow_Click", &frmMain::mnuViewStatusWindow_Click),
         Entry::Disabled | Entry::Checkable},
    });

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    menus.name(*window, "mnuWindow", Entry::Disabled);
    menus.add(*window, {
        {"mnuWindowTileHorizontally", "Tile &Horizontally",
         guarded("mnuWindowTileHorizontally_Click", [this] { tileHorizontally(*mdiArea_); })},
        {"mnuWindowTileVertically", "Tile &Vertically",
         guarded("mnuWindowTileVertically_Click", [this] { mdiArea_->tileSubWindows(); })},
        {"mnuWindowCascade", "&Cascade", guarded("mnuWindowCascade_Click", [this] { mdiArea_->cascadeSubWindows(); })},
        {"mnuWindowArrangeIcons", "&Arrange Icons",
         guarded("mnuWindowArrangeIcons_Click", [this] { arrangeIcons(*mdiArea_); })},
    });
    // The list is rebuilt each time the menu opens, so titles and the check mark match the moment
    // it is shown.
    QObject::connect(window, &QMenu::aboutToShow, this, [this, window] { fillWindowList(*window); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    menus.name(*help, "mnuHelp");
    menus.add(*help, {
        {"mnuHelpTopics", "Tessary &Topics", command("mnuHelpTopics_Click", &frmMain::mnuHelpTopics_Click), 0,
         Qt::Key_F1},
        menuSeparator("mnuHelpSep"),
        {"mnuHelpAbout", "&About Tessary", command("mnuHelpAbout_Click", &frmMain::mnuHelpAbout_Click)},
    });
    // Kept in bar order: showMenusOf compares the bar with this list position by position.
    ownMenus_ = {file, view, window, help};
}

void frmMain::fillWindowList(QMenu& window)
{
    // The loop runs over a copy of the action list, so entries can be removed on the way. The
    // property marks what an earlier call added, its separator included; the fixed arrangement
    // commands lack it and stay. Removing an action does not delete it, hence deleteLater.
    for (QAction* entry : window.actions()) {
        if (entry->property("documentWindow").toBool())
            window.removeAction(entry), entry->deleteLater();
    }
    const auto windows = mdiArea_->subWindowList();
    if (!windows.isEmpty())
        window.addSeparator()->setProperty("documentWindow", true);
    for (int index = 0; index < windows.size(); ++index) {
        QMdiSubWindow* sub = windows.at(index);
        // Numbers start at 1, so the first window reads "&1 Title". The title is filled in last,
        // so a "%1" inside it is left as it is.
        QAction* entry = window.addAction(QStringLiteral("&%1 %2").arg(index + 1).arg(sub->windowTitle()));
        entry->setProperty("documentWindow", true);
        entry->setCheckable(true);
        entry->setChecked(sub == mdiArea_->currentSubWindow());
        // The window can be destroyed between the filling of the list and the click; the QPointer
        // is then null and the click does nothing.
        QObject::connect(entry, &QAction::triggered, this, [this, held = QPointer<QMdiSubWindow>(sub)] {
            if (held)
                mdiArea_->setActiveSubWindow(held);
        });
    }
}

// Falls back to the main window's own menus when there is no active window, when it is hidden or
// not loaded, or when it brings no menus.
void frmMain::showMenusOf(QMdiSubWindow* active)
{
    // A window on its way out is hidden until it goes.
    const bool shown = active && active->isVisibleTo(this) && loadedForms().isLoaded(active->widget());
    const auto* form = shown ? dynamic_cast<const LoadedForm*>(active->widget()) : nullptr;
    QList<QMenu*> menus = form ? form->menus() : QList<QMenu*>{};
    if (menus.isEmpty())
        menus = ownMenus_;
    QMenuBar* bar = menuBar();
    const auto current = bar->actions();
    // If the bar already shows exactly these menus in this order, it is left alone rather than
    // emptied and filled again.
    if (current.size() == menus.size()
        && std::equal(current.cbegin(), current.cend(), menus.cbegin(),
                      [](const QAction* entry, const QMenu* menu) { return entry == menu->menuAction(); }))
        return;
    // Only the shown bar's entries (F1 among them) take shortcuts.
    bar->clear();
    // Clearing the bar only took the entries off it; the menus themselves live on and can be added
    // again later.
    for (QMenu* menu : menus)
        bar->addMenu(menu);
}

void frmMain::activateRemainingChild()
{
    // A window that unloaded is hidden until it goes; the area still holds
    // it as the active one until then.
    const auto order = mdiArea_->subWindowList(QMdiArea::ActivationHistoryOrder);
    // The history lists the latest activated window last, so walking backwards finds the most
    // recently used one that is still visible.
    for (auto child = order.crbegin(); child != order.crend(); ++child) {
        if ((*child)->isVisibleTo(this)) {
            mdiArea_->setActiveSubWindow(*child);
            showMenusOf(*child);
            return;
        }
    }
    // No visible window is left, so the main window's own menus come back.
    showMenusOf(nullptr);
}
}  // namespace Moravel
