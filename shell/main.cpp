#include "shell/asobjectsuggestions.h"
#include "shell/common.h"
#include "shell/documents/sqldialogopeners.h"
#include "shell/frmmain.h"
#include "shell/htmlhelp.h"
#include "shell/recentsessions.h"
#include "shell/session.h"
#include "shell/shellvalues.h"
#include "shell/strings.h"

#include "management/session/globalinfo.h"
#include "util/hourglass.h"

#include <QAction>
#include <QApplication>
#include <QProcess>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tessary"));
    QApplication::setApplicationDisplayName(QString::fromLatin1(Moravel::titleText));

    Moravel::shell().setStartValues();
    Moravel::setInstanceLauncher(
        [](const QString& program) { return QProcess::startDetached(program, QStringList()); });

    // The document windows and the recent sessions come with the start
    // routine; until then the window opens unconnected.
    Moravel::ShellSessionProcedures sessions;
    Moravel::ShellDocumentOpeners openers;
    Moravel::NoRecentSessions recentSessions;
    Moravel::ASObjectSuggestions suggestions;
    Moravel::installSessionSuggestions(&suggestions);
    Moravel::createGlobalInfo();

    int exitCode = 0;
    {
        Moravel::frmMain mainWindow(sessions, openers, recentSessions);
        if (const auto& globalInfo = Moravel::shell().sessionGlobalInfo)
            globalInfo->hourglass()->setAppliedObject(&mainWindow);
        mainWindow.action("mnuViewCatalogManager")->setChecked(false);
        mainWindow.action("mnuViewStatusWindow")->setChecked(false);
        mainWindow.button(QStringLiteral("Execute"))->setEnabled(false);
        mainWindow.show();
        exitCode = QApplication::exec();
    }
    Moravel::htmlHelp().CloseAll();
    Moravel::shell().sessionGlobalInfo.reset();
    Moravel::installSessionSuggestions(nullptr);
    return exitCode;
}
