// A statement's worker thread runs each call handed to it and hands back
// that call's own result, however quickly the caller posts the next call
// after seeing one end, and whether the caller spins or sleeps meanwhile.
#include "platform/odbcdriver/handlestate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(StatementWorker, HandsBackEachCallsOwnResult)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds grace;  // how long the caller spins before it sleeps
        std::chrono::microseconds callTakes;
        int calls;
    };
    for (const Case& c : {Case{"posted again at once", std::chrono::milliseconds(0), std::chrono::microseconds(0), 100000},
                          Case{"caller spinning", std::chrono::milliseconds(50), std::chrono::microseconds(0), 100000},
                          Case{"calls outlasting the spin", std::chrono::milliseconds(50), std::chrono::microseconds(4000), 20}}) {
        SCOPED_TRACE(c.name);
        OdbcDriver::StmtState state;
        for (int call = 0; call < c.calls; ++call) {
            const SQLRETURN expected = SQLRETURN(call % 30000);
            state.startWork([expected, takes = c.callTakes] {
                if (takes.count() > 0)
                    std::this_thread::sleep_for(takes);
                return expected;
            });
            while (!state.workerDone(c.grace)) {
            }
            ASSERT_EQ(state.asyncResult.load(), expected) << "call " << call;
        }
    }
}

}  // namespace
