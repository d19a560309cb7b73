// A Result's fetch that waits for the server's next block, against the test
// database: the application runs meanwhile and the fetch can be cancelled.
#include "dbfixture.h"

#include "dblayer/error.h"
#include "dblayer/result.h"
#include "util/prompt.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace TessaryDBL;
using DblTest::Session;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// The driver sends 1,000 rows a block; every row of the second and third
// block makes the server wait 2 ms, 2 s a block.
const QString slowBlocks = QStringLiteral(
    "select g, case when g > 1000 then pg_sleep(0.002)::text end as pause from generate_series(1, 3000) g");

class FetchPollDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        result.setConnection(session.first);
        ASSERT_TRUE(result.openResult(slowBlocks, Internal));
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
    }
    int read(int count) { return DblTest::fetchRows(result, count); }

    ScopedScriptedPrompt prompt;
    Session session;
    Result result;
    QTimer ticker;
    int ticks = 0;
};

}  // namespace

TEST_F(FetchPollDb, TimersRunWhileTheNextBlockIsFetchedAndEscapeCancelsIt)
{
    ASSERT_EQ(read(1000), 1000);
    int ticksAtEscape = -1;
    {
        // Escape is down only during the fetch: held longer, it would also
        // cancel the statements below whenever they outlast one poll.
        DblTest::ScriptedKeyState keys([&] {
            if (ticks < 3)
                return false;
            if (ticksAtEscape < 0)
                ticksAtEscape = ticks;
            return true;
        });
        ticker.start();
        EXPECT_FALSE(result.fetch());
        ticker.stop();
    }

    EXPECT_GE(ticksAtEscape, 3);
    EXPECT_TRUE(session.first->error().wasCancelled());
    EXPECT_EQ(session.first->error().nativeError(), "-102");
    EXPECT_TRUE(result.noRows());
    EXPECT_EQ(result.fetchedRows(), 1000);
    EXPECT_TRUE(session.protocol.text().contains("---- Error"));

    // The connection serves the next statement, and the result runs again.
    EXPECT_EQ(DblTest::firstValue(session.first, "select 7"), "7");
    ASSERT_TRUE(result.reopen()) << session.first->error().text().toStdString() << "\n"
                                 << session.protocol.text().toStdString();
    EXPECT_EQ(read(10), 10);
}
