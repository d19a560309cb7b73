/*
 * Supplies the lists, addresses and widget helpers on which the condition rows are built. The
 * predicate list is used in two ways: predicateGroup() goes by position, while setComboboxEntry()
 * finds an entry by its trimmed text, so order and wording both matter. A row is tied to its
 * condition by the text from address(), which readAddress() turns back into two indices. copyRow()
 * and fillList() keep the lists' signals quiet, but setComboboxEntry() does not, so a caller that
 * wants silence must block them itself.
 */
#include "controls/design/table/constraintrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include <memory>

namespace TessaryCDCon::ConstraintRows {

namespace {

const QString separator(46, u'-');

}  // namespace

const QStringList& predicateEntries()
{
    static const QStringList entries = {
        QStringLiteral("   ="),    QStringLiteral("   <>"),    QStringLiteral("   <"),  QStringLiteral("   >"),
        QStringLiteral("   <="),   QStringLiteral("   >="),    separator,                QStringLiteral("   NULL"),
        separator,                 QStringLiteral("   TRUE"),  QStringLiteral("   FALSE"), separator,
        QStringLiteral("   BETWEEN"), QStringLiteral("   IN"), QStringLiteral("   LIKE"),
    };
    return entries;
}

// The positions are those of predicateEntries() and must change with it: 7 is NULL, 6, 8 and 11
// are the dash lines. A list without a choice gives -1 and falls to None.
PredicateGroup predicateGroup(int position)
{
    switch (position) {
    case 0: case 1: case 2: case 3: case 4: case 5: return PredicateGroup::Comparison;
    case 6: case 8: case 11: return PredicateGroup::Separator;
    case 7: case 9: case 10: return PredicateGroup::NoExpression;
    case 12: case 13: case 14: return PredicateGroup::ValueForm;
    default: return PredicateGroup::None;
    }
}

// Expects the trimmed form: "<=" is found, "   <=" as listed is not.
bool isComparison(const QString& predicate)
{
    static const QStringList comparisons = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("<"),
                                            QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">=")};
    return comparisons.contains(predicate);
}

const QStringList& logOperatorEntries()
{
    static const QStringList entries = {noLogOperator, QStringLiteral("AND"), QStringLiteral("OR")};
    return entries;
}

QString address(std::int32_t constraint, std::int32_t condition)
{
    return QStringLiteral("%1,%2").arg(constraint).arg(condition);
}

std::pair<std::int32_t, std::int32_t> readAddress(const QString& address)
{
    const qsizetype comma = address.indexOf(u',');
    bool constraintRead = false;
    bool conditionRead = false;
    const std::int32_t constraint = address.left(comma).toInt(&constraintRead);
    const std::int32_t condition = address.mid(comma + 1).toInt(&conditionRead);
    // "2,0" gives {2, 0}. The comma needs its own test: for "7", left(-1) and mid(0) both return
    // the whole text, and both numbers would read as 7.
    if (comma < 0 || !constraintRead || !conditionRead)
        return {-1, -1};
    return {constraint, condition};
}

// Must keep the order of the Cell codes, since cell() uses the code as an index here.
std::array<QWidget*, cellCount> Row::cells() const
{
    return {cbMark, txtName, cbColumn, tbToggleNot, cbPredicate, txtExpression, cbLogOp};
}

QWidget* Row::cell(int code) const
{
    return code >= 0 && code < cellCount ? cells()[size_t(code)] : nullptr;
}

bool Row::isFirstOfConstraint() const
{
    return !txtName->isHidden();
}

void copyRow(const Row& from, Row& to)
{
    // The blockers live until the function returns, so none of the target's cells signals a change
    // half way through the copy.
    std::array<std::unique_ptr<QSignalBlocker>, cellCount> blockers;
    for (int code = 0; code < cellCount; ++code)
        blockers[size_t(code)] = std::make_unique<QSignalBlocker>(to.cell(code));
    to.cbMark->setChecked(from.cbMark->isChecked());
    to.cbMark->setHidden(from.cbMark->isHidden());
    to.txtName->setText(from.txtName->text());
    to.txtName->setHidden(from.txtName->isHidden());
    to.address = from.address;
    // The entries come before the choice because the index refers to them. Predicate and operator
    // copy the index alone, which requires both rows to have the same lists.
    to.cbColumn->clear();
    for (int i = 0; i < from.cbColumn->count(); ++i)
        to.cbColumn->addItem(from.cbColumn->itemText(i));
    to.cbColumn->setCurrentIndex(from.cbColumn->currentIndex());
    to.tbToggleNot->setChecked(from.tbToggleNot->isChecked());
    to.cbPredicate->setCurrentIndex(from.cbPredicate->currentIndex());
    to.txtExpression->setText(from.txtExpression->text());
    to.cbLogOp->setCurrentIndex(from.cbLogOp->currentIndex());
}

void fillList(QComboBox& list, const QStringList& entries)
{
    const QSignalBlocker blocker(&list);
    list.clear();
    list.addItems(entries);
    // Qt chooses the first entry when items are added to an empty list, so the choice is taken
    // back while signals are still blocked.
    list.setCurrentIndex(-1);
}

void setComboboxEntry(QComboBox& list, const QString& text)
{
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemText(i).trimmed() == text) {
            list.setCurrentIndex(i);
            return;
        }
    }
    list.setCurrentIndex(-1);
}

}  // namespace TessaryCDCon::ConstraintRows
