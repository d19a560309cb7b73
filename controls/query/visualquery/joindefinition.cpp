/*
 * Edits the type and the compare operator of one join in a dialog that is kept between uses. The
 * caller gets it from instance(), hands over the join with setJoinLine and shows it; OK writes the
 * choices into the shared join, while Cancel puts the noted values back. setJoinLine has to come
 * before each showing, since it notes those values and resets the flags. Closing by the close box
 * also drops the dialog, so the next instance() builds a new one.
 */
#include "controls/query/visualquery/joindefinition.h"

#include "controls/query/reporter.h"
#include "util/twips.h"

#include <QCloseEvent>
#include <QEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <iterator>

namespace TessaryQCon {

namespace {

constexpr char source[] = "frmJoinDefinition";

// The one loaded dialog; empty before the first use and after an unload.
QPointer<frmJoinDefinition>& loaded()
{
    // The QPointer empties itself when the dialog is destroyed, for example along with its parent
    // window.
    static QPointer<frmJoinDefinition> dialog;
    return dialog;
}

// The design places in twips: a name label and its box on each row, the
// buttons right of the boxes.
constexpr double formWidth = 6765;
constexpr double formHeight = 2595;
constexpr double labelLeft = 120;
constexpr double labelWidth = 1110;
constexpr double boxLeft = 1260;
constexpr double buttonLeft = 5340;
constexpr double listLabelTop = 1680;
constexpr double listLabelHeight = 240;
constexpr double listTop = 1935;
constexpr double listWidth = 2475;

// Fills the operator list and also finds a join's operator in it, so a position here is the same
// entry in the combo box.
QStringList operators()
{
    return {QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("="),
            QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
}

template <typename Widget>
Widget* placed(QWidget* parent, const char* name, double left, double top, double width, double height)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    TessaryUtil::Twips::place(widget, left, top, width, height);
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, double left, double top, double width,
              double height)
{
    auto* text = placed<QLabel>(parent, name, left, top, width, height);
    text->setText(caption);
    return text;
}

}  // namespace

frmJoinDefinition& frmJoinDefinition::instance(QWidget* owner)
{
    QWidget* window = owner ? owner->window() : nullptr;
    QPointer<frmJoinDefinition>& dialog = loaded();
    if (!dialog)
        dialog = new frmJoinDefinition(window);
    else if (dialog->parentWidget() != window)
        dialog->setParent(window, dialog->windowFlags());
    return *dialog;
}

frmJoinDefinition::frmJoinDefinition(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QLatin1String(source));
    setWindowTitle(tr("Join Definition"));
    TessaryUtil::Twips::setFixedSize(this, formWidth, formHeight);

    cmdOk_ = placed<QPushButton>(this, "cmdOk", buttonLeft, 60, 1200, 375);
    cmdOk_->setText(tr("&OK"));
    cmdOk_->setDefault(true);
    cmdCancel_ = placed<QPushButton>(this, "cmdCancel", buttonLeft, 510, 1200, 375);
    cmdCancel_->setText(tr("&Cancel"));
    connect(cmdOk_, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel_, &QPushButton::clicked, this, &frmJoinDefinition::reject);

    // The order ties the rows to the box members assigned below and to the pairs of label and box
    // in fitCaptions.
    const struct {
        const char* label;
        QString caption;
        const char* box;
        double top;
    } names[] = {
        {"lblLeftTable", tr("Left Table:"), "txtLeftTable", 72},
        {"lblLeftColumn", tr("Left Column:"), "txtLeftColumn", 468},
        {"lblRightTable", tr("Right Table:"), "txtRightTable", 852},
        {"lblRightColumn", tr("Right Column:"), "txtRightColumn", 1248},
    };
    QLineEdit* boxes[4] = {};
    for (std::size_t k = 0; k < std::size(names); ++k) {
        nameLabels_[k] = label(this, names[k].label, names[k].caption, labelLeft, names[k].top, labelWidth, 315);
        boxes[k] = placed<QLineEdit>(this, names[k].box, boxLeft, names[k].top, 3510, 315);
        boxes[k]->setReadOnly(true);
    }
    txtLeftTable_ = boxes[0];
    txtLeftColumn_ = boxes[1];
    txtRightTable_ = boxes[2];
    txtRightColumn_ = boxes[3];

    listLabels_[0] = label(this, "lblJoinType", tr("Join Type"), 120, listLabelTop, listWidth, listLabelHeight);
    cboJoinType_ = placed<QComboBox>(this, "cboJoinType", 120, listTop, 2475, 315);
    // The position is the stored joinType: 0 is Normal, 3 is Both Outer. Reordering the entries
    // would change the meaning of existing joins.
    cboJoinType_->addItems({tr("Normal"), tr("Left Outer"), tr("Right Outer"), tr("Both Outer")});
    // Filling an empty combo box selects its first entry; -1 takes that back.
    cboJoinType_->setCurrentIndex(-1);
    listLabels_[1] =
        label(this, "lblJoinCompareOperator", tr("Join Compare Operator"), 2835, listLabelTop, listWidth, listLabelHeight);
    cboJoinCompareOperator_ = placed<QComboBox>(this, "cboJoinCompareOperator", 2835, listTop, 2475, 315);
    cboJoinCompareOperator_->addItems(operators());
    cboJoinCompareOperator_->setCurrentIndex(-1);
    // activated comes only from the user's choice, not from setCurrentIndex, so loading a join
    // does not count as picking.
    connect(cboJoinCompareOperator_, &QComboBox::activated, this, [this] { operatorPicked_ = true; });
    fitCaptions();
}

// Widens and lowers the layout for captions that need more room than the design gives. The shifts
// are added to the design's places, not to the current ones, so repeated calls do not add up.
void frmJoinDefinition::fitCaptions()
{
    guarded(source, "fitCaptions", [&] {
        namespace Twips = TessaryUtil::Twips;
        // Starting at 0 means the layout never gets narrower than designed. At 15 twips a pixel a
        // label has 74 pixels; a caption needing 90 gives 16, which moves the boxes from 84 to 100
        // and the buttons from 356 to 372.
        int extra = 0;
        for (const QLabel* caption : nameLabels_)
            extra = std::max(extra, caption->sizeHint().width() - Twips::toPixelsX(labelWidth));
        const QList<QLineEdit*> boxes{txtLeftTable_, txtLeftColumn_, txtRightTable_, txtRightColumn_};
        for (int k = 0; k < boxes.size(); ++k) {
            nameLabels_[k]->resize(Twips::toPixelsX(labelWidth) + extra, nameLabels_[k]->height());
            boxes[k]->move(Twips::toPixelsX(boxLeft) + extra, boxes[k]->y());
        }
        for (QPushButton* button : {cmdOk_, cmdCancel_})
            button->move(Twips::toPixelsX(buttonLeft) + extra, button->y());
        // The lists' labels take their text's height; the lists and the dialog's lower edge move down.
        int lower = 0;
        for (const QLabel* caption : listLabels_)
            lower = std::max(lower, caption->sizeHint().height() - Twips::toPixelsY(listLabelHeight));
        // They may widen to the right, where nothing stands beside them.
        int width = Twips::toPixelsX(formWidth) + extra;
        for (QLabel* caption : listLabels_) {
            caption->resize(std::max(Twips::toPixelsX(listWidth), caption->sizeHint().width()),
                            Twips::toPixelsY(listLabelHeight) + lower);
            // QRect's right() is the last pixel inside, hence the 1. At 15 twips a pixel, a label
            // at 189 that needs 280 pixels ends at 469; with a margin of 8 the dialog becomes at
            // least 477 wide.
            width = std::max(width, caption->geometry().right() + 1 + Twips::toPixelsX(labelLeft));
        }
        for (QComboBox* list : {cboJoinType_, cboJoinCompareOperator_})
            list->move(list->x(), Twips::toPixelsY(listTop) + lower);
        setFixedSize(width, Twips::toPixelsY(formHeight) + lower);
    });
}

// The captions' size hints depend on the font, so a new font needs the whole layout again.
void frmJoinDefinition::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // A font may come while the constructor still builds the dialog.
    if (event->type() == QEvent::FontChange && cboJoinCompareOperator_)
        fitCaptions();
}

void frmJoinDefinition::setJoinLine(std::shared_ptr<Join> join)
{
    guarded(source, "P_Set joinLine", [&] {
        join_ = std::move(join);
        joinIsModified_ = false;
        operatorPicked_ = false;
        // Without a join only the flags are reset; the boxes keep their earlier texts.
        if (!join_)
            return;
        // OK compares against these two values and Cancel restores them.
        savedJoin_.compareOperator = join_->compareOperator;
        savedJoin_.joinType = join_->joinType;
        txtLeftTable_->setText(join_->leftTableName);
        txtLeftColumn_->setText(join_->leftColumnName);
        txtRightTable_->setText(join_->rightTableName);
        txtRightColumn_->setText(join_->rightColumnName);
        // A type outside the list shows as no selection; cmdOk_Click then falls back to the saved
        // type.
        const bool listed = join_->joinType >= 0 && join_->joinType < cboJoinType_->count();
        cboJoinType_->setCurrentIndex(listed ? join_->joinType : -1);
        const int position = int(operators().indexOf(join_->compareOperator));
        if (position >= 0)
            cboJoinCompareOperator_->setCurrentIndex(position);
    });
}

// Sets the font of the four name boxes only; labels, lists and buttons keep theirs.
void frmJoinDefinition::setFont(const QFont& font)
{
    guarded(source, "setFont", [&] {
        for (QLineEdit* box : {txtLeftTable_, txtLeftColumn_, txtRightTable_, txtRightColumn_})
            box->setFont(font);
    });
}

void frmJoinDefinition::cmdOk_Click()
{
    guarded(source, "cmdOk_Click", [&] {
        // An operator or a type the lists have no entry for stays until the
        // user picks one: the operator list still shows an earlier join's.
        const int position = cboJoinCompareOperator_->currentIndex();
        const QString listed = position >= 0 ? cboJoinCompareOperator_->currentText() : QStringLiteral("=");
        // A saved operator "LIKE" stays "LIKE" unless the user picks another; a saved "=" takes
        // whatever the list shows.
        const QString chosen =
            operatorPicked_ || operators().contains(savedJoin_.compareOperator) ? listed : savedJoin_.compareOperator;
        const std::int32_t type =
            cboJoinType_->currentIndex() >= 0 ? cboJoinType_->currentIndex() : savedJoin_.joinType;
        // Confirming without a change leaves this false, so the caller can tell whether the join
        // needs drawing or saving again.
        joinIsModified_ = join_ && (chosen != savedJoin_.compareOperator || type != savedJoin_.joinType);
        if (joinIsModified_) {
            join_->compareOperator = chosen;
            join_->joinType = type;
        }
    });
    accept();
}

void frmJoinDefinition::cmdCancel_Click()
{
    guarded(source, "cmdCancel_Click", [&] {
        joinIsModified_ = false;
        if (!join_)
            return;
        join_->compareOperator = savedJoin_.compareOperator;
        join_->joinType = savedJoin_.joinType;
    });
}

// Cancel and Escape.
void frmJoinDefinition::reject()
{
    // Restores the join before the dialog closes, so the caller finds the old values in it.
    cmdCancel_Click();
    QDialog::reject();
}

// The close box unloads the dialog; the join stays as it was.
void frmJoinDefinition::closeEvent(QCloseEvent* event)
{
    joinIsModified_ = false;
    QDialog::closeEvent(event);
    // A refused close keeps the dialog loaded.
    if (!event->isAccepted())
        return;
    // Emptied at once because deleteLater leaves the object alive until control is back in an
    // event loop; an instance() call before then must not get the dialog that is going.
    if (loaded() == this)
        loaded() = nullptr;
    deleteLater();
}

}  // namespace TessaryQCon
