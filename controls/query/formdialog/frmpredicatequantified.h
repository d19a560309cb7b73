#pragma once

#include "controls/query/formdialog/valuelistdialog.h"

class QButtonGroup;

namespace TessaryMan {
class PredicateQuantified;
}

namespace TessaryQCon {

// "Quantified Predicate": the operator (the option buttons of the group
// optComp, each with its comparison as id), the quantifier (group
// optQuantifier: 0 "All", 1 "Some resp. Any") and the value list of a
// quantified comparison. One entry at a time can be selected for Remove.
// After Add, Remove and OK are enabled while the list holds values; after
// Remove also on a character column.
class frmPredicateQuantified : public ValueListDialog {
    Q_OBJECT

public:
    explicit frmPredicateQuantified(QWidget* parent = nullptr);

    std::shared_ptr<TessaryMan::PredicateQuantified> predicateQuantified() const;
    // Null is ignored.
    void setPredicateQuantified(std::shared_ptr<TessaryMan::PredicateQuantified> predicate);

private:
    void valueAdded() override;
    void valuesRemoved() override;
    void copyOwnFields(const TessaryMan::ValueListPredicate& from, TessaryMan::ValueListPredicate& to) override;

    QButtonGroup* optComp_;
    QButtonGroup* optQuantifier_;
};

}  // namespace TessaryQCon
