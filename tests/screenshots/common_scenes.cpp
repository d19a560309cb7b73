// Scenes of the shared controls (TessaryCCon).
#include "scene.h"

#include "controls/common/imagecontrol.h"
#include "controls/common/navigatebar.h"
#include "controls/common/navigation.h"

#include <QApplication>
#include <QMouseEvent>

namespace TessaryScreens {
namespace {

using TessaryCCon::NavigateBar;

void pressLeft(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// The result grid's vertical bar, 310 twips wide, with its next-page button held.
const SceneRegistration vertical("navigatebar-vertical", [](SceneContext& context) {
    NavigateBar bar;
    bar.setAlignment(TessaryCCon::Vertical);
    bar.setGeometryTwips(QRectF(0, 0, 310, 3000));
    context.shoot(bar);
    pressLeft(bar.buttonWidget(NavigateBar::NextPageButton));
    return context.shoot(bar);
});

// The result grid's horizontal bar, 310 twips high.
const SceneRegistration horizontal("navigatebar-horizontal", [](SceneContext& context) {
    NavigateBar bar;
    bar.setAlignment(TessaryCCon::Horizontal);
    bar.setGeometryTwips(QRectF(0, 0, 4500, 310));
    return context.shoot(bar);
});

// The Form Dialog's record navigator on row 12 of the 240 order lines.
const SceneRegistration rows("navigation-rows", [](SceneContext& context) {
    TessaryCCon::Navigation navigation;
    navigation.setGeometryTwips(QRectF(0, 0, 3750, 300));
    navigation.setCurrentRow(12);
    navigation.setTotalRows(240);
    return context.shoot(navigation);
});

}  // namespace
}  // namespace TessaryScreens
