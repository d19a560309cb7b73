/*
 * Checks the helpers shared by the query controls without a database: column sizing and hit
 * testing on a grid, the connection setting combos, and the writing of export files. The grid
 * tests first measure one character in twips and then express the expected widths as multiples of
 * it, so they don't depend on the installed font. Most expectations sit in tables of cases that
 * run in order on one shared grid or set of combos. The file tests go through openFile and
 * finishFile in a temporary folder, with a scripted prompt recording the messages.
 */
#include "controls/query/sqldialog/common.h"

#include "platform/flexgrid/flexgrid.h"
#include "util/prompt.h"

#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QFileDevice>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace TessaryQCon::Common;
using PlatformFlexGrid::FlexGrid;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// A wide, shown grid of 30 rows and 3 columns.
struct WideGrid {
    FlexGrid grid;

    WideGrid()
    {
        // Wide enough that the limit for texts wider than the grid stays out of the way; the tests
        // that want that limit make the grid narrower.
        grid.resize(1800, 600);
        grid.setCols(3);
        grid.setRows(30);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Twips of one measured character: a 3-character text measures 3 + 5.
    int characterWidth()
    {
        // Column 2 serves as scratch space and is emptied again, though it keeps the measured
        // width. With a result of 960 twips, one character would be 960 / 8 = 120.
        grid.setTextMatrix(0, 2, QStringLiteral("abc"));
        int first = 0;
        bestOneColumnWidth(grid, first, 0, 2, 100);
        grid.setTextMatrix(0, 2, QString());
        return grid.ColWidth(2) / 8;
    }
};

TEST(CommonGrid, BestWidthSamplesRowsAndCountsBetweenThreeAndTheLimit)
{
    struct Case {
        const char* name;
        std::map<int, int> lengths;  // row -> length of its text
        int firstRow;
        int lastRow;
        int characters;  // the width in characters plus the margin; 0: 10 twips
        // The first row is passed by reference and may come back corrected, as -5 does, which
        // returns as 0.
        int firstRowAfter;
    };
    // In the third case rows 27, 11 and 2 hold longer texts but are not sampled, so the 40
    // characters of row 28 win and the width is 40 + 5 = 45 characters.
    const Case cases[] = {
        {"0 to 3 characters count 3", {{0, 0}, {1, 2}}, 0, 1, 3 + 5, 0},
        {"500 characters count 100", {{1, 500}}, 0, 1, 100 + 5, 0},
        {"only rows 0, 1, 10, 19, 28 decide", {{27, 90}, {28, 40}, {11, 80}, {2, 70}}, 0, 29, 40 + 5, 0},
        {"rows 2 to 9 measure nothing", {{2, 50}, {9, 50}}, 2, 9, 0, 2},
        {"a first row after the last measures nothing", {{5, 50}}, 5, 3, 0, 5},
        {"a one-row range is measured", {{5, 20}}, 5, 5, 20 + 5, 5},
        {"a first row of -5 starts at row 0", {{0, 30}}, -5, 1, 30 + 5, 0},
    };
    WideGrid wide;
    const int characterWidth = wide.characterWidth();
    ASSERT_GT(characterWidth, 0);
    for (const Case& c : cases) {
        // Writes all 30 rows, so no text of the case before survives. Rows missing from the map
        // get one "x", which counts as 3 characters and can't decide a case.
        for (int row = 0; row < 30; ++row)
            wide.grid.setTextMatrix(row, 1, QString(c.lengths.count(row) ? c.lengths.at(row) : 1, u'x'));
        int firstRow = c.firstRow;
        bestOneColumnWidth(wide.grid, firstRow, c.lastRow, 1, 100);
        EXPECT_EQ(wide.grid.ColWidth(1), c.characters ? characterWidth * c.characters : 10) << c.name;
        EXPECT_EQ(firstRow, c.firstRowAfter) << c.name;
    }
}

TEST(CommonGrid, AHeaderShowsWholeAtALargerFontUpToTheLimit)
{
    WideGrid wide;
    QFont font = wide.grid.cellFont();
    font.setPointSizeF(20);
    font.setBold(true);
    wide.grid.setCellFont(font);
    // Measured after the font change, so that the limit below is in the same unit as the widths
    // under test.
    const int characterWidth = wide.characterWidth();
    const struct {
        const char* header;
        int limit;
        int gridPixels;  // a grid not yet laid out is narrow
    } cases[] = {
        {"parametername", 100, 1800},
        {"IN/OUT-TYPE", 100, 1800},
        {"O\"X'Rating", 100, 1800},
        {"WWWWWWWWWWWW", 100, 1800},
        {"WWWWWWWWWWWWWWWWWWWW", 10, 1800},
        {"parametername", 100, 100},
    };
    for (const auto& c : cases) {
        wide.grid.resize(c.gridPixels, 600);
        wide.grid.setTextMatrix(0, 1, QString::fromUtf8(c.header));
        wide.grid.setTextMatrix(1, 1, QStringLiteral("x"));
        int firstRow = 0;
        bestOneColumnWidth(wide.grid, firstRow, 1, 1, c.limit);
        // A limit of 10 allows 15 characters, so the header of 20 W may be cut there; shorter
        // headers have to fit whole.
        const int limitWidth = characterWidth * (c.limit + 5);
        EXPECT_GE(wide.grid.ColWidth(1), qMin(wide.grid.CellContentWidth(0, 1), limitWidth)) << c.header;
        EXPECT_LE(wide.grid.ColWidth(1), limitWidth) << c.header;
    }
}

TEST(CommonGrid, AHiddenColumnStaysHiddenAndAWideTextKeepsItsOwnWidth)
{
    WideGrid wide;
    const int characterWidth = wide.characterWidth();
    wide.grid.setColWidth(2, 0);
    wide.grid.setTextMatrix(1, 2, QStringLiteral("long enough"));
    // An unusual height shows that sizing the columns leaves the row heights alone.
    wide.grid.setRowHeight(1, 900);
    int firstRow = 0;
    bestColumnWidth(wide.grid, firstRow, 2, 2);
    EXPECT_EQ(wide.grid.ColWidth(2), 0);
    EXPECT_EQ(wide.grid.RowHeight(1), 900);

    // Wider than the grid: two thirds of it, but never less than the text.
    wide.grid.resize(200, 600);
    wide.grid.setTextMatrix(1, 1, QString(60, u'x'));
    bestOneColumnWidth(wide.grid, firstRow, 1, 1, 100);
    // The usual width would be 60 + 5 characters. Here the margin is dropped, and the text's own
    // 60 characters are the lower bound.
    EXPECT_EQ(wide.grid.ColWidth(1), characterWidth * 60);
}

TEST(CommonGrid, HitTestFindsTheCellAndTheLastOneBeyondTheGrid)
{
    WideGrid wide;
    FlexGrid& grid = wide.grid;
    grid.setRows(5);
    // The column edges lie at 300, 1800 and 3300 twips, so x = 400 falls in column 1 and x = 2000
    // in column 2.
    grid.setColWidth(0, 300);
    grid.setColWidth(1, 1500);
    grid.setColWidth(2, 1500);
    const int rowHeight = grid.RowHeight(1);
    const struct {
        float x;
        float y;
        int column;
        int row;
    } cases[] = {
        {10, 10, 0, 0},
        {400, float(rowHeight) + 10, 1, 1},
        {2000, float(3 * rowHeight) + 10, 2, 3},
        {20000, 20000, 2, 4},
    };
    for (const auto& c : cases) {
        // No cell has index -1, so a result that was not written fails the check.
        int column = -1;
        int row = -1;
        spreadHitTest(column, row, grid, c.x, c.y);
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, c.row) << c.y;
    }
}

TEST(CommonCombos, EntriesSelectionAndValuesFollowTheConnectionTexts)
{
    QComboBox autoCommit;
    QComboBox sqlMode;
    QComboBox isoLevel;
    initAutoCommitListBox(autoCommit);
    initSQLModeListBox(sqlMode);
    initIsoLevelListBox(isoLevel);
    EXPECT_EQ(sqlMode.itemText(1), QStringLiteral("Oracle"));
    EXPECT_EQ(isoLevel.count(), 4);

    struct Case {
        QComboBox& combo;
        void (*select)(QComboBox&, const QString&);
        std::int32_t (*value)(const QComboBox&);
        const char* text;
        const char* shown;
        std::int32_t read;
    };
    // The rows share three combos, so a row starts from the selection the row before it left. The
    // last one shows that an empty text moves the selection from On back to Off.
    const Case cases[] = {
        {sqlMode, listIndexSQLModeListBox, getSQLModeFromListBox, "Oracle", "Oracle", 4},
        {sqlMode, listIndexSQLModeListBox, getSQLModeFromListBox, "Tarnis Quadra", "Oracle", 4},
        {sqlMode, listIndexSQLModeListBox, getSQLModeFromListBox, "Ansi", "Ansi", 3},
        {isoLevel, listIndexIsoLevelListBox, getIsoLevelFromListBox, "Serializable", "Serializable", 8},
        {isoLevel, listIndexIsoLevelListBox, getIsoLevelFromListBox, "Versioning", "Serializable", 8},
        {isoLevel, listIndexIsoLevelListBox, getIsoLevelFromListBox, "committed", "Serializable", 8},
        {autoCommit, listIndexAutoCommitListBox, getAutoCommitListBox, "Auto Commit: On", "Auto Commit: On", 1},
        {autoCommit, listIndexAutoCommitListBox, getAutoCommitListBox, "", "Auto Commit: Off", 0},
    };
    for (const Case& c : cases) {
        c.select(c.combo, QString::fromUtf8(c.text));
        EXPECT_EQ(c.combo.currentText(), QString::fromUtf8(c.shown)) << c.text;
        EXPECT_EQ(c.value(c.combo), c.read) << c.text;
    }
    QComboBox editable;
    editable.setEditable(true);
    // The trailing blank is enough to miss the mode: the value read is 0 and not the 4 of Oracle.
    editable.setEditText(QStringLiteral("Oracle "));
    EXPECT_EQ(getSQLModeFromListBox(editable), 0);
}

class ExportFile : public ::testing::Test {
protected:
    // Returns an empty string on success; otherwise the text tells whether openFile gave no file
    // or finishFile failed.
    QString write(bool append, const QByteArray& bytes)
    {
        std::unique_ptr<QFileDevice> file = openFile(path, append);
        if (!file)
            return QStringLiteral("refused");
        file->write(bytes);
        return finishFile(*file) ? QString() : QStringLiteral("not finished");
    }
    QByteArray content() const
    {
        QFile file(path);
        // The marker tells a file that can't be opened from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    // Must stay above path, whose initializer asks dir for its value.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("export.txt"));
    ScopedScriptedPrompt prompt;
};

TEST_F(ExportFile, ReplaceKeepsTheOldFileUntilTheNewOneIsWholeAndAppendAddsAtTheEnd)
{
    ASSERT_EQ(write(false, "old\r\n"), QString());
    // Done by hand instead of through write(), to look at the path between writing and finishing:
    // the old bytes must still be there.
    std::unique_ptr<QFileDevice> file = openFile(path, false);
    ASSERT_TRUE(file);
    file->write("new\r\n");
    EXPECT_EQ(content(), "old\r\n");
    ASSERT_TRUE(finishFile(*file));
    EXPECT_EQ(content(), "new\r\n");
    ASSERT_EQ(write(true, "more\r\n"), QString());
    EXPECT_EQ(content(), "new\r\nmore\r\n");
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(ExportFile, ASymbolicLinkIsRefusedAndItsTargetKept)
{
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    QFile targetFile(target);
    ASSERT_TRUE(targetFile.open(QIODevice::WriteOnly));
    targetFile.write("precious");
    targetFile.close();
    ASSERT_TRUE(QFile::link(target, path));
    for (bool append : {false, true}) {
        // Without this the second round would count the message of the first one as well.
        prompt.clear();
        EXPECT_EQ(write(append, "x"), QStringLiteral("refused"));
        ASSERT_EQ(prompt.records().size(), 1);
        EXPECT_TRUE(prompt.records()[0].text.contains(QStringLiteral("openFile")));
        EXPECT_TRUE(prompt.records()[0].text.contains(QStringLiteral("symbolic link")));
    }
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "precious");
    // Replacing the link by a regular file would also have kept the target, so the link itself is
    // checked too.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

TEST_F(ExportFile, AFolderThatCannotBeWrittenRefusesTheFile)
{
    // The parent folder does not exist, and the refusal comes from openFile, before a byte is
    // written.
    path = dir.filePath(QStringLiteral("missing/export.txt"));
    EXPECT_EQ(write(false, "x"), QStringLiteral("refused"));
    EXPECT_EQ(prompt.records().size(), 1);
}

}  // namespace
