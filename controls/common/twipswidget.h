#pragma once

#include <QRectF>
#include <QWidget>

#include <optional>

namespace TessaryCCon {

// Places of a control's parts are kept in twips, as hosts and layouts compute
// them, and applied in pixels through util/twips.h; a point in pixels read
// back in twips keeps its fraction.
QPointF twipsOf(const QPointF& pixels);

// W × percent %: the product rounded to the nearest whole number (halves to
// even), then divided by 100 with the remainder dropped. Throws an overflow
// error when the product leaves the 32-bit range.
int percentOf(double twips, int percent);

// A control whose host gives its place and size in twips. The twips a host
// gave stay the control's size while its pixel size is the one they were
// turned into; a host that resizes it in pixels gets its size in twips from
// the pixels.
class TwipsWidget : public QWidget {
public:
    explicit TwipsWidget(QWidget* parent = nullptr);

    void setGeometryTwips(const QRectF& twips);
    QRectF geometryTwips() const;
    QSizeF sizeTwips() const { return geometryTwips().size(); }

private:
    std::optional<QRectF> hostTwips_;
};

}  // namespace TessaryCCon
