#pragma once

#include <QString>

#include <functional>

// Hands a finished workbook to the desktop's spreadsheet application; tests
// install a viewer that only records the file.
namespace TessaryQCon::SpreadsheetViewer {

// Opens `fileName` with the installed viewer (the desktop's unless a test
// installed another).
void open(const QString& fileName);
// Installs `viewer` (an empty one restores the desktop's) and returns the one
// it replaces.
std::function<void(const QString&)> setViewer(std::function<void(const QString&)> viewer);

}  // namespace TessaryQCon::SpreadsheetViewer
