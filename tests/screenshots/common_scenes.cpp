// Scenes of the shared controls (TessaryCCon).
#include "scene.h"

#include "controls/common/about.h"
#include "controls/common/frmsplash.h"
#include "controls/common/genericmsgbox.h"
#include "controls/common/imagecontrol.h"
#include "controls/common/navigatebar.h"
#include "controls/common/navigation.h"
#include "util/prompt.h"

#include <QApplication>
#include <QDialog>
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

// The table editor's question when it closes with unsaved data: four buttons.
const SceneRegistration question("genericmsgbox-four-buttons", [](SceneContext& context) {
    QImage picture;
    TessaryUtil::ScopedScriptedPrompt prompt;
    prompt.answerDialog([&](QDialog& dialog) {
        picture = context.shoot(dialog);
        return int(QDialog::Rejected);
    });
    TessaryCCon::GenericMsgBox box;
    box.setCaption(QStringLiteral("Table Definition"));
    box.setText(QStringLiteral("The table \"Order Lines\" has unsaved changes. Do you want to create the table "
                               "before closing, keep the changes as a draft, or discard them?"));
    box.setButton(0, QStringLiteral("Create"));
    box.setButton(1, QStringLiteral("Save Draft"));
    box.setButton(2, QStringLiteral("Discard"));
    box.setButton(3, QStringLiteral("Cancel"));
    box.setDefaultButton(0);
    box.setEscapeButton(3);
    box.show();
    return picture;
});

// The splash screen at start, for a program of version 7.5.00.18.
const SceneRegistration splash("about-splash", [](SceneContext& context) {
    auto about = TessaryCCon::About::create();
    about->setVersion(QStringLiteral("7.5"));
    about->setLongVersion(QStringLiteral("7.5.00.18"));
    about->showSplashForm(0, true, true);
    const QImage picture = context.shoot(*about->splashForm());
    about->hideSplashForm();
    return picture;
});

}  // namespace
}  // namespace TessaryScreens
