#pragma once

#include <QProxyStyle>

namespace TessaryUtil {

// The application's style, with frames drawn on whole device pixels. At a
// fractional scale (120 dpi is 1.25 device pixels to a pixel) a widget may
// begin between two device pixels, and the style's one-pixel frame line then
// falls outside the pixels the widget may paint: the top or left line of a
// frame, a text box or a grid is missing. Such a frame is moved down and
// right by the fraction, into the widget's first whole device pixel.
class PixelSnappedFrames : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

// Puts PixelSnappedFrames over the application's style. Call once the
// application object exists.
void snapFramesToDevicePixels();

}  // namespace TessaryUtil
