// The foreign key editor's pop-ups over a row: the list of the table's
// columns for the referencing columns, the comment input, and what opens,
// takes and closes them (the reference input has a file of its own).
#include "controls/design/table/refintegritydefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "platform/plinthos/plinthos.h"
#include "util/functions.h"
#include "util/twips.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace TessaryCDCon {

namespace Layout = RefIntegrityLayout;
using Layout::place;

namespace {

constexpr char source[] = "Tessary.RefIntegrityDefinitionControl";

}  // namespace

// Creates the pop-ups hidden, as children of the control itself. All inputs must exist before
// their event filters are installed, because the control handles their keys and clicks itself. The
// reference input comes last and installs its own filters.
void RefIntegrityDefinitionControl::buildPopups()
{
    auto frame = [this](const char* name, double left, double width, double height) {
        auto* popup = new QFrame(this);
        popup->setObjectName(QLatin1String(name));
        popup->setFrameShape(QFrame::NoFrame);
        popup->setAutoFillBackground(true);
        popup->setBackgroundRole(QPalette::Dark);
        place(popup, left, Layout::popupTopAtStart, width, height);
        popup->hide();
        return popup;
    };
    const double inner = 2 * Layout::popupMargin;
    fraColumnList_ = frame("fraColumnList", 420, Layout::columnListWidth, Layout::columnListHeight);
    lstColumnList_ = new QListWidget(fraColumnList_);
    lstColumnList_->setObjectName(QStringLiteral("lstColumnList"));
    lstColumnList_->setSelectionMode(QAbstractItemView::MultiSelection);
    place(lstColumnList_, Layout::popupMargin, Layout::popupMargin, Layout::columnListWidth - inner, 1425);
    fraCommentInput_ = frame("fraCommentInput", Layout::commentInputLeft, Layout::commentInputWidth,
                             Layout::commentInputHeight);
    txtCommentInput_ = new QPlainTextEdit(fraCommentInput_);
    txtCommentInput_->setObjectName(QStringLiteral("txtCommentInput"));
    place(txtCommentInput_, Layout::popupMargin, Layout::popupMargin, Layout::commentInputWidth - inner,
          Layout::commentInputHeight - inner);
    for (QWidget* input : {static_cast<QWidget*>(lstColumnList_), static_cast<QWidget*>(txtCommentInput_)})
        input->installEventFilter(this);
    // Qt sends a list's mouse events to its viewport and its key events to the list, so both are
    // watched.
    lstColumnList_->viewport()->installEventFilter(this);
    buildReferenceInput();
}

// A gate that swallows one opening. When popupOnFocus_ is false, the call refuses and sets it back
// to true, so the following call passes. giveFocusBack closes the gate so that returning the focus
// to a cell does not open the pop-up again.
bool RefIntegrityDefinitionControl::passPopupGate()
{
    if (popupOnFocus_)
        return true;
    popupOnFocus_ = true;
    return false;
}

// Only the position and height are worked out anew; the width is read back from the frame, so it
// stays as it was last placed. Raising puts the frame above its sibling widgets.
void RefIntegrityDefinitionControl::placePopup(QFrame* frame, int row, double left, int height)
{
    const int top =
        Layout::popupTop(row, scrollBar()->value(), pictureHeight(), height, TessaryUtil::Twips::heightOf(this));
    place(frame, left, top, TessaryUtil::Twips::widthOf(frame), height);
    frame->raise();
}

// Drops whatever the inputs hold. With the open row forgotten, a later takeOpenInput finds nothing
// to take, so a caller that wants to keep the input must call takeOpenInput first.
void RefIntegrityDefinitionControl::hidePopups()
{
    openInputRow_ = -1;
    fraColumnList_->hide();
    fraReference_->hide();
    fraCommentInput_->hide();
}

// Stores an open comment or reference input without an Enter from the user. The column list is not
// looked at here; its choice is stored by takeColumnsBack. The open row is reset before any work,
// so a call nested inside this one returns at once.
void RefIntegrityDefinitionControl::takeOpenInput()
{
    const int row = std::exchange(openInputRow_, -1);
    // takeComment and takeReference write to lastRow(), not to the row the input was opened for.
    // If the two differ, or the row no longer exists, the input would land in the wrong row, so it
    // is left untaken.
    if (row < 0 || row != lastRow() || row >= rowCount_)
        return;
    guarded(source, "takeOpenInput", [&] {
        // isHidden tells whether the frame itself was hidden, whereas isVisible would also be
        // false when just a parent is not shown.
        if (!fraCommentInput_->isHidden())
            takeComment();
        if (fraReference_->isHidden())
            return;
        const QString table = txtTablename_->text().trimmed();
        // Put together in the same form as evaluateReferenceInput writes it, so that equal text
        // means an unchanged reference: table A.T with X and Y selected gives "A.T (X,Y)".
        const QString shown = table + QStringLiteral(" (") + chosenColumns().join(u',') + u')';
        // A reference the user did not change is not checked again.
        if (shown != rows_[size_t(row)].reference->text())
            takeReference(false);
    });
}

// The order matters: hidePopups resets the open row and hides the frames, and takeOpenInput needs
// both to know what to store.
void RefIntegrityDefinitionControl::closeInputs()
{
    guarded(source, "closeInputs", [&] {
        takeOpenInput();
        hidePopups();
    });
}

// Ends a pop-up with the focus back in its cell. The gate is closed before setFocus, since the
// cell's FocusIn would otherwise open the pop-up again. The pop-up is hidden last, because hiding
// the widget that has the focus makes Qt move the focus on by itself.
void RefIntegrityDefinitionControl::giveFocusBack(QWidget* cell, QFrame* popup)
{
    openInputRow_ = -1;
    popupOnFocus_ = false;
    cell->setFocus(Qt::OtherFocusReason);
    if (auto* box = qobject_cast<QLineEdit*>(cell))
        box->end(false);
    popup->hide();
}

void RefIntegrityDefinitionControl::updateColumnNames()
{
    guarded(source, "updateColumnNames", [&] {
        const int count = Plinthos::table_columnCount(tableDef_);
        // The return comes before the clear, so a table without columns leaves the list's earlier
        // entries in place.
        if (count == 0)
            return;
        const bool caseSensitive = Plinthos::table_caseSensitive(tableDef_) == 1;
        lstColumnList_->clear();
        for (int index = 0; index < count; ++index) {
            const std::int32_t column = Plinthos::table_column(tableDef_, index);
            const QString name = Plinthos::column_name(column);
            // Columns that have no name or no data type yet are not offered. Names are upper-cased
            // unless the table is case-sensitive, and loadColumnTypes must compare them in the
            // same way.
            if (!name.isEmpty() && !Plinthos::column_dataType(column).isEmpty())
                lstColumnList_->addItem(caseSensitive ? name : name.toUpper());
        }
    });
}

void RefIntegrityDefinitionControl::ShowColumnList(int row)
{
    guarded(source, "showColumnList", [&] {
        // The gate is asked first, so a call with a row out of range still uses up a closed gate.
        if (!passPopupGate() || row < 0 || row >= rowCount_)
            return;
        // The commas at both ends make the search match whole names: ",AB,C," contains ",AB," but
        // not ",A,".
        const QString chosen = u',' + TessaryUtil::Functions::stripWS(rows_[size_t(row)].refColumns->text()) + u',';
        updateColumnNames();
        fraColumnList_->show();
        lstColumnList_->setFocus(Qt::OtherFocusReason);
        placePopup(fraColumnList_, row, columns_.left[Layout::RefColumns] - Layout::popupMargin,
                   Layout::columnListHeight);
        for (int index = 0; index < lstColumnList_->count(); ++index) {
            QListWidgetItem* entry = lstColumnList_->item(index);
            entry->setSelected(chosen.contains(u',' + entry->text() + u','));
        }
    });
}

void RefIntegrityDefinitionControl::ShowCommentInput(int row)
{
    guarded(source, "showCommentInput", [&] {
        if (!passPopupGate() || row < 0 || row >= rowCount_)
            return;
        // Remembered so that takeOpenInput can store the comment when the input is closed by
        // something other than Enter.
        openInputRow_ = row;
        fraCommentInput_->show();
        txtCommentInput_->setFocus(Qt::OtherFocusReason);
        placePopup(fraCommentInput_, row, Layout::commentInputLeft, Layout::commentInputHeight);
        txtCommentInput_->setPlainText(rows_[size_t(lastRow())].comment->text());
        txtCommentInput_->selectAll();
    });
}

// The buttons in row -1 share the codes 0 to 3 with the cells, so the column alone would take a
// button for the RefColumns or Reference cell.
bool RefIntegrityDefinitionControl::opensPopup(const Place& where)
{
    return where.row >= 0 &&
           (where.col == Layout::RefColumns || where.col == Layout::Reference || where.col == Layout::Comment);
}

void RefIntegrityDefinitionControl::popupCellEvent(const Place& where, QEvent* event)
{
    auto open = [&] {
        if (where.col == Layout::RefColumns)
            ShowColumnList(where.row);
        else if (where.col == Layout::Reference)
            ShowReferenceInput(where.row);
        else
            ShowCommentInput(where.row);
    };
    switch (event->type()) {
    case QEvent::FocusIn:
        // The reference cell closes the other pop-ups before its own opens.
        if (where.col == Layout::Reference)
            hidePopups();
        // A closed gate is reopened here without opening anything: this is the FocusIn that
        // giveFocusBack causes. With the gate open, the Show method called by open asks it again
        // and passes.
        if (popupOnFocus_)
            open();
        else
            popupOnFocus_ = true;
        break;
    case QEvent::MouseButtonRelease:
        // Clicks are ignored while loading_ is set, as are buttons other than the left one.
        if (loading_ || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        setCurrentWidget(where.row, where.col);
        // The press may already have opened a pop-up through FocusIn, so all are hidden and the
        // clicked cell's own is opened afresh.
        hidePopups();
        open();
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            open();
        break;
    }
    default:
        break;
    }
}

// Returns true for a key dealt with here and false for one the list should handle itself. Enter
// stores the choice, Escape leaves the row as it was, and Tab moves on without storing the
// selection.
bool RefIntegrityDefinitionControl::columnListKey(const QKeyEvent* key)
{
    const Row& row = rows_[size_t(lastRow())];
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        takeColumnsBack();
        return true;
    case Qt::Key_Escape:
        giveFocusBack(row.refColumns, fraColumnList_);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Backwards the focus goes to the name, or, where that is disabled, to the comment of the
        // row above; row 0 has none above, so the RemoveForeignKey button takes it. The list is
        // hidden after the focus has moved.
        if (!Common::isBackwardTab(*key))
            row.reference->setFocus(Qt::TabFocusReason);
        else if (row.name->isEnabled())
            row.name->setFocus(Qt::BacktabFocusReason);
        else if (lastRow() > 0)
            rows_[size_t(lastRow()) - 1].comment->setFocus(Qt::BacktabFocusReason);
        else
            button(RemoveForeignKey)->setFocus(Qt::BacktabFocusReason);
        fraColumnList_->hide();
        return true;
    default:
        return false;
    }
}

// Joins the selected names in list order, not in the order they were clicked: C and then A picked
// from A, B, C gives "A,C".
void RefIntegrityDefinitionControl::takeColumnsBack()
{
    guarded(source, "lstColumnList_KeyDown", [&] {
        QStringList chosen;
        for (int index = 0; index < lstColumnList_->count(); ++index)
            if (lstColumnList_->item(index)->isSelected())
                chosen.append(lstColumnList_->item(index)->text());
        // A name that the list of columns cannot hold is refused, the pop-up
        // staying open.
        if (!std::all_of(chosen.cbegin(), chosen.cend(), acceptName))
            return;
        const QString columns = chosen.join(u',');
        const Row& row = rows_[size_t(lastRow())];
        const std::int32_t key = foreignKey(lastRow());
        // Confirming an unchanged choice must not touch the reference; only a real change clears
        // it, in the cell and in the definition alike.
        if (columns != Plinthos::foreignkey_referencingColumns(key)) {
            showText(row.refColumns, columns);
            row.reference->clear();
            Plinthos::foreignkey_setReferencingColumns(key, columns);
            // The reference named the columns before: it goes with them.
            Plinthos::foreignkey_setReference(key, QString());
        }
        giveFocusBack(row.refColumns, fraColumnList_);
    });
}

// Writes the trimmed text to the cell and to the foreign key of lastRow(), keeping the two in
// step. The caller makes sure that the input belongs to that row.
void RefIntegrityDefinitionControl::takeComment()
{
    const QString comment = txtCommentInput_->toPlainText().trimmed();
    showText(rows_[size_t(lastRow())].comment, comment);
    Plinthos::foreignkey_setComment(foreignKey(lastRow()), comment);
}

// Enter stores the comment and is reported as handled, so pressing it is not meant to add a line
// to the text. Escape puts the focus back without storing.
bool RefIntegrityDefinitionControl::commentInputKey(const QKeyEvent* key)
{
    const Row& row = rows_[size_t(lastRow())];
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        guarded(source, "txtCommentInput_KeyDown", [&] {
            popupOnFocus_ = false;
            takeComment();
            giveFocusBack(row.comment, fraCommentInput_);
        });
        return true;
    case Qt::Key_Escape:
        giveFocusBack(row.comment, fraCommentInput_);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Forwards the focus goes to the name in the next row, or to the NewForeignKey button
        // after the last one: with three rows and lastRow() at 2, 2 + 1 < 3 fails. The focus moves
        // while the frame is still shown, and takeOpenInput skips a hidden one.
        if (Common::isBackwardTab(*key))
            row.onDelete->setFocus(Qt::BacktabFocusReason);
        else if (lastRow() + 1 < rowCount_)
            rows_[size_t(lastRow()) + 1].name->setFocus(Qt::TabFocusReason);
        else
            button(NewForeignKey)->setFocus(Qt::TabFocusReason);
        fraCommentInput_->hide();
        return true;
    default:
        return false;
    }
}

}  // namespace TessaryCDCon
