/*
 * Fits the general value list dialog to the IN predicate: it decides when the buttons are enabled
 * after typing, adding and removing, and copies the one field, isNot, that the list handling does
 * not know.
 */
#include "controls/query/formdialog/frmpredicatein.h"

#include "management/query/listpredicates.h"

#include <QPushButton>

namespace TessaryQCon {

frmPredicateIn::frmPredicateIn(QWidget* parent)
    : ValueListDialog({"frmPredicateIn", QStringLiteral("In Predicate"), QSizeF(4680, 4140),
                       QStringLiteral("In Predicate")},
                      parent)
{
    addListControls("lblIn", QStringLiteral("In"), QAbstractItemView::ExtendedSelection);
    cmdAdd()->setEnabled(false);
    cmdRemove()->setEnabled(false);
}

std::shared_ptr<TessaryMan::PredicateIn> frmPredicateIn::predicateIn() const
{
    // The unchecked cast relies on setPredicateIn giving the base class nothing but a PredicateIn.
    return std::static_pointer_cast<TessaryMan::PredicateIn>(edited());
}

void frmPredicateIn::setPredicateIn(std::shared_ptr<TessaryMan::PredicateIn> predicate)
{
    rule("predicateIn", [&] { givePredicate(std::move(predicate), std::make_unique<TessaryMan::PredicateIn>()); });
}

void frmPredicateIn::valueTyped()
{
    // Typing before the column is given leaves OK as it was; adding and removing apply the rule in
    // either case.
    if (hasColumn())
        cmdOk().setEnabled(okRuleHolds());
}

void frmPredicateIn::valueAdded()
{
    cmdOk().setEnabled(okRuleHolds());
}

void frmPredicateIn::valuesRemoved()
{
    // Removing the last entry brings the count to 0 and so disables Remove.
    cmdRemove()->setEnabled(listCount() > 0);
    cmdOk().setEnabled(okRuleHolds());
}

void frmPredicateIn::copyOwnFields(const TessaryMan::ValueListPredicate& from, TessaryMan::ValueListPredicate& to)
{
    static_cast<TessaryMan::PredicateIn&>(to).setIsNot(static_cast<const TessaryMan::PredicateIn&>(from).isNot());
}

}  // namespace TessaryQCon
