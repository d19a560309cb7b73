/*
 * Holds procedures that the windows and the session code share: they act on the main window, the
 * list of loaded forms, the session object and connection in shell(), and stored settings. Work
 * runs inside reporter().guard under the procedure's own name, so an error is reported and the
 * caller goes on. Without a main window the procedures that need it do nothing. Some build on
 * others: the two pane procedures end by copying the check marks to the loaded forms, and
 * showCriticalConMsg() falls back to showError142().
 */
#include "shell/common.h"

#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/htmlhelp.h"
#include "shell/recentsessions.h"
#include "shell/registrysettings.h"
#include "shell/reporter.h"
#include "shell/shellvalues.h"
#include "shell/strings.h"

#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "util/closerefuser.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/windowplacement.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStandardPaths>

namespace Moravel {

using namespace TessaryUtil;

namespace {

constexpr char source[] = "Tessary.Common";
constexpr char closeRefusedProperty[] = "closeRefused";

InstanceLauncher& launcher()
{
    static InstanceLauncher installed;
    return installed;
}

bool isHiddenDialog(const QString& caption)
{
    return caption == QLatin1String(settingsCaption) || caption == QLatin1String(saveCaption);
}

bool sessionIsConnected()
{
    const auto& globalInfo = shell().sessionGlobalInfo;
    return globalInfo && globalInfo->conMan()->isConnected();
}

QString programName()
{
    // Drops the folder and the last suffix only: "/opt/my.tool.exe" gives "my.tool".
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

}  // namespace

void createGlobalInfo()
{
    reporter().guard(source, "createGlobalInfo", [] {
        // Letting go of the old object first means that, with no other holder, it is gone before
        // the new one is built; if building fails, the pointer stays null.
        shell().sessionGlobalInfo.reset();
        shell().sessionGlobalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    });
}

void refreshAllFormFonts()
{
    reporter().guard(source, "refreshAllFormFonts", [] {
        // Walks a copy, so forms that come or go meanwhile do not upset the iteration.
        const auto entries = loadedForms().entries();
        for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
            if (!entry->form || entry->form == mainForm() || isHiddenDialog(FormRegistry::caption(*entry)))
                continue;
            auto* form = dynamic_cast<LoadedForm*>(entry->form.data());
            if (!form)
                break;
            form->setGlobalInfo(shell().sessionGlobalInfo);
        }
    });
}

void setState(const QString& text, bool withTimer)
{
    reporter().guard(source, "setState", [&] {
        if (frmMain* main = mainForm())
            main->setState(text, withTimer);
    });
}

void displayStatusWindow(bool show)
{
    reporter().guard(source, "displayStatusWindow", [&] {
        if (frmMain* main = mainForm())
            main->displayStatusWindow(show);
    });
    // Outside the guard, so the check marks are copied even after a reported error.
    setViewMenusForAllForms();
}

void displayCatalogManager(bool show)
{
    reporter().guard(source, "displayCatalogManager", [&] {
        if (frmMain* main = mainForm())
            main->displayCatalogManager(show);
    });
    setViewMenusForAllForms();
}

void setViewMenusForAllForms()
{
    reporter().guard(source, "setViewMenusForAllForms", [] {
        frmMain* main = mainForm();
        if (!main || !sessionIsConnected())
            return;
        // Looking the two dialogs up by caption loads them, hidden.
        loadedForms().loadHidden(QString::fromLatin1(settingsCaption));
        loadedForms().loadHidden(QString::fromLatin1(saveCaption));
        // The main window is the source of both marks. It is not filtered out below, but setting
        // its own marks again changes nothing.
        const bool statusChecked = main->action("mnuViewStatusWindow")->isChecked();
        const bool catalogChecked = main->action("mnuViewCatalogManager")->isChecked();
        for (const auto& entry : loadedForms().entries()) {
            if (!entry.form || isHiddenDialog(FormRegistry::caption(entry)))
                continue;
            auto* status = entry.form->findChild<QAction*>(QStringLiteral("mnuViewStatusWindow"));
            auto* catalog = entry.form->findChild<QAction*>(QStringLiteral("mnuViewCatalogManager"));
            if (!status || !catalog)
                break;
            status->setChecked(statusChecked);
            catalog->setChecked(catalogChecked);
        }
    });
}

void showHelp(const QString& topic)
{
    reporter().guard(source, "showHelp", [&] { htmlHelp().ShowTopic(topic); });
}

void getNoTimeOut()
{
    reporter().guard(source, "getNoTimeOut", [] {
        if (frmMain* main = mainForm(); main && readNoTimeOut())
            main->chkNoTimeOut()->setChecked(true);
    });
}

void setNoTimeOut()
{
    reporter().guard(source, "setNoTimeOut", [] {
        if (frmMain* main = mainForm())
            writeNoTimeOut(main->chkNoTimeOut()->isChecked());
    });
}

void loadAndSetLRUList()
{
    reporter().guard(source, "loadAndSetLRUList", [] {
        if (frmMain* main = mainForm()) {
            // Loading comes first, so that the menu shows the list just read; setLRUList() alone
            // does not read it again.
            main->recentSessions().loadConnections();
            main->setLRUList();
        }
    });
}

void setLRUList()
{
    reporter().guard(source, "setLRUList", [] {
        if (frmMain* main = mainForm())
            main->setLRUList();
    });
}

void setInstanceLauncher(InstanceLauncher newLauncher)
{
    launcher() = std::move(newLauncher);
}

void openNewInstance()
{
    reporter().guard(source, "openNewInstance", [] {
        frmMain* main = mainForm();
        if (!main)
            return;
        WidgetPlacement placement(*main);
        // Stored before the launch, because the new instance opens its window at this placement.
        // This happens even when no launcher is installed.
        Functions::setWindowSettings(placement, QString::fromLatin1(mainWindowPlacementKey), 200, 200, 0, 0);
        if (launcher())
            launcher()(QCoreApplication::applicationFilePath());
    });
}

QString error142Text(const QString& sqlMode, const QString& isoLevel)
{
    return QString::fromLatin1(cannotOpenConnectionText) + QStringLiteral(" (") + sqlMode + QStringLiteral(", ")
        + isoLevel + u')';
}

void showError142(const TessaryDBL::Connection& connection)
{
    reporter().guard(source, "showError142", [&] {
        messageBox(error142Text(connection.sqlModeAsString(), connection.isoLevelAsString()), PromptButtons::Ok,
                   PromptIcon::Critical);
    });
}

void showCriticalConMsg(TessaryDBL::Connection& connection)
{
    reporter().guard(source, "showCriticalConMsg", [&] {
        // The panel is written before the message, so it already shows the failure when the
        // message appears.
        setState(QString::fromLatin1(connectionFailedText), true);
        TessaryDBL::Error& error = connection.error();
        // The most detailed source wins: the error's text, then the bare SQL state, and only
        // without both the general message with SQL mode and isolation level.
        if (!error.text().isEmpty())
            error.showError();
        else if (!error.sqlState().isEmpty())
            messageBox(error.sqlState());
        else
            showError142(connection);
    });
}

bool checkResult(const QString& statement)
{
    return reporter().guard(source, "checkResult", [&] {
        if (!shell().sessionConnection)
            return false;
        TessaryDBL::Result result;
        result.setConnection(shell().sessionConnection);
        bool found = false;
        // fetch() is tried only after a successful open. If either fails the answer stays false,
        // and the result is closed below all the same.
        if (result.openResult(statement, TessaryDBL::Internal) && result.fetch())
            found = !result.noRows();
        result.closeResult();
        return found;
    }, false);
}

QString getSpecialFolderPath(std::int32_t folderId, bool create)
{
    if (folderId != personalFolderId)
        return {};
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty())
        return {};
    // The outcome of mkpath() is not needed: the isDir() test below decides, and also turns down a
    // path that names a file.
    if (create)
        QDir().mkpath(path);
    return QFileInfo(path).isDir() ? path : QString();
}

void changeBackSlashToSlash(const QString& path, QString& result)
{
    reporter().guard(source, "changeBackSlashToSlash", [&] {
        // Both parameters may be the same string, as in checkLocalRoot(); assigning first and then
        // replacing in place keeps that working.
        result = path;
        result.replace(u'\\', u'/');
    });
}

void checkLocalRoot(QString& path)
{
    reporter().guard(source, "checkLocalRoot", [&] {
        if (!path.isEmpty()) {
            // Backslashes go first, or a path ending in "\SALES" would not match "/SALES" below.
            changeBackSlashToSlash(path, path);
            const auto& globalInfo = shell().sessionGlobalInfo;
            if (globalInfo && globalInfo->conMan()->isConnected()) {
                const QString database = u'/' + globalInfo->conMan()->dataBase();
                // The slash stays: "/data/SALES" with the database "SALES" loses 5 characters and
                // becomes "/data/". The match is case-sensitive, and an empty database name, which
                // leaves just "/", cuts nothing.
                if (database.size() > 1 && path.endsWith(database))
                    path.chop(database.size() - 1);
            }
            return;
        }
        QString folder = getSpecialFolderPath(personalFolderId, false);
        // Without a documents folder the stored objects go below the home
        // folder, never into the root of the file system.
        if (folder.isEmpty())
            folder = QDir::homePath();
        changeBackSlashToSlash(folder + u'/' + programName(), path);
    });
}

void removeCloseButton(QWidget& form)
{
    reporter().guard(source, "removeCloseButton", [&] {
        QWidget* window = &form;
        // In an MDI area the frame, and with it the close button, belongs to the subwindow around
        // the form, so the steps below work on that one.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget())) {
            window = sub;
            if (QMenu* menu = sub->systemMenu()) {
                // actions() returns a list of its own, so removing entries from the menu does not
                // disturb the loop.
                for (QAction* action : menu->actions()) {
                    if (action->shortcut() == QKeySequence::Close || action->text().contains(QLatin1String("Close")))
                        menu->removeAction(action);
                }
            }
        }
        // Changing a window flag hides the window in Qt, so its visibility is noted before and
        // restored after.
        const bool wasVisible = window->isVisible();
        window->setWindowFlag(Qt::WindowCloseButtonHint, false);
        if (wasVisible)
            window->show();
        // The property marks a window already treated, so calling this again does not install a
        // second filter.
        if (!window->property(closeRefusedProperty).toBool()) {
            window->setProperty(closeRefusedProperty, true);
            // The program unloads such a window itself.
            window->installEventFilter(new TessaryUtil::CloseRefuser(window));
        }
    });
}

}  // namespace Moravel
