/*
 * Edits two bounds directly in the predicate object that the caller shares with the dialog. Every
 * text change is written to it at once, so OK has nothing left to copy. A second object holds the
 * values as they were given, and closing without OK writes them back.
 */
#include "controls/query/formdialog/frmpredicatebetween.h"

#include "management/query/valuepredicates.h"

#include <QLineEdit>
#include <QPushButton>

namespace TessaryQCon {

namespace {

void copyPredicate(const TessaryMan::PredicateBetween& from, TessaryMan::PredicateBetween& to)
{
    to.setArrange(from.arrange());
    to.setIsNot(from.isNot());
    to.setValue1(from.value1());
    to.setValue2(from.value2());
}

}  // namespace

frmPredicateBetween::frmPredicateBetween(QWidget* parent)
    : PredicateDialog({"frmPredicateBetween", QStringLiteral("Predicate Between"), QSizeF(4635, 1995),
                       QStringLiteral("Between Predicate")},
                      parent)
{
    addLabel("lblBetween", QStringLiteral("Between"));
    txtExpression1_ = addTextBox("txtExpression1");
    addLabel("lblAnd", QStringLiteral("And"));
    txtExpression2_ = addTextBox("txtExpression2");
    connect(txtExpression1_, &QLineEdit::textChanged, this, [this](const QString& text) { boundChanged(true, text); });
    connect(txtExpression2_, &QLineEdit::textChanged, this, [this](const QString& text) { boundChanged(false, text); });
}

frmPredicateBetween::~frmPredicateBetween() = default;

void frmPredicateBetween::setPredicateBetween(std::shared_ptr<TessaryMan::PredicateBetween> predicate)
{
    rule("predicateBetween", [&] {
        if (!predicate)
            return;
        edited_ = std::move(predicate);
        // The copy must be taken before the boxes are filled, because setText runs boundChanged,
        // which already writes to the edited predicate.
        backup_ = std::make_unique<TessaryMan::PredicateBetween>();
        copyPredicate(*edited_, *backup_);
        txtExpression1_->setText(edited_->value1());
        txtExpression2_->setText(edited_->value2());
    });
}

void frmPredicateBetween::boundChanged(bool lower, const QString& text)
{
    rule(lower ? "txtExpression1_Change" : "txtExpression2_Change", [&] {
        if (edited_)
            lower ? edited_->setValue1(text) : edited_->setValue2(text);
        // Before a column is known OK keeps its state. Afterwards "5" and an empty box give false
        // on a numeric column but true on a character column, where an empty string is a possible
        // bound.
        if (hasColumn())
            cmdOk().setEnabled((!txtExpression1_->text().isEmpty() && !txtExpression2_->text().isEmpty()) ||
                               isCharacterColumn());
    });
}

void frmPredicateBetween::okClicked()
{
    const bool characters = isCharacterColumn();
    // The lower bound is tested first, so with both boxes empty the focus goes to the first one.
    // Typing there runs boundChanged, which can enable OK again.
    if (txtExpression1_->text().isEmpty() && !characters) {
        txtExpression1_->setFocus();
        cmdOk().setEnabled(false);
    } else if (!txtExpression2_->text().isEmpty() || characters) {
        accept();
    } else {
        txtExpression2_->setFocus();
        cmdOk().setEnabled(false);
    }
}

void frmPredicateBetween::restoreBackup()
{
    // Writes into the caller's own object, which therefore shows the old bounds again after a
    // cancel. Without a predicate there is nothing to undo.
    if (edited_ && backup_)
        copyPredicate(*backup_, *edited_);
}

}  // namespace TessaryQCon
