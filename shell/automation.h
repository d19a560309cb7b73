#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

#include <memory>

class QDBusConnection;

namespace Moravel {

class SessionProcedures;

inline constexpr char automationService[] = "org.tessary.Moravel";
inline constexpr char automationPath[] = "/Moravel";

// The automation class on the session bus (interface "org.tessary.Moravel"):
// another program shows the main window or opens a session through it. Each
// call runs to its end, messages and all, before it answers, and answers
// nothing. A call from another user is refused, and so is a call while the
// program is busy (busygate.h): a statement, a connect or a command running
// lets calls in. Errors are reported with the source "Tessary.TessaryApp".
class MoravelAutomation : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tessary.Moravel")

public:
    explicit MoravelAutomation(SessionProcedures& sessions);

public Q_SLOTS:
    // Shows the main window; a new session object when no session is open.
    void showTessary();
    // Opens a session with the given login, after closing an open one (a
    // window that refuses to close ends the call). A value holding a NUL
    // character is refused before anything else, with the pool's message.
    void connectDB(const QString& sUser, const QString& sPassWord, const QString& sDatabase,
                   const QString& sdbServer);

private:
    // Whether the call must be refused; a bus caller gets the error reply.
    bool refused();
    void showMainWindow();

    SessionProcedures& sessions_;
};

// Exports the automation object and owns the service name on `bus`;
// nullptr when the bus refuses either (the program then runs without it).
std::unique_ptr<MoravelAutomation> registerAutomation(QDBusConnection& bus, SessionProcedures& sessions);

}  // namespace Moravel
