// A connection opened ahead is the one a later connect with the same values
// takes; a connect with other values throws it away and connects as ever,
// telling what it always told.
#include "dbfixture.h"

#include "dblayer/error.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <future>

#include <gtest/gtest.h>

using namespace TessaryDBL;
using DblTest::Session;
using DblTest::firstValue;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// A role of this test alone: its sessions on the server are ours to count.
const QString role = QStringLiteral("DblAhead");

int sessionsOfRole()
{
    return TessaryTest::adminSql("select count(*) from pg_stat_activity where usename = '" + role + "'").toInt();
}

// Waits until the role has `count` sessions; false when they never come.
bool waitForSessions(int count)
{
    const QDeadlineTimer deadline(60000);
    while (sessionsOfRole() != count)
        if (deadline.hasExpired())
            return false;
        else
            QThread::msleep(20);
    return true;
}

// How many of the role's sessions say their warm-up ended.
const QString warmedUp =
    "select count(*) from pg_stat_activity where usename = '" + role + "' and application_name = 'warmed'";

// Whether one of the role's sessions waits for a lock.
const QString waitingForALock = "select count(*) from pg_locks l join pg_stat_activity a using (pid) "
                                "where a.usename = '" + role + "' and not l.granted";

// Opens `holder` holding the advisory lock `key`: a warm-up statement that
// asks for it waits until the holder lets it go.
void holdAdvisoryLock(Session& holder, int key)
{
    ASSERT_TRUE(holder.open());
    ASSERT_TRUE(DblTest::execute(holder.first, QStringLiteral("select pg_advisory_lock(%1)").arg(key)));
}

// Waits until the admin's `query` answers 1; fails the test with `what` when
// it never does.
void waitFor(const QString& query, const char* what)
{
    const QDeadlineTimer deadline(60000);
    while (TessaryTest::adminSql(query) != "1")
        ASSERT_FALSE(deadline.hasExpired()) << what;
}

class ConnectAheadDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        TessaryTest::dropRole(role);
        TessaryTest::adminSql("CREATE ROLE \"" + role + "\" LOGIN PASSWORD 'ahead1'");
    }
    void TearDown() override
    {
        TessaryTest::adminSql("DELETE FROM domain.exclusive_users WHERE username = '" + role + "'");
        TessaryTest::dropRole(role);
    }
};

}  // namespace

// Once the connection opened ahead is in, the login no longer works: only a
// connect that takes it succeeds. Another window's connect in the same modes
// leaves it to the window it was opened for.
TEST_F(ConnectAheadDb, TheSameValuesTakeTheConnectionOtherValuesConnectAsEver)
{
    const struct {
        const char* name;
        int isoLevel;
        int autoCommit;
        bool openedAhead;  // the connect of the window it was opened for
        bool taken;
    } cases[] = {
        {"same modes", Serializable, AutoCommitOn, true, true},
        {"another isolation", Repeatable, AutoCommitOn, true, false},
        {"auto commit off", Serializable, AutoCommitOff, true, false},
        {"another window", Serializable, AutoCommitOn, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitForSessions(0));
        TessaryTest::adminSql("ALTER ROLE \"" + role + "\" PASSWORD 'ahead1'");
        ScopedScriptedPrompt prompt;
        Session session("ahead1");
        session.manager.setUid(role);
        ASSERT_TRUE(session.open()) << session.first->error().text().toStdString();
        session.manager.openAhead(Serializable, Internal, AutoCommitOn);
        ASSERT_TRUE(waitForSessions(2));
        TessaryTest::adminSql("ALTER ROLE \"" + role + "\" PASSWORD 'changed'");

        std::shared_ptr<Connection> second;
        const bool connected =
            c.openedAhead ? session.manager.getConnectionOpenedAhead(c.isoLevel, Internal, c.autoCommit, second)
                          : session.manager.getConnection(c.isoLevel, Internal, c.autoCommit, second);
        EXPECT_EQ(connected, c.taken);
        if (c.taken) {
            EXPECT_EQ(firstValue(second, "show transaction_isolation"), "serializable");
            EXPECT_EQ(firstValue(second, "select current_user"), role);
            EXPECT_TRUE(prompt.records().isEmpty());
        } else {
            // The refused login is told as ever; only the window's own
            // connect in other modes lets the one opened ahead go.
            EXPECT_FALSE(prompt.records().isEmpty());
            EXPECT_TRUE(waitForSessions(c.openedAhead ? 1 : 2));
            EXPECT_EQ(session.manager.windowConnectionAhead(), !c.openedAhead);
        }
    }
}

// Before the session's first connection, the one opened ahead with the whole
// login is that connection; a refused login is told as without it.
TEST_F(ConnectAheadDb, TheFirstConnectionOpensAheadAndTellsARefusalAsEver)
{
    const auto told = [](const TessaryUtil::ScriptedPrompt& prompt) {
        QStringList texts;
        for (const auto& record : prompt.records())
            texts << record.text;
        return texts;
    };
    QStringList refusal;
    {
        ScopedScriptedPrompt prompt;
        Session session("wrong");
        session.manager.setUid(role);
        ASSERT_FALSE(session.open());
        refusal = told(prompt);
        ASSERT_FALSE(refusal.isEmpty());
    }
    for (const bool rightPassword : {true, false}) {
        SCOPED_TRACE(rightPassword ? "right password" : "wrong password");
        ASSERT_TRUE(waitForSessions(0));
        TessaryTest::adminSql("ALTER ROLE \"" + role + "\" PASSWORD 'ahead1'");
        ScopedScriptedPrompt prompt;
        Session session(rightPassword ? "ahead1" : "wrong");
        session.manager.setUid(role);
        session.manager.openAhead(0, Internal, AutoCommitOn);
        const std::shared_future<bool> login = session.manager.firstLoginAhead();
        ASSERT_TRUE(login.valid());
        EXPECT_EQ(login.get(), rightPassword);
        EXPECT_EQ(session.manager.furtherConnectionsAhead().get(), rightPassword);
        if (rightPassword) {
            ASSERT_TRUE(waitForSessions(1));
            TessaryTest::adminSql("ALTER ROLE \"" + role + "\" PASSWORD 'changed'");
            ASSERT_TRUE(session.open());
            EXPECT_EQ(firstValue(session.first, "select current_user"), role);
            EXPECT_FALSE(session.manager.firstLoginAhead().valid());
            EXPECT_FALSE(session.manager.furtherConnectionsAhead().valid());
            EXPECT_TRUE(prompt.records().isEmpty());
        } else {
            EXPECT_FALSE(session.open());
            EXPECT_EQ(told(prompt), refusal);
        }
    }
}

// A later window's connection asked for while the first connection is on its
// way opens once the user's row allows more than one connection, and never
// for an exclusive user. Once the login no longer works, only a connection
// opened ahead gets in.
TEST_F(ConnectAheadDb, ALaterConnectionOpensAheadOnlyForAUserWhoMayHoldMore)
{
    for (const bool exclusive : {false, true}) {
        SCOPED_TRACE(exclusive ? "exclusive user" : "user of many connections");
        ASSERT_TRUE(waitForSessions(0));
        TessaryTest::adminSql("ALTER ROLE \"" + role + "\" PASSWORD 'ahead1'");
        if (exclusive)
            TessaryTest::adminSql("INSERT INTO domain.exclusive_users VALUES ('" + role + "')");
        ScopedScriptedPrompt prompt;
        Session session("ahead1");
        session.manager.setUid(role);
        session.manager.openAhead(0, Internal, AutoCommitOn);
        session.manager.openAhead(Committed, Internal, AutoCommitOn);
        const std::shared_future<bool> further = session.manager.furtherConnectionsAhead();
        ASSERT_TRUE(further.valid());
        EXPECT_EQ(further.get(), !exclusive);
        if (!exclusive) {
            ASSERT_TRUE(waitForSessions(2));
        }
        TessaryTest::adminSql("ALTER ROLE \"" + role + "\" PASSWORD 'changed'");

        std::shared_ptr<Connection> first;
        ASSERT_TRUE(session.manager.getConnection(Committed, Internal, AutoCommitOn, first));
        EXPECT_EQ(session.manager.isNotExclusive(), !exclusive);
        std::shared_ptr<Connection> later;
        EXPECT_EQ(session.manager.getConnectionOpenedAhead(Committed, Internal, AutoCommitOn, later), !exclusive);
        EXPECT_EQ(prompt.records().isEmpty(), !exclusive);
        if (!exclusive) {
            EXPECT_EQ(firstValue(later, "show transaction_isolation"), "read committed");
        }
        session.manager.disconnect();
    }
}

// A later window's connection, like any login beside the first, waits until
// the first connection has run its warm-up: it would slow down the first
// statements the session waits for. Then it opens at once.
TEST_F(ConnectAheadDb, FurtherLoginsWaitForTheFirstConnectionsWarmUp)
{
    const QStringList warmUp = {QStringLiteral("select pg_advisory_xact_lock_shared(4712)")};
    Session holder;
    ASSERT_NO_FATAL_FAILURE(holdAdvisoryLock(holder, 4712));
    ScopedScriptedPrompt prompt;
    Session session("ahead1");
    session.manager.setUid(role);
    session.manager.openAhead(0, Internal, AutoCommitOn, warmUp);
    session.manager.openAhead(Committed, Internal, AutoCommitOn);
    const std::shared_future<bool> login = session.manager.firstLoginAhead();
    const std::shared_future<bool> warm = session.manager.firstConnectionWarmAhead();
    const std::shared_future<bool> further = session.manager.furtherConnectionsAhead();
    ASSERT_TRUE(login.valid() && warm.valid() && further.valid());
    ASSERT_TRUE(login.get());
    waitFor(waitingForALock, "the warm-up never waited for the lock");
    EXPECT_EQ(warm.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    EXPECT_EQ(further.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_EQ(sessionsOfRole(), 1) << "a later login did not wait for the warm-up";

    ASSERT_TRUE(DblTest::execute(holder.first, "select pg_advisory_unlock(4712)"));
    EXPECT_TRUE(warm.get());
    EXPECT_TRUE(further.get());
    EXPECT_TRUE(waitForSessions(2));
    std::shared_ptr<Connection> first;
    ASSERT_TRUE(session.manager.getConnection(Committed, Internal, AutoCommitOn, first));
    EXPECT_FALSE(session.manager.firstConnectionWarmAhead().valid());
    EXPECT_TRUE(prompt.records().isEmpty());
    session.manager.disconnect();
}

// A connection opened ahead that nobody takes ends with the session.
TEST_F(ConnectAheadDb, DisconnectEndsAConnectionNobodyTook)
{
    ScopedScriptedPrompt prompt;
    Session session("ahead1");
    session.manager.setUid(role);
    ASSERT_TRUE(session.open()) << session.first->error().text().toStdString();
    session.manager.openAhead(Committed, Internal, AutoCommitOn);
    session.manager.disconnect();
    EXPECT_TRUE(waitForSessions(0));
    EXPECT_TRUE(prompt.records().isEmpty());
}

// The first connection opened ahead in auto commit runs its warm-up on the
// session it hands over, a failing statement included, without telling
// anything; the login is known while the warm-up still waits, and a connect
// that comes first cancels the rest of it. Without auto commit there is no
// warm-up.
TEST_F(ConnectAheadDb, TheWarmUpRunsOnTheConnectionTakenOnlyInAutoCommit)
{
    const QStringList warmUp = {QStringLiteral("select pg_advisory_xact_lock_shared(4711)"),
                                QStringLiteral("select * from no_such_table_at_all"),
                                QStringLiteral("select set_config('application_name', 'warmed', false)")};
    const struct {
        const char* name;
        int autoCommit;
        bool lockHeldAtConnect;
        bool warmed;
    } cases[] = {
        {"auto commit", AutoCommitOn, false, true},
        {"a connect while the warm-up waits", AutoCommitOn, true, false},
        {"auto commit off", AutoCommitOff, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitForSessions(0));
        // Holds the warm-up's first statement until the login is known.
        Session holder;
        ASSERT_NO_FATAL_FAILURE(holdAdvisoryLock(holder, 4711));
        ScopedScriptedPrompt prompt;
        Session session("ahead1");
        session.manager.setUid(role);
        session.manager.openAhead(0, Internal, c.autoCommit, warmUp);
        const std::shared_future<bool> login = session.manager.firstLoginAhead();
        ASSERT_EQ(login.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_TRUE(login.get());
        if (c.lockHeldAtConnect) {
            waitFor(waitingForALock, "the warm-up never waited for the lock");
        } else {
            ASSERT_TRUE(DblTest::execute(holder.first, "select pg_advisory_unlock(4711)"));
            if (c.autoCommit == AutoCommitOn)
                waitFor(warmedUp, "the warm-up never ended");
        }

        std::shared_ptr<Connection> first;
        ASSERT_TRUE(session.manager.getConnection(Committed, Internal, c.autoCommit, first));
        EXPECT_EQ(sessionsOfRole(), 1) << "the connect did not take the connection opened ahead";
        EXPECT_EQ(firstValue(first, "show application_name") == "warmed", c.warmed);
        EXPECT_EQ(firstValue(first, "select current_user"), role);
        EXPECT_TRUE(prompt.records().isEmpty());
        session.manager.disconnect();
    }
}

// The first connection's questions, and the catalog's after them, take what
// its warm-up read on the same session, unless the status window shows every
// statement: then they are asked, and shown, as ever.
TEST_F(ConnectAheadDb, TheFirstQuestionsTakeTheWarmUpsAnswersUnlessStatementsAreShown)
{
    TessaryTest::adminSql("ALTER ROLE \"" + role + "\" SET tessary.kernel_version = 'KERNEL 7.3.0'");
    // Runs after the first questions: asked again, they would read 9.1.
    const QStringList warmUp = {QStringLiteral("select set_config('tessary.kernel_version', 'KERNEL 9.1.0', false), "
                                               "set_config('application_name', 'warmed', false)")};
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "statements shown" : "statements not shown");
        ASSERT_TRUE(waitForSessions(0));
        ScopedScriptedPrompt prompt;
        Session session("ahead1");
        session.manager.setUid(role);
        session.manager.setStatusVerbose(shown);
        session.manager.openAhead(0, Internal, AutoCommitOn, warmUp);
        waitFor(warmedUp, "the warm-up never ended");

        std::shared_ptr<Connection> first;
        ASSERT_TRUE(session.manager.getConnection(Committed, Internal, AutoCommitOn, first));
        EXPECT_EQ(first->majorKernelVersion(), shown ? 9 : 7);
        EXPECT_EQ(first->minorKernelVersion(), shown ? 1 : 3);
        EXPECT_EQ(session.protocol.text().contains("DOMAIN.VERSIONS"), shown);
        EXPECT_EQ(session.manager.UserMode(), umSTANDARD) << "the user's row was not read";
        // What the rest of the warm-up read waits for its statement, once.
        const auto answer = first->takeAnswerAhead(warmUp.first());
        ASSERT_EQ(answer.has_value(), !shown);
        if (answer) {
            ASSERT_EQ(answer->rows.size(), 1);
            EXPECT_EQ(answer->rows.first().first(), "KERNEL 9.1.0");
            EXPECT_FALSE(first->takeAnswerAhead(warmUp.first()));
        }
        EXPECT_TRUE(prompt.records().isEmpty());
        session.manager.disconnect();
    }
}
