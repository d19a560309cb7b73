#include "controls/design/objects/sequencedefinition.h"
#include "controls/design/objects/synonymdefinition.h"

#include "definitionfixture.h"

#include <QAction>
#include <QCheckBox>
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

// The two controls, each with what tells that its object exists.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<DefinitionControl>()> make;
    // Counts the objects of that name the role owns.
    const char* count;
};

const Kind kinds[] = {
    {"sequence", [] { return std::make_unique<SequenceDefinition>(); },
     "SELECT count(*) FROM pg_sequences WHERE schemaname = 'D66DEF' AND sequencename = '%1'"},
    {"synonym",
     [] {
         auto control = std::make_unique<SynonymDefinition>();
         control->spaghetti(QStringLiteral("CUSTOMERS"), QStringLiteral("D66DEF"));
         return control;
     },
     "SELECT count(*) FROM domain.synonym_registry WHERE owner = 'D66DEF' AND synonymname = '%1'"},
};

class Frame : public DefinitionDb {
protected:
    std::unique_ptr<DefinitionControl> make(const Kind& kind)
    {
        auto control = kind.make();
        host(*control);
        if (auto* sequence = qobject_cast<SequenceDefinition*>(control.get()))
            sequence->loadSequenceDefinition(QString(), QString());
        return control;
    }

    static QString count(const Kind& kind, const QString& name)
    {
        return TessaryTest::adminSql(QString::fromLatin1(kind.count).arg(QString(name).replace('\'', "''")));
    }
};

TEST_F(Frame, TheCommentStatementAndTheNamesCaseOverBothControls)
{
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
            if (control->upperCase() != c.upperCase)
                control->upperCaseBox()->click();
            control->nameBox()->setText(QLatin1String(c.typed));
            EXPECT_EQ(control->nameBox()->text(), c.upperCase ? QString::fromLatin1(c.typed).toUpper() : QString::fromLatin1(c.typed));
            control->commentBox()->setPlainText(QLatin1String(c.comment));
            const QString text = control->composedText();
            const QString quoted = QStringLiteral("\"%1\"").arg(QLatin1String(c.name));
            EXPECT_TRUE(text.contains(quoted + QStringLiteral(" FOR ")) || text.contains(u'.' + quoted + u' '))
                << kind.name << " " << text.toStdString();
            if (*c.literal)
                EXPECT_TRUE(text.endsWith(quoted + QStringLiteral(" IS ") + QLatin1String(c.literal))) << text.toStdString();
            else
                EXPECT_FALSE(text.contains(QStringLiteral("COMMENT ON")));
        }
    }
}

TEST_F(Frame, ExportWithoutANameAsksForItAndHandsOnNothing)
{
    const QStringList expected = {QStringLiteral("Missing Sequence Name: Please enter a sequence name first."),
                                  QStringLiteral("Missing Synonym Name: Please enter a synonym name first.")};
    for (const Kind& kind : kinds)
        make(kind)->exportToSqlDialog();
    EXPECT_EQ(messages(), expected);
    EXPECT_TRUE(recorder.exported.isEmpty());
}

TEST_F(Frame, ANameHoldingADoubleQuoteCreatesThatName)
{
    // Sequences and synonyms (views) share the schema's names.
    const QString names[] = {QStringLiteral("Q\"S"), QStringLiteral("Q\"Y")};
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
        emit control.menu()->aboutToShow();
        EXPECT_EQ(paste->isEnabled(), c.enabled);
    }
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
        TessaryTest::adminSql(QStringLiteral("DROP EVENT TRIGGER IF EXISTS d66_fail; DROP SCHEMA IF EXISTS d66_fail CASCADE;"));
    }
};

TEST_F(Refusing, ARefusedCommentOrCommitLeavesNoObjectAndKeepsTheWindowAndItsInput)
{
    for (const Kind& kind : kinds) {
        for (const char* name : {"BAD1", "LATE1"}) {
            prompt.clear();
            auto control = make(kind);
            control->nameBox()->setText(QLatin1String(name));
            control->commentBox()->setPlainText(QStringLiteral("note"));
            control->execute();
            ASSERT_EQ(prompt.records().size(), 1) << kind.name << " " << name;
            EXPECT_EQ(prompt.records().first().title, QStringLiteral("error"));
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
    ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff, locker));
    ASSERT_TRUE(DblTest::execute(locker, QStringLiteral("LOCK TABLE \"D66DEF\".\"CUSTOMERS\" IN ACCESS EXCLUSIVE MODE")));
    SynonymDefinition control;
    host(control);
    control.spaghetti(QStringLiteral("CUSTOMERS"), role);
    control.nameBox()->setText(QStringLiteral("WAITING"));
    control.show();
    control.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
    control.nameBox()->setFocus();
    info->dragObjects()->add(DefinitionTest::tableObject(QStringLiteral("D66_OTHER"), QStringLiteral("T2")));
    bool fired = false;
    // The synonym's view waits for the lock while the execute polls.
    QTimer::singleShot(0, &control, [&] {
        fired = true;
        QTest::keyClick(control.nameBox(), Qt::Key_F8);
        DefinitionTest::drop(*control.tableLabel());
        DblTest::execute(locker, QStringLiteral("COMMIT"));
    });
    control.execute();
    EXPECT_TRUE(fired);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Create Synonym: Synonym successfully created.")});
    EXPECT_EQ(recorder.closeRequests, 1);
    EXPECT_EQ(control.tableName(), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(info->dragObjects()->count(), 1);
    locker->disconnect();
}

}  // namespace
