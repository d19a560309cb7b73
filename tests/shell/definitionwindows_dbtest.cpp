/*
 * Drives the shell's definition windows for views, indexes, sequences, synonyms and tables against
 * a test database, and checks their captions, numbers, connections, modes, messages, locks, focus
 * and help. The suite creates two roles and a schema of awkwardly named objects once, and all
 * tests of the fixture share them. A test logs in, opens windows through the shell's opener
 * functions and inspects the newest one, often in a loop over everyKind(). Session state such as
 * counters, open windows and recorded prompts carries over from one round of such a loop to the
 * next, so the order of rounds and the calls that clear or close matter.
 */
#include "shell/documents/definitionopeners.h"
#include "shell/documents/queryopeners.h"
#include "shell/documents/tableopeners.h"
#include "shell/htmlhelp.h"
#include "shell/statuswindow.h"
#include "shell/windowcounters.h"

#include "controls/catalogview/nodekeys.h"
#include "controls/common/genmsgbox.h"
#include "controls/common/qtable.h"
#include "controls/design/objects/definitioncontrol.h"
#include "controls/design/objects/indexdefinition.h"
#include "controls/design/objects/sequencedefinition.h"
#include "controls/design/objects/synonymdefinition.h"
#include "controls/design/objects/viewdefinition.h"
#include "controls/design/table/tabledefinition.h"
#include "controls/query/formdialog/qbe.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/visualquery/visualquery.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/result.h"
#include "documentsession.h"
#include "management/session/appmanagement.h"
#include "management/session/dragpayloads.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/plinthos/plinthos.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>

using namespace Moravel;
using ShellTest::backends;
using ShellTest::Role;
using TessaryUtil::PromptAnswer;
using TessaryUtil::PromptIcon;

namespace {

constexpr char password[] = "Pw'9";
const Role standardUser{"DEFWIN_STD", "", false};
const Role exclusiveUser{"DEFWIN_EXCL", "", true};
// Schema and objects with quotes and mixed case in their names.
const QString schema = QStringLiteral("DefWin'S");
// At namespace scope, so that the openers' lambdas can use it without a capture. Some tests
// declare a local of the same name, which hides it there.
const QString table = QStringLiteral("T'ab");

// One way to open a window. asNew tells a window for a new object from one that shows an existing
// object, and the tests derive the expected auto commit mode from it.
struct Opener {
    const char* label;
    std::function<void()> open;
    bool asNew;
};

class DefinitionWindows : public ShellTest::DocumentSession {
protected:
    static void SetUpTestSuite()
    {
        for (const Role& role : {standardUser, exclusiveUser})
            ShellTest::createRole(role, password);
        // A synonym here is a view plus a row in the registry. Dropping the schema removes the
        // view but not the row, hence the separate DELETE. The grants come last because they cover
        // only objects that exist by then; ALL TABLES includes the views. A single quote is
        // doubled in the string literals but not in the quoted identifiers, where a double quote
        // is doubled instead: the second column is named Na"me.
        TessaryTest::adminSql(R"(
            DROP SCHEMA IF EXISTS "DefWin'S" CASCADE;
            DELETE FROM domain.synonym_registry WHERE owner = 'DefWin''S';
            CREATE SCHEMA "DefWin'S"; GRANT ALL ON SCHEMA "DefWin'S" TO PUBLIC;
            CREATE TABLE "DefWin'S"."T'ab" (id integer PRIMARY KEY, "Na""me" text, amount numeric);
            CREATE INDEX "I'x" ON "DefWin'S"."T'ab" ("Na""me");
            CREATE VIEW "DefWin'S"."V'w" AS SELECT id FROM "DefWin'S"."T'ab";
            CREATE SEQUENCE "DefWin'S"."S'q";
            CREATE VIEW "DefWin'S"."Y'n" AS SELECT * FROM "DefWin'S"."T'ab";
            INSERT INTO domain.synonym_registry (owner, synonymname, tableowner, tablename)
              VALUES ('DefWin''S', 'Y''n', 'DefWin''S', 'T''ab');
            GRANT ALL ON ALL TABLES IN SCHEMA "DefWin'S" TO PUBLIC;
            GRANT ALL ON ALL SEQUENCES IN SCHEMA "DefWin'S" TO PUBLIC;)");
    }

    // This overload hides the base class's form with two arguments, so the call has to name the
    // base class.
    void connectAs(const Role& role) { ShellTest::DocumentSession::connectAs(role, password); }

    // Gives nullptr both when no window is open and when the newest one holds a control of another
    // type, so a test asserts the result before using it.
    template <class Control>
    Control* newestControl() const
    {
        return newest() ? qobject_cast<Control*>(&newest()->control()) : nullptr;
    }

    // One opener of each kind, new and shown, on the schema's objects.
    static std::vector<Opener> everyKind()
    {
        // The first argument of openIndexDefinition changes its role with the last one: for a new
        // index it is the table to put it on, for a shown index it is the index's own name and the
        // table comes third.
        return {
            {"new view", [] { openNewViewDefinition(nullptr); }, true},
            {"view on a table", [] { openViewDefinition(table, schema, true); }, true},
            {"shown view", [] { openViewDefinition("V'w", schema, false); }, false},
            {"new index", [] { openIndexDefinition(table, schema, QString(), true); }, true},
            {"shown index", [] { openIndexDefinition("I'x", schema, table, false); }, false},
            {"new sequence", [] { openSequenceDefinition(QString(), QString(), true); }, true},
            {"shown sequence", [] { openSequenceDefinition("S'q", schema, false); }, false},
            {"new synonym", [] { openSynonymDefinition(table, schema, true); }, true},
            {"shown synonym", [] { openSynonymDefinition("Y'n", schema, false); }, false},
        };
    }
};

// Needs no session, as only the text is built. Each of the three names holds a quote, so O'w must
// come out as O''w. The table name T'b appears in the index query alone; the other kinds are found
// by owner and name.
TEST(DefinitionCheckQuery, NamesTheObjectWithItsQuotesDoubled)
{
    const struct {
        DocumentKind kind;
        const char* query;
    } cases[] = {
        {DocumentKind::ViewDefinition,
         "SELECT definition FROM domain.viewdefs WHERE relationid = ANY ((SELECT domain.relation_oids('O''w', 'N''a', 't'))::oid[])"},
        {DocumentKind::IndexDefinition,
         "SELECT columnname, sort FROM domain.indexcolumns WHERE indexid = ANY "
         "((SELECT domain.index_oids('O''w', 'T''b', 'N''a'))::oid[])"},
        {DocumentKind::SequenceDefinition,
         "SELECT min_value, max_value, increment_by, cycle_flag, order_flag, cache_size, comment FROM "
         "domain.sequences WHERE relationid = ANY ((SELECT domain.relation_oids('O''w', 'N''a', 's'))::oid[])"},
        {DocumentKind::SynonymDefinition,
         "SELECT tablename, public, comment FROM domain.synonyms WHERE synonymname = 'N''a' AND OWNER = 'O''w'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(definitionCheckQuery(c.kind, "N'a", "O'w", "T'b"), c.query);
}

// The modes a stored draft was saved with stay with its window: a shown
// definition opened after it runs in the driver's modes with auto commit on,
// as it does when it is the first window.
TEST_F(DefinitionWindows, AShownDefinitionAfterAStoredDraftRunsInTheDriversModes)
{
    connectAs(standardUser);
    const int driverLevel = manager().driverIsoLevel();
    const int driverMode = manager().driverSQLMode();
    // If the driver's own level were Serializable, the draft's level could not be told from it and
    // the checks below would pass whatever the draft had changed.
    ASSERT_NE(driverLevel, int(TessaryDBL::Serializable));
    auto draft = std::make_shared<TessaryMan::StoredFileContent>();
    draft->setFileType(TessaryMan::fileTypeDraftTable);
    draft->setFileName(QStringLiteral("Stored/draft"));
    draft->setIsoLevel(TessaryDBL::Serializable);
    draft->setSqlMode(TessaryDBL::Ansi);
    openStoredTableDefinition(draft);
    // everyKind() has no table window, so one is added by hand. With the four openers there that
    // are not new, the loop runs over five shown windows, and the draft's window stays open all
    // the while.
    std::vector<Opener> shown = {{"shown table", [] { showTableDefinition(table, schema, TessaryMan::cmTable); }, false}};
    for (const Opener& opener : everyKind()) {
        if (!opener.asNew)
            shown.push_back(opener);
    }
    for (const Opener& opener : shown) {
        SCOPED_TRACE(opener.label);
        opener.open();
        const auto connection = newest()->control().connection();
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->isoLevel(), driverLevel);
        EXPECT_EQ(connection->sqlMode(), driverMode);
        EXPECT_EQ(connection->autoCommit(), TessaryDBL::AutoCommitOn);
        // The checks above ask the connection object what it believes; this asks the server what
        // the session really runs with. Columns of the result count from 1.
        TessaryDBL::Result result;
        result.setConnection(connection);
        ASSERT_TRUE(result.openResult(QStringLiteral("SHOW transaction_isolation"), TessaryDBL::Internal)
                    && result.fetch() && result.getData());
        EXPECT_EQ(result.column(1)->colValue(), QStringLiteral("read committed"));
        result.closeResult();
    }
}

TEST_F(DefinitionWindows, NewWindowsAreNumberedPerKindShownOnesByNameEachOnItsOwnConnection)
{
    // This counter survives a disconnect, so an earlier test in the same process may have moved
    // it. The captions below count from 1 and need it back at zero.
    windowCounters().synonymDefinitions = 0;
    connectAs(standardUser);
    const auto app = shell().sessionGlobalInfo->userProfile()->appManagment();
    // Shown windows stand between the new ones on purpose: they must not use up a number. After
    // View Definition 2 the shown V'w opens, and the next new view is still number 3. An opener
    // given a table is numbered like one without.
    const struct {
        std::function<void()> open;
        const char* caption;
        bool asNew;
    } cases[] = {
        {[] { openNewViewDefinition(nullptr); }, "View Definition 1", true},
        {[] { openNewViewDefinition(nullptr); }, "View Definition 2", true},
        {[] { openViewDefinition("V'w", schema, false); }, "Show View Definition - DefWin'S.V'w", false},
        {[] { openViewDefinition(table, schema, true); }, "View Definition 3", true},
        {[] { openIndexDefinition(QString(), QString(), QString(), true); }, "Index Definition 1", true},
        {[] { openIndexDefinition("I'x", schema, table, false); }, "Show Index Definition - DefWin'S.I'x", false},
        {[] { openIndexDefinition(table, schema, QString(), true); }, "Index Definition 2", true},
        {[] { openSequenceDefinition(QString(), QString(), true); }, "Sequence Definition 1", true},
        {[] { openSequenceDefinition("S'q", schema, false); }, "Show Sequence Definition - DefWin'S.S'q", false},
        {[] { openSequenceDefinition(QString(), QString(), true); }, "Sequence Definition 2", true},
        {[] { openSynonymDefinition(QString(), QString(), true); }, "Synonym Definition 1", true},
        {[] { openSynonymDefinition("Y'n", schema, false); }, "Show Synonym Definition - DefWin'S.Y'n", false},
        {[] { openSynonymDefinition(table, schema, true); }, "Synonym Definition 2", true},
        {[] { openSynonymDefinition(QString(), QString(), true); }, "Synonym Definition 3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const int open = int(windows().size());
        c.open();
        ASSERT_EQ(int(windows().size()), open + 1) << messages().join('|').toStdString();
        EXPECT_EQ(newest()->windowTitle(), c.caption);
        EXPECT_TRUE(newest()->isVisible());
        const auto connection = newest()->control().connection();
        ASSERT_TRUE(connection);
        EXPECT_NE(connection, shell().sessionConnection);
        // A new window takes the isolation level of the user's profile and the Internal mode, and
        // holds its changes back with auto commit off. A shown one takes the driver's level and
        // mode and commits by itself.
        EXPECT_EQ(connection->isoLevel(), c.asNew ? app->isoLevel() : manager().driverIsoLevel());
        EXPECT_EQ(connection->sqlMode(), c.asNew ? int(TessaryDBL::Internal) : manager().driverSQLMode());
        EXPECT_EQ(connection->autoCommit(), c.asNew ? TessaryDBL::AutoCommitOff : TessaryDBL::AutoCommitOn);
        EXPECT_EQ(static_cast<TessaryCDCon::DefinitionControl&>(newest()->control()).showMode(),
                  !c.asNew);
        EXPECT_EQ(main->panelText("xState"), "");
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    // A new session numbers views, indexes and sequences from 1 again and
    // synonyms on.
    int cancel = 0;
    Moravel::disconnect(cancel);
    settle();
    connectAs(standardUser);
    // Three synonyms were numbered above, so the next one is 4, while the kinds that had reached 3
    // or 2 start over.
    const struct {
        std::function<void()> open;
        const char* caption;
    } again[] = {
        {[] { openNewViewDefinition(nullptr); }, "View Definition 1"},
        {[] { openIndexDefinition(QString(), QString(), QString(), true); }, "Index Definition 1"},
        {[] { openSequenceDefinition(QString(), QString(), true); }, "Sequence Definition 1"},
        {[] { openSynonymDefinition(QString(), QString(), true); }, "Synonym Definition 4"},
    };
    for (const auto& c : again) {
        c.open();
        EXPECT_EQ(newest()->windowTitle(), c.caption);
    }
}

// The windows are left open from round to round, so the nine kinds also have to live side by side,
// each on a connection other than the session's.
TEST_F(DefinitionWindows, AnExclusiveUserGetsEveryKindOnConnectionsOfItsOwn)
{
    connectAs(exclusiveUser);
    for (const Opener& opener : everyKind()) {
        SCOPED_TRACE(opener.label);
        const int open = int(windows().size());
        opener.open();
        ASSERT_EQ(int(windows().size()), open + 1) << messages().join('|').toStdString();
        const auto connection = newest()->control().connection();
        ASSERT_TRUE(connection);
        EXPECT_NE(connection, shell().sessionConnection);
        EXPECT_EQ(connection->autoCommit(), opener.asNew ? TessaryDBL::AutoCommitOff : TessaryDBL::AutoCommitOn);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(DefinitionWindows, AMissingObjectIsReportedAndLeavesNoWindowNoNumberAndNoConnection)
{
    connectAs(standardUser);
    const int connections = backends(standardUser);
    const int open = int(windows().size());
    // A copy, not a reference: the counters are compared with it after the failed opens.
    const WindowCounters counters = windowCounters();
    const struct {
        std::function<void()> open;
        const char* message;
    } cases[] = {
        {[] { openViewDefinition("V'gone", schema, false); }, "Cannot read view definition."},
        {[] { openIndexDefinition("I'x", schema, "other", false); }, "Cannot read index definition."},
        {[] { openSequenceDefinition("S'q", "other", false); }, "Cannot read sequence definition."},
        {[] { openSynonymDefinition("Y'gone", schema, false); }, "Cannot read synonym definition."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared in each round, so that the single record expected below belongs to this case.
        prompt.clear();
        c.open();
        settle();
        EXPECT_EQ(int(windows().size()), open);
        ASSERT_EQ(prompt.records().size(), 1);
        EXPECT_EQ(prompt.records().first().text, c.message);
        EXPECT_EQ(prompt.records().first().title, "Missing Information");
        EXPECT_EQ(prompt.records().first().icon, PromptIcon::Critical);
        EXPECT_EQ(main->panelText("xState"), "");
        EXPECT_EQ(backends(standardUser), connections);
    }
    EXPECT_EQ(windowCounters().viewDefinitions, counters.viewDefinitions);
    EXPECT_EQ(windowCounters().indexDefinitions, counters.indexDefinitions);
    EXPECT_EQ(windowCounters().sequenceDefinitions, counters.sequenceDefinitions);
    EXPECT_EQ(windowCounters().synonymDefinitions, counters.synonymDefinitions);
}

// A name that matches several relations and none exactly, as a typed name
// or a stored object may bring it: every window refuses it as a relation it
// cannot read, the status window names the relations it matches, and no
// window takes columns or rows of any of them.
TEST_F(DefinitionWindows, ANameOfSeveralRelationsIsRefusedByEveryWindow)
{
    // Each pair differs in case only, so TW'N matches both tables when case is ignored and neither
    // exactly. The twins have different numbers of columns, as do the two views. There is one
    // index only: for it the doubt lies in the name of its table.
    TessaryTest::adminSql(R"(
        CREATE TABLE "DefWin'S"."Tw'n" (a integer PRIMARY KEY, b integer);
        CREATE TABLE "DefWin'S"."tw'n" (x integer PRIMARY KEY, y integer, z integer);
        CREATE INDEX "Tw'i" ON "DefWin'S"."Tw'n" (b);
        CREATE VIEW "DefWin'S"."V'1x" AS SELECT 1 AS a; CREATE VIEW "DefWin'S"."v'1X" AS SELECT 2 AS b, 3 AS c;
        CREATE SEQUENCE "DefWin'S"."S'q2"; CREATE SEQUENCE "DefWin'S"."s'Q2";
        GRANT ALL ON ALL TABLES IN SCHEMA "DefWin'S" TO PUBLIC;
        GRANT ALL ON ALL SEQUENCES IN SCHEMA "DefWin'S" TO PUBLIC;)");
    const QString tables = QStringLiteral(R"("DefWin'S"."Tw'n", "DefWin'S"."tw'n")");
    // Builds the description of a table under the ambiguous name, in the form the Form Dialog and
    // the Visual Query take one.
    const auto twins = [] {
        auto table = std::make_shared<TessaryMan::TableObject>();
        table->setFormat(TessaryMan::DBOTable);
        table->setObjectName(TessaryCV::buildDBODesc(schema, QStringLiteral("TW'N"), TessaryMan::cmTable));
        return table;
    };
    // Looks up the newest window at the time of the call, not when the cases are built, so each
    // check sees the window its own case opened. It returns the QObject base, from which every
    // check casts to the type it expects.
    const auto control = [this]() -> QObject& { return newest()->control(); };
    const struct {
        const char* label;
        std::function<void()> open;
        QStringList messages;
        QString matched;  // what the status window names; empty where the window's reads write no protocol
        std::function<bool()> tookNothing;
    } cases[] = {
        {"shown view", [] { openViewDefinition("V'1X", schema, false); }, {"Cannot read view definition."},
         R"("DefWin'S"."V'1x", "DefWin'S"."v'1X")", [] { return true; }},
        {"shown sequence", [] { openSequenceDefinition("S'Q2", schema, false); }, {"Cannot read sequence definition."},
         R"("DefWin'S"."S'q2", "DefWin'S"."s'Q2")", [] { return true; }},
        {"shown index", [] { openIndexDefinition("Tw'i", schema, "TW'N", false); }, {"Cannot read index definition."},
         tables, [] { return true; }},
        {"new index on the table", [] { openIndexDefinition("TW'N", schema, QString(), true); }, {}, tables,
         [&] { return static_cast<TessaryCDCon::IndexDefinition&>(control()).tableName().isEmpty(); }},
        {"Form Dialog", [&] { openNewFormDialog(twins()); }, {}, tables,
         [&] { return static_cast<TessaryQCon::QBE&>(control()).qbeObject().tableName().isEmpty(); }},
        {"Visual Query box", [&] { openNewVisualQuery(twins()); }, {}, tables,
         [&] {
             auto& query = static_cast<TessaryQCon::VisualQuery&>(control());
             // A box that is missing altogether fails the check as well; only a box that is there
             // and has no columns passes.
             const QPointer<TessaryCCon::QTable> box = query.lstTable(query.currentTable());
             return box && box->columns()->count() == 0;
         }},
        {"shown table", [] { showTableDefinition("TW'N", schema, TessaryMan::cmTable); },
         {"An error occured while loading the table definition."}, QString(),
         [&] {
             // the editor's blank row for a new column at most
             const std::int32_t definition = static_cast<TessaryCDCon::TableDefinition&>(control()).tableDef();
             for (int i = 0; i < Plinthos::table_columnCount(definition); ++i) {
                 if (!Plinthos::column_name(Plinthos::table_column(definition, i)).isEmpty())
                     return false;
             }
             return true;
         }},
    };
    connectAs(standardUser);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        prompt.clear();
        // Emptied in each round, otherwise the text found below could come from an earlier case
        // that names the same tables.
        main->ctlStatusWindow()->protWindow()->setText(QString());
        const int open = int(windows().size());
        c.open();
        settle();
        EXPECT_EQ(messages(), c.messages);
        // Some openers refuse without leaving a window. The newest window would then be one from
        // an earlier case, of another type, and the unchecked casts in tookNothing must not touch
        // it.
        if (int(windows().size()) > open) {
            EXPECT_TRUE(c.tookNothing());
        }
        if (!c.matched.isEmpty()) {
            const QString status = main->ctlStatusWindow()->protWindow()->text();
            EXPECT_TRUE(status.contains("matches several relations and none exactly: " + c.matched))
                << status.toStdString();
        }
    }
    // The windows go first, because a lock that one of their connections still held would make the
    // DROP wait. The index Tw'i needs no statement of its own, as it goes with its table.
    closeDocuments();
    TessaryTest::adminSql(R"(DROP TABLE "DefWin'S"."Tw'n", "DefWin'S"."tw'n"; DROP VIEW "DefWin'S"."V'1x", "DefWin'S"."v'1X";
        DROP SEQUENCE "DefWin'S"."S'q2", "DefWin'S"."s'Q2";)");
}

// A definition opened while the first SQL Dialog's connection is still on
// its way connects on its own: the SQL Dialog follows as ever, also after a
// window that could not be opened.
TEST_F(DefinitionWindows, AWindowOpenedBeforeTheFirstSQLDialogLeavesItItsConnection)
{
    const struct {
        std::function<void()> open;
        QStringList captions;  // oldest first
        QStringList messages;
    } cases[] = {
        {[] { openViewDefinition("V'w", schema, false); },
         {"Show View Definition - DefWin'S.V'w", "SQL Dialog 1"},
         {}},
        {[] { openViewDefinition("V'gone", schema, false); }, {"SQL Dialog 1"}, {"Cannot read view definition."}},
    };
    const auto disconnect = [] {
        int cancel = 0;
        Moravel::disconnect(cancel);
        settle();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captions.first().toStdString());
        // The connect opens the first SQL Dialog itself when its connection
        // has logged in by then, as it may on a busy machine: connect again.
        bool ahead = false;
        for (int attempt = 0; attempt < 10 && !ahead; ++attempt) {
            prompt.clear();
            // A fatal failure inside a called function ends only that function. The macro makes it
            // end this test too, instead of going on without a session.
            ASSERT_NO_FATAL_FAILURE(startConnect(standardUser, password));
            ahead = manager().windowConnectionAhead() && windows().isEmpty();
            if (!ahead)
                disconnect();
        }
        ASSERT_TRUE(ahead);
        c.open();
        // The SQL Dialog appears only after its connection has logged in, so the test waits for
        // the full number of windows: two in the first case, one in the second, where the view
        // could not be opened.
        ASSERT_TRUE(QTest::qWaitFor([&] { return int(windows().size()) == c.captions.size(); }, 10000))
            << messages().join('|').toStdString();
        QStringList captions;
        // Starts with the session's connection and collects one for each window. A shared
        // connection would be stored once and make the set too small: two windows must give three
        // entries. A missing connection would count as an entry too, which is why nullptr is ruled
        // out separately.
        QSet<const TessaryDBL::Connection*> connections{shell().sessionConnection.get()};
        for (DocumentWindow* window : windows()) {
            captions << window->windowTitle();
            connections << window->control().connection().get();
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(connections.size(), c.captions.size() + 1);
        EXPECT_FALSE(connections.contains(nullptr));
        EXPECT_EQ(messages(), c.messages);
        // The next case needs a fresh login, because only the first SQL Dialog of a session has
        // its connection prepared in this way.
        disconnect();
    }
}

TEST_F(DefinitionWindows, NewWindowsTakeWhatTheyAreGivenAndNothingElse)
{
    connectAs(standardUser);
    // Columns are read only when both the table and its owner are given. With one of them missing
    // the window still opens without a message, but it drops even a table name it was given.
    const struct {
        const char* label;
        std::function<void()> open;
        bool columnsLoaded;
    } indexes[] = {
        {"table", [] { openIndexDefinition(table, schema, QString(), true); }, true},
        {"no owner", [] { openIndexDefinition(table, QString(), QString(), true); }, false},
        {"no table", [] { openIndexDefinition(QString(), schema, QString(), true); }, false},
    };
    for (const auto& c : indexes) {
        c.open();
        auto* index = newestControl<TessaryCDCon::IndexDefinition>();
        ASSERT_TRUE(index) << c.label;
        EXPECT_EQ(index->columnsLoaded(), c.columnsLoaded) << c.label;
        EXPECT_EQ(index->tableName(), c.columnsLoaded ? table : QString()) << c.label;
    }

    // S'q is passed, but a window for a new sequence leaves its name box empty. The list of
    // schemas is filled all the same.
    openSequenceDefinition("S'q", schema, true);
    auto* sequence = newestControl<TessaryCDCon::SequenceDefinition>();
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->nameBox()->text(), "");
    EXPECT_GT(sequence->schemaBox()->count(), 0);

    // Unlike a new index, a new synonym keeps its target table even when no owner comes with it.
    const struct {
        const char* label;
        std::function<void()> open;
        QString target;
    } synonyms[] = {
        {"table without owner", [] { openSynonymDefinition(table, QString(), true); }, table},
        {"toolbar", [] { openSynonymDefinition(QString(), QString(), true); }, QString()},
    };
    for (const auto& c : synonyms) {
        c.open();
        auto* synonym = newestControl<TessaryCDCon::SynonymDefinition>();
        ASSERT_TRUE(synonym) << c.label;
        EXPECT_EQ(synonym->tableName(), c.target) << c.label;
    }
    // Has to stand before the next step, which brings up a message on purpose.
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    // A stored text with a comment and an UPDATE but no SELECT cannot serve as the query of a
    // view. The window opens all the same, with an empty statement, and one message says so.
    auto stored = std::make_shared<TessaryMan::StoredFileContent>();
    stored->setSqlData("-- a note\nUPDATE \"T'ab\" SET amount = 1");
    stored->setFileName("no select");
    const int open = int(windows().size());
    openNewViewDefinition(stored);
    ASSERT_EQ(int(windows().size()), open + 1);
    auto* view = newestControl<TessaryCDCon::ViewDefinition>();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->queryPresent());
    EXPECT_EQ(view->statement(), "");
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().title, "Query Template");
    // Compares only the 16 characters before the number, as the number depends on how many views
    // the session has opened.
    EXPECT_EQ(newest()->windowTitle().left(16), "View Definition ");
}

TEST_F(DefinitionWindows, FortyThreeLoadedFormsOpenOneMoreAndFortyFourRefuse)
{
    connectAs(standardUser);
    for (const Opener& opener : everyKind()) {
        SCOPED_TRACE(opener.label);
        // Starts at the current count, so the first round fills up to 43 with hidden forms and
        // later rounds add only what is missing. The loop thus doesn't depend on how many forms
        // the shell itself has loaded.
        for (int index = loadedForms().count(); index < 43; ++index)
            loadedForms().loadHidden(QString("dialog %1").arg(index));
        prompt.clear();
        opener.open();
        ASSERT_EQ(loadedForms().count(), 44) << messages().join('|').toStdString();
        // Kept for the close at the end of the round. The prompts were cleared before this first
        // open, so the single record checked below also proves that the 44th form came without a
        // message.
        DocumentWindow* opened = newest();

        opener.open();
        EXPECT_EQ(loadedForms().count(), 44);
        ASSERT_EQ(prompt.records().size(), 1);
        EXPECT_EQ(prompt.records().first().text, "-23054 Maximum numbers of windows reached.");
        EXPECT_EQ(prompt.records().first().icon, PromptIcon::Critical);
        EXPECT_EQ(prompt.records().first().title, "");
        // Frees the place again; otherwise the next kind would already be refused on its first
        // open.
        opened->closeByProgram();
        settle();
    }
}

TEST_F(DefinitionWindows, AClosedWindowTakesItsConnectionAndItsLocksWithIt)
{
    connectAs(standardUser);
    // The baseline includes the backends the login itself brings. In each round an open window
    // adds exactly one, and closing it leads back to this number.
    const int connections = backends(standardUser);
    for (const Opener& opener : everyKind()) {
        SCOPED_TRACE(opener.label);
        opener.open();
        ASSERT_EQ(backends(standardUser), connections + 1) << messages().join('|').toStdString();
        newest()->frame()->close();
        settle();
        EXPECT_EQ(backends(standardUser), connections);
    }
    // A new view described over the table leaves no lock on it once closed.
    openViewDefinition(table, schema, true);
    // Makes sure the query over the table was really taken over. Had the window come up empty, it
    // would never have touched the table, and finding no lock would mean nothing.
    ASSERT_TRUE(newestControl<TessaryCDCon::ViewDefinition>()->queryPresent());
    newest()->frame()->close();
    settle();
    // Counts the locks on the table held by sessions of this role. The name is quoted twice over:
    // as an identifier in double quotes, and inside a string literal, where its single quotes are
    // doubled.
    EXPECT_EQ(TessaryTest::adminSql(R"(SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a USING (pid)
        WHERE l.relation = '"DefWin''S"."T''ab"'::regclass AND a.usename = 'DEFWIN_STD')"),
              "0");
    // ALTER TABLE needs the table to itself. The timeout turns a forgotten lock into an error
    // after five seconds instead of a test that hangs. The closing SELECT gives the batch a value,
    // so a null result means that something failed. The column is dropped again because other
    // tests share the table.
    EXPECT_FALSE(TessaryTest::adminSql(R"(SET lock_timeout = '5s';
        ALTER TABLE "DefWin'S"."T'ab" ADD COLUMN extra integer; ALTER TABLE "DefWin'S"."T'ab" DROP COLUMN extra;
        SELECT 'altered')")
                     .isNull());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

}  // namespace

namespace {

// What a user types into a window that just opened lands in its first box,
// the second window of a kind included.
TEST_F(DefinitionWindows, TypingIntoANewWindowFillsItsFirstBox)
{
    connectAs(standardUser);
    // Keyboard focus exists only in an active window, so the main window is activated and waited
    // for before the first opener runs.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // The table window has an accessor of its own for its name box. The other windows used here
    // share DefinitionControl, so the unchecked cast holds for them.
    const auto nameBox = [](const DocumentWindow& window) -> QLineEdit* {
        if (auto* table = qobject_cast<TessaryCDCon::TableDefinition*>(&window.control()))
            return table->tablenameBox();
        return static_cast<TessaryCDCon::DefinitionControl&>(window.control()).nameBox();
    };
    const struct {
        const char* label;
        std::function<void()> open;
    } cases[] = {
        {"table", [] { openNewTableDefinition(QString(), QString()); }},
        {"view", [] { openNewViewDefinition(nullptr); }},
        {"index", [] { openIndexDefinition(table, schema, QString(), true); }},
        {"sequence", [] { openSequenceDefinition(QString(), QString(), true); }},
        {"synonym", [] { openSynonymDefinition(QString(), QString(), true); }},
        {"second synonym", [] { openSynonymDefinition(QString(), QString(), true); }},
        {"shown synonym", [] { openSynonymDefinition("Y'n", schema, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.open();
        settle();
        ASSERT_TRUE(newest());
        QLineEdit* box = nameBox(*newest());
        ASSERT_TRUE(box);
        const QString before = box->text();
        ASSERT_TRUE(QApplication::focusWidget());
        // The keys go to whatever widget has the focus, not to the box. Typing into the box
        // directly would succeed even if the window had opened with its focus elsewhere.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        EXPECT_EQ(QApplication::focusWidget(), box);
        // A read-only box has to have the focus but does not take the text. Elsewhere the
        // comparison ignores case, because names may be upper-cased as they are typed: "ab" in an
        // empty box may read "AB".
        if (!box->isReadOnly()) {
            EXPECT_EQ(box->text().toUpper(), (before + QStringLiteral("ab")).toUpper());
        }
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(DefinitionWindows, ExecuteInANewWindowCreatesTheObjectAndClosesTheWindow)
{
    // New names are upper-cased by default, so the schema is written so too.
    TessaryTest::adminSql(R"(DROP SCHEMA IF EXISTS "DEFWIN_UP" CASCADE; CREATE SCHEMA "DEFWIN_UP";
        GRANT ALL ON SCHEMA "DEFWIN_UP" TO PUBLIC;)");
    connectAs(standardUser);
    openSequenceDefinition(QString(), QString(), true);
    auto* control = newestControl<TessaryCDCon::SequenceDefinition>();
    ASSERT_NE(control, nullptr);
    TessaryCDCon::SequenceDefinition* sequence = control;
    sequence->schemaBox()->setCurrentText(QStringLiteral("DEFWIN_UP"));
    sequence->nameBox()->setText(QStringLiteral("N'ew"));
    // A successful execute closes the window and may delete it. The QPointer then turns null,
    // where a plain pointer would dangle in the check below.
    QPointer<DocumentWindow> window = newest();
    window->control().execute();
    settle();
    // The name was entered as N'ew and must be stored as N'EW, written N''EW inside the literal.
    // The kind S limits the count to sequences.
    EXPECT_EQ(TessaryTest::adminSql(R"(SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
        WHERE n.nspname = 'DEFWIN_UP' AND c.relname = 'N''EW' AND c.relkind = 'S')"),
              "1");
    EXPECT_TRUE(!window || !window->isVisible());
    TessaryTest::adminSql(R"(DROP SCHEMA "DEFWIN_UP" CASCADE)");
}

}  // namespace

namespace {

// The status window hidden from the View menu leaves its protocol out of
// view: a table the server refuses must still say why, whether the window's
// Create Table or the disconnect's question ran it.
TEST_F(DefinitionWindows, ARefusedTableSaysWhyWhileTheStatusWindowIsHidden)
{
    // The test later types "taken", which becomes TAKEN by the default upper-casing and so
    // collides with this table on the server.
    TessaryTest::adminSql(R"(CREATE TABLE "DefWin'S"."TAKEN" (n integer);)");
    const struct {
        const char* label;
        std::function<void(DocumentWindow&)> run;
    } cases[] = {
        {"Create Table", [](DocumentWindow& window) {
             window.control().windowMenu()->findChild<QAction*>(QStringLiteral("mnuCreateTable"))->trigger();
         }},
        {"disconnect", [this](DocumentWindow&) {
             // Asked first: Create Table is the question's first button.
             prompt.answerDialog([](QDialog& dialog) {
                 // Casting to a reference throws when another kind of dialog turns up, so the
                 // click can't land on the wrong question.
                 auto& box = dynamic_cast<TessaryCCon::GenMsgBox&>(dialog);
                 box.show();
                 QTest::mouseClick(box.buttonWidget(0), Qt::LeftButton);
                 return box.result();
             });
             int cancel = 0;
             Moravel::disconnect(cancel);
             // The refused table stops the disconnect: cancel comes back as 1 and the window
             // stays, which the loop checks afterwards.
             EXPECT_EQ(cancel, 1);
         }},
    };
    connectAs(standardUser);
    // The menu entry is a toggle. Triggering it unconditionally would bring up a status window
    // that was already hidden.
    if (!main->ctlStatusWindow()->isHidden())
        main->action("mnuViewStatusWindow")->trigger();
    ASSERT_TRUE(main->ctlStatusWindow()->isHidden());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        openNewTableDefinition(QString(), QString());
        auto* control = newestControl<TessaryCDCon::TableDefinition>();
        ASSERT_NE(control, nullptr);
        TessaryCDCon::TableDefinition* table = control;
        table->schemaBox()->setCurrentIndex(table->schemaBox()->findText(schema));
        QTest::keyClicks(table->tablenameBox(), QStringLiteral("taken"));
        // The column is added to the definition itself through its integer handle, not typed into
        // the grid. The new table is then complete and only its name is left for the server to
        // refuse.
        const std::int32_t column = Plinthos::table_addColumn(table->tableDef());
        Plinthos::column_setName(column, QStringLiteral("ID"));
        Plinthos::column_setDataType(column, QStringLiteral("Integer"));
        QPointer<DocumentWindow> window = newest();
        // Stands before the run, since the disconnect case sets up its answer inside it and
        // clearing afterwards would come too late to separate the rounds.
        prompt.clear();
        c.run(*window);
        settle();
        ASSERT_FALSE(prompt.records().isEmpty());
        // Looks at the last record, not the only one: in the disconnect case the question may be
        // recorded ahead of the refusal.
        EXPECT_TRUE(prompt.records().last().text.contains(QLatin1String("relation \"TAKEN\" already exists")))
            << messages().join('|').toStdString();
        EXPECT_TRUE(window && window->isVisible());
        EXPECT_TRUE(main->ctlStatusWindow()->isHidden());
    }
    TessaryTest::adminSql(R"(DROP TABLE "DefWin'S"."TAKEN")");
}

// With the status window shown, the server's refusal goes there alone: the
// status text holds the message once and the state bar says the change was
// refused.
TEST_F(DefinitionWindows, ARefusedAlterTellsTheStateBarAndTheStatusWindowOnce)
{
    // The stored value has 16 characters. It fits varchar(20) but not the varchar(5) the test asks
    // for, so the server itself must refuse the change. The role is made the owner because
    // PostgreSQL lets only an owner or a superuser alter a table.
    TessaryTest::adminSql(R"(DROP TABLE IF EXISTS "DefWin'S"."NARROW"; CREATE TABLE "DefWin'S"."NARROW" ("V" varchar(20));
        INSERT INTO "DefWin'S"."NARROW" VALUES ('longer than five');
        GRANT ALL ON "DefWin'S"."NARROW" TO PUBLIC; ALTER TABLE "DefWin'S"."NARROW" OWNER TO "DEFWIN_STD";)");
    connectAs(standardUser);
    if (main->ctlStatusWindow()->isHidden())
        main->action("mnuViewStatusWindow")->trigger();
    ASSERT_FALSE(main->ctlStatusWindow()->isHidden());
    openAlterTableDefinition(QStringLiteral("NARROW"), schema, TessaryMan::cmTable);
    auto* control = newestControl<TessaryCDCon::TableDefinition>();
    ASSERT_NE(control, nullptr);
    TessaryCDCon::TableDefinition* table = control;
    // Column handles are fetched by an index that starts at 0, so this is V, the table's only
    // column.
    Plinthos::column_setDimension(Plinthos::table_column(table->tableDef(), 0), QStringLiteral("5"));
    // Emptied right before the change, so that the count of one below covers this refusal alone.
    main->ctlStatusWindow()->protWindow()->setText(QString());
    prompt.clear();
    prompt.answer(PromptAnswer::Yes);  // the shorter type may cut values: go on
    // The question comes up while the action runs, so its answer has to be waiting before the
    // trigger.
    table->windowMenu()->findChild<QAction*>(QStringLiteral("mnuCreateTable"))->trigger();
    settle();
    const QString refusal = QStringLiteral("value too long for type character varying(5)");
    EXPECT_TRUE(main->panelText("xState").startsWith("Alter Table refused: " + refusal))
        << main->panelText("xState").toStdString();
    const QString status = main->ctlStatusWindow()->protWindow()->text();
    EXPECT_EQ(status.count(refusal), 1) << status.toStdString();
    EXPECT_FALSE(status.contains(QLatin1String("POS("))) << status.toStdString();
    // The question before the change is the only one: the refusal is no message.
    ASSERT_EQ(prompt.records().size(), 1) << messages().join('|').toStdString();
    EXPECT_EQ(prompt.records().first().title, QStringLiteral("Alter Table"));
}

}  // namespace

// F1 in a definition window shows its page, and every menu the page names is
// one the menu bar shows while that window is active.
TEST_F(DefinitionWindows, TheirHelpNamesOnlyMenusTheMenuBarShows)
{
    connectAs(standardUser);
    // Finds a name in italics directly after or directly before the word menu. Only one of the two
    // groups can match at a time and the other stays empty, so joining both gives the name either
    // way.
    const QRegularExpression namedMenu(QStringLiteral(R"(menu\s+<i>([^<]+)</i>|<i>([^<]+)</i>\s+menu)"));
    for (const Opener& opener : everyKind()) {
        SCOPED_TRACE(opener.label);
        opener.open();
        ASSERT_TRUE(newest()) << messages().join('|').toStdString();
        QStringList bar;
        // Menu texts mark their access key with an ampersand, which the help pages don't have:
        // "&View" has to become "View" before the comparison.
        for (const QAction* entry : main->menuBar()->actions())
            bar << entry->text().remove(u'&');
        // Closes the page of the round before, so the page read below is the one this F1 brought
        // up.
        htmlHelp().CloseAll();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        QTest::keyClick(main.get(), Qt::Key_F1);
        QFile page(htmlHelp().shownPage());
        ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << page.fileName().toStdString();
        const QString text = QString::fromUtf8(page.readAll());
        for (auto found = namedMenu.globalMatch(text); found.hasNext();) {
            const QRegularExpressionMatch match = found.next();
            // The name may be broken over two lines in the page's source; simplified() folds such
            // white space into single blanks, as in the menu bar.
            const QString menu = (match.captured(1) + match.captured(2)).simplified();
            EXPECT_TRUE(bar.contains(menu)) << menu.toStdString() << " not in " << bar.join('|').toStdString();
        }
        // The menu bar follows the active window, so this one goes before the next kind is opened
        // and its menus are read.
        newest()->closeByProgram();
        settle();
    }
    // The help is reached through a function outside the fixture, so the last page is closed here
    // and not left to the next test.
    htmlHelp().CloseAll();
}
