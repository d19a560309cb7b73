// A hundred designer windows of each kind opened and closed through the
// shell's openers: the form registry, the window numbers and the server's
// sessions end where they began.
#include "shell/documents/definitionopeners.h"
#include "shell/documents/queryopeners.h"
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

constexpr char password[] = "Many'Pw1";
const Role user{"MANYWIN_STD", "", false};
const QString schema = QStringLiteral("Many'S");
const QString table = QStringLiteral("T'ab");

class ManyWindows : public ShellTest::DocumentSession {
protected:
    static void SetUpTestSuite()
    {
        ShellTest::createRole(user, password);
        TessaryTest::adminSql(R"(
            DROP SCHEMA IF EXISTS "Many'S" CASCADE;
            DELETE FROM domain.synonym_registry WHERE owner = 'Many''S';
            CREATE SCHEMA "Many'S"; GRANT ALL ON SCHEMA "Many'S" TO "MANYWIN_STD";
            CREATE TABLE "Many'S"."T'ab" (id integer PRIMARY KEY, "Na""me" text);
            CREATE INDEX "I'x" ON "Many'S"."T'ab" ("Na""me");
            CREATE VIEW "Many'S"."V'w" AS SELECT id FROM "Many'S"."T'ab";
            CREATE SEQUENCE "Many'S"."S'q";
            CREATE VIEW "Many'S"."Y'n" AS SELECT * FROM "Many'S"."T'ab";
            INSERT INTO domain.synonym_registry (owner, synonymname, tableowner, tablename)
              VALUES ('Many''S', 'Y''n', 'Many''S', 'T''ab');
            GRANT ALL ON ALL TABLES IN SCHEMA "Many'S" TO "MANYWIN_STD";
            GRANT ALL ON ALL SEQUENCES IN SCHEMA "Many'S" TO "MANYWIN_STD";)");
    }
    static void TearDownTestSuite()
    {
        TessaryTest::adminSql(R"(DROP SCHEMA IF EXISTS "Many'S" CASCADE;
            DELETE FROM domain.synonym_registry WHERE owner = 'Many''S';)");
        TessaryTest::dropRole(user.name);
    }

    static std::shared_ptr<TessaryMan::TableObject> catalogTable()
    {
        auto object = std::make_shared<TessaryMan::TableObject>();
        object->setFormat(TessaryMan::DBOTable);
        object->setObjectName(TessaryCV::buildDBODesc(schema, table, TessaryMan::cmTable));
        return object;
    }
};

TEST_F(ManyWindows, AHundredOfEachKindLeaveNoFormNoNumberGapAndNoSession)
{
    connectAs(user, password);
    shell().sessionGlobalInfo->userProfile()->setConfirmation(false);
    prompt.clear();
    const auto counters = [] { return windowCounters(); };
    const struct {
        const char* kind;
        std::function<void()> open;
        std::int32_t WindowCounters::*counter;  // null: a shown object, not numbered
    } kinds[] = {
        {"new view", [] { openNewViewDefinition(nullptr); }, &WindowCounters::viewDefinitions},
        {"shown view", [] { openViewDefinition("V'w", schema, false); }, nullptr},
        {"new index", [] { openIndexDefinition(table, schema, QString(), true); }, &WindowCounters::indexDefinitions},
        {"shown index", [] { openIndexDefinition("I'x", schema, table, false); }, nullptr},
        {"new sequence", [] { openSequenceDefinition(QString(), QString(), true); },
         &WindowCounters::sequenceDefinitions},
        {"shown sequence", [] { openSequenceDefinition("S'q", schema, false); }, nullptr},
        {"new synonym", [] { openSynonymDefinition(table, schema, true); }, &WindowCounters::synonymDefinitions},
        {"shown synonym", [] { openSynonymDefinition("Y'n", schema, false); }, nullptr},
        {"new table", [] { openNewTableDefinition(QString(), QString()); }, &WindowCounters::tableDefinitions},
        {"altered table", [] { openAlterTableDefinition(table, schema, TessaryMan::cmTable); },
         &WindowCounters::alterTableDefinitions},
        {"shown table", [] { showTableDefinition(table, schema, TessaryMan::cmTable); }, nullptr},
        {"Form Dialog", [] { openNewFormDialog(catalogTable()); }, &WindowCounters::formDialogs},
    };
    const int forms = loadedForms().count();
    const qsizetype documents = windows().size();  // the session's first SQL Dialog
    const int sessions = backends(user);
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const WindowCounters before = counters();
        for (int round = 0; round < 100; ++round) {
            k.open();
            ASSERT_EQ(loadedForms().count(), forms + 1) << round << ": " << messages().join('|').toStdString();
            ASSERT_EQ(backends(user), sessions + 1) << round;
            round % 2 ? newest()->frame()->close() : newest()->closeByProgram();
            settle();
            ASSERT_EQ(loadedForms().count(), forms) << round;
        }
        EXPECT_EQ(windows().size(), documents);
        EXPECT_EQ(backends(user), sessions);
        if (k.counter)
            EXPECT_EQ(counters().*k.counter, before.*k.counter + 100);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

}  // namespace
