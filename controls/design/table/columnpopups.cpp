// The column editor's pop-ups over a cell: the input line, the choice list
// and the comment box.
#include "controls/design/table/columndefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "controls/design/table/columnchoices.h"
#include "controls/design/table/columninput.h"
#include "controls/design/table/columnparts.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/plinthos/plinthos.h"
#include "util/twips.h"

#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>

#include <algorithm>

namespace TessaryCDCon {

using namespace ColumnParts;
using Common::warn;

// --- the input line ---

void ColumnDefinitionControl::showInputLine()
{
    tabDirection_ = None;
    const QString type = grdColumnDefinition_->TextMatrix(currentRow_, gcDataType);
    // The mask and the length limit are only stored here; typeUserDefault applies them before it
    // inserts a key. A Dimension cell gets a mask by its data type and a Default cell a length by
    // type and dimension; other cells get no mask and the longest input.
    inputMask_ = currentCol_ == gcDimension ? ColumnInput::dimMask(type) : QString();
    inputMaxLength_ = currentCol_ == gcDefault
                          ? ColumnInput::defaultMaxLength(type, grdColumnDefinition_->TextMatrix(currentRow_, gcDimension))
                          : ColumnInput::longestInput;
    const QString text = grdColumnDefinition_->Text();
    // An empty cell starts with an empty mask and the longest length, so that the mask of a cell
    // edited earlier does not shape the new input.
    if (text.isEmpty())
        ColumnInput::applyMask(*txtInputLine_, QString(), ColumnInput::longestInput);
    txtInputLine_->setText(text);
    txtInputLine_->selectAll();
    const QRect grid = grdColumnDefinition_->geometry();
    // The grid gives its cells in twips from its own corner, while setGeometry takes pixels in the
    // parent's coordinates. So the cell is converted first and then moved by the grid's corner: a
    // cell at 40, 60 pixels in a grid at 10, 20 puts the line at 50, 80.
    const QRect cell = TessaryUtil::Twips::toPixels(grdColumnDefinition_->CellLeft(), grdColumnDefinition_->CellTop(),
                                                    grdColumnDefinition_->CellWidth(),
                                                    grdColumnDefinition_->CellHeight());
    txtInputLine_->setGeometry(cell.translated(grid.topLeft()));
    txtInputLine_->show();
    txtInputLine_->raise();
    txtInputLine_->setFocus();
}

// --- the choice list ---

void ColumnDefinitionControl::showInputBox()
{
    // Collects the state of the current cell, asks choicesFor for the entries that fit it and
    // opens the list over the cell. A read-only control or a cell without entries opens nothing.
    // No cell is written here; that is left to selectChoice.
    guarded(source, "showInputBox", [&] {
        if (readOnly_)
            return;
        tabDirection_ = None;
        lstInputBox_->clear();
        ColumnChoices::CellState cell;
        cell.gridColumn = currentCol_;
        cell.cellText = grdColumnDefinition_->TextMatrix(currentRow_, currentCol_);
        cell.rowType = grdColumnDefinition_->TextMatrix(currentRow_, gcDataType);
        cell.rowDimension = grdColumnDefinition_->TextMatrix(currentRow_, gcDimension);
        cell.alterMode = alterMode();
        // Grid row 0 holds no column, so grid row n belongs to generator column n - 1: row 1 is
        // column 0. The other row operations count the same way.
        cell.storedType = Plinthos::column_dataType(Plinthos::table_column(tableDef_, currentRow_ - 1));
        cell.temporaryTable = Plinthos::table_temporary(tableDef_) != 0;
        cell.unicodeDatabase = unicodeDatabase_;
        const ColumnChoices::Choices choices = ColumnChoices::choicesFor(cell);
        if (choices.entries.isEmpty())
            return;
        ColumnInput::applyMask(*txtInputLine_, QString(), ColumnInput::longestInput);
        // The entries must be in the list before it is measured, because choiceFrameHeight reads
        // the list's own count and the height hint of its first row.
        lstInputBox_->addItems(choices.entries);
        const int listWidth = choiceListWidth(choices.entries, choices.width);
        const int frameWidth = listWidth + 2 * frameMargin;
        const int frameHeight = choiceFrameHeight();
        // Centres the frame on the cell. With a cell 3000 twips from the grid's left edge and 1000
        // wide, a frame of 1400 starts at 3000 + 500 - 700 = 2800 from that edge.
        const int left = TessaryUtil::Twips::leftOf(grdColumnDefinition_) + grdColumnDefinition_->CellLeft() +
                         grdColumnDefinition_->CellWidth() / 2 - frameWidth / 2;
        // From the cell's top, or higher where the list would reach below the
        // grid; a list higher than the grid stands over the buttons below it.
        const int gridTop = TessaryUtil::Twips::topOf(grdColumnDefinition_);
        const int bottom = frameHeight <= grdColumnDefinition_->Height() ? gridTop + grdColumnDefinition_->Height()
                                                                          : TessaryUtil::Twips::heightOf(this);
        // For example, with the grid at 500 and 4000 high, a cell at 3500 and a frame of 1500, the
        // bottom is 4500 and the frame moves up from 4000 to 3000. The lower bound of 0 keeps its
        // top inside the control.
        const int top = std::max(0, std::min(gridTop + grdColumnDefinition_->CellTop(), bottom - frameHeight));
        TessaryUtil::Twips::place(fraInputBox_, left, top, frameWidth, frameHeight);
        TessaryUtil::Twips::place(lstInputBox_, frameMargin, frameMargin, listWidth, frameHeight - 2 * frameMargin);
        lstInputBox_->setCurrentRow(choices.selected);
        // Remembered so that Tab can tell an entry the user moved to from the one preselected
        // here.
        openedChoice_ = choices.selected;
        fraInputBox_->show();
        fraInputBox_->raise();
        lstInputBox_->setFocus();
    });
}

// Returns twips. The entries are measured in the list's real font and the designed width serves as
// the minimum, so a long entry widens the list instead of being cut off.
int ColumnDefinitionControl::choiceListWidth(const QStringList& entries, int designWidth) const
{
    const QFontMetrics metrics(lstInputBox_->font());
    int widest = 0;
    for (const QString& entry : entries)
        widest = std::max(widest, metrics.horizontalAdvance(entry));
    // The list's frame, an entry's margins and a vertical scroll bar.
    const QStyle* style = lstInputBox_->style();
    const int around = 2 * lstInputBox_->frameWidth() +
                       2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lstInputBox_) + 1) +
                       style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lstInputBox_);
    return std::max(designWidth, TessaryUtil::Twips::fromPixelsX(widest + around) + 1);
}

// Returns the height of the frame in twips, list border and both margins included. Three entries
// of 230 with a border of 30 give 690 + 30 + 200 = 920. It needs a filled list, as the entry
// height comes from row 0.
int ColumnDefinitionControl::choiceFrameHeight() const
{
    const int entries = lstInputBox_->count();
    // An entry as high as the list's font draws it, never lower than designed.
    const int entryHeight =
        std::max(choiceEntryHeight, TessaryUtil::Twips::fromPixelsY(lstInputBox_->sizeHintForRow(0) + 1));
    const int border = TessaryUtil::Twips::fromPixelsY(2 * lstInputBox_->frameWidth());
    // A list longer than the control is high is cut to that height, and the remaining entries are
    // reached by scrolling.
    return std::min(entryHeight * entries + border + 2 * frameMargin, TessaryUtil::Twips::heightOf(this));
}

// Returns true when the key has been dealt with here and false when it is left to the list, as for
// the arrow keys. In a Default cell, other keys are first offered to typeUserDefault.
bool ColumnDefinitionControl::choiceListKey(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        selectChoice();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Passing through takes nothing: only an entry the user moved to.
        if (lstInputBox_->currentRow() != openedChoice_)
            selectChoice();
        // Comes after selectChoice, whose handlers write to the cell named by currentRow_ and
        // currentCol_ and end by giving the focus to the grid.
        moveFocus(Common::isBackwardTab(*key));
        return true;
    case Qt::Key_Escape:
        closeChoiceList();
        return true;
    default:
        return currentCol_ == gcDefault && typeUserDefault(key);
    }
}

// Lets the user type a default value straight over the open list. A printable key that begins none
// of the offered values closes the list and starts the input line with that character; a key that
// does begin one returns false and stays a search key of the list.
bool ColumnDefinitionControl::typeUserDefault(const QKeyEvent* key)
{
    const QString typed = key->text();
    // Keys without text, such as the arrows, and combinations with Ctrl or Alt are commands and
    // must not start an input.
    if (typed.isEmpty() || !typed.front().isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Entry 0 is "Userdefined Value..." itself; the others are found by
    // their first letters as in any list.
    for (int index = 1; index < lstInputBox_->count(); ++index)
        if (lstInputBox_->item(index)->text().startsWith(typed, Qt::CaseInsensitive))
            return false;
    fraInputBox_->hide();
    showInputLine();
    // Must follow showInputLine, which works out the mask and length for this cell, and precede
    // the insert, so that the first character already obeys them.
    ColumnInput::applyMask(*txtInputLine_, inputMask_, inputMaxLength_);
    txtInputLine_->insert(typed);
    return true;
}

// Writes nothing, so Escape leaves the cell as it was. The handlers call it after they have stored
// their choice.
void ColumnDefinitionControl::closeChoiceList()
{
    fraInputBox_->hide();
    grdColumnDefinition_->setFocus();
}

// Hands the current entry to the handler for the current grid column. Each handler runs under
// guarded with its own name. Without a current entry the choice is an empty text.
void ColumnDefinitionControl::selectChoice()
{
    const QListWidgetItem* item = lstInputBox_->currentItem();
    const QString choice = item ? item->text() : QString();
    switch (currentCol_) {
    case gcDataType:
        guarded(source, "selectDataType", [&] { selectDataType(choice); });
        break;
    case gcCodeType:
        guarded(source, "selectCodeType", [&] { selectCodeType(choice); });
        break;
    case gcKey:
    case gcUnique:
        guarded(source, "selectYesNoProperty", [&] { selectYesNoProperty(choice); });
        break;
    case gcNotNull:
        guarded(source, "selectNotNullProperty", [&] { selectNotNullProperty(choice); });
        break;
    case gcDefault:
        guarded(source, "selectDefaultProperty", [&] { selectDefaultProperty(choice); });
        break;
    default:
        break;
    }
}

// Changes the type of the current row and brings its other cells, its locks and the key length in
// line with it. The signal goes out last, when grid and generator agree again.
void ColumnDefinitionControl::selectDataType(const QString& choice)
{
    const std::int32_t column = Plinthos::table_column(tableDef_, currentRow_ - 1);
    // The old size has to leave keyLength_ before the type changes, since the size depends on the
    // type. The new size is added below only if the row is still a key: a change to Long takes the
    // key away.
    if (grdColumnDefinition_->TextMatrix(currentRow_, gcKey).startsWith(yes))
        keyLength_ -= rowSize(currentRow_);
    grdColumnDefinition_->setTextMatrix(currentRow_, gcDataType, choice);
    Plinthos::column_setDataType(column, choice);
    resetCellsByType(column, choice);
    // Must run after resetCellsByType, which opens the locks of the row without regard to key or
    // unique marks.
    keepKeyLocks();
    if (grdColumnDefinition_->TextMatrix(currentRow_, gcKey).startsWith(yes))
        keyLength_ += rowSize(currentRow_);
    closeChoiceList();
    emit CheckValidColumns();
}

// The cells a type has no use for are emptied and locked, the others opened;
// what the grid empties the generator forgets too.
void ColumnDefinitionControl::resetCellsByType(std::int32_t column, const QString& type)
{
    RowLocks& locks = lockedCells_[size_t(currentRow_)];
    const bool noDimension = type == QLatin1String("Boolean") || type == QLatin1String("Integer") ||
                             type == QLatin1String("Smallint") || type == QLatin1String("Date") ||
                             type == QLatin1String("Time") || type == QLatin1String("Timestamp");
    const bool isLong = type == QLatin1String("Long");
    const bool numeric = type == QLatin1String("Fixed") || type == QLatin1String("Float");
    for (int col : {gcDimension, gcCodeType, gcKey, gcNotNull, gcDefault, gcUnique})
        locks[size_t(col)] = false;
    // The remaining types, such as Char and Varchar, keep their dimension, code type and default,
    // with the cells open.
    if (!noDimension && !isLong && !numeric)
        return;
    grdColumnDefinition_->setTextMatrix(currentRow_, gcDefault, nullText_);
    Plinthos::column_setDefaultValue(column, QString());
    // Emptied for Fixed and Float too, although they take a dimension: a length of 8000 left from
    // a Varchar would be no valid precision.
    grdColumnDefinition_->setTextMatrix(currentRow_, gcDimension, QString());
    Plinthos::column_setDimension(column, QString());
    if (isLong) {
        locks[gcDimension] = locks[gcKey] = locks[gcUnique] = true;
        // The position is read before it is set to 0, and the keys behind it then move up by one.
        // keyLength_ is not touched here, because selectDataType has already taken the row's size
        // out.
        if (Plinthos::column_key(column) == 1) {
            const std::int32_t position = Plinthos::column_keyPos(column);
            Plinthos::column_setKey(column, 0);
            Plinthos::column_setKeyPos(column, 0);
            reduceKeyPos(position, 1);
        }
        grdColumnDefinition_->setTextMatrix(currentRow_, gcKey, QString());
        grdColumnDefinition_->setTextMatrix(currentRow_, gcUnique, QString());
        Plinthos::column_setUnique(column, 0);
        return;
    }
    grdColumnDefinition_->setTextMatrix(currentRow_, gcCodeType, QString());
    Plinthos::column_setCodeType(column, QString());
    locks[gcCodeType] = true;
    // Fixed and Float arrive here as well and keep their Dimension cell open; for both groups the
    // code type is closed.
    locks[gcDimension] = noDimension;
}

// What the key and unique choices locked stays locked, as a rebuild shows it.
void ColumnDefinitionControl::keepKeyLocks()
{
    RowLocks& locks = lockedCells_[size_t(currentRow_)];
    // A key column is not null by definition and cannot be marked unique as well, so both cells
    // stay closed while the key mark stands.
    if (grdColumnDefinition_->TextMatrix(currentRow_, gcKey).startsWith(yes))
        locks[gcNotNull] = locks[gcUnique] = true;
    if (grdColumnDefinition_->TextMatrix(currentRow_, gcUnique) == yes)
        locks[gcKey] = true;
    if (alterMode())
        locks[gcUnique] = true;
}

void ColumnDefinitionControl::selectCodeType(const QString& choice)
{
    grdColumnDefinition_->setTextMatrix(currentRow_, gcCodeType, choice);
    Plinthos::column_setCodeType(Plinthos::table_column(tableDef_, currentRow_ - 1), choice);
    closeChoiceList();
}

// Stores a default picked from the list. The entry for a value of the user's own stores nothing
// and opens the input line over the same cell instead.
void ColumnDefinitionControl::selectDefaultProperty(const QString& choice)
{
    if (choice == QLatin1String(ColumnChoices::userValueText)) {
        fraInputBox_->hide();
        showInputLine();
        return;
    }
    const std::int32_t column = Plinthos::table_column(tableDef_, currentRow_ - 1);
    grdColumnDefinition_->setTextMatrix(currentRow_, gcDefault, choice);
    // The null text is only what the grid shows; the generator holds an empty default for it.
    Plinthos::column_setDefaultValue(column, choice == nullText_ ? QString() : choice);
    fraInputBox_->hide();
    // In a key row the Not NULL cell stays locked, because makeKey has set it.
    if (!grdColumnDefinition_->TextMatrix(currentRow_, gcKey).startsWith(yes))
        lockedCells_[size_t(currentRow_)][gcNotNull] = false;
    grdColumnDefinition_->setFocus();
}

// Serves both the Key and the Unique cell, told apart by currentCol_. The two exclude each other:
// a mark in one locks the other. A choice other than yes counts as no.
void ColumnDefinitionControl::selectYesNoProperty(const QString& choice)
{
    const std::int32_t column = Plinthos::table_column(tableDef_, currentRow_ - 1);
    RowLocks& locks = lockedCells_[size_t(currentRow_)];
    const bool keyCell = currentCol_ == gcKey;
    if (choice != QLatin1String(ColumnChoices::yesText)) {
        grdColumnDefinition_->setTextMatrix(currentRow_, currentCol_, QString());
        if (!keyCell) {
            // Without the unique mark the column may become a key again, except in alter mode,
            // where the cell stays locked.
            locks[gcKey] = alterMode();
            Plinthos::column_setUnique(column, 0);
        } else if (Plinthos::column_key(column) == 1) {
            dropKey(column);
        }
    } else if (!keyCell) {
        grdColumnDefinition_->setTextMatrix(currentRow_, gcUnique, yes);
        locks[gcKey] = true;
        // The key flag is checked below so that choosing yes again on a key column neither gives
        // it a new position nor adds its size twice.
        Plinthos::column_setUnique(column, 1);
    } else if (Plinthos::column_key(column) == 0) {
        makeKey(column);
    }
    closeChoiceList();
}

// Makes the current column the last key column. A refusal empties the Key cell and leaves locks,
// length and generator as they were.
void ColumnDefinitionControl::makeKey(std::int32_t column)
{
    const QString title = QStringLiteral("Too Many Keys");
    QString refusal;
    if (Plinthos::table_keyCount(tableDef_) >= keyColumnLimit)
        refusal = QStringLiteral("Maximum number of key columns (512) was reached.");
    else if (keyLength_ > 1024)
        refusal = QStringLiteral("Maximum length of key definition (1024) was reached.");
    if (!refusal.isEmpty()) {
        warn(refusal, title);
        grdColumnDefinition_->setTextMatrix(currentRow_, gcKey, QString());
        return;
    }
    RowLocks& locks = lockedCells_[size_t(currentRow_)];
    locks[gcUnique] = locks[gcNotNull] = true;
    keyLength_ += rowSize(currentRow_);
    // The flag is set before the keys are counted, so the count includes this column and is its
    // position: with two keys present it becomes 3 and the cell shows X(3).
    Plinthos::column_setKey(column, 1);
    const std::int32_t position = Plinthos::table_keyCount(tableDef_);
    Plinthos::column_setKeyPos(column, position);
    grdColumnDefinition_->setTextMatrix(currentRow_, gcKey, keyText(position));
    Plinthos::column_setNotNull(column, 1);
    grdColumnDefinition_->setTextMatrix(currentRow_, gcNotNull, yes);
}

// The Not NULL cell keeps its "X" and the column its not-null flag.
void ColumnDefinitionControl::dropKey(std::int32_t column)
{
    RowLocks& locks = lockedCells_[size_t(currentRow_)];
    locks[gcUnique] = alterMode();
    locks[gcNotNull] = false;
    keyLength_ -= rowSize(currentRow_);
    Plinthos::column_setKey(column, 0);
    // The position is needed after it has been cleared in the column, to close the gap it leaves
    // among the later keys.
    const std::int32_t position = Plinthos::column_keyPos(column);
    Plinthos::column_setKeyPos(column, 0);
    reduceKeyPos(position, 1);
}

// Writes the flag to grid and generator for the yes and no entries; another text changes nothing
// and just closes the list.
void ColumnDefinitionControl::selectNotNullProperty(const QString& choice)
{
    const bool on = choice == QLatin1String(ColumnChoices::yesText);
    if (on || choice == QLatin1String(ColumnChoices::noText)) {
        grdColumnDefinition_->setTextMatrix(currentRow_, gcNotNull, on ? yes : QString());
        Plinthos::column_setNotNull(Plinthos::table_column(tableDef_, currentRow_ - 1), on ? 1 : 0);
        // Long is left out so that its Default cell keeps the lock state it has.
        if (grdColumnDefinition_->TextMatrix(currentRow_, gcDataType) != QLatin1String("Long"))
            lockedCells_[size_t(currentRow_)][gcDefault] = false;
    }
    closeChoiceList();
}

// --- the comment box ---

void ColumnDefinitionControl::showInputText()
{
    guarded(source, "showInputText", [&] {
        tabDirection_ = None;
        const int gridLeft = TessaryUtil::Twips::leftOf(grdColumnDefinition_);
        const int gridTop = TessaryUtil::Twips::topOf(grdColumnDefinition_);
        const int gridWidth = grdColumnDefinition_->Width();
        const int gridHeight = grdColumnDefinition_->Height();
        const int cellTop = grdColumnDefinition_->CellTop();
        const int cellBottom = cellTop + grdColumnDefinition_->CellHeight();
        const int frameWidth = commentBoxWidth + 2 * frameMargin;
        const int frameHeight = commentBoxHeight + 2 * frameMargin;
        int top = gridTop + cellTop;
        // The frame is 2200 high. In a grid at 300 and 3000 high, a cell from 2600 to 2850 gives
        // 300 + 2850 - 2200 = 950, ending at the cell's edge. A cell from 2000 to 2250 gives 50,
        // which is not below the grid's top, so the frame is centred at 300 + 1500 - 1100 = 700.
        if (gridHeight <= frameHeight + cellTop) {
            // Ends at the cell's lower edge, or is centred on the grid.
            top = gridTop < cellBottom - frameHeight ? gridTop + cellBottom - frameHeight
                                                     : gridTop + gridHeight / 2 - frameHeight / 2;
        }
        TessaryUtil::Twips::place(fraInputLong_, gridLeft + gridWidth - frameWidth, top, frameWidth, frameHeight);
        txtInputLong_->setPlainText(grdColumnDefinition_->Text());
        txtInputLong_->selectAll();
        fraInputLong_->show();
        fraInputLong_->raise();
        txtInputLong_->setFocus();
    });
}

// Enter and Tab store the comment, Escape drops the edit. False leaves a key to the text box.
// Enter ends the input and does not add a line.
bool ColumnDefinitionControl::commentBoxKey(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        commitComment();
        fraInputLong_->hide();
        grdColumnDefinition_->setFocus();
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        commitComment();
        moveFocus(Common::isBackwardTab(*key));
        return true;
    case Qt::Key_Escape:
        fraInputLong_->hide();
        grdColumnDefinition_->setFocus();
        return true;
    default:
        return false;
    }
}

// Writes to currentRow_, so it has to run before moveFocus. Outer blanks are trimmed, and grid and
// generator get the same text.
void ColumnDefinitionControl::commitComment()
{
    const QString comment = txtInputLong_->toPlainText().trimmed();
    grdColumnDefinition_->setTextMatrix(currentRow_, gcComment, comment);
    Plinthos::column_setComment(Plinthos::table_column(tableDef_, currentRow_ - 1), comment);
}

}  // namespace TessaryCDCon
