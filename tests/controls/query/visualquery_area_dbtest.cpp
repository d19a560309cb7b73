/*
 * Checks how the visual query's table area gains, places, arranges, joins and loses its boxes. One
 * fixture signs a probe role in to a real database and builds oddly named tables, a view and
 * synonyms; the other feeds the control fixed columns so that positions and drags can be checked
 * without a connection. In both, a table reaches the control as an owner, a name and a kind,
 * becomes a box in a numbered slot, and is then read back through its rows, its position, the
 * dirty flag and the Activate signal. Waiting drags live in the shared GlobalInfo, so tests count
 * its drag objects to see whether a payload was used up. Prompts are scripted, and an answer must
 * be queued before the call that opens the prompt.
 */
#include "controls/query/visualquery/visualquery.h"

#include "controls/catalogview/catalogview.h"
#include "controls/catalogview/frmchoosetable.h"
#include "controls/common/qtable.h"
#include "controls/query/results/textdrag.h"
#include "controls/query/visualquery/join.h"
#include "controls/query/visualquery/tablecolumns.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "platform/treeview/treeview.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using TessaryCCon::QTable;
using TessaryQCon::VisualQuery;

// Stands outside the unnamed namespace because gtest finds PrintTo by argument-dependent lookup,
// and QString belongs to the global namespace. Without it a failed comparison would not print the
// text readably.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Separates the fields in payload names and row tags. A control character is used, so the quotes,
// dots and semicolons in the names below cannot be taken for a field border.
const QChar sep(4);
const TessaryTest::ProbeRole probe(QStringLiteral("VQ'AREA"), QStringLiteral("area"));
// The names are held here as the catalog stores them. In the SQL of SetUp the inner double quote
// is doubled, so Ar"e'a;S is written "Ar""e'a;S".
const QString schema = QStringLiteral("Ar\"e'a;S");
const QString orders = QStringLiteral("Or\"d'er;s");
const QString lineNo = QStringLiteral("Li\"ne'No;");

// Builds the object name as quoted owner, quoted name and kind, joined by sep. Quotes inside a
// name are not doubled, unlike in SQL, so the fields have to be split at sep and not at the
// quotes.
std::shared_ptr<TessaryMan::TableObject> tablePayload(const QString& owner, const QString& name, int kind)
{
    auto payload = std::make_shared<TessaryMan::TableObject>();
    payload->setFormat(TessaryMan::DBOTable);
    payload->setObjectName('"' + owner + '"' + sep + '"' + name + '"' + sep + QString::number(kind));
    return payload;
}

// Gives the rows in display order, with [key] added where the row's image is "Key", so one list
// comparison covers text, order and key marks. The const_cast is needed to call columns(); the box
// is only read.
QStringList texts(const QTable& box)
{
    QStringList rows;
    for (const auto& [key, row] : *const_cast<QTable&>(box).columns())
        rows << row->text() + (row->image().toString() == "Key" ? "[key]" : "");
    return rows;
}

// Dereferences the slot without a check, so a test must know that the slot is in use, which the
// tests mostly secure by asserting lstTable(index) first.
QTable& box(const VisualQuery& vq, int index)
{
    return *vq.lstTable(index);
}

// Counts used slots instead of looking for the last one, since removing a box leaves a gap. Slot 0
// is left out because it holds the template, not a loaded table.
int boxCount(const VisualQuery& vq)
{
    int count = 0;
    for (int index = 1; index <= VisualQuery::maxTables; ++index)
        count += vq.lstTable(index) ? 1 : 0;
    return count;
}

QRectF placeOf(const VisualQuery& vq, int index)
{
    return box(vq, index).geometryTwips();
}

// The probe's schema with tables, a view and synonyms whose names hold
// quotes, a semicolon and mixed case.
class TableArea : public ::testing::Test {
protected:
    // Synonym rows left over from an earlier run are deleted before the role is created. The role
    // must exist before the grant and the sign-in, and the sign-in must come before a connection
    // is asked for.
    void SetUp() override
    {
        removeSynonyms();
        probe.create();
        TessaryTest::adminSql("GRANT CREATE ON SCHEMA public TO " + probe.quoted());
        manager = info->conMan();
        probe.signIn(*manager);
        manager->setProtWindow(&protocol);
        // A failed assertion here ends SetUp and gtest skips the test body, but TearDown still
        // runs. It then meets a null vq, which reset() accepts.
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           session));
        // Order matters: the schema comes before its tables, and the orders table before the view
        // and synonyms that refer to it. Its two-column primary key is what gives two rows a key
        // mark, and "Empty" has no columns at all.
        for (const char* statement :
             {R"(CREATE SCHEMA "Ar""e'a;S")",
              R"(CREATE TABLE "Ar""e'a;S"."Or""d'er;s" ("Id" integer, "Li""ne'No;" integer, "MixedCase" varchar(20),
                 "note" date, PRIMARY KEY ("Id", "Li""ne'No;")))",
              R"(CREATE TABLE "Ar""e'a;S"."Empty" ())",
              R"(CREATE VIEW "Ar""e'a;S"."Or""ders'V" AS SELECT "MixedCase", "Id" FROM "Ar""e'a;S"."Or""d'er;s")",
              R"(CREATE SYNONYM "Syn'Priv" FOR "Ar""e'a;S"."Or""d'er;s")",
              R"(CREATE PUBLIC SYNONYM "Or""d'er;s" FOR "Ar""e'a;S"."Or""d'er;s")"})
            ASSERT_TRUE(DblTest::execute(session, QString::fromUtf8(statement))) << statement;
        vq = std::make_unique<VisualQuery>();
        vq->resize(900, 600);
        vq->setGlobalInfo(info);
        // The control gets a connection of its own, apart from session, so a test can end the
        // control's backend without losing the fixture's.
        vq->setConnection(connection());
        vq->show();
    }

    // Releases from the user down to the owner: the control with its connection, the fixture's
    // session, the manager, and then the role itself. The registry rows are deleted separately, by
    // owner name.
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

    // Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and so do not compile
    // in a function that returns one. After a failure the test goes on with whatever own holds.
    std::shared_ptr<TessaryDBL::Connection> connection()
    {
        std::shared_ptr<TessaryDBL::Connection> own;
        EXPECT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, own));
        return own;
    }

    // Hands a table to the control the way a dragged catalog object arrives; it has nothing to do
    // with an SQL DROP. The kind has to fit the object, as the view and the synonyms show.
    void drop(const QString& owner, const QString& name, int kind = TessaryMan::cmTable)
    {
        vq->setDBOTable(tablePayload(owner, name, kind));
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    // The manager is given this object's address. Being declared before info and manager, it is
    // destroyed after them, so the pointer stays valid for as long as they hold it.
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::shared_ptr<TessaryDBL::Connections> manager;
    std::shared_ptr<TessaryDBL::Connection> session;
    std::unique_ptr<VisualQuery> vq;
};

}  // namespace

TEST_F(TableArea, BoxesListTheCatalogsColumnsAndDescribeEachRow)
{
    // Names go into the query as string literals, so each apostrophe is doubled: O'X becomes
    // 'O''X', and T'' with its two apostrophes becomes 'T''''', that is four inside the closing
    // one.
    EXPECT_EQ(TessaryQCon::CatalogColumnSource::columnQuery("O'X", "T''"),
              "SELECT columnname,mode,datatype,codetype from domain.columns WHERE "
              "relationid = ANY ((SELECT domain.relation_oids('O''X', 'T''''', 't'))::oid[])");
    // The star row comes first, followed by the columns in table order, so row 2 is the first real
    // column and "MixedCase" is row 4. Later indexes into the rows count this way.
    const QStringList ordersRows = {"*", "Id[key]", lineNo + "[key]", "MixedCase", "note"};
    struct Case {
        QString owner;
        QString name;
        int kind;
        QString caption;
        QStringList rows;
    };
    // The synonym's box keeps the synonym's owner and name in its caption but shows the columns
    // and key marks of the table behind it. The view lists its columns in its own order and
    // without a key, and the table without columns still has its star row.
    const Case cases[] = {
        {schema, orders, TessaryMan::cmTable, schema + '.' + orders, ordersRows},
        {schema, "Or\"ders'V", TessaryMan::cmView, schema + ".Or\"ders'V", {"*", "MixedCase", "Id"}},
        {probe.name(), "Syn'Priv", TessaryMan::cmSynonym, probe.name() + ".Syn'Priv", ordersRows},
        {schema, "Empty", TessaryMan::cmTable, schema + ".Empty", {"*"}},
    };
    QSignalSpy activated(vq.get(), &VisualQuery::Activate);
    for (int index = 1; index <= 4; ++index) {
        const Case& c = cases[index - 1];
        drop(c.owner, c.name, c.kind);
        ASSERT_TRUE(vq->lstTable(index)) << c.name.toStdString();
        EXPECT_EQ(box(*vq, index).caption(), c.caption);
        EXPECT_EQ(texts(box(*vq, index)), c.rows) << c.name.toStdString();
        // Boxes added without a position all land at 50, 50, on top of one another; nothing
        // spreads them out until a menu command or the user does.
        EXPECT_EQ(placeOf(*vq, index).topLeft(), QPointF(50, 50));
        EXPECT_EQ(vq->currentTable(), index);
    }
    EXPECT_EQ(activated.size(), 4);
    EXPECT_TRUE(vq->isDirty());

    // A row carries the box's description, its column and the column's types;
    // the synonym's rows carry the synonym.
    const QString tableInfo = '"' + schema + '"' + sep + '"' + orders + '"' + sep + "1" + sep + "1" + sep + "1";
    auto rows = box(*vq, 1).columns();
    EXPECT_EQ(rows->item(1)->tag().toString(), tableInfo + sep + "*" + sep + "0*" + sep + "0");
    EXPECT_EQ(rows->item(4)->tag().toString(), tableInfo + sep + "\"MixedCase\"" + sep + "2" + sep + "1");
    EXPECT_EQ(rows->item(3)->tag().toString(), tableInfo + sep + '"' + lineNo + '"' + sep + "7" + sep + "0");
    // The row's key repeats the box description and the quoted column but leaves out the type
    // fields. Since slot and occurrence are part of it, the same column in two boxes has two
    // different keys.
    EXPECT_EQ(rows->item(3)->key(), "Key2:" + tableInfo + sep + '"' + lineNo + '"');
    EXPECT_EQ(box(*vq, 3).columns()->item(5)->tag().toString(),
              '"' + probe.name() + '"' + sep + "\"Syn'Priv\"" + sep + "6" + sep + "3" + sep + "1" + sep + "\"note\""
                  + sep + "9" + sep + "0");
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(TableArea, RefusedTablesAddNoBox)
{
    QSignalSpy activated(vq.get(), &VisualQuery::Activate);
    // A public synonym named like a table is refused with a plain message.
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    drop(probe.name(), orders, TessaryMan::cmSynonym);
    ASSERT_EQ(prompt.records().size(), 1);
    const TessaryUtil::PromptRecord& message = prompt.records().first();
    EXPECT_EQ(message.text, "Public synonym not allowed, table exists with same tablename.");
    EXPECT_EQ(message.title, "");
    EXPECT_EQ(message.icon, TessaryUtil::PromptIcon::NoIcon);
    EXPECT_EQ(message.buttons, TessaryUtil::PromptButtons::Ok);
    EXPECT_EQ(boxCount(*vq), 0);
    EXPECT_EQ(activated.size(), 0);
    EXPECT_FALSE(vq->isDirty());

    // Sixteen boxes stand; the seventeenth adds nothing but still activates.
    for (int n = 1; n <= 17; ++n)
        drop(schema, "Empty");
    EXPECT_EQ(boxCount(*vq), 16);
    // The first box of a name has no suffix, so the sixteenth ends in _15. The prompt count below
    // stays at the earlier one, which shows that the extra table is dropped without a message.
    EXPECT_EQ(box(*vq, 16).caption(), schema + ".Empty_15");
    EXPECT_EQ(activated.size(), 17);
    EXPECT_EQ(prompt.records().size(), 1);
}

TEST_F(TableArea, ABoxWhoseColumnsCannotBeReadShowsItsCaptionAlone)
{
    // The process id is read through the control's own connection, so the admin ends exactly the
    // backend that the next column read will use.
    const QString pid = DblTest::firstValue(vq->connection(), "SELECT pg_backend_pid()");
    TessaryTest::adminSql("SELECT pg_terminate_backend(" + pid + ")");
    drop(schema, orders);
    ASSERT_TRUE(vq->lstTable(1));
    EXPECT_EQ(box(*vq, 1).caption(), schema + '.' + orders);
    // The box is added and captioned although reading its columns fails. Not even the star row
    // appears, unlike for a table that was read and has no columns.
    EXPECT_EQ(box(*vq, 1).columns()->count(), 0);
    EXPECT_TRUE(box(*vq, 1).isVisible());
}

TEST_F(TableArea, TablesArriveByDropGetTableAndPaste)
{
    // A drop on the area: the box stands at the drop point, the payloads go.
    info->addTableObject(0, tablePayload(schema, orders, 1)->objectName(), TessaryMan::DBOTable);
    auto* area = vq->findChild<QWidget*>("fraTable");
    QMimeData mime;
    mime.setText("not read");
    QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The drag offers copy and move, and the area settles on copy.
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent dropped(QPointF(20, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &dropped);
    ASSERT_TRUE(vq->lstTable(1));
    // Events count pixels and boxes twips, at 15 twips a pixel, so the point 20, 10 becomes 300,
    // 150.
    EXPECT_EQ(placeOf(*vq, 1).topLeft(), QPointF(300, 150));
    EXPECT_EQ(info->dragObjects()->count(), 0);
    QDragEnterEvent again(QPoint(20, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &again);
    // The first drop used up the payload. The same drag is now refused, because acceptance hangs
    // on a waiting payload and not on the mime data.
    EXPECT_FALSE(again.isAccepted());

    // Get Table: Cancel adds nothing, OK adds the chosen table at the menu's
    // point; a waiting payload enables Paste Table there.
    info->addTableObject(0, tablePayload(schema, orders, 1)->objectName(), TessaryMan::DBOTable);
    // Gives the menu its point in twips, and the tables and payloads added from the menu are
    // placed there. The payload is added before this call so that Paste Table is enabled.
    vq->checkMenus(VisualQuery::areaTables, 1200, 900);
    // Queues the script first and then triggers the action, which opens the dialog and runs the
    // script before trigger() returns. The script walks from the Tables folder through the schema
    // to the table, expanding a node before it looks for the next, and its result is the one the
    // dialog's own button set.
    const auto choose = [&](bool ok) {
        prompt.answerDialog([&, ok](QDialog& dialog) {
            auto& chooser = static_cast<TessaryCV::frmChooseTable&>(dialog);
            auto& tree = chooser.ctlCM().tree();
            for (const QString& step : {QStringLiteral("Tables"), schema, QStringLiteral("Empty")}) {
                const auto found = tree.findItems(step, Qt::MatchExactly | Qt::MatchRecursive);
                EXPECT_FALSE(found.isEmpty()) << step.toStdString();
                // Stops before first() is called on an empty list. The button is still pressed
                // afterwards, so the dialog ends and the test reports the missing step instead of
                // hanging.
                if (found.isEmpty())
                    break;
                auto* node = static_cast<PlatformTreeView::Node*>(found.first());
                node->setExpanded(true);
                tree.setSelectedItem(node);
            }
            (ok ? chooser.cmdOk() : chooser.cmdCancel()).click();
            return chooser.result();
        });
        vq->menuItem("mnuTableGet")->trigger();
    };
    choose(false);
    EXPECT_EQ(boxCount(*vq), 1);
    choose(true);
    ASSERT_TRUE(vq->lstTable(2));
    EXPECT_EQ(box(*vq, 2).caption(), schema + ".Empty");
    EXPECT_EQ(placeOf(*vq, 2).topLeft(), QPointF(1200, 900));

    // Paste Table twice: the next occurrences at the menu's point, the payload kept.
    ASSERT_TRUE(vq->menuItem("mnuTablePaste")->isEnabled());
    vq->menuItem("mnuTablePaste")->trigger();
    vq->menuItem("mnuTablePaste")->trigger();
    ASSERT_TRUE(vq->lstTable(4));
    // Slot 1 already shows this table from the drop, so the two pasted boxes are its second and
    // third occurrence and get the suffixes _1 and _2.
    EXPECT_EQ(box(*vq, 3).caption(), schema + '.' + orders + "_1");
    EXPECT_EQ(box(*vq, 4).caption(), schema + '.' + orders + "_2");
    // Field 4, counted from zero, is the occurrence number. It counts from one while the caption's
    // suffix counts from zero, so the box captioned _2 carries 3.
    EXPECT_EQ(box(*vq, 4).columns()->item(2)->tag().toString().section(sep, 4, 4), "3");
    EXPECT_EQ(placeOf(*vq, 4).topLeft(), QPointF(1200, 900));
    EXPECT_EQ(info->dragObjects()->count(), 1);

    // Each way of removing a box or inserting a column changes the design.
    vq->sprColumn().setCol(1);
    // The lambdas look their box up when they run, not when the array is built. Boxes 4 and 3 go
    // first, leaving the dropped and the chosen table; then row 4 of box 1, "MixedCase", is
    // inserted.
    const std::function<void()> changes[] = {
        [&] { emit box(*vq, 4).DeleteMe(); },
        [&] { emit box(*vq, 3).CloseClick(); },
        [&] { emit box(*vq, 1).ColumnDblClick(box(*vq, 1).columns()->item(4).get()); },
    };
    for (const auto& change : changes) {
        // Cleared before each change, as the flag would otherwise still be set from the one before
        // and prove nothing.
        vq->setIsDirty(false);
        change();
        EXPECT_TRUE(vq->isDirty());
    }
    EXPECT_EQ(boxCount(*vq), 2);
    EXPECT_EQ(vq->sprColumn().TextMatrix(0, 1), schema + '.' + orders + ".MixedCase");
}

// Calls arriving while a box loads are refused; the control may even go.
TEST_F(TableArea, WhileABoxLoadsNothingElseStarts)
{
    bool sawBusy = false;
    // The timer is posted before the load starts and fires when the load lets events through, so
    // its calls arrive in the middle of it. A payload is added first to give the drop and Paste
    // Table something they could take.
    QTimer::singleShot(0, vq.get(), [&] {
        sawBusy = vq->busy();
        info->addTableObject(0, tablePayload(schema, "Empty", 1)->objectName(), TessaryMan::DBOTable);
        vq->fraTable_OLEDragDrop(100, 100);
        drop(schema, "Empty");
        vq->mnuTablePaste_Click();
        vq->mnuTableGet_Click();
        vq->mnuTablesClear_Click();
    });
    drop(schema, orders);
    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(vq->busy());
    EXPECT_EQ(boxCount(*vq), 1);
    // The star and the four columns are all there, so the load finished undisturbed, and the
    // untouched payload shows that neither the drop nor the paste took it.
    EXPECT_EQ(texts(box(*vq, 1)).size(), 5);
    EXPECT_EQ(info->dragObjects()->count(), 1);
    EXPECT_TRUE(prompt.records().isEmpty());

    // Ownership leaves the fixture, as the timer deletes the control; otherwise TearDown would
    // delete it a second time. The QPointer turns null on deletion, and setDBOTable must return
    // without touching the control again.
    QPointer<VisualQuery> control = vq.release();
    QTimer::singleShot(0, [&] { delete control.data(); });
    control->setDBOTable(tablePayload(schema, orders, 1));
    EXPECT_TRUE(control.isNull());
}

namespace {

// Columns handed in without a database: two tables with a shared column name.
class FixedColumns : public TessaryQCon::TableColumnSource {
public:
    // The table's name picks the outcome: BROKEN gives one column and a broken read, GONE a
    // default result, and other names three columns. With S and T both have ID and NOTE, while
    // S_NAME and T_NAME differ, so rows can match by text or not.
    TessaryQCon::CatalogColumns columnsOf(const QString&, const QString& name, std::int32_t) override
    {
        if (name == "BROKEN")
            return {TessaryQCon::CatalogColumns::Broken, {{"A", "KEY", "INTEGER", ""}}};
        if (name == "GONE")
            return {};
        return {TessaryQCon::CatalogColumns::Read,
                {{"ID", "KEY", "INTEGER", ""}, {name + "_NAME", "OPT", "VARCHAR", "ASCII"}, {"NOTE", "OPT", "DATE", ""}}};
    }
};

// A drag that, instead of Qt's own loop, runs what the test does meanwhile.
class ScriptedDrag : public TessaryQCon::TextDrag {
public:
    // Runs the script inside the call, so to the control the drag is still going on while the test
    // hovers and drops, as it would be within a blocking drag loop.
    Qt::DropAction start(QWidget&, const QString& text, Qt::DropActions) override
    {
        texts << text;
        if (during)
            during();
        return Qt::CopyAction;
    }
    QStringList texts;
    std::function<void()> during;
};

// A control 5051 twips wide, so that its area is 5000 wide.
class TableLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The column source has to be set before a table is loaded, since this control is given no
        // connection to read columns from.
        vq.setGlobalInfo(info);
        vq.setTableColumnSource(std::make_shared<FixedColumns>());
        vq.setGeometryTwips({0, 0, 5051, 7200});
        vq.show();
    }

    // Returns the new box's slot, relying on the loaded box becoming the current one. Position 0,
    // 0 is the default here, not the control's own 50, 50.
    int load(const QString& name, float left = 0, float top = 0)
    {
        vq.loadTableDefinitions("O", name, TessaryMan::cmTable, left, top);
        return vq.currentTable();
    }

    void setWidth(int index, double width)
    {
        QRectF place = placeOf(vq, index);
        place.setWidth(width);
        box(vq, index).setGeometryTwips(place);
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    // Declared last and so destroyed first, while the GlobalInfo and the scripted prompt it may
    // use still exist.
    VisualQuery vq;
};

}  // namespace

TEST_F(TableLayout, ALoaderWithoutADatabaseFillsTheBoxes)
{
    struct Case {
        QString name;
        bool filled;
        QStringList rows;
    };
    for (const Case& c : {Case{"T", true, {"*", "ID[key]", "T_NAME", "NOTE"}}, Case{"BROKEN", false, {"*", "A[key]"}},
                          Case{"GONE", false, {}}}) {
        const int index = load(c.name);
        ASSERT_GT(index, 0);
        // Loading has already filled the box, so it is emptied to see what insertColumns adds by
        // itself. A broken read returns false yet keeps the rows that arrived, while a missing
        // table does not even get the star row.
        box(vq, index).columns()->clear();
        EXPECT_EQ(vq.insertColumns(box(vq, index)), c.filled) << c.name.toStdString();
        EXPECT_EQ(texts(box(vq, index)), c.rows) << c.name.toStdString();
    }
}

TEST_F(TableLayout, ArrangeCascadeScrollAndMovesKeepTheirTwips)
{
    ASSERT_EQ(vq.placeOf(vq.findChild<QWidget*>("fraTable")).width(), 5000);
    for (const char* name : {"A", "B", "C"})
        setWidth(load(name), 2000);
    vq.mnuTablesArrange_Click();
    // Boxes are set in rows with gaps of 200: 200 + 2000 + 200 puts the second at 2400. The third
    // would start at 4600 and end at 6600, past the width of 5000, so it starts a new row at the
    // left edge, 100 below the second box.
    EXPECT_EQ(placeOf(vq, 1).topLeft(), QPointF(200, 25));
    EXPECT_EQ(placeOf(vq, 2).topLeft(), QPointF(2400, 25));
    EXPECT_EQ(placeOf(vq, 3).topLeft(), QPointF(0, 25 + placeOf(vq, 2).height() + 100));
    // A first box wider than the area starts a row below the template.
    setWidth(1, 4900);
    vq.mnuTablesArrange_Click();
    EXPECT_EQ(placeOf(vq, 1).topLeft(), QPointF(0, 25 + vq.lstTable(0)->geometryTwips().height() + 100));

    // Cascade steps by slot order, whatever slots are in use.
    vq.RemoveTable(2);
    vq.mnuTablesCascade_Click();
    EXPECT_EQ(placeOf(vq, 1).topLeft(), QPointF(250, 250));
    EXPECT_EQ(placeOf(vq, 3).topLeft(), QPointF(500, 500));
    // The new box takes the freed slot 2 instead of a fourth one, which moves the box in slot 3
    // one step of 250 further, from 500 to 750.
    load("D");
    vq.mnuTablesCascade_Click();
    EXPECT_EQ(placeOf(vq, 2).topLeft(), QPointF(500, 500));
    EXPECT_EQ(placeOf(vq, 3).topLeft(), QPointF(750, 750));

    // The ranges reach 5 units past the farthest edge; a unit scrolls 100 twips.
    auto* hsb = vq.findChild<QScrollBar*>("hsbTable");
    auto* vsb = vq.findChild<QScrollBar*>("vsbTable");
    const QRectF first = placeOf(vq, 1);
    const QRectF third = placeOf(vq, 3);
    // Box 1 reaches farthest right: 250 + 4900 = 5150, which is 51 whole units, plus 5 gives 56
    // and a page step of 11. Box 3 stands lowest and sets the vertical range.
    EXPECT_EQ(hsb->maximum(), int(first.left() + first.width()) / 100 + 5);
    EXPECT_EQ(vsb->maximum(), int(third.top() + third.height()) / 100 + 5);
    EXPECT_EQ(hsb->pageStep(), hsb->maximum() / 5);
    EXPECT_TRUE(hsb->isEnabled());
    hsb->setValue(3);
    vsb->setValue(1);
    // Three units move the boxes 300 twips left and one unit 100 up, so 750, 750 becomes 450, 650.
    // The home button undoes both.
    EXPECT_EQ(placeOf(vq, 3).topLeft(), QPointF(450, 650));
    vq.findChild<QToolButton*>("cmdHome")->click();
    EXPECT_EQ(placeOf(vq, 3).topLeft(), QPointF(750, 750));

    // A box far out caps the range; one moved above the area comes back to 0.
    box(vq, 1).setGeometryTwips({3300000, -300, 1000, 1000});
    vq.setIsDirty(false);
    emit box(vq, 1).Moved();
    // Only the negative top is corrected. The right edge at 3301000 would ask for 33015 units,
    // above the limit of 32000, and the page step follows the capped value, 32000 / 5 = 6400.
    EXPECT_EQ(placeOf(vq, 1).topLeft(), QPointF(3300000, 0));
    EXPECT_EQ(hsb->maximum(), 32000);
    EXPECT_EQ(hsb->pageStep(), 6400);
    EXPECT_TRUE(vq.isDirty());
}

// A box the user drags by its caption, or resizes at its top left corner,
// stands where the design, and so its stored form, puts it.
TEST_F(TableLayout, ABoxTheUserDragsOrResizesStandsThereInTheDesign)
{
    // Box A only makes B the second one, at index 1 of the design and of the stored text. Its
    // different position would give a mixed-up index away.
    load("A", 900, 900);
    const int index = load("B", 300, 200);
    QTable& shown = box(vq, index);
    const auto designed = [&] { return vq.design().boxes.at(1).place; };
    // The stored text separates boxes by character 1 and their fields by character 2. Fields 1 and
    // 2 of a box are its left and top in twips.
    const auto stored = [&] {
        QString text;
        vq.GetTablesFromVisualQuery(text);
        return text.split(QChar(1)).value(1).split(QChar(2)).mid(1, 2);
    };
    EXPECT_EQ(designed(), QPointF(300, 200));
    struct Step {
        const char* name;
        QPoint from;
        QPoint by;
        QPointF place;
    };
    // At 15 twips a pixel, 30, 15 moves the box by 450, 225 from 300, 200 to 750, 425. The second
    // step starts from there: -10, -6 is -150, -90 and gives 600, 335, so the steps depend on
    // their order.
    const Step steps[] = {
        {"dragged by the caption", {shown.width() / 3, 8}, {30, 15}, {300 + 450, 200 + 225}},
        {"resized at the top left corner", {1, 1}, {-10, -6}, {750 - 150, 425 - 90}},
    };
    for (const Step& step : steps) {
        vq.setIsDirty(false);
        QTest::mousePress(&shown, Qt::LeftButton, {}, step.from);
        QTest::mouseMove(&shown, step.from + step.by);
        QTest::mouseRelease(&shown, Qt::LeftButton, {}, step.from + step.by);
        EXPECT_EQ(designed(), step.place) << step.name;
        EXPECT_EQ(placeOf(vq, index).topLeft(), step.place) << step.name;
        EXPECT_EQ(stored(), QStringList({QString::number(step.place.x()), QString::number(step.place.y())}))
            << step.name;
        EXPECT_TRUE(vq.isDirty()) << step.name;
    }
}

TEST_F(TableLayout, RowsDraggedOntoBoxesSelectAndDrop)
{
    ScriptedDrag drag;
    // The control now drags through a local object, so the former one has to be put back before
    // this test ends.
    TessaryQCon::TextDrag* previous = TessaryQCon::installTextDrag(&drag);
    const int source = load("S", 0, 0);
    const int target = load("T", 3000, 0);
    QSignalSpy activated(&vq, &VisualQuery::Activate);
    // getColumnPos measures the height within the area, while the drag calls expect a point within
    // the box, so the box's top is subtracted.
    const auto rowAt = [&](int index, int position) {
        float x1 = 0, x2 = 0, y = 0;
        box(vq, index).getColumnPos(position, x1, x2, y);
        return QPointF(200, y - placeOf(vq, index).top());
    };
    const auto selected = [&](int index) {
        QStringList rows;
        for (const auto& [key, row] : *box(vq, index).columns())
            if (row->selected())
                rows << row->text();
        return rows;
    };
    // Selects the one row, sets the script and then sends two moves that differ in their second
    // argument, 2 and then 1. The recorded texts grow by one per call, so only one of the two
    // starts a drag. The script must be set beforehand because it runs inside the signal.
    const auto dragRow = [&](int position, const std::function<void()>& during) {
        auto rows = box(vq, source).columns();
        for (const auto& [key, row] : *rows)
            row->setSelected(row->index() == position);
        drag.during = during;
        emit box(vq, source).ColumnMouseMove(rows->item(position).get(), 2, 0);
        emit box(vq, source).ColumnMouseMove(rows->item(position).get(), 1, 0);
    };

    // Hovering: rows of the same text are selected, over the other box only
    // and not over its star row.
    dragRow(2, [&] {
        EXPECT_EQ(vq.dragSourceTable(), source);
        EXPECT_EQ(info->dragObjects()->count(), 1);
        vq.lstTable_DragOver(target, float(rowAt(target, 1).x()), float(rowAt(target, 1).y()));
        EXPECT_TRUE(selected(target).isEmpty());
        vq.lstTable_DragOver(target, float(rowAt(target, 2).x()), float(rowAt(target, 2).y()));
        EXPECT_EQ(selected(target), QStringList{"ID"});
        vq.lstTable_DragOver(source, float(rowAt(source, 4).x()), float(rowAt(source, 4).y()));
        EXPECT_EQ(selected(source), QStringList{"ID"});
        // Dropped on its own box: a change, no join.
        vq.lstTable_DragDrop(source, float(rowAt(source, 4).x()), float(rowAt(source, 4).y()));
    });
    // The drag's text quotes owner, table and column separately, joined by dots.
    EXPECT_EQ(drag.texts, QStringList{"\"O\".\"S\".\"ID\""});
    EXPECT_TRUE(vq.isDirty());
    EXPECT_EQ(activated.size(), 1);
    EXPECT_TRUE(vq.joins().empty());
    EXPECT_EQ(info->dragObjects()->count(), 0);

    // The star row dropped on another box changes nothing.
    vq.setIsDirty(false);
    dragRow(1, [&] { vq.lstTable_DragDrop(target, float(rowAt(target, 2).x()), float(rowAt(target, 2).y())); });
    EXPECT_FALSE(vq.isDirty());
    EXPECT_EQ(activated.size(), 1);
    EXPECT_EQ(info->dragObjects()->count(), 0);
    // A second text was recorded, so the star row can be dragged; it is the drop that has no
    // effect, apart from removing the payload.
    EXPECT_EQ(drag.texts.size(), 2);
    EXPECT_TRUE(vq.joins().empty());

    // A row dropped on a row of another box joins the two.
    dragRow(4, [&] { vq.lstTable_DragDrop(target, float(rowAt(target, 4).x()), float(rowAt(target, 4).y())); });
    // NOTE was dropped on NOTE. The dragged row becomes the left side of the join and the box
    // dropped on the right, and this drop brings the second activation.
    ASSERT_EQ(vq.joins().size(), 1u);
    EXPECT_EQ(vq.joins().front()->leftColumnName, "NOTE");
    EXPECT_EQ(vq.joins().front()->rightTableName, "T");
    EXPECT_EQ(activated.size(), 2);
    TessaryQCon::installTextDrag(previous);
}
