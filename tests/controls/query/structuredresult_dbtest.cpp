/*
 * Tests the StruturedResult control against a live database: the suite creates one schema whose
 * names carry quotes, and each test shows its own control on a fresh session. A test describes
 * levels and items, sets the FROM list and calls execute(), then expands or clicks tree nodes as a
 * user would. What comes back is checked in the verbose protocol, in the tree texts and in the
 * grid. The description must start with clearResultLevels() and be complete before execute().
 * Nodes below the first level exist only after their parent was expanded, so steps within a test
 * build on each other.
 */
#include "controls/query/results/structuredresult.h"

#include "controls/query/results/resultgrid.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/treeview/treeview.h"
#include "support/driventimers.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using PlatformTreeView::Node;
using TessaryQCon::StruturedResult;
namespace Twips = TessaryUtil::Twips;

namespace {

// Owner, table and columns carry quotes of both kinds and mixed case.
const QString owner = QStringLiteral("Sr\"S'ch");
const QString table = QStringLiteral("Ta\"b'le");
const QString city = QStringLiteral("Cit\"y'");
const QString level = QStringLiteral("Le\"vel");
const QString note = QStringLiteral("No\"te");
const QString amount = QStringLiteral("Am\"t");
// The names above are raw, while these are the same names as SQL identifiers: an inner double
// quote is doubled and a single quote stays, so Cit"y' becomes "Cit""y'". The control gets the raw
// names and must arrive at these forms itself.
const QString from = QStringLiteral(R"("Sr""S'ch"."Ta""b'le")");
const QString cityRef = QStringLiteral(R"("Sr""S'ch"."Ta""b'le"."Cit""y'")");
const QString levelRef = QStringLiteral(R"("Sr""S'ch"."Ta""b'le"."Le""vel")");
const QString noteRef = QStringLiteral(R"("Sr""S'ch"."Ta""b'le"."No""te")");
const QString amountRef = QStringLiteral(R"("Sr""S'ch"."Ta""b'le"."Am""t")");

// Drops the schema first, so that a rerun starts from the same rows. The tables are created under
// SET ROLE, which makes the test user their owner and lets its session read them without grants.
void createTables()
{
    // The name ends up inside a quoted identifier, so its own double quotes are doubled.
    QString user = TessaryTest::testDatabase().user;
    user.replace('"', "\"\"");
    // The counts in the tests come from these eight rows: four for O'Neil (amounts adding up to
    // 18.845), two with a NULL city, one for Berlin and one for a stored "?". "Many" holds 33
    // values, one more than the batch of 32 that the continue tests rely on.
    QString sql = R"(
DROP SCHEMA IF EXISTS "Sr""S'ch" CASCADE;
CREATE SCHEMA "Sr""S'ch" AUTHORIZATION "@";
SET ROLE "@";
CREATE TABLE "Sr""S'ch"."Ta""b'le" ("Cit""y'" varchar(20), "Le""vel" integer, "No""te" varchar(20), "Am""t" numeric(10,3));
INSERT INTO "Sr""S'ch"."Ta""b'le" VALUES
  ('O''Neil', 1, 'a', 12.345), ('O''Neil', 1, 'b', 1.5), ('O''Neil', 2, 'c', 2), ('O''Neil', NULL, 'd', 3),
  ('Berlin', 1, 'e', 4), (NULL, 2, 'f', 5), (NULL, NULL, 'g', 6), ('?', 3, 'h', 7);
CREATE TABLE "Sr""S'ch"."Many" (v integer);
INSERT INTO "Sr""S'ch"."Many" SELECT g FROM generate_series(1, 33) g;
RESET ROLE;
)";
    // The pattern includes the quotes around @, so just the complete placeholder is exchanged, at
    // both places.
    sql.replace("\"@\"", "\"" + user + "\"");
    TessaryTest::adminSql(sql);
}

// Gives the direct children in sibling order, without descending; a node without children gives an
// empty list.
QStringList childTexts(const Node* node)
{
    QStringList texts;
    for (Node* child = node->child(); child; child = child->next())
        texts << child->nodeText();
    return texts;
}

// Finds a direct child by its text; skip passes over that many matches first, for siblings that
// look the same. Under the root "?" stands both first and last: skip 0 gives the stored "?", skip
// 1 the NULL node. Returns null if there are too few matches.
Node* childWithText(const Node* node, const QString& text, int skip = 0)
{
    for (Node* child = node->child(); child; child = child->next()) {
        // skip counts down on matching texts alone, because && doesn't evaluate its right side for
        // the others.
        if (child->nodeText() == text && skip-- == 0)
            return child;
    }
    return nullptr;
}

// Gives each test its own session, prompt recorder and visible control, plus helpers that fill the
// control and read it back.
class StructuredResultDb : public ::testing::Test {
protected:
    // Once for the whole suite is enough, as no test changes the rows.
    static void SetUpTestSuite() { createTables(); }

    void SetUp() override
    {
        // If an assertion fails here, the test body is skipped but TearDown still runs, so
        // TearDown has to cope with a control or timers that were never made.
        ASSERT_TRUE(session.open());
        // Has to come before the first execution, since ran() finds a statement only if the
        // protocol shows it.
        session.manager.setStatusVerbose(true);
        control = new StruturedResult;
        control->setGlobalInfo(globalInfo);
        control->setConnection(session.first);
        control->resize(900, 300);
        // The layout tests ask isVisible(), which is false for a child widget as long as its
        // window isn't shown.
        control->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(control));
        // Tests move tmrDelete on with advance() instead of waiting, which lets them look at the
        // state at 499 and at 500 milliseconds.
        timers = std::make_unique<TessaryTest::DrivenTimers>(control.data(),
                                                             QList<TessaryTest::DrivenTimers::Expected>{{"tmrDelete", 500}});
    }
    void TearDown() override
    {
        // The timers were built on the control, so they go first. The control in turn goes before
        // the session, a member destroyed only after TearDown, whose connection it uses.
        timers.reset();
        delete control;
    }

    // The host's calling order for the people table: levels City (with a
    // synonym, ascending), Level and Note; items Amount and Note.
    bool runPeople(const QString& where = {}, int levels = 3)
    {
        // Drops the items of an earlier run as well as its levels; the levels-only part of the
        // layout test depends on that.
        control->clearResultLevels();
        if (levels >= 1)
            control->addResultLevel(owner, table, city, QStringLiteral("Ci\"ty"), QStringLiteral("Ascending"),
                                    TessaryDBL::brivaneColTypeVarChar);
        if (levels >= 2)
            control->addResultLevel(owner, table, level, {}, QStringLiteral("Ascending"), TessaryDBL::brivaneColTypeInt);
        if (levels >= 3)
            control->addResultLevel(owner, table, note, {}, {}, TessaryDBL::brivaneColTypeVarChar);
        // Amount is the one item with a sort order, so the flat statement ends with a descending
        // order by on Amount alone.
        control->addResultItem(owner, table, amount, {}, QStringLiteral("Descending"), TessaryDBL::brivaneColTypeFixed);
        control->addResultItem(owner, table, note, QStringLiteral("N\"n"), {}, TessaryDBL::brivaneColTypeVarChar);
        // Passed on as finished SQL, unlike owner, table and column, which the control quotes
        // itself.
        control->setFromList(from);
        control->setWhereClause(where);
        control->setResultMode(TessaryDBL::brivaneSimpleMode);
        // The control reports through this reference whether there is a result; without a
        // connection it stays false.
        bool exists = false;
        control->execute(exists);
        return exists;
    }

    // Uses the single column v as level and as item. Unfiltered it gives 33 level values, which is
    // 32 and one to continue with; "v <= 32" gives exactly one batch.
    bool runMany(const QString& where = {})
    {
        control->clearResultLevels();
        control->addResultLevel(owner, QStringLiteral("Many"), QStringLiteral("v"), {}, QStringLiteral("Ascending"),
                                TessaryDBL::brivaneColTypeInt);
        control->addResultItem(owner, QStringLiteral("Many"), QStringLiteral("v"), {}, {}, TessaryDBL::brivaneColTypeInt);
        control->setFromList(QStringLiteral(R"("Sr""S'ch"."Many")"));
        control->setWhereClause(where);
        bool exists = false;
        control->execute(exists);
        return exists;
    }

    // Looks the node up by key on each call, so no pointer is kept across a rebuild of the tree.
    Node* root() const { return control->tree().item(QStringLiteral("Total")); }

    // Selects the node before emitting, as with a real click, so that a handler finds it as the
    // selected item. The signal is emitted by hand, and callers check the outcome as soon as this
    // returns.
    void click(Node* node)
    {
        control->tree().setSelectedItem(node);
        emit control->tree().NodeClick(node);
    }

    // Rows of the flat result in the grid (it reads small results whole).
    int flatRows() const
    {
        // Row 0 holds the titles and the aggregate rows follow it. At the root with SUM that is 10
        // rows in all, less 1 and less 1, which leaves 8.
        return control->grid().grid().Rows() - 1 - control->grid().aggregateRowCount();
    }

    // The verbose protocol shows the statement as it was run.
    bool ran(const QString& statement) const { return session.protocol.text().contains(statement); }

    DblTest::Session session;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    // Records the prompts raised during a test and gives the scripted answers; empty records show
    // that the user was asked and told nothing.
    TessaryUtil::ScopedScriptedPrompt prompt;
    // Becomes null if the control is destroyed elsewhere, and deleting null in TearDown does
    // nothing.
    QPointer<StruturedResult> control;
    std::unique_ptr<TessaryTest::DrivenTimers> timers;
};

TEST_F(StructuredResultDb, StartsWithTheRootAndItsPlaceholder)
{
    EXPECT_EQ(root()->nodeText(), "Total");
    EXPECT_EQ(root()->image(), "World");
    // Three fields separated by Chr(3): the level number 0, then two empty ones.
    EXPECT_EQ(root()->tag(), QStringLiteral("0\x03\x03"));
    EXPECT_EQ(childTexts(root()), QStringList{"TotalTotal"});
    // With no levels described there is nothing to load, so expanding leaves the placeholder in
    // place.
    root()->setExpanded(true);
    EXPECT_EQ(childTexts(root()), QStringList{"TotalTotal"});
    EXPECT_EQ(control->aggregateList().currentText(), "SUM");
    EXPECT_EQ(control->sizeButton().property("imageKey").toString(), "SizeMax");

    // Without a connection an execution reads nothing.
    control->setConnection(nullptr);
    EXPECT_FALSE(runPeople());
    EXPECT_EQ(control->resultCount(), 0);
    EXPECT_TRUE(prompt.records().isEmpty());
}

// Each statement the control builds, exactly, with the rows it brings back.
TEST_F(StructuredResultDb, BuildsItsStatementsAndReadsTheExpectedRows)
{
    ASSERT_TRUE(runPeople());
    // The synonym turns into a quoted column alias with its inner quote doubled, while ORDER BY
    // still names the column itself. The two spaces before ASC are part of the expected text.
    const QString level1 = "SELECT DISTINCT " + cityRef + R"( "Ci""ty" FROM )" + from + " ORDER BY " + cityRef +
                           "  ASC";
    EXPECT_TRUE(ran(level1)) << session.protocol.text().toStdString();
    // A NULL value shows "?" beside the stored "?" (NULLs sort last).
    EXPECT_EQ(childTexts(root()), (QStringList{"?", "Berlin", "O'Neil", "?"}));
    // execute() also loads the detail of the root, which has no path and therefore no WHERE.
    EXPECT_EQ(control->flatResult()->statementString(),
              "SELECT " + amountRef + "," + noteRef + R"( "N""n" FROM )" + from + " order by " + amountRef + "  DESC");
    // Sums Amount alone; the other item, Note, is a text column.
    EXPECT_EQ(control->aggregateResult()->statementString(), "SELECT SUM(" + amountRef + ") FROM " + from);
    EXPECT_EQ(control->aggregateResult()->resultName(), "SUM");
    EXPECT_EQ(flatRows(), 8);

    // node is a function, not a pointer, because some nodes don't exist yet when the table is set
    // up: the children of O'Neil appear only when the first case expands it. The order of the
    // cases therefore matters.
    struct Case {
        const char* what;
        std::function<Node*()> node;
        QString statement;
        QStringList children;
        int rows;
    };
    // children and rows differ because DISTINCT folds equal values: O'Neil has four rows but the
    // levels 1, 1, 2 and NULL, hence three children. A NULL on the path must turn into IS NULL, as
    // "=" never matches it. Level 3 has no sort order and so no ORDER BY.
    const Case cases[] = {
        {"level 2 below a quote", [&] { return childWithText(root(), "O'Neil"); },
         "SELECT DISTINCT " + levelRef + " FROM " + from + " WHERE  " + cityRef + " = 'O''Neil' ORDER BY " + levelRef +
             "  ASC",
         {"1", "2", "?"}, 4},
        {"level 2 below NULL", [&] { return childWithText(root(), "?", 1); },
         "SELECT DISTINCT " + levelRef + " FROM " + from + " WHERE  " + cityRef + " IS NULL ORDER BY " + levelRef +
             "  ASC",
         {"2", "?"}, 2},
        {"level 2 below the stored ?", [&] { return childWithText(root(), "?"); },
         "SELECT DISTINCT " + levelRef + " FROM " + from + " WHERE  " + cityRef + " = '?' ORDER BY " + levelRef +
             "  ASC",
         {"3"}, 1},
        {"level 3 below an integer NULL",
         [&] { return childWithText(childWithText(root(), "O'Neil"), "?"); },
         "SELECT DISTINCT " + noteRef + " FROM " + from + " WHERE  " + levelRef + " IS NULL AND " + cityRef +
             " = 'O''Neil'",
         {"d"}, 1},
        {"level 3", [&] { return childWithText(childWithText(root(), "O'Neil"), "1"); },
         "SELECT DISTINCT " + noteRef + " FROM " + from + " WHERE  " + levelRef + " = 1 AND " + cityRef +
             " = 'O''Neil'",
         {"a", "b"}, 2},
    };
    for (const auto& c : cases) {
        Node* node = c.node();
        ASSERT_TRUE(node) << c.what;
        // Expanding runs the level statement and fills the children; the click further down loads
        // the detail rows into the grid.
        node->setExpanded(true);
        EXPECT_TRUE(ran(c.statement)) << c.what;
        EXPECT_EQ(childTexts(node), c.children) << c.what;
        click(node);
        EXPECT_EQ(flatRows(), c.rows) << c.what;
    }
    // The detail of a level-3 node carries its whole path.
    Node* leaf = childWithText(childWithText(childWithText(root(), "O'Neil"), "1"), "b");
    click(leaf);
    // The clicked level comes first in the WHERE, then its ancestors from the top down: Note,
    // City, Level.
    EXPECT_EQ(control->flatResult()->statementString().toStdString(),
              ("SELECT " + amountRef + "," + noteRef + R"( "N""n" FROM )" + from + " WHERE  " + noteRef + " = 'b' AND " +
               cityRef + " = 'O''Neil' AND " + levelRef + " = 1 order by " + amountRef + "  DESC")
                  .toStdString());
    EXPECT_EQ(flatRows(), 1);
    // Skips the title row and the aggregate rows to reach the first detail row. The stored 1.5
    // shows three decimals because the column is numeric(10,3).
    EXPECT_EQ(control->grid().grid().TextMatrix(control->grid().aggregateRowCount() + 1, 1), "1.500");
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(StructuredResultDb, AHostWhereClauseIsFollowedByAnd)
{
    // The limit 1.6 removes just the row with 1.5, so all cities are still listed.
    ASSERT_TRUE(runPeople(QStringLiteral(R"("Am""t" > 1.6)")));
    EXPECT_TRUE(ran("SELECT DISTINCT " + cityRef + R"( "Ci""ty" FROM )" + from + R"( WHERE "Am""t" > 1.6 ORDER BY )" +
                    cityRef + "  ASC"));
    Node* oneil = childWithText(root(), "O'Neil");
    oneil->setExpanded(true);
    EXPECT_TRUE(ran("SELECT DISTINCT " + levelRef + " FROM " + from + R"( WHERE "Am""t" > 1.6 AND )" + cityRef +
                    " = 'O''Neil' ORDER BY " + levelRef + "  ASC"));
    // Level 1 stays in the list thanks to the row with 12.345, though its other row is filtered
    // out; that leaves three of O'Neil's four rows.
    EXPECT_EQ(childTexts(oneil), (QStringList{"1", "2", "?"}));
    click(oneil);
    EXPECT_EQ(flatRows(), 3);
}

// A level without an owner is a column of a correlation name in the FROM
// list: its queries name it by that name alone.
TEST_F(StructuredResultDb, ALevelWithoutOwnerIsNamedByItsCorrelationName)
{
    // One single identifier: the dot lies inside the quotes and doesn't separate a schema from a
    // table.
    const QString alias = QStringLiteral(R"("Sr""S'ch.Ta""b'le_1")");
    control->clearResultLevels();
    control->addResultLevel({}, QStringLiteral("Sr\"S'ch.Ta\"b'le_1"), city, {}, QStringLiteral("Ascending"),
                            TessaryDBL::brivaneColTypeVarChar);
    control->addResultItem({}, QStringLiteral("Sr\"S'ch.Ta\"b'le_1"), note, {}, {}, TessaryDBL::brivaneColTypeVarChar);
    // Once a table has a correlation name in FROM, the server no longer accepts its own name for
    // column references, so a reference with owner and table would fail.
    control->setFromList(from + ' ' + alias);
    bool exists = false;
    control->execute(exists);
    ASSERT_TRUE(exists);
    const QString reference = alias + R"(."Cit""y'")";
    EXPECT_TRUE(ran("SELECT DISTINCT " + reference + " FROM " + from + ' ' + alias + " ORDER BY " + reference + "  ASC"))
        << session.protocol.text().toStdString();
    Node* oneil = childWithText(root(), "O'Neil");
    ASSERT_TRUE(oneil);
    click(oneil);
    EXPECT_EQ(flatRows(), 4);
    EXPECT_TRUE(prompt.records().isEmpty());
}

// Level values are literals in the server's own number format whatever the locale.
TEST_F(StructuredResultDb, ANumericLevelMatchesUnderACommaLocale)
{
    // A default-constructed QLocale is the current default, kept here to be put back.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    control->clearResultLevels();
    control->addResultLevel(owner, table, amount, {}, QStringLiteral("Ascending"), TessaryDBL::brivaneColTypeFixed);
    control->addResultItem(owner, table, note, {}, {}, TessaryDBL::brivaneColTypeVarChar);
    control->setFromList(from);
    bool exists = false;
    control->execute(exists);
    // Put back before the assertion, so that a failed run doesn't leave the German locale to later
    // tests.
    QLocale::setDefault(previous);
    ASSERT_TRUE(exists);
    Node* value = childWithText(root(), "12.345");
    ASSERT_TRUE(value);
    click(value);
    // German would write 12,345, which in SQL isn't this number. The statement can end with the
    // condition because the Note item has no sort order.
    EXPECT_TRUE(control->flatResult()->statementString().endsWith(amountRef + " = 12.345"));
    EXPECT_EQ(flatRows(), 1);
}

TEST_F(StructuredResultDb, ContinueNodesReadTheRestAndGoAfterHalfASecond)
{
    // The counts below assume a tree that shows fewer rows than the batch of 32.
    ASSERT_LT(control->tree().getVisibleCount(), 32);
    ASSERT_TRUE(runMany());
    // 32 values and the continue node.
    ASSERT_EQ(root()->children(), 33);
    Node* more = root()->lastChild();
    EXPECT_EQ(more->nodeText(), "continue");
    // The literal is split because a hex escape takes in all hex digits that follow: \x031 would
    // be read as one character.
    EXPECT_EQ(more->tag(), QStringLiteral("1\x03" "1\x03"));
    EXPECT_EQ(control->continueNode(0), more->key());
    EXPECT_EQ(root()->image(), "WorldBroke");
    EXPECT_TRUE(control->flatResult());
    // Another statement fails on the connection; the level cursor lives on.
    EXPECT_FALSE(DblTest::execute(session.first, QStringLiteral("SELECT * FROM no_such_table")));
    // Discards whatever the deliberate failure above has recorded.
    prompt.clear();

    click(more);
    // The 33rd value goes in before the continue node, which stays until the timer removes it.
    EXPECT_EQ(root()->children(), 34);
    EXPECT_EQ(more->previous()->nodeText(), "33");
    // Its plain key was the key of value 3 read first (counter 3).
    EXPECT_EQ(control->tree().item(QStringLiteral("LEVEL33"))->nodeText(), "3");
    // Reaching the end marks the level as done and releases its result.
    EXPECT_TRUE(control->resultDone(0));
    EXPECT_FALSE(control->levelResult(0));
    EXPECT_EQ(root()->image(), "WorldBroke");  // levels 1 and 2 keep it
    // After the end a click changes nothing.
    click(more);
    EXPECT_EQ(root()->children(), 34);

    timers->advance(499);
    EXPECT_TRUE(control->tree().find(control->continueNode(0)));
    timers->advance(1);
    // The 33 values are left. The selection was on the removed node and has to move to the value
    // before it.
    EXPECT_EQ(root()->children(), 33);
    EXPECT_EQ(control->continueNode(0), QString());
    EXPECT_EQ(control->tree().selectedItem()->nodeText(), "33");
    EXPECT_FALSE(timers->isActive("tmrDelete"));
}

// A full batch doesn't tell whether more follows, so 32 values still get a continue node. Clicking
// it reads nothing, which only then ends the level: the count stays at 33 until the timer takes
// the node away.
TEST_F(StructuredResultDb, ALevelOfExactlyOneBatchEndsAtItsContinueNode)
{
    ASSERT_TRUE(runMany(QStringLiteral("v <= 32")));
    ASSERT_EQ(root()->children(), 33);
    click(root()->lastChild());
    EXPECT_EQ(root()->children(), 33);
    EXPECT_TRUE(control->resultDone(0));
    EXPECT_FALSE(control->levelResult(0));
    timers->advance(500);
    EXPECT_EQ(root()->children(), 32);
    EXPECT_EQ(root()->lastChild()->nodeText(), "32");
}

// Every database call lets events run: what arrives meanwhile is refused.
TEST_F(StructuredResultDb, WhileLoadingTheHostAndTheTimerRunNothing)
{
    ASSERT_TRUE(runMany());
    Node* more = root()->lastChild();
    ASSERT_EQ(more->nodeText(), "continue");
    timers->advance(0);
    bool sawBusy = false;
    // Starts as true so that the later false proves that the refused execute() wrote it.
    bool innerExists = true;
    // A value that no size difference is expected to give, so the check for 0 also fails if the
    // inner function never ran.
    int protocolInside = -1;
    // Runs while the flat result of the root is opened.
    QTimer::singleShot(0, control, [&] {
        sawBusy = control->loadBusy();
        const int before = int(session.protocol.text().size());
        click(more);
        control->execute(innerExists);
        control->clearResultLevels();
        // setCurrentIndex() doesn't emit activated, which Qt keeps for a choice by the user, so
        // the signal follows by hand.
        control->aggregateList().setCurrentIndex(1);
        emit control->aggregateList().activated(1);
        timers->advance(500);
        // Statements are written to the protocol, so no growth means that none of the calls above
        // reached the database.
        protocolInside = int(session.protocol.text().size()) - before;
    });
    // The zero timer can fire only when events are handled, which happens during the database
    // calls of this click.
    click(root());
    EXPECT_TRUE(sawBusy);
    EXPECT_FALSE(innerExists);
    EXPECT_EQ(protocolInside, 0);
    EXPECT_FALSE(control->loadBusy());
    // The refused clearResultLevels() has left the level and its open result alone.
    EXPECT_EQ(control->resultCount(), 1);
    EXPECT_TRUE(control->levelResult(0));
    EXPECT_FALSE(control->resultDone(0));
    EXPECT_EQ(root()->children(), 33);
    // The list already stands on another entry, but the refused choice must not have changed the
    // result.
    EXPECT_EQ(control->aggregateResult()->resultName(), "SUM");
    // The level is still there to be continued.
    click(root()->lastChild());
    EXPECT_EQ(root()->children(), 34);
}

TEST_F(StructuredResultDb, LayoutFollowsLevelsAndItems)
{
    // Starts below the minimum: with tree and grid both in use the control widens itself from 2000
    // to 3000 twips.
    control->resize(Twips::toPixelsX(2000), 300);
    ASSERT_TRUE(runPeople());
    EXPECT_EQ(control->width(), Twips::toPixelsX(3000));
    control->resize(Twips::toPixelsX(12000), 300);
    // The tree's share is a quarter of 12000.
    EXPECT_EQ(control->tree().width(), Twips::toPixelsX(3000));
    EXPECT_EQ(control->masterPanel().height(), Twips::toPixelsY(1590));
    EXPECT_TRUE(control->masterPanel().isVisible());
    EXPECT_TRUE(control->sizeButton().isVisible());
    EXPECT_EQ(control->grid().y(), Twips::toPixelsY(1590));

    // The splitter bar stops at 500; the tree takes at least a quarter, at most three quarters.
    const auto mouse = [&](QEvent::Type type, int xTwips) {
        // Only the local position carries the movement; the global one stays fixed. A release
        // event reports no button as held, since buttons() describes the state after the event.
        QMouseEvent event(type, QPointF(Twips::toPixelsX(xTwips), 5), control->splitterGrip().mapToGlobal(QPointF(0, 5)),
                          Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&control->splitterGrip(), &event);
    };
    mouse(QEvent::MouseButtonPress, 0);
    mouse(QEvent::MouseMove, -20000);
    EXPECT_EQ(control->splitterBar().x(), Twips::toPixelsX(500));
    mouse(QEvent::MouseButtonRelease, 0);
    // The bar may be dragged to 500, but on release the position is raised to a quarter of the
    // width, 3000. At the other end the bar stops at 11500 and the position becomes three
    // quarters, 9000.
    EXPECT_EQ(control->splitterPos(), 3000);
    mouse(QEvent::MouseButtonPress, 0);
    mouse(QEvent::MouseMove, 20000);
    EXPECT_EQ(control->splitterBar().x(), Twips::toPixelsX(12000 - 500));
    mouse(QEvent::MouseButtonRelease, 0);
    EXPECT_EQ(control->splitterPos(), 9000);
    EXPECT_FALSE(control->splitterBar().isVisible());

    QSignalSpy resize(control.data(), &StruturedResult::Resize);
    control->sizeButton().click();
    // The image stands for the next size, not the present one: after the switch to sizeMax it
    // offers SizeNormal.
    EXPECT_EQ(control->sizeButton().property("imageKey").toString(), "SizeNormal");
    control->sizeButton().click();
    EXPECT_EQ(control->sizeButton().property("imageKey").toString(), "SizeMax");
    ASSERT_EQ(resize.count(), 2);
    EXPECT_EQ(resize[0][0].value<StruturedResult::controlSize>(), StruturedResult::sizeMax);
    EXPECT_EQ(resize[1][0].value<StruturedResult::controlSize>(), StruturedResult::sizeNormal);

    // Items only: the grid alone over the whole width.
    control->clearResultLevels();
    control->addResultItem(owner, table, note, {}, {}, TessaryDBL::brivaneColTypeVarChar);
    control->setFromList(from);
    bool exists = false;
    control->execute(exists);
    EXPECT_FALSE(control->tree().isVisible());
    EXPECT_FALSE(control->masterPanel().isVisible());
    EXPECT_EQ(control->grid().geometry(), QRect(0, 0, control->width(), control->height()));
    EXPECT_EQ(flatRows(), 8);
    EXPECT_FALSE(control->aggregateList().isVisible());
    EXPECT_FALSE(control->aggregateResult());

    // Levels only: the tree alone.
    control->clearResultLevels();
    control->addResultLevel(owner, table, note, {}, {}, TessaryDBL::brivaneColTypeVarChar);
    control->setFromList(from);
    control->execute(exists);
    EXPECT_TRUE(exists);
    EXPECT_FALSE(control->grid().isVisible());
    EXPECT_EQ(control->tree().geometry(), QRect(0, 0, control->width(), control->height()));
}

TEST_F(StructuredResultDb, TheMasterPanelShowsThePath)
{
    control->resize(Twips::toPixelsX(12000), 300);
    control->clearResultLevels();
    // Longer than a master label shows: it is cut to seven characters plus three dots, "A very
    // ...".
    control->addResultLevel(owner, table, city, QStringLiteral("A very long level caption"), {},
                            TessaryDBL::brivaneColTypeVarChar);
    control->addResultLevel(owner, table, level, {}, {}, TessaryDBL::brivaneColTypeInt);
    control->addResultLevel(owner, table, note, {}, {}, TessaryDBL::brivaneColTypeVarChar);
    control->addResultItem(owner, table, amount, {}, {}, TessaryDBL::brivaneColTypeFixed);
    control->setFromList(from);
    bool exists = false;
    control->execute(exists);
    Node* oneil = childWithText(root(), "O'Neil");
    oneil->setExpanded(true);
    Node* one = childWithText(oneil, "1");
    one->setExpanded(true);
    click(childWithText(one, "a"));
    // The numbers run from the deepest level up: 1 is Note, 2 is Level and 3 is City, which stands
    // at the top of the panel. They belong to the level and not to the click, so a level-2 node
    // still uses 2.
    ASSERT_EQ(control->masterRowCount(), 3);
    EXPECT_EQ(control->masterText(3)->y(), Twips::toPixelsY(40));
    EXPECT_EQ(control->masterText(3)->text(), "O'Neil");
    EXPECT_EQ(control->masterLabel(3)->text(), "A very ...");
    EXPECT_EQ(control->masterText(2)->text(), "1");
    // Without a synonym the label shows the raw column name.
    EXPECT_EQ(control->masterLabel(2)->text(), level);
    EXPECT_EQ(control->masterText(1)->text(), "a");
    EXPECT_GT(control->masterText(1)->y(), control->masterText(2)->y());
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(control->masterText(i)->isVisible()) << i;

    // The root has no path, so the rows are hidden.
    click(root());
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(control->masterText(i)->isVisible()) << i;

    click(one);
    EXPECT_TRUE(control->masterText(2)->isVisible());
    // Collapsing the clicked node takes away its path and its detail rows.
    one->setExpanded(false);
    EXPECT_FALSE(control->masterText(2)->isVisible());
    EXPECT_EQ(flatRows(), 0);  // the titles and the aggregate row stay
    EXPECT_EQ(control->grid().grid().TextMatrix(0, 1), amount);

    // The Pause key only stops; hiding forgets the levels and the master rows.
    QTest::keyClick(&control->tree(), Qt::Key_Pause);
    EXPECT_TRUE(control->stopLoading());
    control->hide();
    // Hiding the control is enough here; no clearResultLevels() is called.
    EXPECT_EQ(control->masterRowCount(), 0);
    EXPECT_EQ(control->resultCount(), 0);
}

TEST_F(StructuredResultDb, TheAggregateListNamesAndReloadsTheResult)
{
    ASSERT_TRUE(runPeople());
    Node* oneil = childWithText(root(), "O'Neil");
    click(oneil);
    // MINMAX selects two expressions that appear as two aggregate rows, not as two columns. It
    // stands between single-row cases so that the number of rows has to grow and shrink again.
    const struct {
        int index;
        QString name;
        QString select;
        QStringList values;  // of the amount column, one per aggregate row
    } cases[] = {
        {1, "cOUNT", "cOUNT(" + amountRef + ")", {"4"}},
        {5, "MINMAX", "MIN(" + amountRef + "),MAX(" + amountRef + ")", {"1.500", "12.345"}},
        {3, "MIN", "MIN(" + amountRef + ")", {"1.500"}},
    };
    // SUM before any change: 12.345 + 1.5 + 2 + 3.
    EXPECT_EQ(control->grid().grid().TextMatrix(1, 1), "18.845");
    for (const auto& c : cases) {
        control->aggregateList().setCurrentIndex(c.index);
        emit control->aggregateList().activated(c.index);
        EXPECT_EQ(control->aggregateResult()->resultName(), c.name);
        EXPECT_EQ(control->aggregateResult()->statementString(),
                  "SELECT " + c.select + " FROM " + from + " WHERE  " + cityRef + " = 'O''Neil'");
        ASSERT_EQ(control->grid().aggregateRowCount(), c.values.size()) << c.name.toStdString();
        for (int row = 1; row <= c.values.size(); ++row)
            EXPECT_EQ(control->grid().grid().TextMatrix(row, 1), c.values[row - 1]) << c.name.toStdString();
        // Changing the aggregate leaves the four detail rows and their node as they were, even
        // when the number of aggregate rows above them changes.
        EXPECT_EQ(flatRows(), 4);
        EXPECT_EQ(control->flatNode(), oneil->key());
    }
}

TEST_F(StructuredResultDb, ALostConnectionOffersAReconnect)
{
    // Uses a role and a connection of its own, because its sessions are ended below and the
    // fixture's session must survive that.
    const TessaryTest::ProbeRole probe(QStringLiteral("SR'PROBE"), QStringLiteral("probe"));
    probe.create();
    // The tables belong to the test user, so the new role needs rights on the schema and on its
    // tables.
    TessaryTest::adminSql(R"(GRANT USAGE ON SCHEMA "Sr""S'ch" TO )" + probe.quoted() +
                          R"(; GRANT SELECT ON ALL TABLES IN SCHEMA "Sr""S'ch" TO )" + probe.quoted());
    // Taken from the globalInfo that the control was given in SetUp.
    const auto manager = globalInfo->conMan();
    probe.signIn(*manager);
    manager->setProtWindow(&session.protocol);
    std::shared_ptr<TessaryDBL::Connection> own;
    ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, own));
    control->setConnection(own);
    ASSERT_TRUE(runPeople());
    // The connection is cut on the server side, so the control notices only with its next
    // statement.
    probe.endSessions();
    prompt.clear();

    Node* berlin = childWithText(root(), "Berlin");
    // The answer has to be ready beforehand, since the question comes up while the node is
    // expanding.
    prompt.answer(TessaryUtil::PromptAnswer::No);
    berlin->setExpanded(true);
    // After No the node is left without children, not even a placeholder.
    EXPECT_EQ(childTexts(berlin), QStringList());
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, "Try Reconnect ?");
    EXPECT_EQ(prompt.records()[0].buttons, TessaryUtil::PromptButtons::YesNo);
    EXPECT_EQ(prompt.records()[0].title, QString());

    prompt.clear();
    // Makes the reconnect that follows Yes fail.
    probe.refuseLogins();
    prompt.answer(TessaryUtil::PromptAnswer::Yes);
    childWithText(root(), "O'Neil")->setExpanded(true);
    // The refused login is shown by the connection on its way.
    ASSERT_GE(prompt.records().size(), 2);
    // Checks the first and the last record because the number of messages between them isn't
    // fixed.
    EXPECT_EQ(prompt.records().constFirst().text, "Try Reconnect ?");
    EXPECT_EQ(prompt.records().constLast().text, "Reconnect failed.");
    EXPECT_EQ(prompt.records().constLast().icon, TessaryUtil::PromptIcon::Critical);
    EXPECT_EQ(prompt.records().constLast().title, QString());
    EXPECT_FALSE(globalInfo->userProfile()->confirmation());
    EXPECT_FALSE(control->loadBusy());
    // The control lets go of its results and the manager disconnects before the role they used is
    // dropped.
    control->clearResultLevels();
    manager->disconnect();
    probe.drop();
}

}  // namespace
