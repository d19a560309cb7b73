/*
 * Checks what the user can do with a selection in the result grid: read it as text, copy it, drag
 * it, open the menu on it, zoom a cell and fetch the fields of its rows. A test shows a statement,
 * sets the selection directly, then calls the grid or sends mouse and key events to its inner
 * view. Row 0 is the title row and column 0 the line numbers, so data starts at 1, 1. Drags go to
 * a recorder, which has to be installed before the mouse moves and puts the former handler back
 * when it is destroyed.
 */
#include "controls/query/resultgridfixture.h"
#include "controls/query/results/textdrag.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTableView>

using namespace ResultGridTest;

namespace {

const QString crlf = QStringLiteral("\r\n");

// Records the drags the grid starts instead of running QDrag's loop.
class RecordingDrag : public TessaryQCon::TextDrag {
public:
    // Installing returns the handler that was active, which is kept for the destructor. The grid
    // is held by reference and has to outlive the recorder.
    explicit RecordingDrag(const ResultGrid& grid) :
        grid_(grid),
        previous_(TessaryQCon::installTextDrag(this))
    {
    }
    ~RecordingDrag() override { TessaryQCon::installTextDrag(previous_); }
    // A copy would put the former handler back a second time when destroyed, possibly while the
    // original is still in use.
    RecordingDrag(const RecordingDrag&) = delete;
    RecordingDrag& operator=(const RecordingDrag&) = delete;

    // Returns at once as if the text had been dropped as a copy. The grid's drag flag and the
    // clipboard are read here because their state during the drag can no longer be seen once the
    // mouse call returns.
    Qt::DropAction start(QWidget&, const QString& text, Qt::DropActions allowed) override
    {
        ++drags;
        this->text = text;
        this->allowed = allowed;
        startedMeanwhile = grid_.dragStarted();
        clipboardMeanwhile = QGuiApplication::clipboard()->text();
        return Qt::CopyAction;
    }

    int drags = 0;
    QString text;
    Qt::DropActions allowed;
    bool startedMeanwhile = false;
    QString clipboardMeanwhile;

private:
    const ResultGrid& grid_;
    TessaryQCon::TextDrag* previous_;
};

class ResultSelectionDb : public ResultGridDb {
protected:
    // Row and column set the corner where the selection starts, the other two the opposite corner.
    // The end may lie above or to the left of the start.
    void select(int row, int col, int rowSel, int colSel)
    {
        PlatformFlexGrid::FlexGrid& cells = grid->grid();
        cells.setRow(row);
        cells.setCol(col);
        cells.setRowSel(rowSel);
        cells.setColSel(colSel);
    }

    // The middle of a cell in the grid's inner view.
    QPoint cellPoint(int row, int col) const
    {
        using namespace TessaryUtil::Twips;
        PlatformFlexGrid::FlexGrid& cells = grid->grid();
        // The grid measures in twips, so the centre is worked out in those and then converted to
        // pixels. The point is mapped to the viewport because the test's mouse events take
        // coordinates of the widget they are sent to.
        const QPoint inGrid(toPixelsX(cells.ColPos(col) + cells.ColWidth(col) / 2),
                            toPixelsY(cells.RowPos(row) + cells.RowHeight(row) / 2));
        return viewport()->mapFrom(&cells, inGrid);
    }

    // A table view receives its mouse events on the viewport, not on the view itself.
    QWidget* viewport() const { return grid->grid().view()->viewport(); }

    QAction* zoomItem() const
    {
        for (QAction* action : grid->resultMenu().actions()) {
            if (action->text() != QStringLiteral("Export Ce&ll to"))
                continue;
            for (QAction* item : action->menu()->actions()) {
                if (item->text() == QStringLiteral("&Zoom Window"))
                    return item;
            }
        }
        return nullptr;
    }

    void expectSelection(int row, int col, int rowSel, int colSel) const
    {
        const PlatformFlexGrid::FlexGrid& cells = grid->grid();
        EXPECT_EQ(cells.Row(), row);
        EXPECT_EQ(cells.Col(), col);
        EXPECT_EQ(cells.RowSel(), rowSel);
        EXPECT_EQ(cells.ColSel(), colSel);
    }
};

TEST_F(ResultSelectionDb, TheSelectionReadsAsPaddedOrTabSeparatedText)
{
    show(QStringLiteral("SELECT 1 AS \"ID\", 'Widget' AS \"NAME\", 'abcde' AS e, 'x' AS f, "
                        "'' AS g, 7 AS longtitle"));
    // Padded text fills each column but the last to its widest entry and adds two spaces: ID is 2
    // wide, so 1 is followed by three spaces. An empty value under g leaves 1 + 2 = 3 spaces
    // before the 7. A selection that includes row 0 repeats the titles when a header is asked for,
    // and a single empty cell gives an empty text even then.
    const struct {
        int row, col, rowSel, colSel;
        bool withHeader, tabSep;
        const char* text;
    } cases[] = {
        {1, 1, 1, 2, true, false, "ID  NAME\r\n1   Widget"},
        {1, 1, 1, 2, true, true, "ID\tNAME\r\n1\tWidget"},
        {1, 2, 0, 1, true, false, "ID  NAME\r\nID  NAME\r\n1   Widget"},
        {1, 3, 1, 4, false, false, "abcde  x"},
        {1, 4, 1, 3, false, false, "abcde  x"},
        {1, 3, 1, 3, false, false, "abcde"},
        {1, 6, 1, 5, true, false, "g  longtitle\r\n   7"},
        {1, 5, 1, 5, true, false, ""},
        {1, 1, 1, 1, false, true, "1"},
    };
    for (const auto& c : cases) {
        select(c.row, c.col, c.rowSel, c.colSel);
        EXPECT_EQ(grid->getSelection(c.withHeader, c.tabSep), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST_F(ResultSelectionDb, TheSelectionPropertyAndTheUserSeparatorAddNoTitles)
{
    show(QStringLiteral("VALUES ('a', 'b', 'c'), ('d', 'e', 'f')"));
    // Selected from the bottom right to the top left; the text must still run from a to f.
    select(2, 3, 1, 1);
    EXPECT_EQ(grid->getSelectionWithUserSep(QStringLiteral(";")), QStringLiteral("a;b;c\r\nd;e;f"));
    EXPECT_EQ(grid->selection(), QStringLiteral("a  b  c\r\nd  e  f"));
    globalInfo->userProfile()->setCopyColumsTabSep(true);
    EXPECT_EQ(grid->selection(), QStringLiteral("a\tb\tc\r\nd\te\tf"));
}

TEST_F(ResultSelectionDb, ASelectionBeyondColumn1024CopiesLikeAnyOther)
{
    QStringList columns;
    // 1030 columns go past 1024 and stay below the 1664 that PostgreSQL allows in a result.
    for (int i = 1; i <= 1030; ++i)
        columns << QStringLiteral("%1 AS c%1").arg(i);
    show(QStringLiteral("SELECT ") + columns.join(u','));
    select(1, 1, 1, 1030);
    const QString text = grid->selection();
    EXPECT_TRUE(text.startsWith(QStringLiteral("1  2  3"))) << text.left(20).toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("1029  1030")));
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(ResultSelectionDb, CtrlCCopiesWithTheProfilesTitleAndSeparatorSettings)
{
    show(QStringLiteral("SELECT 1 AS \"ID\", 'Widget' AS \"NAME\", '' AS empty"));
    // The last case ends in an empty column: NAME is filled to the 6 characters of Widget plus two
    // spaces, and the data line keeps its two trailing spaces.
    const struct {
        bool withHeader, tabSep;
        int lastCol;
        const char* text;
    } cases[] = {
        {false, false, 2, "1  Widget"},
        {true, false, 2, "ID  NAME\r\n1   Widget"},
        {true, true, 2, "ID\tNAME\r\n1\tWidget"},
        {true, false, 3, "ID  NAME    empty\r\n1   Widget  "},
    };
    for (const auto& c : cases) {
        globalInfo->userProfile()->setCopyResultWithHeader(c.withHeader);
        globalInfo->userProfile()->setCopyColumsTabSep(c.tabSep);
        select(1, 1, 1, c.lastCol);
        // A known text is put on the clipboard first, so a key press that copies nothing does not
        // pass on what the previous case left there.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(grid->grid().view(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(c.text)) << c.text;
    }
    // One empty cell copies as an empty text.
    select(1, 3, 1, 3);
    // Matters most here: without it, an empty clipboard could not be told from a copy that never
    // took place.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(grid->grid().view(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(ResultSelectionDb, TheRightButtonMovesOntoACellOutsideTheSelectionAndOpensTheMenu)
{
    show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    QMenu& menu = grid->resultMenu();

    // The click at 3, 2 lies inside rows 2 to 4, so the selection stays as it is while the clicked
    // cell is still recorded for the menu's commands.
    select(2, 1, 4, 2);
    QTest::mouseRelease(viewport(), Qt::RightButton, {}, cellPoint(3, 2));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(grid->clickedRow(), 3);
    EXPECT_EQ(grid->clickedColumn(), 2);
    expectSelection(2, 1, 4, 2);
    ASSERT_TRUE(zoomItem());
    EXPECT_TRUE(zoomItem()->isEnabled());
    menu.close();

    // Row 6 is outside, so the selection shrinks to the clicked cell.
    QTest::mouseRelease(viewport(), Qt::RightButton, {}, cellPoint(6, 1));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(grid->clickedRow(), 6);
    expectSelection(6, 1, 6, 1);
    menu.close();

    // On a title the menu opens without the cell's commands.
    PlatformFlexGrid::FlexGrid& cells = grid->grid();
    const QPoint title(TessaryUtil::Twips::toPixelsX(cells.ColPos(1) + 100),
                       TessaryUtil::Twips::toPixelsY(cells.RowHeight(0) / 2));
    // The titles may belong to another child widget than the data, so the widget at that point is
    // looked up and the position mapped to it.
    QWidget* titles = cells.childAt(title);
    ASSERT_TRUE(titles);
    QTest::mouseRelease(titles, Qt::RightButton, {}, titles->mapFrom(&cells, title));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(grid->clickedRow(), 0);
    EXPECT_FALSE(zoomItem()->isEnabled());
    menu.close();
}

TEST_F(ResultSelectionDb, DraggingTheSelectionHandsItsTextToTheDragAndTheClipboard)
{
    show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    RecordingDrag drag(*grid);
    // The distance is a platform setting, so the moves are derived from it: with 10 pixels, a move
    // of 5 must not start a drag and one of 11 must.
    const int distance = QApplication::startDragDistance();

    // Inside the selection: held still nothing happens, moved far enough a drag.
    select(2, 1, 3, 2);
    const QPoint from = cellPoint(2, 2);
    QTest::mousePress(viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport(), from + QPoint(distance / 2, 0));
    EXPECT_EQ(drag.drags, 0);
    QTest::mouseMove(viewport(), from + QPoint(distance + 1, 0));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, from + QPoint(distance + 1, 0));
    EXPECT_EQ(drag.drags, 1);
    EXPECT_EQ(drag.text, QStringLiteral("2  row 2\r\n3  row 3"));
    EXPECT_EQ(drag.allowed, Qt::DropActions(Qt::CopyAction));
    EXPECT_TRUE(drag.startedMeanwhile);
    // The text is already on the clipboard when the drag starts, not only after the drop.
    EXPECT_EQ(drag.clipboardMeanwhile, drag.text);
    EXPECT_FALSE(grid->dragStarted());
    expectSelection(2, 1, 3, 2);

    // A click inside without moving comes down on the cell.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, cellPoint(3, 1));
    expectSelection(3, 1, 3, 1);

    // Outside the selection the left button selects a range.
    QTest::mousePress(viewport(), Qt::LeftButton, {}, cellPoint(5, 1));
    QTest::mouseMove(viewport(), cellPoint(7, 2));
    QTest::mouseRelease(viewport(), Qt::LeftButton, {}, cellPoint(7, 2));
    // Still the one drag from before: a press outside the selection must not start another.
    EXPECT_EQ(drag.drags, 1);
    EXPECT_EQ(grid->selection(), QStringLiteral("5  row 5\r\n6  row 6\r\n7  row 7"));
}

TEST_F(ResultSelectionDb, ADoubleClickRunsTheCellZoomCommand)
{
    show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    ASSERT_TRUE(zoomItem());
    int zooms = 0;
    QObject::connect(zoomItem(), &QAction::triggered, [&] { ++zooms; });
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, cellPoint(2, 2));
    EXPECT_EQ(zooms, 1);
    // Also while the menu last showed the item disabled.
    zoomItem()->setEnabled(false);
    // A disabled QAction does not emit triggered when it is triggered, so a second count shows
    // that the double click does not depend on the state the menu left behind.
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, cellPoint(3, 2));
    EXPECT_EQ(zooms, 2);
}

}  // namespace

// Row fields are kept only when asked for. The setting is made before the statement is shown
// again, so its rows are read with it in force.
TEST_F(ResultSelectionDb, KeptRowFieldsAreTheSelectedRowsValuesAsReadWhole)
{
    show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    select(1, 1, 2, 2);
    EXPECT_TRUE(grid->selectedRowFields().isEmpty());

    grid->setKeepRowFields(true);
    grid->setLimitForLong(1048576);
    // Two lines, and longer than the profile's limit for long values.
    const QString note = QStringLiteral("two\r\nlines ") + QString(3000, u'y');
    show(QStringLiteral("SELECT id, name, CASE WHEN id = 2 THEN 'two' || chr(13) || chr(10) || 'lines ' || "
                        "repeat('y', 3000) END AS note FROM grid_rows ORDER BY id"));
    const QString null = globalInfo->userProfile()->repOfNullValue();
    // Only columns 1 and 2 are selected, and from the bottom up; the fields still include the
    // note, and the rows come in grid order.
    select(3, 2, 2, 1);
    EXPECT_EQ(grid->selectedRowFields(),
              QList<QStringList>({{"2", "row 2", note}, {"3", "row 3", null}}));
    // Rows fetched later are kept as well.
    grid->mnuToTheEnd_Click();
    ASSERT_EQ(grid->rowsShown(), 100);
    select(100, 1, 99, 1);
    EXPECT_EQ(grid->selectedRowFields(),
              QList<QStringList>({{"99", "row 99", null}, {"100", "row 100", null}}));

    // Switching the setting off gives an empty list even though rows are still selected.
    grid->setKeepRowFields(false);
    EXPECT_TRUE(grid->selectedRowFields().isEmpty());
}
