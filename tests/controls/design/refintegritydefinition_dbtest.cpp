/*
 * Tests the foreign key tab of the table editor against a live PostgreSQL server. One fixture
 * loads an existing child table and checks that its keys are shown without making the definition
 * dirty. The other defines a new table and enters a reference as a user does: open the input, drop
 * a table on it, choose among its indexed columns, then leave by key, click or Execute. After such
 * steps the tests compare the cell in the row with the foreign key in the Plinthos definition,
 * which have to agree. The statement the connection ran last tells which catalog lookup was made,
 * or that none was.
 */
#include "controls/design/table/refintegritydefinition.h"

#include "controls/design/common.h"
#include "controls/design/table/tabledefinition.h"
#include "dblayer/dbfixture.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "definitionfixture.h"
#include "management/session/globalinfo.h"
#include "platform/plinthos/plinthos.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using TessaryCDCon::RefIntegrityDefinitionControl;

namespace {

// A child table with two foreign keys on its parent, one with the server's
// default rule NO ACTION.
class ForeignKeyLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        // Remains of a run that broke off would make CREATE SCHEMA fail.
        dropSchema();
        ASSERT_TRUE(DblTest::execute(session.first, QStringLiteral(R"(CREATE SCHEMA "FK64")")));
        // CODE is declared UNIQUE because PostgreSQL lets a foreign key refer to unique or primary
        // key columns only.
        ASSERT_TRUE(DblTest::execute(
            session.first,
            QStringLiteral(R"(CREATE TABLE "FK64"."PARENT" ("ID" integer PRIMARY KEY, "CODE" varchar(10) UNIQUE))")));
        ASSERT_TRUE(DblTest::execute(
            session.first,
            QStringLiteral(R"(CREATE TABLE "FK64"."CHILD" ("ID" integer, "PARENT_ID" integer, "PARENT_CODE" varchar(10), )"
                           R"(CONSTRAINT "FK_BY_ID" FOREIGN KEY ("PARENT_ID") REFERENCES "FK64"."PARENT" ("ID") )"
                           R"(ON DELETE CASCADE, )"
                           R"(CONSTRAINT "FK_BY_CODE" FOREIGN KEY ("PARENT_CODE") REFERENCES "FK64"."PARENT" ("CODE")))")));
        // Just one of the two keys gets a comment, so the test sees a filled and an empty comment
        // cell.
        ASSERT_TRUE(DblTest::execute(session.first,
                                     QStringLiteral(R"(COMMENT ON CONSTRAINT "FK_BY_ID" ON "FK64"."CHILD" IS 'by id')")));
    }
    // GoogleTest calls this even after a failed ASSERT in SetUp, so the schema may be missing or
    // half built; IF EXISTS and CASCADE cover both.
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
    // The editor works on a connection of its own, apart from the one that built the schema.
    table.setConnection(session.another(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn));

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
    // The rows come sorted by name, not in the order of the CREATE TABLE. FK_BY_CODE was created
    // without a rule, and the server's NO ACTION is shown as RESTRICT.
    const Shown expected[] = {{"FK_BY_CODE", "PARENT_CODE", "FK64.PARENT (CODE)", "RESTRICT", ""},
                              {"FK_BY_ID", "PARENT_ID", "FK64.PARENT (ID)", "CASCADE", "by id"}};
    for (int row = 0; row < 2; ++row) {
        const Shown& each = expected[row];
        EXPECT_EQ(keys.nameBox(row)->text(), QLatin1String(each.name)) << row;
        // An existing key keeps its name, so its box is locked; a row added later, checked at the
        // end, is open.
        EXPECT_FALSE(keys.nameBox(row)->isEnabled()) << row;
        EXPECT_EQ(keys.refColumnsBox(row)->text(), QLatin1String(each.columns)) << row;
        EXPECT_EQ(keys.referenceBox(row)->text(), QLatin1String(each.reference)) << row;
        EXPECT_EQ(keys.onDeleteList(row)->currentText(), QLatin1String(each.rule)) << row;
        EXPECT_EQ(keys.commentBox(row)->text(), QLatin1String(each.comment)) << row;
    }
    // Filling the rows writes to the same boxes a user edits, yet loading must not count as an
    // edit: the definition stays clean and there is nothing to alter.
    EXPECT_EQ(Plinthos::table_isDirty(def), 0);
    EXPECT_EQ(Plinthos::table_genAlterStatement(def, table.oldTableDef()), QString());
    EXPECT_TRUE(prompt.records().isEmpty());

    // A key added to the altered table is named by the user.
    keys.NewRow();
    EXPECT_TRUE(keys.nameBox(2)->isEnabled());
    EXPECT_FALSE(keys.nameBox(1)->isEnabled());
}

namespace {

// Serves as login and schema name at once. Its apostrophe has to be doubled in SQL literals but
// shown as it is in the boxes.
const QString owner = QStringLiteral("FK'65");
const QString wrongNumber =
    QStringLiteral("Wrong Number of Columns: The number of referencing and referenced columns must be the same.");
const QString wrongColumn = QStringLiteral(
    "Wrong Column Length: The datatype and length of referencing and referenced columns must be the same.");

// Signed in as a login whose name (and schema) holds an apostrophe; its
// PARENT table has indexed columns of several types, and another schema has
// a PARENT of its own. The table being defined has one column of each
// referencing type.
class ReferenceInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears what a run that broke off may have left, since the login and schemas are created
        // anew.
        cleanUp();
        probe.create();
        // SET ROLE and search_path make the first three tables belong to the login and land in its
        // schema; RESET ROLE returns to the admin for the second schema. The grants let the login
        // read the other PARENT, so a lookup that ignored the schema would really list its
        // columns. NOTE and X have no index and must stay off the lists.
        TessaryTest::adminSql(QStringLiteral(
            R"(SET ROLE "FK'65"; SET search_path = "FK'65"; )"
            R"(CREATE TABLE "PARENT" ("ID" integer PRIMARY KEY, "CODE10" char(10) UNIQUE, "CODE12" char(12) UNIQUE, )"
            R"("AMOUNT" numeric(10,0) UNIQUE, "FLAG" char(1) UNIQUE, "NOTE" varchar(30)); )"
            R"(CREATE TABLE "ONLYSYS" ("SYSKEY" integer PRIMARY KEY, "X" integer); )"
            R"(CREATE TABLE "a b" ("ID" integer PRIMARY KEY); RESET ROLE; )"
            R"(CREATE SCHEMA "FK65_OTHER"; )"
            R"(CREATE TABLE "FK65_OTHER"."PARENT" ("ID" bigint PRIMARY KEY, "EXTRA" integer UNIQUE); )"
            R"(GRANT USAGE ON SCHEMA "FK65_OTHER" TO "FK'65"; )"
            R"(GRANT SELECT ON ALL TABLES IN SCHEMA "FK65_OTHER" TO "FK'65";)"));
        probe.signIn(manager);
        manager.setProtWindow(&protocol);
        ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                          connection));
        protocol.hide();
        // The editor shares this object with the fixture, which is how dropTable() hands over what
        // is being dragged.
        table.setGlobalInfo(info);
        table.setConnection(connection);
        struct Column {
            const char *name, *type, *dim;
        };
        // The dimensions matter to the fit checks: "10,2" is compared with numeric(10,0), and an
        // empty one on Char with char(1).
        for (const Column& each : {Column{"R_CHAR10", "Char", "10"}, Column{"R_INT", "Integer", ""},
                                   Column{"R_SMALL", "Smallint", ""}, Column{"R_FIX", "Fixed", "10,2"},
                                   Column{"R_CHAR", "Char", ""}}) {
            const std::int32_t column = Plinthos::table_addColumn(table.tableDef());
            Plinthos::column_setName(column, QLatin1String(each.name));
            Plinthos::column_setDataType(column, QLatin1String(each.type));
            Plinthos::column_setDimension(column, QLatin1String(each.dim));
        }
        table.resize(900, 500);
        // A disabled tab has a disabled page, which would take neither clicks nor keys, so the
        // foreign key tab at index 2 is enabled before it is used.
        table.tabs()->setTabEnabled(2, true);
        table.tabs()->setCurrentIndex(2);
        table.show();
        table.activateWindow();
        // The tests compare QApplication::focusWidget(), which needs an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
        keys.ResizeControls(12510, 5570);
    }
    // The editor is closed and the connections are let go before the schemas are dropped, as a
    // transaction still open could hold locks that the DROP would wait for.
    void TearDown() override
    {
        table.close();
        connection.reset();
        manager.disconnect();
        cleanUp();
    }
    void cleanUp() const
    {
        // The schema goes before the login: PostgreSQL does not drop a role that still has
        // privileges on existing objects, and the grants of SetUp are such privileges.
        TessaryTest::adminSql(QStringLiteral(R"(DROP SCHEMA IF EXISTS "FK65_OTHER" CASCADE;)"));
        probe.drop();
    }

    // Asked anew on each call, so it names the key the definition holds at that moment.
    std::int32_t key() const { return Plinthos::table_foreignKey(table.tableDef(), 0); }

    // Row 0 with these referencing columns and reference, in box and key.
    void setRow(const QString& columns, const QString& reference)
    {
        // An input left open by the case before is cancelled.
        if (!keys.referenceFrame()->isHidden())
            QTest::keyClick(keys.tablenameBox(), Qt::Key_Escape);
        // Box and key are both set, because the tests later tell a taken reference from an
        // untouched one by comparing the two.
        keys.columnNameChanged(0, columns);
        Plinthos::foreignkey_setReferencingColumns(key(), columns);
        keys.referenceBox(0)->setText(reference);
        Plinthos::foreignkey_setReference(key(), reference);
    }
    // A click into row 0's reference cell opens its input.
    void openReference()
    {
        // The focus starts in the name cell, so the click enters the reference cell from outside.
        keys.nameBox(0)->setFocus();
        QTest::mouseClick(keys.referenceBox(0), Qt::LeftButton);
        // Ends this helper only; the test calling it goes on after a failure.
        ASSERT_FALSE(keys.referenceFrame()->isHidden());
    }
    void dropTable(const QString& schema, const QString& name)
    {
        // The object has to be in the drag list before the drop event is sent to the table box.
        info->addTableObject(0, DefinitionTest::dragText(schema, name, TessaryMan::cmTable), TessaryMan::DBOTable);
        DefinitionTest::drop(*keys.tablenameBox());
    }
    // The column names the indexed-columns list offers.
    QStringList listed() const
    {
        // An item is a name padded with blanks and then its type, so the part before the first two
        // blanks is the name. The trim takes off a blank that may remain.
        QStringList names;
        for (int i = 0; i < keys.indexedColumns()->count(); ++i)
            names.append(keys.indexedColumns()->item(i)->text().section(QStringLiteral("  "), 0, 0).trimmed());
        return names;
    }
    QStringList chosen() const
    {
        QStringList names;
        for (const QListWidgetItem* item : keys.indexedColumns()->selectedItems())
            names.append(item->text().section(QStringLiteral("  "), 0, 0).trimmed());
        return names;
    }
    void choose(const QStringList& names)
    {
        // Sets the state of all items, so columns not named are deselected too.
        const QStringList all = listed();
        for (int i = 0; i < all.size(); ++i)
            keys.indexedColumns()->item(i)->setSelected(names.contains(all[i]));
    }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& record : prompt.records())
            texts.append(record.title + QStringLiteral(": ") + record.text);
        return texts;
    }
    // Spells out the lookup statement exactly as the connection must have run it. Apostrophes are
    // doubled, so FK'65 appears as FK''65. The three values go into one arg() call, which fills
    // the placeholders in a single pass and leaves a percent sign inside a name alone.
    QString lookup(const QString& view, const QString& schema, const QString& name) const
    {
        return QStringLiteral("select distinct A.column_name, B.datatype, B.len from %1 A, domain.columns B "
                              "WHERE  A.relationid = ANY ((SELECT domain.relation_oids('%2', '%3', 't'))::oid[]) "
                              "AND    A.column_name != 'SYSKEY' AND    A.column_name = B.columnname "
                              "AND    B.relationid = A.relationid "
                              "AND    B.relationid = ANY ((SELECT domain.relation_oids('%2', '%3', 't'))::oid[])")
            .arg(view, QString(schema).replace('\'', "''"), QString(name).replace('\'', "''"));
    }

    const TessaryTest::ProbeRole probe{owner, QStringLiteral("probe")};
    TessaryUtil::ScopedScriptedPrompt prompt;
    TessaryDBL::Connections manager;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> connection;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    TessaryCDCon::TableDefinition table;
    // Refers to a part of `table` and so must be declared after it. Members are destroyed from the
    // bottom up, which lets the editor go before the info, connection and manager it uses.
    RefIntegrityDefinitionControl& keys = *static_cast<RefIntegrityDefinitionControl*>(table.refIntegrityEditor());
};

}  // namespace

TEST_F(ReferenceInput, ADroppedTableListsItsIndexedColumnsOfItsOwnSchemaOnly)
{
    setRow(QString(), QStringLiteral("OLD.T (X)"));
    openReference();
    // The input takes the table part of the cell; the column list in parentheses is left out.
    EXPECT_EQ(keys.tablenameBox()->text(), QStringLiteral("OLD.T"));
    dropTable(owner, QStringLiteral("PARENT"));

    // The connection keeps its last statement, which must be the lookup in the view for current
    // kernels, limited to the dropped table's schema.
    EXPECT_EQ(connection->error().statement(), lookup(QStringLiteral("sysodbc.indexes"), owner, "PARENT"));
    EXPECT_EQ(keys.tablenameBox()->text(), QStringLiteral("FK'65.PARENT"));
    EXPECT_EQ(QApplication::focusWidget(), keys.tablenameBox());
    // The statement has no ORDER BY, so the order of the rows is up to the server and the names
    // are sorted before comparing.
    QStringList names = listed();
    names.sort();
    // The other schema's PARENT adds neither its EXTRA nor a second ID.
    EXPECT_EQ(names, (QStringList{"AMOUNT", "CODE10", "CODE12", "FLAG", "ID"}));
    EXPECT_TRUE(keys.indexedColumns()->selectedItems().isEmpty());
    const QString code10 = keys.indexedColumns()->item(int(listed().indexOf("CODE10")))->text();
    const QString amount = keys.indexedColumns()->item(int(listed().indexOf("AMOUNT")))->text();
    // The type carries its length for character columns, while a numeric(10,0) appears as plain
    // FIXED.
    EXPECT_TRUE(code10.endsWith(QStringLiteral("   CHAR(10)"))) << code10.toStdString();
    EXPECT_TRUE(amount.endsWith(QStringLiteral("   FIXED"))) << amount.toStdString();
    // The name is padded with blanks until it is 1500 twips wide.
    const QFontMetrics metrics(keys.font());
    // Cuts off the type and the two blanks before it, leaving the name with its padding. The two
    // checks below pin the width: with the last blank it reaches 1500 twips, without it it falls
    // short.
    const QString padded = code10.left(code10.lastIndexOf(QStringLiteral("  CHAR")));
    EXPECT_GE(TessaryUtil::Twips::fromPixelsX(metrics.horizontalAdvance(padded)), 1500);
    EXPECT_LT(TessaryUtil::Twips::fromPixelsX(metrics.horizontalAdvance(padded.chopped(1))), 1500);
    EXPECT_EQ(keys.referenceBox(0)->text(), QStringLiteral("OLD.T (X)")) << "nothing taken yet";
    EXPECT_EQ(Plinthos::foreignkey_reference(key()), QStringLiteral("OLD.T (X)"));

    // Chosen columns are written in list order, whichever was chosen first.
    const QStringList order = listed();
    keys.indexedColumns()->item(int(order.indexOf("ID")))->setSelected(true);
    keys.indexedColumns()->item(int(order.indexOf("CODE12")))->setSelected(true);
    // The expected order is taken from the list itself, because ID was selected first but may
    // stand after CODE12.
    QStringList inOrder = order;
    inOrder.removeIf([](const QString& name) { return name != "ID" && name != "CODE12"; });
    QTest::keyClick(keys.indexedColumns(), Qt::Key_Return);
    // The columns are joined by a comma without a blank, as in FK'65.PARENT (ID,CODE12) if ID is
    // listed first.
    const QString expected = "FK'65.PARENT (" + inOrder.join(',') + ')';
    EXPECT_EQ(keys.referenceBox(0)->text(), expected);
    EXPECT_EQ(Plinthos::foreignkey_reference(key()), expected);
    EXPECT_EQ(QApplication::focusWidget(), keys.referenceBox(0));
    EXPECT_TRUE(keys.referenceFrame()->isHidden());

    // Opened again, the reference's table is looked up and its columns chosen.
    QTest::keyClick(keys.referenceBox(0), Qt::Key_Return);
    EXPECT_EQ(keys.tablenameBox()->text(), QStringLiteral("FK'65.PARENT"));
    // This local list hides the fixture's method of the same name for the rest of the test.
    QStringList chosen;
    for (const QListWidgetItem* item : keys.indexedColumns()->selectedItems())
        chosen.append(item->text().section("  ", 0, 0).trimmed());
    chosen.sort();
    EXPECT_EQ(chosen, (QStringList{"CODE12", "ID"}));

    // Only SYSKEY indexed: nothing to choose, and Return takes nothing.
    dropTable(owner, QStringLiteral("ONLYSYS"));
    EXPECT_EQ(keys.indexedColumns()->count(), 0);
    // With no column to choose there is no complete reference, so the old one stays and the input
    // remains open for another table.
    QTest::keyClick(keys.tablenameBox(), Qt::Key_Return);
    EXPECT_EQ(Plinthos::foreignkey_reference(key()), expected);
    EXPECT_FALSE(keys.referenceFrame()->isHidden());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(ReferenceInput, DropsThatCannotNameAReferenceFillNothing)
{
    setRow(QString(), QStringLiteral("OLD.T (X)"));
    openReference();

    // A stored statement is passed over.
    info->addStoredDragObject(QStringLiteral("k"), owner, QStringLiteral("stored"), TessaryMan::fileTypeStatement);
    DefinitionTest::drop(*keys.tablenameBox());
    EXPECT_EQ(keys.tablenameBox()->text(), QStringLiteral("OLD.T"));
    // The drag list is emptied although the statement was not used; otherwise it would still be
    // there at the next drop.
    EXPECT_EQ(info->dragObjects()->count(), 0);

    // A name the reference could not give back whole is refused.
    dropTable(owner, QStringLiteral("a b"));
    EXPECT_EQ(keys.tablenameBox()->text(), QStringLiteral("OLD.T"));
    EXPECT_EQ(keys.indexedColumns()->count(), 0);
    // One prompt says why; the stored statement before it was passed over in silence.
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records().front().text.contains(QStringLiteral("\"a b\"")));
    // Neither refused drop may touch the reference in the cell or in the key.
    EXPECT_EQ(keys.referenceBox(0)->text(), QStringLiteral("OLD.T (X)"));
    EXPECT_EQ(Plinthos::foreignkey_reference(key()), QStringLiteral("OLD.T (X)"));
}

// Covers the check made when a reference is taken: the number of columns first, then type and
// length pair by pair. It also shows that a refusal ends differently in the table box, where the
// reference stays, and in the list, where it is taken back.
TEST_F(ReferenceInput, TheReferenceMustFitTheReferencingColumns)
{
    struct Case {
        const char* columns;
        QStringList referenced;
        QString message;  // empty: the reference is taken
    };
    // R_CHAR10 against CODE12 fails on 10 against 12 characters, and R_SMALL against ID on
    // smallint against integer. R_FIX passes although its scale is 2 and AMOUNT's is 0, as both
    // have precision 10. A row without referencing columns has nothing to compare, so even two
    // referenced columns are taken.
    const Case cases[] = {
        {"R_INT,R_CHAR10", {"ID"}, wrongNumber},
        {"R_CHAR10", {"CODE12"}, wrongColumn},
        {"R_INT", {"AMOUNT"}, wrongColumn},
        {"R_SMALL", {"ID"}, wrongColumn},
        {"R_INT, R_CHAR10", {"ID", "CODE10"}, wrongColumn},  // the blank is part of the name
        {"r_int", {"ID"}, wrongColumn},                      // names are upper case here
        {"R_FIX", {"AMOUNT"}, {}},                           // precisions only
        {"R_CHAR", {"FLAG"}, {}},                            // no dimension is one
        {"R_CHAR10", {"CODE10"}, {}},
        {"", {"CODE12", "FLAG"}, {}},
    };
    const QString old = QStringLiteral("OLD.T (X)");
    for (const Case& each : cases) {
        SCOPED_TRACE(each.columns);
        prompt.clear();
        // Puts the old reference back for every case and cancels an input that the refusal before
        // left open.
        setRow(QLatin1String(each.columns), old);
        openReference();
        dropTable(owner, QStringLiteral("PARENT"));
        // Choosing has to follow the drop, which fills the list anew.
        choose(each.referenced);
        QTest::keyClick(keys.tablenameBox(), Qt::Key_Return);
        if (each.message.isEmpty()) {
            EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
            EXPECT_TRUE(keys.referenceFrame()->isHidden());
            // A changed reference is enough here; its exact text is covered by the test of the
            // dropped table.
            EXPECT_NE(Plinthos::foreignkey_reference(key()), old);
            EXPECT_EQ(keys.referenceBox(0)->text(), Plinthos::foreignkey_reference(key()));
        } else {
            EXPECT_EQ(messages(), QStringList{each.message});
            EXPECT_FALSE(keys.referenceFrame()->isHidden());
            // Taken from the table box, the warned reference stays.
            EXPECT_NE(Plinthos::foreignkey_reference(key()), old);
            EXPECT_EQ(keys.referenceBox(0)->text(), Plinthos::foreignkey_reference(key()));
        }
    }

    // From the list the same refusal takes the reference back and keeps the
    // input open.
    prompt.clear();
    setRow(QStringLiteral("R_INT,R_CHAR10"), old);
    openReference();
    dropTable(owner, QStringLiteral("PARENT"));
    choose({"ID"});
    // Return is handled by the widget that has the focus, and the list differs from the table box
    // in how it treats a refusal.
    keys.indexedColumns()->setFocus();
    QTest::keyClick(keys.indexedColumns(), Qt::Key_Return);
    EXPECT_EQ(messages(), QStringList{wrongNumber});
    EXPECT_EQ(Plinthos::foreignkey_reference(key()), old);
    EXPECT_EQ(keys.referenceBox(0)->text(), old);
    EXPECT_FALSE(keys.referenceFrame()->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), keys.indexedColumns());
}

// Tries the ways out of the reference input one by one from the same start: a dropped PARENT with
// ID chosen and the focus in the table box. Escape alone gives the reference up; Execute must take
// it as well, or the table would be created without it.
TEST_F(ReferenceInput, ADroppedReferenceStaysWhateverWayTheInputIsLeftButEscape)
{
    // `leave` runs one way out, and `taken` tells whether the reference has to be in cell and key
    // afterwards.
    struct Way {
        const char* name;
        std::function<void()> leave;
        bool taken;
    };
    const Way ways[] = {
        {"Return in the table box", [&] { QTest::keyClick(keys.tablenameBox(), Qt::Key_Return); }, true},
        {"a click on the row's name", [&] { QTest::mouseClick(keys.nameBox(0), Qt::LeftButton); }, true},
        {"Tab out of the list",
         [&] {
             QTest::keyClick(keys.tablenameBox(), Qt::Key_Tab);
             QTest::keyClick(keys.indexedColumns(), Qt::Key_Tab);
         },
         true},
        {"Execute", [&] { table.execute(); }, true},
        {"Escape", [&] { QTest::keyClick(keys.tablenameBox(), Qt::Key_Escape); }, false},
    };
    const QString dropped = QStringLiteral("FK'65.PARENT (ID)");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        prompt.clear();
        // Starts with an empty reference, so after Escape an empty cell shows that nothing was
        // taken.
        setRow(QStringLiteral("R_INT"), QString());
        openReference();
        dropTable(owner, QStringLiteral("PARENT"));
        QListWidget& list = *keys.indexedColumns();
        const int id = int(listed().indexOf(QStringLiteral("ID")));
        // A real click, sent to the viewport because that is the widget receiving mouse events in
        // an item view; visualItemRect() is in its coordinates.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(id)).center());
        ASSERT_EQ(chosen(), QStringList{"ID"});
        // The click moved the focus to the list, but the ways begin in the table box.
        keys.tablenameBox()->setFocus();
        way.leave();
        EXPECT_TRUE(keys.referenceFrame()->isHidden());
        EXPECT_EQ(keys.referenceBox(0)->text(), way.taken ? dropped : QString());
        EXPECT_EQ(Plinthos::foreignkey_reference(key()), way.taken ? dropped : QString());
    }
    EXPECT_EQ(messages().filter(QStringLiteral("Wrong")), QStringList());

    // A comment being typed is taken when the user clicks elsewhere.
    QTest::mouseClick(keys.commentBox(0), Qt::LeftButton);
    ASSERT_FALSE(keys.commentInputFrame()->isHidden());
    // The blanks at both ends are typed on purpose: they must be gone from the cell and from the
    // key.
    QTest::keyClicks(keys.commentInput(), QStringLiteral(" by id "));
    QTest::mouseClick(keys.nameBox(0), Qt::LeftButton);
    EXPECT_TRUE(keys.commentInputFrame()->isHidden());
    EXPECT_EQ(keys.commentBox(0)->text(), QStringLiteral("by id"));
    EXPECT_EQ(Plinthos::foreignkey_comment(key()), QStringLiteral("by id"));
}

TEST_F(ReferenceInput, AnOldKernelReadsTheOlderIndexView)
{
    // The kernel version as a connection to a 7.5 server reports it.
    const short major = connection->majorKernelVersion();
    const short minor = connection->minorKernelVersion();
    connection->setMajorKernelVersion(7);
    connection->setMinorKernelVersion(5);
    // Called directly, as the choice of view does not need an open input.
    keys.loadIndexedColumns(owner, QStringLiteral("PARENT"));
    EXPECT_EQ(connection->error().statement(), lookup(QStringLiteral("sysdba.sysodbcindexes"), owner, "PARENT"));
    // Five are expected from either view: ID, CODE10, CODE12, AMOUNT and FLAG.
    EXPECT_EQ(keys.indexedColumns()->count(), 5);
    connection->setMinorKernelVersion(6);
    keys.loadIndexedColumns(owner, QStringLiteral("PARENT"));
    EXPECT_EQ(connection->error().statement(), lookup(QStringLiteral("sysodbc.indexes"), owner, "PARENT"));
    connection->setMajorKernelVersion(major);
    connection->setMinorKernelVersion(minor);
}

// While a statement is waited for, the event loop runs and the user can still act. A second
// statement must not be sent on the same connection then, so opening the input and dropping a
// table have to do without their lookup.
TEST_F(ReferenceInput, NothingIsLookedUpWhileAStatementOfTheEditorPolls)
{
    // Names a table that exists, so an empty list later means that no lookup was made and not that
    // nothing was found.
    setRow(QString(), QStringLiteral("FK'65.PARENT (ID)"));
    bool fired = false;
    // Fires after 50 ms, well inside the half second that the sleeping statement takes, and so
    // runs from within openResult().
    QTimer::singleShot(50, &keys, [&] {
        fired = true;
        // Opening the input and dropping a table both want the connection.
        keys.ShowReferenceInput(0);
        dropTable(owner, QStringLiteral("ONLYSYS"));
    });
    {
        // Marks the connection as busy until the closing brace, which is what the input asks
        // before it looks anything up.
        const TessaryCDCon::Common::ConnectionBusy busy(*connection);
        TessaryDBL::Result sleeping;
        sleeping.setConnection(connection);
        ASSERT_TRUE(sleeping.openResult(QStringLiteral("SELECT pg_sleep(0.5)"), TessaryDBL::Internal));
        sleeping.closeResult();
    }
    // Without this check the test could pass although the timer never ran during the wait.
    ASSERT_TRUE(fired);
    // The table name comes from the reference and needs no lookup, so it is shown; the drop of
    // ONLYSYS has not replaced it.
    EXPECT_EQ(keys.tablenameBox()->text(), QStringLiteral("FK'65.PARENT"));
    EXPECT_EQ(keys.indexedColumns()->count(), 0);
    // The sleeping statement is still the last one on the connection, so nothing was sent
    // meanwhile.
    EXPECT_EQ(connection->error().statement(), QStringLiteral("SELECT pg_sleep(0.5)"));

    // Once it ended, the same opening looks the table up.
    keys.ShowReferenceInput(0);
    // The mark is gone with its scope, so the same call now fills the list with PARENT's five
    // indexed columns.
    EXPECT_EQ(keys.indexedColumns()->count(), 5);
}
