// The query: its rows read in blocks into the grid, one shown in the mask,
// the moves between them, the report view and Refresh.
#include "controls/query/formdialog/qbe.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/formdialog/qberowwindow.h"
#include "controls/query/reporter.h"
#include "controls/query/results/statuspanels.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "dblayer/pollscope.h"
#include "dblayer/result.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <sqlext.h>

#include <vector>

namespace TessaryQCon {

using namespace QBEParts;

namespace {

// Grid alignments: right for the number and date types, left for the rest.
constexpr int alignRightCenter = 7;
constexpr int alignLeftCenter = 1;
// The blocks the row window holds over a scrollable cursor.
constexpr int windowBlocks = 16;

// The test is a range, so it holds only while the number and date types lie together between Fixed
// and TimeStamp in the enum; both ends count as right-aligned.
bool rightAligned(int brivaneColType)
{
    return brivaneColType >= TessaryDBL::brivaneColTypeFixed && brivaneColType <= TessaryDBL::brivaneColTypeTimeStamp;
}

}  // namespace

// The commands here test this first, because a loop that calls processEvents can deliver another
// click while rows are still being read. pumping_ covers the read loops of the Last move and the
// report's scrolling, and PollScope covers a statement being polled. Cancel is the handler that
// does not ask, as it has to work in just that state.
bool QBE::busy() const
{
    return pumping_ || writing_ || TessaryDBL::PollScope::isPolling();
}

void QBE::setHourglass(int state)
{
    if (state_.globalInfo)
        state_.globalInfo->hourglass()->setState(TessaryUtil::hourGlassState(state));
}

QString QBE::tableText() const
{
    return state_.qbeObject ? state_.qbeObject->tableOwner() + u'.' + state_.qbeObject->tableName() : QString();
}

QString QBE::targetName(const QBEObject& qbe) const
{
    // A public synonym is named without its owner; every other object gets the quoted owner and a
    // dot in front.
    const bool publicSynonym = state_.tableType == TessaryMan::cmSynonym
        && Common::isSynonympPublic(state_.connection, qbe.tableOwner(), qbe.tableName());
    // Quoted as every generated name is, so no name can end the quotes.
    QString name;
    if (!publicSynonym)
        name = TessaryUtil::Functions::quoteIdentifier(qbe.tableOwner()) + u'.';
    return name + TessaryUtil::Functions::quoteIdentifier(qbe.tableName());
}

bool QBE::gridHasRows() const
{
    // Grid row 0 holds the column names, so one data row makes two grid rows; a count of 1 means
    // headings only.
    return grdResult_->Rows() >= 2;
}

void QBE::execute()
{
    guarded(source, "execute", [&] {
        if (busy() || qbeObject().GetQueryByExampleSQL().isEmpty())
            return;
        executeCurrentAction();
    });
}

// --- the query ---

bool QBE::getResult(QBEObject& qbe)
{
    // True also stands for a query that opened but returned no rows. False means that the open or
    // the first block failed, or that the form went away meanwhile; callers must test their own
    // QPointer before they touch members after a false.
    return guarded(source, "getResult", [&] {
        setHourglass(TessaryUtil::kxHourglassOn);
        grdResult_->Clear();
        const QBEObject::Catalog catalog = qbe.tableDefinition();
        const int columns = catalog ? catalog->count() : 0;
        // One column more than the catalog has: grid column 0 is kept at width 0, so catalog
        // column i sits in grid column i, here and in showRow.
        grdResult_->setCols(columns + 1);
        window_->restart(1);
        // A scrollable cursor can read dropped rows again, so its window is capped: with a block
        // size of 100 it holds 1600 rows. A forward-only cursor cannot go back, so all its rows
        // must stay.
        window_->setCapacity(scrollable() ? windowBlocks * state_.fetchBlockSize : QBERowWindow::unbounded);
        grdResult_->setColWidth(0, 0);
        if (state_.result)
            state_.result->closeResult();
        // Each query gets a new Result object. The read loops keep their own shared pointer and
        // compare it with state_.result, which is how they notice that a query was replaced under
        // them.
        auto result = std::make_shared<TessaryDBL::Result>();
        result->setConnection(state_.connection);
        result->setGetCharByteAsHex(true);
        if (state_.globalInfo)
            result->setRepresentationOfNullValue(state_.globalInfo->userProfile()->repOfNullValue());
        state_.result = result;
        setState(qbe.tableOwner() + u'.' + qbe.tableName());
        // Index 0 of rows_ is skipped throughout; mask row i belongs to catalog column i.
        for (int row = 1; row < rows_.size(); ++row)
            rows_[row].txtColumn->clear();
        for (int i = 1; i <= columns; ++i) {
            const TessaryDBL::Column& column = *catalog->item(i);
            // The flag can only fall here: one column that is not updatable makes the whole result
            // read-only, and later columns do not raise it again. This has to be settled before
            // the result mode is chosen below.
            if (state_.editable)
                state_.editable = column.colIsUpdatable();
            grdResult_->setTextMatrix(0, i, column.colName());
            grdResult_->setColAlignment(i, rightAligned(column.brivaneColType()) ? alignRightCenter : alignLeftCenter);
        }
        checkTableAttributes();
        QString select = QStringLiteral("SELECT * FROM ") + targetName(qbe);
        if (qbe.useFilter())
            select += qbe.filter().GetFilterAsStatement(false);
        // The update and virtual modes are used only when the connection is in Internal mode, the
        // same condition that scrollable() tests; any other connection keeps the simple mode.
        int mode = TessaryDBL::brivaneSimpleMode;
        if (state_.connection && state_.connection->sqlMode() == TessaryDBL::Internal)
            mode = state_.editable ? TessaryDBL::brivaneSimpleUpdateMode : TessaryDBL::brivaneVirtualMode;
        result->setResultMode(mode);
        result->setCallingWindow(callingWindow());
        // The form may be destroyed before openResult returns, so self is tested ahead of any
        // member access on both the failed and the successful path.
        const QPointer<QBE> self(this);
        if (!result->openResult(select, TessaryDBL::Internal)) {
            if (!self)
                return false;
            setHourglass(TessaryUtil::kxHourglassOff);
            if (state_.connection)
                state_.connection->error().showError();
            setState(QString());
            return false;
        }
        if (!self)
            return false;
        // An empty result ends here with true and showResult is not entered, so the total shown is
        // left to the caller's showRow.
        if (result->noRows()) {
            setState(QString());
            setHourglass(TessaryUtil::kxHourglassOff);
            return true;
        }
        const bool shown = showResult(qbe.tableOwner() + u'.' + qbe.tableName());
        if (self)
            setHourglass(TessaryUtil::kxHourglassOff);
        return shown;
    }, false);
}

bool QBE::scrollable() const
{
    return state_.connection && state_.connection->sqlMode() == TessaryDBL::Internal;
}

// Needs an open state_.result. For a forward-only cursor both arguments are ignored and the next
// row is read, so callers that need a position check scrollable() first. True means that the call
// worked, not that a row came: the end of the data shows in noRows().
bool QBE::fetchRow(short fetchType, std::int32_t row)
{
    TessaryDBL::Result& result = *state_.result;
    if (!scrollable())
        return result.fetch();
    int rows = 0;
    std::vector<SQLUSMALLINT> status;
    return result.extendedFetch(fetchType, row, rows, status);
}

std::int32_t QBE::lastRowHeld() const
{
    // The floor of 0 gives callers one value for "no row held", which showRow treats as an empty
    // result.
    return std::max<std::int32_t>(window_->last(), 0);
}

bool QBE::moreBelow() const
{
    if (!state_.result)
        return false;
    // A forward-only cursor that met the end has nothing more; a scrollable
    // one is read again from any row.
    if (!scrollable())
        return !state_.result->noRows();
    // A negative total means not yet known, and then more rows are assumed. With a total of 250, a
    // window ending at row 200 has more below and one ending at 250 has none.
    const std::int32_t total = ctrDataScroll_->totalRows();
    return total < 0 || window_->last() < total;
}

// A count reported by the result wins. Without one the total is known only when the end was met,
// and is then the number of the last row held: a window ending at row 340 gives 340. Otherwise the
// total shown stays as it was.
void QBE::showTotal(bool endMet)
{
    const TessaryDBL::Result& result = *state_.result;
    if (result.rowCount() > 0)
        ctrDataScroll_->setTotalRows(result.rowCount());
    else if (endMet)
        ctrDataScroll_->setTotalRows(window_->last());
}

// Reads the first block after an open, one row at a time, until the block size is reached or the
// data ends. Redraw is off while rows are added, so each way out that leaves the form and its
// result in place must turn it on again.
bool QBE::showResult(const QString& table)
{
    const QPointer<QBE> self(this);
    const bool shown = guarded(source, "showResult", [&] {
        state_.fetchRunning = true;
        const std::shared_ptr<TessaryDBL::Result> result = state_.result;
        const std::shared_ptr<TessaryMan::UserProfile> profile =
            state_.globalInfo ? state_.globalInfo->userProfile() : nullptr;
        if (profile)
            result->setLimitForLong(profile->limitForLongColumn());
        grdResult_->setRedraw(false);
        window_->restart(1);
        int n = 0;
        do {
            const bool fetched = fetchRow(SQL_FETCH_NEXT, 0);
            // The fetch may have let the form close or another query start. In both cases this
            // loop no longer owns the grid and leaves without touching it.
            if (!self || state_.result != result)
                return false;
            if (!fetched) {
                setState(QString());
                state_.fetchRunning = false;
                grdResult_->setRedraw(true);
                if (state_.connection)
                    state_.connection->error().showError();
                return false;
            }
            // A fetch that worked but found no row marks the end, so nothing is drawn for it and n
            // counts only real rows.
            if (result->noRows())
                break;
            ++n;
            window_->drawBelow(*result, profile && profile->replaceNonCharsInLongColumns());
            setState(table);
        } while (result->fetchedRows() < state_.fetchBlockSize && !result->noRows());
        // The total of the previous query is set back to unknown first, because showTotal leaves
        // the old value standing when it learns nothing new.
        ctrDataScroll_->setTotalRows(-1);
        showTotal(n > 0 && result->noRows());
        // A row number kept from an earlier, longer result would point past the rows now held.
        if (state_.currentRow > lastRowHeld())
            state_.currentRow = 1;
        int firstRow = 0;
        // The widths are fitted to the rows just drawn, column 0 included, so that column has to
        // be hidden again afterwards.
        Common::bestColumnWidth(*grdResult_, firstRow, 0, grdResult_->Cols() - 1);
        grdResult_->setColWidth(0, 0);
        grdResult_->setRedraw(true);
        setState(QString());
        state_.fetchRunning = false;
        return true;
    }, false);
    // Covers the ways out that skip the reset inside, such as a result replaced during the fetch.
    if (self)
        state_.fetchRunning = false;
    return shown;
}

// The one block reader behind all moves. The first fetch goes to the given position, the following
// ones step by PRIOR or NEXT. It returns the rows read, 0 when there was none at that position, or
// -1 when the form is gone, the result was replaced or a fetch failed. After -1 with a living
// form, redraw and hourglass are already put back; after any other value the caller must turn
// redraw on.
int QBE::readRows(short fetchType, std::int32_t row, bool above, int count, bool restart)
{
    const QPointer<QBE> self(this);
    const std::shared_ptr<TessaryDBL::Result> result = state_.result;
    const std::shared_ptr<TessaryMan::UserProfile> profile =
        state_.globalInfo ? state_.globalInfo->userProfile() : nullptr;
    if (profile)
        result->setLimitForLong(profile->limitForLongColumn());
    const bool replace = profile && profile->replaceNonCharsInLongColumns();
    int read = 0;
    // Above the window the reading ends at row 1.
    while (read < count && !(above && !restart && window_->first() == 1)) {
        const bool fetched =
            read == 0 ? fetchRow(fetchType, row) : fetchRow(above ? SQL_FETCH_PRIOR : SQL_FETCH_NEXT, 0);
        if (!self)
            return -1;
        // A result closed or replaced meanwhile is not read on.
        if (state_.result != result) {
            grdResult_->setRedraw(true);
            setHourglass(TessaryUtil::kxHourglassOff);
            return -1;
        }
        if (!fetched) {
            readFailed();
            return -1;
        }
        // The data ended in the direction of reading. The block is then shorter than asked for,
        // which is not a failure.
        if (result->noRows())
            break;
        // The old window is given up only now that a first row has arrived; if none comes, the
        // rows held before stay as they are.
        if (read == 0 && restart) {
            // The last row's number comes from the cursor when the result
            // does not tell its count.
            if (fetchType == SQL_FETCH_LAST)
                row = result->rowCount() > 0 ? result->rowCount() : result->getCursorPos();
            // The first row after a restart is drawn below even when reading upward, as the window
            // is empty. With 1000 rows and a block of 100, the jump to the end draws row 1000 here
            // and then 999 down to 901 above it.
            window_->restart(row);
            window_->drawBelow(*result, replace);
            restart = false;
        } else if (above) {
            window_->drawAbove(*result, replace);
        } else {
            window_->drawBelow(*result, replace);
        }
        ++read;
        setState(tableText() + u'-' + QString::number(window_->last()));
    }
    return read;
}

// A fetch failed: its error is shown, unless the user cancelled it; then the
// cursor it ended is opened again behind the rows held.
void QBE::readFailed()
{
    grdResult_->setRedraw(true);
    setHourglass(TessaryUtil::kxHourglassOff);
    state_.fetchRunning = false;
    if (!state_.connection)
        return;
    // Reopening is possible only for a scrollable cursor, which can be placed again by row number;
    // for a forward-only one the error is shown in either case.
    if (scrollable() && state_.connection->error().wasCancelled())
        resumeResult();
    else
        state_.connection->error().showError();
}

// False means nothing more to read, a failure or a vanished form. True can come with no new row,
// when the end turns out to lie right behind the window; the total is then set from the last row
// held.
bool QBE::showNextResult()
{
    const QPointer<QBE> self(this);
    return guarded(source, "showNextResult", [&] {
        if (!moreBelow())
            return false;
        setHourglass(TessaryUtil::kxArrowHourglassOn);
        grdResult_->setRedraw(false);
        // From the row after the window, wherever a write or an export left
        // the cursor.
        const int read = readRows(SQL_FETCH_ABSOLUTE, window_->last() + 1, false, state_.fetchBlockSize, false);
        if (!self || read < 0)
            return false;
        // The window is trimmed after the read and on the side away from it, so the new rows stay.
        // first() may rise here, so callers must not reuse a grid row worked out before.
        window_->trimAbove();
        grdResult_->setRedraw(true);
        showTotal(state_.result->noRows());
        setHourglass(TessaryUtil::kxHourglassOff);
        state_.fetchRunning = false;
        return true;
    }, false);
}

// The mirror of showNextResult, for scrollable cursors only. With a window starting at row 501 and
// a block of 100 it reads row 500 up to row 401; near the top it stops once row 1 is in.
bool QBE::showPreviousResult()
{
    const QPointer<QBE> self(this);
    return guarded(source, "showPreviousResult", [&] {
        if (!state_.result || !scrollable() || window_->first() <= 1)
            return false;
        setHourglass(TessaryUtil::kxArrowHourglassOn);
        grdResult_->setRedraw(false);
        const int read = readRows(SQL_FETCH_ABSOLUTE, window_->first() - 1, true, state_.fetchBlockSize, false);
        if (!self || read < 0)
            return false;
        window_->trimBelow();
        grdResult_->setRedraw(true);
        setHourglass(TessaryUtil::kxHourglassOff);
        return true;
    }, false);
}

// The last row comes by one fetch, its number from the cursor, and the block
// before it upward: the rows between are never read. The window is emptied
// only once the last row came, so a failed or cancelled jump keeps the rows
// held.
bool QBE::showLastResult()
{
    const QPointer<QBE> self(this);
    return guarded(source, "showLastResult", [&] {
        if (!state_.result || !scrollable())
            return false;
        grdResult_->setRedraw(false);
        // The position 0 is only a placeholder: for SQL_FETCH_LAST, readRows works out the real
        // row number after the fetch.
        const int read = readRows(SQL_FETCH_LAST, 0, true, state_.fetchBlockSize, true);
        if (!self || read < 0)
            return false;
        if (read == 0)
            window_->restart(1);
        // The window now ends with the result's last row, so that row's number is the total. If no
        // row came the result is empty, and the window restarted above matches the total of 0.
        ctrDataScroll_->setTotalRows(read == 0 ? 0 : window_->last());
        grdResult_->setRedraw(true);
        return true;
    }, false);
}

// The block reaches one row past `row`, so that a row which is the last is
// known as such.
bool QBE::showRowsUpTo(std::int32_t row)
{
    const QPointer<QBE> self(this);
    return guarded(source, "showRowsUpTo", [&] {
        if (!state_.result || !scrollable())
            return false;
        grdResult_->setRedraw(false);
        // For row 500 and a block of 100 the block runs from 402 to 501, one row past the one
        // wanted. For row 50 the start would be -48 and is raised to 1, giving rows 1 to 100.
        const std::int32_t from = std::max<std::int32_t>(1, row - state_.fetchBlockSize + 2);
        const int read = readRows(SQL_FETCH_ABSOLUTE, from, false, state_.fetchBlockSize, true);
        if (!self || read < 0)
            return false;
        grdResult_->setRedraw(true);
        // The result ends before the block: its last rows instead.
        if (read == 0)
            return showLastResult();
        // If the row after `row` does not exist, the reading stopped on noRows, and the total
        // becomes known here.
        showTotal(state_.result->noRows());
        return true;
    }, false);
}

// False only says that the form is gone. True does not promise that the row is held, since the
// read may have failed or the result may be shorter; showRow then settles for the nearest row in
// the window.
bool QBE::holdRow(std::int32_t row)
{
    const QPointer<QBE> self(this);
    if (row >= 1 && !window_->holds(row) && scrollable() && gridHasRows()) {
        setHourglass(TessaryUtil::kxHourglassOn);
        showRowsUpTo(row);
        if (!self)
            return false;
        setHourglass(TessaryUtil::kxHourglassOff);
    }
    return true;
}

void QBE::showRow(std::int32_t row)
{
    guarded(source, "showRow", [&] {
        if (row > lastRowHeld())
            row = lastRowHeld();
        // With no row to show, an editable table offers a new row and a read-only one keeps an
        // empty mask in update mode.
        if (!gridHasRows() || row <= 0) {
            if (state_.editable) {
                forceInsertMode();
            } else {
                state_.currentAction = actionUpdate;
                mnuInsertNew_->setChecked(false);
                setState(tableText());
            }
            ctrDataScroll_->setCurrentRow(0);
            ctrDataScroll_->setTotalRows(0);
            return;
        }
        state_.currentAction = actionUpdate;
        setState(tableText());
        row = std::max(row, window_->first());
        ctrDataScroll_->setCurrentRow(row);
        const QBEObject::Catalog catalog = qbeObject().tableDefinition();
        const int columns = catalog ? catalog->count() : 0;
        // The mask may have fewer rows than the catalog has columns, hence both bounds. gridRow
        // turns the row number in the result into the grid's line, which differ once the window
        // has moved.
        for (int i = 1; i <= columns && i < rows_.size(); ++i)
            rows_[i].txtColumn->setText(grdResult_->TextMatrix(window_->gridRow(row), i));
        // Cleared after the boxes are filled, so that text set by the program does not count as an
        // edit by the user.
        state_.currentRowDirty = false;
    });
}

void QBE::forceInsertMode()
{
    guarded(source, "forceInsertMode", [&] {
        // A read-only table falls back to its first row. This and showRow call each other, but the
        // recursion ends at once: showRow comes here only when editable is set, and this branch
        // runs only when it is not.
        if (!state_.editable) {
            mnuInsertNew_->setChecked(false);
            state_.currentAction = actionUpdate;
            showRow(1);
            return;
        }
        mnuInsertNew_->setChecked(true);
        state_.currentAction = actionInsert;
        clearColumns();
        ctrDataScroll_->setCurrentRow(-1);
        setState(tableText());
    });
}

void QBE::clearColumns()
{
    guarded(source, "clearColumns", [&] {
        const QBEObject::Catalog catalog = qbeObject().tableDefinition();
        if (!catalog)
            return;
        static const QStringList markers = {
            QStringLiteral("DEFAULT STAMP"), QStringLiteral("DEFAULT TRANSACTION"), QStringLiteral("DEFAULT TIMESTAMP"),
            QStringLiteral("DEFAULT TIME"),  QStringLiteral("DEFAULT DATE"),        QStringLiteral("DEFAULT USERGROUP"),
            QStringLiteral("DEFAULT USER")};
        for (int i = 1; i <= catalog->count() && i < rows_.size(); ++i) {
            const TessaryDBL::Column& column = *catalog->item(i);
            MaskValueBox* box = rows_[i].txtColumn;
            // A column without a default starts as null, shown by the same text that stands for
            // null elsewhere in the mask.
            if (!column.hasDefault()) {
                box->setText(nullText());
                continue;
            }
            const QString d = column.colDefault().trimmed();
            const QString upper = d.toUpper();
            // Only a display: a number box would otherwise refuse the words of
            // a default such as "DEFAULT 0" as typed text.
            const QSignalBlocker shownOnly(box);
            // SERIAL is matched by its first 14 characters because a number may follow: "default
            // serial (40)" shows as <DEFAULT SERIAL (40)>. The other markers must match in full.
            // The angle brackets mark a value the server fills in; any other default, such as
            // "DEFAULT 0", is shown as written.
            if (upper.left(14) == QLatin1String("DEFAULT SERIAL") || markers.contains(upper)) {
                state_.savedValueText = u'<' + upper + u'>';
                box->setText(state_.savedValueText);
            } else {
                box->setText(d);
            }
        }
        state_.qbeColumns.InitColumns();
        state_.currentRowDirty = false;
        const MaskRow& first = rows_.value(1);
        // Focus goes to the first value box only if it can take typing; otherwise the expression
        // box of that row gets it.
        if (first.txtColumn && first.txtColumn->isVisible() && first.txtColumn->isEnabled()
            && !first.txtColumn->isReadOnly())
            first.txtColumn->setFocus();
        else if (first.cbExpression && first.cbExpression->isVisible())
            first.cbExpression->setFocus();
    });
}

// --- moves ---

// A new row being typed is dropped without a question and the query runs
// again; a changed row of the result is asked about. False: the move stops.
bool QBE::leaveNewRow()
{
    // The action and the menu mark are reset before the refresh, so it does not run in insert
    // mode. The refresh leaves row 0 current if it fails, and the caller's move then works on
    // whatever the grid holds.
    if (mnuInsertNew_->isChecked()) {
        state_.currentAction = actionUpdate;
        mnuInsertNew_->setChecked(false);
        refresh();
        return true;
    }
    return checkForDirtyRow(true);
}

void QBE::mnuNavigateFirst_Click()
{
    guarded(source, "mnuNavigateFirst_Click", [&] {
        if (busy())
            return;
        if (!leaveNewRow())
            return;
        state_.currentRow = 1;
        // Row 1 may have been trimmed from the window after long scrolling, so it is brought back
        // before it is shown.
        if (!gridHasRows() || !holdRow(1))
            return;
        showRow(1);
        state_.qbeColumns.InitColumns();
    });
}

void QBE::mnuNavigatePrevious_Click()
{
    guarded(source, "mnuNavigatePrevious_Click", [&] {
        if (busy())
            return;
        if (!leaveNewRow())
            return;
        if (!gridHasRows())
            return;
        // Only a step off the upper edge needs a read. At row 501 of a window starting there, a
        // block of 100 brings in rows 401 to 500.
        if (state_.currentRow <= window_->first() && window_->first() > 1) {
            const QPointer<QBE> self(this);
            showPreviousResult();
            if (!self)
                return;
        }
        // The lower bound is taken after the read: in that example it is 401 and the move lands on
        // 500. If nothing was read, first() is still 501 and the same row stays.
        state_.currentRow = std::max(window_->first(), state_.currentRow - 1);
        showRow(state_.currentRow);
        state_.qbeColumns.InitColumns();
    });
}

void QBE::mnuNavigateNext_Click()
{
    guarded(source, "mnuNavigateNext_Click", [&] {
        if (busy())
            return;
        if (!leaveNewRow())
            return;
        if (!gridHasRows())
            return;
        // On the last row held the next block is fetched first. At the end of the result it brings
        // nothing, and the minimum below keeps the current row where it is.
        if (state_.currentRow == lastRowHeld()) {
            const QPointer<QBE> self(this);
            showNextResult();
            if (!self)
                return;
        }
        state_.currentRow = std::min(state_.currentRow + 1, lastRowHeld());
        showRow(state_.currentRow);
        state_.qbeColumns.InitColumns();
    });
}

void QBE::mnuNavigateLast_Click()
{
    const QPointer<QBE> self(this);
    guarded(source, "mnuNavigateLast_Click", [&] {
        if (busy())
            return;
        if (!leaveNewRow())
            return;
        if (!gridHasRows())
            return;
        if (moreBelow()) {
            state_.cancelFetch = false;
            cmdCancelFetch_->show();
            cmdCancelFetch_->repaint();
            setHourglass(TessaryUtil::kxArrowHourglassOn);
            const std::shared_ptr<TessaryDBL::Result> result = state_.result;
            // Makes busy() true, so menu commands delivered by processEvents below are turned away
            // while the rows are read.
            pumping_ = true;
            if (scrollable()) {
                // A Cancel clicked before the jump stops it; one clicked
                // while the server seeks the end cancels the fetch.
                QCoreApplication::processEvents();
                if (!self)
                    return;
                // Leaves only if the jump failed because the form is gone. After any other failure
                // the form is still usable, so the code goes on to tidy up and show the last row
                // held.
                if (!state_.cancelFetch && state_.result == result && !showLastResult() && !self)
                    return;
            }
            // A forward-only cursor reads every block to the end.
            while (!scrollable() && !result->noRows() && !state_.cancelFetch) {
                // Events are let in before every block, so a click on Cancel takes effect at the
                // latest after the block being read.
                QCoreApplication::processEvents();
                if (!self)
                    return;
                if (state_.result != result)
                    break;
                if (!showNextResult()) {
                    if (!self)
                        return;
                    setHourglass(TessaryUtil::kxArrowHourglassOff);
                    break;
                }
                if (!self)
                    return;
            }
            pumping_ = false;
            cmdCancelFetch_->hide();
            state_.cancelFetch = false;
            setHourglass(TessaryUtil::kxArrowHourglassOff);
        }
        // After a cancel or an error this is the last row read so far, not the last of the result.
        state_.currentRow = lastRowHeld();
        showRow(state_.currentRow);
        state_.qbeColumns.InitColumns();
    });
    // The early returns above skip the reset inside; left set, the flag would make busy() block
    // every later command.
    if (self)
        pumping_ = false;
}

void QBE::cmdCancelFetch_Click()
{
    guarded(source, "cmdCancelFetch_Click", [&] {
        // The flag stops the loop between blocks, while cancel() below reaches a fetch that is
        // still running; either alone would miss the other case.
        state_.cancelFetch = true;
        cmdCancelFetch_->hide();
        if (state_.result)
            state_.result->cancel();
    });
}

// --- the report view ---

void QBE::mnuReport_Click()
{
    guarded(source, "mnuReport_Click", [&] {
        if (!busy())
            toggleReport();
    });
}

void QBE::toggleReport()
{
    grdResult_->setColWidth(0, 0);
    if (!mnuReport_->isChecked()) {
        mnuReport_->setChecked(true);
        picColumns_->hide();
        grdResult_->show();
        ctrDataScroll_->hide();
        cmdCancelFetch_->hide();
        mnuInsertNew_->setChecked(false);
        cmdRecord_->show();
        // A row that is not in the window has no grid line, so the selection is then left alone.
        if (state_.currentRow >= 1 && window_->holds(state_.currentRow)) {
            const int row = window_->gridRow(state_.currentRow);
            grdResult_->setRow(row);
            // The selection runs from the first column, so the whole row shows.
            grdResult_->setCol(1);
            grdResult_->setRowSel(row);
            grdResult_->setColSel(grdResult_->Cols() - 1);
        }
        return;
    }
    grdResult_->hide();
    picColumns_->show();
    mnuReport_->setChecked(false);
    cmdRecord_->hide();
    ctrDataScroll_->show();
    state_.currentRow = grdResult_->Row() > 0 ? window_->rowAt(grdResult_->Row()) : 0;
    showRow(state_.currentRow);
}

void QBE::grdResult_Scroll()
{
    const QPointer<QBE> self(this);
    guarded(source, "grdResult_Scroll", [&] {
        // Only the report's grid reads on; the hidden one scrolls as rows
        // come and go.
        if (busy() || !state_.result || grdResult_->isHidden())
            return;
        const std::shared_ptr<TessaryDBL::Result> result = state_.result;
        // Reading down wins over reading up. In a grid so short that its first and last rows are
        // both in view, only one block is read for each scroll.
        const bool down = grdResult_->RowIsVisible(grdResult_->Rows() - 1) && moreBelow();
        const bool up = !down && window_->first() > 1 && gridHasRows() && grdResult_->RowIsVisible(1);
        // A cancel is used up here: the next scroll reads nothing and clears the flag, and the one
        // after that may read again.
        if (!(down || up) || state_.cancelFetch) {
            cmdCancelFetch_->hide();
            state_.cancelFetch = false;
            return;
        }
        cmdCancelFetch_->show();
        cmdCancelFetch_->repaint();
        // Busy until the block is in: a grid that grows may scroll again.
        pumping_ = true;
        QCoreApplication::processEvents();
        if (!self)
            return;
        // Taken after the events and before the read, to tell how many rows came in above. If the
        // window started at 501 with grid row 1 on top and now starts at 401, the top row becomes
        // 101, the same data as before.
        const std::int32_t first = window_->first();
        const int top = grdResult_->TopRow();
        if (state_.result == result) {
            const bool read = down ? showNextResult() : showPreviousResult();
            if (!self)
                return;
            // The rows read above come in above the view, which stays.
            if (read && up)
                grdResult_->setTopRow(top + int(first - window_->first()));
        }
        cmdCancelFetch_->hide();
    });
    if (self)
        pumping_ = false;
}

// --- Refresh ---

void QBE::refresh()
{
    guarded(source, "refresh", [&] {
        QBEObject& qbe = qbeObject();
        if (!qbe.connection())
            return;
        setHourglass(TessaryUtil::kxHourglassOn);
        mnuInsertNew_->setChecked(false);
        // Back to the mask view first, since the mask is about to be rebuilt.
        if (mnuReport_->isChecked())
            toggleReport();
        vsbColumns_->setValue(1);
        // The mask is built anew with empty column filters: the filter is
        // carried across as its stored text.
        QString keptFilter;
        qbe.filter().GetDescription(keptFilter, 2);
        const auto restoreFilter = [&qbe, &keptFilter] { qbe.filter().setDescription(keptFilter); };
        if (state_.globalInfo)
            qbe.setRepOfNullValue(state_.globalInfo->userProfile()->repOfNullValue());
        const QPointer<QBE> self(this);
        const bool read = qbe.getTableDefinition(state_.tableType);
        if (!self)
            return;
        // After a failure the row counters go back to zero, so that no move starts from a row of
        // the old result.
        const auto reset = [this] {
            setHourglass(TessaryUtil::kxHourglassOff);
            ctrDataScroll_->setCurrentRow(0);
            ctrDataScroll_->setTotalRows(0);
            state_.currentRow = 0;
        };
        if (!read) {
            reset();
            restoreFilter();
            TessaryUtil::messageBox(QStringLiteral("- 23104 Cannot load table definition"));
            // A lost connection is offered a reconnect here too: otherwise
            // every later Refresh would end in the same message.
            if (self)
                checkReconnect();
            return;
        }
        if (!buildMask(qbe)) {
            reset();
            restoreFilter();
            return;
        }
        // The filter must be back before the query runs, as getResult builds its WHERE part from
        // it, and before it is copied to the mask's fields.
        restoreFilter();
        filterToSurface();
        if (!getResult(qbe)) {
            if (!self)
                return;
            reset();
        }
        if (!self)
            return;
        checkMenus();
        setHourglass(TessaryUtil::kxHourglassOff);
    });
}

void QBE::mnuRefresh_Click()
{
    guarded(source, "mnuRefresh_Click", [&] {
        if (!busy())
            refreshCommand();
    });
}

// The refresh as a command of its own: unlike refresh(), which leaveNewRow also uses in the middle
// of a move, it ends by showing row 1. With an empty result showRow decides between a new row and
// an empty mask.
void QBE::refreshCommand()
{
    const QPointer<QBE> self(this);
    refresh();
    if (!self)
        return;
    state_.qbeColumns.InitColumns();
    state_.currentRow = 1;
    showRow(1);
    checkMenus();
}

}  // namespace TessaryQCon
