/*
 * Exercises the synonym form against a live database, with the target table arriving by drag and
 * drop, from a chooser dialog or from the host through spaghetti(). Dragged items wait in the
 * shared list info->dragObjects(), which must be filled before the drop is simulated. The tests
 * then compare the composed script, execute it and query through the new synonym or the catalog.
 * Others check the display of stored synonyms and that a refused drop, a cancelled choice or a
 * server error leaves the form as it was.
 */
#include "controls/design/objects/synonymdefinition.h"

#include "definitionfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using DefinitionTest::DefinitionDb;
using DefinitionTest::tableObject;
using TessaryCDCon::SynonymDefinition;

const QString created = QStringLiteral("Create Synonym: Synonym successfully created.");
const QString onlyTables = QStringLiteral("Wrong Drag&Drop Item: Only tables are allowed to be dropped.");

// Hosts a form without loading anything into it, which leaves it in create mode. Tests for stored
// synonyms call loadSynonymDefinition() themselves.
class Synonym : public DefinitionDb {
protected:
    void SetUp() override
    {
        DefinitionDb::SetUp();
        host(control);
    }

    // Queues an item owned by the test role as if a drag had begun; nothing reaches a form until
    // drop() is called. Another type makes a payload that the form has to refuse.
    void dragTable(const QString& name, TessaryMan::CvItemType type = TessaryMan::cmTable)
    {
        info->dragObjects()->add(tableObject(role, name, type));
    }

    SynonymDefinition control;
};

TEST_F(Synonym, PublicAndPrivateSynonymsFromADroppedTableReadTheTableAndKeepTheirComments)
{
    const struct {
        const char* typed;
        const char* name;
        bool isPublic;
    } cases[] = {{"mysyn", "MYSYN", false}, {"pubsyn", "PUBSYN", true}};
    for (const auto& c : cases) {
        SynonymDefinition fresh;
        host(fresh);
        dragTable(QStringLiteral("CUSTOMERS"));
        EXPECT_TRUE(DefinitionTest::drop(*fresh.tableLabel()));
        // An accepted drop empties the shared list, so the next round starts with just its own
        // table.
        EXPECT_EQ(info->dragObjects()->count(), 0);
        EXPECT_EQ(fresh.tableLabel()->text(), QStringLiteral("CUSTOMERS"));
        fresh.nameBox()->setText(QLatin1String(c.typed));
        fresh.publicCheck()->setChecked(c.isPublic);
        // Must come after the drop, because taking a table empties the comment box.
        fresh.commentBox()->setPlainText(QStringLiteral("it's"));
        const QString words = c.isPublic ? QStringLiteral("PUBLIC SYNONYM") : QStringLiteral("SYNONYM");
        // The label shows the bare table name, but the script qualifies it with the owner. PUBLIC
        // has to appear in the COMMENT statement as well as in CREATE.
        EXPECT_EQ(fresh.composedText(), QStringLiteral("\r\nCREATE %1 \"%2\" FOR \"D66DEF\".\"CUSTOMERS\"\r\n//\r\n"
                                                       "COMMENT ON %1 \"%2\" IS 'it''s'")
                                            .arg(words, QLatin1String(c.name)));
        fresh.execute();
        // Selecting from the unqualified synonym proves that it resolves to CUSTOMERS for the test
        // role, beyond merely being listed in the catalog.
        EXPECT_EQ(DblTest::firstValue(connection, QStringLiteral("SELECT name FROM \"%1\"").arg(QLatin1String(c.name))),
                  QStringLiteral("Ann"));
        EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT comment || ' ' || public FROM domain.synonyms "
                                                       "WHERE synonymname = '%1'")
                                            .arg(QLatin1String(c.name))),
                  QStringLiteral("it's ") + (c.isPublic ? QStringLiteral("YES") : QStringLiteral("NO")));
    }
    // Prompts are not cleared between rounds, so both successes and both close requests add up
    // here.
    EXPECT_EQ(messages(), (QStringList{created, created}));
    EXPECT_EQ(recorder.closeRequests, 2);
}

TEST_F(Synonym, AnExistingSynonymShowsReadOnlyUnderItsOwnName)
{
    // The quoted lower-case name would be missed if the form upper-cased it while loading.
    ASSERT_TRUE(DblTest::execute(connection, QStringLiteral(R"(CREATE PUBLIC SYNONYM "low_syn" FOR "D66DEF"."CUSTOMERS")")));
    ASSERT_TRUE(DblTest::execute(connection, QStringLiteral(R"(COMMENT ON PUBLIC SYNONYM "low_syn" IS 'shown')")));
    ASSERT_TRUE(DblTest::execute(connection, QStringLiteral("COMMIT")));
    // The synonym is public, yet it is found when loaded with the role as schema, and the public
    // box reflects that.
    control.loadSynonymDefinition(QStringLiteral("low_syn"), role);
    EXPECT_TRUE(control.showMode());
    EXPECT_EQ(control.nameBox()->text(), QStringLiteral("low_syn"));
    EXPECT_EQ(control.tableLabel()->text(), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(control.tableOwner(), role);
    EXPECT_TRUE(control.publicCheck()->isChecked());
    EXPECT_EQ(control.commentBox()->toPlainText(), QStringLiteral("shown"));
    EXPECT_TRUE(control.nameBox()->isReadOnly());
    EXPECT_TRUE(control.commentBox()->isReadOnly());
    EXPECT_FALSE(control.publicCheck()->isEnabled());
    EXPECT_FALSE(control.upperCaseBox()->isEnabled());
    EXPECT_FALSE(control.menuItem(QStringLiteral("mnuCreateSynonym"))->isEnabled());
    control.exportToSqlDialog();
    // Creation is disabled in show mode, but the script can still be exported.
    ASSERT_EQ(recorder.exported.size(), 1);
    EXPECT_TRUE(recorder.exported.first()->sqlData().startsWith(
        QStringLiteral("\r\n") + QStringLiteral(R"(CREATE PUBLIC SYNONYM "low_syn" FOR "D66DEF"."CUSTOMERS")")));

    // The host's table in show mode only sets the owner.
    control.spaghetti(QStringLiteral("OTHER"), QStringLiteral("D66_OTHER"));
    EXPECT_EQ(control.tableOwner(), QStringLiteral("D66_OTHER"));
    EXPECT_EQ(control.tableName(), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(control.commentBox()->toPlainText(), QStringLiteral("shown"));

    // A name that is not found leaves the form in create mode with that name filled in unchanged
    // and editable, and without any prompt.
    SynonymDefinition missing;
    host(missing);
    missing.loadSynonymDefinition(QStringLiteral("nosuch"), role);
    EXPECT_FALSE(missing.showMode());
    EXPECT_EQ(missing.nameBox()->text(), QStringLiteral("nosuch"));
    EXPECT_FALSE(missing.nameBox()->isReadOnly());
    EXPECT_TRUE(missing.menuItem(QStringLiteral("mnuCreateSynonym"))->isEnabled());
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(Synonym, ARefusedDropKeepsTheFormerTable)
{
    // In create mode spaghetti() sets table and owner together, the table name coming first in the
    // call.
    control.spaghetti(QStringLiteral("CUSTOMERS"), role);
    control.nameBox()->setText(QStringLiteral("S"));
    control.commentBox()->setPlainText(QStringLiteral("kept"));
    // Compared again at the end; it covers name, table, owner and comment in one string.
    const QString before = control.composedText();
    ASSERT_TRUE(before.contains(QStringLiteral("FOR \"D66DEF\".\"CUSTOMERS\"")));

    // A synonym payload is refused with a message; a stored object first is
    // refused silently; so is a drop with no table at all.
    dragTable(QStringLiteral("SOMESYN"), TessaryMan::cmSynonym);
    DefinitionTest::drop(control);
    EXPECT_EQ(messages(), QStringList{onlyTables});
    // The first item decides. The valid table queued behind the stored object is not picked up,
    // and the message count stays at one.
    info->dragObjects()->add(std::make_shared<TessaryMan::StoredFileContent>());
    dragTable(QStringLiteral("OTHER"));
    EXPECT_FALSE(DefinitionTest::dragOver(*control.nameBox()));
    DefinitionTest::drop(*control.nameBox());
    EXPECT_EQ(messages().size(), 1);
    // With an empty list the drop is refused with the same message as a wrong type, which brings
    // the count to two.
    info->clearDragObjects();
    DefinitionTest::drop(*control.commentBox());
    EXPECT_EQ(messages(), (QStringList{onlyTables, onlyTables}));

    EXPECT_EQ(control.composedText(), before);
    EXPECT_EQ(control.tableLabel()->text(), QStringLiteral("CUSTOMERS"));
}

TEST_F(Synonym, ATableDroppedOnTheCommentBoxIsTheSynonymsTable)
{
    control.commentBox()->setPlainText(QStringLiteral("typed"));
    dragTable(QStringLiteral("CUSTOMERS"));
    // Qt hands a text box's drop to its viewport.
    EXPECT_TRUE(DefinitionTest::drop(*control.commentBox()->viewport(), QStringLiteral(R"("D66DEF"."CUSTOMERS")")));
    EXPECT_EQ(control.tableLabel()->text(), QStringLiteral("CUSTOMERS"));
    EXPECT_EQ(control.tableOwner(), role);
    // Empty on two counts: the dropped text was not inserted, and the typed comment was cleared
    // because the table changed.
    EXPECT_EQ(control.commentBox()->toPlainText(), QString());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Synonym, GetTableTakesTheChosenTableAndACancelChangesNothing)
{
    QStringList log;
    std::shared_ptr<TessaryMan::TableObject> choice = tableObject(QStringLiteral("D66_OTHER"), QStringLiteral("T2"));
    // The lambda captures choice by reference, so resetting it later changes what the next chooser
    // returns without setting a new factory.
    control.setTableChooserFactory([&] { return std::make_unique<DefinitionTest::RecordingChooser>(choice, log); });
    control.nameBox()->setText(QStringLiteral("S"));
    control.commentBox()->setPlainText(QStringLiteral("typed"));
    control.menuItem(QStringLiteral("mnuTableGet"))->trigger();
    // The log fixes the order: the chooser gets its connection, session and font before it is
    // asked for tables.
    EXPECT_EQ(log, (QStringList{QStringLiteral("connection"), QStringLiteral("session"), QStringLiteral("font"),
                                QStringLiteral("tables")}));
    EXPECT_EQ(control.tableOwner(), QStringLiteral("D66_OTHER"));
    EXPECT_EQ(control.tableLabel()->text(), QStringLiteral("T2"));
    EXPECT_EQ(control.commentBox()->toPlainText(), QString());

    // A null choice stands for a cancelled dialog; the table and the comment must then both stay.
    choice.reset();
    control.commentBox()->setPlainText(QStringLiteral("kept"));
    control.menuItem(QStringLiteral("mnuTableGet"))->trigger();
    EXPECT_EQ(control.tableName(), QStringLiteral("T2"));
    EXPECT_EQ(control.commentBox()->toPlainText(), QStringLiteral("kept"));
    // The prompt records an entry for each time the chooser opened, the cancelled one included.
    ASSERT_EQ(prompt.records().size(), 2);
    EXPECT_EQ(prompt.records().first().text, QStringLiteral("frmChooseTable"));
}

// The form does not check for a missing table itself. The statement goes to the server, whose
// refusal arrives under the title "error", and the form stays open with its text.
TEST_F(Synonym, WithoutATableTheServerRefusesAndTheWindowStays)
{
    control.nameBox()->setText(QStringLiteral("NOTABLE"));
    control.commentBox()->setPlainText(QStringLiteral("c"));
    control.execute();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().title, QStringLiteral("error"));
    EXPECT_EQ(recorder.closeRequests, 0);
    EXPECT_EQ(control.commentBox()->toPlainText(), QStringLiteral("c"));
    // Running this on the form's own connection also shows that the failed transaction was ended,
    // since PostgreSQL rejects queries inside an aborted one.
    EXPECT_EQ(DblTest::firstValue(connection, QStringLiteral("SELECT count(*) FROM synonyms WHERE synonymname = 'NOTABLE'")),
              QStringLiteral("0"));
}

}  // namespace
