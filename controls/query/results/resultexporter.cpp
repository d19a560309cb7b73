// The exports of the whole result: to a text file (the spreadsheet export is
// in resultexporter_spreadsheet.cpp, the cell export in resultexporter_cell.cpp).
#include "controls/query/reporter.h"
#include "controls/query/results/resultexporter.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "dblayer/keystate.h"
#include "dblayer/pollscope.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QApplication>
#include <QFileDevice>
#include <QPointer>

namespace TessaryQCon {

namespace {

constexpr const char* source = "Result";
using Fetched = ExportedGrid::Fetched;
// Rows between two turns of the event loop while an export runs.
constexpr int rowsPerPump = 100;
// The most rows an export fetches with one call of the driver (fewer when
// they are wide): few enough that the values the driver wrote are still in
// the processor's cache when the export reads them.
constexpr int rowsPerBlock = 1000;
const QString lineEnd = QStringLiteral("\r\n");
// The bytes of text gathered before they go to the file.
constexpr qsizetype bytesPerWrite = 1 << 16;

}  // namespace

ExportRows::ExportRows(ExportedGrid& grid, std::shared_ptr<TessaryDBL::Result> result)
    : grid_(grid), result_(std::move(result))
{
}

ExportRows::~ExportRows()
{
    if (started_)
        result_->unbindRowset();
}

Fetched ExportRows::next()
{
    if (current_ < rows_) {
        ++current_;
        return Fetched::Row;
    }
    const bool first = !started_;
    if (first) {
        started_ = true;
        if (!result_->bindRowset(rowsPerBlock))
            return Fetched::Failed;
    }
    const Fetched fetched =
        grid_.scrollFetchRowset(first ? ExportedGrid::fetchAbsolute : ExportedGrid::fetchNext, 1, rows_);
    current_ = fetched == Fetched::Row ? 1 : 0;
    return fetched;
}

bool ExportRows::read()
{
    return result_->readRowsetRow(current_);
}

bool ExportRows::appendPlain(QByteArrayView separator, QByteArray& line) const
{
    return result_->appendPlainRowsetRow(current_, separator, line);
}

ResultExporter::ResultExporter(ExportedGrid& grid, QWidget& widget) : grid_(grid), widget_(widget) {}

void ResultExporter::resultToFile()
{
    guarded(source, "mnuResultToFile_Click", [&] {
        if (!grid_.clippedView() || !grid_.checkCursor() || grid_.navigating())
            return;
        const QPointer<QWidget> self(&widget_);
        const QString fileName = getExportFileName();
        if (!self || fileName.isEmpty())
            return;
        grid_.grid().Refresh();
        QCoreApplication::processEvents();
        if (!self || !grid_.clippedView())
            return;
        grid_.setNavigating(true);
        grid_.setHourglass(TessaryUtil::kxHourglassOn);
        exportToFile(fileName);
        if (!self)
            return;
        grid_.setHourglass(TessaryUtil::kxHourglassOff);
        grid_.setNavigating(false);
    });
}

QString ResultExporter::getExportFileName()
{
    return guarded(
        source, "getExportFileName",
        [&] {
            TessaryUtil::FileQuestion question;
            question.mode = TessaryUtil::FileMode::Save;
            question.filter = QStringLiteral("Text (*.txt);;All Files (*)");
            question.initialName = lastExportFile_;
            const auto info = grid_.globalInfo();
            question.confirmOverwrite = !(info && info->userProfile()->appendExportResult());
            const QString chosen = TessaryUtil::prompt().fileName(question);
            if (!chosen.isEmpty())
                lastExportFile_ = chosen;
            return chosen;
        },
        QString());
}

QString ResultExporter::exportTitleLine() const
{
    const QString& separator = grid_.globalInfo()->userProfile()->exportSeparator();
    QString line;
    for (short col = 1; col <= grid_.result()->colCount(); ++col)
        if (grid_.result()->column(col)->colDisplayVisible())
            line += grid_.grid().TextMatrix(0, col) + separator;
    return line + lineEnd;
}

void ResultExporter::exportDataLine(QString& line) const
{
    const QString& separator = grid_.globalInfo()->userProfile()->exportSeparator();
    const std::shared_ptr<TessaryDBL::Result> result = grid_.result();
    line.resize(0);
    QString value;
    for (short col = 1; col <= result->colCount(); ++col) {
        if (!result->column(col)->colDisplayVisible())
            continue;
        grid_.getColDataToString(col, value);
        line += value;
        line += separator;
    }
    line += lineEnd;
}

void ResultExporter::restoreCursor(int rememberedRow)
{
    const int row = grid_.rowsShown() > 0 ? grid_.rowsShown() : rememberedRow;
    if (grid_.scrollFetch(ExportedGrid::fetchAbsolute, row) == Fetched::Failed)
        grid_.result()->showError();
}

// LONG values are written whole, whatever limit the grid reads them with. A
// row that cannot be read is left out; its error is shown once, so the user
// knows the file is incomplete. The file changes only when the export reached
// the end of the result or the user stopped it with Escape: one cut short (a
// lost result, the grid closed meanwhile, an unexpected error) leaves the old
// file as it was and says so.
void ResultExporter::exportToFile(const QString& fileName)
{
    if (!grid_.clippedView() || !grid_.globalInfo())
        return;
    const QPointer<QWidget> self(&widget_);
    const std::shared_ptr<TessaryDBL::Result> result = grid_.result();
    const int rememberedRow = result->noRows() ? 0 : result->getCursorPos();
    std::unique_ptr<QFileDevice> file;
    qint64 sizeAtOpen = 0;
    bool ended = false;
    guarded(source, "exportToFile", [&] {
        file = Common::openFile(fileName, grid_.globalInfo()->userProfile()->appendExportResult());
        if (!file)
            return;
        sizeAtOpen = file->size();
        if (grid_.globalInfo()->userProfile()->copyResultWithHeader())
            file->write(exportTitleLine().toUtf8());

        TessaryDBL::PollScope scope;
        bool rowErrorShown = false;
        // A row whose values are plain text goes into `text` straight from
        // the driver's buffers; any other is read and written value by value.
        QByteArray text;
        QString line;
        const QByteArray plainLineEnd = lineEnd.toUtf8();
        // Read again whenever events ran, as each line read value by value does.
        auto separator = [&] { return grid_.globalInfo()->userProfile()->exportSeparator().toUtf8(); };
        QByteArray plainSeparator = separator();
        ExportRows rows(grid_, result);
        auto writeRow = [&] {
            if (rows.appendPlain(plainSeparator, text)) {
                text += plainLineEnd;
            } else if (rows.read()) {
                exportDataLine(line);
                text += line.toUtf8();
            } else if (!rowErrorShown) {
                rowErrorShown = true;
                result->showError();
            }
            if (text.size() >= bytesPerWrite) {
                file->write(text);
                text.resize(0);
            }
        };
        Fetched fetched = rows.next();
        if (fetched == Fetched::Row)
            writeRow();
        for (int written = 1; fetched == Fetched::Row; ++written) {
            if (written % rowsPerPump == 0) {
                scope.processEvents();
                if (!self || grid_.result() != result)
                    return;
                plainSeparator = separator();
            }
            if (TessaryDBL::keyState().escapeDown()) {
                ended = true;
                break;
            }
            fetched = rows.next();
            if (fetched == Fetched::Row)
                writeRow();
        }
        file->write(text);
        ended = ended || fetched == Fetched::NoRow;
        if (fetched == Fetched::Failed)
            grid_.reportFailure(*result);
    });
    if (file && ended) {
        Common::finishFile(*file);
    } else if (file) {
        Common::abandonFile(*file, sizeAtOpen);
        TessaryUtil::messageBox(QStringLiteral("The export stopped before the end of the result; %1 was left as it was.")
                                    .arg(fileName),
                                TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation);
    }
    if (self && grid_.result() == result)
        guarded(source, "exportToFile", [&] { restoreCursor(rememberedRow); });
}

}  // namespace TessaryQCon
