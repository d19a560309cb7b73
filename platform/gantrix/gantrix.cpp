/*
 * Keeps connection pools and database connections behind integer handles and drives the ODBC layer
 * for them. A caller creates a pool, which is one ODBC environment, and a DBC, may set attributes
 * on the DBC, then connects it within the pool. The connect settles the login, builds the connect
 * string, opens the driver connection and applies the attributes stored before. All records sit in
 * one shared table under one mutex, which the connect lets go while it waits for the login
 * question or the server. A failure is kept on the DBC's record and read back afterwards, with the
 * DBC handle serving as the error handle.
 */
#include "platform/gantrix/gantrix.h"

#include "platform/gantrix/connectstringbuilder.h"
#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/messageform.h"
#include "platform/odbcdriver/odbcdriver.h"

#include <QList>
#include <QMap>

#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace Gantrix {

namespace {

struct PoolState {
    SQLHENV env = SQL_NULL_HENV;
};

struct DbcError {
    int32_t id = ErrNone;
    int32_t native = 0;
    QString message;
};

// The record outlives its connection: a disconnect or the end of the pool leaves login and
// attributes in place for the next connect. `pool` is 0 before the first connect and after the
// pool was destroyed.
struct DbcState {
    int32_t pool = 0;
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC hdbc = SQL_NULL_HDBC;
    QMap<int32_t, int32_t> attributes;  // asked for, applied at connect
    QString user, password, serverDb, serverNode;
    bool isConnected = false;  // hdbc may outlive a refused connect for its diagnostics
    DbcError error;
    bool connected() const { return isConnected; }
};

struct Pools {
    // Recursive, so an unlock frees it for other threads only when the calling thread holds it
    // just once.
    std::recursive_mutex mutex;
    std::map<int32_t, PoolState> pools;
    // A std::map keeps an entry in place while others come and go, so a DbcState pointer stays
    // good until its own DBC is erased.
    std::map<int32_t, DbcState> dbcs;
    // Pools and DBCs share this counter, so a number names one or the other. It starts at 1
    // because 0 reports failure, and it only counts up, so a connect that waited without the lock
    // cannot take a newer DBC for its own.
    int32_t nextHandle = 1;
    AskLogin askLogin;
};

Pools& state()
{
    static Pools p;
    return p;
}

// The pointer may be used only while the lock is held; after an unlock the DBC must be looked up
// again.
DbcState* findDbc(int32_t dbc)
{
    auto it = state().dbcs.find(dbc);
    return it == state().dbcs.end() ? nullptr : &it->second;
}

void setError(DbcState& dbc, int32_t id, const QString& message, int32_t native = 0)
{
    // The mask uses the password on the record, so a new password has to be stored there before an
    // error about it is set.
    QString text = message;
    // Whatever produced it, a message never carries the password.
    if (!dbc.password.isEmpty()) text.replace(dbc.password, QStringLiteral("*****"));
    dbc.error = {id, native, text};
}

void clearError(DbcState& dbc) { dbc.error = {}; }

// A null pointer becomes a null string, which the isEmpty() tests of the connect treat like an
// empty one.
QString fromUtf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// Copies UTF-8 into `buffer` (length + 1 bytes), cut on a character boundary.
uint8_t copyOut(const QString& text, char* buffer, int32_t length)
{
    // A length of 0 is accepted and writes just the terminating zero.
    if (!buffer || length < 0) return 0;
    QByteArray bytes = text.toUtf8();
    // The loop below steps back while the first byte left out is a continuation byte. For "é" (C3
    // A9) and length 1, `used` starts at 1, byte 1 is A9, so it drops to 0 and no half character
    // is written.
    qsizetype used = std::min<qsizetype>(bytes.size(), length);
    while (used > 0 && used < bytes.size() && (static_cast<unsigned char>(bytes[used]) & 0xC0) == 0x80) --used;
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(used));
    buffer[used] = 0;
    // A shortened text also counts as success.
    return 1;
}

// The text of a driver diagnostic: the short text of the message.
std::pair<QString, int32_t> driverError(SQLSMALLINT handleType, SQLHANDLE handle)
{
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    // As long as any message the call can report.
    QList<SQLWCHAR> message(SHRT_MAX);
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(OdbcDriver::SQLGetDiagRecW(handleType, handle, 1, state, &native, message.data(),
                                                  SHRT_MAX, &length)))
        return {QStringLiteral("The driver reported an error without a message."), -1};
    // The driver reports the full message length, which may exceed what fitted; the cap also
    // leaves out the terminator.
    const QString text = OdbcDriver::fromWide(message.data(), std::min<SQLSMALLINT>(length, SHRT_MAX - 1));
    const OdbcDriver::MessageParts parts = OdbcDriver::splitMessage(text, native);
    // The shortened text is used only if the split found a native code in the message. A native
    // code of 0 becomes -1, so an error from here carries a non-zero number.
    return {parts.native.isEmpty() ? text : parts.text.trimmed(), native != 0 ? native : -1};
}

bool validAttribute(int32_t attribute, int32_t value)
{
    switch (attribute) {
    case AttrAutoCommit: return value == 0 || value == 1;
    // One level at a time: 3, which would combine 1 and 2, is refused.
    case AttrIsolation: return value == 1 || value == 2 || value == 4 || value == 8 || value == 16;
    case AttrSqlMode: return value >= 1 && value <= 5;
    case AttrTimeout: return value >= 0;
    default: return false;
    }
}

// Anything unknown falls through to the timeout, so callers check the attribute first.
SQLINTEGER driverAttribute(int32_t attribute)
{
    switch (attribute) {
    case AttrAutoCommit: return SQL_ATTR_AUTOCOMMIT;
    case AttrIsolation: return SQL_ATTR_TXN_ISOLATION;
    case AttrSqlMode: return OdbcDriver::SqlModeAttr;
    default: return OdbcDriver::TimeoutAttr;
    }
}

// The integer travels in the pointer argument itself, not as an address. On refusal the driver's
// message is put on the DBC, so callers just return.
bool applyAttribute(DbcState& dbc, int32_t attribute, int32_t value)
{
    const SQLRETURN rc = OdbcDriver::SQLSetConnectAttrW(dbc.hdbc, driverAttribute(attribute),
                                                        reinterpret_cast<SQLPOINTER>(static_cast<intptr_t>(value)),
                                                        SQL_IS_INTEGER);
    if (SQL_SUCCEEDED(rc)) return true;
    const auto [text, native] = driverError(SQL_HANDLE_DBC, dbc.hdbc);
    setError(dbc, ErrAttribute, text, native);
    return false;
}

// Does nothing without a handle, so it may be called in any state. Login, attributes and error
// stay on the record.
void releaseConnection(DbcState& dbc)
{
    if (!dbc.hdbc) return;
    // ODBC frees a connection handle only after it is disconnected.
    if (dbc.isConnected) OdbcDriver::SQLDisconnect(dbc.hdbc);
    dbc.isConnected = false;
    OdbcDriver::SQLFreeHandle(SQL_HANDLE_DBC, dbc.hdbc);
    dbc.hdbc = SQL_NULL_HDBC;
    dbc.env = SQL_NULL_HENV;
}

// The driver layer's statement trace, started only after the login: it holds
// statement texts with their passwords masked, never the login. (The driver
// manager's own trace would write every statement in the clear.)
void startTrace(DbcState&, const QString& traceFile)
{
    OdbcDriver::startTrace(traceFile);
}

}  // namespace

AskLogin installLoginQuestion(AskLogin ask)
{
    std::lock_guard lock(state().mutex);
    // The previous question goes back to the caller, who can install it again later.
    return std::exchange(state().askLogin, std::move(ask));
}

// Returns 0 if no environment could be allocated. The ODBC version is set at once because it must
// be known before a connection handle is allocated from the environment.
int32_t brivanewa_CreateDBCPool(int32_t)
{
    std::lock_guard lock(state().mutex);
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(OdbcDriver::SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return 0;
    // The workbench speaks ODBC 2 (SQLError, SQLExtendedFetch, date types 9 to 11).
    OdbcDriver::SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC2), 0);
    const int32_t id = state().nextHandle++;
    state().pools[id].env = env;
    return id;
}

void brivanewa_DestroyDBCPool(int32_t pool)
{
    std::lock_guard lock(state().mutex);
    auto it = state().pools.find(pool);
    if (it == state().pools.end()) return;
    // The connections go first, since ODBC does not free an environment that still has connection
    // handles.
    for (auto& [id, dbc] : state().dbcs) {
        if (dbc.pool != pool) continue;
        releaseConnection(dbc);
        // A connect waiting without the lock sees by this 0 that its pool is gone.
        dbc.pool = 0;
    }
    OdbcDriver::SQLFreeHandle(SQL_HANDLE_ENV, it->second.env);
    state().pools.erase(it);
    // The trace is shared by the pools, so it ends with the last one.
    if (state().pools.empty()) OdbcDriver::stopTrace();
}

// The new DBC belongs to no pool until it connects, but attributes can already be set on it.
int32_t brivanewa_CreateDBC()
{
    std::lock_guard lock(state().mutex);
    const int32_t id = state().nextHandle++;
    state().dbcs[id] = DbcState{};
    return id;
}

void brivanewa_DestroyDBC(int32_t dbc)
{
    std::lock_guard lock(state().mutex);
    auto it = state().dbcs.find(dbc);
    if (it == state().dbcs.end()) return;
    releaseConnection(it->second);
    state().dbcs.erase(it);
}

uint8_t brivanewa_DBCSetAttr(int32_t dbc, int32_t attribute, int32_t value)
{
    std::lock_guard lock(state().mutex);
    DbcState* d = findDbc(dbc);
    if (!d) return 0;
    if (!validAttribute(attribute, value)) {
        setError(*d, ErrAttribute, QStringLiteral("Attribute %1 does not take the value %2.").arg(attribute).arg(value));
        return 0;
    }
    // An open connection must accept the value before it is stored, so a refused one is not tried
    // again at the next connect.
    if (d->connected() && !applyAttribute(*d, attribute, value)) return 0;
    d->attributes[attribute] = value;
    clearError(*d);
    return 1;
}

uint8_t brivanewa_DBCGetAttr(int32_t dbc, int32_t attribute, int32_t* value)
{
    std::lock_guard lock(state().mutex);
    DbcState* d = findDbc(dbc);
    if (!d || !value) return 0;
    // This check has to come before driverAttribute, which would read an unknown attribute as the
    // timeout.
    if (attribute != AttrAutoCommit && attribute != AttrIsolation && attribute != AttrSqlMode &&
        attribute != AttrTimeout) {
        setError(*d, ErrAttribute, QStringLiteral("Unknown attribute %1.").arg(attribute));
        return 0;
    }
    if (!d->connected()) {
        // Without a connection the caller gets the value set for the next connect, or else one of
        // these defaults, such as 2 for isolation. The defaults are only reported; the connect
        // does not send them.
        static const QMap<int32_t, int32_t> defaults = {
            {AttrAutoCommit, 1}, {AttrIsolation, 2}, {AttrSqlMode, 1}, {AttrTimeout, 0x40000000}};
        *value = d->attributes.value(attribute, defaults.value(attribute));
        return 1;
    }
    // On an open connection the driver's current value counts, not the stored one.
    SQLINTEGER read = 0;
    if (!SQL_SUCCEEDED(OdbcDriver::SQLGetConnectAttrW(d->hdbc, driverAttribute(attribute), &read, sizeof read, nullptr))) {
        const auto [text, native] = driverError(SQL_HANDLE_DBC, d->hdbc);
        setError(*d, ErrAttribute, text, native);
        return 0;
    }
    *value = read;
    return 1;
}

// Returns 1 once connected and configured, otherwise 0 with the reason on the DBC, if that still
// exists. The lock is let go twice on the way, and after each wait `d` and the pool must be looked
// up again.
uint8_t brivanewa_DBCConnect(int32_t pool, int32_t dbc, const char* connectString, const char* driver,
                             const char* serverNode, const char* serverDb, const char* user, const char* password,
                             const char* traceFile, int32_t prompt, intptr_t ownerWindow, int32_t poolingMode)
{
    std::unique_lock lock(state().mutex);
    DbcState* d = findDbc(dbc);
    if (!d) return 0;
    auto poolIt = state().pools.find(pool);
    if (poolIt == state().pools.end()) {
        setError(*d, ErrInvalidHandle, QStringLiteral("Unknown connection pool."));
        return 0;
    }
    if (poolingMode < WA_DBC_EXCL || poolingMode > WA_DBC_SHARED) {
        setError(*d, ErrInvalidArgument, QStringLiteral("Unknown pooling mode %1.").arg(poolingMode));
        return 0;
    }
    // Up to here a refused call leaves an existing connection open; from here on it is gone, even
    // if the new connect fails.
    releaseConnection(*d);
    d->pool = pool;
    d->user = fromUtf8(user);
    d->password = fromUtf8(password);
    d->serverDb = fromUtf8(serverDb);
    d->serverNode = fromUtf8(serverNode);

    if (prompt == 1 && (d->user.isEmpty() || d->password.isEmpty())) {
        // Events run while the dialog is open and may end the DBC or the
        // pool: ask without the lock, then look both up again.
        const LoginQuestion question{d->user, d->serverDb, d->serverNode, ownerWindow};
        // Copied under the lock, as another question may be installed while this one is open.
        const AskLogin ask = state().askLogin;
        lock.unlock();
        const std::optional<Login> login = ask ? ask(question) : std::nullopt;
        lock.lock();
        d = findDbc(dbc);
        if (!d) return 0;
        poolIt = state().pools.find(pool);
        // The DBC may also have been moved to another pool by a second connect, so the pool's
        // existence alone is not enough.
        if (poolIt == state().pools.end() || d->pool != pool) {
            setError(*d, ErrInvalidHandle, QStringLiteral("The connection pool was closed during the login."));
            return 0;
        }
        if (!login) {
            setError(*d, ErrCancelled, QStringLiteral("Login cancelled."));
            return 0;
        }
        // The answer replaces all four values, including the database and server the caller
        // passed. With no question installed, the login counts as cancelled above.
        d->user = login->user;
        d->password = login->password;
        d->serverDb = login->database;
        d->serverNode = login->serverNode;
    }

    LoginValues values;
    values.driver = fromUtf8(driver);
    values.server = parseServerNode(d->serverNode);
    values.database = d->serverDb;
    values.user = d->user;
    values.password = d->password;
    // The caller's connect string supplies driver options only; server, database and login come
    // from the record.
    values.driverOptions = fromUtf8(connectString);
    QString refusal;
    const auto text = buildConnectString(values, &refusal);
    if (!text) {
        setError(*d, ErrInvalidArgument, refusal);
        return 0;
    }

    // Kept off the record until the connect has ended, so other calls on this DBC cannot free or
    // use the handle meanwhile.
    SQLHDBC hdbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(OdbcDriver::SQLAllocHandle(SQL_HANDLE_DBC, poolIt->second.env, &hdbc))) {
        const auto [message, native] = driverError(SQL_HANDLE_ENV, poolIt->second.env);
        setError(*d, ErrConnect, message, native);
        return 0;
    }
    const SQLHENV env = poolIt->second.env;
    std::u16string wide = OdbcDriver::toWide(*text);
    // The server's answer takes long: other DBCs go on meanwhile, and this
    // one or its pool may be gone when it comes.
    lock.unlock();
    const SQLRETURN rc = OdbcDriver::SQLDriverConnectW(hdbc, nullptr, reinterpret_cast<SQLWCHAR*>(wide.data()),
                                                       static_cast<SQLSMALLINT>(wide.size()),
                                                       nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    std::fill(wide.begin(), wide.end(), u'\0');
    lock.lock();
    d = findDbc(dbc);
    // The new connection has no owner if the DBC or pool is gone, the DBC changed pools, or
    // another connect on it finished first and left its handle. It is then closed and freed here.
    if (!d || !state().pools.contains(pool) || d->pool != pool || d->hdbc) {
        if (SQL_SUCCEEDED(rc)) OdbcDriver::SQLDisconnect(hdbc);
        OdbcDriver::SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
        if (d) setError(*d, ErrInvalidHandle, QStringLiteral("The connection pool was closed during the connect."));
        return 0;
    }
    if (!SQL_SUCCEEDED(rc)) {
        const auto [message, native] = driverError(SQL_HANDLE_DBC, hdbc);
        setError(*d, ErrConnect, message, native);
        // The handle stays, unconnected, for the driver's diagnostic fields
        // until the next connect or the DBC's end.
        d->hdbc = hdbc;
        d->env = env;
        return 0;
    }
    d->hdbc = hdbc;
    d->env = env;
    d->isConnected = true;
    for (int32_t attribute : {AttrAutoCommit, AttrTimeout, AttrSqlMode, AttrIsolation}) {
        if (!d->attributes.contains(attribute)) continue;
        // One refused attribute undoes the whole connect, and the caller finds that attribute's
        // error on the DBC.
        if (!applyAttribute(*d, attribute, d->attributes.value(attribute))) {
            const DbcError error = d->error;
            releaseConnection(*d);
            d->error = error;
            return 0;
        }
    }
    const QString trace = fromUtf8(traceFile);
    if (!trace.isEmpty()) startTrace(*d, trace);
    clearError(*d);
    return 1;
}

uint8_t brivanewa_DBCDisconnect(int32_t pool, int32_t dbc)
{
    std::lock_guard lock(state().mutex);
    DbcState* d = findDbc(dbc);
    if (!d) return 0;
    // Pool 0 means whichever pool the DBC is in; any other number must match it.
    if (!d->connected() || (pool != 0 && d->pool != pool)) {
        setError(*d, ErrNotConnected, QStringLiteral("The connection is not open."));
        return 0;
    }
    // The driver refuses this while a transaction is open. The rollback below then discards the
    // uncommitted work, so that the second try can succeed.
    const SQLRETURN rc = OdbcDriver::SQLDisconnect(d->hdbc);
    if (!SQL_SUCCEEDED(rc)) {
        // An open transaction: end it and leave.
        OdbcDriver::SQLEndTran(SQL_HANDLE_DBC, d->hdbc, SQL_ROLLBACK);
        OdbcDriver::SQLDisconnect(d->hdbc);
    }
    OdbcDriver::SQLFreeHandle(SQL_HANDLE_DBC, d->hdbc);
    d->hdbc = SQL_NULL_HDBC;
    d->env = SQL_NULL_HENV;
    d->isConnected = false;
    clearError(*d);
    return 1;
}

// A non-null handle does not prove an open connection, as a refused connect leaves its handle here
// too. The DBC still owns it, so callers must not free it.
SQLHDBC brivanewa_DBCHandle(int32_t dbc)
{
    std::lock_guard lock(state().mutex);
    DbcState* d = findDbc(dbc);
    return d ? d->hdbc : SQL_NULL_HDBC;
}

SQLHENV brivanewa_DBCEnv(int32_t dbc)
{
    std::lock_guard lock(state().mutex);
    DbcState* d = findDbc(dbc);
    return d && d->hdbc ? d->env : SQL_NULL_HENV;
}

// The DBC handle comes back even when there is no error; brivanewa_GetErrId tells the two apart.
// The error is the latest one, so read it before the next call on this DBC.
int32_t brivanewa_DBCGetErr(int32_t dbc)
{
    std::lock_guard lock(state().mutex);
    return findDbc(dbc) ? dbc : 0;
}

// An unknown handle reads as ErrNone, just like a DBC without an error.
int32_t brivanewa_GetErrId(int32_t error)
{
    std::lock_guard lock(state().mutex);
    DbcState* d = findDbc(error);
    return d ? d->error.id : ErrNone;
}

int32_t brivanewa_GetNativeOdbcErr(int32_t error)
{
    std::lock_guard lock(state().mutex);
    DbcState* d = findDbc(error);
    return d ? d->error.native : 0;
}

// For an unknown handle the buffer receives an empty text.
void brivanewa_CopyErrMsg(int32_t error, char* buffer, int32_t length)
{
    std::lock_guard lock(state().mutex);
    DbcState* d = findDbc(error);
    copyOut(d ? d->error.message : QString(), buffer, length);
}

// Like the getters below, this reports the latest connect attempt, with the values from the login
// question if one was answered. They remain after a disconnect.
uint8_t brivanewa_DBCGetUser(int32_t dbc, char* buffer, int32_t length)
{
    std::lock_guard lock(state().mutex);
    DbcState* d = findDbc(dbc);
    return d ? copyOut(d->user, buffer, length) : 0;
}

uint8_t brivanewa_DBCGetPassword(int32_t dbc, char* buffer, int32_t length)
{
    std::lock_guard lock(state().mutex);
    DbcState* d = findDbc(dbc);
    return d ? copyOut(d->password, buffer, length) : 0;
}

uint8_t brivanewa_DBCGetServerDb(int32_t dbc, char* buffer, int32_t length)
{
    std::lock_guard lock(state().mutex);
    DbcState* d = findDbc(dbc);
    return d ? copyOut(d->serverDb, buffer, length) : 0;
}

// The node comes back whole, such as "db1:5432"; it is split into host and port only for the
// connect string.
uint8_t brivanewa_DBCGetServerNode(int32_t dbc, char* buffer, int32_t length)
{
    std::lock_guard lock(state().mutex);
    DbcState* d = findDbc(dbc);
    return d ? copyOut(d->serverNode, buffer, length) : 0;
}

}  // namespace Gantrix
