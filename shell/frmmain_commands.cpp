// The main window's commands: the menu entries, the toolbar buttons and
// the Execute routing, each run through runCommand by its caller.
#include "shell/frmmain.h"

#include "shell/common.h"
#include "shell/documentopeners.h"
#include "shell/recentsessions.h"
#include "shell/reporter.h"
#include "shell/registrysettings.h"
#include "shell/sessionprocedures.h"
#include "shell/shellvalues.h"
#include "shell/statuswindow.h"
#include "shell/strings.h"

#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace Moravel {

using namespace TessaryUtil;

namespace {

// Turns menu and toolbar actions into calls on the session procedures, the document openers and
// the recent session list. runCommand is the gate: it refuses work while the program is busy and
// passes the body to the reporter under this source name. The connect commands share one path, in
// which disconnectAndRenew ends the old session and replaces the global info before a new connect
// starts. Toolbar keys are dispatched by tbrMain_ButtonClick, which puts the wait pointer around
// window-opening and pane commands, while Execute goes either to the catalog pane or to the
// current document window.
constexpr char source[] = ".frmMain";

// The document windows that run their statement or definition on Execute.
bool executes(const QString& formName)
{
    // The match is on the exact, case-sensitive object name, so a window renamed or missing here
    // gets nothing from Execute.
    static const QStringList names{
        QStringLiteral("frmDirectSQL"),  QStringLiteral("frmVisualQuery"),    QStringLiteral("frmQuickQBE"),
        QStringLiteral("frmCreateTable"), QStringLiteral("frmCreateView"),    QStringLiteral("frmCreateIndex"),
        QStringLiteral("frmCreateSynonym"), QStringLiteral("frmCreateSequence"), QStringLiteral("frmDBProcInfo")};
    return names.contains(formName);
}

}  // namespace

void frmMain::busy(const std::function<void()>& body)
{
    // Held in a local so that the pointer is switched off on the same object it was switched on
    // for, even if the body replaces the shell's global info.
    const auto globalInfo = shell().sessionGlobalInfo;
    if (globalInfo)
        globalInfo->hourglass()->setState(kxHourglassOn);
    try {
        body();
    } catch (...) {
        // The pointer must be reset on failure too; the rethrow then leaves the error to the
        // caller.
        if (globalInfo)
            globalInfo->hourglass()->setState(kxHourglassOff);
        throw;
    }
    if (globalInfo)
        globalInfo->hourglass()->setState(kxHourglassOff);
}

bool frmMain::runCommand(const char* name, const std::function<void()>& body)
{
    if (busyGate_.isBusy())
        return false;
    // Set only after the gate has let the command in, and cleared once guard returns, so
    // commandRunning() covers the whole body, including events it pumps.
    commandRunning_ = true;
    reporter().guard(source, name, body);
    commandRunning_ = false;
    // True means that the body was started, not that it succeeded.
    return true;
}

void frmMain::disconnectAndRenew(bool& cancel)
{
    sessions_.disconnect(cancel);
    // A cancelled disconnect leaves the present global info in place, and callers must not go on
    // to connect.
    if (cancel)
        return;
    createGlobalInfo();
    // The renewed global info comes with its own hourglass, which has to be given this window
    // again.
    if (shell().sessionGlobalInfo)
        shell().sessionGlobalInfo->hourglass()->setAppliedObject(this);
}

void frmMain::mnuFileConnect_Click()
{
    if (sessions_.isConnected()) {
        bool cancel = false;
        disconnectAndRenew(cancel);
        if (cancel)
            return;
    }
    sessions_.connect();
}

void frmMain::mnuFileDisconnect_Click()
{
    // The answer is not needed here, since nothing follows the disconnect.
    bool cancel = false;
    disconnectAndRenew(cancel);
}

void frmMain::mnuLRUConnect_Click(int index)
{
    if (sessions_.isConnected()) {
        bool cancel = false;
        disconnectAndRenew(cancel);
        if (cancel)
            return;
    }
    QString uid, pwd, database, server;
    // Read and stored only after the disconnect, because disconnectAndRenew replaces the global
    // info whose connection manager takes these four values.
    recentSessions_.getLRU(index, uid, pwd, database, server);
    if (const auto& globalInfo = shell().sessionGlobalInfo) {
        const auto manager = globalInfo->conMan();
        manager->setUid(uid);
        manager->setPwd(pwd);
        manager->setDataBase(database);
        manager->setDbServer(server);
    }
    if (sessions_.connect())
        return;
    // The entry stays in the list unless this setting allows removal and the user does not answer
    // No.
    if (!removeFailedConnectAttempts())
        return;
    MessageQuestion question;
    question.text = QString::fromLatin1(removeFromListText);
    question.buttons = PromptButtons::YesNo;
    question.defaultButton = 1;
    if (prompt().message(question) == PromptAnswer::No)
        return;
    recentSessions_.RemoveLRU(index);
    // The menu has to be refilled, as the entries after the removed one may have a new index.
    setLRUList();
}

void frmMain::mnuFileClearLRUList_Click()
{
    recentSessions_.clearLRUList();
    // Hiding the entries also changes the toolbar: its Connect button tests whether entry 0 is
    // visible before using it.
    for (QAction* entry : lruEntries_)
        entry->setVisible(false);
    action("mnuFileSep1")->setVisible(false);
}

void frmMain::mnuFileNewInstance_Click()
{
    openNewInstance();
}

void frmMain::mnuSettings_Click()
{
    sessions_.showSettings();
}

void frmMain::mnuFileExit_Click()
{
    // This only asks for closing; closeEvent can refuse, and the window then stays.
    close();
}

void frmMain::mnuViewDirectSQL_Click()
{
    openers_.openNewSQLDialog(TessaryDBL::AutoCommitOn, QString());
}

void frmMain::mnuViewDirectSQLAC_Click()
{
    openers_.openNewSQLDialog(TessaryDBL::AutoCommitOff, QString());
}

void frmMain::mnuViewNewQueryByExample_Click()
{
    openers_.openNewFormDialog(nullptr);
}

void frmMain::mnuViewNewVisualQuery_Click()
{
    openers_.openNewVisualQuery(nullptr);
}

void frmMain::mnuViewCatalogManager_Click()
{
    // The pane itself says whether it shows: the entry's mark has toggled already.
    Moravel::displayCatalogManager(picContainerCM_->isHidden());
}

void frmMain::mnuViewStatusWindow_Click()
{
    // A hidden window gives true, so the call shows it. The Moravel:: prefix picks the free
    // function, as the member of the same name would otherwise be found first.
    Moravel::displayStatusWindow(ctlStatusWindow_->isHidden());
}

QString frmMain::helpTopic() const
{
    const bool catalogActive = ctlCM_ && ctlCM_->isActive();
    return QString::fromLatin1(catalogActive ? catalogHelpTopic : generalHelpTopic);
}

void frmMain::mnuHelpTopics_Click()
{
    showHelp(helpTopic());
}

void frmMain::mnuHelpAbout_Click()
{
    sessions_.showAboutForm();
}

void frmMain::tbrMain_ButtonClick(const QString& key)
{
    // One button serves both ways: connected, it disconnects; otherwise it takes recent session 0
    // if that entry is visible, and else starts a plain connect.
    if (key == QLatin1String("Connect")) {
        if (sessions_.isConnected())
            mnuFileDisconnect_Click();
        else if (lruEntries_[0]->isVisible())
            mnuLRUConnect_Click(0);
        else
            sessions_.connect();
    } else if (key == QLatin1String("SQLDialog")) {
        busy([&] { openers_.openNewSQLDialog(TessaryDBL::AutoCommitOn, QString()); });
    } else if (key == QLatin1String("SQLDialogACOff")) {
        busy([&] { openers_.openNewSQLDialog(TessaryDBL::AutoCommitOff, QString()); });
    } else if (key == QLatin1String("FormDialog")) {
        busy([&] { openers_.openNewFormDialog(nullptr); });
    } else if (key == QLatin1String("VisualQuery")) {
        busy([&] { openers_.openNewVisualQuery(nullptr); });
    } else if (key == QLatin1String("CreateTable")) {
        busy([&] { openers_.openNewTableDefinition(QString(), QString()); });
    } else if (key == QLatin1String("CreateView")) {
        busy([&] { openers_.openNewViewDefinition(nullptr); });
    } else if (key == QLatin1String("CreateIndex")) {
        busy([&] { openers_.openIndexDefinition(QString(), QString(), QString(), true); });
    } else if (key == QLatin1String("CreateSynonym")) {
        busy([&] { openers_.openSynonymDefinition(QString(), QString(), true); });
    } else if (key == QLatin1String("CreateSequence")) {
        busy([&] { openers_.openSequenceDefinition(QString(), QString(), true); });
    } else if (key == QLatin1String("CatalogManager")) {
        // A checkable button has already flipped when its click arrives, so its checked state is
        // the wanted state: pressed in means show.
        const bool pressed = button(key)->isChecked();
        busy([&] { Moravel::displayCatalogManager(pressed); });
    } else if (key == QLatin1String("StatusWindow")) {
        const bool pressed = button(key)->isChecked();
        busy([&] { Moravel::displayStatusWindow(pressed); });
    } else if (key == QLatin1String("Execute")) {
        executeRouting();
    } else if (key == QLatin1String("Help")) {
        showHelp(helpTopic());
    }
}

void frmMain::executeRouting()
{
    QAction* execute = button(QStringLiteral("Execute"));
    // The catalog pane comes first: while it is active, Execute goes to its selected object even
    // if a document window is open.
    if (ctlCM_ && ctlCM_->isActive()) {
        ctlCM_->executeSelectedTessaryObject();
        execute->setEnabled(true);
        return;
    }
    QMdiSubWindow* active = mdiArea_->currentSubWindow();
    if (!active || !active->widget()) {
        // Without a document window there is nothing to run, so the button is greyed.
        execute->setEnabled(false);
        return;
    }
    QWidget* window = active->widget();
    // Other document windows are passed over silently, and the button keeps its state.
    if (executes(window->objectName()))
        openers_.execute(*window);
}

}  // namespace Moravel
