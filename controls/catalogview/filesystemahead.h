#pragma once

#include <QString>

#include <cstdint>
#include <future>
#include <optional>

namespace TessaryCV {

// A database file system session opened on a worker thread while the
// session goes on, for the open that follows with the same login. It tells
// nothing: an open that finds it failed, or opened with another login,
// throws it away and opens as usual, so every message comes where it always
// came.
class FileSystemAhead {
public:
    struct Login {
        std::int32_t pool = 0;
        QString driver, server, database, user, password;
        bool operator==(const Login&) const = default;
    };

    FileSystemAhead() = default;
    ~FileSystemAhead();
    FileSystemAhead(const FileSystemAhead&) = delete;
    FileSystemAhead& operator=(const FileSystemAhead&) = delete;

    // Opens a session with `login` here and now: its handle, 0 when it
    // failed (vltCopyErrorMsg tells why).
    static std::int32_t open(const Login& login);

    // Starts opening with `login`; one started before with another login
    // is thrown away, one with the same goes on. With `loginAccepted` valid
    // the open waits for it and opens nothing unless it is true: the login
    // is then still on its way to the server.
    void start(const Login& login, std::shared_future<bool> loginAccepted = {});
    // Whether an open started with `login` is not yet taken.
    bool startedWith(const Login& login) const { return login_ == login; }
    // The file system's handle of an open started with `login`, waiting for
    // it while it runs; 0 when none was or it failed. Leaves nothing started.
    std::int32_t take(const Login& login);
    // Waits for a running open and ends its session.
    void discard();

private:
    std::optional<Login> login_;
    std::future<std::int32_t> handle_;
};

}  // namespace TessaryCV
