#pragma once

#include "controls/query/formdialog/predicatedialog.h"

namespace TessaryMan {
class PredicateComp;
class PredicateDefault;
}  // namespace TessaryMan

namespace TessaryQCon {

// "Comparison Predicate": the value a column is compared with, or "&Default"
// to compare it with the column's default value. The caller chooses the
// operator on both predicates before giving them; OK always accepts, and
// afterwards isDefault tells which of the two the user chose.
class frmPredicateComparison : public PredicateDialog {
    Q_OBJECT

public:
    explicit frmPredicateComparison(QWidget* parent = nullptr);
    ~frmPredicateComparison() override;

    std::shared_ptr<TessaryMan::PredicateComp> predicateComparison() const { return editedComparison_; }
    // Null is ignored. While isDefault holds, the value box stays empty.
    void setPredicateComparison(std::shared_ptr<TessaryMan::PredicateComp> predicate);
    // Null is ignored; kept with its backup, shown by no control.
    void setPredicateDefault(std::shared_ptr<TessaryMan::PredicateDefault> predicate);
    // Checks or unchecks "&Default" (its click rule runs).
    void setDefault(bool useDefault);
    bool isDefault() const { return useDefault_; }

private:
    void chkDefaultClicked(bool checked);
    void okClicked() override;
    void restoreBackup() override;

    QLineEdit* txtExpression_;
    QCheckBox* chkDefault_;
    std::shared_ptr<TessaryMan::PredicateComp> editedComparison_;
    std::shared_ptr<TessaryMan::PredicateDefault> editedDefault_;
    std::unique_ptr<TessaryMan::PredicateComp> backupComparison_;
    std::unique_ptr<TessaryMan::PredicateDefault> backupDefault_;
    bool useDefault_ = false;
};

}  // namespace TessaryQCon
