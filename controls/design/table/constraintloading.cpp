// The check-constraint editor rebuilt from the generator's definition, and
// the start of altering a table.
#include "controls/design/table/constraintdefinition.h"

#include "controls/design/reporter.h"
#include "platform/plinthos/plinthos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace TessaryCDCon {

using namespace ConstraintRows;

namespace {

constexpr char source[] = "Tessary.ConstraintDefinitionControl";

}  // namespace

// Lays the constraints' conditions out as one run of rows, with r counting across constraints. Two
// constraints with 2 and 1 conditions fill rows 0, 1 and 2 with the addresses "0,0", "0,1" and
// "1,0", and only rows 0 and 2 receive a name.
void ConstraintDefinitionControl::updateConstraintDefinition()
{
    guarded(source, "updateConstraintDefinition", [&] {
        closeInputBox();
        // Row 0 is left standing, since the editor shows at least one row even for an empty
        // definition.
        for (int i = 1; i < rowCount_; ++i)
            hideRow(i);
        const bool caseSensitive = Plinthos::table_caseSensitive(tableDef_) == 1;
        int r = 0;
        for (std::int32_t c = 0; c < Plinthos::table_constraintCount(tableDef_); ++c) {
            const std::int32_t constraint = Plinthos::table_constraint(tableDef_, c);
            for (std::int32_t k = 0; k < Plinthos::constraint_conditionCount(constraint); ++k, ++r) {
                const std::int32_t condition = Plinthos::constraint_condition(constraint, k);
                // Rows from an earlier load are used again; widgets are made only when the
                // definition needs more than exist.
                if (createdRows() <= r)
                    createRow(r);
                Row& row = rowAt(r);
                // Row 0 has no row above to be placed under. The others may hold an earlier
                // condition's contents, which must go before the new ones are set.
                if (r > 0) {
                    placeRow(r, nextRowTop(r - 1));
                    setRowVisible(r, k == 0);
                    row.cbMark->setChecked(false);
                    row.txtName->clear();
                    row.txtExpression->clear();
                    fillList(*row.cbPredicate, predicateEntries());
                    fillList(*row.cbLogOp, logOperatorEntries());
                    row.tbToggleNot->setEnabled(!isReadOnly_);
                }
                row.address = address(c, k);
                // Keeps the list in step with the rows; the clear() removes a function left from
                // an earlier load at this index.
                functionColumns_.resize(size_t(r) + 1);
                functionColumns_[size_t(r)].clear();
                updateColumnNames(r);
                if (k == 0) {
                    const QString name = Plinthos::constraint_name(constraint);
                    row.txtName->setText(caseSensitive ? name : name.toUpper());
                }
                // Names read from the catalog stay as they are while the
                // table is altered.
                row.txtName->setEnabled(!isReadOnly_ && !alterMode());
                const QString column = Plinthos::condition_column(condition);
                // A function in the column's place is added to the list and chosen by its index.
                // Other names are looked up, and one that is not found leaves the list without a
                // choice.
                if (Plinthos::constraint_isFunction(constraint, column) == 1) {
                    functionColumns_[size_t(r)] = column;
                    row.cbColumn->addItem(column);
                    row.cbColumn->setCurrentIndex(row.cbColumn->count() - 1);
                } else {
                    setComboboxEntry(*row.cbColumn, column);
                }
                row.tbToggleNot->setChecked(Plinthos::condition_notOperator(condition) == 1);
                {
                    // setComboboxEntry() would otherwise set off the handlers as a user's choice
                    // does, while the row is only half loaded.
                    const QSignalBlocker predicateBlocker(row.cbPredicate);
                    const QSignalBlocker logOpBlocker(row.cbLogOp);
                    setComboboxEntry(*row.cbPredicate, Plinthos::condition_predicate(condition));
                    row.txtExpression->setText(Plinthos::condition_expression(condition));
                    row.txtExpression->setEnabled(!isReadOnly_);
                    setComboboxEntry(*row.cbLogOp, Plinthos::condition_logOperator(condition));
                }
            }
        }
        if (r > 0) {
            rowCount_ = r;
        } else {
            // Row 0 needs a condition in the generator to write to, so an empty table gets one
            // constraint with one condition, at address "0,0".
            rowCount_ = 1;
            Plinthos::constraint_addCondition(Plinthos::table_addConstraint(tableDef_));
            functionColumns_.assign(1, QString());
            initializeConstraint(0, 0, 0);
            r = 1;
        }
        rowEditor_.setContentHeight(nextRowTop(r - 1));
    });
}

void ConstraintDefinitionControl::initializeAlterTable()
{
    guarded(source, "InitializeAlterTable", [&] {
        const std::int32_t constraint = Plinthos::table_constraint(tableDef_, 0);
        const Row& first = rows_[0];
        const bool emptyRow = first.cbColumn->currentText().isEmpty() && first.cbPredicate->currentText().isEmpty()
                              && !first.tbToggleNot->isChecked() && first.txtExpression->text().isEmpty()
                              && first.cbLogOp->currentText() == noLogOperator;
        if (Plinthos::constraint_conditionCount(constraint) == 1 && emptyRow)
            Plinthos::constraint_setAlterType(constraint, 1);
    });
}

// Asked of the generator at each call, so a changed mode takes effect at the next Tab or load.
bool ConstraintDefinitionControl::alterMode() const
{
    return Plinthos::table_mode(tableDef_) == 3;
}

}  // namespace TessaryCDCon
