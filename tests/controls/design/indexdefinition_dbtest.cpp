/*
 * Drives the index definition control against a PostgreSQL server and checks the result in the
 * grid, the statement text, the messages and the server's own catalogue. Tests load a table by
 * drop, paste, chooser or direct call, then take rows into the index with mouse and key events
 * like a user's. The fixture builds a schema before each test and drops it afterwards. The drag
 * list, the prompt's records and the recorder's counts gather up within a test, so steps clear
 * them or count on from the former value. Input that depends on focus or visibility needs the
 * window shown and active first.
 */
#include "controls/design/objects/indexdefinition.h"

#include "definitionfixture.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/hourglass.h"
#include "util/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

using DefinitionTest::DefinitionDb;
using DefinitionTest::tableObject;
using PlatformFlexGrid::FlexGrid;
using TessaryCDCon::IndexDefinition;

// Has to match the name spelled out in the SQL of SetUp and TearDown. That SQL quotes it, since
// PostgreSQL folds unquoted names to lower case.
const QString schema = QStringLiteral("D67_SALES");
const QString created = QStringLiteral("Create Index: Index successfully created.");
const QString onlyTables = QStringLiteral("Wrong Drag&Drop Item: Only tables are allowed to be dropped.");

// The texts of one grid column, from row 1 on.
QStringList column(const FlexGrid& grid, int col)
{
    QStringList texts;
    // Rows() counts the heading row too, so a grid with Rows() == 2 gives a list of one text.
    for (int row = 1; row < grid.Rows(); ++row)
        texts.append(grid.TextMatrix(row, col));
    return texts;
}

// Sends a mouse action to the middle of a cell (the fixed ones included) as a
// person's pointer would.
void mouseAt(FlexGrid& grid, int row, int col, QEvent::Type type, Qt::MouseButton button = Qt::LeftButton)
{
    // The grid measures in twips and Qt's mouse functions in pixels, so the cell's rectangle is
    // converted before its middle is taken.
    const QPoint inGrid =
        TessaryUtil::Twips::toPixels(grid.ColPos(col), grid.RowPos(row), grid.ColWidth(col), grid.RowHeight(row)).center();
    // The event has to go to the child widget lying at that point, because one sent to the grid
    // itself would not be passed down to its children.
    QWidget* target = grid.childAt(inGrid);
    // A failed assertion leaves just this helper. The test is marked as failed, but the caller
    // goes on with its next step.
    ASSERT_NE(target, nullptr);
    // QTest takes positions relative to the widget it is given, so the point is mapped from the
    // grid to the child.
    const QPoint at = target->mapFrom(&grid, inGrid);
    switch (type) {
    case QEvent::MouseButtonPress:
        QTest::mousePress(target, button, {}, at);
        break;
    case QEvent::MouseButtonRelease:
        QTest::mouseRelease(target, button, {}, at);
        break;
    case QEvent::MouseMove:
        QTest::mouseMove(target, at);
        break;
    default:
        QTest::mouseClick(target, button, {}, at);
    }
}

// Press and release each look up their target afresh, so the release goes to whatever lies over
// the cell once the press has been handled.
void clickCell(FlexGrid& grid, int row, int col)
{
    mouseAt(grid, row, col, QEvent::MouseButtonPress);
    mouseAt(grid, row, col, QEvent::MouseButtonRelease);
}

// Selects rows first to last by dragging over their numbers.
void selectRows(FlexGrid& grid, int first, int last)
{
    // The press must come first, as it fixes the row the selection starts from. With first equal
    // to last, as in selectRows(grid(), 3, 3), one row is selected.
    mouseAt(grid, first, 0, QEvent::MouseButtonPress);
    mouseAt(grid, last, 0, QEvent::MouseMove);
    mouseAt(grid, last, 0, QEvent::MouseButtonRelease);
}

// A schema of the test's own: ORDERS (a LONG column, comments, a NULL one),
// FIVE (columns A to E), a view of ORDERS.
class Index : public DefinitionDb {
protected:
    void SetUp() override
    {
        // The base is set up before the test's own schema. The DROP at the head of the SQL clears
        // what an aborted run left, which would make CREATE SCHEMA fail. The tables are handed to
        // D66DEF because PostgreSQL lets only a table's owner or a superuser create an index on
        // it.
        DefinitionDb::SetUp();
        TessaryTest::adminSql(QStringLiteral(R"SQL(
DROP SCHEMA IF EXISTS "D67_SALES" CASCADE;
CREATE SCHEMA "D67_SALES" AUTHORIZATION "D66DEF";
CREATE TABLE "D67_SALES"."ORDERS" ("TOTAL" numeric(10,2), "CODE" char(10), "NOTE" text, "ID" integer);
COMMENT ON COLUMN "D67_SALES"."ORDERS"."CODE" IS 'order''s code';
CREATE TABLE "D67_SALES"."FIVE" ("A" integer, "B" integer, "C" integer, "D" integer, "E" integer);
CREATE VIEW "D67_SALES"."ORDERS_V" AS SELECT "ID", "TOTAL" FROM "D67_SALES"."ORDERS";
ALTER TABLE "D67_SALES"."ORDERS" OWNER TO "D66DEF"; ALTER TABLE "D67_SALES"."FIVE" OWNER TO "D66DEF";
ALTER VIEW "D67_SALES"."ORDERS_V" OWNER TO "D66DEF";)SQL"));
        host(control);
    }
    void TearDown() override
    {
        DefinitionDb::TearDown();
        // IF EXISTS matters when SetUp failed before the schema was there, since gtest calls
        // TearDown in that case too.
        TessaryTest::adminSql(QStringLiteral(R"(DROP SCHEMA IF EXISTS "D67_SALES" CASCADE;)"));
    }

    // Only fills the shared drag list; a drop or the paste menu item has to follow to load
    // anything. Calls add up, so a test that expects a refusal clears the list before the next
    // item.
    void drag(const QString& name, TessaryMan::CvItemType type = TessaryMan::cmTable)
    {
        info->dragObjects()->add(tableObject(schema, name, type));
    }

    // A widget reports hasFocus() only in the active window and isVisible() only when its parents
    // are shown, so tests that check either through the control call this first.
    void showActive()
    {
        control.show();
        control.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
    }

    // Takes a row into the index through its cell input, choosing the
    // item (0 Yes or ASC, 1 No or DESC) with the keyboard.
    void choose(int row, int col, int item)
    {
        // Needs a loaded table. For column 2 the row must already be in the index, because the
        // Sort cell of any other row opens no input.
        clickCell(grid(), row, col);
        ASSERT_TRUE(control.inputFrame()->isVisible()) << row << "," << col;
        // Setting the current row only highlights the item; Return is what writes it to the cell.
        // Leaving with Tab or Escape writes nothing.
        control.inputList()->setCurrentRow(item);
        QTest::keyClick(control.inputList(), Qt::Key_Return);
    }

    FlexGrid& grid() { return *control.grid(); }

    // Where the cell input is open: row and column, or (0, 0) when closed.
    std::pair<int, int> inputAt()
    {
        // (0, 0) cannot be mistaken for an open input, as row 0 holds the headings and column 0
        // the row numbers.
        return control.inputFrame()->isVisible() ? std::pair(grid().Row(), grid().Col()) : std::pair(0, 0);
    }

    // As a member of the derived fixture it outlives the body of TearDown but is destroyed before
    // the members of DefinitionDb.
    IndexDefinition control;
};

TEST_F(Index, StartsWithOneNumberedRowItsWidthsAndNoInputBeforeATable)
{
    EXPECT_EQ(grid().Rows(), 2);
    EXPECT_EQ(grid().TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(column(grid(), 3), QStringList{QString()});
    EXPECT_EQ(grid().TextMatrix(0, 1), QStringLiteral("In Index"));
    EXPECT_EQ(grid().TextMatrix(0, 5), QStringLiteral("Comment on Column"));
    EXPECT_EQ(control.tableLabel()->text(), QStringLiteral("<none>"));
    // Widths in twips for columns 0 to 5. The 993 of column 1 is also the width expected back once
    // a shown index has given way to a new one.
    const int widths[] = {500, 993, 828, 1655, 1241, 3558};
    for (int col = 0; col < 6; ++col)
        EXPECT_EQ(grid().ColWidth(col), widths[col]) << col;

    showActive();
    // Without a table row 1 exists but holds no column name, so neither a click, nor Return, nor
    // Tab from the name box may open the input there.
    clickCell(grid(), 1, 1);
    EXPECT_FALSE(control.inputFrame()->isVisible());
    QTest::keyClick(grid().view(), Qt::Key_Return);
    EXPECT_FALSE(control.inputFrame()->isVisible());
    control.nameBox()->setFocus();
    QTest::keyClick(control.nameBox(), Qt::Key_Tab);
    EXPECT_FALSE(control.inputFrame()->isVisible());
    // With no input cell to step into, Tab leaves the focus where it was.
    EXPECT_TRUE(control.nameBox()->hasFocus());
    EXPECT_EQ(control.moveUpButton()->text(), QString(QChar(0x2191)));
    EXPECT_TRUE(control.moveDownButton()->font().bold());
}

TEST_F(Index, TheLayoutFollowsTheHeightAndATallerControlKeepsEveryWidth)
{
    using namespace TessaryUtil::Twips;
    showActive();
    control.resize(toPixelsX(10155), toPixelsY(8100));
    const QRect gridPlace = grid().geometry();
    // The grid takes a third of the control's height: 8100 / 3 = 2700 here and 12150 / 3 = 4050
    // after the second resize.
    EXPECT_EQ(grid().Height(), 2700);
    const int middle = gridPlace.top() + gridPlace.height() / 2;
    // The buttons keep 200 twips above and below the grid's middle. QRect::bottom() is the last
    // pixel inside the rectangle, hence the further 1 taken off; the tolerance of one pixel covers
    // rounding.
    EXPECT_NEAR(middle - control.moveUpButton()->geometry().bottom() - 1, toPixelsY(200), 1);
    EXPECT_NEAR(control.moveDownButton()->geometry().top() - middle, toPixelsY(200), 1);
    const int rows = control.visibleRows();
    // Two rows fewer than the height would hold: a cell height of 270 would give 2700 / 270 - 2 =
    // 8.
    EXPECT_EQ(rows, 2700 / grid().CellHeight() - 2);

    const int gridWidth = grid().Width();
    const int widths[] = {grid().ColWidth(3), grid().ColWidth(5)};
    // Only the height changes, so a different grid or column width afterwards could come only from
    // the taller layout.
    control.resize(control.width(), toPixelsY(12150));
    EXPECT_EQ(grid().Height(), 4050);
    EXPECT_EQ(grid().Width(), gridWidth);
    EXPECT_EQ(grid().ColWidth(3), widths[0]);
    EXPECT_EQ(grid().ColWidth(5), widths[1]);
    EXPECT_GT(control.visibleRows(), rows);
}

TEST_F(Index, AWestEastOrIBeamPointerLeftByOthersEndsOverTheButtonsBoxesAndGrid)
{
    showActive();
    control.loadColumnDefinitionEx(schema, QStringLiteral("ORDERS"));
    const auto hourglass = info->hourglass();
    // The last target is the widget holding the check boxes, so the area around them is tested as
    // well as the boxes.
    QWidget* const targets[] = {control.uniqueBox(), control.upperCaseBox(), control.moveUpButton(),
                                control.moveDownButton(), control.uniqueBox()->parentWidget()};
    // Without a wait going on, either pointer ends in the default one.
    for (const TessaryUtil::hourGlassState left : {TessaryUtil::kxArrowWEOn, TessaryUtil::kxIBeam}) {
        for (QWidget* target : targets) {
            // Set again for each target, because the move over the one before has already put the
            // state back to the default.
            hourglass->setState(left);
            QTest::mouseMove(target, QPoint(2, 2));
            EXPECT_EQ(hourglass->state(), TessaryUtil::kxHourglassOff) << target->objectName().toStdString();
        }
        hourglass->setState(left);
        mouseAt(grid(), 1, 3, QEvent::MouseMove);
        EXPECT_EQ(hourglass->state(), TessaryUtil::kxHourglassOff);
    }
}

TEST_F(Index, ADroppedTableListsItsColumnsAndARefusedDropKeepsIt)
{
    showActive();
    // Values the load has to act on: the check mark and the comment must go, the name must stay
    // but turn into IDX, and the focus must move from the button to the name box.
    control.nameBox()->setText(QStringLiteral("idx"));
    control.uniqueBox()->setChecked(true);
    control.commentBox()->setPlainText(QStringLiteral("old"));
    control.moveUpButton()->setFocus();
    drag(QStringLiteral("ORDERS"));
    // The drops of this test aim at the label, the grid's viewport, the name box, the comment box
    // and the control itself, so each of them has to handle a dropped item.
    EXPECT_TRUE(DefinitionTest::drop(*control.tableLabel()));
    // An accepted drop empties the drag list, unlike a paste, which leaves the item in it.
    EXPECT_EQ(info->dragObjects()->count(), 0);
    EXPECT_EQ(column(grid(), 0), (QStringList{"1", "2", "3"}));
    // ORDERS has four columns, but the LONG one, NOTE, is left out, and the numbers run on without
    // a gap: ID is fourth in the table and row 3 here.
    EXPECT_EQ(column(grid(), 3), (QStringList{"TOTAL", "CODE", "ID"}));
    EXPECT_EQ(column(grid(), 4), (QStringList{"Fixed(10,2)", "Char(10)", "Integer"}));
    EXPECT_EQ(column(grid(), 5), (QStringList{"", "order's code", ""}));
    EXPECT_EQ(column(grid(), 1), (QStringList{"", "", ""}));
    EXPECT_FALSE(control.uniqueBox()->isChecked());
    EXPECT_EQ(control.commentBox()->toPlainText(), QString());
    EXPECT_EQ(control.nameBox()->text(), QStringLiteral("IDX"));
    EXPECT_EQ(control.tableLabel()->text(), QStringLiteral("D67_SALES.ORDERS"));
    EXPECT_TRUE(control.nameBox()->hasFocus());
    EXPECT_TRUE(control.columnsLoaded());

    // A view's columns are listed too.
    drag(QStringLiteral("ORDERS_V"), TessaryMan::cmView);
    DefinitionTest::drop(*grid().view()->viewport());
    EXPECT_EQ(column(grid(), 3), (QStringList{"ID", "TOTAL"}));
    EXPECT_EQ(control.tableName(), QStringLiteral("ORDERS_V"));

    // A stored object refuses silently, a column with a message; the former
    // table stays in the statement.
    info->dragObjects()->add(std::make_shared<TessaryMan::StoredFileContent>());
    // FIVE lies second in the list behind the stored object. It could be loaded by itself, yet the
    // drop as a whole is refused.
    drag(QStringLiteral("FIVE"));
    EXPECT_FALSE(DefinitionTest::dragOver(*control.nameBox()));
    DefinitionTest::drop(*control.nameBox());
    info->clearDragObjects();
    auto columnPayload = std::make_shared<TessaryMan::VIQColumn>();
    columnPayload->setFormat(TessaryMan::DBOColumn);
    info->dragObjects()->add(columnPayload);
    DefinitionTest::drop(*control.commentBox());
    // One message for two refused drops: the stored object added none, the column this one.
    EXPECT_EQ(messages(), QStringList{onlyTables});
    EXPECT_EQ(control.tableName(), QStringLiteral("ORDERS_V"));
    EXPECT_EQ(control.tableOwner(), schema);
    EXPECT_EQ(column(grid(), 3), (QStringList{"ID", "TOTAL"}));

    // A table without columns to read keeps the former one too.
    info->clearDragObjects();
    drag(QStringLiteral("NO_SUCH_TABLE"));
    DefinitionTest::drop(control);
    EXPECT_EQ(control.tableName(), QStringLiteral("ORDERS_V"));
    EXPECT_EQ(control.tableLabel()->text(), QStringLiteral("D67_SALES.ORDERS_V"));

    info->clearDragObjects();
    drag(QStringLiteral("FIVE"));
    DefinitionTest::drop(control);
    EXPECT_EQ(column(grid(), 3), (QStringList{"A", "B", "C", "D", "E"}));
    // The messages were not cleared since the refused column, so a count of 1 shows that neither
    // NO_SUCH_TABLE nor FIVE added another.
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(Index, PasteAndGetTableLoadATableAndACancelledChoiceChangesNothing)
{
    drag(QStringLiteral("ORDERS"));
    control.menuItem(QStringLiteral("mnuTablePaste"))->trigger();
    EXPECT_EQ(control.tableName(), QStringLiteral("ORDERS"));
    EXPECT_EQ(info->dragObjects()->count(), 1);

    QStringList log;
    std::shared_ptr<TessaryMan::TableObject> choice = tableObject(schema, QStringLiteral("FIVE"));
    // The factory holds choice by reference, so resetting it later makes the same factory hand out
    // a chooser without a table, which stands for a cancelled choice.
    control.setTableChooserFactory([&] { return std::make_unique<DefinitionTest::RecordingChooser>(choice, log); });
    control.menuItem(QStringLiteral("mnuTableGet"))->trigger();
    EXPECT_EQ(column(grid(), 3), (QStringList{"A", "B", "C", "D", "E"}));
    // A load empties the comment, so this text still being there afterwards proves that the
    // cancelled choice did not load FIVE again.
    control.commentBox()->setPlainText(QStringLiteral("kept"));
    choice.reset();
    control.menuItem(QStringLiteral("mnuTableGet"))->trigger();
    EXPECT_EQ(control.tableName(), QStringLiteral("FIVE"));
    EXPECT_EQ(control.commentBox()->toPlainText(), QStringLiteral("kept"));
    // Two entries show that the chooser was asked the second time as well, so the unchanged table
    // is not due to a menu item that did nothing.
    EXPECT_EQ(log.count(QStringLiteral("tables")), 2);
}

TEST_F(Index, TheCellInputWritesMarksAndSortsAndItsKeysWalkTheInputCells)
{
    showActive();
    control.loadColumnDefinitionEx(schema, QStringLiteral("ORDERS"));
    // Clicks: Yes, then DESC, then Yes again keeps DESC; No empties both.
    const struct {
        // The first three are the arguments of choose; mark and sort are the texts expected in
        // columns 1 and 2 of that row afterwards.
        int row, col, item;
        const char* mark;
        const char* sort;
    } steps[] = {
        {1, 1, 0, "X", "ASC"}, {1, 2, 1, "X", "DESC"}, {1, 1, 0, "X", "DESC"}, {1, 1, 1, "", ""}, {2, 1, 0, "X", "ASC"},
    };
    // Taking a row in gives it ASC by default. The steps leave row 1 out of the index and row 2 in
    // it with ASC, the state the walks below rely on.
    for (const auto& s : steps) {
        choose(s.row, s.col, s.item);
        EXPECT_EQ(grid().TextMatrix(s.row, 1), QLatin1String(s.mark)) << s.row << "," << s.col;
        EXPECT_EQ(grid().TextMatrix(s.row, 2), QLatin1String(s.sort)) << s.row << "," << s.col;
        EXPECT_FALSE(control.inputFrame()->isVisible());
    }
    // The Sort cell of a row outside the index opens nothing.
    clickCell(grid(), 3, 2);
    EXPECT_FALSE(control.inputFrame()->isVisible());

    // Tab walks In Index, Sort only for row 2 (in the index), then Unique;
    // Shift+Tab walks back to the name box; nothing is written.
    control.nameBox()->setFocus();
    QTest::keyClick(control.nameBox(), Qt::Key_Tab);
    std::vector<std::pair<int, int>> walk{inputAt()};
    for (int i = 0; i < 4; ++i) {
        // Highlights No or DESC before each Tab, so a Tab that wrote its item would change the
        // marks compared at the end.
        control.inputList()->setCurrentRow(1);
        QTest::keyClick(control.inputList(), Qt::Key_Tab);
        walk.push_back(inputAt());
    }
    EXPECT_EQ(walk, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {2, 2}, {3, 1}, {0, 0}}));
    EXPECT_TRUE(control.uniqueBox()->hasFocus());
    QTest::keyClick(control.uniqueBox(), Qt::Key_Backtab);
    // Backwards from Unique the input opens at the first cell, not at (3, 1), where the forward
    // walk left the grid.
    EXPECT_EQ(inputAt(), (std::pair(1, 1)));
    // Row 3 has to be in the index before its Sort cell can open. The walk back then meets both
    // cells of rows 3 and 2 but only In Index of row 1.
    choose(3, 1, 0);
    clickCell(grid(), 3, 2);
    walk = {inputAt()};
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(control.inputList(), Qt::Key_Tab, Qt::ShiftModifier);
        walk.push_back(inputAt());
    }
    EXPECT_EQ(walk, (std::vector<std::pair<int, int>>{{3, 2}, {3, 1}, {2, 2}, {2, 1}, {1, 1}, {0, 0}}));
    EXPECT_TRUE(control.nameBox()->hasFocus());
    clickCell(grid(), 2, 2);
    // Down moves the highlight from ASC to DESC and Escape throws that away, so row 2 must still
    // read ASC.
    QTest::keyClick(control.inputList(), Qt::Key_Down);
    QTest::keyClick(control.inputList(), Qt::Key_Escape);
    EXPECT_FALSE(control.inputFrame()->isVisible());
    EXPECT_EQ(column(grid(), 1), (QStringList{"", "X", "X"}));
    EXPECT_EQ(column(grid(), 2), (QStringList{"", "ASC", "ASC"}));
}

TEST_F(Index, MoveButtonsMoveTheRowsSelectedThroughTheNumberColumn)
{
    showActive();
    control.loadColumnDefinitionEx(schema, QStringLiteral("FIVE"));
    choose(2, 1, 0);
    selectRows(grid(), 2, 3);
    ASSERT_EQ(std::tuple(control.selFirstRow(), control.selLastRow(), control.selRowCount()), std::tuple(2, 3, 2));
    control.moveDownButton()->click();
    // Rows 2 and 3 (B, C) go down by one and D, the row below them, takes row 2. The X of B
    // travels along to row 3, while the numbers in column 0 stay with the positions.
    EXPECT_EQ(column(grid(), 3), (QStringList{"A", "D", "B", "C", "E"}));
    EXPECT_EQ(column(grid(), 0), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(column(grid(), 1), (QStringList{"", "", "X", "", ""}));
    // The selection follows its rows to 3 and 4 and reaches to the last column, 5, so a further
    // click moves the same rows.
    EXPECT_EQ(std::tuple(grid().Row(), grid().RowSel(), grid().ColSel()), std::tuple(3, 4, 5));
    // A real mouse click this time, unlike click() above: pressing the button must not lose the
    // selection either.
    QTest::mouseClick(control.moveUpButton(), Qt::LeftButton);
    EXPECT_EQ(column(grid(), 3), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(column(grid(), 0), (QStringList{"1", "2", "3", "4", "5"})) << "the row moved down is numbered anew";
    EXPECT_EQ(std::tuple(control.selFirstRow(), control.selLastRow()), std::tuple(2, 3));

    // At the borders, without a selection and after a cell click nothing moves.
    selectRows(grid(), 1, 2);
    // Row 1 has no row above it and row 5 none below, so both moves leave the order alone.
    control.moveUpButton()->click();
    selectRows(grid(), 4, 5);
    control.moveDownButton()->click();
    // A click outside the number column ends the row selection, which leaves the button nothing to
    // move.
    clickCell(grid(), 2, 3);
    control.moveDownButton()->click();
    EXPECT_EQ(control.selRowCount(), 0);
    EXPECT_EQ(column(grid(), 3), (QStringList{"A", "B", "C", "D", "E"}));

    // A load drops the selection.
    selectRows(grid(), 3, 5);
    control.loadColumnDefinitionEx(schema, QStringLiteral("ORDERS"));
    EXPECT_EQ(control.selRowCount(), 0);
    control.moveUpButton()->click();
    EXPECT_EQ(column(grid(), 3), (QStringList{"TOTAL", "CODE", "ID"}));
}

TEST_F(Index, CreatesTheIndexInGridOrderWithItsCommentAndRefusesWhatItCannot)
{
    showActive();
    control.loadColumnDefinitionEx(schema, QStringLiteral("ORDERS"));
    // Neither a name nor a column is given yet, but only the missing name is reported. The second
    // run, with a name, gets as far as the column check.
    control.execute();
    control.nameBox()->setText(QStringLiteral("idx"));
    control.execute();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Missing Index Name: Please enter an index name first."),
                                       QStringLiteral("Column Selection: No columns have been selected for the index.")}));
    prompt.clear();

    // ID moved up before TOTAL: the index takes the grid's order.
    choose(1, 1, 0);
    choose(1, 2, 1);
    choose(3, 1, 0);
    selectRows(grid(), 3, 3);
    // Each click moves ID up by one: TOTAL, CODE, ID becomes TOTAL, ID, CODE and then ID, TOTAL,
    // CODE. CODE has no mark and stays out of the statement.
    control.moveUpButton()->click();
    control.moveUpButton()->click();
    EXPECT_EQ(column(grid(), 3), (QStringList{"ID", "TOTAL", "CODE"}));
    control.uniqueBox()->setChecked(true);
    control.commentBox()->setPlainText(QStringLiteral("it's"));
    // Two statements parted by a line holding only //. The quote in the comment is doubled, so
    // it's becomes 'it''s'.
    EXPECT_EQ(control.composedText(), QStringLiteral("\r\nCREATE UNIQUE INDEX \"IDX\" ON \"D67_SALES\".\"ORDERS\"(\"ID\" ASC, "
                                                     "\"TOTAL\" DESC)\r\n//\r\nCOMMENT ON INDEX \"IDX\" ON "
                                                     "\"D67_SALES\".\"ORDERS\" IS 'it''s'"));
    control.execute();
    EXPECT_EQ(messages(), QStringList{created});
    // Success asks the host once to close. The control itself stays usable, and the same object
    // goes on below.
    EXPECT_EQ(recorder.closeRequests, 1);
    // PostgreSQL leaves out ASC when it prints an index, as that is the default, so only TOTAL
    // shows its direction.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = 'D67_SALES' AND indexname = 'IDX'")),
              QStringLiteral(R"(CREATE UNIQUE INDEX "IDX" ON "D67_SALES"."ORDERS" USING btree ("ID", "TOTAL" DESC))"));
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral(R"(SELECT obj_description('"D67_SALES"."IDX"'::regclass))")),
              QStringLiteral("it's"));

    // The same name again: the server's error, ROLLBACK, the window stays.
    prompt.clear();
    // A new comment text, so that the old one still being on the server shows that nothing of the
    // failed run was kept.
    control.commentBox()->setPlainText(QStringLiteral("second"));
    control.execute();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().title, QStringLiteral("error"));
    EXPECT_EQ(recorder.closeRequests, 1);
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral(R"(SELECT obj_description('"D67_SALES"."IDX"'::regclass))")),
              QStringLiteral("it's"));

    // A taken row whose sort cell is empty still runs.
    prompt.clear();
    control.nameBox()->setText(QStringLiteral("idx_bare"));
    // After the moves row 2 is TOTAL. Without a sort text the column goes out with no direction,
    // and the server's ascending default replaces the former DESC.
    grid().setTextMatrix(2, 2, QString());
    control.execute();
    EXPECT_EQ(messages(), QStringList{created});
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = 'D67_SALES' AND indexname = 'IDX_BARE'")),
              QStringLiteral(R"(CREATE UNIQUE INDEX "IDX_BARE" ON "D67_SALES"."ORDERS" USING btree ("ID", "TOTAL"))"));
}

TEST_F(Index, F8DuringAPolledRunRunsNothingMore)
{
    std::shared_ptr<TessaryDBL::Connection> locker;
    // A connection of its own with auto-commit off, so that the table lock below lasts until its
    // COMMIT.
    ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff, locker));
    showActive();
    control.loadColumnDefinitionEx(schema, QStringLiteral("ORDERS"));
    choose(1, 1, 0);
    control.nameBox()->setText(QStringLiteral("WAITING"));
    control.nameBox()->setFocus();
    // Taken only after the table is loaded and a row chosen. ACCESS EXCLUSIVE conflicts with the
    // lock CREATE INDEX needs, so the execute has to wait.
    ASSERT_TRUE(DblTest::execute(locker, QStringLiteral(R"(LOCK TABLE "D67_SALES"."ORDERS" IN ACCESS EXCLUSIVE MODE)")));
    bool fired = false;
    // The CREATE waits for the lock while the execute polls.
    QTimer::singleShot(0, &control, [&] {
        fired = true;
        // F8 comes before the COMMIT, while the first run is certain to be waiting. Only this
        // callback releases the lock, so the execute can finish only if it lets events through.
        QTest::keyClick(control.nameBox(), Qt::Key_F8);
        DblTest::execute(locker, QStringLiteral("COMMIT"));
    });
    control.execute();
    EXPECT_TRUE(fired);
    // A second run would have met the existing name and left an error as well; one success and one
    // close request show that F8 started nothing.
    EXPECT_EQ(messages(), QStringList{created});
    EXPECT_EQ(recorder.closeRequests, 1);
    locker->disconnect();
}

TEST_F(Index, AnExistingIndexShowsLockedInIndexOrderAndExportsItself)
{
    // The name IX "Q holds a blank and a quote. SQL needs the quote doubled, while the load call
    // below takes the plain name.
    TessaryTest::adminSql(QStringLiteral(R"SQL(
CREATE UNIQUE INDEX "IX ""Q" ON "D67_SALES"."ORDERS" ("ID" DESC, "CODE");
COMMENT ON INDEX "D67_SALES"."IX ""Q" IS 'shown';
CREATE INDEX ix_a_idx ON "D67_SALES"."ORDERS" ("CODE");)SQL"));
    showActive();
    control.loadIndexDefinition2(QStringLiteral("IX \"Q"), schema, QStringLiteral("ORDERS"));
    EXPECT_TRUE(control.showMode());
    // Only the index's two columns appear, in its own order: ID comes before CODE, though the
    // table has them the other way round.
    EXPECT_EQ(column(grid(), 3), (QStringList{"ID", "CODE"}));
    // Rows of a shown index carry a dot instead of the X, in a column hidden by its width of 0.
    EXPECT_EQ(column(grid(), 1), (QStringList{".", "."}));
    EXPECT_EQ(column(grid(), 2), (QStringList{"DESC", "ASC"}));
    EXPECT_EQ(control.tableLabel()->text(), QStringLiteral("D67_SALES.ORDERS"));
    EXPECT_EQ(grid().ColWidth(1), 0);
    EXPECT_EQ(grid().TextMatrix(0, 1), QString());
    EXPECT_TRUE(control.uniqueBox()->isChecked());
    EXPECT_EQ(control.commentBox()->toPlainText(), QStringLiteral("shown"));
    EXPECT_TRUE(control.nameBox()->isReadOnly());
    EXPECT_TRUE(control.commentBox()->isReadOnly());
    for (QWidget* off : {static_cast<QWidget*>(control.uniqueBox()), static_cast<QWidget*>(control.upperCaseBox()),
                         static_cast<QWidget*>(control.moveUpButton()), static_cast<QWidget*>(control.moveDownButton())})
        EXPECT_FALSE(off->isEnabled()) << off->objectName().toStdString();
    EXPECT_FALSE(control.upperCaseBox()->isChecked());
    EXPECT_FALSE(control.menuItem(QStringLiteral("mnuCreateIndex"))->isEnabled());

    // The hidden column cannot be dragged open from its neighbours; no cell
    // input opens; Tab from the grid passes over the disabled boxes.
    for (const auto& [col, resizing] : {std::pair(0, 0), std::pair(2, 0), std::pair(3, 3)}) {
        mouseAt(grid(), 1, col, QEvent::MouseMove);
        EXPECT_EQ(grid().AllowUserResizing(), resizing) << col;
    }
    clickCell(grid(), 1, 2);
    EXPECT_FALSE(control.inputFrame()->isVisible());
    QTest::keyClick(grid().view(), Qt::Key_Tab);
    EXPECT_TRUE(control.commentBox()->hasFocus());

    control.exportToSqlDialog();
    ASSERT_EQ(recorder.exported.size(), 1);
    // The exported text is composed from the shown definition: the quote in the name is doubled
    // again, and the ascending column gets its ASC written out.
    EXPECT_EQ(recorder.exported.first()->sqlData(),
              QStringLiteral("\r\nCREATE UNIQUE INDEX \"IX \"\"Q\" ON \"D67_SALES\".\"ORDERS\"(\"ID\" DESC, \"CODE\" ASC)"
                             "\r\n//\r\nCOMMENT ON INDEX \"IX \"\"Q\" ON \"D67_SALES\".\"ORDERS\" IS 'shown'"));
    // The host's Execute still runs it: the server knows the index.
    control.execute();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().title, QStringLiteral("error"));

    // A drop is refused silently; Get Table loads a table for a new index.
    prompt.clear();
    drag(QStringLiteral("FIVE"));
    DefinitionTest::drop(*control.tableLabel());
    EXPECT_EQ(control.tableName(), QStringLiteral("ORDERS"));
    EXPECT_TRUE(prompt.records().isEmpty());
    QStringList log;
    control.setTableChooserFactory([&] {
        return std::make_unique<DefinitionTest::RecordingChooser>(tableObject(schema, QStringLiteral("FIVE")), log);
    });
    control.menuItem(QStringLiteral("mnuTableGet"))->trigger();
    // Choosing a table ends the show mode: the In Index column gets back its width and heading,
    // and rows can be marked again.
    EXPECT_FALSE(control.showMode());
    EXPECT_EQ(column(grid(), 3), (QStringList{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(grid().ColWidth(1), 993);
    EXPECT_EQ(grid().TextMatrix(0, 1), QStringLiteral("In Index"));
    choose(1, 1, 0);
    EXPECT_EQ(grid().TextMatrix(1, 1), QStringLiteral("X"));

    // A second control, so that nothing of the first one's state can help the load. The index was
    // created with an unquoted lower-case name, which must not be turned into upper case.
    IndexDefinition lower;
    host(lower);
    lower.loadIndexDefinition2(QStringLiteral("ix_a_idx"), schema, QStringLiteral("ORDERS"));
    EXPECT_EQ(lower.nameBox()->text(), QStringLiteral("ix_a_idx"));
    EXPECT_FALSE(lower.uniqueBox()->isChecked());
    lower.exportToSqlDialog();
    ASSERT_EQ(recorder.exported.size(), 2);
    // No comment on the index, so the text ends after the first statement, without the // line.
    EXPECT_EQ(recorder.exported.last()->sqlData(),
              QStringLiteral("\r\nCREATE INDEX \"ix_a_idx\" ON \"D67_SALES\".\"ORDERS\"(\"CODE\" ASC)"));

    prompt.clear();
    // The form without a table name loads nothing here to compare; it only answers with a message
    // that has neither title nor icon.
    lower.loadIndexDefinition(QStringLiteral("ix_a_idx"), schema);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().text, QStringLiteral("loadIndexDefinitionnot a valid function:  useloadIndexDefinition2"));
    EXPECT_EQ(prompt.records().first().title, QString());
    EXPECT_EQ(prompt.records().first().icon, TessaryUtil::PromptIcon::NoIcon);
}

}  // namespace
