#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>
#include <system_error>

namespace TessaryCV {

// The local stored objects on disk: tree paths ("/Local Folder/...") map to
// the local root followed by the path. Every operation first makes the path
// canonical and refuses it when a name fails storedNameProblem, when it would
// leave the root, or when it passes a symbolic link. Files are written to a
// temporary file in the same folder and renamed into place (mode 0600);
// folders are made with mode 0700.
//
// Failures give the classic error numbers the callers test: 53 file not
// found, 76 path not found, 58 already exists (also a folder not empty), 70
// permission denied, 52 a refused name or path, 57 any other failure.
class LocalFolderStore {
public:
    enum Error { NoError = 0, BadName = 52, FileNotFound = 53, OtherFailure = 57, AlreadyExists = 58,
                 PermissionDenied = 70, PathNotFound = 76 };

    explicit LocalFolderStore(QString root) : root_(std::move(root)) {}

    // The disk path of a tree path, or nothing when it is refused.
    std::optional<std::filesystem::path> diskPath(const QString& treePath) const;

    // The sub-folders and the files of a folder, each in name order.
    struct Listing {
        QStringList folders;
        QStringList files;
    };
    Error list(const QString& folderPath, Listing& listing) const;
    // The whole file.
    Error read(const QString& fullPath, QByteArray& bytes) const;
    // Replaces the file's content only when `replace` is true; else an existing file gives AlreadyExists.
    Error write(const QString& fullPath, const QByteArray& bytes, bool replace) const;
    Error makeDir(const QString& path) const;
    // Whether a folder (1) or file (2) is at the path; 0 when nothing is.
    int kindAt(const QString& path) const;
    // Removes a file.
    Error remove(const QString& path) const;
    // Removes a folder with everything in it.
    Error removeAll(const QString& path) const;
    // Gives a file or folder a new path; an existing one is never replaced.
    Error rename(const QString& oldPath, const QString& newPath) const;

    static Error fromErrorCode(const std::error_code& error, bool folderExpected);
    // The text the user sees for an error number.
    static QString describe(Error error);

private:
    QString root_;
};

}  // namespace TessaryCV
