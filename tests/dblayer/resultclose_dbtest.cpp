// Results whose connection goes before them, as a window's unload disconnects
// its connection before the window's results are deleted, against the test
// database: the connection closes what is still open on it, so no later close
// frees a statement of a connection that is gone.
#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "util/prompt.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace TessaryDBL;
using DblTest::Session;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

const QString rows = QStringLiteral("select g from generate_series(1, 1000) g");

std::unique_ptr<Result> openOn(const std::shared_ptr<Connection>& connection)
{
    auto result = std::make_unique<Result>();
    result->setConnection(connection);
    EXPECT_TRUE(result->openResult(rows, Internal));
    return result;
}

bool holdsStatement(const Result& result)
{
    return result.hResult() != SQL_NULL_HSTMT;
}

QString nextValue(Result& result)
{
    if (!result.fetch() || result.noRows() || !result.getData())
        return QStringLiteral("<no value>");
    return result.column(1)->colValue();
}

}  // namespace

TEST(ResultCloseDb, AConnectionThatGoesClosesTheResultsStillOpenOnIt)
{
    struct Case {
        const char* name;
        std::function<void(Session&, Connection&)> end;
        // Whether the session's first connection stays as it was.
        bool firstStays;
    };
    const Case cases[] = {
        {"the connection disconnects", [](Session&, Connection& connection) { connection.disconnect(); }, true},
        {"the session disconnects", [](Session& session, Connection&) { session.manager.disconnect(); }, false},
        {"the session reconnects", [](Session& session, Connection&) { session.manager.reconnect(); }, false},
    };
    for (const Case& sample : cases) {
        SCOPED_TRACE(sample.name);
        ScopedScriptedPrompt prompt;
        Session session;
        ASSERT_TRUE(session.open());
        // Without auto commit the disconnect also rolls back, with the
        // cursors still open until the connection closes them.
        const auto connection = session.another(Committed, Internal, AutoCommitOff);
        ASSERT_TRUE(connection);
        auto onFirst = openOn(session.first);
        auto reading = openOn(connection);
        ASSERT_EQ(nextValue(*reading), "1");
        auto unread = openOn(connection);
        auto closed = openOn(connection);
        closed->closeResult();

        sample.end(session, *connection);

        for (Result* result : {reading.get(), unread.get(), closed.get()})
            EXPECT_FALSE(holdsStatement(*result));
        EXPECT_EQ(holdsStatement(*onFirst), sample.firstStays);
        if (sample.firstStays) {
            EXPECT_EQ(nextValue(*onFirst), "1");
        }
        if (connection->hDbc() != SQL_NULL_HDBC) {
            // Connected again: a closed result opens afresh.
            ASSERT_TRUE(reading->reopen());
            EXPECT_EQ(nextValue(*reading), "1");
        }
        // Deleted after their connection went, in any order.
        closed.reset();
        reading.reset();
        unread.reset();
        onFirst.reset();
    }
}

TEST(ResultCloseDb, AResultOutlivesItsSession)
{
    ScopedScriptedPrompt prompt;
    std::unique_ptr<Result> result;
    {
        Session session;
        ASSERT_TRUE(session.open());
        result = openOn(session.first);
        ASSERT_EQ(nextValue(*result), "1");
    }
    EXPECT_FALSE(holdsStatement(*result));
    EXPECT_FALSE(result->fetch());
    result.reset();
}

TEST(ResultCloseDb, AResultGivenAnotherConnectionClosesItsStatementOnTheFirst)
{
    ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    const auto connection = session.another(Committed, Internal, AutoCommitOn);
    ASSERT_TRUE(connection);
    auto result = openOn(connection);
    result->setConnection(session.first);
    EXPECT_FALSE(holdsStatement(*result));
    connection->disconnect();
    ASSERT_TRUE(result->openResult(rows, Internal));
    EXPECT_EQ(nextValue(*result), "1");
}

// A window deleted from an event while its statement runs disconnects its
// connection under that statement: the statement ends first, and the
// connection goes once events run again.
TEST(ResultCloseDb, ADisconnectAskedWhileAStatementRunsWaitsForIt)
{
    const QString slow = QStringLiteral("select g from generate_series(1, 3) g, pg_sleep(0.2)");
    struct Case {
        const char* name;
        std::function<bool(Result&, const std::shared_ptr<Connection>&)> run;
    };
    const Case cases[] = {
        {"a result opens",
         [&](Result& result, const std::shared_ptr<Connection>& connection) {
             result.setConnection(connection);
             return result.openResult(slow, Internal) && nextValue(result) == "1";
         }},
        {"a statement of its own runs",
         [&](Result&, const std::shared_ptr<Connection>& connection) {
             Functions functions;
             functions.setConnection(connection);
             return functions.fullExecDirectStmt(slow, Internal);
         }},
    };
    for (const Case& sample : cases) {
        SCOPED_TRACE(sample.name);
        ScopedScriptedPrompt prompt;
        Session session;
        ASSERT_TRUE(session.open());
        const auto connection = session.another(Committed, Internal, AutoCommitOn);
        ASSERT_TRUE(connection);
        bool asked = false;
        QTimer::singleShot(0, [&] {
            asked = true;
            connection->disconnect();
        });
        Result result;
        EXPECT_TRUE(sample.run(result, connection));
        EXPECT_TRUE(asked);
        EXPECT_TRUE(connection->hDbc() != SQL_NULL_HDBC);
        EXPECT_TRUE(QTest::qWaitFor([&] { return connection->hDbc() == SQL_NULL_HDBC; }));
        EXPECT_FALSE(holdsStatement(result));
        EXPECT_TRUE(prompt.records().isEmpty());
    }
}
