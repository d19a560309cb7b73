/*
 * Reads numbers in two steps: a scan finds how much of the trimmed text is a number, then Qt
 * converts exactly that piece. wholeNumber() insists that the scan covers the whole text, while
 * the two leading readers ignore what follows. The integer readers share the rounding and range
 * check of toInt32(); leadingDecimal() uses neither.
 */
#include "management/session/numbers.h"

#include "util/errorreporter.h"

#include <cmath>

namespace TessaryMan::Numbers {

namespace {

// Plain ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Length of the number (sign, digits, fraction and, when wanted, exponent)
// at the start of `text`; 0 when it holds no digit.
qsizetype numberLength(QStringView text, bool withExponent)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        ++i;
    // Counts digits on both sides of the point, so "5." and ".5" are numbers while "-" and "." are
    // not.
    qsizetype digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    if (withExponent && i < text.size() && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        // The exponent counts only if it has a digit. "1e3" has length 3, but "12e" has length 2,
        // which makes wholeNumber() refuse it.
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == QLatin1Char('+') || text[j] == QLatin1Char('-')))
            ++j;
        const qsizetype exponentStart = j;
        while (j < text.size() && isDigit(text[j]))
            ++j;
        if (j > exponentStart)
            i = j;
    }
    return i;
}

std::int32_t toInt32(const QString& number)
{
    bool ok = false;
    const double value = number.toDouble(&ok);  // fails only beyond the range of a double
    const double rounded = std::nearbyint(value);  // the default rounding mode ties to even
    // Tested after rounding and before the cast, which is undefined for a value out of range.
    // 2147483647.4 passes; 2147483647.5 rounds to 2147483648 and throws. Likewise 2.5 gives 2 and
    // 3.5 gives 4.
    if (!ok || !std::isfinite(rounded) || rounded < -2147483648.0 || rounded > 2147483647.0)
        throw TessaryUtil::RuntimeError(TessaryUtil::Overflow, QStringLiteral("Overflow"));
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

std::optional<std::int32_t> wholeNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype length = numberLength(trimmed, true);
    if (length == 0 || length != trimmed.size())
        return std::nullopt;
    return toInt32(trimmed);
}

std::int32_t leadingNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Exponents are left out here, so "12e3" reads as 12.
    const qsizetype length = numberLength(trimmed, false);
    if (length == 0)
        return 0;
    return toInt32(trimmed.left(length));
}

}  // namespace TessaryMan::Numbers

namespace TessaryMan::Numbers {

double leadingDecimal(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype length = numberLength(trimmed, false);
    return length == 0 ? 0.0 : trimmed.left(length).toDouble();
}

}  // namespace TessaryMan::Numbers
