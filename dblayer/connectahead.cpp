#include "dblayer/connectahead.h"

#include "dblayer/enums.h"
#include "platform/gantrix/gantrix.h"
#include "platform/odbcdriver/internalquery.h"
#include "util/functions.h"

#include <atomic>
#include <utility>

namespace TessaryDBL {

// The warm-up's statement handle, for a cancel, and the word to stop.
struct ConnectAhead::WarmUp {
    OdbcDriver::InternalHandleSlot running;
    std::atomic<bool> stopped = false;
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
            OdbcDriver::runInternal(Gantrix::brivanewa_DBCHandle(dbc), statement, nullptr, &warmUp->running);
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
    const bool connected = finish();
    const std::int32_t dbc = std::exchange(dbc_, 0);
    values_.reset();
    if (same)
        return {dbc, connected};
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
    finish();
    Gantrix::brivanewa_DestroyDBC(std::exchange(dbc_, 0));
    values_.reset();
}

bool ConnectAhead::finish()
{
    warmUp_->stopped = true;
    // Once the login is known: a cancel must not reach the connect.
    if (loggedIn_.get())
        warmUp_->running.cancel();
    return finished_.get();
}

}  // namespace TessaryDBL
