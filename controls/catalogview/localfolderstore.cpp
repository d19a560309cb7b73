#include "controls/catalogview/localfolderstore.h"

#include "controls/catalogview/storednames.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>

namespace fs = std::filesystem;

namespace TessaryCV {

namespace {

QStringList sorted(QStringList names)
{
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::optional<fs::path> LocalFolderStore::diskPath(const QString& treePath) const
{
    if (root_.isEmpty() || !isStoredPathSafe(treePath))
        return std::nullopt;
    const fs::path root = fs::path(root_.toStdString()).lexically_normal();
    fs::path path = root;
    std::error_code error;
    for (const QString& name : treePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path /= name.toStdString();
        // A symbolic link below the root could lead anywhere.
        if (fs::is_symlink(fs::symlink_status(path, error)))
            return std::nullopt;
    }
    const fs::path canonical = path.lexically_normal();
    const auto [rootEnd, _] = std::mismatch(root.begin(), root.end(), canonical.begin(), canonical.end());
    if (rootEnd != root.end())
        return std::nullopt;
    return canonical;
}

LocalFolderStore::Error LocalFolderStore::fromErrorCode(const std::error_code& error, bool folderExpected)
{
    switch (error.value()) {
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
    case PathNotFound:
        return QStringLiteral("Path not found");
    case OtherFailure:
        break;
    }
    return QStringLiteral("Device I/O error");
}

LocalFolderStore::Error LocalFolderStore::list(const QString& folderPath, Listing& listing) const
{
    const auto folder = diskPath(folderPath);
    if (!folder)
        return BadName;
    std::error_code error;
    fs::directory_iterator entries(*folder, error);
    if (error)
        return fromErrorCode(error, true);
    QStringList folders, files;
    for (const fs::directory_entry& entry : entries) {
        const fs::file_status status = entry.symlink_status(error);
        if (error || fs::is_symlink(status))
            continue;
        const QString name = QString::fromStdString(entry.path().filename().string());
        if (!storedNameProblem(name).isEmpty())
            continue;
        if (fs::is_directory(status))
            folders.append(name);
        else if (fs::is_regular_file(status))
            files.append(name);
    }
    listing.folders = sorted(folders);
    listing.files = sorted(files);
    return NoError;
}

LocalFolderStore::Error LocalFolderStore::read(const QString& fullPath, QByteArray& bytes) const
{
    const auto path = diskPath(fullPath);
    if (!path)
        return BadName;
    QFile file(QString::fromStdString(path->string()));
    if (!file.open(QIODevice::ReadOnly))
        return fromErrorCode(std::error_code(file.exists() ? EACCES : ENOENT, std::generic_category()), false);
    bytes = file.readAll();
    return file.error() == QFile::NoError ? NoError : OtherFailure;
}

LocalFolderStore::Error LocalFolderStore::write(const QString& fullPath, const QByteArray& bytes, bool replace) const
{
    const auto path = diskPath(fullPath);
    if (!path)
        return BadName;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(*path, error);
    if (fs::exists(status)) {
        if (!replace || !fs::is_regular_file(status))
            return AlreadyExists;
    }
    if (!fs::is_directory(path->parent_path(), error))
        return PathNotFound;
    QSaveFile file(QString::fromStdString(path->string()));
    if (!file.open(QIODevice::WriteOnly))
        return PermissionDenied;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        return OtherFailure;
    return NoError;
}

LocalFolderStore::Error LocalFolderStore::makeDir(const QString& path) const
{
    const auto disk = diskPath(path);
    if (!disk)
        return BadName;
    std::error_code error;
    if (!fs::create_directory(*disk, error))
        return error ? fromErrorCode(error, true) : AlreadyExists;
    fs::permissions(*disk, fs::perms::owner_all, error);
    return NoError;
}

int LocalFolderStore::kindAt(const QString& path) const
{
    const auto disk = diskPath(path);
    if (!disk)
        return 0;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(*disk, error);
    if (fs::is_directory(status))
        return 1;
    return fs::is_regular_file(status) ? 2 : 0;
}

LocalFolderStore::Error LocalFolderStore::remove(const QString& path) const
{
    const auto disk = diskPath(path);
    if (!disk)
        return BadName;
    std::error_code error;
    if (!fs::remove(*disk, error))
        return error ? fromErrorCode(error, false) : FileNotFound;
    return NoError;
}

LocalFolderStore::Error LocalFolderStore::removeAll(const QString& path) const
{
    const auto disk = diskPath(path);
    if (!disk)
        return BadName;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(*disk, error)))
        return PathNotFound;
    fs::remove_all(*disk, error);
    return fromErrorCode(error, true);
}

LocalFolderStore::Error LocalFolderStore::rename(const QString& oldPath, const QString& newPath) const
{
    const auto from = diskPath(oldPath);
    const auto to = diskPath(newPath);
    if (!from || !to)
        return BadName;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(*from, error)))
        return FileNotFound;
    // rename() would replace a file or an empty folder of that name.
    if (fs::exists(fs::symlink_status(*to, error)))
        return AlreadyExists;
    fs::rename(*from, *to, error);
    return fromErrorCode(error, false);
}

}  // namespace TessaryCV
