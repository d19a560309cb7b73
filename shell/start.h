#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <future>
#include <vector>

namespace Moravel {

// How the program was started: by a user, or by the session bus to serve
// the automation service (its activation file starts it with the one
// argument automationArgument; nothing else tells it so).
enum class StartMode { Standalone, Automation };

inline constexpr char automationArgument[] = "--automation";

// What the program was started with, taken once before anything else runs.
struct StartRequest {
    StartMode mode = StartMode::Standalone;
    // The arguments after the program's name.
    QStringList arguments;
    // The password given by TESSARY_PASSWORD, for a -u without one.
    QString environmentPassword;
    // The font configuration loading beside the start, when it does: the
    // splash waits for it.
    std::shared_future<void> fontConfig;
};

// What the program was started with, taken as the first thing main does:
// every user can read a process's argument and environment memory
// (/proc/PID/cmdline and /proc/PID/environ), so the password of -u is
// blanked there and TESSARY_PASSWORD's value overwritten in place, after
// both were copied. TESSARY_PASSWORD and the bus starter's DBUS_STARTER_*
// variables leave the environment, so that no child process inherits them.
// QApplication is built on the copy (argc(), argv()) and takes its own
// options out of it; request() then reads what is left.
class StartArguments {
public:
    StartArguments(int argc, char* argv[]);
    StartArguments(const StartArguments&) = delete;
    StartArguments& operator=(const StartArguments&) = delete;

    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }
    StartRequest request() const;

private:
    std::vector<QByteArray> copies_;
    std::vector<char*> pointers_;
    int argc_ = 0;
    QString environmentPassword_;
};

// The command-line text the parser reads: the arguments joined by single
// blanks, an argument that holds a blank wrapped in double quotes.
QString commandLineText(const QStringList& arguments);

// Moves the connect options of the parsed command line into the session's
// connection manager and sets the start values of SQL mode and auto commit;
// a -u without a password takes `environmentPassword` when it is not empty.
// False after an error (reported with the source "Tessary.Common").
bool checkConnectCommandLine(const QString& environmentPassword = {});

// The program: start values, the command line of a standalone start (-? and
// -version end it after their dialog with code 0), the splash screen, the
// main window with the recent sessions, the automation service in an
// automation start, and the connect the command line asks for. Runs the
// event loop until the program ends and answers its exit code. Needs the
// QApplication.
int Main(const StartRequest& request);

// Names the application "Tessary", the title of questions that bring none.
// It sets no display name of its own: the window system would append one to
// every caption that does not end with it ("Tessary [user,...] — Tessary").
void nameApplication();

}  // namespace Moravel
