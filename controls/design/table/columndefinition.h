#pragma once

#include "controls/design/table/tableeditors.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QFrame;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace PlatformFlexGrid {
class FlexGrid;
}

namespace TessaryCDCon {

// The column editor: every data row of its grid is one column of the
// generator's table definition, in the same order, and every row operation
// changes grid and generator together. From the moment the session object is
// set the grid holds at least one data row.
class ColumnDefinitionControl : public ColumnDefinition {
    Q_OBJECT

public:
    // The grid's columns.
    enum GridColumn {
        gcRowNumber = 0,
        gcName,
        gcDataType,
        gcDimension,
        gcCodeType,
        gcKey,
        gcNotNull,
        gcDefault,
        gcUnique,
        gcComment,
        gridColumnCount
    };
    enum Button { NewColumn, CloneColumn, ImportColumn, RemoveColumn, MoveUp, MoveDown };
    // The way the last Tab move went; None once an input widget opened or a
    // row was appended, which a locked cell then skips backward.
    enum TabDirection { Forward, Backward, None };

    static inline const QColor newColumnColor{0, 128, 255};
    static constexpr int columnLimit = 1024;
    static constexpr int keyColumnLimit = 512;

    explicit ColumnDefinitionControl(QWidget* parent = nullptr);
    ~ColumnDefinitionControl() override;

    // --- what the table editor sets and calls ---
    std::int32_t tableDef() const { return tableDef_; }
    void setTableDef(std::int32_t tableDef) override { tableDef_ = tableDef; }
    std::int32_t oldTableDef() const { return oldTableDef_; }
    void setOldTableDef(std::int32_t oldTableDef) override { oldTableDef_ = oldTableDef; }
    void setReadOnly(bool readOnly) override;
    bool setFont(const TessaryUtil::StdFontPtr& newFont) override;
    void enterFocusForward() override;
    void enterFocusBackward() override;
    // Opens the cell of table column `row` and grid data column `col` (both
    // from 0, 0 = Name), skipping on past a locked cell while a Tab move is
    // still pending.
    void enterFocusAfterWarning(int row, int col) override;
    // Reads the null text; the first session object also appends the first,
    // empty row and leaves the definition unchanged.
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    void setUnicodeDatabase(bool unicode) override { unicodeDatabase_ = unicode; }
    void setDisablePopup(bool disable) override { disablePopup_ = disable; }
    void closeInputWidgets() override;
    void makeColumnNamesUpperCase() override;
    // Rebuilds every row, its locks and the key length from the definition.
    void updateColumnDefinition() override;
    // When alter mode begins, after the grid was filled: rows stay where
    // they are.
    void initializeAlterTable() override;

    // --- the row operations of the buttons ---
    void appendNewColumn();
    // Appends a copy of each selected row, names left empty.
    void copyColumns();
    // Removes the selected rows after asking; never leaves the grid empty.
    void removeColumns();
    void moveSelectionDown();
    void moveSelectionUp();
    // What a click on the row numbers does: selects the rows first to last
    // as a block, which from then on counts even when it is one row.
    void selectRows(int first, int last);
    // Carries a rename into the constraints and foreign keys that name the
    // column (in alter mode those of the unchanged copy too).
    void columnChanged(const QString& oldName, const QString& newName);
    // Paints the cells of a row but its number; the current row stays.
    void setNewColorForRow(int row, const QColor& color);

    // --- state ---
    PlatformFlexGrid::FlexGrid* grid() const { return grdColumnDefinition_; }
    // The input line of the Name and Dim cells, open over the current cell.
    QLineEdit* inputLine() const { return txtInputLine_; }
    // The comment box of the Comment cells; open while its frame is shown.
    QPlainTextEdit* commentBox() const { return txtInputLong_; }
    QFrame* commentFrame() const { return fraInputLong_; }
    // The choice list of the Datatype, Code, Key, Not NULL, Default and
    // Unique cells; open while its frame is shown.
    QListWidget* choiceList() const { return lstInputBox_; }
    QFrame* choiceFrame() const { return fraInputBox_; }
    QPushButton* button(Button which) const { return buttons_[which]; }
    bool isLocked(int row, int col) const;
    int keyLength() const { return keyLength_; }
    int currentRow() const { return currentRow_; }
    int currentCol() const { return currentCol_; }
    TabDirection tabDirection() const { return tabDirection_; }
    const QString& nullText() const { return nullText_; }
    // The grid row whose Name cell the next rebuild opens; 0 for none.
    void setPendingEditRow(int row) { pendingEditRow_ = row; }
    int selectionCount() const { return selectionCount_; }
    int selectionTop() const { return selectionTop_; }
    int selectionBottom() const { return selectionBottom_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using RowLocks = std::array<bool, gridColumnCount>;

    void buildGrid();
    void buildButtons();
    void buildCommentBox();
    void buildChoiceList();
    void internalAppendNewColumn(bool openEditor);
    void cloneRow(int source, int target);
    void removeRow(int first);
    void moveRow(int carried, int insertAt, int newNumber);
    void writeRowNumber(int row);
    void fillRow(int row, std::int32_t column);
    void lockByType(int row, std::int32_t column, std::int32_t mode);
    void enableButtons();
    bool hasKeyColumn() const;
    int selectedFirst() const;
    int selectedLast() const;
    bool refuseWithoutSelection(int first, int last) const;
    void clearSelection();
    int rowSize(int row) const;
    void reduceKeyPos(int position, int by);
    void renameIn(std::int32_t table, const QString& oldName, const QString& newName, bool raise);
    bool alterMode() const;
    void setCurrent(int row, int col);
    // Makes the cell current and opens its editor; a locked cell is skipped
    // while a Tab move is under way and otherwise opens nothing.
    void enterCell(int row, int col);
    void jumpDisabledCell();
    // The Tab walk over the grid, row by row; past the last cell it goes on
    // to the buttons, before the first cell it leaves the editor.
    void moveFocusRight();
    void moveFocusLeft();
    void moveFocus(bool backward);
    bool gridKey(const QKeyEvent* key);
    // Tab on the four row buttons: false for any other key or widget.
    bool buttonTabKey(QObject* watched, const QKeyEvent* key);
    void enterLastCell();
    // Where the focus goes past the last cell and before the first when the
    // button it would reach is disabled: on as Tab on Remove Column would go,
    // back to the last cell.
    void leaveForward();
    void leaveBackward();
    bool inputWidgetOpen() const;
    void showInputLine();
    void showInputText();
    void showInputBox();
    // The list's frame height: every entry, as high as the font draws it, at
    // most the control's height, twips.
    int choiceFrameHeight() const;
    // The list's width, twips: its design width, or what its widest entry
    // needs beside a scroll bar.
    int choiceListWidth(const QStringList& entries, int designWidth) const;
    bool choiceListKey(const QKeyEvent* key);
    // A character typed on the Default list that no value entry begins
    // with starts a user-defined value: true when it opened the input line.
    bool typeUserDefault(const QKeyEvent* key);
    void closeChoiceList();
    // Takes the list's entry into the current cell and the generator.
    void selectChoice();
    void selectDataType(const QString& choice);
    void resetCellsByType(std::int32_t column, const QString& type);
    void keepKeyLocks();
    void selectCodeType(const QString& choice);
    void selectDefaultProperty(const QString& choice);
    void selectYesNoProperty(const QString& choice);
    void makeKey(std::int32_t column);
    void dropKey(std::int32_t column);
    void selectNotNullProperty(const QString& choice);
    bool commentBoxKey(const QKeyEvent* key);
    void commitComment();
    bool inputLineKey(QKeyEvent* key);
    // The shortcuts seen ahead of every child: true when one ran.
    bool shortcutKey(const QKeyEvent* key);
    // Checks the input line's text for the current cell: false when a
    // message refused it.
    bool checkRules();
    void commitInputLine();
    void commitDimension(std::int32_t column, const QString& text);

    std::int32_t tableDef_ = 0;
    std::int32_t oldTableDef_ = 0;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo_;
    std::shared_ptr<TessaryDBL::Connection> connection_;
    bool unicodeDatabase_ = false;
    bool disablePopup_ = false;
    bool readOnly_ = false;
    bool bulkAppend_ = false;
    bool headerRowSelect_ = false;
    TabDirection tabDirection_ = Forward;
    bool tabMoving_ = false;
    QString nullText_;
    int currentRow_ = 1;
    int currentCol_ = 1;
    int keyLength_ = 0;
    int pendingEditRow_ = 0;
    int selectionTop_ = 0;
    int selectionBottom_ = 0;
    int selectionCount_ = 0;
    // Indexed by grid row; row 0 stands for the header and is never read.
    std::vector<RowLocks> lockedCells_;
    // What the input line takes at its first editing key.
    QString inputMask_;
    int inputMaxLength_ = 64;
    // The entry the choice list selected when it opened.
    int openedChoice_ = -1;

    PlatformFlexGrid::FlexGrid* grdColumnDefinition_ = nullptr;
    QLineEdit* txtInputLine_ = nullptr;
    QFrame* fraInputBox_ = nullptr;
    QListWidget* lstInputBox_ = nullptr;
    QFrame* fraInputLong_ = nullptr;
    QPlainTextEdit* txtInputLong_ = nullptr;
    std::array<QPushButton*, 6> buttons_{};
};

}  // namespace TessaryCDCon
