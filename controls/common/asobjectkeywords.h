#pragma once

#include <array>
#include <cstddef>

namespace TessaryCCon {

// The keyword string table: ids keywordTableFirstId onwards, one SQL key word
// in capitals per entry (trimmed before use) or a single blank.
inline constexpr int keywordTableFirstId = 2001;
inline constexpr std::size_t keywordTableSize = 471;
extern const std::array<const char16_t*, keywordTableSize> keywordTable;

}  // namespace TessaryCCon
