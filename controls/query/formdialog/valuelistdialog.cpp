/*
 * Edits a predicate's value list while it is shown: Add and Remove change the list widget and the
 * predicate side by side, so neither has to be rebuilt from the other. givePredicate takes a copy
 * for undoing and fills the controls, and restoreBackup writes that copy back. A derived dialog
 * must call addListControls first, since the other methods use the controls it creates, and it
 * joins in through valueTyped, valueAdded, valuesRemoved and copyOwnFields.
 */
#include "controls/query/formdialog/valuelistdialog.h"

#include "management/query/listpredicates.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace TessaryQCon {

ValueListDialog::ValueListDialog(const Form& form, QWidget* parent)
    : PredicateDialog(
          [&] {
              // The base class is built before this body runs, so the flag must already be set in
              // the form it receives; the form is const, hence the copy.
              Form withButtons = form;
              withButtons.listButtons = true;
              return withButtons;
          }(),
          parent)
{
    connect(cmdAdd(), &QPushButton::clicked, this, [this] { rule("cmdAdd_Click", [this] { add(); }); });
    connect(cmdRemove(), &QPushButton::clicked, this, [this] { rule("cmdRemove_Click", [this] { remove(); }); });
}

ValueListDialog::~ValueListDialog() = default;

void ValueListDialog::addListControls(const char* valueLabel, const QString& valueCaption,
                                      QAbstractItemView::SelectionMode selection)
{
    addLabel(valueLabel, valueCaption);
    txtIn_ = addTextBox("txtIn");
    addLabel("lblExpressionList", QStringLiteral("Expression List"));
    lstExpressionList_ = new QListWidget;
    lstExpressionList_->setObjectName(QStringLiteral("lstExpressionList"));
    lstExpressionList_->setSelectionMode(selection);
    // The list takes the height the other controls leave.
    lstExpressionList_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    addControl(lstExpressionList_, 1);
    addEntryControl(lstExpressionList_);
    chkIncludeEmptyString_ = addCheckBox("chkIncludeEmptyString", QStringLiteral("List includes empty string"));

    connect(txtIn_, &QLineEdit::textChanged, this, [this](const QString& text) {
        rule("txtIn_Change", [&] {
            cmdAdd()->setEnabled(!text.isEmpty());
            valueTyped();
        });
    });
    connect(chkIncludeEmptyString_, &QCheckBox::toggled, this, [this](bool checked) {
        rule("chkIncludeEmptyString_Click", [&] {
            if (edited_)
                edited_->setIncludeEmptyString(checked);
        });
    });
}

// With a predicate, `backup` must not be null either, because it is dereferenced to take the copy.
void ValueListDialog::givePredicate(std::shared_ptr<TessaryMan::ValueListPredicate> predicate,
                                    std::unique_ptr<TessaryMan::ValueListPredicate> backup)
{
    if (!predicate)
        return;
    edited_ = std::move(predicate);
    backup_ = std::move(backup);
    copyPredicate(*edited_, *backup_);
    lstExpressionList_->clear();
    lstExpressionList_->addItems(edited_->valueList().values());
    // A change here fires toggled, which writes the same value back into the predicate and so
    // alters nothing.
    chkIncludeEmptyString_->setChecked(edited_->includeEmptyString());
    cmdRemove()->setEnabled(listCount() > 0);
}

int ValueListDialog::listCount() const
{
    return lstExpressionList_->count();
}

bool ValueListDialog::okRuleHolds() const
{
    // False until a predicate is given, so OK then only moves the focus.
    return edited_ && (!edited_->valueList().isEmpty() || (isCharacterColumn() && edited_->includeEmptyString()));
}

void ValueListDialog::add()
{
    const QString value = txtIn_->text();
    // When addValue refuses the value, the widget gets no entry either, which keeps the two lists
    // in step.
    if (edited_ && !value.isEmpty() && edited_->addValue(value)) {
        lstExpressionList_->addItem(value);
        cmdRemove()->setEnabled(true);
        selectValueBox();
    }
    // Runs even when nothing was added.
    valueAdded();
}

void ValueListDialog::remove()
{
    // The entries below a removed one move up into its place.
    for (int row = 0; row < lstExpressionList_->count();) {
        // The row advances only past an entry that stays: with A, B and C listed and A and B
        // selected, removing A moves B to row 0, which is tested next.
        if (!lstExpressionList_->item(row)->isSelected()) {
            ++row;
            continue;
        }
        if (edited_)
            edited_->removeValue(lstExpressionList_->item(row)->text());
        // takeItem hands the item's ownership to the caller, so it is deleted here, after its text
        // was read.
        delete lstExpressionList_->takeItem(row);
    }
    lstExpressionList_->clearSelection();
    valuesRemoved();
    selectValueBox();
}

void ValueListDialog::selectValueBox()
{
    // The next value typed replaces the one before.
    txtIn_->selectAll();
    txtIn_->setFocus();
}

void ValueListDialog::columnGiven()
{
    // A tick already set stays; okRuleHolds ignores it when the column is not a character column.
    chkIncludeEmptyString_->setEnabled(isCharacterColumn());
}

void ValueListDialog::okClicked()
{
    if (okRuleHolds())
        accept();
    else
        txtIn_->setFocus();
}

void ValueListDialog::restoreBackup()
{
    // Writes into the same object the caller shares, so other holders of the predicate see the old
    // values again.
    if (edited_ && backup_)
        copyPredicate(*backup_, *edited_);
}

// `from` and `to` must be different objects, as the list of `to` is emptied before the values of
// `from` are read.
void ValueListDialog::copyPredicate(const TessaryMan::ValueListPredicate& from, TessaryMan::ValueListPredicate& to)
{
    to.setArrange(from.arrange());
    copyOwnFields(from, to);
    to.setIncludeEmptyString(from.includeEmptyString());
    // Afterwards the list holds exactly the values of `from`, in its order.
    auto& values = to.valueList();
    while (!values.isEmpty())
        values.remove(1);
    for (const QString& value : from.valueList().values())
        to.addValue(value);
}

}  // namespace TessaryQCon
