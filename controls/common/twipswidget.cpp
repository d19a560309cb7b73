/*
 * Converts between pixels and twips for controls placed in twips, and remembers the twips a host
 * gave so that rounding to pixels does not alter what is read back.
 */
#include "controls/common/twipswidget.h"

#include "util/errorreporter.h"
#include "util/twips.h"

#include <cmath>
#include <limits>

namespace TessaryCCon {

using namespace TessaryUtil::Twips;

QPointF twipsOf(const QPointF& pixels)
{
    return QPointF(pixels.x() * TessaryUtil::Twips::perPixelX(), pixels.y() * TessaryUtil::Twips::perPixelY());
}

int percentOf(double twips, int percent)
{
    // nearbyint rounds in the default mode: to nearest, halves to even.
    const double product = std::nearbyint(twips * percent);
    // Written as a negated comparison so that NaN, which fails every comparison, also throws. The
    // check must precede the cast to int.
    if (!(std::fabs(product) <= double(std::numeric_limits<int>::max())))
        throw TessaryUtil::RuntimeError(TessaryUtil::Overflow, QStringLiteral("Overflow"));
    // Integer division drops the remainder: 1005 twips at 33 % give 33165, then 331.
    return int(product) / 100;
}

TwipsWidget::TwipsWidget(QWidget* parent) : QWidget(parent) {}

void TwipsWidget::setGeometryTwips(const QRectF& twips)
{
    hostTwips_ = twips;
    TessaryUtil::Twips::place(this, twips);
}

QRectF TwipsWidget::geometryTwips() const
{
    // The host's twips count only while they still convert to the present pixels; after a move or
    // resize in pixels the place is computed from those.
    if (hostTwips_ && toPixels(*hostTwips_) == geometry())
        return *hostTwips_;
    const QPointF size = twipsOf(QPointF(width(), height()));
    return QRectF(twipsOf(pos()), QSizeF(size.x(), size.y()));
}

}  // namespace TessaryCCon
