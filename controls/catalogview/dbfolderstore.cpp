/*
 * Turns each folder or file operation into calls of the vlt functions on one handle, with paths
 * converted to UTF-8. A result is tested against that function's failure value, -1 for opens and
 * writes and 0 for calls such as vltClose, and a failure goes through failed(), which copies the
 * message and id into the object. A success leaves those two as they were, so they mean something
 * only right after a call that failed. The handle comes from the caller and is not closed here.
 */
#include "controls/catalogview/dbfolderstore.h"

#include "controls/catalogview/storednames.h"
#include "platform/vaultline/vaultline.h"

#include <vector>

namespace TessaryCV {

using namespace PlatformVaultline;

namespace {

constexpr std::int32_t nameBufferSize = 2048;
constexpr std::int32_t readBlock = 65536;

}  // namespace

bool DbFolderStore::list(const QString& folderPath, QStringList& names, QStringList* refused) const
{
    names.clear();
    if (refused)
        refused->clear();
    // The UTF-8 temporary lives until the end of this statement, so its pointer is valid for the
    // whole call.
    const std::int32_t dir = vltOpenDir(handle_, folderPath.toUtf8().constData(), 6);
    if (dir == -1)
        return failed();
    // The extra byte lies beyond the length given to vltGetDirEntry, so a name filling all 2048
    // bytes still ends in a null for fromUtf8.
    std::vector<char> buffer(nameBufferSize + 1, '\0');
    while (vltGetDirEntry(handle_, dir, buffer.data(), nameBufferSize, 0) != -1) {
        const QString name = QString::fromUtf8(buffer.data());
        // Other sessions write this tree too: a name that could leave a folder on disk is not taken.
        if (storedNameProblem(name).isEmpty())
            names.append(name);
        else if (refused)
            refused->append(name);
    }
    // The loop ends with -1 both at the last entry and on a failure; only the error id tells them
    // apart. After a failure `names` may hold the entries read so far.
    if (vltGetErrorId(handle_) != vltErrEndOfDirectory) {
        failed();
        vltCloseDir(handle_, dir);
        return false;
    }
    // failed() runs only when the close gave 0, and its false becomes the result.
    return vltCloseDir(handle_, dir) != 0 || failed();
}

int DbFolderStore::kindAt(const QString& path) const
{
    VltStatRecord record;
    if (!vltStat(handle_, path.toUtf8().constData(), &record)) {
        // Has to run before the next line, which reads the id it stores.
        failed();
        // Only an answer that nothing is there means absent; a lost connection is no such answer.
        return lastErrorId_ == vltErrNotFound || lastErrorId_ == vltErrNotFolder ? 0 : -1;
    }
    return record.kind;
}

bool DbFolderStore::read(const QString& fullPath, QByteArray& bytes) const
{
    bytes.clear();
    const std::int32_t file = vltOpen(handle_, fullPath.toUtf8().constData(), vltModeRead);
    if (file == -1)
        return failed();
    std::vector<char> block(readBlock);
    std::int32_t count = 0;
    // A file of 150000 bytes read in full blocks comes as 65536, 65536 and 18928 bytes, then 0
    // ends the loop.
    while ((count = vltRead(handle_, file, block.data(), readBlock)) > 0)
        bytes.append(block.data(), count);
    if (count != 0) {
        failed();
        vltClose(handle_, file);
        return false;
    }
    return vltClose(handle_, file) != 0 || failed();
}

bool DbFolderStore::write(const QString& fullPath, const QByteArray& bytes, bool exists) const
{
    const QByteArray path = fullPath.toUtf8();
    // Nothing here looks whether the file is there; the caller must know it, for example from
    // kindAt().
    const std::int32_t file =
        exists ? vltOpen(handle_, path.constData(), vltModeWrite) : vltCreate(handle_, path.constData(), vltModeWrite);
    if (file == -1)
        return failed();
    if (vltWrite(handle_, file, bytes.constData(), static_cast<std::int32_t>(bytes.size())) == -1) {
        failed();
        vltClose(handle_, file);
        return false;
    }
    return vltClose(handle_, file) != 0 || failed();
}

bool DbFolderStore::makeDir(const QString& path) const
{
    return vltMkDir(handle_, path.toUtf8().constData()) != 0 || failed();
}

bool DbFolderStore::remove(const QString& path) const
{
    return vltDelete(handle_, path.toUtf8().constData()) != 0 || failed();
}

bool DbFolderStore::removeDir(const QString& path) const
{
    // The last argument is the only difference from removeAll(), which passes 1.
    return vltRmDir(handle_, path.toUtf8().constData(), 0) != 0 || failed();
}

bool DbFolderStore::removeAll(const QString& path) const
{
    return vltRmDir(handle_, path.toUtf8().constData(), 1) != 0 || failed();
}

bool DbFolderStore::rename(const QString& oldPath, const QString& newPath) const
{
    return vltRename(handle_, oldPath.toUtf8().constData(), newPath.toUtf8().constData()) != 0 || failed();
}

bool DbFolderStore::copy(const QString& item, const QString& targetFolder) const
{
    return vltCopy(handle_, item.toUtf8().constData(), targetFolder.toUtf8().constData()) != 0 || failed();
}

bool DbFolderStore::move(const QString& item, const QString& targetFolder) const
{
    return vltMv(handle_, item.toUtf8().constData(), targetFolder.toUtf8().constData()) != 0 || failed();
}

bool DbFolderStore::failed() const
{
    std::vector<char> text(nameBufferSize, '\0');
    vltCopyErrorMsg(handle_, text.data(), nameBufferSize);
    lastError_ = QString::fromUtf8(text.data());
    lastErrorId_ = vltGetErrorId(handle_);
    return false;
}

}  // namespace TessaryCV
