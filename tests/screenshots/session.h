#pragma once

#include "scene.h"

#include <QString>

#include <memory>

namespace TessaryScreens {

// The session the scenes share: a GlobalInfo connected with the parameters
// of the environment (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD) through
// the workbench's own connection layer.
class SampleSession : public SceneContext {
public:
    SampleSession();
    ~SampleSession() override;

    // False, with the reason in `error`, when the session cannot be opened.
    bool open(QString& error);

    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo() override;
    std::shared_ptr<TessaryDBL::Connection> sessionConnection() override;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace TessaryScreens
