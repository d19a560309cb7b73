/*
 * Runs statements on a PostgreSQL session and checks how the result grid fills, formats and
 * extends itself. The tests open a result with show(), then scroll, resize or call
 * showNextResult() and compare the number and order of the rows held. Fetches started by a scroll
 * or a resize are deferred, so settle() has to run before their effect is checked. Tests that
 * disturb a waiting fetch queue a zero timer right after the resize, which places the disturbance
 * inside that wait. The scripted prompt collects the dialogs and messages on the way, and an empty
 * record list proves that the grid stayed silent.
 */
#include "controls/query/reportfont.h"
#include "controls/query/resultgridfixture.h"

#include "dblayer/column.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using namespace ResultGridTest;

namespace {

TEST_F(ResultGridDb, TheFirstBlockHoldsTwiceTheVisibleRowsWithCountsAndStatement)
{
    grid->setShowSQLStatement(true);
    show(QStringLiteral("SELECT id,\tname\r\nFROM grid_rows ORDER BY id"));
    EXPECT_EQ(grid->visibleRows(), 10);
    EXPECT_EQ(grid->rowsShown(), 20);
    EXPECT_FALSE(grid->endOfResultReached());
    expectRowsInOrder();
    EXPECT_EQ(grid->grid().TextMatrix(0, 2), QStringLiteral("name"));
    EXPECT_EQ(grid->grid().TextMatrix(20, 2), QStringLiteral("row 20"));
    EXPECT_EQ(grid->statusPanelText(1), QStringLiteral("Fetched Rows"));
    EXPECT_EQ(grid->statusPanelText(2), QStringLiteral(" 20"));
    // The tab, the carriage return and the line feed each become one space, so the line break
    // leaves two spaces before FROM.
    EXPECT_EQ(grid->statusPanelText(3), QStringLiteral("SELECT id, name  FROM grid_rows ORDER BY id"));
    EXPECT_EQ(grid->grid().TopRow(), 1);
    EXPECT_EQ(grid->grid().Row(), 1);
    EXPECT_EQ(grid->grid().Col(), 1);
    EXPECT_EQ(grid->grid().Tag(), QStringLiteral("IAMREADY"));
    EXPECT_EQ(grid->rowHeight(), grid->grid().RowHeight(1));
    // Panels count from 1 to 3; a number outside that range gives -1.
    for (int panel : {0, -1, 4})
        EXPECT_EQ(grid->getLeftOfStatusBarPanel(panel), -1) << panel;
    EXPECT_EQ(grid->getLeftOfStatusBarPanel(1), 0);
    EXPECT_EQ(grid->getLeftOfStatusBarPanel(2), 2540);
    // A panel starts where the widths before it end: 0, then 2540, then 2540 + 2947 = 5487.
    EXPECT_EQ(grid->getLeftOfStatusBarPanel(3), 2540 + 2947);
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(ResultGridDb, ASmallResultIsReadWholeAndAResizeFetchesNothingMore)
{
    const struct {
        const char* statement;
        // The title row counts too: five result rows make six grid rows. An empty result still has
        // two, the titles and one blank row.
        int gridRows;
    } cases[] = {
        {"SELECT id, name FROM grid_rows WHERE id <= 5 ORDER BY id", 6},
        {"SELECT id, name FROM grid_rows WHERE id < 0", 2},
    };
    for (const auto& c : cases) {
        show(QString::fromLatin1(c.statement));
        EXPECT_TRUE(grid->endOfResultReached()) << c.statement;
        EXPECT_EQ(grid->grid().Rows(), c.gridRows) << c.statement;
        // The row number in column 0 tells the blank row of an empty result from a real first row.
        EXPECT_EQ(grid->grid().TextMatrix(1, 0), c.gridRows == 2 ? QString() : QStringLiteral("1"));
        // Room for 30 rows would call for another block, but the end has been reached, so the
        // count must not move. The height goes back to 10 rows for the next case.
        showRows(30);
        EXPECT_EQ(grid->grid().Rows(), c.gridRows) << c.statement;
        showRows(10);
    }
}

TEST_F(ResultGridDb, AggregateRowsStandBetweenTitlesAndData)
{
    // The aggregate result is given just a name and is not opened, so the number of rows set aside
    // follows from the name alone. The null case comes last and shows that the rows of the case
    // before are given up again.
    const struct {
        const char* name;
        int aggregateRows;
    } cases[] = {{"MINMAX", 2}, {"SUM", 1}, {nullptr, 0}};
    for (const auto& c : cases) {
        std::shared_ptr<TessaryDBL::Result> aggregate;
        if (c.name) {
            aggregate = std::make_shared<TessaryDBL::Result>();
            aggregate->setResultName(QString::fromLatin1(c.name));
        }
        grid->setAggregatResult(aggregate);
        EXPECT_EQ(grid->aggregateRowCount(), c.aggregateRows);
        show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
        PlatformFlexGrid::FlexGrid& cells = grid->grid();
        // With MINMAX the titles and two aggregate rows are fixed, so data starts at grid row 3
        // and the 20 rows of the first block bring the grid to 23 rows.
        EXPECT_EQ(cells.FixedRows(), c.aggregateRows + 1);
        EXPECT_EQ(cells.TextMatrix(c.aggregateRows + 1, 0), QStringLiteral("1"));
        EXPECT_EQ(cells.TextMatrix(c.aggregateRows + 1, 1), QStringLiteral("1"));
        EXPECT_EQ(cells.Rows(), c.aggregateRows + 21);
        EXPECT_EQ(cells.TopRow(), c.aggregateRows + 1);
        // Without aggregate rows the row numbers are fitted too.
        EXPECT_EQ(cells.ColWidth(0) > 0, c.aggregateRows == 0) << c.aggregateRows;
    }
}

TEST_F(ResultGridDb, EachRowCountsTwiceAgainstTheLimitOfAFurtherBlock)
{
    show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    // A row is added while the count is below the limit and raises it by two. A limit of 5 goes 2,
    // 4, 6 and stops after three rows; limits of 1 and 0 still add one row.
    const struct {
        int maxRows;
        int added;
    } cases[] = {{10, 5}, {5, 3}, {1, 1}, {0, 1}};
    for (const auto& c : cases) {
        const int before = grid->rowsShown();
        int count = 0;
        EXPECT_TRUE(grid->showNextResult(c.maxRows, count));
        EXPECT_EQ(grid->rowsShown() - before, c.added) << c.maxRows;
    }
    expectRowsInOrder();
    // The four calls add 5 + 3 + 1 + 1 = 10 rows to the 20 of the first block.
    EXPECT_EQ(grid->statusPanelText(2), QStringLiteral(" 30"));
    EXPECT_FALSE(grid->navigating());
}

TEST_F(ResultGridDb, AGridLowerThanOneRowStillReadsOne)
{
    // The layout keeps the grid at least a navigation bar high, so only rows
    // of a large font are higher than the grid.
    globalInfo->userProfile()->setReportFont(QStringLiteral("DejaVu Sans"), false, false, 24, false, false);
    grid->setGlobalInfo(globalInfo);
    grid->resize(600, 40);
    show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    // No row fits whole, and twice zero would read nothing. One row is read all the same, as with
    // a limit of 0 for a further block.
    EXPECT_EQ(grid->visibleRows(), 0);
    EXPECT_EQ(grid->rowsShown(), 1);
}

TEST_F(ResultGridDb, ScrollingOrResizingToTheLastRowAppends)
{
    show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    grid->grid().setTopRow(20);
    settle();
    // Ten visible rows are the limit of the further block, and as each row counts twice, five are
    // added to the 20.
    EXPECT_EQ(grid->rowsShown(), 25);
    expectRowsInOrder();

    showRows(40);
    // The block depends on the height the layout really gives, so just the growth is checked, not
    // a number.
    EXPECT_GT(grid->rowsShown(), 25);
    expectRowsInOrder();

    // To the end, block by block: the last scroll finds no rows left.
    for (int i = 0; i < 40 && !grid->endOfResultReached(); ++i) {
        grid->grid().setTopRow(grid->grid().Rows() - 1);
        settle();
    }
    EXPECT_TRUE(grid->endOfResultReached());
    EXPECT_EQ(grid->rowsShown(), 100);
    expectRowsInOrder();
}

TEST_F(ResultGridDb, CellsShowNullTextAlignmentsAndTheLongLimit)
{
    globalInfo->userProfile()->setRepOfNullValue(QStringLiteral("<nil>"));
    ASSERT_TRUE(DblTest::execute(
        session.first,
        "CREATE TEMP TABLE typed (s smallint, i integer, b bigint, n numeric(10,2), d double precision, "
        "dt date, t time, ts timestamp, v varchar(20), tx text)"));
    ASSERT_TRUE(DblTest::execute(session.first, "INSERT INTO typed VALUES (1, 2, 3, 4.5, 6.5, '2024-01-02', "
                                                "'10:11:12', '2024-01-02 10:11:12', NULL, repeat('x', 2000))"));
    show(QStringLiteral("SELECT * FROM typed"));
    PlatformFlexGrid::FlexGrid& cells = grid->grid();
    const QStringList names = {"s", "i", "b", "n", "d", "dt", "t", "ts", "v", "tx"};
    for (int col = 1; col <= names.size(); ++col) {
        // The first column has the left alignment although it holds a smallint. The text columns 9
        // and 10 have it too, while the numbers and dates in columns 2 to 8 have the other value.
        const bool left = col == 1 || col >= 9;
        EXPECT_EQ(cells.ColAlignment(col), left ? 1 : 7) << names[col - 1].toStdString();
        // CellAlignment() speaks of the current cell, so the title cell has to be made current
        // first.
        cells.setRow(0);
        cells.setCol(col);
        EXPECT_EQ(cells.CellAlignment(), 4);
        EXPECT_EQ(cells.TextMatrix(0, col), names[col - 1]);
    }
    EXPECT_EQ(cells.TextMatrix(1, 9), QStringLiteral("<nil>"));
    // The value has 2000 characters; the grid keeps the first 1024.
    EXPECT_EQ(cells.TextMatrix(1, 10), QString(1024, u'x'));
    EXPECT_EQ(cells.TextMatrix(1, 4), QStringLiteral("4.50"));
}

TEST_F(ResultGridDb, TheReplaceOptionBlanksControlCharactersOfTextAndBytesOnly)
{
    ASSERT_TRUE(DblTest::execute(session.first, "CREATE TEMP TABLE raw (v varchar(20), tx text, by bytea)"));
    // The bytea literal holds the three bytes of a, tab and b, so it can be compared with the same
    // text as the varchar column.
    ASSERT_TRUE(DblTest::execute(session.first,
                                 "INSERT INTO raw VALUES (E'a\\tb', E'a\\tb\\r\\nc', '\\x610962'::bytea)"));
    const QString tab = QStringLiteral("a\tb");
    for (bool replace : {false, true}) {
        // The option is set before show(), because the cells get their text while the result is
        // shown.
        globalInfo->userProfile()->setReplaceNonCharsInLongColumns(replace);
        show(QStringLiteral("SELECT v, tx, by FROM raw"));
        PlatformFlexGrid::FlexGrid& cells = grid->grid();
        EXPECT_EQ(cells.TextMatrix(1, 1), tab) << replace;
        // The option turns each control character into one space: the tab gives one, the carriage
        // return and line feed give two. The varchar column above keeps its tab in both passes.
        EXPECT_EQ(cells.TextMatrix(1, 2), replace ? QStringLiteral("a b  c") : QStringLiteral("a\tb\r\nc"));
        EXPECT_EQ(cells.TextMatrix(1, 3), replace ? QStringLiteral("a b") : tab);
        // The text export blanks them either way.
        QString exported;
        grid->getColDataToString(2, exported);
        EXPECT_EQ(exported, QStringLiteral("a b  c"));
    }
}

TEST_F(ResultGridDb, TheFontCommandChangesThisGridAndTheSessionFont)
{
    show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    int fontChanges = 0;
    QObject::connect(grid, &ResultGrid::FontChange, [&] { ++fontChanges; });
    QAction* fontItem = nullptr;
    for (QAction* action : grid->resultMenu().actions())
        fontItem = action->text() == QStringLiteral("&Font") ? action : fontItem;
    ASSERT_TRUE(fontItem);

    const QFont before = grid->grid().cellFont();
    // No font stands for a cancelled dialog. The dialog is still recorded, but neither the grid's
    // font nor the signal count may change.
    prompt.answerFont(std::nullopt);
    fontItem->trigger();
    EXPECT_EQ(grid->grid().cellFont(), before);
    EXPECT_EQ(fontChanges, 0);
    EXPECT_EQ(prompt.records().size(), 1);

    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPointSize(14);
    chosen.setBold(true);
    prompt.answerFont(chosen);
    fontItem->trigger();
    EXPECT_EQ(grid->grid().cellFont().pointSize(), 14);
    EXPECT_TRUE(grid->grid().cellFont().bold());
    EXPECT_EQ(fontChanges, 1);
    QFont stored;
    // The font is read back from the profile, which shows that the choice went beyond this grid.
    // The family is compared with the one the grid has, so the check does not depend on the
    // requested name.
    ASSERT_TRUE(TessaryQCon::readReportFont(*globalInfo->userProfile(), stored));
    EXPECT_EQ(stored.family(), grid->grid().cellFont().family());
    EXPECT_EQ(stored.pointSize(), 14);
    EXPECT_TRUE(stored.bold());
    EXPECT_EQ(prompt.records().size(), 2);
}

// A resize fetch lets the event loop run once before it fetches. What the
// host or the user does then must not start a second fetch or touch a
// closed result.
TEST_F(ResultGridDb, WhatHappensWhileTheResizeFetchWaitsStartsNoSecondFetch)
{
    show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    int rowsDuringWait = -1;
    bool navigatingDuringWait = false;
    // RowHeight() is divided by 15 to get the pixels that resize() takes. Multiplying first loses
    // less to the integer division: a height of 247 gives 30 * 247 / 15 = 494, while 247 / 15 * 30
    // would give 480.
    grid->resize(600, 30 * grid->grid().RowHeight(0) / 15 + 18);
    // The timer is queued after the resize and fires while the fetch waits. At that moment the
    // grid already counts as navigating but still has its 20 rows. The further resize and the
    // scroll to the last row would each start a fetch at any other time.
    QTimer::singleShot(0, grid, [&] {
        rowsDuringWait = grid->rowsShown();
        navigatingDuringWait = grid->navigating();
        grid->resize(grid->width(), grid->height() + 40);
        grid->grid().setTopRow(grid->grid().Rows() - 1);
    });
    settle();
    EXPECT_EQ(rowsDuringWait, 20);
    EXPECT_TRUE(navigatingDuringWait);
    EXPECT_GT(grid->rowsShown(), 20);
    expectRowsInOrder();
    EXPECT_FALSE(grid->navigating());
}

TEST_F(ResultGridDb, CancelClickedWhileTheResizeFetchWaitsStopsTheNextOne)
{
    show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    QPushButton* cancel = nullptr;
    for (QPushButton* button : grid->findChildren<QPushButton*>())
        cancel = button->text() == QStringLiteral("&Cancel") ? button : cancel;
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->isVisible());
    bool shownThen = false;
    grid->resize(600, 30 * grid->grid().RowHeight(0) / 15 + 18);
    QTimer::singleShot(0, grid, [&] {
        shownThen = cancel->isVisible();
        // The click does not stop the fetch already waiting, which still adds its rows. It leaves
        // a request behind for the next one.
        cancel->click();
    });
    settle();
    EXPECT_TRUE(shownThen);
    const int rows = grid->rowsShown();
    EXPECT_GT(rows, 20);
    EXPECT_TRUE(grid->cancelFetchRequested());

    // This resize uses up the request: no row is added, the flag is cleared and the button is
    // hidden again.
    showRows(60);
    EXPECT_EQ(grid->rowsShown(), rows);
    EXPECT_FALSE(grid->cancelFetchRequested());
    EXPECT_FALSE(cancel->isVisible());
}

TEST_F(ResultGridDb, ANewResultOrADeletedGridWhileTheResizeFetchWaitsEndsIt)
{
    std::shared_ptr<TessaryDBL::Result> shown = show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    grid->resize(600, 30 * grid->grid().RowHeight(0) / 15 + 18);
    bool navigatingThen = false;
    QTimer::singleShot(0, grid, [&] {
        navigatingThen = grid->navigating();
        grid->setResult(nullptr);
    });
    settle();
    EXPECT_TRUE(navigatingThen);
    EXPECT_EQ(grid->rowsShown(), 20);
    EXPECT_FALSE(grid->result());
    // The test's own pointer keeps the result object alive, so it can be seen that the grid closed
    // the handle and did not merely let go of the object.
    EXPECT_EQ(shown->hResult(), nullptr);

    show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    grid->resize(600, 800);
    // The grid is deleted while its own fetch is waiting, so the fetch must not touch a member
    // when it resumes. The guarded pointer turns null by itself.
    QTimer::singleShot(0, grid, [&] { delete grid; });
    settle();
    EXPECT_TRUE(grid.isNull());
    EXPECT_TRUE(prompt.records().isEmpty());
}

// The result window shares the session connection: a statement failing on
// it between two blocks must not cost the grid its open result.
TEST_F(ResultGridDb, AFailingStatementBetweenTwoBlocksLosesNoRow)
{
    show(QStringLiteral("SELECT id, name FROM grid_rows ORDER BY id"));
    EXPECT_FALSE(DblTest::execute(session.first, "SELECT 1 / 0"));
    // The failed statement may leave a message of its own. Clearing it makes the check at the end
    // speak of the fetches alone.
    prompt.clear();
    // A limit of 10 adds five rows, so the 80 rows after the first block need 16 calls with rows,
    // well within the 40 rounds.
    for (int i = 0; i < 40 && !grid->endOfResultReached(); ++i) {
        int count = 0;
        ASSERT_TRUE(grid->showNextResult(10, count));
    }
    EXPECT_EQ(grid->rowsShown(), 100);
    expectRowsInOrder();
    EXPECT_TRUE(prompt.records().isEmpty());
}

}  // namespace
