/*
 * Reads, replaces and locks one file on disk, and tells its states apart. A write goes to a
 * temporary file that is renamed over the old one, so a reader finds either the old text or the
 * new one, not a half. The lock sits on a separate file, because a rename gives the settings file
 * a new inode and a lock on the old one would no longer keep others out. Reading and writing take
 * no lock themselves: a caller that does both in one step holds a Lock around them.
 */
#include "platform/registry/settingsfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PlatformRegistry {

namespace {

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    // The system may take only part of the bytes, so the rest is offered again from `done` on; an
    // interruption by a signal (EINTR) is no failure.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

}  // namespace

bool FileSignature::operator==(const FileSignature& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

FileSignature SettingsFile::signature() const
{
    struct stat info {};
    // Any failure of stat counts as no file: `exists` is then false and the other fields are zero.
    if (::stat(QFile::encodeName(path_).constData(), &info) != 0)
        return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

std::optional<QByteArray> SettingsFile::read(QString* error) const
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

bool SettingsFile::makeFolder(QString* error) const
{
    const QString folder = QFileInfo(path_).absolutePath();
    if (QFileInfo::exists(folder))
        return true;
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("the folder \"%1\" cannot be made").arg(folder);
        return false;
    }
    // Only a folder made here is limited to its owner; one that was there already keeps its
    // permissions.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

bool SettingsFile::write(const QByteArray& bytes, QString* error) const
{
    if (!makeFolder(error))
        return false;
    // In the same folder, because rename cannot move a file from one file system to another.
    QByteArray temporary = QFile::encodeName(path_) + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());  // mode 0600
    if (fd < 0) {
        *error = systemError();
        return false;
    }
    // The bytes must be on the disk before the rename, or a crash could leave the settings file's
    // name on an empty or partial file.
    const bool written = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Read before close, which may change errno.
    if (!written)
        *error = systemError();
    ::close(fd);
    if (written && ::rename(temporary.constData(), QFile::encodeName(path_).constData()) == 0)
        return true;
    if (written)
        *error = systemError();
    ::unlink(temporary.constData());
    return false;
}

QString SettingsFile::keepCopy(const QByteArray& bytes) const
{
    const QString stem = path_ + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    for (int attempt = 1; attempt < 100; ++attempt) {
        const QString name = attempt == 1 ? stem : stem + QStringLiteral("-%1").arg(attempt);
        // O_EXCL refuses a name that exists, so an earlier copy is not overwritten; the next
        // attempts add -2, -3 and so on up to -99.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return {};
        const bool written = writeAll(fd, bytes);
        ::close(fd);
        if (written)
            return name;
        ::unlink(QFile::encodeName(name).constData());
        return {};
    }
    return {};
}

SettingsFile::Lock::Lock(const SettingsFile& file)
{
    QString ignored;
    if (!file.makeFolder(&ignored))
        return;
    // O_CLOEXEC keeps the descriptor, and the lock with it, out of programs that this process
    // starts.
    fd_ = ::open(QFile::encodeName(file.path() + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                 0600);
    if (fd_ < 0)
        return;  // the write that follows reports the folder's problem
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

SettingsFile::Lock::~Lock()
{
    if (fd_ >= 0)
        ::close(fd_);  // releases the lock
}

}  // namespace PlatformRegistry
