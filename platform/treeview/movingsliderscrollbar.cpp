#include "platform/treeview/movingsliderscrollbar.h"

#include <QRegion>
#include <QStyleOptionSlider>

namespace PlatformTreeView {

MovingSliderScrollBar::MovingSliderScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent)
{
}

void MovingSliderScrollBar::releaseRepaints()
{
    if (holds_ > 0 && --holds_ == 0)
        updateMovedLater();
}

QRect MovingSliderScrollBar::subControl(QStyle::SubControl control) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
}

MovingSliderScrollBar::State MovingSliderScrollBar::current() const
{
    return {subControl(QStyle::SC_ScrollBarSlider), minimum() == maximum(), value() == minimum(),
            value() == maximum()};
}

void MovingSliderScrollBar::sliderChange(SliderChange change)
{
    if (change == SliderOrientationChange) {
        asked_ = {};
        QScrollBar::sliderChange(change);
        return;
    }
    if (holds_ == 0)
        updateMovedLater();
}

// A new range and the value set after it come one after the other; the
// repaint asked once both are through leaves out where the slider only
// passed. It comes before the window's repaint, which waits behind every
// other posted event.
void MovingSliderScrollBar::updateMovedLater()
{
    if (movePending_)
        return;
    movePending_ = true;
    QMetaObject::invokeMethod(this, &MovingSliderScrollBar::updateMoved, Qt::QueuedConnection);
}

void MovingSliderScrollBar::updateMoved()
{
    movePending_ = false;
    if (holds_ > 0)
        return;
    const State now = current();
    if (asked_.slider.isNull() || now.empty != asked_.empty || emptyMayDiffer_) {
        update();
    } else {
        // The stretch between the places covers pages that some styles paint
        // apart from the groove; styles draw the slider's edge a pixel or two
        // outside its rectangle.
        constexpr int edge = 2;
        QRegion moved = sliderMayShow_.united(now.slider).adjusted(-edge, -edge, edge, edge) & rect();
        if (now.atMinimum != asked_.atMinimum || endsMayDiffer_)
            moved += subControl(QStyle::SC_ScrollBarSubLine) | subControl(QStyle::SC_ScrollBarFirst);
        if (now.atMaximum != asked_.atMaximum || endsMayDiffer_)
            moved += subControl(QStyle::SC_ScrollBarAddLine) | subControl(QStyle::SC_ScrollBarLast);
        update(moved);
    }
    asked_ = now;
    sliderMayShow_ = now.slider;
    endsMayDiffer_ = emptyMayDiffer_ = false;
}

void MovingSliderScrollBar::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    const State now = current();
    if (asked_.slider.isNull()) {
        // The first paint shows the whole bar.
        asked_ = now;
        sliderMayShow_ = now.slider;
        return;
    }
    sliderMayShow_ = sliderMayShow_.united(now.slider);
    endsMayDiffer_ = endsMayDiffer_ || now.atMinimum != asked_.atMinimum || now.atMaximum != asked_.atMaximum;
    emptyMayDiffer_ = emptyMayDiffer_ || now.empty != asked_.empty;
}

}  // namespace PlatformTreeView
