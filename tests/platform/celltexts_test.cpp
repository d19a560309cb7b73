/*
 * Checks CellTexts, a store of cell texts, by running scripted steps on it and on a plain vector
 * of strings side by side. Mirrored passes each change to both, a Case names a sequence of such
 * changes, and the test runs every case on a fresh Mirrored. Shape and texts are compared once,
 * after the last step. Steps must give the table its rows and columns before they write a cell,
 * because the vector side is indexed without a bounds check.
 */
#include "platform/flexgrid/celltexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using PlatformFlexGrid::CellTexts;

namespace {

// The store next to a plain table of strings that takes the same steps.
struct Mirrored {
    CellTexts store;
    std::vector<std::vector<QString>> expected;
    // The width is kept apart from the rows because a table without rows still has one: setCols(3)
    // before setRows(150) must give 150 rows of three cells.
    int cols = 0;

    // Rows below the new count keep their texts; rows added at the end start with empty cells,
    // even where a removed row once held text.
    void setRows(int rows)
    {
        store.setRows(rows);
        expected.resize(size_t(rows), std::vector<QString>(size_t(cols)));
    }
    void setCols(int count)
    {
        store.setCols(count);
        cols = count;
        for (auto& row : expected)
            row.resize(size_t(count));
    }
    // `row` runs from 0 to the current row count, and the count itself appends. The rows from
    // `row` on move down by one.
    void insertRow(int row)
    {
        store.insertRow(row);
        expected.insert(expected.begin() + row, std::vector<QString>(size_t(cols)));
    }
    void setText(int row, int col, const QString& text)
    {
        store.setText(row, col, text);
        expected[size_t(row)][size_t(col)] = text;
    }
    void clear()
    {
        store.clear();
        for (auto& row : expected)
            for (auto& cell : row)
                cell.clear();
    }
    // Every cell "r,c" repeated `times` times.
    void fill(int times = 1)
    {
        // Each cell's text names its own place, so a text that lands in a wrong cell shows in the
        // comparison. With `times` 2, cell 3,1 holds "3,1;3,1;".
        for (int r = 0; r < int(expected.size()); ++r)
            for (int c = 0; c < cols; ++c)
                setText(r, c, QStringLiteral("%1,%2;").arg(r).arg(c).repeated(times));
    }
};

// 100,000 characters, more than the 65,535 that 16 bits can count.
const QString longText = QStringLiteral("0123456789").repeated(10000);

struct Case {
    const char* name;
    std::function<void(Mirrored&)> steps;
};

// Tables of 150 rows span three blocks, the last one partly filled.
const Case cases[] = {
    {"new cells are empty", [](Mirrored& m) { m.setCols(3); m.setRows(150); }},
    {"texts across blocks", [](Mirrored& m) { m.setCols(3); m.setRows(150); m.fill(); }},
    {"overwrites longer, shorter and empty",
     [](Mirrored& m) {
         // The rows written below lie in all three blocks: 0 and 10 in the first, 70 in the
         // second, 149 in the last.
         m.setCols(3); m.setRows(150); m.fill();
         m.setText(10, 1, QStringLiteral("a much longer text than before"));
         m.setText(70, 0, QStringLiteral("x"));
         m.setText(70, 2, QString());
         m.setText(149, 2, QStringLiteral("last"));
         m.setText(0, 0, QStringLiteral("first"));
     }},
    {"text outside the BMP and embedded separators",
     [](Mirrored& m) {
         // The emoji takes two QChars, and a NUL is an ordinary character in a QString, so the
         // text after it must come back too.
         m.setCols(2); m.setRows(2);
         m.setText(0, 0, QStringLiteral("\U0001F600 a\tb\r\nc"));
         m.setText(1, 1, QString(QChar(0)) + QStringLiteral("after nul"));
     }},
    {"a very long cell in a middle block and back",
     [](Mirrored& m) {
         m.setCols(3); m.setRows(150); m.fill();
         // Row 80 lies in the second block, rows 64 to 127. Its neighbour is written while the
         // cell is long, and both must survive the shortening.
         m.setText(80, 1, longText);
         m.setText(81, 0, QStringLiteral("next to it"));
         m.setText(80, 1, QStringLiteral("short again"));
     }},
    {"very long cells in every row of the last block",
     [](Mirrored& m) {
         m.setCols(2); m.setRows(130);
         for (int r = 128; r < 130; ++r)
             m.setText(r, 1, longText);
         m.setRows(140);
         m.setText(139, 0, QStringLiteral("after the long ones"));
     }},
    {"rows inserted at the top, in the middle, at a block edge and at the end",
     [](Mirrored& m) {
         m.setCols(3); m.setRows(150); m.fill();
         // The count grows from 150 to 153 with the first three inserts, so the insert at 153
         // appends the last row.
         m.insertRow(0);
         m.insertRow(75);
         m.insertRow(64);
         m.insertRow(153);
         m.setText(0, 2, QStringLiteral("new top"));
         m.setText(64, 0, QStringLiteral("new edge"));
     }},
    {"inserting into full blocks opens a new one",
     [](Mirrored& m) {
         // 128 rows fill two blocks of 64. The insert pushes the old row 127 to row 128, whose
         // second cell is then overwritten while its first keeps the moved text.
         m.setCols(2); m.setRows(128); m.fill(2);
         m.insertRow(3);
         m.setText(128, 1, QStringLiteral("moved into the new block"));
     }},
    {"a long row moving on keeps its wide ends",
     [](Mirrored& m) {
         m.setCols(2); m.setRows(128); m.fill();
         // Row 63 is the last of the first block; the insert at the top moves it to row 64, the
         // first of the second block.
         m.setText(63, 0, longText);
         m.insertRow(0);
     }},
    {"rows removed and grown back are empty",
     [](Mirrored& m) {
         m.setCols(3); m.setRows(150); m.fill();
         m.setRows(70);
         m.setRows(130);
         m.setText(129, 2, QStringLiteral("end"));
         m.setRows(64);
         m.setRows(65);
         m.setRows(0);
         m.setRows(3);
     }},
    {"columns added and removed keep the texts",
     [](Mirrored& m) {
         m.setCols(3); m.setRows(150); m.fill();
         m.setCols(5);
         m.setText(149, 4, QStringLiteral("new column"));
         m.setCols(2);
         // Going through zero columns drops every text, so the one column added afterwards must be
         // empty.
         m.setCols(0);
         m.setCols(1);
     }},
    {"rows without columns",
     [](Mirrored& m) {
         m.setRows(100); m.insertRow(5); m.setCols(2);
         m.setText(100, 1, QStringLiteral("late"));
     }},
    {"a text beyond Latin-1 widens its block only",
     [](Mirrored& m) {
         m.setCols(3); m.setRows(150); m.fill();
         m.setText(10, 1, QStringLiteral("Grüße, 東京, 😀"));
         // These letters all lie within Latin-1, whose last character is ÿ, unlike the text in row
         // 10 of the first block.
         m.setText(70, 2, QStringLiteral("café ÿ"));
         m.setText(10, 2, QStringLiteral("after the widening"));
         m.setText(149, 0, QStringLiteral("ÄÖÜ"));
     }},
    {"rows move between Latin-1 and wide blocks",
     [](Mirrored& m) {
         m.setCols(2); m.setRows(130); m.fill();
         m.setText(63, 1, QStringLiteral("Ελληνικά at a block's end"));
         m.setText(64, 0, QStringLiteral("naïve"));
         // The Greek text moves from row 63 to row 64, across the block edge, and the row of
         // "naïve" from 64 to 65. The next insert, at 65, goes between the two.
         m.insertRow(0);
         m.insertRow(65);
         m.setText(0, 0, QStringLiteral("𝄞 first"));
         m.insertRow(1);
         m.setCols(3);
         m.setText(129, 2, QStringLiteral("plain"));
         m.setRows(60);
         m.setRows(70);
     }},
    {"clear empties every cell and keeps the shape",
     [](Mirrored& m) {
         m.setCols(3); m.setRows(150); m.fill();
         m.setText(20, 1, longText);
         m.clear();
         m.setText(20, 1, QStringLiteral("again"));
         m.setText(140, 0, QStringLiteral("and here"));
     }},
};

TEST(CellTexts, KeepsEveryTextThroughEachChangeOfTheTable)
{
    for (const Case& c : cases) {
        Mirrored m;
        c.steps(m);
        // The shape is asserted first because the loops below index the vector by the store's row
        // count.
        ASSERT_EQ(m.store.rows(), int(m.expected.size())) << c.name;
        ASSERT_EQ(m.store.cols(), m.cols) << c.name;
        for (int r = 0; r < m.store.rows(); ++r)
            for (int col = 0; col < m.cols; ++col)
                ASSERT_EQ(m.store.text(r, col), m.expected[size_t(r)][size_t(col)])
                    << c.name << " at " << r << "," << col;
        // Outside the table every cell reads empty.
        EXPECT_TRUE(m.store.text(-1, 0).isEmpty()) << c.name;
        EXPECT_TRUE(m.store.text(m.store.rows(), 0).isEmpty()) << c.name;
        EXPECT_TRUE(m.store.text(0, m.cols).isEmpty()) << c.name;
    }
}

}  // namespace
