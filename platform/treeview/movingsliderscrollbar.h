#pragma once

#include <QRect>
#include <QScrollBar>
#include <QStyle>

namespace PlatformTreeView {

// A scroll bar that repaints only what a change of its range or value moves:
// the stretch from where the slider may show to where it is now, and the
// arrow buttons at an end the value reached or left (styles paint them
// disabled there). A tree that grows by a batch under a click changes its
// range each time; repainting the whole groove then costs more than the rows
// the batch shows (a tall gradient fill goes to the paint engine's thread
// pool). An empty range, which styles paint disabled, and a change of
// orientation still repaint the whole bar.
class MovingSliderScrollBar : public QScrollBar {
public:
    explicit MovingSliderScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // While held, changes wait; the last release repaints what they moved.
    void holdRepaints() { ++holds_; }
    void releaseRepaints();

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct State {
        QRect slider;  // null before the first paint
        bool empty = false;
        bool atMinimum = false;
        bool atMaximum = false;
    };

    void updateMovedLater();
    void updateMoved();
    State current() const;
    QRect subControl(QStyle::SubControl control) const;

    // What the last repaint asked shows, and what paints since (on screen
    // or grabbed) may have shown besides.
    State asked_;
    QRect sliderMayShow_;
    bool endsMayDiffer_ = false;
    bool emptyMayDiffer_ = false;
    bool movePending_ = false;
    int holds_ = 0;
};

}  // namespace PlatformTreeView
