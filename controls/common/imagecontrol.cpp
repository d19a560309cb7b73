#include "controls/common/imagecontrol.h"

#include "controls/common/mousemasks.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace TessaryCCon {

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
    emit mouseDown({buttonMask(event->button()), shiftMask(event->modifiers()), event->position()});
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
    emit mouseMove({buttonMask(event->buttons()), shiftMask(event->modifiers()), event->position()});
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event)
{
    // The handlers pump events; the element may be gone when they return.
    QPointer<ImageControl> self(this);
    const bool clicked = event->button() == Qt::LeftButton && !afterDoubleClick_ &&
                         rect().contains(event->position().toPoint());
    afterDoubleClick_ = false;
    emit mouseUp({buttonMask(event->button()), shiftMask(event->modifiers()), event->position()});
    if (self && clicked)
        emit click();
}

}  // namespace TessaryCCon
