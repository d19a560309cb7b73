#pragma once

#include "controls/query/formdialog/predicatedialog.h"

#include <QAbstractItemView>

class QListWidget;

namespace TessaryMan {
class ValueListPredicate;
}

namespace TessaryQCon {

// What the In and the Quantified dialog share: a value box txtIn whose text
// Add appends to the predicate's value list (a value listed already adds
// nothing), the list lstExpressionList whose selected entries Remove takes
// out, and "List includes empty string", offered only on a character column.
// OK accepts a list with a value, or an empty one on a character column when
// the empty string is included; otherwise the focus goes to txtIn. Text typed
// but not added is not part of the predicate.
class ValueListDialog : public PredicateDialog {
    Q_OBJECT

protected:
    ValueListDialog(const Form& form, QWidget* parent);
    ~ValueListDialog() override;

    // Appends the list controls to the frame: the value box under its label,
    // then the list under "Expression List", then the check box.
    void addListControls(const char* valueLabel, const QString& valueCaption,
                         QAbstractItemView::SelectionMode selection);
    // Keeps the predicate, fills `backup` from it and the controls; null is
    // ignored.
    void givePredicate(std::shared_ptr<TessaryMan::ValueListPredicate> predicate,
                       std::unique_ptr<TessaryMan::ValueListPredicate> backup);
    const std::shared_ptr<TessaryMan::ValueListPredicate>& edited() const { return edited_; }
    int listCount() const;
    bool okRuleHolds() const;

    // The dialog's parts of the rules, after the shared ones.
    virtual void valueTyped() {}
    virtual void valueAdded() = 0;
    virtual void valuesRemoved() = 0;
    // The fields of the dialog's own predicate class, beside the shared ones.
    virtual void copyOwnFields(const TessaryMan::ValueListPredicate& from, TessaryMan::ValueListPredicate& to) = 0;

private:
    void add();
    void remove();
    void selectValueBox();
    void columnGiven() override;
    void okClicked() override;
    void restoreBackup() override;
    void copyPredicate(const TessaryMan::ValueListPredicate& from, TessaryMan::ValueListPredicate& to);

    QLineEdit* txtIn_ = nullptr;
    QListWidget* lstExpressionList_ = nullptr;
    QCheckBox* chkIncludeEmptyString_ = nullptr;
    std::shared_ptr<TessaryMan::ValueListPredicate> edited_;
    std::unique_ptr<TessaryMan::ValueListPredicate> backup_;
};

}  // namespace TessaryQCon
