#pragma once

#include <cstdint>
#include <limits>

namespace PlatformFlexGrid {
class FlexGrid;
}
namespace TessaryDBL {
class Result;
}

namespace TessaryQCon {

// The rows the Form Dialog holds: consecutive rows of its result in the
// hidden grid, below the column names in grid row 0. A row keeps its number
// in the result (from 1) whichever part of the result the grid holds.
//
// Over a scrollable cursor the window is bounded: rows that leave it can be
// read again, so a walk through the table or a jump to its end holds no more
// than `capacity` rows. Over a forward-only cursor nothing can be read again
// and the window keeps every row from the first.
class QBERowWindow {
public:
    static constexpr int unbounded = std::numeric_limits<int>::max();

    explicit QBERowWindow(PlatformFlexGrid::FlexGrid& grid) : grid_(grid) {}

    // The number of the first row held, and of the last (first() - 1 while
    // none is held).
    std::int32_t first() const { return first_; }
    std::int32_t last() const;
    bool holds(std::int32_t row) const { return row >= first_ && row <= last(); }
    // The grid row of result row `row`, and the result row of a grid row.
    int gridRow(std::int32_t row) const { return int(row - first_ + 1); }
    std::int32_t rowAt(int gridRow) const { return first_ + gridRow - 1; }

    int capacity() const { return capacity_; }
    void setCapacity(int rows) { capacity_ = rows; }
    // Drops every row held; the next row drawn below is row `first`.
    void restart(std::int32_t first);
    // Draws the result's current row below the last row held, or above the
    // first (whose number must be above 1).
    void drawBelow(TessaryDBL::Result& result, bool replaceNonChars);
    void drawAbove(TessaryDBL::Result& result, bool replaceNonChars);
    // Drops rows at the top, or at the bottom, until at most `capacity` are
    // held. The grid keeps its current and top row on the same result rows.
    void trimAbove();
    void trimBelow();

private:
    int held() const;

    PlatformFlexGrid::FlexGrid& grid_;
    std::int32_t first_ = 1;
    int capacity_ = unbounded;
};

}  // namespace TessaryQCon
