// Editing the criteria grid: the three cell editors over a cell, columns
// dropped, pasted, copied and removed, and the focus handed back to a box.
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/reporter.h"
#include "controls/query/sqldialog/common.h"
#include "controls/query/visualquery/criteriagrid.h"
#include "controls/query/visualquery/criteriagridevents.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "dblayer/enums.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "util/freelist.h"
#include "util/functions.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QTableView>

#include <algorithm>

namespace TessaryQCon {

using namespace VisualQueryParts;
using PlatformKeys::vbCtrlMask;
using PlatformKeys::vbKeyDelete;
using PlatformKeys::vbKeyEscape;
using PlatformKeys::vbKeyReturn;
using PlatformKeys::vbKeyV;
using PlatformKeys::vbLeftButton;
using PlatformKeys::vbRightButton;

namespace {

// CellAlignment codes passed to commitEditor. Typed text takes this one and list entries take
// centredCell, while 0 there means that the cell's alignment is left alone.
constexpr int leftCentredCell = 1;  // the classic grid's code for text left, centred vertically
constexpr int editorShortfall = 5;  // pixels the text box stays below the row's height

// Cell texts are compared with these two words exactly; any other text, an empty one included,
// counts as the opposite choice.
const QString no = QStringLiteral("No");
const QString descending = QStringLiteral("Descending");

}  // namespace

// Ties the grid's events to the handlers below. criteria_ is created here and the handlers use it
// without a check, so this must run before the grid gets its first click or key.
void VisualQuery::wireGrid()
{
    PlatformFlexGrid::FlexGrid& grid = *sprColumn_;
    grid.setOLEDropMode(PlatformFlexGrid::FlexGrid::OLEDropManual);
    criteria_ = std::make_unique<CriteriaGrid>(grid, design_.columns);
    auto* events = new CriteriaGridEvents(grid.view(), {txtValue_, static_cast<QWidget*>(cobYesNo_), cobSortOrder_},
                                          this);
    connect(events, &CriteriaGridEvents::editorKey, this,
            [this](QWidget* editor, int keyCode) { editorKey(editor, keyCode); });
    // commitEditor and the Escape branch set editRow_ to -1 before they hide anything, so the
    // focus change they cause ends at this test instead of writing a second time.
    connect(events, &CriteriaGridEvents::editorLeft, this, [this] {
        // Closing an editor moves the focus too: only an open one is written.
        if (editRow_ != -1)
            makeGetValueFieldsInvisible();
    });
    // activated comes only from a choice by the user, so the setCurrentIndex calls that preset a
    // list on opening do not write to the cell.
    for (QComboBox* list : {cobYesNo_, cobSortOrder_})
        connect(list, &QComboBox::activated, this, [this, list] { listChosen(list); });
    connect(&grid, &PlatformFlexGrid::FlexGrid::MouseDown, this,
            [this](int button, int, double x, double y) { sprColumn_MouseDown(button, float(x), float(y)); });
    connect(&grid, &PlatformFlexGrid::FlexGrid::MouseMove, this, [this](int button, int shift, double x, double y) {
        guarded(source, "sprColumn_MouseMove", [&] { emit MouseMove(button, shift, float(x), float(y)); });
    });
    connect(&grid, &PlatformFlexGrid::FlexGrid::MouseUp, this, [this](int button, int, double x, double y) {
        guarded(source, "sprColumn_MouseUp", [&] {
            if (button == vbRightButton)
                PopupVisualQueryMenu(areaGrid, float(x), float(y));
        });
    });
    // An editor is placed over its cell once, on opening. After a scroll it would stand over
    // another cell, so it is written and closed.
    connect(&grid, &PlatformFlexGrid::FlexGrid::Scroll, this,
            [this] { guarded(source, "sprColumn_Scroll", [&] { makeGetValueFieldsInvisible(); }); });
    connect(&grid, &PlatformFlexGrid::FlexGrid::KeyDown, this,
            [this](int& keyCode, int& shift) { sprColumn_KeyDown(keyCode, shift); });
    // The dropped mime data is ignored: the columns come from the session's drag objects.
    connect(&grid, &PlatformFlexGrid::FlexGrid::OLEDragDrop, this,
            [this](const QMimeData*, int, int, double x, double y) { sprColumn_DragDrop(float(x), float(y)); });
    connect(menuItem("mnuColumnCopy"), &QAction::triggered, this, [this] { copyColumns(); });
    connect(menuItem("mnuColumnPaste"), &QAction::triggered, this, [this] { pasteColumns(); });
    connect(menuItem("mnuColumnDelete"), &QAction::triggered, this, [this] {
        guarded(source, "mnuColumnDefinitionDelete_Click", [&] { removeSelectedColumns(); });
    });
}

// --- opening an editor ---

void VisualQuery::sprColumn_MouseDown(int button, float x, float y)
{
    guarded(source, "sprColumn_MouseDown", [&] {
        // Comes before the current cell moves and for every button, so a right click also writes
        // an open editor before the menu appears.
        makeGetValueFieldsInvisible();
        if (button != vbLeftButton)
            return;
        PlatformFlexGrid::FlexGrid& grid = *sprColumn_;
        int col = 0;
        int row = 0;
        Common::spreadHitTest(col, row, grid, x, y);
        // Column 0 holds the labels and row 0 the heading; neither is edited.
        if (col <= 0 || row <= 0)
            return;
        grid.setCol(col);
        // The field cell is looked at first: a column without a field opens no editor in any of
        // its rows.
        grid.setRow(FieldRow);
        if (criteria_->cell(FieldRow, col).isEmpty())
            return;
        // The editors are placed over the grid's current cell, so the clicked row must be current
        // before one of them opens.
        grid.setRow(row);
        const QString text = criteria_->cell(row, col);
        switch (row) {
        case VisibleRow:
            GetYesNo(text);
            break;
        case GroupRow: {
            // A column without a description gets the Yes/No list like any other; only one known
            // to be LONG is refused.
            const auto criteria = criteria_->description(col);
            if (!criteria || criteria->brivaneColType() != TessaryDBL::brivaneColTypeLong) {
                GetYesNo(text);
            } else if (text != no) {
                // A LONG column cannot be grouped.
                criteria_->setCell(row, col, no);
                isDirty_ = true;
                isGrouped_ = criteria_->anyGrouped();
            }
            break;
        }
        case OrderRow:
            GetSortOrder(text);
            break;
        default:
            GetTextValue(text);
            break;
        }
    });
}

void VisualQuery::GetTextValue(const QString& text)
{
    guarded(source, "GetTextValue", [&] {
        txtValue_->setText(text);
        // Heights are in twips. At 15 twips to the pixel, a row of 300 gives a box of 300 - 5 * 15
        // = 225.
        showEditor(txtValue_,
                   sprColumn_->RowHeight(sprColumn_->Row()) - editorShortfall * TessaryUtil::Twips::perPixelY());
    });
}

void VisualQuery::GetYesNo(const QString& text)
{
    guarded(source, "GetYesNo", [&] {
        // Entry 1 stands for "No"; an empty cell opens on entry 0.
        cobYesNo_->setCurrentIndex(text == no ? 1 : 0);
        showEditor(cobYesNo_, placeOf(cobYesNo_).height());
    });
}

void VisualQuery::GetSortOrder(const QString& text)
{
    guarded(source, "GetSortOrder", [&] {
        // Entry 0 is never preselected: "Descending" opens on entry 2, everything else, an empty
        // cell too, on entry 1.
        cobSortOrder_->setCurrentIndex(text == descending ? 2 : 1);
        showEditor(cobSortOrder_, placeOf(cobSortOrder_).height());
    });
}

// Over the grid's current cell, as wide as the cell.
void VisualQuery::showEditor(QWidget* editor, double height)
{
    const PlatformFlexGrid::FlexGrid& grid = *sprColumn_;
    places_.place(editor, {double(grid.CellLeft()), double(grid.CellTop()), double(grid.CellWidth()), height});
    editor->show();
    // The edited cell is remembered apart from the grid's current cell, which may move before the
    // text is written. A value of -1 means that no editor is open.
    editRow_ = grid.Row();
    editCol_ = grid.Col();
    editor->raise();
    editor->setFocus();
}

// --- closing it ---

void VisualQuery::editorKey(QWidget* editor, int keyCode)
{
    const char* procedure = editor == txtValue_   ? "txtValue_KeyDown"
                            : editor == cobYesNo_ ? "cobYesNo_KeyDown"
                                                  : "cobSortOrder_KeyDown";
    guarded(source, procedure, [&] {
        if (editRow_ == -1)
            return;
        if (editor != txtValue_) {
            // Enter and Escape alike write the list's entry.
            commitEditor(static_cast<QComboBox*>(editor)->currentText(), centredCell);
            isDirty_ = true;
            return;
        }
        if (keyCode == vbKeyReturn) {
            commitEditor(txtValue_->text(), leftCentredCell);
            isDirty_ = true;
            return;
        }
        // Escape: the cell keeps its text.
        editRow_ = editCol_ = -1;
        // The cell marks are already -1 here, so neither the emptied box nor the focus leaving it
        // can overwrite the cell.
        txtValue_->clear();
        hideEditors();
    });
}

void VisualQuery::listChosen(QComboBox* list)
{
    guarded(source, list == cobYesNo_ ? "cobYesNo_Click" : "cobSortOrder_Click", [&] {
        // A list that was closed in the meantime has no cell to write to.
        if (editRow_ == -1)
            return;
        commitEditor(list->currentText(), centredCell);
        isDirty_ = true;
    });
}

void VisualQuery::makeGetValueFieldsInvisible()
{
    guarded(source, "makeGetValueFieldsInvisible", [&] {
        if (editRow_ != -1 && editCol_ != -1) {
            // The visible editor is the one in use, so its text has to be read before hideEditors
            // runs.
            const QString text = txtValue_->isVisible()  ? txtValue_->text()
                                 : cobYesNo_->isVisible() ? cobYesNo_->currentText()
                                                          : cobSortOrder_->currentText();
            // Alignment 0 also keeps the grid's current cell where it is. Unlike Enter or a list
            // choice, leaving an editor marks the design dirty only if the text differs.
            if (commitEditor(text, 0))
                isDirty_ = true;
        }
        // Runs even when no cell is being edited, so no editor stays on the screen.
        hideEditors();
        // The selection shows only as the thicker line: it ends here too.
        if (selectedJoin_) {
            selectedJoin_.reset();
            fraTable_->update();
        }
    });
}

// The single way from an editor to its cell. It needs an open editor, since editRow_ and editCol_
// are used unchecked. They are copied and reset first because hideEditors moves the focus, which
// would otherwise lead back here. Returns whether the cell's text changed.
bool VisualQuery::commitEditor(QString text, int alignment)
{
    PlatformFlexGrid::FlexGrid& grid = *sprColumn_;
    const int row = editRow_;
    const int col = editCol_;
    editRow_ = editCol_ = -1;
    // Control characters would break the stored design's records apart.
    TessaryUtil::Functions::replaceNonChars(text);
    // Compared after the clean-up, so text that differs only by replaced characters that end up
    // equal does not count as a change.
    const bool changed = criteria_->cell(row, col) != text;
    criteria_->setCell(row, col, text);
    if (alignment != 0) {
        // The alignment applies to the current cell, so the edited one is made current first.
        grid.setRow(row);
        grid.setCol(col);
        grid.setCellAlignment(alignment);
    }
    // Any edit in this row can add the first grouped column or take away the last, so the flag is
    // worked out anew from all columns.
    if (row == GroupRow)
        isGrouped_ = criteria_->anyGrouped();
    hideEditors();
    return changed;
}

// The grid takes the focus first: an editor hidden while it has the focus
// would hand it on to some other part.
void VisualQuery::hideEditors()
{
    for (QWidget* editor : {static_cast<QWidget*>(txtValue_), static_cast<QWidget*>(cobYesNo_),
                            static_cast<QWidget*>(cobSortOrder_)}) {
        if (!editor->isVisible())
            continue;
        // Focus that is already elsewhere, such as in a box just clicked, is left there.
        if (editor->hasFocus())
            sprColumn_->view()->setFocus();
        editor->hide();
    }
}

// --- columns in and out ---

void VisualQuery::sprColumn_KeyDown(int& keyCode, int shift)
{
    guarded(source, "sprColumn_KeyDown", [&] {
        // Only the Ctrl bit is tested, so Ctrl with Shift and V pastes too.
        if (keyCode == vbKeyV && (shift & vbCtrlMask)) {
            // keyCode is a reference: zero tells the grid that the key has been dealt with.
            keyCode = 0;
            pasteColumns();
        } else if (keyCode == vbKeyDelete) {
            keyCode = 0;
            removeSelectedColumns();
        }
    });
}

void VisualQuery::sprColumn_DragDrop(float x, float y)
{
    guarded(source, "sprColumn_DragDrop", [&] {
        if (busy() || !globalInfo_)
            return;
        if (globalInfo_->dragObjects()->count() == 0) {
            globalInfo_->clearDragObjects();
            return;
        }
        int col = 0;
        int row = 0;
        Common::spreadHitTest(col, row, *sprColumn_, x, y);
        // A drop on the label column or outside the columns inserts at column 1, so the labels
        // stay first.
        insertColumnPayloads(std::max(col, 1));
        // A drop uses up the payloads, whereas pasteColumns keeps them so that the same columns
        // can be pasted again.
        globalInfo_->clearDragObjects();
        isDirty_ = true;
        emit Activate();
    });
}

void VisualQuery::pasteColumns()
{
    guarded(source, "pasteColumns", [&] {
        if (busy() || !globalInfo_ || globalInfo_->dragObjects()->count() == 0)
            return;
        int col = 0;
        int row = 0;
        // The place is the stored menu position, for Ctrl+V as well as for the menu entry; the
        // grid's current column plays no part.
        Common::spreadHitTest(col, row, *sprColumn_, menuX_, menuY_);
        insertColumnPayloads(std::max(col, 1));
        isDirty_ = true;
    });
}

void VisualQuery::insertColumnPayloads(int first)
{
    // Held here: the collection stays whole whatever the session does meanwhile.
    const std::shared_ptr<TessaryMan::DragObjects> payloads = globalInfo_->dragObjects();
    int position = first;
    for (const auto& item : *payloads) {
        if (std::dynamic_pointer_cast<TessaryMan::StoredFileContent>(item))
            continue;
        const auto column = std::dynamic_pointer_cast<TessaryMan::VIQColumn>(item);
        if (!column || column->format() != TessaryMan::DBOColumn)
            continue;
        InsertColumn(column->columnInfo(), position);
        // Moves on only after an insertion, so skipped payloads leave no gap. Starting at 2, a
        // column, a stored file and another column land at 2 and 3.
        ++position;
    }
}

void VisualQuery::copyColumns()
{
    guarded(source, "copyColumns", [&] {
        // Payloads of an earlier copy go first, even if no box is current and nothing new is
        // copied.
        if (globalInfo_)
            globalInfo_->clearDragObjects();
        QString list;
        if (globalInfo_ && currentTable_ != 0)
            GetColumnList(list, currentTable_);
        QClipboard* clipboard = QApplication::clipboard();
        // Emptied in every case, so a copy without columns does not leave older text to be pasted.
        clipboard->clear();
        if (!list.isEmpty())
            clipboard->setText(list);
    });
}

void VisualQuery::removeSelectedColumns()
{
    guarded(source, "removeSelectedColumns", [&] {
        PlatformFlexGrid::FlexGrid& grid = *sprColumn_;
        // The label column is never removed.
        const int first = std::max(std::min(grid.Col(), grid.ColSel()), 1);
        // Col and ColSel may stand in either order. With Col 4 and ColSel 2 the range is 2 to 4;
        // with only the label column selected it is 1 to 0, and nothing is removed.
        const int last = std::max(grid.Col(), grid.ColSel());
        if (last < first)
            return;
        // Each removal moves the later columns one to the left, so the same position is removed
        // every time: for 2 to 4, column 2 three times.
        for (int count = last - first + 1; count > 0; --count)
            removeColumn(first);
        // Shrinks the selection to one column, so that the old range does not cover columns that
        // moved into it.
        grid.setCol(first);
        grid.setColSel(first);
        isDirty_ = true;
    });
}

// --- the focus ---

void VisualQuery::setFocusBack()
{
    guarded(source, "setFocusBack", [&] {
        // The remembered box may have been closed since: a free slot or an empty one makes
        // currentTable_ 0, meaning none.
        if (currentTable_ == 0 || tableFreeList_->isFree(currentTable_) || !lstTable_.at(std::size_t(currentTable_)))
            currentTable_ = 0;
        if (currentTable_ != 0) {
            TessaryCCon::QTable* box = lstTable_.at(std::size_t(currentTable_));
            const QRectF place = box->geometryTwips();
            // A negative edge means that the box is partly scrolled out above or to the left; it
            // stays current but does not get the focus.
            if (place.top() >= 0 && place.left() >= 0) {
                box->setFocus();
                return;
            }
        }
        // The grid is the fallback and keeps the focus if the search below finds no box.
        sprColumn_->view()->setFocus();
        for (int index = 1; index <= maxTables; ++index) {
            TessaryCCon::QTable* box = lstTable_.at(std::size_t(index));
            if (tableFreeList_->isFree(index) || !box)
                continue;
            const QRectF place = box->geometryTwips();
            // The first box in slot order that lies inside the top and left edges takes the focus
            // and becomes the current one.
            if (place.top() > 0 && place.left() > 0) {
                box->setFocus();
                currentTable_ = index;
                return;
            }
        }
    });
}

}  // namespace TessaryQCon
