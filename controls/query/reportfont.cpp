/*
 * Carries the report font between a QFont and the six separate values the user profile keeps.
 */
#include "controls/query/reportfont.h"

#include "management/session/userprofile.h"

#include <cmath>

namespace TessaryQCon {

void setFontValues(QFont& font, const QString& name, bool bold, bool italic, int size, bool strikethrough,
                   bool underline)
{
    font.setFamily(name);
    font.setBold(bold);
    font.setItalic(italic);
    if (size > 0)
        font.setPointSize(size);
    font.setStrikeOut(strikethrough);
    font.setUnderline(underline);
}

bool readReportFont(const TessaryMan::UserProfile& profile, QFont& font)
{
    QString name;
    bool bold = false;
    bool italic = false;
    std::int32_t size = 0;
    bool strikethrough = false;
    bool underline = false;
    // The values are gathered in locals first, so a failed read leaves `font` untouched.
    if (!profile.getReportFont(name, bold, italic, size, strikethrough, underline))
        return false;
    setFontValues(font, name, bold, italic, size, strikethrough, underline);
    return true;
}

void storeReportFont(TessaryMan::UserProfile& profile, const QFont& font)
{
    // Fractions are rounded to whole points, so 9.75 is stored as 10. A font sized in pixels
    // reports -1 here, a size that setFontValues skips.
    profile.setReportFont(font.family(), font.bold(), font.italic(), int(std::lround(font.pointSizeF())),
                          font.strikeOut(), font.underline());
}

}  // namespace TessaryQCon
