#pragma once

#include "platform/registry/keytree.h"
#include "platform/registry/registry.h"
#include "platform/registry/settingsfile.h"

#include <QMutex>
#include <QStringList>

#include <map>
#include <optional>

namespace PlatformRegistry {

// The process's view of the settings file: the tree as last read plus the
// changes not yet written, and the open key handles (each names a key by its
// path, so a re-read of the file keeps them valid).
class Store {
public:
    explicit Store(const QString& path);
    ~Store();  // writes what is pending

    static Store& instance();

    Status openKey(Handle parent, const QString& path, std::uint32_t access, Handle* key);
    Status createKey(Handle parent, const QString& path, std::uint32_t access, Handle* key,
                     std::uint32_t* disposition);
    Status deleteKey(Handle parent, const QString& path);
    Status closeKey(Handle key);
    Status queryValue(Handle key, const QString& name, std::uint32_t* type, void* data, std::uint32_t* size);
    Status setValue(Handle key, const QString& name, std::uint32_t type, const void* data, std::uint32_t size);
    Status deleteValue(Handle key, const QString& name);
    Status enumValue(Handle key, std::uint32_t index, QString* name, std::uint32_t nameCapacity,
                     std::uint32_t* type, void* data, std::uint32_t* size);
    Status enumKey(Handle key, std::uint32_t index, QString* name, std::uint32_t nameCapacity);
    Status flush();
    void beginUpdate();
    Status endUpdate();

    QString path() const { return file_.path(); }
    // Problems met since the last call, for the user; taken outside the
    // store's lock, since showing them may run an event loop.
    QStringList takeProblems();

private:
    struct OpenKey {
        KeyPath path;
        std::uint32_t access = 0;
    };

    void refresh();
    void load(KeyNode& fresh, const FileSignature& signature);
    Status commit();
    std::optional<OpenKey> resolve(Handle key) const;
    // The key of an open handle with the rights asked for, or the failure.
    Status useKey(Handle key, std::uint32_t access, KeyNode** node, KeyPath* path = nullptr);
    Status record(const Change& change);

    mutable QMutex mutex_;
    // Held from beginUpdate to endUpdate, the file's lock with it.
    QMutex updating_;
    std::optional<SettingsFile::Lock> heldLock_;
    SettingsFile file_;
    KeyNode top_;
    std::vector<Change> pending_;
    FileSignature seen_;
    std::optional<FileSignature> reportedDamage_;
    QString reportedWriteError_;
    std::map<Handle, OpenKey> handles_;
    Handle nextHandle_ = 1;
    QStringList problems_;
};

}  // namespace PlatformRegistry
