// The export of the whole result to a spreadsheet: a workbook of text cells
// that the desktop's spreadsheet application opens afterwards.
#include "controls/query/reporter.h"
#include "controls/query/results/resultexporter.h"
#include "controls/query/results/spreadsheetviewer.h"
#include "controls/query/results/xlsxwriterondemand.h"
#include "dblayer/column.h"
#include "dblayer/keystate.h"
#include "dblayer/pollscope.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/hourglass.h"

#include <QDesktopServices>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrl>

#include <stdexcept>

namespace TessaryQCon {

namespace SpreadsheetViewer {

namespace {
std::function<void(const QString&)>& installedViewer()
{
    static std::function<void(const QString&)> viewer;
    return viewer;
}
}  // namespace

void open(const QString& fileName)
{
    if (installedViewer())
        installedViewer()(fileName);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

std::function<void(const QString&)> setViewer(std::function<void(const QString&)> viewer)
{
    return std::exchange(installedViewer(), std::move(viewer));
}

}  // namespace SpreadsheetViewer

namespace {

constexpr const char* source = "Result";
using Fetched = ExportedGrid::Fetched;
// The longest text a sheet cell holds.
constexpr int cellLimit = 32767;
// From the second data row on, longer texts are cut to this many characters.
constexpr int laterRowLimit = 1020;
const QString cutMark = QStringLiteral("...");

// The first `length` characters of `text` and "...", never splitting a
// surrogate pair.
QString cut(const QString& text, qsizetype length)
{
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + cutMark;
}

bool isNumericType(int odbcType)
{
    return odbcType == 2 || odbcType == 3 || odbcType == 6 || odbcType == 7 || odbcType == 8;
}

// A constant-memory workbook of text cells in a private folder (mode 0700)
// that outlives the program, so the viewer can still read it. Handed to the
// viewer at the latest when it goes out of scope, so an error report finds
// the rows written so far open for the user.
class TextWorkbook {
public:
    TextWorkbook()
    {
        if (!folder_.isValid())
            return;
        QFile::setPermissions(folder_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!writer_)
            return;
        fileName_ = folder_.filePath(QStringLiteral("Result.xlsx"));
        scratch_ = QFile::encodeName(folder_.path());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = scratch_.data();
        workbook_ = writer_->workbookNewOpt(QFile::encodeName(fileName_).constData(), &options);
        if (!workbook_)
            return;
        sheet_ = writer_->workbookAddWorksheet(workbook_, nullptr);
        text_ = writer_->workbookAddFormat(workbook_);
        writer_->formatSetNumFormat(text_, "@");
        folder_.setAutoRemove(false);
    }
    ~TextWorkbook() { handOver(); }
    TextWorkbook(const TextWorkbook&) = delete;
    TextWorkbook& operator=(const TextWorkbook&) = delete;

    bool isOpen() const { return workbook_ && sheet_ && text_; }

    // Writes `text` as a text cell (1-based row and column); false when the
    // sheet refuses it: beyond its last row or column, or too long.
    bool write(int row, int col, const QString& text)
    {
        return writer_->worksheetWriteString(sheet_, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(col - 1),
                                             text.toUtf8().constData(), text_) == LXW_NO_ERROR;
    }

    // Closes the workbook and opens it in the viewer; false when the file
    // could not be written.
    bool handOver()
    {
        if (!workbook_)
            return true;
        const bool written = writer_->workbookClose(std::exchange(workbook_, nullptr)) == LXW_NO_ERROR;
        if (written)
            SpreadsheetViewer::open(fileName_);
        return written;
    }

private:
    const LibXlsxWriter* writer_ = libXlsxWriter();
    QTemporaryDir folder_;
    QString fileName_;
    QByteArray scratch_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* text_ = nullptr;
};

}  // namespace

void ResultExporter::resultToSpreadsheet()
{
    guarded(source, "mnuResultToExcel_Click", [&] {
        if (!grid_.clippedView() || !grid_.checkCursor() || grid_.navigating() || !grid_.globalInfo() ||
            !grid_.globalInfo()->excelEnabled())
            return;
        exportToExcel();
    });
}

QString ResultExporter::sheetCellText(short col, bool laterRow) const
{
    const TessaryDBL::Column& column = *grid_.result()->column(col);
    const QString value = column.colValue();
    if (laterRow && !isNumericType(column.odbcColType()) && value.size() > laterRowLimit)
        return cut(value, laterRowLimit);
    if (value.size() > cellLimit)
        return cut(value, cellLimit - cutMark.size());
    return value;
}

// LONG values are read whole and cut to what a cell shows. A row that cannot
// be read stays empty; its error is shown once, so the user knows the sheet
// is incomplete. When the sheet refuses a cell, the rows so far are opened
// and the error is reported.
void ResultExporter::exportToExcel()
{
    const QPointer<QWidget> self(&widget_);
    const std::shared_ptr<TessaryDBL::Result> result = grid_.result();
    const std::shared_ptr<TessaryMan::GlobalInfo> info = grid_.globalInfo();
    const int rememberedRow = result->noRows() ? 0 : result->getCursorPos();
    grid_.setNavigating(true);
    grid_.resetCancelFetch();
    bool started = false;
    guarded(source, "exportToExcel", [&] {
        TextWorkbook workbook;
        if (!workbook.isOpen())
            return;
        started = true;
        auto writeRow = [&](int sheetRow, bool titles, bool laterRow) {
            int sheetCol = 1;
            for (short col = 1; col <= result->colCount(); ++col) {
                if (!result->column(col)->colDisplayVisible())
                    continue;
                const QString text = titles ? grid_.grid().TextMatrix(0, col) : sheetCellText(col, laterRow);
                if (!workbook.write(sheetRow, sheetCol++, text))
                    return false;
            }
            return true;
        };
        bool refused = info->userProfile()->copyResultWithHeader() && !writeRow(1, true, false);

        grid_.showCancelFetch();
        grid_.setHourglass(TessaryUtil::kxArrowHourglassOn);
        // The Cancel button stays clickable under the scope.
        TessaryDBL::PollScope scope;
        bool rowErrorShown = false;
        ExportRows rows(grid_, result);
        auto exportRow = [&](int sheetRow) {
            if (rows.read())
                return writeRow(sheetRow, false, sheetRow > 2);
            if (!rowErrorShown) {
                rowErrorShown = true;
                result->showError();
            }
            return true;
        };
        int sheetRow = 2;
        Fetched fetched = refused ? Fetched::NoRow : rows.next();
        if (fetched == Fetched::Row)
            refused = !exportRow(sheetRow);
        while (fetched == Fetched::Row && !refused) {
            if (grid_.cancelFetchRequested() || TessaryDBL::keyState().escapeDown())
                break;
            fetched = rows.next();
            if (fetched != Fetched::Row)
                break;
            scope.processEvents();
            if (!self || grid_.result() != result)
                return;
            grid_.showFetchProgress(sheetRow);
            refused = !exportRow(++sheetRow);
        }
        if (fetched == Fetched::Failed)
            result->showError();
        if (!workbook.handOver())
            throw std::runtime_error("The workbook could not be written.");
        if (refused)
            throw std::runtime_error("The spreadsheet refused a cell: the sheet holds the rows written so far.");
    });
    if (!self) {
        // The pointer belongs to the session, which outlives the control.
        info->hourglass()->setState(TessaryUtil::hourGlassState(TessaryUtil::kxHourglassOff));
        return;
    }
    if (started && grid_.result() == result)
        guarded(source, "exportToExcel", [&] { restoreCursor(rememberedRow); });
    grid_.setHourglass(TessaryUtil::kxHourglassOff);
    grid_.hideCancelFetch();
    if (grid_.result())
        grid_.showState();
    grid_.resetCancelFetch();
    grid_.setNavigating(false);
}

}  // namespace TessaryQCon
