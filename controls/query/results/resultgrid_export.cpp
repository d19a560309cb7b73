// The exports of the whole result: to a text file (the spreadsheet export is
// in resultgrid_spreadsheet.cpp).
#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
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

#include <QAction>
#include <QApplication>
#include <QFileDevice>
#include <QPointer>

namespace TessaryQCon {

namespace {

// Writes the whole result of the clipped view to a text file, one line of separated values for a
// row. The menu handler asks for a name, marks the grid busy through navigating_ and hands over to
// exportToFile, which fetches from row 1 onward and reads and formats a row before it fetches the
// next. The fetches move the cursor the grid itself uses, so it is put back afterwards. Events run
// during the dialog and the export, so the grid or its result may be gone after either.
constexpr const char* source = "Result";
constexpr short fetchNext = 1;
constexpr short fetchAbsolute = 5;
// Rows between two turns of the event loop while an export runs.
constexpr int rowsPerPump = 100;
const QString lineEnd = QStringLiteral("\r\n");

}  // namespace

void ResultGrid::connectExports()
{
    connect(mnuResultToFile_, &QAction::triggered, this, &ResultGrid::mnuResultToFile_Click);
    connect(mnuResultToExcel_, &QAction::triggered, this, &ResultGrid::mnuResultToExcel_Click);
    connect(mnuCellToFile_, &QAction::triggered, this, [this] { exportCellData(false, false); });
    connect(mnuCellZoom_, &QAction::triggered, this, [this] { exportCellData(true, false); });
    connect(mnuCellZoomBinary_, &QAction::triggered, this, [this] { exportCellData(true, true); });
}

void ResultGrid::mnuResultToFile_Click()
{
    guarded(source, "mnuResultToFile_Click", [&] {
        if (!clippedView() || !checkCursor() || navigating_)
            return;
        // The dialog and processEvents both run events that can delete the grid, so self is tested
        // after each before a member is touched.
        const QPointer<ResultGrid> self(this);
        const QString fileName = getExportFileName();
        if (!self || fileName.isEmpty())
            return;
        grdResult_->Refresh();
        QCoreApplication::processEvents();
        if (!self || !clippedView())
            return;
        // While the export turns the event loop, the key and bar handlers see navigating_ and
        // leave the cursor alone.
        navigating_ = true;
        setHourglass(TessaryUtil::kxHourglassOn);
        exportToFile(fileName);
        if (!self)
            return;
        setHourglass(TessaryUtil::kxHourglassOff);
        navigating_ = false;
    });
}

QString ResultGrid::getExportFileName()
{
    return guarded(
        source, "getExportFileName",
        [&] {
            TessaryUtil::FileQuestion question;
            question.mode = TessaryUtil::FileMode::Save;
            question.filter = QStringLiteral("Text (*.txt);;All Files (*)");
            question.initialName = lastExportFile_;
            // Appending overwrites nothing, so the question is dropped then; without globalInfo_
            // it is asked.
            question.confirmOverwrite = !(globalInfo_ && globalInfo_->userProfile()->appendExportResult());
            const QString chosen = TessaryUtil::prompt().fileName(question);
            // A cancelled dialog keeps the earlier name as the next proposal.
            if (!chosen.isEmpty())
                lastExportFile_ = chosen;
            return chosen;
        },
        QString());
}

// Captions come from grid row 0, so grid and result column numbers must agree. The separator
// follows the last caption too: with a semicolon, A and B give "A;B;". Hidden columns are skipped
// by the same test as in exportDataLine, which keeps captions above their values.
QString ResultGrid::exportTitleLine() const
{
    const QString& separator = globalInfo_->userProfile()->exportSeparator();
    QString line;
    for (short col = 1; col <= result_->colCount(); ++col)
        if (result_->column(col)->colDisplayVisible())
            line += grdResult_->TextMatrix(0, col) + separator;
    return line + lineEnd;
}

// Stops at the first shown column that fails, so false means a partly read row that must not be
// written.
bool ResultGrid::readExportRow()
{
    bool read = true;
    for (short col = 1; col <= result_->colCount() && read; ++col)
        if (result_->column(col)->colDisplayVisible())
            read = result_->getColumnDataWhole(col);
    return read;
}

// Formats what readExportRow has just read into the result; call it only after that returned true.
QString ResultGrid::exportDataLine() const
{
    const QString& separator = globalInfo_->userProfile()->exportSeparator();
    QString line;
    QString value;
    for (short col = 1; col <= result_->colCount(); ++col) {
        if (!result_->column(col)->colDisplayVisible())
            continue;
        getColDataToString(col, value);
        line += value + separator;
    }
    return line + lineEnd;
}

// Fetches row rowsShown_ again, or the remembered row when that is zero. Only a failed fetch is
// reported; finding no row is silent.
void ResultGrid::restoreCursor(int rememberedRow)
{
    if (scrollFetch(fetchAbsolute, rowsShown_ > 0 ? rowsShown_ : rememberedRow) == Fetched::Failed)
        result_->showError();
}

// LONG values are written whole, whatever limit the grid reads them with. A
// row that cannot be read is left out; its error is shown once, so the user
// knows the file is incomplete. The file changes only when the export reached
// the end of the result or the user stopped it with Escape: one cut short (a
// lost result, the grid closed meanwhile, an unexpected error) leaves the old
// file as it was and says so.
void ResultGrid::exportToFile(const QString& fileName)
{
    if (!clippedView() || !globalInfo_)
        return;
    const QPointer<ResultGrid> self(this);
    // A reference of its own keeps the result alive, and comparable with result_, if the grid
    // takes another while events run.
    const std::shared_ptr<TessaryDBL::Result> result = result_;
    const int rememberedRow = result->noRows() ? 0 : result->getCursorPos();
    std::unique_ptr<QFileDevice> file;
    qint64 sizeAtOpen = 0;
    bool ended = false;
    guarded(source, "exportToFile", [&] {
        file = Common::openFile(fileName, globalInfo_->userProfile()->appendExportResult());
        if (!file)
            return;
        // Taken before the first write, since abandonFile is told the length from before this
        // export.
        sizeAtOpen = file->size();
        if (globalInfo_->userProfile()->copyResultWithHeader())
            file->write(exportTitleLine().toUtf8());

        TessaryDBL::PollScope scope;
        bool rowErrorShown = false;
        auto writeRow = [&] {
            if (readExportRow()) {
                file->write(exportDataLine().toUtf8());
            } else if (!rowErrorShown) {
                rowErrorShown = true;
                result->showError();
            }
        };
        Fetched fetched = scrollFetch(fetchAbsolute, 1);
        if (fetched == Fetched::Row)
            writeRow();
        // rows counts the rows fetched so far, unreadable ones included. It is 1 on entry, so
        // events first run once row 100 has been handled.
        for (int rows = 1; fetched == Fetched::Row; ++rows) {
            if (rows % rowsPerPump == 0) {
                scope.processEvents();
                // Leaving here keeps ended false, which sends the file to abandonFile below.
                if (!self || result_ != result)
                    return;
            }
            if (TessaryDBL::keyState().escapeDown()) {
                ended = true;
                break;
            }
            fetched = scrollFetch(fetchNext, 1);
            if (fetched == Fetched::Row)
                writeRow();
        }
        // NoRow is the real end of the result; after Failed, ended stays false.
        ended = ended || fetched == Fetched::NoRow;
        if (fetched == Fetched::Failed)
            reportFailure(*result);
    });
    // When openFile gave no file, neither branch runs.
    if (file && ended) {
        Common::finishFile(*file);
    } else if (file) {
        Common::abandonFile(*file, sizeAtOpen);
        TessaryUtil::messageBox(QStringLiteral("The export stopped before the end of the result; %1 was left as it was.")
                                    .arg(fileName),
                                TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation);
    }
    // Guarded separately, so the cursor goes back even when the export itself ended in an error.
    if (self && result_ == result)
        guarded(source, "exportToFile", [&] { restoreCursor(rememberedRow); });
}

}  // namespace TessaryQCon
