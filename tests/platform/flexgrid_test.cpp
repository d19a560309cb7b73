/*
 * Drives a FlexGrid widget through its public calls, its signals and the Qt view and model behind
 * it. A test starts from a shown grid with known cell texts or a bare one, changes it by setters
 * or by synthetic key, mouse and drop events, then compares getters, recorded signals and model
 * data. Positions and sizes are in twips, 15 to a pixel, while the view works in pixels, so tests
 * convert between the two. Setters act on the current cell chosen by setRow and setCol, so the
 * order of calls decides which cell a setting reaches.
 */
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using PlatformFlexGrid::FlexGrid;

namespace {

// A shown grid of `rows` rows (one fixed) and 3 columns, each cell "r,c".
struct ShownGrid {
    // Tests hold a reference to this member, so the ShownGrid must stay in scope as long as the
    // reference is used.
    FlexGrid grid;

    explicit ShownGrid(int rows)
    {
        // The size is fixed in pixels before showing, so that 100 rows cannot fit and the paging
        // tests have something to scroll.
        grid.resize(300, 200);
        grid.setCols(3);
        grid.setRows(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < 3; ++c)
                grid.setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
        grid.show();
        // An EXPECT is used since gtest's ASSERT macros return from the function, which a
        // constructor does not allow. The wait matters because the viewport has its final height
        // only once the window is laid out and shown.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    // Rows that fit below the fixed row of the shown grid.
    int fittingRows() const
    {
        const int viewport = grid.view()->viewport()->height();
        // RowHeight is in twips, hence the division by 15. The outer integer division drops a
        // partly visible row: at 300 twips a row is 20 pixels, so a viewport of 170 pixels holds
        // 8. Row 1 is read, so the grid needs at least two rows.
        return viewport / (grid.RowHeight(1) / 15);
    }
};

TEST(FlexGrid, TopRowClampsToTheLastFullPageAndNeverAboveTheFixedRows)
{
    ShownGrid shown(100);
    FlexGrid& grid = shown.grid;
    // With 8 fitting rows this is 92, and rows 92 to 99 then fill the page exactly.
    const int highest = 100 - shown.fittingRows();
    // Asking for row 0 gives 1, because row 0 is fixed and does not scroll. Row 99 gives the top
    // of the last full page, and values between the two limits are taken as they are.
    const struct {
        int asked;
        int shown;
    } cases[] = {{0, 1}, {1, 1}, {10, 10}, {highest, highest}, {99, highest}};
    for (const auto& c : cases) {
        grid.setTopRow(c.asked);
        EXPECT_EQ(grid.TopRow(), c.shown) << c.asked;
    }
    // The fixed row stays in view while the rows below it scroll.
    grid.setTopRow(50);
    // The top row starts directly under the fixed row, so its position equals the fixed row's
    // height.
    EXPECT_EQ(grid.RowPos(50), grid.RowHeight(0));
    EXPECT_TRUE(grid.RowIsVisible(0));
    EXPECT_FALSE(grid.RowIsVisible(10));
    // Written as an equivalence: the last row shows exactly when the grid is scrolled to its end,
    // however many rows fit.
    EXPECT_TRUE(grid.RowIsVisible(99) == (grid.TopRow() == highest));
    // The current cell set by code stays where it is on the screen.
    grid.setTopRow(1);
    grid.setRow(99);
    EXPECT_EQ(grid.TopRow(), 1);
}

TEST(FlexGrid, ColumnWidthsInTwipsAndZeroHides)
{
    ShownGrid shown(5);
    FlexGrid& grid = shown.grid;
    // The widths are multiples of 15, so they are whole pixels (20 and 80) and read back without
    // rounding.
    grid.setColWidth(0, 300);
    grid.setColWidth(1, 0);
    grid.setColWidth(2, 1200);
    EXPECT_EQ(grid.ColWidth(1), 0);
    EXPECT_FALSE(grid.ColIsVisible(1));
    EXPECT_TRUE(grid.ColIsVisible(2));
    EXPECT_EQ(grid.ColPos(0), 0);
    // A hidden column takes no room: 300 for column 0 plus 0 for column 1.
    EXPECT_EQ(grid.ColPos(2), 300);
    // LeftCol passes over column 0 and the hidden column 1.
    EXPECT_EQ(grid.LeftCol(), 2);
    EXPECT_EQ(grid.RowHeight(1), grid.RowHeight(0));
    grid.setRowHeight(2, 600);
    EXPECT_EQ(grid.RowHeight(2), 600);
    // A height of -1 drops the row's own height, after which it measures like its neighbours
    // again.
    grid.setRowHeight(2, -1);
    EXPECT_EQ(grid.RowHeight(2), grid.RowHeight(1));
    // Clear empties the cells and keeps the layout.
    grid.Clear();
    EXPECT_EQ(grid.TextMatrix(1, 2), QString());
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.ColPos(2), 300);
    EXPECT_FALSE(grid.ColIsVisible(1));
}

TEST(FlexGrid, RedrawOffHoldsNewRowsBackFromTheViewsUntilSwitchedOn)
{
    ShownGrid shown(3);
    FlexGrid& grid = shown.grid;
    // With redraw off the grid's own data changes at once, while the view's model keeps its old
    // row count. Text and current cell must therefore come from the grid, not from the model.
    grid.setRedraw(false);
    grid.setRows(40);
    grid.setTextMatrix(39, 2, QStringLiteral("last"));
    grid.setRow(39);
    EXPECT_EQ(grid.view()->model()->rowCount(), 3);
    // The text went to column 2, but setRow changes only the row, so the current cell is still in
    // another column of the new, empty row.
    EXPECT_EQ(grid.Text(), QString());
    grid.setCol(2);
    EXPECT_EQ(grid.Text(), QStringLiteral("last"));
    // Switching redraw on hands over both the new rows and the current cell, so the view ends on
    // row 39 too.
    grid.setRedraw(true);
    EXPECT_EQ(grid.view()->model()->rowCount(), 40);
    EXPECT_EQ(grid.view()->currentIndex().row(), 39);
}

TEST(FlexGrid, SelectionClipAndCellFont)
{
    ShownGrid shown(4);
    FlexGrid& grid = shown.grid;
    // setRow and setCol place the anchor and setRowSel and setColSel the opposite corner. The
    // anchor has to come first, since setting it collapses the range.
    grid.setRow(1);
    grid.setCol(1);
    grid.setRowSel(2);
    grid.setColSel(2);
    // Clip joins columns with a tab and rows with a carriage return, with none after the last row.
    EXPECT_EQ(grid.Clip(), QStringLiteral("1,1\t1,2\r2,1\t2,2"));
    // Moving the row pulls both selection ends to the current cell, leaving the one cell in row 3,
    // column 1.
    grid.setRow(3);
    EXPECT_EQ(grid.RowSel(), 3);
    EXPECT_EQ(grid.Clip(), QStringLiteral("3,1"));
    grid.setCellFontSize(20);
    grid.setCellFontBold(true);
    EXPECT_TRUE(grid.CellFontBold());
    EXPECT_EQ(grid.CellFontSize(), 20);
    // Row 1 grows although the current cell is in row 3, so the font size counts for the whole
    // grid. A point is 20 twips, so 20 points alone take 400.
    EXPECT_GT(grid.RowHeight(1), 400);
    // Indexes count from 0: four rows end at 3 and three columns at 2.
    EXPECT_THROW(grid.setRow(4), std::out_of_range);
    EXPECT_THROW(grid.TextMatrix(0, 3), std::out_of_range);
}

TEST(FlexGrid, KeysArriveWithClassicCodesAndCanBeConsumed)
{
    ShownGrid shown(4);
    FlexGrid& grid = shown.grid;
    QList<std::pair<int, int>> seen;
    // Both arguments arrive by reference, so a handler can change them; writing 0 to keyCode
    // consumes the key. The pair is recorded before that, which is why F5 still appears as 116 in
    // the list.
    QObject::connect(&grid, &FlexGrid::KeyDown, [&](int& keyCode, int& shift) {
        seen.append({keyCode, shift});
        if (keyCode == 116)
            keyCode = 0;
    });
    grid.view()->setFocus();
    // QTest presses the modifier key before the key itself, so this click gives two KeyDown
    // signals: {17, 2} for Control and {67, 2} for C. The shift value already holds the modifier's
    // bit on its own press.
    QTest::keyClick(grid.view(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(grid.view(), Qt::Key_F5, Qt::ShiftModifier);
    QTest::keyClick(grid.view(), Qt::Key_PageDown);
    // The modifier keys are keys of their own, as in the classic grid.
    const QList<std::pair<int, int>> expected = {{17, 2}, {67, 2}, {16, 1}, {116, 1}, {34, 0}};
    EXPECT_EQ(seen, expected);
}

TEST(FlexGrid, TheUserMovingTheCellLeavesItAndMouseEventsComeInTwips)
{
    ShownGrid shown(10);
    FlexGrid& grid = shown.grid;
    grid.setRow(1);
    grid.setCol(1);
    int leaves = 0;
    QObject::connect(&grid, &FlexGrid::LeaveCell, [&] { ++leaves; });
    // A move by code emits no LeaveCell; the key press below does, and takes the cell from row 2
    // to row 3.
    grid.setRow(2);
    EXPECT_EQ(leaves, 0);
    grid.view()->setFocus();
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(grid.Row(), 3);

    QList<std::tuple<int, int, double, double>> downs;
    QObject::connect(&grid, &FlexGrid::MouseDown,
                     [&](int button, int shift, double x, double y) { downs.append({button, shift, x, y}); });
    QWidget* viewport = grid.view()->viewport();
    QTest::mousePress(viewport, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
    // An ASSERT, because the element is read below and must exist.
    ASSERT_EQ(downs.size(), 1);
    // The signal counts from the grid's corner, not the viewport's. Were the viewport one pixel
    // in, (10, 20) would be (11, 21), reported as 165 and 315 twips.
    const QPoint at = viewport->mapTo(&grid, QPoint(10, 20));
    EXPECT_EQ(downs[0], std::make_tuple(int(PlatformKeys::vbRightButton), int(PlatformKeys::vbShiftMask),
                                        at.x() * 15.0, at.y() * 15.0));
}

// A move key that finds no cell beyond the current one says so (the owner
// may read further rows); a key that moves the cell does not.
TEST(FlexGrid, AMoveKeyAtTheGridsEdgeIsReported)
{
    ShownGrid shown(6);
    FlexGrid& grid = shown.grid;
    std::vector<int> edges;
    QObject::connect(&grid, &FlexGrid::KeyAtEdge, [&](int keyCode) { edges.push_back(keyCode); });
    grid.view()->setFocus();
    // Of the six rows, row 0 is fixed, so the cell moves within rows 1 to 5. That makes Up from
    // row 1 an edge just as Down from row 5 is, while Down from row 4 still finds a cell.
    const struct {
        int row;
        int col;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int edge;  // 0: the cell moves
    } cases[] = {{5, 1, Qt::Key_Down, Qt::NoModifier, PlatformKeys::vbKeyDown},
                 {5, 1, Qt::Key_PageDown, Qt::NoModifier, PlatformKeys::vbKeyPageDown},
                 {1, 1, Qt::Key_Home, Qt::ControlModifier, PlatformKeys::vbKeyHome},
                 {1, 1, Qt::Key_Up, Qt::NoModifier, PlatformKeys::vbKeyUp},
                 {5, 2, Qt::Key_End, Qt::ControlModifier, PlatformKeys::vbKeyEnd},
                 {4, 1, Qt::Key_Down, Qt::NoModifier, 0},
                 {3, 2, Qt::Key_Home, Qt::ControlModifier, 0}};
    for (const auto& c : cases) {
        grid.setRow(c.row);
        grid.setCol(c.col);
        edges.clear();
        QTest::keyClick(grid.view(), c.key, c.modifiers);
        // An edge of 0 turns into an empty list. The whole list is compared, so a second report,
        // for instance for the Control key of Ctrl+Home, would fail too.
        EXPECT_EQ(edges, c.edge ? std::vector<int>{c.edge} : std::vector<int>()) << c.row << " " << c.key;
    }
}

// The classic grid keeps its current cell at the anchor of a range the user
// drags; the selection end follows the mouse.
TEST(FlexGrid, TheUserStretchesTheSelectionFromTheCurrentCell)
{
    ShownGrid shown(10);
    FlexGrid& grid = shown.grid;
    QTableView& view = *grid.view();
    // Gives the middle of a cell in viewport pixels, the coordinates the synthetic mouse events
    // take.
    auto centre = [&](int row, int col) { return view.visualRect(view.model()->index(row, col)).center(); };
    int leaves = 0;
    QObject::connect(&grid, &FlexGrid::LeaveCell, [&] { ++leaves; });

    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, centre(2, 1));
    QTest::mouseMove(view.viewport(), centre(5, 2));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, centre(5, 2));
    EXPECT_EQ(std::make_tuple(grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel()), std::make_tuple(2, 1, 5, 2));
    // The press leaves the old cell once; dragging on moves only the selection end and leaves
    // nothing.
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(grid.Clip(), QStringLiteral("2,1\t2,2\r3,1\t3,2\r4,1\t4,2\r5,1\t5,2"));

    // A plain click collapses the range: the current cell and both selection ends meet at (6, 2).
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre(6, 2));
    EXPECT_EQ(std::make_tuple(grid.Row(), grid.Col(), grid.RowSel(), grid.ColSel()), std::make_tuple(6, 2, 6, 2));
    EXPECT_EQ(leaves, 2);
}

TEST(FlexGrid, AddItemInsertsARowAndItsCellsMoveDownWithTheirColours)
{
    ShownGrid shown(4);
    FlexGrid& grid = shown.grid;
    grid.setRow(2);
    grid.setCol(1);
    grid.setCellBackColor(Qt::yellow);
    // Runs once with the views following and once with redraw off, as both ways must give the same
    // rows. The yellow cell goes from row 2 to 3 and then to 4.
    for (bool redraw : {true, false}) {
        grid.setRedraw(redraw);
        // The item is split at tabs, and the fourth field is dropped because the grid has three
        // columns.
        grid.AddItem(QStringLiteral("a\tb\tc\textra"), 1);
        grid.setRedraw(true);
    }
    EXPECT_EQ(grid.Rows(), 6);
    EXPECT_EQ(grid.view()->model()->rowCount(), 6);
    EXPECT_EQ(grid.TextMatrix(1, 2), QStringLiteral("c"));
    EXPECT_EQ(grid.TextMatrix(2, 0), QStringLiteral("a"));
    EXPECT_EQ(grid.TextMatrix(4, 1), QStringLiteral("2,1"));
    grid.setRow(4);
    EXPECT_EQ(grid.CellBackColor(), QColor(Qt::yellow));
    // An index equal to the row count appends. That makes seven rows, so 7 would append again and
    // 8 is out of range.
    grid.AddItem(QString(), grid.Rows());
    EXPECT_EQ(grid.TextMatrix(6, 0), QString());
    EXPECT_THROW(grid.AddItem(QString(), 8), std::out_of_range);
}

// The owner of the grid asks which move keys are down while it leaves a cell.
TEST(FlexGrid, KeysPressedInTheGridAreHeldUntilReleased)
{
    ShownGrid shown(10);
    FlexGrid& grid = shown.grid;
    grid.view()->setFocus();
    QList<bool> heldWhileLeaving;
    QObject::connect(&grid, &FlexGrid::LeaveCell, [&] { heldWhileLeaving.append(grid.keyHeld(40)); });
    // Two presses without a release act like a key held down: each moves the cell, and both moves
    // find the key held.
    QTest::keyPress(grid.view(), Qt::Key_Down);
    QTest::keyPress(grid.view(), Qt::Key_Down);
    EXPECT_TRUE(grid.keyHeld(40));
    QTest::keyRelease(grid.view(), Qt::Key_Down);
    EXPECT_FALSE(grid.keyHeld(40));
    grid.setCol(1);
    // A move by mouse also leaves the cell, but Down was released before, which gives the final
    // false.
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {},
                      grid.view()->visualRect(grid.view()->model()->index(5, 2)).center());
    EXPECT_EQ(heldWhileLeaving, QList<bool>({true, true, false}));

    // An owner that moves the cell itself while it is left keeps its cell.
    QObject::connect(&grid, &FlexGrid::LeaveCell, [&] {
        // setRow emits no LeaveCell, so the handler does not call itself. Its move to row 8 wins
        // over the key's own move to row 6, in the grid as well as in the view.
        if (grid.Row() == 5)
            grid.setRow(8);
    });
    QTest::keyClick(grid.view(), Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 8);
    EXPECT_EQ(grid.view()->currentIndex().row(), 8);
}

}  // namespace

namespace {

TEST(FlexGrid, CellPlaceAndSizeOfTheCurrentCellInTwips)
{
    ShownGrid shown(4);
    FlexGrid& grid = shown.grid;
    grid.setColWidth(0, 600);
    grid.setColWidth(1, 1500);
    grid.setRowHeight(2, 450);
    grid.setRow(2);
    grid.setCol(1);
    EXPECT_EQ(grid.CellLeft(), 600);
    EXPECT_EQ(grid.CellTop(), grid.RowHeight(0) + grid.RowHeight(1));
    EXPECT_EQ(grid.CellWidth(), 1500);
    EXPECT_EQ(grid.CellHeight(), 450);
    grid.setCol(2);
    // The widths of the columns to the left add up: 600 + 1500.
    EXPECT_EQ(grid.CellLeft(), 2100);
    EXPECT_EQ(grid.CellLeft(), grid.ColPos(2));
}

TEST(FlexGrid, RemoveItemMovesTheRowsBelowUpWithTheirCellSettings)
{
    ShownGrid shown(5);
    FlexGrid& grid = shown.grid;
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    grid.setRow(3);
    grid.setCol(1);
    grid.setCellBackColor(Qt::yellow);
    grid.setCellFontBold(true);
    grid.setCellPicture(picture);
    // Each pass removes row 1, so the marked cell goes from row 3 to 2 and then to 1, once with
    // redraw on and once off.
    for (bool redraw : {true, false}) {
        grid.setRedraw(redraw);
        grid.RemoveItem(1);
        grid.setRedraw(true);
    }
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.view()->model()->rowCount(), 3);
    EXPECT_EQ(grid.TextMatrix(1, 0), QStringLiteral("3,0"));
    EXPECT_EQ(grid.TextMatrix(2, 2), QStringLiteral("4,2"));
    // The current cell was row 3, now beyond the last row.
    EXPECT_EQ(grid.Row(), 2);
    grid.setRow(1);
    EXPECT_EQ(grid.CellBackColor(), QColor(Qt::yellow));
    EXPECT_TRUE(grid.CellFontBold());
    // QPixmap has no comparison of its own, so the pictures are compared as images.
    EXPECT_EQ(grid.CellPicture().toImage(), picture.toImage());
    // The row that took the place of the old position must not inherit the settings.
    grid.setRow(2);
    EXPECT_FALSE(grid.CellFontBold());
    EXPECT_TRUE(grid.CellPicture().isNull());
    EXPECT_THROW(grid.RemoveItem(3), std::out_of_range);
}

TEST(FlexGrid, CellsAShrinkRemovedComeBackWithoutTheirSettings)
{
    ShownGrid shown(5);
    FlexGrid& grid = shown.grid;
    QPixmap picture(8, 8);
    picture.fill(Qt::red);
    for (bool redraw : {true, false}) {
        SCOPED_TRACE(redraw ? "redraw on" : "redraw off");
        grid.setRedraw(redraw);
        grid.setRows(5);
        grid.setCols(3);
        grid.setRow(3);
        grid.setCol(2);
        grid.setCellBackColor(Qt::yellow);
        grid.setCellFontBold(true);
        grid.setCellPicture(picture);
        grid.setCellAlignment(1);
        // Shrinking to the fixed row removes the marked cell; the column shrink below covers the
        // same cell's column. Growing again must give a blank cell, not the stored settings.
        grid.setRows(1);
        grid.setRows(5);
        grid.setCols(2);
        grid.setCols(3);
        grid.setRedraw(true);
        // The shrink may have moved the current cell, so it is set again before its settings are
        // read.
        grid.setRow(3);
        grid.setCol(2);
        EXPECT_FALSE(grid.CellBackColor().isValid());
        EXPECT_FALSE(grid.CellFontBold());
        EXPECT_TRUE(grid.CellPicture().isNull());
        EXPECT_NE(grid.CellAlignment(), 1);
    }
}

TEST(FlexGrid, BoldAndPictureBelongToTheCurrentCellTheFontToTheGrid)
{
    ShownGrid shown(3);
    FlexGrid& grid = shown.grid;
    QPixmap key(12, 12);
    key.fill(Qt::blue);
    grid.setRow(0);
    grid.setCol(2);
    grid.setCellFontBold(true);
    grid.setCellPicture(key);
    const QAbstractItemModel* model = grid.view()->model();
    EXPECT_TRUE(model->index(0, 2).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model->index(0, 2).data(Qt::DecorationRole).isNull());
    EXPECT_TRUE(model->index(1, 2).data(Qt::DecorationRole).isNull());
    grid.setCol(1);
    EXPECT_FALSE(grid.CellFontBold());
    EXPECT_TRUE(grid.CellPicture().isNull());

    // The font comes from cell (0, 1), which is not bold. Setting it makes cells elsewhere italic,
    // yet (0, 2) keeps its own bold.
    QFont italic = grid.cellFont();
    italic.setItalic(true);
    grid.setCellFont(italic);
    EXPECT_TRUE(model->index(2, 0).data(Qt::FontRole).value<QFont>().italic());
    EXPECT_TRUE(model->index(0, 2).data(Qt::FontRole).value<QFont>().bold());
}

TEST(FlexGrid, MovesOfTheCurrentCellAndClicksAreReportedWithTheCellUnderTheMouse)
{
    ShownGrid shown(6);
    FlexGrid& grid = shown.grid;
    grid.setRow(1);
    grid.setCol(1);
    QStringList events;
    QObject::connect(&grid, &FlexGrid::RowColChange, [&] { events.append(QStringLiteral("RowColChange")); });
    QObject::connect(&grid, &FlexGrid::MouseUp, [&](int, int, double, double) { events.append(QStringLiteral("MouseUp")); });
    QObject::connect(&grid, &FlexGrid::Click, [&] { events.append(QStringLiteral("Click")); });
    // Setting the row it already has is no move and emits nothing.
    grid.setRow(1);
    EXPECT_TRUE(events.isEmpty());
    grid.setRow(2);
    grid.setCol(2);
    EXPECT_EQ(events, QStringList({"RowColChange", "RowColChange"}));
    events.clear();

    QTableView* view = grid.view();
    const QPoint cell = view->visualRect(view->model()->index(4, 1)).center();
    // The click changes row and column together but reports one RowColChange, where the two
    // setters above gave two. The change comes before MouseUp, and Click comes last.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(grid.MouseRow(), 4);
    EXPECT_EQ(grid.MouseCol(), 1);
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_EQ(events, QStringList({"RowColChange", "MouseUp", "Click"}));
    events.clear();
    // A right click ends in MouseUp without a Click.
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell);
    EXPECT_EQ(events, QStringList({"MouseUp"}));
}

TEST(FlexGrid, AllowUserResizingTakesTheFourSettings)
{
    FlexGrid grid;
    EXPECT_EQ(grid.AllowUserResizing(), FlexGrid::ResizeNone);
    // The first mode of each pair is for the horizontal header, which sizes columns, the second
    // for the vertical one, which sizes rows.
    const std::pair<int, std::pair<QHeaderView::ResizeMode, QHeaderView::ResizeMode>> cases[] = {
        {FlexGrid::ResizeNone, {QHeaderView::Fixed, QHeaderView::Fixed}},
        {FlexGrid::ResizeColumns, {QHeaderView::Interactive, QHeaderView::Fixed}},
        {FlexGrid::ResizeRows, {QHeaderView::Fixed, QHeaderView::Interactive}},
        {FlexGrid::ResizeBoth, {QHeaderView::Interactive, QHeaderView::Interactive}},
    };
    for (const auto& [setting, modes] : cases) {
        grid.setAllowUserResizing(setting);
        EXPECT_EQ(grid.AllowUserResizing(), setting);
        EXPECT_EQ(grid.view()->horizontalHeader()->sectionResizeMode(0), modes.first) << setting;
        EXPECT_EQ(grid.view()->verticalHeader()->sectionResizeMode(0), modes.second) << setting;
    }
    EXPECT_THROW(grid.setAllowUserResizing(4), std::out_of_range);
}

TEST(FlexGrid, AManualDropIsTakenAsACopyAndReported)
{
    ShownGrid shown(3);
    FlexGrid& grid = shown.grid;
    QWidget* viewport = grid.view()->viewport();
    int drops = 0;
    QString dropped;
    QObject::connect(&grid, &FlexGrid::OLEDragDrop, [&](const QMimeData* data, int, int, double, double) {
        ++drops;
        dropped = data->text();
    });
    QMimeData data;
    data.setText(QStringLiteral("payload"));
    // Sends the enter event before the drop, as a real drag does, and returns the action the drop
    // ended with. The source offers both copy and move.
    auto dropOnGrid = [&] {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return drop.dropAction();
    };
    // Without the manual drop mode, the same drop is not reported.
    dropOnGrid();
    EXPECT_EQ(drops, 0);
    grid.setOLEDropMode(FlexGrid::OLEDropManual);
    EXPECT_EQ(dropOnGrid(), Qt::CopyAction);
    EXPECT_EQ(drops, 1);
    EXPECT_EQ(dropped, QStringLiteral("payload"));
}

}  // namespace
