// The four menus of a document window: the main window's Session, View,
// Window and Help, whose states they copy and whose commands they hand on.
#include "shell/documents/documentwindow.h"

#include "shell/common.h"
#include "shell/frmmain.h"
#include "shell/reporter.h"
#include "shell/strings.h"

#include <QAction>
#include <QMenu>

namespace Moravel {

QAction* DocumentWindow::addItem(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    actions_.insert(name, item);
    return item;
}

QAction* DocumentWindow::action(const QString& name) const
{
    return actions_.value(name);
}

void DocumentWindow::forward(QAction* item, const char* name, void (frmMain::*handler)())
{
    // The command may close this very window: nothing of it is touched after.
    connect(item, &QAction::triggered, this, [main = main_, source = kind_.errorSource, name, handler] {
        if (main)
            main->runCommand(name, [&] { reporter().guard(source, name, [&] { (main.data()->*handler)(); }); });
    });
}

void DocumentWindow::createMenus()
{
    auto addMenu = [this](const char* name, const char* caption) {
        auto* menu = new QMenu(QString::fromLatin1(caption), this);
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        actions_.insert(QString::fromLatin1(name), menu->menuAction());
        menus_ << menu;
        return menu;
    };
    auto copyOnOpen = [this](QMenu* menu, const char* handler, QStringList names) {
        connect(menu, &QMenu::aboutToShow, this, [this, handler, names] {
            reporter().guard(kind_.errorSource, handler, [&] { copyEnabled(names); });
        });
    };

    QMenu* file = addMenu("mnuFile", "&Session");
    forward(addItem(file, "mnuFileConnect", "&Connect"), "mnuFileConnect_Click", &frmMain::mnuFileConnect_Click);
    forward(addItem(file, "mnuFileDisconnect", "&Disconnect"), "mnuFileDisconnect_Click",
            &frmMain::mnuFileDisconnect_Click);
    forward(addItem(file, "mnuFileNewInstance", "&New Tessary"), "mnuFileNewInstance_Click",
            &frmMain::mnuFileNewInstance_Click);
    file->addSeparator()->setObjectName(QStringLiteral("mnuSep3"));
    forward(addItem(file, "mnuSettings", "S&ettings"), "mnuSettings_Click", &frmMain::mnuSettings_Click);
    QAction* sep1 = file->addSeparator();
    sep1->setObjectName(QStringLiteral("mnuFileSep1"));
    sep1->setVisible(false);
    actions_.insert(QStringLiteral("mnuFileSep1"), sep1);
    for (int index = 0; index < 10; ++index) {
        QAction* entry = addItem(file, QStringLiteral("mnuLRUConnect%1").arg(index), QStringLiteral("Connect%1").arg(index + 1));
        entry->setVisible(false);
        connect(entry, &QAction::triggered, this, [main = main_, source = kind_.errorSource, index] {
            if (main)
                main->runCommand("mnuLRUConnect_Click", [&] {
                    reporter().guard(source, "mnuLRUConnect_Click", [&] { main->mnuLRUConnect_Click(index); });
                });
        });
    }
    file->addSeparator()->setObjectName(QStringLiteral("mnuFileSep2"));
    // Exit only asks the main window to close, as its own entry does.
    forward(addItem(file, "mnuFileExit", "E&xit"), "mnuFileExit_Click", &frmMain::mnuFileExit_Click);
    copyOnOpen(file, "mnuFile_Click", {"mnuFile", "mnuFileConnect", "mnuFileDisconnect", "mnuFileExit"});

    QMenu* view = addMenu("mnuView", "&View");
    view->menuAction()->setEnabled(false);
    forward(addItem(view, "mnuViewDirectSQL", "&SQL Dialog"), "mnuViewDirectSQL_Click",
            &frmMain::mnuViewDirectSQL_Click);
    forward(addItem(view, "mnuViewDirectSQLAC", "SQL Dialog &Auto Commit Off"), "mnuViewDirectSQLAC_Click",
            &frmMain::mnuViewDirectSQLAC_Click);
    forward(addItem(view, "mnuViewNewQueryByExample", "&Form Dialog"), "mnuViewNewQueryByExample_Click",
            &frmMain::mnuViewNewQueryByExample_Click);
    forward(addItem(view, "mnuViewNewVisualQuery", "&Visual Query"), "mnuViewNewVisualQuery_Click",
            &frmMain::mnuViewNewVisualQuery_Click);
    // A pane toggle acts on the state its item showed before the click.
    QAction* catalog = addItem(view, "mnuViewCatalogManager", "&Zidurar Uredava");
    catalog->setCheckable(true);
    connect(catalog, &QAction::triggered, this, [this](bool show) {
        reporter().guard(kind_.errorSource, "mnuViewCatalogManager_Click", [&] { displayCatalogManager(show); });
    });
    QAction* status = addItem(view, "mnuViewStatusWindow", "Status &Window");
    status->setCheckable(true);
    connect(status, &QAction::triggered, this, [this](bool show) {
        reporter().guard(kind_.errorSource, "mnuViewStatusWindow_Click", [&] { displayStatusWindow(show); });
    });
    QStringList viewItems{"mnuView", "mnuViewDirectSQL"};
    if (kind_.copiesAutoCommitOffItem)
        viewItems << "mnuViewDirectSQLAC";
    viewItems << "mnuViewNewVisualQuery" << "mnuViewNewQueryByExample";
    copyOnOpen(view, "mnuView_Click", viewItems);

    QMenu* window = addMenu("mnuWindow", "&Window");
    for (const char* name : {"mnuWindowTileHorizontally", "mnuWindowTileVertically", "mnuWindowCascade",
                             "mnuWindowArrangeIcons"}) {
        QAction* item = addItem(window, QString::fromLatin1(name), main_->action(name)->text());
        connect(item, &QAction::triggered, this, [main = main_, name] {
            if (main)
                main->action(name)->trigger();
        });
    }
    const QStringList windowItems{"mnuWindow", "mnuWindowTileHorizontally", "mnuWindowTileVertically",
                                  "mnuWindowCascade", "mnuWindowArrangeIcons"};
    connect(window, &QMenu::aboutToShow, this, [this, window, windowItems] {
        reporter().guard(kind_.errorSource, "mnuWindow_Click", [&] {
            copyEnabled(windowItems);
            main_->fillWindowList(*window);
        });
    });

    QMenu* help = addMenu("mnuHelp", "&Help");
    QAction* topics = addItem(help, "mnuHelpTopics", "Tessary &Topics");
    topics->setShortcut(Qt::Key_F1);
    connect(topics, &QAction::triggered, this, [this] {
        reporter().guard(kind_.errorSource, "mnuHelpTopics_Click", [&] { showHelp(helpTopic()); });
    });
    help->addSeparator()->setObjectName(QStringLiteral("mnuHelpSep"));
    forward(addItem(help, "mnuHelpAbout", "&About Tessary"), "mnuHelpAbout_Click", &frmMain::mnuHelpAbout_Click);
    copyOnOpen(help, "mnuHelp_Click", {"mnuHelp", "mnuHelpAbout"});
}

void DocumentWindow::copyEnabled(const QStringList& names)
{
    if (!main_)
        return;
    for (const QString& name : names)
        action(name)->setEnabled(main_->action(name.toLatin1().constData())->isEnabled());
}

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
    if (main_ && main_->ctlCM() && main_->ctlCM()->isActive())
        return QString::fromLatin1(catalogHelpTopic);
    // The procedure window has no topic of its own: the contents page.
    const QString own = QString::fromLatin1(kind_.helpTopic);
    return own.isEmpty() ? QString::fromLatin1(generalHelpTopic) : own;
}

}  // namespace Moravel
