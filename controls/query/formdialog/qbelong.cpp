// LONG values: a text from the clipboard or a file's content becomes the
// pending value of the current field; the value of the row shown goes to the
// clipboard or into a file.
#include "controls/query/formdialog/qbe.h"

#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/reporter.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDevice>
#include <QMenu>
#include <QMimeData>

#include <limits>
#include <vector>

namespace TessaryQCon {

using namespace QBEParts;

namespace {

// A file below this many bytes is taken as the value; a larger one is kept
// as its path and streamed when the row is written.
constexpr qint64 longFileAsPath = 32767;
// The value box shows the start of a LONG value only.
constexpr int shownCharacters = 255;
// The clipboard is given at most this many characters.
constexpr qsizetype clipboardLimit = 1048576;
constexpr int clipboardPiece = 1048577;
// How far the activity indicator moves per piece, and where it turns back.
constexpr int wanderStep = 5;
constexpr int wanderTurn = 2000;
constexpr short fetchAbsolute = 5;

// The wait cursor, on for the life of the object.
class WaitCursor {
public:
    explicit WaitCursor(const std::shared_ptr<TessaryMan::GlobalInfo>& info)
        : hourglass_(info ? info->hourglass() : nullptr)
    {
        if (hourglass_)
            hourglass_->setState(TessaryUtil::kxHourglassOn);
    }
    ~WaitCursor()
    {
        if (hourglass_)
            hourglass_->setState(TessaryUtil::kxHourglassOff);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    std::shared_ptr<TessaryUtil::Hourglass> hourglass_;
};

// The file dialog, offering the file of its last use (kept in `last`); a
// save asks before replacing a file. Empty when cancelled.
QString askFile(TessaryUtil::FileMode mode, const QString& filter, QString& last)
{
    TessaryUtil::FileQuestion question;
    question.mode = mode;
    question.filter = filter;
    question.initialName = last;
    question.confirmOverwrite = true;
    const QString path = TessaryUtil::prompt().fileName(question);
    if (!path.isEmpty())
        last = path;
    return path;
}

}  // namespace

void QBE::importLong(const QByteArray& value, std::int64_t length, const QString& path, QString shown)
{
    const int column = state_.currentColumn;
    if (!state_.qbeColumns.SetColumn(column, value, length, path))
        return;
    // A text set by code marks nothing: the import marks its row itself.
    state_.currentRowDirty = true;
    shown.truncate(shownCharacters);
    if (state_.globalInfo && state_.globalInfo->userProfile()->replaceNonCharsInLongColumns())
        TessaryUtil::Functions::replaceNonChars(shown);
    if (column < rows_.size())
        rows_[column].txtColumn->setText(shown);
}

void QBE::mnuImportFromClipboard_Click()
{
    guarded(source, "mnuImportFromClipboard_Click", [&] {
        if (busy())
            return;
        const WaitCursor wait(state_.globalInfo);
        const QMimeData* data = QApplication::clipboard()->mimeData();
        const QString text = data && data->hasText() ? QApplication::clipboard()->text() : QString();
        const QByteArray value = text.toUtf8();
        importLong(value, value.size(), QString(), text);
    });
}

void QBE::mnuImportFromFile_Click()
{
    guarded(source, "mnuImportFromFile_Click", [&] {
        if (busy())
            return;
        const QString path = askFile(TessaryUtil::FileMode::Open, QStringLiteral("All Files (*)"), lastLongFile_);
        if (path.isEmpty())
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            TessaryUtil::messageBox(QStringLiteral("Cannot open file \"%1\".").arg(path));
            return;
        }
        const qint64 length = file.size();
        // The length travels as a signed 32-bit number to the driver.
        if (length > std::numeric_limits<std::int32_t>::max()) {
            TessaryUtil::messageBox(QStringLiteral("The file \"%1\" is too large to import.").arg(path));
            return;
        }
        const WaitCursor wait(state_.globalInfo);
        if (length < longFileAsPath) {
            const QByteArray content = file.readAll();
            importLong(content, content.size(), QString(), QString::fromUtf8(content));
        } else {
            importLong(QByteArray(), length, path, QString::fromUtf8(file.read(shownCharacters)));
        }
    });
}

void QBE::mnuExportToClipboard_Click()
{
    guarded(source, "mnuExportToClipboard_Click", [&] {
        if (busy())
            return;
        const WaitCursor wait(state_.globalInfo);
        exportResult(qbeObject(), QString());
    });
}

void QBE::mnuExportToFile_Click()
{
    guarded(source, "mnuExportToFile_Click", [&] {
        if (busy())
            return;
        const QString path =
            askFile(TessaryUtil::FileMode::Save, QStringLiteral("Text (*.txt);;All Files (*)"), lastLongFile_);
        if (path.isEmpty())
            return;
        const WaitCursor wait(state_.globalInfo);
        exportResult(qbeObject(), path);
    });
}

bool QBE::positionOnRowShown()
{
    TessaryDBL::Result& open = *result();
    int rows = 0;
    std::vector<SQLUSMALLINT> status;
    if (!open.extendedFetch(fetchAbsolute, state_.currentRow, rows, status)) {
        if (state_.connection)
            state_.connection->error().showError();
        return false;
    }
    return state_.dbFunctions && state_.dbFunctions->setPosition(open.hResult(), 1);
}

bool QBE::exportResult(QBEObject& qbe, const QString& path)
{
    const QPointer<QBE> self(this);
    return guarded(source, "exportResult", [&] {
        if (!state_.connection || state_.connection->sqlMode() != TessaryDBL::Internal)
            return false;
        setState(qbe.tableOwner() + u'.' + qbe.tableName());
        // The result stays alive while events run between pieces.
        const std::shared_ptr<TessaryDBL::Result> open = result();
        if (!positionOnRowShown())
            return false;
        if (!self)
            return false;
        if (!path.isEmpty()) {
            if (!exportToFile(*open, state_.currentColumn, path))
                return true;
        } else {
            exportToClipboard(*open, state_.currentColumn);
        }
        if (self)
            setState(QString());
        return true;
    }, false);
}

bool QBE::exportToFile(TessaryDBL::Result& result, int column, const QString& path)
{
    const QPointer<QBE> self(this);
    const std::unique_ptr<QFileDevice> file = Common::openFile(path, false);
    if (!file)
        return false;
    const TessaryDBL::Column* target = result.column(column);
    const bool binary = target && isBinaryOdbcType(target->odbcColType());
    picWander_->show();
    const QRectF home = placeOf(picWander_);
    int offset = 0;
    bool complete = false;
    // Events run between pieces: meanwhile the control is busy.
    pumping_ = true;
    for (bool first = true;; first = false) {
        if (!first) {
            offset = offset >= wanderTurn ? 0 : offset + wanderStep;
            moveTo(picWander_, home.left() + offset, home.top());
            picWander_->repaint();
            QCoreApplication::processEvents();
            if (!self)
                return false;
        }
        QString piece;
        const bool last = result.getLongData(piece, -1, column, false);
        file->write(binary ? piece.toLatin1() : piece.toUtf8());
        if (last) {
            complete = true;
            break;
        }
        // A read that failed (a NULL value, an error) ends the loop as well
        // as the last piece does.
        if (piece.isEmpty() || state_.connection->error().sqlStateErrorNumber() != QLatin1String("01004"))
            break;
    }
    pumping_ = false;
    picWander_->hide();
    moveTo(picWander_, home.left(), home.top());
    // The old file is replaced only by a value written whole.
    if (!complete) {
        Common::abandonFile(*file, 0);
        return false;
    }
    return Common::finishFile(*file);
}

void QBE::exportToClipboard(TessaryDBL::Result& result, int column)
{
    // The reader gives a text column's characters and a binary value one
    // character per byte: the clipboard takes either as it comes.
    QString text;
    if (!result.getLongData(text, clipboardPiece, column, true))
        return;
    if (text.size() >= clipboardLimit) {
        TessaryUtil::messageBox(QStringLiteral("- 23101 Data in clipboard truncated."));
        text.truncate(clipboardLimit);
    }
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

}  // namespace TessaryQCon
