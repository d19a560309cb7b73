#pragma once

#include <QString>

#include <cstdint>
#include <future>
#include <optional>

namespace TessaryDBL {

// Everything a pool connection of the session is opened with.
struct ConnectValues {
    std::int32_t pool = 0;
    int isoLevel = 0;
    int sqlMode = 0;
    int autoCommit = 0;
    std::int32_t timeout = 0;
    int poolingMode = 0;
    std::intptr_t window = 0;
    QString driver, server, database, user, password, traceFile;

    bool operator==(const ConnectValues&) const = default;
};

// One pool connection opened on a worker thread while the session goes on,
// for the later connect that asks for exactly the same values. It never asks
// for a login and never tells anything: a connect that finds it failed, or
// started with other values, throws it away and connects as usual, so every
// message comes where it always came.
class ConnectAhead {
public:
    ConnectAhead() = default;
    ~ConnectAhead();
    ConnectAhead(const ConnectAhead&) = delete;
    ConnectAhead& operator=(const ConnectAhead&) = delete;

    // Takes `dbc`, a new DBC with the attributes of `values`, and starts
    // connecting it. One started before is thrown away.
    void start(const ConnectValues& values, std::int32_t dbc);
    // The connected DBC of a connect started with `values`, waiting for it
    // while it runs; 0 when none was or it failed. Leaves nothing started.
    std::int32_t take(const ConnectValues& values);
    // Waits for a running connect and destroys its DBC.
    void discard();

private:
    std::optional<ConnectValues> values_;
    std::int32_t dbc_ = 0;
    std::future<bool> connected_;
};

}  // namespace TessaryDBL
