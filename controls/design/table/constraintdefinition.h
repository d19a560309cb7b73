#pragma once

#include "controls/design/table/constraintexpressionbox.h"
#include "controls/design/table/constraintrows.h"
#include "controls/design/table/roweditor.h"
#include "controls/design/table/tableeditors.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QScrollBar;

namespace TessaryCDCon {

// The check-constraint editor: every row in use shows one condition of the
// generator's definition, constraints one after another in its order, and
// every change of a cell is written into the definition at once. Rows are
// made when first needed and never destroyed; rows out of use are hidden
// spares. The row area scrolls in twips.
class ConstraintDefinitionControl : public ConstraintDefinition {
    Q_OBJECT

public:
    using Row = ConstraintRows::Row;
    enum Button { NewConstraint, CopyConstraint, ImportConstraint, RemoveConstraint };
    // The row of the current widget while a button holds it.
    static constexpr int buttonBarRow = RowEditor::buttonBarRow;

    explicit ConstraintDefinitionControl(QWidget* parent = nullptr);
    ~ConstraintDefinitionControl() override;

    // --- what the table editor sets and calls ---
    std::int32_t tableDef() const { return tableDef_; }
    // The fresh definition of the table editor: gets one empty constraint
    // with one empty condition, which row 0 shows.
    void setTableDef(std::int32_t tableDef) override;
    // Kept only.
    std::int32_t oldTableDef() const { return oldTableDef_; }
    void setOldTableDef(std::int32_t oldTableDef) override { oldTableDef_ = oldTableDef; }
    // Every row's cells and the buttons, spares included; marks stay usable.
    void setReadOnly(bool readOnly) override;
    // Name, column and expression of row 0, and so of the rows made later.
    bool setFont(const TessaryUtil::StdFontPtr& newFont) override;
    // Focus into the first mark box; every row's column list is refilled
    // from the columns as they are now.
    void enterFocusForward() override;
    void enterFocusBackward() override;
    // After the host's warning of an incomplete line: code 1 focuses the
    // row's column, 2 its predicate, 3 its expression; others nothing.
    void enterFocusAfterWarning(int row, int code) override;
    // Row `index` lists the columns anew and chooses `column`.
    void columnNameChanged(int index, const QString& column) override;
    // Names and column lists shown in upper case; the definition keeps its
    // names.
    void makeConstraintNamesUpperCase() override;
    // All rows from the definition; an empty definition gets one empty
    // constraint back.
    void updateConstraintDefinition() override;
    // Marks constraint 0 as added when it is the one empty constraint a
    // table without check constraints is shown with.
    void initializeAlterTable() override;

    // --- the expression box ---
    // Opens the box beside the row's expression cell, laid out for its
    // predicate and filled from the cell; never while read-only.
    void showInputBox(int index);
    // The box's expression into the current row's cell and condition.
    void evaluateInputBox();
    // Hides the box and gives the current row's expression cell the focus
    // back without opening the box again.
    void closeInputBox();
    ConstraintExpressionBox* expressionBox() const { return fraExpression_; }

    // --- the row operations ---
    // With newConstraint, appends a constraint at `row` (rowCount); else
    // inserts a condition of the constraint above at `row`, rows below
    // moving down.
    void newRow(int row, bool newConstraint);
    // Removes the condition at `row` and the later ones of its constraint,
    // or with wholeConstraint the whole constraint, `row` then moved to its
    // first row. The only row left is reset to an empty constraint.
    void removeRow(int& row, bool wholeConstraint);
    // Gives the row address "c,k", fills its lists and empties the row and
    // that condition.
    void initializeConstraint(int row, std::int32_t constraint, std::int32_t condition);
    // The row's column list from the definition's complete columns.
    void updateColumnNames(int row);
    // Copies every marked constraint to the end, names left empty.
    void copyMarkedConstraints();
    // Removes the marked constraints after asking.
    void removeMarkedConstraints();
    // True when a visible mark is checked; otherwise says so.
    bool rowsMarked();
    void clearMarkedRows();
    void setCurrentWidget(int row, int col);

    // --- state ---
    int rowCount() const { return rowCount_; }
    int createdRows() const { return int(rows_.size()); }
    const Row& row(int index) const { return rows_.at(size_t(index)); }
    int currentRow() const { return rowEditor_.currentRow(); }
    int currentColumn() const { return rowEditor_.currentColumn(); }
    int lastRow() const { return rowEditor_.lastRow(); }
    std::int32_t contentHeight() const { return rowEditor_.contentHeight(); }
    // Twips of the picture box that clips the rows.
    std::int32_t pictureHeight() const { return rowEditor_.pictureHeight(); }
    const std::vector<QString>& functionColumns() const { return functionColumns_; }
    QScrollBar* scrollBar() const { return rowEditor_.scrollBar(); }
    QWidget* pictureBox() const { return rowEditor_.picture(); }
    QWidget* rowArea() const { return rowEditor_.rowFrame(); }
    QPushButton* button(Button which) const { return rowEditor_.button(which); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The places of the cells along a row, twips.
    struct CellPlace {
        std::int32_t left;
        std::int32_t width;
        std::int32_t height;
    };

    void buildForm();
    void buildButtons();
    // Makes the row's widgets, hidden, like those of row 0.
    void createRow(int index);
    void connectRow(int index);
    Row& rowAt(int index) { return rows_.at(size_t(index)); }
    void placeRow(int index, std::int32_t top);
    void layoutRow(int index);
    std::int32_t nextRowTop(int index) const;
    void setRowVisible(int index, bool firstOfConstraint);
    void hideRow(int index);
    // Shifts what rows show, handlers held off, then sets the enabled
    // states by each row's predicate.
    void shiftRow(int from, int to);
    void enableByPredicate(int index);
    void resizeControls(std::int32_t width, std::int32_t height);
    // Twips the AND/OR list needs for its widest entry.
    std::int32_t logOpListWidth() const;
    void scrolled();
    // The picture box and the captions: clicks there close the box.
    bool isSurface(const QObject* watched) const;
    void cellFocused(int index, int code);
    bool alterMode() const;
    std::int32_t conditionOf(int index) const;
    std::int32_t constraintOf(int index) const;

    // The cells' handling.
    void columnChosen(int index);
    void notToggled(int index, bool on);
    void predicateChosen(int index);
    void logOperatorChosen(int index);
    // Tab on a row's cells, in the editor's own order.
    bool cellTabKey(int index, int code, bool backward);
    bool buttonTabKey(int which, bool backward);
    bool shortcutKey(const QKeyEvent* key);
    // The copy of the constraint of lastRow, appended.
    void copyConstraint();
    void nameEdited(int index);
    // Writes the row's name and warns of a name another constraint has.
    void checkConstraintName(int index);
    bool expressionCellKey(int index, const QKeyEvent* key);
    void placeInputBox(int index);
    void boxStored(ConstraintExpressionBox::Exit exit);
    void focusCell(int index, int code);

    std::int32_t tableDef_ = 0;
    std::int32_t oldTableDef_ = 0;
    int rowCount_ = 1;
    std::int32_t lastScaleWidth_ = 0;
    std::int32_t lastScaleHeight_ = 0;
    std::int32_t pictureWidth_ = 0;
    bool initialized_ = false;
    bool isReadOnly_ = false;
    QString logOpBefore_;
    bool openBoxOnFocus_ = true;
    QString expressionBefore_;
    // The arrow key last pressed on a predicate list; a mouse press clears
    // it. A dash line reached with it is passed over in its direction.
    int predicateArrow_ = 0;
    std::vector<QString> functionColumns_;
    std::array<CellPlace, ConstraintRows::cellCount> cellPlaces_{};
    std::vector<Row> rows_;

    RowEditor rowEditor_;
    std::vector<QLabel*> labels_;
    ConstraintExpressionBox* fraExpression_ = nullptr;
};

}  // namespace TessaryCDCon
