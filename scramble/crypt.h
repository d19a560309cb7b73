#pragma once

#include <QString>

#include <array>

namespace TessaryCt {

// Six signed 32-bit numbers, one per triple of password characters.
using Block = std::array<qint32, 6>;

inline constexpr int passwordBufferLength = 18;
inline constexpr int scrambledLength = 48;

// The scrambler's routines, used by CTPW. Each traps its own failures, reports
// them with source "TessaryCt" and its own name, and returns normally.
namespace Crypt {

// The password without leading and trailing blanks, blank-padded or cut to 18 characters.
QString passwordBuffer(const QString& password);

// Multiplies, chains and signs the buffer's characters into `block`. On failure
// (overflow, a character beyond code 255) reports and returns false with
// `block` untouched.
bool CryptPW(const QString& buffer, Block& block);

// The 48-character text: hexadecimal groups of eight, right-aligned; blanks
// become "0" in the first 24 characters only.
QString CryptToString(const Block& block);

// Reads the six groups of a scrambled text; blanks are ignored, an empty group reads as 0.
Block StringToCrypt(const QString& text);

enum class DeCryptResult { Done, InvalidCode, Failed };

// Undoes CryptPW into the 18-character `buffer`. A code outside 0 to 255 is
// not reported: `buffer` becomes 18 blanks and InvalidCode is returned. Other
// failures are reported and leave `buffer` untouched.
DeCryptResult DeCryptPW(const Block& block, QString& buffer);

// All steps of scrambling; the empty text when it fails (reported).
QString CryptPW2(const QString& password);

// All steps of unscrambling, in place. On any failure (reported) `text` stays
// unchanged and the result is false.
bool DeCryptPW2(QString& text);

}  // namespace Crypt
}  // namespace TessaryCt
