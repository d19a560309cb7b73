// The condition boxes of the mask: the predicate choice of a row, its
// expression and AND/OR boxes, the predicate editors they open, a loaded
// filter shown in them, and the Filter box.
#include "controls/query/formdialog/qbe.h"

#include "controls/query/formdialog/expressionbox.h"
#include "controls/query/formdialog/frmpredicatebetween.h"
#include "controls/query/formdialog/frmpredicatecomparison.h"
#include "controls/query/formdialog/frmpredicatein.h"
#include "controls/query/formdialog/frmpredicatelike.h"
#include "controls/query/formdialog/frmpredicatequantified.h"
#include "controls/query/formdialog/qbecolumnfilter.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/reporter.h"
#include "dblayer/column.h"
#include "dblayer/enums.h"
#include "management/query/likepredicate.h"
#include "management/query/listpredicates.h"
#include "management/query/valuepredicates.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/keycodes/keycodes.h"
#include "util/prompt.h"

#include <QCheckBox>
#include <QComboBox>

#include <array>

namespace TessaryQCon {

using namespace QBEParts;
using TessaryMan::PredicateCompare;
using TessaryMan::PredicateTyp;

namespace {

// Positions of the predicate box's entries.
enum Entry {
    // These numbers are compared with the box's current index, so they must match the order in
    // which its entries are filled in. The gaps at 7, 10 and 13 are the separators.
    entryNone = 0,
    entryFirstComparison = 1,
    entryLastComparison = 6,
    entryIsNull = 8,
    entryIsNotNull = 9,
    entryIsTrue = 11,
    entryIsFalse = 12,
    entryBetween = 14,
    entryNotBetween = 15,
    entryIn = 16,
    entryNotIn = 17,
    entryLike = 18,
    entryNotLike = 19,
    entryQuantified = 20,
};

const QString enterValueHint = QStringLiteral("Value: click or type in the box beside it");

bool isSeparator(int position)
{
    return position == 7 || position == 10 || position == 13;
}

// The operator of comparison entries 1 to 6, in entry order.
constexpr std::array<PredicateCompare, 6> comparisonOfEntry = {
    TessaryMan::PredicateCompareEqual,        TessaryMan::PredicateCompareUnequal,
    TessaryMan::PredicateCompareSmaller,      TessaryMan::PredicateCompareGreater,
    TessaryMan::PredicateCompareEqualSmaller, TessaryMan::PredicateCompareEqualGreater};

// The comparison entry of an operator; -1 for an operator outside the list.
int entryOfComparison(int comparison)
{
    // The reverse of comparisonOfEntry: PredicateCompareSmaller stands at index 2 and gives entry
    // 3.
    for (int i = 0; i < int(comparisonOfEntry.size()); ++i) {
        if (comparisonOfEntry[i] == comparison)
            return entryFirstComparison + i;
    }
    return -1;
}

bool isCharacterColumn(const TessaryDBL::Column& column)
{
    return column.brivaneColType() == TessaryDBL::brivaneColTypeChar
           || column.brivaneColType() == TessaryDBL::brivaneColTypeVarChar;
}

// Keys that leave the expression box alone.
bool isPassiveKey(int keyCode)
{
    // A key listed here neither empties the expression nor opens an editor; cbExpression_KeyDown
    // leaves before both.
    static constexpr std::array<int, 13> passive = {9, 16, 17, 18, 20, 116, 33, 34, 36, 37, 38, 39, 40};
    return std::find(passive.begin(), passive.end(), keyCode) != passive.end();
}

// Runs `Dialog` on the filter's predicate of its kind, a new one when the
// filter has none, after `prepare`; the filter keeps it when OK accepted it.
template <typename Dialog, typename P>
bool editPredicate(const TessaryUtil::StdFontPtr& font, const QString& typed, QBEColumnFilter& filter,
                   std::shared_ptr<P> (QBEColumnFilter::*present)() const,
                   void (QBEColumnFilter::*keep)(std::shared_ptr<P>), void (Dialog::*give)(std::shared_ptr<P>),
                   const std::function<void(P&)>& prepare)
{
    // The object the filter returns is the one edited. A new one is made when there is none, and
    // the filter learns of it through keep, so a cancelled dialog leaves such a filter without a
    // predicate.
    std::shared_ptr<P> predicate = (filter.*present)();
    if (!predicate)
        predicate = std::make_shared<P>();
    // Runs before the dialog opens, so that the predicate handed over already carries the NOT
    // setting of the chosen entry.
    prepare(*predicate);
    Dialog dialog;
    if (font)
        dialog.setFont(*font);
    dialog.setTypedText(typed);
    (dialog.*give)(predicate);
    dialog.setColumnDefinition(filter.columnDefinition());
    // False tells showInputBox to leave the expression text as it was.
    if (dialog.run() == dialogCancelled)
        return false;
    (filter.*keep)(predicate);
    return true;
}

}  // namespace

// Each call adds its connections anew, so it has to run once for a row's boxes; a second call
// would make every handler run twice. The handlers keep the row number and look the row up again
// when they run.
void QBE::connectPredicateRow(int row)
{
    const MaskRow& parts = rows_[row];
    // cbPredicate_Click asks UpArrowKey which way the user was moving when the choice lands on a
    // separator.
    UpArrowKey::watch(parts.cbPredicate);
    connect(parts.cbPredicate, &QComboBox::currentIndexChanged, this, [this, row] { cbPredicate_Click(row); });
    connect(parts.cbLogOp, &QComboBox::currentIndexChanged, this, [this, row] { cbLogOp_Click(row); });
    // The cast is unchecked: the row's expression box must have been created as an ExpressionBox.
    auto* expression = static_cast<ExpressionBox*>(parts.cbExpression);
    connect(expression, &QComboBox::editTextChanged, this, [this, row] { cbExpression_Change(row); });
    // Opening the list, a click and a double click all lead to the predicate editor instead of a
    // list choice.
    for (auto opening : {&ExpressionBox::dropDown, &ExpressionBox::clicked, &ExpressionBox::doubleClicked})
        connect(expression, opening, this, [this, row] {
            guarded(source, "cbExpression_Click", [&] { showInputBox(row); });
        });
    connect(expression, &ExpressionBox::keyDown, this,
            [this, row](int keyCode, int shift) { cbExpression_KeyDown(row, keyCode, shift); });
}

void QBE::connectFilterBox()
{
    // toggled also fires when code changes the box, which is why setQueryByExample blocks its
    // signals while it shows the stored switch.
    connect(chkFilter_, &QCheckBox::toggled, this, [this] { chkFilter_Click(); });
}

std::shared_ptr<QBEColumnFilter> QBE::columnFilterOf(int row)
{
    // Rows count from 1 and filters from 0, so row 3 has the filter at index 2. Row 0 and rows
    // beyond the list give null, on which the handlers here rely to do nothing.
    const QBEObjectFilter::FilterList& filters = qbeObject().filter().columnFilterList();
    return row >= 1 && row <= filters.size() ? filters.at(row - 1) : nullptr;
}

// Every text other than "AND" counts as OR, an empty one included.
void QBE::setArrangeFromLogOp(int row)
{
    if (const std::shared_ptr<QBEColumnFilter> filter = columnFilterOf(row))
        filter->setArrange(rows_[row].cbLogOp->currentText() == QLatin1String("AND") ? TessaryMan::PredicateArrangeAnd
                                                                                     : TessaryMan::PredicateArrangeOr);
}

// Starts the row's condition over for the entry chosen. The null and boolean entries are complete
// conditions and put their predicate into the filter at once; comparison, BETWEEN, IN, LIKE and
// quantified entries leave the filter empty until showInputBox has brought their values.
void QBE::cbPredicate_Click(int row)
{
    guarded(source, "cbPredicate_Click", [&] {
        // filterToSurface sets the choice to match a filter that is already filled; without this
        // return the clearing below would wipe it out.
        if (state_.loadingFilter)
            return;
        const std::shared_ptr<QBEColumnFilter> filter = columnFilterOf(row);
        if (!filter)
            return;
        const MaskRow parts = rows_[row];
        // Clearing and emptying must both precede the predicates set further down, because
        // cbExpression_Change clears the filter when it meets an empty text. The direct call is
        // needed as well, since a text that is empty already sends no change.
        filter->clearAll();
        // Emptying a text runs the expression change.
        parts.cbExpression->setEditText(QString());
        // Placed after the emptying, which disables this box through cbExpression_Change. An entry
        // such as IS NULL has no expression text but still needs its AND/OR.
        parts.cbLogOp->setEnabled(true);
        const int position = parts.cbPredicate->currentIndex();
        const TessaryDBL::Column& column = *filter->columnDefinition();
        // The entry alone is no condition yet: its values come from the editor.
        const auto askForValue = [this] { setStateExecute(enterValueHint, true); };
        if (position == entryNone) {
            parts.cbExpression->setEnabled(false);
            parts.cbLogOp->setEnabled(false);
        } else if (position >= entryFirstComparison && position <= entryLastComparison) {
            parts.cbExpression->setEnabled(true);
            askForValue();
        } else if (position == entryIsNull || position == entryIsNotNull) {
            parts.cbExpression->setEnabled(false);
            auto predicate = std::make_shared<TessaryMan::PredicateNull>();
            predicate->setIsNot(position == entryIsNotNull);
            filter->setPredicateNull(predicate);
        } else if (position == entryIsTrue || position == entryIsFalse) {
            parts.cbExpression->setEnabled(false);
            // On a column of another type the filter stays as empty as clearAll left it, although
            // the entry remains chosen.
            if (column.brivaneColType() == TessaryDBL::brivaneColTypeBoolean) {
                auto predicate = std::make_shared<TessaryMan::PredicateBool>();
                predicate->setValue(position == entryIsTrue);
                filter->setPredicateBool(predicate);
            }
        } else if ((position >= entryBetween && position <= entryNotIn) || position == entryQuantified) {
            // The range covers entries 14 to 17. LIKE and NOT LIKE, 18 and 19, are left to the
            // next branch because they need a character column.
            parts.cbExpression->setEnabled(true);
            askForValue();
        } else if (position == entryLike || position == entryNotLike) {
            // On other columns no value is asked for here, and showInputBox answers with a message
            // instead of an editor.
            if (isCharacterColumn(column)) {
                parts.cbExpression->setEnabled(true);
                askForValue();
            }
        } else {
            // A separator never stays selected in a visible box: the choice
            // moves on in the direction of the move, downwards for a click.
            if (!parts.cbPredicate->isVisible())
                return;
            // From 7 the choice goes to 6 while the Up key is held and otherwise to 8. No two
            // separators are neighbours, so one step is enough. A position outside the known
            // entries, such as -1 for no choice, falls back to the empty entry.
            if (isSeparator(position))
                parts.cbPredicate->setCurrentIndex(position + (UpArrowKey::held() ? -1 : 1));
            else
                parts.cbPredicate->setCurrentIndex(entryNone);
            // Setting the index has run this method again for the new entry, and that run has
            // taken care of the arrangement and the dirty mark.
            return;
        }
        setArrangeFromLogOp(row);
        state_.isDirty = true;
    });
}

void QBE::cbExpression_Change(int row)
{
    guarded(source, "cbExpression_Change", [&] {
        const std::shared_ptr<QBEColumnFilter> filter = columnFilterOf(row);
        if (!filter)
            return;
        const MaskRow& parts = rows_[row];
        // A condition needs both an entry and a value. When either text is empty the filter is
        // cleared, so deleting the expression removes the condition rather than comparing with an
        // empty value.
        if (parts.cbPredicate->currentText().isEmpty() || parts.cbExpression->currentText().isEmpty()) {
            parts.cbLogOp->setEnabled(false);
            filter->clearAll();
        } else {
            parts.cbLogOp->setEnabled(true);
        }
        setArrangeFromLogOp(row);
        state_.isDirty = true;
    });
}

void QBE::cbLogOp_Click(int row)
{
    guarded(source, "cbLogOp_Click", [&] {
        // A row without a column filter has no condition to join, so the dialog is not marked as
        // changed either.
        if (!columnFilterOf(row))
            return;
        setArrangeFromLogOp(row);
        state_.isDirty = true;
    });
}

void QBE::cbExpression_KeyDown(int row, int keyCode, int shift)
{
    guarded(source, "cbExpression_KeyDown", [&] {
        if (isPassiveKey(keyCode))
            return;
        // Either key removes the whole expression rather than one character; the change this
        // causes clears the filter.
        if (keyCode == PlatformKeys::vbKeyDelete || keyCode == PlatformKeys::vbKeyBack) {
            rows_[row].cbExpression->setEditText(QString());
            return;
        }
        // One modifier alone is a shortcut of its own; none, or two and
        // more, open the editor.
        if (shift != 1 && shift != 2 && shift != 4) {
            // A printable first character goes along, so typing 5 opens the editor with "5"
            // already given. A key without printable text opens it with none. The test for an
            // empty text comes first because front() needs a character.
            const QString typed = static_cast<ExpressionBox*>(rows_[row].cbExpression)->typedText();
            showInputBox(row, !typed.isEmpty() && typed.front().isPrint() ? typed : QString());
        }
    });
}

// Opens the editor that belongs to the row's chosen entry, and on OK writes the resulting values
// into the expression box. An entry without an editor, such as IS NULL, falls through all branches
// and changes no text.
void QBE::showInputBox(int row, const QString& typed)
{
    // The editors run while the event loop goes on, so the control may be gone when one closes.
    const QPointer<QBE> self(this);
    guarded(source, "showInputBox", [&] {
        const std::shared_ptr<QBEColumnFilter> filter = columnFilterOf(row);
        if (!filter)
            return;
        const TessaryUtil::StdFontPtr font =
            state_.globalInfo ? state_.globalInfo->userProfile()->getUserStdFont() : nullptr;
        const int position = rows_[row].cbPredicate->currentIndex();
        bool accepted = false;
        if (position >= entryFirstComparison && position <= entryLastComparison) {
            frmPredicateComparison dialog;
            if (font)
                dialog.setFont(*font);
            dialog.setTypedText(typed);
            // A comparison is kept in one of two predicates, and the one the filter already has
            // decides how the dialog starts. The comparison is asked second, so it wins if both
            // are present.
            std::shared_ptr<TessaryMan::PredicateDefault> byDefault = filter->predicateDefault();
            if (byDefault)
                dialog.setDefault(true);
            else
                byDefault = std::make_shared<TessaryMan::PredicateDefault>();
            std::shared_ptr<TessaryMan::PredicateComp> comparison = filter->predicateComparison();
            if (comparison)
                dialog.setDefault(false);
            else
                comparison = std::make_shared<TessaryMan::PredicateComp>();
            // Entry 3 becomes index 2, PredicateCompareSmaller. Both predicates get the operator
            // because the user can still switch between them in the dialog.
            const PredicateCompare chosen = comparisonOfEntry[position - entryFirstComparison];
            byDefault->setComparison(chosen);
            comparison->setComparison(chosen);
            dialog.setPredicateDefault(byDefault);
            dialog.setPredicateComparison(comparison);
            dialog.setColumnDefinition(filter->columnDefinition());
            if (dialog.run() != dialogCancelled) {
                // Of the two predicates handed to the dialog, the filter receives the one its
                // final setting names.
                if (dialog.isDefault())
                    filter->setPredicateDefault(byDefault);
                else
                    filter->setPredicateComparison(comparison);
                accepted = true;
            }
        } else if (position == entryBetween || position == entryNotBetween) {
            accepted = editPredicate<frmPredicateBetween, TessaryMan::PredicateBetween>(
                font, typed, *filter, &QBEColumnFilter::predicateBetween, &QBEColumnFilter::setPredicateBetween,
                &frmPredicateBetween::setPredicateBetween,
                [position](TessaryMan::PredicateBetween& p) { p.setIsNot(position == entryNotBetween); });
        } else if (position == entryIn || position == entryNotIn) {
            accepted = editPredicate<frmPredicateIn, TessaryMan::PredicateIn>(
                font, typed, *filter, &QBEColumnFilter::predicateIn, &QBEColumnFilter::setPredicateIn,
                &frmPredicateIn::setPredicateIn,
                [position](TessaryMan::PredicateIn& p) { p.setIsNot(position == entryNotIn); });
        } else if (position == entryLike || position == entryNotLike) {
            if (!isCharacterColumn(*filter->columnDefinition())) {
                TessaryUtil::messageBox(QStringLiteral("Datatypes must be compatible."), TessaryUtil::PromptButtons::Ok,
                                        TessaryUtil::PromptIcon::Critical);
            } else {
                accepted = editPredicate<frmPredicateLike, TessaryMan::PredicateLike>(
                    font, typed, *filter, &QBEColumnFilter::predicateLike, &QBEColumnFilter::setPredicateLike,
                    &frmPredicateLike::setPredicateLike,
                    [position](TessaryMan::PredicateLike& p) { p.setIsNot(position == entryNotLike); });
            }
        } else if (position == entryQuantified) {
            // There is no negated entry for this kind, so nothing needs preparing.
            accepted = editPredicate<frmPredicateQuantified, TessaryMan::PredicateQuantified>(
                font, typed, *filter, &QBEColumnFilter::predicateQuantified, &QBEColumnFilter::setPredicateQuantified,
                &frmPredicateQuantified::setPredicateQuantified, [](TessaryMan::PredicateQuantified&) {});
        }
        if (!self)
            return;
        // The text comes from the filter after the editor has stored its values. Setting it runs
        // cbExpression_Change, which enables the AND/OR box and marks the dialog as changed. After
        // a cancel the old text stays.
        if (accepted)
            rows_[row].cbExpression->setEditText(filter->getPredicateValues());
        setArrangeFromLogOp(row);
    });
}

void QBE::chkFilter_Click()
{
    guarded(source, "chkFilter_Click", [&] {
        QBEObject& table = qbeObject();
        // Stored before the refresh, so that the new reading already follows the switch.
        table.setUseFilter(chkFilter_->isChecked());
        // Without an open table there is nothing to read again.
        if (table.connection() && table.tableDefinition())
            mnuRefresh_Click();
    });
}

void QBE::filterToSurface()
{
    // cbPredicate_Click returns at once while this is set, so showing an entry does not count as a
    // new choice by the user.
    state_.loadingFilter = true;
    guarded(source, "filterToSurface", [&] {
        int row = 0;
        for (const std::shared_ptr<QBEColumnFilter>& filter : qbeObject().filter().columnFilterList()) {
            // Counted up first, so the first filter goes to row 1 and row 0 is never written.
            // Filters beyond the last mask row are not shown.
            ++row;
            if (row >= rows_.size())
                break;
            const MaskRow parts = rows_[row];
            const std::shared_ptr<TessaryMan::ColumnPredicate> active = filter->activePredicate();
            // Position 0 of the box is AND and 1 is OR. Without an active predicate the box keeps
            // its setting.
            if (active)
                parts.cbLogOp->setCurrentIndex(active->arrange() == TessaryMan::PredicateArrangeAnd ? 0 : 1);
            QString text;
            // Stays in force for a predicate type without a case below, which is then shown as the
            // first comparison with an empty text.
            int entry = entryFirstComparison;
            switch (filter->activePredicateType()) {
            case PredicateTyp::PredicateBetween:
                text = filter->getPredicateValues();
                entry = filter->predicateBetween() && filter->predicateBetween()->isNot() ? entryNotBetween
                                                                                          : entryBetween;
                break;
            case PredicateTyp::PredicateBool:
                // The value is recognised by its text: exactly "TRUE" gives the true entry and
                // every other text the false one.
                entry = filter->getPredicateValues() == QLatin1String("TRUE") ? entryIsTrue : entryIsFalse;
                break;
            case PredicateTyp::PredicateComparsion: {
                const auto comparison = filter->predicateComparison();
                // A comparison that is absent or whose operator is not in the list gives -1, and
                // the row's entry and expression are left as they are.
                entry = comparison ? entryOfComparison(comparison->comparison()) : -1;
                if (entry < 0)
                    continue;
                text = filter->getPredicateValues();
                break;
            }
            case PredicateTyp::PredicateIn:
                text = filter->getPredicateValues();
                entry = filter->predicateIn() && filter->predicateIn()->isNot() ? entryNotIn : entryIn;
                break;
            case PredicateTyp::PredicateLike:
                text = filter->getPredicateValues();
                entry = filter->predicateLike() && filter->predicateLike()->isNot() ? entryNotLike : entryLike;
                break;
            case PredicateTyp::PredicateNull:
                entry = filter->predicateNull() && filter->predicateNull()->isNot() ? entryIsNotNull : entryIsNull;
                break;
            case PredicateTyp::PredicateQuantified:
                text = filter->getPredicateValues();
                entry = entryQuantified;
                break;
            default:
                break;
            }
            parts.cbExpression->setEditText(text);
            parts.cbPredicate->setCurrentIndex(entry);
        }
    });
    // Reset outside the guarded body, so that leaving it early cannot keep the flag set and make
    // the control ignore later choices.
    state_.loadingFilter = false;
}

}  // namespace TessaryQCon
