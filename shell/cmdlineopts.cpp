/*
 * Holds the program's single CmdLine, fills it from a fixed table of known options and shows it in
 * a dialog. cmdLineOptsInit() has to run before the text is parsed, since add() refuses a name
 * that parsing has already filed.
 */
#include "shell/cmdlineopts.h"

#include "shell/cmdline.h"
#include "shell/frmcmdlineopt.h"
#include "shell/reporter.h"

#include "util/prompt.h"

namespace Moravel {

namespace {

struct Registered {
    const char* name;
    const char* valueDesc;
    const char* description;
};

// An empty second string marks an option without a value. In an empty command line the table's
// order gives the positions, so "?" is 1 and "t" is 7.
constexpr Registered registeredOptions[] = {
    {"?", "", "Show command line options."},
    {"n", "node", "Name of servernode."},
    {"d", "database", "Name of database."},
    {"u", "username[,password]", "Database user."},
    {"version", "", "Show version infos."},
    {"c", "connect mode", "Set initial connect mode for Tessary."},
    {"t", "tracefile", "Set trace file for odbc trace."},
};

}  // namespace

CmdLine& cmdLine()
{
    static CmdLine line;
    return line;
}

void cmdLineOptsInit()
{
    reporter().guard("Tessary.Common", "cmdLineOptsInit", [] {
        for (const Registered& option : registeredOptions)
            cmdLine().add(PrefixDash, QString::fromLatin1(option.name), true, true,
                          QString::fromLatin1(option.valueDesc), QString::fromLatin1(option.description));
    });
}

int showCmdLineOpts()
{
    frmCmdLineOpt form(cmdLine());
    return TessaryUtil::prompt().exec(form, QStringLiteral("frmCmdLineOpt"));
}

}  // namespace Moravel
