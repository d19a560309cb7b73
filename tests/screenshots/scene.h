#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace TessaryDBL {
class Connection;
}
namespace TessaryMan {
class GlobalInfo;
}

namespace TessaryScreens {

// What a scene is handed: the session on the sample database, connected
// before the first scene runs, and the camera.
class SceneContext {
public:
    virtual ~SceneContext() = default;

    virtual std::shared_ptr<TessaryMan::GlobalInfo> globalInfo() = 0;
    // The session connection (auto commit on), as the catalog pane gets it.
    virtual std::shared_ptr<TessaryDBL::Connection> sessionConnection() = 0;

    // Shows `window` and lets pending events settle; on a real display it
    // also waits until the window manager has mapped the window.
    void show(QWidget& window);
    // Shows `window` and takes its picture with the pop-ups shown over it:
    // offscreen from the widgets, on a real display from the screen.
    QImage shoot(QWidget& window);

    // When set, every window shot is also checked for cut controls and
    // captions (layoutcheck.h), what is found kept in `faults`.
    bool checkLayout = false;
    QStringList faults;
};

// A scene puts one window of the workbench into a realistic state and
// returns its picture (usually `return context.shoot(window);`). A dialog that
// runs modally is shot from the dialog script of a ScriptedPrompt.
using Scene = std::function<QImage(SceneContext& context)>;

struct NamedScene {
    QString name;  // the picture's file name without ".png"
    Scene scene;
};

// Every registered scene, in registration order.
std::vector<NamedScene>& scenes();

// Registers a scene at start-up; one file per library holds that library's:
//   const SceneRegistration vertical("navigatebar-vertical", [](SceneContext& context) { ... });
struct SceneRegistration {
    SceneRegistration(const QString& name, Scene scene);
};

}  // namespace TessaryScreens
