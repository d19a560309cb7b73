#include "scene.h"

#include "layoutcheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace TessaryScreens {

namespace {

// The pop-up windows shown over the scene (a suggestion list, a menu).
QList<QWidget*> shownPopups(const QWidget& window)
{
    QList<QWidget*> popups;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != &window && widget->isVisible() && widget->windowType() == Qt::Popup)
            popups.append(widget);
    }
    return popups;
}

bool onRealDisplay()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

// Lets the window system deliver what it has queued (a map, a move by the
// window manager, an expose) and Qt paint.
void settle()
{
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
}

// On a real display: what the X server shows of the window and its pop-ups.
QImage fromScreen(QWidget& window)
{
    settle();
    QRect area = window.frameGeometry();
    for (const QWidget* popup : shownPopups(window))
        area |= popup->frameGeometry();
    return window.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Offscreen: the window's own picture, with its pop-ups drawn where they
// stand, on a grey ground where they reach past the window.
QImage composed(QWidget& window)
{
    const QList<QWidget*> popups = shownPopups(window);
    QImage picture = window.grab().toImage();
    if (popups.isEmpty())
        return picture;
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    QRect area(origin, picture.size() / picture.devicePixelRatio());
    for (const QWidget* popup : popups)
        area |= popup->geometry();
    QImage canvas(area.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&canvas);
    painter.drawImage(origin - area.topLeft(), picture);
    for (QWidget* popup : popups)
        painter.drawImage(popup->geometry().topLeft() - area.topLeft(), popup->grab().toImage());
    return canvas;
}

}  // namespace

void SceneContext::show(QWidget& window)
{
    window.show();
    QCoreApplication::processEvents();
    if (!onRealDisplay())
        return;
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    settle();
}

QImage SceneContext::shoot(QWidget& window)
{
    show(window);
    const QImage picture = onRealDisplay() ? fromScreen(window) : composed(window);
    if (checkLayout)
        faults += layoutFaults(window);
    return picture;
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
