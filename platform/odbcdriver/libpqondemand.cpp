#include "platform/odbcdriver/libpqondemand.h"

#include <dlfcn.h>

#include <optional>
#include <type_traits>

namespace OdbcDriver {

namespace {

// The library's name as the program was built against it (its ABI version).
constexpr char libraryName[] = "libpq.so.5";

std::optional<LibPq> load()
{
    void* library = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    LibPq calls;
    bool complete = true;
    const auto resolve = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, name));
        complete = complete && call;
    };
    resolve(calls.connectdb, "PQconnectdb");
    resolve(calls.connectStart, "PQconnectStart");
    resolve(calls.connectPoll, "PQconnectPoll");
    resolve(calls.setErrorVerbosity, "PQsetErrorVerbosity");
    resolve(calls.socket, "PQsocket");
    resolve(calls.status, "PQstatus");
    resolve(calls.errorMessage, "PQerrorMessage");
    resolve(calls.finish, "PQfinish");
    resolve(calls.prepare, "PQprepare");
    resolve(calls.execParams, "PQexecParams");
    resolve(calls.resultStatus, "PQresultStatus");
    resolve(calls.resultErrorField, "PQresultErrorField");
    resolve(calls.resultErrorMessage, "PQresultErrorMessage");
    resolve(calls.clear, "PQclear");
    // The library stays loaded for the program's life: the calls point into it.
    return complete ? std::optional<LibPq>(calls) : std::nullopt;
}

}  // namespace

const LibPq* libPq()
{
    static const std::optional<LibPq> calls = load();
    return calls ? &*calls : nullptr;
}

}  // namespace OdbcDriver
