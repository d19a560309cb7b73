/*
 * Lets other programs show the main window or open a database session over D-Bus. Both entry
 * points first ask refused(), then do their work inside the reporter's guard. They share the
 * shell's session object: createGlobalInfo() comes before showMainWindow(), which hands the window
 * to that object's hourglass. registerAutomation() puts the object on the bus and gives its
 * ownership to the caller.
 */
#include "shell/automation.h"

#include "shell/busygate.h"
#include "shell/common.h"
#include "shell/frmmain.h"
#include "shell/reporter.h"
#include "shell/session.h"
#include "shell/sessionprocedures.h"
#include "shell/shellvalues.h"

#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "platform/gantrix/connectstringbuilder.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include <unistd.h>

namespace Moravel {

namespace {

constexpr char source[] = "Tessary.TessaryApp";

}  // namespace

MoravelAutomation::MoravelAutomation(SessionProcedures& sessions) : sessions_(sessions) {}

bool MoravelAutomation::refused()
{
    // Only a call that came over D-Bus has a sender whose user can be looked up; a call from
    // inside the program goes straight to the busy check. If the bus cannot tell the user, the
    // call is refused.
    if (calledFromDBus()) {
        const auto uid = connection().interface()->serviceUid(message().service());
        if (!uid.isValid() || uid.value() != ::getuid()) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("Only the user who runs Tessary may drive it."));
            return true;
        }
    }
    return BusyGate(sessions_, mainForm()).refuses(*this);
}

void MoravelAutomation::showMainWindow()
{
    frmMain* main = mainForm();
    if (!main)
        return;
    if (const auto& globalInfo = shell().sessionGlobalInfo)
        globalInfo->hourglass()->setAppliedObject(main);
    // show() alone does not bring forward a window that is already visible but covered, so it is
    // also raised and activated.
    main->show();
    main->raise();
    main->activateWindow();
}

void MoravelAutomation::showTessary()
{
    if (refused())
        return;
    reporter().guard(source, "showTessary", [&] {
        // An open session keeps its session object: its windows still use it.
        if (!sessions_.isConnected())
            createGlobalInfo();
        showMainWindow();
    });
}

void MoravelAutomation::connectDB(const QString& sUser, const QString& sPassWord, const QString& sDatabase,
                                  const QString& sdbServer)
{
    if (refused())
        return;
    // The login is passed on as C strings, which would end at the NUL: the
    // call is refused as the pool refuses any value it cannot pass.
    for (const QString* value : {&sUser, &sPassWord, &sDatabase, &sdbServer}) {
        if (value->contains(QChar(0))) {
            TessaryUtil::messageBox(QString::fromLatin1(Gantrix::nulValueRefusal), TessaryUtil::PromptButtons::Ok,
                                    TessaryUtil::PromptIcon::Critical);
            return;
        }
    }
    reporter().guard(source, "connectDB", [&] {
        // The arguments were checked before this point, so a refused value leaves an open session
        // connected. If `cancel` is set, the call ends before anything of the new login is stored.
        if (sessions_.isConnected()) {
            bool cancel = false;
            sessions_.disconnect(cancel);
            if (cancel)
                return;
        }
        createGlobalInfo();
        shell().driverName = QString::fromLatin1(defaultDriverName);
        showMainWindow();
        if (const auto& globalInfo = shell().sessionGlobalInfo) {
            // connect() takes no arguments, so the whole login has to be in the connection manager
            // before it runs.
            const auto manager = globalInfo->conMan();
            manager->setUid(sUser);
            manager->setPwd(sPassWord);
            manager->setDataBase(sDatabase);
            manager->setDbServer(sdbServer);
            manager->setDriver(shell().driverName);
        }
        sessions_.connect();
    });
}

std::unique_ptr<MoravelAutomation> registerAutomation(QDBusConnection& bus, SessionProcedures& sessions)
{
    auto automation = std::make_unique<MoravelAutomation>(sessions);
    // ExportAllSlots also exposes slots added to the class later, so each new one needs the
    // refused() check at its start.
    if (!bus.isConnected() ||
        !bus.registerObject(QString::fromLatin1(automationPath), automation.get(), QDBusConnection::ExportAllSlots))
        return nullptr;
    // The name is claimed last, so a caller that finds the service also finds its object. This
    // fails, for example, when another process owns the name; the object is then taken off the bus
    // before it is destroyed.
    if (!bus.registerService(QString::fromLatin1(automationService))) {
        bus.unregisterObject(QString::fromLatin1(automationPath));
        return nullptr;
    }
    return automation;
}

}  // namespace Moravel
