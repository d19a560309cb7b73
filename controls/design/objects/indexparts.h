#pragma once

#include <QString>

// What the index definition's source files share: the grid's columns and the
// texts of its cells.
namespace TessaryCDCon::IndexParts {

inline constexpr char source[] = "Tessary.IndexDefinition";
inline constexpr int gridColumns = 6;
enum GridColumn { NumberColumn = 0, InIndexColumn = 1, SortColumn = 2, NameColumn = 3, TypeColumn = 4, CommentColumn = 5 };

inline const QString inIndexMark = QStringLiteral("X");
inline const QString shownMark = QStringLiteral(".");
inline const QString ascending = QStringLiteral("ASC");
inline const QString descending = QStringLiteral("DESC");

}  // namespace TessaryCDCon::IndexParts
