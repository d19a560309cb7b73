/*
 * Runs fillSchemaBox against a live database, signed in as a role made for the test. The fixture
 * creates the role and two schemas as administrator, opens a connection as that role, and removes
 * it all again afterwards. One test checks which schemas the box offers and selects; the other
 * checks that a choice filled into a table editor's box reaches the table's owner, and that the
 * connection ends with the editor.
 */
#include "controls/design/common.h"

#include "controls/design/table/tabledefinition.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "fakeeditors.h"
#include "platform/plinthos/plinthos.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QComboBox>

#include <gtest/gtest.h>

using TessaryCDCon::Common::fillSchemaBox;

namespace {

// Signed in as a group whose name holds a quote, with a schema of its own,
// one more schema it may create in and one it may only use.
class SchemaBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A run that broke off may have left the schemas and the role behind, and creating them
        // again would fail.
        cleanUp();
        probe.create();
        // The grants name the role, so it has to exist by now.
        TessaryTest::adminSql(QStringLiteral(
            R"(CREATE SCHEMA "D57_CREATE"; GRANT USAGE, CREATE ON SCHEMA "D57_CREATE" TO "O'B"; )"
            R"(CREATE SCHEMA "D57_USE"; GRANT USAGE ON SCHEMA "D57_USE" TO "O'B";)"));
        probe.signIn(manager);
        manager.setProtWindow(&protocol);
        ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                          connection));
        ASSERT_EQ(connection->userGroup(), QStringLiteral("O'B"));
        ASSERT_TRUE(connection->dataBaseHasSchemaCatalog());
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after a failed ASSERT in SetUp, so the connection may
        // still be null here.
        if (connection)
            connection->disconnect();
        connection.reset();
        manager.disconnect();
        cleanUp();
    }

    void cleanUp() const
    {
        TessaryTest::adminSql(QStringLiteral(R"(DROP SCHEMA IF EXISTS "D57_CREATE", "D57_USE" CASCADE;)"));
        probe.drop();
    }

    QStringList items() const
    {
        QStringList texts;
        for (int i = 0; i < combo.count(); ++i)
            texts.append(combo.itemText(i));
        return texts;
    }

    // The apostrophe would end an SQL string literal early wherever the name is put into a
    // statement unescaped.
    const TessaryTest::ProbeRole probe{QStringLiteral("O'B"), QStringLiteral("probe")};
    TessaryDBL::Connections manager;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> connection;
    QComboBox combo;
    TessaryUtil::ScopedScriptedPrompt prompt;
};

TEST_F(SchemaBox, OffersTheSchemasTheGroupMayCreateInAndSelectsTheOneAsked)
{
    QString schema;
    fillSchemaBox(connection, schema, combo);
    // The schema argument works both ways: passed in empty, it comes back holding the group's own
    // schema.
    EXPECT_EQ(schema, QStringLiteral("O'B"));
    EXPECT_TRUE(items().contains(QStringLiteral("O'B")));
    EXPECT_TRUE(items().contains(QStringLiteral("D57_CREATE")));
    EXPECT_FALSE(items().contains(QStringLiteral("D57_USE")));
    EXPECT_EQ(combo.currentText(), QStringLiteral("O'B"));

    schema = QStringLiteral("D57_CREATE");
    fillSchemaBox(connection, schema, combo);
    EXPECT_EQ(combo.currentText(), QStringLiteral("D57_CREATE"));

    // A schema it may only use is not offered, also when asked for.
    schema = QStringLiteral("D57_USE");
    fillSchemaBox(connection, schema, combo);
    EXPECT_FALSE(items().contains(QStringLiteral("D57_USE")));
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(SchemaBox, TheTableEditorsSchemaBoxHandsTheFilledChoiceToTheOwnerAndTheConnectionEndsWithIt)
{
    DesignTest::EditorLog log;
    // Kept outside the block, so that the table can still be asked for its owner after the editor
    // is gone.
    std::int32_t table = 0;
    {
        TessaryCDCon::TableDefinition control(DesignTest::recordingParts(log));
        table = control.tableDef();
        control.setConnection(connection);
        QString schema = QStringLiteral("D57_CREATE");
        fillSchemaBox(connection, schema, *control.schemaBox());
        EXPECT_EQ(Plinthos::table_owner(table), QStringLiteral("D57_CREATE"));
        ASSERT_NE(connection->hDbc(), nullptr);
    }
    // The test still holds its shared pointer, so the null handle shows that the editor closed the
    // connection itself.
    EXPECT_EQ(Plinthos::table_owner(table), QString());
    EXPECT_EQ(connection->hDbc(), nullptr);
}

}  // namespace
