#include "controls/query/formdialog/predicatedialog.h"

#include "controls/query/reporter.h"
#include "dblayer/column.h"
#include "dblayer/enums.h"
#include "util/prompt.h"
#include "util/stdfont.h"
#include "util/twips.h"
#include "util/windowplacement.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace TessaryQCon {

namespace {

// Twips of the classic layout: the buttons, the margin around the frame and
// the buttons, the gap between two buttons.
constexpr double buttonWidth = 1200;
constexpr double buttonHeight = 375;
constexpr double margin = 120;
constexpr double buttonGap = 105;
// The frame's caption reaches above the frame's own margin.
constexpr double frameTop = 45;

QPushButton* button(QWidget* parent, const char* name, const QString& caption, double left, double top)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    TessaryUtil::Twips::place(button, left, top, buttonWidth, buttonHeight);
    return button;
}

}  // namespace

PredicateDialog::PredicateDialog(const Form& form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , formName_(form.name)
{
    setObjectName(QString::fromLatin1(form.name));
    setWindowTitle(form.caption);
    // Wide enough for the whole title in the window's title bar.
    const double width =
        std::max(form.size.width(), double(TessaryUtil::Twips::fromPixelsX(TessaryUtil::titleBarWidth(*this))));
    TessaryUtil::Twips::setFixedSize(this, width, form.size.height());

    const double buttonLeft = width - margin - buttonWidth;
    cmdOk_ = button(this, "cmdOk", form.okCaption, buttonLeft, margin);
    cmdOk_->setDefault(true);
    auto* cmdCancel = button(this, "cmdCancel", QStringLiteral("&Cancel"), buttonLeft, margin + buttonHeight + buttonGap);
    if (form.listButtons) {
        const double removeTop = form.size.height() - margin - buttonHeight;
        cmdAdd_ = button(this, "cmdAdd", QStringLiteral("&Add"), buttonLeft, removeTop - buttonGap - buttonHeight);
        cmdRemove_ = button(this, "cmdRemove", QStringLiteral("&Remove"), buttonLeft, removeTop);
    }

    frame_ = new QGroupBox(form.frameCaption, this);
    frame_->setObjectName(QStringLiteral("fraPredicate"));
    TessaryUtil::Twips::place(frame_, margin, frameTop, buttonLeft - 2 * margin,
                              form.size.height() - frameTop - margin);
    frameLayout_ = new QVBoxLayout(frame_);
    frameLayout_->setContentsMargins(6, 2, 6, 6);
    frameLayout_->setSpacing(2);
    frameLayout_->addStretch();

    connect(cmdOk_, &QPushButton::clicked, this, [this] { rule("cmdOk_Click", [this] { okClicked(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int PredicateDialog::run()
{
    closed_ = false;
    TessaryUtil::prompt().exec(*this, QString::fromLatin1(formName_));
    if (!closed_)
        done(QDialog::Rejected);
    return outcome_;
}

void PredicateDialog::setColumnDefinition(std::shared_ptr<const TessaryDBL::Column> column)
{
    rule("columnDefinition", [&] {
        column_ = std::move(column);
        columnGiven();
    });
}

void PredicateDialog::setFont(const TessaryUtil::StdFont& font)
{
    rule("setFont", [&] {
        for (QWidget* control : std::as_const(entryControls_))
            control->setFont(font.toQFont());
    });
}

void PredicateDialog::done(int result)
{
    // Cancel, Escape and the close box all end here.
    if (result != QDialog::Accepted)
        rule("Form_Unload", [this] { restoreBackup(); });
    outcome_ = result == QDialog::Accepted ? 0 : dialogCancelled;
    closed_ = true;
    QDialog::done(result);
}

void PredicateDialog::showEvent(QShowEvent* event)
{
    // The dialog opens in its first control, or with typed text in its first
    // text box; Tab goes on through the frame's controls, then the buttons.
    if (!focusWidget()) {
        for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
            const bool wanted = typedText_.isEmpty() ? bool(widget->focusPolicy() & Qt::TabFocus)
                                                     : qobject_cast<QLineEdit*>(widget) != nullptr;
            if (frame_->isAncestorOf(widget) && wanted && widget->isEnabled()) {
                // A box that takes typed text keeps it unselected.
                widget->setFocus(typedText_.isEmpty() ? Qt::TabFocusReason : Qt::OtherFocusReason);
                break;
            }
        }
    }
    // The typed text goes in once the box has the focus, after the box's own
    // focus handling has selected its text.
    if (auto* box = qobject_cast<QLineEdit*>(focusWidget()); box && !typedText_.isEmpty()) {
        typedBox_ = box;
        box->installEventFilter(this);
    }
    QDialog::showEvent(event);
}

bool PredicateDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != typedBox_ || event->type() != QEvent::FocusIn)
        return QDialog::eventFilter(watched, event);
    QLineEdit* box = typedBox_;
    box->removeEventFilter(this);
    typedBox_ = nullptr;
    box->event(event);
    // The key typed over the value replaces it, as over a selected field.
    box->selectAll();
    box->insert(typedText_);
    typedText_.clear();
    return true;
}

void PredicateDialog::rule(const char* procedure, const std::function<void()>& body) const
{
    guarded(formName_, procedure, body);
}

bool PredicateDialog::isCharacterColumn() const
{
    return column_ && (column_->brivaneColType() == TessaryDBL::brivaneColTypeChar ||
                       column_->brivaneColType() == TessaryDBL::brivaneColTypeVarChar);
}

void PredicateDialog::addControl(QWidget* control, int stretch)
{
    frameLayout_->insertWidget(frameLayout_->count() - 1, control, stretch);
}

QLabel* PredicateDialog::addLabel(const char* name, const QString& caption)
{
    auto* label = new QLabel(caption);
    label->setObjectName(QString::fromLatin1(name));
    addControl(label);
    return label;
}

QLineEdit* PredicateDialog::addTextBox(const char* name)
{
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    addControl(box);
    addEntryControl(box);
    return box;
}

QCheckBox* PredicateDialog::addCheckBox(const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(QString::fromLatin1(name));
    addControl(box);
    return box;
}

}  // namespace TessaryQCon
