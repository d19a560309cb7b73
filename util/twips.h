#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <cmath>

// Layout numbers (window placement, font heights) are kept in twips: 1440 per
// logical inch, so 15 per pixel at 96 dots per inch. The screen's logical DPI
// converts them; without a screen 96 DPI is assumed.
namespace TessaryUtil::Twips {

inline constexpr double perInch = 1440.0;

inline double logicalDpiX()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

inline double logicalDpiY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

inline double perPixelX()
{
    return perInch / logicalDpiX();
}

inline double perPixelY()
{
    return perInch / logicalDpiY();
}

inline int fromPixelsX(int pixels)
{
    return int(std::lround(pixels * perPixelX()));
}

inline int fromPixelsY(int pixels)
{
    return int(std::lround(pixels * perPixelY()));
}

inline int toPixelsX(double twips)
{
    return int(std::lround(twips / perPixelX()));
}

inline int toPixelsY(double twips)
{
    return int(std::lround(twips / perPixelY()));
}

// A place given in twips, in pixels: left, top, width and height each rounded
// on its own, as a form turns its controls' twips into pixels.
inline QRect toPixels(double left, double top, double width, double height)
{
    return {toPixelsX(left), toPixelsY(top), toPixelsX(width), toPixelsY(height)};
}

inline QRect toPixels(const QRectF& twips)
{
    return toPixels(twips.left(), twips.top(), twips.width(), twips.height());
}

}  // namespace TessaryUtil::Twips
