/*
 * Shortens a text to a pixel width, trying cuts at spaces first and cuts inside the first word
 * last.
 */
#include "controls/common/wordellipsis.h"

namespace TessaryCCon {

QString elideAtWord(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString ellipsis = QStringLiteral("...");
    const auto fits = [&](const QString& part) { return metrics.horizontalAdvance(part + ellipsis) <= width; };

    // Runs from the last space to the first, so the first cut that fits keeps the most words.
    for (qsizetype end = text.lastIndexOf(QLatin1Char(' ')); end > 0; end = text.lastIndexOf(QLatin1Char(' '), end - 1)) {
        const QString words = text.left(end).trimmed();
        if (!words.isEmpty() && fits(words))
            return words + ellipsis;
    }
    qsizetype length = text.indexOf(QLatin1Char(' '));
    if (length < 0)
        length = text.size();
    // May reach 0, which leaves "..." alone, even where that is wider than the width.
    while (length > 0 && !fits(text.left(length)))
        --length;
    return text.left(length) + ellipsis;
}

}  // namespace TessaryCCon
