/*
 * Checks a font's size and turns the held values into a QFont.
 */
#include "util/stdfont.h"

#include "util/errorreporter.h"

namespace TessaryUtil {

namespace {

constexpr std::int32_t invalidPropertyValue = 380;

}  // namespace

void StdFont::setSize(double points)
{
    // Written as a negated test so that NaN, which fails both comparisons, throws too; 2048
    // passes, 2048.5 throws.
    if (!(points > 0.0 && points <= maximumSize))
        throw RuntimeError(invalidPropertyValue, QStringLiteral("Invalid property value"));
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

}  // namespace TessaryUtil
