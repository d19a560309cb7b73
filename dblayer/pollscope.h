#pragma once

#include <QObject>

class QAbstractButton;

namespace TessaryDBL {

// Lets the application paint and run its timers while a statement executes:
// it swallows user input except Escape, whose state it records in the
// keyboard's key state, and clicks on the buttons let through, and refuses to
// close windows. Scopes nest; only the
// outermost processes events, so nothing started from a timer polls inside a
// poll.
class PollScope : public QObject {
public:
    PollScope();
    ~PollScope() override;

    // Processes pending events (outermost scope only).
    void processEvents();
    // Whether a scope is open: a database call waits, and whatever an event
    // starts now runs inside it.
    static bool isPolling();

    // Lets a left click reach `button` while a scope swallows input, for as
    // long as the button lives: the Cancel button of a long operation.
    static void letClicksThrough(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool outermost_;
};

}  // namespace TessaryDBL
