#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace TessaryUtil {

class Key;
class Keys;

enum registryHKeyConstants : std::uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000u,
    HKEY_CURRENT_USER = 0x80000001u,
    HKEY_LOCAL_MACHINE = 0x80000002u,
    HKEY_USERS = 0x80000003u,
    HKEY_PERFORMANCE_DATA = 0x80000004u,
    HKEY_CURRENT_CONFIG = 0x80000005u,
    HKEY_DYN_DATA = 0x80000006u,
};

// A value read may carry another type number than these; it is kept as read.
enum registryTypeConstants : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_DWORD = 4,
};

// Access rights, combined with |; KEY_ALL_ACCESS is the six rights together.
enum registryAccessConstants : std::uint32_t {
    KEY_QUERY_VALUE = 1,
    KEY_SET_VALUE = 2,
    KEY_CREATE_SUB_KEY = 4,
    KEY_ENUMERATE_SUB_KEYS = 8,
    KEY_NOTIFY = 16,
    KEY_CREATE_LINK = 32,
    KEY_ALL_ACCESS = 63,
};

// ERROR_BADKEY is the code of a key or value that does not exist,
// ERROR_OUTOFMEMORY that of an invalid handle.
enum registryErrorConstants : std::int32_t {
    ERROR_SUCCESS = 0,
    ERROR_BADKEY = 2,
    ERROR_OUTOFMEMORY = 6,
    ERROR_MORE_DATA = 234,
    ERROR_NO_MORE_ITEMS = 259,
};

enum registryVolatileConstants : std::uint32_t {
    REG_OPTION_NON_VOLATILE = 0,
    REG_OPTION_VOLATILE = 1,
};

enum registryDispositionConstants : std::int32_t {
    REG_CREATED_NEW_KEY = 1,
    REG_OPENED_EXISTING_KEY = 2,
};

// The system's way into the per-user settings registry. Each operation makes
// one registry call and returns true when it succeeded; a failure shows
// "Error: <text of the return code>. <key path or value name>" in a message
// box while showErrors() is on, and returns false. Nothing is thrown.
//
// Key handles are 32-bit; 0 means no open key. Paths are relative to the root
// key, their parts separated by backslashes. The empty value name is the
// key's default value.
//
// The object also carries a tree of Key and Value objects (keys()) and the
// operations over it; see util/registrymodel.h.
class Registry {
public:
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // The top-level keys of the model tree.
    Keys& keys();

    bool showErrors() const { return showErrors_; }
    void setShowErrors(bool showErrors) { showErrors_ = showErrors; }
    // Kept for callers that save and restore it; no operation acts on it.
    bool raiseErrors() const { return raiseErrors_; }
    void setRaiseErrors(bool raiseErrors) { raiseErrors_ = raiseErrors; }

    // Opens the existing key `path`; fails with "Bad key" when it is missing.
    bool openKey(registryHKeyConstants hKey, const QString& path, std::uint32_t access, std::int32_t& key);
    // Creates the key and every missing key above it, or opens it;
    // `disposition` becomes REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY.
    bool createKey(registryHKeyConstants hKey, const QString& path, registryVolatileConstants volatileOption,
                   std::uint32_t access, std::int32_t& key, std::int32_t& disposition);
    // A key that still has sub keys is not deleted.
    bool deleteKey(registryHKeyConstants hKey, const QString& path);
    // Sets `key` to 0 on success and leaves it on failure; `path` only names
    // the key in the message.
    bool closeKey(const QString& path, std::int32_t& key);

    // Type and data size in bytes of a value, without reading it.
    bool queryValueNull(std::int32_t hKey, const QString& name, registryTypeConstants& valueType,
                        std::int32_t& valueLen);
    // `valueLen` is the capacity in characters, terminator included, on
    // entry, so at most valueLen - 1 characters are read ("More data" for a
    // longer text); on return it is the number of bytes read, terminator
    // included. `value` is the text without its terminator.
    bool queryValueString(std::int32_t hKey, const QString& name, QString& value, std::int32_t& valueLen);
    // Sets `value` to 0, then reads at most four bytes of any type, low byte first.
    bool queryValueLong(std::int32_t hKey, const QString& name, std::int32_t& value);
    bool setValueString(std::int32_t hKey, const QString& name, const QString& value);
    bool setValueLong(std::int32_t hKey, const QString& name, std::int32_t value);
    bool deleteValue(std::int32_t hKey, const QString& name);

    // Operations over the top-level keys of the model in order, stopping at
    // the first that fails; true when all succeeded (also when there is none).
    bool check(bool withSubKeys, bool withValues);
    bool create(bool withSubKeys, bool withValues);
    bool queryValues(bool withSubKeys);
    bool setValues(bool withSubKeys);
    bool enumKeys(bool withSubKeys, bool withValues);
    // The first key of the model whose path equals `findPath` (letter case
    // included), or nullptr.
    Key* findKeyByPath(bool withSubKeys, const QString& findPath);

    // The enumeration calls of the model: the raw return code, no message.
    // `name` must be shorter than `nameCapacity` characters; the size of
    // `data` is the room offered, and it holds the value's bytes on success.
    std::int32_t enumValue(std::int32_t hKey, std::uint32_t index, QString& name, std::uint32_t nameCapacity,
                           registryTypeConstants& valueType, QByteArray& data);
    std::int32_t enumKey(std::int32_t hKey, std::uint32_t index, QString& name, std::uint32_t nameCapacity);

private:
    bool succeeded(std::int32_t returnCode, const QString& subject) const;
    void showRegistryError(std::int32_t returnCode, const QString& subject) const;
    static QString getErrorText(std::int32_t returnCode);

    bool showErrors_ = true;
    bool raiseErrors_ = false;
    std::unique_ptr<Keys> keys_;
};

// While it lives, the settings file is this process's alone: what the
// registry calls read is the file as it is now, no other program writes it
// meanwhile, and the changes made meanwhile are written together when it
// ends (a failure reaches the user as the settings file's other problems
// do). For a read, change and write that must not lose another program's
// update. Not nested.
class RegistryUpdate {
public:
    RegistryUpdate();
    ~RegistryUpdate();
    RegistryUpdate(const RegistryUpdate&) = delete;
    RegistryUpdate& operator=(const RegistryUpdate&) = delete;
};

// While it lives, the settings file's problems (unreadable, cannot be saved)
// wait instead of reaching the user; they are shown, in order, when it ends.
// The program holds them while it starts, so that nothing modal runs before
// it answers on the session bus.
class HeldSettingsProblems {
public:
    HeldSettingsProblems();
    ~HeldSettingsProblems();
    HeldSettingsProblems(const HeldSettingsProblems&) = delete;
    HeldSettingsProblems& operator=(const HeldSettingsProblems&) = delete;
};

}  // namespace TessaryUtil
