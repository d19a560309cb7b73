/*
 * Reads and changes a widget's placement in twips, straight on the widget, so nothing is cached
 * here. Getters multiply pixels by the twips per pixel without rounding, while setters round to
 * whole pixels; at 96 DPI, setting 100 twips gives 7 pixels and reads back as 105. A separate
 * helper estimates the width a title bar needs.
 */
#include "util/windowplacement.h"

#include "util/twips.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cmath>

namespace TessaryUtil {

namespace {

int pixels(double twips, double twipsPerPixel)
{
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

QRect screenGeometry(const QWidget& widget)
{
    const QScreen* screen = widget.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Without any screen the empty rectangle makes the screen's width and height 0.
    return screen ? screen->geometry() : QRect();
}

}  // namespace

std::int32_t WidgetPlacement::windowState() const
{
    // A window can carry both flags at once; minimized is tested first and wins.
    if (widget_.windowState() & Qt::WindowMinimized)
        return 1;
    if (widget_.windowState() & Qt::WindowMaximized)
        return 2;
    return 0;
}

void WidgetPlacement::setWindowState(std::int32_t state)
{
    // Other flags, such as full screen, survive; any state besides 1 and 2 just clears these two.
    const Qt::WindowStates kept = widget_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == 1)
        widget_.setWindowState(kept | Qt::WindowMinimized);
    else if (state == 2)
        widget_.setWindowState(kept | Qt::WindowMaximized);
    else
        widget_.setWindowState(kept);
}

double WidgetPlacement::left() const { return widget_.pos().x() * Twips::perPixelX(); }
// Each setter passes the other coordinate or dimension back in pixels, so it isn't rounded again.
void WidgetPlacement::setLeft(double twips) { widget_.move(pixels(twips, Twips::perPixelX()), widget_.pos().y()); }
double WidgetPlacement::top() const { return widget_.pos().y() * Twips::perPixelY(); }
void WidgetPlacement::setTop(double twips) { widget_.move(widget_.pos().x(), pixels(twips, Twips::perPixelY())); }
double WidgetPlacement::height() const { return widget_.height() * Twips::perPixelY(); }
void WidgetPlacement::setHeight(double twips) { widget_.resize(widget_.width(), pixels(twips, Twips::perPixelY())); }
double WidgetPlacement::width() const { return widget_.width() * Twips::perPixelX(); }
void WidgetPlacement::setWidth(double twips) { widget_.resize(pixels(twips, Twips::perPixelX()), widget_.height()); }
double WidgetPlacement::screenHeight() const { return screenGeometry(widget_).height() * Twips::perPixelY(); }
double WidgetPlacement::screenWidth() const { return screenGeometry(widget_).width() * Twips::perPixelX(); }

int titleBarWidth(const QWidget& window)
{
    QFont bold = window.font();
    bold.setBold(true);
    const QStyle* style = window.style();
    const int button = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &window);
    // With a title bar height of 24 and a border of 4, this adds 96 + 8 + 12 = 116 pixels to the
    // title's width.
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + 4 * button + 2 * border + button / 2;
}

}  // namespace TessaryUtil
