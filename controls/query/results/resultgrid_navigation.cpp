// Moving through a result: the row and page steps of the clipped view, the
// fetch loop with its Cancel button, Top and End of Result, Goto Row, the
// Result menu's row and page commands, the two navigation bars, the keys and
// the enabling of the Result menu.
#include "controls/common/navigatebar.h"
#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/results/statuspanels.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "util/hourglass.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPushButton>

#include <cmath>
#include <limits>
#include <stdexcept>

using PlatformFlexGrid::FlexGrid;
using TessaryCCon::NavigateBar;

namespace TessaryQCon {

namespace {

// Moves the user through a result by row, by page, to either end or to a row number. Menu items,
// bars and keys lead to the same steps. In the clipped view the grid holds only a window of rows,
// and a step fetches more when it nears the window's edge; in the simple modes rows gather in the
// grid through FetchUpToLine. navigating_ is the shared busy flag: entry points test it, and
// commands set it so that grid events they cause are ignored. Fetching can run events, so a
// QPointer is tested before members are used again.
constexpr const char* source = "Result";
// Taken off the grid's height in nextRow, so the hit test looks above the bottom strip.
constexpr int statusBarHeight = 270;
// Most rows a pass of the fetch loop reads to the end, counted twice as
// showNextResult counts them.
constexpr int largestPass = 32768;

// The events of the horizontal bar.
enum BarEvent { barFirstItem, barLastItem, barNextItem, barPreviousItem, barNextPage, barPreviousPage };

// Takes the session object instead of using the member, so the hourglass can still be switched off
// after the grid is deleted. Without a session it does nothing.
void switchHourglass(const std::shared_ptr<TessaryMan::GlobalInfo>& info, int state)
{
    if (info)
        info->hourglass()->setState(TessaryUtil::hourGlassState(state));
}

// The reply to Goto Row as a row number: -1 for anything but a number; a
// number beyond 32 bits is an error, as the classic conversion raises one.
int gotoLine(const QString& reply)
{
    bool numeric = false;
    const double value = reply.trimmed().toDouble(&numeric);
    if (!numeric)
        return -1;
    // Fractions round to the nearest whole number, by default with halves to the even one: 12.6
    // gives 13 and 2.5 gives 2.
    const double rounded = std::nearbyint(value);
    // Tested as doubles, because converting a value outside the int range is undefined: 2147483647
    // passes and 2147483648 throws.
    if (rounded > std::numeric_limits<int>::max() || rounded < std::numeric_limits<int>::min())
        throw std::overflow_error("Overflow");
    return int(rounded);
}

}  // namespace

void ResultGrid::connectNavigation()
{
    // Direct: the handlers consume keys through the reference argument.
    connect(grdResult_, &FlexGrid::KeyDown, this, &ResultGrid::grdResult_KeyDown, Qt::DirectConnection);
    connect(grdResult_, &FlexGrid::LeaveCell, this, &ResultGrid::grdResult_LeaveCell, Qt::DirectConnection);
    // Queued: the command fetches, which must not start inside the grid's
    // own handling of the key.
    connect(grdResult_, &FlexGrid::KeyAtEdge, this, &ResultGrid::grdResult_KeyAtEdge, Qt::QueuedConnection);

    NavigateBar* rows = ctlNavigateVertical_;
    connect(rows, &NavigateBar::FirstItem, this, [this] {
        // barStep leaves navigating_ off while it runs the step; mnuToTheBeginning_Click tests the
        // flag and would return at once if it were set.
        barStep("ctlNavigateVertical_FirstItem", [this] {
            grdResult_->hide();
            mnuToTheBeginning_Click();
        });
    });
    connect(rows, &NavigateBar::PreviousItem, this,
            [this] { barStep("ctlNavigateVertical_PreviousItem", [this] { previousRow(); }); });
    connect(rows, &NavigateBar::NextItem, this,
            [this] { barStep("ctlNavigateVertical_NextItem", [this] { nextRow(); }); });
    connect(rows, &NavigateBar::PreviousPage, this,
            [this] { barStep("ctlNavigateVertical_PreviousPage", [this] { previousPage(); }); });
    connect(rows, &NavigateBar::NextPage, this,
            [this] { barStep("ctlNavigateVertical_NextPage", [this] { nextPage(); }); });
    connect(rows, &NavigateBar::LastItem, this, [this] {
        barStep("ctlNavigateVertical_LastItem", [this] {
            grdResult_->hide();
            toTheEnd();
            // toTheEnd can leave early or fail while the grid is still hidden, so its visibility
            // is checked here.
            if (!grdResult_->isVisible())
                grdResult_->show();
        });
    });

    NavigateBar* columns = ctlNavigateHorizontal_;
    const std::pair<void (NavigateBar::*)(), BarEvent> columnEvents[] = {
        {&NavigateBar::FirstItem, barFirstItem}, {&NavigateBar::LastItem, barLastItem},
        {&NavigateBar::NextItem, barNextItem},   {&NavigateBar::PreviousItem, barPreviousItem},
        {&NavigateBar::NextPage, barNextPage},   {&NavigateBar::PreviousPage, barPreviousPage}};
    // No structured bindings here: clang before 16 cannot capture them.
    for (const auto& columnEvent : columnEvents) {
        // Copied for each turn of the loop, so each connection keeps its own event.
        const BarEvent event = columnEvent.second;
        connect(columns, columnEvent.first, this, [this, event] { horizontalStep(event); });
    }
}

// A page is one row less than what is visible, so a row of the old page stays in sight: 20 visible
// rows give 19. With 1 or 2 visible rows nothing is taken off, as a step must still move.
int ResultGrid::pageCount() const
{
    const int visible = visibleRows();
    return visible > 2 ? visible - 1 : visible;
}

// --- the clipped view's row and page steps ---

// A step hides the grid while it moves the window and shows it once at the end.
void ResultGrid::clippedStep(const char* name, const std::function<void()>& step)
{
    // The step may fetch and so run events; if the grid is deleted meanwhile, nothing below may
    // touch it.
    const QPointer<ResultGrid> self(this);
    guarded(source, name, step);
    if (!self)
        return;
    // Reached after an early return or an error in the step as well, so the steps need not show
    // the grid on each way out.
    if (!grdResult_->Redraw())
        grdResult_->setRedraw(true);
    grdResult_->show();
    checkMenus();
}

// Moves the cursor one row down and fetches ahead near the end of the window, before the last row
// is reached.
void ResultGrid::nextRow()
{
    clippedStep("nextRow", [&] {
        const QPointer<ResultGrid> self(this);
        FlexGrid& grid = *grdResult_;
        grid.hide();
        const int current = grid.Row();
        const int top = grid.TopRow();
        const int page = pageCount();
        // Row 0 holds the captions and counts in Rows. With Rows at 30 the last row is 29, and the
        // fetch starts from row 26, the fourth from the end.
        if (current > grid.Rows() - 5 && !endOfResultReached_) {
            setHourglass(TessaryUtil::kxHourglassOn);
            int added = 0;
            // Used when a fetched block covers a page: the view then scrolls by a single row.
            int target = top + 1;
            if (fetchBlockSize_ < page) {
                showVirtualNextResult(fetchBlockSize_, added);
                // A block smaller than a page scrolls by nearly the whole block: top row 5 and 10
                // added rows give 14.
                target = top + added - 1;
            } else {
                showVirtualNextResult(page, added);
            }
            if (!self)
                return;
            setHourglass(TessaryUtil::kxHourglassOff);
            moveTopRow(target);
            // If the scroll passed the cursor's old row, the cursor goes to the new top row
            // instead, so it stays in view.
            setRow(qMax(grid.TopRow(), current));
        }
        // On the last row the cursor stays where it is.
        if (grid.Row() < grid.Rows() - 1)
            grid.setRow(grid.Row() + 1);
        int hitColumn = 0;
        int hitRow = 0;
        // Finds the row drawn at the lower edge. If it lies above the cursor's row, the cursor is
        // out of sight below and the view must scroll.
        Common::spreadHitTest(hitColumn, hitRow, grid, 0, float(grid.Height() - statusBarHeight));
        if (hitRow < grid.Row())
            moveTopRow(grid.TopRow() + 1 + aggregateRowCount_);
    });
}

// Moves the view a page down and keeps the cursor at the same distance from the top row. Both
// fetch sizes, block and page, use the smaller of the two as the stride.
void ResultGrid::nextPage()
{
    clippedStep("nextPage", [&] {
        const QPointer<ResultGrid> self(this);
        FlexGrid& grid = *grdResult_;
        // Only the caption row is there, so there is no row to move to.
        if (grid.Rows() < 2)
            return;
        grid.hide();
        const int current = grid.Row();
        const int top = grid.TopRow();
        const int below = grid.Rows() - current;
        const int page = pageCount();
        setHourglass(TessaryUtil::kxHourglassOn);
        int added = 0;
        int target = 0;
        if (fetchBlockSize_ < page) {
            // Fetches while fewer than three strides lie below the cursor. With blocks of 10, 60
            // rows and the cursor on 35, below is 25, which is under 30, so a block is read.
            if (below < 3 * fetchBlockSize_) {
                showVirtualNextResult(fetchBlockSize_, added);
                target = top + added;
            } else {
                target = top + fetchBlockSize_;
            }
        } else {
            if (below < 3 * page)
                showVirtualNextResult(page, added);
            // The last visible data row becomes the top row.
            target = top + page - 1 - aggregateRowCount_;
        }
        if (!self)
            return;
        setHourglass(TessaryUtil::kxHourglassOff);
        // Taken only when rows were added and the target leaves room below; a page turn that
        // needed no fetch goes through the other branch.
        if (added > 0 && grid.Row() + target < grid.Rows()) {
            moveTopRow(target);
            // Keeps the offset: top row 5 and cursor 10, moved to top row 23, put the cursor on
            // 28. The last row is the limit.
            setRow(qMin(grid.Rows() - 1, current + grid.TopRow() - top));
        } else {
            // At the end of the result the last row is asked for as the top row; otherwise the
            // view moves a page from the cursor, limited to the last row.
            moveTopRow(endOfResultReached_ ? grid.Rows() - 1 : qMin(current + page, grid.Rows() - 1));
            setRow(qMin(grid.TopRow() - top + current, grid.Rows() - 1));
        }
    });
}

// Moves the cursor one row up. When the window's first data row is at the top and the result has
// earlier rows, those are put in above it first.
void ResultGrid::previousRow()
{
    clippedStep("previousRow", [&] {
        const QPointer<ResultGrid> self(this);
        FlexGrid& grid = *grdResult_;
        // Data starts below the captions in row 0 and the aggregate rows: with 2 aggregate rows
        // this is row 3.
        const int firstDataRow = aggregateRowCount_ + 1;
        grid.hide();
        const int current = grid.Row();
        const int top = grid.TopRow();
        if (top == firstDataRow && !startOfResultReached_) {
            setHourglass(TessaryUtil::kxHourglassOn);
            const int page = pageCount();
            int inserted = 0;
            ShowVirtualPreviousResult(fetchBlockSize_ < page ? fetchBlockSize_ : page, inserted);
            if (!self)
                return;
            setHourglass(TessaryUtil::kxHourglassOff);
            // Inserted rows push the old ones down, so the view follows. With 10 inserted and the
            // cursor on row 1, the old row is now 11 and the cursor goes to 10. If nothing was
            // inserted, the 1 leaves the cursor where it was.
            const int newTop = qMax(inserted, 1);
            moveTopRow(newTop);
            setRow(qMax(newTop + current - 1, grid.TopRow()));
        } else if (current > firstDataRow) {
            // Stepping onto the first data row also scrolls to grid row 1, which brings the rows
            // above the data into view.
            if (current == firstDataRow + 1)
                moveTopRow(1);
            setRow(current - 1);
        } else {
            moveTopRow(1);
        }
        // A cursor that moved above the top row pulls the view up by one row.
        if (grid.Row() < grid.TopRow() && grid.TopRow() > 2)
            moveTopRow(grid.TopRow() - 1);
    });
}

// Moves the view a page or a block up, whichever is smaller, and fetches earlier rows only when
// too few stand above the top row.
void ResultGrid::previousPage()
{
    clippedStep("previousPage", [&] {
        const QPointer<ResultGrid> self(this);
        FlexGrid& grid = *grdResult_;
        grid.hide();
        const int current = grid.Row();
        const int top = grid.TopRow();
        const int page = pageCount();
        setHourglass(TessaryUtil::kxHourglassOn);
        int back = 0;
        if (fetchBlockSize_ < page) {
            // Fewer rows than a block stand above the top row, so a block is fetched and back
            // receives what the call reports; otherwise the window already holds enough.
            if (top < fetchBlockSize_)
                ShowVirtualPreviousResult(fetchBlockSize_, back);
            else
                back = fetchBlockSize_;
        } else if (top <= page) {
            ShowVirtualPreviousResult(page, back);
        } else {
            // One row overlaps: with a page of 19, top row 30 goes back 18 to row 12.
            back = page - 1;
        }
        if (!self)
            return;
        if (startOfResultReached_)
            moveTopRow(1);
        else if (grid.TopRow() != 1 && grid.TopRow() - back > 1)
            moveTopRow(grid.TopRow() - back);
        // Keeps the cursor as far below the top row as before: top row 30 and cursor 34, moved to
        // top row 12, give 16.
        setRow(grid.TopRow() + current - top);
        setHourglass(TessaryUtil::kxHourglassOff);
    });
}

// --- the fetch loop ---

void ResultGrid::FetchUpToLine(int line, int margin, int& count, int step)
{
    count = 0;
    const QPointer<ResultGrid> self(this);
    // Copied so the hourglass can be switched off after the grid is gone.
    const std::shared_ptr<TessaryMan::GlobalInfo> info = globalInfo_;
    guarded(source, "FetchUpToLine", [&] {
        if (!result_ || result_->colCount() <= 0)
            return;
        cancelFetchRequested_ = false;
        navigating_ = true;
        setHourglass(TessaryUtil::kxArrowHourglassOn);
        if (clippedView()) {
            // The clipped view needs no passes here, since it keeps only a window and not the rows
            // on the way.
            showVirtualLastResult(step, count);
            if (!self)
                return;
        } else {
            cmdCancelFetch_->show();
            cmdCancelFetch_->repaint();
            // Compared with result_ after each run of events: a different one means the rows now
            // belong to another result and the loop must stop.
            const std::shared_ptr<TessaryDBL::Result> fetching = result_;
            // The views learn of the rows once, when the loop ends: each
            // pass shown would have them lay out every row read so far.
            grdResult_->setRedraw(false);
            int pass = step;
            while (!fetching->noRows() && !cancelFetchRequested_) {
                // The caption row is not counted, so 101 grid rows show as 100.
                if (grdResult_->Rows() > 1)
                    stbProgressFetch_->setText(2, QStringLiteral(" %1").arg(grdResult_->Rows() - 1));
                // Gives a click on Cancel its chance to end the loop; it can also delete the grid
                // or replace the result, hence the tests after it.
                QCoreApplication::processEvents();
                if (!self) {
                    switchHourglass(info, TessaryUtil::kxArrowHourglassOff);
                    return;
                }
                if (result_ != fetching)
                    break;
                const bool fetched = showNextResult(pass, count);
                if (!self) {
                    switchHourglass(info, TessaryUtil::kxArrowHourglassOff);
                    return;
                }
                // The block ends its own busy state; the loop is still busy.
                navigating_ = true;
                setHourglass(TessaryUtil::kxArrowHourglassOn);
                if (!fetched || result_ != fetching)
                    break;
                // Going to grid row 105 with a margin of 40 stops once the grid has more than 145
                // rows, so the target has rows below it to fill the view.
                if (line > 0 && grdResult_->Rows() > line + margin)
                    break;
                // To the end, the passes grow: a few events between them
                // keep Cancel at hand.
                if (line <= 0)
                    pass = qMin(2 * qMax(pass, 1), qMax(step, largestPass));
            }
            grdResult_->setRedraw(true);
            cmdCancelFetch_->hide();
            cancelFetchRequested_ = false;
        }
        // The panel changes from the running count to the result's own figure.
        if (result_)
            stbProgressFetch_->setText(2, result_->NumberRowsInResult());
        setHourglass(TessaryUtil::kxArrowHourglassOff);
        checkMenus();
        navigating_ = false;
    });
    // The flag is still set only if the body did not reach its end, so redraw and hourglass are
    // put right here.
    if (self && navigating_) {
        if (!grdResult_->Redraw())
            grdResult_->setRedraw(true);
        switchHourglass(info, TessaryUtil::kxArrowHourglassOff);
        navigating_ = false;
    }
}

// --- Top, End, Goto ---

void ResultGrid::mnuToTheBeginning_Click()
{
    const QPointer<ResultGrid> self(this);
    guarded(source, "ResultToTheBeginning_Click", [&] {
        if (navigating_ || !result_)
            return;
        setHourglass(TessaryUtil::kxArrowHourglassOn);
        navigating_ = true;
        // Two screens of rows, so that the first page down has rows at hand.
        const int rows = 2 * visibleRows();
        if (clippedView()) {
            grdResult_->hide();
            int fetched = 0;
            // Refills the window from result row 1; the rows it held before may lie far below.
            ShowVirtualLineResult(1, rows, fetched);
            if (!self)
                return;
            grdResult_->show();
        } else if (grdResult_->Rows() > 1) {
            setRow(aggregateRowCount_ + 1);
        }
        moveTopRow(1);
        setRow(1);
        setHourglass(TessaryUtil::kxArrowHourglassOff);
        checkMenus();
        navigating_ = false;
    });
    // Set here only when the body stopped short; without this the grid would refuse later
    // commands.
    if (self && navigating_) {
        setHourglass(TessaryUtil::kxArrowHourglassOff);
        navigating_ = false;
    }
}

// The last page: fetched to the end first unless the grid holds the end.
void ResultGrid::toTheEnd()
{
    const QPointer<ResultGrid> self(this);
    if (!endOfResultReached_) {
        int count = 0;
        // A line of -1 asks for the end of the result, and one screen of rows is the first pass.
        FetchUpToLine(-1, 0, count, visibleRows());
        if (!self)
            return;
    }
    // Hidden while its window fills, the grid shows before it moves: a
    // hidden view does not know how far it scrolls, and stops short of the
    // last row.
    grdResult_->show();
    // With 53 grid rows and 2 aggregate rows the top row asked for is 50. The cursor then takes
    // the top row the grid really settled on.
    moveTopRow(grdResult_->Rows() - aggregateRowCount_ - 1);
    setRow(grdResult_->TopRow());
}

void ResultGrid::mnuToTheEnd_Click()
{
    const QPointer<ResultGrid> self(this);
    guarded(source, "mnuToTheEnd_Click", [&] {
        if (navigating_ || !result_)
            return;
        navigating_ = true;
        // checkCursor runs with the flag already set, so it has to be cleared on this way out.
        if (!checkCursor()) {
            navigating_ = false;
            return;
        }
        const bool clipped = clippedView();
        if (clipped)
            grdResult_->hide();
        toTheEnd();
        if (!self)
            return;
        if (clipped)
            grdResult_->show();
        if (grdResult_->isVisible())
            grdResult_->setFocus();
        navigating_ = false;
    });
    if (self) {
        navigating_ = false;
        if (!grdResult_->isVisible() && result_)
            grdResult_->show();
    }
}

// Asks for a row number until it gets one of at least 1, then shows that row. The clipped view
// reloads its window at the row; the simple modes fetch as far as it and stop.
void ResultGrid::mnuGoto_Click()
{
    const QPointer<ResultGrid> self(this);
    guarded(source, "mnuGoto_Click", [&] {
        if (navigating_ || !result_)
            return;
        int line = -1;
        for (;;) {
            const std::optional<QString> reply = TessaryUtil::prompt().input(
                {QStringLiteral("Goto Row"), QStringLiteral("Goto Row ..."), QStringLiteral("1"), false});
            // Cancel and an empty reply both leave without moving.
            if (!self || !reply || reply->isEmpty())
                return;
            // Eleven characters hold the longest 32-bit number with its sign; a longer reply
            // brings the prompt up again.
            if (reply->size() > 11)
                continue;
            line = gotoLine(*reply);
            // Zero, negative numbers and text, which gives -1, ask again.
            if (line >= 1)
                break;
        }
        // Events ran during the prompt, so the result may have gone or a command may have started
        // since the first test.
        if (navigating_ || !result_)
            return;
        setHourglass(TessaryUtil::kxHourglassOn);
        const int rows = 2 * visibleRows();
        if (clippedView()) {
            int shown = 0;
            ShowVirtualLineResult(line, rows, shown);
            if (!self)
                return;
            // The window was loaded at the wanted line, so it is grid row 1 and not grid row line.
            if (shown > 0) {
                moveTopRow(1);
                setRow(1);
            } else {
                // The hourglass is off while the message waits for the user and comes back for the
                // fetch.
                setHourglass(TessaryUtil::kxHourglassOff);
                TessaryUtil::messageBox(QStringLiteral("Number of Rows to Large\r\nResult window will show last row."),
                                        TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical);
                if (!self)
                    return;
                setHourglass(TessaryUtil::kxHourglassOn);
                // Forces toTheEnd to fetch; with the flag left set it would take the present
                // window for the last one.
                endOfResultReached_ = false;
                mnuToTheEnd_Click();
                if (!self)
                    return;
            }
        } else {
            // Result row `line` stands below the aggregate rows.
            const int gridRow = line + aggregateRowCount_;
            if (grdResult_->Rows() < gridRow) {
                int count = 0;
                FetchUpToLine(gridRow, rows, count, rows);
                if (!self)
                    return;
            }
            moveTopRow(gridRow);
            // A result shorter than the number asked for puts the cursor on its last row.
            setRow(qMin(gridRow, grdResult_->Rows() - 1));
        }
        setHourglass(TessaryUtil::kxHourglassOff);
        if (grdResult_->isVisible())
            grdResult_->setFocus();
    });
}

// --- the Result menu's row and page commands ---

void ResultGrid::runCommand(const char* name, void (ResultGrid::*step)())
{
    const QPointer<ResultGrid> self(this);
    guarded(source, name, [&] {
        if (navigating_ || !result_)
            return;
        navigating_ = true;
        (this->*step)();
    });
    if (self)
        navigating_ = false;
}

// Simple modes: the menu steps one row; a step below the page scrolls.
void ResultGrid::stepSimpleRows(int direction)
{
    FlexGrid& grid = *grdResult_;
    if (direction > 0) {
        if (grid.Row() < grid.Rows() - 1)
            grid.setRow(grid.Row() + 1);
        // With 20 visible rows, a step to row 21 makes row 21 the top row.
        if (grid.Row() > visibleRows())
            moveTopRow(grid.Row());
    } else {
        if (grid.Row() > 1)
            setRow(grid.Row() - 1);
        // Scrolls only when the cursor has moved above the rows shown.
        if (grid.Row() < grid.TopRow())
            moveTopRow(grid.Row());
    }
}

void ResultGrid::mnuToNextRow_Click()
{
    // The view is asked at each click, so a change of mode needs no new connections.
    runCommand("mnuToNextRow_Click", clippedView() ? &ResultGrid::nextRow : &ResultGrid::stepSimpleForward);
}

void ResultGrid::mnuToPreviousRow_Click()
{
    runCommand("mnuToPreviousRow_Click", clippedView() ? &ResultGrid::previousRow : &ResultGrid::stepSimpleBackward);
}

void ResultGrid::mnuToNextPage_Click()
{
    runCommand("mnuToNextPage_Click", clippedView() ? &ResultGrid::nextPage : &ResultGrid::stepSimplePage);
}

void ResultGrid::mnuToPrevPage_Click()
{
    // Outside the clipped view this goes one row back, like the row command.
    runCommand("mnuToPrevPage_Click", clippedView() ? &ResultGrid::previousPage : &ResultGrid::stepSimpleBackward);
}

void ResultGrid::stepSimpleForward()
{
    stepSimpleRows(1);
}

void ResultGrid::stepSimpleBackward()
{
    stepSimpleRows(-1);
}

// Moves one row down and scrolls only if the cursor lies above the top row.
void ResultGrid::stepSimplePage()
{
    FlexGrid& grid = *grdResult_;
    if (grid.Row() + 1 < grid.Rows())
        grid.setRow(grid.Row() + 1);
    if (grid.Row() < grid.TopRow())
        moveTopRow(grid.Row());
}

// --- the navigation bars ---

void ResultGrid::barStep(const char* name, const std::function<void()>& step)
{
    const QPointer<ResultGrid> self(this);
    guarded(source, name, [&] {
        if (navigating_ || !checkCursor() || !result_)
            return;
        step();
        if (self && grdResult_->isVisible())
            grdResult_->setFocus();
    });
}

void ResultGrid::horizontalStep(int event)
{
    // Indexed by the event, so the order must stay that of BarEvent.
    static const char* const names[] = {"ctlNavigateHorizontal_FirstItem", "ctlNavigateHorizontal_LastItem",
                                        "ctlNavigateHorizontal_NextItem",  "ctlNavigateHorizontal_PreviousItem",
                                        "ctlNavigateHorizontal_NextPage",  "ctlNavigateHorizontal_PreviousPage"};
    barStep(names[event], [this, event] {
        FlexGrid& grid = *grdResult_;
        const bool clipped = clippedView();
        const int columns = result_->colCount();
        const int fixed = fixedColumnCount_;
        grid.hide();
        // Going to the first or last column sets this top row again, so a sideways move does not
        // change the rows shown.
        savedTopRow_ = grid.TopRow();
        // The clipped view shows no scroll bars of its own; they are on only for the length of the
        // step and are taken away again at its end.
        if (clipped)
            grid.setScrollBars(event == barFirstItem || event == barLastItem ? FlexGrid::ScrollBarsBoth
                                                                             : FlexGrid::ScrollBarsHorizontal);
        const int left = grid.LeftCol();
        switch (event) {
        case barFirstItem:
            // The left column never goes below 1 here, even without fixed columns.
            grid.setLeftCol(qMax(fixed, 1));
            grid.setTopRow(savedTopRow_);
            break;
        case barLastItem:
            grid.setLeftCol(columns);
            grid.setTopRow(savedTopRow_);
            break;
        case barNextItem:
            // The flag is on while the grid scrolls, so its events start no command.
            navigating_ = true;
            if (left < columns)
                grid.setLeftCol(left + 1);
            navigating_ = false;
            break;
        case barPreviousItem:
            navigating_ = true;
            if (left > 1 && left <= columns)
                grid.setLeftCol(qMax(fixed, left - 1));
            navigating_ = false;
            break;
        case barNextPage: {
            const int next = nextNotVisibleColumn();
            // The last column is not made the left one by a page step; only Last and single steps
            // get that far.
            if (next > 1 && next < columns)
                grid.setLeftCol(next);
            break;
        }
        default: {
            // The old left column becomes the last column shown.
            grid.setRedraw(false);
            int i = left;
            // Goes left until the old left column drops out of view. With left column 8 and three
            // columns shown, 6 still shows it and 5 does not, so the loop stops at 5.
            for (; i >= 1; --i) {
                grid.setLeftCol(qMax(fixed, i));
                if (!grid.ColIsVisible(left))
                    break;
            }
            // One column back to the right: 5 becomes 6, and 6, 7 and 8 are shown. A loop that ran
            // out at 0 ends on column 1.
            if (i < columns)
                ++i;
            grid.setLeftCol(qMax(fixed, i));
            grid.setRedraw(true);
            break;
        }
        }
        // Setting the column raises LeaveCell, which must not take this for the user's move.
        navigating_ = true;
        grid.setCol(qMax(fixed, grid.LeftCol()));
        navigating_ = false;
        if (clipped)
            grid.setScrollBars(FlexGrid::ScrollBarsNone);
        grid.show();
    });
}

// The column that begins the next page of columns: the last one shown, so
// one column overlaps; the last column when every column is shown.
int ResultGrid::nextNotVisibleColumn() const
{
    const int columns = result_->colCount();
    for (int c = grdResult_->LeftCol(); c <= columns; ++c) {
        if (!grdResult_->ColIsVisible(c))
            return c > 1 && c > fixedColumnCount_ ? c - 1 : c;
    }
    return columns;
}

// --- keys ---

void ResultGrid::grdResult_KeyDown(int& keyCode, int& shift)
{
    guarded(source, "grdResult_KeyDown", [&] {
        if (manageKeyDownClick(keyCode, shift))
            keyCode = 0;
    });
}

// Serves keys that reach this widget and not the grid. A key without a code, or one not handled,
// goes on to QWidget.
void ResultGrid::keyPressEvent(QKeyEvent* event)
{
    int keyCode = PlatformKeys::keyCode(event->key());
    int shift = PlatformKeys::shiftMask(event->modifiers());
    if (keyCode != 0 && manageKeyDownClick(keyCode, shift))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// Returns true when the key is used up. While navigating_ is set no key is taken, so a refresh
// cannot replace the result in the middle of a fetch.
bool ResultGrid::manageKeyDownClick(int& keyCode, int& shift)
{
    return guarded(
        source, "manageKeyDownClick",
        [&] {
            if (navigating_)
                return false;
            switch (keyCode) {
            case PlatformKeys::vbKeyC:
                checkMenus();
                // The mask must match exactly: Ctrl+C copies and Ctrl+Shift+C copies as a literal.
                // C with any other mask does nothing but is still used up.
                if (shift == PlatformKeys::vbCtrlMask)
                    mnuCopy_Click();
                else if (shift == (PlatformKeys::vbCtrlMask | PlatformKeys::vbShiftMask))
                    copyCellAsLiteral();
                return true;
            case PlatformKeys::vbKeyZ:
                // Used up without an action, so the grid does not act on it.
                return true;
            case PlatformKeys::vbKeyF5:
                mnuRefresh_Click();
                return true;
            default:
                return false;
            }
        },
        false);
}

// One selected cell goes to the clipboard as an SQL literal of its column's
// type; a range puts nothing there.
void ResultGrid::copyCellAsLiteral()
{
    const FlexGrid& grid = *grdResult_;
    // The selection is one cell only when both of its corners agree.
    if (!result_ || grid.Row() != grid.RowSel() || grid.Col() != grid.ColSel())
        return;
    const int col = grid.Col();
    // Result columns count from 1, so grid column 0 has no type to format by.
    if (col < 1 || col > result_->colCount())
        return;
    const QString text = grid.TextMatrix(grid.Row(), col);
    QGuiApplication::clipboard()->setText(result_->column(col)->getOdbcTypeFormattedValue(text));
}

// Maps a move key to its menu command and any other key to null. grdResult_LeaveCell calls the
// answer untested, so a key in its list must have a case here.
ResultGrid::Command ResultGrid::moveKeyCommand(int keyCode)
{
    using namespace PlatformKeys;
    switch (keyCode) {
    case vbKeyDown:
        return &ResultGrid::mnuToNextRow_Click;
    case vbKeyUp:
        return &ResultGrid::mnuToPreviousRow_Click;
    case vbKeyPageUp:
        return &ResultGrid::mnuToPrevPage_Click;
    case vbKeyPageDown:
        return &ResultGrid::mnuToNextPage_Click;
    case vbKeyEnd:
        return &ResultGrid::mnuToTheEnd_Click;
    case vbKeyHome:
        return &ResultGrid::mnuToTheBeginning_Click;
    default:
        return nullptr;
    }
}

// In the clipped view a key that cannot move the cell leaves none, so
// LeaveCell never sees it: Down on the window's last row, Ctrl+Home on the
// top-left cell shown. The simple modes read on as their scroll bar moves.
void ResultGrid::grdResult_KeyAtEdge(int keyCode)
{
    guarded(source, "grdResult_KeyAtEdge", [&] {
        if (navigating_ || !result_ || !clippedView())
            return;
        // The signal can carry other keys; for those the command is null and nothing happens.
        if (const Command command = moveKeyCommand(keyCode))
            (this->*command)();
    });
}

// In the clipped view the grid's move keys become the commands: the grid
// itself holds only the window.
void ResultGrid::grdResult_LeaveCell()
{
    const QPointer<ResultGrid> self(this);
    guarded(source, "grdResult_LeaveCell", [&] {
        if (navigating_ || !result_ || !clippedView())
            return;
        using namespace PlatformKeys;
        for (const int key : {vbKeyDown, vbKeyUp, vbKeyPageUp, vbKeyPageDown, vbKeyEnd, vbKeyHome}) {
            // LeaveCell does not say what caused it, so the keys held down decide. A cell left by
            // a mouse click matches none and falls through to the selection below.
            if (grdResult_->keyHeld(key)) {
                (this->*moveKeyCommand(key))();
                if (!self)
                    return;
            }
        }
        if (ctlNavigateHorizontal_->isVisible()) {
            if (grdResult_->keyHeld(PlatformKeys::vbKeyRight))
                horizontalStep(barNextItem);
            // The step to the right may have deleted the grid, so self is tested before the grid
            // is asked again.
            if (self && grdResult_->keyHeld(PlatformKeys::vbKeyLeft))
                horizontalStep(barPreviousItem);
            if (!self)
                return;
        }
        FlexGrid& grid = *grdResult_;
        // Draws the selection back to the current cell; on the last column, and below on the last
        // row, it is left as it is.
        if (grid.Col() < grid.Cols() - 1)
            grid.setColSel(grid.Col());
        if (grid.Row() < grid.Rows() - 1)
            grid.setRowSel(grid.Row());
        if (grid.isVisible())
            grid.setFocus();
    });
}

// --- the Result menu's state ---

void ResultGrid::checkMenus()
{
    guarded(source, "checkMenus", [&] {
        const bool clipped = clippedView();
        // Zero in either field means that no cell is clicked.
        const bool clicked = clickedRow_ >= 1 && clickedColumn_ >= 1;
        // The order matters: the column is looked up only once the result exists and the number is
        // in range.
        const bool shownColumn = clicked && result_ && clickedColumn_ <= result_->colCount() &&
                                 result_->column(clickedColumn_)->colDisplayVisible();
        mnuCopy_->setEnabled(true);
        // The export itself refuses to run outside the clipped view, and the item follows the same
        // condition.
        mnuResultToFile_->setEnabled(clipped);
        mnuResultToExcel_->setEnabled(clipped && globalInfo_ && globalInfo_->excelEnabled());
        mnuCellToFile_->setEnabled(clipped && shownColumn);
        mnuCellZoom_->setEnabled(shownColumn);
        mnuCellZoomBinary_->setEnabled(clicked && clipped);
    });
}

}  // namespace TessaryQCon
