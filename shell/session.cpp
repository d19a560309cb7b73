#include "shell/session.h"

#include "shell/catalogpane.h"
#include "shell/common.h"
#include "shell/documentopeners.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/recentsessions.h"
#include "shell/registrysettings.h"
#include "shell/reporter.h"
#include "shell/sessionsuggestions.h"
#include "shell/shellvalues.h"
#include "shell/statuswindow.h"
#include "shell/strings.h"
#include "shell/waitpointer.h"
#include "shell/windowcounters.h"

#include "controls/catalogview/catalogview.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/session/appmanagement.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "util/functions.h"
#include "util/history.h"
#include "util/hourglass.h"
#include "util/prompt.h"
#include "util/standardicon.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Moravel {

using namespace TessaryDBL;
using TessaryUtil::PromptIcon;

namespace {

constexpr char source[] = "Tessary.Common";
constexpr char localHostText[] = "Local Host";
constexpr char tasksText[] = "Task(s)";
constexpr char noGlobalInfoText[] = "-23063 Cannot create Global Com Object.";
constexpr char noDriverText[] = "- 23201 no ODBC driver.";
constexpr char noConnectionInfoText[] = "-23051 Cannot get connection info.";
constexpr char connectionOpenedText[] = "Connection opened.";
constexpr char sqlModeLabel[] = "SQL Mode: ";
constexpr char isoLevelLabel[] = "Isolation Level: ";
// Twips: the catalog pane's width without a stored one is at least this,
// which shows a short name three levels deep in the tree, unless that is
// more than half the main window.
constexpr int leastCatalogWidth = 3600;
constexpr char autoCommitOffLabel[] = "Auto Commit: OFF";
// What the driver manager says when it finds neither the data source nor a
// default driver.
constexpr char noDataSourceText[] = "Data source name not found and no default driver specified";

bool& running()
{
    static bool flag = false;
    return flag;
}

// Marks a connect or disconnect as running for its lifetime.
class RunningCommand {
public:
    RunningCommand() { running() = true; }
    ~RunningCommand() { running() = false; }
    RunningCommand(const RunningCommand&) = delete;
    RunningCommand& operator=(const RunningCommand&) = delete;
};

std::function<void()>& programEnd()
{
    static std::function<void()> end;
    return end;
}

std::function<QString(const Connection&)>& groupReader()
{
    static std::function<QString(const Connection&)> reader;
    return reader;
}

void showMessage(const QString& text, PromptIcon icon)
{
    TessaryUtil::MessageQuestion question;
    question.text = text;
    question.icon = icon;
    TessaryUtil::prompt().message(question);
}

QString title()
{
    return QString::fromLatin1(titleText);
}

void setConnectButton(frmMain& main, const char* image)
{
    QAction* connect = main.button(QStringLiteral("Connect"));
    const bool connected = QLatin1String(image) == QLatin1String("Disconnect");
    connect->setIcon(TessaryUtil::standardIcon(connected ? QStyle::SP_DialogCloseButton : QStyle::SP_DialogOpenButton,
                                               main.style()));
    connect->setProperty("image", QString::fromLatin1(image));
    connect->setToolTip(QString::fromLatin1(image));
}

void setButtonsEnabled(frmMain& main, const QStringList& keys, bool enabled)
{
    for (const QString& key : keys)
        main.button(key)->setEnabled(enabled);
}

const QStringList createButtons = {QStringLiteral("CreateTable"), QStringLiteral("CreateView"),
                                   QStringLiteral("CreateSynonym"), QStringLiteral("CreateIndex"),
                                   QStringLiteral("CreateSequence")};

// The menus and toolbar of an open session, by the user's rights.
void enableSessionCommands(frmMain& main, const TessaryMan::GlobalInfo& globalInfo, const Connections& manager,
                           const Connection& session)
{
    main.action("mnuView")->setEnabled(true);
    main.action("mnuWindow")->setEnabled(true);
    setConnectButton(main, "Disconnect");
    const bool multiple = manager.isNotExclusive();
    const bool e = globalInfo.systemtablesLoaded() && (session.autoCommit() != AutoCommitOff || multiple);
    main.action("mnuViewDirectSQL")->setEnabled(e);
    main.button(QStringLiteral("SQLDialog"))->setEnabled(e);
    main.action("mnuViewDirectSQLAC")->setEnabled(e && multiple);
    main.button(QStringLiteral("SQLDialogACOff"))->setEnabled(e && multiple);
    main.action("mnuViewNewQueryByExample")->setEnabled(e);
    main.button(QStringLiteral("FormDialog"))->setEnabled(e);
    main.action("mnuViewNewVisualQuery")->setEnabled(e);
    main.button(QStringLiteral("VisualQuery"))->setEnabled(e);
    setButtonsEnabled(main, createButtons, e && multiple && manager.isResourceUser());
    for (const char* name : {"mnuViewCatalogManager", "mnuViewStatusWindow"})
        main.action(name)->setEnabled(true);
    setButtonsEnabled(main, {QStringLiteral("CatalogManager"), QStringLiteral("StatusWindow")}, true);
}

// The main window as it is without a session.
void disableSessionCommands(frmMain& main)
{
    setButtonsEnabled(main,
                      {QStringLiteral("Execute"), QStringLiteral("SQLDialog"), QStringLiteral("SQLDialogACOff"),
                       QStringLiteral("VisualQuery"), QStringLiteral("FormDialog")},
                      false);
    setConnectButton(main, "Connect");
    setButtonsEnabled(main, createButtons, false);
    main.action("mnuFileClearLRUList")->setVisible(true);
    for (const char* name : {"mnuFileDisconnect", "mnuViewDirectSQL", "mnuViewDirectSQLAC",
                             "mnuViewNewQueryByExample", "mnuViewNewVisualQuery"})
        main.action(name)->setEnabled(false);
    for (const char* name : {"mnuViewCatalogManager", "mnuViewStatusWindow"}) {
        main.action(name)->setEnabled(false);
        main.action(name)->setChecked(false);
    }
    for (const char* key : {"CatalogManager", "StatusWindow"}) {
        main.button(QString::fromLatin1(key))->setEnabled(false);
        main.button(QString::fromLatin1(key))->setChecked(false);
    }
    main.setStatusPaneHeight(main.stateBarHeight());
    main.action("mnuWindow")->setEnabled(false);
    main.chkNoTimeOut()->setEnabled(true);
}

// Stored pane sizes and visibility, as the last disconnect left them.
void restorePanes(frmMain& main, const Connections& manager, const Connection& session)
{
    const std::int32_t width = getRegistryLongValue(QString::fromLatin1(catalogManagerKey), QStringLiteral("Width"));
    main.setCatalogPaneWidth(width >= 1 ? width
                                        : std::max(main.widthTwips() / 5,
                                                   std::min(leastCatalogWidth, main.widthTwips() / 2)));
    displayCatalogManager(getVisible(QString::fromLatin1(catalogManagerKey))
                          && (session.autoCommit() == AutoCommitOn || manager.isNotExclusive()));
    const std::int32_t height = getRegistryLongValue(QString::fromLatin1(statusWindowKey), QStringLiteral("Height"));
    main.setStatusWindowHeight(height >= 1 ? height : main.heightTwips() / 5);
    displayStatusWindow(getVisible(QString::fromLatin1(statusWindowKey)));
}

void storePanes(frmMain& main, bool catalogVisibility)
{
    setRegistryLongValue(QString::fromLatin1(catalogManagerKey), QStringLiteral("Width"), main.catalogPaneWidth());
    setRegistryLongValue(QString::fromLatin1(statusWindowKey), QStringLiteral("Height"), main.statusWindowHeight());
    if (catalogVisibility)
        setVisible(QString::fromLatin1(catalogManagerKey), !main.picContainerCM()->isHidden());
    setVisible(QString::fromLatin1(statusWindowKey), !main.ctlStatusWindow()->isHidden());
}

// The connect options that come from the program rather than the login.
void setConnectOptions(Connections& manager, bool noTimeOut)
{
    if (noTimeOut)
        manager.setTimeout(0);
    manager.setPoolingMode(WA_DBC_EXCL_AUTOCOMMIT_OFF);
    manager.setDriver(shell().driverName);
}

// Prepares the connection manager for a first connection.
void prepareManager(frmMain& main, Connections& manager)
{
    // Only a server node is known: the login is asked, without a time limit.
    if (!manager.dbServer().isEmpty() && manager.dataBase().isEmpty() && manager.uid().isEmpty()
        && manager.pwd().isEmpty())
        main.chkNoTimeOut()->setChecked(true);
    setConnectOptions(manager, main.chkNoTimeOut()->isChecked());
    const auto window = static_cast<std::intptr_t>(main.winId());
    if (manager.hwnd() != window)
        manager.setHwnd(window);
}

void setStartSQLMode(Connections& manager, TessaryMan::AppManagement& app)
{
    manager.setDriverSQLMode(shell().startSQLMode);
    app.setSqlMode(shell().startSQLMode);
}

// The first connection could not be opened. Answers false in every case.
bool connectFailed(Connections& manager, std::shared_ptr<Connection>& first, WaitPointer& wait)
{
    if (manager.isNIConnection()) {
        endProgram();
        return false;
    }
    setState(QString::fromLatin1(connectionFailedText), true);
    wait.release();
    if (!first)
        return false;
    Error& error = first->error();
    if (error.text().isEmpty()) {
        if (!error.sqlState().isEmpty())
            showMessage(error.sqlState(), PromptIcon::NoIcon);
        else
            showError142(*first);
    } else {
        error.showError();
        if (first->isNIConnection()) {
            endProgram();
            return false;
        }
        if (error.sqlState().contains(QLatin1String(noDataSourceText))) {
            manager.setUid(QString());
            manager.setPwd(QString());
            manager.setDataBase(QString());
            manager.setDbServer(QString());
            if (!manager.getConnection(manager.driverIsoLevel(), manager.driverSQLMode(), AutoCommitOff, first)) {
                if (!first->error().text().isEmpty())
                    first->error().showError();
                return false;
            }
            // The retry opened a connection that no session uses.
            manager.disconnect();
        }
    }
    if (first && first->isNIConnection())
        endProgram();
    return false;
}

// The first connection supplied no user group: the session goes on with one
// connection in the driver's own modes, auto commit off, without catalog.
bool reducedSession(frmMain& main, TessaryMan::GlobalInfo& globalInfo, Connections& manager,
                    std::shared_ptr<Connection>& first, WaitPointer& wait)
{
    showMessage(QString::fromLatin1(noConnectionInfoText), PromptIcon::Critical);
    main.ctlCM()->discardConnectionsAhead();
    manager.disconnect();
    setConnectOptions(manager, main.chkNoTimeOut()->isChecked());
    manager.setPwd(QString());
    first.reset();
    if (!manager.getConnection(manager.driverIsoLevel(), manager.driverSQLMode(), AutoCommitOff, first)) {
        wait.release();
        if (first && !first->error().text().isEmpty())
            first->error().showError();
        return false;
    }
    globalInfo.setSystemtablesLoaded(false);
    const auto profile = globalInfo.userProfile();
    profile->setConfirmation(false);
    profile->setStorePassword(false);
    showMessage(QString::fromLatin1(connectionOpenedText) + " (" + sqlModeLabel + first->sqlModeAsString() + ", "
                    + isoLevelLabel + first->isoLevelAsString() + ", " + autoCommitOffLabel + ")",
                PromptIcon::NoIcon);
    main.openers().showDirectSQLAutoCommitOff(first);
    return true;
}

// The connection of the catalog pane and the shell's own queries.
std::shared_ptr<Connection> sessionConnectionFor(Connections& manager, TessaryMan::AppManagement& app,
                                                 const std::shared_ptr<Connection>& first)
{
    if (shell().startAutoCommit != AutoCommitOff || !manager.isNotExclusive())
        return first;
    std::shared_ptr<Connection> second;
    if (manager.getConnection(app.isoLevel(), app.sqlMode(), AutoCommitOn, second))
        return second;
    if (second)
        showCriticalConMsg(*second);
    return first;
}

// The session's first SQL Dialog once its own connection, opening ahead, is
// in: the main window and its catalog serve the user meanwhile. The open
// lapses with the session, and when that connection is no longer waiting to
// be taken (the user's own New SQL Dialog took it, or a disconnect let it go).
void openFirstSQLDialogOnceConnected(frmMain& main, const std::shared_ptr<Connections>& manager)
{
    auto* poll = new QTimer(&main);
    poll->setInterval(1);
    const auto lapses = [manager, session = std::weak_ptr<Connection>(shell().sessionConnection)] {
        const auto current = session.lock();
        return !current || current != shell().sessionConnection || !manager->windowConnectionAhead();
    };
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &main, manager, lapses] {
        reporter().guard(source, "openFirstSQLDialogOnceConnected", [&] {
            if (lapses()) {
                poll->stop();
                poll->deleteLater();
                return;
            }
            // A slow server is asked less often the longer its login takes.
            if (manager->windowConnectionLoggingIn() || main.busyGate().isBusy()) {
                poll->setInterval(std::min(poll->interval() * 2, 50));
                return;
            }
            // Stopped first: the open lets events in.
            poll->stop();
            poll->deleteLater();
            main.openers().openNewSQLDialog(AutoCommitOn, QString());
        });
    });
    poll->start();
}

void openFirstSQLDialog(frmMain& main, const Connections& manager, const std::shared_ptr<Connection>& first)
{
    const auto& session = shell().sessionConnection;
    DocumentOpeners& openers = main.openers();
    if (manager.isNotExclusive()) {
        if (shell().startAutoCommit == AutoCommitOn)
            openers.openNewSQLDialog(AutoCommitOn, QString());
        else
            openers.showDirectSQLAutoCommitOff(first);
    } else if (shell().startAutoCommit == AutoCommitOn) {
        openers.openNewSQLDialog(session->autoCommit(), QString());
    } else {
        openers.showDirectSQLAutoCommitOff(session);
    }
}

// Hands the session to the catalog pane; with the system tables read, loads
// the catalog and the suggestions.
void setUpCatalog(QPointer<CatalogPane> catalog, const std::shared_ptr<TessaryMan::GlobalInfo>& globalInfo,
                  const Connections& manager, const TessaryMan::UserProfile& profile)
{
    catalog->setGlobalInfo(globalInfo);
    catalog->setConnection(shell().sessionConnection);
    catalog->loadTableFilterList();
    if (!globalInfo->systemtablesLoaded())
        return;
    SessionSuggestions& suggestions = sessionASObject();
    suggestions.setSupposeTypeSQL(true);
    suggestions.setSupposeTypeInfo(true);
    suggestions.setSupposeTypeStatement(true);
    suggestions.setSupposeTypeUser(true);
    suggestions.loadSupposeListsFromResource();
    // Loading reads the database and pumps events: the pane may be gone after.
    if (!catalog)
        return;
    catalog->setTinyMode(false);
    catalog->loadCatalog(manager.uid(), catalog->tableFilter(), CatalogPane::itemAll);
    if (catalog)
        catalog->setNodeInfo(profile.expandedNodes(), profile.restoreCatalogState());
}

bool connectSession()
{
    shell().sessionConnection.reset();
    const auto globalInfo = shell().sessionGlobalInfo;
    if (!globalInfo) {
        showMessage(QString::fromLatin1(noGlobalInfoText), PromptIcon::Critical);
        endProgram();
        return false;
    }
    windowCounters().restartSessionNumbers();
    shell().commandHistory = TessaryUtil::Functions::createHistory(100);
    shell().commandHistory->setCheckDoubleEntry(TessaryUtil::deStringGeneral);
    if (shell().driverName.isEmpty()) {
        showMessage(QString::fromLatin1(noDriverText), PromptIcon::NoIcon);
        return false;
    }
    QPointer<frmMain> main = mainForm();
    if (!main)
        return false;
    const auto manager = globalInfo->conMan();
    const auto profile = globalInfo->userProfile();
    prepareManager(*main, *manager);
    WaitPointer wait(globalInfo->hourglass());
    setState(QString::fromLatin1(connectingText), false);
    if (profile->checkProfileKey())
        profile->loadUserProfileFromReg(false);
    const auto app = profile->appManagment();
    setStartSQLMode(*manager, *app);
    manager->setProtWindow(main->ctlStatusWindow()->protWindow());
    manager->setStatusVerbose(profile->statusVerbose());
    // With the first connection opening ahead (the catalog's connections
    // follow it since the start), the first SQL Dialog's follows once the
    // server says the user may hold more than one.
    if (manager->furtherConnectionsAhead().valid() && shell().startAutoCommit == AutoCommitOn)
        main->openers().prepareNewSQLDialog(AutoCommitOn);
    // What the session shows first is looked up while the first connection
    // ends its warm-up: the wait lets events in.
    QTimer::singleShot(0, main, [window = main.data(), profile] {
        if (CatalogPane* catalog = window->ctlCM())
            catalog->prepareImages();
        window->ctlStatusWindow()->prepareFont(*profile);
    });
    std::shared_ptr<Connection> first;
    if (!manager->getConnection(app->isoLevel(), app->sqlMode(), shell().startAutoCommit, first))
        return connectFailed(*manager, first, wait);
    if (!main)
        return false;

    if (!firstConnectionGroup(*first).isEmpty())
        globalInfo->setSystemtablesLoaded(true);
    else if (!reducedSession(*main, *globalInfo, *manager, first, wait) || !main)
        return false;
    // With the system tables read, the catalog's connections open while the
    // session is set up: they need no more than the first connection's login.
    if (globalInfo->systemtablesLoaded())
        main->ctlCM()->openConnectionsAhead(*manager);

    wait.release();
    if (!manager->isNIConnection())
        profile->setConnectionSpecificFolder(
            TessaryMan::UserProfile::connectionFolder(manager->dbServer(), manager->dataBase(), manager->uid()));
    profile->loadUserProfileFromReg(true);
    setStartSQLMode(*manager, *app);
    shell().sessionConnection = sessionConnectionFor(*manager, *app, first);
    if (!main)
        return false;
    // The first SQL Dialog's connection opens while the catalog loads, if it
    // is not on its way already.
    if (globalInfo->systemtablesLoaded() && manager->isNotExclusive() && shell().startAutoCommit == AutoCommitOn)
        main->openers().prepareNewSQLDialog(AutoCommitOn);
    else
        manager->discardAhead();
    const auto session = shell().sessionConnection;
    enableSessionCommands(*main, *globalInfo, *manager, *session);

    QString localRoot = profile->localRoot();
    checkLocalRoot(localRoot);
    profile->setLocalRoot(localRoot);
    main->ctlStatusWindow()->setGlobalInfo(globalInfo);
    // The panes are laid out while the catalog's file system session may
    // still be logging in: the catalog waits for it.
    restorePanes(*main, *manager, *session);
    setUpCatalog(main->ctlCM(), globalInfo, *manager, *profile);
    if (!main)
        return false;

    main->action("mnuFileDisconnect")->setEnabled(true);
    main->chkNoTimeOut()->setEnabled(false);
    main->action("mnuFileClearLRUList")->setVisible(false);
    if (!first->isNIConnection())
        main->recentSessions().addLRU(manager->driver(), manager->uid(), manager->pwd(), manager->dataBase(),
                                      manager->dbServer());
    setLRUList();
    setCompleteState(QString(), manager->uid(), manager->dataBase(), manager->dbServer());
    if (first->isNIConnection())
        setTaskIDToMainWnd();
    if (!main)
        return false;
    if (globalInfo->systemtablesLoaded()) {
        if (manager->windowConnectionLoggingIn())
            openFirstSQLDialogOnceConnected(*main, manager);
        else
            openFirstSQLDialog(*main, *manager, first);
    }
    setViewMenusForAllForms();
    return true;
}

// Closes the loaded forms from the last to the first, the main window and
// the forms that share its caption excepted; false when one refused.
bool unloadDocumentWindows(const frmMain& main, TessaryMan::GlobalInfo& globalInfo)
{
    const auto entries = loadedForms().entries();
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (!entry->form || FormRegistry::caption(*entry) == main.windowTitle())
            continue;
        const bool unloaded = loadedForms().unload(entry->form);
        if (!unloaded || globalInfo.disconnectCanceled())
            return false;
    }
    return !globalInfo.disconnectCanceled();
}

void disconnectSession(int& cancel)
{
    const auto globalInfo = shell().sessionGlobalInfo;
    QPointer<frmMain> main = mainForm();
    if (!globalInfo || !main || !globalInfo->conMan()->isConnected())
        return;
    const auto manager = globalInfo->conMan();
    const auto profile = globalInfo->userProfile();
    globalInfo->setDisconnectCanceled(false);
    main->ctlCM()->saveTableFilterList();
    if (!unloadDocumentWindows(*main, *globalInfo)) {
        cancel = 1;
        return;
    }
    if (!main)
        return;
    main->recentSessions().setSavePassWord(profile->storePassword());
    main->recentSessions().applyPasswordOption();
    main->ctlCM()->clearResults();
    // A session that started with the catalog pane hidden for want of an
    // auto-commit connection leaves the user's choice alone.
    const auto& session = shell().sessionConnection;
    const bool catalogVisibility = (session && session->autoCommit() == AutoCommitOn) || manager->isNotExclusive();
    manager->disconnect();
    storePanes(*main, catalogVisibility);
    profile->saveFonts();
    profile->saveProtWindowVerbose();
    displayCatalogManager(false);
    displayStatusWindow(false);
    disableSessionCommands(*main);
    sessionASObject().release();
    setCompleteState(QString::fromLatin1(notConnectedText), QString(), QString(), QString());
}

}  // namespace

void openFirstConnectionAhead()
{
    reporter().guard(source, "openFirstConnectionAhead", [] {
        const auto& globalInfo = shell().sessionGlobalInfo;
        if (!globalInfo || shell().driverName.isEmpty())
            return;
        Connections& manager = *globalInfo->conMan();
        // The main window's No Timeout box shows this setting once it is built.
        setConnectOptions(manager, readNoTimeOut());
        // The modes connectSession opens the first connection with; in auto
        // commit it is the catalog's connection too.
        manager.openAhead(0, shell().startSQLMode, shell().startAutoCommit, TessaryCV::CatalogView::firstStatements());
    });
}

void openCatalogConnectionsAhead(frmMain& main)
{
    reporter().guard(source, "openCatalogConnectionsAhead", [&] {
        const auto& globalInfo = shell().sessionGlobalInfo;
        if (globalInfo && globalInfo->conMan()->firstLoginAhead().valid())
            main.ctlCM()->openConnectionsAhead(*globalInfo->conMan());
    });
}

bool connect()
{
    if (running())
        return false;
    RunningCommand command;
    return reporter().guard(source, "connect", [] { return connectSession(); }, false);
}

void disconnect(int& cancel)
{
    if (running()) {
        cancel = 1;
        return;
    }
    RunningCommand command;
    reporter().guard(source, "disconnect", [&] { disconnectSession(cancel); });
}

bool sessionCommandRunning()
{
    return running();
}

bool ShellSessionProcedures::isConnected()
{
    const auto& globalInfo = shell().sessionGlobalInfo;
    return globalInfo && globalInfo->conMan()->isConnected();
}

bool ShellSessionProcedures::connect()
{
    return Moravel::connect();
}

void ShellSessionProcedures::disconnect(bool& cancel)
{
    int refused = 0;
    Moravel::disconnect(refused);
    if (refused)
        cancel = true;
}

bool ShellSessionProcedures::isBusy()
{
    return sessionCommandRunning();
}

void endProgram(int exitCode)
{
    if (programEnd()) {
        programEnd()();
        return;
    }
    // Queued, so that it also ends a program whose main loop has not started
    // yet; exit() leaves every running loop, the nested ones first.
    QTimer::singleShot(0, QCoreApplication::instance(), [exitCode] { QCoreApplication::exit(exitCode); });
}

void setProgramEnd(std::function<void()> end)
{
    programEnd() = std::move(end);
}

QString firstConnectionGroup(const Connection& connection)
{
    if (groupReader())
        return groupReader()(connection);
    return connection.userGroup();
}

void setFirstConnectionGroupReader(std::function<QString(const Connection&)> reader)
{
    groupReader() = std::move(reader);
}

void setCompleteState(const QString& xState, const QString& xUID, const QString& xDataBase,
                      const QString& xDBServer)
{
    reporter().guard(source, "setCompleteState", [&] {
        frmMain* main = mainForm();
        if (!main)
            return;
        main->setPanelText(QStringLiteral("xState"), xState);
        main->setPanelText(QStringLiteral("xUID"), xUID);
        main->setPanelText(QStringLiteral("xDataBase"), xDataBase);
        const auto& globalInfo = shell().sessionGlobalInfo;
        const bool ni = globalInfo && globalInfo->conMan()->isNIConnection();
        QString server;
        if (!ni)
            server = !xDBServer.isEmpty() ? xDBServer : xUID.isEmpty() ? QString() : QString::fromLatin1(localHostText);
        main->setPanelText(QStringLiteral("xDBServer"), server);
        QString caption = title() + " [" + xUID + "," + xDataBase;
        if (!ni)
            caption += "," + server;
        caption += "]";
        if (caption == title() + " [,,]" || caption == title() + " [,]")
            caption = title();
        main->setWindowTitle(caption);
    });
}

void setTaskIDToMainWnd()
{
    reporter().guard(source, "setTaskIDToMainWnd", [] {
        // Only a top-level window: its id is the program's own.
        if (frmMain* main = mainForm(); main && main->winId())
            getDBTaskID(procIDFromWnd(static_cast<std::intptr_t>(main->winId())));
    });
}

bool getDBTaskID(std::int32_t processId)
{
    return reporter().guard(source, "getDBTaskID", [&] {
        frmMain* main = mainForm();
        if (!main || !shell().sessionConnection)
            return false;
        Result result;
        result.setConnection(shell().sessionConnection);
        result.setLimitForLong(-1);
        if (!result.openResult(QStringLiteral("select PROCESS from SYSDBA.TRANSACTIONS where APPLPROCESS = %1")
                                   .arg(processId),
                               Internal))
            return false;
        if (!result.fetch()) {
            result.closeResult();
            return false;
        }
        QString tasks;
        while (!result.noRows()) {
            result.getData();
            tasks += "T" + result.columns().at(0)->colValue() + ",";
            if (!result.fetch())
                break;
        }
        result.closeResult();
        if (tasks.size() > 2)
            tasks.chop(1);
        main->setWindowTitle(main->windowTitle() + " - " + tasksText + " " + tasks);
        return true;
    }, false);
}

std::int32_t procIDFromWnd(std::intptr_t hWnd)
{
    return reporter().guard(source, "procIDFromWnd", [&] {
        return hWnd ? static_cast<std::int32_t>(QCoreApplication::applicationPid()) : 0;
    }, 0);
}

}  // namespace Moravel
