#include "controls/design/table/refintegritydefinition.h"
#include "controls/design/table/tabledefinition.h"
#include "dblayer/dbfixture.h"
#include "platform/plinthos/plinthos.h"
#include "util/prompt.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using TessaryCDCon::RefIntegrityDefinitionControl;

namespace {

// A child table with two foreign keys on its parent, one with the server's
// default rule NO ACTION.
class ForeignKeyLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        dropSchema();
        ASSERT_TRUE(DblTest::execute(session.first, QStringLiteral(R"(CREATE SCHEMA "FK64")")));
        ASSERT_TRUE(DblTest::execute(
            session.first,
            QStringLiteral(R"(CREATE TABLE "FK64"."PARENT" ("ID" integer PRIMARY KEY, "CODE" varchar(10) UNIQUE))")));
        ASSERT_TRUE(DblTest::execute(
            session.first,
            QStringLiteral(R"(CREATE TABLE "FK64"."CHILD" ("ID" integer, "PARENT_ID" integer, "PARENT_CODE" varchar(10), )"
                           R"(CONSTRAINT "FK_BY_ID" FOREIGN KEY ("PARENT_ID") REFERENCES "FK64"."PARENT" ("ID") )"
                           R"(ON DELETE CASCADE, )"
                           R"(CONSTRAINT "FK_BY_CODE" FOREIGN KEY ("PARENT_CODE") REFERENCES "FK64"."PARENT" ("CODE")))")));
        ASSERT_TRUE(DblTest::execute(session.first,
                                     QStringLiteral(R"(COMMENT ON CONSTRAINT "FK_BY_ID" ON "FK64"."CHILD" IS 'by id')")));
    }
    void TearDown() override { dropSchema(); }

    void dropSchema() { DblTest::execute(session.first, QStringLiteral(R"(DROP SCHEMA IF EXISTS "FK64" CASCADE)")); }

    DblTest::Session session;
    TessaryUtil::ScopedScriptedPrompt prompt;
};

}  // namespace

TEST_F(ForeignKeyLoad, AnAlteredTableShowsItsKeysAndStaysUnchanged)
{
    TessaryCDCon::TableDefinition table;
    auto& keys = *static_cast<RefIntegrityDefinitionControl*>(table.refIntegrityEditor());
    table.setConnection(session.another(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn));
    EXPECT_EQ(keys.ownerColumnWord(), QStringLiteral("schema"));

    // Altered the way the table editor alters a table from the catalog.
    table.initializeAlterTable(QStringLiteral("CHILD"), QStringLiteral("FK64"), TessaryMan::cmTable);
    const std::int32_t def = table.tableDef();
    ASSERT_EQ(table.mode(), 3);

    ASSERT_EQ(keys.rowCount(), 2);
    struct Shown {
        const char* name;
        const char* columns;
        const char* reference;
        const char* rule;
        const char* comment;
    };
    const Shown expected[] = {{"FK_BY_CODE", "PARENT_CODE", "FK64.PARENT (CODE)", "RESTRICT", ""},
                              {"FK_BY_ID", "PARENT_ID", "FK64.PARENT (ID)", "CASCADE", "by id"}};
    for (int row = 0; row < 2; ++row) {
        const Shown& each = expected[row];
        EXPECT_EQ(keys.nameBox(row)->text(), QLatin1String(each.name)) << row;
        EXPECT_FALSE(keys.nameBox(row)->isEnabled()) << row;
        EXPECT_EQ(keys.refColumnsBox(row)->text(), QLatin1String(each.columns)) << row;
        EXPECT_EQ(keys.referenceBox(row)->text(), QLatin1String(each.reference)) << row;
        EXPECT_EQ(keys.onDeleteList(row)->currentText(), QLatin1String(each.rule)) << row;
        EXPECT_EQ(keys.commentBox(row)->text(), QLatin1String(each.comment)) << row;
    }
    EXPECT_EQ(Plinthos::table_isDirty(def), 0);
    EXPECT_EQ(Plinthos::table_genAlterStatement(def, table.oldTableDef()), QString());
    EXPECT_TRUE(prompt.records().isEmpty());

    // A key added to the altered table is named by the user.
    keys.NewRow();
    EXPECT_TRUE(keys.nameBox(2)->isEnabled());
    EXPECT_FALSE(keys.nameBox(1)->isEnabled());
}
