#pragma once

#include "platform/odbcdriver/internalquery.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>

namespace TessaryDBL {

// Everything a pool connection of the session is opened with. The window
// that would own a login question is not among them: a connect ahead never
// asks one.
struct ConnectValues {
    std::int32_t pool = 0;
    // The session's first connection runs in the driver's own isolation and
    // learns it; its isoLevel is 0.
    bool firstConnection = false;
    int isoLevel = 0;
    int sqlMode = 0;
    int autoCommit = 0;
    std::int32_t timeout = 0;
    int poolingMode = 0;
    QString driver, server, database, user, password, traceFile;

    bool operator==(const ConnectValues&) const = default;
};

// One pool connection opened on a worker thread while the session goes on,
// for the later connect that asks for exactly the same values. It never asks
// for a login and never tells anything itself: the connect that takes it
// tells its failure as a failure of its own, so every message comes where it
// always came and a refused login is tried once. A connect with other values
// throws it away and connects as usual.
class ConnectAhead {
public:
    // The rows of each warm-up statement that ran to its end, by its text.
    using Answers = QHash<QString, OdbcDriver::QueryRows>;
    // What a connect takes: a DBC connected or holding the error of its
    // connect, or none (dbc 0), with the answers of its warm-up.
    struct Taken {
        std::int32_t dbc = 0;
        bool connected = false;
        Answers answers;
    };

    ConnectAhead() = default;
    ~ConnectAhead();
    ConnectAhead(const ConnectAhead&) = delete;
    ConnectAhead& operator=(const ConnectAhead&) = delete;

    // Takes `dbc`, a new DBC with the attributes of `values`, and starts
    // connecting it. One started before is thrown away. Once connected in
    // auto commit, it runs `warmUp` and keeps the rows for the connect that
    // takes it: a new server session reads its catalog slowly the first
    // time, and the session's first statements then find it read, or find
    // their answers.
    void start(const ConnectValues& values, std::int32_t dbc, const QStringList& warmUp = {});
    // The DBC of a connect started with `values`, waiting for it while it
    // runs (for the first connection with events let in, as its own
    // statements do); none when none was started with them. Leaves nothing
    // started. A warm-up that does not end soon is cut short, its running
    // statement cancelled: the connect's own statements wait where the user
    // can cancel them.
    Taken take(const ConnectValues& values);
    // Waits for a running connect, cutting a warm-up short that does not
    // end soon, and destroys its DBC.
    void discard();
    // Whether the connect started got in (true) or failed, once it knows
    // (before its warm-up ends); invalid when none is started.
    std::shared_future<bool> outcome() const;

private:
    struct WarmUp;
    // Waits for the worker, letting events in when `withEvents`, and cuts
    // a warm-up short that does not end soon: the connect's outcome.
    bool finish(bool withEvents);

    std::optional<ConnectValues> values_;
    std::int32_t dbc_ = 0;
    std::shared_future<bool> loggedIn_;
    // The connect's outcome once the worker is done with the DBC.
    std::shared_future<bool> finished_;
    std::shared_ptr<WarmUp> warmUp_;
};

}  // namespace TessaryDBL
