#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The two ways this library reads numbers out of texts. Both round a fraction
// to the nearest whole number, a half to the even neighbour, and throw
// TessaryUtil::RuntimeError (Overflow) for a value outside 32 bits.
namespace TessaryMan::Numbers {

// The value of a text that reads as a number as a whole: blanks around it, an
// optional sign, digits with an optional decimal point and fraction, and an
// optional exponent. nullopt for any other text, the empty one included.
std::optional<std::int32_t> wholeNumber(const QString& text);

// The leading decimal number of the trimmed text (sign, digits, fraction);
// 0 when the text does not begin with one.
std::int32_t leadingNumber(const QString& text);

}  // namespace TessaryMan::Numbers

namespace TessaryMan::Numbers {

// The leading decimal number of the trimmed text, fractions kept; 0 when the
// text does not begin with one.
double leadingDecimal(const QString& text);

}  // namespace TessaryMan::Numbers
