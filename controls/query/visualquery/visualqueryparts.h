#pragma once

#include "controls/query/visualquery/querydesign.h"

// Pieces the Visual Query control's files share.
namespace TessaryQCon::VisualQueryParts {

// The source its unexpected errors are reported under.
inline constexpr char source[] = "VisualQuery";

inline constexpr int maxJoins = 64;
// The property of a table box that holds its qTableInfo text.
inline constexpr char boxTagProperty[] = "Tag";
inline constexpr int stateInterval = 10000;  // ms until the execution state is cleared

// Design sizes in twips; the control's own first.
inline constexpr double designWidth = 9600;
inline constexpr double designHeight = 7200;
inline constexpr double statusBarHeight = 330;
inline constexpr double scrollBarSize = 255;
inline constexpr double grabHeight = 90;   // the dividers' grab areas
inline constexpr double barHeight = 100;   // their grey bars while dragged
inline constexpr double resultTop = 100;   // the result's place in its container
inline constexpr double fieldMargin = 120; // a criteria column's width beyond its field
inline constexpr double minimumFieldWidth = 600;
inline constexpr int labelColumnWidth = 1000;  // the row labels of the grid, when they fit
inline constexpr int centredCell = 4;  // the classic grid's code for text centred both ways

// Status bar panels, numbered from 1.
enum Panel { SQLModePanel = 1, IsolationLevelPanel = 2, ExecutionStatePanel = 3 };

}  // namespace TessaryQCon::VisualQueryParts
