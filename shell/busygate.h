#pragma once

class QDBusContext;

namespace Moravel {

class SessionProcedures;
class frmMain;

// The error a bus call gets while the program is busy.
inline constexpr char busyErrorName[] = "org.tessary.Moravel.Error.Busy";
inline constexpr char busyErrorText[] = "Tessary is busy; try again when the running command has ended.";

// The program's one answer to "is something running?". Database calls and
// long operations let events in, so a second caller can arrive in the middle
// of them; every entry that starts work asks here first: the automation
// calls, the test hooks, and the main window's commands and timers.
//
// Busy are: a database call waiting (statements, catalog reads and exports
// all poll), a connect or disconnect, a command of the main window, and the
// long operations of the main window's controls between their polls (a
// document window's control, which answers for itself: an SQL Dialog's
// script, a Form Dialog reading rows, a Visual Query running, a definition
// running its statements; a catalog load or statement, a fetch or an export
// of a result).
class BusyGate {
public:
    // `main` may be null: no window then adds to the answer.
    BusyGate(SessionProcedures& sessions, const frmMain* main);

    bool isBusy() const;
    // Refuses a call while busy, a bus call with the busy error; true when
    // it refused.
    bool refuses(const QDBusContext& call) const;

private:
    bool controlsBusy() const;

    SessionProcedures& sessions_;
    const frmMain* main_;
};

}  // namespace Moravel
