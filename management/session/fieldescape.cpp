/*
 * Turns a field's text into a form free of its separator and back, by writing a marker character
 * followed by a letter. Each direction returns its input as it is when there is nothing to
 * replace. The separator is not recorded in the text, so both calls must be given the same one.
 */
#include "management/session/fieldescape.h"

namespace TessaryMan::FieldEscape {

namespace {

constexpr QChar escapeCharacter(16);
constexpr QLatin1Char escapedSeparator('R');
constexpr QLatin1Char escapedEscape('D');

}  // namespace

QString escaped(const QString& data, QChar separator)
{
    if (!data.contains(separator) && !data.contains(escapeCharacter))
        return data;
    QString text;
    text.reserve(data.size() + 8);
    for (const QChar c : data) {
        // With separator code 30, "a", 30, "b" becomes "a", 16, "Rb".
        if (c == separator) {
            text += escapeCharacter;
            text += escapedSeparator;
        } else if (c == escapeCharacter) {
            text += escapeCharacter;
            text += escapedEscape;
        } else {
            text += c;
        }
    }
    return text;
}

QString unescaped(const QString& text, QChar separator)
{
    if (!text.contains(escapeCharacter))
        return text;
    QString data;
    data.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == escapeCharacter && i + 1 < text.size()) {
            if (text[i + 1] == escapedSeparator) {
                data += separator;
                ++i;
                continue;
            }
            if (text[i + 1] == escapedEscape) {
                data += escapeCharacter;
                // Skipping the letter keeps it from being read again: 16, "DR" gives 16, "R" and
                // not a separator.
                ++i;
                continue;
            }
        }
        data += text[i];
    }
    return data;
}

}  // namespace TessaryMan::FieldEscape
