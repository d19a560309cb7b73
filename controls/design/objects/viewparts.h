#pragma once

// What the view definition's source files share: its name in error reports
// and the grid's columns.
namespace TessaryCDCon::ViewParts {

inline constexpr char source[] = "Tessary.ViewDefinition";
inline constexpr int nameColumn = 1;
inline constexpr int aliasColumn = 2;
// The alias input: a frame whose border of `inputBorder` twips rims the box.
inline constexpr double inputFrameHeight = 515;
inline constexpr double inputBorder = 100;

}  // namespace TessaryCDCon::ViewParts
