#pragma once

#include <libpq-fe.h>

namespace OdbcDriver {

// The calls of the PostgreSQL client library that the side sessions make
// (statement positions, login refusals, server cancels). The library is
// loaded on their first use: linked into the program, it and the twenty
// libraries it needs would load before the first window, where the first
// connection loads them anyway through the driver, on its own thread.
struct LibPq {
    decltype(&PQconnectdb) connectdb = nullptr;
    decltype(&PQconnectStart) connectStart = nullptr;
    decltype(&PQconnectPoll) connectPoll = nullptr;
    decltype(&PQsetErrorVerbosity) setErrorVerbosity = nullptr;
    decltype(&PQsocket) socket = nullptr;
    decltype(&PQstatus) status = nullptr;
    decltype(&PQerrorMessage) errorMessage = nullptr;
    decltype(&PQfinish) finish = nullptr;
    decltype(&PQprepare) prepare = nullptr;
    decltype(&PQexecParams) execParams = nullptr;
    decltype(&PQresultStatus) resultStatus = nullptr;
    decltype(&PQresultErrorField) resultErrorField = nullptr;
    decltype(&PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&PQclear) clear = nullptr;
};

// The library's calls, loaded once; nullptr when it or one of them cannot
// be loaded.
const LibPq* libPq();

}  // namespace OdbcDriver
