#include "controls/query/formdialog/qbe.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbecolumnfilter.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/formdialog/qberowstatement.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/query/valuepredicates.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "support/driventimers.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using TessaryQCon::QBE;
using TessaryUtil::PromptAnswer;

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const TessaryTest::ProbeRole probe(QStringLiteral("QBE'EDIT"), QStringLiteral("probe"));
const QString changedByAnother = QStringLiteral("Another user changed or deleted the row since it was read");

// An editable Form Dialog on a connection of its own in a session of the
// probe role, which owns schema "EditOwner" with a 150-row table; `session` is
// another user's connection.
class FormDialogEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        probe.create();
        manager = info->conMan();
        probe.signIn(*manager);
        manager->setProtWindow(&protocol);
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           session));
        for (const char* statement : {
                 R"(CREATE SCHEMA "EditOwner")",
                 R"(CREATE TABLE "EditOwner"."Tab" (id serial PRIMARY KEY, name varchar(20), amount numeric(8,2)))",
                 R"(INSERT INTO "EditOwner"."Tab" (name, amount) SELECT 'n' || g, g FROM generate_series(1, 150) g)"})
            ASSERT_TRUE(sql(statement)) << statement;
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           own));
        // A connection shows the protocol: hidden, it leaves errors to messages.
        protocol.hide();
        info->userProfile()->setQbeReadOnly(false);
        qbe = new QBE;
        qbe->resize(800, 600);
        qbe->setHostCaption("Form Dialog");
        qbe->setGlobalInfo(info);
        qbe->setConnection(own);
        qbe->setStoredFileContent(nullptr);
        QObject::connect(qbe, &QBE::CaptionChanged, [this](const QString& text) { caption = text; });
        qbe->show();
    }

    void TearDown() override
    {
        delete qbe.data();
        own.reset();
        session.reset();
        manager->disconnect();
        TessaryTest::adminSql("ALTER ROLE " + probe.quoted() + " LOGIN");
        probe.drop();
    }

    bool sql(const QString& statement) const { return DblTest::execute(session, statement); }
    QString first(const QString& query) const { return DblTest::firstValue(session, query); }
    // A catalog object of schema "EditOwner", as a drag carries it.
    static std::shared_ptr<TessaryMan::TableObject> tableObject(const QString& name, int type = TessaryMan::cmTable)
    {
        auto payload = std::make_shared<TessaryMan::TableObject>();
        payload->setFormat(TessaryMan::DBOTable);
        payload->setObjectName("\"EditOwner\"" + QString(QChar(4)) + '"' + name + '"' + QChar(4) + QString::number(type));
        return payload;
    }
    void open(const QString& name = "Tab", int type = TessaryMan::cmTable) { qbe->setDBOTable(tableObject(name, type)); }
    QAction* action(const char* name) const { return qbe->menu()->findChild<QAction*>(name); }
    // Opens the menu and chooses the item, as the user does.
    void choose(const char* name) const
    {
        emit qbe->menu()->aboutToShow();
        action(name)->trigger();
    }
    template <typename Widget>
    Widget* part(const char* name) const
    {
        return qbe->findChild<Widget*>(name);
    }
    PlatformFlexGrid::FlexGrid* grid() const { return part<PlatformFlexGrid::FlexGrid>("grdResult"); }
    QString rowInfo() const { return part<TessaryCCon::Navigation>("ctrDataScroll")->rowInfo(); }
    QLineEdit* box(int row) const { return qbe->maskRows().at(row).txtColumn; }
    QString value(int row) const { return box(row)->text(); }
    // Types into a field as the user does.
    void type(int row, const QString& text) const
    {
        box(row)->setFocus();
        box(row)->selectAll();
        QTest::keyClicks(box(row), text.isEmpty() ? QString() : text);
        if (text.isEmpty())
            QTest::keyClick(box(row), Qt::Key_Delete);
    }
    void next(int times) const
    {
        for (int i = 0; i < times; ++i)
            choose("mnuNavigateNext");
    }
    QString executionState() const { return part<QLabel>("ExecutionState")->text(); }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& record : prompt.records())
            texts << record.text;
        return texts;
    }
    // The row statements the protocol shows.
    QStringList writes() const
    {
        QStringList found;
        for (const QString& line : protocol.text().split("\r\n")) {
            if (line.startsWith("UPDATE ") || line.startsWith("INSERT ") || line.startsWith("DELETE "))
                found << line;
        }
        return found;
    }

    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::shared_ptr<TessaryDBL::Connections> manager;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> session;
    std::shared_ptr<TessaryDBL::Connection> own;
    QPointer<QBE> qbe;
    QString caption;
    TessaryUtil::ScopedScriptedPrompt prompt;
};

}  // namespace

TEST_F(FormDialogEdit, AnotherUsersChangeIsNeverOverwritten)
{
    // One row a page (too short to be compressed): a row changed by another
    // user keeps its place in the table's order.
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."Shared" (id int PRIMARY KEY, name varchar(20), pad text))"
                    R"( WITH (fillfactor = 10))"));
    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Shared" SELECT g, 'n' || g, repeat(md5('p' || g), 60))"
                    R"( FROM generate_series(1, 150) g)"));
    open("Shared");
    next(63);
    ASSERT_EQ(rowInfo(), "64 / ?");
    ASSERT_TRUE(sql(R"(UPDATE "EditOwner"."Shared" SET name = 'theirs' WHERE id = 64)"));
    type(2, "ours");
    choose("mnuUpdateRow");
    EXPECT_EQ(first(R"(SELECT name FROM "EditOwner"."Shared" WHERE id = 64)"), "theirs");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(changedByAnother)) << messages().first().toStdString();
    EXPECT_EQ(value(2), "ours");
    EXPECT_TRUE(qbe->state().currentRowDirty);

    // The cursor goes on after the rows the grid holds.
    prompt.answer(PromptAnswer::No);  // Update Last Changed Row ?
    choose("mnuNavigateNext");
    EXPECT_EQ(rowInfo(), "65 / ?");
    EXPECT_EQ(value(2), "n65");
    ASSERT_EQ(grid()->Rows(), 129);
    for (int row = 1; row <= 128; ++row)
        EXPECT_EQ(grid()->TextMatrix(row, 1), QString::number(row)) << row;

    choose("mnuNavigatePrevious");
    ASSERT_TRUE(sql(R"(DELETE FROM "EditOwner"."Shared" WHERE id = 64)"));
    choose("mnuDeleteExecute");
    ASSERT_EQ(messages().size(), 3);
    EXPECT_TRUE(messages().last().contains("nother user")) << messages().last().toStdString();
    EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Shared")"), "149");
    EXPECT_EQ(value(2), "n64");
}

TEST_F(FormDialogEdit, OnlyChangedFieldsAreWrittenAsTheirValueTexts)
{
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."Vals" (c char(5) DEFAULT 'dflt', v varchar(10), n numeric(8,2),)"
                    R"( req varchar(10) NOT NULL))"));
    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Vals" VALUES ('a', 'b', 1.5, 'x'))"));
    open("Vals");
    const auto row = [this] { return first(R"(SELECT concat_ws('|', c, v, coalesce(n::text, 'null'), req) FROM "EditOwner"."Vals")"); };

    protocol.setText(QString());
    choose("mnuUpdateRow");  // nothing changed: nothing sent, the row read again
    EXPECT_TRUE(writes().isEmpty()) << writes().join('\n').toStdString();
    const struct {
        int field;
        const char* typed;
        const char* update;  // without its WHERE CURRENT OF
        const char* stored;
    } cases[] = {
        {2, "z", R"(UPDATE "EditOwner"."Vals" SET "v" = 'z')", "a    |z|1.50|x"},
        {3, "?", R"(UPDATE "EditOwner"."Vals" SET "n" =  NULL )", "a    |z|null|x"},
        {1, "", R"(UPDATE "EditOwner"."Vals" SET "c" =  DEFAULT )", "dflt |z|null|x"},
        {2, "", R"(UPDATE "EditOwner"."Vals" SET "v" =  NULL )", "dflt |null|x"},
    };
    for (const auto& c : cases) {
        protocol.setText(QString());
        type(c.field, c.typed);
        choose("mnuUpdateRow");
        ASSERT_EQ(writes().size(), 1) << c.typed;
        EXPECT_TRUE(writes().first().startsWith(QString(c.update) + " WHERE CURRENT OF ")) << writes().first().toStdString();
        EXPECT_EQ(row(), c.stored) << c.typed;
    }
    EXPECT_TRUE(messages().isEmpty());

    // The NULL text in a NOT NULL column: nothing written, the typed values stay.
    type(2, "kept");
    type(4, "?");
    protocol.setText(QString());
    choose("mnuUpdateRow");
    EXPECT_EQ(messages(), QStringList{"Enter column value."});
    EXPECT_EQ(prompt.records().last().icon, TessaryUtil::PromptIcon::Information);
    EXPECT_TRUE(box(4)->hasFocus());
    EXPECT_EQ(value(2), "kept");
    EXPECT_EQ(value(4), "?");
    EXPECT_TRUE(writes().isEmpty());

    // Another SQL mode writes nothing and keeps what was typed.
    type(4, "y");
    std::shared_ptr<TessaryDBL::Connection> ansi;
    ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, 2, TessaryDBL::AutoCommitOn, ansi));
    protocol.hide();
    qbe->setConnection(ansi);
    choose("mnuUpdateRow");
    qbe->setConnection(own);
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(value(2), "kept");

    // Insert on a shown row copies it, the typed values with it; the INSERT
    // names its columns.
    choose("mnuInsertExecute");
    ASSERT_EQ(writes().size(), 1);
    EXPECT_EQ(writes().first(), R"(INSERT INTO "EditOwner"."Vals" ("c", "v", "n", "req") VALUES ('dflt ', 'kept',  NULL , 'y'))");
    EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Vals" WHERE v = 'kept' AND req = 'y')"), "1");
    EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Vals")"), "2");
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(FormDialogEdit, DeleteShowsTheRowBefore)
{
    open();
    next(4);
    choose("mnuDeleteExecute");
    EXPECT_EQ(rowInfo(), "4 / ?");
    EXPECT_EQ(value(1), "4");
    choose("mnuNavigateFirst");
    choose("mnuDeleteExecute");
    EXPECT_EQ(rowInfo(), "1 / ?");
    EXPECT_EQ(value(1), "2");
    EXPECT_EQ(first(R"(SELECT string_agg(id::text, ',' ORDER BY id) FROM "EditOwner"."Tab" WHERE id < 7)"), "2,3,4,6");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FormDialogEdit, RowsWithoutKeyAndViews)
{
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."Twins" (a int, b varchar(5)))"));
    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Twins" VALUES (1, 'x'), (1, 'x'), (1, 'x'))"));
    open("Twins");
    next(1);
    type(2, "y");
    choose("mnuUpdateRow");
    EXPECT_EQ(first(R"(SELECT string_agg(b, ',' ORDER BY b) FROM "EditOwner"."Twins")"), "x,x,y");
    next(1);
    choose("mnuDeleteExecute");
    EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Twins")"), "2");
    EXPECT_TRUE(messages().isEmpty());

    ASSERT_TRUE(sql(R"(CREATE VIEW "EditOwner"."Few" AS SELECT id, name FROM "EditOwner"."Tab" WHERE id < 4)"));
    open("Few", TessaryMan::cmView);
    ASSERT_TRUE(qbe->state().editable);
    type(2, "viewed");
    choose("mnuUpdateRow");
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Tab" WHERE name = 'viewed')"), "0");
    EXPECT_EQ(value(2), "viewed");
}

// Rows of two tables at the same ctid with the same xmin (written by one
// statement): an Update or Delete of the row shown reaches that row alone,
// also when the other table inherited from the one shown after it was read.
TEST_F(FormDialogEdit, AWriteReachesOnlyTheRowShownInATableWithChildren)
{
    const struct {
        const char* name;
        QStringList setUp;
        const char* afterOpen;  // another user's statement once the rows are read
        int row;
        const char* updated;
        const char* deleted;
    } cases[] = {
        {"Par",
         {R"(CREATE TABLE "EditOwner"."Par" (id int, v varchar(20)))",
          R"(CREATE TABLE "EditOwner"."Kid" (id int, v varchar(20)))",
          R"(WITH p AS (INSERT INTO "EditOwner"."Par" VALUES (1, 'par')) INSERT INTO "EditOwner"."Kid" VALUES (1, 'kid'))"},
         R"(ALTER TABLE "EditOwner"."Kid" INHERIT "EditOwner"."Par")", 1, "Kid:kid,Par:ours", "Kid:kid"},
        {"Parts",
         {R"(CREATE TABLE "EditOwner"."Parts" (id int, v varchar(20)) PARTITION BY LIST (id))",
          R"(CREATE TABLE "EditOwner"."One" PARTITION OF "EditOwner"."Parts" FOR VALUES IN (1))",
          R"(CREATE TABLE "EditOwner"."Two" PARTITION OF "EditOwner"."Parts" FOR VALUES IN (2))",
          R"(INSERT INTO "EditOwner"."Parts" VALUES (1, 'one'), (2, 'two'))"},
         nullptr, 2, "One:one,Two:ours", "One:one"},
    };
    for (const auto& c : cases) {
        for (const QString& statement : c.setUp)
            ASSERT_TRUE(sql(statement)) << statement.toStdString();
        const QString rows = QStringLiteral(R"(SELECT string_agg(c.relname || ':' || t.v, ',' ORDER BY c.relname))"
                                            R"( FROM "EditOwner"."%1" t JOIN pg_class c ON c.oid = t.tableoid)")
                                 .arg(c.name);
        open(c.name);
        if (c.afterOpen) {
            ASSERT_TRUE(sql(c.afterOpen));
        }
        next(c.row - 1);
        type(2, "ours");
        choose("mnuUpdateRow");
        EXPECT_EQ(first(rows), c.updated) << c.name;
        choose("mnuDeleteExecute");
        EXPECT_EQ(first(rows), c.deleted) << c.name;
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    }
}

// A row a trigger skips is not another user's change, and what the trigger
// did meanwhile is rolled back with the statement.
TEST_F(FormDialogEdit, ARowATriggerSkipsIsReportedAsSuchAndNothingIsWritten)
{
    for (const char* statement : {
             R"(CREATE TABLE "EditOwner"."Kept" (id int, v varchar(20)))",
             R"(CREATE TABLE "EditOwner"."Log" (what text))",
             R"(INSERT INTO "EditOwner"."Kept" VALUES (1, 'mine'))",
             R"(CREATE FUNCTION "EditOwner".skip() RETURNS trigger LANGUAGE plpgsql AS)"
             R"( $$BEGIN INSERT INTO "EditOwner"."Log" VALUES (TG_OP); RETURN NULL; END$$)",
             R"(CREATE TRIGGER skip BEFORE UPDATE OR DELETE ON "EditOwner"."Kept")"
             R"( FOR EACH ROW EXECUTE FUNCTION "EditOwner".skip())"})
        ASSERT_TRUE(sql(statement)) << statement;
    open("Kept");
    type(2, "ours");
    for (const char* command : {"mnuUpdateRow", "mnuDeleteExecute"}) {
        prompt.clear();
        choose(command);
        ASSERT_EQ(messages().size(), 1) << command;
        EXPECT_TRUE(messages().first().contains("The server did not change the row: a trigger or rule skipped it; "
                                                "nothing was written"))
            << messages().first().toStdString();
        EXPECT_EQ(first(R"(SELECT id || v FROM "EditOwner"."Kept")"), "1mine") << command;
        EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Log")"), "0") << command;
    }
}

// A copy of the row shown writes what the user did not touch as it was read;
// a box the user emptied means NULL, or DEFAULT where there is one.
TEST_F(FormDialogEdit, InsertCopiesTheRowShownAsRead)
{
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."Copied" (id int, a varchar(10), b varchar(10), c varchar(10),)"
                    R"( d varchar(10) DEFAULT 'dflt'))"));
    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Copied" VALUES (1, '', '?', NULL, ''))"));
    open("Copied");
    const struct {
        QList<std::pair<int, const char*>> typed;  // in order
        const char* id;
        const char* stored;
    } cases[] = {
        {{{1, "2"}}, "2", "2||?|null|"},
        {{{1, "3"}, {3, ""}, {5, "z"}, {5, ""}}, "3", "3||null|null|dflt"},
    };
    for (const auto& c : cases) {
        choose("mnuNavigateFirst");
        ASSERT_EQ(value(1), "1");
        for (const auto& [field, text] : c.typed)
            type(field, text);
        protocol.setText(QString());
        choose("mnuInsertExecute");
        EXPECT_EQ(first(QStringLiteral(R"(SELECT concat_ws('|', id, coalesce(a, 'null'), coalesce(b, 'null'),)"
                                       R"( coalesce(c, 'null'), coalesce(d, 'null')) FROM "EditOwner"."Copied" WHERE id = %1)")
                            .arg(c.id)),
                  c.stored);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// Dates, time stamps and times as the server holds them (infinity, era,
// offset, a year past 9999, a time with zone, a long interval), in a zone
// whose clocks go back on 2024-10-27, so 02:30 comes twice.
class FormDialogStamps : public FormDialogEdit {
protected:
    void SetUp() override
    {
        FormDialogEdit::SetUp();
        for (const auto& connection : {session, own})
            ASSERT_TRUE(DblTest::execute(connection, "SET TimeZone = 'Europe/Berlin'"));
        ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."Stamps" (id int, d date, ts timestamp, tz timestamptz,)"
                        R"( tt timetz, iv interval, t time))"));
        ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Stamps" VALUES)"
                        R"( (1, 'infinity', 'infinity', 'infinity', '10:00:00+01',)"
                        R"(  '1 year 2 mons 3 days 04:05:06.789012 ago', '24:00'),)"
                        R"( (2, '-infinity', '-infinity', '-infinity', '23:59:59.999999-14:59', '-178000000 years', '00:00'),)"
                        R"( (3, '0044-03-15 BC', '0044-03-15 10:00:00.5 BC', '0044-03-15 10:00:00.5+01 BC', '10:00+05:30',)"
                        R"(  '1 day', '10:00:00.25'),)"
                        R"( (4, '10000-01-01', '10000-01-01 10:00', '2024-10-27 02:30:00.25+02', NULL, NULL, NULL),)"
                        R"( (5, '9999-12-31', '9999-12-31 23:59:59', '2024-10-27 02:30:00.25+01', NULL, NULL, NULL))"));
        open("Stamps");
    }

    // The server's text of the values of row `id` but its id, a "|" after each.
    QString stored(int id) const
    {
        return first(QStringLiteral(R"(SELECT concat(d, '|', ts, '|', tz, '|', tt, '|', iv, '|', t, '|'))"
                                    R"( FROM "EditOwner"."Stamps" WHERE id = %1)")
                         .arg(id));
    }
    // The texts of the boxes but the id's, as stored() writes them (an empty
    // text for NULL).
    QString shown() const
    {
        QString texts;
        for (int field = 2; field <= 7; ++field)
            texts += (value(field) == "?" ? QString() : value(field)) + '|';
        return texts;
    }
};

TEST_F(FormDialogStamps, TheBoxesShowTheServersText)
{
    for (int id = 1; id <= 5; ++id) {
        choose(id == 1 ? "mnuNavigateFirst" : "mnuNavigateNext");
        ASSERT_EQ(value(1), QString::number(id));
        EXPECT_EQ(shown(), stored(id)) << id;
    }
    EXPECT_TRUE(stored(3).startsWith("0044-03-15 BC|0044-03-15 10:00:00.5 BC|")) << stored(3).toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// An Insert copies every value the user did not change as stored.
TEST_F(FormDialogStamps, InsertCopiesEveryValueAsStored)
{
    for (int id = 1; id <= 5; ++id) {
        choose("mnuNavigateFirst");
        next(id - 1);
        ASSERT_EQ(value(1), QString::number(id));
        type(1, QString::number(10 + id));
        choose("mnuInsertExecute");
        EXPECT_EQ(stored(10 + id), stored(id)) << id;
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// A fraction of a second reaches the table digit for digit, never rounded
// into the next second or day, through every writer of the dialog: an
// update, a copy of the row shown, a new row and the filter.
TEST_F(FormDialogEdit, FractionsOfASecondAreWrittenAsTyped)
{
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."Times" (id int, ts timestamp(6), t time(6)))"));
    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Times" VALUES (1, '2024-01-01 00:00:00', '00:00:00'))"));
    open("Times");
    const auto stored = [this](int id) {
        return first(QStringLiteral(R"(SELECT ts || '|' || t FROM "EditOwner"."Times" WHERE id = %1)").arg(id));
    };
    const QString leapNight = "2024-02-29 23:59:59.999999|12:34:56.789012";
    type(2, "2024-02-29 23:59:59.999999");
    type(3, "12:34:56.789012");
    choose("mnuUpdateRow");
    EXPECT_EQ(stored(1), leapNight);

    choose("mnuNavigateFirst");
    ASSERT_EQ(value(1), "1");
    type(1, "2");
    choose("mnuInsertExecute");
    EXPECT_EQ(stored(2), leapNight);

    choose("mnuInsertNew");
    type(1, "3");
    type(2, "2024-12-31 23:59:59.5");
    type(3, "23:59:59.999999");
    choose("mnuInsertExecute");
    choose("mnuInsertNew");
    EXPECT_EQ(stored(3), "2024-12-31 23:59:59.5|23:59:59.999999");

    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Times" VALUES (9, '2024-03-01 00:00:00', '12:34:57'))"));
    auto equal = std::make_shared<TessaryMan::PredicateComp>();
    equal->setComparison(TessaryMan::PredicateCompareEqual);
    equal->setValue("2024-02-29 23:59:59.999999");
    qbe->qbeObject().filter().columnFilterList().at(1)->setPredicateComparison(equal);
    qbe->qbeObject().setUseFilter(true);
    choose("mnuRefresh");
    choose("mnuNavigateLast");
    EXPECT_EQ(rowInfo(), "2 / 2");
    EXPECT_EQ(value(1), "2");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// A date, time or time stamp reaches the table as typed through an update, a
// new row and the filter: with its offset, its era and an hour of 24, as psql
// reads the same text. One the server refuses is refused with its own message
// and nothing is written.
TEST_F(FormDialogEdit, DatesAndTimesAreWrittenWithTheirOffsetEraAndHour)
{
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."Typed" (id int, tz timestamptz, ts timestamp, t time, d date))"));
    // One row: an updated row moves to the end of the table's order.
    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Typed" VALUES (1, '2000-01-01 00:00:00+00', '2000-01-01 00:00:00',)"
                    R"( '00:00:00', '2000-01-01'))"));
    open("Typed");
    enum Field { Id = 1, Tz, Ts, T, D };
    const QStringList names = {"", "id", "tz", "ts", "t", "d"};
    const QStringList types = {"", "integer", "timestamptz", "timestamp", "time", "date"};
    const auto stored = [&](int id, int field) {
        return TessaryTest::adminSql(
            QStringLiteral(R"(SELECT %1::text FROM "EditOwner"."Typed" WHERE id = %2)").arg(names[field]).arg(id));
    };
    const auto asPsqlReads = [&](int field, const QString& typed) {
        return TessaryTest::adminSql(QStringLiteral("SELECT '%1'::%2::text").arg(typed, types[field]));
    };
    const struct {
        int field;
        const char* typed;
    } updates[] = {{Tz, "2024-06-01 10:00:00.5+05:30"}, {Tz, "2024-06-01 10:00:00+05:30"},
                   {Tz, "2024-06-01T10:00:00.25Z"},     {Tz, "2024-06-01 10:00:00-08"},
                   {T, "24:00:00"},                     {D, "0001-01-01 BC"},
                   {Ts, "2024-01-01 24:00:00"},         {Ts, "0044-03-15 10:00:00 BC"}};
    for (const auto& c : updates) {
        type(c.field, c.typed);
        choose("mnuUpdateRow");
        EXPECT_EQ(stored(1, c.field), asPsqlReads(c.field, c.typed)) << c.typed;
    }

    const QList<std::pair<int, const char*>> inserted = {
        {Tz, "2024-06-01 10:00:00.5+05:30"}, {Ts, "2024-01-01 24:00:00"}, {T, "24:00:00"}, {D, "0044-03-15 BC"}};
    choose("mnuInsertNew");
    type(Id, "2");
    for (const auto& [field, typed] : inserted)
        type(field, typed);
    choose("mnuInsertExecute");
    choose("mnuInsertNew");
    for (const auto& [field, typed] : inserted)
        EXPECT_EQ(stored(2, field), asPsqlReads(field, typed)) << typed;
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();

    // "=" and the value typed into the box beside it: the row of that instant,
    // not the one at the same clock time in UTC.
    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Typed" (id, tz) VALUES (3, '2024-06-01 10:00:00.5+00'))"));
    prompt.answerDialog([](QDialog& dialog) {
        dialog.show();
        QTest::keyClicks(dialog.focusWidget(), "024-06-01 10:00:00.5+05:30");
        dialog.findChild<QPushButton*>("cmdOk")->click();
        return int(QDialog::Accepted);
    });
    QTest::keyClicks(qbe->maskRows().at(Tz).cbExpression->lineEdit(), "2");
    choose("mnuRefresh");
    choose("mnuNavigateLast");
    EXPECT_EQ(rowInfo(), "1 / 1");
    EXPECT_EQ(value(Id), "2");
    prompt.clear();

    // An hour of 24 with a fraction is out of range for the server.
    const QString before = stored(2, Ts);
    type(Ts, "2024-01-01 24:00:00.5");
    choose("mnuUpdateRow");
    EXPECT_EQ(stored(2, Ts), before);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains("date/time field value out of range")) << messages().first().toStdString();
}

// A copy of the row shown writes its LONG values as they are stored, not as
// their boxes show their start; one the user imported is written as left.
TEST_F(FormDialogEdit, InsertCopiesLongValuesWhole)
{
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."LongCopy" (id int, a text, b text, c text, d bytea, e text))"));
    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."LongCopy" VALUES)"
                    R"( (1, E'multi\nline' || repeat('.', 300) || 'end', '', NULL, '\x00ff41', 'old'))"));
    open("LongCopy");
    const auto stored = [this](int id) {
        return first(QStringLiteral(R"(SELECT concat_ws('|', md5(a), coalesce(b, 'null'), coalesce(c, 'null'),)"
                                    R"( encode(d, 'hex'), coalesce(e, 'null')) FROM "EditOwner"."LongCopy" WHERE id = %1)")
                         .arg(id));
    };
    const QString original = stored(1);
    ASSERT_TRUE(original.endsWith("||null|00ff41|old")) << original.toStdString();
    const auto import = [this](int field, const QString& text) {
        QApplication::clipboard()->setText(text);
        box(field)->setFocus();
        choose("mnuImportFromClipboard");
    };
    const struct {
        int id;
        QList<std::pair<int, const char*>> imported;
        QString stored;
    } cases[] = {
        {2, {}, original},
        {3, {{2, ""}, {6, "new"}}, first(R"(SELECT md5(''))") + "||null|00ff41|new"},
    };
    for (const auto& c : cases) {
        choose("mnuNavigateFirst");
        ASSERT_EQ(value(1), "1");
        for (const auto& [field, text] : c.imported)
            import(field, text);
        type(1, QString::number(c.id));
        choose("mnuInsertExecute");
        EXPECT_EQ(stored(c.id), c.stored) << c.id;
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(FormDialogEdit, LongValuesAreSentAsBytes)
{
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."Longs" (id int PRIMARY KEY, t text, b bytea))"));
    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Longs" VALUES (1, 'old', NULL))"));
    open("Longs");
    qbe->qbeColumns().SetColumn(2, QByteArray("gr\xC3\xA4n"), 5, QString());
    protocol.setText(QString());
    choose("mnuUpdateRow");
    ASSERT_EQ(writes().size(), 1);
    EXPECT_TRUE(writes().first().startsWith(R"(UPDATE "EditOwner"."Longs" SET "t" = ? WHERE)")) << writes().first().toStdString();
    EXPECT_EQ(first(R"(SELECT t FROM "EditOwner"."Longs")"), QString::fromUtf8("gr\xC3\xA4n"));
    EXPECT_EQ(TessaryQCon::RowStatement::textBytes(QString::fromUtf8("\xC3\xA4z"), true), QByteArray("\xE4\0z\0", 4));
    EXPECT_EQ(TessaryQCon::RowStatement::textBytes(QString::fromUtf8("\xC3\xA4"), false), QByteArray("\xC3\xA4"));

    QTemporaryDir dir;
    QList<std::pair<int, int>> progress;  // Max, Value
    auto* bar = part<QProgressBar>("pgbFileStream");
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) { progress.append({bar->maximum(), v}); });
    QByteArray every;
    for (int byte = 0; byte < 256; ++byte)
        every.append(char(byte));
    const struct {
        QByteArray bytes;
        QList<std::pair<int, int>> progress;
    } files[] = {
        {QByteArray(32766, 'a'), {{1, 0}}},
        {QByteArray(32767, 'b'), {}},
        {every.repeated(384) + "x", {{4, 0}, {4, 1}, {4, 2}, {4, 3}}},
        {every, {{1, 0}}},
    };
    for (const auto& c : files) {
        const QString path = dir.filePath(QString::number(c.bytes.size()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        progress.clear();
        bar->reset();
        qbe->qbeColumns().SetColumn(3, QByteArray(), 0, path);
        choose("mnuUpdateRow");
        EXPECT_EQ(first(R"(SELECT octet_length(b) || ' ' || md5(b) FROM "EditOwner"."Longs")"),
                  QString::number(c.bytes.size()) + ' '
                      + QCryptographicHash::hash(c.bytes, QCryptographicHash::Md5).toHex());
        EXPECT_TRUE(bar->isHidden());
        if (!c.progress.isEmpty()) {
            EXPECT_EQ(progress, c.progress) << c.bytes.size();
        }
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FormDialogEdit, TheChangedRowQuestionStopsOnCancelAndFailure)
{
    open();
    const auto name = [this](int id) { return first(QStringLiteral(R"(SELECT name FROM "EditOwner"."Tab" WHERE id = %1)").arg(id)); };
    type(2, "cancelled");
    prompt.answer(PromptAnswer::Cancel);
    choose("mnuNavigateNext");
    const TessaryUtil::PromptRecord& asked = prompt.records().last();
    EXPECT_EQ(asked.text, "Update Last Changed Row ?");
    EXPECT_EQ(asked.title, "Form Dialog");
    EXPECT_EQ(asked.icon, TessaryUtil::PromptIcon::Question);
    EXPECT_EQ(asked.buttons, TessaryUtil::PromptButtons::YesNoCancel);
    EXPECT_EQ(rowInfo(), "1 / ?");
    EXPECT_EQ(value(2), "cancelled");

    // A Yes whose write fails keeps the row too.
    type(1, "?");
    prompt.answer(PromptAnswer::Yes);
    choose("mnuNavigateNext");
    ASSERT_GE(messages().size(), 3);
    EXPECT_EQ(messages().at(messages().size() - 2), "Update Last Changed Row ?");
    EXPECT_TRUE(messages().last().startsWith("Database error")) << messages().last().toStdString();
    EXPECT_EQ(rowInfo(), "1 / ?");

    type(1, "1");
    prompt.answer(PromptAnswer::Yes);
    choose("mnuNavigateNext");
    EXPECT_EQ(name(1), "cancelled");
    EXPECT_EQ(rowInfo(), "2 / ?");

    // Without confirmation the change is dropped unasked.
    info->userProfile()->setConfirmation(false);
    const qsizetype asks = prompt.records().size();
    type(2, "dropped");
    choose("mnuNavigateNext");
    EXPECT_EQ(prompt.records().size(), asks);
    EXPECT_EQ(name(2), "n2");
    EXPECT_EQ(rowInfo(), "3 / ?");
}

TEST_F(FormDialogEdit, NewRowModeInsertsAndLeaves)
{
    open();
    choose("mnuInsertNew");
    EXPECT_TRUE(action("mnuInsertNew")->isChecked());
    EXPECT_EQ(qbe->state().currentAction, QBE::actionInsert);
    EXPECT_EQ(value(1), "<DEFAULT SERIAL>");
    type(2, "new one");
    protocol.setText(QString());
    choose("mnuInsertExecute");
    EXPECT_EQ(writes(), QStringList{R"(INSERT INTO "EditOwner"."Tab" ("id", "name", "amount") VALUES ( DEFAULT , 'new one',  NULL ))"});
    EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Tab" WHERE name = 'new one')"), "1");
    // Still a new row, empty again; an unknown total stays unknown.
    EXPECT_TRUE(action("mnuInsertNew")->isChecked());
    EXPECT_EQ(value(2), "?");
    EXPECT_EQ(part<TessaryCCon::Navigation>("ctrDataScroll")->totalRows(), -1);

    // New in new-row mode drops the typed row and shows row 1.
    type(2, "dropped");
    choose("mnuInsertNew");
    EXPECT_FALSE(action("mnuInsertNew")->isChecked());
    EXPECT_EQ(rowInfo(), "1 / ?");
    EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Tab" WHERE name = 'dropped')"), "0");

    // A new row left in the mask by the report: asked about; Cancel stays.
    choose("mnuInsertNew");
    type(2, "asked");
    part<QPushButton>("cmdReport")->setEnabled(true);
    part<QPushButton>("cmdReport")->click();
    EXPECT_FALSE(action("mnuInsertNew")->isChecked());
    prompt.answer(PromptAnswer::Cancel);
    part<QPushButton>("cmdInsertNew")->setEnabled(true);
    part<QPushButton>("cmdInsertNew")->click();
    EXPECT_EQ(prompt.records().last().text, "Insert Current Row ?");
    for (const char* button : {"cmdDelete", "cmdUpdate", "cmdReport", "cmdInsertNew"})
        EXPECT_FALSE(part<QPushButton>(button)->isEnabled()) << button;
    EXPECT_FALSE(action("mnuInsertNew")->isChecked());
    EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Tab" WHERE name = 'asked')"), "0");
}

TEST_F(FormDialogEdit, ANewRowShowsANumberColumnsDefaultAsStored)
{
    ASSERT_TRUE(sql(R"(ALTER TABLE "EditOwner"."Tab" ALTER amount SET DEFAULT 0)"));
    open();
    choose("mnuInsertNew");
    EXPECT_EQ(value(3), "DEFAULT 0");
    type(2, "with default");
    choose("mnuInsertExecute");
    EXPECT_EQ(first(R"(SELECT amount FROM "EditOwner"."Tab" WHERE name = 'with default')"), "0.00");
}

TEST_F(FormDialogEdit, TheControlsKeysMoveAndTabWraps)
{
    open();
    qbe->activateWindow();
    box(1)->setFocus();
    const struct {
        Qt::Key key;
        const char* row;
    } keys[] = {{Qt::Key_F11, "2 / ?"}, {Qt::Key_PageUp, "3 / ?"}, {Qt::Key_F10, "2 / ?"},
                {Qt::Key_PageDown, "1 / ?"}, {Qt::Key_F12, "150 / 150"}, {Qt::Key_F9, "1 / 150"}};
    for (const auto& k : keys) {
        QTest::keyClick(QApplication::focusWidget(), k.key);
        EXPECT_EQ(rowInfo(), k.row) << k.key;
    }
    box(3)->setFocus();
    QTest::keyClick(box(3), Qt::Key_Tab);
    EXPECT_TRUE(box(1)->hasFocus());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FormDialogEdit, NothingRunsWhileRowsAreReadOrWritten)
{
    open();
    const auto post = [this](auto body) { QMetaObject::invokeMethod(qbe, body, Qt::QueuedConnection); };
    post([this] { QTest::keyClick(box(1), Qt::Key_F11); });
    post([this] { choose("mnuDeleteExecute"); });
    choose("mnuNavigateLast");
    QCoreApplication::processEvents();
    EXPECT_EQ(rowInfo(), "150 / 150");
    EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Tab")"), "150");

    // A slow update lets events run: a Refresh posted meanwhile runs nothing.
    ASSERT_TRUE(sql(R"(CREATE FUNCTION "EditOwner".slow() RETURNS trigger LANGUAGE plpgsql AS)"
                    R"( $$BEGIN PERFORM pg_sleep(0.3); RETURN NEW; END$$)"));
    ASSERT_TRUE(sql(R"(CREATE TRIGGER slow BEFORE UPDATE ON "EditOwner"."Tab" FOR EACH ROW EXECUTE FUNCTION "EditOwner".slow())"));
    type(2, "slow");
    protocol.setText(QString());
    post([this] { choose("mnuRefresh"); });
    choose("mnuUpdateRow");
    QCoreApplication::processEvents();
    EXPECT_EQ(first(R"(SELECT name FROM "EditOwner"."Tab" WHERE id = 150)"), "slow");
    EXPECT_EQ(protocol.text().count(QStringLiteral("SELECT * FROM \"EditOwner\".\"Tab\"\r\n")), 1);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FormDialogEdit, TheCommandsFollowTheDialogsState)
{
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."Empty" (id int PRIMARY KEY))"));
    const QStringList items{"mnuRefresh",       "mnuTablePaste",    "mnuInsertExecute", "mnuUpdateRow",
                            "mnuDeleteExecute", "mnuInsertNew",     "mnuNavigateFirst", "mnuNavigatePrevious",
                            "mnuNavigateNext",  "mnuNavigateLast",  "mnuReport",        "mnuShowSQL"};
    const QStringList buttons{"cmdInsert", "cmdUpdate", "cmdDelete", "cmdInsertNew",
                              "cmdRefresh", "cmdReport", "cmdRecord", "chkFilter"};
    const QStringList editButtons{"cmdInsert", "cmdUpdate", "cmdDelete", "cmdInsertNew"};
    const QStringList viewButtons{"cmdRefresh", "cmdReport", "cmdRecord", "chkFilter"};
    const QStringList rowItems{"mnuRefresh", "mnuInsertExecute", "mnuUpdateRow", "mnuDeleteExecute", "mnuInsertNew",
                               "mnuReport", "mnuShowSQL"};
    const struct {
        const char* state;
        std::function<void()> reach;
        QStringList enabled;
    } cases[] = {
        {"no table", [] {}, QStringList{"mnuRefresh"} + editButtons},
        {"no table, a catalog table held", [this] { info->dragObjects()->add(tableObject("Tab")); },
         QStringList{"mnuRefresh", "mnuTablePaste"} + editButtons},
        {"row 1", [this] { info->clearDragObjects(); open(); },
         rowItems + QStringList{"mnuNavigateNext", "mnuNavigateLast"} + buttons},
        {"last row fetched, total unknown", [this] { next(grid()->Rows() - 2); },
         rowItems + QStringList{"mnuNavigateFirst", "mnuNavigatePrevious", "mnuNavigateNext", "mnuNavigateLast"} + buttons},
        {"last row", [this] { choose("mnuNavigateLast"); },
         rowItems + QStringList{"mnuNavigateFirst", "mnuNavigatePrevious"} + buttons},
        {"read only", [this] { part<QCheckBox>("chkRdOnly")->setChecked(true); },
         QStringList{"mnuRefresh", "mnuNavigateNext", "mnuNavigateLast", "mnuReport", "mnuShowSQL"} + viewButtons},
        {"report", [this] { part<QCheckBox>("chkRdOnly")->setChecked(false); choose("mnuReport"); },
         QStringList{"mnuRefresh", "mnuReport", "mnuShowSQL"} + buttons},
        {"new row", [this] { choose("mnuReport"); choose("mnuInsertNew"); },
         QStringList{"mnuRefresh", "mnuInsertExecute", "mnuInsertNew", "mnuShowSQL", "cmdInsert", "cmdRefresh",
                     "cmdRecord", "chkFilter"}},
        {"no rows: a new row", [this] { choose("mnuInsertNew"); open("Empty"); },
         QStringList{"mnuRefresh", "mnuInsertExecute", "mnuInsertNew", "mnuShowSQL", "cmdInsert", "cmdRefresh",
                     "cmdRecord", "chkFilter"}},
        {"no rows, read only", [this] { part<QCheckBox>("chkRdOnly")->setChecked(true); },
         QStringList{"mnuRefresh", "mnuReport", "mnuShowSQL"} + viewButtons},
    };
    for (const auto& c : cases) {
        c.reach();
        emit qbe->menu()->aboutToShow();
        QStringList enabled;
        for (const QString& name : items) {
            if (action(name.toLatin1().constData())->isEnabled())
                enabled << name;
        }
        for (const QString& name : buttons) {
            if (part<QWidget>(name.toLatin1().constData())->isEnabled())
                enabled << name;
        }
        QStringList expected = c.enabled;
        enabled.sort();
        expected.sort();
        EXPECT_EQ(enabled, expected) << c.state;
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// The buttons follow the rows as the user sees them, the menu never opened.
TEST_F(FormDialogEdit, WithoutRowsUpdateAndDeleteAreDisabled)
{
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."One" (id int PRIMARY KEY))"));
    const struct {
        const char* step;
        const char* click;
    } cases[] = {
        {"the last row deleted", "cmdDelete"},
        {"new-row mode left", "mnuInsertNew"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."One" VALUES (1) ON CONFLICT DO NOTHING)"));
        open("One");
        if (QString::fromLatin1(c.click).startsWith("cmd")) {
            QTest::mouseClick(part<QPushButton>(c.click), Qt::LeftButton);
        } else {
            ASSERT_TRUE(sql(R"(DELETE FROM "EditOwner"."One")"));
            choose(c.click);  // into new-row mode
            choose(c.click);  // and out of it: the table is read again
        }
        EXPECT_EQ(grid()->Rows(), 1) << c.step;
        EXPECT_FALSE(part<QPushButton>("cmdUpdate")->isEnabled()) << c.step;
        EXPECT_FALSE(part<QPushButton>("cmdDelete")->isEnabled()) << c.step;
        EXPECT_TRUE(part<QPushButton>("cmdInsert")->isEnabled()) << c.step;
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(FormDialogEdit, CtrlCAndCtrlVFollowTheFocus)
{
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."Other" (id int PRIMARY KEY, label varchar(20)))"));
    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Other" VALUES (7, 'other'))"));
    open();
    qbe->activateWindow();
    info->dragObjects()->add(tableObject("Other"));
    QClipboard* clipboard = QApplication::clipboard();

    // Outside the value boxes Ctrl+C is the LONG export's, which does nothing
    // on a column that is not LONG, and Ctrl+V is Paste Table.
    auto* filter = part<QCheckBox>("chkFilter");
    filter->setFocus();
    clipboard->setText("kept");
    QTest::keyClick(filter, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "kept");
    QTest::keyClick(filter, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(value(1), "7");
    EXPECT_EQ(value(2), "other");

    // In a value box they copy and paste its text.
    box(2)->setFocus();
    box(2)->selectAll();
    QTest::keyClick(box(2), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "other");
    clipboard->setText("pasted");
    box(2)->selectAll();
    QTest::keyClick(box(2), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(value(2), "pasted");
    EXPECT_EQ(value(1), "7");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// A lost connection met by Update or Delete offers a reconnect. The failed
// statement is not repeated; declined, the row shown and what was typed stay,
// and the next command offers the reconnect again.
TEST_F(FormDialogEdit, ALostConnectionOffersAReconnect)
{
    open();
    next(2);
    TessaryTest::DrivenTimers timers(qbe, {{"tmrState", 10000}});
    // Ends the control's session; a reconnect opens the other user's anew.
    const auto loseConnection = [&] {
        TessaryTest::adminSql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = "
                              + probe.literal() + " AND pid <> " + first("SELECT pg_backend_pid()"));
    };
    const auto table = [this] {
        return first(R"(SELECT count(*) || ' ' || string_agg(name, ',' ORDER BY id) FROM "EditOwner"."Tab" WHERE id < 5)");
    };
    type(2, "typed");
    const struct {
        const char* step;
        bool lose;
        const char* command;
        PromptAnswer answer;
        const char* state;  // null: a new query shows the table's name
        const char* table;
        const char* shown;  // row and id shown
    } steps[] = {
        {"update, declined", true, "mnuUpdateRow", PromptAnswer::No, "No Database Connection", "4 n1,n2,n3,n4", "3 / ? 3"},
        // The closed result is opened again first, and the update then runs;
        // the row written comes back last.
        {"update, offered again", false, "mnuUpdateRow", PromptAnswer::Yes, nullptr, "4 n1,n2,typed,n4", "150 / 150 3"},
        {"delete, reconnected", true, "mnuDeleteExecute", PromptAnswer::Yes, "Reconnect successful.", "4 n1,n2,typed,n4", "150 / 150 3"},
        {"delete, declined", true, "mnuDeleteExecute", PromptAnswer::No, "No Database Connection", "4 n1,n2,typed,n4", "150 / 150 3"},
        {"delete, offered again", false, "mnuDeleteExecute", PromptAnswer::Yes, nullptr, "3 n1,n2,n4", "149 / 149 150"},
    };
    for (const auto& c : steps) {
        if (c.lose)
            loseConnection();
        prompt.clear();
        prompt.answer(PromptAnswer::Ok).answer(c.answer);  // the error, then Try Reconnect ?
        choose(c.command);
        ASSERT_EQ(messages().size(), 2) << c.step << ": " << messages().join('|').toStdString();
        EXPECT_TRUE(messages().first().contains("-708")) << c.step << ": " << messages().first().toStdString();
        EXPECT_EQ(prompt.records().last().text, "Try Reconnect ?") << c.step;
        EXPECT_EQ(prompt.records().last().buttons, TessaryUtil::PromptButtons::YesNo) << c.step;
        if (c.state) {
            EXPECT_EQ(executionState(), c.state) << c.step;
            timers.advance(10000);
            EXPECT_EQ(executionState(), "") << c.step;
        }
        EXPECT_EQ(table(), c.table) << c.step;
        EXPECT_EQ(rowInfo() + ' ' + value(1), c.shown) << c.step;
    }
    EXPECT_EQ(value(2), "n150");

    // A reconnect that fails switches the confirmation off for the session.
    loseConnection();
    probe.refuseLogins();
    prompt.answer(PromptAnswer::Ok).answer(PromptAnswer::Yes);
    choose("mnuDeleteExecute");
    ASSERT_FALSE(prompt.records().isEmpty());
    EXPECT_EQ(messages().last(), "Reconnect failed.");
    EXPECT_EQ(prompt.records().last().icon, TessaryUtil::PromptIcon::Critical);
    EXPECT_FALSE(info->userProfile()->confirmation());
}

// While Refresh reads the first block of rows, neither the Insert command
// nor insertCurrentRow writes the mask.
TEST_F(FormDialogEdit, NothingIsInsertedWhileRowsAreFetched)
{
    open();
    bool opening = true;
    bool seen = false;
    bool inserted = false;
    // Looks at every turn of the event loop until the rows are read.
    std::function<void()> whileReading = [&] {
        if (!opening || seen)
            return;
        if (!qbe->state().fetchRunning) {
            QMetaObject::invokeMethod(qbe, whileReading, Qt::QueuedConnection);
            return;
        }
        seen = true;
        choose("mnuInsertExecute");
        inserted = qbe->insertCurrentRow();
    };
    QMetaObject::invokeMethod(qbe, whileReading, Qt::QueuedConnection);
    choose("mnuRefresh");
    opening = false;
    ASSERT_TRUE(seen);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Tab")"), "150");
    EXPECT_EQ(rowInfo(), "1 / ?");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// A Refresh that finds the connection lost offers a reconnect as the row
// commands do; the reconnect does not refresh, the next Refresh does.
TEST_F(FormDialogEdit, ARefreshOnALostConnectionOffersAReconnect)
{
    open();
    next(2);
    for (const PromptAnswer answer : {PromptAnswer::No, PromptAnswer::Yes}) {
        TessaryTest::adminSql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = "
                              + probe.literal() + " AND pid <> " + first("SELECT pg_backend_pid()"));
        prompt.clear();
        prompt.answer(PromptAnswer::Ok).answer(answer);
        choose("mnuRefresh");
        EXPECT_EQ(messages(), (QStringList{"- 23104 Cannot load table definition", "Try Reconnect ?"}));
    }
    prompt.clear();
    choose("mnuRefresh");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(rowInfo() + ' ' + value(2), "1 / ? n1");
}

// After Last on a large table the row shown is written through the cursor,
// and the row is shown again where it is, not in the first block.
TEST_F(FormDialogEdit, WritesAfterLastShowTheRowWritten)
{
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."Big" (id int PRIMARY KEY, name varchar(20)))"));
    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Big" SELECT g, 'n' || g FROM generate_series(1, 100000) g)"));
    open("Big");
    choose("mnuNavigateLast");
    ASSERT_EQ(rowInfo(), "100000 / 100000");
    type(2, "last one");
    choose("mnuUpdateRow");
    EXPECT_EQ(first(R"(SELECT name FROM "EditOwner"."Big" WHERE id = 100000)"), "last one");
    EXPECT_EQ(rowInfo(), "100000 / 100000");
    EXPECT_EQ(value(1), "100000");
    EXPECT_EQ(value(2), "last one");
    EXPECT_LE(grid()->Rows() - 1, qbe->state().fetchBlockSize);

    choose("mnuNavigatePrevious");
    choose("mnuDeleteExecute");
    EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Big" WHERE id = 99999)"), "0");
    EXPECT_EQ(rowInfo(), "99998 / ?");
    EXPECT_EQ(value(1), "99998");
    choose("mnuNavigateNext");
    EXPECT_EQ(value(1), "100000");
    EXPECT_TRUE(messages().isEmpty());
}

// After New every box shows the NULL text. A box entered by a click has its
// text selected whole as one entered by Tab, so what is typed replaces the
// mark; a refused Insert puts the server's message on the state bar, while
// the message itself goes to the message box or to the status window shown.
TEST_F(FormDialogEdit, ANewRowTakesWhatIsTypedOverTheNullText)
{
    ASSERT_TRUE(sql(R"(CREATE TABLE "EditOwner"."Stamped" (id integer PRIMARY KEY, stamp timestamp(1), note varchar(20)))"));
    ASSERT_TRUE(sql(R"(INSERT INTO "EditOwner"."Stamped" VALUES (1, '2024-01-01 10:00', 'one'))"));
    QStringList states;
    QObject::connect(qbe, &QBE::SetState, [&states](const QString& state, bool) { states << state; });
    open("Stamped");
    qbe->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(qbe));
    QTest::mouseClick(part<QPushButton>("cmdInsertNew"), Qt::LeftButton);
    ASSERT_EQ(value(1) + value(2) + value(3), "???");
    // A click behind the mark, where a user clicks into a box.
    const auto clickAndType = [this](int row, const QString& text) {
        QTest::mouseClick(box(row), Qt::LeftButton, {}, QPoint(box(row)->width() - 4, box(row)->height() / 2));
        QTest::keyClicks(box(row), text);
    };
    clickAndType(2, "2025-01-02 03:04:05.5");
    clickAndType(1, "7");
    clickAndType(3, "typed");
    EXPECT_EQ(value(1), "7");
    EXPECT_EQ(value(2), "2025-01-02 03:04:05.5");
    QTest::mouseClick(part<QPushButton>("cmdInsert"), Qt::LeftButton);
    EXPECT_EQ(first(R"(SELECT concat_ws('|', stamp, note) FROM "EditOwner"."Stamped" WHERE id = 7)"),
              "2025-01-02 03:04:05.5|typed");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_TRUE(states.isEmpty()) << states.join('|').toStdString();

    // The id left at the NULL text: the server refuses the row.
    clickAndType(3, "no id");
    for (const bool statusWindowShown : {false, true}) {
        protocol.setVisible(statusWindowShown);
        prompt.clear();
        states.clear();
        QTest::mouseClick(part<QPushButton>("cmdInsert"), Qt::LeftButton);
        ASSERT_EQ(states.size(), 1) << statusWindowShown;
        EXPECT_TRUE(states.first().startsWith(R"(Insert refused: null value in column "id")"))
            << states.first().toStdString();
        EXPECT_EQ(messages().size(), statusWindowShown ? 0 : 1) << messages().join('|').toStdString();
        EXPECT_EQ(value(3), "no id");
        EXPECT_EQ(qbe->state().currentAction, QBE::actionInsert);
    }
    EXPECT_EQ(first(R"(SELECT count(*) FROM "EditOwner"."Stamped")"), "2");
}

// The server writes an updated row anew, and the table's order may return it
// elsewhere: the form shows the row written, where it now stands.
TEST_F(FormDialogEdit, AnUpdateShowsTheRowItWrote)
{
    const struct {
        const char* table;
        const char* columns;
        const char* rows;
        const char* typed;  // into the second field
        const char* shown;  // the row's fields and its place after the Update
        const char* stored;  // the second column in order, the other user reads it
    } cases[] = {
        {"Keyed", "id int PRIMARY KEY, name varchar(20)", "(1, 'a'), (2, 'b'), (3, 'c')", "changed",
         "1|changed 3 / 3", "b,c,changed"},
        // Without a key, the row agrees in every field with what was shown...
        {"Twins", "a int, b varchar(5)", "(1, 'x'), (1, 'x'), (1, 'x')", "y", "1|y 3 / 3", "x,x,y"},
        // ... or in those the user did not type, when the server writes the
        // typed value its own way.
        {"Amounts", "a int, n numeric(8,2)", "(1, 1), (2, 2), (3, 3)", "5", "1|5.00 3 / 3", "2.00,3.00,5.00"},
    };
    for (const auto& c : cases) {
        const QString table = QStringLiteral(R"("EditOwner"."%1")").arg(c.table);
        ASSERT_TRUE(sql(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, c.columns))) << c.table;
        ASSERT_TRUE(sql(QStringLiteral("INSERT INTO %1 VALUES %2").arg(table, c.rows))) << c.table;
        open(c.table);
        choose("mnuNavigateFirst");
        ASSERT_EQ(rowInfo(), "1 / 3") << c.table;
        type(2, c.typed);
        QTest::mouseClick(part<QPushButton>("cmdUpdate"), Qt::LeftButton);
        EXPECT_EQ(value(1) + '|' + value(2) + ' ' + rowInfo(), c.shown) << c.table;
        const QString second = QString(c.columns).section(',', 1).trimmed().section(' ', 0, 0);
        EXPECT_EQ(first(QStringLiteral("SELECT string_agg(%1::text, ',' ORDER BY %1) FROM %2").arg(second, table)),
                  c.stored)
            << c.table;
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}
