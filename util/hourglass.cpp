/*
 * Turns a sequence of pointer states into cursor calls on one widget or on the whole application.
 * setState records the state and hands it to applyState, which counts open waits and picks a
 * pointer; setPointer maps that to a Qt cursor shape. For the application at most one override
 * cursor is held.
 */
#include "util/hourglass.h"

#include "util/errorreporter.h"

#include <QGuiApplication>

namespace TessaryUtil {

namespace {

constexpr const char* source = "TessaryUtil.Hourglass";

}  // namespace

Hourglass::~Hourglass()
{
    if (holdsOverrideCursor_)
        QGuiApplication::restoreOverrideCursor();
}

void Hourglass::setAppliedObject(QWidget* appliedObject)
{
    // A separate flag marks the application-wide case, because the QPointer also turns null when
    // its widget is destroyed; setPointer then raises an error instead of switching every window.
    guarded(source, "P_Set appliedObject", [&] {
        appliedObject_ = appliedObject;
        appliesToApplication_ = appliedObject == nullptr;
    });
}

hourGlassState Hourglass::state() const
{
    return guarded(source, "P_Get state", [&] { return state_; }, kxHourglassOff);
}

void Hourglass::setState(hourGlassState state)
{
    guarded(source, "P_LET State", [&] {
        state_ = state;
        applyState(state);
    });
}

void Hourglass::applyState(hourGlassState state)
{
    switch (state) {
    case kxHourglassOff:
        // Two On calls and one Off leave count_ at 1 and the pointer untouched; surplus Off calls
        // are clamped to 0, so the next On opens a fresh wait.
        if (--count_ < 1) {
            count_ = 0;
            setPointer(DefaultPointer);
        }
        break;
    case kxHourglassOn:
        ++count_;
        setPointer(WaitPointer);
        break;
    case kxArrowHourglassOn:
        setPointer(ArrowWaitPointer);
        break;
    case kxArrowHourglassOff:
    case kxArrowWEOff:
        if (count_ >= 1) {
            setPointer(WaitPointer);
        } else {
            setPointer(DefaultPointer);
            // Replaces the value setState has just stored, so setState must store before it calls
            // applyState.
            state_ = kxHourglassOff;
        }
        break;
    case kxArrowWEOn:
        if (count_ < 1)
            setPointer(SizeWEPointer);
        break;
    case kxIBeam:
        if (count_ < 1)
            setPointer(IBeamPointer);
        break;
    case kxArrowNSOn:
    case kxArrowNSOff:
        break;
    }
}

void Hourglass::setPointer(Pointer pointer)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (pointer) {
    case DefaultPointer: break;
    case IBeamPointer: shape = Qt::IBeamCursor; break;
    case SizeWEPointer: shape = Qt::SizeHorCursor; break;
    case WaitPointer: shape = Qt::WaitCursor; break;
    case ArrowWaitPointer: shape = Qt::BusyCursor; break;
    }
    if (!appliesToApplication_) {
        if (!appliedObject_)
            throw RuntimeError(ObjectRequired, QStringLiteral("Object required"));
        if (pointer == DefaultPointer)
            appliedObject_->unsetCursor();
        else
            appliedObject_->setCursor(shape);
        return;
    }
    // The application-wide pointer is one override cursor of our own.
    if (pointer == DefaultPointer) {
        if (holdsOverrideCursor_)
            QGuiApplication::restoreOverrideCursor();
        holdsOverrideCursor_ = false;
    } else if (holdsOverrideCursor_) {
        // Qt stacks override cursors; changing the top one keeps a single entry, so one restore is
        // enough.
        QGuiApplication::changeOverrideCursor(shape);
    } else {
        QGuiApplication::setOverrideCursor(shape);
        holdsOverrideCursor_ = true;
    }
}

}  // namespace TessaryUtil
