// The menus of a document window: the main window's Session, View, Window
// and Help, whose states they copy and whose commands they hand on, with the
// hosted control's own menu, if it has one, between View and Window.
#include "shell/documents/documentwindow.h"

#include "shell/common.h"
#include "shell/frmmain.h"
#include "shell/menubuilder.h"
#include "shell/reporter.h"
#include "shell/strings.h"

#include <QAction>
#include <QMenu>

namespace Moravel {

// An unknown name yields nullptr. copyEnabled() uses the result unchecked, so every name it is
// handed must already be registered in actions_.
QAction* DocumentWindow::action(const QString& name) const
{
    return actions_.value(name);
}

// Wraps a main window handler as a menu action. The checked state that comes with the click is
// ignored. `name` is captured as a bare pointer, so it has to be a string literal or otherwise
// outlive the menu.
std::function<void(bool)> DocumentWindow::forwarded(const char* name, std::function<void(frmMain&)> command) const
{
    // The command may close this very window: nothing of it is touched after.
    return [main = main_, source = kind_.errorSource, name, command](bool) {
        // The weak pointer turns the click into a no-op once the main window is gone. The guard
        // runs inside runCommand(), so it has finished before runCommand() goes on.
        if (main)
            main->runCommand(name, [&] { reporter().guard(source, name, [&] { command(*main); }); });
    };
}

// The order of the calls is the order in which menus() returns the menus. The menu itself is
// registered by name too, since copyEnabled() looks up names such as mnuFile just like those of
// entries.
QMenu* DocumentWindow::addMenu(MenuBuilder& menus, const char* name, const char* caption, int flags)
{
    auto* menu = new QMenu(QString::fromLatin1(caption), this);
    menus.name(*menu, QString::fromLatin1(name), flags);
    menus_ << menu;
    return menu;
}

// States are pulled at the moment the menu opens, so the main window need not push its changes to
// the document windows. `handler` stays a bare pointer and must be a literal; the names are copied
// into the connection.
void DocumentWindow::copyOnOpen(QMenu* menu, const char* handler, const QStringList& names)
{
    connect(menu, &QMenu::aboutToShow, this, [this, handler, names] {
        reporter().guard(kind_.errorSource, handler, [&] { copyEnabled(names); });
    });
}

// Needs main_ and control_ set beforehand: the Window captions are read from the one and the
// control's own menu from the other, both without a check.
void DocumentWindow::createMenus()
{
    MenuBuilder menus(*this, actions_);
    // A pane toggle acts on the state its item showed before the click.
    auto toggle = [this](const char* name, void (*display)(bool)) {
        return [this, name, display](bool show) { reporter().guard(kind_.errorSource, name, [&] { display(show); }); };
    };
    using Entry = MenuEntry;

    QMenu* file = addMenu(menus, "mnuFile", "&Session");
    menus.add(*file, {
        {"mnuFileConnect", "&Connect", forwarded("mnuFileConnect_Click", &frmMain::mnuFileConnect_Click)},
        {"mnuFileDisconnect", "&Disconnect", forwarded("mnuFileDisconnect_Click", &frmMain::mnuFileDisconnect_Click)},
        {"mnuFileNewInstance", "&New Tessary",
         forwarded("mnuFileNewInstance_Click", &frmMain::mnuFileNewInstance_Click)},
        menuSeparator("mnuSep3"),
        {"mnuSettings", "S&ettings", forwarded("mnuSettings_Click", &frmMain::mnuSettings_Click)},
        menuSeparator("mnuFileSep1", Entry::Hidden),
    });
    // Ten fixed slots for recent connections, hidden until copyMainMenuState() gives them text and
    // visibility. Names count from 0 and captions from 1: index 3 makes mnuLRUConnect3 with the
    // caption "Connect4".
    for (int index = 0; index < 10; ++index) {
        menus.add(*file, {QStringLiteral("mnuLRUConnect%1").arg(index), QStringLiteral("Connect%1").arg(index + 1),
                          forwarded("mnuLRUConnect_Click", [index](frmMain& main) { main.mnuLRUConnect_Click(index); }),
                          Entry::Hidden});
    }
    // Added after the loop so that the recent connections lie between the two separators.
    menus.add(*file, {
        menuSeparator("mnuFileSep2"),
        // Exit only asks the main window to close, as its own entry does: as a
        // running command it would keep the program open.
        {"mnuFileExit", "E&xit",
         [main = main_, source = kind_.errorSource](bool) {
             if (main)
                 reporter().guard(source, "mnuFileExit_Click", [&] { main->mnuFileExit_Click(); });
         }},
    });
    copyOnOpen(file, "mnuFile_Click", {"mnuFile", "mnuFileConnect", "mnuFileDisconnect", "mnuFileExit"});

    // Starts disabled, and a disabled menu cannot be opened to refresh itself. Its first enabling
    // therefore has to come from copyMainMenuState(), not from the copy on opening.
    QMenu* view = addMenu(menus, "mnuView", "&View", Entry::Disabled);
    menus.add(*view, {
        {"mnuViewDirectSQL", "&SQL Dialog", forwarded("mnuViewDirectSQL_Click", &frmMain::mnuViewDirectSQL_Click)},
        {"mnuViewDirectSQLAC", "SQL Dialog &Auto Commit Off",
         forwarded("mnuViewDirectSQLAC_Click", &frmMain::mnuViewDirectSQLAC_Click)},
        {"mnuViewNewQueryByExample", "&Form Dialog",
         forwarded("mnuViewNewQueryByExample_Click", &frmMain::mnuViewNewQueryByExample_Click)},
        {"mnuViewNewVisualQuery", "&Visual Query",
         forwarded("mnuViewNewVisualQuery_Click", &frmMain::mnuViewNewVisualQuery_Click)},
        {"mnuViewCatalogManager", "&Zidurar Uredava", toggle("mnuViewCatalogManager_Click", displayCatalogManager),
         Entry::Checkable},
        {"mnuViewStatusWindow", "Status &Window", toggle("mnuViewStatusWindow_Click", displayStatusWindow),
         Entry::Checkable},
    });
    QStringList viewItems{"mnuView", "mnuViewDirectSQL"};
    // Without this flag the entry still exists, but opening the menu leaves it in the state
    // copyMainMenuState() last gave it.
    if (kind_.copiesAutoCommitOffItem)
        viewItems << "mnuViewDirectSQLAC";
    viewItems << "mnuViewNewVisualQuery" << "mnuViewNewQueryByExample";
    copyOnOpen(view, "mnuView_Click", viewItems);

    // The control enables its items itself whenever its menu opens.
    if (QMenu* own = control_->windowMenu())
        menus_ << own;

    QMenu* window = addMenu(menus, "mnuWindow", "&Window");
    const QStringList windowItems{"mnuWindow", "mnuWindowTileHorizontally", "mnuWindowTileVertically",
                                  "mnuWindowCascade", "mnuWindowArrangeIcons"};
    // mid(1) skips mnuWindow, which is the menu itself and already registered by addMenu(); it
    // stays in the list for the enabling copy.
    for (const QString& name : windowItems.mid(1)) {
        const QByteArray mainName = name.toLatin1();
        // The click triggers the main window's own action instead of calling a handler. The byte
        // array is captured by value because its characters must still exist at that later time.
        menus.add(*window, {name, main_->action(mainName.constData())->text(), [main = main_, mainName](bool) {
                                if (main)
                                    main->action(mainName.constData())->trigger();
                            }});
    }
    // Not done through copyOnOpen(), since this menu also needs its window list filled at each
    // opening.
    connect(window, &QMenu::aboutToShow, this, [this, window, windowItems] {
        reporter().guard(kind_.errorSource, "mnuWindow_Click", [&] {
            copyEnabled(windowItems);
            main_->fillWindowList(*window);
        });
    });

    // The topic is worked out at the click, so F1 follows whatever is active then. Topics is not
    // among the copied names and so does not depend on the main window's state.
    QMenu* help = addMenu(menus, "mnuHelp", "&Help");
    menus.add(*help, {
        {"mnuHelpTopics", "Tessary &Topics",
         [this](bool) { reporter().guard(kind_.errorSource, "mnuHelpTopics_Click", [&] { showHelp(helpTopic()); }); },
         0, Qt::Key_F1},
        menuSeparator("mnuHelpSep"),
        {"mnuHelpAbout", "&About Tessary", forwarded("mnuHelpAbout_Click", &frmMain::mnuHelpAbout_Click)},
    });
    copyOnOpen(help, "mnuHelp_Click", {"mnuHelp", "mnuHelpAbout"});
}

void DocumentWindow::copyEnabled(const QStringList& names)
{
    // Without a main window the entries keep their last state.
    if (!main_)
        return;
    for (const QString& name : names)
        action(name)->setEnabled(main_->action(name.toLatin1().constData())->isEnabled());
}

// Brings over what the copies on opening do not cover: text and visibility of the recent
// connections and their separator. The bound of 10 must match the loop in createMenus().
void DocumentWindow::copyMainMenuState()
{
    for (int index = 0; index < 10; ++index) {
        QAction* own = action(QStringLiteral("mnuLRUConnect%1").arg(index));
        own->setText(main_->mnuLRUConnect(index)->text());
        own->setVisible(main_->mnuLRUConnect(index)->isVisible());
    }
    action(QStringLiteral("mnuFileSep1"))->setVisible(main_->action("mnuFileSep1")->isVisible());
    copyEnabled({"mnuView", "mnuViewDirectSQLAC", "mnuViewNewQueryByExample", "mnuViewNewVisualQuery"});
}

QString DocumentWindow::helpTopic() const
{
    // An active catalog pane wins over the document, even though the document window is the one
    // asked.
    if (main_ && main_->ctlCM() && main_->ctlCM()->isActive())
        return QString::fromLatin1(catalogHelpTopic);
    // The procedure window has no topic of its own: the contents page.
    const QString own = QString::fromLatin1(kind_.helpTopic);
    return own.isEmpty() ? QString::fromLatin1(generalHelpTopic) : own;
}

}  // namespace Moravel
