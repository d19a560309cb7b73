// The catalog view's menu, keys, label edits, commands and drags on the private
// PostgreSQL, in the schema MONA that every test builds anew.
#include "catalogfixture.h"

#include "controls/catalogview/catalogmenu.h"
#include "controls/catalogview/nodekeys.h"
#include "dblayer/connection.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/session/dragpayloads.h"
#include "management/session/globalinfo.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragMoveEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace CvTest;
using namespace TessaryCV;
using PlatformTreeView::Node;
using TessaryMan::CvItemType;
using TessaryUtil::PromptAnswer;
using TessaryUtil::PromptIcon;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Each is a legal table name once its double quotes are doubled: Q"T is written "Q""T". They hold
// a quote, an apostrophe, a semicolon, a line break with a comment marker, and a text that would
// drop ORDERS if its quote ended the name.
const char* const hostileNames[] = {"Q\"T", "O'X", "A;B", "L\n--x", "X\"; DROP TABLE \"MONA\".\"ORDERS\"; --"};

// Builds the test objects from nothing: what an earlier test left is dropped first, schemas before
// roles. The script runs with administrator rights but creates the objects under SET ROLE, so the
// test user owns them and may drop or rename them.
void createMona()
{
    // The user's name goes into the script as a quoted identifier, so its double quotes are
    // doubled here.
    QString owner = TessaryTest::testDatabase().user;
    owner.replace('"', "\"\"");
    QString sql = R"(
DROP SCHEMA IF EXISTS "MONA", "MONB" CASCADE;
DO $$ BEGIN
  DROP ROLE IF EXISTS "MonaU1", "MonaU2", "MonaMem", "MonaGrp";
END $$;
DELETE FROM domain.synonym_registry WHERE synonymname IN ('MonaPub', 'MonaPriv');
DROP VIEW IF EXISTS public."MonaPub";
CREATE SCHEMA "MONA" AUTHORIZATION "@";
CREATE SCHEMA "MONB" AUTHORIZATION "@";
SET ROLE "@";
CREATE TABLE "MONA"."ORDERS" (id integer);
CREATE TABLE "MONA"."T1" (id integer);
CREATE TABLE "MONA"."BASE" (id integer);
INSERT INTO "MONA"."BASE" VALUES (1), (2);
CREATE VIEW "MONA"."V1" AS SELECT id FROM "MONA"."BASE";
CREATE MATERIALIZED VIEW "MONA"."MV1" AS SELECT 1 AS one;
CREATE INDEX "I1" ON "MONA"."T1" (id);
CREATE SEQUENCE "MONA"."SEQ1";
CREATE FUNCTION "MONA"."P1"() RETURNS integer LANGUAGE sql AS 'SELECT 1';
CREATE FUNCTION "MONA"."TRGF"() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END';
CREATE TRIGGER "TRG1" BEFORE INSERT ON "MONA"."T1" FOR EACH ROW EXECUTE FUNCTION "MONA"."TRGF"();
CREATE TABLE "MONB"."T1" (id integer);
CREATE INDEX "I1" ON "MONB"."T1" (id);
CREATE TRIGGER "TRG1" BEFORE INSERT ON "MONB"."T1" FOR EACH ROW EXECUTE FUNCTION "MONA"."TRGF"();
CREATE ROLE "MonaGrp";
CREATE ROLE "MonaMem" LOGIN IN ROLE "MonaGrp";
CREATE ROLE "MonaU1" LOGIN;
)";
    // Appended before RESET ROLE, so these tables belong to the test user like the others.
    for (const char* hostile : hostileNames)
        sql += "CREATE TABLE \"MONA\".\"" + QString::fromUtf8(hostile).replace('"', "\"\"") + "\" (id integer);\n";
    sql += "RESET ROLE;\n";
    // The placeholder is replaced together with its quotes over the finished script. None of the
    // names above contains it, so only the places meant for the owner change.
    sql.replace("\"@\"", "\"" + owner + "\"");
    TessaryTest::adminSql(sql);  // reports its own failure
}

// Answers the trimmed output of any query, not just a number: the tests below also read an owner's
// name with it. It does not use the session's connection, so it checks the database independently
// of the view.
QString count(const QString& sql)
{
    return TessaryTest::adminSql(sql).trimmed();
}

// Expects the name with its identifier quotes in place, since to_regclass parses it as SQL would.
// For a missing relation to_regclass gives null, which equals no oid, so the count is 0.
// Apostrophes are doubled for the literal around it: O'X becomes O''X.
bool relationExists(const QString& qualified)
{
    QString literal = qualified;
    literal.replace('\'', "''");
    return count("select count(*) from pg_class where oid = to_regclass('" + literal + "')") == "1";
}

// The catalog view with its statement runner in reach.
class RunnerView : public CatalogView {
public:
    using CatalogView::executeStatement;
};

// The host's side of the events: one line per event with its arguments.
struct Recorder {
    QStringList events;

    // The lambdas keep the recorder's address and the connections have no context object, so they
    // last as long as the view. The recorder must not be moved or copied elsewhere while events
    // can come.
    void listen(CatalogView& view)
    {
        const auto add = [this](const QString& name, const QStringList& args) {
            // One event reads "ShowIndex(MONA,I1,T1)". Commas inside an argument are not marked,
            // so a comparison has to spell out the whole line or test its start or end.
            events << name + "(" + args.join(',') + ")";
        };
        // Item types are written as their numbers: a table gives 1, a view 2, an index 16.
        const auto type = [](CvItemType t) { return QString::number(t); };
        QObject::connect(&view, &CatalogView::ShowTable, [=](QString o, QString n) { add("ShowTable", {o, n}); });
        QObject::connect(&view, &CatalogView::ShowView, [=](QString o, QString n) { add("ShowView", {o, n}); });
        QObject::connect(&view, &CatalogView::ShowSystem,
                         [=](QString o, QString n, CvItemType t) { add("ShowSystem", {o, n, type(t)}); });
        QObject::connect(&view, &CatalogView::ShowSynonym, [=](QString o, QString n) { add("ShowSynonym", {o, n}); });
        QObject::connect(&view, &CatalogView::ShowIndex,
                         [=](QString o, QString n, QString p) { add("ShowIndex", {o, n, p}); });
        QObject::connect(&view, &CatalogView::ShowSequence, [=](QString o, QString n) { add("ShowSequence", {o, n}); });
        QObject::connect(&view, &CatalogView::ShowDBProc,
                         [=](QString o, QString n, CvItemType t) { add("ShowDBProc", {o, n, type(t)}); });
        QObject::connect(&view, &CatalogView::ShowTrigger,
                         [=](QString o, QString n, QString p) { add("ShowTrigger", {o, n, p}); });
        QObject::connect(&view, &CatalogView::NewIndex, [=](QString o, QString n, QString p, CvItemType t) {
            add("NewIndex", {o, n, p, type(t)});
        });
        QObject::connect(&view, &CatalogView::NewViewDef, [=](QString o, QString n) { add("NewViewDef", {o, n}); });
        QObject::connect(&view, &CatalogView::NewTableDef, [=](QString o, QString n) { add("NewTableDef", {o, n}); });
        QObject::connect(&view, &CatalogView::AlterTable, [=](QString o, QString n) { add("AlterTable", {o, n}); });
        QObject::connect(&view, &CatalogView::NodeDBlClick, [=](QString o, QString n, QString p, CvItemType t) {
            add("NodeDBlClick", {o, n, p, type(t)});
        });
        QObject::connect(&view, &CatalogView::ShowContentOfDBObject,
                         [=](QString o, QString n, QString p, CvItemType t) {
                             add("ShowContentOfDBObject", {o, n, p, type(t)});
                         });
        QObject::connect(&view, &CatalogView::SendToSqlDialog, [=](QString text) { add("SendToSqlDialog", {text}); });
        // A payload is reduced to its format number and its packed object name, which is enough to
        // compare it as text.
        const auto tableObject = [](const std::shared_ptr<TessaryMan::TableObject>& object) {
            return QStringList{QString::number(object->format()), object->objectName()};
        };
        QObject::connect(&view, &CatalogView::SendToFormDialog, [=](std::shared_ptr<TessaryMan::TableObject> object) {
            add("SendToFormDialog", tableObject(object));
        });
        QObject::connect(&view, &CatalogView::SendToVisualQuery,
                         [=](std::shared_ptr<TessaryMan::TableObject> object) {
                             add("SendToVisualQuery", tableObject(object));
                         });
        QObject::connect(&view, &CatalogView::SetState,
                         [=](QString state, bool timer) { add("SetState", {state, timer ? "timer" : "no timer"}); });
        QObject::connect(&view, &CatalogView::ShowResults,
                         [=](TessaryMan::BreakStatement::Results results, QString caption, std::int32_t mode) {
                             // Only the number of results is kept, not their content.
                             add("ShowResults", {QString::number(results.size()), caption, QString::number(mode)});
                         });
    }
};

class CatalogCommandsDb : public ::testing::Test {
protected:
    // The objects must exist before the session loads the catalog, or the view would not list
    // them. The view is shown because the mouse tests need laid-out rows. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override
    {
        createMona();
        ASSERT_TRUE(session.open());
        session.view->show();
        ASSERT_TRUE(session.load("", itemAll));
    }

    PlatformTreeView::TreeView& tree() { return session.tree(); }

    // The owner node below a category folder, expanded; null when it is not listed.
    Node* owner(const char* folderCaption, CmItemsToLoad kind, const QString& ownerName)
    {
        // Folders are found by a key made of caption and kind, so both must fit together, as
        // "Tables" with itemTables.
        Node* folder = session.node(NodeKeys::categoryFolderKey(folderCaption, kind));
        if (!folder)
            return nullptr;
        folder->setExpanded(true);
        for (Node* child = folder->child(); child; child = child->next()) {
            if (child->nodeText() == ownerName) {
                child->setExpanded(true);
                // Looked up again by key after the expansion, so the answer does not rest on the
                // pointer held before it.
                return session.node(child->key());
            }
        }
        return nullptr;
    }

    // The item of that name below an owner node, found by its key.
    static Node* item(Node* ownerNode, const QString& name)
    {
        // A null owner is allowed and gives null, so owner() and item() can be chained without a
        // check between them.
        for (Node* child = ownerNode ? ownerNode->child() : nullptr; child; child = child->next()) {
            QString o, n, p;
            CvItemType t;
            // Nodes whose key is not an item key are passed over. Only the name is compared, so
            // the first child of that name wins whatever its type.
            if (NodeKeys::splitItemKeyInfo(child->key(), o, n, p, t) && n == name)
                return child;
        }
        return nullptr;
    }

    Node* select(const char* folderCaption, CmItemsToLoad kind, const QString& ownerName, const QString& name)
    {
        Node* node = item(owner(folderCaption, kind, ownerName), name);
        // When the item is not found the former selection stays; callers therefore check the
        // answer before they press a key.
        if (node)
            tree().setSelectedItem(node);
        return node;
    }

    Node* ownedUser(const QString& name)
    {
        Node* folder = session.node(NodeKeys::categoryFolderKey("Owned Users", itemOwnedUser));
        folder->setExpanded(true);
        // A search by levels: nodes are taken from the front and their children added at the back,
        // so a user listed below a group is found as well as one directly in the folder.
        QList<Node*> open{folder};
        while (!open.isEmpty()) {
            Node* node = open.takeFirst();
            for (Node* child = node->child(); child; child = child->next()) {
                if (child->nodeText() == name)
                    return child;
                open << child;
            }
        }
        return nullptr;
    }

    // Adds a node at the top level that has a key but need not have an object in the database. The
    // commands take owner, name and type from the key, so this is enough to test what they tell
    // the host.
    Node* addHandMade(const QString& key, const QString& text)
    {
        Node* node = tree().add(nullptr, PlatformTreeView::tvwLast, key, text);
        tree().setSelectedItem(node);
        return node;
    }

    void press(Qt::Key pressed, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&tree(), pressed, modifiers); }

    // Declared ahead of the session, so it is built first and destroyed last: questions asked
    // while the session opens or closes also meet the scripted prompt.
    ScopedScriptedPrompt prompt;
    CatalogSession session;
};

}  // namespace

TEST_F(CatalogCommandsDb, DropAsksThenDropsEachKindAndReloadsTheOwner)
{
    // PostgreSQL itself has no CREATE SYNONYM, so these run on the session's connection and not
    // through adminSql.
    ASSERT_TRUE(run(session.connection, R"(CREATE PUBLIC SYNONYM "MonaPub" FOR "MONA"."BASE")"));
    ASSERT_TRUE(run(session.connection, R"(CREATE SYNONYM "MonaPriv" FOR "MONA"."BASE")"));
    const QString me = session.user();
    struct Case {
        const char* folder;
        CmItemsToLoad kind;
        QString owner, name, question, gone;
    };
    // Both texts stop before the compared name; each case adds it as a quoted literal. The
    // finished query must count 1 before the drop and 0 after it.
    const QString synonymCount = "select count(*) from domain.synonyms where synonymname = ";
    const QString relationCount = "select count(*) from pg_class where relnamespace = '\"MONA\"'::regnamespace and relname = ";
    // No case removes something a later one needs: the view, the materialized view and the
    // synonyms go, while BASE and the trigger function stay. The public synonym has an empty owner
    // here because its question names none.
    const Case cases[] = {
        {"Tables", itemTables, "MONA", "ORDERS", "Drop Table MONA.ORDERS ?", relationCount + "'ORDERS'"},
        {"Tables", itemTables, "MONA", "V1", "Drop View MONA.V1 ?", relationCount + "'V1'"},
        {"Tables", itemTables, "MONA", "MV1", R"(Drop Snapshot MONA.MV1 ?)", relationCount + "'MV1'"},
        {"Indexes", itemIndexes, "MONA", "I1", "Drop Index MONA.I1 ?",
         "select count(*) from pg_class where relname = 'I1' and relnamespace = '\"MONA\"'::regnamespace"},
        {"Triggers", itemTriggers, "MONA", "TRG1", "Drop Trigger MONA.TRG1 ?",
         "select count(*) from pg_trigger where tgname = 'TRG1' and tgrelid = '\"MONA\".\"T1\"'::regclass"},
        {"Sequences", itemSequence, "MONA", "SEQ1", "Drop Sequence MONA.SEQ1 ?",
         relationCount + "'SEQ1'"},
        {"Procedures", itemDBProc, "MONA", "P1", "Drop Procedure MONA.P1 ?",
         "select count(*) from pg_proc where proname = 'P1' and pronamespace = '\"MONA\"'::regnamespace"},
        {"Tables", itemTables, "", "MonaPub", "Drop Public Synonym MonaPub ?", synonymCount + "'MonaPub'"},
        {"Tables", itemTables, me, "MonaPriv", "Drop Synonym " + me + ".MonaPriv ?", synonymCount + "'MonaPriv'"},
    };
    for (const Case& c : cases) {
        // The public synonym lies below the owner the catalog gives it.
        const QString ownerName =
            c.owner.isEmpty() ? count("select owner from domain.synonyms where synonymname = 'MonaPub'") : c.owner;
        ASSERT_NE(select(c.folder, c.kind, ownerName, c.name), nullptr) << c.name.toStdString();
        // Kept as text because the drop reloads the owner's items; the owner is found again by
        // this key afterwards.
        const QString ownerKey = tree().selectedItem()->parentNode()->key();

        // The first round answers No through the Delete key and must leave the object alone; the
        // second answers Yes through the menu. Both ways into the command are covered for each
        // kind.
        prompt.answer(PromptAnswer::No);
        press(Qt::Key_Delete);
        ASSERT_EQ(prompt.records().size(), 1) << c.name.toStdString();
        const auto& asked = prompt.records().first();
        EXPECT_EQ(asked.text, c.question);
        EXPECT_EQ(asked.title, "Show tables");
        EXPECT_EQ(asked.icon, PromptIcon::Question);
        EXPECT_EQ(asked.buttons, TessaryUtil::PromptButtons::YesNo);
        EXPECT_EQ(count(c.gone), "1") << c.name.toStdString();

        prompt.answer(PromptAnswer::Yes);
        session.choose("mnuCMDropItem");
        EXPECT_EQ(count(c.gone), "0") << c.name.toStdString() << " " << prompt.records().last().text.toStdString();
        // Looks below the reloaded owner: the dropped item must be gone from the tree as well as
        // from the database.
        EXPECT_EQ(item(session.node(ownerKey), c.name), nullptr) << c.name.toStdString();
        // Two questions and nothing more: an error message would be a third record.
        EXPECT_EQ(prompt.records().size(), 2) << prompt.records().last().text.toStdString();
        // The next case counts its records from zero again.
        prompt.clear();
    }
    // The other schema's index and trigger of the same names stay.
    EXPECT_EQ(count("select count(*) from pg_class where relname = 'I1' and relnamespace = '\"MONB\"'::regnamespace"),
              "1");
    EXPECT_EQ(count("select count(*) from pg_trigger where tgname = 'TRG1' and tgrelid = '\"MONB\".\"T1\"'::regclass"),
              "1");
}

TEST_F(CatalogCommandsDb, DropOfAUserAndAGroupReloadsTheOwnedUsers)
{
    for (const char* name : {"MonaU1", "MonaGrp"}) {
        Node* node = ownedUser(name);
        ASSERT_NE(node, nullptr) << name;
        tree().setSelectedItem(node);
        // MonaGrp was created without LOGIN and is asked about as a Usergroup, MonaU1 with LOGIN
        // as a User. The group still has its member MonaMem when it is dropped.
        const bool group = QString(name) == "MonaGrp";
        prompt.answer(PromptAnswer::Yes);
        press(Qt::Key_Delete);
        ASSERT_FALSE(prompt.records().isEmpty());
        EXPECT_EQ(prompt.records().first().text, QString(group ? "Drop Usergroup " : "Drop User ") + name + " ?");
        EXPECT_EQ(count(QString("select count(*) from pg_roles where rolname = '") + name + "'"), "0") << name;
        // Searches again from the folder down, so this fails if the role is gone from the database
        // but the tree was not reloaded.
        EXPECT_EQ(ownedUser(name), nullptr) << name;
        prompt.clear();
    }
}

TEST_F(CatalogCommandsDb, HostileTableNamesDropOnlyThemselves)
{
    // Counts each relation in the schema, not tables alone: ORDERS, T1, BASE, V1, MV1, I1, SEQ1
    // and the five odd names make 12. After the first drop 11 must be left, after the fifth 7.
    const int tables = count("select count(*) from pg_class where relnamespace = '\"MONA\"'::regnamespace").toInt();
    int dropped = 0;
    for (const char* hostile : hostileNames) {
        const QString name = QString::fromUtf8(hostile);
        ASSERT_NE(select("Tables", itemTables, "MONA", name), nullptr) << hostile;
        prompt.answer(PromptAnswer::Yes);
        press(Qt::Key_Delete);
        ++dropped;
        // The name is quoted here by the test itself, independently of how the view builds its
        // statement.
        EXPECT_FALSE(relationExists("\"MONA\".\"" + QString(name).replace('"', "\"\"") + "\"")) << hostile;
        EXPECT_EQ(count("select count(*) from pg_class where relnamespace = '\"MONA\"'::regnamespace").toInt(),
                  tables - dropped)
            << hostile;
        // Every record must be the drop question; a message about a failed statement would not
        // start with this text.
        for (const auto& record : prompt.records())
            EXPECT_TRUE(record.text.startsWith("Drop Table MONA.")) << record.text.toStdString();
        prompt.clear();
    }
    // The last name spells a statement that drops this table, so its survival shows that the name
    // was taken as a name to its end.
    EXPECT_TRUE(relationExists("\"MONA\".\"ORDERS\""));
}

TEST_F(CatalogCommandsDb, DeleteAllRowsOnAViewEmptiesItsBaseTableWithoutARefresh)
{
    Recorder host;
    host.listen(*session.view);
    Node* view = select("Tables", itemTables, "MONA", "V1");
    ASSERT_NE(view, nullptr);
    // The refusal comes first: both rows of BASE must still be there and the host must hear
    // nothing, which the single event counted at the end confirms.
    prompt.answer(PromptAnswer::No);
    session.choose("mnuCMDelete");
    EXPECT_EQ(count("select count(*) from \"MONA\".\"BASE\""), "2");
    prompt.answer(PromptAnswer::Yes);
    session.choose("mnuCMDelete");
    ASSERT_EQ(prompt.records().size(), 2);
    EXPECT_EQ(prompt.records().last().text, R"(Delete all rows in View MONA.V1 ?)");
    EXPECT_EQ(prompt.records().last().title, "Show tables");
    // V1 is a plain selection from one table, which PostgreSQL lets a DELETE pass through, so the
    // rows vanish from BASE.
    EXPECT_EQ(count("select count(*) from \"MONA\".\"BASE\""), "0");
    EXPECT_EQ(tree().find(view->key()), view);  // the items were not read again
    // The one event is the state text of the confirmed delete; its count of 2 matches the two rows
    // inserted into BASE.
    ASSERT_EQ(host.events.size(), 1);
    EXPECT_TRUE(host.events.first().endsWith(". Affected Rows:  2,timer)")) << host.events.first().toStdString();
}

TEST_F(CatalogCommandsDb, RenameATableAndAUserOrPutTheOldNameBack)
{
    Node* table = select("Tables", itemTables, "MONA", "T1");
    ASSERT_NE(table, nullptr);
    // The database refuses: the old name comes back and the error is shown.
    press(Qt::Key_F2);
    // ORDERS exists in the same schema, so PostgreSQL refuses the rename.
    session.typeLabel("ORDERS");
    EXPECT_EQ(tree().selectedItem()->nodeText(), "T1");
    EXPECT_TRUE(relationExists("\"MONA\".\"T1\""));
    // The refusal is looked for in the protocol window; the check at the end of the test shows
    // that no message box came with it.
    EXPECT_TRUE(session.protocol.text().contains("\"ORDERS\" already exists")) << session.protocol.text().toStdString();

    press(Qt::Key_F2);
    session.typeLabel("T2");
    EXPECT_TRUE(relationExists("\"MONA\".\"T2\""));
    Node* renamed = tree().selectedItem();
    EXPECT_EQ(renamed->nodeText(), "T2");
    // The key must carry the new name as well as the caption does, because later commands read the
    // name from the key and would otherwise ask for T1.
    EXPECT_TRUE(renamed->key().startsWith(key({"MONA", "T2", "TABLE", "1"})));

    Node* user = ownedUser("MonaU1");
    ASSERT_NE(user, nullptr);
    tree().setSelectedItem(user);
    // The table was renamed with F2, the user through the menu, so both ways to the label editor
    // are used.
    session.choose("mnuCMRenameItem");
    session.typeLabel("MonaU2");
    EXPECT_EQ(count("select count(*) from pg_roles where rolname = 'MonaU2'"), "1");
    EXPECT_EQ(tree().selectedItem()->nodeText(), "MonaU2");
    EXPECT_TRUE(prompt.records().isEmpty()) << prompt.records().first().text.toStdString();
}

TEST_F(CatalogCommandsDb, KeysDoNothingWhereTheMenuOffersNothing)
{
    const std::pair<const char*, CmItemsToLoad> objects[] = {
        {"Indexes", itemIndexes}, {"Sequences", itemSequence}, {"Procedures", itemDBProc}, {"Triggers", itemTriggers}};
    // Runs parallel to the list above: entry i is the object looked for in folder i, so both must
    // keep the same order and length.
    const char* names[] = {"I1", "SEQ1", "P1", "TRG1"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(select(objects[i].first, objects[i].second, "MONA", names[i]), nullptr) << names[i];
        press(Qt::Key_F2);
        EXPECT_FALSE((session.labelEditor() != nullptr)) << names[i];
    }
    // A hand-made system table of type 4: neither key may open a question or a label editor on it.
    addHandMade(key({"SYSDBA", "DUAL", "TABLE", "4", "1"}), "DUAL");
    press(Qt::Key_Delete);
    press(Qt::Key_F2);
    tree().setSelectedItem(session.node("Brivane"));
    press(Qt::Key_Delete);
    EXPECT_FALSE((session.labelEditor() != nullptr));
    EXPECT_TRUE(prompt.records().isEmpty());

    // While a batch loads, neither Delete nor F2 acts on the row just read.
    ASSERT_NE(owner("Tables", itemTables, "MONA"), nullptr);
    session.node(NodeKeys::categoryFolderKey("Tables", itemTables))->setExpanded(false);
    bool pressed = false;
    const auto connection = QObject::connect(tree().model(), &QAbstractItemModel::rowsInserted, [&] {
        // Acts on the first row inserted while the view is loading and ignores the rest, so one
        // Delete and one F2 are sent.
        if (pressed || !session.view->isLoading())
            return;
        pressed = true;
        // Posted and not sent, so the keys arrive when events are next processed instead of inside
        // the insertion. The event queue deletes posted events, which is why they are created with
        // new.
        QCoreApplication::postEvent(&tree(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier));
        QCoreApplication::postEvent(&tree(), new QKeyEvent(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier));
    });
    // An answer is ready in case Delete does act: the question would then be recorded and fail the
    // last check.
    prompt.answer(PromptAnswer::Yes);
    tree().setSelectedItem(tree().selectedItem()->parentNode());
    session.view->mnuCMRefresh_Click();
    QObject::disconnect(connection);
    // Without this the test would pass even if no row had been inserted during a load and no key
    // pressed.
    EXPECT_TRUE(pressed);
    EXPECT_FALSE((session.labelEditor() != nullptr));
    EXPECT_TRUE(prompt.records().isEmpty()) << prompt.records().first().text.toStdString();
}

TEST_F(CatalogCommandsDb, TheHostHearsEveryEventWithItsArguments)
{
    ASSERT_TRUE(run(session.connection, R"(CREATE PUBLIC SYNONYM "MonaPub" FOR "MONA"."ORDERS")"));
    Recorder host;
    host.listen(*session.view);
    // The catalog decides who owns a public synonym, so the test asks for the name instead of
    // assuming one.
    const QString pubOwner = count("select owner from domain.synonyms where synonymname = 'MonaPub'");
    struct Case {
        QString key;
        const char* item;
        QString event;
    };
    // An empty event means that the host must hear nothing. NewIndex on a view passes empty names
    // with type 2, on a table the full data. For the public synonym the owner in the key is
    // dropped from the event. The literals with \x04 are split before the digit, since a hex
    // escape takes in all hex digits that follow and "\x041" would be one character.
    const Case cases[] = {
        {key({"MONA", "ORDERS", "TABLE", "1", "1"}), "mnuCMShowItem", "ShowTable(MONA,ORDERS)"},
        {key({"MONA", "V1", "VIEW", "2", "1"}), "mnuCMShowItem", "ShowView(MONA,V1)"},
        {key({"SYSDBA", "S1", "TABLE", "4", "1"}), "mnuCMShowItem", "ShowSystem(SYSDBA,S1,1)"},
        {key({"SYSDBA", "S2", "VIEW", "4", "1"}), "mnuCMShowItem", "ShowSystem(SYSDBA,S2,2)"},
        {key({"SYSDBA", "S3", "SYNONYM", "4", "1"}), "mnuCMShowItem", "ShowSystem(SYSDBA,S3,6)"},
        {key({"SYSDBA", "S4", "RESULT", "4", "1"}), "mnuCMShowItem", ""},
        {key({"MONA", "U1", "USER", "7", "USER", "1"}), "mnuCMShowItem", "ShowSystem(MONA,U1,7)"},
        {key({"MONA", "I1", "T1", "16", "1"}), "mnuCMShowItem", "ShowIndex(MONA,I1,T1)"},
        {key({"MONA", "SEQ1", "Sequences", "17", "1"}), "mnuCMShowItem", "ShowSequence(MONA,SEQ1)"},
        {key({"MONA", "P1", "DBPROCEXT", "25", "1"}), "mnuCMShowItem", "ShowDBProc(MONA,P1,25)"},
        {key({"MONA", "TRG1", "T1", "27", "1"}), "mnuCMShowItem", "ShowTrigger(MONA,TRG1,T1)"},
        {key({"MONA", "V1", "VIEW", "2", "1"}), "mnuCMNewIndex", "NewIndex(,,,2)"},
        {key({"MONA", "ORDERS", "TABLE", "1", "1"}), "mnuCMNewIndex", "NewIndex(MONA,ORDERS,TABLE,1)"},
        {key({"MONA", "ORDERS", "TABLE", "1", "1"}), "mnuCMAlterItem", "AlterTable(MONA,ORDERS)"},
        {key({"MONA", "ORDERS", "TABLE", "1", "1"}), "mnuCMSendToTable", "NewTableDef(MONA,ORDERS)"},
        {key({"MONA", "V1", "VIEW", "2", "1"}), "mnuCMSendToView", "NewViewDef(MONA,V1)"},
        {key({"MONA", "Q\"T", "TABLE", "1", "1"}), "mnuCMSendToSQLDialog", "SendToSqlDialog(\"MONA\".\"Q\"\"T\")"},
        {key({"MONA", "ORDERS", "TABLE", "1", "1"}), "mnuCMSendToFormDialog",
         "SendToFormDialog(1,\"MONA\"\x04\"ORDERS\"\x04" "1)"},
        {key({"MONA", "V1", "VIEW", "2", "1"}), "mnuCMSendToVisualQuery",
         "SendToVisualQuery(1,\"MONA\"\x04\"V1\"\x04" "2)"},
        {key({"MONA", "ORDERS", "TABLE", "1", "1"}), "mnuCMContent", "ShowContentOfDBObject(MONA,ORDERS,TABLE,1)"},
        {key({pubOwner, "MonaPub", "SYNONYM", "6", "1"}), "mnuCMContent", "ShowContentOfDBObject(,MonaPub,SYNONYM,6)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        // Several cases use the same object, so a numbered tail such as "hand1" keeps the node
        // keys distinct.
        addHandMade(c.key + QString(QChar(3)) + "hand" + QString::number(n), "node" + QString::number(n));
        // Cleared after the node is selected, so that only what the chosen command raises is
        // compared.
        host.events.clear();
        session.choose(c.item);
        EXPECT_EQ(host.events, c.event.isEmpty() ? QStringList{} : QStringList{c.event}) << c.item;
    }

    // Alt+Enter on the public synonym, and a double click on an index.
    addHandMade(key({pubOwner, "MonaPub", "SYNONYM", "6", "alt"}), "MonaPub");
    host.events.clear();
    // The key must raise the same event as the menu's mnuCMContent did for this synonym.
    press(Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(host.events, QStringList{"ShowContentOfDBObject(,MonaPub,SYNONYM,6)"});
    Node* index = select("Indexes", itemIndexes, "MONA", "I1");
    ASSERT_NE(index, nullptr);
    host.events.clear();
    // The click needs a row on the screen, so a real index node is used here and not a hand-made
    // one; its property T1 is the table it belongs to.
    QTest::mouseDClick(tree().viewport(), Qt::LeftButton, {}, tree().visualItemRect(index).center());
    EXPECT_EQ(host.events, QStringList{"NodeDBlClick(MONA,I1,T1,16)"});
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(CatalogCommandsDb, TheStatementRunnerTellsTheHostTheOutcome)
{
    // A view of its own, because the session's view does not give access to the protected runner.
    // It shares the session object and the connection.
    RunnerView view;
    view.setGlobalInfo(session.info);
    view.setConnection(session.connection);
    Recorder host;
    host.listen(view);
    const QString select = "SELECT id FROM \"MONA\".\"BASE\"";
    EXPECT_TRUE(view.executeStatement(select, session.connection));
    ASSERT_EQ(host.events.size(), 1);
    // One result, with the statement itself as the caption; the mode after it is left unchecked.
    EXPECT_TRUE(host.events.first().startsWith("ShowResults(1," + select + ",")) << host.events.first().toStdString();

    host.events.clear();
    // One statement, though a line starts with a comment marker.
    EXPECT_TRUE(view.executeStatement("CREATE TABLE \"MONA\".\"N\n--1\" (id integer)", session.connection));
    ASSERT_EQ(host.events.size(), 1);
    EXPECT_TRUE(host.events.first().startsWith("SetState(")) << host.events.first().toStdString();
    EXPECT_TRUE(host.events.first().endsWith(". No Result,timer)")) << host.events.first().toStdString();
    // The table must exist under its whole name, line break included. Had the text been split or
    // cut at the marker, the name would be broken.
    EXPECT_TRUE(relationExists("\"MONA\".\"N\n--1\""));

    host.events.clear();
    // A failed statement answers false and raises no event; the host learns of the error through
    // the protocol window alone.
    EXPECT_FALSE(view.executeStatement("DROP TABLE \"MONA\".\"NOPE\"", session.connection));
    EXPECT_TRUE(host.events.isEmpty());
    // The session shows database errors in its protocol window.
    EXPECT_TRUE(session.protocol.text().contains("\"NOPE\" does not exist")) << session.protocol.text().toStdString();
}

TEST_F(CatalogCommandsDb, DragsAndCopyHandTheQuotedNameAndOnePayload)
{
    QStringList texts;
    QList<Qt::DropActions> allowed;
    // Takes the place of the real drag loop, which would wait for a drop: it notes the text and
    // the allowed actions and returns at once as if the data had been copied.
    tree().setDragRunner([&](QDrag& drag, Qt::DropActions actions) {
        texts << drag.mimeData()->text();
        allowed << actions;
        return Qt::CopyAction;
    });
    const auto drag = [&](Node* node) {
        const QPoint at = tree().visualItemRect(node).center();
        QTest::mousePress(tree().viewport(), Qt::LeftButton, {}, at);
        // The move is built by hand so that it reports the left button as held. Its 30 pixels lie
        // beyond Qt's usual start distance of 10, so one move begins the drag.
        QMouseEvent move(QEvent::MouseMove, at + QPoint(30, 0), tree().viewport()->mapToGlobal(at + QPoint(30, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree().viewport(), &move);
        QTest::mouseRelease(tree().viewport(), Qt::LeftButton, {}, at);
    };
    auto info = session.info;

    Node* table = select("Tables", itemTables, "MONA", "ORDERS");
    ASSERT_NE(table, nullptr);
    drag(table);
    ASSERT_EQ(texts, QStringList{"\"MONA\".\"ORDERS\""});
    EXPECT_EQ(allowed.first(), Qt::CopyAction | Qt::MoveAction);
    // The collection is held on to, so that later checks can tell whether the session still uses
    // this one or has taken another.
    auto first = info->dragObjects();
    ASSERT_EQ(first->count(), 1);
    auto tableObject = std::dynamic_pointer_cast<TessaryMan::TableObject>(first->item(1));
    ASSERT_NE(tableObject, nullptr);
    EXPECT_EQ(tableObject->format(), TessaryMan::DBOTable);
    QString owner, name, property;
    CvItemType type = TessaryMan::cmUnknown;
    // Takes the packed name apart again and expects owner, name and type 1, the parts the table's
    // node was selected by.
    ASSERT_TRUE(info->splitCatalogDragInfo(tableObject->objectName(), owner, name, type));
    EXPECT_EQ(QStringList({owner, name, QString::number(type)}), QStringList({"MONA", "ORDERS", "1"}));

    // The chooser's object is the same, and touches no payload; an owner node gives none.
    auto chosen = std::dynamic_pointer_cast<TessaryMan::TableObject>(session.view->getSelectedCatalogObject());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->objectName(), tableObject->objectName());
    // Compares the pointers: asking for the selected object must not put a new collection into the
    // session.
    EXPECT_EQ(info->dragObjects(), first);
    tree().setSelectedItem(table->parentNode());
    EXPECT_EQ(session.view->getSelectedCatalogObject(), nullptr);
    tree().setSelectedItem(table);

    // Over a table node nothing may be dropped.
    QMimeData data;
    data.setText("x");
    // Offers both actions with plain text, so a refusal comes from the target and not from a lack
    // of a common action.
    QDragMoveEvent over(tree().visualItemRect(table).center(), Qt::CopyAction | Qt::MoveAction, &data,
                        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree().viewport(), &over);
    EXPECT_FALSE(over.isAccepted());

    Node* index = select("Indexes", itemIndexes, "MONA", "I1");
    ASSERT_NE(index, nullptr);
    drag(index);
    EXPECT_EQ(texts.last(), "\"MONA\".\"I1\"");
    EXPECT_EQ(first->count(), 1);  // the first drag's collection is no longer the session's
    // The second drag has put a new collection with its one object into the session, while the
    // first still holds its own.
    ASSERT_EQ(info->dragObjects()->count(), 1);
    auto indexObject = std::dynamic_pointer_cast<TessaryMan::TableObject>(info->dragObjects()->item(1));
    EXPECT_EQ(indexObject->format(), TessaryMan::DBOIndex);
    // The extended split also gives the property, which for an index is its table T1.
    ASSERT_TRUE(info->splitCatalogDragInfoEx(indexObject->objectName(), owner, name, property, type));
    EXPECT_EQ(QStringList({owner, name, property, QString::number(type)}), QStringList({"MONA", "I1", "T1", "16"}));

    // Copy: the quoted name on the clipboard, and nothing to paste.
    Node* hostile = select("Tables", itemTables, "MONA", "Q\"T");
    ASSERT_NE(hostile, nullptr);
    session.choose("mnuCMCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\"MONA\".\"Q\"\"T\"");
    EXPECT_EQ(info->dragObjects()->count(), 1);
    // The session holds a payload at this point, yet Paste must stay disabled.
    EXPECT_FALSE(session.view->menu().action("mnuCMPaste")->isEnabled());
    EXPECT_TRUE(prompt.records().isEmpty());

    // A name that the catalog drag text cannot carry is refused with a message.
    addHandMade(key({"MONA", QString("bad") + QChar(4) + "name", "TABLE", "1", "1"}), "bad");
    session.choose("mnuCMCopy");
    // Character 4 separates the parts of the packed name, so a name that contains it would come
    // apart in the wrong place. The message is the only effect: the clipboard keeps the text of
    // the copy before.
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\"MONA\".\"Q\"\"T\"");
    // Still the two drags from above: Copy does not go through the drag runner.
    EXPECT_EQ(texts.size(), 2);
}

// The pointer may cross onto the next row before the drag begins: the drag
// still carries the node pressed.
TEST_F(CatalogCommandsDb, ADragCarriesTheNodePressedNotTheOneUnderThePointer)
{
    QStringList texts;
    tree().setDragRunner([&](QDrag& drag, Qt::DropActions) {
        texts << drag.mimeData()->text();
        return Qt::CopyAction;
    });
    Node* table = select("Tables", itemTables, "MONA", "ORDERS");
    ASSERT_NE(table, nullptr);
    // The row must be in view, or its rectangle and the points taken from it would lie outside the
    // viewport.
    tree().scrollToItem(table);
    QTreeWidgetItem* above = tree().itemAbove(table);
    ASSERT_NE(above, nullptr);
    QWidget* viewport = tree().viewport();
    const QRect row = tree().visualItemRect(table);
    // One pixel below the upper edge of the row, so that the move of 3 pixels up lands on the row
    // above.
    const QPoint pressed(row.center().x(), row.top() + 1);
    const QPoint onAbove = pressed + QPoint(-2, -3);
    ASSERT_EQ(tree().itemAt(onAbove), above);
    // The first move covers 2 + 3 = 5 pixels and has to stay below the start distance, or the drag
    // would begin there and the test would prove nothing about the later one.
    ASSERT_LT((onAbove - pressed).manhattanLength(), QApplication::startDragDistance());
    const auto move = [&](const QPoint& at) {
        QMouseEvent event(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };
    QTest::mousePress(viewport, Qt::LeftButton, {}, pressed);
    move(onAbove);
    EXPECT_TRUE(texts.isEmpty());
    // Now 32 pixels left and 6 up from the point pressed, 38 in all, with the pointer off the row
    // where the button went down.
    move(onAbove + QPoint(-30, -3));
    EXPECT_EQ(texts, QStringList{"\"MONA\".\"ORDERS\""});
    // Crossing the other row must not have moved the selection either.
    EXPECT_EQ(tree().selectedItem(), table);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, pressed);
}

TEST_F(CatalogCommandsDb, ADropOnAKilledBackendChangesNothingAndSaysSo)
{
    ASSERT_NE(select("Tables", itemTables, "MONA", "ORDERS"), nullptr);
    // Killed only after the table is selected, since finding the node may need the connection.
    killBackend(session.connection);
    // Emptied so that the error looked for at the end can only come from the drop.
    session.protocol.setText(QString());

    Recorder host;
    host.listen(*session.view);
    prompt.answer(PromptAnswer::Yes).answer(PromptAnswer::No);  // drop it; then no reconnect
    press(Qt::Key_Delete);
    // This check does not use the session's connection, so it works although that one is dead.
    EXPECT_TRUE(relationExists("\"MONA\".\"ORDERS\""));
    // The host must not be told of a success, and the view must not be left in its loading state,
    // which would block the keys from then on.
    EXPECT_TRUE(host.events.isEmpty()) << host.events.join('|').toStdString();
    EXPECT_FALSE(session.view->isLoading());
    ASSERT_GE(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().text, "Drop Table MONA.ORDERS ?");
    EXPECT_TRUE(session.protocol.text().contains("---- Error")) << session.protocol.text().toStdString();
}
