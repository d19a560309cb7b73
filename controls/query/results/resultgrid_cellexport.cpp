// The export of one cell: to the zoom window or to a file.
#include "controls/query/reporter.h"
#include "controls/query/results/frmzoom.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/hourglass.h"

#include <QAction>
#include <QFileDevice>
#include <QPointer>

namespace TessaryQCon {

namespace {

constexpr const char* source = "Result";
constexpr short fetchAbsolute = 5;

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
    // Binary values already hold one character per byte.
    if (isBinaryType(type))
        return value;
    // Each UTF-16 unit becomes two characters in the machine's byte order: "A" gives 0x41, 0x00 on
    // a little-endian machine.
    if (type == TessaryDBL::odbcColTypeWLongVarChar)
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(value.utf16()), value.size() * qsizetype(sizeof(char16_t))));
    return QString::fromLatin1(value.toUtf8());
}

// Latin-1 turns each character of a binary value back into its one byte; text, wide or not, is
// written as UTF-8.
QByteArray fileBytes(const QString& piece, int type)
{
    return isBinaryType(type) ? piece.toLatin1() : piece.toUtf8();
}

}  // namespace

// Turns a grid row into the number an absolute fetch takes: positive from the start of the result,
// negative from its end. 0 means the number is unknown, and exportCellData then stops before it
// fetches.
int ResultGrid::resultRowOf(int row, int rememberedRow) const
{
    // Column 0 holds row numbers only while rowsShown_ is positive; an empty cell gives 0.
    if (rowsShown_ >= 1)
        return grdResult_->TextMatrix(row, 0).toInt();
    // Without numbers the row is counted back from the grid's bottom: with 10 grid rows, row 9
    // gives -1 and row 8 gives -2.
    if (rememberedRow != 0 || (!startOfResultReached_ && endOfResultReached_))
        return row - grdResult_->Rows();
    return startOfResultReached_ ? row : 0;
}

// Reads from the row the cursor stands on, so the caller fetches that row first. False means there
// is no value to show.
bool ResultGrid::readZoomValue(int col, bool binary, QString& value)
{
    const int type = result_->column(col)->odbcColType();
    if (binary || isLongType(type)) {
        // This limit stays on the Result until exportCellData puts the earlier one back.
        result_->setLimitForLong(globalInfo_ ? globalInfo_->userProfile()->limitForZoom() : -1);
        value.clear();
        result_->getLongData(value, result_->limitForLong(), col, false);
        if (binary)
            value = rawBytes(value, type);
        return true;
    }
    if (!result_->getColumnData(short(col)))
        return false;
    value = result_->column(col)->colValue();
    return true;
}

// The first piece is read before the file is opened, so a value that can't be read leaves an
// existing file untouched.
void ResultGrid::writeCellFile(int col, const QString& fileName)
{
    const int type = result_->column(col)->odbcColType();
    QString piece;
    bool last = true;
    if (isLongType(type)) {
        result_->setLimitForLong(-1);
        last = result_->getLongData(piece, -1, col, false);
        if (!last && piece.isEmpty())
            return;  // NULL or a failed read: the file stays as it is
    } else {
        if (!result_->getColumnData(short(col)))
            return;
        piece = result_->column(col)->colValue();
    }
    const std::unique_ptr<QFileDevice> file =
        Common::openFile(fileName, globalInfo_ && globalInfo_->userProfile()->appendExportResult());
    if (!file)
        return;
    file->write(fileBytes(piece, type));
    // A long value may come in several pieces; an empty piece also ends the loop, so a read that
    // yields nothing can't repeat forever.
    while (!last) {
        piece.clear();
        last = result_->getLongData(piece, -1, col, false);
        if (piece.isEmpty())
            break;
        file->write(fileBytes(piece, type));
    }
    Common::finishFile(*file);
}

void ResultGrid::exportCellData(bool toZoom, bool binary)
{
    if (!result_ || navigating_ || !checkCursor())
        return;
    // The file dialog and the fetch can let the event loop run, so the Result is held here and the
    // control is checked before it is touched again.
    const QPointer<ResultGrid> self(this);
    const std::shared_ptr<TessaryDBL::Result> result = result_;
    const int limit = result->limitForLong();
    guarded(source, "exportCellData", [&] {
        // The clicked cell goes before the current one; it is forgotten at the end, so the next
        // export doesn't reuse it.
        const int row = clickedRow_ > 0 ? clickedRow_ : grdResult_->Row();
        const int col = clickedColumn_ > 0 ? clickedColumn_ : grdResult_->Col();
        if (row < 1 || col < 1 || col > result->colCount() || !result->column(col)->colDisplayVisible())
            return;
        QString value;
        bool show = toZoom;
        // Outside the clipped view the zoom shows the grid's own text, and nothing is written to a
        // file.
        if (!clippedView() || result->dbProcedureResult()) {
            if (!toZoom)
                return;
            value = grdResult_->TextMatrix(row, col);
        } else {
            QString fileName;
            if (!toZoom) {
                fileName = getExportFileName();
                if (!self || fileName.isEmpty() || result_ != result)
                    return;
            }
            const int remembered = result->noRows() ? 0 : result->getCursorPos();
            const int resultRow = resultRowOf(row, remembered);
            if (resultRow == 0)
                return;
            // Set before the fetch, so that other navigation is refused while the driver runs.
            navigating_ = true;
            setHourglass(TessaryUtil::kxArrowHourglassOn);
            const Fetched fetched = scrollFetch(fetchAbsolute, resultRow);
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
            // The clipped view's steps fetch relative to the cursor, so it must stand again where
            // they left it.
            if (self && result_ == result && fetched != Fetched::Failed)
                restoreCursor(remembered);
            if (self)
                setHourglass(TessaryUtil::kxArrowHourglassOff);
            navigating_ = false;
        }
        if (self && show)
            FrmZoom::showValue(value, this);
    });
    // Done on the held Result, so it also happens when the control is gone.
    result->setLimitForLong(limit);
    if (self) {
        clickedRow_ = 0;
        clickedColumn_ = 0;
        // Covers the early returns above that leave the flag set.
        navigating_ = false;
    }
}

}  // namespace TessaryQCon
