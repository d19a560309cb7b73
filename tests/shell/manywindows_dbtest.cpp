// A hundred document windows of each kind opened and closed through the
// shell's openers: the form registry, the window numbers and the server's
// sessions end where they began. CTest runs the kinds in shards side by
// side, each shard on a login role and schema of its own.
#include "shell/documents/definitionopeners.h"
#include "shell/documents/queryopeners.h"
#include "shell/documents/sqldialogopeners.h"
#include "shell/documents/tableopeners.h"
#include "shell/windowcounters.h"

#include "controls/catalogview/nodekeys.h"
#include "documentsession.h"
#include "management/session/dragpayloads.h"
#include "management/session/userprofile.h"

#include <QMdiSubWindow>

#include <functional>

using namespace Moravel;
using ShellTest::backends;
using ShellTest::Role;

namespace {

// One table of window kinds drives a single parameterized test. Each entry supplies an opener and,
// where the window is numbered, the counter it must advance. The suite setup first creates the
// login role, the schema and the objects that some openers look up by name. The test then logs in,
// takes baseline counts of forms, documents, sessions and numbers, and compares against them while
// it opens and closes windows. The expected values are therefore differences from the state after
// login, not fixed totals.
constexpr char password[] = "Many'Pw1";

// The shard CTest runs (none when the program runs alone).
QString shard()
{
    return qEnvironmentVariable("GTEST_SHARD_INDEX");
}

// Must stay above `user`, which is built from its bytes: globals in one file are initialized in
// order. Shard 3 gives MANYWIN_STD3.
const QByteArray userName = "MANYWIN_STD" + shard().toLatin1();
const Role user{userName.constData(), "", false};
// The apostrophe and mixed case make the openers fail if they leave the name unquoted. For shard 3
// the identifier is "Many'S3" and the literal 'Many''S3'.
const QString schema = QStringLiteral("Many'S") + shard();
const QString table = QStringLiteral("T'ab");

// A kind of window: how it opens, and the counter that numbers it.
struct Kind {
    const char* name;
    std::function<void()> open;
    std::int32_t WindowCounters::*counter;  // null: a shown object, not numbered
};

class ManyWindows : public ShellTest::DocumentSession, public ::testing::WithParamInterface<Kind> {
protected:
    static void SetUpTestSuite()
    {
        ShellTest::createRole(user, password);
        // The schema's name is a literal here and a quoted name there.
        const QString literal = SqlDialect::quoteLiteral(schema);
        const QString name = SqlDialect::quoteName(schema);
        // Leftovers of an aborted run are removed first. The registry rows lie in another schema,
        // so CASCADE does not reach them and they need their own DELETE. The grants on all tables
        // and sequences come last because they cover only what exists at that moment.
        TessaryTest::adminSql(QString(R"(
            DROP SCHEMA IF EXISTS %1 CASCADE;
            DELETE FROM domain.synonym_registry WHERE owner = %2;
            CREATE SCHEMA %1; GRANT ALL ON SCHEMA %1 TO "%3";
            CREATE TABLE %1."T'ab" (id integer PRIMARY KEY, "Na""me" text);
            CREATE INDEX "I'x" ON %1."T'ab" ("Na""me");
            CREATE VIEW %1."V'w" AS SELECT id FROM %1."T'ab";
            CREATE SEQUENCE %1."S'q";
            CREATE VIEW %1."Y'n" AS SELECT * FROM %1."T'ab";
            INSERT INTO domain.synonym_registry (owner, synonymname, tableowner, tablename)
              VALUES (%2, 'Y''n', %2, 'T''ab');
            GRANT ALL ON ALL TABLES IN SCHEMA %1 TO "%3";
            GRANT ALL ON ALL SEQUENCES IN SCHEMA %1 TO "%3";)")
                                  .arg(name, literal, user.name));
    }
    static void TearDownTestSuite()
    {
        TessaryTest::adminSql(QString(R"(DROP SCHEMA IF EXISTS %1 CASCADE;
            DELETE FROM domain.synonym_registry WHERE owner = %2;)")
                                  .arg(SqlDialect::quoteName(schema), SqlDialect::quoteLiteral(schema)));
        // The role goes after the schema, since PostgreSQL refuses to drop a role that still holds
        // privileges on objects.
        TessaryTest::dropRole(user.name);
    }
};

// Each call makes a new object, so no two rounds hand the same one to their windows.
std::shared_ptr<TessaryMan::TableObject> catalogTable()
{
    auto object = std::make_shared<TessaryMan::TableObject>();
    object->setFormat(TessaryMan::DBOTable);
    object->setObjectName(TessaryCV::buildDBODesc(schema, table, TessaryMan::cmTable));
    return object;
}

// The openers are lambdas so that nothing opens during static initialization; they run inside the
// test, once the schema exists and the role is logged in. The names used here must match those
// created in the suite setup.
const Kind kinds[] = {
    {"new view", [] { openNewViewDefinition(nullptr); }, &WindowCounters::viewDefinitions},
    {"shown view", [] { openViewDefinition("V'w", schema, false); }, nullptr},
    {"new index", [] { openIndexDefinition(table, schema, QString(), true); }, &WindowCounters::indexDefinitions},
    {"shown index", [] { openIndexDefinition("I'x", schema, table, false); }, nullptr},
    {"new sequence", [] { openSequenceDefinition(QString(), QString(), true); }, &WindowCounters::sequenceDefinitions},
    {"shown sequence", [] { openSequenceDefinition("S'q", schema, false); }, nullptr},
    {"new synonym", [] { openSynonymDefinition(table, schema, true); }, &WindowCounters::synonymDefinitions},
    {"shown synonym", [] { openSynonymDefinition("Y'n", schema, false); }, nullptr},
    {"new table", [] { openNewTableDefinition(QString(), QString()); }, &WindowCounters::tableDefinitions},
    {"altered table", [] { openAlterTableDefinition(table, schema, TessaryMan::cmTable); },
     &WindowCounters::alterTableDefinitions},
    {"shown table", [] { showTableDefinition(table, schema, TessaryMan::cmTable); }, nullptr},
    {"Form Dialog", [] { openNewFormDialog(catalogTable()); }, &WindowCounters::formDialogs},
    {"Visual Query", [] { openNewVisualQuery(catalogTable()); }, &WindowCounters::visualQueries},
    {"SQL Dialog", [] { openNewSQLDialog(TessaryDBL::AutoCommitOn, QStringLiteral("SELECT 1")); },
     &WindowCounters::sqlDialogs},
};

TEST_P(ManyWindows, AHundredLeaveNoFormNoNumberGapAndNoSession)
{
    const Kind& kind = GetParam();
    connectAs(user, password);
    shell().sessionGlobalInfo->userProfile()->setConfirmation(false);
    prompt.clear();
    const int forms = loadedForms().count();
    const qsizetype documents = windows().size();  // the session's first SQL Dialog
    const int sessions = backends(user);
    // A copy, so the numbers drawn in the loop leave the baseline as it was.
    const WindowCounters before = windowCounters();
    for (int round = 0; round < 100; ++round) {
        kind.open();
        // An ASSERT ends the test at the first bad round, whose number is printed, rather than
        // repeating the failure up to a hundred times.
        ASSERT_EQ(loadedForms().count(), forms + 1) << round << ": " << messages().join('|').toStdString();
        ASSERT_EQ(backends(user), sessions + 1) << round;
        // Even rounds close through the program and odd rounds through the window's frame, so each
        // path is taken 50 times.
        round % 2 ? newest()->frame()->close() : newest()->closeByProgram();
        settle();
        ASSERT_EQ(loadedForms().count(), forms) << round;
    }
    EXPECT_EQ(windows().size(), documents);
    EXPECT_EQ(backends(user), sessions);
    // Closing must not hand a number back: a counter at 1 before the loop has to stand at 101
    // after it.
    if (kind.counter) {
        EXPECT_EQ(windowCounters().*kind.counter, before.*kind.counter + 100);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachKind, ManyWindows, ::testing::ValuesIn(kinds), [](const auto& info) {
    // GoogleTest accepts no spaces in a parameter name and needs each one unique, so "Form Dialog"
    // becomes FormDialog.
    QString name = QString::fromLatin1(info.param.name);
    name.remove(' ');
    return name.toStdString();
});

}  // namespace
