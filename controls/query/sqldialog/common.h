#pragma once

#include "dblayer/connection.h"

#include <QString>

#include <cstdint>
#include <memory>

class QComboBox;
class QFileDevice;

namespace PlatformFlexGrid {
class FlexGrid;
}
namespace TessaryDBL {
class Result;
}
namespace TessaryMan {
class GlobalInfo;
}

// Helpers the query controls share: grid measuring and filling, catalog
// look-ups, the three connection-setting combo boxes, the message for a
// connection that cannot be opened, and export files. They keep nothing
// between calls; an unexpected error is reported with the source "common"
// and the function's name, and the function returns its default.
namespace TessaryQCon::Common {

// --- the flex grid (positions and sizes in twips) ---

// Sets column and row to the cell under (x, y); right of the last column or
// below the last row gives the last one.
void spreadHitTest(int& column, int& row, PlatformFlexGrid::FlexGrid& grid, float x, float y);
// Rows 1 to count get the default height; the title row is left alone.
void resetRowHeight(PlatformFlexGrid::FlexGrid& grid, int count);
// Fits each column of the range to its texts from firstRow to the last row,
// at most 100 characters wide.
void bestColumnWidth(PlatformFlexGrid::FlexGrid& grid, int& firstRow, int firstColumn, int lastColumn);
// Fits one column to a sample of its rows: row 0, the first row, then every
// ninth (1, 10, 19, 28, ...), each text counting at least 3 and at most
// `limit` characters plus a margin of 5; row 0, the header, is never cut
// while it fits in `limit` characters plus the margin. A hidden column (width 0, column 0
// excepted) stays hidden; a first row below 0 becomes 0, for the caller too.
// The rows measured over get the default height.
void bestOneColumnWidth(PlatformFlexGrid::FlexGrid& grid, int& firstRow, int lastRow, int column, int limit);
// Every cell takes the user profile's report font; the current cell and the
// selection stay.
void setSpreadFont(TessaryMan::GlobalInfo& globalInfo, PlatformFlexGrid::FlexGrid& grid);
// Writes the values of the result's current row into grid row `gridRow`,
// columns 1 to colCount; with `replace` the control characters of LONG text
// and binary values become blanks. A column that cannot be read shows the
// database error and stays empty.
void drawResultLine(int& gridRow, PlatformFlexGrid::FlexGrid& grid, TessaryDBL::Result& result, bool replace);
// The column types whose control characters the replace option blanks: LONG
// text (wide too) and binary.
bool isLongOrBinaryType(int odbcColType);

// --- catalog look-ups (no message of their own: failure is false) ---

// The table behind a synonym; a name that is no synonym stands for itself.
bool GetSynonym(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& owner,
                const QString& synonymName, QString& tableOwner, QString& tableName);
using TessaryDBL::schemaOrOwner;
bool isSynonympPublic(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& owner,
                      const QString& synonymName);
// Whether a table (not a synonym) of that name exists, of any owner.
bool tableExists(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& tableName);

// --- connection-setting combo boxes ---
// The entries read exactly as the connection's own texts, so a connection's
// state selects its entry by text. The SQL modes are listed Internal, Oracle,
// DB2, Ansi; Versioning and mode 5 are not offered.

void initAutoCommitListBox(QComboBox& combo);
void initSQLModeListBox(QComboBox& combo);
void initIsoLevelListBox(QComboBox& combo);
// Selects the entry of that text; an unknown text leaves the SQL-mode and
// isolation-level combos alone and selects "Auto Commit: Off".
void listIndexAutoCommitListBox(QComboBox& combo, const QString& text);
void listIndexSQLModeListBox(QComboBox& combo, const QString& text);
void listIndexIsoLevelListBox(QComboBox& combo, const QString& text);
// The value of the shown entry: 1 or 0 for auto commit; 0 for an unknown text.
std::int32_t getAutoCommitListBox(const QComboBox& combo);
std::int32_t getSQLModeFromListBox(const QComboBox& combo);
std::int32_t getIsoLevelFromListBox(const QComboBox& combo);

// "-23062 Cannot open connection." with the connection's settings, critical.
void showOpenConnectionError(const TessaryDBL::Connection& connection);

// --- export files ---

// Opens an export file for writing, or returns null (after its own report).
// A symbolic link is refused. Without `append` the file is written beside
// the old one, which stays until finishFile puts the new one in its place;
// with `append` writing goes to the end of the existing file.
std::unique_ptr<QFileDevice> openFile(const QString& path, bool append);
// Ends writing an export file: the new file replaces the old one, or the
// appended lines are flushed. False when that fails (reported).
bool finishFile(QFileDevice& file);
// Gives up an export that did not end: the old file stays as it was (lines
// appended to it are cut off again, back to `sizeAtOpen`).
void abandonFile(QFileDevice& file, qint64 sizeAtOpen);

}  // namespace TessaryQCon::Common
