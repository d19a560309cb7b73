#pragma once

#include <QGuiApplication>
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

inline int toPixelsX(int twips)
{
    return int(std::lround(twips / perPixelX()));
}

inline int toPixelsY(int twips)
{
    return int(std::lround(twips / perPixelY()));
}

}  // namespace TessaryUtil::Twips
