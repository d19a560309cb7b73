/*
 * Runs one prepared statement whose LONG values travel after execution starts. The calls build on
 * each other: allocate, prepare, bindLongColumns, then execute, all on the one handle. Binding
 * tags each parameter with its field's catalog position; execute gets that position back from
 * paramData and sendField uses it to find the value, either text or a file sent in pieces. Whether
 * data is still wanted is read from the return code in the connection's shared error object, so no
 * other call on that connection may come between a step and its check.
 */
#include "controls/query/formdialog/qberowstatement.h"

#include "controls/query/formdialog/qbecolumn.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeparts.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "util/prompt.h"

#include <QFile>

#include <sqlext.h>

namespace TessaryQCon {

RowStatement::RowStatement(TessaryDBL::Functions& functions, Progress progress)
    : functions_(functions), progress_(std::move(progress))
{
}

RowStatement::~RowStatement()
{
    free();
}

bool RowStatement::allocate()
{
    return functions_.allocStmt(handle_);
}

// May be called repeatedly: the handle is set back to null, so the destructor's later call returns
// at once instead of freeing the handle twice.
void RowStatement::free()
{
    if (handle_ == SQL_NULL_HSTMT)
        return;
    functions_.freeStmt(handle_);
    handle_ = SQL_NULL_HSTMT;
}

bool RowStatement::prepare(const QString& text)
{
    return functions_.prepareStmt(handle_, text, TessaryDBL::Internal);
}

bool RowStatement::bindLongColumns(const ColumnCatalog& catalog, const QBEColumnList& fields)
{
    // ODBC reads these indicators when the statement executes, not when it is bound, so they live
    // in a member that must not be resized in between. The extra element lets catalog positions,
    // which start at 1, serve as indexes.
    indicators_.assign(std::size_t(catalog.count()) + 1, SQL_DATA_AT_EXEC);
    int parameter = 0;
    for (int i = 1; i <= catalog.count() && i <= fields.count(); ++i) {
        const TessaryDBL::Column& column = *catalog.item(i);
        if (!column.colIsUpdatable() || !fields.at(i).dirty() || !QBEParts::isLongType(column.brivaneColType()))
            continue;
        // Parameters are numbered over the bound fields alone: with changed LONG fields at
        // positions 2 and 5, parameter 1 carries position 2 and parameter 2 carries position 5.
        // The markers in the prepared text must therefore follow catalog order.
        ++parameter;
        if (!functions_.bindLongColumns(handle_, parameter, i, column.odbcColType(), indicators_)) {
            functions_.connection()->error().showError();
            return false;
        }
    }
    return true;
}

bool RowStatement::needsData() const
{
    return functions_.connection()->error().rc().toInt() == SQL_NEED_DATA;
}

bool RowStatement::execute(const ColumnCatalog& catalog, const QBEColumnList& fields)
{
    TessaryDBL::Error& error = functions_.connection()->error();
    if (!functions_.executeStmt(handle_)) {
        error.showError();
        return false;
    }
    // Each paramData names the next field wanted, until the statement ran;
    // a success leaves the return code as it was, so it is cleared first.
    if (!needsData())
        return true;
    for (;;) {
        std::intptr_t position = 0;
        error.reset();
        if (!functions_.paramData(handle_, position)) {
            error.showError();
            return false;
        }
        if (!needsData())
            return true;
        if (!sendField(catalog, fields, position))
            return false;
    }
}

// The import fills either the text or the file of a field, never both.
bool RowStatement::sendField(const ColumnCatalog& catalog, const QBEColumnList& fields, std::intptr_t position)
{
    const QBEColumn& field = fields.at(std::int32_t(position));
    if (!field.fileReferenz().isEmpty())
        return putFileToLong(field.fileReferenz());
    const bool unicode = catalog.item(int(position))->brivaneColCodeType() == TessaryDBL::brivaneColCodeTypeUNICODE;
    // The pending value is UTF-8 text or a small file's bytes: only a
    // unicode column wants it as UTF-16.
    const QByteArray bytes = unicode ? textBytes(QString::fromUtf8(field.columnValue()), true) : field.columnValue();
    if (functions_.putBinaryData(handle_, bytes, std::int32_t(bytes.size())))
        return true;
    functions_.connection()->error().showError();
    return false;
}

QByteArray RowStatement::textBytes(const QString& text, bool unicodeColumn)
{
    if (!unicodeColumn)
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // Low byte first: U+20AC becomes AC 20. Working on UTF-16 units carries surrogate pairs over
    // unchanged.
    for (const QChar unit : text) {
        bytes.append(char(unit.unicode() & 0xFF));
        bytes.append(char(unit.unicode() >> 8));
    }
    return bytes;
}

bool RowStatement::putFileToLong(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TessaryUtil::messageBox(QStringLiteral("Cannot read file %1.").arg(path), TessaryUtil::PromptButtons::Ok,
                                TessaryUtil::PromptIcon::Exclamation);
        return false;
    }
    const std::int64_t length = file.size();
    if (length > longestFile) {
        TessaryUtil::messageBox(QStringLiteral("File %1 is too long for one value.").arg(path),
                                TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Exclamation);
        return false;
    }
    // A file of 100000 bytes gives 3 whole pieces and a rest of 1696. The length limit checked
    // above keeps the piece count within int and each size within the 32 bits putBinaryData gets.
    const int wholePieces = int(length / pieceSize);
    const std::int64_t rest = length % pieceSize;
    // Each exit after the progress has started goes through here, so the listener gets its closing
    // (0, 0) on failure too.
    const auto done = [this](bool sent) {
        if (progress_)
            progress_(0, 0);
        return sent;
    };
    if (progress_)
        progress_(wholePieces + 1, 0);
    const auto send = [&](std::int64_t size) {
        const QByteArray piece = file.read(size);
        // A short read, for instance of a file cut since its size was taken, fails the statement
        // rather than storing a truncated value.
        if (piece.size() != size) {
            TessaryUtil::messageBox(QStringLiteral("Cannot read file %1.").arg(path), TessaryUtil::PromptButtons::Ok,
                                    TessaryUtil::PromptIcon::Exclamation);
            return false;
        }
        if (functions_.putBinaryData(handle_, piece, std::int32_t(size))
            && functions_.connection()->error().rc().toInt() == SQL_SUCCESS)
            return true;
        functions_.connection()->error().showError();
        return false;
    };
    for (int piece = 1; piece <= wholePieces; ++piece) {
        if (progress_)
            progress_(wholePieces + 1, piece);
        if (!send(pieceSize))
            return done(false);
    }
    if (rest > 0 && !send(rest))
        return done(false);
    return done(true);
}

}  // namespace TessaryQCon
