/*
 * Turns the process arguments into a running program. StartArguments copies what argv and the
 * environment hold before it wipes the passwords there, and request() makes the start mode and
 * argument list from the copies. Main() joins those arguments into one text for the option parser,
 * lets checkConnectCommandLine() put the login into the connection manager, and builds the main
 * window while the first connection opens ahead. Then it connects and runs the event loop. Main()
 * and checkConnectCommandLine() run inside the reporter's guard, so an exception there becomes a
 * failure result.
 */
#include "shell/start.h"

#include "shell/asobjectsuggestions.h"
#include "shell/automation.h"
#include "shell/catalogviewpane.h"
#include "shell/cmdline.h"
#include "shell/cmdlineopts.h"
#include "shell/common.h"
#include "shell/documents/sqldialogopeners.h"
#include "shell/frmmain.h"
#include "shell/htmlhelp.h"
#include "shell/lruconnections.h"
#include "shell/reporter.h"
#include "shell/session.h"
#include "shell/shellvalues.h"
#include "shell/strings.h"
#include "shell/testhooks.h"
#include "shell/versions.h"

#include "controls/common/about.h"
#include "controls/common/files.h"
#include "controls/common/frmsplash.h"
#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "util/hourglass.h"
#include "util/registry.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>

#include <cstdlib>
#include <cstring>
#include <future>
#include <optional>
#include <unistd.h>

namespace Moravel {

namespace {

constexpr char source[] = "Tessary.Common";
constexpr char passwordVariable[] = "TESSARY_PASSWORD";

// Overwrites the password after the comma of a -u value with blanks, so that
// the process list no longer shows it.
void blankPasswords(int argc, char* argv[])
{
    for (int index = 1; index + 1 < argc; ++index) {
        if (std::strcmp(argv[index], "-u") != 0 && std::strcmp(argv[index], "-U") != 0)
            continue;
        // Only the bytes after the first comma change and the length stays: "scott,tiger" becomes
        // "scott," and five blanks. A value without a comma is left alone.
        if (char* comma = std::strchr(argv[index + 1], ','))
            std::memset(comma + 1, ' ', std::strlen(comma + 1));
    }
}

// The variable's value, overwritten with zero bytes where the environment
// holds it: unsetting alone leaves the bytes in the memory that
// /proc/PID/environ shows.
QString takeEnvironmentSecret(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    const std::size_t length = std::strlen(name);
    // The value is already copied, and the entry must still be in environ to be found, so
    // unsetting comes last. The '=' test keeps a longer name with the same beginning from
    // matching.
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            std::memset(*entry + length + 1, 0, std::strlen(*entry + length + 1));
    qunsetenv(name);
    return value;
}

bool given(const char* key)
{
    // An option can be defined without having been typed, hence the second test with inCmdLine().
    // The exists() check keeps item() from being asked for an undefined key.
    const CmdLineOpt* option = cmdLine().exists(QString::fromLatin1(key))
                                   ? cmdLine().item(QString::fromLatin1(key)) : nullptr;
    return option && option->inCmdLine();
}

QString valueOf(const char* key)
{
    const QString name = QString::fromLatin1(key);
    return cmdLine().exists(name) ? cmdLine().item(name)->value() : QString();
}

// The splash screen with the program's version; it closes by itself.
std::shared_ptr<TessaryCCon::About> showSplash()
{
    auto about = TessaryCCon::About::create();
    about->files().add(QStringLiteral("tessary"), QCoreApplication::applicationDirPath());
    const QString version = about->files().item(1)->versionString();
    about->setVersion(Versions::shortVersion(version));
    about->setLongVersion(version);
    about->showSplashForm(1500, true, true);
    return about;
}

// Ends the program before its main window exists, with code 0.
int endAtOnce()
{
    endProgram(EXIT_SUCCESS);
    return QApplication::exec();
}

}  // namespace

StartArguments::StartArguments(int argc, char* argv[]) : argc_(argc)
{
    // The copies must be complete before blankPasswords() runs below, since request() reads the
    // password from them.
    for (int index = 0; index < argc; ++index)
        copies_.emplace_back(argv[index]);
    for (QByteArray& copy : copies_)
        pointers_.push_back(copy.data());
    // Ends the array with a null pointer, as argv itself ends.
    pointers_.push_back(nullptr);
    environmentPassword_ = takeEnvironmentSecret(passwordVariable);
    // The bus daemon sets these for a program it starts; once unset, they are not inherited by
    // child processes.
    for (const char* name : {"DBUS_STARTER_ADDRESS", "DBUS_STARTER_BUS_TYPE"})
        qunsetenv(name);
    blankPasswords(argc, argv);
}

StartRequest StartArguments::request() const
{
    StartRequest request;
    for (int index = 1; index < argc_; ++index)
        request.arguments << QString::fromLocal8Bit(pointers_[index]);
    // Counts only as the sole argument; next to others it stays an ordinary argument and the mode
    // is unchanged.
    if (request.arguments == QStringList{QString::fromLatin1(automationArgument)}) {
        request.mode = StartMode::Automation;
        request.arguments.clear();
    }
    request.environmentPassword = environmentPassword_;
    return request;
}

// Puts quotes around arguments that contain a space, since the shell has already removed the
// user's own: -d and "my base" become -d "my base". Quotes inside an argument are not escaped.
QString commandLineText(const QStringList& arguments)
{
    QStringList words;
    for (const QString& argument : arguments)
        words << (argument.contains(u' ') ? u'"' + argument + u'"' : argument);
    return words.join(u' ');
}

// Needs the session's global info and the parsed command line. True means that the parameters were
// taken over, even if no login option was given; false comes only from the guard after an
// exception.
bool checkConnectCommandLine(const QString& environmentPassword)
{
    return reporter().guard(source, "checkConnectCommandLine", [&] {
        const QString connectMode = valueOf("c");
        // Both words are looked for anywhere in the value and in lower case only, so
        // "oracle,autocommitoff" sets both. Without them the defaults are written again.
        shell().startSQLMode = connectMode.contains(QLatin1String("oracle")) ? TessaryDBL::Oracle
                                                                              : TessaryDBL::Internal;
        shell().startAutoCommit = connectMode.contains(QLatin1String("autocommitoff")) ? TessaryDBL::AutoCommitOff
                                                                                        : TessaryDBL::AutoCommitOn;
        const auto& globalInfo = shell().sessionGlobalInfo;
        if (!globalInfo)
            throw TessaryUtil::RuntimeError(TessaryUtil::ObjectRequired, QStringLiteral("Object required"));
        TessaryDBL::Connections& manager = *globalInfo->conMan();
        manager.setTraceFile(valueOf("t"));
        bool passwordGiven = false;
        // O1 wins over n, d and u: it supplies the server and clears database and user.
        if (cmdLine().exists(QStringLiteral("O1"))) {
            manager.setDbServer(valueOf("O1"));
            manager.setDataBase(QString());
            manager.setUid(QString());
        } else if (given("n") || given("d") || given("u")) {
            // An option that was not given reads as empty, so "-u scott" alone also clears server
            // and database.
            manager.setDbServer(valueOf("n"));
            manager.setDataBase(valueOf("d"));
            const QString user = valueOf("u");
            const qsizetype quotedPair = user.indexOf(QLatin1String("\",\""));
            const qsizetype comma = user.indexOf(u',');
            // Tested before the plain comma, which this separator contains. For Scott","Tiger the
            // match is at 5, so the user is Scott and the password starts at 8, both in their own
            // case. For scott,tiger the comma at 5 gives SCOTT and TIGER, in upper case.
            if (quotedPair >= 0) {
                manager.setUid(user.left(quotedPair));
                manager.setPwd(user.mid(quotedPair + 3));
                passwordGiven = true;
            } else if (comma >= 0) {
                manager.setUid(user.left(comma).toUpper());
                manager.setPwd(user.mid(comma + 1).toUpper());
                passwordGiven = true;
            } else {
                manager.setUid(user);
            }
        }
        // A password typed with the user wins over the one from the environment; an empty one
        // leaves the manager's password as it is.
        if (!passwordGiven && !environmentPassword.isEmpty())
            manager.setPwd(environmentPassword);
        return true;
    }, false);
}

int Main(const StartRequest& request)
{
    return reporter().guard(source, "Main", [&] {
        // A damaged settings file is reported once the bus name is taken: a
        // notice before it would keep a program started by the bus from
        // answering its caller.
        std::optional<TessaryUtil::HeldSettingsProblems> settingsProblems(std::in_place);
        const bool standalone = request.mode == StartMode::Standalone;
        // Only a start that serves the bus joins it: the round trips to the
        // bus daemon run while the windows are built.
        std::future<void> busAhead;
        // sessionBus() answers one shared connection, so the later call on this thread gets the
        // one opened here. On an early return the future's destructor waits for the task.
        if (!standalone || testHooksRequested())
            busAhead = std::async(std::launch::async, [] { QDBusConnection::sessionBus(); });
        shell().setStartValues();
        QString text;
        if (standalone) {
            // The options must be defined before the text is set and given() looks them up.
            cmdLineOptsInit();
            text = commandLineText(request.arguments);
            if (!text.isEmpty()) {
                cmdLine().setText(text);
                if (given("?")) {
                    showCmdLineOpts();
                    return endAtOnce();
                }
                if (given("version")) {
                    Versions::showAboutForm();
                    return endAtOnce();
                }
            }
        }
        // The first connection opens while the windows are built.
        bool connectRequested = false;
        if (standalone) {
            // Must come first: checkConnectCommandLine() throws without the global info, and the
            // connection opened ahead uses the parameters that the check stores. An empty command
            // line requests no connection.
            createGlobalInfo();
            connectRequested = !text.isEmpty() && checkConnectCommandLine(request.environmentPassword);
            if (connectRequested)
                openFirstConnectionAhead();
        }
        if (request.fontConfig.valid()) {
            // Uses the time until the font configuration is ready, which is awaited before the
            // splash screen appears.
            TessaryCCon::frmSplash::prepareArtwork();
            request.fontConfig.wait();
        }
        const auto splash = showSplash();

        // These objects are declared before the main window that refers to them, so they are
        // destroyed after it. The suggestions likewise outlive their installation.
        ShellSessionProcedures sessions;
        ShellDocumentOpeners openers;
        LRUConnections recentSessions;
        // Connect fills the suggestion lists, disconnect lets them go.
        ASObjectSuggestions suggestions;
        const ScopedSessionSuggestions installed(&suggestions);
        frmMain mainWindow(sessions, openers, recentSessions);
        mainWindow.setCatalogPane(new CatalogViewPane);
        openCatalogConnectionsAhead(mainWindow);
        mainWindow.show();
        mainWindow.action("mnuViewStatusWindow")->setChecked(false);
        mainWindow.action("mnuViewCatalogManager")->setChecked(false);
        mainWindow.button(QStringLiteral("Execute"))->setEnabled(false);

        std::unique_ptr<MoravelAutomation> automation;
        std::unique_ptr<TestHooks> hooks;
        if (busAhead.valid()) {
            busAhead.wait();
            QDBusConnection bus = QDBusConnection::sessionBus();
            // Registered only now because the calls need the session procedures and the window;
            // being declared later, both objects are destroyed before the window.
            if (!standalone)
                automation = registerAutomation(bus, sessions);
            hooks = registerTestHooks(bus, mainWindow);
        }
        // Ends the holding back of settings problems; an early return does the same when the
        // optional goes out of scope.
        settingsProblems.reset();

        if (standalone) {
            if (const auto& globalInfo = shell().sessionGlobalInfo)
                globalInfo->hourglass()->setAppliedObject(&mainWindow);
            if (connectRequested) {
                splash->hideSplashForm();
                // The result is not needed: after a failure connect() has shown its messages, and
                // the program goes on with an unconnected window.
                sessions.connect();
            }
        }
        const int exitCode = QApplication::exec();
        htmlHelp().CloseAll();
        // Drops the shell's reference while the main window still exists, instead of leaving it to
        // the destruction of static objects.
        shell().sessionGlobalInfo.reset();
        return exitCode;
    }, EXIT_FAILURE);
}

void nameApplication()
{
    QApplication::setApplicationName(QString::fromLatin1(titleText));
}

}  // namespace Moravel
