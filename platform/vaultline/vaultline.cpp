/*
 * Implements the handle-based calls on top of FileSystem objects kept in one process-wide
 * registry. Nearly all calls go through withFileSystem(), which takes the registry's lock, clears
 * the last error, runs the operation and turns exceptions into a failure result, so operations on
 * different file systems wait for one another. Directory listings and file contents live in
 * memory: opening loads them, reading and listing walk through them, and written data reaches the
 * database when the file is closed. Destroying a file system drops its open handles together with
 * any data not yet stored.
 */
#include "platform/vaultline/vaultline.h"

#include "platform/vaultline/filesystem.h"

#include <QByteArray>

#include <cstring>
#include <map>
#include <mutex>

namespace PlatformVaultline {

namespace {

// One byte less than 2^30, that is 1073741823; content of exactly this size is still accepted.
constexpr qint64 maximumFileSize = (qint64(1) << 30) - 1;

// A snapshot of the names taken when the directory was opened; entries added or removed later do
// not change it. `next` is the index of the name to hand out next.
struct OpenDirectory {
    QStringList names;
    qsizetype next = 0;
};

// `mode` decides which of the other fields count. For writing, `newPath` is set for a file still
// to be made, and otherwise `fileId` names the existing one.
struct OpenFile {
    std::int32_t mode = vltModeRead;
    QByteArray content;   // read: the whole content; write: what was written so far
    qsizetype position = 0;
    qint64 fileId = 0;    // write into an existing file
    std::optional<VaultPath> newPath;  // write a new file
};

// Directories and files draw their handles from the same counter, so a directory handle passed to
// a file call finds nothing and gives vltErrBadHandle instead of reaching an unrelated file.
struct OpenFileSystem {
    std::unique_ptr<FileSystem> fileSystem;
    std::map<std::int32_t, OpenDirectory> directories;
    std::map<std::int32_t, OpenFile> files;
    std::int32_t nextHandle = 1;
    VaultError lastError;
};

// Every open file system, and the last error of calls without one.
struct Registry {
    // Guards all fields below, and is held through the database work of an operation, not just the
    // lookup.
    std::mutex mutex;
    std::map<std::int32_t, OpenFileSystem> fileSystems;
    // Starts at 1, since 0 is the failure result of vltCreateDbcDBFS.
    std::int32_t nextHandle = 1;
    VaultError errorWithoutFileSystem;

    // Call with the mutex held, and use the reference only while it stays held. Unknown handles, 0
    // included, share one slot, which is also where a failed vltCreateDbcDBFS leaves its reason.
    VaultError& errorSlot(std::int32_t fs)
    {
        const auto it = fileSystems.find(fs);
        return it == fileSystems.end() ? errorWithoutFileSystem : it->second.lastError;
    }
};

// Built on first use, which C++ makes safe even when several threads arrive at once.
Registry& registry()
{
    static Registry instance;
    return instance;
}

QString text(const char* utf8)
{
    return utf8 ? QString::fromUtf8(utf8) : QString();
}

// Turns the parser's refusal into an exception, so operations can use the result directly; the
// parser's reason becomes the text the caller reads.
VaultPath path(const char* utf8)
{
    QString why;
    auto parsed = VaultPath::parse(utf8, why);
    if (!parsed)
        throw VaultError{vltErrBadPath, why};
    return *parsed;
}

// For operations that need an entry with a name inside a folder. Calls where the root is a valid
// argument, such as listing or a copy's target folder, use path() instead.
VaultPath pathOfEntry(const char* utf8)
{
    VaultPath parsed = path(utf8);
    if (parsed.isRoot())
        throw VaultError{vltErrBadPath, QStringLiteral("The root folder \"/\" cannot be used here.")};
    return parsed;
}

// Copies `utf8` with a terminating zero into a buffer of `size` bytes.
void copyOut(const QByteArray& utf8, char* buffer, std::int32_t size)
{
    if (!buffer || size < 1)
        throw VaultError{vltErrBadArgument, QStringLiteral("No buffer was given.")};
    // The zero needs room too: a name of 5 bytes needs a size of 6. A text that does not fit is
    // refused before anything is written, not cut.
    if (utf8.size() + 1 > size)
        throw VaultError{vltErrBufferTooSmall, QStringLiteral("The text does not fit the buffer.")};
    std::memcpy(buffer, utf8.constData(), size_t(utf8.size()));
    buffer[utf8.size()] = '\0';
}

// A null record is allowed and means that the caller does not want the details.
void fillRecord(VltStatRecord* record, const EntryInfo& info)
{
    if (!record)
        return;
    record->kind = info.kind;
    record->reserved = 0;
    // A larger size is reported as 2147483647 instead of wrapping to a negative number.
    record->size = std::int32_t(std::min<qint64>(info.size, INT32_MAX));
}

// Runs `operation` on the open file system `fs` under the registry's lock:
// resets the last error first, keeps a failure as the last error and turns it
// into `failed`.
template <typename Result, typename Operation>
Result withFileSystem(std::int32_t fs, Result failed, Operation operation)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Chosen before the lookup so that an unknown handle has a place for its error too. The
    // reference must outlive the operation, so an operation must not erase its own file system
    // from the registry.
    VaultError& lastError = r.errorSlot(fs);
    lastError = {};
    try {
        const auto it = r.fileSystems.find(fs);
        if (it == r.fileSystems.end())
            throw VaultError{vltErrNotOpen, QStringLiteral("The database file system is not open.")};
        // VaultError does not derive from std::exception, so it has a handler of its own that
        // keeps its error id; standard exceptions are all reported as vltErrDatabase.
        return operation(it->second);
    } catch (const VaultError& error) {
        lastError = error;
    } catch (const std::exception& error) {
        lastError = {vltErrDatabase, QStringLiteral("Unexpected failure: ") + QString::fromLocal8Bit(error.what())};
    }
    return failed;
}

// Adapts an operation without a result to the byte convention: 1 when it returns, 0 when it
// throws.
template <typename Operation>
std::uint8_t succeeds(std::int32_t fs, Operation operation)
{
    return withFileSystem<std::uint8_t>(fs, 0, [&](OpenFileSystem& open) {
        operation(open);
        return std::uint8_t(1);
    });
}

// The reference stays valid while other files are opened or closed, but not after this handle is
// erased.
OpenFile& file(OpenFileSystem& open, std::int32_t handle)
{
    const auto it = open.files.find(handle);
    if (it == open.files.end())
        throw VaultError{vltErrBadHandle, QStringLiteral("No file is open with this handle.")};
    return it->second;
}

// Callers come here after the database work has succeeded, so a failed open leaves no entry
// behind.
std::int32_t addFile(OpenFileSystem& open, OpenFile file)
{
    const std::int32_t handle = open.nextHandle++;
    open.files.emplace(handle, std::move(file));
    return handle;
}

}  // namespace

std::int32_t vltCreateDbcDBFS(std::int32_t, const char*, const char* driver, const char* server, const char* database,
                              const char* user, const char* password, const char*, std::int32_t)
{
    Registry& r = registry();
    VaultError failure;
    try {
        auto fileSystem = std::make_unique<FileSystem>(
            ConnectionParameters{text(driver), text(server), text(database), text(user), text(password)});
        // Without the lock: the server's answer takes long, and the other
        // file systems go on meanwhile.
        fileSystem->open();
        // Taken once the connection stands. If anything below throws, leaving the block releases
        // the lock, so it can be taken again further down to record the failure.
        std::lock_guard lock(r.mutex);
        r.errorWithoutFileSystem = {};
        const std::int32_t handle = r.nextHandle++;
        r.fileSystems[handle].fileSystem = std::move(fileSystem);
        return handle;
    } catch (const VaultError& error) {
        failure = error;
    } catch (const std::exception& error) {
        failure = {vltErrDatabase, QStringLiteral("Unexpected failure: ") + QString::fromLocal8Bit(error.what())};
    }
    std::lock_guard lock(r.mutex);
    r.errorWithoutFileSystem = failure;
    return 0;
}

std::uint8_t vltDestroyDBFS(std::int32_t fs)
{
    // The empty operation checks the handle and sets the error. The erase comes afterwards under a
    // second lock: inside the operation it would destroy the error slot in use, and the mutex
    // cannot be locked twice by one thread.
    const std::uint8_t done = succeeds(fs, [](OpenFileSystem&) {});
    if (done) {
        std::lock_guard lock(registry().mutex);
        registry().fileSystems.erase(fs);
    }
    return done;
}

std::int32_t vltOpenDir(std::int32_t fs, const char* folder, std::int32_t)
{
    return withFileSystem<std::int32_t>(fs, -1, [&](OpenFileSystem& open) {
        // The whole folder is listed now; if that throws, no handle number is used up.
        OpenDirectory directory{open.fileSystem->list(path(folder)), 0};
        const std::int32_t handle = open.nextHandle++;
        open.directories.emplace(handle, std::move(directory));
        return handle;
    });
}

std::int32_t vltGetDirEntry(std::int32_t fs, std::int32_t dir, char* buffer, std::int32_t size, std::int32_t)
{
    return withFileSystem<std::int32_t>(fs, -1, [&](OpenFileSystem& open) {
        const auto it = open.directories.find(dir);
        if (it == open.directories.end())
            throw VaultError{vltErrBadHandle, QStringLiteral("No directory is open with this handle.")};
        OpenDirectory& directory = it->second;
        if (directory.next >= directory.names.size())
            throw VaultError{vltErrEndOfDirectory, QStringLiteral("There is no further entry in the folder.")};
        const QByteArray name = directory.names.at(directory.next).toUtf8();
        copyOut(name, buffer, size);
        // Moves on only after the copy succeeded, so a caller whose buffer was too small can ask
        // again with a larger one and get the same name.
        ++directory.next;
        return std::int32_t(name.size());
    });
}

std::uint8_t vltCloseDir(std::int32_t fs, std::int32_t dir)
{
    return succeeds(fs, [&](OpenFileSystem& open) {
        if (open.directories.erase(dir) == 0)
            throw VaultError{vltErrBadHandle, QStringLiteral("No directory is open with this handle.")};
    });
}

std::uint8_t vltStat(std::int32_t fs, const char* entry, VltStatRecord* record)
{
    return succeeds(fs, [&](OpenFileSystem& open) { fillRecord(record, open.fileSystem->stat(path(entry))); });
}

std::uint8_t vltLinkStat(std::int32_t fs, const char* link, VltStatRecord* record, char* buffer, std::int32_t size)
{
    return succeeds(fs, [&](OpenFileSystem& open) {
        const EntryInfo info = open.fileSystem->stat(path(link));
        if (info.kind != vltKindLink)
            throw VaultError{vltErrNotLink, QStringLiteral("Not a link: ") + text(link)};
        // A target of "/docs/a.txt" is handed out as "docs/a.txt". The record is filled last, so
        // it stays untouched when the entry is no link or the buffer is too small.
        copyOut(info.linkTarget.mid(1).toUtf8(), buffer, size);
        fillRecord(record, info);
    });
}

std::uint8_t vltMkDir(std::int32_t fs, const char* folder)
{
    return succeeds(fs, [&](OpenFileSystem& open) { open.fileSystem->makeFolder(pathOfEntry(folder)); });
}

std::uint8_t vltRmDir(std::int32_t fs, const char* folder, std::int32_t recursive)
{
    return succeeds(fs, [&](OpenFileSystem& open) { open.fileSystem->removeFolder(pathOfEntry(folder), recursive != 0); });
}

std::uint8_t vltRename(std::int32_t fs, const char* oldPath, const char* newPath)
{
    return succeeds(fs, [&](OpenFileSystem& open) {
        open.fileSystem->rename(pathOfEntry(oldPath), pathOfEntry(newPath));
    });
}

// Checks the name early but makes no entry: until vltClose the new file exists only as this
// handle's path and buffer.
std::int32_t vltCreate(std::int32_t fs, const char* newFile, std::int32_t mode)
{
    return withFileSystem<std::int32_t>(fs, -1, [&](OpenFileSystem& open) {
        if (mode != vltModeWrite)
            throw VaultError{vltErrBadMode, QStringLiteral("A new file is opened for writing only.")};
        const VaultPath at = pathOfEntry(newFile);
        open.fileSystem->checkNewFile(at);
        OpenFile created;
        created.mode = vltModeWrite;
        created.newPath = at;
        return addFile(open, std::move(created));
    });
}

// Reading fetches the whole content here, so later reads need no database. Writing fetches just
// the id and starts with empty content, so opening for writing and closing without a write stores
// an empty file.
std::int32_t vltOpen(std::int32_t fs, const char* existing, std::int32_t mode)
{
    return withFileSystem<std::int32_t>(fs, -1, [&](OpenFileSystem& open) {
        const VaultPath at = pathOfEntry(existing);
        OpenFile opened;
        opened.mode = mode;
        if (mode == vltModeRead)
            opened.content = open.fileSystem->read(at);
        else if (mode == vltModeWrite)
            opened.fileId = open.fileSystem->fileForWriting(at);
        else
            throw VaultError{vltErrBadMode, QStringLiteral("A file opens for reading (1) or writing (2).")};
        return addFile(open, std::move(opened));
    });
}

std::int32_t vltRead(std::int32_t fs, std::int32_t handle, char* buffer, std::int32_t size)
{
    return withFileSystem<std::int32_t>(fs, -1, [&](OpenFileSystem& open) {
        OpenFile& f = file(open, handle);
        if (f.mode != vltModeRead)
            throw VaultError{vltErrBadMode, QStringLiteral("The file is open for writing.")};
        if (!buffer || size < 0)
            throw VaultError{vltErrBadArgument, QStringLiteral("No buffer was given.")};
        // With 10 bytes of content and a size of 4, successive calls give 4, 4, 2 and then 0. At
        // the end the position equals the content size, so the count cannot become negative.
        const qsizetype count = std::min<qsizetype>(size, f.content.size() - f.position);
        std::memcpy(buffer, f.content.constData() + f.position, size_t(count));
        f.position += count;
        return std::int32_t(count);
    });
}

std::int32_t vltWrite(std::int32_t fs, std::int32_t handle, const char* data, std::int32_t count)
{
    return withFileSystem<std::int32_t>(fs, -1, [&](OpenFileSystem& open) {
        OpenFile& f = file(open, handle);
        if (f.mode != vltModeWrite)
            throw VaultError{vltErrBadMode, QStringLiteral("The file is open for reading.")};
        // A negative count must not reach append(), which would take it as a request to measure a
        // zero-terminated string. Null data with a count of 0 is accepted and adds nothing.
        if (count < 0 || (!data && count > 0))
            throw VaultError{vltErrBadArgument, QStringLiteral("No data was given.")};
        // A write that would pass the limit is refused as a whole; what was written before stays
        // in the buffer.
        if (f.content.size() + count > maximumFileSize)
            throw VaultError{vltErrTooLarge, QStringLiteral("A file holds at most 1 GiB.")};
        f.content.append(data, count);
        return count;
    });
}

std::uint8_t vltClose(std::int32_t fs, std::int32_t handle)
{
    return succeeds(fs, [&](OpenFileSystem& open) {
        // The handle is closed whatever happens; unsaved data goes with it.
        OpenFile f = std::move(file(open, handle));
        // Erased before storing, so a store that throws still leaves the handle closed, and a
        // second vltClose reports vltErrBadHandle instead of trying again.
        open.files.erase(handle);
        if (f.mode != vltModeWrite)
            return;
        if (f.newPath)
            open.fileSystem->storeNew(*f.newPath, f.content);
        else
            open.fileSystem->store(f.fileId, f.content);
    });
}

std::uint8_t vltDelete(std::int32_t fs, const char* entry)
{
    return succeeds(fs, [&](OpenFileSystem& open) { open.fileSystem->remove(pathOfEntry(entry)); });
}

std::uint8_t vltCopy(std::int32_t fs, const char* item, const char* targetFolder)
{
    // The item must not be the root, but the target folder may be.
    return succeeds(fs, [&](OpenFileSystem& open) { open.fileSystem->copy(pathOfEntry(item), path(targetFolder)); });
}

std::uint8_t vltMv(std::int32_t fs, const char* item, const char* targetFolder)
{
    return succeeds(fs, [&](OpenFileSystem& open) { open.fileSystem->move(pathOfEntry(item), path(targetFolder)); });
}

std::uint8_t vltCreateLink(std::int32_t fs, const char* target, const char* linkPath)
{
    return succeeds(fs, [&](OpenFileSystem& open) { open.fileSystem->link(pathOfEntry(target), pathOfEntry(linkPath)); });
}

// Does not go through withFileSystem(), which would clear the very error being asked for.
void vltCopyErrorMsg(std::int32_t fs, char* buffer, std::int32_t size)
{
    if (!buffer || size < 1)
        return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    QByteArray utf8 = r.errorSlot(fs).text.toUtf8();
    if (utf8.size() >= size) {
        // Cut at a character boundary.
        qsizetype end = size - 1;
        // Bytes of the form 10xxxxxx continue a character, so the cut moves back to where one
        // starts. "aé" is 61 C3 A9; with a size of 3 the cut begins at A9, steps back to C3 and
        // leaves "a".
        while (end > 0 && (quint8(utf8.at(end)) & 0xC0) == 0x80)
            --end;
        utf8.truncate(end);
    }
    std::memcpy(buffer, utf8.constData(), size_t(utf8.size()));
    buffer[utf8.size()] = '\0';
}

// Leaves the error in place, so the id and the text can be read in either order. After a failed
// vltCreateDbcDBFS, pass its result 0 to get the reason.
std::int32_t vltGetErrorId(std::int32_t fs)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.errorSlot(fs).id;
}

}  // namespace PlatformVaultline
