// Preparing and describing statements through the real driver: a statement
// the server refuses fails at once, and describing never executes.
#include "dbfixture.h"

#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "util/prompt.h"

#include <sqlext.h>

#include <gtest/gtest.h>

using namespace TessaryDBL;
using DblTest::Session;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Prepares and describes statements on a handle allocated for each test, with asynchronous
// execution switched off. A small table and a sequence serve as canary: if describing a statement
// ran it, their state would change. Other tests check the server's error text, bound parameters
// and the description of each column.
class PrepareDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        // Dropped first because TearDown leaves both in place, so an earlier test or run may have
        // left them behind.
        ASSERT_TRUE(DblTest::execute(session.first,
                                     "drop table if exists canary; drop sequence if exists canary_seq; "
                                     "create table canary (n integer, t varchar(10)); "
                                     "insert into canary values (1, 'kept'); create sequence canary_seq"));
        functions.setConnection(session.first);
        functions.setAsyncExecution(false);
        ASSERT_TRUE(functions.allocStmt(hStmt));
    }
    void TearDown() override { functions.freeStmt(hStmt); }

    // Gives row count, last value and called flag, "1:1:false" when untouched. The flag is needed
    // because the first nextval() returns 1 and leaves last_value at 1; only is_called changes.
    QString canaryState() const
    {
        return DblTest::firstValue(session.first, "select count(*) || ':' || (select last_value || ':' || is_called "
                                                  "from canary_seq) from canary");
    }

    ScopedScriptedPrompt prompt;
    Session session;
    Functions functions;
    SQLHSTMT hStmt = SQL_NULL_HSTMT;
};

struct Described {
    QString name;
    QString type;
    int length;
    short decimals;
};

}  // namespace

TEST_F(PrepareDb, ABadQueryFailsThePrepareWithTheServersText)
{
    EXPECT_FALSE(functions.prepareStmt(hStmt, "SELEC x FROM canary", Internal));
    const Error& error = session.first->error();
    EXPECT_TRUE(error.sqlState().startsWith("[ODBC] [42601] ")) << error.sqlState().toStdString();
    EXPECT_TRUE(error.text().contains("syntax error at or near \"SELEC\"")) << error.text().toStdString();
}

TEST_F(PrepareDb, DescribingExecutesNothing)
{
    const QString before = canaryState();
    ASSERT_EQ(before, "1:1:false");
    // One statement has its effect inside a select, the other hides a delete behind a harmless
    // first statement.
    for (const QString& statement : {QStringLiteral("SELECT nextval('canary_seq')"),
                                     QStringLiteral("SELECT 1; DELETE FROM canary")}) {
        SQLHSTMT described = SQL_NULL_HSTMT;
        ASSERT_TRUE(functions.allocStmt(described));
        // Either outcome of the prepare is accepted; what counts is that the canary is unchanged
        // afterwards.
        if (functions.prepareStmt(described, statement, Internal) && functions.numberOfCols(described) > 0) {
            QString name, type;
            short nameLength = 0, decimals = 0;
            int length = 0;
            bool notNull = false;
            functions.getColumnDescription(described, 1, name, nameLength, type, length, decimals, notNull);
        }
        functions.freeStmt(described);
        EXPECT_EQ(canaryState(), before) << statement.toStdString();
    }
}

TEST_F(PrepareDb, MarkersStillPrepareAndRunWithTheirParameters)
{
    ASSERT_TRUE(functions.prepareStmt(hStmt, "INSERT INTO canary (n, t) VALUES (?, ?)", Internal));
    // ODBC reads bound buffers and lengths at execution, not when they are bound, so these
    // variables must live until executeStmt() has returned.
    SQLINTEGER n = 7;
    SQLLEN nLength = 0;
    char text[] = "seven";
    SQLLEN textLength = SQL_NTS;
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(hStmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &n, 0, &nLength)));
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLBindParameter(hStmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, text, 0, &textLength)));
    ASSERT_TRUE(functions.executeStmt(hStmt));
    EXPECT_EQ(DblTest::firstValue(session.first, "select t from canary where n = 7"), "seven");
}

TEST_F(PrepareDb, EachColumnIsDescribedWithItsOwnType)
{
    ASSERT_TRUE(functions.prepareStmt(
        hStmt, "SELECT 1::integer AS i, gen_random_uuid() AS u, 2::bigint AS b, 3::numeric(7,2) AS d", Internal));
    ASSERT_EQ(functions.numberOfCols(hStmt), 4);
    // The uuid column is expected to have an empty type name; its -1 means that length and
    // decimals are not compared. For numeric(7,2) they are 7 and 2.
    const std::vector<Described> expected = {
        {"i", "INTEGER", 10, 0}, {"u", "", -1, -1}, {"b", "FIXED", 19, 0}, {"d", "DECIMAL", 7, 2}};
    for (short index = 1; index <= 4; ++index) {
        // Filled beforehand, so that an unknown type has to clear the name instead of leaving the
        // previous text.
        QString name, type = "stale";
        short nameLength = 0, decimals = 0;
        int length = 0;
        bool notNull = false;
        ASSERT_TRUE(functions.getColumnDescription(hStmt, index, name, nameLength, type, length, decimals, notNull));
        const Described& want = expected[size_t(index - 1)];
        EXPECT_EQ(name, want.name);
        EXPECT_EQ(type, want.type) << want.name.toStdString();
        if (want.length >= 0) {
            EXPECT_EQ(length, want.length) << want.name.toStdString();
            EXPECT_EQ(decimals, want.decimals) << want.name.toStdString();
        }
    }
}
