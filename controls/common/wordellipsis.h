#pragma once

#include <QFontMetrics>
#include <QString>

namespace TessaryCCon {

// `text` as one line within `width` pixels: whole when it fits, else cut
// after the last word that leaves room for "..." and ended with "...". A
// first word too long for that is cut between characters.
QString elideAtWord(const QString& text, const QFontMetrics& metrics, int width);

}  // namespace TessaryCCon
