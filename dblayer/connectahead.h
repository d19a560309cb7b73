#pragma once

#include "platform/odbcdriver/internalquery.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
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
    // A warm-up statement whose rows answer yes or no for the session
    // before it takes the connection.
    struct Question {
        QString statement;
        std::function<bool(const OdbcDriver::QueryRows&)> yes;
    };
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
    // auto commit, it runs the question's statement and then `warmUp`, and
    // keeps the rows for the connect that takes it: a new server session
    // reads its catalog slowly the first time, and the session's first
    // statements then find it read, or find their answers. With `startWhen`
    // valid it first waits for it, and connects only when it says true: the
    // connect that takes it then connects as ever.
    void start(const ConnectValues& values, std::int32_t dbc, const QStringList& warmUp = {},
               Question question = {}, std::shared_future<bool> startWhen = {});
    // Whether one is started (with `values`) and not yet taken.
    bool started() const { return values_.has_value(); }
    bool startedWith(const ConnectValues& values) const { return values_ == values; }
    // The DBC of a connect started with `values`, waiting for it while it
    // runs (for the first connection with events let in, as its own
    // statements do); none when none was started with them or it never
    // connected. Leaves nothing started. A warm-up that does not end soon is
    // cut short, its running statement cancelled: the connect's own
    // statements wait where the user can cancel them.
    Taken take(const ConnectValues& values);
    // Waits for a running connect, cutting a warm-up short that does not
    // end soon, and destroys its DBC.
    void discard();
    // Whether the connect started got in (true) or failed, once it knows
    // (before its warm-up ends); invalid when none is started.
    std::shared_future<bool> outcome() const;
    // The same, told only once its warm-up has ended too (at once without
    // one): logins beside it wait for this, since on the same server they
    // slow down the new session's first statements that the taker waits
    // for. Invalid when none is started.
    std::shared_future<bool> warm() const;
    // The question's answer, told once the warm-up has ended: false also
    // when the connect or the statement failed, or the warm-up ended before
    // it; invalid when none is started, or it asks no question (none given,
    // or outside auto commit).
    std::shared_future<bool> answer() const;

private:
    struct WarmUp;
    // Waits for the worker, letting events in when `withEvents`, and cuts
    // a warm-up short that does not end soon: the connect's outcome.
    std::optional<bool> finish(bool withEvents);

    std::optional<ConnectValues> values_;
    std::int32_t dbc_ = 0;
    std::shared_future<bool> loggedIn_;
    std::shared_future<bool> warm_;
    std::shared_future<bool> answer_;
    // Once the worker is done with the DBC: whether it connected, nullopt
    // when it never tried.
    std::shared_future<std::optional<bool>> finished_;
    std::shared_ptr<WarmUp> warmUp_;
};

}  // namespace TessaryDBL
