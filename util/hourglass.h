#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace TessaryUtil {

enum hourGlassState : std::int32_t {
    kxHourglassOff = 0,
    kxHourglassOn = 1,
    kxArrowHourglassOn = 2,
    kxArrowHourglassOff = 3,
    kxArrowWEOn = 4,
    kxArrowWEOff = 5,
    kxArrowNSOn = 6,
    kxArrowNSOff = 7,
    kxIBeam = 8,
};

// Switches the mouse pointer of one window, or of the whole application, to
// the wait pointer and back. kxHourglassOn and kxHourglassOff nest: the
// default pointer returns only when the outermost wait ends, and the sizing
// and I-beam pointers give way to the wait pointer while any wait is open.
class Hourglass {
public:
    Hourglass() = default;
    // Gives back an application-wide pointer it still holds.
    ~Hourglass();
    Hourglass(const Hourglass&) = delete;
    Hourglass& operator=(const Hourglass&) = delete;

    // The window whose pointer is switched; nullptr (the start) means every
    // window of the application.
    void setAppliedObject(QWidget* appliedObject);
    QWidget* appliedObject() const { return appliedObject_; }

    // Stores the state, then switches the pointer as the state asks.
    void setState(hourGlassState state);
    // The last state set (kxHourglassOff after any closing wait, even while
    // outer waits keep the wait pointer).
    hourGlassState state() const;

private:
    // The pointer numbers of the classic mouse-pointer property.
    enum Pointer { DefaultPointer = 0, IBeamPointer = 3, SizeWEPointer = 9, WaitPointer = 11, ArrowWaitPointer = 13 };

    void applyState(hourGlassState state);
    void setPointer(Pointer pointer);

    QPointer<QWidget> appliedObject_;
    bool appliesToApplication_ = true;
    bool holdsOverrideCursor_ = false;
    hourGlassState state_ = kxHourglassOff;
    std::int32_t count_ = 0;
};

}  // namespace TessaryUtil
