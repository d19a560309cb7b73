#pragma once

#include "shell/common.h"
#include "shell/versions.h"

namespace Moravel {

// Opening and closing the session, and the two dialogs of the Session and
// Help menus, as the main window calls them.
class SessionProcedures {
public:
    virtual ~SessionProcedures() = default;

    // Whether the session's connection manager is connected.
    virtual bool isConnected() = 0;
    // Opens the session with the parameters the session object holds; true
    // when it is open, false after its own messages.
    virtual bool connect() = 0;
    // Closes the session; sets `cancel` when a window refused to unload, and
    // leaves it unchanged when no session is open.
    virtual void disconnect(bool& cancel) = 0;
    // Whether a connect or disconnect is running (it may wait in a dialog);
    // the session commands are refused meanwhile.
    virtual bool isBusy() { return false; }
    // The Settings dialog.
    virtual void showSettings() { Moravel::showSettings(); }
    // The about box with the program's files.
    virtual void showAboutForm() { Versions::showAboutForm(); }
};

// The procedures until the session code exists: nothing connects.
class NoSessionProcedures : public SessionProcedures {
public:
    bool isConnected() override { return false; }
    bool connect() override { return false; }
    void disconnect(bool&) override {}
};

}  // namespace Moravel
