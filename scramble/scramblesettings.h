#pragma once

#include <QtGlobal>

namespace TessaryCt {

// The scrambler's constants. Every stored scrambled password was written with
// exactly these values: changing any of them makes the stored texts unreadable.
namespace ScrambleSettings {

inline constexpr qint32 firstCharacterMultiplier = 262144;
inline constexpr qint32 secondCharacterMultiplier = 1024;
inline constexpr qint32 thirdCharacterMultiplier = 3;
inline constexpr qint32 modulus = 7;
inline constexpr qint32 forwardFactor = 3;
inline constexpr qint32 backwardFactor = 5;

inline constexpr qint32 forwardChainingMultiplier = firstCharacterMultiplier * forwardFactor - 1;
inline constexpr qint32 backwardChainingMultiplier = firstCharacterMultiplier * backwardFactor - 1;
inline constexpr qint32 forwardStartValue = firstCharacterMultiplier;
inline constexpr qint32 backwardStartValue = secondCharacterMultiplier;

// The multipliers must form a mixed radix for character codes 0 to 255, or
// unscrambling cannot give the characters back.
static_assert(secondCharacterMultiplier > 255 * thirdCharacterMultiplier);
static_assert(firstCharacterMultiplier > 255 * secondCharacterMultiplier + 255 * thirdCharacterMultiplier);
// No scrambling step may leave the signed 32-bit range for codes 0 to 255.
static_assert(255LL * (firstCharacterMultiplier + secondCharacterMultiplier + thirdCharacterMultiplier)
                  + (modulus - 1LL) * forwardChainingMultiplier + (modulus - 1LL) * backwardChainingMultiplier
              < 0x7fffffffLL);
// A non-empty password must never scramble to six zeros, which reads as the
// empty password: the backward start value keeps the last number from zero.
static_assert(backwardStartValue % modulus != 0);

}  // namespace ScrambleSettings
}  // namespace TessaryCt
