/*
 * Draws a picture button into buffer_ and reports mouse use to the host. The setters store a value
 * and announce it; those that change the look at once go on to drawState(), which fills the buffer
 * and asks for a repaint. state_ is changed by setState() alone: a press, a release or a change of
 * enabled draws another state without storing it, and a resize draws state_ again.
 */
#include "controls/common/picbutton.h"

#include "controls/common/propertybag.h"
#include "platform/keycodes/keycodes.h"
#include "util/twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <qdrawutil.h>

namespace TessaryCCon {

using PlatformKeys::buttonMask;
using PlatformKeys::shiftMask;

namespace {

const QString borderName = QStringLiteral("Border");
const QString enabledName = QStringLiteral("Enabled");
const QString stateName = QStringLiteral("State");
const QString stretchName = QStringLiteral("Stretch");
const QString pictureUpName = QStringLiteral("PictureUp");
const QString pictureDownName = QStringLiteral("PictureDown");
const QString pictureDisabledName = QStringLiteral("PictureDisabled");

}  // namespace

PicButton::PicButton(QWidget* parent) : QWidget(parent)
{
    // Qt need not clear the background first, because drawState() fills the whole buffer, which it
    // keeps at the widget's size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    resize(sizeHint());
}

QSize PicButton::sizeHint() const
{
    // The design size: 540 by 525 twips.
    return QSize(TessaryUtil::Twips::toPixelsX(540), TessaryUtil::Twips::toPixelsY(525));
}

void PicButton::setBorder(int border)
{
    border_ = border;
    emit PropertyChanged(borderName);
    drawState(state_);
}

void PicButton::setState(int state)
{
    state_ = state;
    emit PropertyChanged(stateName);
    drawState(state_);
}

void PicButton::setStretch(bool stretch)
{
    stretch_ = stretch;
    emit PropertyChanged(stretchName);
    drawState(state_);
}

// With no pictures yet, setting A fills all three. Setting B later leaves the down and disabled
// pictures at A, since they are no longer null.
void PicButton::setPictureUp(const QPixmap& picture)
{
    pictureUp_ = picture;
    if (pictureDown_.isNull()) {
        pictureDown_ = picture;
        emit PropertyChanged(pictureDownName);
    }
    if (pictureDisabled_.isNull()) {
        pictureDisabled_ = picture;
        emit PropertyChanged(pictureDisabledName);
    }
    emit PropertyChanged(pictureUpName);
    drawState(Up);
}

void PicButton::setPictureDown(const QPixmap& picture)
{
    pictureDown_ = picture;
    emit PropertyChanged(pictureDownName);
}

void PicButton::setPictureDisabled(const QPixmap& picture)
{
    pictureDisabled_ = picture;
    emit PropertyChanged(pictureDisabledName);
}

void PicButton::refresh()
{
    update();
}

void PicButton::readProperties(const PropertyBag& bag)
{
    if (const auto value = bag.readInt(borderName, 1))
        setBorder(*value);
    if (const auto value = bag.readBool(enabledName, true))
        setEnabled(*value);
    if (const auto value = bag.readInt(stateName, Up))
        setState(*value);
    if (const auto value = bag.readBool(stretchName, false))
        setStretch(*value);
    // The up picture comes first: it fills the two others where they are empty, and their own
    // stored pictures then replace the fill.
    if (const auto value = bag.readPixmap(pictureUpName))
        setPictureUp(*value);
    if (const auto value = bag.readPixmap(pictureDownName))
        setPictureDown(*value);
    if (const auto value = bag.readPixmap(pictureDisabledName))
        setPictureDisabled(*value);
}

void PicButton::writeProperties(PropertyBag& bag) const
{
    bag.writeProperty(borderName, border_, 1);
    bag.writeProperty(enabledName, isEnabled(), true);
    bag.writeProperty(stateName, state_, int(Up));
    bag.writeProperty(stretchName, stretch_, false);
    bag.writeProperty(pictureUpName, pictureUp_);
    bag.writeProperty(pictureDownName, pictureDown_);
    bag.writeProperty(pictureDisabledName, pictureDisabled_);
}

// A button without an edge (0) shifts too, so a press shows even when the down picture equals the
// up picture.
int PicButton::pressShift() const
{
    return border_ >= 0 && border_ <= 2 ? 1 : 0;
}

// Draws the state it is given, not state_. A state outside 0 to 2 leaves just the background.
void PicButton::drawState(int state)
{
    if (buffer_.size() != size())
        buffer_ = QPixmap(size());
    const int w = width();
    const int h = height();
    QPainter painter(&buffer_);
    painter.fillRect(buffer_.rect(), palette().color(QPalette::Button));

    if (border_ > 0 && state >= Up && state <= Disabled) {
        const bool sunken = state == Down;
        if (border_ == 2)
            qDrawShadePanel(&painter, 0, 0, w, h, palette(), sunken, 1);
        else
            qDrawWinPanel(&painter, 0, 0, w, h, palette(), sunken);
    }

    const QPixmap* picture = state == Up ? &pictureUp_ : state == Down ? &pictureDown_
                           : state == Disabled ? &pictureDisabled_ : nullptr;
    if (picture && !picture->isNull()) {
        const int shift = state == Down ? pressShift() : 0;
        if (stretch_) {
            // The 7 leaves room for the shift: at 36 wide the picture covers pixels 3 to 31,
            // pressed 4 to 32, still three pixels clear of the right side.
            painter.drawPixmap(QRect(3 + shift, 3 + shift, w - 7, h - 7), *picture);
        } else {
            // The logical size: 64 pixels at a device pixel ratio of 2 are drawn 32 wide, starting
            // at 2 in a button 36 wide, pressed at 3.
            const QSize pictureSize = picture->deviceIndependentSize().toSize();
            const int left = (w - pictureSize.width()) / 2 + shift;
            const int top = (h - pictureSize.height()) / 2 + shift;
            painter.drawPixmap(QRect(QPoint(left, top), pictureSize), *picture);
        }
    }
    painter.end();
    update();
}

void PicButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, buffer_);
}

void PicButton::resizeEvent(QResizeEvent*)
{
    drawState(state_);
}

void PicButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    // Also reached when a parent is enabled or disabled, as Qt passes that change on to its
    // children.
    drawState(isEnabled() ? Up : Disabled);
    emit PropertyChanged(enabledName);
}

void PicButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        drawState(Down);
    const QPointF at = event->position();
    emit MouseDown(buttonMask(event->button()), shiftMask(event->modifiers()), float(at.x()), float(at.y()));
}

void PicButton::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF at = event->position();
    // A move has no button of its own, so the held ones are sent.
    emit MouseMove(buttonMask(event->buttons()), shiftMask(event->modifiers()), float(at.x()), float(at.y()));
}

void PicButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A handler of MouseUp may delete the button, so self is tested before rect() is used. A press
    // dragged out and released at (-5, 5) raises MouseUp but no Click.
    QPointer<PicButton> self(this);
    if (event->button() == Qt::LeftButton)
        drawState(Up);
    const QPointF at = event->position();
    emit MouseUp(buttonMask(event->button()), shiftMask(event->modifiers()), float(at.x()), float(at.y()));
    if (self && event->button() == Qt::LeftButton && rect().contains(at.toPoint()))
        emit Click();
}

}  // namespace TessaryCCon
