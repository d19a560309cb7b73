#include "shell/busygate.h"

#include "shell/documents/documentwindow.h"
#include "shell/frmmain.h"
#include "shell/sessionprocedures.h"

#include "controls/catalogview/catalogview.h"
#include "controls/query/results/resultgrid.h"
#include "dblayer/pollscope.h"

#include <QDBusContext>

#include <algorithm>

namespace Moravel {

namespace {

template <typename Control, typename Test>
bool anyChild(const frmMain& main, Test busy)
{
    const auto controls = main.findChildren<Control*>();
    return std::any_of(controls.cbegin(), controls.cend(), busy);
}

}  // namespace

BusyGate::BusyGate(SessionProcedures& sessions, const frmMain* main) : sessions_(sessions), main_(main) {}

bool BusyGate::isBusy() const
{
    return TessaryDBL::PollScope::isPolling() || sessions_.isBusy() || (main_ && main_->commandRunning()) ||
           controlsBusy();
}

bool BusyGate::controlsBusy() const
{
    if (!main_)
        return false;
    return anyChild<DocumentWindow>(*main_, [](auto* window) { return window->isBusy(); }) ||
           anyChild<TessaryQCon::ResultGrid>(*main_, [](auto* grid) { return grid->navigating(); }) ||
           anyChild<TessaryCV::CatalogView>(*main_, [](auto* view) { return view->isBusy(); });
}

bool BusyGate::refuses(const QDBusContext& call) const
{
    if (!isBusy())
        return false;
    if (call.calledFromDBus())
        call.sendErrorReply(QString::fromLatin1(busyErrorName), QString::fromLatin1(busyErrorText));
    return true;
}

}  // namespace Moravel
