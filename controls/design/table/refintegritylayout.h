#pragma once

#include "controls/design/table/roweditor.h"
#include "util/twips.h"

#include <QString>

#include <array>

// The geometry of the foreign key editor, in twips: rows one pitch apart in a
// frame that a scroll bar moves inside a clipping picture box, the button bar
// below. Numbers are 32-bit, so a long list of rows stays within reach.
namespace TessaryCDCon::RefIntegrityLayout {

// The cells of a row by their column code; the buttons use the same codes
// 0 to 3 in row -1.
enum Cell { Mark, Name, RefColumns, Reference, OnDelete, Comment, cellCount };

inline constexpr int rowGap = 150;
inline constexpr int boxHeight = 330;
inline constexpr int rowPitch = boxHeight + rowGap;
inline constexpr int pictureTop = 400;
inline constexpr int pictureDesignHeight = 4425;
inline constexpr int pictureDesignWidth = 12300;
inline constexpr int barDesignLeft = 105;
inline constexpr int barDesignTop = 5040;
inline constexpr int barDesignWidth = 9600;
inline constexpr int barHeight = 575;
inline constexpr int buttonTop = 100;
inline constexpr int buttonHeight = 375;
inline constexpr int labelTop = 100;
inline constexpr int labelHeight = 400;

// Left edges and widths of the cells, the same in every row.
struct Columns {
    std::array<double, cellCount> left;
    std::array<double, cellCount> width;
};
inline constexpr Columns designColumns{{120, 510, 2850, 5550, 8250, 9650}, {200, 2145, 2500, 2500, 1200, 2300}};

using TessaryUtil::Twips::place;

// Top of a row's cells.
int rowTop(int row);
// Height of the row frame holding `rowCount` rows: the last row's bottom
// plus the gap.
int rowsHeight(int rowCount);
// The cells across a picture box `pictureWidth` wide, from a margin of 1 %;
// the comment keeps its width from `previous` when nothing is left for it.
Columns columnsFor(double pictureWidth, const Columns& previous);

// The button bar is laid out as the row editor has it.
using RowEditorLayout::Buttons;
using RowEditorLayout::buttonsFor;

// The picture box's height in a control `controlHeight` high; never below 100.
int pictureHeight(double controlHeight);

// The pop-ups over the rows: frames on the control, the input 100 inside.
inline constexpr int popupMargin = 100;
inline constexpr int popupTopAtStart = 945;
inline constexpr int columnListWidth = 2700;
inline constexpr int columnListHeight = 2020;
inline constexpr int referenceInputLeft = 5355;
inline constexpr int referenceInputWidth = 3000;
inline constexpr int referenceInputHeight = 2480;
inline constexpr int commentInputLeft = 8850;
inline constexpr int commentInputWidth = 3200;
inline constexpr int commentInputHeight = 2200;

// Top of a pop-up `popupHeight` high for the box of `row` with the rows
// scrolled by `scroll`: 100 above the box while it fits in the picture box,
// else ending 100 below the box, else centred on it; always inside a control
// `controlHeight` high, from its top when it is not as high as the pop-up.
int popupTop(int row, int scroll, int pictureHeight, int popupHeight, int controlHeight);

}  // namespace TessaryCDCon::RefIntegrityLayout
