/*
 * Checks font sizes and builds a QFont from the stored settings.
 */
#include "management/session/stdfont.h"

#include "util/errorreporter.h"

#include <cmath>

namespace TessaryMan {

void StdFont::setSize(double points)
{
    // Written as a negation so that NaN, which fails every comparison, is refused too. A refused
    // size leaves the old one in place.
    if (!(points > 0.0 && points <= maximumSize))
        throw TessaryUtil::RuntimeError(380, QStringLiteral("Invalid property value"));
    size_ = points;
}

QFont StdFont::toQFont() const
{
    QFont font(name_);
    font.setPointSizeF(size_);
    font.setBold(bold_);
    font.setItalic(italic_);
    font.setUnderline(underline_);
    font.setStrikeOut(strikethrough_);
    return font;
}

}  // namespace TessaryMan
