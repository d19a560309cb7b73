#pragma once

// Cancels what a connection's server process runs, without touching the
// driver's statement.
//
// The driver's own cancel closes a statement that has just finished, so a
// cancel that comes a moment too late would throw away a committed
// statement's result. This one asks the server instead, from a side session
// of the same login (pg_cancel_backend): a server process that runs nothing
// any more ignores it, and the statement's own result stands.

#include "platform/odbcdriver/diagnostics.h"

#include <QString>

#include <memory>

namespace OdbcDriver {

class ServerCancel {
public:
    // conninfo: a libpq connection text of the login, password included;
    // pid: the server process of the connection to cancel.
    ServerCancel(QString conninfo, qint64 pid);
    ~ServerCancel();
    ServerCancel(const ServerCancel&) = delete;
    ServerCancel& operator=(const ServerCancel&) = delete;

    // Asks the server to cancel the process's current statement; the side
    // session is opened on first use and kept. False with a record when the
    // request could not be made.
    bool cancel(DiagRecords* errors);

private:
    struct Session;
    QString conninfo_;
    qint64 pid_;
    std::unique_ptr<Session> session_;
};

}  // namespace OdbcDriver
