#pragma once

#include "shell/sessionprocedures.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <functional>

namespace TessaryDBL {
class Connection;
}

// Opening and closing the program's session on one database, and what the
// main window shows of it. Each procedure reports its own unexpected errors
// (source "Tessary.Common") and returns. Call them qualified:
// Moravel::connect().
namespace Moravel {

class frmMain;

// --- the session ---
// Starts opening the session's first connection on a worker thread, with
// the parameters the session object's connection manager holds, so that it
// is open by the time connect() asks for it. Only with the whole login; it
// asks and tells nothing itself (connect() does, as ever).
void openFirstConnectionAhead();
// With the first connection opening ahead, starts the catalog's own
// connections of `main`, to follow as soon as the server takes its login.
void openCatalogConnectionsAhead(frmMain& main);
// Opens the session with the parameters the session object's connection
// manager holds and sets up the main window for it: true when it is open,
// false after its own messages (the window then stays not connected).
bool connect();
// Closes every other window (last loaded first), the catalog's results and
// every connection, stores the pane sizes, fonts and trace flag and brings
// the main window back to not connected. Sets `cancel` to 1 when a window
// refused to close (the session then stays open); without an open session
// it does nothing.
void disconnect(int& cancel);
// Whether connect or disconnect is running; a second one is refused then.
bool sessionCommandRunning();

// The main window's session procedures.
class ShellSessionProcedures : public SessionProcedures {
public:
    bool isConnected() override;
    bool connect() override;
    void disconnect(bool& cancel) override;
    bool isBusy() override;
};

// --- ending the program ---
// Ends the program: every event loop, nested modal ones included, is left,
// and the program returns from its main loop with `exitCode` (a failure
// unless the caller says otherwise). Callers return at once.
void endProgram(int exitCode = EXIT_FAILURE);
// Replaces how the program ends (tests record it); nullptr restores it.
void setProgramEnd(std::function<void()> end);

// --- the first connection's user group ---
// The user group the first connection reports; "" when it supplied no
// connection information.
QString firstConnectionGroup(const TessaryDBL::Connection& connection);
// Replaces how it is read (tests answer ""); nullptr restores it.
void setFirstConnectionGroupReader(std::function<QString(const TessaryDBL::Connection&)> reader);

// --- the main window's caption and state bar ---
// Writes the four panels and the caption "Tessary [user,database,server]"
// (without the server on an NI connection; "Local Host" for an empty server
// of a named user; the bare title when nothing is known).
void setCompleteState(const QString& xState, const QString& xUID, const QString& xDataBase,
                      const QString& xDBServer);
// Appends the database task ids of this process to the caption.
void setTaskIDToMainWnd();
// Appends " - Task(s) T<process>,..." for the sessions of `processId` on the
// session connection; false when the query could not be opened or read.
bool getDBTaskID(std::int32_t processId);
// The process that owns a window of this program: this process; 0 for no
// window.
std::int32_t procIDFromWnd(std::intptr_t hWnd);

}  // namespace Moravel
