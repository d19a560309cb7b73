/*
 * Checks the way from the program's arguments to a connection or an early end. The arguments and
 * the environment are first turned into a start request, with the passwords wiped from the memory
 * they came in. The joined command line text is then parsed into the start values and the
 * connection manager of the session object. Command line, start values and session object are
 * shared by the whole process, so the tests set them up again for each case. The later tests run
 * the main routine with options that only show a dialog, and answer that dialog by script.
 */
#include "shell/cmdline.h"
#include "shell/cmdlineopts.h"
#include "shell/common.h"
#include "shell/frmmain.h"
#include "shell/session.h"
#include "shell/shellvalues.h"
#include "shell/start.h"

#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/registry.h"

#include <QDialog>
#include <QFile>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Moravel;
using TessaryUtil::PromptKind;

namespace {

TEST(StartRoutine, TheCommandLineTextJoinsTheArgumentsQuotingThoseWithBlanks)
{
    EXPECT_EQ(commandLineText({}), "");
    EXPECT_EQ(commandLineText({"-n", "host:5432", "-d", "DB"}), "-n host:5432 -d DB");
    EXPECT_EQ(commandLineText({"-u", "\"USER\",\"pw\""}), "-u \"USER\",\"pw\"");
    EXPECT_EQ(commandLineText({"-t", "my trace.log"}), "-t \"my trace.log\"");
}

// The automation argument counts only when it stands alone. With "-d DB" after it, the start is
// standalone and the argument is kept with the others.
TEST(StartRoutine, TheAutomationArgumentAloneStartsForAutomationAndHidesThePassword)
{
    const struct {
        QList<QByteArray> arguments;
        StartMode mode;
        QStringList kept;
        // The -u argument as it reads afterwards in the process's memory. The password becomes as
        // many blanks as it had characters, its quotes included: "secret" leaves six, a quoted pw
        // four.
        QByteArray visibleUser;
    } cases[] = {
        {{"--automation"}, StartMode::Automation, {}, ""},
        {{"--automation", "-d", "DB"}, StartMode::Standalone, {"--automation", "-d", "DB"}, ""},
        {{"-u", "USER,secret"}, StartMode::Standalone, {"-u", "USER,secret"}, "USER,      "},
        {{"-U", "\"U\",\"pw\""}, StartMode::Standalone, {"-U", "\"U\",\"pw\""}, "\"U\",    "},
    };
    for (const auto& c : cases) {
        qputenv("TESSARY_PASSWORD", "fromEnvironment");
        qputenv("DBUS_STARTER_BUS_TYPE", "session");
        // Where the environment block holds the value (what /proc/PID/environ shows).
        const char* environmentBytes = std::getenv("TESSARY_PASSWORD");
        QList<QByteArray> memory{"tessary"};
        memory << c.arguments;
        // The password is overwritten in place, so argv needs writable memory. Calling data()
        // detaches each copy from the case table, whose texts stay whole for the comparison with
        // the kept arguments.
        std::vector<char*> argv;
        for (QByteArray& argument : memory)
            argv.push_back(argument.data());
        const StartRequest request = StartArguments(int(argv.size()), argv.data()).request();
        EXPECT_EQ(request.mode, c.mode);
        EXPECT_EQ(request.arguments, c.kept);
        EXPECT_EQ(request.environmentPassword, "fromEnvironment");
        EXPECT_FALSE(qEnvironmentVariableIsSet("TESSARY_PASSWORD"));
        // The value has 15 characters. They are read at the address taken before the variable was
        // removed, so removing the variable without overwriting its text would not be enough.
        EXPECT_EQ(QByteArray(environmentBytes, 15), QByteArray(15, '\0'));
        EXPECT_FALSE(qEnvironmentVariableIsSet("DBUS_STARTER_BUS_TYPE"));
        if (!c.visibleUser.isEmpty()) {
            EXPECT_EQ(QByteArray(argv[2]), c.visibleUser);
        }
    }
}

// Options that name no connection, -c and -t, leave the old server, database and user alone. As
// soon as one does, the parts not given are emptied, except the password. A text that begins
// without an option is taken as the server, and what follows it is not used: "node -n other" gives
// node.
TEST(StartRoutine, CheckConnectCommandLineFilesTheConnectOptions)
{
    const struct {
        QString text;
        // Used when -u gives a user without a password: "-u lower" takes env'Pw, while "-u
        // user,pw" keeps its own password. Without either, the manager's old password stays.
        QString environmentPassword;
        std::int32_t sqlMode, autoCommit;
        // A user and password given as a pair are put in capitals unless quoted, so user,pw
        // becomes USER and PW. A user given alone keeps its case.
        QString server, database, uid, pwd, trace;
    } cases[] = {
        {"-c oracle", "", TessaryDBL::Oracle, TessaryDBL::AutoCommitOn, "old", "oldDB", "OLD", "oldPw", ""},
        {"-c ORACLE", "", TessaryDBL::Internal, TessaryDBL::AutoCommitOn, "old", "oldDB", "OLD", "oldPw", ""},
        {"-c autocommitoff", "", TessaryDBL::Internal, TessaryDBL::AutoCommitOff, "old", "oldDB", "OLD", "oldPw",
         ""},
        {"-c oracle,autocommitoff", "", TessaryDBL::Oracle, TessaryDBL::AutoCommitOff, "old", "oldDB", "OLD",
         "oldPw", ""},
        {"node -n other -d DB -u U,P", "", 1, 1, "node", "", "", "oldPw", ""},
        {"-n host -d DB -u user,pw", "", 1, 1, "host", "DB", "USER", "PW", ""},
        {"-n host -u \"User\",\"pW\"", "", 1, 1, "host", "", "User", "pW", ""},
        {"-d DB -u lower", "", 1, 1, "", "DB", "lower", "oldPw", ""},
        {"-d DB -u lower", "env'Pw", 1, 1, "", "DB", "lower", "env'Pw", ""},
        {"-d DB -u user,pw", "env'Pw", 1, 1, "", "DB", "USER", "PW", ""},
        {"-t trace.log", "", 1, 1, "old", "oldDB", "OLD", "oldPw", "trace.log"},
    };
    for (const auto& c : cases) {
        const std::string label = c.text.toStdString();
        shell().setStartValues();
        createGlobalInfo();
        TessaryDBL::Connections& manager = *shell().sessionGlobalInfo->conMan();
        manager.setDbServer("old");
        manager.setDataBase("oldDB");
        manager.setUid("OLD");
        manager.setPwd("oldPw");
        // The text left by the case before is cleared and the options are set up again before the
        // new text is parsed.
        cmdLine().clear();
        cmdLineOptsInit();
        cmdLine().setText(c.text);
        ASSERT_TRUE(checkConnectCommandLine(c.environmentPassword)) << label;
        EXPECT_EQ(shell().startSQLMode, c.sqlMode) << label;
        EXPECT_EQ(shell().startAutoCommit, c.autoCommit) << label;
        EXPECT_EQ(manager.dbServer(), c.server) << label;
        EXPECT_EQ(manager.dataBase(), c.database) << label;
        EXPECT_EQ(manager.uid(), c.uid) << label;
        EXPECT_EQ(manager.pwd(), c.pwd) << label;
        EXPECT_EQ(manager.traceFile(), c.trace) << label;
    }
    shell().sessionGlobalInfo.reset();
}

TEST(StartRoutine, WithoutASessionObjectNothingIsConnected)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    shell().sessionGlobalInfo.reset();
    cmdLine().clear();
    cmdLineOptsInit();
    cmdLine().setText("-n host");
    EXPECT_FALSE(checkConnectCommandLine());
    ASSERT_EQ(prompt.records().size(), 1);
    // The one message names the routine that missed the session object.
    EXPECT_TRUE(prompt.records().at(0).text.contains("checkConnectCommandLine"));
}

// -? and -version end the program after their dialog, with code 0, and the
// main window is never made.
TEST(StartRoutine, TheOptionsDialogAndTheAboutBoxEndTheProgram)
{
    const struct {
        QStringList arguments;
        QString dialog;
        // The number of rows in the dialog's file list, or -1 for a dialog without such a list.
        int fileRows;
    } cases[] = {
        {{"-?"}, "frmCmdLineOpt", -1},
        {{"-version", "-?"}, "frmCmdLineOpt", -1},
        {{"-version"}, "About", 12},
    };
    for (const auto& c : cases) {
        // Removed before the run, so that a settings file found at the end must have been written
        // by it.
        QFile::remove(qEnvironmentVariable("TESSARY_REGISTRY"));
        cmdLine().clear();
        TessaryUtil::ScopedScriptedPrompt prompt;
        int rows = -1;
        // Starts as true, so the check below also fails when the dialog's script never ran.
        bool mainWindowSeen = true;
        prompt.answerDialog([&](QDialog& dialog) {
            mainWindowSeen = mainForm() != nullptr;
            if (auto* files = dialog.findChild<QTreeWidget*>("lvwFiles"))
                rows = files->topLevelItemCount();
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(Main({StartMode::Standalone, c.arguments, {}, {}}), 0);
        ASSERT_EQ(prompt.records().size(), 1) << c.dialog.toStdString();
        EXPECT_EQ(prompt.records().at(0).kind, PromptKind::Dialog);
        EXPECT_EQ(prompt.records().at(0).text, c.dialog);
        EXPECT_EQ(rows, c.fileRows);
        EXPECT_FALSE(mainWindowSeen);
        EXPECT_EQ(mainForm(), nullptr);
        EXPECT_FALSE(QFile::exists(qEnvironmentVariable("TESSARY_REGISTRY"))) << "no main window stored its place";
    }
}

}  // namespace

namespace {

TEST(StartRoutine, TheSessionProceduresShowTheAboutBox)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    prompt.answerDialog([](QDialog&) { return int(QDialog::Accepted); });
    ShellSessionProcedures().showAboutForm();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).text, "About");
}

}  // namespace
