#pragma once

#include "controls/query/formdialog/predicatedialog.h"

namespace TessaryMan {
class PredicateBetween;
}

namespace TessaryQCon {

// "Predicate Between": the lower and the upper bound of a BETWEEN predicate
// (the caller sets isNot before giving it). OK accepts two bounds, or empty
// ones on a character column; on another column it moves the focus to the
// empty box and disables OK until both boxes hold text.
class frmPredicateBetween : public PredicateDialog {
    Q_OBJECT

public:
    explicit frmPredicateBetween(QWidget* parent = nullptr);
    ~frmPredicateBetween() override;

    std::shared_ptr<TessaryMan::PredicateBetween> predicateBetween() const { return edited_; }
    // Null is ignored.
    void setPredicateBetween(std::shared_ptr<TessaryMan::PredicateBetween> predicate);

private:
    void boundChanged(bool lower, const QString& text);
    void okClicked() override;
    void restoreBackup() override;

    QLineEdit* txtExpression1_;
    QLineEdit* txtExpression2_;
    std::shared_ptr<TessaryMan::PredicateBetween> edited_;
    std::unique_ptr<TessaryMan::PredicateBetween> backup_;
};

}  // namespace TessaryQCon
