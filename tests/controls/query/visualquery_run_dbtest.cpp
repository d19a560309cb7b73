/*
 * Drives a Visual Query control the way a user does and checks the SQL it sends, the rows and
 * states it shows and the prompts it raises, all against a live database. The fixture keeps two
 * connections: one for preparing data and checking the server, and one handed to the control. A
 * test fills the design grid, calls reread when grouping matters, then calls run, which empties
 * the protocol and the prompt records so that the checks see that run alone. Flat designs are read
 * from the result grid, grouped ones from the tree of the structured result.
 */
#include "controls/query/visualquery/visualquery.h"

#include "controls/query/results/resultgrid.h"
#include "controls/query/results/statuspanels.h"
#include "controls/query/results/structuredresult.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "platform/treeview/treeview.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"
#include "util/twips.h"
#include "visualquerydesign.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using QueryTest::DesignBuilder;
using TessaryQCon::VisualQuery;
using TessaryUtil::PromptAnswer;
using TessaryUtil::PromptIcon;

// GoogleTest finds this by argument-dependent lookup, so it must stay in the global namespace,
// where QString lives. Without it a failed comparison would not print the text readably.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

const TessaryTest::ProbeRole probe(QStringLiteral("VQ'RUN"), QStringLiteral("run"));
// The raw names carry both kinds of quote, so each test also exercises quoting. In the SQL forms
// below only the double quote is doubled, the single one stays: Ru"n'S becomes "Ru""n'S".
const QString schema = QStringLiteral("Ru\"n'S");
const QString people = QStringLiteral("Peo\"ple");
const QString from = QStringLiteral(R"("Ru""n'S"."Peo""ple")");
const QString cityRef = from + QStringLiteral(R"(."Ci""ty")");
// The second box of the same table gets one quoted identifier made of schema, dot, table and _1.
// The dot is therefore inside the quotes, unlike in the plain table reference above.
const QString parentAlias = QStringLiteral(R"("Ru""n'S.Peo""ple_1")");

// Rows of the design grid. Predicates in one row and those in the next are alternatives: "< 3" in
// Predicate and "= 4" in Or give two bracketed conditions joined by OR.
enum Row { Field = 0, Synonym = 1, Visible = 2, Group = 3, Order = 4, Predicate = 5, Or = 6 };

// A shown Visual Query on a connection of its own, in a session of the probe
// role; its schema holds a small table of people (a LONG note, a parent) and
// a canary table. The protocol shows every statement sent.
class VisualQueryRun : public ::testing::Test {
protected:
    // The role has to exist before the manager signs in with it, and the tables before a box can
    // be made of them. A failed assertion here makes GoogleTest skip the test body but still call
    // TearDown.
    void SetUp() override
    {
        probe.create();
        manager = info->conMan();
        probe.signIn(*manager);
        manager->setProtWindow(&protocol);
        manager->setStatusVerbose(true);
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           session));
        // The expected counts of all tests rest on these five rows. Bonn occurs twice and one city
        // is NULL, so there are four distinct values. Row 2 is the parent of 3 and 4, row 1 has no
        // parent, and row 5 names a parent 9 that does not exist, so it finds no partner in a
        // join.
        for (const char* statement :
             {R"(CREATE SCHEMA "Ru""n'S")",
              R"(CREATE TABLE "Ru""n'S"."Peo""ple" ("Id" integer, "Ci""ty" varchar(20), "Note" text, "Parent" integer))",
              R"(INSERT INTO "Ru""n'S"."Peo""ple" VALUES (1, 'Bonn', 'a', NULL), (2, 'O''Ham', 'b', 1),
                 (3, 'Bonn', 'c', 2), (4, 'Aden', 'd', 2), (5, NULL, 'e', 9))",
              R"(CREATE TABLE "Ru""n'S".canary (x integer))"})
            ASSERT_TRUE(DblTest::execute(session, QString::fromUtf8(statement))) << statement;
        open(TessaryDBL::Internal);
    }

    // The control goes first because its connection came from the manager, and the role is dropped
    // only after the manager has disconnected. Deleting a null pointer does nothing, so this also
    // works when SetUp stopped before a control was made.
    void TearDown() override
    {
        delete vq.data();
        session.reset();
        manager->disconnect();
        probe.drop();
    }

    // Replaces the current control with a fresh one whose connection uses the given SQL mode. The
    // wait for exposure matters because the tests ask for visibility and geometry, which hold only
    // for a window that is really shown.
    void open(int sqlMode)
    {
        delete vq.data();
        std::shared_ptr<TessaryDBL::Connection> own;
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, sqlMode, TessaryDBL::AutoCommitOn, own));
        vq = new VisualQuery;
        vq->resize(1000, 700);
        vq->setGlobalInfo(info);
        vq->setConnection(own);
        vq->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(vq));
    }

    // A box of the people table and its columns in the grid from column 1.
    int peopleWith(const QStringList& columns)
    {
        DesignBuilder design(*vq);
        const int box = design.box(schema, people);
        for (int c = 0; c < columns.size(); ++c)
            design.column(box, columns[c], c + 1);
        return box;
    }

    // Columns count from 1 here, as in peopleWith. The text goes straight into the grid, with no
    // key or mouse event.
    void cell(int row, int c, const QString& text) { vq->sprColumn().setTextMatrix(row, c, text); }

    // The design read back as a stored one is read: its "Group:" cells count.
    void reread()
    {
        // The content has to be taken before the clear, which empties the design it is read from.
        // Cells set after this call are plain grid edits again, so a changed Group cell needs
        // another reread.
        TessaryMan::StoredFileContent content;
        ASSERT_TRUE(vq->GetVisualQuery(content));
        vq->mnuTablesClear_Click();
        ASSERT_TRUE(vq->setVisualQuery(content));
    }

    // Runs, after clearing the protocol and the prompt's records.
    void run()
    {
        // Both records are emptied before the run, so counts such as selectsSent start from zero.
        // A test that must script an answer cannot use this, as the clearing would come between
        // the answer and the run.
        protocol.setText(QString());
        prompt.clear();
        vq->execute();
    }

    QString state() const
    {
        return vq->stbConProp().text(TessaryQCon::VisualQueryParts::ExecutionStatePanel);
    }
    // QWidget::isVisible is true only if all the parents are shown too, so this reads false while
    // the control is hidden.
    bool stateInRed() const { return vq->findChild<QFrame*>("fraErrorOccured")->isVisible(); }
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& record : prompt.records())
            texts << record.text;
        return texts;
    }
    bool sent(const QString& text) const { return protocol.text().contains(text); }
    // Counts the word in the protocol, in capitals only, not whole statements. Zero therefore
    // means that no query was sent since the last clearing.
    int selectsSent() const { return int(protocol.text().count(QStringLiteral("SELECT"))); }
    // The grid has one header row, so five records give a Rows() of 6 and a result of 5.
    int resultRows() const { return vq->ctlResult().grid().Rows() - 1; }
    PlatformTreeView::Node* root() const { return vq->ctlStructuredResult().tree().item(QStringLiteral("Total")); }
    // The values of the first level, in the tree's order.
    QStringList levelValues() const
    {
        // The tree must already hold its "Total" node, since root() is used without a check: call
        // this only after a grouped run. The NULL city counts as a value of its own.
        QStringList texts;
        for (auto* child = root()->child(); child; child = child->next())
            texts << child->nodeText();
        return texts;
    }
    // Setting the current text of this list has the same effect as a user's choice, so it may
    // raise a prompt and exchange the connection before the call returns.
    QComboBox& levels() const { return *vq->findChild<QComboBox*>("lstIsoLevel"); }

    // Members are destroyed in reverse order, so the prompt and the protocol outlive the manager,
    // which was given a pointer to the protocol.
    TessaryUtil::ScopedScriptedPrompt prompt;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::shared_ptr<TessaryDBL::Connections> manager;
    // The tests' own connection, for preparing tables and asking the server about the outcome
    // without going through the control.
    std::shared_ptr<TessaryDBL::Connection> session;
    // The pointer turns null when the control is deleted, so open and TearDown can both delete
    // without tracking who did it last.
    QPointer<VisualQuery> vq;
};

}  // namespace

// The single column is hidden, which would leave the SELECT list empty. The run has to stop with a
// prompt before it reaches the server, hence the count of zero at the end.
TEST_F(VisualQueryRun, WithoutAVisibleColumnNothingIsSent)
{
    peopleWith({"Id"});
    cell(Visible, 1, "No");
    run();
    // Fatal on purpose: first() must not be called on an empty list.
    ASSERT_FALSE(prompt.records().isEmpty());
    EXPECT_EQ(prompt.records().first().text, "No fields selected.");
    EXPECT_EQ(prompt.records().first().title, "Incomplete Visual Query.");
    EXPECT_EQ(prompt.records().first().icon, PromptIcon::Critical);
    EXPECT_EQ(state(), "No Result");
    EXPECT_FALSE(vq->resultShown());
    EXPECT_EQ(selectsSent(), 0) << protocol.text().toStdString();
}

TEST_F(VisualQueryRun, AFlatRunShowsItsRowsOrItsErrorInRed)
{
    peopleWith({"Id", "Ci\"ty"});
    cell(Predicate, 1, "> 1");
    cell(Order, 1, "Descending");
    // Hiding puts the dividers out of place; the next layout places them afresh.
    vq->hide();
    vq->show();
    ASSERT_EQ(vq->resultDivider(), 0);
    run();
    EXPECT_EQ(state(), "Statement successfully executed.");
    EXPECT_FALSE(stateInRed());
    EXPECT_TRUE(vq->resultShown());
    EXPECT_TRUE(vq->ctlResult().isVisible());
    // Id > 1 leaves 5, 4, 3 and 2 in descending order. So the first data row starts with 5, and
    // the second is Id 4 with the city Aden.
    EXPECT_EQ(resultRows(), 4);
    EXPECT_EQ(vq->ctlResult().grid().TextMatrix(1, 1), "5");
    EXPECT_EQ(vq->ctlResult().grid().TextMatrix(2, 2), "Aden");
    // The dividers are compared with the control's real height: the design keeps at least two
    // fifths of it, and the result's divider lies below the grid's but still inside the control.
    const int height = int(std::lround(vq->scaleHeight()));
    EXPECT_GE(vq->gridDivider(), height * 2 / 5);
    EXPECT_GT(vq->resultDivider(), vq->gridDivider());
    EXPECT_LT(vq->resultDivider(), height);
    EXPECT_EQ(selectsSent(), 1);
    EXPECT_TRUE(prompt.records().isEmpty());

    // The server refuses the predicate: red state, the old rows stay.
    cell(Predicate, 1, "> 'x'");
    run();
    EXPECT_EQ(state(), "At least one error occurred.");
    EXPECT_TRUE(stateInRed());
    EXPECT_FALSE(vq->resultShown());
    // The four rows are those of the first run; had the refused statement emptied the grid, this
    // would be 0.
    EXPECT_EQ(resultRows(), 4);
    // A statement the server rejects must not be mistaken for a lost connection, which is what
    // raises this question.
    EXPECT_FALSE(messages().contains("Try Reconnect ?"));

    vq->closeResult();
    EXPECT_FALSE(vq->ctlResult().isVisible());
}

TEST_F(VisualQueryRun, TheTableAreaShowsABoxWholeAndKeepsTheHeightTheUserDraggedItToAcrossARun)
{
    // As high as a Visual Query window opens in the workspace of a 1280x800 screen.
    vq->hide();
    vq->resize(1000, 440);
    vq->show();
    const int box = peopleWith({"Id", "Ci\"ty"});
    QWidget* area = vq->findChild<QWidget*>("fraTable");
    // The box must lie completely inside the table area, even in this low window, so that no part
    // of it is cut off.
    EXPECT_TRUE(area->rect().contains(vq->lstTable(box)->geometry()));

    // The grid's divider dragged 60 pixels down.
    QWidget* grab = vq->findChild<QWidget*>("imgSplitter2");
    const int before = area->height();
    // The press is at y 2 and the last move at y 62, which makes the 60 pixels expected below. The
    // check allows 2 pixels of difference.
    QTest::mousePress(grab, Qt::LeftButton, {}, QPoint(20, 2));
    for (const int y : {20, 40, 62}) {
        // The event is built by hand so that it reports the left button as held down while no
        // button caused the move, as in a real drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(20, y), grab->mapToGlobal(QPointF(20, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grab, &move);
    }
    QTest::mouseRelease(grab, Qt::LeftButton, {}, QPoint(20, 62));
    const int dragged = area->height();
    EXPECT_NEAR(dragged, before + 60, 2);

    run();
    ASSERT_TRUE(vq->resultShown());
    // The result now takes its space from the lower part: opening and closing it must both leave
    // the dragged height exactly as it was.
    EXPECT_EQ(area->height(), dragged);
    EXPECT_TRUE(area->rect().contains(vq->lstTable(box)->geometry()));
    EXPECT_GT(vq->resultDivider(), vq->gridDivider());
    vq->closeResult();
    EXPECT_EQ(area->height(), dragged);
}

// The clipped view asks the result for scrolling only in SQL mode Internal;
// in any other mode the run falls back to the simple mode and keeps it.
TEST_F(VisualQueryRun, TheClippedViewRunsOnlyInSqlModeInternal)
{
    struct Case {
        int sqlMode;
        int resultMode;
    };
    for (const Case& c : {Case{TessaryDBL::Internal, TessaryDBL::brivaneVirtualMode},
                          Case{TessaryDBL::DB2, TessaryDBL::brivaneSimpleMode}}) {
        // The SQL mode belongs to the connection, so each case needs a new control on a new
        // connection.
        open(c.sqlMode);
        peopleWith({"Id"});
        QAction* clipped = vq->menuItem("mnuClippedResultView");
        // Triggering a checkable action flips it. Clearing it first makes sure that the trigger
        // ends with the clipped view switched on, whatever the default is.
        clipped->setChecked(false);
        clipped->trigger();
        ASSERT_EQ(vq->resultMode(), TessaryDBL::brivaneVirtualMode);
        run();
        ASSERT_TRUE(vq->ctlResult().result()) << c.sqlMode;
        // In the DB2 case the control was asked for the virtual mode just above, yet both the
        // result and the control's own setting must end in simple mode. The five rows arrive
        // either way.
        EXPECT_EQ(vq->ctlResult().result()->resultMode(), c.resultMode) << c.sqlMode;
        EXPECT_EQ(vq->resultMode(), c.resultMode) << c.sqlMode;
        EXPECT_EQ(resultRows(), 5) << c.sqlMode;
    }
}

// A ";" outside literals, quoted names and comments would let a shared design
// run a second statement: such a design is refused before anything is sent,
// flat or structured.
TEST_F(VisualQueryRun, ASecondStatementInACellIsNeverSent)
{
    struct Case {
        const char* predicate;
        bool refused;
        int rows;
        int levels;
    };
    // The first predicate ends the statement and starts another, so it is refused. In the second
    // the semicolon is in a comment, and Id = 1 gives one row and one city. In the third it is in
    // a literal, and the lone double quote in the next literal must not be taken for the start of
    // a quoted name; all five rows pass, with four levels, NULL among them.
    const Case cases[] = {
        {"= 1; DROP TABLE \"Ru\"\"n'S\".canary", true, 0, 0},
        {"= 1 /* ; */", false, 1, 1},
        {"IS NOT NULL OR 'a;b' = '\"'", false, 5, 4},
    };
    peopleWith({"Id", "Ci\"ty"});
    for (const bool grouped : {false, true}) {
        cell(Group, 2, grouped ? "Yes" : "No");
        // Makes the Group cell of the city column count before isGrouped is checked and the cases
        // run.
        reread();
        ASSERT_EQ(vq->isGrouped(), grouped);
        for (const Case& c : cases) {
            cell(Predicate, 1, c.predicate);
            run();
            const QString label = QString::fromUtf8(c.predicate) + (grouped ? " grouped" : " flat");
            if (c.refused) {
                ASSERT_EQ(prompt.records().size(), 1) << label.toStdString();
                EXPECT_EQ(prompt.records().first().title, "Visual Query");
                EXPECT_EQ(prompt.records().first().icon, PromptIcon::Critical);
                EXPECT_EQ(selectsSent(), 0) << label.toStdString();
            } else {
                EXPECT_TRUE(prompt.records().isEmpty()) << label.toStdString();
                // A grouped run shows its outcome as levels in the tree, a flat one as rows in the
                // grid, so the number compared depends on the mode.
                EXPECT_EQ(grouped ? int(levelValues().size()) : resultRows(), grouped ? c.levels : c.rows)
                    << label.toStdString();
            }
        }
    }
    // The canary table is empty, so "0" proves that it still exists; had the DROP run, this query
    // would fail.
    EXPECT_EQ(DblTest::firstValue(session, R"(SELECT count(*) FROM "Ru""n'S".canary)"), "0");
}

// The example of a level and an item: the column grouped becomes the level,
// the other the item; the predicate rows restrict both.
TEST_F(VisualQueryRun, AGroupedDesignHandsOverLevelsItemsFromAndWhere)
{
    peopleWith({"Ci\"ty", "Id"});
    cell(Group, 1, "Yes");
    cell(Order, 1, "Ascending");
    cell(Predicate, 2, "< 3");
    cell(Or, 2, "= 4");
    reread();
    run();
    EXPECT_TRUE(vq->resultShown());
    EXPECT_TRUE(vq->ctlStructuredResult().isVisible());
    // Each predicate row becomes one bracketed alternative. Ids 1, 2 and 4 pass, which gives the
    // cities Bonn, O'Ham and Aden; row 3 is left out, but row 1 still supplies Bonn.
    const QString where = " WHERE ((" + from + ".\"Id\" < 3)) OR ((" + from + ".\"Id\" = 4))";
    EXPECT_TRUE(sent("SELECT DISTINCT " + cityRef + " FROM " + from + where + " ORDER BY " + cityRef + "  ASC"))
        << protocol.text().toStdString();
    EXPECT_EQ(levelValues(), (QStringList{"Aden", "Bonn", "O'Ham"}));
    const auto flat = vq->ctlStructuredResult().flatResult();
    ASSERT_TRUE(flat);
    // The items are fetched with the same FROM and WHERE as the level, but without the level's
    // column and its ORDER BY.
    EXPECT_EQ(flat->statementString(), "SELECT " + from + ".\"Id\" FROM " + from + where);
    EXPECT_TRUE(prompt.records().isEmpty());
}

// Which columns become levels: a grouped star column gives every column but
// the LONG one; an invisible grouped column only restricts.
TEST_F(VisualQueryRun, StarAndInvisibleGroupedColumns)
{
    struct Case {
        const char* name;
        QStringList columns;
        QStringList visible;
        QString firstLevel;
        QString items;
    };
    // With the star, Id is the first level and the LONG Note is left over as the item. In the
    // second case Note is grouped too but stays an item, and the hidden city gives no level, so no
    // SELECT DISTINCT may appear, while its predicate still reaches the WHERE clause.
    const Case cases[] = {
        {"star grouped", {"*"}, {"Yes"}, from + ".\"Id\"", from + ".\"Note\""},
        {"invisible grouped", {"Ci\"ty", "Note"}, {"No", "Yes"}, QString(), from + ".\"Note\""},
    };
    for (const Case& c : cases) {
        // The control is reused for both cases, so the boxes and cells of the previous one must go
        // first.
        vq->mnuTablesClear_Click();
        peopleWith(c.columns);
        for (int i = 0; i < c.columns.size(); ++i) {
            cell(Visible, i + 1, c.visible[i]);
            cell(Group, i + 1, "Yes");
            cell(Order, i + 1, "Ascending");
        }
        cell(Predicate, 1, c.columns.first() == "*" ? QString() : QStringLiteral("= 'Bonn'"));
        reread();
        run();
        const auto flat = vq->ctlStructuredResult().flatResult();
        ASSERT_TRUE(flat) << c.name;
        // Takes the text before the first " FROM ", which is the select list alone.
        EXPECT_EQ(flat->statementString().section(" FROM ", 0, 0), "SELECT " + c.items) << c.name;
        if (c.firstLevel.isEmpty()) {
            EXPECT_FALSE(sent("SELECT DISTINCT")) << c.name;
            EXPECT_TRUE(flat->statementString().contains(cityRef + " = 'Bonn'")) << c.name;
        } else {
            EXPECT_TRUE(sent("SELECT DISTINCT " + c.firstLevel + " FROM " + from)) << c.name;
            EXPECT_EQ(levelValues(), (QStringList{"1", "2", "3", "4", "5"})) << c.name;
        }
    }
}

// A self-join grouped by the parent's city: the parent is the second box of
// the table, and its level and its predicate name that box.
TEST_F(VisualQueryRun, ASelfJoinGroupedByTheSecondOccurrenceRestrictsThatBox)
{
    DesignBuilder design(*vq);
    // The order of creation decides the names: the first box keeps the plain table reference, the
    // second gets the alias ending in _1. The expected SQL below depends on it.
    const int child = design.box(schema, people, 200);
    const int parent = design.box(schema, people, 4000);
    design.join(child, "Parent", parent, "Id");
    design.column(parent, "Ci\"ty", 1);
    design.column(child, "Id", 2);
    design.column(parent, "Id", 3);
    cell(Group, 1, "Yes");
    cell(Order, 1, "Ascending");
    // The third column only restricts: hidden and ungrouped, it adds a predicate on the parent box
    // but no level and no item.
    cell(Visible, 3, "No");
    cell(Predicate, 3, "> 1");
    reread();
    run();
    const QString level = parentAlias + ".\"Ci\"\"ty\"";
    // The join pairs child 2 with parent 1, and children 3 and 4 with parent 2. The predicate on
    // the parent's Id removes the first pair; placed on the child box by mistake it would keep all
    // three.
    EXPECT_TRUE(sent("SELECT DISTINCT " + level + " FROM " + from + "," + from + " " + parentAlias + " WHERE ((("
                     + parentAlias + ".\"Id\" > 1)))AND" + from + ".\"Parent\"= " + parentAlias + ".\"Id\""))
        << protocol.text().toStdString();
    // Children of parent 2 (O'Ham) only: parent 1 is filtered out.
    EXPECT_EQ(levelValues(), QStringList{"O'Ham"});
    EXPECT_TRUE(prompt.records().isEmpty());
}

// A Left Outer join keeps every row of the right table; grouped by a column
// of it, the levels show the rows without a partner too.
TEST_F(VisualQueryRun, ALeftOuterDesignLoadsALevelAndItsRows)
{
    DesignBuilder design(*vq);
    const int child = design.box(schema, people, 200);
    const int parent = design.box(schema, people, 4000);
    // The parent is the right table, so all five of its rows stay, though only 1 and 2 have
    // children. Children 1 and 5 find no parent and drop out.
    design.join(child, "Parent", parent, "Id", TessaryQCon::JoinTypeLeftOuter);
    design.column(parent, "Id", 1);
    design.column(child, "Id", 2);
    cell(Group, 1, "Yes");
    cell(Order, 1, "Ascending");
    reread();
    run();
    EXPECT_TRUE(vq->resultShown());
    EXPECT_EQ(levelValues(), (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(prompt.records().isEmpty()) << messages().join('\n').toStdString();
    auto* two = root()->child()->next();
    ASSERT_EQ(two->nodeText(), "2");
    // Selecting the node from code is not a click, so the signal is emitted by hand to load the
    // rows of level 2. The count that follows leaves out the header and the aggregate rows.
    vq->ctlStructuredResult().tree().setSelectedItem(two);
    emit vq->ctlStructuredResult().tree().NodeClick(two);
    // Parent 2 has the children 3 and 4.
    EXPECT_EQ(vq->ctlStructuredResult().grid().grid().Rows() - 1
                  - vq->ctlStructuredResult().grid().aggregateRowCount(),
              2);
}

TEST_F(VisualQueryRun, AnotherIsolationLevelComesOnANewConnection)
{
    peopleWith({"Id"});
    run();
    ASSERT_TRUE(vq->resultShown());
    const auto before = vq->connection();
    const QString pidQuery = QStringLiteral("SELECT pg_backend_pid()");
    // The server process is noted while the old connection still works, so that its end can be
    // looked up later from the other connection.
    const QString oldPid = DblTest::firstValue(before, pidQuery);

    prompt.clear();
    // Refusing to close the result must undo the choice altogether: same connection, the list back
    // on "Committed", the result still shown.
    prompt.answer(PromptAnswer::No);
    levels().setCurrentText("Serializable");
    EXPECT_EQ(messages(), QStringList{"Close result ?"});
    EXPECT_EQ(vq->connection(), before);
    EXPECT_EQ(levels().currentText(), "Committed");
    EXPECT_TRUE(vq->resultShown());

    prompt.clear();
    prompt.answer(PromptAnswer::Yes);
    levels().setCurrentText("Serializable");
    EXPECT_FALSE(vq->resultShown());
    EXPECT_NE(vq->connection(), before);
    EXPECT_EQ(DblTest::firstValue(vq->connection(), "SHOW transaction_isolation"), "serializable");
    EXPECT_EQ(vq->connection()->autoCommit(), TessaryDBL::AutoCommitOn);
    // The variable before still holds the old connection object, so the count reaches 0 only if
    // its session was ended outright and not merely released.
    EXPECT_EQ(DblTest::firstValue(session, "SELECT count(*) FROM pg_stat_activity WHERE pid = " + oldPid), "0");
    // The structured result keeps a connection of its own, which has to follow the exchange, or
    // later grouped runs would use the closed one.
    EXPECT_EQ(vq->ctlStructuredResult().connection(), vq->connection());
    EXPECT_EQ(vq->storedFileContent()->isoLevel(), TessaryDBL::Serializable);

    // Without a shown result there is no question; a refused login leaves
    // the connection and the list as they were.
    const auto serializable = vq->connection();
    // Logins are refused while the current session stays open, so only the new connection can
    // fail.
    probe.refuseLogins();
    prompt.clear();
    levels().setCurrentText("Committed");
    EXPECT_EQ(vq->connection(), serializable);
    EXPECT_EQ(levels().currentText(), "Serializable");
    EXPECT_TRUE(messages().contains("-23062 Cannot open connection. (Auto Commit: On, Internal, Serializable)"));
    TessaryTest::adminSql("ALTER ROLE " + probe.quoted() + " LOGIN");
}

TEST_F(VisualQueryRun, ALostBackendOffersToReconnect)
{
    peopleWith({"Id"});
    struct Case {
        const char* name;
        PromptAnswer answer;
        bool refuseLogins;
        QString state;
        bool confirmation;
    };
    // The refusing case must stay last: it leaves the role without login until the end of the
    // test, and the confirmation setting turned off.
    const Case cases[] = {
        {"No", PromptAnswer::No, false, "No Database Connection", true},
        {"Yes", PromptAnswer::Yes, false, "Reconnect successful.", true},
        {"Yes with logins refused", PromptAnswer::Yes, true, "At least one error occurred.", false},
    };
    for (const Case& c : cases) {
        // The sessions are ended on the server, so the control learns of the loss only when it
        // next sends a statement.
        probe.endSessions();
        if (c.refuseLogins)
            probe.refuseLogins();
        protocol.setText(QString());
        prompt.clear();
        prompt.answer(c.answer);
        // Called directly instead of through run, which would clear the prompt after the answer
        // was scripted.
        vq->execute();
        EXPECT_TRUE(messages().contains("Try Reconnect ?")) << c.name;
        EXPECT_EQ(state(), c.state) << c.name;
        // Declining to reconnect also counts as an error state; only a successful reconnect takes
        // the red away.
        EXPECT_EQ(stateInRed(), c.state != "Reconnect successful.") << c.name;
        EXPECT_EQ(info->userProfile()->confirmation(), c.confirmation) << c.name;
        EXPECT_EQ(messages().contains("Reconnect failed."), c.refuseLogins) << c.name;
    }
    TessaryTest::adminSql("ALTER ROLE " + probe.quoted() + " LOGIN");
}

// While a run lets events run, every command of the control and a close are
// refused; nothing is queued to run afterwards.
TEST_F(VisualQueryRun, WhileARunLetsEventsRunNothingElseRuns)
{
    for (const bool grouped : {false, true}) {
        vq->mnuTablesClear_Click();
        peopleWith({"Id", "Ci\"ty"});
        // All five rows pass, but each costs 0.05 seconds, about a quarter of a second together.
        // That keeps the run going long enough for the posted commands to arrive in the middle of
        // it.
        cell(Predicate, 1, "> 0 AND pg_sleep(0.05) IS NOT NULL");
        cell(Group, 2, grouped ? "Yes" : "No");
        reread();
        ASSERT_EQ(vq->isGrouped(), grouped);
        const auto connection = vq->connection();
        // Offers the canary table for pasting. If the paste posted below were carried out, it
        // would make a second box, which the check on lstTable(2) would find.
        info->addTableObject(0, '"' + schema + '"' + QChar(4) + "\"canary\"" + QChar(4) + QString::number(TessaryMan::cmTable),
                             TessaryMan::DBOTable);
        int cancel = 0;
        bool sawBusy = false;
        // A zero timer fires only once events are processed, and that first happens inside the
        // run. The bodies hold references to cancel and sawBusy, so they have to fire before this
        // pass of the loop ends.
        const auto post = [&](auto body) { QTimer::singleShot(0, vq, body); };
        post([&] { sawBusy = vq->busy(); });
        post([&] { vq->execute(); });
        post([&] { vq->menuItem("mnuExecute")->trigger(); });
        post([&] { vq->mnuTablesClear_Click(); });
        post([&] { vq->menuItem("mnuTablePaste")->trigger(); });
        post([&] { levels().setCurrentText("Serializable"); });
        post([&] { vq->queryUnload(cancel, 0); });
        post([&] { vq->close(); });
        run();
        EXPECT_TRUE(sawBusy) << grouped;
        // A flat statement has a tab after SELECT, a grouped run starts its level with SELECT
        // DISTINCT. Exactly one of them shows that neither posted execute got through, at once or
        // later.
        EXPECT_EQ(protocol.text().count(grouped ? "SELECT DISTINCT" : "SELECT\t"), 1)
            << protocol.text().toStdString();
        EXPECT_EQ(vq->lstTable(2), nullptr) << grouped;
        EXPECT_TRUE(vq->lstTable(1)) << grouped;
        EXPECT_EQ(vq->connection(), connection) << grouped;
        EXPECT_EQ(levels().currentText(), "Committed") << grouped;
        EXPECT_EQ(cancel, 1) << grouped;
        EXPECT_TRUE(vq->isVisible()) << grouped;
        EXPECT_TRUE(vq->resultShown()) << grouped;
        EXPECT_TRUE(prompt.records().isEmpty()) << messages().join('\n').toStdString();
        // Afterwards the control takes commands again.
        EXPECT_FALSE(vq->busy());
        cancel = 0;
        // With the run over, the same request must leave cancel at 0, which shows that the refusal
        // was tied to the run.
        vq->queryUnload(cancel, 0);
        EXPECT_EQ(cancel, 0);
        // The session info is shared by both passes, so the flag is put back before the next one.
        info->setDisconnectCanceled(false);
    }
}

// A new query built with the mouse after a popup on its empty table area: the
// popup's states do not outlast it. F8 and the menu bar's menu follow the
// design as it is then, and F8 runs it.
TEST_F(VisualQueryRun, F8RunsADesignBuiltAfterAPopupOnTheEmptyArea)
{
    vq->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(vq));
    auto* area = vq->findChild<QWidget*>("fraTable");
    PlatformFlexGrid::FlexGrid& grid = vq->sprColumn();
    QWidget* cells = grid.view()->viewport();
    // Yields the middle of a cell in the viewport's coordinates, where mouse events go. The grid
    // measures in twips, so the sums are converted to pixels before they are mapped.
    const auto atCell = [&](int row, int c) {
        return cells->mapFrom(&grid, QPoint(TessaryUtil::Twips::toPixelsX(grid.ColPos(c) + grid.ColWidth(c) / 2.0),
                                            TessaryUtil::Twips::toPixelsY(grid.RowPos(row) + grid.RowHeight(row) / 2.0)));
    };
    // The popup on the empty area and Escape; the table dropped from the
    // catalog, a cell clicked, the city double-clicked in the box.
    const auto build = [&] {
        QTest::mouseClick(area, Qt::RightButton, {}, QPoint(40, 40));
        ASSERT_TRUE(vq->menu()->isVisible());
        EXPECT_FALSE(vq->menuItem("mnuExecute")->isEnabled());
        QTest::keyClick(vq->menu(), Qt::Key_Escape);
        ASSERT_FALSE(vq->menu()->isVisible());
        // The window the popup came from is active again, as a window
        // manager makes it.
        vq->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(vq));
        info->addTableObject(0, '"' + schema + '"' + QChar(4) + '"' + people + '"' + QChar(4) + '1',
                             TessaryMan::DBOTable);
        // The mime data stays empty: the dragged table is the one just added to the session info.
        QMimeData mime;
        QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &enter);
        QDropEvent dropped(QPointF(20, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &dropped);
        ASSERT_TRUE(vq->lstTable(1));
        QTest::mouseClick(cells, Qt::LeftButton, {}, atCell(Predicate, 1));
        QWidget* strip = vq->lstTable(1)->findChild<QWidget*>("picColumns");
        const int h = vq->lstTable(1)->rowHeight();
        // The city is the third line of the box, so its middle lies two and a half line heights
        // down: with lines of 16 pixels, at y 40.
        const QPoint city(20, 2 * h + h / 2);  // *, Id, Ci"ty
        QTest::mouseClick(strip, Qt::LeftButton, {}, city);
        // A real double-click arrives as press, release, double-click press and release; the
        // single click above supplies the first two.
        QMouseEvent second(QEvent::MouseButtonDblClick, city, strip->mapToGlobal(city), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &second);
        QTest::mouseRelease(strip, Qt::LeftButton, {}, city);
        ASSERT_EQ(grid.TextMatrix(Field, 1), schema + '.' + people + ".Ci\"ty");
    };
    build();
    protocol.setText(QString());
    QTest::keyClick(grid.view(), Qt::Key_F8);
    EXPECT_EQ(selectsSent(), 1) << protocol.text().toStdString();
    // The predicate cell was clicked but left empty, so nothing restricts the five rows.
    EXPECT_EQ(resultRows(), 5);

    // F2 clears the design, so the second build starts from an empty area again, with its menu
    // entries disabled by the popup.
    QTest::keyClick(grid.view(), Qt::Key_F2);
    ASSERT_FALSE(vq->lstTable(1));
    build();
    QMenuBar bar;
    bar.addMenu(vq->menu());
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // The menu is opened from the bar this time, and it is the same object as the popup. Its
    // entries must be worked out anew on opening, since the popup had left Execute disabled.
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(vq->menu()->menuAction()).center());
    ASSERT_TRUE(vq->menu()->isVisible());
    EXPECT_TRUE(vq->menuItem("mnuExecute")->isEnabled());
    EXPECT_TRUE(vq->menuItem("mnuClippedResultView")->isEnabled());
    QTest::keyClick(vq->menu(), Qt::Key_Escape);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}
