/*
 * Builds designs with joins and synonyms, runs the generated SELECT on a live server and compares
 * the rows with the expected ones. The control here only produces the SQL text; rowsOf executes it
 * on the fixture's own connection and turns each record into one string. Since the design objects
 * can be changed in place, a test may alter a join or a cell and ask for the SQL again.
 */
#include "controls/query/visualquery/visualquery.h"

#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"
#include "visualquerydesign.h"

#include <gtest/gtest.h>

using QueryTest::DesignBuilder;
using TessaryQCon::VisualQuery;

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const TessaryTest::ProbeRole probe(QStringLiteral("VQ'SQL"), QStringLiteral("sql"));
const QString schema = QStringLiteral("Sq\"l'S");
const QString left = QStringLiteral("Le\"ft");
const QString right = QStringLiteral("Ri'ght");

// Designs over two small tables whose names hold quotes, run on the real
// server through the driver, which turns the outer join markers into joins.
class RunDesign : public ::testing::Test {
protected:
    // Synonym entries are cleared first, as an aborted run could have left some behind. The
    // synonym comes last in the list because it refers to a table created before it.
    void SetUp() override
    {
        removeSynonyms();
        probe.create();
        TessaryTest::adminSql("GRANT CREATE ON SCHEMA public TO " + probe.quoted());
        manager = info->conMan();
        probe.signIn(*manager);
        manager->setProtWindow(&protocol);
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           session));
        for (const char* statement :
             {R"(CREATE SCHEMA "Sq""l'S")",
              R"(CREATE TABLE "Sq""l'S"."Le""ft" ("Id" integer, "Name" varchar(20)))",
              R"(INSERT INTO "Sq""l'S"."Le""ft" VALUES (1, 'one'), (2, 'two'))",
              R"(CREATE TABLE "Sq""l'S"."Ri'ght" ("Id" integer, "Parent" integer))",
              R"(INSERT INTO "Sq""l'S"."Ri'ght" VALUES (2, NULL), (3, 2), (4, 3))",
              R"(CREATE PUBLIC SYNONYM "Pub'Syn" FOR "Sq""l'S"."Le""ft")"})
            ASSERT_TRUE(DblTest::execute(session, QString::fromUtf8(statement))) << statement;
        std::shared_ptr<TessaryDBL::Connection> own;
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, own));
        vq = std::make_unique<VisualQuery>();
        vq->setGlobalInfo(info);
        vq->setConnection(own);
    }

    // The control and the session are released before the manager disconnects. The synonym entries
    // are deleted separately after the role is dropped, which works because they are found by the
    // owner's name as text.
    void TearDown() override
    {
        vq.reset();
        session.reset();
        manager->disconnect();
        probe.drop();
        removeSynonyms();
    }

    static void removeSynonyms()
    {
        TessaryTest::adminSql("DELETE FROM domain.synonym_registry WHERE owner = " + probe.literal());
    }

    // The rows of the design's SELECT, their values joined by "|" ("-" for NULL).
    QStringList rowsOf(const QString& sql)
    {
        QStringList rows;
        TessaryDBL::Result result;
        result.setConnection(session);
        EXPECT_TRUE(result.openResult(sql, TessaryDBL::Internal)) << sql.toStdString();
        // The order of the conditions matters: a row is fetched, then checked for the end of the
        // data, and only then are its values read. Columns count from 1.
        while (result.fetch() && !result.noRows() && result.getData()) {
            QStringList values;
            for (short c = 1; c <= result.colCount(); ++c)
                values << (result.column(c)->colIsNull() ? QStringLiteral("-") : result.column(c)->colValue());
            rows << values.join('|');
        }
        return rows;
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::shared_ptr<TessaryDBL::Connections> manager;
    std::shared_ptr<TessaryDBL::Connection> session;
    std::unique_ptr<VisualQuery> vq;
};

}  // namespace

// A (+) marks the side whose table may be missing: Left Outer keeps every
// row of the right table, Right Outer of the left, Both Outer of both.
TEST_F(RunDesign, OuterJoinsKeepTheRowsOfTheirSide)
{
    struct Case {
        std::int32_t type;
        QStringList rows;
    };
    // The left table has the Ids 1 and 2, the right one 2, 3 and 4, so only 2 matches. Left Outer
    // adds the right rows 3 and 4 with a NULL on the left, Right Outer adds the left row 1, and
    // Both Outer adds all three.
    const Case cases[] = {
        {TessaryQCon::JoinTypeNormal, {"2|2"}},
        {TessaryQCon::JoinTypeLeftOuter, {"2|2", "-|3", "-|4"}},
        {TessaryQCon::JoinTypeRightOuter, {"1|-", "2|2"}},
        {TessaryQCon::JoinTypeBothOuter, {"1|-", "2|2", "-|3", "-|4"}},
    };
    DesignBuilder design(*vq);
    const int l = design.box(schema, left, 200);
    const int r = design.box(schema, right, 4000);
    design.column(l, "Id", 1);
    design.column(r, "Id", 2);
    const auto join = design.join(l, "Id", r, "Id");
    ASSERT_TRUE(join);
    for (const Case& c : cases) {
        // Changes the join inside the design, so the next call of sql() already uses the new type.
        join->joinType = c.type;
        QStringList rows = rowsOf(design.sql());
        // The design has no order, so the server may return the rows in any sequence; both lists
        // are sorted before comparing.
        rows.sort();
        QStringList expected = c.rows;
        expected.sort();
        EXPECT_EQ(rows, expected) << c.type << "\n" << design.sql().toStdString();
    }
    // An operator other than "=" runs for the one-sided joins.
    join->joinType = TessaryQCon::JoinTypeLeftOuter;
    join->compareOperator = "<";
    // Left Id 1 is less than 2, 3 and 4, and 2 is less than 3 and 4, which makes five pairs. Every
    // right row has a partner, so the outer join adds none.
    EXPECT_EQ(rowsOf(design.sql()).size(), 5);
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(RunDesign, ASelfJoinOfTwoOccurrencesRestrictsEachByItsName)
{
    DesignBuilder design(*vq);
    const int child = design.box(schema, right, 200);
    const int parent = design.box(schema, right, 4000);
    design.join(child, "Parent", parent, "Id");
    design.column(child, "Id", 1);
    design.column(parent, "Id", 2);
    // Uses the last row of the grid, which shows that a predicate counts there even when the rows
    // above it are empty.
    design.cell(VisualQuery::gridRows - 1, 2, "> 2");
    design.column(parent, "Parent", 3);
    design.cell(4, 1, "Ascending");
    // Child 3 has parent 2, and child 4 has parent 3, whose own parent is 2. Only the second pair
    // has a parent Id above 2; without the predicate both appear, and child 2 with its NULL parent
    // never does.
    EXPECT_EQ(rowsOf(design.sql()), QStringList({"4|3|2"}));
    design.cell(VisualQuery::gridRows - 1, 2, "");
    EXPECT_EQ(rowsOf(design.sql()), QStringList({"3|2|-", "4|3|2"}));
}

// A public synonym's box names the synonym with its owner; the driver finds
// its view all the same. The design read back from its stored form runs alike.
TEST_F(RunDesign, APublicSynonymsBoxRunsAndReadsBack)
{
    DesignBuilder design(*vq);
    const int synonym = design.box(probe.name(), "Pub'Syn", 200, 100, TessaryMan::cmSynonym);
    design.column(synonym, "Name", 1);
    design.cell(5, 1, "<> 'one'");
    const QString sql = design.sql();
    EXPECT_EQ(sql, "SELECT\t\"VQ'SQL\".\"Pub'Syn\".\"Name\"\r\nFROM\t\"VQ'SQL\".\"Pub'Syn\"\r\n"
                   "WHERE\t((\"VQ'SQL\".\"Pub'Syn\".\"Name\" <> 'one'))");
    EXPECT_EQ(rowsOf(sql), QStringList({"two"}));

    TessaryMan::StoredFileContent content;
    ASSERT_TRUE(vq->GetVisualQuery(content));
    // The second control gets a connection of its own and is destroyed at the end of the test
    // body, before TearDown disconnects the manager.
    VisualQuery back;
    back.setGlobalInfo(info);
    std::shared_ptr<TessaryDBL::Connection> own;
    ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, own));
    back.setConnection(own);
    EXPECT_TRUE(back.setVisualQuery(content));
    // Comparing the SQL text is stricter than comparing rows: box, column, predicate and quoting
    // must all survive the stored form.
    EXPECT_EQ(DesignBuilder(back).sql(), sql);
    EXPECT_TRUE(prompt.records().isEmpty());
}
