// The export of one cell: to the zoom window or to a file.
#include "controls/query/reporter.h"
#include "controls/query/results/frmzoom.h"
#include "controls/query/results/resultexporter.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/hourglass.h"

#include <QFileDevice>
#include <QPointer>

namespace TessaryQCon {

namespace {

// Takes one cell of the grid to the zoom window or to a file. cellData picks the cell, has
// resultRowOf translate its grid row into a row of the result, moves the cursor there, and lets
// readZoomValue or writeCellFile read the value before the cursor goes back. Both readers work at
// the cursor, so the move must come first. They may also change the Result's limit for long
// values, which cellData restores at the end.
constexpr const char* source = "Result";
using Fetched = ExportedGrid::Fetched;

bool isLongType(int type)
{
    return type == TessaryDBL::odbcColTypeLongVarChar || type == TessaryDBL::odbcColTypeLongVarBinary ||
           type == TessaryDBL::odbcColTypeWLongVarChar;
}

bool isBinaryType(int type)
{
    return type == TessaryDBL::odbcColTypeBinary || type == TessaryDBL::odbcColTypeVarBinary ||
           type == TessaryDBL::odbcColTypeLongVarBinary;
}

// The bytes of a value read by getLongData, one character per byte.
QString rawBytes(const QString& value, int type)
{
    if (isBinaryType(type))
        return value;
    // Each UTF-16 unit yields two characters here, one per byte in memory order, so a text of 3
    // units becomes 6 characters.
    if (type == TessaryDBL::odbcColTypeWLongVarChar)
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * qsizetype(sizeof(char16_t))));
    return QString::fromLatin1(value.toUtf8());
}

// Binary pieces carry one byte per character, so Latin-1 gives the bytes back unchanged; UTF-8
// would turn the byte E9 into two.
QByteArray fileBytes(const QString& piece, int type)
{
    return isBinaryType(type) ? piece.toLatin1() : piece.toUtf8();
}

}  // namespace

int ResultExporter::resultRowOf(int row, int rememberedRow) const
{
    // Column 0 then holds the row's number in the result; text that is no number gives 0, which
    // cellData takes as no row.
    if (grid_.rowsShown() >= 1)
        return grid_.grid().TextMatrix(row, 0).toInt();
    // Counts back from the end, as an absolute fetch does with negative rows: in a grid of 11
    // rows, row 10 gives -1, the last row of the result.
    if (rememberedRow != 0 || (!grid_.startOfResultReached() && grid_.endOfResultReached()))
        return row - grid_.grid().Rows();
    return grid_.startOfResultReached() ? row : 0;
}

bool ResultExporter::readZoomValue(int col, bool binary, QString& value)
{
    const int type = grid_.result()->column(col)->odbcColType();
    if (binary || isLongType(type)) {
        grid_.result()->setLimitForLong(grid_.globalInfo() ? grid_.globalInfo()->userProfile()->limitForZoom() : -1);
        value.clear();
        grid_.result()->getLongData(value, grid_.result()->limitForLong(), col, false);
        if (binary)
            value = rawBytes(value, type);
        return true;
    }
    if (!grid_.result()->getColumnData(short(col)))
        return false;
    value = grid_.result()->column(col)->colValue();
    return true;
}

void ResultExporter::writeCellFile(int col, const QString& fileName)
{
    const int type = grid_.result()->column(col)->odbcColType();
    QString piece;
    // Stays true for types that are not long, whose single piece is complete, so the loop below is
    // skipped.
    bool last = true;
    if (isLongType(type)) {
        grid_.result()->setLimitForLong(-1);
        last = grid_.result()->getLongData(piece, -1, col, false);
        if (!last && piece.isEmpty())
            return;  // NULL or a failed read: the file stays as it is
    } else {
        if (!grid_.result()->getColumnData(short(col)))
            return;
        piece = grid_.result()->column(col)->colValue();
    }
    // Opened after the first piece has been read, so a value that cannot be read leaves an
    // existing file untouched.
    const std::unique_ptr<QFileDevice> file =
        Common::openFile(fileName, grid_.globalInfo() && grid_.globalInfo()->userProfile()->appendExportResult());
    if (!file)
        return;
    file->write(fileBytes(piece, type));
    while (!last) {
        piece.clear();
        last = grid_.result()->getLongData(piece, -1, col, false);
        // An empty piece ends the loop even while last is still false, so it cannot run on without
        // data.
        if (piece.isEmpty())
            break;
        file->write(fileBytes(piece, type));
    }
    Common::finishFile(*file);
}

void ResultExporter::cellData(bool toZoom, bool binary)
{
    if (!grid_.result() || grid_.navigating() || !grid_.checkCursor())
        return;
    const QPointer<QWidget> self(&widget_);
    const std::shared_ptr<TessaryDBL::Result> result = grid_.result();
    // Remembered before either reader changes it.
    const int limit = result->limitForLong();
    // A return inside this lambda leaves just the lambda, so the limit and the clicked cell are
    // still reset below.
    guarded(source, "exportCellData", [&] {
        const int row = grid_.clickedRow() > 0 ? grid_.clickedRow() : grid_.grid().Row();
        const int col = grid_.clickedColumn() > 0 ? grid_.clickedColumn() : grid_.grid().Col();
        if (row < 1 || col < 1 || col > result->colCount() || !result->column(col)->colDisplayVisible())
            return;
        QString value;
        bool show = toZoom;
        if (!grid_.clippedView() || result->dbProcedureResult()) {
            if (!toZoom)
                return;
            value = grid_.grid().TextMatrix(row, col);
        } else {
            QString fileName;
            if (!toZoom) {
                fileName = getExportFileName();
                // The file dialog runs events, so the grid's life is tested before grid_ is used
                // again.
                if (!self || fileName.isEmpty() || grid_.result() != result)
                    return;
            }
            // Must be taken before scrollFetch moves the cursor; 0 stands for a result without
            // rows.
            const int remembered = result->noRows() ? 0 : result->getCursorPos();
            const int resultRow = resultRowOf(row, remembered);
            if (resultRow == 0)
                return;
            grid_.setNavigating(true);
            grid_.setHourglass(TessaryUtil::kxArrowHourglassOn);
            const Fetched fetched = grid_.scrollFetch(ExportedGrid::fetchAbsolute, resultRow);
            if (fetched == Fetched::Gone)
                return;
            if (fetched == Fetched::Failed) {
                result->showError();
                show = false;
            } else if (fetched == Fetched::NoRow) {
                show = false;
            } else if (toZoom) {
                show = readZoomValue(col, binary, value);
            } else {
                writeCellFile(col, fileName);
            }
            // Also done after NoRow, since that fetch may have moved the cursor too.
            if (self && grid_.result() == result && fetched != Fetched::Failed)
                restoreCursor(remembered);
            if (!self)
                return;
            grid_.setHourglass(TessaryUtil::kxArrowHourglassOff);
            grid_.setNavigating(false);
        }
        if (self && show)
            FrmZoom::showValue(value, &widget_);
    });
    // The shared pointer held here keeps the Result alive, so this works even when the grid is
    // gone or shows another one.
    result->setLimitForLong(limit);
    if (self) {
        grid_.forgetClickedCell();
        grid_.setNavigating(false);
    }
}

}  // namespace TessaryQCon
