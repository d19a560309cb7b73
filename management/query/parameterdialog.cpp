/*
 * Builds a modal-style form with one text box per parameter name and hands back the values typed.
 * The boxes are created in the order of the names and confirm reads them in that order, so
 * position alone ties a value to its parameter. Results are stored only once every box is filled;
 * until then ok stays false and the list of values empty.
 */
#include "management/query/parameterdialog.h"

#include "util/twips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace TessaryMan {

namespace {

// Layout in twips: rows of a label and a box, OK below, at most 3300 high.
constexpr int labelHeight = 288;
constexpr int boxHeight = 315;
constexpr int okHeight = 375;
constexpr int okWidth = 1200;
constexpr int dialogWidth = 5520;
constexpr int maxDialogHeight = 3300;

}  // namespace

frmGetParameters::frmGetParameters(const QStringList& names, const QString& statement,
                                   const std::optional<QFont>& font, QWidget* parent)
    : QDialog(parent)
{
    using namespace TessaryUtil::Twips;
    setObjectName(QStringLiteral("frmGetParameters"));
    setWindowTitle(caption(statement));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint & ~Qt::WindowMinMaxButtonsHint);

    auto* rows = new QWidget;
    auto* rowLayout = new QVBoxLayout(rows);
    // The layouts and the scroll area take ownership of these widgets, so boxes_ holds plain
    // pointers that must not be deleted separately.
    for (const QString& name : names) {
        auto* label = new QLabel(name);
        auto* box = new QLineEdit;
        if (font)
            box->setFont(*font);
        label->setBuddy(box);
        rowLayout->addWidget(label);
        rowLayout->addWidget(box);
        boxes_.append(box);
    }
    // Takes up the spare height, so that a few rows stay together at the top.
    rowLayout->addStretch();

    scrollArea_ = new QScrollArea;
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setWidget(rows);

    okButton_ = new QPushButton(tr("&OK"));
    okButton_->setDefault(true);
    okButton_->setMinimumSize(toPixelsX(okWidth), toPixelsY(okHeight));
    connect(okButton_, &QPushButton::clicked, this, &frmGetParameters::confirm);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scrollArea_, 1);
    layout->addLayout(buttons);

    // Three names need 603 * 4 + 850 = 3262 twips and fit; four need 3865, so the height stays at
    // 3300 and the rows scroll.
    const int rowsHeight = (labelHeight + boxHeight) * int(names.size() + 1) + 2 * okHeight + 100;
    setFixedSize(toPixelsX(dialogWidth), toPixelsY(qMin(rowsHeight, maxDialogHeight)));
    if (!boxes_.isEmpty())
        boxes_.first()->setFocus();
}

QString frmGetParameters::caption(const QString& statement)
{
    return QStringLiteral("Get Parameters for ") + statement.left(10) +
           (statement.size() >= 10 ? QStringLiteral("...") : QString());
}

void frmGetParameters::confirm()
{
    QStringList values;
    for (QLineEdit* box : boxes_) {
        // Stops at the first empty box, scrolling to it since it may be out of view. The values
        // gathered so far are dropped with the local list.
        if (box->text().isEmpty()) {
            scrollArea_->ensureWidgetVisible(box);
            box->setFocus();
            return;
        }
        values.append(box->text());
    }
    parameters_ = values;
    ok_ = true;
    accept();
}

}  // namespace TessaryMan
