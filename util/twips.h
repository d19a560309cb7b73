#pragma once

#include <QGuiApplication>
#include <QLine>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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

// A line given in twips, in pixels: each end rounded on its own.
inline QLine toPixels(const QLineF& twips)
{
    return {toPixelsX(twips.x1()), toPixelsY(twips.y1()), toPixelsX(twips.x2()), toPixelsY(twips.y2())};
}

// Widgets placed in twips: left, top, width and height each rounded on its
// own; a size below zero becomes zero.
inline void place(QWidget* widget, double left, double top, double width, double height)
{
    widget->setGeometry(toPixels(left, top, std::max(0.0, width), std::max(0.0, height)));
}

inline void place(QWidget* widget, const QRectF& twips)
{
    place(widget, twips.left(), twips.top(), twips.width(), twips.height());
}

inline void placeAt(QWidget* widget, double left, double top)
{
    widget->move(toPixelsX(left), toPixelsY(top));
}

inline void setSize(QWidget* widget, double width, double height)
{
    widget->resize(toPixelsX(width), toPixelsY(height));
}

inline void setFixedSize(QWidget* widget, double width, double height)
{
    widget->setFixedSize(toPixelsX(width), toPixelsY(height));
}

// A widget's place in twips, each number from its pixels.
inline int leftOf(const QWidget* widget)
{
    return fromPixelsX(widget->x());
}

inline int topOf(const QWidget* widget)
{
    return fromPixelsY(widget->y());
}

inline int widthOf(const QWidget* widget)
{
    return fromPixelsX(widget->width());
}

inline int heightOf(const QWidget* widget)
{
    return fromPixelsY(widget->height());
}

inline QRectF twipsOf(const QWidget* widget)
{
    return QRectF(leftOf(widget), topOf(widget), widthOf(widget), heightOf(widget));
}

inline void setWidth(QWidget* widget, double width)
{
    const QRectF twips = twipsOf(widget);
    place(widget, twips.left(), twips.top(), width, twips.height());
}

inline void setHeight(QWidget* widget, double height)
{
    const QRectF twips = twipsOf(widget);
    place(widget, twips.left(), twips.top(), twips.width(), height);
}

// One coordinate moved, the other kept in its pixels.
inline void setLeft(QWidget* widget, double left)
{
    widget->move(toPixelsX(left), widget->y());
}

inline void setTop(QWidget* widget, double top)
{
    widget->move(widget->x(), toPixelsY(top));
}

}  // namespace TessaryUtil::Twips
