// The table editor's loads against the private database: new, shown and
// altered tables, table and query templates, drops, Get and Paste Table.
#include "controls/design/table/tabledefinition.h"
#include "definitionfixture.h"
#include "fakeeditors.h"
#include "platform/plinthos/plinthos.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

using DefinitionTest::tableObject;
using DesignTest::EditorLog;
using TessaryCDCon::TableDefinition;
using TessaryMan::StoredFileContent;

namespace {

// Both texts have the form messages() builds, title, colon and text, and are compared letter for
// letter, so a change of wording in the editor has to be made here too.
const QString loadingError =
    QStringLiteral("Loading Table Definition: An error occured while loading the table definition.");
const QString onlySelects = QStringLiteral("Query Template: Only stored statements which contain a SELECT statement "
                                           "in the first non-comment line are allowed as templates.");

// Signed in as a login of the test's own, whose schema holds the tables.
class TableLoadingDb : public ::testing::Test {
protected:
    // The tables exist before the login signs in, and the control has its info, connection and
    // chooser before initializeNewTable() runs. A failed ASSERT_TRUE here keeps the test body from
    // running, while TearDown() still does.
    void SetUp() override
    {
        probe.create();
        // Created under SET ROLE, so that the login owns the tables. CUSTOMERS has a UNIQUE over
        // ID and REGION beside its primary key because PostgreSQL wants a unique constraint on
        // exactly the columns a foreign key refers to, here the pair BUYER uses.
        TessaryTest::adminSql(QStringLiteral(
            R"(SET ROLE "D59LOAD"; SET search_path = "D59LOAD"; )"
            R"(CREATE TABLE "CUSTOMERS" ("ID" integer PRIMARY KEY, "REGION" integer, UNIQUE ("ID", "REGION")); )"
            R"(CREATE TABLE "ORDERS" ("NO" integer, "LINE" integer, "CUST" integer, "REGION" integer, )"
            R"("NOTE" varchar(20), PRIMARY KEY ("NO", "LINE"), CONSTRAINT "POSITIVE" CHECK ("LINE" > 0), )"
            R"(CONSTRAINT "BUYER" FOREIGN KEY ("CUST", "REGION") REFERENCES "CUSTOMERS" ("ID", "REGION")); )"
            R"(CREATE TABLE "MIXED" ("ID" integer, "note" varchar(5)); )"
            R"(CREATE TABLE "FKLOW" ("CUST" integer, CONSTRAINT "fk_low" FOREIGN KEY ("CUST") )"
            R"(REFERENCES "CUSTOMERS" ("ID")); )"
            R"(CREATE TABLE canary (n integer); INSERT INTO canary VALUES (1); CREATE SEQUENCE canary_seq; )"
            R"(CREATE VIEW "SOME_VIEW" AS SELECT 1 AS "X"; RESET ROLE;)"));
        probe.signIn(manager);
        manager.setProtWindow(&protocol);
        ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff,
                                          connection));
        protocol.hide();
        control.setGlobalInfo(info);
        control.setConnection(connection);
        // The lambda reads choice at the moment a chooser is made, so a test can set it after
        // SetUp(). Left null, it stands for a chooser closed without a pick.
        control.setTableChooserFactory([this] {
            return std::make_unique<DefinitionTest::RecordingChooser>(choice, chooserLog);
        });
        control.initializeNewTable();
        log.calls.clear();
    }
    void TearDown() override
    {
        // With auto commit off an open transaction can hold locks on the login's tables until its
        // session ends, so the sign-out comes before the role is dropped.
        connection.reset();
        manager.disconnect();
        probe.drop();
    }

    std::int32_t def() const { return control.tableDef(); }
    QStringList columnNames() const
    {
        QStringList names;
        for (std::int32_t i = 0; i < Plinthos::table_columnCount(def()); ++i)
            names.append(Plinthos::column_name(Plinthos::table_column(def(), i)));
        return names;
    }
    // Gives the messages caught since the last prompt.clear(). Reading does not empty the list, so
    // a test with several steps clears it in between.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& record : prompt.records())
            texts.append(record.title + QStringLiteral(": ") + record.text);
        return texts;
    }
    QString canaryState() const
    {
        // Untouched, this gives 1:1:false: one row, last_value 1, is_called false. The flag is
        // needed because the first nextval() leaves last_value at 1 and changes is_called alone. A
        // rollback does not take a sequence back, so even a call that was run and undone would
        // show.
        return TessaryTest::adminSql(QStringLiteral(
            R"(SELECT count(*) || ':' || (SELECT last_value || ':' || is_called FROM "D59LOAD".canary_seq) )"
            R"(FROM "D59LOAD".canary)"));
    }
    void useTemplate(const QString& sql, const QString& fileName = QStringLiteral("q/t1"))
    {
        auto content = std::make_shared<StoredFileContent>();
        content->setFileType(TessaryMan::fileTypeStatement);
        content->setFileName(fileName);
        content->setSqlData(sql);
        control.loadTableDefByStoredQuery(content);
    }
    // checkMenus() works out the states, so it runs before the look. An item counts as enabled
    // when its menu is too, since a disabled menu keeps the user from reaching it.
    bool enabled(TableDefinition::MenuItem item)
    {
        control.checkMenus();
        return control.menuItem(item)->isEnabled() && control.menu()->menuAction()->isEnabled();
    }

    const TessaryTest::ProbeRole probe{QStringLiteral("D59LOAD"), QStringLiteral("probe")};
    TessaryUtil::ScopedScriptedPrompt prompt;
    TessaryDBL::Connections manager;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> connection;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    EditorLog log;
    QStringList chooserLog;
    std::shared_ptr<TessaryMan::TableObject> choice;
    // Declared last because its initializer needs log, and because members are destroyed in
    // reverse order: the control goes while the log, info, connection and prompt still exist.
    TableDefinition control{DesignTest::recordingParts(log)};
};

}  // namespace

// SetUp() has already called initializeNewTable(), so the body just looks at the result. The owner
// is filled in from the start, yet the definition must not count as changed.
TEST_F(TableLoadingDb, NewTableIsEmptyEditableInTheUserGroupsSchemaAndClean)
{
    EXPECT_EQ(Plinthos::table_columnCount(def()), 0);
    EXPECT_TRUE(control.tablenameBox()->isEnabled());
    EXPECT_TRUE(control.tablenameBox()->text().isEmpty());
    EXPECT_FALSE(control.readOnly());
    EXPECT_EQ(control.schemaBox()->currentText(), QStringLiteral("D59LOAD"));
    EXPECT_EQ(Plinthos::table_owner(def()), QStringLiteral("D59LOAD"));
    EXPECT_EQ(Plinthos::table_isDirty(def()), 0);
    EXPECT_EQ(control.tabs()->currentIndex(), 0);
}

TEST_F(TableLoadingDb, ShownTableIsReadOnlyWithOnlyExportEnabled)
{
    // Table first, schema second here, while loadTableDefByTable() takes the schema first. Both
    // are strings, so a swap compiles and looks for the wrong table.
    control.initializeShowTable(QStringLiteral("ORDERS"), QStringLiteral("D59LOAD"));
    EXPECT_EQ(columnNames(), QStringList({"NO", "LINE", "CUST", "REGION", "NOTE"}));
    EXPECT_TRUE(control.readOnly());
    EXPECT_EQ(control.tablenameBox()->text(), QStringLiteral("ORDERS"));
    EXPECT_FALSE(control.tablenameBox()->isEnabled());
    ASSERT_EQ(control.schemaBox()->count(), 1);
    EXPECT_EQ(control.schemaBox()->currentText(), QStringLiteral("D59LOAD"));
    EXPECT_TRUE(control.tabs()->isTabEnabled(1));
    EXPECT_TRUE(control.tabs()->isTabEnabled(2));
    EXPECT_EQ(control.templateLabel()->text(), QStringLiteral("ORDERS (Table)"));
    control.checkMenus();
    for (auto item : {TableDefinition::PasteTable, TableDefinition::GetTable, TableDefinition::CreateTable,
                      TableDefinition::SaveDefinition, TableDefinition::SaveAs})
        EXPECT_FALSE(control.menuItem(item)->isEnabled()) << item;
    EXPECT_TRUE(control.menuItem(TableDefinition::ShowSQL)->isEnabled());
    EXPECT_EQ(Plinthos::table_isDirty(def()), 0);
    EXPECT_TRUE(log.calls.contains("column.readOnly(1)"));
}

TEST_F(TableLoadingDb, AlterHandsTheUnchangedCopyToTheEditorsInOrder)
{
    // ORDERS goes through twice on one control: as a normal table it opens for changes, as a
    // system table it enters the same mode but stays read-only, which turns Alter Table off.
    struct Case {
        TessaryMan::CvItemType itemType;
        bool readOnly;
    };
    for (const Case& each : {Case{TessaryMan::cmTable, false}, Case{TessaryMan::cmSystem, true}}) {
        log.calls.clear();
        control.initializeAlterTable(QStringLiteral("ORDERS"), QStringLiteral("D59LOAD"), each.itemType);
        SCOPED_TRACE(each.itemType);
        // The modes these tests meet after a load are 1 for a table template, 2 for a query
        // template and 3 for an altered table.
        EXPECT_EQ(control.mode(), 3);
        EXPECT_EQ(control.readOnly(), each.readOnly);
        EXPECT_NE(control.oldTableDef(), 0);
        EXPECT_EQ(Plinthos::table_columnCount(control.oldTableDef()), 5);
        for (std::int32_t i = 0; i < Plinthos::table_columnCount(def()); ++i)
            EXPECT_EQ(Plinthos::column_alterType(Plinthos::table_column(def(), i)), 0);
        // Other calls are left out, so that the check is on the order alone: the column and
        // constraint editors are initialized before any of the four receives the old definition.
        QStringList handed;
        for (const QString& call : log.calls) {
            if (call.endsWith(".oldTableDef") || call.endsWith(".initializeAlterTable"))
                handed.append(call);
        }
        EXPECT_EQ(handed, QStringList({"column.initializeAlterTable", "constraint.initializeAlterTable",
                                       "column.oldTableDef", "constraint.oldTableDef", "foreignKey.oldTableDef",
                                       "misc.oldTableDef"}));
        control.checkMenus();
        EXPECT_EQ(control.menuItem(TableDefinition::CreateTable)->text(), QStringLiteral("Alter &Table"));
        EXPECT_EQ(enabled(TableDefinition::CreateTable), !each.readOnly);
        EXPECT_FALSE(enabled(TableDefinition::SaveDefinition));
        EXPECT_FALSE(enabled(TableDefinition::SaveAs));
        EXPECT_FALSE(control.templateLabel()->isEnabled());
        EXPECT_FALSE(control.tablenameBox()->isEnabled());
        EXPECT_EQ(Plinthos::table_isDirty(def()), 0);
    }
}

TEST_F(TableLoadingDb, AMissingTableKeepsThePreviousDefinition)
{
    // The first load gives the second something to lose. A failed lookup must end before the
    // definition or the label is touched, so the five columns of ORDERS are still there.
    control.loadTableDefByTable(QStringLiteral("D59LOAD"), QStringLiteral("ORDERS"));
    control.loadTableDefByTable(QStringLiteral("D59LOAD"), QStringLiteral("NO_SUCH_TABLE"));
    EXPECT_EQ(messages(), QStringList{loadingError});
    EXPECT_EQ(columnNames().size(), 5);
    EXPECT_EQ(control.templateLabel()->text(), QStringLiteral("ORDERS (Table)"));
}

TEST_F(TableLoadingDb, LowerCaseNamesMakeTheIdentifiersCaseSensitive)
{
    // ORDERS has upper case names throughout and gives 0. MIXED gives 1 for its column note alone,
    // and FKLOW for its foreign key fk_low alone, as its table and column are in upper case.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("ORDERS"), QStringLiteral("misc.identifiersCaseSensitiv(0)")},
        {QStringLiteral("MIXED"), QStringLiteral("misc.identifiersCaseSensitiv(1)")},
        {QStringLiteral("FKLOW"), QStringLiteral("misc.identifiersCaseSensitiv(1)")},
    };
    for (const auto& [table, expected] : cases) {
        // Without this the 1 logged for MIXED would still be there to satisfy the check for FKLOW.
        log.calls.clear();
        control.loadTableDefByTable(QStringLiteral("D59LOAD"), table);
        EXPECT_TRUE(log.calls.contains(expected)) << table.toStdString() << ": " << log.calls.join(' ').toStdString();
    }
}

TEST_F(TableLoadingDb, ATableTemplateKeepsTheTypedNameAndBringsItsConstraints)
{
    control.tablenameBox()->setText(QStringLiteral("COPY"));
    control.loadTableDefByTable(QStringLiteral("D59LOAD"), QStringLiteral("ORDERS"));
    EXPECT_EQ(control.mode(), 1);
    EXPECT_EQ(control.tablenameBox()->text(), QStringLiteral("COPY"));
    EXPECT_EQ(Plinthos::table_name(def()), QStringLiteral("COPY"));
    EXPECT_EQ(control.templateLabel()->text(), QStringLiteral("ORDERS (Table)"));
    EXPECT_EQ(Plinthos::table_basedOn(def()), QStringLiteral("ORDERS (Table)"));
    EXPECT_TRUE(control.templateLabel()->toolTip().isEmpty());
    // POSITIVE is the one check constraint, and BUYER counts once though it spans two columns. The
    // key count of 2 matches the columns NO and LINE of the single primary key.
    EXPECT_EQ(Plinthos::table_constraintCount(def()), 1);
    EXPECT_EQ(Plinthos::table_foreignKeyCount(def()), 1);
    EXPECT_EQ(Plinthos::table_keyCount(def()), 2);
    EXPECT_EQ(log.calls.mid(log.calls.size() - 4),
              QStringList({"column.updateColumnDefinition", "constraint.updateConstraintDefinition",
                           "foreignKey.updateRefIntegrityDefinition", "misc.updateMiscDefinition"}));
}

TEST_F(TableLoadingDb, AQueryTemplateDescribesItsSelectWithoutRunningIt)
{
    const QString before = canaryState();
    // The select stands behind comments of both kinds, // and --, which must not keep it from
    // being the first non-comment line.
    useTemplate(QStringLiteral("// a stored query\n-- picked for its columns\n"
                               "select n, n::bigint AS big, 'x'::varchar(7) AS label, 2.5::numeric(6,1) AS price\n"
                               "  from canary"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    EXPECT_EQ(columnNames(), QStringList({"n", "big", "label", "price"}));
    const std::int32_t big = Plinthos::table_column(def(), 1);
    // A bigint becomes Fixed with 19 digits and no decimals, as its greatest value,
    // 9223372036854775807, has 19 digits.
    EXPECT_EQ(Plinthos::column_dataType(big), QStringLiteral("Fixed"));
    EXPECT_EQ(Plinthos::column_dimension(big), QStringLiteral("19,0"));
    EXPECT_EQ(Plinthos::column_dimension(Plinthos::table_column(def(), 2)), QStringLiteral("7"));
    EXPECT_EQ(Plinthos::column_dimension(Plinthos::table_column(def(), 3)), QStringLiteral("6,1"));
    EXPECT_EQ(control.mode(), 2);
    EXPECT_EQ(control.templateLabel()->text(), QStringLiteral("q/t1 (Query)"));
    // The leading comments are gone and the line end has become one space, which with the two
    // spaces of indentation makes three before "from".
    EXPECT_EQ(control.templateLabel()->toolTip(),
              QStringLiteral("select n, n::bigint AS big, 'x'::varchar(7) AS label, 2.5::numeric(6,1) AS price   from canary"));
    EXPECT_EQ(Plinthos::table_createAs(def()), control.templateQuery());
    // These tabs follow the latest load and not the mode: tab 1 opens again below once CUSTOMERS
    // is loaded, although the mode stays 2.
    EXPECT_FALSE(control.tabs()->isTabEnabled(1));
    EXPECT_FALSE(control.tabs()->isTabEnabled(2));
    EXPECT_EQ(canaryState(), before);

    // A table template afterwards stays a query's table without a name.
    control.tablenameBox()->setText(QStringLiteral("TYPED"));
    control.loadTableDefByTable(QStringLiteral("D59LOAD"), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(control.mode(), 2);
    EXPECT_TRUE(control.tablenameBox()->text().isEmpty());
    EXPECT_TRUE(Plinthos::table_name(def()).isEmpty());
    EXPECT_TRUE(control.tabs()->isTabEnabled(1));
}

TEST_F(TableLoadingDb, AQueryTemplateClosedByASemicolonCreatesItsTable)
{
    struct Case {
        QString sql;
        QString table;
    };
    // The closing semicolon must go, as the query becomes part of a CREATE TABLE. The second case
    // has two more, in the literal and in the quoted name, which belong to the query, and a
    // comment behind the closing one.
    const Case cases[] = {
        {QStringLiteral("SELECT n FROM canary;"), QStringLiteral("FROM_SEMI")},
        {QStringLiteral("-- stored\nSELECT n, ';'::varchar(1) AS \"se;mi\" FROM canary ;  -- the end\n"),
         QStringLiteral("FROM_NOTE")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.sql.toStdString());
        prompt.clear();
        useTemplate(each.sql);
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
        EXPECT_FALSE(Plinthos::table_createAs(def()).endsWith(u';'));
        control.tablenameBox()->setText(each.table);
        Plinthos::table_setName(def(), each.table);
        control.execute();
        EXPECT_EQ(messages(), QStringList({QStringLiteral("Create Table: Table successfully created.")}))
            << messages().join('\n').toStdString();
        // The canary table has one row, so a count of 1 shows that the new table was also filled
        // from the query.
        EXPECT_EQ(TessaryTest::adminSql("SELECT count(*) FROM \"D59LOAD\".\"" + each.table + '"').trimmed(),
                  QStringLiteral("1"));
    }
}

TEST_F(TableLoadingDb, RefusedQueryTemplatesSayWhyAndRunNothing)
{
    const QString before = canaryState();
    const QString incorrect = QStringLiteral("Incorrect SQL Statement: ");
    struct Case {
        QString sql;
        QString message;  // starts with
    };
    // The first four are turned away by their text: no SELECT at the start, or a second statement
    // behind it. The others start as a SELECT and fail later: there is no table t, a text column
    // counts as LONG, and for the uuid column the message names the column, u.
    const Case cases[] = {
        {QStringLiteral("INSERT INTO canary VALUES (2)"), onlySelects},
        {QStringLiteral("SELECT 1; DELETE FROM canary"), onlySelects},
        {QStringLiteral("SELECT 1; DELETE FROM canary; SELECT 'x"), onlySelects},
        {QStringLiteral("SELEC x FROM t"), onlySelects},
        {QStringLiteral("SELECT x FROM t"),
         incorrect + QStringLiteral("The SQL statement of the template contains an error.:")},
        {QStringLiteral("SELECT n, 'long'::text AS t FROM canary"),
         incorrect + QStringLiteral("The result of the SELECT statement contains a LONG column\n"
                                    "which is not allowed in query templates.")},
        {QStringLiteral("SELECT n, gen_random_uuid() AS u FROM canary"),
         incorrect + QStringLiteral("The SQL statement of the template contains an error.:u")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.sql.toStdString());
        control.loadTableDefByTable(QStringLiteral("D59LOAD"), QStringLiteral("CUSTOMERS"));
        log.calls.clear();
        const std::int32_t modeBefore = control.mode();
        prompt.clear();
        useTemplate(each.sql, QStringLiteral("q/refused"));
        // Has to stop the test on failure, since first() on the next line needs a list that is not
        // empty.
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages().first().startsWith(each.message)) << messages().first().toStdString();
        // Unlike a missing table, a refused query does cost the definition its columns, while mode
        // and label stay with the earlier template.
        EXPECT_EQ(Plinthos::table_columnCount(def()), 0);
        EXPECT_EQ(control.mode(), modeBefore);
        EXPECT_EQ(control.templateLabel()->text(), QStringLiteral("CUSTOMERS (Table)"));
        // The editors let go of the rows of the columns that are gone.
        EXPECT_EQ(log.calls.mid(log.calls.size() - 4).value(0), QStringLiteral("column.updateColumnDefinition"));
    }
    EXPECT_EQ(canaryState(), before);

    // The server's own words, though the driver alone would take the text.
    prompt.clear();
    useTemplate(QStringLiteral("SELECT FROM WHERE"));
    EXPECT_TRUE(messages().value(0).contains(QStringLiteral("syntax error at or near \"WHERE\"")))
        << messages().value(0).toStdString();

    prompt.clear();
    // One real call of nextval() would turn the state from 1:1:false to 1:1:true.
    useTemplate(QStringLiteral("SELECT nextval('canary_seq')"));
    EXPECT_EQ(canaryState(), before);
}

TEST_F(TableLoadingDb, DropsLoadTablesAndQueriesOnlyOnAnOpenDefinition)
{
    auto statement = std::make_shared<StoredFileContent>();
    statement->setFileType(TessaryMan::fileTypeStatement);
    statement->setFileName(QStringLiteral("q/dropped"));
    statement->setSqlData(QStringLiteral("SELECT n FROM canary"));
    auto draftView = std::make_shared<StoredFileContent>();
    draftView->setFileType(TessaryMan::fileTypeDraftView);
    auto unsplit = tableObject(QString(), QString());
    unsplit->setObjectName(QString());
    auto other = std::make_shared<TessaryMan::TableObject>();
    other->setFormat(TessaryMan::DBOColumn);

    // The first three outcomes empty the drag list, the last two leave it filled. Refused differs
    // from Silent by its message, and ClearsOnly takes the payload without loading anything.
    enum Expect { LoadsTable, LoadsQuery, ClearsOnly, Refused, Silent };
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<TessaryMan::DragPayload>> payloads;
        Expect expect;
    };
    // The order of payloads matters: a column is passed over and the table behind it loads, but a
    // draft view in front ends the drop though a usable table follows.
    const Case cases[] = {
        {"table", {other, tableObject("D59LOAD", "ORDERS")}, LoadsTable},
        {"statement", {statement}, LoadsQuery},
        {"view", {tableObject("D59LOAD", "SOME_VIEW", TessaryMan::cmView)}, ClearsOnly},
        {"nothing usable", {other}, Refused},
        {"other file type", {draftView, tableObject("D59LOAD", "ORDERS")}, Silent},
        {"unsplit table", {unsplit}, Silent},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        control.initializeNewTable();
        prompt.clear();
        info->clearDragObjects();
        for (const auto& payload : each.payloads)
            info->dragObjects()->add(payload);
        // The widget accepts the drop in all six cases, the refused one included; what came of it
        // shows in the list, the messages and the label.
        ASSERT_TRUE(DefinitionTest::drop(*control.tablenameBox()));
        const bool cleared = info->dragObjects()->count() == 0;
        EXPECT_EQ(cleared, each.expect == LoadsTable || each.expect == LoadsQuery || each.expect == ClearsOnly);
        EXPECT_EQ(messages().size(), each.expect == Refused ? 1 : 0);
        if (each.expect == Refused) {
            EXPECT_EQ(messages().value(0), QStringLiteral("Wrong Drag&Drop Item: Only tables and stored SQL Dialog "
                                                          "statements are allowed to be dropped."));
        }
        EXPECT_EQ(control.templateLabel()->text(), each.expect == LoadsTable   ? QStringLiteral("ORDERS (Table)")
                                                   : each.expect == LoadsQuery ? QStringLiteral("q/dropped (Query)")
                                                                               : QStringLiteral("<none>"));
        control.setMode(0);
        control.templateLabel()->setText(QStringLiteral("<none>"));
        Plinthos::table_reset(def());
    }

    // A shown or altered table takes no drop.
    info->clearDragObjects();
    for (bool alter : {false, true}) {
        if (alter)
            control.initializeAlterTable(QStringLiteral("CUSTOMERS"), QStringLiteral("D59LOAD"), TessaryMan::cmTable);
        else
            control.initializeShowTable(QStringLiteral("CUSTOMERS"), QStringLiteral("D59LOAD"));
        info->dragObjects()->add(tableObject("D59LOAD", "ORDERS"));
        // The result of the drop is not checked here. That nothing was loaded shows in the payload
        // still waiting in the list and in the columns, which are those of CUSTOMERS and not of
        // ORDERS.
        DefinitionTest::drop(*control.tablenameBox());
        EXPECT_EQ(info->dragObjects()->count(), 1) << alter;
        EXPECT_EQ(columnNames(), QStringList({"ID", "REGION"})) << alter;
        info->clearDragObjects();
    }
}

TEST_F(TableLoadingDb, GetAndPasteTableLoadTheTableOutsideAlterMode)
{
    // With choice still null the chooser is made and handed its connection, session, font and
    // tables, in this order, and nothing is loaded.
    control.getTable();
    EXPECT_EQ(chooserLog, QStringList({"connection", "session", "font", "tables"}));
    EXPECT_EQ(Plinthos::table_columnCount(def()), 0);

    choice = tableObject("D59LOAD", "ORDERS");
    control.getTable();
    EXPECT_EQ(columnNames().size(), 5);
    EXPECT_EQ(control.templateLabel()->text(), QStringLiteral("ORDERS (Table)"));

    info->dragObjects()->add(tableObject("D59LOAD", "CUSTOMERS"));
    control.pasteTable();
    EXPECT_EQ(columnNames(), QStringList({"ID", "REGION"}));
    EXPECT_EQ(info->dragObjects()->count(), 1);

    control.initializeAlterTable(QStringLiteral("MIXED"), QStringLiteral("D59LOAD"), TessaryMan::cmTable);
    chooserLog.clear();
    // In alter mode no chooser is made at all. pasteTable() would have something to load, since
    // the paste above left CUSTOMERS in the list, but MIXED stays as it is.
    control.getTable();
    control.pasteTable();
    EXPECT_TRUE(chooserLog.isEmpty());
    EXPECT_EQ(columnNames(), QStringList({"ID", "note"}));
    EXPECT_EQ(control.tablenameBox()->text(), QStringLiteral("MIXED"));
}
