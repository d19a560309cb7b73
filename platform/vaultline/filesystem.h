#pragma once

#include "platform/vaultline/odbcsession.h"
#include "platform/vaultline/vaultline.h"
#include "platform/vaultline/vaultpath.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace PlatformVaultline {

// A failed file-system operation: thrown by FileSystem, kept as the last error.
struct VaultError {
    VltErrorId id = vltNoError;
    QString text;
};

struct ConnectionParameters {
    QString driver;
    QString server;  // "host" or "host:port"
    QString database;
    QString user;
    QString password;

    // The ODBC connect string; throws VaultError for a value the driver could misread.
    QString connectString() const;
};

struct EntryInfo {
    VltKind kind = vltKindFolder;
    qint64 size = 0;
    QString linkTarget;  // absolute, for links
};

// One user's file system over a connection of its own. Every operation is one
// statement (one server function), so it happens whole or not at all; each
// throws VaultError when it fails.
class FileSystem {
public:
    explicit FileSystem(ConnectionParameters parameters);

    // Connects and makes sure the user's root folder exists.
    void open();

    QStringList list(const VaultPath& folder);
    EntryInfo stat(const VaultPath& path);
    void makeFolder(const VaultPath& path);
    void removeFolder(const VaultPath& path, bool recursive);
    void rename(const VaultPath& oldPath, const VaultPath& newPath);
    void remove(const VaultPath& path);
    void copy(const VaultPath& item, const VaultPath& folder);
    void move(const VaultPath& item, const VaultPath& folder);
    void link(const VaultPath& target, const VaultPath& linkPath);

    // Checks that a new file can be made at `path`.
    void checkNewFile(const VaultPath& path);
    // The id of the file at `path` (links followed), for store().
    qint64 fileForWriting(const VaultPath& path);
    QByteArray read(const VaultPath& path);
    void storeNew(const VaultPath& path, const QByteArray& content);
    void store(qint64 fileId, const QByteArray& content);

private:
    std::vector<DbRow> call(const QString& sql, const std::vector<DbParameter>& parameters);
    void connect();

    ConnectionParameters parameters_;
    OdbcSession session_;
};

}  // namespace PlatformVaultline
