/*
 * Holds two predicates side by side, one with a typed value and one for the column's default, and
 * a flag that tells which of them counts. Typing changes the first one directly, while the check
 * box only switches the flag and the value box. Both have a backup, and closing without OK
 * restores each one that was given, whichever was chosen.
 */
#include "controls/query/formdialog/frmpredicatecomparison.h"

#include "management/query/valuepredicates.h"

#include <QCheckBox>
#include <QLineEdit>

namespace TessaryQCon {

namespace {

void copyPredicateComp(const TessaryMan::PredicateComp& from, TessaryMan::PredicateComp& to)
{
    to.setArrange(from.arrange());
    to.setComparison(from.comparison());
    to.setValue(from.value());
}

// There is no value to copy here: this predicate is compared with the default, so only its
// arrangement and operator are kept.
void copyPredicateDefault(const TessaryMan::PredicateDefault& from, TessaryMan::PredicateDefault& to)
{
    to.setArrange(from.arrange());
    to.setComparison(from.comparison());
}

}  // namespace

frmPredicateComparison::frmPredicateComparison(QWidget* parent)
    : PredicateDialog({"frmPredicateComparison", QStringLiteral("Comparison Predicate"), QSizeF(3555, 1815),
                       QStringLiteral("Comparison Predicate")},
                      parent)
{
    addLabel("lblExpression", QStringLiteral("Expression"));
    txtExpression_ = addTextBox("txtExpression");
    chkDefault_ = addCheckBox("chkDefault", QStringLiteral("&Default"));
    connect(txtExpression_, &QLineEdit::textChanged, this, [this](const QString& text) {
        rule("txtExpression_Change", [&] {
            if (editedComparison_)
                editedComparison_->setValue(text);
        });
    });
    connect(chkDefault_, &QCheckBox::toggled, this, &frmPredicateComparison::chkDefaultClicked);
}

frmPredicateComparison::~frmPredicateComparison() = default;

void frmPredicateComparison::setPredicateComparison(std::shared_ptr<TessaryMan::PredicateComp> predicate)
{
    rule("predicateComparison", [&] {
        if (!predicate)
            return;
        editedComparison_ = std::move(predicate);
        backupComparison_ = std::make_unique<TessaryMan::PredicateComp>();
        copyPredicateComp(*editedComparison_, *backupComparison_);
        // Call setDefault(true) before this method if the box is to stay empty; called afterwards,
        // it only disables a box that already shows the value. Skipping setText also leaves the
        // predicate's value alone, since no textChanged is sent.
        if (!useDefault_)
            txtExpression_->setText(editedComparison_->value());
    });
}

void frmPredicateComparison::setPredicateDefault(std::shared_ptr<TessaryMan::PredicateDefault> predicate)
{
    rule("predicateDefault", [&] {
        if (!predicate)
            return;
        editedDefault_ = std::move(predicate);
        backupDefault_ = std::make_unique<TessaryMan::PredicateDefault>();
        copyPredicateDefault(*editedDefault_, *backupDefault_);
    });
}

void frmPredicateComparison::setDefault(bool useDefault)
{
    rule("default", [&] {
        // A change of state emits toggled at once, so chkDefaultClicked has disabled or enabled
        // the value box before the next line runs. If the state is the same, no signal comes and
        // the box stays as it is.
        chkDefault_->setChecked(useDefault);
        useDefault_ = useDefault;
    });
}

void frmPredicateComparison::chkDefaultClicked(bool checked)
{
    rule("chkDefault_Click", [&] {
        // The text is only disabled, not cleared, so it is there again when the check mark is
        // removed.
        txtExpression_->setEnabled(!checked);
        useDefault_ = checked;
    });
}

void frmPredicateComparison::okClicked()
{
    // The predicate has followed every keystroke, so there is nothing to copy, and an empty value
    // passes as well.
    accept();
}

void frmPredicateComparison::restoreBackup()
{
    // Each pair is tested by itself, because a caller may have given only one of the two
    // predicates.
    if (editedComparison_ && backupComparison_)
        copyPredicateComp(*backupComparison_, *editedComparison_);
    if (editedDefault_ && backupDefault_)
        copyPredicateDefault(*backupDefault_, *editedDefault_);
}

}  // namespace TessaryQCon
