#pragma once

#include <functional>

// Whether results can be exported to a spreadsheet: an .xlsx file can be
// written and the desktop has an application that opens it. Nothing is
// started to find out.
namespace TessaryMan::SpreadsheetProbe {

// The answer of the installed probe (the desktop probe below unless a test
// installed another).
bool spreadsheetAvailable();

// Installs `probe` (an empty one restores the desktop probe) and returns the
// one it replaces.
std::function<bool()> setProbe(std::function<bool()> probe);

// Whether this build writes .xlsx files.
bool canWriteXlsx();
// Whether a desktop entry or a MIME association of the XDG directories
// handles .xlsx files.
bool desktopHasXlsxHandler();

}  // namespace TessaryMan::SpreadsheetProbe
