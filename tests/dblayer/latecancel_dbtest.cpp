// Escape pressed while an asynchronous statement ends, against the test
// database through the real driver.
#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace TessaryDBL;
using DblTest::Session;
using DblTest::firstValue;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Checks that what the layer reports about a statement matches what the server did when Escape
// comes close to its end. A scripted key state decides when Escape counts as pressed, and the
// table is then counted to see whether the row was committed. One test presses it after the
// commit, the other sweeps the moment across the statement's end. The table exists for the length
// of one test.
class LateCancel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        ASSERT_TRUE(DblTest::execute(session.first, "create table late_cancel (n integer)"));
    }
    void TearDown() override { DblTest::execute(session.first, "drop table late_cancel"); }

    ScopedScriptedPrompt prompt;
    Session session;
};

}  // namespace

TEST_F(LateCancel, EscapeJustAfterTheStatementEndedChangesNothing)
{
    Functions functions;
    functions.setConnection(session.first);
    {
        bool finished = false;
        // Escape goes down once the statement has certainly ended on the server.
        DblTest::ScriptedKeyState keys([&] {
            // Asked through adminSql because the tested connection is busy with the insert. Others
            // see the row only after its commit, so a count of 1 proves the statement has ended.
            // The flag then keeps Escape down without asking again.
            if (!finished)
                finished = TessaryTest::adminSql(QStringLiteral("select count(*) from \"%1\".late_cancel")
                                                     .arg(TessaryTest::testDatabase().user)) == "1";
            return finished;
        });
        EXPECT_TRUE(functions.fullExecDirectStmt("insert into late_cancel values (1)", Internal));
    }
    EXPECT_FALSE(session.first->error().wasCancelled());
    EXPECT_EQ(functions.affectedRows(), 1);
    EXPECT_EQ(firstValue(session.first, "select count(*) from late_cancel"), "1");
}

TEST_F(LateCancel, TheReportAndTheTableAgreeHoweverEscapeRacesTheEnd)
{
    for (int run = 0; run < 200; ++run) {
        Functions functions;
        functions.setConnection(session.first);
        functions.setAsyncExecuteWaitTime(0);
        // Escape goes down a little later in each run (up to about 4 ms after
        // the first look), so the cancel lands before, during and after the
        // statement's end.
        const QString insert = QStringLiteral("insert into late_cancel select %1 from pg_sleep(0.002)").arg(run);
        bool reported = false;
        {
            QElapsedTimer clock;
            DblTest::ScriptedKeyState keys([&] {
                // Started at the first look at the key, so the delay leaves out the time spent
                // before polling begins.
                if (!clock.isValid())
                    clock.start();
                // The delay is 20 microseconds a run: none in run 0, 2 ms in run 100, which is the
                // length of the sleep, and 3.98 ms in run 199.
                return clock.nsecsElapsed() >= run * 20000;
            });
            reported = functions.fullExecDirectStmt(insert, Internal);
        }
        // Kept before the count runs, since that is another statement on the same connection and
        // error object.
        const bool wasCancelled = session.first->error().wasCancelled();
        const QString report = session.first->error().text();
        const QString count =
            firstValue(session.first, QStringLiteral("select count(*) from late_cancel where n = %1").arg(run));
        // A count gives a row even for an empty table, so a missing value means that the query
        // itself failed, for instance by a cancel that arrived late.
        ASSERT_NE(count, "<no value>") << "run " << run << ": " << session.first->error().text().toStdString();
        const bool inTable = count == "1";
        if (reported) {
            EXPECT_FALSE(wasCancelled) << "run " << run;
            EXPECT_TRUE(inTable) << "run " << run;
            EXPECT_EQ(functions.affectedRows(), 1) << "run " << run << ": " << report.toStdString();
        } else {
            EXPECT_TRUE(wasCancelled) << "run " << run << ": " << report.toStdString();
            EXPECT_FALSE(inTable) << "run " << run << " reported cancelled, but the row was committed";
        }
    }
}
