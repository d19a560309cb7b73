// The table editor running its DDL against the private database: create and
// alter in one transaction, the refusals before anything runs, the export,
// and nothing more on the connection while a run polls.
#include "controls/design/table/columndefinition.h"
#include "controls/design/table/tabledefinition.h"
#include "dblayer/dbfixture.h"
#include "definitionfixture.h"
#include "fakeeditors.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "platform/plinthos/plinthos.h"
#include "util/twips.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using TessaryCDCon::TableDefinition;
using TessaryUtil::PromptAnswer;

namespace {

// In the form messages() gives, title, colon and text, so title and wording are checked together.
const QString created = QStringLiteral("Create Table: Table successfully created.");
const QString incompleteLines =
    QStringLiteral("Incomplete Lines: The table definition contains incomplete lines which will be ignored.");

// Each editor signed in as a login of the test's own with auto commit off. A switch
// table steers an event trigger that fires only for that login: "comment"
// refuses COMMENT statements, "commit" makes a CREATE TABLE queue a row whose
// deferred constraint trigger refuses the COMMIT.
class TableRunDb : public DefinitionTest::TableEditorDb {
public:
    // Serves as login and schema alike, and the SQL below spells it out again. It is static
    // because the base constructor is handed it before any ordinary member of this class exists.
    static inline const QString role = QStringLiteral("D60RUN");

    TableRunDb() : TableEditorDb(role) {}

    // A trigger left over from a broken-off run goes first, since CREATE EVENT TRIGGER fails when
    // the name is taken. The sign-in comes last, when the tables and the trigger are in place.
    void SetUp() override
    {
        dropTrigger();
        probe.create();
        // The tables are made under SET ROLE so that the login owns them. The event trigger is
        // made after RESET ROLE, because PostgreSQL lets only a superuser create one. With the
        // switch "commit", a CREATE TABLE puts a row into queue. The trigger on queue is deferred,
        // so the CREATE itself succeeds and refuse() raises its error at the COMMIT. With
        // "comment", the COMMENT statement fails at once, after the table has been created in the
        // same transaction.
        TessaryTest::adminSql(QStringLiteral(
            R"(SET ROLE "D60RUN"; SET search_path = "D60RUN"; )"
            R"(CREATE TABLE switches (what text); CREATE TABLE queue (n integer); )"
            R"(CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS )"
            R"($$ BEGIN RAISE EXCEPTION 'refused at commit'; END $$; )"
            R"(CREATE CONSTRAINT TRIGGER late AFTER INSERT ON queue DEFERRABLE INITIALLY DEFERRED )"
            R"(FOR EACH ROW EXECUTE FUNCTION refuse(); )"
            R"(CREATE TABLE canary (n integer); INSERT INTO canary VALUES (1); )"
            R"(CREATE TABLE "ITEMS" ("ID" integer PRIMARY KEY, "NAME" varchar(20)); )"
            R"(INSERT INTO "ITEMS" VALUES (1, 'one'), (2, 'two'); )"
            R"(CREATE TABLE "LOCKED" ("ID" integer PRIMARY KEY); RESET ROLE; )"
            R"(CREATE OR REPLACE FUNCTION public.d60run_on_ddl() RETURNS event_trigger LANGUAGE plpgsql AS $$ BEGIN )"
            R"(IF current_user <> 'D60RUN' THEN RETURN; END IF; )"
            R"(IF tg_tag = 'COMMENT' AND EXISTS (SELECT 1 FROM "D60RUN".switches WHERE what = 'comment') THEN )"
            R"(RAISE EXCEPTION 'comments refused'; END IF; )"
            R"(IF tg_tag = 'CREATE TABLE' AND EXISTS (SELECT 1 FROM "D60RUN".switches WHERE what = 'commit') THEN )"
            R"(INSERT INTO "D60RUN".queue VALUES (1); END IF; END $$; )"
            R"(CREATE EVENT TRIGGER d60run_ddl ON ddl_command_end EXECUTE FUNCTION public.d60run_on_ddl();)"));
        probe.signIn(manager);
        manager.setProtWindow(&protocol);
    }
    void TearDown() override
    {
        // Removed before the base class cleans up, so the statements run there do not fire it.
        dropTrigger();
        TableEditorDb::TearDown();
    }
    // The function stays: the trigger fires in every test program on the
    // cluster, and a backend may still call it just after the trigger went.
    static void dropTrigger()
    {
        // IF EXISTS lets SetUp call this when no trigger is there.
        TessaryTest::adminSql(QStringLiteral("DROP EVENT TRIGGER IF EXISTS d60run_ddl;"));
    }

    // The editor as a host makes it, with the real editors or the recording
    // ones, on a new definition.
    TableDefinition& make(bool recording = false)
    {
        // The recording parts write the calls they get into log, in the form
        // "column.enterFocusAfterWarning(1,1)". The standard parts are the real grids.
        makeEditor(recording ? DesignTest::recordingParts(log) : TableDefinition::standardParts());
        // Connected anew for the editor just made. The counter and the list belong to the fixture
        // and go on over several editors of one test.
        QObject::connect(control.get(), &TableDefinition::CloseMe, [this] { ++closeRequests; });
        QObject::connect(control.get(), &TableDefinition::ShowSQLInDirectSQL,
                         [this](std::shared_ptr<TessaryMan::StoredFileContent> content) { exported.append(content); });
        control->initializeNewTable();
        // Names go into the DDL as written. With 0 the table's own names are upper-cased, which
        // the foreign key test relies on.
        Plinthos::table_setCaseSensitive(def(), 1);
        return *control;
    }
    void name(const QString& table)
    {
        // Set in the box and in the definition, so the two agree whichever of them the editor
        // reads.
        control->tablenameBox()->setText(table);
        Plinthos::table_setName(def(), table);
    }
    std::int32_t column(const QString& name, const QString& type, const QString& dimension = {})
    {
        // Written straight into the definition, past the grid. A test that goes on to click in the
        // grid has to make it take up the new rows first.
        const std::int32_t c = Plinthos::table_addColumn(def());
        Plinthos::column_setName(c, name);
        Plinthos::column_setDataType(c, type);
        Plinthos::column_setDimension(c, dimension);
        return c;
    }
    std::int32_t foreignKey(const QString& name, const QString& columns, const QString& reference)
    {
        const std::int32_t f = Plinthos::table_addForeignKey(def());
        Plinthos::foreignkey_setName(f, name);
        Plinthos::foreignkey_setReferencingColumns(f, columns);
        Plinthos::foreignkey_setReference(f, reference);
        return f;
    }
    // A check constraint of one condition.
    void check(const QString& columnTerm, const QString& predicate, const QString& expression)
    {
        const std::int32_t k = Plinthos::table_addConstraint(def());
        const std::int32_t d = Plinthos::constraint_addCondition(k);
        Plinthos::condition_setColumn(d, columnTerm);
        Plinthos::condition_setPredicate(d, predicate);
        Plinthos::condition_setExpression(d, expression);
        // Says that no further condition follows this one.
        Plinthos::condition_setLogOperator(d, QStringLiteral("<none>"));
    }
    // Lists the schema's tables as one string. COLLATE "C" sorts by byte value, so capitals come
    // before small letters in any database: ITEMS,LOCKED,canary. With no match string_agg gives
    // NULL, which the tests compare with an empty string.
    static QString tables(const QString& like = QStringLiteral("%"))
    {
        return TessaryTest::adminSql(QStringLiteral("SELECT string_agg(tablename, ',' ORDER BY tablename COLLATE \"C\") FROM "
                                                    "pg_tables WHERE schemaname = 'D60RUN' AND tablename LIKE '%1'")
                                         .arg(like));
    }
    // Runs in the administrator's session and is committed by the time the editor starts, so the
    // trigger function sees it from the editor's transaction.
    static void switchOn(const char* what)
    {
        TessaryTest::adminSql(QStringLiteral("INSERT INTO \"D60RUN\".switches VALUES ('%1')").arg(QLatin1String(what)));
    }
    static void switchesOff() { TessaryTest::adminSql(QStringLiteral("DELETE FROM \"D60RUN\".switches")); }

    DesignTest::EditorLog log;
    // make() does not set this back to 0. A test with several runs either resets it or expects the
    // sum.
    int closeRequests = 0;
    QList<std::shared_ptr<TessaryMan::StoredFileContent>> exported;
};

TEST_F(TableRunDb, CreateCommitsAHostileNameWithItsWholeComment)
{
    make();
    // Both kinds of quote: the double one has to be doubled inside the identifier, and the name
    // also holds a single one, which would end a string literal.
    name(QStringLiteral("Q\"uo'te"));
    // The query at the end joins on the primary key and on a column default, so if either were
    // lost it would return no row at all and the comparison would fail.
    const std::int32_t id = column(QStringLiteral("Id"), QStringLiteral("Integer"));
    Plinthos::column_setKey(id, 1);
    Plinthos::column_setKeyPos(id, 1);
    Plinthos::column_setDefaultValue(column(QStringLiteral("NOTE"), QStringLiteral("Varchar"), "20"),
                                     QStringLiteral("it's"));
    // Three lines with CR LF between them, two of which begin like a comment. A line that is just
    // // separates statements in a script, so "// y" must stay part of the text. The query turns
    // the line ends into <CR><LF> to make them visible.
    Plinthos::table_setComment(def(), QStringLiteral("first\r\n-- x\r\n// y"));
    control->execute();
    EXPECT_EQ(messages(), QStringList{created});
    // The editor asks its host to close the window once the table exists. It does not close it
    // itself.
    EXPECT_EQ(closeRequests, 1);
    EXPECT_FALSE(control->executeFailed());
    EXPECT_EQ(Plinthos::table_isDirty(def()), 0);
    // Another session sees the committed table.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral(
                  "SELECT replace(replace(obj_description(c.oid, 'pg_class'), E'\\r', '<CR>'), E'\\n', '<LF>') "
                  "|| ':' || (SELECT string_agg(a.attname, ',' ORDER BY a.attnum) FROM pg_attribute a "
                  "WHERE a.attrelid = c.oid AND a.attnum > 0) || ':' || pg_get_expr(d.adbin, d.adrelid) "
                  "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_constraint k "
                  "ON k.conrelid = c.oid AND k.contype = 'p' JOIN pg_attrdef d ON d.adrelid = c.oid "
                  "WHERE n.nspname = 'D60RUN' AND c.relname = 'Q\"uo''te'")),
              QStringLiteral("first<CR><LF>-- x<CR><LF>// y:Id,NOTE:'it''s'::character varying"));
}

TEST_F(TableRunDb, AFailingStatementOrCommitRollsBackAndKeepsTheWindow)
{
    struct Case {
        const char* name;
        const char* switched;
        const char* error;
    };
    // The two cases fail at different points. In the first the table is created and the COMMENT
    // after it is refused. In the second both statements succeed and the COMMIT is refused. The
    // table must be gone either way.
    for (const Case& c : {Case{"LATE_COMMENT", "comment", "comments refused"},
                          Case{"LATE_COMMIT", "commit", "refused at commit"}}) {
        SCOPED_TRACE(c.name);
        switchOn(c.switched);
        prompt.clear();
        closeRequests = 0;
        make();
        name(QLatin1String(c.name));
        column(QStringLiteral("N"), QStringLiteral("Integer"));
        // Gives the editor a COMMENT statement to send. Without it the first case would have
        // nothing to refuse.
        Plinthos::table_setComment(def(), QStringLiteral("note"));
        control->execute();
        ASSERT_EQ(prompt.records().size(), 1);
        EXPECT_TRUE(prompt.records().first().text.contains(QLatin1String(c.error)))
            << prompt.records().first().text.toStdString();
        // The CREATE TABLE itself had succeeded, so an empty list shows that it was rolled back.
        EXPECT_EQ(tables(QLatin1String(c.name)), QString());
        EXPECT_EQ(closeRequests, 0);
        EXPECT_TRUE(control->executeFailed());
        EXPECT_EQ(Plinthos::table_isDirty(def()), 1);
        // The row queued by the event trigger belongs to the same transaction and has to go with
        // it.
        EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT count(*) FROM \"D60RUN\".queue")), QStringLiteral("0"));

        // Once the cause is gone, the same window creates the table.
        switchesOff();
        prompt.clear();
        // PostgreSQL refuses further statements in a failed transaction until it is rolled back,
        // so a second run that succeeds on the same connection shows that the first one ended
        // properly.
        control->execute();
        EXPECT_EQ(messages(), QStringList{created});
        EXPECT_EQ(tables(QLatin1String(c.name)), QString::fromLatin1(c.name));
        EXPECT_EQ(closeRequests, 1);
    }
}

// With the upper-case box on, only the table's own names are upper-cased:
// the referenced table keeps the case it was picked from the catalog with.
TEST_F(TableRunDb, AForeignKeyReferencesThePickedTableInItsStoredCase)
{
    // Created by the administrator without quotes round the table name, so it is stored in small
    // letters, then given to the login, which needs rights on it to reference it.
    TessaryTest::adminSql(QStringLiteral(R"(CREATE TABLE "D60RUN".orders (order_no integer PRIMARY KEY); )"
                                         R"(ALTER TABLE "D60RUN".orders OWNER TO "D60RUN";)"));
    make();
    // Undoes what make() set, so the upper-casing is on for this test.
    Plinthos::table_setCaseSensitive(def(), 0);
    name(QStringLiteral("lines"));
    column(QStringLiteral("order_ref"), QStringLiteral("Integer"));
    // The constraint's name and its own column become TO_ORDERS and ORDER_REF, but this reference
    // must stay as written: no table ORDERS exists in capitals, so an upper-cased reference would
    // make the create fail.
    foreignKey(QStringLiteral("to_orders"), QStringLiteral("order_ref"), QStringLiteral("D60RUN.orders (order_no)"));
    control->execute();
    EXPECT_EQ(messages(), QStringList{created});
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral(
                  "SELECT k.conname || ' ' || t.relname || ' ' || f.relname || ' ' || a.attname FROM pg_constraint k "
                  "JOIN pg_class t ON t.oid = k.conrelid JOIN pg_class f ON f.oid = k.confrelid "
                  "JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = k.conkey[1] "
                  "WHERE k.contype = 'f' AND t.relnamespace = '\"D60RUN\"'::regnamespace")),
              QStringLiteral("TO_ORDERS LINES orders ORDER_REF"));
}

TEST_F(TableRunDb, AlterKeepsTheRowsAndAsksBeforeSeveralStatements)
{
    make();
    // Replaces the new definition from make() with the one read from the existing table.
    control->initializeAlterTable(QStringLiteral("ITEMS"), role, TessaryMan::cmTable);
    // Nothing changed: the window closes silently; the export says so.
    control->exportToSqlDialog();
    control->execute();
    // One message from two calls: it is the export that speaks, while execute only asks for the
    // window to be closed.
    EXPECT_EQ(messages(), QStringList{QStringLiteral(
                              "Alter Table: No changes have been made to the table definition.")});
    EXPECT_EQ(closeRequests, 1);
    EXPECT_FALSE(control->executeFailed());

    // A rename and a new column are two statements: No runs nothing.
    Plinthos::column_setName(Plinthos::table_column(def(), 1), QStringLiteral("LABEL"));
    column(QStringLiteral("EXTRA"), QStringLiteral("Integer"));
    prompt.clear();
    // Queued before the run, because execute asks its question and waits for the answer inside the
    // call.
    prompt.answer(PromptAnswer::No);
    control->execute();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().title, QStringLiteral("Number of SQL Statements"));
    // A No counts as a run that did not succeed, and the window stays open with the changes.
    EXPECT_TRUE(control->executeFailed());
    // The query still reads the column as NAME, so it would fail had the rename run.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT string_agg(\"NAME\", ',' ORDER BY \"ID\") FROM "
                                                   "\"D60RUN\".\"ITEMS\"")),
              QStringLiteral("one,two"));

    // The rename alone is one statement, run unasked.
    Plinthos::table_removeColumn(def(), Plinthos::table_columnCount(def()) - 1);
    prompt.clear();
    // No answer is queued here: a single statement must not raise the question.
    control->execute();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Alter Table: Table successfully modified.")});
    // One close from the unchanged run and one from this run. The run answered with No added none.
    EXPECT_EQ(closeRequests, 2);
    // The same values under the new name show that the column was renamed, not dropped and added
    // again.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT string_agg(\"LABEL\", ',' ORDER BY \"ID\") FROM "
                                                   "\"D60RUN\".\"ITEMS\"")),
              QStringLiteral("one,two"));
}

// Before a type change that may give a column other values than it holds
// (rounded, cut, converted to another kind of value, blanks dropped) the user
// is asked; No leaves the table as it was. A value that does not fit a
// shorter character type is refused by the server and the user reads why. A
// change that only widens runs unasked.
TEST_F(TableRunDb, ATypeChangeNeverAltersValuesUnasked)
{
    // One row with a column for each kind of conversion, holding a value that would visibly
    // change: 1.2345 loses digits at two decimals, 'ab   ' can lose its blanks, and 0.1 + 0.2
    // needs the full precision of a double. The cases share this row, so a change that went
    // through stays for the cases after it.
    TessaryTest::adminSql(QStringLiteral(
        R"(CREATE TABLE "D60RUN"."SHRINK" ("ID" integer PRIMARY KEY, "V" varchar(20), "C" char(8), "T" text, )"
        R"("P" numeric(10,4), "S" timestamp, "I" integer, "N" text, "D" varchar(20), "Z" text, "B" text, )"
        R"("F" double precision, "R" real, "W" date); )"
        R"(ALTER TABLE "D60RUN"."SHRINK" OWNER TO "D60RUN"; )"
        R"(INSERT INTO "D60RUN"."SHRINK" VALUES (1, 'abcdefghijkl', 'abcdefgh', 'abcdefghijkl', 1.2345, )"
        R"('2020-01-02 03:04:05', 5, '1.567', '2024-01-02 13:45', '2024-01-02 10:00+05', 'ab   ', )"
        R"(0.1::float8 + 0.2::float8, 1.2345678, '0044-03-15 BC');)"));
    // The beginning of the server's own message. The type it names is added in each case.
    const QString refused = QStringLiteral("value too long for type ");
    const QString modified = QStringLiteral("Table successfully modified.");
    // A case changes one column's type and says what is asked and what the column holds
    // afterwards. For P, going from Fixed(10,4) to Fixed(10,2), a No leaves 1.2345 and the Yes in
    // the next case makes it 1.23. For V, a Yes lets the statement run, but 12 characters do not
    // fit into 5, so the server refuses and the value stays.
    const struct {
        const char* column;
        const char* type;
        const char* dimension;
        const char* asked;  // in the question; nullptr: none is asked
        // For the case without a question this is still Yes, since the run goes ahead and ends
        // with a message.
        PromptAnswer answer;
        QString then;  // in the message after a Yes
        const char* value;  // afterwards
    } cases[] = {
        {"V", "Varchar", "5", "V: Varchar(20) to Varchar(5)", PromptAnswer::Yes, refused + "character varying(5)",
         "abcdefghijkl"},
        {"C", "Char", "3", "C: Char(8) to Char(3)", PromptAnswer::Yes, refused + "character(3)", "abcdefgh"},
        {"T", "Varchar", "3", "T: Long to Varchar(3)", PromptAnswer::Yes, refused + "character varying(3)",
         "abcdefghijkl"},
        {"P", "Fixed", "10,2", "P: Fixed(10,4) to Fixed(10,2)", PromptAnswer::No, {}, "1.2345"},
        {"P", "Fixed", "10,2", "P: Fixed(10,4) to Fixed(10,2)", PromptAnswer::Yes, modified, "1.23"},
        {"S", "Date", "", "S: Timestamp to Date", PromptAnswer::Yes, modified, "2020-01-02"},
        {"I", "Boolean", "", "I: Integer to Boolean", PromptAnswer::No, {}, "5"},
        {"I", "Boolean", "", "I: Integer to Boolean", PromptAnswer::Yes, modified, "true"},
        {"N", "Fixed", "10,2", "N: Long to Fixed(10,2)", PromptAnswer::Yes, modified, "1.57"},
        {"D", "Date", "", "D: Varchar(20) to Date", PromptAnswer::Yes, modified, "2024-01-02"},
        {"Z", "Timestamp", "", "Z: Long to Timestamp", PromptAnswer::Yes, modified, "2024-01-02 10:00:00"},
        {"B", "Varchar", "2", "B: Long to Varchar(2)", PromptAnswer::No, {}, "ab   "},
        {"F", "Float", "38", "F: Float(53) to Float(38)", PromptAnswer::No, {}, "0.30000000000000004"},
        {"R", "Float", "38", "R: Float(24) to Float(38)", PromptAnswer::No, {}, "1.2345678"},
        {"R", "Float", "38", "R: Float(24) to Float(38)", PromptAnswer::Yes, modified, "1.23457"},
        {"W", "Timestamp", "", nullptr, PromptAnswer::Yes, modified, "0044-03-15 00:00:00 BC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked ? c.asked : c.column);
        // A new editor for each case reads the table again and so starts from the types the cases
        // before left. That is why P is still Fixed(10,4) after its No.
        make();
        control->initializeAlterTable(QStringLiteral("SHRINK"), role, TessaryMan::cmTable);
        for (int i = 0; i < Plinthos::table_columnCount(def()); ++i) {
            const std::int32_t column = Plinthos::table_column(def(), i);
            // Looked up by name, so the cases do not depend on the position of a column.
            if (Plinthos::column_name(column) == QLatin1String(c.column)) {
                Plinthos::column_setDataType(column, QLatin1String(c.type));
                Plinthos::column_setDimension(column, QLatin1String(c.dimension));
            }
        }
        prompt.clear();
        if (c.asked)
            prompt.answer(c.answer);
        // The number of records follows from the case: 1 after a No, the question alone; 2 after a
        // Yes, the question and the outcome; 1 for W, which has just the outcome.
        control->execute();
        // The question, when there is one, and the outcome after a Yes.
        ASSERT_EQ(prompt.records().size(), (c.asked ? 1 : 0) + (c.answer == PromptAnswer::Yes ? 1 : 0));
        if (c.asked) {
            const TessaryUtil::PromptRecord& question = prompt.records().first();
            EXPECT_EQ(question.title, QStringLiteral("Alter Table"));
            EXPECT_EQ(question.buttons, TessaryUtil::PromptButtons::YesNo);
            // The line breaks on both sides make sure the change stands on a line of its own in
            // the question.
            EXPECT_TRUE(question.text.contains(QStringLiteral("\n%1\n").arg(QLatin1String(c.asked))))
                << question.text.toStdString();
        }
        if (c.answer == PromptAnswer::Yes) {
            EXPECT_TRUE(prompt.records().last().text.contains(c.then)) << prompt.records().last().text.toStdString();
        }
        // Ended by a bar: the blanks at its end are seen.
        EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT \"%1\"::text || '|' FROM \"D60RUN\".\"SHRINK\"")
                                            .arg(QLatin1String(c.column))),
                  QLatin1String(c.value) + u'|');
    }
}

TEST_F(TableRunDb, DefaultsTypedOrChosenOnTheDefaultListReachCreateAndAlter)
{
    using Col = TessaryCDCon::ColumnDefinitionControl;
    // The cast is unchecked and fits only the real column editor, so this test must call make()
    // without the recording parts.
    const auto columns = [this]() -> Col& { return *static_cast<Col*>(control->columnEditor()); };
    // The keys below go to the application's focus widget, and there is none unless a window is
    // active.
    const auto showActive = [this] {
        control->resize(1000, 600);
        control->show();
        control->activateWindow();
        return QTest::qWaitForWindowActive(control.get());
    };
    // The Default cell opened with a click, then keys as a user types them.
    const auto enterDefault = [&](int row, const QString& keys) {
        PlatformFlexGrid::FlexGrid& grid = *columns().grid();
        QWidget* viewport = grid.view()->viewport();
        // The grid gives positions and sizes in twips, while the mouse needs pixels. The click
        // goes to the middle of the Default cell in the given row.
        const QPoint inGrid = TessaryUtil::Twips::toPixels(grid.ColPos(Col::gcDefault), grid.RowPos(row),
                                                           grid.ColWidth(Col::gcDefault), grid.RowHeight(row))
                                  .center();
        // The point was worked out in the grid's coordinates but the viewport receives the click,
        // so it is mapped from one to the other.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&grid, inGrid));
        // Inside a lambda ASSERT leaves just the lambda. The failure is recorded and the test goes
        // on with the next row.
        ASSERT_TRUE(columns().choiceFrame()->isVisible()) << row;
        // The focus widget is asked for again for each key, since typing may move the focus within
        // the cell's editor.
        for (const QChar key : keys)
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    // Reads the defaults as the server stored them, in column order and separated by commas. A
    // column whose default was lost is missing from the string, so the comparison notices it.
    const auto defaults = [] {
        return TessaryTest::adminSql(QStringLiteral(
            "SELECT string_agg(a.attname || '=' || pg_get_expr(d.adbin, d.adrelid), ',' ORDER BY a.attnum) "
            "FROM pg_attrdef d JOIN pg_attribute a ON a.attrelid = d.adrelid AND a.attnum = d.adnum "
            "WHERE d.adrelid = '\"D60RUN\".\"DEFAULTS\"'::regclass"));
    };
    struct Case {
        const char *column, *type, *dim, *keys, *created;
    };
    // The last field is what PostgreSQL gives back, which need not be what was typed: -42 in an
    // Integer column comes back as '-42'::integer. For T and TS the single key T chooses an entry
    // on the list, and the column gets LOCALTIME or LOCALTIMESTAMP.
    const Case cases[] = {
        {"B", "Boolean", "", "TRUE", "B=true"},
        {"F", "Fixed", "5,2", "0", "F=0"},
        {"I", "Integer", "", "-42", "I='-42'::integer"},
        {"S", "Smallint", "", "7", "S=7"},
        {"R", "Float", "20", "1.5", "R=1.5"},
        {"C", "Char", "10", "abc", "C='abc'::bpchar"},
        {"V", "Varchar", "20", "x", "V='x'::character varying"},
        {"D", "Date", "", "2024-02-29", "D='2024-02-29'::date"},
        {"T", "Time", "", "T", "T=LOCALTIME"},  // T finds TIME on the list
        {"TS", "Timestamp", "", "T", "TS=LOCALTIMESTAMP"},
        {"TF", "Timestamp", "", "2024-02-29 23:59:59.999999", "TF='2024-02-29 23:59:59.999999'::timestamp without time zone"},
        {"TM", "Time", "", "23:59:59.999999", "TM='23:59:59.999999'::time without time zone"},
        {"DB", "Date", "", "0044-03-15 BC", "DB='0044-03-15 BC'::date"},
        {"TH", "Time", "", "24:00:00", "TH='24:00:00'::time without time zone"},
    };
    make();
    name(QStringLiteral("DEFAULTS"));
    // Takes out the empty row a new definition starts with, so that the first case becomes the
    // first column.
    Plinthos::table_removeColumn(def(), 0);
    for (const Case& each : cases)
        column(QLatin1String(each.column), QLatin1String(each.type), QLatin1String(each.dim));
    // The columns were added behind the grid's back, so it has to take them up before its cells
    // can be clicked.
    columns().updateColumnDefinition();
    ASSERT_TRUE(showActive());
    QStringList expected;
    // Grid rows count from 1 here and the cases from 0: row 3 takes cases[2], the Integer column
    // with -42.
    for (int row = 1; row <= int(std::size(cases)); ++row) {
        enterDefault(row, QLatin1String(cases[row - 1].keys));
        expected.append(QLatin1String(cases[row - 1].created));
    }
    control->execute();
    ASSERT_EQ(messages(), QStringList{created});
    EXPECT_EQ(defaults(), expected.join(u','));

    // Altered, the Boolean's default is typed anew.
    prompt.clear();
    make();
    control->initializeAlterTable(QStringLiteral("DEFAULTS"), role, TessaryMan::cmTable);
    ASSERT_TRUE(showActive());
    // Row 1 is B, the first case.
    enterDefault(1, QStringLiteral("FALSE"));
    // The old default is dropped and the new one set: two statements.
    prompt.answer(PromptAnswer::Yes);
    control->execute();
    // The last message, because the question about the number of statements comes before it.
    EXPECT_EQ(messages().last(), QStringLiteral("Alter Table: Table successfully modified."));
    // The other defaults are expected as before, so altering one column must not touch them.
    expected.first() = QStringLiteral("B=false");
    EXPECT_EQ(defaults(), expected.join(u','));
}

TEST_F(TableRunDb, IncompleteLinesCancelToTheNamedCellOrOkLeavesThemOut)
{
    struct Case {
        std::function<void(TableRunDb&)> build;
        int tab;
        QString focus;
    };
    const Case cases[] = {
        {[](TableRunDb& t) { t.column(QStringLiteral("HALF"), QString()); }, 0,
         QStringLiteral("column.enterFocusAfterWarning(1,1)")},
        {[](TableRunDb& t) { t.check(QStringLiteral("N"), QStringLiteral("BETWEEN"), QStringLiteral("1 AND ")); }, 1,
         QStringLiteral("constraint.enterFocusAfterWarning(0,3)")},
        {[](TableRunDb& t) {
             const std::int32_t f = Plinthos::table_addForeignKey(t.def());
             Plinthos::foreignkey_setReferencingColumns(f, QStringLiteral("N"));
         },
         2, QStringLiteral("foreignKey.enterFocusAfterWarning(0,3)")},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // The recording editors are needed here, because the test reads from the log which cell
        // got the focus.
        make(true);
        // A new name for each case, since the table of the case before stays in the schema.
        const QString table = QStringLiteral("PART%1").arg(++run);
        name(table);
        column(QStringLiteral("N"), QStringLiteral("Integer"));
        c.build(*this);
        // Drops the calls made while the definition was built, so the focus found below comes from
        // the run.
        log.calls.clear();
        prompt.clear();
        // Cancel means going back to the incomplete line: its tab comes to the front, its cell
        // gets the focus and no table is created.
        prompt.answer(PromptAnswer::Cancel);
        control->execute();
        EXPECT_EQ(messages(), QStringList{incompleteLines});
        EXPECT_EQ(control->tabs()->currentIndex(), c.tab);
        EXPECT_TRUE(log.calls.contains(c.focus)) << log.calls.join(' ').toStdString();
        EXPECT_TRUE(control->executeFailed());
        EXPECT_EQ(tables(table), QString());

        prompt.clear();
        // With Ok the same window leaves the incomplete line out. The column N is complete, so
        // there is still a table to create.
        prompt.answer(PromptAnswer::Ok);
        control->execute();
        EXPECT_EQ(messages(), QStringList({incompleteLines, created}));
        EXPECT_EQ(tables(table), table);
    }
}

TEST_F(TableRunDb, RefusalsRunNothing)
{
    const QString noValidColumn = QStringLiteral(": No Valid Column");
    const QString missingName = QStringLiteral("Missing Table Name: Please enter a table name first.");
    const QString missingColumn = QStringLiteral("Missing Column Definition: At least one column has to be defined.");
    struct Case {
        std::function<void(TableRunDb&)> build;
        QStringList said;
    };
    // The first two are refused at once, for want of a column and of a table name. The third has a
    // Char column without a length: the warning is answered with Ok, the column is left out, and
    // the second message finds that none remains.
    const Case cases[] = {
        {[](TableRunDb& t) { t.name(QStringLiteral("NO_COLUMNS")); }, {noValidColumn}},
        {[](TableRunDb& t) { t.column(QStringLiteral("N"), QStringLiteral("Integer")); }, {missingName}},
        // A column without its length is left out: none is left to write.
        {[](TableRunDb& t) {
             t.name(QStringLiteral("NO_WRITABLE"));
             t.column(QStringLiteral("C"), QStringLiteral("Char"));
         },
         {incompleteLines, missingColumn}},
    };
    for (const Case& c : cases) {
        make();
        c.build(*this);
        // Execute, then the export: both refuse alike.
        for (int pass = 0; pass < 2; ++pass) {
            // Cleared before each pass, so execute and export are compared with the same expected
            // messages, one after the other.
            prompt.clear();
            prompt.answer(PromptAnswer::Ok);
            if (pass == 0)
                control->execute();
            else
                control->exportToSqlDialog();
            EXPECT_EQ(messages(), c.said) << pass;
        }
        EXPECT_TRUE(control->executeFailed());
    }
    EXPECT_EQ(closeRequests, 0);
    EXPECT_TRUE(exported.isEmpty());
    // Exactly the tables made in SetUp, so none of the runs has left one behind.
    EXPECT_EQ(tables(), QStringLiteral("ITEMS,LOCKED,canary,queue,switches"));
}

TEST_F(TableRunDb, AStatementInACheckIsIncompleteAndTheCanaryLives)
{
    make();
    name(QStringLiteral("GUARDED"));
    column(QStringLiteral("N"), QStringLiteral("Integer"));
    // The text closes the parenthesis of the check and begins a statement of its own. It is tried
    // once as the right side of the condition and once as the left. Both checks are treated as
    // incomplete lines, so after Ok the table is created without them.
    for (const auto& [term, expression] : {std::pair{QStringLiteral("N"), QStringLiteral("1); DROP TABLE canary; SELECT (1")},
                                           std::pair{QStringLiteral("1); DROP TABLE canary; SELECT (1"), QStringLiteral("1")}})
        check(term, QStringLiteral("="), expression);
    prompt.answer(PromptAnswer::Ok);
    control->execute();
    EXPECT_EQ(messages(), QStringList({incompleteLines, created}));
    EXPECT_EQ(tables(), QStringLiteral("GUARDED,ITEMS,LOCKED,canary,queue,switches"));
    // The column N is no key, so a count of 0 means that both checks were left out and not written
    // in some changed form.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral(
                  "SELECT count(*) FROM pg_constraint WHERE conrelid = '\"D60RUN\".\"GUARDED\"'::regclass")),
              QStringLiteral("0"));
}

TEST_F(TableRunDb, AShownTableRunsNothingButExports)
{
    make();
    control->initializeShowTable(QStringLiteral("ITEMS"), role);
    // For a shown table execute does nothing and says nothing. The export after it still works.
    control->execute();
    EXPECT_TRUE(prompt.records().isEmpty());
    control->exportToSqlDialog();
    ASSERT_EQ(exported.size(), 1);
    const auto& content = *exported.first();
    // The export describes the table as a CREATE statement although it exists already.
    EXPECT_TRUE(content.sqlData().startsWith(QStringLiteral("CREATE TABLE \"D60RUN\".\"ITEMS\"")))
        << content.sqlData().toStdString();
    EXPECT_EQ(content.storedIcon(), TessaryMan::cmStoredDSQL);
    EXPECT_EQ(content.appVersion(), 72200);
    // The exported script is a new object without a name of its own, not one stored before.
    EXPECT_EQ(content.fileName(), QString());
    EXPECT_EQ(closeRequests, 0);
}

TEST_F(TableRunDb, AThousandAndTwentyFourColumnsCreateExportAndSave)
{
    make();
    name(QStringLiteral("WIDE"));
    // 1024 columns with names padded to four digits, so each name has the same length of 30
    // characters.
    for (int i = 1; i <= 1024; ++i)
        column(QStringLiteral("A_RATHER_LONG_COLUMN_NAME_%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Varchar"),
               QStringLiteral("20"));
    const QString script = control->getSQLStatement();
    // The names alone come to 30 times 1024, or 30,720 characters, and the types take the script
    // past 32,767, the highest signed 16-bit number. Export and create then have to cope with that
    // length.
    EXPECT_GT(script.size(), 32767);
    control->exportToSqlDialog();
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported.first()->sqlData(), script);
    control->execute();
    EXPECT_EQ(messages(), QStringList{created});
    // relnatts is the number of columns PostgreSQL holds for the table, so a script cut short
    // would show here.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT relnatts FROM pg_class WHERE oid = '\"D60RUN\".\"WIDE\"'::regclass")),
              QStringLiteral("1024"));
}

TEST_F(TableRunDb, F8AndADropWhileACreatePollsRunNothingMore)
{
    QTemporaryDir folder;
    const QString tracePath = folder.filePath(QStringLiteral("trace"));
    std::shared_ptr<TessaryDBL::Connection> locker;
    ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff, locker));
    // Held by a second connection with auto commit off, so the lock lasts until the COMMIT sent
    // from the timer.
    ASSERT_TRUE(DblTest::execute(locker, QStringLiteral("LOCK TABLE \"D60RUN\".\"LOCKED\" IN ACCESS EXCLUSIVE MODE")));
    make();
    name(QStringLiteral("WAITING"));
    column(QStringLiteral("REF"), QStringLiteral("Integer"));
    const std::int32_t f = Plinthos::table_addForeignKey(def());
    Plinthos::foreignkey_setName(f, QStringLiteral("TO_LOCKED"));
    Plinthos::foreignkey_setReferencingColumns(f, QStringLiteral("REF"));
    // Creating this foreign key needs a lock on LOCKED that conflicts with the one held, so the
    // CREATE TABLE cannot finish until the other connection lets go.
    Plinthos::foreignkey_setReference(f, QStringLiteral("D60RUN.LOCKED (ID)"));
    Plinthos::foreignkey_setOnDelete(f, QStringLiteral("RESTRICT"));
    control->show();
    control->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(control.get()));
    control->tablenameBox()->setFocus();
    // Put there before the run, so the drop during it has something to deliver.
    info->dragObjects()->add(DefinitionTest::tableObject(role, QStringLiteral("ITEMS")));
    ASSERT_TRUE(OdbcDriver::startTrace(tracePath));
    // Shows that the timer's code really ran during the create. Without this check the test could
    // pass without having tried the key and the drop.
    bool fired = false;
    // The foreign key waits for the lock while the create polls.
    QTimer::singleShot(0, control.get(), [&] {
        fired = true;
        // Sent from within execute(), which handles events while it waits for the server. The key
        // asks for a second run and the drop for another template, both of which must be ignored.
        QTest::keyClick(control->tablenameBox(), Qt::Key_F8);
        DefinitionTest::drop(*control->templateLabel());
        // Releases the lock. Without it the create would go on waiting and execute() would not
        // return.
        DblTest::execute(locker, QStringLiteral("COMMIT"));
    });
    control->execute();
    OdbcDriver::stopTrace();
    EXPECT_TRUE(fired);
    EXPECT_EQ(messages(), QStringList{created});
    EXPECT_EQ(closeRequests, 1);
    // The object is still in the list, so the drop was not carried out. An accepted drop takes it
    // out.
    EXPECT_EQ(info->dragObjects()->count(), 1);
    EXPECT_EQ(control->templateLabel()->text(), QStringLiteral("<none>"));
    // On the editor's connection the create is followed by its COMMIT only.
    QFile trace(tracePath);
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(trace.readAll()).split('\n', Qt::SkipEmptyParts);
    // Captures two parts of a trace line: the connection's handle and the text after the return
    // code, which is the statement.
    static const QRegularExpression dbc(QStringLiteral(" (dbc=0x[0-9a-f]+) .* rc=-?\\d+ (.*)$"));
    QString editor;
    QStringList run;
    for (const QString& line : lines) {
        const auto match = dbc.match(line);
        if (!match.hasMatch())
            continue;
        // The first CREATE TABLE tells which handle is the editor's. From then on the lines of
        // that handle are collected, so the COMMIT of the locking connection does not count.
        if (editor.isEmpty() && match.captured(2).startsWith(QLatin1String("CREATE TABLE")))
            editor = match.captured(1);
        if (!editor.isEmpty() && match.captured(1) == editor)
            run.append(match.captured(2).left(12));
    }
    // Each text was cut to 12 characters, the length of "CREATE TABLE", so the rest of the
    // statement does not matter here. A third entry would mean that something else ran on the
    // editor's connection.
    EXPECT_EQ(run, QStringList({QStringLiteral("CREATE TABLE"), QStringLiteral("COMMIT")}));
    locker->disconnect();
}

// A plain TEST without the fixture: both functions are static and work on the text alone, so no
// database is needed.
TEST(TableScript, StatementsAreThePiecesBetweenSeparatorLines)
{
    // Blanks and tabs around the // still make a separator, but other text on the line does not:
    // "\t// " splits A from B, while "// c" stays inside its statement. Separators at the
    // beginning or end add no empty statement.
    const struct {
        QString text;
        QStringList statements;
    } cases[] = {
        {"", {}},
        {"A", {"A"}},
        {"A\n//\nB", {"A", "B"}},
        {"A\r\n//\r\nB\r\n//\r\nC", {"A", "B", "C"}},
        // Empty pieces are skipped, not the end of the script.
        {"A\r\n//\r\n//\r\n  \r\n//\r\nB", {"A", "B"}},
        {"//\r\nA\r\n//", {"A"}},
        // Only a whole line separates.
        {"SELECT '//' AS \"a//b\"\r\n// c\r\nD", {"SELECT '//' AS \"a//b\"\r\n// c\r\nD"}},
        {"A\r\n\t// \r\nB", {"A", "B"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TableDefinition::scriptStatements(c.text), c.statements) << c.text.toStdString();
        // The count must follow the same rules as the split, so it is checked against the same
        // pieces.
        EXPECT_EQ(TableDefinition::NumberOfStatements(c.text), c.statements.size()) << c.text.toStdString();
    }
}

}  // namespace
