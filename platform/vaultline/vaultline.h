#pragma once

#include <cstdint>

// The database file system: folders, files and links kept in tables of the
// database (schema "SYSDBFILESYSTEM"), each user in a tree of their own that
// nobody else sees. Plain functions on 32-bit handles, as the catalog view
// calls them.
//
// Conventions:
// - File-system handle: non-zero; 0 means not open. Directory and file
//   handles: -1 means failure.
// - Texts are zero-terminated UTF-8. Paths are absolute and "/"-separated,
//   the root is "/", one trailing "/" is tolerated. A name is refused when it
//   is empty, "." or "..", holds "/" or a control character, or is longer
//   than 255 characters.
// - byte results: non-zero is success.
// - Every call first resets the last error of its file-system handle; after a
//   failure vltCopyErrorMsg and vltGetErrorId tell what went wrong.
// - Timeouts of the database are retried three times, then reported as
//   vltErrTimeout. A lost connection is reported once as vltErrConnection;
//   the next call connects again.
// - A file opened for writing (vltCreate, or vltOpen with vltModeWrite) takes
//   what vltWrite gives it in memory; vltClose stores it as the file's whole
//   new content in one statement. Until then, and when storing fails, the old
//   content stays as it was.
// - Links point at a path. vltStat and vltLinkStat describe the link itself;
//   vltOpen, vltRead and writing follow it (up to eight links deep); vltDelete
//   removes the link, never what it points at.

namespace PlatformVaultline {

enum VltErrorId : std::int32_t {
    vltNoError = 0,
    vltErrNotOpen = 1,         // no open file system with this handle
    vltErrBadHandle = 2,       // no open directory or file with this handle
    vltErrBadPath = 3,         // a path or name that is refused (see above), or the root where it cannot be
    vltErrNotFound = 4,        // no entry at the path
    vltErrExists = 5,          // the name is taken already
    vltErrNotFolder = 6,       // a folder was expected
    vltErrNotFile = 7,         // a file was expected (a folder cannot be opened or deleted as one)
    vltErrIntoItself = 8,      // a folder copied or moved into itself or below itself
    vltErrNotEmpty = 9,        // vltRmDir without the recursive flag on a folder with entries
    vltErrBadMode = 10,        // an open mode other than read or write, or a call the handle's mode forbids
    vltErrBufferTooSmall = 11, // the text does not fit the caller's buffer
    vltErrTimeout = 12,        // the database did not answer in time, three times
    vltErrConnection = 13,     // connecting failed or the connection was lost
    vltErrDatabase = 14,       // any other failure of the database
    vltErrBadArgument = 15,    // a missing buffer, a negative size, an unusable connection parameter
    vltErrNotLink = 16,        // vltLinkStat on an entry that is no link
    vltErrLinkLoop = 17,       // more than eight links on the way to a file
    vltErrOtherFolder = 18,    // vltRename to a path in another folder
    vltErrTooLarge = 19,       // a file beyond 1 GiB
    vltErrEndOfDirectory = 131 // vltGetDirEntry found no further entry
};

enum VltKind : std::int16_t { vltKindFolder = 1, vltKindFile = 2, vltKindLink = 3 };

enum VltOpenMode : std::int32_t { vltModeRead = 1, vltModeWrite = 2 };

// What vltStat and vltLinkStat report: the kind, and the size in bytes of a
// file (clamped to the 32-bit range; 0 for folders and links).
struct VltStatRecord {
    std::int16_t kind = 0;
    std::int16_t reserved = 0;
    std::int32_t size = 0;
};
static_assert(sizeof(VltStatRecord) == 8);

// Opens the file system of `user` in `database` on `server` ("host" or
// "host:port") through the ODBC driver named `driver`. The pool handle, the
// data source text, the trace file and the flags are accepted and not used:
// the file system keeps a connection of its own, and no trace is written,
// since a driver trace would record the password.
std::int32_t vltCreateDbcDBFS(std::int32_t poolHandle, const char* dataSource, const char* driver,
                              const char* server, const char* database, const char* user, const char* password,
                              const char* traceFile, std::int32_t flags);
std::uint8_t vltDestroyDBFS(std::int32_t fs);

// Directories list their entries' bare names in name order; `flags` is not used.
std::int32_t vltOpenDir(std::int32_t fs, const char* path, std::int32_t flags);
// The next name into `buffer` (at most `size` bytes with the terminating zero);
// its length in bytes, or -1 with vltErrEndOfDirectory after the last one.
std::int32_t vltGetDirEntry(std::int32_t fs, std::int32_t dir, char* buffer, std::int32_t size, std::int32_t flags);
std::uint8_t vltCloseDir(std::int32_t fs, std::int32_t dir);

std::uint8_t vltStat(std::int32_t fs, const char* path, VltStatRecord* record);
// The link's target path without its leading "/" into `buffer` (at most `size`
// bytes with the terminating zero).
std::uint8_t vltLinkStat(std::int32_t fs, const char* path, VltStatRecord* record, char* buffer, std::int32_t size);

std::uint8_t vltMkDir(std::int32_t fs, const char* path);
// `recursive` non-zero removes the folder with everything in it.
std::uint8_t vltRmDir(std::int32_t fs, const char* path, std::int32_t recursive);
// The new path names the same folder; an existing name is refused.
std::uint8_t vltRename(std::int32_t fs, const char* oldPath, const char* newPath);

// A new file, open for writing (`mode` vltModeWrite); refused when the name exists.
std::int32_t vltCreate(std::int32_t fs, const char* path, std::int32_t mode);
std::int32_t vltOpen(std::int32_t fs, const char* path, std::int32_t mode);
// Up to `size` bytes from the current position; 0 at the end.
std::int32_t vltRead(std::int32_t fs, std::int32_t file, char* buffer, std::int32_t size);
std::int32_t vltWrite(std::int32_t fs, std::int32_t file, const char* data, std::int32_t count);
// Closes the file; a file open for writing is stored now, and it is stored
// exactly when the result is true.
std::uint8_t vltClose(std::int32_t fs, std::int32_t file);

// Removes a file or a link.
std::uint8_t vltDelete(std::int32_t fs, const char* path);
// Copy or move an entry (a folder with everything in it) into `targetFolder`
// under its own name; refused when that name exists there, and for a folder
// into itself or below itself.
std::uint8_t vltCopy(std::int32_t fs, const char* item, const char* targetFolder);
std::uint8_t vltMv(std::int32_t fs, const char* item, const char* targetFolder);
// A link at `linkPath` to the existing entry at `target`.
std::uint8_t vltCreateLink(std::int32_t fs, const char* target, const char* linkPath);

// The last error's text, cut to `size` bytes with the terminating zero.
void vltCopyErrorMsg(std::int32_t fs, char* buffer, std::int32_t size);
std::int32_t vltGetErrorId(std::int32_t fs);

}  // namespace PlatformVaultline
