#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// A per-user settings store with the calls and return codes of a
// hierarchical registry: keys below predefined root keys, each key with
// named values of a type, read and written as raw bytes.
//
// The store lives in one file: $XDG_CONFIG_HOME/tessary/registry.ini, or the
// path in the environment variable TESSARY_REGISTRY. Changes are kept in
// memory and written when a key handle is closed (and at process exit):
// under a lock, on top of a fresh read of the file, so that several
// processes writing at once keep each other's keys.
namespace PlatformRegistry {

using Handle = std::uint32_t;
using Status = std::int32_t;

// The predefined root keys.
inline constexpr Handle ClassesRoot = 0x80000000u;
inline constexpr Handle CurrentUser = 0x80000001u;
inline constexpr Handle LocalMachine = 0x80000002u;
inline constexpr Handle Users = 0x80000003u;
inline constexpr Handle PerformanceData = 0x80000004u;
inline constexpr Handle CurrentConfig = 0x80000005u;
inline constexpr Handle DynData = 0x80000006u;

inline constexpr Status Success = 0;
inline constexpr Status NotFound = 2;        // key or value does not exist
inline constexpr Status AccessDenied = 5;    // missing access right; key with sub keys
inline constexpr Status InvalidHandle = 6;
inline constexpr Status BadPathname = 161;   // empty part inside a key path
inline constexpr Status MoreData = 234;      // buffer too small
inline constexpr Status NoMoreItems = 259;   // end of an enumeration
inline constexpr Status KeyDeleted = 1018;   // the open key was deleted meanwhile

// Value types kept by the store; any other number is kept as well.
inline constexpr std::uint32_t TypeNone = 0;
inline constexpr std::uint32_t TypeString = 1;  // UTF-16 text with a terminating NUL
inline constexpr std::uint32_t TypeDWord = 4;   // four bytes, low byte first

// Access rights given when a key is opened or created.
inline constexpr std::uint32_t QueryValue = 1;
inline constexpr std::uint32_t SetValue = 2;
inline constexpr std::uint32_t CreateSubKey = 4;
inline constexpr std::uint32_t EnumerateSubKeys = 8;

inline constexpr std::uint32_t CreatedNewKey = 1;
inline constexpr std::uint32_t OpenedExistingKey = 2;

// `parent` is a root key or an open key; `path` is relative to it, its parts
// separated by backslashes (an empty path opens `parent` itself). Key and
// value names are compared without regard to letter case and keep the case
// they were created with.
Status openKey(Handle parent, const QString& path, std::uint32_t access, Handle* key);
// Creates the key and every missing key above it, or opens it when it exists.
// `options` (volatile or not) is accepted; every key is kept in the file.
Status createKey(Handle parent, const QString& path, std::uint32_t options, std::uint32_t access, Handle* key,
                 std::uint32_t* disposition);
// Refused with AccessDenied while the key has sub keys.
Status deleteKey(Handle parent, const QString& path);
Status closeKey(Handle key);

// `data` null: only `type` and `size` (bytes) of the value. Otherwise `*size`
// is the capacity of `data` on entry and the number of bytes stored on
// return; a value that does not fit gives MoreData with the needed size.
// The empty name is the key's default value.
Status queryValue(Handle key, const QString& name, std::uint32_t* type, void* data, std::uint32_t* size);
Status setValue(Handle key, const QString& name, std::uint32_t type, const void* data, std::uint32_t size);
Status deleteValue(Handle key, const QString& name);

// Values in the order they were first written; sub keys in alphabetical
// order without regard to case. `nameCapacity` counts characters with the
// terminator, so a name must be shorter than it. NoMoreItems past the last.
Status enumValue(Handle key, std::uint32_t index, QString* name, std::uint32_t nameCapacity, std::uint32_t* type,
                 void* data, std::uint32_t* size);
Status enumKey(Handle key, std::uint32_t index, QString* name, std::uint32_t nameCapacity);

// Writes pending changes now (closeKey does it as well).
Status flush();

// From beginUpdate to endUpdate the settings file is this process's alone:
// the calls in between read the file as it is now, no other process writes
// it meanwhile, and their changes are written together at endUpdate. For a
// read, change and write that must not lose another program's update; one
// thread at a time holds it, and a thread must not begin it twice.
void beginUpdate();
Status endUpdate();

// The file in use.
QString storePath();

// Receives the user-facing text when the settings file cannot be read. The
// store then goes on with empty (default) settings and leaves the file alone
// until the next change is written; a copy of the unreadable file is kept
// beside it. Without a handler the text goes to the Qt warning log.
void setProblemHandler(std::function<void(const QString& message)> handler);

}  // namespace PlatformRegistry
