/*
 * Shows the rows of a database result in a grid and reads further rows as the user resizes,
 * scrolls or turns the wheel. showResult lays out the header through initColumns, then
 * showRefreshResult picks the reader: the simple modes append rows through appendBlock, while the
 * clipped view holds a window of rows that extendWindowInPlace lengthens. Reading lets events run,
 * so the code after a read checks that the control still exists and often that the Result is still
 * the same one. The flag navigating_ and queued calls keep a second read from starting inside the
 * first. Data rows begin below the header and aggregateRowCount_ further rows.
 */
#include "controls/query/results/resultgrid.h"

#include "controls/common/navigatebar.h"
#include "controls/query/reportfont.h"
#include "controls/query/reporter.h"
#include "controls/query/results/statuspanels.h"
#include "controls/query/sqldialog/common.h"
#include "controls/query/strings.h"
#include "dblayer/column.h"
#include "dblayer/enums.h"
#include "dblayer/pollscope.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/celltexts.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/prompt.h"
#include "util/standardicon.h"
#include "util/twips.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

#include <cmath>

using PlatformFlexGrid::FlexGrid;
using namespace TessaryUtil::Twips;

namespace TessaryQCon {

namespace {

// Goes to guarded() together with a method name; some handlers pass the name of the event they
// serve instead of their own.
constexpr const char* source = "Result";
// This and the two sizes below are in twips, as place() and setColWidth() take them. At 15 twips a
// pixel, 270 comes to 18 pixels.
constexpr int statusBarHeight = 270;
constexpr int navigateBarThickness = 310;
// Only a starting width: showResult fits the columns to their content once the first rows are in.
constexpr int titleWidth = 512;
// initColumns sets this tag once the columns stand. fetchOnResize reads nothing without it, so a
// resize before the first result leaves the grid alone.
const QString readyTag = QStringLiteral("IAMREADY");
// A block of at least this many rows is read a rowset of as many rows at a
// time, into buffers bound to the columns: one call of the driver for the
// rowset instead of one for each value.
constexpr int rowsetRows = 1000;

// A result read into the clipped view, a window of rows at a time.
bool readClipped(const TessaryDBL::Result& result)
{
    return result.resultMode() == TessaryDBL::brivaneVirtualMode;
}

// Decides the column alignment in drawColumnHeader. Dates, times and timestamps count as
// right-aligned along with the numbers; a type not listed goes left.
bool alignedRight(int odbcColType)
{
    using namespace TessaryDBL;
    switch (odbcColType) {
    case odbcColTypeNumeric:
    case odbcColTypeDecimal:
    case odbcColTypeInteger:
    case odbcColTypeFloat:
    case odbcColTypeReal:
    case odbcColTypeDouble:
    case odbcColTypeDate:
    case odbcColTypeTime:
    case odbcColTypeTimeStamp:
    case odbcColTypeBigInt:
        return true;
    default:
        return false;
    }
}

// Also used where the control may be gone: the pointer belongs to the session.
void switchHourglass(const std::shared_ptr<TessaryMan::GlobalInfo>& info, int state)
{
    // Without session info there is no pointer to switch, and the call does nothing.
    if (info)
        info->hourglass()->setState(TessaryUtil::hourGlassState(state));
}


}  // namespace

// Creates the child widgets with this control as parent, so Qt deletes them with it. The grid,
// bars and buttons stay hidden until a result is laid out.
ResultGrid::ResultGrid(QWidget* parent)
    : QWidget(parent),
      grdResult_(new FlexGrid(this)),
      ctlNavigateVertical_(new TessaryCCon::NavigateBar(this)),
      ctlNavigateHorizontal_(new TessaryCCon::NavigateBar(this)),
      cmdCustomizeResult_(new QToolButton(this)),
      cmdCancelFetch_(new QPushButton(QStringLiteral("&Cancel"), this)),
      stbProgressFetch_(new StatusPanels({{QStringLiteral("FetchedRows"), QStringLiteral("Fetched Rows:"),
                                           QStringLiteral("Fetched Rows"), 2540},
                                          {QString(), QString(), QString(), 2947},
                                          {QStringLiteral("Statement"), QString(), QStringLiteral("Statement"), 1}},
                                         this)),
      mnuResult_(new QMenu(QStringLiteral("&Result"), this))
{
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(background);
    // A child widget does not paint its palette's window colour by itself; without this the grey
    // set above would not show.
    setAutoFillBackground(true);
    // Without tracking, Qt reports mouse moves only while a button is held, and MouseMove would
    // miss plain hovering. The status panels need the same setting below.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);

    grdResult_->hide();
    grdResult_->setTag(QString());
    grdResult_->setSelectionMode(FlexGrid::SelectionFree);
    grdResult_->setFixedCols(1);
    ctlNavigateVertical_->setAlignment(TessaryCCon::Vertical);
    ctlNavigateHorizontal_->setAlignment(TessaryCCon::Horizontal);
    ctlNavigateVertical_->hide();
    ctlNavigateHorizontal_->hide();
    cmdCustomizeResult_->setIcon(TessaryUtil::standardIcon(QStyle::SP_FileDialogDetailedView, style()));
    place(cmdCustomizeResult_, 0, 0, 250, 250);
    cmdCustomizeResult_->hide();
    // Only the size matters for now: resizeControls moves the button over the first status panel.
    place(cmdCancelFetch_, 0, 0, 1500, 264);
    cmdCancelFetch_->hide();
    stbProgressFetch_->setMouseTracking(true);
    stbProgressFetch_->installEventFilter(this);

    // Cancel acts while a fetch waits for the server too.
    TessaryDBL::PollScope::letClicksThrough(cmdCancelFetch_);
    connect(cmdCancelFetch_, &QPushButton::clicked, this, &ResultGrid::cmdCancelFetch_Click);
    connect(cmdCustomizeResult_, &QToolButton::clicked, this, &ResultGrid::showCustomizeResult);
    // Queued: a fetch lets the event loop run, so it must not start inside
    // the grid's own handling of a scroll.
    connect(grdResult_, &FlexGrid::Scroll, this, &ResultGrid::grdResult_Scroll, Qt::QueuedConnection);
    connect(grdResult_, &FlexGrid::MouseMove, this, &ResultGrid::relayMouseMove);
    connect(grdResult_, &FlexGrid::MouseUp, this, &ResultGrid::grdResult_MouseUp);
    connect(grdResult_, &FlexGrid::DblClick, this, &ResultGrid::grdResult_DblClick);
    // Qt's item views receive mouse and wheel events on their viewport, so a filter on the view
    // itself would not see them.
    grdResult_->view()->viewport()->installEventFilter(this);
    for (TessaryCCon::NavigateBar* bar : {ctlNavigateVertical_, ctlNavigateHorizontal_}) {
        connect(bar, &TessaryCCon::NavigateBar::MouseMove, this,
                [this](qint16 button, qint16 shift, float x, float y) { relayMouseMove(button, shift, x, y); });
    }
    buildMenu();
    connectNavigation();
    connectExports();
    // With no result yet this places only the status panels and the grid's corner; the bars and
    // buttons follow with the first result.
    resizeControls();
}

ResultGrid::~ResultGrid() = default;

// Builds the popup once and keeps the entries that are needed later in members. The export entries
// are created here but not connected here.
void ResultGrid::buildMenu()
{
    // The menu shows the keys; they reach the commands through the grid's
    // own key handling, never as shortcuts of the popup's items.
    auto add = [](QMenu* menu, const QString& caption, const QKeySequence& shortcut = {}) {
        QAction* action = menu->addAction(caption);
        action->setShortcut(shortcut);
        return action;
    };
    mnuCopy_ = add(mnuResult_, QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(mnuCopy_, &QAction::triggered, this, &ResultGrid::mnuCopy_Click);
    QMenu* cell = mnuResult_->addMenu(QStringLiteral("Export Ce&ll to"));
    mnuCellToFile_ = add(cell, QStringLiteral("&File"));
    mnuCellZoom_ = add(cell, QStringLiteral("&Zoom Window"));
    mnuCellZoomBinary_ = add(cell, QStringLiteral("Zoom Window (&binary)"));
    QMenu* whole = mnuResult_->addMenu(QStringLiteral("Exp&ort Result to"));
    mnuResultToFile_ = add(whole, QStringLiteral("&File"));
    mnuResultToExcel_ = add(whole, QStringLiteral("&Excel"));
    mnuResult_->addSeparator();
    connect(add(mnuResult_, QStringLiteral("&Refresh"), QKeySequence(Qt::Key_F5)), &QAction::triggered, this,
            &ResultGrid::mnuRefresh_Click);
    mnuResult_->addSeparator();
    // Order in this table is order in the menu. Each handler must be a member without parameters,
    // since one loop connects them all.
    const std::pair<const char*, void (ResultGrid::*)()> commands[] = {
        {"&Top of Result", &ResultGrid::mnuToTheBeginning_Click}, {"Pre&vious Page", &ResultGrid::mnuToPrevPage_Click},
        {"&Previous Row", &ResultGrid::mnuToPreviousRow_Click},   {"&Next Row", &ResultGrid::mnuToNextRow_Click},
        {"Next P&age", &ResultGrid::mnuToNextPage_Click},         {"&End of Result", &ResultGrid::mnuToTheEnd_Click},
        {"&Goto Row ...", &ResultGrid::mnuGoto_Click}};
    for (const auto& [caption, handler] : commands)
        connect(add(mnuResult_, QString::fromLatin1(caption)), &QAction::triggered, this, handler);
    mnuResult_->addSeparator();
    connect(add(mnuResult_, QStringLiteral("&Font")), &QAction::triggered, this, &ResultGrid::mnuFont_Click);
    connect(add(mnuResult_, QStringLiteral("Customi&ze")), &QAction::triggered, this,
            &ResultGrid::showCustomizeResult);
    // The enabled state of the entries is worked out each time the menu opens, so it fits the cell
    // and rows of that moment.
    connect(mnuResult_, &QMenu::aboutToShow, this, &ResultGrid::checkMenus);
}

// --- filling ---

void ResultGrid::showResult()
{
    // Full rebuild for a new result. The aggregate row count must be set before initColumns, which
    // sizes the fixed rows by it, and the widths are fitted last because they depend on the rows
    // read.
    guarded(source, "showResult", [&] {
        fixedColumnCount_ = 1;
        grdResult_->setFixedCols(1);
        // Rows between the header and the data. For MINMAX this is 2: the header is row 0, the
        // aggregates are rows 1 and 2, and the data starts at row 3. Elsewhere the first data row
        // is written as aggregateRowCount_ + 1.
        aggregateRowCount_ = !aggregatResult_                                      ? 0
                             : aggregatResult_->resultName() == QLatin1String("MINMAX") ? 2
                                                                                        : 1;
        // With an aggregate result the fit starts at column 1, so column 0 keeps the zero width
        // initColumns gave it.
        const int firstFitted = aggregatResult_ ? 1 : 0;
        initColumns();
        // Reading lets events run, during which the host may delete this control or set another
        // Result. The guarded pointer shows the first case, and the kept Result, compared
        // afterwards, the second.
        const QPointer<ResultGrid> self(this);
        const std::shared_ptr<TessaryDBL::Result> shown = result_;
        showRefreshResult();
        if (!self || result_ != shown || !shown)
            return;
        int firstRow = 0;
        Common::bestColumnWidth(*grdResult_, firstRow, firstFitted, grdResult_->Cols() - 1);
        // Grid column i shows result column i, as column 0 holds the row number. The second bound
        // covers a grid with fewer columns than the Result.
        for (short i = 1; i <= shown->colCount() && i < grdResult_->Cols(); ++i)
            shown->column(i)->setColDisplayWidth(grdResult_->ColWidth(i));
    });
}

// Returns false and leaves the grid as it is when there is no result or it has no columns.
bool ResultGrid::initColumns()
{
    return guarded(
        source, "initColumns",
        [&] {
            if (!result_ || result_->colCount() <= 0)
                return false;
            clearResultWindow(true);
            // One column more than the Result has: column 0 takes the row number and is given no
            // width.
            grdResult_->setCols(result_->colCount() + 1);
            grdResult_->setColWidth(0, 0);
            grdResult_->setColAlignment(0, 7);
            drawColumnHeader(true);
            // Header, aggregate rows and one empty data row, which the current row needs to stand
            // on. For MINMAX that is 4 rows, 3 of them fixed, with row 3 current. The first row
            // read then fills the empty one.
            grdResult_->setRows(aggregateRowCount_ + 2);
            grdResult_->setFixedRows(aggregateRowCount_ + 1);
            grdResult_->setRow(aggregateRowCount_ + 1);
            grdResult_->setTag(readyTag);
            grdResult_->setFixedCols(fixedColumnCount_);
            return true;
        },
        false);
}

void ResultGrid::clearResultWindow(bool bClearHeader)
{
    // With bClearHeader the whole grid starts over; without it the header and columns stay and
    // only the data rows go.
    guarded(source, "clearResultWindow", [&] {
        if (bClearHeader) {
            grdResult_->Clear();
            grdResult_->setCols(1);
            grdResult_->setCols(2);
            // The clipped view normally shows none of the grid's own bars. The horizontal one is
            // on only while the left column goes back to 1.
            if (clippedView())
                grdResult_->setScrollBars(FlexGrid::ScrollBarsHorizontal);
            grdResult_->hide();
            grdResult_->setRedraw(true);
            grdResult_->setLeftCol(1);
            if (clippedView())
                grdResult_->setScrollBars(FlexGrid::ScrollBarsNone);
            grdResult_->show();
            // Redraw stays off on return, so a caller that clears the header must turn it on
            // again; after showResult it is showRefreshResult that does so.
            grdResult_->setRedraw(false);
        }
        // Cuts the grid to the header and aggregate rows, dropping the data rows at once.
        grdResult_->setRows(aggregateRowCount_ + 1);
        grdResult_->setCol(0);
        grdResult_->setRow(0);
        if (aggregateRowCount_ > 0 && grdResult_->Rows() > 1) {
            for (int col = 0; col < grdResult_->Cols(); ++col)
                grdResult_->setTextMatrix(1, col, QString());
        }
    });
}

void ResultGrid::showRefreshResult()
{
    // Reads the first rows of the current result into the grid and puts the cursor on the first of
    // them. The grid is hidden and its redraw is off meanwhile, so both must come back on before a
    // normal return.
    guarded(source, "showRefreshResult", [&] {
        resizeControls();
        ctlNavigateVertical_->setAlignment(TessaryCCon::Vertical);
        ctlNavigateHorizontal_->setAlignment(TessaryCCon::Horizontal);
        ctlNavigateVertical_->hide();
        ctlNavigateHorizontal_->hide();
        grdResult_->hide();
        grdResult_->setRedraw(false);
        // Two grid heights of rows, since the first read counts each row once: 20 visible rows ask
        // for 40. A grid too low for one row still asks for 1.
        const int n = qMax(2 * visibleRows(), 1);
        if (showSQLStatement_)
            showStatmentString();
        if (globalInfo_) {
            // Copied at each refresh, so a changed profile setting takes effect with the next one
            // and setColumnValue need not ask the profile for each value.
            replaceNonCharsInLong_ = globalInfo_->userProfile()->replaceNonCharsInLongColumns();
            if (result_ && !limitForLong_)
                result_->setLimitForLong(globalInfo_->userProfile()->limitForLongColumn());
        }
        // A limit held by the grid itself wins over the one in the user profile. It applies
        // without session info too.
        if (result_ && limitForLong_)
            result_->setLimitForLong(*limitForLong_);
        setHourglass(TessaryUtil::kxHourglassOn);
        const QPointer<ResultGrid> self(this);
        const std::shared_ptr<TessaryDBL::Result> shown = result_;
        // Once the control is deleted its members must not be read, so the way to the hourglass is
        // copied beforehand.
        const std::shared_ptr<TessaryMan::GlobalInfo> info = globalInfo_;
        if (aggregatResult_)
            setAggregateValues();
        // The clipped view starts its window at the first line.
        int rows = 0;
        // The procedure test comes first, so such a result goes to showProcedureResult whatever
        // its mode.
        if (result_ && result_->dbProcedureResult())
            showProcedureResult();
        else if (result_ && clippedView())
            ShowVirtualLineResult(1, n, rows);
        else if (result_)
            showResultIntern(n, rows);
        // The control is gone: only locals may be used here, but the session's hourglass must
        // still be switched off.
        if (!self) {
            switchHourglass(info, TessaryUtil::kxHourglassOff);
            return;
        }
        setHourglass(TessaryUtil::kxHourglassOff);
        // Laid out again because the place of the customize button depends on row heights, which
        // the font and the rows just read may have changed.
        resizeControls();
        grdResult_->setRedraw(true);
        grdResult_->show();
        // Another Result was set meanwhile. The grid has been made visible again, but the cursor
        // is left alone, as it now belongs to that Result.
        if (result_ != shown)
            return;
        if (grdResult_->Rows() > 1) {
            moveTopRow(aggregateRowCount_ + 1);
            setRow(aggregateRowCount_ + 1);
            if (grdResult_->Cols() > 1)
                grdResult_->setCol(1);
        }
    });
}

bool ResultGrid::showResultIntern(int maxRows, int& rows)
{
    const QPointer<ResultGrid> self(this);
    // First read of the simple modes; the clipped view is refused. Returns false for a failed or
    // interrupted read, and `rows` then still holds the count read before it.
    return guarded(
        source, "showResultIntern",
        [&] {
            rows = 0;
            endOfResultReached_ = false;
            if (!result_ || clippedView())
                return false;
            grdResult_->setRedraw(false);
            // Numbering starts at 1 again and the fields kept for earlier rows are dropped, so
            // both stay in step with the rows appended next.
            rowsShown_ = 0;
            if (keptFields_)
                keptFields_->setRows(0);
            bool failed = false;
            // Rows count once here, so `maxRows` is the number of rows, unlike in showNextResult.
            rows = appendBlock(maxRows, failed, false);
            if (!self)
                return false;
            if (failed) {
                grdResult_->setRedraw(true);
                return false;
            }
            if (globalInfo_)
                Common::setSpreadFont(*globalInfo_, *grdResult_);
            Common::resetRowHeight(*grdResult_, rows);
            if (grdResult_->Rows() > 1) {
                setRow(aggregateRowCount_ + 1);
                showState();
            }
            grdResult_->setRedraw(true);
            return true;
        },
        false);
}

bool ResultGrid::showNextResult(int maxRows, int& count)
{
    // Appends the next rows of a simple mode. Since `maxRows` and `count` take in the fetches as
    // well as the rows, 20 adds 10 rows and gives a count of 20. With only 3 rows left, the count
    // is 7: two for each row and one for the fetch that finds the end.
    const QPointer<ResultGrid> self(this);
    const std::shared_ptr<TessaryMan::GlobalInfo> info = globalInfo_;
    bool finished = false;
    const bool done = guarded(
        source, "showNextResult",
        [&] {
            count = 0;
            endOfResultReached_ = false;
            if (!result_ || clippedView()) {
                // Nothing has been switched yet, so the clean-up after the guard must not run.
                finished = true;
                return false;
            }
            // A caller that holds the redraw off (the fetch loop) keeps it
            // off: the views learn of its rows once, when it ends.
            const bool redraw = grdResult_->Redraw();
            grdResult_->setRedraw(false);
            setHourglass(TessaryUtil::kxArrowHourglassOn);
            // Reading runs events. With this set, fetchOnResize, wheelAtLastRow and
            // grdResult_Scroll return at once instead of starting a second read on the same
            // cursor.
            navigating_ = true;
            bool failed = false;
            count = appendBlock(maxRows, failed, true);
            if (!self) {
                switchHourglass(info, TessaryUtil::kxHourglassOff);
                return false;
            }
            if (!failed) {
                if (globalInfo_)
                    Common::setSpreadFont(*globalInfo_, *grdResult_);
                Common::resetRowHeight(*grdResult_, count);
            }
            setHourglass(TessaryUtil::kxHourglassOff);
            if (redraw)
                grdResult_->setRedraw(true);
            if (!failed && grdResult_->Rows() > 1)
                showState();
            navigating_ = false;
            finished = true;
            return !failed;
        },
        false);
    // Reached only when the body was left by an exception, because its other ways out set
    // `finished` or mean the control is gone. Without this, navigating_ would stay set and block
    // later reads.
    if (self && !finished) {
        if (!grdResult_->Redraw())
            grdResult_->setRedraw(true);
        setHourglass(TessaryUtil::kxHourglassOff);
        navigating_ = false;
    }
    return done;
}

// Fetches rows into the grid below the rows shown until `maxRows` is spent
// (each row counts once, or twice with `countFetches`, which also counts the
// fetch that finds the end) or the data ends. Returns the count. A failed
// fetch shows the error and sets `failed`. The database calls let the event
// loop run: when the host replaced the Result or deleted the control
// meanwhile, the block ends at once (the caller checks for deletion).
int ResultGrid::appendBlock(int maxRows, bool& failed, bool countFetches)
{
    const QPointer<ResultGrid> self(this);
    // Holding the Result here keeps it alive through the read even if the host lets go of it.
    const std::shared_ptr<TessaryDBL::Result> result = result_;
    // The budget must cover a full rowset: 1000 when rows count once, 2000 when fetches count too.
    // bindRowset is tried last, so nothing is bound unless the other conditions hold; if it fails,
    // the rows are read one at a time below.
    if (maxRows / (countFetches ? 2 : 1) >= rowsetRows && result->rowsetReadsAsGetData() &&
        result->bindRowset(rowsetRows))
        return appendRowsets(maxRows, failed, countFetches);
    // The test stands at the end, so at least one fetch is made even for a budget of 0. With
    // fetches counted, a budget of 5 runs through 2, 4 and 6, which gives three rows and a count
    // one above the budget.
    int count = 0;
    do {
        const bool fetched = result->fetch();
        if (!self)
            return count;
        // Marked as failed but without a message: the caller then skips its work on rows that no
        // longer belong to the current Result.
        if (result_ != result) {
            failed = true;
            return count;
        }
        if (!fetched) {
            // Redraw goes back on before the message, so the rows read so far can be painted while
            // it is up.
            grdResult_->setRedraw(true);
            failed = true;
            reportFailure(*result);
            return count;
        }
        if (countFetches)
            ++count;
        // A fetch that succeeds without a row is the end of the data, not an error.
        if (result->noRows()) {
            endOfResultReached_ = true;
            break;
        }
        const bool read = result->getData();
        if (!self)
            return count;
        if (result_ != result) {
            failed = true;
            return count;
        }
        // The message is shown and the block ends, but `failed` stays false, so the caller
        // finishes the rows already appended as usual.
        if (!read) {
            result->showError();
            break;
        }
        ++count;
        appendReadRow();
    } while (count < maxRows);
    return count;
}

// The rows of a rowset are the cursor's: a row that cannot be read is left
// out (the first such row's message shown), and the rest of its rowset is
// shown before the block ends.
int ResultGrid::appendRowsets(int maxRows, bool& failed, bool countFetches)
{
    // appendBlock has bound the buffers before calling this; each return below unbinds them first,
    // even when the control is gone, as the local pointer still holds the Result.
    const QPointer<ResultGrid> self(this);
    const std::shared_ptr<TessaryDBL::Result> result = result_;
    const int perRow = countFetches ? 2 : 1;
    int count = 0;
    bool readFailed = false;
    // Goes on only while the budget covers one more whole row, so it is not overrun: 5 with two
    // counts a row allows two rows.
    while (!readFailed && count + perRow <= maxRows) {
        int rows = 0;
        // The rows after this rowset come while this one is shown.
        const int wanted = std::min((maxRows - count) / perRow, rowsetRows);
        // Size of the rowset to follow, 0 when this is the last. A budget of 5000 at two counts a
        // row means 2500 rows: 1000 with 1000 after, then 1000 with 500 after, then 500 with none.
        const int after = std::min((maxRows - count) / perRow - wanted, rowsetRows);
        const bool fetched = result->fetchNextRowset(wanted, rows, after);
        if (!self || result_ != result) {
            result->unbindRowset();
            if (self)
                failed = true;
            return count;
        }
        if (!fetched) {
            result->unbindRowset();
            grdResult_->setRedraw(true);
            failed = true;
            reportFailure(*result);
            return count;
        }
        if (result->noRows()) {
            if (countFetches)
                ++count;
            endOfResultReached_ = true;
            break;
        }
        // Rows of a rowset are numbered from 1. One that cannot be read takes nothing from the
        // budget and gets no number in the grid, so the numbers shown have no gap.
        for (int row = 1; row <= rows; ++row) {
            if (!result->readRowsetRowAsGetData(row)) {
                if (!readFailed)
                    result->showError();
                readFailed = true;
                continue;
            }
            count += perRow;
            appendReadRow();
        }
    }
    result->unbindRowset();
    return count;
}

void ResultGrid::appendReadRow()
{
    // The order counts: the grid must have the row before it can be current, and it must be
    // current before setSpreadValue writes into it. Under two aggregate rows the first data row
    // becomes row 3 of 4. Setting the row count also cuts off what an earlier result left below.
    ++rowsShown_;
    const int gridRow = aggregateRowCount_ + rowsShown_;
    grdResult_->setRows(gridRow + 1);
    grdResult_->setRow(gridRow);
    grdResult_->setTextMatrix(gridRow, 0, QString::number(rowsShown_));
    setSpreadValue();
    keepRowFields();
}

int ResultGrid::visibleRows() const
{
    // How many rows fit the grid's height, used as a reading budget and not as an exact count of
    // data rows. It takes row 1 as typical, or the header if that is the only row; a height of
    // 6000 with rows of 240 gives 25. A part of a row is dropped.
    return guarded(
        source, "visibleRows",
        [&] {
            const int rows = grdResult_->Rows();
            if (rows == 0)
                return 0;
            return grdResult_->Height() / grdResult_->RowHeight(rows > 1 ? 1 : 0);
        },
        0);
}

void ResultGrid::setSpreadValue()
{
    // Writes into the current row, so the caller must have set it. Ends with the last column
    // current.
    guarded(source, "setSpreadValue", [&] {
        for (int col = 1; col <= result_->colCount(); ++col)
            setColumnValue(col);
    });
}

void ResultGrid::setColumnValue(int col)
{
    guarded(source, "setColumnValue", [&] {
        grdResult_->setCol(col);
        const TessaryDBL::Column& column = *result_->column(col);
        // A copy, so the replacement below changes only the text shown and not the column's own
        // value.
        QString text = column.colValue();
        if (replaceNonCharsInLong_ && Common::isLongOrBinaryType(column.odbcColType()))
            TessaryUtil::Functions::replaceNonChars(text);
        grdResult_->setText(text);
    });
}

void ResultGrid::getColDataToString(int col, QString& text) const
{
    // Unlike setColumnValue, this replaces unprintable characters in long and binary columns
    // whatever the profile says.
    guarded(source, "getColDataToString", [&] {
        const TessaryDBL::Column& column = *result_->column(col);
        text = column.colValue();
        if (Common::isLongOrBinaryType(column.odbcColType()))
            TessaryUtil::Functions::replaceNonChars(text);
    });
}

// The message loop runs once before the fetch, so a click on Cancel can
// arrive; a resize, scroll or new Result arriving then starts nothing.
void ResultGrid::fetchOnResize()
{
    // Cleared first, so that a resize arriving during this run can queue another one.
    resizeFetchQueued_ = false;
    guarded(source, "UserControl_Resize", [&] {
        if (!result_ || navigating_)
            return;
        const bool lastRowShown = grdResult_->Rows() > 0 && grdResult_->RowIsVisible(grdResult_->Rows() - 1);
        // A Cancel still pending is used up here: this round reads nothing and clears the flag,
        // and the next resize may read again.
        if (!lastRowShown || clippedViewState_ == 4 || cancelFetchRequested_ || result_->noRows()) {
            cmdCancelFetch_->hide();
            cancelFetchRequested_ = false;
            return;
        }
        cancelFetchRequested_ = false;
        cmdCancelFetch_->show();
        // Paints the button now; an ordinary update would wait for the event loop, which the
        // coming read may hold up.
        cmdCancelFetch_->repaint();
        const QPointer<ResultGrid> self(this);
        const std::shared_ptr<TessaryDBL::Result> result = result_;
        // Set only around the event loop, so a handler run from it returns early. It must be off
        // again before the read, since the readers manage it themselves.
        navigating_ = true;
        QCoreApplication::processEvents();
        if (!self)
            return;
        navigating_ = false;
        // A Cancel clicked meanwhile stops the next resize or scroll, not this one.
        if (result_ != result) {
            cmdCancelFetch_->hide();
            return;
        }
        // The next round below is queued only if the grid has grown past this, so the rounds end
        // when a read adds nothing.
        const int rowsBefore = grdResult_->Rows();
        if (grdResult_->Tag() == readyTag && rowsBefore > 1 && !result->dbProcedureResult()) {
            if (clippedView()) {
                extendWindowInPlace();
            } else {
                int count = 0;
                // Two counts a row make this about half a grid height of rows; further rounds fill
                // the rest.
                showNextResult(visibleRows(), count);
            }
            if (!self)
                return;
        }
        cmdCancelFetch_->hide();
        // A block may not fill a grid that grew by much (a maximized
        // window): the next round reads on while the last row is in view.
        if (result_ == result && grdResult_->Rows() > rowsBefore &&
            grdResult_->RowIsVisible(grdResult_->Rows() - 1))
            queueResizeFetch();
    });
}

int ResultGrid::extendWindowInPlace()
{
    // Reads more rows into the clipped window while the top and current rows stay where they were.
    // Returns the number of rows added, or 0 when the control was deleted during the read.
    const QPointer<ResultGrid> self(this);
    const int top = grdResult_->TopRow();
    const int current = grdResult_->Row();
    const int page = pageCount();
    navigating_ = true;
    setHourglass(TessaryUtil::kxHourglassOn);
    int added = 0;
    // Asks for one page at most, or for a fetch block if that is smaller.
    showVirtualNextResult(fetchBlockSize_ < page ? fetchBlockSize_ : page, added);
    if (!self)
        return 0;
    setHourglass(TessaryUtil::kxHourglassOff);
    moveTopRow(top);
    setRow(current);
    navigating_ = false;
    checkMenus();
    return added;
}

// In the clipped view a wheel turn down with the window's last row in view
// scrolls no further: the rows below are read first, then the view moves on
// by the wheel's rows. The simple modes read on as their scroll bar moves.
void ResultGrid::wheelAtLastRow(int rows)
{
    guarded(source, "grdResult_Scroll", [&] {
        if (navigating_ || !result_ || !clippedView() || !grdResult_->RowIsVisible(grdResult_->Rows() - 1))
            return;
        const QPointer<ResultGrid> self(this);
        const int top = grdResult_->TopRow();
        // The view is back at its old top after the read, so the move is counted from there: top
        // row 100 and 3 wheel lines give 103. With no row added the view stays put.
        if (extendWindowInPlace() > 0 && self)
            moveTopRow(top + rows);
    });
}

void ResultGrid::grdResult_Scroll()
{
    guarded(source, "grdResult_Scroll", [&] {
        // The simple modes only: the clipped view reads on through wheelAtLastRow.
        if (navigating_ || !result_ || clippedView())
            return;
        // A Cancel clicked earlier stops this one scroll and is then forgotten.
        if (cancelFetchRequested_) {
            cancelFetchRequested_ = false;
            return;
        }
        if (result_->noRows() || !grdResult_->RowIsVisible(grdResult_->Rows() - 1))
            return;
        cmdCancelFetch_->show();
        cmdCancelFetch_->repaint();
        const int currentRow = grdResult_->Row();
        const int topRow = grdResult_->TopRow();
        const QPointer<ResultGrid> self(this);
        int count = 0;
        const bool fetched = showNextResult(visibleRows(), count);
        if (!self)
            return;
        if (!fetched) {
            cmdCancelFetch_->hide();
            return;
        }
        // Appending makes each new row current, so the view and the cursor are put back. The
        // cursor goes one row further than before; setRow ignores the step if there is no such
        // row.
        moveTopRow(topRow);
        setRow(currentRow + 1);
        // Cleared before the event loop runs, so a click on Cancel still waiting there sets it
        // anew and stops the next scroll.
        cancelFetchRequested_ = false;
        navigating_ = true;
        QCoreApplication::processEvents();
        if (!self)
            return;
        navigating_ = false;
        cmdCancelFetch_->hide();
    });
}

void ResultGrid::cmdCancelFetch_Click()
{
    // Can run in the middle of a fetch, as clicks on this button are let through. The flag
    // outlasts the call and is used up by a later resize or scroll.
    guarded(source, "cmdCancelFetch_Click", [&] {
        cancelFetchRequested_ = true;
        cmdCancelFetch_->hide();
        if (result_)
            result_->cancel();
    });
}

// --- moving ---

void ResultGrid::moveTopRow(int row)
{
    guarded(source, "moveTopRow", [&] {
        if (grdResult_->Rows() < 2)
            return;
        // Row numbers outside the data are brought to its nearest end. With 2 aggregate rows and
        // 50 grid rows, 1 becomes 3 and, below, 60 becomes 49.
        row = qMax(row, aggregateRowCount_ + 1);
        savedTopRow_ = grdResult_->TopRow();
        // In the clipped view the grid's bars are on only for the move and go off right after it.
        if (clippedView())
            grdResult_->setScrollBars(FlexGrid::ScrollBarsBoth);
        grdResult_->setTopRow(qMin(row, grdResult_->Rows() - 1));
        grdResult_->setScrollBars(clippedView() ? FlexGrid::ScrollBarsNone : FlexGrid::ScrollBarsBoth);
        // Read back from the grid instead of taken from `row`, since the grid may not have gone to
        // exactly the row asked for.
        savedTopRow_ = grdResult_->TopRow();
    });
}

void ResultGrid::setRow(int row)
{
    // A row outside the data is ignored, not brought into range as in moveTopRow, so the header
    // and aggregate rows cannot become current through here.
    guarded(source, "setRow", [&] {
        if (grdResult_->Rows() >= 2 && row >= aggregateRowCount_ + 1 && row <= grdResult_->Rows() - 1)
            grdResult_->setRow(row);
    });
}

// --- layout, titles, panels, font ---

bool ResultGrid::clippedView() const
{
    // False without a result, so callers need not test for one first.
    return result_ && readClipped(*result_);
}

void ResultGrid::setHourglass(int state)
{
    switchHourglass(globalInfo_, state);
}

void ResultGrid::resizeControls()
{
    // Places the children, in twips, for the current mode: the clipped view gives up a strip at
    // the right and bottom to its navigation bars, the simple modes give the grid the whole width.
    // In a control too low for the bars the grid keeps its old height.
    guarded(source, "resizeControls", [&] {
        const int width = widthOf(this);
        const int scaleHeight = heightOf(this);
        place(stbProgressFetch_, 0, scaleHeight - statusBarHeight, width, statusBarHeight);
        grdResult_->move(0, 0);
        if (!result_)
            return;
        const int statusHeight = heightOf(stbProgressFetch_);
        const int horizontalHeight = navigateBarThickness;
        const int panel3Left = stbProgressFetch_->panelLeft(3);
        int gridHeight = heightOf(grdResult_);
        if (clippedView()) {
            if (statusHeight + horizontalHeight < scaleHeight)
                gridHeight = scaleHeight - statusHeight - horizontalHeight;
            const int verticalLeft = width - navigateBarThickness - 1;
            place(ctlNavigateVertical_, verticalLeft, 0, navigateBarThickness,
                  scaleHeight > 285 ? scaleHeight - 285 : heightOf(ctlNavigateVertical_));
            const int horizontalTop = horizontalHeight < gridHeight ? gridHeight : heightOf(grdResult_);
            place(ctlNavigateHorizontal_, 0, horizontalTop, width - navigateBarThickness - 10, navigateBarThickness);
            const int gridWidth = width - navigateBarThickness;
            place(grdResult_, 0, 0, gridWidth, gridHeight);
            // The last panel takes what is left of the width; the lower bound of 1 keeps it from
            // turning zero or negative in a narrow control.
            stbProgressFetch_->setPanelWidth(3, qMax(navigateBarThickness + gridWidth - panel3Left - 50, 1));
            ctlNavigateVertical_->show();
            ctlNavigateHorizontal_->show();
            // Worked out in pixels, because the button's own width is in pixels while verticalLeft
            // is in twips.
            cmdCustomizeResult_->move(toPixelsX(verticalLeft) - cmdCustomizeResult_->width(), 0);
        } else {
            stbProgressFetch_->setPanelWidth(3, qMax(width - panel3Left, 1));
            if (statusHeight + horizontalHeight < scaleHeight)
                gridHeight = scaleHeight - statusHeight;
            place(grdResult_, 0, 0, width, gridHeight);
            ctlNavigateVertical_->hide();
            ctlNavigateHorizontal_->hide();
            const int buttonWidth = widthOf(cmdCustomizeResult_);
            const int rowZero = grdResult_->Rows() > 0 ? grdResult_->RowHeight(0) : 0;
            // visibleRows goes by the height of row 1, this test by that of the header. At a grid
            // height of 6000, data rows of 240 and a header of 300, it compares 6000 with 25 * 300
            // = 7500, and the button moves two of its widths in from the right instead of one.
            const bool scrolling = gridHeight < rowZero * visibleRows();
            placeAt(cmdCustomizeResult_, width - (scrolling ? 2 : 1) * buttonWidth, 0);
        }
        cmdCustomizeResult_->show();
        // The button lies over the grid's top right corner and would be covered without this.
        cmdCustomizeResult_->raise();
        // The button covers the first status panel a little lower than the bar: 270 gives 240. It
        // keeps its own height if the bar is too low for that.
        const int cancelHeight = statusHeight - 30 < 30 ? heightOf(cmdCancelFetch_) : statusHeight - 30;
        place(cmdCancelFetch_, stbProgressFetch_->panelLeft(1), scaleHeight - statusHeight + 10,
              stbProgressFetch_->panelWidth(1), cancelHeight);
        cmdCancelFetch_->raise();
    });
}

int ResultGrid::heightForRows(int rows, const TessaryDBL::Result& result) const
{
    // Height in twips this control needs for `rows` data rows of `result`, which need not be the
    // one shown. One row more is counted for the header: 10 rows of 240 in the clipped view need
    // 270 + 310 + 11 * 240 = 3220, plus the frame.
    return guarded(
        source, "heightForRows",
        [&] {
            // The clipped view's navigation bar, or the grid's own scroll bar.
            const int across =
                readClipped(result) ? navigateBarThickness
                              : fromPixelsY(grdResult_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
            const int frame = fromPixelsY(2 * grdResult_->view()->frameWidth());
            return statusBarHeight + across + frame + (rows + 1) * grdResult_->defaultRowHeight();
        },
        0);
}

void ResultGrid::drawColumnHeader(bool standardWidths)
{
    // Needs a result. It moves the current cell along row 0 to align each title, so a caller must
    // set its own current row afterwards, as initColumns does.
    guarded(source, "drawColumnHeader", [&] {
        for (short i = 1; i <= result_->colCount(); ++i) {
            const TessaryDBL::Column& column = *result_->column(i);
            grdResult_->setTextMatrix(0, i, column.colName());
            if (standardWidths)
                grdResult_->setColWidth(i, titleWidth);
            grdResult_->setRow(0);
            grdResult_->setCol(i);
            grdResult_->setCellAlignment(4);
            // The column's alignment is set apart from the title's own: 7 puts the values to the
            // right, 1 to the left.
            grdResult_->setColAlignment(i, alignedRight(column.odbcColType()) ? 7 : 1);
        }
    });
}

void ResultGrid::showState()
{
    guarded(source, "showState", [&] {
        // A row count given by the Result is preferred, with a label of its own; when it is not
        // above zero, the number comes from the grid's rows without the header.
        const bool counted = result_->rowCount() > 0;
        stbProgressFetch_->setText(1, loadString(counted ? CountedRowsText : FetchedRowsText));
        stbProgressFetch_->setText(
            2, QStringLiteral(" %1").arg(counted ? result_->rowCount() : grdResult_->Rows() - 1));
    });
}

void ResultGrid::showStatmentString()
{
    guarded(source, "showStatmentString", [&] {
        // Works on a local string, so the Result's statement keeps its tabs and line breaks.
        // Without a result the panel is emptied.
        QString statement = result_ ? result_->statementString() : QString();
        TessaryUtil::Functions::replaceTabAndCR(statement);
        stbProgressFetch_->setText(3, statement);
    });
}

void ResultGrid::refreshFont(const QString& name, bool bold, bool italic, int size, bool strikethrough,
                             bool underline)
{
    guarded(source, "refreshFont", [&] {
        FlexGrid& grid = *grdResult_;
        grid.setRedraw(false);
        // Fitting the widths may move the current cell, so the position and selection are read
        // first and put back before the redraw.
        const int row = grid.Row();
        const int rowSel = grid.RowSel();
        const int colSel = grid.ColSel();
        savedColumn_ = grid.Col();
        QFont font = grid.cellFont();
        setFontValues(font, name, bold, italic, size, strikethrough, underline);
        grid.setFont(font);
        grid.setCellFont(font);
        setHourglass(TessaryUtil::kxHourglassOn);
        int firstRow = 0;
        Common::bestColumnWidth(grid, firstRow, 0, grid.Cols() - 1);
        setHourglass(TessaryUtil::kxHourglassOff);
        grid.setRow(row);
        grid.setCol(savedColumn_);
        grid.setRowSel(rowSel);
        grid.setColSel(colSel);
        grid.setRedraw(true);
        grid.Refresh();
    });
}

void ResultGrid::mnuFont_Click()
{
    guarded(source, "mnuFont_Click", [&] {
        if (!globalInfo_)
            return;
        // Held for the whole method: the font dialog runs events, and the profile is still needed
        // after it.
        const std::shared_ptr<TessaryMan::UserProfile> profile = globalInfo_->userProfile();
        QFont initial;
        if (!readReportFont(*profile, initial))
            return;
        const QPointer<ResultGrid> self(this);
        const std::optional<QFont> chosen = TessaryUtil::prompt().chooseFont(initial, QString());
        // The control may have been deleted while the dialog was open; an empty choice means the
        // user cancelled.
        if (!self || !chosen)
            return;
        // refreshFont takes whole points, so 9.75 becomes 10. What is stored below is the font the
        // grid then has, not the one from the dialog.
        refreshFont(chosen->family(), chosen->bold(), chosen->italic(), int(std::lround(chosen->pointSizeF())),
                    chosen->strikeOut(), chosen->underline());
        storeReportFont(*profile, grdResult_->cellFont());
        emit FontChange();
    });
}

// --- events ---

void ResultGrid::resizeEvent(QResizeEvent*)
{
    // The layout follows at once, while the reading is queued so that no fetch runs inside the
    // resize event.
    resizeControls();
    queueResizeFetch();
}

void ResultGrid::queueResizeFetch()
{
    // Many resize events before the event loop comes round lead to a single fetchOnResize, as when
    // a window border is dragged.
    if (!resizeFetchQueued_) {
        resizeFetchQueued_ = true;
        QMetaObject::invokeMethod(this, &ResultGrid::fetchOnResize, Qt::QueuedConnection);
    }
}

void ResultGrid::focusInEvent(QFocusEvent*)
{
    // The keys are handled by the grid, so it takes the focus on; a hidden grid could not use it.
    if (grdResult_->isVisible())
        grdResult_->setFocus();
}

void ResultGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // Only the left button is reported, and the position is turned from pixels into twips.
    const int button = PlatformKeys::buttonMask(event->buttons() & Qt::LeftButton);
    relayMouseMove(button, 0, at.x() * perPixelX(), at.y() * perPixelY());
}

bool ResultGrid::eventFilter(QObject* watched, QEvent* event)
{
    // Moves over the status panels are passed on as the control's own, in the panels' coordinates;
    // the event then goes its normal way.
    if (watched == stbProgressFetch_ && event->type() == QEvent::MouseMove) {
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        relayMouseMove(0, 0, at.x() * perPixelX(), at.y() * perPixelY());
    }
    // A drag step that was used up ends here, so the view does not also take it as a selection.
    if (watched == grdResult_->view()->viewport() && dragFilter(event))
        return true;
    if (watched == grdResult_->view()->viewport() && event->type() == QEvent::Wheel) {
        const QScrollBar* bar = grdResult_->view()->verticalScrollBar();
        // Negative is a turn towards the user. At the bar's end the view cannot scroll and sends
        // no scroll signal, so the reading is started here, queued to stay out of the event's
        // handling. wheelAtLastRow checks again whether a read is due.
        if (static_cast<QWheelEvent*>(event)->angleDelta().y() < 0 && bar->value() == bar->maximum())
            QMetaObject::invokeMethod(
                this, [this] { wheelAtLastRow(QApplication::wheelScrollLines()); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void ResultGrid::relayMouseMove(int button, int shift, double x, double y)
{
    auto fx = float(x);
    auto fy = float(y);
    emit MouseMove(button, shift, fx, fy);
    // An I-beam still set in the session's hourglass is taken back once the mouse moves over this
    // control; other states, such as a running hourglass, stay.
    if (globalInfo_ && globalInfo_->hourglass()->state() == TessaryUtil::kxIBeam)
        globalInfo_->hourglass()->setState(TessaryUtil::kxHourglassOff);
}

}  // namespace TessaryQCon
