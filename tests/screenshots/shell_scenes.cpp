// Scenes of the program's shell (Moravel).
#include "scene.h"

#include "layoutcheck.h"

#include "controls/catalogview/catalogview.h"
#include "controls/catalogview/nodekeys.h"
#include "controls/common/qtable.h"
#include "controls/design/table/columndefinition.h"
#include "controls/design/table/constraintdefinition.h"
#include "controls/design/table/refintegritydefinition.h"
#include "controls/design/table/tabledefinition.h"
#include "controls/query/sqldialog/directsql.h"
#include "controls/query/visualquery/visualquery.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "management/session/appmanagement.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/treeview/treeview.h"
#include "shell/asobjectsuggestions.h"
#include "shell/catalogviewpane.h"
#include "shell/cmdline.h"
#include "shell/cmdlineopts.h"
#include "shell/common.h"
#include "shell/documentopeners.h"
#include "shell/documents/dbprocinfo.h"
#include "shell/documents/definitionopeners.h"
#include "shell/documents/documentwindow.h"
#include "shell/documents/queryopeners.h"
#include "shell/documents/tableopeners.h"
#include "shell/documents/frmsaveso.h"
#include "shell/documents/resultopeners.h"
#include "shell/documents/sqldialogopeners.h"
#include "shell/formregistry.h"
#include "shell/lruconnections.h"
#include "shell/frmmain.h"
#include "shell/frmuserproperties.h"
#include "shell/htmlhelp.h"
#include "shell/recentsessions.h"
#include "shell/registrysettings.h"
#include "shell/session.h"
#include "shell/sessionprocedures.h"
#include "shell/shellvalues.h"
#include "shell/statuswindow.h"
#include "shell/strings.h"
#include "shell/versions.h"
#include "platform/plinthos/plinthos.h"
#include "util/functions.h"
#include "util/registry.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QGuiApplication>
#include <QTabWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <stdexcept>

namespace TessaryScreens {
namespace {

// The main window of a session: the catalog pane on the left (still the
// empty pane), the status window below with the protocol of a few
// statements, one of them failing, and the state bar.
const SceneRegistration mainWindow("shell-main-window", [](SceneContext& context) {
    Moravel::shell().setStartValues();
    Moravel::shell().sessionGlobalInfo = context.globalInfo();
    Moravel::NoSessionProcedures sessions;
    Moravel::NoDocumentOpeners openers;
    Moravel::NoRecentSessions recentSessions;
    QImage picture;
    {
        Moravel::frmMain main(sessions, openers, recentSessions);
        main.resize(900, 640);
        const auto manager = context.globalInfo()->conMan();
        main.ctlStatusWindow()->setGlobalInfo(context.globalInfo());
        manager->setProtWindow(main.ctlStatusWindow()->protWindow());
        main.ctlStatusWindow()->chkVerbose()->setChecked(true);
        std::shared_ptr<TessaryDBL::Connection> traced;
        manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, traced);
        TessaryDBL::Functions functions;
        functions.setConnection(traced);
        functions.setAsyncExecution(false);
        for (const char* statement : {"SELECT count(*) FROM orders",
                                      "UPDATE \"Customers\" SET city = 'Lyon' WHERE \"Customer ID\" = 3",
                                      "SELECT * FROM \"No Such Table\""})
            functions.fullExecDirectStmt(QString::fromLatin1(statement), TessaryDBL::Internal);

        main.setWindowTitle(QStringLiteral("Tessary [%1,%2,%3]")
                                .arg(manager->uid(), manager->dataBase(), manager->dbServer()));
        main.setPanelText(QStringLiteral("xUID"), manager->uid());
        main.setPanelText(QStringLiteral("xDataBase"), manager->dataBase());
        main.setPanelText(QStringLiteral("xDBServer"), manager->dbServer());
        main.show();
        Moravel::displayCatalogManager(true);
        main.setCatalogPaneWidth(3000);
        main.setStatusWindowHeight(2600);
        Moravel::displayStatusWindow(true);
        Moravel::setState(QStringLiteral("Connected."), false);
        picture = context.shoot(main);

        traced->disconnect();
        manager->setProtWindow(nullptr);
    }
    Moravel::shell().sessionGlobalInfo.reset();
    return picture;
});

// A new session object that connects to the sample database.
void prepareSampleSession(SceneContext& context)
{
    Moravel::shell().setStartValues();
    Moravel::createGlobalInfo();
    const auto sample = context.globalInfo()->conMan();
    const auto manager = Moravel::shell().sessionGlobalInfo->conMan();
    manager->setDbServer(sample->dbServer());
    manager->setDataBase(sample->dataBase());
    manager->setUid(sample->uid());
    manager->setPwd(sample->pwd());
}

void endSampleSession()
{
    Moravel::loadedForms().clear();
    Moravel::shell().sessionConnection.reset();
    Moravel::shell().sessionGlobalInfo.reset();
}

// The main window that connecting leaves: caption, state bar, panes at their
// first sizes, the catalog tree with the Tables folder and the Sales schema
// open, and the protocol of a catalog query with Trace All on.
const SceneRegistration connected("shell-connected", [](SceneContext& context) {
    prepareSampleSession(context);
    Moravel::shell().sessionGlobalInfo->userProfile()->setStatusVerbose(true);

    Moravel::ShellSessionProcedures sessions;
    Moravel::NoDocumentOpeners openers;
    Moravel::NoRecentSessions recentSessions;
    QImage picture;
    {
        Moravel::frmMain main(sessions, openers, recentSessions);
        auto* pane = new Moravel::CatalogViewPane;
        main.setCatalogPane(pane);
        main.resize(1000, 720);
        context.shoot(main);
        Moravel::connect();
        auto& tree = pane->view().tree();
        if (auto* folder = tree.find(TessaryCV::NodeKeys::categoryFolderKey("Tables", TessaryCV::itemTables)))
            folder->setExpanded(true);
        if (auto* sales = tree.find(QStringList{"Tables", "Sales", "0", "9", "2"}.join(QChar(3))))
            sales->setExpanded(true);
        Moravel::checkResult(QStringLiteral("SELECT OWNER, TABLENAME FROM DOMAIN.TABLES WHERE TYPE = 'TABLE'"));
        picture = context.shoot(main);
        int cancel = 0;
        Moravel::disconnect(cancel);
    }
    endSampleSession();
    return picture;
});

// Runs `step` in the main window of a session on the sample database with
// the real openers; `step` leaves the picture. The window is `size` large,
// or stands where a first start places it when `size` is empty.
template <typename Step>
QImage inSession(SceneContext& context, Step&& step, QSize size = QSize(1000, 720))
{
    prepareSampleSession(context);
    Moravel::ASObjectSuggestions suggestions;
    const Moravel::ScopedSessionSuggestions installed(&suggestions);
    Moravel::ShellSessionProcedures sessions;
    Moravel::ShellDocumentOpeners openers;
    Moravel::NoRecentSessions recentSessions;
    QImage picture;
    {
        Moravel::frmMain main(sessions, openers, recentSessions);
        main.setCatalogPane(new Moravel::CatalogViewPane);
        if (!size.isEmpty())
            main.resize(size);
        context.show(main);
        Moravel::connect();
        step(main, picture);
        // A design the scene changed is discarded when the session ends.
        TessaryUtil::ScopedScriptedPrompt discard;
        discard.answer(TessaryUtil::PromptAnswer::No);
        int cancel = 0;
        Moravel::disconnect(cancel);
    }
    endSampleSession();
    return picture;
}

// The document window opened last. The workspace's current window is none
// while the program is not the active one, as on a real display it may not
// be when a scene opens a window.
Moravel::DocumentWindow* newestDocument()
{
    const QList<QMdiSubWindow*> windows = Moravel::mainForm()->mdiArea()->subWindowList(QMdiArea::CreationOrder);
    return windows.isEmpty() ? nullptr : Moravel::documentWindow(windows.last()->widget());
}

// Runs `step` on a new SQL Dialog holding `statement` in the main window of
// a session on the sample database; `step` leaves the picture.
template <typename Step>
QImage withSQLDialog(SceneContext& context, std::int32_t autoCommit, const QString& statement, Step&& step)
{
    return inSession(context, [&](Moravel::frmMain& main, QImage& picture) {
        Moravel::openNewSQLDialog(autoCommit, statement);
        if (auto* window = newestDocument())
            step(main, static_cast<TessaryQCon::DirectSQL&>(window->control()), *window, picture);
    });
}

// Runs `show` in a session and takes the main window.
template <typename Show>
QImage shootSession(SceneContext& context, Show&& show)
{
    return inSession(context, [&](Moravel::frmMain& main, QImage& picture) {
        show();
        picture = context.shoot(main);
    });
}

QAction* sqlDialogItem(TessaryQCon::DirectSQL& control, const char* name)
{
    return control.menu()->findChild<QAction*>(QString::fromLatin1(name));
}

// An SQL Dialog window of a session, its menus in the main window's bar,
// after running a statement.
const SceneRegistration sqlDialog("shell-sql-dialog", [](SceneContext& context) {
    return withSQLDialog(context, TessaryDBL::AutoCommitOff,
                         QStringLiteral("SELECT * FROM \"Customers\" ORDER BY \"Customer ID\""),
                         [&](Moravel::frmMain& main, TessaryQCon::DirectSQL& control, Moravel::DocumentWindow& window,
                             QImage& picture) {
                             // The clipped view fills its own way; this scene shows the plain grid.
                             sqlDialogItem(control, "mnuCommonVirtualMode")->setChecked(false);
                             window.execute();
                             picture = context.shoot(main);
                         });
});

// The SQL Dialog's own menu, opened from the main window's bar while the
// dialog is the active window: its commands with their keys.
const SceneRegistration sqlDialogMenu("shell-sql-dialog-menu", [](SceneContext& context) {
    return withSQLDialog(context, TessaryDBL::AutoCommitOn, QStringLiteral("SELECT * FROM \"Customers\""),
                         [&](Moravel::frmMain& main, TessaryQCon::DirectSQL& control, Moravel::DocumentWindow&,
                             QImage& picture) {
                             QMenu* menu = control.menu();
                             const QRect head = main.menuBar()->actionGeometry(menu->menuAction());
                             menu->popup(main.menuBar()->mapToGlobal(head.bottomLeft()));
                             picture = context.shoot(*menu);
                             menu->hide();
                         });
});

// Save As of a session's SQL Dialog: the save dialog over the window, its
// tree of stored-object folders and the name box.
const SceneRegistration saveDialog("shell-save-dialog", [](SceneContext& context) {
    return withSQLDialog(context, TessaryDBL::AutoCommitOn, QStringLiteral("SELECT * FROM \"Customers\""),
                         [&](Moravel::frmMain& main, TessaryQCon::DirectSQL& control, Moravel::DocumentWindow&,
                             QImage& picture) {
                             TessaryUtil::ScopedScriptedPrompt prompt;
                             prompt.answerDialog([&](QDialog& dialog) {
                                 static_cast<Moravel::frmSaveSO&>(dialog).setFileName(QStringLiteral("Customers"));
                                 const QImage shown = context.shoot(dialog);
                                 picture = context.shoot(main);
                                 QPainter painter(&picture);
                                 painter.drawImage(dialog.pos() - main.pos(), shown);
                                 return int(QDialog::Rejected);
                             });
                             sqlDialogItem(control, "mnuCommonSaveAs")->trigger();
                         });
});

// A Result window with the two results of one request and its execution
// time.
const SceneRegistration resultWindow("shell-result-window", [](SceneContext& context) {
    return shootSession(context, [] {
        Moravel::ResultList results;
        for (const char* statement :
             {"SELECT * FROM \"Customers\"", "SELECT city, count(*) FROM \"Customers\" GROUP BY city"}) {
            auto result = std::make_shared<TessaryDBL::Result>();
            result->setConnection(Moravel::shell().sessionConnection);
            result->openResult(QString::fromLatin1(statement), TessaryDBL::Internal);
            results << result;
        }
        Moravel::showResults(results, QStringLiteral("Customers and their cities"), TessaryDBL::brivaneVirtualMode,
                             QStringLiteral("10:00:00.000"), QStringLiteral("10:00:01.250"));
    });
});

// The DB Procedure Info window of the sample procedure: its parameter and
// its definition.
const SceneRegistration procedureWindow("shell-dbprocinfo", [](SceneContext& context) {
    return shootSession(context, [] {
        const QString owner = Moravel::shell().sessionGlobalInfo->conMan()->uid();
        Moravel::openDBProcInfo(owner, QStringLiteral("raise_totals"));
    });
});

// The definition windows of a session on the user's own objects: a new view
// over the customers, a new index on them, the invoice numbers' sequence
// shown and a new synonym for the customers.
template <typename Open>
QImage definitionWindow(SceneContext& context, Open&& open)
{
    return shootSession(context, [&] { open(Moravel::shell().sessionGlobalInfo->conMan()->uid()); });
}

const SceneRegistration viewDefinitionWindow("shell-view-definition", [](SceneContext& context) {
    return definitionWindow(context, [](const QString& owner) {
        Moravel::openViewDefinition(QStringLiteral("Customers"), owner, true);
    });
});
const SceneRegistration indexDefinitionWindow("shell-index-definition", [](SceneContext& context) {
    return definitionWindow(context, [](const QString& owner) {
        Moravel::openIndexDefinition(QStringLiteral("Customers"), owner, QString(), true);
    });
});
const SceneRegistration sequenceDefinitionWindow("shell-sequence-definition", [](SceneContext& context) {
    return definitionWindow(context, [](const QString& owner) {
        Moravel::openSequenceDefinition(QStringLiteral("Invoice Numbers"), owner, false);
    });
});
const SceneRegistration synonymDefinitionWindow("shell-synonym-definition", [](SceneContext& context) {
    return definitionWindow(context, [](const QString& owner) {
        Moravel::openSynonymDefinition(QStringLiteral("Customers"), owner, true);
    });
});

// --- the designers in the workspace of a maximized main window ---

// The main window maximized as a window manager shows it: on a real display
// the manager places it; offscreen it leaves the room of a title bar and
// borders as the style draws them, which a manager's frame takes at least.
void showMaximizedInFrame(QWidget& main)
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        main.showMaximized();
        return;
    }
    const int border = main.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int title = main.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    main.setGeometry(main.screen()->availableGeometry().adjusted(border, title + border, -border, -border));
    main.show();
}

// Opens a designer the way the program does in the main window maximized,
// with its catalog pane and the status window, and takes the main window.
template <typename Open>
QImage inWorkspace(SceneContext& context, Open&& open)
{
    return inSession(context, [&](Moravel::frmMain& main, QImage& picture) {
        showMaximizedInFrame(main);
        context.show(main);
        open(Moravel::shell().sessionGlobalInfo->conMan()->uid());
        picture = context.shoot(main);
    });
}

const SceneRegistration newTableInWorkspace("workspace-new-table", [](SceneContext& context) {
    return inWorkspace(context, [](const QString&) { Moravel::openNewTableDefinition(QString(), QString()); });
});
const SceneRegistration alterTableInWorkspace("workspace-alter-table", [](SceneContext& context) {
    return inWorkspace(context, [](const QString& owner) {
        Moravel::openAlterTableDefinition(QStringLiteral("Customers"), owner, TessaryMan::cmTable);
    });
});
const SceneRegistration viewInWorkspace("workspace-view-definition", [](SceneContext& context) {
    return inWorkspace(context, [](const QString& owner) {
        Moravel::openViewDefinition(QStringLiteral("Customers"), owner, true);
    });
});
const SceneRegistration indexInWorkspace("workspace-index-definition", [](SceneContext& context) {
    return inWorkspace(context, [](const QString& owner) {
        Moravel::openIndexDefinition(QStringLiteral("Customers"), owner, QString(), true);
    });
});
const SceneRegistration sequenceInWorkspace("workspace-sequence-definition", [](SceneContext& context) {
    return inWorkspace(context, [](const QString& owner) {
        Moravel::openSequenceDefinition(QStringLiteral("Invoice Numbers"), owner, false);
    });
});

const SceneRegistration synonymInWorkspace("workspace-synonym-definition", [](SceneContext& context) {
    return inWorkspace(context, [](const QString& owner) {
        Moravel::openSynonymDefinition(QStringLiteral("Customers"), owner, true);
    });
});

// The control of the designer opened last.
template <typename Control>
Control& topControl()
{
    Moravel::DocumentWindow* window = newestDocument();
    if (!window) throw std::runtime_error("the scene opened no document window");
    return static_cast<Control&>(window->control());
}

// "Customers" as the catalog hands it over.
std::shared_ptr<TessaryMan::TableObject> sentCustomers();
// A table of the user's own as the catalog hands it over.
std::shared_ptr<TessaryMan::TableObject> sentTable(const QString& name);

void executeTopWindow()
{
    if (Moravel::DocumentWindow* window = newestDocument()) window->execute();
}

// A new Visual Query on "Customers" run with all its columns.
void runCustomersQuery()
{
    Moravel::openNewVisualQuery(sentCustomers());
    auto& query = topControl<TessaryQCon::VisualQuery>();
    TessaryCCon::Column* star = nullptr;
    if (query.FindColumn(*query.lstTable(1), QStringLiteral("*"), star))
        query.InsertColumn(star->tag().toString(), 1);
    executeTopWindow();
}

// The run's result below the table area and the grid.
const SceneRegistration visualQueryInWorkspace("workspace-visual-query", [](SceneContext& context) {
    return inWorkspace(context, [](const QString&) { runCustomersQuery(); });
});

// A saved Visual Query opened again, its box saved further down than a new
// design puts it.
const SceneRegistration reopenedQueryInWorkspace("workspace-visual-query-reopened", [](SceneContext& context) {
    return inWorkspace(context, [](const QString& owner) {
        Moravel::openNewVisualQuery(nullptr);
        auto& design = topControl<TessaryQCon::VisualQuery>();
        design.loadTableDefinitions(owner, QStringLiteral("Customers"), TessaryMan::cmTable, 50, 600);
        auto saved = std::make_shared<TessaryMan::StoredFileContent>(*design.storedFileContent());
        saved->setFileName(QStringLiteral("/Customers design"));
        Moravel::openVisualQuery(saved);
    });
});

// --- the windows at their opening sizes in the main window of a first start ---

// Runs `open` in a session whose main window stands where a first start
// places it, with the panes a first start gives it, and takes the main
// window.
template <typename Open>
QImage atFirstStart(SceneContext& context, Open&& open)
{
    // What the scenes before stored of the window and its panes goes.
    for (const char* placed : {Moravel::mainWindowPlacementKey, Moravel::catalogManagerKey, Moravel::statusWindowKey})
        Moravel::shell().shellRegistry().deleteKey(
            TessaryUtil::HKEY_CURRENT_USER, TessaryUtil::Functions::getRegBasicKey() + QString::fromLatin1(placed));
    return inSession(
        context,
        [&](Moravel::frmMain& main, QImage& picture) {
            // The session opens its first SQL Dialog once that window's own
            // connection has logged in, which on a busy machine is after the
            // connect has returned.
            for (const QDeadlineTimer due(30000); !newestDocument() && !due.hasExpired();)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            open();
            picture = context.shoot(main);
        },
        QSize());
}

const SceneRegistration firstStartMain("firststart-main-window", [](SceneContext& context) {
    return atFirstStart(context, [] {});
});

// The first SQL Dialog after a run of the customers.
const SceneRegistration firstStartSQLDialog("firststart-sql-dialog", [](SceneContext& context) {
    return atFirstStart(context, [] {
        topControl<TessaryQCon::DirectSQL>().setText(QStringLiteral("SELECT * FROM \"Customers\" ORDER BY 1"));
        executeTopWindow();
    });
});

// A Form Dialog on a table of more columns than its mask shows at once.
const SceneRegistration firstStartFormDialog("firststart-form-dialog", [](SceneContext& context) {
    return atFirstStart(context, [] { Moravel::openNewFormDialog(sentTable(QStringLiteral("Contacts"))); });
});

const SceneRegistration firstStartVisualQuery("firststart-visual-query", [](SceneContext& context) {
    return atFirstStart(context, [] { runCustomersQuery(); });
});

// A new table of two columns at its opening size, `show` opening one of its
// editors' pop-ups.
template <typename Show>
QImage twoColumnTableInWorkspace(SceneContext& context, Show&& show)
{
    return inWorkspace(context, [&](const QString&) {
        Moravel::openNewTableDefinition(QString(), QString());
        auto& table = topControl<TessaryCDCon::TableDefinition>();
        const std::int32_t definition = table.tableDef();
        Plinthos::column_setName(Plinthos::table_column(definition, 0), QStringLiteral("ORDER_NO"));
        Plinthos::column_setDataType(Plinthos::table_column(definition, 0), QStringLiteral("Integer"));
        const std::int32_t region = Plinthos::table_addColumn(definition);
        Plinthos::column_setName(region, QStringLiteral("REGION"));
        Plinthos::column_setDataType(region, QStringLiteral("Integer"));
        table.columnEditor()->updateColumnDefinition();
        emit table.columnEditor()->CheckValidColumns();
        show(table);
    });
}

const SceneRegistration tableTypesInWorkspace("workspace-table-datatypes", [](SceneContext& context) {
    return twoColumnTableInWorkspace(context, [](TessaryCDCon::TableDefinition& table) {
        auto& columns = static_cast<TessaryCDCon::ColumnDefinitionControl&>(*table.columnEditor());
        columns.enterFocusAfterWarning(1, TessaryCDCon::ColumnDefinitionControl::gcDataType - 1);
    });
});

const SceneRegistration tableExpressionInWorkspace("workspace-table-constraint-expression", [](SceneContext& context) {
    return twoColumnTableInWorkspace(context, [](TessaryCDCon::TableDefinition& table) {
        const std::int32_t between = Plinthos::constraint_addCondition(Plinthos::table_addConstraint(table.tableDef()));
        Plinthos::condition_setColumn(between, QStringLiteral("ORDER_NO"));
        Plinthos::condition_setPredicate(between, QStringLiteral("BETWEEN"));
        Plinthos::condition_setExpression(between, QStringLiteral("1 AND 999"));
        table.constraintEditor()->updateConstraintDefinition();
        clickTab(*table.tabs(), 1);
        static_cast<TessaryCDCon::ConstraintDefinitionControl&>(*table.constraintEditor()).showInputBox(1);
    });
});

// The foreign keys tab of the new table with `show` opening a pop-up of its
// first key.
template <typename Show>
QImage foreignKeyInWorkspace(SceneContext& context, Show&& show)
{
    return twoColumnTableInWorkspace(context, [&](TessaryCDCon::TableDefinition& table) {
        const std::int32_t key = Plinthos::table_foreignKey(table.tableDef(), 0);
        Plinthos::foreignkey_setName(key, QStringLiteral("FK_REGION"));
        Plinthos::foreignkey_setReferencingColumns(key, QStringLiteral("REGION"));
        Plinthos::foreignkey_setReference(key, QStringLiteral("Sales.Regions (Region)"));
        table.refIntegrityEditor()->updateRefIntegrityDefinition();
        clickTab(*table.tabs(), 2);
        show(static_cast<TessaryCDCon::RefIntegrityDefinitionControl&>(*table.refIntegrityEditor()));
    });
}

const SceneRegistration referencingInWorkspace("workspace-table-referencing-columns", [](SceneContext& context) {
    return foreignKeyInWorkspace(context, [](TessaryCDCon::RefIntegrityDefinitionControl& keys) {
        keys.setCurrentWidget(0, TessaryCDCon::RefIntegrityLayout::RefColumns);
        keys.ShowColumnList(0);
    });
});

const SceneRegistration referenceInWorkspace("workspace-table-reference", [](SceneContext& context) {
    return foreignKeyInWorkspace(context, [](TessaryCDCon::RefIntegrityDefinitionControl& keys) {
        keys.setCurrentWidget(0, TessaryCDCon::RefIntegrityLayout::Reference);
        keys.ShowReferenceInput(0);
    });
});

// The help window on the main window's page.
const SceneRegistration helpWindow("shell-help-window", [](SceneContext& context) {
    QWidget owner;
    Moravel::HtmlHelp help;
    help.setHWnd(&owner);
    help.setFilename(QApplication::applicationDirPath() + QStringLiteral("/help"));
    help.ShowTopic(QString::fromLatin1(Moravel::generalHelpTopic));
    help.window()->resize(640, 520);
    return context.shoot(*help.window());
});

// Shoots the dialog that `show` runs through the prompt.
template <typename Show>
QImage shootDialog(SceneContext& context, Show&& show)
{
    QImage picture;
    TessaryUtil::ScopedScriptedPrompt prompt;
    prompt.answerDialog([&](QDialog& dialog) {
        picture = context.shoot(dialog);
        return int(QDialog::Accepted);
    });
    show();
    return picture;
}

// The Session menu with three recent sessions, the newest on top; the one
// with a quote in its user name keeps it.
const SceneRegistration recentSessions("shell-recent-sessions", [](SceneContext& context) {
    Moravel::shell().setStartValues();
    Moravel::shell().sessionGlobalInfo = context.globalInfo();
    Moravel::NoSessionProcedures sessions;
    Moravel::NoDocumentOpeners openers;
    Moravel::LRUConnections recent;
    QImage picture;
    {
        Moravel::frmMain main(sessions, openers, recent);
        recent.addLRU(QString(), QStringLiteral("DEMO"), QString(), QStringLiteral("tessary_demo"),
                      QStringLiteral("127.0.0.1:5432"));
        recent.addLRU(QString(), QStringLiteral("O'X"), QString(), QStringLiteral("sales"),
                      QStringLiteral("dbhost"));
        recent.addLRU(QString(), QStringLiteral("DEMO"), QString(), QStringLiteral("tessary_demo"),
                      QStringLiteral("dbhost:5433"));
        Moravel::setLRUList();
        main.resize(900, 640);
        main.show();
        QMenu* menu = main.action("mnuFile")->menu();
        menu->popup(main.mapToGlobal(QPoint(0, 0)));
        picture = context.shoot(*menu);
        menu->hide();
    }
    Moravel::shell().sessionGlobalInfo.reset();
    return picture;
});

// Help > About: the program's twelve files, those not built yet with "?".
const SceneRegistration aboutBox("about-box", [](SceneContext& context) {
    return shootDialog(context, [] { Moravel::Versions::showAboutForm(); });
});

// "tessary dbhost -? -x 1": the options, the bare word and an unknown option.
const SceneRegistration options("cmdlineopt", [](SceneContext& context) {
    Moravel::cmdLine().clear();
    Moravel::cmdLineOptsInit();
    Moravel::cmdLine().setText(QStringLiteral("dbhost -? -x 1"));
    return shootDialog(context, [] { Moravel::showCmdLineOpts(); });
});

// Session > Settings, one picture per tab, on the sample session's profile.
QImage settingsTab(SceneContext& context, int tab)
{
    const auto profile = context.globalInfo()->userProfile();
    Moravel::frmUserProperties settings;
    settings.setUserProfile(profile);
    settings.loadUserProfile();
    settings.setSqlMode(profile->appManagment()->sqlMode());
    settings.setIsoLevel(profile->appManagment()->isoLevel());
    settings.findChild<QTabWidget*>(QStringLiteral("tabUPO"))->setCurrentIndex(tab);
    return context.shoot(settings);
}

const SceneRegistration settingsGeneral("settings-general", [](SceneContext& context) {
    return settingsTab(context, 0);
});
const SceneRegistration settingsResult("settings-result-window", [](SceneContext& context) {
    return settingsTab(context, 1);
});
const SceneRegistration settingsCatalog("settings-catalog", [](SceneContext& context) {
    return settingsTab(context, 2);
});
const SceneRegistration settingsQuery("settings-query-dialog", [](SceneContext& context) {
    return settingsTab(context, 3);
});
const SceneRegistration settingsFonts("settings-fonts", [](SceneContext& context) {
    return settingsTab(context, 4);
});

// --- the Visual Query, Form Dialog and Table Definition windows ---

// The sample table "Customers" as the catalog sends it.
std::shared_ptr<TessaryMan::TableObject> sentTable(const QString& name)
{
    auto table = std::make_shared<TessaryMan::TableObject>();
    table->setFormat(TessaryMan::DBOTable);
    table->setObjectName(
        TessaryCV::buildDBODesc(Moravel::shell().sessionGlobalInfo->conMan()->uid(), name, TessaryMan::cmTable));
    return table;
}

std::shared_ptr<TessaryMan::TableObject> sentCustomers()
{
    return sentTable(QStringLiteral("Customers"));
}

// A Visual Query window started on "Customers" from the catalog, its menu
// in the bar.
const SceneRegistration visualQueryWindow("shell-visual-query", [](SceneContext& context) {
    return shootSession(context, [] { Moravel::openNewVisualQuery(sentCustomers()); });
});

// A Form Dialog window started on "Customers" from the catalog.
const SceneRegistration formDialogWindow("shell-form-dialog", [](SceneContext& context) {
    return shootSession(context, [] {
        Moravel::shell().sessionGlobalInfo->userProfile()->setQbeReadOnly(false);
        Moravel::openNewFormDialog(sentCustomers());
    });
});

// "Customers" being altered: the window's menu "&Table Definition" stands
// between View and Window.
const SceneRegistration alterTableWindow("shell-alter-table", [](SceneContext& context) {
    return shootSession(context, [] {
        const QString owner = Moravel::shell().sessionGlobalInfo->conMan()->uid();
        Moravel::openAlterTableDefinition(QStringLiteral("Customers"), owner, TessaryMan::cmTable);
    });
});

}  // namespace
}  // namespace TessaryScreens
