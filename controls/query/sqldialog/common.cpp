/*
 * Supplies the query controls with column fitting and cell filling for grids, one-row catalog
 * queries, the translation between setting texts and their numbers, and the steps of writing an
 * export file. The catalog functions share lookUp, which keeps an empty result apart from a failed
 * query. The combo boxes hold no numbers: small tables pair each text with its value, and the
 * value is found again by comparing texts. An export goes from openFile through the caller's
 * writes to either finishFile or abandonFile, and both tell a replacing export from an appending
 * one by the class of the device.
 */
#include "controls/query/sqldialog/common.h"

#include "controls/query/reportfont.h"
#include "controls/query/reporter.h"
#include "controls/query/strings.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/catalognames.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSaveFile>

#include <cmath>

using PlatformFlexGrid::FlexGrid;

namespace TessaryQCon::Common {

namespace {

constexpr const char* source = "common";
constexpr int pathFileAccessError = 75;

// Pairs the string id of an entry's text with the setting's number. The order in a table is the
// order shown in the combo box and has no bearing on the value.
struct ComboEntry {
    int stringId;
    std::int32_t value;
};

constexpr ComboEntry autoCommitEntries[] = {{330, 1}, {331, 0}};
// The position is not the value: the second line of the SQL mode list stands for 4, the third for
// 2.
constexpr ComboEntry sqlModeEntries[] = {{321, 1}, {324, 4}, {322, 2}, {323, 3}};
constexpr ComboEntry isoLevelEntries[] = {{301, 1}, {302, 2}, {303, 4}, {304, 8}};

// Appends without clearing, so filling the same combo box twice would list every entry twice.
template <size_t N>
void fill(QComboBox& combo, const ComboEntry (&entries)[N])
{
    for (const ComboEntry& entry : entries)
        combo.addItem(loadString(entry.stringId));
}

// Selects the entry whose text equals `text`; false when none does.
bool select(QComboBox& combo, const QString& text)
{
    for (int i = 0; i < combo.count(); ++i) {
        if (combo.itemText(i) == text) {
            // Changing the index emits currentIndexChanged just as a user's choice does, so a
            // caller that listens to the combo box must expect the signal. If no entry matches,
            // the index stays where it was.
            combo.setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// Looks the shown text up in the table that filled the combo box, so both have to use the same
// table. The 0 for an unmatched text is also the value of the second auto commit entry, and a
// caller cannot tell the two apart.
template <size_t N>
std::int32_t valueOf(const QComboBox& combo, const ComboEntry (&entries)[N])
{
    for (const ComboEntry& entry : entries) {
        if (combo.currentText() == loadString(entry.stringId))
            return entry.value;
    }
    return 0;
}

// Width of one character of the measuring face at the grid's cell font size:
// a 30-character sample, in whole twips, divided by 30.
int characterWidth(const FlexGrid& grid)
{
    // The face is the application's default font; only the size comes from the grid.
    QFont measuring;
    measuring.setPointSizeF(grid.CellFontSize());
    const int pixels = QFontMetrics(measuring).horizontalAdvance(QStringLiteral(" !abcdefghiABCDEFGHI1234567890"));
    // Rounding the whole sample first keeps the error per character small. At 15 twips per pixel,
    // a sample 211 pixels wide gives 3165 twips, and the integer division makes that 105 for one
    // character.
    const auto twips = int(std::lround(pixels * TessaryUtil::Twips::perPixelX()));
    return twips / 30;
}

// Runs a one-row catalog look-up in SQL mode Internal and hands the row's
// values to `take`; false when the statement, the fetch or the read fails.
template <typename Take>
bool lookUp(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& statement, Take&& take)
{
    // The result lives only as long as this call, so `take` has to copy what it needs and must not
    // keep the pointer.
    TessaryDBL::Result result;
    result.setConnection(connection);
    if (!result.openResult(statement, TessaryDBL::Internal) || !result.fetch())
        return false;
    // An empty result is an answer and not a failure: `take` is called with null and decides what
    // that means. GetSynonym turns it into true, the two yes-or-no queries into false.
    if (result.noRows())
        return take(nullptr);
    if (!result.getData())
        return false;
    return take(&result);
}

// The owner and synonym names pass through here before they are set between the quotes of a
// statement; tableExists gets its condition from relationNamed instead.
QString literalText(const QString& text)
{
    return TessaryUtil::Functions::convertStringForCharCol(text, true);
}

}  // namespace

void spreadHitTest(int& column, int& row, FlexGrid& grid, float x, float y)
{
    guarded(source, "spreadHitTest", [&] {
        // Both outputs get a value before the grid is asked, so they hold 0 if the first grid call
        // throws.
        column = 0;
        row = 0;
        column = grid.Cols() - 1;
        // The first column that starts to the right of x ends the search, and the one before it is
        // the hit. With columns starting at 0, 1000 and 2500, an x of 1200 stops at column 2 and
        // gives 1. If none starts beyond x, the last column set above stays.
        for (int k = grid.LeftCol(); k < grid.Cols(); ++k) {
            if (x < grid.ColPos(k)) {
                column = k - 1;
                break;
            }
        }
        row = grid.Rows() - 1;
        // Rows are searched the same way, from the first scrolled row downwards.
        for (int k = grid.TopRow(); k < grid.Rows(); ++k) {
            if (y < grid.RowPos(k)) {
                row = k - 1;
                break;
            }
        }
    });
}

void resetRowHeight(FlexGrid& grid, int count)
{
    guarded(source, "resetRowHeight", [&] {
        // The second condition cuts off a count that is too large: 50 in a grid of 20 rows stops
        // at row 19.
        for (int row = 1; row <= count && row < grid.Rows(); ++row)
            grid.setRowHeight(row, -1);
    });
}

void bestColumnWidth(FlexGrid& grid, int& firstRow, int firstColumn, int lastColumn)
{
    // firstRow is handed on by reference, so a negative value is raised to 0 by the first visible
    // column and the later columns start from there.
    guarded(source, "bestColumnWidth", [&] {
        for (int column = firstColumn; column <= lastColumn; ++column)
            bestOneColumnWidth(grid, firstRow, grid.Rows() - 1, column, 100);
    });
}

void bestOneColumnWidth(FlexGrid& grid, int& firstRow, int lastRow, int column, int limit)
{
    guarded(source, "bestOneColumnWidth", [&] {
        // Returning here also leaves firstRow and the row heights untouched.
        if (column != 0 && grid.ColWidth(column) == 0)
            return;
        // This is the least width a fitted column gets, and the one it keeps when the loop
        // measures no row.
        int width = 10;
        const int charWidth = characterWidth(grid);
        if (firstRow < 0)
            firstRow = 0;
        const int gridWidth = grid.Width();
        for (int row = firstRow; row <= lastRow; ++row) {
            // Measuring a sample keeps large results quick to fit. The last condition lets a range
            // of one row be measured wherever that row lies.
            if (row == 0 || (row - 1) % 9 == 0 || firstRow == lastRow) {
                const auto characters = int(qMin<qsizetype>(qMax<qsizetype>(grid.TextMatrix(row, column).size(), 3), limit));
                // The counted characters guess a text's width; a header shows whole in its own font.
                const int whole = row == 0 ? qMax(charWidth * characters,
                                                  qMin(grid.CellContentWidth(0, column), charWidth * (limit + 5)))
                                           : charWidth * characters;
                // For a data row the margin always wins over the bare text; `whole` decides only
                // for a header whose own font needs more room than the counted characters and the
                // margin.
                int candidate = qMax(charWidth * (characters + 5), whole);
                // With characters 100 twips wide, a 20-character value asks for 2500. In a grid
                // 2400 wide it gets the larger of 1600, two thirds of the grid, and 2000, the text
                // without its margin. A 30-character value still gets 3000, more than the grid
                // shows at once.
                if (candidate > gridWidth)
                    candidate = qMax(int(std::lround(gridWidth * 2.0 / 3.0)), whole);
                width = qMax(width, candidate);
            }
            // This stands outside the sampling condition, so rows that were not measured get their
            // height reset too.
            grid.setRowHeight(row, -1);
        }
        grid.setColWidth(column, width);
    });
}

void setSpreadFont(TessaryMan::GlobalInfo& globalInfo, FlexGrid& grid)
{
    guarded(source, "setSpreadFont", [&] {
        // The cell and the selection are noted before the font changes, because they are put back
        // afterwards.
        const int row = grid.Row();
        const int rowSel = grid.RowSel();
        const int col = grid.Col();
        const int colSel = grid.ColSel();
        // The stand-in holds one font for all cells, so the whole grid takes it.
        QFont font = grid.cellFont();
        // The font passed in is the grid's present one, so whatever readReportFont does not set
        // keeps its current look.
        readReportFont(*globalInfo.userProfile(), font);
        grid.setCellFont(font);
        // The current cell goes back before the far end of the selection; in the other order,
        // moving the cell could collapse the range just restored.
        grid.setRow(row);
        grid.setCol(col);
        grid.setRowSel(rowSel);
        grid.setColSel(colSel);
    });
}

void drawResultLine(int& gridRow, FlexGrid& grid, TessaryDBL::Result& result, bool replace)
{
    guarded(source, "drawResultLine", [&] {
        // Result columns count from 1 and go into the grid columns of the same number, so grid
        // column 0 is not written.
        for (short k = 1; k <= result.colCount(); ++k) {
            // Text goes into the grid's current cell, which therefore serves as the write
            // position. It is moved only when it stands elsewhere, and after the call it remains
            // on the last column of gridRow.
            if (grid.Row() != gridRow)
                grid.setRow(gridRow);
            if (grid.Col() != k)
                grid.setCol(k);
            // A failed column is reported and skipped, and the columns after it are still written.
            if (!result.getColumnData(k)) {
                result.showError();
                continue;
            }
            const TessaryDBL::Column& column = *result.column(k);
            // This is a string of its own, so blanking characters in it leaves the column's stored
            // value alone.
            QString text = column.colValue();
            if (replace && isLongOrBinaryType(column.odbcColType()))
                TessaryUtil::Functions::replaceNonChars(text);
            grid.setText(text);
        }
    });
}

// Other types, plain VARCHAR among them, give false, and drawResultLine then writes their text
// unchanged even when `replace` is set.
bool isLongOrBinaryType(int odbcColType)
{
    using namespace TessaryDBL;
    return odbcColType == odbcColTypeLongVarChar || odbcColType == odbcColTypeBinary ||
           odbcColType == odbcColTypeVarBinary || odbcColType == odbcColTypeLongVarBinary ||
           odbcColType == odbcColTypeWLongVarChar;
}

bool GetSynonym(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& owner,
                const QString& synonymName, QString& tableOwner, QString& tableName)
{
    return guarded(
        source, "GetSynonym",
        [&] {
            // Both outputs are empty after a failure. They are cleared before the statement is
            // built, so a caller must not pass the same string as owner and as tableOwner, or as
            // both names.
            tableOwner.clear();
            tableName.clear();
            const QString statement = QStringLiteral("SELECT tableowner ,tablename from domain.synonyms ") +
                                      QStringLiteral("WHERE OWNER = '") + literalText(owner) +
                                      QStringLiteral("' AND ") + QStringLiteral("SYNONYMNAME  = '") +
                                      literalText(synonymName) + QStringLiteral("'");
            return lookUp(connection, statement, [&](TessaryDBL::Result* row) {
                // Without a row, owner A and name T come back as A and T, and the function returns
                // true.
                tableOwner = row ? row->column(1)->colValue() : owner;
                tableName = row ? row->column(2)->colValue() : synonymName;
                return true;
            });
        },
        false);
}

bool isSynonympPublic(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& owner,
                      const QString& synonymName)
{
    return guarded(
        source, "isSynonympPublic",
        [&] {
            const QString statement = QStringLiteral("SELECT PUBLIC FROM DOMAIN.SYNONYMS WHERE OWNER = '") +
                                      literalText(owner) + QStringLiteral("' AND SYNONYMNAME = '") +
                                      literalText(synonymName) + QStringLiteral("'");
            // A missing synonym, one that is not public and a failed query all give false.
            return lookUp(connection, statement, [](TessaryDBL::Result* row) {
                return row && row->column(1)->colValue() == QLatin1String("YES");
            });
        },
        false);
}

bool tableExists(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& tableName)
{
    return guarded(
        source, "tableExists",
        [&] {
            // The empty owner leaves the condition to the table name. A failed query also gives
            // false, so false alone does not prove that the table is absent.
            const QString statement = QStringLiteral("SELECT TABLENAME FROM DOMAIN.TABLES WHERE ") +
                                      TessaryUtil::relationNamed(TessaryUtil::RelationKind::Table, {}, tableName) +
                                      QStringLiteral(" AND TYPE <> 'SYNONYM'");
            return lookUp(connection, statement, [](TessaryDBL::Result* row) { return row != nullptr; });
        },
        false);
}

// The three init functions share one signature because DirectSQL::buildLists passes them on as
// function pointers.
void initAutoCommitListBox(QComboBox& combo)
{
    guarded(source, "initAutoCommitListBox", [&] { fill(combo, autoCommitEntries); });
}

void initSQLModeListBox(QComboBox& combo)
{
    guarded(source, "initSQLModeListBox", [&] { fill(combo, sqlModeEntries); });
}

void initIsoLevelListBox(QComboBox& combo)
{
    guarded(source, "initIsoLevelListBox", [&] { fill(combo, isoLevelEntries); });
}

void listIndexAutoCommitListBox(QComboBox& combo, const QString& text)
{
    guarded(source, "listIndexAutoCommitListBox", [&] {
        // Anything but the exact "on" text goes straight to the "off" entry; the "on" text falls
        // back to it as well if the combo box has no such entry.
        if (text != loadString(AutoCommitOnText) || !select(combo, text))
            select(combo, loadString(AutoCommitOffText));
    });
}

void listIndexSQLModeListBox(QComboBox& combo, const QString& text)
{
    guarded(source, "listIndexSQLModeListBox", [&] { select(combo, text); });
}

void listIndexIsoLevelListBox(QComboBox& combo, const QString& text)
{
    guarded(source, "listIndexIsoLevelListBox", [&] { select(combo, text); });
}

std::int32_t getAutoCommitListBox(const QComboBox& combo)
{
    return guarded(source, "getAutoCommitListBox", [&] { return valueOf(combo, autoCommitEntries); }, 0);
}

std::int32_t getSQLModeFromListBox(const QComboBox& combo)
{
    return guarded(source, "getSQLModeFromListBox", [&] { return valueOf(combo, sqlModeEntries); }, 0);
}

std::int32_t getIsoLevelFromListBox(const QComboBox& combo)
{
    return guarded(source, "getIsoLevelFromListBox", [&] { return valueOf(combo, isoLevelEntries); }, 0);
}

void showOpenConnectionError(const TessaryDBL::Connection& connection)
{
    guarded(source, "showOpenConnectionError", [&] {
        TessaryUtil::messageBox(loadString(CannotOpenConnectionText) + QStringLiteral(" (") +
                                    connection.autoCommitAsString() + QStringLiteral(", ") +
                                    connection.sqlModeAsString() + QStringLiteral(", ") +
                                    connection.isoLevelAsString() + QStringLiteral(")"),
                                TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical);
    });
}

std::unique_ptr<QFileDevice> openFile(const QString& path, bool append)
{
    return guarded(
        source, "openFile",
        [&]() -> std::unique_ptr<QFileDevice> {
            // A replacing save would put the export in place of the link's target.
            if (QFileInfo(path).isSymLink())
                throw TessaryUtil::RuntimeError(pathFileAccessError,
                                                QStringLiteral("%1 is a symbolic link.").arg(path));
            // Callers write through the common base class. QSaveFile collects the output in a
            // temporary file until commit, while QFile in append mode changes the existing file at
            // once, which is why abandonFile needs the old size.
            std::unique_ptr<QFileDevice> file;
            if (append)
                file = std::make_unique<QFile>(path);
            else
                file = std::make_unique<QSaveFile>(path);
            // A failed open throws, guarded reports it, and the caller receives null.
            if (!file->open(append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly))
                throw TessaryUtil::RuntimeError(pathFileAccessError, file->errorString());
            return file;
        },
        nullptr);
}

bool finishFile(QFileDevice& file)
{
    return guarded(
        source, "finishFile",
        [&] {
            // Null means that the file was opened for appending.
            auto* save = qobject_cast<QSaveFile*>(&file);
            bool done = false;
            if (save) {
                // A QSaveFile is ended by commit and must not be closed, so only the append branch
                // calls close.
                done = save->commit();
            } else {
                // Closing returns no result, so the flush before it is what shows whether the last
                // buffered lines were written.
                done = file.flush();
                file.close();
            }
            if (!done)
                throw TessaryUtil::RuntimeError(pathFileAccessError, file.errorString());
            return true;
        },
        false);
}

void abandonFile(QFileDevice& file, qint64 sizeAtOpen)
{
    guarded(source, "abandonFile", [&] {
        // An uncommitted save file removes its temporary file when it goes.
        if (auto* save = qobject_cast<QSaveFile*>(&file)) {
            // After this a commit fails, so a partial export cannot replace the old file.
            save->cancelWriting();
            return;
        }
        // The caller must take sizeAtOpen before its first write. With 500 bytes at the start and
        // 120 appended, the file is cut back to 500. A replacing export does not use the value.
        if (!file.resize(sizeAtOpen))
            throw TessaryUtil::RuntimeError(pathFileAccessError, file.errorString());
        file.close();
    });
}

}  // namespace TessaryQCon::Common
