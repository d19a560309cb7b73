/*
 * Works out positions and sizes, in twips, for the rows, their cells, the picture box and the
 * pop-ups from plain numbers, without touching a widget. It keeps no state of its own: rowTop is
 * the base on which rowsHeight and popupTop build, and columnsFor carries earlier widths over
 * through its argument.
 */
#include "controls/design/table/refintegritylayout.h"

#include <algorithm>
#include <cmath>

namespace TessaryCDCon::RefIntegrityLayout {

int rowTop(int row)
{
    return rowGap + row * rowPitch;
}

// Three rows need rowTop(2) = 150 + 2 * 480 = 1110, plus 330 and 150, so 1590; no rows still give
// 150.
int rowsHeight(int rowCount)
{
    return rowTop(rowCount - 1) + boxHeight + rowGap;
}

Columns columnsFor(double pictureWidth, const Columns& previous)
{
    static constexpr std::array<double, cellCount> shares = {0, 0.2, 0.2, 0.2, 0.12, 0};
    const double margin = std::nearbyint(pictureWidth * 0.01);
    Columns next = previous;
    next.left[Mark] = margin;
    // Each left edge builds on the cell before it, so the cells must be worked out in ascending
    // order.
    for (int cell = Name; cell < cellCount; ++cell) {
        next.left[cell] = next.left[cell - 1] + next.width[cell - 1] + margin;
        if (cell != Comment)
            next.width[cell] = pictureWidth * shares[cell];
    }
    const double rest = pictureWidth - next.left[Comment] - 1.5 * margin;
    if (rest > 0)
        next.width[Comment] = rest;
    return next;
}

int pictureHeight(double controlHeight)
{
    const double height = controlHeight - barHeight - 570;
    return height > 0 ? int(std::nearbyint(height)) : 100;
}

int popupTop(int row, int scroll, int pictureHeight, int popupHeight, int controlHeight)
{
    const int shownTop = pictureTop - scroll + rowTop(row);
    const int above = shownTop - popupMargin;
    const int below = above + boxHeight + 2 * popupMargin;
    if (above + popupHeight < pictureTop + pictureHeight)
        return above;
    if (below - popupHeight > pictureTop)
        return below - popupHeight;
    return std::max(0, std::min((above + below) / 2 - popupHeight / 2, controlHeight - popupHeight));
}

}  // namespace TessaryCDCon::RefIntegrityLayout
