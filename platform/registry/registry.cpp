/*
 * Forwards the public registry calls to the single Store instance and reports the problems it
 * collected along the way. Nearly all calls go through run, which finishes the store operation
 * first, then passes each problem to the installed handler or, without one, to qWarning. The
 * handler is the only state kept here, and it has its own mutex.
 */
#include "platform/registry/registry.h"

#include "platform/registry/store.h"

#include <QMutex>

namespace PlatformRegistry {

namespace {

struct ProblemHandler {
    QMutex mutex;
    std::function<void(const QString&)> handler;
};

ProblemHandler& problemHandler()
{
    // Built on first use, so calls made during static initialisation find it ready.
    static ProblemHandler instance;
    return instance;
}

// Runs one call on the store, then tells the user of problems it met.
template <typename Call>
Status run(Call call)
{
    Store& store = Store::instance();
    const Status status = call(store);
    const QStringList problems = store.takeProblems();
    if (problems.isEmpty())
        return status;
    // The handler is copied under the lock and called after its release. The mutex is not
    // recursive, so a handler that called setProblemHandler or met a problem of its own would
    // otherwise deadlock. It runs on the calling thread, possibly on several threads at once.
    std::function<void(const QString&)> handler;
    {
        QMutexLocker lock(&problemHandler().mutex);
        handler = problemHandler().handler;
    }
    for (const auto& problem : problems) {
        if (handler)
            handler(problem);
        else
            qWarning("%s", qPrintable(problem));
    }
    return status;
}

}  // namespace

Status openKey(Handle parent, const QString& path, std::uint32_t access, Handle* key)
{
    // Capturing by reference is sound because run invokes the lambda before it returns.
    return run([&](Store& store) { return store.openKey(parent, path, access, key); });
}

Status createKey(Handle parent, const QString& path, std::uint32_t /*options*/, std::uint32_t access, Handle* key,
                 std::uint32_t* disposition)
{
    return run([&](Store& store) { return store.createKey(parent, path, access, key, disposition); });
}

Status deleteKey(Handle parent, const QString& path)
{
    return run([&](Store& store) { return store.deleteKey(parent, path); });
}

Status closeKey(Handle key)
{
    return run([&](Store& store) { return store.closeKey(key); });
}

Status queryValue(Handle key, const QString& name, std::uint32_t* type, void* data, std::uint32_t* size)
{
    return run([&](Store& store) { return store.queryValue(key, name, type, data, size); });
}

Status setValue(Handle key, const QString& name, std::uint32_t type, const void* data, std::uint32_t size)
{
    return run([&](Store& store) { return store.setValue(key, name, type, data, size); });
}

Status deleteValue(Handle key, const QString& name)
{
    return run([&](Store& store) { return store.deleteValue(key, name); });
}

Status enumValue(Handle key, std::uint32_t index, QString* name, std::uint32_t nameCapacity, std::uint32_t* type,
                 void* data, std::uint32_t* size)
{
    return run([&](Store& store) { return store.enumValue(key, index, name, nameCapacity, type, data, size); });
}

Status enumKey(Handle key, std::uint32_t index, QString* name, std::uint32_t nameCapacity)
{
    return run([&](Store& store) { return store.enumKey(key, index, name, nameCapacity); });
}

Status flush()
{
    return run([](Store& store) { return store.flush(); });
}

void beginUpdate()
{
    // Success is there only because run expects a status; the result is dropped.
    run([](Store& store) {
        store.beginUpdate();
        return Success;
    });
}

Status endUpdate()
{
    return run([](Store& store) { return store.endUpdate(); });
}

QString storePath()
{
    // Bypasses run, so problems are not reported from here.
    return Store::instance().path();
}

// An empty function brings back the qWarning output. A call on another thread may already have
// copied the old handler and can still invoke it after this returns, so whatever that handler
// refers to must outlive such calls.
void setProblemHandler(std::function<void(const QString& message)> handler)
{
    QMutexLocker lock(&problemHandler().mutex);
    problemHandler().handler = std::move(handler);
}

}  // namespace PlatformRegistry
