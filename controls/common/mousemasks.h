#pragma once

#include <Qt>

#include <QtGlobal>

namespace TessaryCCon {

// The masks that the controls' mouse events carry: buttons left 1, right 2,
// middle 4; keys Shift 1, Ctrl 2, Alt 4.
inline qint16 buttonMask(Qt::MouseButtons buttons)
{
    return qint16((buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0) |
                  (buttons & Qt::MiddleButton ? 4 : 0));
}

inline qint16 shiftMask(Qt::KeyboardModifiers modifiers)
{
    return qint16((modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
                  (modifiers & Qt::AltModifier ? 4 : 0));
}

}  // namespace TessaryCCon
