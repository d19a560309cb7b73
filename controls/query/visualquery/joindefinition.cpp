#include "controls/query/visualquery/joindefinition.h"

#include "controls/query/reporter.h"
#include "util/twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <iterator>

namespace TessaryQCon {

namespace {

constexpr char source[] = "frmJoinDefinition";

// The one loaded dialog; empty before the first use and after an unload.
QPointer<frmJoinDefinition>& loaded()
{
    static QPointer<frmJoinDefinition> dialog;
    return dialog;
}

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
    widget->setGeometry(TessaryUtil::Twips::toPixels(left, top, width, height));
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
    setFixedSize(TessaryUtil::Twips::toPixels(0, 0, 6765, 2595).size());

    auto* ok = placed<QPushButton>(this, "cmdOk", 5340, 60, 1200, 375);
    ok->setText(tr("&OK"));
    ok->setDefault(true);
    auto* cancel = placed<QPushButton>(this, "cmdCancel", 5340, 510, 1200, 375);
    cancel->setText(tr("&Cancel"));
    connect(ok, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cancel, &QPushButton::clicked, this, &frmJoinDefinition::reject);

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
        label(this, names[k].label, names[k].caption, 120, names[k].top, 1110, 315);
        boxes[k] = placed<QLineEdit>(this, names[k].box, 1260, names[k].top, 3510, 315);
        boxes[k]->setReadOnly(true);
    }
    txtLeftTable_ = boxes[0];
    txtLeftColumn_ = boxes[1];
    txtRightTable_ = boxes[2];
    txtRightColumn_ = boxes[3];

    label(this, "lblJoinType", tr("Join Type"), 120, 1680, 2475, 240);
    cboJoinType_ = placed<QComboBox>(this, "cboJoinType", 120, 1935, 2475, 315);
    cboJoinType_->addItems({tr("Normal"), tr("Left Outer"), tr("Right Outer"), tr("Both Outer")});
    cboJoinType_->setCurrentIndex(-1);
    label(this, "lblJoinCompareOperator", tr("Join Compare Operator"), 2835, 1680, 2475, 240);
    cboJoinCompareOperator_ = placed<QComboBox>(this, "cboJoinCompareOperator", 2835, 1935, 2475, 315);
    cboJoinCompareOperator_->addItems(operators());
    cboJoinCompareOperator_->setCurrentIndex(-1);
    connect(cboJoinCompareOperator_, &QComboBox::activated, this, [this] { operatorPicked_ = true; });
}

void frmJoinDefinition::setJoinLine(std::shared_ptr<Join> join)
{
    guarded(source, "P_Set joinLine", [&] {
        join_ = std::move(join);
        joinIsModified_ = false;
        operatorPicked_ = false;
        if (!join_)
            return;
        savedJoin_.compareOperator = join_->compareOperator;
        savedJoin_.joinType = join_->joinType;
        txtLeftTable_->setText(join_->leftTableName);
        txtLeftColumn_->setText(join_->leftColumnName);
        txtRightTable_->setText(join_->rightTableName);
        txtRightColumn_->setText(join_->rightColumnName);
        const bool listed = join_->joinType >= 0 && join_->joinType < cboJoinType_->count();
        cboJoinType_->setCurrentIndex(listed ? join_->joinType : -1);
        const int position = int(operators().indexOf(join_->compareOperator));
        if (position >= 0)
            cboJoinCompareOperator_->setCurrentIndex(position);
    });
}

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
        const QString chosen =
            operatorPicked_ || operators().contains(savedJoin_.compareOperator) ? listed : savedJoin_.compareOperator;
        const std::int32_t type =
            cboJoinType_->currentIndex() >= 0 ? cboJoinType_->currentIndex() : savedJoin_.joinType;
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
    cmdCancel_Click();
    QDialog::reject();
}

// The close box unloads the dialog; the join stays as it was.
void frmJoinDefinition::closeEvent(QCloseEvent* event)
{
    joinIsModified_ = false;
    QDialog::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (loaded() == this)
        loaded() = nullptr;
    deleteLater();
}

}  // namespace TessaryQCon
