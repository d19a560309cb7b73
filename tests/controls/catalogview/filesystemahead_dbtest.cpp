// A database file system session opened ahead is the one an open with the
// same login takes; with another login, or when it failed, there is none to
// take, and nothing was told.
#include "controls/catalogview/filesystemahead.h"
#include "platform/vaultline/vaultline.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

#include <future>

using TessaryCV::FileSystemAhead;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

FileSystemAhead::Login testLogin()
{
    const auto& db = TessaryTest::testDatabase();
    return {1, QStringLiteral("TESSARYODBC"), db.serverNode(), db.database, db.user, db.password};
}

}  // namespace

TEST(FileSystemAhead, OnlyTheSameLoginTakesAWorkingSession)
{
    FileSystemAhead::Login wrongPassword = testLogin();
    wrongPassword.password += QStringLiteral("x");
    FileSystemAhead::Login otherDatabase = testLogin();
    otherDatabase.database = QStringLiteral("postgres");
    const struct {
        const char* name;
        FileSystemAhead::Login started;
        bool taken;
    } cases[] = {
        {"same login", testLogin(), true},
        {"another login", otherDatabase, false},
        {"a refused login", wrongPassword, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedScriptedPrompt prompt;
        FileSystemAhead ahead;
        ahead.start(c.started);
        // A second start with the same login lets the first go on.
        ahead.start(c.started);
        const std::int32_t handle = ahead.take(c.started == wrongPassword ? wrongPassword : testLogin());
        EXPECT_EQ(handle != 0, c.taken);
        if (handle) {
            PlatformVaultline::VltStatRecord root;
            EXPECT_TRUE(PlatformVaultline::vltStat(handle, "/", &root));
            EXPECT_TRUE(PlatformVaultline::vltDestroyDBFS(handle));
        }
        // Nothing is left to take.
        EXPECT_EQ(ahead.take(testLogin()), 0);
        EXPECT_TRUE(prompt.records().isEmpty());
    }
}

// An open that follows a login still on its way opens only once the server
// took that login.
TEST(FileSystemAhead, AnOpenAfterALoginAheadWaitsForIt)
{
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "login taken" : "login refused");
        ScopedScriptedPrompt prompt;
        std::promise<bool> login;
        FileSystemAhead ahead;
        ahead.start(testLogin(), login.get_future().share());
        login.set_value(accepted);
        const std::int32_t handle = ahead.take(testLogin());
        EXPECT_EQ(handle != 0, accepted);
        if (handle) {
            EXPECT_TRUE(PlatformVaultline::vltDestroyDBFS(handle));
        }
        EXPECT_TRUE(prompt.records().isEmpty());
    }
}
