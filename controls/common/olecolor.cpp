#include "controls/common/olecolor.h"

namespace TessaryCCon {

namespace {

constexpr std::uint32_t systemColorBit = 0x80000000u;

// The inactive title bar: the style's inactive selection colour when it has
// one of its own, else a dark grey that still sets off the white title text.
QColor inactiveTitle(const QPalette& palette)
{
    const QColor inactive = palette.color(QPalette::Inactive, QPalette::Highlight);
    return inactive != palette.color(QPalette::Active, QPalette::Highlight) ? inactive
                                                                             : palette.color(QPalette::Shadow);
}

}  // namespace

QColor colorOf(std::uint32_t oleColor, const QPalette& palette)
{
    if (!(oleColor & systemColorBit))
        return QColor(int(oleColor & 0xFF), int((oleColor >> 8) & 0xFF), int((oleColor >> 16) & 0xFF));
    const auto active = [&](QPalette::ColorRole role) { return palette.color(QPalette::Active, role); };
    switch (oleColor & 0xFF) {
    case 0x02: return active(QPalette::Highlight);        // active title bar
    case 0x03: return inactiveTitle(palette);             // inactive title bar
    case 0x05: return active(QPalette::Base);             // window background
    case 0x08: return active(QPalette::Text);             // window text
    case 0x09: return active(QPalette::HighlightedText);  // title bar text
    case 0x0D: return active(QPalette::Highlight);
    case 0x0E: return active(QPalette::HighlightedText);
    case 0x0F: return active(QPalette::Button);           // button face
    case 0x10: return active(QPalette::Dark);             // button shadow
    case 0x12: return active(QPalette::ButtonText);
    case 0x13: return palette.color(QPalette::Inactive, QPalette::HighlightedText);  // inactive title text
    case 0x14: return active(QPalette::Light);            // button highlight
    default: return active(QPalette::Window);
    }
}

}  // namespace TessaryCCon
