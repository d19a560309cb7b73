#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

#include <ctime>
#include <optional>

namespace PlatformRegistry {

// What identifies one state of the file on disk: every write replaces the
// file (new inode), an edit in place changes its time or size.
struct FileSignature {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileSignature& other) const;
};

// The settings file on disk: read whole, written whole through a temporary
// file in the same folder that is renamed into place (mode 0600, it holds
// scrambled passwords), and a lock file beside it that serialises writers
// of all processes.
class SettingsFile {
public:
    explicit SettingsFile(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    FileSignature signature() const;

    // The file's bytes; nullopt with `error` when it exists but cannot be read.
    std::optional<QByteArray> read(QString* error) const;
    bool write(const QByteArray& bytes, QString* error) const;
    // Keeps `bytes` (the file as read) beside the file under a new name;
    // returns that name, or empty when no copy could be made.
    QString keepCopy(const QByteArray& bytes) const;

    // Holds the writers' lock of the file while it lives.
    class Lock {
    public:
        explicit Lock(const SettingsFile& file);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        int fd_ = -1;
    };

private:
    bool makeFolder(QString* error) const;

    QString path_;
};

}  // namespace PlatformRegistry
