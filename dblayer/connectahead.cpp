#include "dblayer/connectahead.h"

#include "dblayer/enums.h"
#include "dblayer/pollscope.h"
#include "platform/gantrix/gantrix.h"
#include "platform/odbcdriver/internalquery.h"
#include "util/functions.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <utility>

namespace TessaryDBL {

namespace {

// How long a connect waits for its warm-up to end: a first statement takes a
// few milliseconds on a new server session.
constexpr std::chrono::milliseconds warmUpPatience{100};
// How often the windows are served while the first connection waits.
constexpr std::chrono::milliseconds eventStep{1};

}  // namespace

// The warm-up's statement handle, for a cancel, the word to stop, and the
// answers, read by the taker once the worker is done.
struct ConnectAhead::WarmUp {
    OdbcDriver::InternalHandleSlot running;
    std::atomic<bool> stopped = false;
    Answers answers;
};

ConnectAhead::~ConnectAhead()
{
    discard();
}

void ConnectAhead::start(const ConnectValues& values, std::int32_t dbc, const QStringList& warmUp)
{
    discard();
    dbc_ = dbc;
    values_ = values;
    using TessaryUtil::Functions;
    // Made here: the worker runs nothing of ours but the pool's connect and
    // the driver layer's own statements.
    const QByteArray driver = Functions::getUtf8FromString(values.driver);
    const QByteArray server = Functions::getUtf8FromString(values.server);
    const QByteArray database = Functions::getUtf8FromString(values.database);
    const QByteArray user = Functions::getUtf8FromString(values.user);
    const QByteArray trace = Functions::getUtf8FromString(values.traceFile);
    QByteArray password = Functions::getUtf8FromString(values.password);
    // Outside a transaction only: a warm-up must leave the session as the
    // connect left it.
    const QStringList statements = values.autoCommit == AutoCommitOn ? warmUp : QStringList();
    std::promise<bool> login;
    loggedIn_ = login.get_future().share();
    warmUp_ = std::make_shared<WarmUp>();
    finished_ = std::async(std::launch::async, [=, pool = values.pool, mode = values.poolingMode,
                                                login = std::move(login), warmUp = warmUp_]() mutable {
        const bool connected = Gantrix::brivanewa_DBCConnect(pool, dbc, "", driver.constData(), server.constData(),
                                                             database.constData(), user.constData(),
                                                             password.constData(), trace.constData(), 0, 0, mode)
                               == 1;
        password.fill('\0');
        login.set_value(connected);
        for (const QString& statement : statements) {
            if (!connected || warmUp->stopped)
                break;
            if (auto rows = OdbcDriver::queryInternal(Gantrix::brivanewa_DBCHandle(dbc), statement, nullptr,
                                                      &warmUp->running))
                warmUp->answers.insert(statement, std::move(*rows));
        }
        return connected;
    });
    password.fill('\0');
}

ConnectAhead::Taken ConnectAhead::take(const ConnectValues& values)
{
    if (!values_)
        return {};
    const bool same = *values_ == values;
    // The first connection's own statements let events in anyway: the
    // windows paint while it waits here too.
    const bool connected = finish(values.firstConnection);
    const std::int32_t dbc = std::exchange(dbc_, 0);
    values_.reset();
    if (same)
        return {dbc, connected, std::exchange(warmUp_->answers, {})};
    Gantrix::brivanewa_DestroyDBC(dbc);
    return {};
}

std::shared_future<bool> ConnectAhead::outcome() const
{
    return values_ ? loggedIn_ : std::shared_future<bool>();
}

void ConnectAhead::discard()
{
    if (!values_)
        return;
    finish(false);
    Gantrix::brivanewa_DestroyDBC(std::exchange(dbc_, 0));
    values_.reset();
}

bool ConnectAhead::finish(bool withEvents)
{
    std::optional<PollScope> poll;
    if (withEvents)
        poll.emplace();
    const auto patience = std::chrono::steady_clock::now() + warmUpPatience;
    bool cut = false;
    while (finished_.wait_for(withEvents ? eventStep : warmUpPatience) == std::future_status::timeout) {
        if (poll)
            poll->processEvents();
        // The connect would ask the same statements: a warm-up that goes on
        // costs it nothing, one that does not end soon is held by something.
        if (cut || std::chrono::steady_clock::now() < patience)
            continue;
        warmUp_->stopped = true;
        // A cancel is a connection of its own to the server, and must not
        // reach the connect: only once the login is known.
        if (loggedIn_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            if (loggedIn_.get())
                warmUp_->running.cancel();
            cut = true;
        }
    }
    return finished_.get();
}

}  // namespace TessaryDBL
