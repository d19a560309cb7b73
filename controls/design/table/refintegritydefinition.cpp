/*
 * Shows and edits the foreign keys of a table as rows of cells, where row n stands for key n of
 * the generator's definition. Adding or removing a row therefore changes the key list in the same
 * step, and at least one row with a key behind it is kept. Rows no longer needed are hidden and
 * used again, so more rows can exist than rowCount_ counts. User input flows from the cells into
 * the keys, mostly by way of eventFilter, while updateRefIntegrityDefinition goes the other way
 * and sets loading_ so that filling the cells does not write back into the keys.
 */
#include "controls/design/table/refintegritydefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/strings.h"
#include "dblayer/connection.h"
#include "platform/plinthos/plinthos.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace TessaryCDCon {

namespace Layout = RefIntegrityLayout;
using Layout::place;

namespace {

using Common::warn;

constexpr char source[] = "Tessary.RefIntegrityDefinitionControl";
constexpr std::int32_t alterTableMode = 3;
constexpr RowEditor::Geometry rowEditorGeometry{Layout::pictureTop, 540, Layout::barHeight, Layout::buttonTop,
                                                  Layout::buttonHeight};

// Asks isHidden rather than isVisible, so that a cell on a tab not yet on screen still counts. A
// null widget is allowed, which lets callers pass the result of widgetAt unchecked.
bool canTakeFocus(const QWidget* widget)
{
    return widget && widget->isEnabled() && !widget->isHidden();
}

}  // namespace

// setText leaves the cursor at the end, which would scroll a long text to its tail; moving it to 0
// shows the beginning.
void RefIntegrityDefinitionControl::showText(QLineEdit* cell, const QString& text)
{
    cell->setText(text);
    cell->setCursorPosition(0);
}

// A rule's position here is its index in each On Delete box: loadRow looks a rule up by indexOf
// and selects that index, and InitializeForeignKey takes index 0 for RESTRICT. Reordering the list
// changes both.
const QStringList& RefIntegrityDefinitionControl::onDeleteRules()
{
    static const QStringList rules = {QStringLiteral("RESTRICT"), QStringLiteral("CASCADE"),
                                      QStringLiteral("SET NULL"), QStringLiteral("SET DEFAULT")};
    return rules;
}

// Counts commas and adds one, so "A,B,C" gives 3. Only an empty text gives 0; a text of blanks
// alone counts as one column.
int RefIntegrityDefinitionControl::NumberOfColumns(const QString& columns)
{
    return guarded(source, "NumberOfColumns", [&] {
        if (columns.isEmpty())
            return 0;
        return int(TessaryUtil::Functions::stripWS(columns).count(u',')) + 1;
    }, 0);
}

// The order must be that of the columns in Layout, since placeRow and widgetAt index the cells by
// it. It is also the Tab order within a row, because focusRing takes the cells as they come.
std::array<QWidget*, Layout::cellCount> RefIntegrityDefinitionControl::Row::cells() const
{
    return {mark, name, refColumns, reference, onDelete, comment};
}

// The row editor gets the row count as a function, so it sees the count of the moment instead of a
// copy. Row 0 is made here without a foreign key behind it; setTableDef adds that key.
RefIntegrityDefinitionControl::RefIntegrityDefinitionControl(QWidget* parent)
    : RefIntegrityDefinition(parent), rowEditor_(*this, source, rowEditorGeometry, [this] { return rowCount_; })
{
    guarded(source, "UserControl_Initialize", [&] {
        // Has to come before createRow, whose cells become children of the row frame.
        buildForm();
        buildButtons();
        buildPopups();
        createRow();
        placeRow(0);
        rowEditor_.setContentHeight(Layout::rowsHeight(1));
        placeFrame(Layout::pictureDesignHeight);
    });
}

RefIntegrityDefinitionControl::~RefIntegrityDefinitionControl() = default;

// --- building ---

void RefIntegrityDefinitionControl::buildForm()
{
    rowEditor_.watchDrops(this);
    connect(&rowEditor_, &RowEditor::dropped, this, &RefIntegrityDefinitionControl::Dropped);
    rowEditor_.buildRowArea("picRefIntegrityDefinition");
    rowEditor_.scrollBar()->setSingleStep(Layout::rowPitch);
    connect(&rowEditor_, &RowEditor::scrolled, this, &RefIntegrityDefinitionControl::scrolled);
    labels_ = rowEditor_.buildCaptions({loadString(ForeignKeyNameText), loadString(ReferencingColumnsText),
                                        loadString(ReferenceText), loadString(OnDeleteText),
                                        loadString(ForeignKeyCommentText)},
                                       {"lblName", "lblRefColumns", "lblReference", "lblOnDelete", "lblComment"});
}

void RefIntegrityDefinitionControl::buildButtons()
{
    rowEditor_.setButtonBar(new QWidget(this));
    // The captions stand in the order of the button indices, by which the connections below,
    // widgetAt and the focus handling look the buttons up.
    rowEditor_.buildButtons({loadString(NewForeignKeyText), loadString(CopyForeignKeyText),
                             loadString(ImportForeignKeyText), loadString(RemoveForeignKeyText)},
                            {"cmdNewForeignKey", "cmdCopyForeignKey", "cmdImportForeignKey", "cmdRemoveForeignKey"});
    connect(button(NewForeignKey), &QPushButton::clicked, this,
            [this] { guarded(source, "cmdNewForeignKey_Click", [&] { NewRow(); }); });
    connect(button(CopyForeignKey), &QPushButton::clicked, this,
            [this] { guarded(source, "cmdCopyForeignKey_Click", [&] { copyMarkedRows(); }); });
    connect(button(ImportForeignKey), &QPushButton::clicked, this, [this] {
        guarded(source, "cmdImportForeignKey_Click", [&] { emit ImportDefinition(QStringLiteral("ForeignKeys")); });
    });
    connect(button(RemoveForeignKey), &QPushButton::clicked, this,
            [this] { guarded(source, "cmdRemoveForeignKey_Click", [&] { removeMarkedRows(); }); });
}

void RefIntegrityDefinitionControl::createRow()
{
    // The new row's index, taken before it is appended.
    const int row = int(rows_.size());
    auto lineEdit = [this](const char* name, bool typed) {
        auto* box = new QLineEdit(rowFrame());
        box->setObjectName(QLatin1String(name));
        box->setAlignment(Qt::AlignCenter);
        // Only the name is typed in place; the other texts come from pop-ups.
        box->setReadOnly(!typed);
        if (!rows_.empty())
            box->setFont(rows_.front().name->font());
        return box;
    };
    Row next{};
    next.mark = new QCheckBox(rowFrame());
    next.mark->setObjectName(QStringLiteral("cbMark"));
    next.name = lineEdit("txtName", true);
    next.refColumns = lineEdit("txtRefColumns", false);
    next.reference = lineEdit("txtReference", false);
    next.onDelete = new QComboBox(rowFrame());
    next.onDelete->setObjectName(QStringLiteral("cbOnDelete"));
    next.comment = lineEdit("txtComment", false);
    // setFont and setReadOnly reach only the rows that exist when they are called, so a later row
    // takes over the fonts of row 0 and the read-only state here. The mark stays enabled even when
    // read-only.
    if (!rows_.empty()) {
        const Row& first = rows_.front();
        next.refColumns->setFont(first.refColumns->font());
        next.reference->setFont(first.reference->font());
        next.comment->setFont(first.comment->font());
        for (QWidget* cell : next.cells())
            cell->setEnabled(cell == next.mark || !isReadOnly_);
    }
    rows_.push_back(next);
    rowEditor_.addRow(next.cells());
    // Captures the index, not a reference to the row, since push_back may move the rows in memory.
    // The index stays right because RemoveRow hides a row instead of erasing it.
    connect(next.onDelete, &QComboBox::currentIndexChanged, this,
            [this, row] { guarded(source, "cbOnDelete_Click", [&] { onDeleteChosen(row); }); });
}

void RefIntegrityDefinitionControl::placeRow(int row)
{
    const auto cells = rows_[size_t(row)].cells();
    for (int col = 0; col < Layout::cellCount; ++col)
        place(cells[size_t(col)], columns_.left[size_t(col)], Layout::rowTop(row), columns_.width[size_t(col)],
              Layout::boxHeight);
}

void RefIntegrityDefinitionControl::showRow(int row, bool shown)
{
    for (QWidget* cell : rows_[size_t(row)].cells())
        cell->setVisible(shown);
}

// --- what the table editor sets and calls ---

void RefIntegrityDefinitionControl::setTableDef(std::int32_t tableDef)
{
    guarded(source, "p_Set tableDef", [&] {
        tableDef_ = tableDef;
        // Row 0 exists from the start and needs a key behind it: InitializeForeignKey writes a
        // name and a rule into key 0, so the key is added first.
        Plinthos::table_addForeignKey(tableDef_);
        InitializeForeignKey(0);
    });
}

void RefIntegrityDefinitionControl::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    globalInfo_ = std::move(globalInfo);
}

void RefIntegrityDefinitionControl::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    guarded(source, "p_SET Connection", [&] {
        connection_ = std::move(connection);
    });
}

void RefIntegrityDefinitionControl::setReadOnly(bool readOnly)
{
    guarded(source, "let readOnly", [&] {
        isReadOnly_ = readOnly;
        for (QPushButton* each : rowEditor_.buttons())
            each->setEnabled(!readOnly);
        // Marks stay usable when read-only. A name that fixName has fixed stays disabled when
        // read-only is switched off again.
        for (const Row& row : rows_)
            for (QWidget* cell : row.cells())
                if (cell != row.mark)
                    cell->setEnabled(!readOnly && !(cell == row.name && row.nameFixed));
    });
}

bool RefIntegrityDefinitionControl::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    guarded(source, "setFont", [&] {
        if (!newFont)
            return;
        const QFont font = newFont->toQFont();
        // Every row made so far, so that rows used again look like row 0.
        txtCommentInput_->setFont(font);
        lstColumnList_->setFont(font);
        txtTablename_->setFont(font);
        lstIndexedColumns_->setFont(font);
        for (const Row& row : rows_)
            for (QLineEdit* box : {row.name, row.refColumns, row.reference, row.comment})
                box->setFont(font);
    });
    return false;
}

void RefIntegrityDefinitionControl::enterFocusForward()
{
    guarded(source, "enterFocusForward", [&] {
        const Row& first = rows_.front();
        if (canTakeFocus(first.mark))
            first.mark->setFocus(Qt::TabFocusReason);
        first.name->selectAll();
    });
}

void RefIntegrityDefinitionControl::enterFocusBackward()
{
    guarded(source, "enterFocusBackward", [&] {
        if (canTakeFocus(button(RemoveForeignKey)))
            button(RemoveForeignKey)->setFocus(Qt::BacktabFocusReason);
    });
}

void RefIntegrityDefinitionControl::enterFocusAfterWarning(int row, int col)
{
    guarded(source, "enterFocusAfterWarning", [&] {
        if (row < 0 || row >= rowCount_)
            return;
        // Each column other than RefColumns leads to the reference cell.
        QLineEdit* box = col == Layout::RefColumns ? rows_[size_t(row)].refColumns : rows_[size_t(row)].reference;
        if (!box->isHidden())
            box->setFocus(Qt::OtherFocusReason);
    });
}

void RefIntegrityDefinitionControl::columnNameChanged(int index, const QString& columns)
{
    guarded(source, "columnNameChanged", [&] {
        // Bounded by the rows created, not by those in use, so a hidden row is accepted too. Only
        // the box changes here.
        if (index >= 0 && index < createdRows())
            showText(rows_[size_t(index)].refColumns, columns);
    });
}

void RefIntegrityDefinitionControl::makeReferenceUpperCase()
{
    guarded(source, "makeReferenceUpperCase", [&] {
        // Goes through the hidden rows as well and changes what the boxes and the column list
        // show; the references keep their spelling.
        for (const Row& row : rows_) {
            row.name->setText(row.name->text().toUpper());
            row.refColumns->setText(row.refColumns->text().toUpper());
        }
        for (int index = 0; index < lstColumnList_->count(); ++index)
            lstColumnList_->item(index)->setText(lstColumnList_->item(index)->text().toUpper());
    });
}

void RefIntegrityDefinitionControl::setCurrentWidget(int row, int col)
{
    rowEditor_.setCurrentWidget(row, col);
}

// --- rows and their foreign keys ---

std::int32_t RefIntegrityDefinitionControl::foreignKey(int row) const
{
    // Row and key share one index, which holds only as long as NewRow and RemoveRow change the
    // rows and the key list together.
    return Plinthos::table_foreignKey(tableDef_, row);
}

bool RefIntegrityDefinitionControl::alterMode() const
{
    return Plinthos::table_mode(tableDef_) == alterTableMode;
}

// Puts a row back to its starting state and, unless loading, its key's name and rule too. The key
// must already exist when this runs outside loading.
void RefIntegrityDefinitionControl::InitializeForeignKey(int row)
{
    guarded(source, "InitializeForeignKey", [&] {
        const Row& cells = rows_[size_t(row)];
        cells.mark->setChecked(false);
        cells.name->clear();
        // A rebuild shows the name it read, so the key keeps it.
        if (!loading_)
            Plinthos::foreignkey_setName(foreignKey(row), QString());
        cells.refColumns->clear();
        updateColumnNames();
        cells.reference->clear();
        {
            // Emptying and refilling the box changes its index, and each change would reach
            // onDeleteChosen and write a passing value into the key.
            const QSignalBlocker quiet(cells.onDelete);
            cells.onDelete->clear();
            cells.onDelete->addItems(onDeleteRules());
            // addItems on an empty box selects index 0 by itself. Going back to -1 makes the
            // selection after this block a real change; without it no signal would come and the
            // key would get no rule.
            cells.onDelete->setCurrentIndex(-1);
        }
        // The choice writes RESTRICT into the key, unless loading.
        cells.onDelete->setCurrentIndex(0);
        cells.comment->clear();
    });
}

void RefIntegrityDefinitionControl::onDeleteChosen(int row)
{
    // loadRow resets the row before it reads the key's rule. Without this test the reset would
    // write RESTRICT into the key, and the stored rule would be lost before it was read.
    if (loading_)
        return;
    Plinthos::foreignkey_setOnDelete(foreignKey(row), rows_[size_t(row)].onDelete->currentText());
}

void RefIntegrityDefinitionControl::NewRow()
{
    guarded(source, "NewRow", [&] {
        const int row = rowCount_;
        // The key comes before the row is filled, because InitializeForeignKey writes into the key
        // at the new row's index.
        Plinthos::table_addForeignKey(tableDef_);
        // With 3 rows created and 2 in use, the new row is number 2 and the hidden third row is
        // used again. Its name may still be fixed from a key shown there earlier, so that is
        // undone.
        if (createdRows() <= row)
            createRow();
        else
            fixName(row, false);
        placeRow(row);
        showRow(row, true);
        rowEditor_.setContentHeight(Layout::rowsHeight(row + 1));
        rowEditor_.revealAppendedRow(Layout::rowTop(row), createdRows() == row + 1);
        InitializeForeignKey(row);
        const Row& cells = rows_[size_t(row)];
        cells.mark->setFocus(Qt::OtherFocusReason);
        cells.name->selectAll();
        setCurrentWidget(row, Layout::Mark);
        // Counted last: what the focus change above sets off, such as the name check of the cell
        // it leaves, still runs over the old rows only.
        ++rowCount_;
    });
}

void RefIntegrityDefinitionControl::RemoveRow(int row)
{
    guarded(source, "RemoveRow", [&] {
        // The last row is emptied instead of removed: its key is exchanged for a new one and the
        // row stays, so rowCount_ does not fall below 1.
        if (rowCount_ == 1) {
            Plinthos::table_removeForeignKey(tableDef_, row);
            Plinthos::table_addForeignKey(tableDef_);
            InitializeForeignKey(0);
            fixName(0, false);
            return;
        }
        // The focus leaves the row that will hide for the Remove button, not
        // for a cell whose pop-up would open.
        const auto hidden = rows_[size_t(rowCount_) - 1].cells();
        if (std::find(hidden.begin(), hidden.end(), QApplication::focusWidget()) != hidden.end())
            button(RemoveForeignKey)->setFocus(Qt::OtherFocusReason);
        // The rows below move up; their keys keep what they hold.
        for (int target = row; target < rowCount_ - 1; ++target) {
            // Removing row 1 of 4 copies row 2 into row 1 and row 3 into row 2, then hides row 3.
            // In the definition the removal of key 1 alone moves keys 2 and 3 down, so the boxes
            // match the keys again afterwards.
            const Row& to = rows_[size_t(target)];
            const Row& from = rows_[size_t(target) + 1];
            to.mark->setChecked(from.mark->isChecked());
            showText(to.name, from.name->text());
            fixName(target, from.nameFixed);
            showText(to.refColumns, from.refColumns->text());
            showText(to.reference, from.reference->text());
            // The key list has not moved yet, so a rule written now would reach the wrong key.
            // When row 1 is removed, row 2 takes over the rule of row 3; written into key 2, it
            // would end up as the rule of key 1 once the old key 1 is gone.
            const QSignalBlocker quiet(to.onDelete);
            to.onDelete->setCurrentIndex(from.onDelete->currentIndex());
            showText(to.comment, from.comment->text());
        }
        showRow(rowCount_ - 1, false);
        // Removed only after the boxes have moved, and by the index of the row the user removed,
        // not of the row that was hidden.
        Plinthos::table_removeForeignKey(tableDef_, row);
        --rowCount_;
        rowEditor_.setContentHeight(Layout::rowsHeight(rowCount_));
    });
}

void RefIntegrityDefinitionControl::copyMarkedRows()
{
    if (rowEditor_.rowsMarked())
        rowEditor_.copyMarkedRows([this] { copyForeignKey(); });
}

void RefIntegrityDefinitionControl::copyForeignKey()
{
    guarded(source, "copyForeignKey", [&] {
        // Read before NewRow, which makes the new row the current one.
        const int from = lastRow();
        NewRow();
        const int to = rowCount_ - 1;
        // Both references are taken after NewRow, since creating a row may move the rows in memory
        // and leave earlier references dangling.
        const Row& original = rows_[size_t(from)];
        const Row& copy = rows_[size_t(to)];
        // The name is the one text not copied, because checkNameUnique would refuse the same name
        // twice; an empty name passes it.
        copy.name->clear();
        showText(copy.refColumns, original.refColumns->text());
        showText(copy.reference, original.reference->text());
        copy.onDelete->setCurrentIndex(original.onDelete->currentIndex());
        showText(copy.comment, original.comment->text());
        // The boxes are copied, also what was not yet taken into the key.
        const std::int32_t key = foreignKey(to);
        Plinthos::foreignkey_setName(key, QString());
        Plinthos::foreignkey_setReferencingColumns(key, original.refColumns->text());
        Plinthos::foreignkey_setReference(key, original.reference->text());
        Plinthos::foreignkey_setOnDelete(key, original.onDelete->currentText());
        Plinthos::foreignkey_setComment(key, original.comment->text());
        // In an altered table the focus stays on the mark of the new row, where NewRow put it.
        if (!alterMode()) {
            copy.name->setFocus(Qt::OtherFocusReason);
            copy.name->selectAll();
        }
    });
}

void RefIntegrityDefinitionControl::removeMarkedRows()
{
    if (!rowEditor_.rowsMarked())
        return;
    // Refusing the question leaves rows and marks alone and returns to the row last worked on, to
    // its name only if that can be edited.
    if (TessaryUtil::messageBox(loadString(RemoveForeignKeyQuestion), TessaryUtil::PromptButtons::YesNo,
                                TessaryUtil::PromptIcon::NoIcon,
                                loadString(ConfirmationTitle)) == TessaryUtil::PromptAnswer::No) {
        setCurrentWidget(lastRow(), Layout::Mark);
        QLineEdit* name = rows_[size_t(lastRow())].name;
        if (name->isEnabled())
            name->setFocus(Qt::OtherFocusReason);
        return;
    }
    rowEditor_.removeMarkedRows([this](int& row) { RemoveRow(row); });
    // Set by hand, because eventFilter does not make the Remove button current when it gets the
    // focus.
    setCurrentWidget(RowEditor::buttonBarRow, RemoveForeignKey);
    hidePopups();
    rowEditor_.clearMarkedRows();
}

void RefIntegrityDefinitionControl::updateRefIntegrityDefinition()
{
    // Loading shows the definition: it is no more changed than before.
    const bool wasDirty = tableDef_ != 0 && Plinthos::table_isDirty(tableDef_) == 1;
    // Silences onDeleteChosen and the name reset in InitializeForeignKey until all rows are
    // filled.
    loading_ = true;
    guarded(source, "updateRefIntegrityDefinition", [&] {
        hidePopups();
        // Row 0 is left out because it stays in use whatever the table holds. The loop below shows
        // the others again as far as there are keys for them.
        for (int row = 1; row < rowCount_; ++row)
            showRow(row, false);
        const int count = Plinthos::table_foreignKeyCount(tableDef_);
        const bool caseSensitive = Plinthos::table_caseSensitive(tableDef_) == 1;
        const bool altering = alterMode();
        for (int row = 0; row < count; ++row) {
            // Rows are created only when the table has more keys than any table shown before;
            // otherwise existing ones are filled again.
            if (createdRows() <= row)
                createRow();
            placeRow(row);
            showRow(row, true);
            loadRow(row, foreignKey(row), caseSensitive, altering);
        }
        if (count > 0) {
            rowCount_ = count;
        } else {
            // A table without foreign keys still shows one empty row, which needs a key behind it
            // like any other.
            rowCount_ = 1;
            Plinthos::table_addForeignKey(tableDef_);
            InitializeForeignKey(0);
            fixName(0, false);
        }
        rowEditor_.setContentHeight(Layout::rowsHeight(rowCount_));
    });
    // Cleared after the guarded body, not as its last step, so that leaving the body early cannot
    // leave it set and keep later rule choices from reaching the keys.
    loading_ = false;
    if (tableDef_ != 0 && !wasDirty)
        Plinthos::table_resetDirty(tableDef_);
}

void RefIntegrityDefinitionControl::loadRow(int row, std::int32_t key, bool caseSensitive, bool altering)
{
    // Every row starts afresh, row 0 too: no mark and no rule stay behind
    // from the rows shown before.
    InitializeForeignKey(row);
    const Row& cells = rows_[size_t(row)];
    const QString name = Plinthos::foreignkey_name(key);
    const QString columns = Plinthos::foreignkey_referencingColumns(key);
    // Without case-sensitive identifiers a name stored as "fk_order" shows as "FK_ORDER". This
    // changes the box only, not the key.
    showText(cells.name, caseSensitive ? name : name.toUpper());
    // The keys loaded from an altered table keep their names, while rows added later through
    // NewRow get a free one.
    fixName(row, altering);
    showText(cells.refColumns, caseSensitive ? columns : columns.toUpper());
    showText(cells.reference, Plinthos::foreignkey_reference(key));
    // A rule that is not in the list gives -1; the box then stays on RESTRICT, which
    // InitializeForeignKey selected.
    const int rule = int(onDeleteRules().indexOf(Plinthos::foreignkey_onDelete(key).trimmed()));
    if (rule >= 0)
        cells.onDelete->setCurrentIndex(rule);
    showText(cells.comment, Plinthos::foreignkey_comment(key));
}

void RefIntegrityDefinitionControl::fixName(int row, bool fixed)
{
    Row& cells = rows_[size_t(row)];
    // Remembered apart from the enabled state, so that setReadOnly can tell a fixed name from one
    // disabled only by read-only, and RemoveRow can move the state along with the row.
    cells.nameFixed = fixed;
    cells.name->setEnabled(!isReadOnly_ && !fixed);
}

// --- layout and scrolling ---

void RefIntegrityDefinitionControl::scrolled()
{
    // The focus stays on the current widget, when it is inside the editor.
    const QWidget* focus = QApplication::focusWidget();
    // This is null when the current place no longer exists; canTakeFocus then refuses it. The test
    // for an ancestor keeps scrolling from pulling the focus out of another part of the window.
    QWidget* current = widgetAt(widgetRow(), widgetColumn());
    if (focus && isAncestorOf(focus) && canTakeFocus(current))
        current->setFocus(Qt::OtherFocusReason);
}

void RefIntegrityDefinitionControl::ResizeControls(double width, double height)
{
    guarded(source, "ResizeControls", [&] {
        // Each direction is laid out anew only when its size has changed. Columns and captions
        // hang on the width alone, the picture height and the button bar on the height.
        if (width != lastScaleWidth_) {
            pictureWidth_ = width - rowEditor_.scrollBarWidth();
            barLeft_ = 0;
            barWidth_ = pictureWidth_ - 2 * barLeft_;
            columns_ = Layout::columnsFor(pictureWidth_, columns_);
            // The On Delete list shows its widest rule whole: the comment,
            // which scrolls its text, gives up what the list lacks.
            const double lacks = rows_.empty() ? 0
                                               : Common::listWidthFor(*rows_[0].onDelete, onDeleteRules())
                                                     - columns_.width[Layout::OnDelete];
            if (lacks > 0 && columns_.width[Layout::Comment] > 2 * lacks) {
                // With 200 lacking and a comment 500 wide, the list grows by 200 and the comment
                // starts 200 further right with 300 left. The test above makes sure the comment
                // keeps more than half of its width; otherwise the list stays too narrow.
                columns_.width[Layout::OnDelete] += lacks;
                columns_.left[Layout::Comment] += lacks;
                columns_.width[Layout::Comment] -= lacks;
            }
            for (int row = 0; row < createdRows(); ++row)
                placeRow(row);
            // The columns in the order of the captions built in buildForm. The mark column has no
            // caption, so label 0 belongs to Name.
            static constexpr std::array<Layout::Cell, 5> headed = {Layout::Name, Layout::RefColumns, Layout::Reference,
                                                                   Layout::OnDelete, Layout::Comment};
            // A caption wider than its cell stands centred over it.
            for (size_t i = 0; i < labels_.size(); ++i) {
                // For a cell 600 wide at 1000 and a caption needing 800, the label starts at 900
                // and is 800 wide, 100 over on each side.
                const double cell = columns_.width[headed[i]];
                const double width =
                    std::max(cell, double(TessaryUtil::Twips::fromPixelsX(labels_[i]->sizeHint().width())));
                place(labels_[i], columns_.left[headed[i]] - (width - cell) / 2, Layout::labelTop, width,
                      Layout::labelHeight);
            }
            // Here `width` is the parameter again; the one inside the loop above was the caption's
            // width.
            lastScaleWidth_ = std::nearbyint(width);
        }
        // Starts from the present height, because placeFrame runs in either case: a change of
        // width alone must still move the frame.
        int pictureHeight = rowEditor_.pictureHeight();
        if (height != lastScaleHeight_) {
            pictureHeight = Layout::pictureHeight(height);
            barTop_ = height - Layout::barHeight;
            lastScaleHeight_ = std::nearbyint(height);
        }
        placeFrame(pictureHeight);
    });
}

void RefIntegrityDefinitionControl::placeFrame(int pictureHeight)
{
    rowEditor_.place(pictureWidth_, pictureHeight, barLeft_, barTop_, barWidth_);
}

void RefIntegrityDefinitionControl::resizeEvent(QResizeEvent* event)
{
    RefIntegrityDefinition::resizeEvent(event);
    // The event counts in pixels, the layout in twips.
    ResizeControls(TessaryUtil::Twips::fromPixelsX(event->size().width()),
                   TessaryUtil::Twips::fromPixelsY(event->size().height()));
}

// --- focus and keys ---

QWidget* RefIntegrityDefinitionControl::widgetAt(int row, int col) const
{
    // A negative row stands for the button bar, where the column is the index of the button.
    if (row < 0)
        return col >= 0 && col < int(rowEditor_.buttons().size()) ? rowEditor_.button(col) : nullptr;
    // Rows that are created but hidden are still found, so a caller that wants to focus the result
    // has to ask canTakeFocus.
    if (row >= createdRows() || col < 0 || col >= Layout::cellCount)
        return nullptr;
    return rows_[size_t(row)].cells()[size_t(col)];
}

std::vector<QWidget*> RefIntegrityDefinitionControl::focusRing() const
{
    // Row by row through the rows in use, then the buttons. Hidden rows are left out, but disabled
    // cells are in, and moveFocus skips them.
    std::vector<QWidget*> ring;
    for (int row = 0; row < rowCount_; ++row)
        for (QWidget* cell : rows_[size_t(row)].cells())
            ring.push_back(cell);
    ring.insert(ring.end(), rowEditor_.buttons().begin(), rowEditor_.buttons().end());
    return ring;
}

void RefIntegrityDefinitionControl::moveFocus(QWidget* from, bool backward)
{
    const std::vector<QWidget*> ring = focusRing();
    auto at = std::find(ring.begin(), ring.end(), from);
    if (at == ring.end())
        return;
    // Disabled targets (the names of an altered table, all cells when
    // read-only) are passed over.
    while (true) {
        // Going back from the mark of row 0 leaves the editor. Each turn of the loop moves one
        // step, so it ends at one end of the ring at the latest.
        if (backward && at == ring.begin()) {
            emit ResetFocus();
            return;
        }
        at = backward ? at - 1 : at + 1;
        if (at == ring.end()) {
            // Going on behind the last button, an altered table starts again at the referencing
            // columns of row 0, and the focus stays where it is if that cell cannot take it.
            // Otherwise the editor gives the focus up.
            QWidget* first = rows_.front().refColumns;
            if (alterMode() && canTakeFocus(first))
                first->setFocus(Qt::TabFocusReason);
            else if (!alterMode())
                emit ResetFocus();
            return;
        }
        if (canTakeFocus(*at)) {
            (*at)->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

bool RefIntegrityDefinitionControl::isShortcut(const QKeyEvent* key) const
{
    // The letters need Ctrl and nothing else, so Ctrl+Shift+C is no shortcut. Delete counts with
    // any modifiers.
    const bool ctrlAlone = key->modifiers() == Qt::ControlModifier;
    const int code = key->key();
    return code == Qt::Key_Delete ||
           (ctrlAlone && (code == Qt::Key_C || code == Qt::Key_I || code == Qt::Key_N || code == Qt::Key_R));
}

bool RefIntegrityDefinitionControl::previewKey(const QKeyEvent* key)
{
    // The result tells eventFilter whether the key is used up. Copying and removing report false,
    // so the key also reaches the cell: Ctrl+C still copies selected text and Delete still deletes
    // characters in a name. Without marked rows those two do nothing else.
    if (isReadOnly_ || !isShortcut(key))
        return false;
    switch (key->key()) {
    case Qt::Key_C:
        copyMarkedRows();
        return false;
    case Qt::Key_I:
        emit ImportDefinition(QStringLiteral("ForeignKeys"));
        return true;
    case Qt::Key_N:
        NewRow();
        return true;
    default:
        // Serves both Delete and Ctrl+R, the only shortcuts left at this point.
        removeMarkedRows();
        return false;
    }
}

bool RefIntegrityDefinitionControl::checkNameUnique(int row)
{
    // True means the name was refused and the focus went back. With a single row there is nothing
    // to compare, and a row at or beyond rowCount_ is not in use.
    if (refusingName_ || row >= rowCount_ || rowCount_ == 1)
        return false;
    QLineEdit* box = rows_[size_t(row)].name;
    const QString name = box->text();
    // A row hidden by a removal is no longer left by the user.
    if (name.isEmpty() || box->isHidden())
        return false;
    for (int other = 0; other < rowCount_; ++other) {
        // Compared exactly, so "fk_a" and "FK_A" count as two names.
        if (other == row || rows_[size_t(other)].name->text() != name)
            continue;
        // Taking the focus back may take it from the other box with the same name, whose FocusOut
        // would lead here again and warn a second time. The flag stays set until the focus has
        // settled.
        refusingName_ = true;
        warn(QStringLiteral("The entered foreign key name already exists for this table."),
             QStringLiteral("Double Foreign Key Name"));
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        refusingName_ = false;
        return true;
    }
    return false;
}

bool RefIntegrityDefinitionControl::eventFilter(QObject* watched, QEvent* event)
{
    // The reference input's own keys, clicks and drops.
    if (referenceInputEvent(watched, event))
        return true;
    if (event->type() == QEvent::KeyPress && watched == lstColumnList_)
        return columnListKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyPress && watched == txtCommentInput_)
        return commentInputKey(static_cast<QKeyEvent*>(event));
    // Mouse events of a list widget arrive at its viewport, not at the list, so the viewport is
    // compared here, unlike for the keys above.
    if (event->type() == QEvent::MouseButtonRelease && watched == lstColumnList_->viewport() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        takeColumnsBack();
        return true;
    }
    // Finds the row and column of a cell or the index of a button. Other watched objects have no
    // place and go straight to the base class.
    const std::optional<Place> found = rowEditor_.placeOf(watched);
    if (!found)
        return RefIntegrityDefinition::eventFilter(watched, event);
    const Place where = *found;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The editor's keys reach it before any shortcut of the windows.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isReadOnly_ && isShortcut(key)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which then
            // reaches previewKey below instead of setting off a shortcut.
            key->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The shortcuts come first, then Tab; what is left goes to the pop-up of a cell that has
        // one. A key not used up here still reaches the cell itself.
        if (guarded(source, "UserControl_KeyDown", [&] { return previewKey(key); }, false))
            return true;
        if (Common::isTabKey(*key)) {
            guarded(source, "KeyDown", [&] { moveFocus(static_cast<QWidget*>(watched), Common::isBackwardTab(*key)); });
            return true;
        }
        if (opensPopup(where))
            guarded(source, "KeyDown", [&] { popupCellEvent(where, event); });
        break;
    }
    case QEvent::KeyRelease:
        // The name goes into the key with each key released, not on leaving the box. The row must
        // be in use, because a hidden row has no key of its own.
        if (where.row >= 0 && where.col == Layout::Name && where.row < rowCount_)
            Plinthos::foreignkey_setName(foreignKey(where.row), rows_[size_t(where.row)].name->text());
        break;
    case QEvent::FocusIn:
        // Before the row it leaves stops being the last one worked on.
        guarded(source, "GotFocus", [&] { takeOpenInput(); });
        // The Remove button becomes current only by a removal.
        if (!(where.row < 0 && where.col == RemoveForeignKey))
            setCurrentWidget(where.row, where.col);
        if (opensPopup(where))
            guarded(source, "GotFocus", [&] { popupCellEvent(where, event); });
        else if (!(where.row < 0 && where.col == RemoveForeignKey))
            hidePopups();
        break;
    case QEvent::MouseButtonRelease:
        if (opensPopup(where))
            guarded(source, "Click", [&] { popupCellEvent(where, event); });
        break;
    case QEvent::FocusOut: {
        // Another window coming to the front is no leaving of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (where.row >= 0 && where.col == Layout::Name && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            // A refused name has the focus back already: the box keeps its
            // selection, as if it had never lost the focus.
            return guarded(source, "txtName_LostFocus", [&] { return checkNameUnique(where.row); }, false);
        break;
    }
    default:
        break;
    }
    return RefIntegrityDefinition::eventFilter(watched, event);
}

void RefIntegrityDefinitionControl::mouseReleaseEvent(QMouseEvent* event)
{
    // Labels, the picture box and the row frame pass their releases on to here.
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit popupTableMenu();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        // A click beside the cells counts as leaving the open input: its content is taken first,
        // and only then are the pop-ups hidden. A right click opens the table menu and leaves the
        // input as it is.
        guarded(source, "UserControl_MouseUp", [&] { takeOpenInput(); });
        hidePopups();
    }
    RefIntegrityDefinition::mouseReleaseEvent(event);
}

}  // namespace TessaryCDCon
