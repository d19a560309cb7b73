#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace TessaryCV {

// The stored objects of the database file system, on an open file-system
// handle: paths and names travel as UTF-8, names read back are checked like
// typed ones. The file system retries its own timeouts, so nothing here
// repeats. After a failure lastError() and lastErrorId() tell why.
class DbFolderStore {
public:
    explicit DbFolderStore(std::int32_t handle) : handle_(handle) {}

    bool isOpen() const { return handle_ > 0; }
    // The names of a folder's entries, in name order; names that could not be
    // a path part are left out, into `refused` when it is given.
    bool list(const QString& folderPath, QStringList& names, QStringList* refused = nullptr) const;
    // 1 folder, 2 file, 3 link; 0 when nothing is at the path; -1 when the file system failed.
    int kindAt(const QString& path) const;
    // The whole file.
    bool read(const QString& fullPath, QByteArray& bytes) const;
    // Creates the file or, when `exists`, replaces its whole content.
    bool write(const QString& fullPath, const QByteArray& bytes, bool exists) const;
    bool makeDir(const QString& path) const;
    // Removes a file or a link.
    bool remove(const QString& path) const;
    // Removes an empty folder.
    bool removeDir(const QString& path) const;
    // Removes a folder with everything in it.
    bool removeAll(const QString& path) const;
    bool rename(const QString& oldPath, const QString& newPath) const;
    // Copies or moves an entry (a folder with everything in it) into a folder under its own name.
    bool copy(const QString& item, const QString& targetFolder) const;
    bool move(const QString& item, const QString& targetFolder) const;

    QString lastError() const { return lastError_; }
    std::int32_t lastErrorId() const { return lastErrorId_; }

private:
    // Keeps the file system's last error (a later close would reset it) and gives false.
    bool failed() const;

    std::int32_t handle_;
    mutable QString lastError_;
    mutable std::int32_t lastErrorId_ = 0;
};

}  // namespace TessaryCV
