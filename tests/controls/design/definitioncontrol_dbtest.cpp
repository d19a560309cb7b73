/*
 * Runs the sequence, synonym and view definition controls against a real database and checks what
 * they leave behind. A test typically builds a control through the fixture, fills its boxes, calls
 * execute and then asks the server through adminSql, so the control's own message is not the only
 * evidence. Messages, close requests and the drag list belong to the fixture and pile up within a
 * test, so loops either clear them or count on the running total.
 */
#include "controls/design/objects/sequencedefinition.h"
#include "controls/design/objects/synonymdefinition.h"
#include "controls/design/objects/viewdefinition.h"

#include "definitionfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

namespace {

using DefinitionTest::DefinitionDb;
using TessaryCDCon::DefinitionControl;
using TessaryCDCon::SequenceDefinition;
using TessaryCDCon::SynonymDefinition;
using TessaryCDCon::ViewDefinition;

// The two controls, each with what tells that its object exists.
struct Kind {
    // Shown in failure messages only; the control itself comes from make, a new one per call.
    const char* name;
    std::function<std::unique_ptr<DefinitionControl>()> make;
    // Counts the objects of that name the role owns.
    const char* count;
};

// The order counts: tests take kinds[0] as the sequence, pair kinds[i] with a name of the same
// index, and expect messages in this order.
const Kind kinds[] = {
    {"sequence", [] { return std::make_unique<SequenceDefinition>(); },
     "SELECT count(*) FROM pg_sequences WHERE schemaname = 'D66DEF' AND sequencename = '%1'"},
    {"synonym",
     [] {
         auto control = std::make_unique<SynonymDefinition>();
         // Sets the table the synonym stands for; tableName() then answers CUSTOMERS.
         control->spaghetti(QStringLiteral("CUSTOMERS"), QStringLiteral("D66DEF"));
         return control;
     },
     "SELECT count(*) FROM domain.synonym_registry WHERE owner = 'D66DEF' AND synonymname = '%1'"},
};

// Adds to the database fixture the builders for hosted controls and the lookup that tells whether
// an object exists. The test owns the control it gets.
class Frame : public DefinitionDb {
protected:
    std::unique_ptr<DefinitionControl> make(const Kind& kind)
    {
        auto control = kind.make();
        host(*control);
        // The cast gives null for the synonym, which already got its table in kind.make, so the
        // load runs for the sequence alone.
        if (auto* sequence = qobject_cast<SequenceDefinition*>(control.get()))
            sequence->loadSequenceDefinition(QString(), QString());
        return control;
    }

    // A view over the role's table that replaces one of its name.
    std::unique_ptr<DefinitionControl> replacingView()
    {
        auto control = std::make_unique<ViewDefinition>();
        host(*control);
        control->loadTableDefinition(role, QStringLiteral("CUSTOMERS"));
        // A click toggles, so this counts on the box being off in a new control.
        control->replaceCheck()->click();
        return control;
    }

    static QString count(const Kind& kind, const QString& name)
    {
        // The name goes into a single-quoted SQL literal, so only single quotes are doubled; a
        // double quote in it stays as it is. The answer is compared as text, "0" or "1".
        return TessaryTest::adminSql(QString::fromLatin1(kind.count).arg(QString(name).replace('\'', "''")));
    }
};

TEST_F(Frame, TheCommentStatementAndTheNamesCaseOverBothControls)
{
    // A comment of blanks alone still gets its statement; only an empty one gets none. With the
    // box on, abc becomes ABC; with it off it stays abc. The quote in it's is doubled for the SQL
    // literal.
    const struct {
        const char* typed;
        bool upperCase;
        const char* comment;
        const char* name;
        const char* literal;  // empty: no comment statement
    } cases[] = {
        {"abc", true, "   ", "ABC", "'   '"},
        {"abc", false, "it's", "abc", "'it''s'"},
        {"Abc", true, "", "ABC", ""},
    };
    for (const Kind& kind : kinds) {
        for (const auto& c : cases) {
            auto control = make(kind);
            // Clicks only when the state differs, since a click on a box already right would turn
            // it wrong.
            if (control->upperCase() != c.upperCase)
                control->upperCaseBox()->click();
            control->nameBox()->setText(QLatin1String(c.typed));
            EXPECT_EQ(control->nameBox()->text(), c.upperCase ? QString::fromLatin1(c.typed).toUpper() : QString::fromLatin1(c.typed));
            control->commentBox()->setPlainText(QLatin1String(c.comment));
            const QString text = control->composedText();
            const QString quoted = QStringLiteral("\"%1\"").arg(QLatin1String(c.name));
            // Accepts either shape of the create statement: the quoted name before FOR, or the
            // quoted name after a dot and before a blank. One check thus serves both controls.
            EXPECT_TRUE(text.contains(quoted + QStringLiteral(" FOR ")) || text.contains(u'.' + quoted + u' '))
                << kind.name << " " << text.toStdString();
            // Matching at the end also proves that nothing, not even a semicolon, follows the
            // comment literal.
            if (*c.literal)
                EXPECT_TRUE(text.endsWith(quoted + QStringLiteral(" IS ") + QLatin1String(c.literal))) << text.toStdString();
            else
                EXPECT_FALSE(text.contains(QStringLiteral("COMMENT ON")));
        }
    }
}

// Picks `text` from the box's list with the arrow keys, as a user does.
void pick(QComboBox& box, const QString& text)
{
    // As many steps up as there are entries reach the top from any position; the second loop then
    // walks down until the text matches or the list ends.
    for (int step = 0; step < box.count(); ++step)
        QTest::keyClick(&box, Qt::Key_Up);
    for (int step = 0; step < box.count() && box.currentText() != text; ++step)
        QTest::keyClick(&box, Qt::Key_Down);
    // A failed ASSERT leaves only this helper, so the calling test runs on with whatever entry is
    // current.
    ASSERT_EQ(box.currentText(), text);
}

// Two schemas whose names differ only in case: the one picked from the list
// gets the object, with the upper-case box on; the other one's view of that
// name is not replaced.
TEST_F(Frame, ASchemaPickedFromTheListKeepsItsCase)
{
    TessaryTest::adminSql(QStringLiteral(
        R"(CREATE SCHEMA "D66_Case" AUTHORIZATION "D66DEF"; CREATE SCHEMA "D66_CASE" AUTHORIZATION "D66DEF"; )"
        R"(CREATE VIEW "D66_CASE"."V1" AS SELECT 1 AS kept; ALTER VIEW "D66_CASE"."V1" OWNER TO "D66DEF";)"));
    // The relations of the schema, by name.
    const auto inSchema = [](const QString& schema) {
        // pg_class holds sequences and views alike, and the ordered aggregate turns them into one
        // comparable string such as SEQ1,V1.
        return TessaryTest::adminSql(QStringLiteral("SELECT string_agg(c.relname, ',' ORDER BY c.relname) FROM pg_class c "
                                                    "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = '%1'")
                                         .arg(schema));
    };
    const struct {
        const char* name;  // typed in lower case, stored in upper case
        std::function<std::unique_ptr<DefinitionControl>()> make;
        // The box is reached through the concrete class. static_cast checks nothing, so the make
        // of a row has to build the very class its lambda casts to.
        std::function<QComboBox*(DefinitionControl&)> schemaBox;
    } cases[] = {
        {"SEQ1",
         [this] { return make(kinds[0]); },
         [](DefinitionControl& c) { return static_cast<SequenceDefinition&>(c).schemaBox(); }},
        {"V1",
         [this] { return replacingView(); },
         [](DefinitionControl& c) { return static_cast<ViewDefinition&>(c).schemaBox(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto control = c.make();
        ASSERT_TRUE(control->upperCase());
        pick(*c.schemaBox(*control), QStringLiteral("D66_Case"));
        control->nameBox()->setText(QString::fromLatin1(c.name).toLower());
        control->execute();
        // Neither count is reset between passes: a success adds one message and one close request,
        // while a failure adds a message alone and breaks the balance.
        EXPECT_EQ(messages().size(), recorder.closeRequests) << messages().join(u'|').toStdString();
    }
    EXPECT_EQ(inSchema(QStringLiteral("D66_Case")), QStringLiteral("SEQ1,V1"));
    EXPECT_EQ(recorder.closeRequests, 2);
    EXPECT_EQ(inSchema(QStringLiteral("D66_CASE")), QStringLiteral("V1"));
    // The list of names cannot tell a replaced view from an untouched one; the column kept, still
    // giving 1, can.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT kept FROM \"D66_CASE\".\"V1\"")), QStringLiteral("1"));
}

// The server would cut a longer name to its first 63 bytes, with a notice
// only, and so reach another object: refused before anything runs, naming
// the box; bytes count, not characters.
TEST_F(Frame, ANameLongerThanTheServerKeepsIsRefusedBeforeAnythingRuns)
{
    // Exactly 63 bytes. The 67 bytes of this name plus MINE, cut to 63, give this name again, so a
    // replacing view that got through would hit the view created here.
    const QString kept(63, u'L');
    TessaryTest::adminSql(QStringLiteral(R"(CREATE VIEW "D66DEF"."%1" AS SELECT 1 AS kept; )"
                                         R"(ALTER VIEW "D66DEF"."%1" OWNER TO "D66DEF";)")
                              .arg(kept));
    // A limit counted in characters would let these 32 pass. They are upper case already, so the
    // upper-case box leaves them as the expected message has them.
    const QString accents(32, QChar(0xC9));  // 32 characters, 64 bytes
    const struct {
        QString name;
        std::function<std::unique_ptr<DefinitionControl>()> make;
        QString said;
    } cases[] = {
        {kept + QStringLiteral("MINE"),
         [this] { return replacingView(); },
         QStringLiteral("Create View: The name \"%1MINE\" in \"View Name\" is 67 bytes long; the database keeps no "
                        "more than 63 bytes of a name and would take it for another one.")
             .arg(kept)},
        {accents, [this] { return make(kinds[0]); },
         QStringLiteral("Create Sequence: The name \"%1\" in \"Sequence Name\" is 64 bytes long; the database keeps "
                        "no more than 63 bytes of a name and would take it for another one.")
             .arg(accents)},
    };
    for (const auto& c : cases) {
        prompt.clear();
        auto control = c.make();
        control->nameBox()->setText(c.name);
        control->execute();
        EXPECT_EQ(messages(), QStringList{c.said});
    }
    EXPECT_EQ(recorder.closeRequests, 0);
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT kept FROM \"D66DEF\".\"%1\"").arg(kept)), QStringLiteral("1"));
    // Counts all sequences of the schema instead of asking for one name, so one created under a
    // shortened name would show up too.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT count(*) FROM pg_sequences WHERE schemaname = 'D66DEF'")),
              QStringLiteral("0"));
}

TEST_F(Frame, ExportWithoutANameAsksForItAndHandsOnNothing)
{
    const QStringList expected = {QStringLiteral("Missing Sequence Name: Please enter a sequence name first."),
                                  QStringLiteral("Missing Synonym Name: Please enter a synonym name first.")};
    // The messages of both controls gather in the order of kinds and are compared once, after the
    // loop.
    for (const Kind& kind : kinds)
        make(kind)->exportToSqlDialog();
    EXPECT_EQ(messages(), expected);
    EXPECT_TRUE(recorder.exported.isEmpty());
}

TEST_F(Frame, ANameHoldingADoubleQuoteCreatesThatName)
{
    // Sequences and synonyms (views) share the schema's names.
    const QString names[] = {QStringLiteral("Q\"S"), QStringLiteral("Q\"Y")};
    // Inside a quoted SQL identifier the double quote has to be doubled: Q"S is written "Q""S".
    // Left single, it would end the name after Q. The catalog holds the plain form, which is what
    // count looks for.
    for (int i = 0; i < 2; ++i) {
        auto control = make(kinds[i]);
        control->nameBox()->setText(names[i]);
        control->execute();
        EXPECT_EQ(count(kinds[i], names[i]), QStringLiteral("1")) << messages().join(u'|').toStdString();
    }
    EXPECT_EQ(recorder.closeRequests, 2);
}

TEST_F(Frame, PasteTableIsOffWithOnlyStoredObjectsOrColumns)
{
    SynonymDefinition control;
    host(control);
    QAction* paste = control.menuItem(QStringLiteral("mnuTablePaste"));
    auto column = std::make_shared<TessaryMan::VIQColumn>();
    column->setFormat(TessaryMan::DBOColumn);
    auto stored = std::make_shared<TessaryMan::StoredDragObject>();
    stored->setFormat(TessaryMan::DBOStoredObject);
    // One table among the payloads is enough to enable pasting, even next to file content; a
    // stored object or a column does not count as one.
    const struct {
        QList<std::shared_ptr<TessaryMan::DragPayload>> payloads;
        bool enabled;
    } cases[] = {
        {{std::make_shared<TessaryMan::StoredFileContent>(), stored}, false},
        {{column}, false},
        {{std::make_shared<TessaryMan::StoredFileContent>(), DefinitionTest::tableObject(role, QStringLiteral("CUSTOMERS"))},
         true},
    };
    for (const auto& c : cases) {
        info->clearDragObjects();
        for (const auto& payload : c.payloads)
            info->dragObjects()->add(payload);
        // The action's state is brought up to date when the menu is about to show, so the signal
        // stands in for opening it.
        emit control.menu()->aboutToShow();
        EXPECT_EQ(paste->isEnabled(), c.enabled);
    }
    // Works on the payloads of the last case, so the row with the table has to stay last. Pasting
    // takes the table's name and leaves both payloads in the list.
    paste->trigger();
    EXPECT_EQ(control.tableName(), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(info->dragObjects()->count(), 2);
}

// A refused COMMENT (names holding BAD) and a refused COMMIT (names holding
// LATE: an event trigger queues a row whose deferred check fails at commit),
// for this test's login only. The event trigger fires in every test program
// on the cluster, and a backend may call the function of a trigger dropped a
// moment ago: the function is kept when the trigger goes.
class Refusing : public Frame {
protected:
    void SetUp() override
    {
        Frame::SetUp();
        // SECURITY DEFINER lets the function write to the queue with its owner's rights. It also
        // changes current_user, so the login is told by session_user, which stays that of the
        // connection.
        TessaryTest::adminSql(QStringLiteral(R"SQL(
CREATE SCHEMA d66_fail;
CREATE TABLE d66_fail.queue (x integer);
CREATE FUNCTION d66_fail.refuse() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'refused at commit'; END $$;
CREATE CONSTRAINT TRIGGER refuse AFTER INSERT ON d66_fail.queue DEFERRABLE INITIALLY DEFERRED
  FOR EACH ROW EXECUTE FUNCTION d66_fail.refuse();
CREATE OR REPLACE FUNCTION public.d66_on_ddl() RETURNS event_trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
DECLARE r record;
BEGIN
  IF session_user <> 'D66DEF' THEN RETURN; END IF;
  FOR r IN SELECT * FROM pg_event_trigger_ddl_commands() LOOP
    IF r.command_tag = 'COMMENT' AND r.object_identity LIKE '%BAD%' THEN RAISE EXCEPTION 'comment refused'; END IF;
    IF r.object_identity LIKE '%LATE%' THEN INSERT INTO d66_fail.queue VALUES (1); END IF;
  END LOOP;
END $$;
CREATE EVENT TRIGGER d66_fail ON ddl_command_end EXECUTE FUNCTION public.d66_on_ddl();)SQL"));
    }
    void TearDown() override
    {
        Frame::TearDown();
        // SetUp creates the event trigger and the schema with plain CREATE, which fails if they
        // are still there, so both have to go. The function left in public is why SetUp uses
        // CREATE OR REPLACE for it.
        TessaryTest::adminSql(QStringLiteral("DROP EVENT TRIGGER IF EXISTS d66_fail; DROP SCHEMA IF EXISTS d66_fail CASCADE;"));
    }
};

TEST_F(Refusing, ARefusedCommentOrCommitLeavesNoObjectAndKeepsTheWindowAndItsInput)
{
    for (const Kind& kind : kinds) {
        // BAD1 fails at the COMMENT, after its object was created; LATE1 gets through its
        // statements and fails at the commit.
        for (const char* name : {"BAD1", "LATE1"}) {
            prompt.clear();
            auto control = make(kind);
            control->nameBox()->setText(QLatin1String(name));
            // Needed for BAD1: an empty comment gives no COMMENT statement, and nothing would be
            // refused.
            control->commentBox()->setPlainText(QStringLiteral("note"));
            control->execute();
            ASSERT_EQ(prompt.records().size(), 1) << kind.name << " " << name;
            EXPECT_EQ(prompt.records().first().title, QStringLiteral("error"));
            // Zero for BAD1 shows that creating and commenting share one transaction: the refused
            // comment takes the new object with it.
            EXPECT_EQ(count(kind, QLatin1String(name)), QStringLiteral("0")) << kind.name << " " << name;
            EXPECT_EQ(control->nameBox()->text(), QLatin1String(name));
            EXPECT_EQ(control->commentBox()->toPlainText(), QStringLiteral("note"));
        }
    }
    EXPECT_EQ(recorder.closeRequests, 0);
}

TEST_F(Frame, F8AndADropDuringAPolledExecuteRunNothing)
{
    std::shared_ptr<TessaryDBL::Connection> locker;
    // With autocommit off the transaction stays open after the LOCK, so the lock holds until the
    // COMMIT sent from the timer.
    ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff, locker));
    ASSERT_TRUE(DblTest::execute(locker, QStringLiteral("LOCK TABLE \"D66DEF\".\"CUSTOMERS\" IN ACCESS EXCLUSIVE MODE")));
    SynonymDefinition control;
    host(control);
    control.spaghetti(QStringLiteral("CUSTOMERS"), role);
    control.nameBox()->setText(QStringLiteral("WAITING"));
    control.show();
    control.activateWindow();
    // Key presses and focus depend on an active window; without the wait F8 might do nothing for
    // the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
    control.nameBox()->setFocus();
    // Another table than the one loaded, so an accepted drop would show in tableName().
    info->dragObjects()->add(DefinitionTest::tableObject(QStringLiteral("D66_OTHER"), QStringLiteral("T2")));
    bool fired = false;
    // The synonym's view waits for the lock while the execute polls.
    QTimer::singleShot(0, &control, [&] {
        // A zero timer fires once events are processed, which next happens inside execute. The
        // flag proves that the key and the drop really came during the run.
        fired = true;
        QTest::keyClick(control.nameBox(), Qt::Key_F8);
        DefinitionTest::drop(*control.tableLabel());
        // Comes last so that the key and the drop both meet a statement still waiting. Without it
        // the create would go on waiting for the lock.
        DblTest::execute(locker, QStringLiteral("COMMIT"));
    });
    control.execute();
    EXPECT_TRUE(fired);
    // Exactly one message and one close request: a second run started by F8 would add to them.
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Create Synonym: Synonym successfully created.")});
    EXPECT_EQ(recorder.closeRequests, 1);
    EXPECT_EQ(control.tableName(), QStringLiteral("CUSTOMERS"));
    // The payload is still in the list, so the refused drop did not use it up.
    EXPECT_EQ(info->dragObjects()->count(), 1);
    locker->disconnect();
}

}  // namespace
