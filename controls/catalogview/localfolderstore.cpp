/*
 * Carries out file operations on slash-separated paths below a root folder. openParent() walks
 * down from the root one folder at a time without following links, and the operation then acts on
 * the last name relative to the open parent, so renaming or swapping a folder on the path
 * afterwards does not redirect it. Copying and removing a tree go on in the same way, from folder
 * descriptor to folder descriptor. Failures travel as errno and become an Error through
 * lastError(), which must therefore run before another system call can change errno.
 */
#include "controls/catalogview/localfolderstore.h"

#include "controls/catalogview/filedescriptor.h"
#include "controls/catalogview/storednames.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TessaryCV {

namespace {

// With O_DIRECTORY and O_NOFOLLOW the open fails on a link or on anything that is no folder, which
// is what keeps a walk below the root.
constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A FIFO or device put in a file's place must not make the open wait.
constexpr int readFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
// O_EXCL makes the open fail when anything has the name, even a link that leads nowhere, so an
// existing file is never opened for writing.
constexpr int newFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t fileMode = S_IRUSR | S_IWUSR;
constexpr mode_t folderMode = S_IRWXU;
constexpr qint64 copyBlock = 65536;

using Error = LocalFolderStore::Error;

// `folderExpected` only decides whether a missing entry is told as PathNotFound or FileNotFound.
Error lastError(bool folderExpected)
{
    return LocalFolderStore::fromErrorNumber(errno, folderExpected);
}

// QString compares by character code, so "B" comes before "a".
QStringList sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The kind of what is at `name` in the folder, the entry itself (a link is not followed); 0 when nothing is.
int entryKind(int folder, const char* name, Error& error)
{
    struct stat status {};
    // Callers must look at both results: 0 with NoError means the name is free, 0 with another
    // error means the kind could not be found out.
    error = LocalFolderStore::NoError;
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            error = lastError(false);
        return 0;
    }
    if (S_ISDIR(status.st_mode))
        return 1;
    if (S_ISREG(status.st_mode))
        return 2;
    // 4 stands for whatever else a folder can hold, such as a FIFO, a socket or a device.
    return S_ISLNK(status.st_mode) ? 3 : 4;
}

// Opens a regular file for reading; anything else is refused before a byte is read.
Error openRegularFile(int folder, const char* name, FileDescriptor& file, qint64& size)
{
    file = FileDescriptor(::openat(folder, name, readFlags));
    if (!file.isOpen())
        return lastError(false);
    // The check is made on the open descriptor, not on the name, so it holds for the very file
    // that is read afterwards.
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return lastError(false);
    if (!S_ISREG(status.st_mode))
        return LocalFolderStore::NotAFile;
    size = status.st_size;
    return LocalFolderStore::NoError;
}

// One write may take only part of the data: if 60000 of 100000 bytes are taken, the next round
// starts there with 40000 left. An interrupted call is repeated. A result of 0 counts as failure,
// as the loop might otherwise never end.
bool writeAll(int fd, const char* data, qint64 count)
{
    while (count > 0) {
        const ssize_t written = ::write(fd, data, size_t(count));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        count -= written;
    }
    return true;
}

// Reads up to `limit` bytes; false on a read error.
bool readUpTo(int fd, qint64 limit, QByteArray& bytes)
{
    bytes.clear();
    char block[copyBlock];
    while (bytes.size() < limit) {
        // Never asks for more than is still allowed: with a limit of 100000 the requests are 65536
        // and, after a full read, 34464. A file that ends earlier gives fewer bytes and still
        // true.
        const ssize_t count = ::read(fd, block, size_t(std::min<qint64>(copyBlock, limit - bytes.size())));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            break;
        bytes.append(block, count);
    }
    return true;
}

// A new file of mode 0600 under a name no stored object can have, in the same folder as the file it becomes.
// The name is short and not made from the file's: a file whose name just fits the folder still gets one.
FileDescriptor createTemporary(int folder, QByteArray& temporary)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        // 64 random bits take at most 13 digits in base 36, so the name has at most 17 characters.
        temporary = ".tmp" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        FileDescriptor file(::openat(folder, temporary.constData(), newFileFlags, fileMode));
        // Only a name already taken is worth another try. Any other failure returns the closed
        // descriptor at once, with errno still telling the caller why.
        if (file.isOpen() || errno != EEXIST) {
            // The process's umask may have taken bits from the mode given to openat; this sets
            // exactly 0600.
            if (file.isOpen())
                ::fchmod(file.get(), fileMode);
            return file;
        }
    }
    return {};
}

Error copyFile(int fromFolder, const char* fromName, int toFolder, const char* toName)
{
    FileDescriptor source;
    qint64 size = 0;
    if (const Error error = openRegularFile(fromFolder, fromName, source, size); error != LocalFolderStore::NoError)
        return error;
    // An existing target is not overwritten: the exclusive open fails and the answer is
    // AlreadyExists.
    FileDescriptor target(::openat(toFolder, toName, newFileFlags, fileMode));
    if (!target.isOpen())
        return lastError(false);
    ::fchmod(target.get(), fileMode);
    QByteArray block;
    // The end of the file shows as an empty block, so 100000 bytes are copied as 65536, 34464 and
    // 0, and the last round writes nothing.
    do {
        if (!readUpTo(source.get(), copyBlock, block) || !writeAll(target.get(), block.constData(), block.size())) {
            // Taken before unlinkat removes the half-written target, since that call may change
            // errno.
            const Error error = lastError(false);
            ::unlinkat(toFolder, toName, 0);
            // A write that took 0 bytes may leave errno at 0; the failure must not be returned as
            // NoError.
            return error == LocalFolderStore::NoError ? LocalFolderStore::OtherFailure : error;
        }
    } while (!block.isEmpty());
    return LocalFolderStore::NoError;
}

using DirectoryStream = std::unique_ptr<DIR, int (*)(DIR*)>;

// The entries of an open folder, "." and ".." left out; the folder's descriptor stays open.
bool entryNames(int folder, QList<QByteArray>& names)
{
    // closedir also closes the descriptor under the stream, so the stream gets a duplicate and the
    // caller can go on using `folder`. Both share one read position, hence the rewind before the
    // first entry is read.
    const int copy = ::dup(folder);
    DirectoryStream stream(copy >= 0 ? ::fdopendir(copy) : nullptr, &::closedir);
    if (!stream) {
        // No stream took the duplicate over, so it has to be closed by hand.
        if (copy >= 0)
            ::close(copy);
        return false;
    }
    ::rewinddir(stream.get());
    // readdir gives null at the end and on an error alike; only errno tells them apart, so it is
    // set to 0 before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
        errno = 0;
    }
    return errno == 0;
}

Error copyTree(int fromFolder, const char* fromName, int toFolder, const char* toName)
{
    FileDescriptor source(::openat(fromFolder, fromName, folderFlags));
    if (!source.isOpen())
        return lastError(true);
    // Fails when the name is taken, so a folder is never merged into an existing one.
    if (::mkdirat(toFolder, toName, folderMode) != 0)
        return lastError(true);
    FileDescriptor target(::openat(toFolder, toName, folderFlags));
    if (!target.isOpen())
        return lastError(true);
    ::fchmod(target.get(), folderMode);
    QList<QByteArray> names;
    if (!entryNames(source.get(), names))
        return lastError(true);
    for (const QByteArray& name : names) {
        Error error = LocalFolderStore::NoError;
        // An entry that vanished since the names were read has kind 0 without an error and is
        // passed over.
        const int kind = entryKind(source.get(), name.constData(), error);
        // Links and other kinds of file stay behind: a link could lead out of the root.
        if (kind == 1)
            error = copyTree(source.get(), name.constData(), target.get(), name.constData());
        else if (kind == 2)
            error = copyFile(source.get(), name.constData(), target.get(), name.constData());
        if (error != LocalFolderStore::NoError)
            return error;
    }
    return LocalFolderStore::NoError;
}

Error removeTree(int parent, const char* name)
{
    FileDescriptor folder(::openat(parent, name, folderFlags));
    if (!folder.isOpen())
        return lastError(true);
    // All names are collected first, so that removing entries does not disturb the reading of the
    // folder.
    QList<QByteArray> names;
    if (!entryNames(folder.get(), names))
        return lastError(true);
    for (const QByteArray& entry : names) {
        Error error = LocalFolderStore::NoError;
        const int kind = entryKind(folder.get(), entry.constData(), error);
        // Only a real folder is entered. A link has kind 3 and is unlinked itself; what it points
        // to stays.
        if (kind == 1)
            error = removeTree(folder.get(), entry.constData());
        else if (kind != 0 && ::unlinkat(folder.get(), entry.constData(), 0) != 0)
            error = lastError(false);
        if (error != LocalFolderStore::NoError)
            return error;
    }
    // The folder can go only now, because AT_REMOVEDIR takes empty folders only.
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 ? LocalFolderStore::NoError : lastError(true);
}

// Opens the folder that holds the path's last name, and gives that name.
Error openParent(const QString& root, const QString& path, FileDescriptor& folder, QByteArray& name)
{
    if (root.isEmpty() || !isStoredPathSafe(path))
        return LocalFolderStore::BadName;
    QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // For "a/b/c" the name is "c" and the loop opens "a" and "b". A path without parts means the
    // root, named "." relative to itself. Intermediate folders must exist; none is created.
    name = names.isEmpty() ? QByteArray(".") : names.takeLast().toUtf8();
    // The root itself is the user's setting; below it no link is followed.
    FileDescriptor current(::open(root.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.isOpen())
        return lastError(true);
    for (const QString& folderName : names) {
        FileDescriptor next(::openat(current.get(), folderName.toUtf8().constData(), folderFlags));
        if (!next.isOpen())
            return lastError(true);
        // The move assignment closes the folder above, so the walk holds no more than two
        // descriptors at a time.
        current = std::move(next);
    }
    folder = std::move(current);
    return LocalFolderStore::NoError;
}

// Both ends of a copy or rename, and the kind of its source.
struct Transfer {
    FileDescriptor fromFolder, toFolder;
    QByteArray fromName, toName;
    int kind = 0;
};

// Opens both ends of a copy or rename; a missing source and a link are refused.
Error openTransfer(const QString& root, const QString& fromPath, const QString& toPath, Transfer& transfer)
{
    if (const Error error = openParent(root, fromPath, transfer.fromFolder, transfer.fromName);
        error != LocalFolderStore::NoError)
        return error;
    // Whether the target name is free is not tested here: the exclusive open, mkdirat and
    // RENAME_NOREPLACE test it in the same step that takes the name.
    if (const Error error = openParent(root, toPath, transfer.toFolder, transfer.toName); error != LocalFolderStore::NoError)
        return error;
    Error error = LocalFolderStore::NoError;
    transfer.kind = entryKind(transfer.fromFolder.get(), transfer.fromName.constData(), error);
    // Kind 4 passes: rename() can move such an entry, while copy() refuses it.
    if (transfer.kind == 0)
        return error == LocalFolderStore::NoError ? LocalFolderStore::FileNotFound : error;
    return transfer.kind == 3 ? LocalFolderStore::BadName : LocalFolderStore::NoError;
}

}  // namespace

LocalFolderStore::Error LocalFolderStore::fromErrorNumber(int error, bool folderExpected)
{
    switch (error) {
    case 0:
        return NoError;
    case ENOENT:
    case ENOTDIR:
        return folderExpected ? PathNotFound : FileNotFound;
    case EEXIST:
    case ENOTEMPTY:
        return AlreadyExists;
    case EACCES:
    case EPERM:
    case EROFS:
        return PermissionDenied;
    // ELOOP is also what opening a link with O_NOFOLLOW gives, so a link in a file's place is told
    // as BadName.
    case ELOOP:
    case ENAMETOOLONG:
        return BadName;
    default:
        return OtherFailure;
    }
}

QString LocalFolderStore::describe(Error error)
{
    switch (error) {
    case NoError:
        return {};
    case BadName:
        return QStringLiteral("Bad file name or number");
    case FileNotFound:
        return QStringLiteral("File not found");
    case AlreadyExists:
        return QStringLiteral("File already exists");
    case PermissionDenied:
        return QStringLiteral("Permission denied");
    case NotAFile:
        return QStringLiteral("Not a regular file");
    case PathNotFound:
        return QStringLiteral("Path not found");
    // Leaves the switch, so that a value outside the enumeration gets the same text.
    case OtherFailure:
        break;
    }
    return QStringLiteral("Device I/O error");
}

LocalFolderStore::Error LocalFolderStore::list(const QString& folderPath, Listing& listing) const
{
    FileDescriptor parent;
    QByteArray name;
    if (const Error error = openParent(root_, folderPath, parent, name); error != NoError)
        return error;
    FileDescriptor folder(::openat(parent.get(), name.constData(), folderFlags));
    if (!folder.isOpen())
        return lastError(true);
    QList<QByteArray> names;
    if (!entryNames(folder.get(), names))
        return lastError(true);
    QStringList folders, files, others;
    for (const QByteArray& entry : names) {
        Error error = NoError;
        const int kind = entryKind(folder.get(), entry.constData(), error);
        // Invalid UTF-8 does not survive the way there and back: a lone byte 0xFF becomes a
        // replacement character, which is three bytes in UTF-8, so the comparison below fails.
        const QString shown = QString::fromUtf8(entry);
        // A name that is no stored name, or no valid UTF-8, cannot be reached through a tree path.
        const bool storable = storedNameProblem(shown).isEmpty() && shown.toUtf8() == entry;
        if (kind == 0)
            continue;
        if (storable && kind == 1)
            folders.append(shown);
        else if (storable && kind == 2)
            files.append(shown);
        else
            others.append(shown);
    }
    // The listing is filled only here; after an error the caller's listing is unchanged.
    listing.folders = sorted(folders);
    listing.files = sorted(files);
    listing.others = sorted(others);
    return NoError;
}

LocalFolderStore::Error LocalFolderStore::read(const QString& fullPath, qint64 limit, QByteArray& bytes,
                                               qint64& size) const
{
    bytes.clear();
    FileDescriptor folder;
    QByteArray name;
    if (const Error error = openParent(root_, fullPath, folder, name); error != NoError)
        return error;
    FileDescriptor file;
    if (const Error error = openRegularFile(folder.get(), name.constData(), file, size); error != NoError)
        return error;
    // `size` is the whole file's size even when the content is cut: with a limit of 1000 a file of
    // 5000 bytes gives 1000 bytes and size 5000. A file that grows meanwhile is read only up to
    // the size seen when it was opened.
    return readUpTo(file.get(), std::min(limit, size), bytes) ? NoError : lastError(false);
}

LocalFolderStore::Error LocalFolderStore::write(const QString& fullPath, const QByteArray& bytes, bool replace) const
{
    FileDescriptor folder;
    QByteArray name;
    if (const Error error = openParent(root_, fullPath, folder, name); error != NoError)
        return error;
    Error error = NoError;
    const int kind = entryKind(folder.get(), name.constData(), error);
    if (error != NoError)
        return error;
    // Only a regular file can be replaced; a folder, link or device at the name is refused even
    // with `replace`. With `replace` and nothing there, the file is simply created. Without it, a
    // file that appears after this check is still kept, because RENAME_NOREPLACE then fails.
    if (kind != 0 && (!replace || kind != 2))
        return AlreadyExists;
    // The content goes to a temporary file in the same folder first, so the rename stays within
    // one file system and readers see either the old content or the whole new one.
    QByteArray temporary;
    FileDescriptor file = createTemporary(folder.get(), temporary);
    if (!file.isOpen())
        return lastError(false);
    // fsync comes before the rename, so the name does not point to content that is not yet on the
    // disk.
    const bool written = writeAll(file.get(), bytes.constData(), bytes.size()) && ::fsync(file.get()) == 0;
    file.reset(-1);
    // A rename replaces whatever is at the name, a link too, and never writes through it.
    const bool placed = written && (replace ? ::renameat(folder.get(), temporary.constData(), folder.get(), name.constData())
                                            : ::renameat2(folder.get(), temporary.constData(), folder.get(),
                                                          name.constData(), RENAME_NOREPLACE)) == 0;
    if (placed)
        return NoError;
    // Read before the temporary file is removed, as unlinkat may change errno.
    error = lastError(false);
    ::unlinkat(folder.get(), temporary.constData(), 0);
    return error == NoError ? OtherFailure : error;
}

LocalFolderStore::Error LocalFolderStore::makeDir(const QString& path) const
{
    FileDescriptor parent;
    QByteArray name;
    if (const Error error = openParent(root_, path, parent, name); error != NoError)
        return error;
    if (::mkdirat(parent.get(), name.constData(), folderMode) != 0)
        return lastError(true);
    // The process's umask may have taken bits that belong to the owner.
    if (FileDescriptor folder(::openat(parent.get(), name.constData(), folderFlags)); folder.isOpen())
        ::fchmod(folder.get(), folderMode);
    return NoError;
}

int LocalFolderStore::kindAt(const QString& path) const
{
    FileDescriptor parent;
    QByteArray name;
    if (openParent(root_, path, parent, name) != NoError)
        return 0;
    Error error = NoError;
    const int kind = entryKind(parent.get(), name.constData(), error);
    // Links, other kinds and failures all give 0 here, so 0 does not promise that the name is
    // free: write() may still answer AlreadyExists.
    return kind <= 2 ? kind : 0;
}

LocalFolderStore::Error LocalFolderStore::remove(const QString& path) const
{
    FileDescriptor parent;
    QByteArray name;
    if (const Error error = openParent(root_, path, parent, name); error != NoError)
        return error;
    // Without AT_REMOVEDIR this takes files and links, the link itself and not its target; a
    // folder is refused.
    return ::unlinkat(parent.get(), name.constData(), 0) == 0 ? NoError : lastError(false);
}

LocalFolderStore::Error LocalFolderStore::removeDir(const QString& path) const
{
    FileDescriptor parent;
    QByteArray name;
    if (const Error error = openParent(root_, path, parent, name); error != NoError)
        return error;
    // A folder that still has entries fails with ENOTEMPTY, which comes back as AlreadyExists.
    return ::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR) == 0 ? NoError : lastError(true);
}

LocalFolderStore::Error LocalFolderStore::removeAll(const QString& path) const
{
    FileDescriptor parent;
    QByteArray name;
    if (const Error error = openParent(root_, path, parent, name); error != NoError)
        return error;
    Error error = NoError;
    // Anything but a real folder is refused, so a link to a folder gives PathNotFound and its
    // target is not emptied.
    if (entryKind(parent.get(), name.constData(), error) != 1)
        return error == NoError ? PathNotFound : error;
    return removeTree(parent.get(), name.constData());
}

LocalFolderStore::Error LocalFolderStore::copy(const QString& fromPath, const QString& toPath) const
{
    Transfer transfer;
    if (const Error error = openTransfer(root_, fromPath, toPath, transfer); error != NoError)
        return error;
    // Plain numbers still owned by `transfer`, which must outlive the copy.
    const int from = transfer.fromFolder.get();
    const int to = transfer.toFolder.get();
    if (transfer.kind == 1)
        return copyTree(from, transfer.fromName.constData(), to, transfer.toName.constData());
    if (transfer.kind == 2)
        return copyFile(from, transfer.fromName.constData(), to, transfer.toName.constData());
    return NotAFile;
}

LocalFolderStore::Error LocalFolderStore::rename(const QString& oldPath, const QString& newPath) const
{
    // Only a rename is tried: between two file systems it fails with OtherFailure, and nothing is
    // copied instead.
    Transfer transfer;
    if (const Error error = openTransfer(root_, oldPath, newPath, transfer); error != NoError)
        return error;
    // A plain rename would replace a file or an empty folder of that name.
    if (::renameat2(transfer.fromFolder.get(), transfer.fromName.constData(), transfer.toFolder.get(),
                    transfer.toName.constData(), RENAME_NOREPLACE) != 0)
        return lastError(false);
    return NoError;
}

}  // namespace TessaryCV
