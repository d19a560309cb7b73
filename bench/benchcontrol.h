#pragma once

#include "benchsession.h"

#include "management/session/globalinfo.h"

#include <QCoreApplication>

#include <memory>

namespace BenchSupport {

// A new query control (a Form Dialog, an SQL Dialog) shown at 800 × 600 on
// the session's connection with `globalInfo`, painted once.
template <class Control>
Control* showControl(Session& session, const std::shared_ptr<TessaryMan::GlobalInfo>& globalInfo)
{
    auto* control = new Control;
    control->resize(800, 600);
    control->setGlobalInfo(globalInfo);
    control->setConnection(session.connection);
    control->show();
    QCoreApplication::processEvents();
    return control;
}

}  // namespace BenchSupport
