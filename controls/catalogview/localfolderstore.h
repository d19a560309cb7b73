#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace TessaryCV {

// The local stored objects on disk: tree paths ("/Local Folder/...") map to
// the local root followed by the path. Every name must pass storedNameProblem.
// A path is walked from the root one folder at a time, each opened without
// following a link, and every change is made relative to the opened folder:
// a link swapped in at any moment can neither lead out of the root nor be
// written through. Files are written to a temporary file in the same folder
// and renamed into place (mode 0600); folders are made with mode 0700.
// Only regular files are read, and opening one never waits (a FIFO is refused).
//
// Failures give the classic error numbers the callers test: 53 file not
// found, 76 path not found, 58 already exists (also a folder not empty), 70
// permission denied, 75 not a regular file, 52 a refused name or path
// (also a link on the way), 57 any other failure.
class LocalFolderStore {
public:
    enum Error { NoError = 0, BadName = 52, FileNotFound = 53, OtherFailure = 57, AlreadyExists = 58,
                 PermissionDenied = 70, NotAFile = 75, PathNotFound = 76 };

    explicit LocalFolderStore(QString root) : root_(std::move(root)) {}

    // A folder's entries, each in name order: the sub-folders and files a
    // stored name can take, and the others (links, other kinds of file and
    // names no stored object can have), which the tree never shows.
    struct Listing {
        QStringList folders;
        QStringList files;
        QStringList others;
    };
    Error list(const QString& folderPath, Listing& listing) const;
    // At most `limit` bytes from the start of a regular file, and the file's whole size.
    Error read(const QString& fullPath, qint64 limit, QByteArray& bytes, qint64& size) const;
    // Replaces the file's content only when `replace` is true; else an existing file gives AlreadyExists.
    Error write(const QString& fullPath, const QByteArray& bytes, bool replace) const;
    Error makeDir(const QString& path) const;
    // Whether a folder (1) or file (2) is at the path; 0 when nothing is.
    int kindAt(const QString& path) const;
    // Removes a file.
    Error remove(const QString& path) const;
    // Removes an empty folder.
    Error removeDir(const QString& path) const;
    // Removes a folder with everything in it.
    Error removeAll(const QString& path) const;
    // Copies a file or a folder with its folders and regular files; an existing one is never replaced.
    Error copy(const QString& fromPath, const QString& toPath) const;
    // Gives a file or folder a new path; an existing one is never replaced.
    Error rename(const QString& oldPath, const QString& newPath) const;

    static Error fromErrorNumber(int error, bool folderExpected);
    // The text the user sees for an error number.
    static QString describe(Error error);

private:
    QString root_;
};

}  // namespace TessaryCV
