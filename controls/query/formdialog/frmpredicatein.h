#pragma once

#include "controls/query/formdialog/valuelistdialog.h"

namespace TessaryMan {
class PredicateIn;
}

namespace TessaryQCon {

// "In Predicate": the value list of an IN predicate (the caller sets isNot
// before giving it). Several entries can be selected for Remove. Add and
// Remove start disabled; once the column is given, every change of the value
// box, Add and Remove enable OK by the OK rule (checking the check box alone
// does not). Enter in the value box presses OK without adding the value.
class frmPredicateIn : public ValueListDialog {
    Q_OBJECT

public:
    explicit frmPredicateIn(QWidget* parent = nullptr);

    std::shared_ptr<TessaryMan::PredicateIn> predicateIn() const;
    // Null is ignored.
    void setPredicateIn(std::shared_ptr<TessaryMan::PredicateIn> predicate);

private:
    void valueTyped() override;
    void valueAdded() override;
    void valuesRemoved() override;
    void copyOwnFields(const TessaryMan::ValueListPredicate& from, TessaryMan::ValueListPredicate& to) override;
};

}  // namespace TessaryQCon
