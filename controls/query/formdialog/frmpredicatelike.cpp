/*
 * Edits a pattern, an optional escape character and a sounds-like flag directly in the caller's
 * predicate, with a backup for closing without OK. The two check boxes exclude each other through
 * their own handlers: changing one from code emits toggled at once, so one handler can run inside
 * the other. Each handler also writes its flag to the predicate and may change OK. Give the
 * predicate before the column, because the column is passed on only at the moment it arrives.
 */
#include "controls/query/formdialog/frmpredicatelike.h"

#include "dblayer/column.h"
#include "dblayer/enums.h"
#include "management/query/likepredicate.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace TessaryQCon {

namespace {

void copyPredicate(const TessaryMan::PredicateLike& from, TessaryMan::PredicateLike& to)
{
    to.setArrange(from.arrange());
    to.setIsNot(from.isNot());
    to.setSoundsLike(from.soundsLike());
    to.setLikeValue(from.likeValue());
    to.setEscape(from.escape());
    to.setEscapeValue(from.escapeValue());
}

}  // namespace

frmPredicateLike::frmPredicateLike(QWidget* parent)
    : PredicateDialog({"frmPredicateLike", QStringLiteral("Like Predicate"), QSizeF(4665, 2745),
                       QStringLiteral("Like Predicate"), QStringLiteral("&Ok")},
                      parent)
{
    chkSounds_ = addCheckBox("chkSounds", QStringLiteral("Sounds"));
    addLabel("lblLikeExpression", QStringLiteral("Like Expression"));
    txtLikeExpression_ = addTextBox("txtLikeExpression");
    chkEscape_ = addCheckBox("chkEscape", QStringLiteral("Escape"));
    addLabel("lblEscapeExpression", QStringLiteral("Escape Expression"));
    txtEscapeExpression_ = addTextBox("txtEscapeExpression");
    connect(chkSounds_, &QCheckBox::toggled, this, &frmPredicateLike::soundsClicked);
    connect(chkEscape_, &QCheckBox::toggled, this, &frmPredicateLike::escapeClicked);
    connect(txtLikeExpression_, &QLineEdit::textChanged, this, &frmPredicateLike::likeExpressionChanged);
    connect(txtEscapeExpression_, &QLineEdit::textChanged, this, &frmPredicateLike::escapeExpressionChanged);
}

frmPredicateLike::~frmPredicateLike() = default;

void frmPredicateLike::setPredicateLike(std::shared_ptr<TessaryMan::PredicateLike> predicate)
{
    rule("predicateLike", [&] {
        if (!predicate)
            return;
        edited_ = std::move(predicate);
        backup_ = std::make_unique<TessaryMan::PredicateLike>();
        // Taken before any control is filled, since the handlers started below write to the edited
        // predicate.
        copyPredicate(*edited_, *backup_);
        txtLikeExpression_->setText(edited_->likeValue());
        txtEscapeExpression_->setText(edited_->escapeValue());
        chkEscape_->setChecked(edited_->escape());
        // Comes last, so "Sounds" wins if the predicate has both flags: checking it unchecks
        // "Escape", whose handler then sets the predicate's escape flag to false.
        chkSounds_->setChecked(edited_->soundsLike());
    });
}

bool frmPredicateLike::soundsOffered() const
{
    // False without a column, so "Sounds" cannot be enabled until one is given.
    return hasColumn() && (column()->brivaneColCodeType() == TessaryDBL::brivaneColCodeTypeASCII ||
                           column()->brivaneColCodeType() == TessaryDBL::brivaneColCodeTypeEBCDIC);
}

void frmPredicateLike::columnGiven()
{
    if (edited_)
        edited_->setColumnDefinition(column());
    // "Escape" checked keeps "Sounds" disabled, as it does after a click.
    chkSounds_->setEnabled(soundsOffered() && !chkEscape_->isChecked());
    // If the box was checked, this runs soundsClicked(false), which also clears the flag in the
    // predicate and enables "Escape" again.
    if (!soundsOffered())
        chkSounds_->setChecked(false);
}

void frmPredicateLike::soundsClicked(bool checked)
{
    rule("chkSounds_Click", [&] {
        // Runs escapeClicked(false) before this handler goes on, provided "Escape" was checked.
        if (checked)
            chkEscape_->setChecked(false);
        chkEscape_->setEnabled(!checked);
        if (edited_)
            edited_->setSoundsLike(checked);
    });
}

void frmPredicateLike::escapeClicked(bool checked)
{
    rule("chkEscape_Click", [&] {
        if (checked) {
            chkSounds_->setEnabled(false);
            // setChecked emits nothing when the state stays the same, so the two handlers cannot
            // call each other endlessly.
            chkSounds_->setChecked(false);
        } else if (soundsOffered()) {
            chkSounds_->setEnabled(true);
        }
        if (edited_)
            edited_->setEscape(checked);
        // Checking "Escape" can only disable OK, and does so while the escape box is empty.
        // Unchecking it makes the escape text irrelevant, so OK depends on the pattern and the
        // column type again.
        if (checked && txtEscapeExpression_->text().isEmpty())
            cmdOk().setEnabled(false);
        else if (!checked && hasColumn())
            cmdOk().setEnabled(!txtLikeExpression_->text().isEmpty() || isCharacterColumn());
    });
}

void frmPredicateLike::likeExpressionChanged(const QString& text)
{
    rule("txtLikeExpression_Change", [&] {
        if (edited_)
            edited_->setLikeValue(text);
        if (hasColumn())
            cmdOk().setEnabled(!text.isEmpty() || isCharacterColumn());
    });
}

void frmPredicateLike::escapeExpressionChanged(const QString& text)
{
    rule("txtEscapeExpression_Change", [&] {
        if (edited_)
            edited_->setEscapeValue(text);
        // While setPredicateLike fills the boxes, the check box is not yet set but the predicate's
        // flag is, so the predicate is asked first. With the pattern "a%", an empty escape text
        // and the flag set, the next line gives false and OK is disabled; with the flag off it
        // gives true.
        const bool escape = edited_ ? edited_->escape() : chkEscape_->isChecked();
        cmdOk().setEnabled((!txtLikeExpression_->text().isEmpty() && !text.isEmpty()) || !escape);
    });
}

void frmPredicateLike::okClicked()
{
    // An empty pattern is stopped here even if OK was enabled, for instance before a column was
    // given; the focus then goes to the box to be filled.
    if (!txtLikeExpression_->text().isEmpty() || isCharacterColumn()) {
        accept();
    } else {
        cmdOk().setEnabled(false);
        txtLikeExpression_->setFocus();
    }
}

void frmPredicateLike::restoreBackup()
{
    // Restores the flags as well as the texts, because the handlers changed them in the caller's
    // object while the dialog was open.
    if (edited_ && backup_)
        copyPredicate(*backup_, *edited_);
}

}  // namespace TessaryQCon
