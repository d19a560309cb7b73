/*
 * Shows a table's constraints as a grid in which a row stands for one condition and a constraint
 * takes one or more consecutive rows, the first of them carrying the mark and the name. A row's
 * address, a constraint index and a condition index, links its cells to the Plinthos definition;
 * cell signals run handlers that look the condition up by that address and write the new value.
 * Adding and removing rows has to change cells, addresses, function columns and definition
 * together. The constructor makes row 0 without a table, so setTableDef has to come before
 * commands or edits that reach the definition.
 */
#include "controls/design/table/constraintdefinition.h"

#include "controls/design/common.h"
#include "controls/design/reporter.h"
#include "platform/plinthos/plinthos.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace TessaryCDCon {

using namespace ConstraintRows;

namespace {

constexpr char source[] = "Tessary.ConstraintDefinitionControl";

// Design places, twips.
constexpr std::int32_t rowGap = 150;
constexpr std::int32_t firstRowTop = 150;
constexpr std::int32_t labelTop = 120;
constexpr std::int32_t labelHeight = 255;
constexpr std::int32_t pictureTop = 400;
constexpr std::int32_t pictureGap = 500;
constexpr std::int32_t lowestPicture = 100;
constexpr std::int32_t buttonBarHeight = 495;
constexpr RowEditor::Geometry rowEditorGeometry{pictureTop, pictureTop, buttonBarHeight, 60, 375};

// The NOT toggle's picture: a negation sign.
QIcon notPicture()
{
    QPixmap picture(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before the strokes are drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(2, 6, 13, 6);
    painter.drawLine(13, 6, 13, 11);
    return QIcon(picture);
}

// Rounds to the nearest twip, halves away from zero: 1.5 times a margin of 45 is 67.5 and gives
// 68.
int roundedTwips(double twips)
{
    return int(std::lround(twips));
}

}  // namespace

// buildForm has to run before createRow, which needs the row area as parent and the cell places
// for its layout. Row 0 made here stays for the control's life as the pattern for fonts and for
// the width of the AND/OR list. initialized_ is set last, so logOperatorChosen ignores signals
// that arrive during construction.
ConstraintDefinitionControl::ConstraintDefinitionControl(QWidget* parent)
    : ConstraintDefinition(parent), rowEditor_(*this, source, rowEditorGeometry, [this] { return rowCount_; })
{
    guarded(source, "UserControl_Initialize", [&] {
        buildForm();
        buildButtons();
        rows_.reserve(16);
        createRow(0);
        placeRow(0, firstRowTop);
        setRowVisible(0, true);
        // A row's NOT toggle waits for the row's first initialisation.
        rows_[0].tbToggleNot->setEnabled(false);
        rowEditor_.scrollBar()->setSingleStep(cellPlaces_[ccName].height + rowGap);
        // With the design heights this is 150 + 330 + 150 = 630 twips for the single row.
        rowEditor_.setContentHeight(firstRowTop + cellPlaces_[ccName].height + rowGap);
        initialized_ = true;
    });
}

ConstraintDefinitionControl::~ConstraintDefinitionControl() = default;

void ConstraintDefinitionControl::buildForm()
{
    rowEditor_.watchDrops(this);
    connect(&rowEditor_, &RowEditor::dropped, this, &ConstraintDefinitionControl::Dropped);
    labels_ = rowEditor_.buildCaptions({QStringLiteral("Name"), QStringLiteral("Column"), QStringLiteral("Predicate"),
                                        QStringLiteral("Expression")},
                                       {"lblName", "lblColumn", "lblPredicate", "lblExpression"});
    for (QLabel* label : labels_)
        label->installEventFilter(this);
    rowEditor_.buildRowArea("picConstraintDefinition");
    for (QWidget* box : {rowEditor_.picture(), rowEditor_.rowFrame()})
        box->installEventFilter(this);
    connect(&rowEditor_, &RowEditor::scrolled, this, &ConstraintDefinitionControl::scrolled);
    rowEditor_.setButtonBar(new QFrame(this));
    fraExpression_ = new ConstraintExpressionBox(this);
    // Cancelling puts the text kept in expressionBefore_ back into the row's expression cell
    // before the box closes.
    connect(fraExpression_, &ConstraintExpressionBox::cancelled, this, [this] {
        guarded(source, "fraExpression_Cancel", [&] {
            rows_.at(size_t(lastRow())).txtExpression->setText(expressionBefore_);
            closeInputBox();
        });
    });
    connect(fraExpression_, &ConstraintExpressionBox::stored, this,
            [this](ConstraintExpressionBox::Exit exit) { guarded(source, "fraExpression_Store", [&] { boxStored(exit); }); });

    // Design widths until the first layout; heights stay.
    cellPlaces_[ccMark] = {60, 255, 315};
    // A cell starts one gap of 60 after the end of the one before it: 375 + 2000 + 60 = 2435 for
    // the column. The NOT toggle and the predicate touch without a gap: 4495 + 315 = 4810.
    // resizeControls keeps this pattern with a gap that depends on the width.
    cellPlaces_[ccName] = {375, 2000, 330};
    cellPlaces_[ccColumn] = {2435, 2000, 315};
    cellPlaces_[ccNot] = {4495, 315, 315};
    cellPlaces_[ccPredicate] = {4810, 1800, 315};
    cellPlaces_[ccExpression] = {6670, 2000, 330};
    cellPlaces_[ccLogOp] = {8730, 1000, 315};
}

void ConstraintDefinitionControl::buildButtons()
{
    rowEditor_.buildButtons({QStringLiteral("&New Constraint"), QStringLiteral("&Copy Constraint"),
                             QStringLiteral("&Import Constraint"), QStringLiteral("&Remove Constraint")},
                            {"cmdNewConstraint", "cmdCopyConstraint", "cmdImportConstraint", "cmdRemoveConstraint"});
    connect(button(NewConstraint), &QPushButton::clicked, this,
            [this] { guarded(source, "cmdNewConstraint_Click", [&] { newRow(rowCount_, true); }); });
    // Importing only emits a signal here; whoever is connected to it has to do the work.
    connect(button(ImportConstraint), &QPushButton::clicked, this, [this] {
        guarded(source, "cmdImportConstraint_Click", [&] { emit ImportDefinition(QStringLiteral("Constraints")); });
    });
    connect(button(CopyConstraint), &QPushButton::clicked, this,
            [this] { guarded(source, "cmdCopyConstraint_Click", [&] { copyMarkedConstraints(); }); });
    connect(button(RemoveConstraint), &QPushButton::clicked, this,
            [this] { guarded(source, "cmdRemoveConstraint_Click", [&] { removeMarkedConstraints(); }); });
}

// --- the commands ---

void ConstraintDefinitionControl::copyMarkedConstraints()
{
    // The callback gets no row number, so copyConstraint finds the constraint to copy through
    // lastRow().
    if (rowsMarked())
        rowEditor_.copyMarkedRows([this] { copyConstraint(); });
}

// Appends a new constraint below the last row and fills it condition by condition. The first
// newRow brings condition 0 with it and each later condition needs another one, so a constraint of
// three conditions takes one call with true and two with false. The name is not copied: the box is
// left empty and gets the focus. The original is looked up first because newRow changes the
// current widget.
void ConstraintDefinitionControl::copyConstraint()
{
    guarded(source, "copyConstraint", [&] {
        const std::int32_t original = constraintOf(lastRow());
        newRow(rowCount_, true);
        const int first = rowCount_ - 1;
        const std::int32_t copy = constraintOf(first);
        for (std::int32_t k = 0; k < Plinthos::constraint_conditionCount(original); ++k) {
            if (k > 0)
                newRow(rowCount_, false);
            const int r = rowCount_ - 1;
            const std::int32_t from = Plinthos::constraint_condition(original, k);
            const std::int32_t to = Plinthos::constraint_condition(copy, k);
            // Taken only after newRow, since creating a row can make rows_ reallocate and would
            // leave an earlier reference dangling.
            Row& row = rowAt(r);
            {
                // Without the blockers the handlers would run on half-copied cells:
                // logOperatorChosen could insert a further row and predicateChosen could clear the
                // expression. The definition is therefore written directly below.
                const QSignalBlocker columnBlocker(row.cbColumn);
                const QSignalBlocker notBlocker(row.tbToggleNot);
                const QSignalBlocker predicateBlocker(row.cbPredicate);
                const QSignalBlocker logOpBlocker(row.cbLogOp);
                row.txtName->clear();
                setComboboxEntry(*row.cbColumn, Plinthos::condition_column(from));
                row.tbToggleNot->setChecked(Plinthos::condition_notOperator(from) == 1);
                setComboboxEntry(*row.cbPredicate, Plinthos::condition_predicate(from));
                row.txtExpression->setText(Plinthos::condition_expression(from));
                setComboboxEntry(*row.cbLogOp, Plinthos::condition_logOperator(from));
            }
            const PredicateGroup group = predicateGroup(row.cbPredicate->currentIndex());
            Plinthos::condition_setColumn(to, Plinthos::condition_column(from));
            Plinthos::condition_setNotOperator(to, Plinthos::condition_notOperator(from));
            Plinthos::condition_setPredicate(to, Plinthos::condition_predicate(from));
            Plinthos::condition_setExpression(to, Plinthos::condition_expression(from));
            // The flag is 0 for predicates that take an expression, comparisons and value forms,
            // and 1 for the rest.
            Plinthos::condition_setNoExpression(
                to, group == PredicateGroup::Comparison || group == PredicateGroup::ValueForm ? 0 : 1);
            Plinthos::condition_setLogOperator(to, Plinthos::condition_logOperator(from));
            // With the predicate's signal blocked, predicateChosen did not set which cells are
            // enabled, so it is done here.
            enableByPredicate(r);
        }
        rowAt(first).txtName->setFocus();
        rowAt(first).txtName->selectAll();
    });
}

void ConstraintDefinitionControl::removeMarkedConstraints()
{
    if (!rowsMarked())
        return;
    const auto answer = TessaryUtil::messageBox(
        QStringLiteral("Do you really want to delete the current constraint definition?"),
        TessaryUtil::PromptButtons::YesNo, TessaryUtil::PromptIcon::NoIcon, QStringLiteral("Confirmation"));
    if (answer != TessaryUtil::PromptAnswer::Yes) {
        const Row& last = rows_.at(size_t(lastRow()));
        // A continuing row has its name box hidden, so the focus goes to its column list instead.
        focusCell(lastRow(), last.isFirstOfConstraint() ? ccName : ccColumn);
        return;
    }
    // removeRow takes the row by reference and moves it up to the constraint's first row, so the
    // loop in the row editor sees where the removal really began.
    rowEditor_.removeMarkedRows([this](int& row) { removeRow(row, true); });
    setCurrentWidget(buttonBarRow, RemoveConstraint);
    clearMarkedRows();
}

// --- names ---

void ConstraintDefinitionControl::nameEdited(int index)
{
    const Row& row = rows_[size_t(index)];
    // The box shows the name in upper case while the table is not case
    // sensitive; the definition gets what it shows.
    const bool caseSensitive = Plinthos::table_caseSensitive(tableDef_) == 1;
    Plinthos::constraint_setName(constraintOf(index), caseSensitive ? row.txtName->text() : row.txtName->text().toUpper());
}

// Stores the name first and compares afterwards, so a duplicate is reported but is already in the
// definition. The comparison is exact, and the first equal name ends the search with one message
// and the focus back in the box.
void ConstraintDefinitionControl::checkConstraintName(int index)
{
    guarded(source, "checkConstraintName", [&] {
        QLineEdit* name = rows_[size_t(index)].txtName;
        Plinthos::constraint_setName(constraintOf(index), name->text());
        if (rowCount_ == 1 || name->text().isEmpty())
            return;
        for (int i = 0; i < rowCount_; ++i) {
            const QLineEdit* other = rows_[size_t(i)].txtName;
            // Continuing rows have a hidden name box and are skipped. isHidden is asked rather
            // than isVisible because it looks at the box's own state and not at whether its
            // parents are on screen.
            if (i == index || other->isHidden() || other->text().isEmpty() || other->text() != name->text())
                continue;
            TessaryUtil::messageBox(QStringLiteral("The entered constraint name already exists for this table."),
                                    TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation,
                                    QStringLiteral("Duplicate Constraint Name"));
            name->setFocus();
            name->selectAll();
            return;
        }
    });
}

// --- rows ---

void ConstraintDefinitionControl::createRow(int index)
{
    // The index has to equal the present size of rows_, because the row is appended and connectRow
    // then reads it back by that index. Cells start hidden and setRowVisible shows them. removeRow
    // only hides rows, so createdRows() can exceed rowCount_ and newRow takes a hidden row again
    // before it creates another.
    Row row;
    row.cbMark = new QCheckBox(rowArea());
    row.txtName = new QLineEdit(rowArea());
    row.txtName->setAlignment(Qt::AlignCenter);
    // The case rule is a function and not a fixed value because row 0 is built before setTableDef
    // supplies the table.
    Common::upperCaseNameBox(
        *row.txtName, [this] { return tableDef_ != 0 && Plinthos::table_caseSensitive(tableDef_) == 0; }, source,
        "txtName_Change");
    row.cbColumn = new QComboBox(rowArea());
    row.tbToggleNot = new QToolButton(rowArea());
    row.tbToggleNot->setCheckable(true);
    row.tbToggleNot->setIcon(notPicture());
    row.tbToggleNot->setToolTip(QStringLiteral("NOT"));
    row.cbPredicate = new QComboBox(rowArea());
    row.txtExpression = new QLineEdit(rowArea());
    row.txtExpression->setAlignment(Qt::AlignCenter);
    // The cell cannot be typed into; its text is set from code.
    row.txtExpression->setReadOnly(true);
    row.cbLogOp = new QComboBox(rowArea());
    const std::array<const char*, cellCount> names = {"cbMark",      "txtName",       "cbColumn", "tbToggleNot",
                                                      "cbPredicate", "txtExpression", "cbLogOp"};
    for (int code = 0; code < cellCount; ++code) {
        QWidget* cell = row.cell(code);
        cell->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(names[size_t(code)])).arg(index));
        cell->hide();
        // The mark box is left out, as it is in setReadOnly, so read-only mode does not disable
        // it.
        if (code != ccMark)
            cell->setEnabled(!isReadOnly_);
    }
    if (!rows_.empty()) {
        for (int code : {ccName, ccColumn, ccExpression})
            row.cell(code)->setFont(rows_[0].cell(code)->font());
    }
    // An item view gets its key events itself but its mouse events through the viewport, so the
    // filter is put on both.
    row.cbPredicate->view()->installEventFilter(this);
    row.cbPredicate->view()->viewport()->installEventFilter(this);
    rows_.push_back(row);
    rowEditor_.addRow(row.cells());
    connectRow(index);
    layoutRow(index);
}

// The handlers capture the row number for good. That holds because shiftRow copies contents from
// row to row while the widgets keep their places; moving widgets within rows_ instead would send
// edits to the wrong condition.
void ConstraintDefinitionControl::connectRow(int index)
{
    const Row& row = rows_[size_t(index)];
    connect(row.cbColumn, &QComboBox::currentIndexChanged, this,
            [this, index] { guarded(source, "cbColumn_Click", [&] { columnChosen(index); }); });
    connect(row.tbToggleNot, &QToolButton::toggled, this,
            [this, index](bool on) { guarded(source, "tbToggleNot_Click", [&] { notToggled(index, on); }); });
    connect(row.cbPredicate, &QComboBox::currentIndexChanged, this,
            [this, index] { guarded(source, "cbPredicate_Click", [&] { predicateChosen(index); }); });
    // textEdited fires for typing only, so a setText from code, as in initializeConstraint, does
    // not reach nameEdited.
    connect(row.txtName, &QLineEdit::textEdited, this,
            [this, index] { guarded(source, "txtName_Change", [&] { nameEdited(index); }); });
    connect(row.cbLogOp, &QComboBox::currentIndexChanged, this,
            [this, index] { guarded(source, "cbLogOp_Click", [&] { logOperatorChosen(index); }); });
}

void ConstraintDefinitionControl::placeRow(int index, std::int32_t top)
{
    rowAt(index).top = top;
    layoutRow(index);
}

void ConstraintDefinitionControl::layoutRow(int index)
{
    const Row& row = rows_[size_t(index)];
    for (int code = 0; code < cellCount; ++code) {
        const CellPlace& place = cellPlaces_[size_t(code)];
        TessaryUtil::Twips::place(row.cell(code), place.left, row.top, place.width, place.height);
    }
}

// Serves both as the top of the row below and as the content height that ends at this row. With a
// column height of 315, a row at 150 gives 150 + 315 + 150 = 615, and the next one 1080.
std::int32_t ConstraintDefinitionControl::nextRowTop(int index) const
{
    return rows_[size_t(index)].top + cellPlaces_[ccColumn].height + rowGap;
}

// All cells are shown first because a reused row was hidden as a whole; then a continuing row
// loses its mark and name again.
void ConstraintDefinitionControl::setRowVisible(int index, bool firstOfConstraint)
{
    const Row& row = rows_[size_t(index)];
    for (QWidget* cell : row.cells())
        cell->show();
    row.cbMark->setHidden(!firstOfConstraint);
    row.txtName->setHidden(!firstOfConstraint);
}

void ConstraintDefinitionControl::hideRow(int index)
{
    for (QWidget* cell : rows_[size_t(index)].cells())
        cell->hide();
}

// The widgets are always added at the bottom, at position n, and contents move down when the new
// row belongs further up. With four rows, newRow(2, false) shows row 4, copies 3 to 4 and 2 to 3,
// and then initialises row 2. A new condition needs a row above it to take its constraint from, so
// row must be at least 1 then.
void ConstraintDefinitionControl::newRow(int row, bool newConstraint)
{
    guarded(source, "newRow", [&] {
        const int n = rowCount_;
        if (createdRows() <= n)
            createRow(n);
        // Needs at least one row in use; removeRow keeps to this by never leaving the grid empty.
        placeRow(n, nextRowTop(n - 1));
        setRowVisible(n, newConstraint);
        // Grown before anything indexes it, and never shrunk, because shiftRow copies an entry
        // only when both rows lie inside the list.
        functionColumns_.resize(std::max(functionColumns_.size(), size_t(n) + 1));
        if (newConstraint) {
            functionColumns_[size_t(row)].clear();
            // The constraint and its first condition have to exist before initializeConstraint,
            // which looks both up by index and writes to them.
            const std::int32_t constraint = Plinthos::table_addConstraint(tableDef_);
            Plinthos::constraint_addCondition(constraint);
            initializeConstraint(row, Plinthos::table_constraintCount(tableDef_) - 1, 0);
            setCurrentWidget(row, ccName);
        } else {
            // The new condition is numbered one above that of the row before it, so that row has
            // to hold the constraint's last condition.
            const auto [c, k] = readAddress(rows_[size_t(row - 1)].address);
            Plinthos::constraint_addCondition(Plinthos::table_constraint(tableDef_, c));
            if (row < n) {
                // Fills the lists of row n, which may just have been created with empty ones,
                // before contents are shifted into it.
                initializeConstraint(n, c, k + 1);
                // Runs from the bottom up so that a row is copied before it is overwritten.
                for (int w = n - 1; w >= row; --w)
                    shiftRow(w, w + 1);
                // The row that stood here may have been the first of the next constraint, with
                // mark and name showing; the new row continues a constraint and must not show
                // them.
                rowAt(row).cbMark->hide();
                rowAt(row).txtName->hide();
            }
            rows_[size_t(row)].cbColumn->setFocus();
            setCurrentWidget(row, ccColumn);
            // Cleared before initializeConstraint, because updateColumnNames would otherwise offer
            // the function column of the row that stood here before.
            functionColumns_[size_t(row)].clear();
            initializeConstraint(row, c, k + 1);
        }
        rowEditor_.setContentHeight(nextRowTop(n));
        rowEditor_.revealAppendedRow(rows_[size_t(n)].top, createdRows() == n + 1);
        rowCount_ = n + 1;
        if (newConstraint) {
            Row& added = rowAt(n);
            added.cbMark->setEnabled(true);
            added.txtName->setEnabled(true);
            added.txtName->setFocus();
            added.txtName->selectAll();
        }
    });
}

// Empties a row and the condition behind it, and binds the two through the address. The signals of
// the column, NOT and operator cells are blocked, so their values are written to the definition
// here; an unblocked change of the operator could even add or remove rows. The constraint and
// condition indexes must already exist in the table.
void ConstraintDefinitionControl::initializeConstraint(int row, std::int32_t constraint, std::int32_t condition)
{
    guarded(source, "initializeConstraint", [&] {
        const std::int32_t c = Plinthos::table_constraint(tableDef_, constraint);
        const std::int32_t k = Plinthos::constraint_condition(c, condition);
        Row& target = rowAt(row);
        target.cbMark->setChecked(false);
        target.txtName->setText(QString());
        target.address = address(constraint, condition);
        // The name belongs to the whole constraint, so only its first condition may clear it.
        if (condition == 0)
            Plinthos::constraint_setName(c, QString());
        updateColumnNames(row);
        {
            const QSignalBlocker blocker(target.cbColumn);
            target.cbColumn->setCurrentIndex(-1);
        }
        Plinthos::condition_setColumn(k, QString());
        {
            const QSignalBlocker blocker(target.tbToggleNot);
            target.tbToggleNot->setChecked(false);
        }
        target.tbToggleNot->setEnabled(!isReadOnly_);
        Plinthos::condition_setNotOperator(k, 0);
        fillList(*target.cbPredicate, predicateEntries());
        Plinthos::condition_setPredicate(k, QString());
        target.txtExpression->setText(QString());
        // Stays disabled until a predicate that takes an expression is chosen.
        target.txtExpression->setEnabled(false);
        Plinthos::condition_setExpression(k, QString());
        Plinthos::condition_setNoExpression(k, 0);
        fillList(*target.cbLogOp, logOperatorEntries());
        {
            const QSignalBlocker blocker(target.cbLogOp);
            target.cbLogOp->setCurrentIndex(0);
        }
        Plinthos::condition_setLogOperator(k, noLogOperator);
    });
}

// Offers the columns that have both a name and a data type, followed by the row's own function
// column if it has one. A column with a name but no type yet is left out. A table without columns
// leaves the list as it was. The selection is not restored here; columnNameChanged and
// enterFocusForward set it again afterwards.
void ConstraintDefinitionControl::updateColumnNames(int row)
{
    guarded(source, "updateColumnNames", [&] {
        const std::int32_t count = Plinthos::table_columnCount(tableDef_);
        if (count == 0)
            return;
        const bool caseSensitive = Plinthos::table_caseSensitive(tableDef_) == 1;
        QStringList names;
        for (std::int32_t j = 0; j < count; ++j) {
            const std::int32_t column = Plinthos::table_column(tableDef_, j);
            const QString name = Plinthos::column_name(column);
            if (!name.isEmpty() && !Plinthos::column_dataType(column).isEmpty())
                names.append(caseSensitive ? name : name.toUpper());
        }
        if (size_t(row) < functionColumns_.size() && !functionColumns_[size_t(row)].isEmpty())
            names.append(functionColumns_[size_t(row)]);
        fillList(*rowAt(row).cbColumn, names);
    });
}

// Copies one row over another and leaves the source as it is, so callers must shift in the order
// that does not overwrite rows still to be copied. The enabled states are then worked out again
// from the predicate now in the target row.
void ConstraintDefinitionControl::shiftRow(int from, int to)
{
    copyRow(rows_[size_t(from)], rowAt(to));
    if (size_t(std::max(from, to)) < functionColumns_.size())
        functionColumns_[size_t(to)] = functionColumns_[size_t(from)];
    enableByPredicate(to);
}

// A comparison takes an expression but no NOT, a value form takes both, and the other groups take
// no expression. In read-only mode nothing is touched, so cells disabled by setReadOnly stay so.
void ConstraintDefinitionControl::enableByPredicate(int index)
{
    if (isReadOnly_)
        return;
    const Row& row = rows_[size_t(index)];
    const PredicateGroup group = predicateGroup(row.cbPredicate->currentIndex());
    row.tbToggleNot->setEnabled(group != PredicateGroup::Comparison);
    row.txtExpression->setEnabled(group == PredicateGroup::Comparison || group == PredicateGroup::ValueForm);
}

// Removes either the whole constraint the row belongs to, or the conditions from that row to the
// constraint's end. Take rows A0, A1, B0 and row 1 with wholeConstraint: row goes back to 0, the
// loop runs twice until B0 stands in row 0, constraint 0 is removed from the table, and B0's
// address changes from (1, 0) to (0, 0).
void ConstraintDefinitionControl::removeRow(int& row, bool wholeConstraint)
{
    guarded(source, "RemoveRow", [&] {
        // The only row is emptied and not removed, so the grid and the table keep one constraint
        // with one condition.
        if (rowCount_ == 1) {
            initializeConstraint(0, 0, 0);
            return;
        }
        // Read before the shifting, which overwrites this row's address with that of the row
        // below.
        const auto [c, k] = readAddress(rows_[size_t(row)].address);
        if (wholeConstraint) {
            while (row > 0 && !rows_[size_t(row)].isFirstOfConstraint())
                --row;
        }
        do {
            // Runs from the top down, the opposite of newRow, because here the contents move up.
            for (int i = row; i <= rowCount_ - 2; ++i)
                shiftRow(i + 1, i);
            // Row 0 is not hidden when it is the last one left, since it is used again at the end
            // of the method.
            if (rowCount_ > 1)
                hideRow(rowCount_ - 1);
            --rowCount_;
        } while (row <= rowCount_ - 1 && !rows_[size_t(row)].isFirstOfConstraint());

        const std::int32_t constraint = Plinthos::table_constraint(tableDef_, c);
        if (!wholeConstraint) {
            // Removes at the same index k each time because later conditions move up. With four
            // conditions and k = 2 it runs for count 4 and 3 and leaves conditions 0 and 1.
            for (std::int32_t count = Plinthos::constraint_conditionCount(constraint); count > k; --count)
                Plinthos::constraint_removeCondition(constraint, k);
        } else {
            // The table's last constraint is kept: its conditions go and one fresh condition takes
            // their place, ready for initializeConstraint below.
            if (Plinthos::table_constraintCount(tableDef_) == 1) {
                while (Plinthos::constraint_conditionCount(constraint) > 0)
                    Plinthos::constraint_removeCondition(constraint, 0);
                Plinthos::constraint_addCondition(constraint);
            } else {
                Plinthos::table_removeConstraint(tableDef_, c);
            }
            for (int i = row; i <= rowCount_ && i < createdRows(); ++i) {
                // Rows below the removed constraint belong to constraints that moved down by one
                // index in the table, so their addresses have to follow or later edits would reach
                // the wrong constraint.
                const auto [rowConstraint, rowCondition] = readAddress(rows_[size_t(i)].address);
                rowAt(i).address = address(rowConstraint - 1, rowCondition);
            }
        }
        if (rowCount_ == 0) {
            setRowVisible(0, true);
            rowCount_ = 1;
            initializeConstraint(0, 0, 0);
        }
        rowEditor_.setContentHeight(nextRowTop(rowCount_ - 1));
    });
}

// --- the cells ---

std::int32_t ConstraintDefinitionControl::constraintOf(int index) const
{
    return Plinthos::table_constraint(tableDef_, readAddress(rows_.at(size_t(index)).address).first);
}

// The handle is looked up afresh from the address on each call, as indexes change when constraints
// are removed. The pair's first part is the constraint's index in the table, the second the
// condition's index in that constraint.
std::int32_t ConstraintDefinitionControl::conditionOf(int index) const
{
    return Plinthos::constraint_condition(constraintOf(index), readAddress(rows_.at(size_t(index)).address).second);
}

// With nothing selected currentText is empty, and that empty text is stored as the column.
void ConstraintDefinitionControl::columnChosen(int index)
{
    Plinthos::condition_setColumn(conditionOf(index), rows_[size_t(index)].cbColumn->currentText());
}

void ConstraintDefinitionControl::notToggled(int index, bool on)
{
    Plinthos::condition_setNotOperator(conditionOf(index), on ? 1 : 0);
}

// Stores the predicate and brings NOT, the expression and the no-expression flag in line with it.
// The old predicate is read before the new one is stored, because the comparison case needs it. A
// signal whose text is already stored ends early and so leaves the expression alone.
void ConstraintDefinitionControl::predicateChosen(int index)
{
    if (isReadOnly_)
        return;
    const Row& row = rows_[size_t(index)];
    const std::int32_t condition = conditionOf(index);
    const QString before = Plinthos::condition_predicate(condition);
    const QString shown = row.cbPredicate->currentText();
    if (before == shown)
        return;
    Plinthos::condition_setPredicate(condition, shown.trimmed());
    const int position = row.cbPredicate->currentIndex();
    switch (predicateGroup(position)) {
    case PredicateGroup::Comparison:
        row.tbToggleNot->setChecked(false);
        row.tbToggleNot->setEnabled(false);
        Plinthos::condition_setNotOperator(condition, 0);
        row.txtExpression->setEnabled(true);
        Plinthos::condition_setNoExpression(condition, 0);
        // Going from one comparison to another keeps the expression; coming from a different kind
        // of predicate clears it, in the cell and in the definition.
        if (!isComparison(before)) {
            row.txtExpression->clear();
            Plinthos::condition_setExpression(condition, QString());
        }
        break;
    case PredicateGroup::NoExpression:
    case PredicateGroup::ValueForm: {
        const bool takesExpression = predicateGroup(position) == PredicateGroup::ValueForm;
        row.tbToggleNot->setEnabled(true);
        row.txtExpression->setEnabled(takesExpression);
        row.txtExpression->clear();
        Plinthos::condition_setExpression(condition, QString());
        Plinthos::condition_setNoExpression(condition, takesExpression ? 0 : 1);
        break;
    }
    case PredicateGroup::Separator:
    case PredicateGroup::None:
        // Leaves when nothing is selected or the position is outside the list, and so also ends
        // the nested call that the reset to -1 below sets off.
        if (position <= 0 || position >= row.cbPredicate->count())
            return;
        // An arrow key that lands on a separator carries on in its direction: from position 7 it
        // goes to 6 with Up and to 8 with Down. The index change calls this method again, and that
        // nested call handles the neighbour, so this one returns.
        if (predicateArrow_ == Qt::Key_Up) {
            row.cbPredicate->setCurrentIndex(position - 1);
            return;
        }
        if (predicateArrow_ == Qt::Key_Down) {
            row.cbPredicate->setCurrentIndex(position + 1);
            return;
        }
        // A separator reached without an arrow key is no valid choice, so the condition goes back
        // to having no predicate.
        row.tbToggleNot->setChecked(false);
        Plinthos::condition_setNotOperator(condition, 0);
        row.cbPredicate->setCurrentIndex(-1);
        Plinthos::condition_setPredicate(condition, QString());
        row.txtExpression->setEnabled(false);
        row.txtExpression->clear();
        Plinthos::condition_setExpression(condition, QString());
        Plinthos::condition_setNoExpression(condition, 1);
        break;
    }
}

// An operator where there was none adds the condition it joins, and going back to none removes the
// conditions after this one. Switching between two operators only stores the text. logOpBefore_ is
// a single field for the whole control, so on entry it must hold the earlier operator of this very
// row.
void ConstraintDefinitionControl::logOperatorChosen(int index)
{
    if (!initialized_)
        return;
    const QString chosen = rows_[size_t(index)].cbLogOp->currentText();
    Plinthos::condition_setLogOperator(conditionOf(index), chosen);
    if (chosen != noLogOperator && logOpBefore_ == noLogOperator) {
        newRow(index + 1, false);
    } else if (chosen == noLogOperator && logOpBefore_ != noLogOperator) {
        // removeRow wants a row it can change, hence the local copy. With conditions 0, 1 and 2,
        // clearing the operator of condition 0 removes both 1 and 2.
        int next = index + 1;
        removeRow(next, false);
    }
    logOpBefore_ = chosen;
}

// The list is rebuilt first so that the new name is in it when it is selected.
void ConstraintDefinitionControl::columnNameChanged(int index, const QString& column)
{
    guarded(source, "columnNameChanged", [&] {
        updateColumnNames(index);
        setComboboxEntry(*rows_.at(size_t(index)).cbColumn, column);
    });
}

// --- what the table editor sets ---

void ConstraintDefinitionControl::setTableDef(std::int32_t tableDef)
{
    guarded(source, "p_Set tableDef", [&] {
        tableDef_ = tableDef;
        // Row 0 is bound to constraint 0, so the constraint added here is the right one only if
        // the table had none before.
        Plinthos::constraint_addCondition(Plinthos::table_addConstraint(tableDef_));
        rows_[0].address = address(0, 0);
        functionColumns_.assign(1, QString());
        initializeConstraint(0, 0, 0);
    });
}

void ConstraintDefinitionControl::setReadOnly(bool readOnly)
{
    guarded(source, "let readOnly", [&] {
        isReadOnly_ = readOnly;
        // The loop over rows_ below includes hidden rows, because newRow may show them again
        // later; rows created afterwards take the state from isReadOnly_ in createRow.
        for (QPushButton* each : rowEditor_.buttons())
            each->setEnabled(!readOnly);
        fraExpression_->setTextsEnabled(!readOnly);
        if (readOnly)
            fraExpression_->hide();
        for (const Row& row : rows_) {
            for (int code : {ccNot, ccName, ccExpression, ccPredicate, ccLogOp, ccColumn})
                row.cell(code)->setEnabled(!readOnly);
        }
    });
}

// Rows created later copy these fonts from row 0. The result is false whether or not a font was
// given.
bool ConstraintDefinitionControl::setFont(const TessaryUtil::StdFontPtr& newFont)
{
    guarded(source, "setFont", [&] {
        if (!newFont)
            return;
        const QFont font = newFont->toQFont();
        fraExpression_->setTextFont(font);
        for (int code : {ccExpression, ccName, ccColumn})
            rows_[0].cell(code)->setFont(font);
    });
    return false;
}

void ConstraintDefinitionControl::enterFocusForward()
{
    guarded(source, "enterFocusForward", [&] {
        if (!rows_[0].cbMark->isHidden())
            rows_[0].cbMark->setFocus();
        rows_[0].txtName->selectAll();
        for (int i = 0; i < rowCount_; ++i) {
            // The table's columns may have changed since the last visit, so the lists are rebuilt.
            // The choice is kept as text and not as a position, since positions can move.
            const QString chosen = rows_[size_t(i)].cbColumn->currentText();
            updateColumnNames(i);
            setComboboxEntry(*rows_[size_t(i)].cbColumn, chosen);
        }
    });
}

void ConstraintDefinitionControl::enterFocusBackward()
{
    guarded(source, "enterFocusBackward", [&] {
        if (!button(RemoveConstraint)->isHidden())
            button(RemoveConstraint)->setFocus();
    });
}

// Codes 1, 2 and 3 stand for the column, predicate and expression cells, so code 2 picks cells[1].
// Other codes are ignored, and a hidden cell does not get the focus.
void ConstraintDefinitionControl::enterFocusAfterWarning(int row, int code)
{
    guarded(source, "enterFocusAfterWarning", [&] {
        static constexpr std::array<int, 3> cells = {ccColumn, ccPredicate, ccExpression};
        if (code < 1 || code > 3)
            return;
        QWidget* cell = rows_.at(size_t(row)).cell(cells[size_t(code) - 1]);
        if (!cell->isHidden())
            cell->setFocus();
    });
}

void ConstraintDefinitionControl::makeConstraintNamesUpperCase()
{
    guarded(source, "makeConstraintNamesUpperCase", [&] {
        for (const Row& row : rows_) {
            row.txtName->setText(row.txtName->text().toUpper());
            // The entries are changed in place, so the list keeps its selected position, which a
            // refill would lose.
            for (int i = 0; i < row.cbColumn->count(); ++i)
                row.cbColumn->setItemText(i, row.cbColumn->itemText(i).toUpper());
        }
    });
}

// --- marks and the current widget ---

bool ConstraintDefinitionControl::rowsMarked()
{
    return rowEditor_.rowsMarked();
}

void ConstraintDefinitionControl::clearMarkedRows()
{
    rowEditor_.clearMarkedRows();
}

void ConstraintDefinitionControl::setCurrentWidget(int row, int col)
{
    rowEditor_.setCurrentWidget(row, col);
}

// --- layout and scrolling ---

void ConstraintDefinitionControl::scrolled()
{
    QWidget* current = rowEditor_.currentButton();
    // A current button goes before a cell. The range test is needed because the current row can be
    // a value that names no grid row, such as buttonBarRow.
    if (!current && currentRow() >= 0 && currentRow() < createdRows())
        current = rows_[size_t(currentRow())].cell(currentColumn());
    if (current && current->isVisible())
        current->setFocus();
}

void ConstraintDefinitionControl::resizeEvent(QResizeEvent* event)
{
    ConstraintDefinition::resizeEvent(event);
    guarded(source, "UserControl_Resize", [&] {
        resizeControls(TessaryUtil::Twips::widthOf(this), TessaryUtil::Twips::heightOf(this));
    });
}

// Gives 0 while no row exists, so a resize that early does not ask for extra room for the list.
std::int32_t ConstraintDefinitionControl::logOpListWidth() const
{
    if (rows_.empty())
        return 0;
    return Common::listWidthFor(*rows_[0].cbLogOp, logOperatorEntries());
}

// Width and height are handled apart and only when they differ from the last call. The picture
// height starts from its present value, so a change of width alone keeps it; the final placing is
// done in both cases.
void ConstraintDefinitionControl::resizeControls(std::int32_t width, std::int32_t height)
{
    std::int32_t pictureHeight = rowEditor_.pictureHeight();
    if (width != lastScaleWidth_) {
        pictureWidth_ = width - rowEditor_.scrollBarWidth();
        const std::int32_t margin = roundedTwips(pictureWidth_ * 0.01);
        const auto share = [&](double part) { return roundedTwips(pictureWidth_ * part); };
        cellPlaces_[ccMark].left = margin;
        // The places build on one another from left to right, so the order matters. With a picture
        // width of 10000 the margin is 100, the name starts at 100 + 255 + 100 = 455 with width
        // 2000, and the column at 455 + 2000 + 100 = 2555.
        cellPlaces_[ccName] = {cellPlaces_[ccMark].left + cellPlaces_[ccMark].width + margin, share(0.20),
                               cellPlaces_[ccName].height};
        cellPlaces_[ccColumn] = {cellPlaces_[ccName].left + cellPlaces_[ccName].width + margin, share(0.20),
                                 cellPlaces_[ccColumn].height};
        cellPlaces_[ccNot].left = cellPlaces_[ccColumn].left + cellPlaces_[ccColumn].width + margin;
        cellPlaces_[ccPredicate] = {cellPlaces_[ccNot].left + cellPlaces_[ccNot].width, share(0.18),
                                    cellPlaces_[ccPredicate].height};
        cellPlaces_[ccExpression] = {cellPlaces_[ccPredicate].left + cellPlaces_[ccPredicate].width + margin,
                                     share(0.20), cellPlaces_[ccExpression].height};
        const std::int32_t logOpRight = pictureWidth_ - roundedTwips(1.5 * margin);
        // The AND/OR list shows its widest entry whole: the expression box,
        // which scrolls its text, gives up what the list lacks.
        const std::int32_t logOpLacks = logOpListWidth()
                                        - (logOpRight - cellPlaces_[ccExpression].left
                                           - cellPlaces_[ccExpression].width - margin);
        // At a picture width of 10000 the list has 9850 - 6870 - 2000 - 100 = 880 twips. If it
        // needs 1000, the expression shrinks by 120 to 1880. It gives up at most half its width,
        // 1000 here, however much the list lacks.
        if (logOpLacks > 0)
            cellPlaces_[ccExpression].width -= std::min(logOpLacks, cellPlaces_[ccExpression].width / 2);
        cellPlaces_[ccLogOp].left = cellPlaces_[ccExpression].left + cellPlaces_[ccExpression].width + margin;
        const std::int32_t logOpWidth = logOpRight - cellPlaces_[ccLogOp].left;
        // In a very narrow control nothing is left for the list, and it keeps its earlier width
        // instead of taking zero or a negative one.
        if (logOpWidth > 0)
            cellPlaces_[ccLogOp].width = logOpWidth;
        for (int i = 0; i < createdRows(); ++i)
            layoutRow(i);
        // Has to follow the order of the captions in buildForm, since caption i is placed over
        // cell headed[i].
        const std::array<int, 4> headed = {ccName, ccColumn, ccPredicate, ccExpression};
        for (size_t i = 0; i < labels_.size(); ++i) {
            const CellPlace& place = cellPlaces_[size_t(headed[i])];
            TessaryUtil::Twips::place(labels_[i], place.left, labelTop, place.width, labelHeight);
        }
        lastScaleWidth_ = width;
    }
    if (height != lastScaleHeight_) {
        // A height of 5000 leaves 5000 - 495 - 500 = 4005 for the rows. A height of 900 would
        // leave -95, so the lowest height of 100 is used.
        const std::int32_t available = height - buttonBarHeight - pictureGap;
        pictureHeight = available > 0 ? available : lowestPicture;
        lastScaleHeight_ = height;
    }
    rowEditor_.place(pictureWidth_, pictureHeight, 0, height - buttonBarHeight, pictureWidth_);
}

}  // namespace TessaryCDCon
