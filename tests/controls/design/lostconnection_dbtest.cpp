// The designers when the server ends their session: the error is shown, the
// design stays as typed, nothing claims success, and the same window creates
// its object once it has a working connection again.
#include "controls/design/objects/sequencedefinition.h"
#include "controls/design/objects/synonymdefinition.h"
#include "controls/design/objects/viewdefinition.h"
#include "controls/design/table/tabledefinition.h"
#include "definitionfixture.h"
#include "platform/plinthos/plinthos.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>

namespace {

using DefinitionTest::DefinitionDb;

// Ends the server session behind `connection` from an admin session.
void endSession(const std::shared_ptr<TessaryDBL::Connection>& connection)
{
    // pg_backend_pid() names the server process behind the connection that asks, so the query has
    // to run on `connection` itself and not on the admin session.
    const QString backend = DblTest::firstValue(connection, QStringLiteral("SELECT pg_backend_pid()"));
    ASSERT_FALSE(backend.isEmpty());
    // The answer t means the signal was sent. A failing ASSERT here or above leaves just this
    // helper; the calling test runs on.
    ASSERT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend)), QStringLiteral("t"));
}

// Adds what a test with a dropped session needs: a look into the catalog that does not depend on
// the tested connection, and a way to give a control a live connection again.
class LostDefinition : public DefinitionDb {
protected:
    // How many objects of that name the catalog holds in the test's schema.
    static QString objects(const QString& name)
    {
        // The name is compared as stored and goes into the literal unchanged, so callers pass the
        // upper-case form without apostrophes, such as L_SEQ for a typed l_seq.
        return TessaryTest::adminSql(
            QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE n.nspname = 'D66DEF' AND c.relname = '%1'")
                .arg(name));
    }
    // A fresh connection handed to the control, as a host does after a reconnect.
    void reconnect(TessaryCDCon::DefinitionControl& control)
    {
        // The shared `connection` member is replaced here, so the next case of the loop starts on
        // this live connection and not on the one just ended.
        ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff,
                                          connection));
        protocol.hide();
        control.setConnection(connection);
    }
};

// Runs three designers through the same course: fill in, lose the session, execute twice in vain,
// reconnect, execute with success. Nothing is typed again after the loss, so the final object also
// proves that the design was kept.
TEST_F(LostDefinition, AnEndedSessionShowsTheErrorKeepsTheDesignAndCreatesAfterAReconnect)
{
    // `make` is a function and not a finished control because a control is to be built in its own
    // pass, on the connection that is live by then; the pass before has ended and replaced the
    // earlier one.
    struct Case {
        const char* kind;
        const char* name;  // as stored
        std::function<TessaryCDCon::DefinitionControl*()> make;
        const char* created;
    };
    const Case cases[] = {
        {"sequence", "L_SEQ",
         [this] {
             auto* control = new TessaryCDCon::SequenceDefinition;
             host(*control);
             control->loadSequenceDefinition(QString(), QString());
             control->nameBox()->setText(QStringLiteral("l_seq"));
             control->startBox()->setText(QStringLiteral("1"));
             control->minimumBox()->setText(QStringLiteral("1"));
             control->maximumBox()->setText(QStringLiteral("100"));
             return control;
         },
         "Create Sequence: Sequence Successfully Created."},
        {"view", "L_VIEW",
         [this] {
             auto* control = new TessaryCDCon::ViewDefinition;
             host(*control);
             control->loadTableDefinition(QStringLiteral("D66DEF"), QStringLiteral("CUSTOMERS"));
             control->nameBox()->setText(QStringLiteral("l_view"));
             return control;
         },
         "Create View: View successfully created."},
        {"synonym", "L_SYN",
         [this] {
             auto* control = new TessaryCDCon::SynonymDefinition;
             host(*control);
             // The dragged table is put in the shared drag list before the drop reaches the label.
             info->dragObjects()->add(
                 DefinitionTest::tableObject(QStringLiteral("D66DEF"), QStringLiteral("CUSTOMERS")));
             DefinitionTest::drop(*control->tableLabel());
             control->nameBox()->setText(QStringLiteral("l_syn"));
             return control;
         },
         "Create Synonym: Synonym successfully created."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        prompt.clear();
        // The recorder and the prompt are shared by the cases, so both are emptied to let the
        // counts below belong to this case alone.
        recorder.closeRequests = 0;
        std::unique_ptr<TessaryCDCon::DefinitionControl> control(c.make());
        control->commentBox()->setPlainText(QStringLiteral("it's kept"));
        ASSERT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        // Taken while the session still lives, as the text that the failed execute must leave
        // unchanged.
        const QString composed = control->composedText();

        endSession(connection);
        control->execute();
        ASSERT_EQ(messages().size(), 1) << messages().join('|').toStdString();
        EXPECT_TRUE(messages().first().contains(QStringLiteral("-708"))) << messages().first().toStdString();
        EXPECT_EQ(recorder.closeRequests, 0);
        EXPECT_EQ(control->composedText(), composed);

        // Asked again on the dead connection: told again, still nothing made.
        prompt.clear();
        control->execute();
        ASSERT_EQ(messages().size(), 1) << messages().join('|').toStdString();
        EXPECT_TRUE(messages().first().contains(QStringLiteral("-708"))) << messages().first().toStdString();
        EXPECT_EQ(recorder.closeRequests, 0);
        EXPECT_EQ(objects(QLatin1String(c.name)), QStringLiteral("0"));

        prompt.clear();
        reconnect(*control);
        control->execute();
        EXPECT_EQ(messages(), QStringList{QLatin1String(c.created)});
        // The counter was last reset at the start of the case, so 1 means the two failed attempts
        // asked for no closing and the successful one asked once.
        EXPECT_EQ(recorder.closeRequests, 1);
        // Another session sees committed work only, so a count of 1 also shows that the create was
        // committed although the connection was opened with AutoCommitOff.
        EXPECT_EQ(objects(QLatin1String(c.name)), QStringLiteral("1"));
    }
}

// Table editor on a schema of its own. SetUp takes its steps in the order they depend on each
// other: the login, a table owned by it, then the sign-in.
class LostTable : public DefinitionTest::TableEditorDb {
public:
    LostTable() : TableEditorDb(QStringLiteral("D60LOST")) {}
    void SetUp() override
    {
        probe.create();
        // The admin session creates ITEMS and would own it, so ownership is handed to D60LOST.
        TessaryTest::adminSql(QStringLiteral(R"(CREATE TABLE "D60LOST"."ITEMS" ("ID" integer PRIMARY KEY); )"
                                             R"(ALTER TABLE "D60LOST"."ITEMS" OWNER TO "D60LOST";)"));
        probe.signIn(manager);
        manager.setProtWindow(&protocol);
    }
    // Sorted and joined in the server, so a test can compare the whole schema with one string such
    // as ITEMS,NEW.
    static QString tables()
    {
        return TessaryTest::adminSql(QStringLiteral("SELECT string_agg(tablename, ',' ORDER BY tablename) FROM "
                                                    "pg_tables WHERE schemaname = 'D60LOST'"));
    }
};

TEST_F(LostTable, AnEndedSessionKeepsTheUnsavedTableAndCreatesItOnAFreshConnection)
{
    makeEditor(TessaryCDCon::TableDefinition::standardParts());
    int closeRequests = 0;
    QObject::connect(control.get(), &TessaryCDCon::TableDefinition::CloseMe, [&] { ++closeRequests; });
    control->initializeNewTable();
    Plinthos::table_setCaseSensitive(def(), 1);
    control->tablenameBox()->setText(QStringLiteral("NEW"));
    Plinthos::table_setName(def(), QStringLiteral("NEW"));
    const std::int32_t c = Plinthos::table_addColumn(def());
    Plinthos::column_setName(c, QStringLiteral("N"));
    Plinthos::column_setDataType(c, QStringLiteral("Integer"));
    const QString script = control->getSQLStatement();

    endSession(connection);
    control->execute();
    ASSERT_EQ(messages().size(), 1) << messages().join('|').toStdString();
    EXPECT_TRUE(messages().first().contains(QStringLiteral("-708"))) << messages().first().toStdString();
    EXPECT_EQ(closeRequests, 0);
    EXPECT_TRUE(control->executeFailed());
    // A failed create must leave the definition dirty, or the unsaved table would pass for a saved
    // one.
    EXPECT_EQ(Plinthos::table_isDirty(def()), 1);
    EXPECT_EQ(control->getSQLStatement(), script);

    // Get Table on the dead connection keeps the design.
    prompt.clear();
    // ITEMS does exist, so the failure comes from the dead connection, and the attempt must not
    // replace the design of NEW.
    control->loadTableDefByTable(QStringLiteral("D60LOST"), QStringLiteral("ITEMS"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral(
                              "Loading Table Definition: An error occured while loading the table definition.")});
    EXPECT_EQ(control->getSQLStatement(), script);

    prompt.clear();
    ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff,
                                      connection));
    protocol.hide();
    // The new connection has to be handed over; refilling the fixture's member alone does not
    // reach the editor.
    control->setConnection(connection);
    control->execute();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Create Table: Table successfully created.")});
    EXPECT_EQ(closeRequests, 1);
    EXPECT_EQ(tables(), QStringLiteral("ITEMS,NEW"));
}

}  // namespace
