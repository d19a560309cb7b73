// The clipped view: the grid holds a window of a result read over a
// scrollable cursor, one row per fetch. A jump empties the window and fills it
// anew; a step adds rows below or above it. The cursor stands on the row drawn
// last, so a step that turns around first moves it across the window.
#include "controls/common/navigatebar.h"
#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/results/statuspanels.h"
#include "controls/query/sqldialog/common.h"
#include "controls/query/strings.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/hourglass.h"

#include <QPointer>
#include <QTimer>

#include <vector>

namespace TessaryQCon {

namespace {

constexpr const char* source = "Result";

// Where the cursor stands and which way the window last grew.
enum WindowState { failedMove = 0, atFirstLine = 1, movedForward = 2, movedBackward = 3, atLastRow = 4 };

}  // namespace

// One scrollable fetch. Gone: the control was deleted or got another Result
// while the driver ran; the caller then touches nothing more.
ResultGrid::Fetched ResultGrid::scrollFetch(short fetchType, int irow)
{
    int rows = 0;
    return scrollFetchRowset(fetchType, irow, rows);
}

ResultGrid::Fetched ResultGrid::scrollFetchRowset(short fetchType, int irow, int& rows)
{
    const QPointer<ResultGrid> self(this);
    const std::shared_ptr<TessaryDBL::Result> result = result_;
    rows = 0;
    std::vector<SQLUSMALLINT> rowStatus(1);
    const bool fetched = result->extendedFetch(fetchType, irow, rows, rowStatus);
    if (!self || result_ != result)
        return Fetched::Gone;
    if (!fetched)
        return Fetched::Failed;
    return result->noRows() ? Fetched::NoRow : Fetched::Row;
}

// Column 0 of a row gets the number of the result row drawn last, or stays
// empty while that number is unknown.
void ResultGrid::writeRowNumber(int gridRow)
{
    if (rowsShown_ <= 0)
        rowsShown_ = -1;
    grdResult_->setTextMatrix(gridRow, 0, rowsShown_ > 0 ? QString::number(rowsShown_) : QString());
}

// A new first data row, above the window.
void ResultGrid::insertWindowRow()
{
    grdResult_->AddItem(QString(), aggregateRowCount_ + 1);
    writeRowNumber(aggregateRowCount_ + 1);
}

// Every window operation ends with the grid redrawn, also when it stops early.
bool ResultGrid::windowOperation(const char* name, const std::function<bool()>& operation)
{
    const QPointer<ResultGrid> self(this);
    const bool done = guarded(source, name, operation, false);
    if (self && !grdResult_->Redraw())
        grdResult_->setRedraw(true);
    return done;
}

// A window operation goes on with its state after a failed fetch, so the
// reconnect question (which lets the event loop run) waits until it ended.
void ResultGrid::showFetchError()
{
    grdResult_->setRedraw(true);
    if (lostConnection(*result_))
        QTimer::singleShot(0, this, [this] { offerReconnect(); });
    else
        result_->showError();
}

void ResultGrid::startWindow()
{
    savedColumn_ = grdResult_->Col();
    grdResult_->setRedraw(false);
}

// No row lies above the window: a held bar button stops repeating.
void ResultGrid::reachedTop()
{
    ctlNavigateVertical_->reachedBorder();
    startOfResultReached_ = true;
}

// The grid's column, font and row heights after rows were added; then it
// draws them at once.
void ResultGrid::finishWindow(int fetched)
{
    grdResult_->setCol(qMin(qMax(savedColumn_, 0), grdResult_->Cols() - 1));
    if (globalInfo_)
        Common::setSpreadFont(*globalInfo_, *grdResult_);
    Common::resetRowHeight(*grdResult_, qMin(fetched, grdResult_->Rows() - 1));
    widenColumnsToWindow();
    grdResult_->setRedraw(true);
}

// Rows far from the first hold longer numbers and values than those the
// widths were fitted to: a column too narrow for the window widens, none
// narrows (the widths the user set or saw stay). Hidden columns stay hidden.
void ResultGrid::widenColumnsToWindow()
{
    for (int col = 0; col < grdResult_->Cols(); ++col) {
        const int width = grdResult_->ColWidth(col);
        if (width == 0)
            continue;
        int firstRow = 0;
        Common::bestOneColumnWidth(*grdResult_, firstRow, grdResult_->Rows() - 1, col, 100);
        if (grdResult_->ColWidth(col) < width)
            grdResult_->setColWidth(col, width);
    }
}

bool ResultGrid::ShowVirtualLineResult(int line, int count, int& fetched)
{
    fetched = 0;
    return windowOperation("ShowVirtualLineResult", [&] {
        endOfResultReached_ = false;
        startOfResultReached_ = true;
        rowsShown_ = -1;
        if (!clippedView())
            return false;
        const int a = aggregateRowCount_;
        startWindow();
        if (line > a)
            clearResultWindow(false);
        clippedViewState_ = line > 0 && line < a + 2 ? atFirstLine : movedForward;
        switch (scrollFetch(SQL_FETCH_ABSOLUTE, line)) {
        case Fetched::Gone:
            return false;
        case Fetched::Failed:
            showFetchError();
            return false;
        case Fetched::Row: {
            startOfResultReached_ = !(line > a + 1 || line < 0);
            grdResult_->setRows(a + 2);
            fetched = 1;
            rowsShown_ = line > 0 ? line : -1;
            writeRowNumber(a + 1);
            int row = a + 1;
            Common::drawResultLine(row, *grdResult_, *result_, replaceNonCharsInLong_);
            break;
        }
        case Fetched::NoRow:
            ctlNavigateVertical_->reachedBorder();
            endOfResultReached_ = true;
            break;
        }
        while (fetched < count && !result_->noRows()) {
            const Fetched next = scrollFetch(SQL_FETCH_NEXT, 0);
            if (next == Fetched::Gone)
                return false;
            if (next == Fetched::Failed) {
                showFetchError();
                return false;
            }
            if (next == Fetched::NoRow) {
                endOfResultReached_ = true;
                break;
            }
            ++fetched;
            grdResult_->setRows(fetched + a + 1);
            if (line > 0)
                ++rowsShown_;
            writeRowNumber(fetched + a);
            int row = fetched + a;
            Common::drawResultLine(row, *grdResult_, *result_, replaceNonCharsInLong_);
        }
        if (result_->noRows())
            endOfResultReached_ = true;
        if (savedColumn_ == 0)
            savedColumn_ = 1;
        finishWindow(fetched);
        stbProgressFetch_->setText(1, loadString(RowsInResultText));
        stbProgressFetch_->setText(2, result_->NumberRowsInResult());
        checkMenus();
        return true;
    });
}

bool ResultGrid::showVirtualLastResult(int count, int& fetched)
{
    fetched = 0;
    return windowOperation("showVirtualLastResult", [&] {
        if (!clippedView())
            return false;
        const int a = aggregateRowCount_;
        startWindow();
        // The window is emptied only once the last row came: a failed jump
        // leaves the rows shown.
        const Fetched last = scrollFetch(SQL_FETCH_LAST, 1);
        if (last == Fetched::Gone)
            return false;
        if (last == Fetched::Failed) {
            clippedViewState_ = failedMove;
            showFetchError();
            return false;
        }
        grdResult_->setRows(a + 1);
        grdResult_->setRow(a);
        endOfResultReached_ = true;
        startOfResultReached_ = false;
        clippedViewState_ = atLastRow;
        rowsShown_ = result_->rowCount() > 0 ? result_->rowCount() : -1;
        switch (last) {
        case Fetched::Gone:
        case Fetched::Failed:
            return false;
        case Fetched::Row: {
            ++fetched;
            // Read block by block the result has no count, but the cursor
            // knows the number of its last row.
            if (rowsShown_ <= 0)
                rowsShown_ = result_->getCursorPos();
            insertWindowRow();
            setRow(a + 1);
            int row = grdResult_->Row();
            Common::drawResultLine(row, *grdResult_, *result_, replaceNonCharsInLong_);
            break;
        }
        case Fetched::NoRow:
            break;
        }
        moveTopRow(grdResult_->Rows() - 1);
        while (fetched < count && !result_->noRows()) {
            const Fetched prior = scrollFetch(SQL_FETCH_PRIOR, 1);
            if (prior == Fetched::Gone)
                return false;
            if (prior == Fetched::Failed) {
                showFetchError();
                return false;
            }
            if (prior == Fetched::NoRow)
                break;
            startOfResultReached_ = false;
            ++fetched;
            if (rowsShown_ > 0)
                --rowsShown_;
            insertWindowRow();
            int row = a + 1;
            Common::drawResultLine(row, *grdResult_, *result_, replaceNonCharsInLong_);
        }
        if (result_->noRows())
            reachedTop();
        finishWindow(fetched);
        return true;
    });
}

bool ResultGrid::showVirtualNextResult(int count, int& fetched)
{
    fetched = 0;
    return windowOperation("showVirtualNextResult", [&] {
        if (clippedViewState_ == atLastRow || endOfResultReached_ || !clippedView())
            return false;
        startWindow();
        if (clippedViewState_ == movedBackward) {
            // From the window's top row (or before the first row) to the
            // row below its bottom row, which is drawn but not counted.
            const int skip = startOfResultReached_ ? 0 : 1;
            clippedViewState_ = movedForward;
            startOfResultReached_ = false;
            const int rows = grdResult_->Rows();
            switch (scrollFetch(SQL_FETCH_RELATIVE, rows - skip)) {
            case Fetched::Gone:
                return false;
            case Fetched::Failed:
                showFetchError();
                clippedViewState_ = failedMove;
                return false;
            case Fetched::NoRow:
                endOfResultReached_ = true;
                break;
            case Fetched::Row: {
                endOfResultReached_ = false;
                grdResult_->setRows(rows + 1);
                setRow(grdResult_->Rows() - 1);
                if (rowsShown_ > 0)
                    rowsShown_ += grdResult_->Rows() - 2;
                writeRowNumber(grdResult_->Row());
                int row = grdResult_->Row();
                Common::drawResultLine(row, *grdResult_, *result_, replaceNonCharsInLong_);
                break;
            }
            }
        }
        clippedViewState_ = movedForward;
        startOfResultReached_ = false;
        bool failed = false;
        while (fetched < count && !result_->noRows()) {
            const Fetched next = scrollFetch(SQL_FETCH_NEXT, 0);
            if (next == Fetched::Gone)
                return false;
            if (next == Fetched::Failed) {
                showFetchError();
                failed = true;
                break;
            }
            if (next == Fetched::NoRow) {
                endOfResultReached_ = true;
                break;
            }
            endOfResultReached_ = false;
            grdResult_->setRows(grdResult_->Rows() + 1);
            setRow(grdResult_->Rows() - 1);
            if (rowsShown_ > 0)
                ++rowsShown_;
            writeRowNumber(grdResult_->Row());
            ++fetched;
            int row = grdResult_->Row();
            Common::drawResultLine(row, *grdResult_, *result_, replaceNonCharsInLong_);
        }
        // One failed fetch does not end forward paging.
        if (!failed && result_->noRows())
            endOfResultReached_ = true;
        finishWindow(fetched);
        moveTopRow(1);
        setRow(aggregateRowCount_ + 1);
        return true;
    });
}

bool ResultGrid::ShowVirtualPreviousResult(int count, int& fetched)
{
    fetched = 0;
    return windowOperation("ShowVirtualPreviousResult", [&] {
        if (clippedViewState_ == atFirstLine || startOfResultReached_ || !clippedView())
            return false;
        startWindow();
        const int a = aggregateRowCount_;
        if (clippedViewState_ == movedForward) {
            // From the window's bottom row (or after the last row) to the
            // row above its top row.
            const int rows = grdResult_->Rows();
            const int skip = result_->getCursorPos() == 0 ? 1 : 0;
            clippedViewState_ = movedBackward;
            endOfResultReached_ = false;
            switch (scrollFetch(SQL_FETCH_RELATIVE, 1 - rows - skip)) {
            case Fetched::Gone:
                return false;
            case Fetched::Failed:
                showFetchError();
                clippedViewState_ = failedMove;
                return false;
            case Fetched::NoRow:
                reachedTop();
                break;
            case Fetched::Row: {
                startOfResultReached_ = false;
                if (rowsShown_ > 0)
                    rowsShown_ = rowsShown_ - rows + 1;
                insertWindowRow();
                ++fetched;
                int row = a + 1;
                Common::drawResultLine(row, *grdResult_, *result_, replaceNonCharsInLong_);
                break;
            }
            }
        }
        clippedViewState_ = movedBackward;
        endOfResultReached_ = false;
        while (fetched < count && !startOfResultReached_) {
            const Fetched prior = scrollFetch(SQL_FETCH_PRIOR, 0);
            if (prior == Fetched::Gone)
                return false;
            if (prior == Fetched::Failed) {
                showFetchError();
                break;
            }
            if (prior == Fetched::NoRow) {
                reachedTop();
                break;
            }
            startOfResultReached_ = false;
            if (rowsShown_ > 0)
                --rowsShown_;
            insertWindowRow();
            ++fetched;
            int row = a + 1;
            Common::drawResultLine(row, *grdResult_, *result_, replaceNonCharsInLong_);
        }
        if (result_->noRows())
            reachedTop();
        finishWindow(fetched);
        return true;
    });
}

bool ResultGrid::checkCursor() const
{
    return guarded(
        source, "checkCursor",
        [&] { return !globalInfo_ || globalInfo_->hourglass()->state() != TessaryUtil::kxArrowHourglassOn; }, false);
}

}  // namespace TessaryQCon
