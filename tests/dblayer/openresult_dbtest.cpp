// A Result that stays open while other statements run on its connection, as
// windows share the session connection, against the test database.
#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

using namespace TessaryDBL;
using DblTest::Session;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Keeps a result of 10000 rows open and partly read while another statement runs on the same
// connection, then fetches on. A failing statement must leave the remaining rows readable, whereas
// an explicit rollback must make the next fetch fail.
class OpenResultDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        result.setConnection(session.first);
        ASSERT_TRUE(result.openResult("select g from generate_series(1, 10000) g", Internal));
    }
    int read(int count) { return DblTest::fetchRows(result, count); }

    ScopedScriptedPrompt prompt;
    Session session;
    Result result;
};

}  // namespace

TEST_F(OpenResultDb, AFailingStatementOnTheSameConnectionLeavesEveryRow)
{
    ASSERT_EQ(read(1000), 1000);
    Functions functions;
    functions.setConnection(session.first);
    EXPECT_FALSE(functions.fullExecDirectStmt("drop table no_such_table_here", Internal));
    ASSERT_TRUE(result.fetch());
    ASSERT_TRUE(result.getData());
    EXPECT_EQ(result.column(1)->colValue(), "1001");
    // Rows 1 to 1001 are gone, so asking for 9000 yields the remaining 8999 and runs into the end.
    EXPECT_EQ(read(9000), 8999);
    EXPECT_TRUE(result.noRows());
}

TEST_F(OpenResultDb, AResultLostToTheUsersRollbackFailsItsNextFetch)
{
    ASSERT_EQ(read(1000), 1000);
    // Run after the first 1000 rows, so the next fetch needs rows that the rollback took away.
    ASSERT_TRUE(DblTest::execute(session.first, "rollback"));
    EXPECT_FALSE(result.fetch());
    EXPECT_TRUE(session.first->error().text().contains("The rest of the result is lost"))
        << session.first->error().text().toStdString();
}
