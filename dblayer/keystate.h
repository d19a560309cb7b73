#pragma once

class QWidget;

namespace TessaryDBL {

// Whether the user asks to cancel a running statement: Escape down while the
// calling window is in front. The application reads the keyboard; tests
// install a scripted key state.
class KeyState {
public:
    virtual ~KeyState() = default;
    virtual bool escapeDown() = 0;
    // True when `window` (never null) is the window in front.
    virtual bool isInFront(QWidget* window) = 0;
};

// The installed key state; the keyboard's own unless another was installed.
KeyState& keyState();
// Installs `state` (not owned; nullptr restores the keyboard's) and returns
// the one it replaces.
KeyState* installKeyState(KeyState* state);

// The keyboard's key state: Escape is recorded by the input filter that runs
// while a statement executes.
class KeyboardKeyState : public KeyState {
public:
    bool escapeDown() override { return escapeDown_; }
    bool isInFront(QWidget* window) override;
    void setEscapeDown(bool down) { escapeDown_ = down; }

private:
    bool escapeDown_ = false;
};

KeyboardKeyState& keyboardKeyState();

}  // namespace TessaryDBL
