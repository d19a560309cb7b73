// Row editing: the UPDATE and DELETE of the row shown, the INSERT of the
// mask, new-row mode and the changed-row question.
//
// UPDATE and DELETE name the row by the result's cursor, whose position the
// driver takes when the statement is prepared. The result is closed before
// the statement runs, so the server does not materialise the rows still to
// read beside it; whatever the write is not followed by a new query reopens
// it where the grid ends.
#include "controls/query/formdialog/qbe.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/formdialog/qberowstatement.h"
#include "controls/query/formdialog/qberowwindow.h"
#include "controls/query/reporter.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

#include <sqlext.h>

#include <vector>

namespace TessaryQCon {

using namespace QBEParts;

namespace {

const QString dialogTitle = QStringLiteral("Form Dialog");
const QString movedRowText =
    QStringLiteral("The row shown was changed or deleted by another user. Nothing was written; refresh to see it.");

TessaryUtil::PromptAnswer askYesNoCancel(const QString& question)
{
    return TessaryUtil::messageBox(question, TessaryUtil::PromptButtons::YesNoCancel, TessaryUtil::PromptIcon::Question,
                                   dialogTitle);
}

// Marks the control busy while a row statement or a file stream runs.
class WritingScope {
public:
    explicit WritingScope(bool& writing) : writing_(writing) { writing_ = true; }
    ~WritingScope() { writing_ = false; }
    WritingScope(const WritingScope&) = delete;
    WritingScope& operator=(const WritingScope&) = delete;

private:
    bool& writing_;
};

// A value of the row shown, as the server writes it, as the literal that
// gives the server that value again, whatever the column's type (its era,
// infinity, offset, every digit): the text itself, but a byte value as the
// hexadecimal digits it is read as.
QString copiedLiteral(const TessaryDBL::Column& column, const QString& value)
{
    if (!column.getCodeTypePrefix().isEmpty())
        return column.getFormattedValue(value);
    return u'\'' + TessaryUtil::Functions::convertStringForCharCol(value, true) + u'\'';
}

}  // namespace

// The columns a statement writes and their value texts, in catalog order.
struct QBE::ColumnValues {
    QStringList names;
    QStringList values;
};

bool QBE::getColumnValues(bool updateForm, const QBEColumnList& fields, ColumnValues& values)
{
    const QBEObject::Catalog catalog = qbeObject().tableDefinition();
    if (!catalog)
        return false;
    for (int i = 1; i <= catalog->count() && i < rows_.size() && i <= fields.count(); ++i) {
        const TessaryDBL::Column& column = *catalog->item(i);
        if (!column.colIsUpdatable())
            continue;
        const bool changed = fields.at(i).dirty();
        if (updateForm && !changed)
            continue;
        const auto copied = updateForm ? copiedFields_.constEnd() : copiedFields_.constFind(i);
        QString value;
        // A copied field the user did not touch: an empty text stays empty,
        // and a text like the NULL text stays that text.
        if (copied != copiedFields_.constEnd() && copied->isNull)
            value = QStringLiteral(" NULL ");
        else if (isLongType(column.brivaneColType()))
            value = changed ? QStringLiteral("?") : column.getFormattedValueForInsert(QString());
        else if (copied != copiedFields_.constEnd())
            value = copiedLiteral(column, copied->value);
        else
            value = column.getFormattedValueForInsert(changed ? rows_[i].txtColumn->text() : QString());
        if (changed && column.colNullable() == 0 && value.trimmed() == QLatin1String("NULL")) {
            TessaryUtil::messageBox(QStringLiteral("Enter column value."), TessaryUtil::PromptButtons::Ok,
                                    TessaryUtil::PromptIcon::Information);
            rows_[i].txtColumn->setFocus();
            return false;
        }
        values.names << TessaryUtil::Functions::quoteIdentifier(column.colName());
        values.values << value;
    }
    return true;
}

// A write the database refused names itself and the server's message on the
// main window's state bar, also while its error goes to the status window.
void QBE::reportRefusal(const QString& command)
{
    const TessaryDBL::Error* error = state_.connection ? &state_.connection->error() : nullptr;
    // One line: the bar holds one.
    const QString refusal = error && error->isError() ? error->message().simplified() : QString();
    if (!refusal.isEmpty())
        emit SetState(command + QStringLiteral(" refused: ") + refusal, true);
}

// Makes row currentRow of the result the row its cursor names.
bool QBE::positionOnRow(bool& found)
{
    TessaryDBL::Result& result = *state_.result;
    int rows = 0;
    std::vector<SQLUSMALLINT> status;
    found = false;
    if (!result.extendedFetch(SQL_FETCH_ABSOLUTE, state_.currentRow, rows, status)) {
        state_.connection->error().showError();
        return false;
    }
    if (rows == 0)
        return true;
    found = true;
    if (!showsRowRead()) {
        TessaryUtil::messageBox(movedRowText, TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation);
        return false;
    }
    return state_.dbFunctions->setPosition(result.hResult(), 1);
}

std::optional<QHash<int, QBE::CopiedField>> QBE::fieldsAsRead()
{
    QHash<int, CopiedField> fields;
    const QBEObject::Catalog catalog = qbeObject().tableDefinition();
    if (!catalog)
        return fields;
    const QPointer<QBE> self(this);
    // A result that could not be opened again has shown why.
    const bool opened = state_.result && resultOpen() && self;
    bool fetched = false;
    bool read = false;
    if (opened) {
        int rows = 0;
        std::vector<SQLUSMALLINT> status;
        fetched = state_.result->extendedFetch(SQL_FETCH_ABSOLUTE, state_.currentRow, rows, status) && self;
        read = fetched && rows > 0 && showsRowRead();
    }
    if (!self)
        return std::nullopt;
    QList<int> longFields;
    for (int i = 1; i <= catalog->count() && i < rows_.size() && i <= state_.qbeColumns.count(); ++i) {
        if (state_.qbeColumns.at(i).dirty())
            continue;
        if (isLongType(catalog->item(i)->brivaneColType())) {
            if (catalog->item(i)->colIsUpdatable())
                longFields << i;
        } else if (read && i <= state_.result->colCount()) {
            const TessaryDBL::Column& column = *state_.result->column(i);
            fields.insert(i, {column.colIsNull(), column.colValue(), QByteArray()});
        } else {
            const QString shown = rows_[i].txtColumn->text();
            fields.insert(i, {shown == nullText(), shown, QByteArray()});
        }
    }
    if (longFields.isEmpty())
        return fields;
    if (!read) {
        if (fetched)
            TessaryUtil::messageBox(movedRowText, TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation);
        else if (opened)
            state_.connection->error().showError();
        return std::nullopt;
    }
    if (!readWholeLongValues(longFields, fields))
        return std::nullopt;
    return fields;
}

bool QBE::readWholeLongValues(const QList<int>& longFields, QHash<int, CopiedField>& fields)
{
    const QPointer<QBE> self(this);
    // Fetched again: the row's LONG values were read in part to compare it.
    int rows = 0;
    std::vector<SQLUSMALLINT> status;
    const bool fetched = state_.result->extendedFetch(SQL_FETCH_ABSOLUTE, state_.currentRow, rows, status);
    if (!self)
        return false;
    if (!fetched || rows == 0) {
        state_.connection->error().showError();
        return false;
    }
    for (const int i : longFields) {
        const bool got = i <= state_.result->colCount() && state_.result->getColumnDataWhole(short(i));
        if (!self)
            return false;
        if (!got) {
            state_.connection->error().showError();
            return false;
        }
        const TessaryDBL::Column& column = *state_.result->column(i);
        const QString value = column.colValue();
        fields.insert(i, {column.colIsNull(), QString(),
                          isBinaryOdbcType(column.odbcColType()) ? value.toLatin1() : value.toUtf8()});
    }
    return true;
}

// A result opened again after a write may hold its rows at other places than
// the grid: the statement must not meet another row than the one shown.
bool QBE::showsRowRead()
{
    TessaryDBL::Result& result = *state_.result;
    for (short k = 1; k <= result.colCount() && k < grdResult_->Cols(); ++k) {
        if (!result.getColumnData(k))
            return false;
        const TessaryDBL::Column& column = *result.column(k);
        // Long values may be shown shortened or with their non-characters replaced.
        if (Common::isLongOrBinaryType(column.odbcColType()))
            continue;
        if (column.colValue() != grdResult_->TextMatrix(window_->gridRow(state_.currentRow), k))
            return false;
    }
    return true;
}

// Opens the result again after the rows the grid holds, so the next block
// continues the grid. A connection found lost is offered a reconnect first;
// a failure leaves the control as a failed Refresh does.
bool QBE::resumeResult()
{
    const std::shared_ptr<TessaryDBL::Result> result = state_.result;
    if (!result)
        return false;
    const QPointer<QBE> self(this);
    bool resumed = reopenAtGridEnd(*result);
    if (!self)
        return false;
    if (!resumed) {
        state_.connection->error().showError();
        resumed = checkReconnect() && self && reopenAtGridEnd(*result);
        if (!self)
            return false;
    }
    if (resumed)
        return true;
    setHourglass(TessaryUtil::kxHourglassOff);
    ctrDataScroll_->setCurrentRow(0);
    ctrDataScroll_->setTotalRows(0);
    state_.currentRow = 0;
    return false;
}

bool QBE::reopenAtGridEnd(TessaryDBL::Result& result)
{
    const QPointer<QBE> self(this);
    if (!result.reopen() || !self)
        return false;
    const std::int32_t held = lastRowHeld();
    if (held <= 0)
        return true;
    int rows = 0;
    std::vector<SQLUSMALLINT> status;
    return result.extendedFetch(SQL_FETCH_ABSOLUTE, held, rows, status) && self;
}

// A result left closed by a lost connection is opened again before a row
// command uses its cursor.
bool QBE::resultOpen()
{
    return state_.result->hResult() != SQL_NULL_HSTMT || resumeResult();
}

// After a row command failed and its error was shown. A lost connection that
// is not reconnected leaves the result closed and the row shown: the next
// command opens it again.
void QBE::resumeAfterFailure()
{
    const QPointer<QBE> self(this);
    if (connectionLost() && !checkReconnect()) {
        if (self && state_.result)
            state_.result->closeResult();
        return;
    }
    if (self)
        resumeResult();
}

QBE::Written QBE::updateRow()
{
    if (!state_.editable || !state_.connection || state_.connection->sqlMode() != TessaryDBL::Internal)
        return Written::failed;
    ColumnValues values;
    if (!getColumnValues(true, state_.qbeColumns, values))
        return Written::failed;
    if (values.names.isEmpty())
        return Written::nothingToWrite;
    const QBEObject::Catalog catalog = qbeObject().tableDefinition();
    const QPointer<QBE> self(this);
    const WritingScope writing(writing_);
    if (!resultOpen())
        return Written::failed;
    RowStatement statement(*state_.dbFunctions, [this](int pieces, int piece) { showStreamProgress(pieces, piece); });
    if (!statement.allocate())
        return Written::failed;
    const auto failed = [&] {
        if (self)
            reportRefusal(QStringLiteral("Update"));
        statement.free();
        if (self)
            resumeAfterFailure();
        return Written::failed;
    };
    bool found = false;
    if (!positionOnRow(found)) {
        if (!self)
            return Written::failed;
        setState(QString());
        state_.fetchRunning = false;
        return failed();
    }
    if (!found)
        return failed();
    QStringList assignments;
    for (int i = 0; i < values.names.size(); ++i)
        assignments << values.names.at(i) + QStringLiteral(" = ") + values.values.at(i);
    const QString text = QStringLiteral("UPDATE ") + targetName(qbeObject()) + QStringLiteral(" SET ")
        + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE CURRENT OF ") + state_.result->cursorName();
    if (!statement.prepare(text)) {
        state_.connection->error().showError();
        setHourglass(TessaryUtil::kxHourglassOff);
        return failed();
    }
    state_.result->closeResult();
    if (!statement.bindLongColumns(*catalog, state_.qbeColumns)) {
        state_.fetchRunning = false;
        return failed();
    }
    setHourglass(TessaryUtil::kxHourglassOn);
    const bool ran = statement.execute(*catalog, state_.qbeColumns);
    if (!self)
        return Written::failed;
    setHourglass(TessaryUtil::kxHourglassOff);
    if (!ran)
        return failed();
    return Written::done;
}

bool QBE::updateCurrentRow()
{
    return guarded(source, "updateCurrentRow", [&] { return resumedAfter(&QBE::updateRow); }, false);
}

// A write that no new query follows: the result is opened again.
bool QBE::resumedAfter(Written (QBE::*write)())
{
    const QPointer<QBE> self(this);
    if ((this->*write)() != Written::done || !self)
        return false;
    resumeResult();
    return true;
}

QBE::Written QBE::insertRow()
{
    if (state_.fetchRunning)
        return Written::failed;
    // A copied LONG value is sent as the user's are.
    QBEColumnList fields = state_.qbeColumns;
    for (auto copied = copiedFields_.cbegin(); copied != copiedFields_.cend(); ++copied) {
        if (!copied->isNull && isLongType(fields.at(copied.key()).brivaneColType()))
            fields.SetColumn(copied.key(), copied->longValue, copied->longValue.size(), QString());
    }
    ColumnValues values;
    if (!getColumnValues(false, fields, values)) {
        state_.fetchRunning = false;
        return Written::failed;
    }
    if (values.names.isEmpty())
        return Written::nothingToWrite;
    const QBEObject::Catalog catalog = qbeObject().tableDefinition();
    const QPointer<QBE> self(this);
    const WritingScope writing(writing_);
    RowStatement statement(*state_.dbFunctions, [this](int pieces, int piece) { showStreamProgress(pieces, piece); });
    if (!statement.allocate())
        return Written::failed;
    const auto failed = [&] {
        if (self)
            reportRefusal(QStringLiteral("Insert"));
        statement.free();
        if (!self)
            return Written::failed;
        state_.fetchRunning = false;
        resumeAfterFailure();
        return Written::failed;
    };
    const QString text = QStringLiteral("INSERT INTO ") + targetName(qbeObject()) + QStringLiteral(" (")
        + values.names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
        + values.values.join(QStringLiteral(", ")) + u')';
    if (!statement.prepare(text)) {
        state_.connection->error().showError();
        setHourglass(TessaryUtil::kxHourglassOff);
        return failed();
    }
    if (state_.result)
        state_.result->closeResult();
    if (!statement.bindLongColumns(*catalog, fields))
        return failed();
    setHourglass(TessaryUtil::kxHourglassOn);
    const bool ran = statement.execute(*catalog, fields);
    if (!self)
        return Written::failed;
    setHourglass(TessaryUtil::kxHourglassOff);
    if (!ran)
        return failed();
    statement.free();
    state_.fetchRunning = false;
    // An unknown total stays unknown.
    if (ctrDataScroll_->totalRows() >= 0)
        ctrDataScroll_->setTotalRows(ctrDataScroll_->totalRows() + 1);
    state_.currentRowDirty = false;
    return Written::done;
}

bool QBE::insertCurrentRow()
{
    return guarded(source, "insertCurrentRow", [&] { return resumedAfter(&QBE::insertRow); }, false);
}

// Reads the table again (or only its rows) and shows row `row`.
void QBE::readAgainAndShow(bool wholeTable, std::int32_t row)
{
    const QPointer<QBE> self(this);
    if (wholeTable)
        refresh();
    else
        getResult(qbeObject());
    if (!self)
        return;
    state_.qbeColumns.InitColumns();
    state_.currentRow = row;
    if (!holdRow(row))
        return;
    showRow(row);
    checkMenus();
}

void QBE::showStreamProgress(int pieces, int piece)
{
    if (pieces == 0) {
        pgbFileStream_->hide();
        return;
    }
    pgbFileStream_->setMaximum(pieces);
    pgbFileStream_->setValue(piece);
    pgbFileStream_->show();
    pgbFileStream_->repaint();
}

void QBE::executeCurrentAction()
{
    if (state_.currentAction == actionInsert)
        mnuInsertExecute_Click();
    else if (state_.currentAction == actionUpdate)
        mnuUpdateRow_Click();
}

void QBE::mnuInsertExecute_Click()
{
    guarded(source, "mnuInsertExecute_Click", [&] {
        if (busy())
            return;
        const QPointer<QBE> self(this);
        const auto copyEnds = qScopeGuard([self] {
            if (self)
                self->copiedFields_.clear();
        });
        if (state_.currentAction == actionUpdate) {
            std::optional<QHash<int, CopiedField>> copied = fieldsAsRead();
            if (!copied || !self)
                return;
            copiedFields_ = std::move(*copied);
            forceCurrentRowDirty();
        }
        setHourglass(TessaryUtil::kxHourglassOn);
        const Written written = insertRow();
        if (!self)
            return;
        setHourglass(TessaryUtil::kxHourglassOff);
        if (written != Written::done)
            return;
        if (mnuInsertNew_->isChecked()) {
            if (!resumeResult() || !self)
                return;
            forceInsertMode();
            return;
        }
        readAgainAndShow(false, 1);
    });
}

// A failed update keeps what was typed; one with nothing to write reads the
// row again all the same. The row is shown where the result now has it.
void QBE::mnuUpdateRow_Click()
{
    guarded(source, "mnuUpdateRow_Click", [&] {
        if (busy())
            return;
        const QPointer<QBE> self(this);
        const RowShown shown = rowShown();
        if (updateRow() == Written::failed || !self)
            return;
        showWrittenRow(shown);
    });
}

void QBE::mnuDeleteExecute_Click()
{
    guarded(source, "mnuDeleteExecute_Click", [&] {
        if (busy() || !state_.editable || !state_.result)
            return;
        const QPointer<QBE> self(this);
        const WritingScope writing(writing_);
        if (!resultOpen())
            return;
        RowStatement statement(*state_.dbFunctions);
        if (!statement.allocate())
            return;
        const auto failed = [&] {
            if (self)
                reportRefusal(QStringLiteral("Delete"));
            statement.free();
            if (self)
                resumeAfterFailure();
        };
        bool found = false;
        if (!positionOnRow(found) || !found)
            return failed();
        const QString text = QStringLiteral("DELETE FROM ") + targetName(qbeObject())
            + QStringLiteral(" WHERE CURRENT OF ") + state_.result->cursorName();
        const auto refused = [&] {
            setHourglass(TessaryUtil::kxHourglassOff);
            failed();
        };
        if (!statement.prepare(text)) {
            state_.connection->error().showError();
            return refused();
        }
        state_.result->closeResult();
        setHourglass(TessaryUtil::kxHourglassOn);
        const QBEObject::Catalog catalog = qbeObject().tableDefinition();
        const bool ran = statement.execute(*catalog, state_.qbeColumns);
        if (!self)
            return;
        if (!ran)
            return refused();
        statement.free();
        setHourglass(TessaryUtil::kxHourglassOff);
        readAgainAndShow(false, std::max(1, state_.currentRow - 1));
    });
}

void QBE::forceCurrentRowDirty()
{
    guarded(source, "forceCurrentRowDirty", [&] {
        const QBEObject::Catalog catalog = qbeObject().tableDefinition();
        if (!catalog)
            return;
        for (int i = 1; i <= catalog->count() && i <= state_.qbeColumns.count(); ++i) {
            if (!isLongType(catalog->item(i)->brivaneColType()))
                state_.qbeColumns.SetColumn(i, QByteArray(), 0, QString());
        }
    });
}

void QBE::mnuInsertNew_Click()
{
    guarded(source, "mnuInsertNew_Click", [&] {
        if (busy() || !state_.editable)
            return;
        chkFilter_->setEnabled(true);
        const QPointer<QBE> self(this);
        if (mnuInsertNew_->isChecked()) {
            cmdDelete_->setEnabled(state_.editable);
            cmdUpdate_->setEnabled(state_.editable);
            cmdReport_->setEnabled(true);
            mnuInsertNew_->setChecked(false);
            readAgainAndShow(false, 1);
            return;
        }
        for (QPushButton* button : {cmdDelete_, cmdUpdate_, cmdReport_, cmdInsertNew_})
            button->setEnabled(false);
        if (state_.currentAction == actionInsert) {
            const TessaryUtil::PromptAnswer answer = askYesNoCancel(QStringLiteral("Insert Current Row ?"));
            if (answer == TessaryUtil::PromptAnswer::Cancel)
                return;
            // A row that could not be written stays in the mask.
            if (answer == TessaryUtil::PromptAnswer::Yes && (!insertCurrentRow() || !self))
                return;
        }
        forceInsertMode();
    });
}

// Cancel, or a write that failed, keeps the row and stops the move.
bool QBE::checkForDirtyRow(bool refreshAfter)
{
    return guarded(source, "checkForDirtyRow", [&] {
        const bool confirmation = state_.globalInfo && state_.globalInfo->userProfile()->confirmation();
        if (!state_.editable || !confirmation || !state_.currentRowDirty)
            return true;
        const QPointer<QBE> self(this);
        if (state_.currentAction == actionInsert) {
            const TessaryUtil::PromptAnswer answer = askYesNoCancel(QStringLiteral("Insert Last Changed Row ?"));
            if (answer == TessaryUtil::PromptAnswer::Cancel)
                return false;
            return answer == TessaryUtil::PromptAnswer::No || insertCurrentRow();
        }
        if (state_.currentAction != actionUpdate)
            return true;
        const TessaryUtil::PromptAnswer answer = askYesNoCancel(QStringLiteral("Update Last Changed Row ?"));
        if (answer == TessaryUtil::PromptAnswer::Cancel)
            return false;
        if (answer == TessaryUtil::PromptAnswer::No)
            return true;
        const Written written = updateRow();
        if (written == Written::failed || !self)
            return false;
        if (!refreshAfter) {
            if (written == Written::done)
                resumeResult();
            return self != nullptr;
        }
        readAgainAndShow(true, state_.currentRow);
        return self != nullptr;
    }, false);
}

}  // namespace TessaryQCon
