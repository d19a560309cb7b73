// Moving through results in the result grid: the steps, the fetch loop with
// Cancel (also while the server is waited for), Top, End and Goto, the
// clipped view's window over a scrollable cursor, the navigation bars and the
// keys, on 1,000 rows of the test database.
#include "controls/query/results/resultgrid.h"

#include "controls/common/imagecontrol.h"
#include "controls/common/navigatebar.h"
#include "dblayer/column.h"
#include "dblayer/dbfixture.h"
#include "dblayer/failingresult.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "resultgridprobe.h"
#include "support/driventimers.h"
#include "support/testdb.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

using TessaryCCon::NavigateBar;
using TessaryDBL::brivaneSimpleMode;
using TessaryDBL::brivaneVirtualMode;
using ResultGridTest::ProbeGrid;
using TessaryUtil::PromptIcon;
using TessaryUtil::PromptKind;

namespace {

// The ids run from 1 to 1000 without a gap and the statement sorts by them, so a row's id is also
// its position in the result. Many tests rely on this: they compare id(row) with the number the
// grid shows beside it, and a skipped, doubled or misnumbered row shows up as a mismatch. Without
// ORDER BY the server would promise no such order.
const QString rows1000 = QStringLiteral("SELECT id, name FROM nav_rows ORDER BY id");
// The driver sends 1,000 rows a block; every row after the first block makes
// the server wait 2 ms, 2 s a block.
const QString slowBlocks = QStringLiteral("SELECT g AS id, CASE WHEN g > 1000 THEN pg_sleep(0.002)::text END AS pause "
                                          "FROM generate_series(1, 3000) g");

// Every test gets its own session, its own nav_rows table and its own exposed grid. A test opens a
// statement through show() or showIn(), drives the grid by method, menu action, key, wheel or bar
// signal, and then reads the outcome from the cells, the grid's state and the recorded prompts.
// Prompt answers must be queued before the action that asks for them, because the action runs to
// its end inside the call.
class Navigation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        // A temporary table exists only in the server session that made it. Tests that replace
        // session.first with another connection therefore cannot select from nav_rows and use
        // generate_series instead.
        ASSERT_TRUE(DblTest::execute(session.first, "CREATE TEMP TABLE nav_rows AS SELECT g AS id, "
                                                    "'row ' || g AS name FROM generate_series(1, 1000) g"));
        grid = new ProbeGrid;
        grid->setGlobalInfo(globalInfo);
        grid->resize(600, 300);
        grid->show();
        // How many rows fit, and which of them are visible, depends on a window that is laid out,
        // so no test starts before the grid is on the screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
    }
    // One test deletes the grid itself while End of Result runs. The QPointer is null from then
    // on, and deleting null does nothing, so the grid is not destroyed twice. This runs before the
    // fixture's members go, so the grid is gone before the session it reads from.
    void TearDown() override { delete grid.data(); }

    // Opens a statement as a host does, in the given result mode, and shows it.
    std::shared_ptr<TessaryDBL::Result> show(const QString& statement, int mode)
    {
        // Connection, mode and the text for NULL are set before the result is opened. The text
        // comes from the same user profile the grid is given, so tests can compare cells with the
        // profile's value.
        auto result = std::make_shared<TessaryDBL::Result>();
        result->setConnection(session.first);
        result->setResultMode(mode);
        result->setRepresentationOfNullValue(globalInfo->userProfile()->repOfNullValue());
        EXPECT_TRUE(result->openResult(statement, TessaryDBL::Internal));
        grid->setResult(result);
        grid->showResult();
        settle();
        return result;
    }

    // Shows a statement in a grid of `visible` rows (titles counted).
    std::shared_ptr<TessaryDBL::Result> showIn(int visible, const QString& statement, int mode)
    {
        // The rows must be on the screen before the height is tried, since visibleRows() is what
        // the loop below measures.
        show(statement, mode);
        // The height grows pixel by pixel from 40 until the wanted number of rows fits. This
        // avoids any assumption about row height or font. If no height below 2000 gives that
        // number, the check after the loop reports it.
        for (int height = 40; height < 2000 && grid->visibleRows() != visible; ++height)
            grid->resize(600, height);
        EXPECT_EQ(grid->visibleRows(), visible);
        settle();
        // Growing the grid makes it fetch more rows, so after the resizing its content depends on
        // the way it got there. Showing the statement again at the final height gives a defined
        // start: with 10 visible rows the first block is 20 rows, which makes 21 grid rows with
        // the titles.
        return show(statement, mode);
    }

    static void settle()
    {
        // Handling one event can post others, such as a layout that follows a resize, so a single
        // round could leave work undone.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    PlatformFlexGrid::FlexGrid& cells() const { return grid->grid(); }
    // Column 0 holds the row number the grid writes itself, and column 1 is the first column of
    // the result. The two come from different sources, which is why tests compare them.
    QString number(int row) const { return cells().TextMatrix(row, 0); }
    QString id(int row) const { return cells().TextMatrix(row, 1); }

    // The text must match exactly, with the ampersand of the mnemonic. Callers trigger the
    // returned action without testing it, so a renamed menu item ends in a null pointer here and
    // not in a failed expectation.
    QAction* action(const QString& text) const
    {
        for (QAction* item : grid->resultMenu().findChildren<QAction*>())
            if (item->text() == text)
                return item;
        // An action can be listed in a submenu without being a child object of the menu, so the
        // submenus' own lists are searched after the object tree.
        for (QMenu* menu : grid->resultMenu().findChildren<QMenu*>())
            for (QAction* item : menu->actions())
                if (item->text() == text)
                    return item;
        return nullptr;
    }

    // The button is found even while it is hidden, because findChildren does not look at
    // visibility. Tests can therefore fetch it before the loop that shows it has begun.
    QPushButton* cancelButton() const
    {
        for (QPushButton* button : grid->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("&Cancel"))
                return button;
        return nullptr;
    }

    // Tests use session.first for the grid's statements and for their own. Some put a fresh
    // connection there, either because they end the server session or because they need another
    // block size.
    DblTest::Session session;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    // Takes the place of the user at every prompt: it hands out the queued answers and records
    // what was asked. An empty list of records proves that a command ran without a message.
    TessaryUtil::ScopedScriptedPrompt prompt;
    QPointer<ProbeGrid> grid;
};

// --- the two moves every step is built from ---

TEST_F(Navigation, TheTopRowIsClampedAndTheCurrentRowStaysInTheData)
{
    showIn(10, rows1000, brivaneSimpleMode);
    // Row 5000 is far beyond the grid. The furthest top row the control itself allows is found by
    // asking for the last row, and both ways must arrive at the same place.
    grid->moveTopRow(5000);
    const int clamped = cells().TopRow();
    cells().setTopRow(cells().Rows() - 1);
    EXPECT_EQ(clamped, cells().TopRow());

    // Two aggregate rows: row 2 is one of them, top row 1 lands below them.
    auto aggregate = std::make_shared<TessaryDBL::Result>();
    aggregate->setResultName(QStringLiteral("MINMAX"));
    grid->setAggregatResult(aggregate);
    show(rows1000, brivaneSimpleMode);
    // Row 4 is set first so that the refused move to row 2 can be told from a current row that was
    // never set. With two aggregate rows, data starts at grid row 3.
    grid->setRow(4);
    grid->setRow(2);
    EXPECT_EQ(cells().Row(), 4);
    grid->moveTopRow(1);
    EXPECT_EQ(cells().TopRow(), 3);
    grid->setAggregatResult(nullptr);

    // A grid of the titles alone: nothing moves.
    show(QStringLiteral("SELECT id, name FROM nav_rows WHERE id < 0"), brivaneVirtualMode);
    ASSERT_EQ(cells().Rows(), 1);
    grid->moveTopRow(1);
    grid->setRow(1);
    grid->nextPage();
    EXPECT_EQ(cells().Rows(), 1);
    EXPECT_EQ(cells().Row(), 0);
    EXPECT_EQ(grid->rowHeight(), 0);
}

// With 20 visible rows, titles included, 19 data rows fit, and the first block of 40 gives 41 grid
// rows. Next page adds 19 rows, which makes 60, and moves the top from row 1 to row 19. Row 19 was
// the last one visible before, so it is the row of overlap.
TEST_F(Navigation, NextPageInTheClippedViewAppendsAPageAndKeepsOneRowOfOverlap)
{
    showIn(20, rows1000, brivaneVirtualMode);
    ASSERT_EQ(cells().Rows(), 41);
    ASSERT_EQ(cells().TopRow(), 1);
    ASSERT_EQ(cells().Row(), 1);
    grid->mnuToNextPage_Click();
    EXPECT_EQ(cells().Rows(), 60);
    EXPECT_EQ(cells().TopRow(), 19);
    EXPECT_EQ(cells().Row(), 19);
    EXPECT_EQ(id(59), QStringLiteral("59"));
    EXPECT_EQ(number(59), QStringLiteral("59"));
    EXPECT_FALSE(grid->navigating());
}

// --- the grid follows its window ---

TEST_F(Navigation, AGridThatGrowsShowsTheRowsThatFit)
{
    for (int mode : {brivaneSimpleMode, brivaneVirtualMode}) {
        SCOPED_TRACE(mode);
        showIn(3, rows1000, mode);
        ASSERT_EQ(cells().Rows(), 7);
        grid->resize(600, 900);
        // The grid may need several rounds to fill the new height, as rows that arrive can call
        // for more, so the events get more turns than a single settle() gives.
        for (int i = 0; i < 10; ++i)
            settle();
        EXPECT_GT(cells().Rows(), grid->visibleRows());
        // The last row must lie below the visible part. The grid holds more than fits, so there is
        // still something to scroll to.
        EXPECT_FALSE(cells().RowIsVisible(cells().Rows() - 1));
        EXPECT_EQ(cells().TopRow(), 1);
        for (int row = 1; row < cells().Rows(); ++row) {
            ASSERT_EQ(id(row), QString::number(row));
            ASSERT_EQ(number(row), id(row));
        }
    }
}

// The clipped view has no scroll bar to move: at the window's last row the
// keys and the wheel read on.
TEST_F(Navigation, KeysAndTheWheelAtTheLastFetchedRowReadOn)
{
    enum Input { down, pageDown, wheel };
    for (const Input input : {down, pageDown, wheel}) {
        SCOPED_TRACE(input);
        showIn(10, rows1000, brivaneVirtualMode);
        // With 10 visible rows the grid has 21 rows, so the last fetched row is 20. Each input
        // starts from a freshly shown result, because the one before it has already read on.
        const int last = cells().Rows() - 1;
        // moveTopRow clamps the request, so the window ends at the last fetched row and that row
        // becomes the current one. Only from there must an input fetch to have any effect.
        grid->moveTopRow(last);
        cells().setRow(last);
        const int top = cells().TopRow();
        cells().setFocus();
        QWidget* viewport = cells().view()->viewport();
        const QPointF at(10, 10);
        // An angle delta of -120 is one notch of a usual wheel towards the user, that is,
        // downwards.
        QWheelEvent turn(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        switch (input) {
        case down:
            QTest::keyClick(cells().view(), Qt::Key_Down);
            break;
        case pageDown:
            QTest::keyClick(cells().view(), Qt::Key_PageDown);
            break;
        case wheel:
            QApplication::sendEvent(viewport, &turn);
            break;
        }
        settle();
        EXPECT_GT(cells().Rows(), last + 1);
        // The wheel scrolls and the keys move the current cell, so progress shows in the top row
        // for one and in the current row for the others.
        if (input == wheel)
            EXPECT_GT(cells().TopRow(), top);
        else
            EXPECT_GT(cells().Row(), last);
        EXPECT_TRUE(cells().RowIsVisible(cells().Row()));
        for (int row = 1; row < cells().Rows(); ++row) {
            ASSERT_EQ(id(row), QString::number(row));
            ASSERT_EQ(number(row), id(row));
        }
        EXPECT_FALSE(grid->navigating());
    }
}

// --- End of Result and the fetch loop ---

TEST_F(Navigation, EndOfResultReadsToTheEndOnceAndThenOnlyMoves)
{
    for (int mode : {brivaneSimpleMode, brivaneVirtualMode}) {
        showIn(10, rows1000, mode);
        grid->mnuToTheEnd_Click();
        EXPECT_TRUE(grid->endOfResultReached()) << mode;
        const int rows = cells().Rows();
        // The last grid row holds id 1000 in both modes, but its position differs: the simple view
        // keeps all rows and has it at row 1000, while the clipped view keeps only its window.
        EXPECT_EQ(id(rows - 1), QStringLiteral("1000")) << mode;
        EXPECT_EQ(cells().Row(), cells().TopRow()) << mode;
        EXPECT_TRUE(cells().RowIsVisible(rows - 1)) << mode;
        EXPECT_EQ(grid->statusPanelText(2), QStringLiteral("Unknown")) << mode;

        // The second call starts from the top again. The row count must stay as it is, since
        // everything has been read, and only the top row may move.
        grid->moveTopRow(1);
        grid->mnuToTheEnd_Click();
        EXPECT_EQ(cells().Rows(), rows) << mode;
        EXPECT_EQ(id(rows - 1), QStringLiteral("1000")) << mode;
        EXPECT_GT(cells().TopRow(), 1) << mode;
        EXPECT_TRUE(prompt.records().isEmpty()) << mode;
    }
}

// The simple view reads to the end with the grid's views told of the new rows
// once, and ends as every pass shown one by one would leave it.
TEST_F(Navigation, EndOfResultInTheSimpleViewShowsEveryRowAtOnce)
{
    showIn(10, rows1000, brivaneSimpleMode);
    int insertions = 0;
    // The counter is connected after the first block is shown, so it counts only what End of
    // Result inserts. Rows 21 to 1000 must arrive as one insertion; one signal for each pass would
    // make the count higher.
    QObject::connect(cells().view()->model(), &QAbstractItemModel::rowsInserted, grid, [&] { ++insertions; });
    action(QStringLiteral("&End of Result"))->trigger();

    EXPECT_EQ(insertions, 1);
    EXPECT_TRUE(grid->endOfResultReached());
    ASSERT_EQ(grid->rowsShown(), 1000);
    ASSERT_EQ(cells().Rows(), 1001);
    for (int row = 1; row < cells().Rows(); ++row) {
        ASSERT_EQ(number(row), QString::number(row));
        ASSERT_EQ(id(row), QString::number(row));
    }
    EXPECT_EQ(cells().view()->model()->rowCount(), 1001);
    EXPECT_TRUE(cells().RowIsVisible(1000));
    EXPECT_EQ(cells().Row(), cells().TopRow());
    EXPECT_EQ(cells().Col(), 2);
    EXPECT_EQ(cells().RowSel(), cells().Row());
    EXPECT_EQ(cells().ColSel(), cells().Col());
    const QItemSelectionModel& selection = *cells().view()->selectionModel();
    // The control keeps a current cell of its own beside the selection model of its view. Both
    // must name the same cell, and no other cell may be left selected after the large insertion.
    EXPECT_EQ(selection.currentIndex(), cells().view()->model()->index(cells().Row(), 2));
    EXPECT_EQ(selection.selectedIndexes(), QModelIndexList{selection.currentIndex()});
    EXPECT_EQ(grid->statusPanelText(2), QStringLiteral("Unknown"));
    EXPECT_FALSE(grid->navigating());
    EXPECT_TRUE(grid->checkCursor());
    EXPECT_TRUE(prompt.records().isEmpty());
}

// A long read to the end takes many rows at a time: every value reads as
// the row-by-row read gives it, NULLs, texts beyond ASCII and texts longer
// than the buffers of such a read among them.
TEST_F(Navigation, EndOfResultOverManyRowsShowsEveryValueAsARowByRowReadDoes)
{
    // Each column covers one risk. Every seventh greeting is NULL, the others hold letters beyond
    // ASCII, and rows such as 3, 1003 and 2003 have a note of 1,500 characters plus the number.
    // The numeric, timestamp and boolean columns check that both ways of reading format values
    // alike.
    const QString manyRows = QStringLiteral(
        "SELECT g AS id, CASE WHEN g % 7 = 0 THEN NULL ELSE 'Grüße ' || g END AS greeting, "
        "CASE WHEN g % 1000 = 3 THEN repeat('long ', 300) || g ELSE 'short ' || g END AS note, "
        "(g * 1.25)::numeric(12,2) AS amount, timestamp '2024-01-01' + g * interval '1 minute' AS at, "
        "g % 2 = 0 AS even FROM generate_series(1, 6000) g");
    showIn(10, manyRows, brivaneSimpleMode);
    action(QStringLiteral("&End of Result"))->trigger();
    ASSERT_TRUE(grid->endOfResultReached());
    ASSERT_EQ(grid->rowsShown(), 6000);

    TessaryDBL::Result rowByRow;
    rowByRow.setConnection(session.first);
    rowByRow.setRepresentationOfNullValue(globalInfo->userProfile()->repOfNullValue());
    // The comparison result needs the same NULL text and the same limit for long columns as the
    // grid. With other settings the long notes or the NULLs could differ for reasons that have
    // nothing to do with the way of reading.
    rowByRow.setLimitForLong(globalInfo->userProfile()->limitForLongColumn());
    ASSERT_TRUE(rowByRow.openResult(manyRows, TessaryDBL::Internal));
    for (int row = 1; row <= 6000; ++row) {
        // noRows() is asked as well as the return value of fetch(), so a read that ends early
        // fails here and not later at some stale value.
        ASSERT_TRUE(rowByRow.fetch() && !rowByRow.noRows());
        ASSERT_TRUE(rowByRow.getData());
        ASSERT_EQ(number(row), QString::number(row));
        for (short col = 1; col <= rowByRow.colCount(); ++col)
            ASSERT_EQ(cells().TextMatrix(row, col), rowByRow.column(col)->colValue()) << "row " << row << ", column " << col;
    }
    // These fixed cells guard against both reads being wrong in the same way: row 3 has the long
    // note, row 7 a NULL greeting, and row 6000 is even.
    EXPECT_TRUE(cells().TextMatrix(3, 3).startsWith(QStringLiteral("long long")));
    EXPECT_EQ(cells().TextMatrix(7, 2), globalInfo->userProfile()->repOfNullValue());
    EXPECT_EQ(cells().TextMatrix(6000, 6), QStringLiteral("TRUE"));
    EXPECT_TRUE(prompt.records().isEmpty());
}

// Cancel lets the running pass finish and only then ends the loop. The grid starts with 20 rows,
// the click comes while the first pass is under way, and that pass adds 5, so 25 rows remain. The
// end was not reached and must not be marked as reached.
TEST_F(Navigation, CancelDuringEndOfResultStopsAfterThePass)
{
    showIn(10, rows1000, brivaneSimpleMode);
    QPushButton* cancel = cancelButton();
    ASSERT_TRUE(cancel);
    bool shownThen = false;
    // A timer of zero fires as soon as events are processed. The next statement runs the fetch
    // loop, so the click lands inside that loop, at the first moment it lets events through.
    QTimer::singleShot(0, grid, [&] {
        shownThen = cancel->isVisible();
        cancel->click();
    });
    grid->mnuToTheEnd_Click();
    EXPECT_TRUE(shownThen);
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_EQ(grid->rowsShown(), 25);
    EXPECT_FALSE(grid->endOfResultReached());
    EXPECT_EQ(grid->statusPanelText(2), QStringLiteral("Unknown"));
    EXPECT_FALSE(grid->navigating());
    EXPECT_TRUE(grid->checkCursor());
}

// While End of Result lets the event loop run, everything but Cancel waits.
TEST_F(Navigation, WhileEndOfResultRunsNoOtherCommandReachesTheConnection)
{
    std::shared_ptr<TessaryDBL::Result> shown = showIn(10, rows1000, brivaneSimpleMode);
    QPushButton* cancel = cancelButton();
    // The start values are the opposite of what is expected below, so a timer that never fired
    // would fail the test.
    int rowsThen = -1;
    bool navigatingThen = false;
    bool cursorThen = true;
    QTimer::singleShot(0, grid, [&] {
        navigatingThen = grid->navigating();
        cursorThen = grid->checkCursor();
        rowsThen = grid->rowsShown();
        QTest::keyClick(cells().view(), Qt::Key_F5);
        action(QStringLiteral("&Refresh"))->trigger();
        action(QStringLiteral("&Goto Row ..."))->trigger();
        action(QStringLiteral("&End of Result"))->trigger();
        action(QStringLiteral("&Top of Result"))->trigger();
        // None of the commands above may have fetched, refreshed or moved anything. Goto also must
        // not ask, which the empty prompt list shows at the end.
        EXPECT_EQ(grid->rowsShown(), rowsThen);
        cancel->click();
    });
    grid->mnuToTheEnd_Click();
    EXPECT_TRUE(navigatingThen);
    EXPECT_FALSE(cursorThen);
    EXPECT_EQ(rowsThen, 20);
    EXPECT_EQ(grid->rowsShown(), 25);
    EXPECT_EQ(grid->result(), shown);
    EXPECT_TRUE(prompt.records().isEmpty());

    // The host closes the window during the loop: the loop ends there.
    QTimer::singleShot(0, grid, [&] { delete grid.data(); });
    grid->mnuToTheEnd_Click();
    // The loop returns into a grid that no longer exists, so after each round of events it has to
    // notice this before touching its own members. The hourglass belongs to globalInfo and
    // outlives the grid, so it must be turned off even on this way out.
    EXPECT_TRUE(grid.isNull());
    EXPECT_NE(globalInfo->hourglass()->state(), TessaryUtil::kxArrowHourglassOn);
}

// The fetch that waits for the server's next block lets the window run, and
// Cancel stops it there: the rows shown stay, the error says the fetch was
// cancelled, and the result has ended.
TEST_F(Navigation, CancelWhileEndOfResultWaitsForTheServerKeepsTheRowsShown)
{
    std::shared_ptr<TessaryDBL::Result> shown = showIn(10, slowBlocks, brivaneSimpleMode);
    QPushButton* cancel = cancelButton();
    ASSERT_TRUE(cancel);
    int ticksWaiting = 0;  // while the grid holds the first block and reads on
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, grid, [&] {
        // The first block holds 1,000 rows and the second takes the server about 2 s. Ticks that
        // see exactly 1,000 rows while the grid is navigating therefore fall into the wait. The
        // click comes at the third one, about 15 ms in, which proves that the window really runs
        // while the fetch waits.
        if (grid->rowsShown() == 1000 && grid->navigating() && ++ticksWaiting == 3)
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    ticker.start();
    grid->mnuToTheEnd_Click();
    ticker.stop();

    EXPECT_GE(ticksWaiting, 3);
    EXPECT_EQ(grid->rowsShown(), 1000);
    EXPECT_EQ(id(1000), QStringLiteral("1000"));
    // The result has no more rows to give, but the grid must not claim that the end was reached,
    // as rows 1001 to 3000 were never shown.
    EXPECT_TRUE(shown->noRows());
    EXPECT_FALSE(grid->endOfResultReached());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_FALSE(grid->navigating());
    // The session writes errors into its protocol window, a cancelled
    // execution's as well.
    EXPECT_TRUE(session.first->error().wasCancelled());
    EXPECT_EQ(session.first->error().nativeError(), QStringLiteral("-102"));
    const QString protocol = session.protocol.text();
    EXPECT_EQ(protocol.count(QStringLiteral("---- Error")), 1);

    // The next commands read nothing more and fail nothing; Refresh reads
    // the result again.
    grid->mnuToTheEnd_Click();
    EXPECT_EQ(grid->rowsShown(), 1000);
    grid->mnuRefresh_Click();
    EXPECT_NE(grid->result(), nullptr);
    // A refresh starts again with the usual first block of twice the visible rows, here 20, and
    // not with the 1,000 rows shown before.
    EXPECT_EQ(grid->rowsShown(), 20);
    EXPECT_EQ(id(1), QStringLiteral("1"));
    EXPECT_EQ(session.protocol.text().count(QStringLiteral("---- Error")), 1);
    EXPECT_TRUE(prompt.records().isEmpty());
}

// --- Goto Row ---

TEST_F(Navigation, GotoRowAsksAgainForRepliesThatAreNoRowNumber)
{
    showIn(3, rows1000, brivaneSimpleMode);
    for (const char* reply : {"abc", "0", "-3", "123456789012"})
        prompt.answerInput(QString::fromLatin1(reply));
    // Four replies are refused: a word, zero, a negative number and one too large for a 32-bit
    // integer. The fifth ends the asking, which gives five records.
    prompt.answerInput(QString());
    grid->mnuGoto_Click();
    ASSERT_EQ(prompt.records().size(), 5);
    for (const TessaryUtil::PromptRecord& record : prompt.records()) {
        EXPECT_EQ(record.kind, PromptKind::Input);
        EXPECT_EQ(record.title, QStringLiteral("Goto Row"));
        EXPECT_EQ(record.text, QStringLiteral("Goto Row ..."));
        EXPECT_EQ(record.defaultValue, QStringLiteral("1"));
    }
    // Nothing was fetched or moved by the refused replies: the grid still has its first block of 2
    // * 3 rows.
    EXPECT_EQ(grid->rowsShown(), 6);
    EXPECT_EQ(cells().TopRow(), 1);
}

// The aggregate rows sit between the titles and the data, so data row 20 is grid row 20 without
// them and 22 with the two of MINMAX. The user's number counts data rows, and the grid has to add
// the offset.
TEST_F(Navigation, GotoRowFetchesPastTheRowAndShowsItOnTop)
{
    const struct {
        const char* aggregate;
        int aggregateRows;
    } cases[] = {{nullptr, 0}, {"MINMAX", 2}};
    for (const auto& c : cases) {
        std::shared_ptr<TessaryDBL::Result> aggregate;
        if (c.aggregate) {
            aggregate = std::make_shared<TessaryDBL::Result>();
            aggregate->setResultName(QString::fromLatin1(c.aggregate));
        }
        grid->setAggregatResult(aggregate);
        // The aggregate rows are added to the visible rows, so both cases leave the same room for
        // data.
        showIn(3 + c.aggregateRows, rows1000, brivaneSimpleMode);
        const int block = 2 * grid->visibleRows();
        ASSERT_LT(cells().Rows(), 20 + c.aggregateRows);
        prompt.answerInput(QStringLiteral("20"));
        grid->mnuGoto_Click();
        // Goto reads a full block past the row, so that a page can follow it, and may overshoot by
        // one pass. Without an aggregate the block is 6 and the row count must be from 27 to 30.
        // With two aggregate rows the block is 10 and the range is 33 to 38.
        EXPECT_GT(cells().Rows(), 20 + c.aggregateRows + block) << c.aggregateRows;
        EXPECT_LE(cells().Rows(), 20 + c.aggregateRows + block + block / 2 + 1) << c.aggregateRows;
        EXPECT_EQ(number(cells().TopRow()), QStringLiteral("20")) << c.aggregateRows;
        EXPECT_EQ(number(cells().Row()), QStringLiteral("20")) << c.aggregateRows;
    }
}

// The result has 1,000 rows, so row 5000 cannot be reached. The window falls back to the last 10
// rows, 991 to 1000, which with the titles makes 11 grid rows.
TEST_F(Navigation, GotoRowBeyondTheEndOfTheClippedViewSaysSoAndShowsTheLastPage)
{
    showIn(10, rows1000, brivaneVirtualMode);
    prompt.answerInput(QStringLiteral("5000"));
    grid->mnuGoto_Click();
    ASSERT_EQ(prompt.records().size(), 2);
    const TessaryUtil::PromptRecord& message = prompt.records()[1];
    EXPECT_EQ(message.text, QStringLiteral("Number of Rows to Large\r\nResult window will show last row."));
    EXPECT_EQ(message.icon, PromptIcon::Critical);
    EXPECT_TRUE(message.title.isEmpty());
    EXPECT_EQ(grid->clippedViewState(), 4);
    EXPECT_EQ(id(cells().Rows() - 1), QStringLiteral("1000"));
    EXPECT_EQ(cells().Rows(), 11);
    EXPECT_EQ(id(1), QStringLiteral("991"));

    // A jump back from the end replaces the window: it starts at row 500 and holds the usual 20
    // rows again. Nothing of the last page stays.
    prompt.answerInput(QStringLiteral("500"));
    grid->mnuGoto_Click();
    EXPECT_EQ(id(1), QStringLiteral("500"));
    EXPECT_EQ(number(1), QStringLiteral("500"));
    EXPECT_EQ(cells().Rows(), 21);
}

// --- the clipped view's window ---

TEST_F(Navigation, AnEmptyClippedResultAndAJumpPastTheEndReachBothBorders)
{
    const struct {
        const char* statement;
        int line;
    } cases[] = {{"SELECT id, name FROM nav_rows WHERE id < 0", 1}, {"SELECT id, name FROM nav_rows", 1001}};
    for (const auto& c : cases) {
        show(QString::fromLatin1(c.statement), brivaneVirtualMode);
        int fetched = -1;
        EXPECT_TRUE(grid->ShowVirtualLineResult(c.line, 20, fetched)) << c.line;
        EXPECT_EQ(fetched, 0) << c.line;
        EXPECT_TRUE(grid->startOfResultReached()) << c.line;
        EXPECT_TRUE(grid->endOfResultReached()) << c.line;
        EXPECT_EQ(cells().Rows(), 1) << c.line;
        EXPECT_EQ(grid->statusPanelText(1), QStringLiteral("Rows in Result:")) << c.line;
    }
}

TEST_F(Navigation, TheWindowStepsBackAndForthAroundAJump)
{
    showIn(10, rows1000, brivaneVirtualMode);
    int fetched = 0;
    // The jump puts rows 100 to 119 into the window and leaves the cursor on row 119, the last one
    // read. Steps in either direction have to work out their move from the cursor's place and the
    // rows held.
    ASSERT_TRUE(grid->ShowVirtualLineResult(100, 20, fetched));
    ASSERT_EQ(cells().Rows(), 21);
    EXPECT_EQ(grid->clippedViewState(), 2);

    // Back: from row 119 by -20 to row 99, above row 100.
    EXPECT_TRUE(grid->ShowVirtualPreviousResult(1, fetched));
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(cells().Rows(), 22);
    EXPECT_EQ(id(1), QStringLiteral("99"));
    EXPECT_EQ(number(1), QStringLiteral("99"));
    EXPECT_EQ(id(2), QStringLiteral("100"));
    // The window grows at its upper end. Rows 97 and 98 go above row 99, in ascending order,
    // although the step itself leads backwards.
    EXPECT_TRUE(grid->ShowVirtualPreviousResult(2, fetched));
    EXPECT_EQ(id(1), QStringLiteral("97"));
    EXPECT_EQ(grid->clippedViewState(), 3);

    // Forward again: by Rows - 1 from the top row, below the bottom row.
    EXPECT_TRUE(grid->showVirtualNextResult(2, fetched));
    EXPECT_EQ(fetched, 2);
    const int rows = cells().Rows();
    ASSERT_EQ(rows, 27);
    // The first grid row holds row 97, so grid row r must hold 96 + r. Checking each row shows
    // that the two backward steps and the forward one joined without a gap or a repeat.
    for (int row = 1; row < rows; ++row) {
        ASSERT_EQ(id(row), QString::number(96 + row)) << row;
        ASSERT_EQ(number(row), QString::number(96 + row)) << row;
    }
    EXPECT_TRUE(prompt.records().isEmpty());
}

// A fresh clipped view stands at the first row with state 1, and after End of Result it stands at
// the last row with state 4. A step beyond either border returns false, sets the fetched count to
// 0 and leaves the rows alone.
TEST_F(Navigation, StepsAgainstABorderChangeNothing)
{
    showIn(10, rows1000, brivaneVirtualMode);
    ASSERT_EQ(grid->clippedViewState(), 1);
    int fetched = -1;
    const int rows = cells().Rows();
    EXPECT_FALSE(grid->ShowVirtualPreviousResult(5, fetched));
    EXPECT_EQ(cells().Rows(), rows);
    EXPECT_EQ(fetched, 0);

    grid->mnuToTheEnd_Click();
    ASSERT_EQ(grid->clippedViewState(), 4);
    EXPECT_FALSE(grid->showVirtualNextResult(5, fetched));
    EXPECT_EQ(cells().Rows(), 11);
    EXPECT_EQ(fetched, 0);
    // The driver knows no row count, but the cursor knows the last row's number.
    for (int row = 1; row < cells().Rows(); ++row)
        EXPECT_EQ(number(row), id(row)) << row;
    // After the refused step forward the cursor must still be usable: three rows back from a
    // window that starts at 991 give 988.
    EXPECT_TRUE(grid->ShowVirtualPreviousResult(3, fetched));
    EXPECT_EQ(id(1), QStringLiteral("988"));
    EXPECT_EQ(number(1), QStringLiteral("988"));
}

// End of Result leaves the window at the last rows, so the first rows are no longer in the grid.
// Going to the top must therefore fetch them again and cannot just scroll.
TEST_F(Navigation, TopOfResultRefillsTheWindowFromTheFirstRow)
{
    showIn(10, rows1000, brivaneVirtualMode);
    grid->mnuToTheEnd_Click();
    grid->mnuToTheBeginning_Click();
    EXPECT_EQ(cells().Rows(), 21);
    EXPECT_EQ(id(1), QStringLiteral("1"));
    EXPECT_EQ(cells().TopRow(), 1);
    EXPECT_EQ(cells().Row(), 1);
    EXPECT_TRUE(grid->checkCursor());
    EXPECT_FALSE(grid->navigating());
}

// A statement beside an open result ends the driver's transaction; the
// server then serves the rest of the result from a store of its own, over
// which Top of Result moves back across several of the driver's blocks.
TEST_F(Navigation, TopOfResultFromTheEndOfAResultTheServerHoldsShowsTheFirstRows)
{
    showIn(10, QStringLiteral("SELECT g AS id FROM generate_series(1, 3500) g"), brivaneVirtualMode);
    // This has to run after the first page is shown and before End of Result, so that the result
    // is open but not yet read when the other statement comes.
    ASSERT_TRUE(DblTest::execute(session.first, "SET application_name = 'beside the result'"));
    grid->mnuToTheEnd_Click();
    ASSERT_EQ(id(cells().Rows() - 1), QStringLiteral("3500"));
    grid->mnuToTheBeginning_Click();
    ASSERT_EQ(cells().Rows(), 21);
    for (int row = 1; row < cells().Rows(); ++row) {
        EXPECT_EQ(id(row), QString::number(row)) << row;
        EXPECT_EQ(number(row), QString::number(row)) << row;
    }
}

// Only the rows of the current window are in the grid, so its widths have to be measured again
// when the window moves. The first page ends at row 20, and four-digit numbers need more room than
// that.
TEST_F(Navigation, AfterEndNumbersAndWidthsFollowTheRowsAndCtrlHomeFromTheTopLeftCellGoesToTheTop)
{
    showIn(10, rows1000, brivaneVirtualMode);
    const int numberWidth = cells().ColWidth(0);
    const int nameWidth = cells().ColWidth(2);
    cells().setFocus();
    QTest::keyClick(cells().view(), Qt::Key_End, Qt::ControlModifier);
    settle();
    ASSERT_EQ(id(cells().Rows() - 1), QStringLiteral("1000"));
    for (int row = 1; row < cells().Rows(); ++row)
        EXPECT_EQ(number(row), id(row)) << row;
    // "1000" and "row 1000" are longer than anything of the first page.
    EXPECT_GT(cells().ColWidth(0), numberWidth);
    EXPECT_GT(cells().ColWidth(2), nameWidth);

    // The current cell is put where the window already begins. Within the rows held there is
    // little or nowhere to go, so the test passes only if the key leads to the start of the result
    // and not just to the start of the window.
    grid->setRow(cells().TopRow());
    cells().setCol(cells().LeftCol());
    QTest::keyClick(cells().view(), Qt::Key_Home, Qt::ControlModifier);
    settle();
    EXPECT_EQ(cells().Rows(), 21);
    EXPECT_EQ(cells().TopRow(), 1);
    EXPECT_EQ(cells().Row(), 1);
    for (int row = 1; row < cells().Rows(); ++row) {
        EXPECT_EQ(id(row), QString::number(row));
        EXPECT_EQ(number(row), id(row));
    }
}

// --- keys, bars and the menu state ---

TEST_F(Navigation, TheKeyTableTakesCZAndF5WithAnyShift)
{
    show(rows1000, brivaneSimpleMode);
    const struct {
        int keyCode;
        int shift;
        bool handled;
    } cases[] = {{67, 0, true},  {67, 1, true},  {90, 0, true},  {90, 2, true}, {116, 0, true},
                 {116, 7, true}, {65, 2, false}, {86, 2, false}, {40, 0, false}};
    // For the codes listed, the key alone decides: 67, 90 and 116 are taken with every shift value
    // tried, while 65, 86 and 40 are left to others.
    for (const auto& c : cases) {
        int keyCode = c.keyCode;
        int shift = c.shift;
        EXPECT_EQ(grid->manageKeyDownClick(keyCode, shift), c.handled) << c.keyCode << " " << c.shift;
    }
    EXPECT_TRUE(prompt.records().isEmpty());

    // F5 with Shift refreshes: the grid starts again with its first block.
    grid->mnuToTheEnd_Click();
    // The full read comes first so that the refresh is visible, as it takes the grid from 1,000
    // rows back to its first block.
    ASSERT_EQ(grid->rowsShown(), 1000);
    QTest::keyClick(cells().view(), Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_LT(grid->rowsShown(), 1000);
    EXPECT_EQ(id(1), QStringLiteral("1"));
}

// A literal is quoted and its inner quotes are doubled, so the stored O'Neil is copied as
// 'O''Neil' and can be pasted into a statement. The copy applies to a single cell; with a range
// selected the clipboard is left as it was.
TEST_F(Navigation, CtrlShiftCCopiesOneCellAsAnSqlLiteral)
{
    ASSERT_TRUE(DblTest::execute(session.first, "CREATE TEMP TABLE names (n varchar(20), k int)"));
    ASSERT_TRUE(DblTest::execute(session.first, "INSERT INTO names VALUES ('O''Neil', 1), ('X', 2)"));
    show(QStringLiteral("SELECT n, k FROM names ORDER BY k"), brivaneSimpleMode);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known text is put there first, so that an untouched clipboard can be told from one that
    // was written to.
    clipboard->setText(QStringLiteral("before"));
    cells().setRow(1);
    cells().setCol(1);
    QTest::keyClick(cells().view(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("'O''Neil'"));

    clipboard->setText(QStringLiteral("before"));
    // Extends the selection from row 1 to row 2 without moving the current cell.
    cells().setRowSel(2);
    QTest::keyClick(cells().view(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
}

// Exporting the whole result is offered only in the clipped view, and the Excel item needs Excel
// to be enabled as well. The cell items stay disabled in both modes, since no cell was clicked
// before the menu was checked.
TEST_F(Navigation, TheMenuOffersExportsInTheClippedViewAndCellItemsForAClickedCell)
{
    const struct {
        int mode;
        bool exportFile;
    } cases[] = {{brivaneSimpleMode, false}, {brivaneVirtualMode, true}};
    for (const auto& c : cases) {
        show(rows1000, c.mode);
        grid->checkMenus();
        const QMenu& menu = grid->resultMenu();
        // The submenus and their items are taken by position, so a new or moved entry in the menu
        // shifts what these checks look at.
        QMenu* cell = menu.findChildren<QMenu*>()[0];
        QMenu* whole = menu.findChildren<QMenu*>()[1];
        EXPECT_TRUE(menu.actions()[0]->isEnabled()) << c.mode;
        EXPECT_FALSE(cell->actions()[0]->isEnabled()) << c.mode;
        EXPECT_FALSE(cell->actions()[1]->isEnabled()) << c.mode;
        EXPECT_FALSE(cell->actions()[2]->isEnabled()) << c.mode;
        EXPECT_EQ(whole->actions()[0]->isEnabled(), c.exportFile) << c.mode;
        EXPECT_EQ(whole->actions()[1]->isEnabled(), c.exportFile && globalInfo->excelEnabled()) << c.mode;
        EXPECT_TRUE(action(QStringLiteral("&Goto Row ..."))->isEnabled()) << c.mode;
    }
}

// The clipped view reads on before the current row gets to the last one held, so a held key never
// has to stop. With 20 rows in the grid, the press made on row 17 is the first to fetch, while
// three rows are still below.
TEST_F(Navigation, HoldingDownInTheClippedViewFetchesNearTheWindowsEnd)
{
    showIn(10, rows1000, brivaneVirtualMode);
    ASSERT_EQ(cells().Rows(), 21);
    cells().setFocus();
    int firstGrowthAt = -1;
    for (int press = 0; press < 20; ++press) {
        const int rowsBefore = cells().Rows();
        const int currentBefore = cells().Row();
        // Presses without a release are what a held key sends. Twenty of them lead from row 1 to
        // row 21, one row each, so the fetch in between neither swallows a step nor adds one.
        QTest::keyPress(cells().view(), Qt::Key_Down);
        if (firstGrowthAt < 0 && cells().Rows() > rowsBefore)
            firstGrowthAt = currentBefore;
    }
    QTest::keyRelease(cells().view(), Qt::Key_Down);
    EXPECT_EQ(firstGrowthAt, 17);
    EXPECT_EQ(cells().Row(), 21);
    EXPECT_EQ(id(cells().Row()), QStringLiteral("21"));
    EXPECT_GT(cells().Rows(), 21);
    EXPECT_FALSE(cells().keyHeld(40));

    // Simple modes keep the grid's own keys.
    show(rows1000, brivaneSimpleMode);
    // The simple view holds 20 rows at least as the key starts on row 1, so the step to row 2 is a
    // plain move and must not fetch.
    const int rows = cells().Rows();
    QTest::keyPress(cells().view(), Qt::Key_Down);
    QTest::keyRelease(cells().view(), Qt::Key_Down);
    EXPECT_EQ(cells().Rows(), rows);
    EXPECT_EQ(cells().Row(), 2);
}

// The signals are emitted directly, as the bar would do on a click. Steps move by one column,
// pages by what fits, and neither goes past the first or last possible left column.
TEST_F(Navigation, HorizontalStepsAtTheBordersChangeNothing)
{
    QStringList columns;
    // Twelve columns of 30 characters are far wider than the 600 pixels of the grid, so there is
    // something to scroll.
    for (int i = 1; i <= 12; ++i)
        columns << QStringLiteral("repeat('x', 30) AS c%1").arg(i);
    show(QStringLiteral("SELECT %1 FROM nav_rows").arg(columns.join(u',')), brivaneVirtualMode);
    NavigateBar& bar = grid->horizontalBar();
    emit bar.PreviousItem();
    EXPECT_EQ(cells().LeftCol(), 1);
    emit bar.NextItem();
    EXPECT_EQ(cells().LeftCol(), 2);
    EXPECT_EQ(cells().Col(), 2);
    emit bar.LastItem();
    const int last = cells().LeftCol();
    EXPECT_GT(last, 2);
    emit bar.NextItem();
    EXPECT_EQ(cells().LeftCol(), last);
    emit bar.FirstItem();
    EXPECT_EQ(cells().LeftCol(), 1);
    emit bar.NextPage();
    EXPECT_GT(cells().LeftCol(), 1);
    EXPECT_TRUE(cells().ColIsVisible(cells().LeftCol()));

    // These two narrow columns fit at once, so a page to the right has nowhere to go and the left
    // column stays 1.
    show(rows1000, brivaneVirtualMode);
    emit bar.NextPage();
    EXPECT_EQ(cells().LeftCol(), 1);
    EXPECT_TRUE(grid->checkCursor());
}

// The view starts at row 25 and each step goes back 9 rows, the data rows that fit beside the
// titles. The first step leads to 16, the second to 7, and the third would pass the border and
// stops at row 1.
TEST_F(Navigation, AHeldBarButtonRepeatsUntilTheFirstRowIsReached)
{
    showIn(10, rows1000, brivaneVirtualMode);
    prompt.answerInput(QStringLiteral("25"));
    grid->mnuGoto_Click();
    ASSERT_EQ(id(1), QStringLiteral("25"));
    NavigateBar& bar = grid->verticalBar();
    int steps = 0;
    QObject::connect(&bar, &NavigateBar::PreviousPage, [&] { ++steps; });
    // The bar's timers are driven by the test and not by the clock, so the number of repeats does
    // not depend on the speed of the machine.
    TessaryTest::DrivenTimers timers(&bar, {{"timStart", 800}, {"timClick", 100}});
    QWidget* button = bar.buttonWidget(NavigateBar::PreviousPageButton);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(3, 3));
    // 900 ms cover the 800 ms delay after the press and one repeat interval of 100 ms, which gives
    // the first step.
    timers.advance(900);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(id(1), QStringLiteral("16"));
    // There is time for three more repeats, but the second of them reaches the first row and the
    // repeating ends there, with the button still held. That makes three steps in all and not
    // four.
    timers.advance(300);
    EXPECT_EQ(steps, 3);
    EXPECT_TRUE(grid->startOfResultReached());
    EXPECT_FALSE(timers.isActive(QStringLiteral("timClick")));
    EXPECT_EQ(id(1), QStringLiteral("1"));
    EXPECT_EQ(cells().TopRow(), 1);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(prompt.records().size() == 1);
}

}  // namespace

// --- a lost server session ---

TEST_F(Navigation, EndOfResultAfterTheSessionEndedReportsItAndNeverMarksTheEnd)
{
    // The driver takes 1,000 rows a block, so after the first page most of the 5,000 rows are
    // still on the server. End of Result has to ask for them and then meets the ended session.
    const QString rows5000 = QStringLiteral("SELECT g AS id FROM generate_series(1, 5000) g");
    for (int mode : {brivaneSimpleMode, brivaneVirtualMode}) {
        SCOPED_TRACE(mode);
        // Each mode needs a connection of its own, because the one before it was ended on the
        // server.
        session.first = session.another(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn);
        ASSERT_TRUE(session.first);
        showIn(10, rows5000, mode);
        const QString backend = DblTest::firstValue(session.first, QStringLiteral("SELECT pg_backend_pid()"));
        ASSERT_FALSE(TessaryTest::adminSql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend)).isNull());
        prompt.clear();
        // The lost connection leads to a question. Answering No keeps the session down, so the
        // rows already shown must stay and the end must not be marked.
        prompt.answer(TessaryUtil::PromptAnswer::No);
        grid->mnuToTheEnd_Click();
        settle();
        EXPECT_FALSE(grid->endOfResultReached());
        EXPECT_GT(cells().Rows(), 1);
        ASSERT_EQ(prompt.records().size(), 1);
        EXPECT_EQ(prompt.records().first().text, QStringLiteral("Try Reconnect ?"));
    }
}

// The session ends while End of Result fetches the next rows ahead of the
// grid: the rows shown are every row up to some point, none left out.
TEST_F(Navigation, EndOfResultWhoseSessionEndsWhileItFetchesAheadShowsNoGap)
{
    const QString slowTail = QStringLiteral(
        "SELECT g AS id, CASE WHEN g > 2500 THEN pg_sleep(0.001)::text END AS pause FROM generate_series(1, 8000) g");
    session.first = session.another(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn);
    ASSERT_TRUE(session.first);
    showIn(10, slowTail, brivaneSimpleMode);
    const QString backend = DblTest::firstValue(session.first, QStringLiteral("SELECT pg_backend_pid()"));
    bool killed = false;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, grid, [&] {
        // The rows above 2,500 take 1 ms each, so at this point several seconds of reading remain
        // and the session ends well before row 8,000. The flag is set before the call, so a later
        // tick cannot end it a second time.
        if (!killed && grid->rowsShown() >= 2500 && grid->navigating()) {
            killed = true;
            TessaryTest::adminSql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
        }
    });
    ticker.start();
    prompt.clear();
    prompt.answer(TessaryUtil::PromptAnswer::No);
    grid->mnuToTheEnd_Click();
    ticker.stop();
    settle();

    ASSERT_TRUE(killed);
    EXPECT_FALSE(grid->endOfResultReached());
    EXPECT_GE(grid->rowsShown(), 2500);
    EXPECT_LT(grid->rowsShown(), 8000);
    // How many rows arrive depends on timing, so only their order is fixed: each row must carry
    // its own number. A block lost between the rows fetched ahead and the rows shown would show up
    // as a jump.
    for (int row = 1; row <= grid->rowsShown(); ++row)
        ASSERT_EQ(id(row), QString::number(row));
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().text, QStringLiteral("Try Reconnect ?"));
}

// End of Result reads rowsets once many rows are asked for: a result that
// fails midway (the session ended, Escape, an error in a row) shows every row
// a row-by-row read gets before the failure, whatever the driver's block.
TEST_F(Navigation, EndOfResultOfAFailingResultShowsEveryRowARowByRowReadGets)
{
    // Past the rows the passes read one at a time, between two passes.
    constexpr int failAfter = 1250;
    for (const auto& c : DblTest::failingCases()) {
        SCOPED_TRACE(c.name());
        session.first = session.withBlockRows(c.block);
        ASSERT_TRUE(session.first);
        // The backend's number is read before the result is opened, so that no other statement
        // runs beside the open result and changes how the server serves it.
        const QString backend = DblTest::firstValue(session.first, QStringLiteral("SELECT pg_backend_pid()"));
        showIn(10, c.failing.statement, brivaneSimpleMode);
        // The number of rows shown when the failure was set off. It stays 0 for failures that lie
        // in the data, because neither the timer nor the key sets it then.
        int reached = 0;
        QTimer killer;
        if (c.failing.failure == DblTest::FetchFailure::SessionEnded) {
            QObject::connect(&killer, &QTimer::timeout, grid, [&] {
                if (reached == 0 && grid->rowsShown() >= failAfter) {
                    reached = grid->rowsShown();
                    TessaryTest::adminSql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
                }
            });
            // An interval of 0 lets the timer fire on every round of events, so the session is
            // ended as close to the limit as the loop allows.
            killer.start(0);
        }
        // Escape reads as up until enough rows are shown and as held from then on, since a key
        // that was down for just one query could be missed. Only the first query past the limit
        // records the rows.
        DblTest::ScriptedKeyState escape([&] {
            if (c.failing.failure != DblTest::FetchFailure::Escape || grid->rowsShown() < failAfter)
                return false;
            if (reached == 0)
                reached = grid->rowsShown();
            return true;
        });
        prompt.clear();
        prompt.answer(TessaryUtil::PromptAnswer::No);
        grid->mnuToTheEnd_Click();
        // The timer is stopped before the remaining events run, so it cannot end the session after
        // the read is over.
        killer.stop();
        settle();

        EXPECT_FALSE(grid->endOfResultReached());
        // The expected count follows from the kind of failure, the block size and the rows shown
        // when it was set off. The check is for an exact number: one row fewer would mean that
        // rows already received were dropped with the failed rowset.
        EXPECT_EQ(grid->rowsShown(), DblTest::rowsBeforeFailure(c.failing.failure, c.block, reached));
        for (int row = 1; row <= grid->rowsShown(); ++row)
            ASSERT_EQ(id(row), QString::number(row));
    }
}
