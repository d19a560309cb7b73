#pragma once

#include <QString>

namespace Moravel::Versions {

// The short version the splash screen and the about box show: the first three
// characters of a file's version text ("7.5" of "7.5.00.18", "10." of
// "10.1.02.00"), or the whole text when it is shorter than four.
QString shortVersion(const QString& versionString);

// Shows the about box with the program's twelve files and returns when it is
// closed. The program is looked for in its own folder, each library in the
// folder the program loaded it from, else in the program's folder; a file
// that is not there shows "?". Errors are reported with the source
// "Tessary.Versions".
void showAboutForm();

}  // namespace Moravel::Versions
