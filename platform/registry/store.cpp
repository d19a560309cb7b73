/*
 * Keeps the key tree in memory and brings it together with the file that other processes may
 * change. Calls on a key turn its handle into a path, check the rights, read the file again if it
 * changed, and then work on the node found. A change is applied to the tree and also queued, and
 * commit writes the tree; when the file has changed meanwhile, the queue is replayed on a fresh
 * read, so both sides' changes are kept. mutex_ guards all of this state, and the private helpers
 * expect it to be locked. updating_ and heldLock_ stretch the file's lock over several calls.
 */
#include "platform/registry/store.h"

#include "platform/registry/settingstext.h"

#include <QDir>

#include <cstring>

namespace PlatformRegistry {

namespace {

// Given by commit when the file cannot be written; it reaches callers through flush and endUpdate,
// while closeKey does not pass it on.
constexpr Status WriteFault = 29;
constexpr Status InvalidParameter = 87;

QString defaultPath()
{
    const QString explicitPath = qEnvironmentVariable("TESSARY_REGISTRY");
    // A variable that is set but empty counts as not set.
    if (!explicitPath.isEmpty())
        return explicitPath;
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
    return config + QStringLiteral("/tessary/registry.ini");
}

// The parts of a key path; a single trailing backslash is allowed.
std::optional<QStringList> splitPath(const QString& path)
{
    if (path.isEmpty())
        return QStringList{};
    QStringList parts = path.split(QLatin1Char('\\'));
    // "A\B\" gives A and B. A lone backslash leaves one empty part and is refused below, as is
    // "A\\B".
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    if (parts.contains(QString()))
        return std::nullopt;
    return parts;
}

}  // namespace

Store::Store(const QString& path) : file_(path) {}

// Commits first, so that a failure of this last write is among the problems logged after it.
Store::~Store()
{
    QMutexLocker lock(&mutex_);
    commit();
    for (const auto& problem : std::as_const(problems_))
        qWarning("%s", qPrintable(problem));
}

Store& Store::instance()
{
    // Made at the first call, so the environment is read once and a later change of it does not
    // move the store.
    static Store store(defaultPath());
    return store;
}

QStringList Store::takeProblems()
{
    QMutexLocker lock(&mutex_);
    return std::exchange(problems_, {});
}

void Store::load(KeyNode& fresh, const FileSignature& signature)
{
    if (!signature.exists)
        return;
    QString error;
    const auto bytes = file_.read(&error);
    if (bytes && readSettingsText(*bytes, fresh, &error))
        return;
    // The reader may have filled part of the tree before it failed; half the settings must not
    // pass for all of them.
    fresh = KeyNode();
    // One damaged state of the file is reported and copied once, even if it is loaded again.
    if (reportedDamage_ == signature)
        return;
    reportedDamage_ = signature;
    // Without bytes the file could not be read at all, so there is nothing to copy.
    const QString copy = bytes ? file_.keepCopy(*bytes) : QString();
    problems_ += QStringLiteral("The settings file \"%1\" cannot be read: %2.\n"
                                "The program goes on with default settings and leaves the file as it is "
                                "until settings are saved again.\n")
                     .arg(QDir::toNativeSeparators(file_.path()), error) +
                 (copy.isEmpty() ? QStringLiteral("No copy of the file could be kept.")
                                 : QStringLiteral("A copy of the file was kept as \"%1\".").arg(copy));
}

void Store::refresh()
{
    // Taken before the file is read: if it is replaced in between, the next call sees a different
    // signature and reads again.
    const FileSignature signature = file_.signature();
    if (signature == seen_)
        return;
    KeyNode fresh;
    load(fresh, signature);
    // The new tree comes from the file alone, so changes not yet written are put back on top, in
    // the order they were made.
    for (const auto& change : pending_)
        applyChange(fresh, change);
    top_ = std::move(fresh);
    seen_ = signature;
}

Status Store::commit()
{
    if (pending_.empty())
        return Success;
    std::optional<SettingsFile::Lock> lock;
    // During an update this process holds the lock already. A second one, through another
    // descriptor, would wait for the first for ever.
    if (!heldLock_)
        lock.emplace(file_);
    // Another process may have written since our last read: build on its
    // state. Otherwise the tree in memory is the file plus our changes.
    const FileSignature before = file_.signature();
    if (!(before == seen_)) {
        KeyNode fresh;
        load(fresh, before);
        for (const auto& change : pending_)
            applyChange(fresh, change);
        top_ = std::move(fresh);
    }
    QString error;
    const bool written = file_.write(writeSettingsText(top_), &error);
    // After a write the new signature is remembered, so our own file is not read back. After a
    // failure the tree still stands for the old file plus the pending changes.
    seen_ = written ? file_.signature() : before;
    if (!written) {
        // Every closed key tries the write again, so the same error is reported once until a write
        // succeeds or the error changes.
        if (error != reportedWriteError_)
            problems_ += QStringLiteral("The settings cannot be saved to \"%1\": %2.")
                             .arg(QDir::toNativeSeparators(file_.path()), error);
        reportedWriteError_ = error;
        return WriteFault;
    }
    // Emptied only after a successful write; until then the changes wait for the next commit.
    pending_.clear();
    reportedWriteError_.clear();
    return Success;
}

// Root keys are not in handles_ and have every right. An open key is kept as a path, not as a
// pointer to a node, because refresh and commit may replace the whole tree.
std::optional<Store::OpenKey> Store::resolve(Handle key) const
{
    const QString root = rootKeyName(key);
    if (!root.isEmpty())
        return OpenKey{{root}, ~0u};
    const auto found = handles_.find(key);
    if (found == handles_.end())
        return std::nullopt;
    return found->second;
}

// The common start of the calls on a key. `*node` points into top_ and is good only until the tree
// is replaced, so callers use it while they hold mutex_ and do not keep it.
Status Store::useKey(Handle key, std::uint32_t access, KeyNode** node, KeyPath* path)
{
    const auto open = resolve(key);
    if (!open)
        return InvalidHandle;
    // All the bits asked for must be there: a key opened with QueryValue (1) fails for SetValue
    // (2), as 1 & 2 is 0. An access of 0 needs no right.
    if ((open->access & access) != access)
        return AccessDenied;
    refresh();
    // Root keys always exist; other keys may have been deleted while open.
    *node = rootKeyName(key).isEmpty() ? findKey(top_, open->path) : &ensureKey(top_, open->path);
    if (!*node)
        return KeyDeleted;
    if (path)
        *path = open->path;
    return Success;
}

// Both steps belong together: without the first this process would not see its change, without the
// second the change would be lost when the tree is read anew.
Status Store::record(const Change& change)
{
    applyChange(top_, change);
    pending_.push_back(change);
    return Success;
}

Status Store::openKey(Handle parent, const QString& path, std::uint32_t access, Handle* key)
{
    QMutexLocker lock(&mutex_);
    KeyNode* parentNode = nullptr;
    KeyPath parentPath;
    const Status status = useKey(parent, 0, &parentNode, &parentPath);
    if (status != Success)
        return status;
    const auto parts = splitPath(path);
    if (!parts)
        return BadPathname;
    const KeyPath full = parentPath + *parts;
    if (!findKey(top_, full))
        return NotFound;
    *key = nextHandle_++;
    // The rights are stored as asked for; useKey compares them at each later call.
    handles_[*key] = {full, access};
    return Success;
}

Status Store::createKey(Handle parent, const QString& path, std::uint32_t access, Handle* key,
                        std::uint32_t* disposition)
{
    QMutexLocker lock(&mutex_);
    KeyNode* parentNode = nullptr;
    KeyPath parentPath;
    // An empty path only opens the parent again, which needs no right to create.
    const Status status = useKey(parent, path.isEmpty() ? 0 : CreateSubKey, &parentNode, &parentPath);
    if (status != Success)
        return status;
    const auto parts = splitPath(path);
    if (!parts)
        return BadPathname;
    const KeyPath full = parentPath + *parts;
    bool created = false;
    ensureKey(top_, full, &created);
    // The key is in the tree already; it is recorded so that commit has something to write and can
    // replay it on a fresh tree.
    if (created)
        record({Change::CreateKey, full, {}, 0, {}});
    *key = nextHandle_++;
    handles_[*key] = {full, access};
    if (disposition)
        *disposition = created ? CreatedNewKey : OpenedExistingKey;
    return Success;
}

Status Store::deleteKey(Handle parent, const QString& path)
{
    QMutexLocker lock(&mutex_);
    KeyNode* parentNode = nullptr;
    KeyPath parentPath;
    const Status status = useKey(parent, 0, &parentNode, &parentPath);
    if (status != Success)
        return status;
    const auto parts = splitPath(path);
    if (!parts)
        return BadPathname;
    const KeyPath full = parentPath + *parts;
    // A root key with an empty path gives one part and is refused. An open key with an empty path
    // has at least two unless it is a root key opened by handle, so it can delete itself.
    if (full.size() < 2)
        return AccessDenied;  // a root key stays
    KeyNode* node = findKey(top_, full);
    if (!node)
        return NotFound;
    if (!node->children().empty())
        return AccessDenied;
    return record({Change::DeleteKey, full, {}, 0, {}});
}

Status Store::closeKey(Handle key)
{
    QMutexLocker lock(&mutex_);
    if (!rootKeyName(key).isEmpty())
        return Success;
    // A handle closed twice is reported here, as the first call removed it.
    if (handles_.erase(key) == 0)
        return InvalidHandle;
    // A failed write stays pending and is tried again; the user was told.
    // An update writes its changes when it ends.
    if (!heldLock_)
        commit();
    return Success;
}

Status Store::queryValue(Handle key, const QString& name, std::uint32_t* type, void* data, std::uint32_t* size)
{
    QMutexLocker lock(&mutex_);
    KeyNode* node = nullptr;
    const Status status = useKey(key, QueryValue, &node);
    if (status != Success)
        return status;
    const StoredValue* value = node->value(name);
    if (!value)
        return NotFound;
    if (type)
        *type = value->type;
    const auto needed = std::uint32_t(value->data.size());
    // For a value of 6 bytes and a capacity of 4, `*size` becomes 6 and the buffer stays
    // untouched; the type has been given by then. A buffer without a size is refused in the same
    // way.
    if (data && (!size || *size < needed)) {
        if (size)
            *size = needed;
        return MoreData;
    }
    if (data)
        std::memcpy(data, value->data.constData(), needed);
    if (size)
        *size = needed;
    return Success;
}

Status Store::setValue(Handle key, const QString& name, std::uint32_t type, const void* data, std::uint32_t size)
{
    QMutexLocker lock(&mutex_);
    // Null data is fine for a value of no bytes.
    if (!data && size > 0)
        return InvalidParameter;
    KeyNode* node = nullptr;
    KeyPath path;
    const Status status = useKey(key, SetValue, &node, &path);
    if (status != Success)
        return status;
    const QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
    // The file holds it already: nothing to write.
    if (const StoredValue* stored = node->value(name); stored && stored->type == type && stored->data == bytes)
        return Success;
    return record({Change::SetValue, path, name, type, bytes});
}

Status Store::deleteValue(Handle key, const QString& name)
{
    QMutexLocker lock(&mutex_);
    KeyNode* node = nullptr;
    KeyPath path;
    const Status status = useKey(key, SetValue, &node, &path);
    if (status != Success)
        return status;
    // Checked first, so that deleting a missing value queues no change and causes no write.
    if (!node->value(name))
        return NotFound;
    return record({Change::DeleteValue, path, name, 0, {}});
}

Status Store::enumValue(Handle key, std::uint32_t index, QString* name, std::uint32_t nameCapacity,
                        std::uint32_t* type, void* data, std::uint32_t* size)
{
    QMutexLocker lock(&mutex_);
    KeyNode* node = nullptr;
    const Status status = useKey(key, QueryValue, &node);
    if (status != Success)
        return status;
    // The index counts in the tree as it is at this call, so deleting a value during an
    // enumeration moves the later ones down.
    if (index >= node->values().size())
        return NoMoreItems;
    const StoredValue& value = node->values().at(index);
    const auto needed = std::uint32_t(value.data.size());
    // A name of 4 characters needs a capacity of 5, and the empty default name 1. On MoreData
    // `*size` tells the bytes of the data, not the length of the name, and nothing else is filled
    // in.
    if (std::uint32_t(value.name.size()) >= nameCapacity || (data && (!size || *size < needed))) {
        if (size)
            *size = needed;
        return MoreData;
    }
    if (name)
        *name = value.name;
    if (type)
        *type = value.type;
    if (data)
        std::memcpy(data, value.data.constData(), needed);
    if (size)
        *size = needed;
    return Success;
}

Status Store::enumKey(Handle key, std::uint32_t index, QString* name, std::uint32_t nameCapacity)
{
    QMutexLocker lock(&mutex_);
    KeyNode* node = nullptr;
    const Status status = useKey(key, EnumerateSubKeys, &node);
    if (status != Success)
        return status;
    if (index >= node->children().size())
        return NoMoreItems;
    const QString& found = node->children().at(index)->name();
    if (std::uint32_t(found.size()) >= nameCapacity)
        return MoreData;
    if (name)
        *name = found;
    return Success;
}

// Writes at once even during an update, unlike closeKey, and returns the result of the write.
Status Store::flush()
{
    QMutexLocker lock(&mutex_);
    return commit();
}

void Store::beginUpdate()
{
    // Taken before mutex_: a thread waiting here with mutex_ locked would keep endUpdate from
    // getting it, and neither could go on. mutex_ is free again on return, so the calls of the
    // update can run.
    updating_.lock();
    QMutexLocker lock(&mutex_);
    heldLock_.emplace(file_);
    // Whatever another process wrote before the lock was taken is read now.
    refresh();
}

Status Store::endUpdate()
{
    QMutexLocker lock(&mutex_);
    // The write comes before the file's lock is released, or another process could write in
    // between. Both locks are released even if the write fails; the changes then stay pending.
    const Status status = commit();
    heldLock_.reset();
    updating_.unlock();
    return status;
}

}  // namespace PlatformRegistry
