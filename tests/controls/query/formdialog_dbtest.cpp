/*
 * Tests how the Form Dialog reads a table's columns from a live database and shows them in its
 * window. The catalog tests give a QBEObject a connection, an owner and a name, call
 * getTableDefinition, and compare the result with expected values or with the columns of a real
 * SELECT. The window tests drive a QBE instead: one builds the mask, opens the result and then
 * measures the scroll bar, the other signs in as an exclusive user. A scripted prompt records
 * messages, so a test can also require that none appeared.
 */
#include "controls/query/formdialog/qbe.h"

#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

using TessaryQCon::QBE;
using TessaryQCon::QBEObject;

namespace {

// Both names hold characters that break SQL put together without quoting. In a quoted identifier
// the double quote is doubled and the apostrophe stays single, so the second name is written
// "Parts""; x" and the first "Qbe'S".
const QString owner = QStringLiteral("Qbe'S");
const QString parts = QStringLiteral("Parts\"; x");

class FormDialogCatalog : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp at once; GoogleTest then skips the test body but still calls
    // TearDown. The statements depend on their order, as the later ones alter, restrict or alias
    // the table made by the second.
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        cleanUp();
        // A column dropped and one added later: the catalog keeps the column
        // order of SELECT *. Only "Name" may be updated, yet the two SERIAL
        // columns count as updatable.
        for (const char* statement : {
                 R"(CREATE SCHEMA "Qbe'S")",
                 R"(CREATE TABLE "Qbe'S"."Parts""; x" (id serial PRIMARY KEY, "Name" varchar(40) NOT NULL, )"
                 R"(memo text, ident integer GENERATED ALWAYS AS IDENTITY, price numeric(10,2), )"
                 R"(whole numeric(10), gone int, data bytea, "O'Brien;" smallint DEFAULT 7))",
                 R"(ALTER TABLE "Qbe'S"."Parts""; x" DROP COLUMN gone)",
                 R"(ALTER TABLE "Qbe'S"."Parts""; x" ADD COLUMN added date)",
                 R"(REVOKE UPDATE ON "Qbe'S"."Parts""; x" FROM CURRENT_USER)",
                 R"(GRANT UPDATE ("Name") ON "Qbe'S"."Parts""; x" TO CURRENT_USER)",
                 R"(CREATE TABLE "Qbe'S"."Twins" ("Name" int, name int))",
                 R"(CREATE SYNONYM "QbeSyn" FOR "Qbe'S"."Parts""; x")"})
            ASSERT_TRUE(DblTest::execute(session.first, QString::fromUtf8(statement))) << statement;
    }
    void TearDown() override { cleanUp(); }

    // Runs before the setup as well, to clear what an interrupted run left behind. The synonym is
    // a view in the user's own schema plus a registry row, so dropping "Qbe'S" alone would leave
    // that row.
    void cleanUp()
    {
        TessaryTest::adminSql(
            QStringLiteral(R"(DELETE FROM domain.synonym_registry WHERE synonymname = 'QbeSyn'; )"
                           R"(DROP VIEW IF EXISTS "%1"."QbeSyn"; DROP SCHEMA IF EXISTS "Qbe'S" CASCADE;)")
                .arg(user));
    }

    // Sets the three things getTableDefinition works from; the caller still has to call it before
    // using tableDefinition().
    QBEObject tableObject(const QString& tableOwner, const QString& tableName)
    {
        QBEObject object;
        object.setConnection(session.first);
        object.setTableOwner(tableOwner);
        object.setTableName(tableName);
        return object;
    }

    DblTest::Session session;
    const QString user = TessaryTest::testDatabase().user;
    TessaryUtil::ScopedScriptedPrompt prompt;
};

}  // namespace

TEST_F(FormDialogCatalog, EveryColumnIsReadInColumnOrder)
{
    // The wording depends on the connection: the open session gives "schema", a
    // default-constructed Connection gives "owner".
    EXPECT_EQ(TessaryQCon::Common::schemaOrOwner(*session.first), "schema");
    EXPECT_EQ(TessaryQCon::Common::schemaOrOwner(TessaryDBL::Connection()), "owner");

    QBEObject table = tableObject(owner, parts);
    int type = TessaryMan::cmTable;
    ASSERT_TRUE(table.getTableDefinition(type));
    EXPECT_EQ(table.originTableOwner(), owner);
    EXPECT_EQ(table.originTableName(), parts);
    // Nine entries: the nine columns created, less the dropped "gone", plus "added", which comes
    // last although "gone" stood in the middle.
    const struct {
        const char* name;
        bool key;
        // 0 for "Name" and "ident", -1 for the rest, "id" included, so the key flag and this one
        // have to be checked separately.
        short nullable;
        bool updatable;
        const char* defaultText;  // nullptr: none
        const char* type;
        const char* codeType;
        // The declared size for VarChar and Fixed, 10 for Int and Date, 5 for SmallInt, and 0 for
        // the Long columns, which have no declared size.
        int length;
        short decimal;
    } expected[] = {
        {"id", true, -1, true, "DEFAULT SERIAL", "Int", "", 10, 0},
        {"Name", false, 0, true, nullptr, "VarChar", "Ascii", 40, 0},
        {"memo", false, -1, false, nullptr, "Long", "Ascii", 0, 0},
        {"ident", false, 0, true, "DEFAULT SERIAL", "Int", "", 10, 0},
        {"price", false, -1, false, nullptr, "Fixed", "", 10, 2},
        {"whole", false, -1, false, nullptr, "Fixed", "", 10, 0},
        {"data", false, -1, false, nullptr, "Long", "Byte", 0, 0},
        {"O'Brien;", false, -1, false, "DEFAULT 7", "SmallInt", "", 5, 0},
        {"added", false, -1, false, nullptr, "Date", "", 10, 0},
    };
    const QBEObject::Catalog catalog = table.tableDefinition();
    // Must stop the test on a mismatch: the loop indexes expected by the catalog's count, and an
    // extra column would read past the array.
    ASSERT_EQ(catalog->count(), int(std::size(expected)));
    for (int i = 1; i <= catalog->count(); ++i) {
        const TessaryDBL::Column& column = *catalog->item(i);
        // Catalog items count from 1 and the array from 0, so item 2, "Name", is compared with
        // expected[1].
        const auto& want = expected[i - 1];
        EXPECT_EQ(column.colName(), want.name) << i;
        EXPECT_EQ(column.colIsKey(), want.key) << i;
        EXPECT_EQ(column.colNullable(), want.nullable) << i;
        EXPECT_EQ(column.colIsUpdatable(), want.updatable) << i;
        EXPECT_EQ(column.hasDefault(), want.defaultText != nullptr) << i;
        EXPECT_EQ(column.colDefault(), want.defaultText ? want.defaultText : "") << i;
        EXPECT_EQ(column.brivaneColTypeAsString(), want.type) << i;
        EXPECT_EQ(column.getBrivaneColumnCodeTypeASString(), want.codeType) << i;
        EXPECT_EQ(column.colLength(), want.length) << i;
        EXPECT_EQ(column.colDecimal(), want.decimal) << i;
        EXPECT_NE(column.odbcColType(), 0) << i;
        EXPECT_EQ(column.representationOfNullValue(), "?") << i;
    }
    // The lookup ignores case: "NAME" finds the column "Name".
    EXPECT_EQ(catalog->find("NAME"), catalog->item(2));

    // The dialog's SELECT names the same table, its columns in the same order.
    table.setUseFilter(false);
    EXPECT_EQ(table.GetQueryByExampleSQL(), R"(SELECT * FROM "Qbe'S"."Parts""; x")");
    TessaryDBL::Result rows;
    rows.setConnection(session.first);
    ASSERT_TRUE(rows.openResult(table.GetQueryByExampleSQL(), TessaryDBL::Internal));
    ASSERT_EQ(rows.colCount(), catalog->count());
    for (int i = 1; i <= catalog->count(); ++i)
        EXPECT_EQ(rows.column(i)->colName(), catalog->item(i)->colName()) << i;
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(FormDialogCatalog, BadInputKeepsThePreviousCatalog)
{
    QBEObject table = tableObject(owner, parts);
    int type = TessaryMan::cmTable;
    ASSERT_TRUE(table.getTableDefinition(type));
    // Kept to compare after two failed reads, which must leave the object's earlier catalog in
    // place.
    const QBEObject::Catalog first = table.tableDefinition();

    table.setTableName("Nope");
    EXPECT_FALSE(table.getTableDefinition(type));
    EXPECT_TRUE(prompt.records().isEmpty());  // no message of its own
    // The two columns of "Twins" differ only in case. Unlike the missing table, this failure does
    // report a message.
    table.setTableName("Twins");
    EXPECT_FALSE(table.getTableDefinition(type));
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records()[0].text.startsWith("Module:\tQBEObject\r\n"));
    EXPECT_EQ(table.tableDefinition(), first);

    QBEObject unconnected;
    unconnected.setTableOwner(owner);
    unconnected.setTableName(parts);
    // Without a connection the read fails, and as no earlier read succeeded there is no catalog to
    // keep.
    EXPECT_FALSE(unconnected.getTableDefinition(type));
    EXPECT_FALSE(unconnected.tableDefinition());
}

TEST_F(FormDialogCatalog, SynonymsReadTheTableBehindThem)
{
    int synonym = TessaryMan::cmSynonym;
    // One that the synonyms do not list stands for the table of that name.
    QBEObject unlisted = tableObject(owner, parts);
    ASSERT_TRUE(unlisted.getTableDefinition(synonym));
    EXPECT_EQ(unlisted.originTableName(), parts);
    EXPECT_EQ(unlisted.tableDefinition()->count(), 9);

    QBEObject privateSynonym = tableObject(user, "QbeSyn");
    ASSERT_TRUE(privateSynonym.getTableDefinition(synonym));
    // The origin names follow the synonym to its table, while the owner and name that were set
    // stay as they are and go into the SELECT.
    EXPECT_EQ(privateSynonym.originTableOwner(), owner);
    EXPECT_EQ(privateSynonym.originTableName(), parts);
    EXPECT_EQ(privateSynonym.tableDefinition()->count(), 9);
    // The SELECT goes through the synonym, as the user opened it.
    privateSynonym.setUseFilter(false);
    EXPECT_EQ(privateSynonym.GetQueryByExampleSQL(), QStringLiteral(R"(SELECT * FROM "%1"."QbeSyn")").arg(user));
}

TEST_F(FormDialogCatalog, TheScrollBarCoversTheColumnsThatDoNotFit)
{
    QStringList columns;
    for (int i = 1; i <= 20; ++i)
        columns << QStringLiteral("c%1 int").arg(i);
    // The raw string ends at its first )" and so its text stops after an open parenthesis; the
    // final ")" closes the column list.
    ASSERT_TRUE(DblTest::execute(session.first, R"(CREATE TABLE "Qbe'S"."Wide" ()" + columns.join(", ") + ")"));
    auto info = std::make_shared<TessaryMan::GlobalInfo>();
    QBE qbe;
    qbe.resize(640, 480);  // 9600 x 7200 twips
    qbe.show();
    qbe.setGlobalInfo(info);
    qbe.setConnection(session.first);
    QBEObject& table = qbe.qbeObject();
    table.setTableOwner(owner);
    table.setTableName("Wide");
    int type = TessaryMan::cmTable;
    ASSERT_TRUE(table.getTableDefinition(type));
    ASSERT_TRUE(qbe.buildMask(table));
    ASSERT_TRUE(qbe.result()->openResult(table.GetQueryByExampleSQL(), TessaryDBL::Internal));
    qbe.checkScrollbar();

    auto* scrollBar = qbe.findChild<QScrollBar*>("vsbColumns");
    EXPECT_FALSE(scrollBar->isHidden());
    // 20 columns less whole(6885 - 600) div 500 rows.
    EXPECT_EQ(scrollBar->maximum(), 8);
    EXPECT_EQ(scrollBar->pageStep(), 5);
    // The bar's value is the number of the row at the top, so row 3 moves to where the first row
    // starts, at 60.
    scrollBar->setValue(3);
    const QBE::MaskRow& third = qbe.maskRows().at(3);
    EXPECT_EQ(qbe.placeOf(third.txtColumn).top(), 60);
    EXPECT_EQ(qbe.placeOf(third.lblColumn).top(), 145);
    EXPECT_EQ(qbe.placeOf(third.cbLogOp).top(), 60);
    // Rows stand 405 twips apart, so row 1 lies two rows above row 3: 60 - 2 * 405 = -750.
    EXPECT_EQ(qbe.placeOf(qbe.maskRows().at(1).txtColumn).top(), -750);
    // Scrolled, the bar stays even when every row would fit.
    qbe.resize(640, 1200);
    EXPECT_FALSE(scrollBar->isHidden());
    // 17085 div 500 gives 34 rows, and 20 - 34 = -14 is raised to 1.
    EXPECT_EQ(scrollBar->maximum(), 1);  // 20 less whole(17685 - 600) div 500, at least 1

    EXPECT_EQ(qbe.findChild<QLabel*>("SQLMode")->text(), session.first->sqlModeAsString());
    EXPECT_EQ(qbe.findChild<QComboBox*>("lstIsoLevel")->currentText(), session.first->isoLevelAsString());
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(FormDialogCatalog, AnExclusiveSessionHidesTheIsolationLevels)
{
    const TessaryTest::ProbeRole probe(QStringLiteral("QBE'PROBE"), QStringLiteral("probe"));
    probe.create();
    // Entered before the sign-in, so that the role is already listed as exclusive when the
    // connection is made.
    TessaryTest::adminSql("INSERT INTO domain.exclusive_users VALUES (" + probe.literal() + ")");
    {
        auto info = std::make_shared<TessaryMan::GlobalInfo>();
        probe.signIn(*info->conMan());
        // The manager gets a pointer to the fixture's protocol window, which outlives info because
        // info ends with this block.
        info->conMan()->setProtWindow(&session.protocol);
        std::shared_ptr<TessaryDBL::Connection> connection;
        ASSERT_TRUE(info->conMan()->getConnection(TessaryDBL::Committed, TessaryDBL::Internal,
                                                  TessaryDBL::AutoCommitOn, connection));
        ASSERT_FALSE(info->conMan()->isNotExclusive());
        QBE qbe;
        qbe.setGlobalInfo(info);
        // isHidden() tells whether the box itself was hidden. isVisible() would be false in any
        // case, since the dialog is not shown.
        EXPECT_TRUE(qbe.findChild<QComboBox*>("lstIsoLevel")->isHidden());
        // The connection is released before the manager disconnects, and the role is dropped after
        // the block has destroyed the dialog and the session data.
        connection.reset();
        info->conMan()->disconnect();
    }
    probe.drop();
}
