/*
 * Shifts the style's frame drawing onto the device pixel grid and puts the style that does so in
 * place.
 */
#include "util/pixelsnappedframes.h"

#include <QApplication>
#include <QPainter>

#include <cmath>

namespace TessaryUtil {

namespace {

// How far `at` (device pixels) lies before the next whole device pixel.
double toWholePixel(double at)
{
    // The tolerance absorbs rounding noise: 12.5 gives 0.5, while 12.0000001 stays at 12 instead
    // of moving on to 13.
    return std::ceil(at - 1e-6) - at;
}

}  // namespace

void PixelSnappedFrames::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                       const QWidget* widget) const
{
    const QTransform toDevice = painter ? painter->deviceTransform() : QTransform();
    const bool snaps = element == PE_Frame && painter && toDevice.type() <= QTransform::TxScale &&
                       toDevice.m11() > 0 && toDevice.m22() > 0;
    if (!snaps) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    // The painter translates in its own units, so the device distance is divided by the scale: 0.5
    // at scale 1.25 is 0.4.
    painter->translate(toWholePixel(toDevice.dx()) / toDevice.m11(), toWholePixel(toDevice.dy()) / toDevice.m22());
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    painter->restore();
}

void snapFramesToDevicePixels()
{
    if (!dynamic_cast<PixelSnappedFrames*>(QApplication::style()))
        QApplication::setStyle(new PixelSnappedFrames());
}

}  // namespace TessaryUtil
