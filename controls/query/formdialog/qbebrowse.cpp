// The query: its rows read in blocks into the grid, one shown in the mask,
// the moves between them, the report view and Refresh.
#include "controls/query/formdialog/qbe.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "controls/query/formdialog/qbeparts.h"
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

#include <sqlext.h>

#include <vector>

namespace TessaryQCon {

using namespace QBEParts;

namespace {

// Grid alignments: right for the number and date types, left for the rest.
constexpr int alignRightCenter = 7;
constexpr int alignLeftCenter = 1;

bool rightAligned(int brivaneColType)
{
    return brivaneColType >= TessaryDBL::brivaneColTypeFixed && brivaneColType <= TessaryDBL::brivaneColTypeTimeStamp;
}

}  // namespace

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
    return guarded(source, "getResult", [&] {
        setHourglass(TessaryUtil::kxHourglassOn);
        grdResult_->Clear();
        const QBEObject::Catalog catalog = qbe.tableDefinition();
        const int columns = catalog ? catalog->count() : 0;
        grdResult_->setCols(columns + 1);
        grdResult_->setRows(1);
        grdResult_->setColWidth(0, 0);
        if (state_.result)
            state_.result->closeResult();
        auto result = std::make_shared<TessaryDBL::Result>();
        result->setConnection(state_.connection);
        result->setGetCharByteAsHex(true);
        if (state_.globalInfo)
            result->setRepresentationOfNullValue(state_.globalInfo->userProfile()->repOfNullValue());
        state_.result = result;
        setState(qbe.tableOwner() + u'.' + qbe.tableName());
        for (int row = 1; row < rows_.size(); ++row)
            rows_[row].txtColumn->clear();
        for (int i = 1; i <= columns; ++i) {
            const TessaryDBL::Column& column = *catalog->item(i);
            if (state_.editable)
                state_.editable = column.colIsUpdatable();
            grdResult_->setTextMatrix(0, i, column.colName());
            grdResult_->setColAlignment(i, rightAligned(column.brivaneColType()) ? alignRightCenter : alignLeftCenter);
        }
        checkTableAttributes();
        QString select = QStringLiteral("SELECT * FROM ") + targetName(qbe);
        if (qbe.useFilter())
            select += qbe.filter().GetFilterAsStatement(false);
        int mode = TessaryDBL::brivaneSimpleMode;
        if (state_.connection && state_.connection->sqlMode() == TessaryDBL::Internal)
            mode = state_.editable ? TessaryDBL::brivaneSimpleUpdateMode : TessaryDBL::brivaneVirtualMode;
        result->setResultMode(mode);
        result->setCallingWindow(state_.callingWindow);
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

// Fetches one row: a scrollable fetch in Internal mode, a plain one else.
bool QBE::fetchOne()
{
    TessaryDBL::Result& result = *state_.result;
    if (state_.connection && state_.connection->sqlMode() == TessaryDBL::Internal) {
        int row = 0;
        std::vector<SQLUSMALLINT> status;
        return result.extendedFetch(SQL_FETCH_NEXT, 0, row, status);
    }
    return result.fetch();
}

void QBE::showTotal()
{
    const TessaryDBL::Result& result = *state_.result;
    std::int32_t total = -1;
    if (result.rowCount() > 0)
        total = result.rowCount();
    else if (grdResult_->Rows() > 1 && result.noRows())
        total = grdResult_->Rows() - 1;
    ctrDataScroll_->setTotalRows(total);
}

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
        int n = 0;
        do {
            const bool fetched = fetchOne();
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
            if (result->noRows())
                break;
            ++n;
            grdResult_->setRows(n + 1);
            Common::drawResultLine(n, *grdResult_, *result, profile && profile->replaceNonCharsInLongColumns());
            setState(table);
        } while (result->fetchedRows() < state_.fetchBlockSize && !result->noRows());
        showTotal();
        if (state_.currentRow > grdResult_->Rows() - 1)
            state_.currentRow = 1;
        int firstRow = 0;
        Common::bestColumnWidth(*grdResult_, firstRow, 0, grdResult_->Cols() - 1);
        grdResult_->setColWidth(0, 0);
        grdResult_->setRedraw(true);
        setState(QString());
        state_.fetchRunning = false;
        return true;
    }, false);
    if (self)
        state_.fetchRunning = false;
    return shown;
}

bool QBE::showNextResult()
{
    const QPointer<QBE> self(this);
    return guarded(source, "showNextResult", [&] {
        const std::shared_ptr<TessaryDBL::Result> result = state_.result;
        if (!result || result->noRows())
            return false;
        const std::shared_ptr<TessaryMan::UserProfile> profile =
            state_.globalInfo ? state_.globalInfo->userProfile() : nullptr;
        if (profile)
            result->setLimitForLong(profile->limitForLongColumn());
        setHourglass(TessaryUtil::kxArrowHourglassOn);
        grdResult_->setRedraw(false);
        int count = 0;
        do {
            const bool fetched = fetchOne();
            if (!self)
                return false;
            // A result closed or replaced meanwhile is not read on.
            if (state_.result != result) {
                grdResult_->setRedraw(true);
                setHourglass(TessaryUtil::kxHourglassOff);
                return false;
            }
            if (!fetched) {
                grdResult_->setRedraw(true);
                setHourglass(TessaryUtil::kxHourglassOff);
                if (state_.connection)
                    state_.connection->error().showError();
                state_.fetchRunning = false;
                return false;
            }
            if (!result->noRows()) {
                ++count;
                // After the held rows, also when the cursor was placed anew.
                int row = grdResult_->Rows();
                grdResult_->setRows(row + 1);
                Common::drawResultLine(row, *grdResult_, *result, profile && profile->replaceNonCharsInLongColumns());
            }
            setState(tableText() + u'-' + QString::number(grdResult_->Rows() - 1));
        } while (!result->noRows() && count < state_.fetchBlockSize);
        grdResult_->setRedraw(true);
        showTotal();
        setHourglass(TessaryUtil::kxHourglassOff);
        state_.fetchRunning = false;
        return true;
    }, false);
}

void QBE::showRow(std::int32_t row)
{
    guarded(source, "showRow", [&] {
        const int last = grdResult_->Rows() - 1;
        if (row > last)
            row = last;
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
        ctrDataScroll_->setCurrentRow(row);
        const QBEObject::Catalog catalog = qbeObject().tableDefinition();
        const int columns = catalog ? catalog->count() : 0;
        for (int i = 1; i <= columns && i < rows_.size(); ++i)
            rows_[i].txtColumn->setText(grdResult_->TextMatrix(row, i));
        state_.currentRowDirty = false;
    });
}

void QBE::forceInsertMode()
{
    guarded(source, "forceInsertMode", [&] {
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
            if (!column.hasDefault()) {
                box->setText(nullText());
                continue;
            }
            const QString d = column.colDefault().trimmed();
            const QString upper = d.toUpper();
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
        if (!gridHasRows())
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
        state_.currentRow = std::max(1, state_.currentRow - 1);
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
        if (state_.currentRow == grdResult_->Rows() - 1) {
            const QPointer<QBE> self(this);
            showNextResult();
            if (!self)
                return;
        }
        state_.currentRow = std::min(state_.currentRow + 1, grdResult_->Rows() - 1);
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
        state_.cancelFetch = false;
        cmdCancelFetch_->show();
        cmdCancelFetch_->repaint();
        setHourglass(TessaryUtil::kxArrowHourglassOn);
        const std::shared_ptr<TessaryDBL::Result> result = state_.result;
        pumping_ = true;
        while (!result->noRows() && !state_.cancelFetch) {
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
        state_.currentRow = grdResult_->Rows() - 1;
        showRow(state_.currentRow);
        state_.qbeColumns.InitColumns();
    });
    if (self)
        pumping_ = false;
}

void QBE::cmdCancelFetch_Click()
{
    guarded(source, "cmdCancelFetch_Click", [&] {
        state_.cancelFetch = true;
        cmdCancelFetch_->hide();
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
        if (state_.currentRow >= 1 && state_.currentRow <= grdResult_->Rows() - 1) {
            grdResult_->setRow(state_.currentRow);
            // The selection runs from the first column, so the whole row shows.
            grdResult_->setCol(1);
            grdResult_->setRowSel(state_.currentRow);
            grdResult_->setColSel(grdResult_->Cols() - 1);
        }
        return;
    }
    grdResult_->hide();
    picColumns_->show();
    mnuReport_->setChecked(false);
    cmdRecord_->hide();
    ctrDataScroll_->show();
    state_.currentRow = grdResult_->Row();
    showRow(state_.currentRow);
}

void QBE::grdResult_Scroll()
{
    const QPointer<QBE> self(this);
    guarded(source, "grdResult_Scroll", [&] {
        if (busy() || !state_.result)
            return;
        const std::shared_ptr<TessaryDBL::Result> result = state_.result;
        if (!grdResult_->RowIsVisible(grdResult_->Rows() - 1) || state_.cancelFetch || result->noRows()) {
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
        if (state_.result == result)
            showNextResult();
        if (self)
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
