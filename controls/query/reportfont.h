#pragma once

#include <QFont>

namespace TessaryMan {
class UserProfile;
}

namespace TessaryQCon {

// The session's report font, which every result grid shows, as the profile
// keeps it: name, bold, italic, whole points, strikethrough, underline.
// Reading answers the profile's own success.
// Gives `font` the six values; a size of 0 or less keeps its size.
void setFontValues(QFont& font, const QString& name, bool bold, bool italic, int size, bool strikethrough,
                   bool underline);
bool readReportFont(const TessaryMan::UserProfile& profile, QFont& font);
void storeReportFont(TessaryMan::UserProfile& profile, const QFont& font);

}  // namespace TessaryQCon
