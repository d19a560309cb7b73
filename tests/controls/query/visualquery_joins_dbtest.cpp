/*
 * Checks, against a live database, that tables dropped on the visual query area are joined by the
 * foreign keys the catalog lists between them. The fixture creates a small schema through one
 * connection and gives the control a second one, so the statement last recorded on that second
 * connection is the control's own. A test drops tables by filling the shared drag payload and
 * calling the drop handler, then reads the resulting joins, the recorded statement and the
 * scripted prompt. One test also runs code in the middle of a drop, through a column source that
 * queues a callback.
 */
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/visualquery/join.h"
#include "controls/query/visualquery/tablecolumns.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using TessaryCCon::QTable;
using TessaryQCon::Join;
using TessaryQCon::VisualQuery;

// Stands in the global namespace beside QString, because googletest finds a printer by
// argument-dependent lookup, which would miss one inside the unnamed namespace below.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const QChar sep(4);
const TessaryTest::ProbeRole probe(QStringLiteral("VQ'JOINS"), QStringLiteral("joins"));
// Each kind of quote is doubled only where it delimits: Jo"in's is written "Jo""in's" as an
// identifier in the CREATE statements, but 'Jo"in''s' as a literal in the expected queries.
const QString schema = QStringLiteral("Jo\"in's");
const QString customer = QStringLiteral("Cu\"st'omer");
const QString order = QStringLiteral("Or\"der'");
const QString employee = QStringLiteral("Em\"ployee");

// The keys between the customers and the orders, as each catalog view is read.
const QString newerQuery = QStringLiteral(
    "SELECT OWNER,TABLENAME,COLUMNNAME,REFOWNER,REFTABLENAME, REFCOLUMNNAME From DOMAIN.FOREIGNKEYCOLUMNS WHERE "
    "((OWNER = 'Jo\"in''s' AND TABLENAME = 'Cu\"st''omer') OR (OWNER = 'Jo\"in''s' AND TABLENAME = 'Or\"der''')) AND "
    "((REFOWNER = 'Jo\"in''s' AND REFTABLENAME = 'Cu\"st''omer') OR (REFOWNER = 'Jo\"in''s' AND REFTABLENAME = "
    "'Or\"der'''))");
// Compared as exact text, so even the two spaces after DEFOBJTYPE count.
const QString olderQuery = QStringLiteral(
    "SELECT DEFOWNER,DEFTABLENAME,DEFCOLUMNNAME,REFOWNER,REFTABLENAME,REFCOLUMNNAME FROM DOMAIN.FKC_REFS_COL WHERE "
    "DEFOBJTYPE  = 'COLUMN' AND ((DEFOWNER = 'Jo\"in''s' AND DEFTABLENAME = 'Cu\"st''omer') OR (DEFOWNER = 'Jo\"in''s' "
    "AND DEFTABLENAME = 'Or\"der''')) AND ((REFOWNER = 'Jo\"in''s' AND REFTABLENAME = 'Cu\"st''omer') OR (REFOWNER = "
    "'Jo\"in''s' AND REFTABLENAME = 'Or\"der'''))");

// The catalog's columns, and then, once, something that happens while the
// foreign keys are read: the next database call after the columns.
class ColumnsThenMeanwhile : public TessaryQCon::TableColumnSource {
public:
    explicit ColumnsThenMeanwhile(std::shared_ptr<TessaryDBL::Connection> connection)
        : catalog(std::move(connection))
    {
    }

    TessaryQCon::CatalogColumns columnsOf(const QString& owner, const QString& name, std::int32_t kind) override
    {
        TessaryQCon::CatalogColumns read = catalog.columnsOf(owner, name, kind);
        // Queued after the columns are read, so it can't run during that read; the zero timer
        // fires when events are next processed. The exchange empties the member first, so a
        // callback runs once and has to be set again for another drop.
        if (meanwhile)
            QTimer::singleShot(0, std::exchange(meanwhile, {}));
        return read;
    }

    TessaryQCon::CatalogColumnSource catalog;
    std::function<void()> meanwhile;
};

// Sides of a join as "table.column = table.column", the names as made.
QString sides(const Join& join)
{
    return join.leftTableName + '.' + join.leftColumnName + " = " + join.rightTableName + '.' + join.rightColumnName;
}

// Keeps the order of joins(), so comparing the list also checks the order in which the joins
// stand.
QStringList sidesOfAll(const VisualQuery& vq)
{
    QStringList all;
    for (const auto& join : vq.joins())
        all << sides(*join);
    return all;
}

// The probe's schema: a customer keyed by two columns, an order referring
// to it by both, an employee referring to itself; every name holds quotes.
class ForeignKeyJoins : public ::testing::Test {
protected:
    void SetUp() override
    {
        probe.create();
        manager = info->conMan();
        probe.signIn(*manager);
        manager->setProtWindow(&protocol);
        // A failed assertion here leaves SetUp early and skips the test body, but TearDown still
        // runs.
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           session));
        // The customer comes before the order that refers to it. REFERENCES without columns means
        // the primary key, here both columns. Auto-commit makes the tables visible to the second
        // connection.
        for (const char* statement :
             {R"(CREATE SCHEMA "Jo""in's")",
              R"(CREATE TABLE "Jo""in's"."Cu""st'omer" ("Re'gion" varchar(10), "N""o" integer, "Name" varchar(40),
                 PRIMARY KEY ("Re'gion", "N""o")))",
              R"(CREATE TABLE "Jo""in's"."Or""der'" ("Id" integer PRIMARY KEY, "Re'gion" varchar(10),
                 "N""o" integer, "Day" date, FOREIGN KEY ("Re'gion", "N""o") REFERENCES "Jo""in's"."Cu""st'omer"))",
              R"(CREATE TABLE "Jo""in's"."Em""ployee" ("Id" integer PRIMARY KEY,
                 "Boss" integer REFERENCES "Jo""in's"."Em""ployee"))"})
            ASSERT_TRUE(DblTest::execute(session, QString::fromUtf8(statement))) << statement;
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, own));
        vq = std::make_unique<VisualQuery>();
        vq->resize(900, 600);
        vq->setGlobalInfo(info);
        vq->setConnection(own);
        vq->show();
    }

    void TearDown() override
    {
        // The control goes before the connection it uses, both connections before the manager
        // disconnects, and the role last. Resetting a pointer that is already null does nothing,
        // which covers an early exit from SetUp and a control released by a test.
        vq.reset();
        own.reset();
        session.reset();
        manager->disconnect();
        probe.drop();
    }

    // A table of the schema dropped on the area at x, y.
    void drop(const QString& name, float x, float y) { drop(*vq, name, x, y); }
    void drop(VisualQuery& target, const QString& name, float x, float y)
    {
        // Leaves the dropped table as the only payload, whatever an earlier drop put there.
        info->clearDragObjects();
        info->addTableObject(0, '"' + schema + '"' + sep + '"' + name + '"' + sep + "1", TessaryMan::DBOTable);
        target.fraTable_OLEDragDrop(x, y);
    }

    int boxCount() const
    {
        // Tries every number instead of stopping at the first null, since a closed box leaves a
        // gap: box 2 may exist without box 1.
        int count = 0;
        for (int index = 1; index <= VisualQuery::maxTables; ++index)
            count += vq->lstTable(index) ? 1 : 0;
        return count;
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    // Declared before info and manager, so it is destroyed after them; the manager has been given
    // its address.
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::shared_ptr<TessaryDBL::Connections> manager;
    std::shared_ptr<TessaryDBL::Connection> session;
    std::shared_ptr<TessaryDBL::Connection> own;
    std::unique_ptr<VisualQuery> vq;
};

}  // namespace

TEST(ForeignKeyQuery, TheKernelVersionChoosesTheCatalogView)
{
    struct Case {
        short major;
        short minor;
        QString query;
    };
    // The switch lies at 7.6, with the major number compared first: 8.0 is newer despite its minor
    // 0, and 6.9 older despite its minor 9.
    const Case cases[] = {
        {7, 6, newerQuery}, {7, 5, olderQuery}, {8, 0, newerQuery}, {6, 9, olderQuery}, {15, 4, newerQuery},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VisualQuery::foreignKeyQuery(c.major, c.minor, {{schema, customer}, {schema, order}}), c.query)
            << c.major << "." << c.minor;
}

// A composite key joins column by column, a self-reference joins two rows of
// one box, the referenced box on the left; both catalog views give the same.
TEST_F(ForeignKeyJoins, DroppedTablesJoinByTheirForeignKeys)
{
    // The newer pass has to come first, because the version set in the older pass stays on the
    // connection.
    for (const bool older : {false, true}) {
        SCOPED_TRACE(older ? "older kernel" : "newer kernel");
        vq->mnuTablesClear_Click();
        if (older) {
            own->setMajorKernelVersion(7);
            own->setMinorKernelVersion(5);
        }
        // Only the keys between the tables in the area are read.
        const auto readFor = [&](const QList<std::pair<QString, QString>>& tables) {
            return VisualQuery::foreignKeyQuery(older ? 7 : 15, older ? 5 : 0, tables);
        };
        drop(order, 4000, 100);
        EXPECT_TRUE(vq->joins().empty());
        // The order's key refers to the customer, which isn't in the area yet, so the read names
        // the order alone and draws nothing.
        EXPECT_EQ(own->error().statement(), readFor({{schema, order}}));
        drop(customer, 200, 100);
        drop(employee, 2000, 2500);
        EXPECT_EQ(sidesOfAll(*vq),
                  (QStringList{customer + ".Re'gion = " + order + ".Re'gion", customer + ".N\"o = " + order + ".N\"o",
                               employee + ".Id = " + employee + ".Boss"}));
        const Join& selfJoin = *vq->joins().back();
        EXPECT_EQ(selfJoin.leftTable, selfJoin.rightTable);
        EXPECT_EQ(selfJoin.leftTableOwner, schema);
        EXPECT_EQ(selfJoin.compareOperator, "=");
        EXPECT_EQ(selfJoin.joinType, TessaryQCon::JoinTypeNormal);
        // The tables are named in the order they were dropped, not by position or name.
        EXPECT_EQ(own->error().statement(), readFor({{schema, order}, {schema, customer}, {schema, employee}}));
    }
    EXPECT_TRUE(prompt.records().isEmpty());
}

// A second occurrence gets no joins of its own; a deleted one comes back
// with the next table dropped.
TEST_F(ForeignKeyJoins, OnlyFirstOccurrencesJoinAndADeletedJoinComesBack)
{
    drop(customer, 200, 100);
    drop(order, 4000, 100);
    ASSERT_EQ(vq->joins().size(), 2u);
    drop(customer, 200, 3000);
    drop(order, 4000, 3000);
    EXPECT_EQ(vq->joins().size(), 2u);
    // Empty reference names show that the joins hang on the first boxes, not on the repeated ones.
    for (const auto& join : vq->joins())
        EXPECT_TRUE(join->leftRefTableName.isEmpty() && join->rightRefTableName.isEmpty())
            << sides(*join).toStdString();

    ASSERT_TRUE(vq->RemoveJoin(1));
    drop(employee, 2000, 2500);
    // The catalog lists the employee's key first: its join takes the freed number.
    EXPECT_EQ(sidesOfAll(*vq),
              (QStringList{customer + ".N\"o = " + order + ".N\"o", employee + ".Id = " + employee + ".Boss",
                           customer + ".Re'gion = " + order + ".Re'gion"}));
    // A join's number isn't its place in the list: number 1 stands second, behind the surviving
    // N"o join.
    EXPECT_EQ(vq->joins().at(1)->index, 1);
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(ForeignKeyJoins, AFailedReadDrawsNothing)
{
    drop(customer, 200, 100);
    drop(order, 4000, 100);
    // With both joins gone, a successful read would draw them again, so an empty list afterwards
    // shows that the failed one drew nothing.
    ASSERT_TRUE(vq->RemoveJoin(1) && vq->RemoveJoin(2));
    // The process id is asked through the control's own connection, so exactly that backend is
    // ended and the next read on it fails.
    TessaryTest::adminSql("SELECT pg_terminate_backend(" + DblTest::firstValue(own, "SELECT pg_backend_pid()") + ")");
    EXPECT_FALSE(vq->checkForForeignKeyJoin());
    EXPECT_TRUE(vq->joins().empty());
}

// While the foreign keys are read, no other table comes and nothing is
// cleared; a box removed meanwhile gets no join, and the control may even go.
TEST_F(ForeignKeyJoins, WhileTheForeignKeysAreReadNothingElseStarts)
{
    auto columns = std::make_shared<ColumnsThenMeanwhile>(own);
    vq->setTableColumnSource(columns);
    // No callback is set yet, so this drop runs undisturbed and makes the customer box 1.
    drop(customer, 200, 100);
    bool sawBusy = false;
    columns->meanwhile = [&] {
        sawBusy = vq->busy();
        info->addTableObject(0, '"' + schema + '"' + sep + '"' + employee + '"' + sep + "1", TessaryMan::DBOTable);
        vq->fraTable_OLEDragDrop(2000, 2500);
        vq->mnuTablePaste_Click();
        vq->mnuTableGet_Click();
        vq->mnuTablesClear_Click();
        // Unlike the calls above, closing a box takes effect at once: the customer goes while its
        // keys are being read.
        emit vq->lstTable(1)->CloseClick();
    };
    drop(order, 4000, 100);
    // Also proves that the callback ran; without it the checks below would mean little.
    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(vq->busy());
    // Only the order is left, still as box 2: the employee never came and the customer was closed.
    EXPECT_EQ(boxCount(), 1);
    EXPECT_EQ(vq->lstTable(2)->caption(), schema + '.' + order);
    EXPECT_TRUE(vq->joins().empty());
    EXPECT_TRUE(prompt.records().isEmpty());

    // Ownership passes to the callback, which deletes the control while its drop handler is still
    // running. The QPointer turns null on deletion, and the handler must return without touching
    // the control again.
    QPointer<VisualQuery> control = vq.release();
    columns->meanwhile = [&] { delete control.data(); };
    drop(*control, customer, 200, 100);
    EXPECT_TRUE(control.isNull());
}
