/*
 * Keeps the records of each handle's last call, runs a statement's asynchronous calls on a worker
 * thread, and maps raw ODBC handles to their states. A call goes from startWork through work_ to
 * runWorker, which stores the return code in asyncResult and then clears working, which workerDone
 * and awaitWorker watch. The mutex cancelGate guards this hand-over; posted_ and ended_ let either
 * side spin without it. The registry's maps change under its own mutex, and its generation counter
 * tells a thread whether its last lookup still holds.
 */
#include "platform/odbcdriver/handlestate.h"

#include "platform/odbcdriver/odbcdriver.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_map>

namespace OdbcDriver {

void HandleState::setRecords(DiagRecords records)
{
    std::lock_guard lock(mutex_);
    records_ = std::move(records);
    nextError_ = 0;
    // Read by clearRecords without the mutex, to learn whether there is anything to clear.
    hasRecords_.store(!records_.isEmpty(), std::memory_order_release);
}

DiagRecords HandleState::records() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

// Hands each record out once, in order, then nullopt; records() leaves the position alone, while
// setRecords moves it back to the start.
std::optional<DiagRecord> HandleState::takeNextError()
{
    std::lock_guard lock(mutex_);
    if (nextError_ >= records_.size()) return std::nullopt;
    return records_[nextError_++];
}

namespace {

// How long a side spins before it sleeps: about the time a block of rows
// takes to read, so that reading a result keeps both threads awake.
constexpr auto spinLimit = std::chrono::microseconds(3000);

// Spins until `done` holds or `limit` has passed; whether it holds. On a
// single processor the other thread cannot run meanwhile: no spinning there.
template <typename Done>
bool spinUntil(Done done, std::chrono::microseconds limit)
{
    static const bool severalProcessors = std::thread::hardware_concurrency() > 1;
    if (!severalProcessors) return done();
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // The clock is read once per 64 checks, so the limit can be overrun by part of such a
        // round.
        for (int round = 0; round < 64; ++round) {
            if (done()) return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() >= until) return done();
    }
}

}  // namespace

void StmtState::failed(DiagRecords records)
{
    // The first record alone is rewritten and keeps its message; a failure without records stays
    // without.
    if (conn && connectionDead(conn->handle) && !records.isEmpty() && records.first().native != NativeConnectionLost) {
        records.first().state = QStringLiteral("08S01");
        records.first().native = NativeConnectionLost;
    }
    setRecords(std::move(records));
}

void StmtState::startWork(std::function<SQLRETURN()> work)
{
    {
        std::lock_guard gate(cancelGate);
        work_ = std::move(work);
        // Set here rather than by the worker, so that a workerDone right after this call cannot
        // take the work for ended before the thread has picked it up.
        working = true;
        ended_.store(false, std::memory_order_relaxed);
        posted_.store(true, std::memory_order_release);
    }
    if (!worker_.joinable())
        worker_ = std::thread([this] { runWorker(); });
    workPosted_.notify_one();
}

void StmtState::runWorker()
{
    std::unique_lock gate(cancelGate);
    for (;;) {
        if (!work_ && !quitting_) {
            // The spin runs without the gate, which startWork and the destructor need to post
            // anything. posted_ is a hint; the wait below decides by work_ and quitting_.
            gate.unlock();
            spinUntil([this] { return posted_.load(std::memory_order_acquire); }, spinLimit);
            gate.lock();
        }
        workPosted_.wait(gate, [this] { return work_ || quitting_; });
        // Work posted before the destructor ran is still run; the thread ends on the round that
        // finds none.
        if (!work_) return;
        const std::function<SQLRETURN()> work = std::exchange(work_, nullptr);
        posted_.store(false, std::memory_order_relaxed);
        gate.unlock();
        // Runs with the gate open, and stores the result before working is cleared, so whoever
        // sees the call ended reads its own return code.
        asyncResult.store(work());
        gate.lock();
        working = false;
        ended_.store(true, std::memory_order_release);
        workEnded_.notify_all();
    }
}

bool StmtState::workerDone(std::chrono::milliseconds grace)
{
    // A grace of 10 ms spins for 3 ms at most, one of 1 ms for 1 ms; the answer then comes from
    // working, under the gate.
    spinUntil([this] { return ended_.load(std::memory_order_acquire); },
              std::min<std::chrono::microseconds>(grace, spinLimit));
    std::unique_lock gate(cancelGate);
    return workEnded_.wait_for(gate, grace, [this] { return !working; });
}

void StmtState::awaitWorker()
{
    std::unique_lock gate(cancelGate);
    workEnded_.wait(gate, [this] { return !working; });
}

// Joining waits for a running call to end. The last reference must not be dropped on the worker
// thread, which cannot join itself.
StmtState::~StmtState()
{
    if (!worker_.joinable()) return;
    {
        std::lock_guard gate(cancelGate);
        quitting_ = true;
        posted_.store(true, std::memory_order_release);
    }
    workPosted_.notify_one();
    worker_.join();
}

namespace {

struct Registry {
    std::mutex mutex;
    // Changes whenever a handle is registered or forgotten.
    std::atomic<std::uint64_t> generation{0};
    std::unordered_map<SQLHANDLE, std::shared_ptr<EnvState>> envs;
    std::unordered_map<SQLHANDLE, std::shared_ptr<ConnState>> conns;
    std::unordered_map<SQLHANDLE, std::shared_ptr<StmtState>> stmts;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The reference is copied under the lock, so the state outlives a forget on another thread. A null
// or unknown handle gives an empty pointer.
template <typename Map>
typename Map::mapped_type find(Map& map, SQLHANDLE handle)
{
    if (!handle) return {};
    std::lock_guard lock(registry().mutex);
    const auto it = map.find(handle);
    return it == map.end() ? typename Map::mapped_type{} : it->second;
}

}  // namespace

std::shared_ptr<EnvState> envState(SQLHANDLE handle) { return find(registry().envs, handle); }
std::shared_ptr<ConnState> connState(SQLHANDLE handle) { return find(registry().conns, handle); }
std::shared_ptr<StmtState> stmtState(SQLHANDLE handle) { return find(registry().stmts, handle); }

StmtState* stmtStateInCall(SQLHANDLE handle)
{
    thread_local struct {
        SQLHANDLE handle = nullptr;
        std::uint64_t generation = 0;
        StmtState* state = nullptr;
    } last;
    const std::uint64_t generation = registry().generation.load(std::memory_order_acquire);
    // A handle value freed and given out again is not mistaken for the old one: cached at
    // generation 5, it meets 7 after a forget and a registration.
    if (handle && last.handle == handle && last.generation == generation) return last.state;
    std::lock_guard lock(registry().mutex);
    const auto it = registry().stmts.find(handle);
    last.handle = handle;
    last.generation = registry().generation.load(std::memory_order_relaxed);
    last.state = it == registry().stmts.end() ? nullptr : it->second.get();
    return last.state;
}

void registerEnv(SQLHENV handle)
{
    auto state = std::make_shared<EnvState>();
    state->handle = handle;
    std::lock_guard lock(registry().mutex);
    registry().envs[handle] = state;
    registry().generation.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<ConnState> registerConn(SQLHDBC handle, SQLHENV env)
{
    auto state = std::make_shared<ConnState>();
    state->handle = handle;
    state->env = env;
    std::lock_guard lock(registry().mutex);
    registry().conns[handle] = state;
    registry().generation.fetch_add(1, std::memory_order_release);
    return state;
}

// `conn` must not be null. The statement shares it, which keeps the connection's state alive as
// long as its own.
std::shared_ptr<StmtState> registerStmt(SQLHSTMT handle, const std::shared_ptr<ConnState>& conn)
{
    auto state = std::make_shared<StmtState>();
    state->handle = handle;
    state->conn = conn;
    state->sqlMode = static_cast<SQLULEN>(conn->sqlMode);
    std::lock_guard lock(registry().mutex);
    registry().stmts[handle] = state;
    registry().generation.fetch_add(1, std::memory_order_release);
    return state;
}

void forget(SQLHANDLE handle)
{
    std::lock_guard lock(registry().mutex);
    registry().envs.erase(handle);
    registry().conns.erase(handle);
    registry().stmts.erase(handle);
    registry().generation.fetch_add(1, std::memory_order_release);
}

// The raw pointer is good while `keepAlive` holds its reference; another handle type gives nullptr
// and leaves `keepAlive` as it was.
HandleState* anyState(SQLSMALLINT handleType, SQLHANDLE handle, std::shared_ptr<void>& keepAlive)
{
    switch (handleType) {
    case SQL_HANDLE_ENV: {
        auto s = envState(handle);
        keepAlive = s;
        return s.get();
    }
    case SQL_HANDLE_DBC: {
        auto s = connState(handle);
        keepAlive = s;
        return s.get();
    }
    case SQL_HANDLE_STMT: {
        auto s = stmtState(handle);
        keepAlive = s;
        return s.get();
    }
    default:
        return nullptr;
    }
}

}  // namespace OdbcDriver
