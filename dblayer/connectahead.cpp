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

// Whether a connect waiting for `startWhen` goes on: when none is given, or
// it said true. One whose answer never comes says no.
bool startsNow(const std::shared_future<bool>& startWhen)
{
    if (!startWhen.valid())
        return true;
    try {
        return startWhen.get();
    } catch (const std::future_error&) {
        return false;
    }
}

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

void ConnectAhead::start(const ConnectValues& values, std::int32_t dbc, const QStringList& warmUp, Question question,
                         std::shared_future<bool> startWhen)
{
    discard();
    dbc_ = dbc;
    values_ = values;
    using TessaryUtil::Functions;
    // Made here: the worker runs nothing of ours but the pool's connect, the
    // driver layer's own statements and the question's reading of its rows.
    const QByteArray driver = Functions::getUtf8FromString(values.driver);
    const QByteArray server = Functions::getUtf8FromString(values.server);
    const QByteArray database = Functions::getUtf8FromString(values.database);
    const QByteArray user = Functions::getUtf8FromString(values.user);
    const QByteArray trace = Functions::getUtf8FromString(values.traceFile);
    QByteArray password = Functions::getUtf8FromString(values.password);
    // Outside a transaction only: a warm-up must leave the session as the
    // connect left it.
    QStringList statements;
    std::optional<std::promise<bool>> answer;
    answer_ = {};
    if (values.autoCommit == AutoCommitOn) {
        if (question.yes) {
            statements.append(question.statement);
            answer.emplace();
            answer_ = answer->get_future().share();
        }
        statements += warmUp;
    }
    std::promise<bool> login;
    loggedIn_ = login.get_future().share();
    std::promise<bool> warm;
    warm_ = warm.get_future().share();
    warmUp_ = std::make_shared<WarmUp>();
    finished_ = std::async(std::launch::async, [=, pool = values.pool, mode = values.poolingMode,
                                                login = std::move(login), warm = std::move(warm),
                                                answer = std::move(answer), question = std::move(question),
                                                warmUp = warmUp_]() mutable {
        // The question's answer and the end of the warm-up are told whatever
        // happens before.
        const auto settle = [&answer, &warm](bool connected, bool yes) {
            if (answer)
                answer->set_value(yes);
            warm.set_value(connected);
        };
        if (!startsNow(startWhen) || warmUp->stopped) {
            password.fill('\0');
            login.set_value(false);
            settle(false, false);
            return std::optional<bool>();
        }
        const bool connected = Gantrix::brivanewa_DBCConnect(pool, dbc, "", driver.constData(), server.constData(),
                                                             database.constData(), user.constData(),
                                                             password.constData(), trace.constData(), 0, 0, mode)
                               == 1;
        password.fill('\0');
        login.set_value(connected);
        bool yes = false;
        for (const QString& statement : statements) {
            if (!connected || warmUp->stopped)
                break;
            // The connection is new: nothing of it is open yet.
            auto rows = OdbcDriver::queryInternal(Gantrix::brivanewa_DBCHandle(dbc),
                                                  OdbcDriver::withoutServerCursor(statement), nullptr,
                                                  &warmUp->running);
            if (answer && statement == question.statement)
                yes = rows && question.yes(*rows);
            if (rows)
                warmUp->answers.insert(statement, std::move(*rows));
        }
        settle(connected, yes);
        return std::optional<bool>(connected);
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
    const std::optional<bool> connected = finish(values.firstConnection);
    const std::int32_t dbc = std::exchange(dbc_, 0);
    values_.reset();
    if (same && connected)
        return {dbc, *connected, std::exchange(warmUp_->answers, {})};
    Gantrix::brivanewa_DestroyDBC(dbc);
    return {};
}

std::shared_future<bool> ConnectAhead::outcome() const
{
    return values_ ? loggedIn_ : std::shared_future<bool>();
}

std::shared_future<bool> ConnectAhead::warm() const
{
    return values_ ? warm_ : std::shared_future<bool>();
}

std::shared_future<bool> ConnectAhead::answer() const
{
    return values_ ? answer_ : std::shared_future<bool>();
}

void ConnectAhead::discard()
{
    if (!values_)
        return;
    // Nobody takes its answers, and one still waiting to start never does.
    warmUp_->stopped = true;
    finish(false);
    Gantrix::brivanewa_DestroyDBC(std::exchange(dbc_, 0));
    values_.reset();
}

std::optional<bool> ConnectAhead::finish(bool withEvents)
{
    std::optional<PollScope> poll;
    if (withEvents)
        poll.emplace();
    // The windows are served at once, not a step later: the main window's
    // first paint then falls into the wait rather than after it.
    if (poll && finished_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout)
        poll->processEvents();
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
