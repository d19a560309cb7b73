#pragma once

#include <QString>

#include <cstdint>

// What the column editor's source files share: the texts of its flag and key
// cells and the places of its pop-ups.
namespace TessaryCDCon::ColumnParts {

inline constexpr char source[] = "ColumnDefinitionControl";
inline const QString yes = QStringLiteral("X");

// An input widget sits this far inside its frame, twips.
inline constexpr int frameMargin = 100;
inline constexpr int commentBoxWidth = 4000;
inline constexpr int commentBoxHeight = 2000;
inline constexpr int choiceEntryHeight = 230;

inline QString keyText(std::int32_t position)
{
    return position < 1 ? yes : QStringLiteral("X(%1)").arg(position);
}

inline QString flagText(std::uint8_t flag)
{
    return flag == 1 ? yes : QString();
}

}  // namespace TessaryCDCon::ColumnParts
