/*
 * Builds a fixed-size dialog whose controls are placed in twips, and remembers which button ended
 * it. The constructor creates the controls with the buttons hidden and positions the box; setting
 * a caption reveals a button. showEvent() and resizeEvent() run layoutBox(), which computes the
 * stored places first and then moves the widgets and the window. Clicks go through answer() and
 * keys through keyDown(); both store selection_ before they close the dialog, so it is read after
 * the modal run.
 */
#include "controls/common/genmsgbox.h"

#include "controls/common/reporter.h"
#include "controls/common/twipswidget.h"
#include "util/twips.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextLayout>

#include <cmath>

namespace TessaryCCon {

namespace {

constexpr auto source = "Tessary.GenericMsgBoxForm";

// The frame of a fixed dialog that the layout's outer sizes include, in pixels.
constexpr int framePixels = 3;
constexpr int captionPixels = 18;

}  // namespace

GenMsgBox::GenMsgBox()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , lblText_(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Dialog Caption"));
    lblText_->setObjectName("lblText");
    lblText_->setWordWrap(true);
    lblText_->setTextFormat(Qt::PlainText);
    lblText_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textPlace_ = QRectF(250, 250, 5535, 1335);
    TessaryUtil::Twips::place(lblText_, textPlace_);
    lblText_->installEventFilter(this);

    const double designLefts[] = {120, 1920, 3720, 5520};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QPushButton(QStringLiteral("Button%1").arg(i + 1), this);
        button->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        buttonPlaces_[i] = QRectF(designLefts[i], 2640, 1500, 325);
        TessaryUtil::Twips::place(button, buttonPlaces_[i]);
        button->hide();
        button->installEventFilter(this);
        // The index is captured by value because the loop variable is gone when a click arrives.
        connect(button, &QPushButton::clicked, this, [this, i] { answer(i); });
        buttons_[i] = button;
    }
    buttons_[0]->setDefault(true);
    box_ = QRectF(0, 0, 10050, 3195);
    load();
}

GenMsgBox::~GenMsgBox() = default;

void GenMsgBox::load()
{
    guarded(source, "form_Load", [&] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRectF work = screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1024, 768);
        const QPointF origin = twipsOf(work.topLeft());
        const QPointF extent = twipsOf(QPointF(work.width(), work.height()));
        // The corner goes 2000 twips left of the middle of the work area and 1000 above it,
        // whatever the box's size. At 15 twips a pixel, 1024 by 768 is 15360 by 11520, which gives
        // (5680, 4760).
        box_.moveTopLeft(QPointF(origin.x() + extent.x() / 2 - 2000, origin.y() + extent.y() / 2 - 1000));
        applyBox();
    });
}

QPushButton* GenMsgBox::checkedButton(int index) const
{
    if (index < 0 || index > 3) {
        throw TessaryUtil::RuntimeError(ControlArrayElementMissing,
                                        QStringLiteral("Control array element '%1' doesn't exist").arg(index));
    }
    return buttons_[index];
}

QString GenMsgBox::button(int index)
{
    return guarded(source, "P_GET_Button", [&] { return checkedButton(index)->text(); }, QString());
}

void GenMsgBox::setButton(int index, const QString& caption)
{
    guarded(source, "P_LET_Button", [&] {
        QPushButton* button = checkedButton(index);
        button->setText(caption);
        button->show();
    });
}

void GenMsgBox::setDefaultButton(int index)
{
    // Stored unchecked; layoutBox() passes it through checkedButton(), so a bad index is reported
    // at layout.
    guarded(source, "P_LET_DefaultButton", [&] { defaultButton_ = index; });
}

void GenMsgBox::setEscapeButton(int index)
{
    guarded(source, "P_LET_EscapeButton", [&] { escapeButton_ = index; });
}

QString GenMsgBox::text()
{
    return guarded(source, "P_GET_Text", [&] { return lblText_->text(); }, QString());
}

void GenMsgBox::setText(const QString& text)
{
    guarded(source, "P_LET_Text", [&] { lblText_->setText(text); });
}

int GenMsgBox::selection()
{
    return guarded(source, "P_GET_Selection", [&] { return selection_; }, 0);
}

void GenMsgBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    layoutBox();
}

void GenMsgBox::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutBox();
}

void GenMsgBox::layoutBox()
{
    // applyBox() changes the window's size, which can call resizeEvent() and so this method again;
    // the flag stops the nested run.
    if (layingOut_)
        return;
    layingOut_ = true;
    guarded(source, "form_Resize", [&] {
        QPushButton* focused = checkedButton(defaultButton_);
        // isHidden() tells whether the button itself was hidden, even while the dialog is not yet
        // on screen, which isVisible() would not.
        if (!focused->isHidden())
            focused->setFocus();

        // With three shown buttons 1500 wide, the lefts are 200, 1900 and 3600 and x ends at 5300,
        // so the box is 5380 wide and the text 4800.
        double x = 200;
        for (int i = 0; i < 4; ++i) {
            if (buttons_[i]->isHidden())
                continue;
            buttonPlaces_[i].moveLeft(x);
            x = std::round(buttonPlaces_[i].left() + buttonPlaces_[i].width() + 200);
        }
        box_.setWidth(x + 80);
        textPlace_.setWidth(box_.width() - 580);
        textPlace_.setHeight(textHeight(textPlace_.width()));
        // Hidden buttons move too, because the box's height is taken from button 0 whether it is
        // shown or not.
        for (QRectF& place : buttonPlaces_)
            place.moveTop(textPlace_.height() + 600);
        box_.setHeight(buttonPlaces_[0].height() + buttonPlaces_[0].top() + 550);

        TessaryUtil::Twips::place(lblText_, textPlace_);
        for (int i = 0; i < 4; ++i)
            TessaryUtil::Twips::place(buttons_[i], buttonPlaces_[i]);
        applyBox();
    });
    layingOut_ = false;
}

void GenMsgBox::applyBox()
{
    // A box of 10050 by 3195 twips at 15 a pixel is 670 by 213 outside, which leaves 664 by 189
    // for the dialog's own area.
    const QRect outer = TessaryUtil::Twips::toPixels(box_);
    setFixedSize(std::max(1, outer.width() - 2 * framePixels),
                 std::max(1, outer.height() - 2 * framePixels - captionPixels));
    move(outer.topLeft());
}

double GenMsgBox::textHeight(double widthTwips) const
{
    const int width = std::max(1, TessaryUtil::Twips::toPixelsX(widthTwips));
    QString text = lblText_->text();
    // QTextLayout lays out a single paragraph and breaks at a line separator, not at a newline.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, lblText_->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    int lines = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine(), which starts where this line ends.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    const int lineHeight = QFontMetrics(lblText_->font()).lineSpacing();
    return std::max(1, lines) * lineHeight * TessaryUtil::Twips::perPixelY();
}

void GenMsgBox::answer(int index)
{
    guarded(source, "cmdButton_Click", [&] {
        selection_ = index;
        accept();
    });
}

bool GenMsgBox::keyDown(QKeyEvent* event)
{
    return guarded(source, "form_KeyDown", [&] {
        if (event->key() != Qt::Key_Escape)
            return false;
        // QDialog would close on Esc by itself but leave selection_ unchanged, so the key is
        // answered here and returned as handled.
        selection_ = escapeButton_;
        reject();
        return true;
    }, false);
}

void GenMsgBox::keyPressEvent(QKeyEvent* event)
{
    if (!keyDown(event))
        QDialog::keyPressEvent(event);
}

bool GenMsgBox::eventFilter(QObject* watched, QEvent* event)
{
    // Keys reach the box before its controls.
    if (event->type() == QEvent::KeyPress && keyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void GenMsgBox::closeEvent(QCloseEvent* event)
{
    // The base handler is not called, as it would reject the dialog without an answer.
    event->ignore();
}

}  // namespace TessaryCCon
