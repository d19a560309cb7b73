/*
 * Records a part's place in twips and sets the part from it. The single-value changes start from
 * the recorded twips, not from the widget's pixels, and end in place().
 */
#include "controls/query/twipsplaces.h"

#include "util/twips.h"

namespace TessaryQCon {

void TwipsPlaces::place(QWidget* part, const QRectF& twips)
{
    places_[part] = twips;
    TessaryUtil::Twips::place(part, twips);
}

void TwipsPlaces::moveTo(QWidget* part, double left, double top)
{
    QRectF twips = placeOf(part);
    twips.moveTo(left, top);
    place(part, twips);
}

void TwipsPlaces::setTop(QWidget* part, double top)
{
    QRectF twips = placeOf(part);
    // moveTop keeps the height; QRectF::setTop would hold the bottom edge and stretch the part.
    twips.moveTop(top);
    place(part, twips);
}

void TwipsPlaces::setLeft(QWidget* part, double left)
{
    QRectF twips = placeOf(part);
    twips.moveLeft(left);
    place(part, twips);
}

void TwipsPlaces::setWidth(QWidget* part, double width)
{
    QRectF twips = placeOf(part);
    twips.setWidth(width);
    place(part, twips);
}

void TwipsPlaces::setHeight(QWidget* part, double height)
{
    QRectF twips = placeOf(part);
    twips.setHeight(height);
    place(part, twips);
}

}  // namespace TessaryQCon
