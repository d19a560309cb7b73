/*
 * Runs the synonym and table look-ups and the connection error message against a live database,
 * with object names that hold quotes and mixed case. The fixture creates a schema, a table, a
 * private and a public synonym before the test body and removes them again through adminSql. A
 * scripted prompt records what would be shown to the user, so the tests can check that good
 * look-ups stay silent and how the error message reads.
 */
#include "controls/query/sqldialog/common.h"

#include "dblayer/column.h"
#include "dblayer/result.h"
#include "dblayer/dbfixture.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

using namespace TessaryQCon::Common;

namespace {

class CommonLookUps : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        // Clears leftovers of a run that stopped early; otherwise the CREATE statements below
        // would fail on names that already exist.
        cleanUp();
        ASSERT_TRUE(DblTest::execute(session.first, R"(CREATE SCHEMA "Q'S")"));
        ASSERT_TRUE(DblTest::execute(session.first, R"(CREATE TABLE "Q'S"."Mixed'T" (k int))"));
        ASSERT_TRUE(DblTest::execute(session.first, R"(CREATE SYNONYM "Syn'O" FOR "Q'S"."Mixed'T")"));
        ASSERT_TRUE(DblTest::execute(session.first, R"(CREATE PUBLIC SYNONYM "Pub'S" FOR "Q'S"."Mixed'T")"));
    }
    void TearDown() override { cleanUp(); }

    void cleanUp()
    {
        // Works without session, so it still cleans up after a test has killed that backend. A
        // quote inside an SQL string is doubled ('Syn''O' is Syn'O), while a double-quoted
        // identifier takes it as it is.
        TessaryTest::adminSql(QStringLiteral(
            R"(DELETE FROM domain.synonym_registry WHERE synonymname IN ('Syn''O', 'Pub''S'); )"
            R"(DROP VIEW IF EXISTS public."Pub'S"; DROP VIEW IF EXISTS "%1"."Syn'O"; )"
            R"(DROP SCHEMA IF EXISTS "Q'S" CASCADE;)")
                                    .arg(user));
    }

    DblTest::Session session;
    const QString user = TessaryTest::testDatabase().user;
    TessaryUtil::ScopedScriptedPrompt prompt;
};

TEST_F(CommonLookUps, SynonymsAndTablesWithQuotesAndMixedCase)
{
    QString tableOwner;
    QString tableName;
    EXPECT_TRUE(GetSynonym(session.first, user, QStringLiteral("Syn'O"), tableOwner, tableName));
    EXPECT_EQ(tableOwner, QStringLiteral("Q'S"));
    EXPECT_EQ(tableName, QStringLiteral("Mixed'T"));
    // A name that is no synonym stands for itself.
    EXPECT_TRUE(GetSynonym(session.first, user, QStringLiteral("Mixed'T"), tableOwner, tableName));
    EXPECT_EQ(tableOwner, user);
    EXPECT_EQ(tableName, QStringLiteral("Mixed'T"));

    EXPECT_TRUE(isSynonympPublic(session.first, user, QStringLiteral("Pub'S")));
    EXPECT_FALSE(isSynonympPublic(session.first, user, QStringLiteral("Syn'O")));
    // Put between quotes unescaped, this name would turn the condition into ''='', which holds for
    // every row, and the result would be true.
    EXPECT_FALSE(isSynonympPublic(session.first, user, QStringLiteral("' OR ''='")));

    // The table lies in schema Q'S, yet its bare name is enough to find it.
    EXPECT_TRUE(tableExists(session.first, QStringLiteral("Mixed'T")));
    EXPECT_FALSE(tableExists(session.first, QStringLiteral("Syn'O")));
    EXPECT_FALSE(tableExists(session.first, QStringLiteral("x' OR 'a'='a")));
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(CommonLookUps, AKilledBackendGivesFalseAndEmptyNames)
{
    TessaryDBL::Result pid;
    pid.setConnection(session.first);
    ASSERT_TRUE(pid.openResult(QStringLiteral("SELECT pg_backend_pid()"), TessaryDBL::Internal));
    ASSERT_TRUE(pid.fetch());
    ASSERT_TRUE(pid.getData());
    const QString backend = pid.column(1)->colValue();
    pid.closeResult();
    TessaryTest::adminSql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));

    // Starting from "stale" proves that a failed look-up empties the names instead of leaving old
    // values.
    QString tableOwner = QStringLiteral("stale");
    QString tableName = QStringLiteral("stale");
    EXPECT_FALSE(GetSynonym(session.first, user, QStringLiteral("Syn'O"), tableOwner, tableName));
    EXPECT_TRUE(tableOwner.isEmpty());
    EXPECT_TRUE(tableName.isEmpty());
    EXPECT_FALSE(tableExists(session.first, QStringLiteral("Mixed'T")));
}

TEST_F(CommonLookUps, TheConnectionErrorNamesTheConnectionSettings)
{
    showOpenConnectionError(*session.first);
    ASSERT_EQ(prompt.records().size(), 1);
    const TessaryUtil::PromptRecord& shown = prompt.records()[0];
    EXPECT_EQ(shown.text, QStringLiteral("-23062 Cannot open connection. (Auto Commit: On, Internal, Committed)"));
    EXPECT_EQ(shown.icon, TessaryUtil::PromptIcon::Critical);
    EXPECT_EQ(shown.buttons, TessaryUtil::PromptButtons::Ok);
    EXPECT_TRUE(shown.title.isEmpty());
}

}  // namespace
