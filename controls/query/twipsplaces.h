#pragma once

#include <QHash>
#include <QRectF>

class QWidget;

namespace TessaryQCon {

// The places a control gave its parts, in twips: each part is set in pixels
// from them, and the twips stay readable, free of the pixels' rounding.
class TwipsPlaces {
public:
    void place(QWidget* part, const QRectF& twips);
    QRectF placeOf(const QWidget* part) const { return places_.value(part); }
    // Drops the place of a part that is going.
    void forget(const QWidget* part) { places_.remove(part); }

    void moveTo(QWidget* part, double left, double top);
    void setTop(QWidget* part, double top);
    void setLeft(QWidget* part, double left);
    void setWidth(QWidget* part, double width);
    void setHeight(QWidget* part, double height);

private:
    QHash<const QWidget*, QRectF> places_;
};

}  // namespace TessaryQCon
