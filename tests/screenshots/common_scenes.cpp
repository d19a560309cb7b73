// Scenes of the shared controls (TessaryCCon).
#include "scene.h"

#include "controls/common/about.h"
#include "controls/common/frmsplash.h"
#include "controls/common/genericmsgbox.h"
#include "controls/common/imagecontrol.h"
#include "controls/common/navigatebar.h"
#include "controls/common/navigation.h"
#include "controls/common/qtable.h"
#include "util/prompt.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QScrollBar>

#include <memory>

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

// The visual query's table area with three boxes as the query places them:
// key columns marked, the order lines scrolled down, a caption too long for
// its box, and a row of the orders selected.
class TableArea {
public:
    TableArea()
    {
        area.setFocusPolicy(Qt::StrongFocus);
        area.resize(640, 300);
        QPalette ground = area.palette();
        ground.setColor(QPalette::Window, ground.color(QPalette::Base));
        area.setPalette(ground);
        area.setAutoFillBackground(true);
        orders = place("ORDERS", {"ORDER_ID", "CUSTOMER_ID", "ORDER_DATE", "STATUS", "TOTAL & TAX"}, 1, {300, 450});
        auto* lines = place("ORDER_LINES",
                            {"ORDER_ID", "LINE_NO", "PRODUCT_ID", "QUANTITY", "UNIT", "PRICE", "DISCOUNT",
                             "TAX_RATE", "SHIPPED_ON", "WAREHOUSE", "NOTE"},
                            2, {3600, 300});
        lines->findChild<QScrollBar*>("scrV")->setValue(3);
        auto* history = place("CUSTOMER ADDRESS HISTORY OF ALL YEARS", {"CUSTOMER_ID", "VALID_FROM", "STREET"}, 2,
                              {6600, 1500});
        history->setGeometryTwips(QRectF(6600, 1500, 2400, history->geometryTwips().height()));
    }

    // Shows the area with the orders in front, holding the focus and a row
    // selected by a click, as the user would leave them.
    void showOrdersSelected(SceneContext& context)
    {
        context.show(area);
        area.activateWindow();
        QWidget* strip = orders->findChild<QWidget*>("picColumns");
        const QPointF at(20, 3 * orders->rowHeight() + orders->rowHeight() / 2);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, strip->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(strip, &event);
        }
        orders->setFocus();
    }

    QWidget area;
    TessaryCCon::QTable* orders = nullptr;

private:
    TessaryCCon::QTable* place(const QString& table, const QStringList& columns, int keys, QPointF at)
    {
        auto* box = new TessaryCCon::QTable(&area);
        box->setRedraw(false);
        box->setCaption(table);
        const auto rows = box->columns();
        rows->add("*", "*");
        for (int i = 0; i < columns.size(); ++i)
            rows->add(columns.at(i), columns.at(i), i < keys ? QVariant("Key") : QVariant());
        box->sizeToFit(TessaryCCon::qtaAutoSizeWidth);
        box->setGeometryTwips(QRectF(at, QSizeF(box->geometryTwips().width(), 1950)));
        box->show();
        box->setRedraw(true);
        box->refresh();
        return box;
    }
};

const SceneRegistration focused("tablebox-focused", [](SceneContext& context) {
    TableArea tables;
    tables.showOrdersSelected(context);
    return context.shoot(tables.area);
});

// The same boxes once the focus went elsewhere: the selected row is drawn
// unselected and every caption bar inactive.
const SceneRegistration unfocused("tablebox-unfocused", [](SceneContext& context) {
    TableArea tables;
    tables.showOrdersSelected(context);
    tables.area.setFocus();
    return context.shoot(tables.area);
});

}  // namespace
}  // namespace TessaryScreens
