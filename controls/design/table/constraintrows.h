#pragma once

#include "controls/design/table/roweditor.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <utility>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class QWidget;

// The rows of the check-constraint editor: one condition each, built from
// seven widgets, and the predicate list every row offers.
namespace TessaryCDCon::ConstraintRows {

// The cells of a row, by their column code.
enum Cell { ccMark = 0, ccName, ccColumn, ccNot, ccPredicate, ccExpression, ccLogOp, cellCount };

// What choosing an entry of the predicate list does to the row.
enum class PredicateGroup {
    None,          // no entry, or one outside the list
    Comparison,    // =, <>, <, >, <=, >=: NOT off and disabled, the expression kept between comparisons
    NoExpression,  // NULL, TRUE, FALSE: no expression
    ValueForm,     // BETWEEN, IN, LIKE: an expression of their own form
    Separator,     // the three dash lines, passed over by the arrow keys
};

// The fifteen entries, blanks and dash lines as listed.
const QStringList& predicateEntries();
PredicateGroup predicateGroup(int position);
// Whether a stored predicate (without blanks) is one of the six comparisons.
bool isComparison(const QString& predicate);

// The entries of the logical-operator list; the first ends a constraint.
const QStringList& logOperatorEntries();
inline const QString noLogOperator = QStringLiteral("<none>");

// "c,k": the constraint's index in the definition and the condition's within
// it, and back. An address that does not read gives -1 for both.
QString address(std::int32_t constraint, std::int32_t condition);
std::pair<std::int32_t, std::int32_t> readAddress(const QString& address);

// One row of widgets; its address goes with the name box.
struct Row {
    QCheckBox* cbMark = nullptr;
    QLineEdit* txtName = nullptr;
    QComboBox* cbColumn = nullptr;
    QToolButton* tbToggleNot = nullptr;
    QComboBox* cbPredicate = nullptr;
    QLineEdit* txtExpression = nullptr;
    QComboBox* cbLogOp = nullptr;
    QString address;
    // Twips from the top of the row area.
    std::int32_t top = 0;

    std::array<QWidget*, cellCount> cells() const;
    QWidget* cell(int code) const;
    bool isFirstOfConstraint() const;
};

// Makes `to` show what `from` shows (mark, name, address, column list and
// choice, NOT, predicate, expression, logical operator) with every handler
// held off. Visibility of the mark and name goes along; enabled states do
// not.
void copyRow(const Row& from, Row& to);

// Fills a list under a signal blocker and leaves it without a choice.
void fillList(QComboBox& list, const QStringList& entries);

// Chooses the first entry that equals `text` once its blanks are trimmed
// (letter case counts), or none; the list's handler follows as for a user's
// choice.
void setComboboxEntry(QComboBox& list, const QString& text);

// The row area scrolls as the row editor has it.
using RowEditorLayout::scrollMaximum;

}  // namespace TessaryCDCon::ConstraintRows
