#include "controls/common/imagecontrol.h"

#include "platform/keycodes/keycodes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace TessaryCCon {

namespace {

// The notification of a mouse event; buttons are those held for a move, the
// one that went down or up otherwise.
MouseArgs mouseArgs(Qt::MouseButtons buttons, const QMouseEvent* event)
{
    return {qint16(PlatformKeys::buttonMask(buttons)), qint16(PlatformKeys::shiftMask(event->modifiers())),
            event->position()};
}

}  // namespace

ImageControl::ImageControl(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

void ImageControl::setPicture(const QString& key, const QPixmap& picture)
{
    pictureKey_ = key;
    picture_ = picture;
    update();
}

void ImageControl::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), picture_);
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    afterDoubleClick_ = false;
    emit mouseDown(mouseArgs(event->button(), event));
}

void ImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    afterDoubleClick_ = true;
    emit doubleClick();
}

void ImageControl::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMove(mouseArgs(event->buttons(), event));
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    // The handlers pump events; the element may be gone when they return.
    QPointer<ImageControl> self(this);
    const bool clicked = event->button() == Qt::LeftButton && !afterDoubleClick_ &&
                         rect().contains(event->position().toPoint());
    afterDoubleClick_ = false;
    emit mouseUp(mouseArgs(event->button(), event));
    if (self && clicked)
        emit click();
}

}  // namespace TessaryCCon
