#pragma once

#include "util/twips.h"

#include <QRectF>
#include <QWidget>

#include <algorithm>

// Places of the definition controls' widgets in twips; a size below zero
// becomes zero.
namespace TessaryCDCon::Placement {

inline void place(QWidget* widget, double left, double top, double width, double height)
{
    widget->setGeometry(TessaryUtil::Twips::toPixels(left, top, std::max(0.0, width), std::max(0.0, height)));
}

inline QRectF twipsOf(const QWidget* widget)
{
    using namespace TessaryUtil::Twips;
    return QRectF(fromPixelsX(widget->x()), fromPixelsY(widget->y()), fromPixelsX(widget->width()),
                  fromPixelsY(widget->height()));
}

inline void setWidth(QWidget* widget, double width)
{
    const QRectF r = twipsOf(widget);
    place(widget, r.left(), r.top(), width, r.height());
}

inline void setHeight(QWidget* widget, double height)
{
    const QRectF r = twipsOf(widget);
    place(widget, r.left(), r.top(), r.width(), height);
}

}  // namespace TessaryCDCon::Placement
