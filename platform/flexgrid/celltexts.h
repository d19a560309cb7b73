#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace PlatformFlexGrid {

// The texts of a table of cells, kept compactly for grids of millions of
// rows: the rows go in blocks of a fixed number of rows, and each block keeps
// its texts back to back in one buffer with the end of every cell in it. A
// row costs a byte a character of its texts (two in a block holding any
// character beyond Latin-1) plus two bytes a cell (four in a block whose
// texts pass 65,535 characters).
//
// Every cell starts empty; an empty text and a null one are the same.
class CellTexts {
public:
    CellTexts();
    ~CellTexts();

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    // New rows and columns are empty; dropped ones lose their texts.
    void setRows(int rows);
    void setCols(int cols);
    // A new empty row at `row` (0 to rows()); the rows from there on move
    // down one.
    void insertRow(int row);

    // Empty outside the table.
    QString text(int row, int col) const;
    // `row` and `col` must lie inside the table.
    void setText(int row, int col, QStringView text);
    // Empties every cell; rows and columns stay.
    void clear();

private:
    class Block;

    // Trims the spare room of a block other than the last, which alone grows
    // row by row.
    void settle(size_t block);

    static constexpr int blockRows = 64;
    std::vector<Block> blocks_;
    int rows_ = 0;
    int cols_ = 0;
};

}  // namespace PlatformFlexGrid
