#include "scene.h"

#include <QCoreApplication>
#include <QWidget>

namespace TessaryScreens {

QImage SceneContext::shoot(QWidget& window)
{
    window.show();
    QCoreApplication::processEvents();
    return window.grab().toImage();
}

std::vector<NamedScene>& scenes()
{
    static std::vector<NamedScene> registered;
    return registered;
}

SceneRegistration::SceneRegistration(const QString& name, Scene scene)
{
    scenes().push_back({name, std::move(scene)});
}

}  // namespace TessaryScreens
