/*
 * Keeps one process-wide pointer to the key state in use; while it is null, keyState() falls back
 * to a function-local static that lives until the program ends.
 */
#include "dblayer/keystate.h"

#include <QApplication>
#include <QWidget>

namespace TessaryDBL {

namespace {
KeyState* installed = nullptr;
}

bool KeyboardKeyState::isInFront(QWidget* window)
{
    return QApplication::activeWindow() == window->window();
}

KeyboardKeyState& keyboardKeyState()
{
    static KeyboardKeyState state;
    return state;
}

KeyState& keyState()
{
    return installed ? *installed : keyboardKeyState();
}

KeyState* installKeyState(KeyState* state)
{
    KeyState* previous = installed;
    installed = state;
    return previous;
}

}  // namespace TessaryDBL
