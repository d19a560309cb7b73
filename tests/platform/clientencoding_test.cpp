// With the client encoding named in the environment, the driver's connect
// leaves the process's locale alone, so connects may run in several threads
// at once (the program opens its file system and its first connection while
// the main thread works).
#include "driverconnection.h"

#include "platform/odbcdriver/clientencoding.h"
#include "support/savedvariable.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using TessaryTest::environmentVariable;
using TessaryTest::SavedVariable;

TEST(ClientEncoding, UTF8IsNamedUnlessTheUserNamedAnEncoding)
{
    SavedVariable saved("PGCLIENTENCODING");
    unsetenv("PGCLIENTENCODING");
    EXPECT_TRUE(OdbcDriver::useUtf8ClientEncoding());
    EXPECT_EQ(environmentVariable("PGCLIENTENCODING"), "UTF8");

    setenv("PGCLIENTENCODING", "LATIN1", 1);
    EXPECT_FALSE(OdbcDriver::useUtf8ClientEncoding());
    EXPECT_EQ(environmentVariable("PGCLIENTENCODING"), "LATIN1");
}

// The environment says C; the process runs C.UTF-8 (as Qt switches to when
// the environment's locale is not UTF-8). A connect must not switch it back.
TEST(ClientEncoding, AConnectLeavesTheProcessCharacterTypeAlone)
{
    SavedVariable savedEncoding("PGCLIENTENCODING"), savedLcAll("LC_ALL");
    unsetenv("PGCLIENTENCODING");
    OdbcDriver::useUtf8ClientEncoding();
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    setenv("LC_ALL", "C", 1);
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        GTEST_SKIP() << "no C.UTF-8 locale";

    DriverTest::DriverConnection connection;
    EXPECT_TRUE(connection.connect());
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    std::setlocale(LC_CTYPE, previous.c_str());
}
