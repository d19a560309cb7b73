#pragma once

namespace Moravel {

class CmdLine;

// The program's one command line, made on first use.
CmdLine& cmdLine();

// Registers the options the program understands, in the order the options
// dialog lists them: -?, -n <node>, -d <database>, -u <username[,password]>,
// -version, -c <connect mode>, -t <tracefile>. Runs once, before the command
// line is parsed; errors are reported with the source "Tessary.Common".
void cmdLineOptsInit();

// Shows the options dialog for the program's command line modally (through
// the prompt seam, as "frmCmdLineOpt") and answers how it was closed.
int showCmdLineOpts();

}  // namespace Moravel
