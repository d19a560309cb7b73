#pragma once

#include "benchsession.h"

#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"

#include <QCoreApplication>

#include <QString>

#include <functional>
#include <memory>
#include <string>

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

// Table `name` of the session's user as the catalog hands it over by drag.
inline std::shared_ptr<TessaryMan::TableObject> catalogTable(Session& session, const QString& name)
{
    auto object = std::make_shared<TessaryMan::TableObject>();
    object->setFormat(TessaryMan::DBOTable);
    object->setObjectName(u'"' + session.manager.uid() + u'"' + QChar(4) + u'"' + name + u'"' + QChar(4)
                          + QString::number(TessaryMan::cmTable));
    return object;
}

// runBenchmarks on one `Control` shown by showControl with a GlobalInfo of
// its own: `session` and `control` are set before the first benchmark, the
// control is deleted after the last.
template <class Control>
int runOnShownControl(int argc, char** argv, const char* program, Session*& session, Control*& control,
                      const std::function<std::string()>& lastLine)
{
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo;
    return runBenchmarks(
        argc, argv, program,
        [&](Session& workbench) {
            session = &workbench;
            globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
            control = showControl<Control>(workbench, globalInfo);
        },
        [&] {
            delete control;
            control = nullptr;
            globalInfo.reset();
            session = nullptr;
        },
        lastLine);
}

}  // namespace BenchSupport
