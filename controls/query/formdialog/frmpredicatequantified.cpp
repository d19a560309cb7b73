/*
 * Adds an operator and a quantifier, each chosen by option buttons, to the general value list
 * dialog. The id of a button is the enumeration value it stands for, so a click is stored by
 * casting the id, and a given predicate is shown by looking up the button with its value. The list
 * itself is left to the base class, which calls back here after values are added or removed and to
 * copy the two extra fields.
 */
#include "controls/query/formdialog/frmpredicatequantified.h"

#include "management/query/listpredicates.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

namespace TessaryQCon {

using TessaryMan::PredicateQuantified;

namespace {

// An option button of a control array: its index is its id in the group.
void addOption(QButtonGroup* group, int index, const QString& caption)
{
    auto* option = new QRadioButton(caption);
    option->setObjectName(group->objectName());
    // The group does not own the button. It gets its parent when the caller puts it into the
    // layout of a group box.
    group->addButton(option, index);
}

}  // namespace

frmPredicateQuantified::frmPredicateQuantified(QWidget* parent)
    : ValueListDialog({"frmPredicateQuantified", QStringLiteral("Quantified Predicate"), QSizeF(4605, 4785),
                       QStringLiteral("Quantified Predicate")},
                      parent)
    , optComp_(new QButtonGroup(this))
    , optQuantifier_(new QButtonGroup(this))
{
    // The names must be set before the first addOption, which gives each button the name of its
    // group.
    optComp_->setObjectName(QStringLiteral("optComp"));
    optQuantifier_->setObjectName(QStringLiteral("optQuantifier"));

    // "<", "=", "<=" on the left, ">", "<>", ">=" on the right.
    const QString operators[] = {QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("="),
                                 QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
    auto* compare = new QGroupBox(QStringLiteral("Compare with"));
    compare->setObjectName(QStringLiteral("fraCompare"));
    auto* grid = new QGridLayout(compare);
    grid->setContentsMargins(6, 0, 6, 2);
    grid->setVerticalSpacing(0);
    for (int index = 0; index < 6; ++index) {
        addOption(optComp_, index, operators[index]);
        // Two buttons to a row: index 3, "<>", goes to row 3 / 2 = 1 and column 3 % 2 = 1, beside
        // "=" with index 2.
        grid->addWidget(optComp_->button(index), index / 2, index % 2);
    }
    addControl(compare);

    auto* quantifier = new QGroupBox(QStringLiteral("Quantifier"));
    quantifier->setObjectName(QStringLiteral("fraQuantifier"));
    auto* row = new QHBoxLayout(quantifier);
    row->setContentsMargins(6, 0, 6, 2);
    addOption(optQuantifier_, TessaryMan::PredicateQuantifierAll, QStringLiteral("All"));
    addOption(optQuantifier_, TessaryMan::PredicateQuantifierSome, QStringLiteral("Some resp. Any"));
    // Looks the buttons up by id, so this relies on the two quantifier values being 0 and 1;
    // button() returns null for an unknown id.
    row->addWidget(optQuantifier_->button(0));
    row->addWidget(optQuantifier_->button(1));
    row->addStretch();
    addControl(quantifier);

    addListControls("lblExpression", QStringLiteral("Expression"), QAbstractItemView::SingleSelection);

    connect(optComp_, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        rule("optComp_Click", [&] {
            // Choosing another option toggles two buttons, the old one off and the new one on.
            // Only the one switched on is stored, and nothing is stored before a predicate has
            // been given.
            if (checked && edited())
                predicateQuantified()->setComparison(TessaryMan::PredicateCompare(index));
        });
    });
    connect(optQuantifier_, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        rule("optQuantifier_Click", [&] {
            if (checked && edited())
                predicateQuantified()->setQuantifier(TessaryMan::PredicateQuantifier(index));
        });
    });
}

std::shared_ptr<PredicateQuantified> frmPredicateQuantified::predicateQuantified() const
{
    // The unchecked cast holds as long as setPredicateQuantified is what gives the base class its
    // predicate.
    return std::static_pointer_cast<PredicateQuantified>(edited());
}

void frmPredicateQuantified::setPredicateQuantified(std::shared_ptr<PredicateQuantified> predicate)
{
    rule("predicateQuantified", [&] {
        if (!predicate)
            return;
        // Must come before the buttons are set: the lines below read the predicate back through
        // edited(), and the toggles they cause write to it. What they write is the value just
        // read, so the predicate does not change.
        givePredicate(std::move(predicate), std::make_unique<PredicateQuantified>());
        // A value outside the enumeration (from a stored text) selects no button.
        if (QAbstractButton* option = optComp_->button(predicateQuantified()->comparison()))
            option->setChecked(true);
        if (QAbstractButton* option = optQuantifier_->button(predicateQuantified()->quantifier()))
            option->setChecked(true);
    });
}

void frmPredicateQuantified::valueAdded()
{
    cmdRemove()->setEnabled(listCount() > 0);
    cmdOk().setEnabled(listCount() > 0);
}

void frmPredicateQuantified::valuesRemoved()
{
    // After the last value is removed the count is 0: on a numeric column both buttons are
    // disabled, on a character column both stay enabled.
    const bool enabled = listCount() > 0 || isCharacterColumn();
    cmdRemove()->setEnabled(enabled);
    cmdOk().setEnabled(enabled);
}

void frmPredicateQuantified::copyOwnFields(const TessaryMan::ValueListPredicate& from,
                                           TessaryMan::ValueListPredicate& to)
{
    // Both casts need objects of this dialog's own predicate type, which is why
    // setPredicateQuantified creates the second object itself instead of leaving that to the base
    // class.
    const auto& source = static_cast<const PredicateQuantified&>(from);
    auto& target = static_cast<PredicateQuantified&>(to);
    target.setComparison(source.comparison());
    target.setQuantifier(source.quantifier());
}

}  // namespace TessaryQCon
