// Commands of the catalog tree reach the object the node lists, and no
// other: not one whose name differs only in letter case, not one that a name
// holding the key separator spells out, not another owner's synonym.
#include "catalogfixture.h"

#include "controls/catalogview/nodekeys.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

using namespace CvTest;
using namespace TessaryCV;
using PlatformTreeView::Node;
using TessaryUtil::PromptAnswer;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Must stay above separatorName, which is built from it: globals of one source file are
// initialized in the order they are written.
const QString sep(QChar(3));
// Read as a key, owner ATK3, name VICTIM, property Item, item type 1 (table).
const QString separatorName = "VICTIM" + sep + "Item" + sep + "1";

// Asks through adminSql and not through the session's connection, so a test sees what the command
// really left in the database. Trimming lets the answer be compared with a bare value.
QString value(const QString& sql)
{
    return TessaryTest::adminSql(sql).trimmed();
}

// Takes a copy because replace() changes the string in place. A"B becomes "A""B".
QString quotedName(QString name)
{
    return "\"" + name.replace('"', "\"\"") + "\"";
}

// Runs before each test of the fixture, so it first removes what an earlier test left, including
// the synonym that one of them creates in the test user's own schema.
void createObjects()
{
    // The order matters: the tables are created under SET ROLE, so they belong to the test user,
    // and the roles only after RESET ROLE, with the administrator's rights again. Each of the two
    // tables named T gets one row, so a count tells which of them was emptied.
    QString sql = R"(
DROP SCHEMA IF EXISTS "AtkCase", "ATKCASE", "ATK3", "ATKSYN" CASCADE;
DELETE FROM domain.synonym_registry WHERE synonymname IN ('ASYN', 'ASYN2');
DROP VIEW IF EXISTS "@"."ASYN", "@"."ASYN2";
DO $$ BEGIN
  DROP ROLE IF EXISTS "AtkMem", "ATKMEM", "AtkGrp", "ATKGRP";
END $$;
CREATE SCHEMA "AtkCase" AUTHORIZATION "@";
CREATE SCHEMA "ATKCASE" AUTHORIZATION "@";
CREATE SCHEMA "ATK3" AUTHORIZATION "@";
CREATE SCHEMA "ATKSYN" AUTHORIZATION "@";
SET ROLE "@";
CREATE TABLE "AtkCase"."T" (id integer);
CREATE TABLE "ATKCASE"."T" (id integer);
INSERT INTO "AtkCase"."T" VALUES (1);
INSERT INTO "ATKCASE"."T" VALUES (2);
CREATE INDEX "I" ON "AtkCase"."T" (id);
CREATE INDEX "I" ON "ATKCASE"."T" (id);
CREATE TABLE "ATK3"."VICTIM" (id integer);
CREATE TABLE "ATK3".! (id integer);
CREATE TABLE "ATKSYN"."BASE" (id integer);
SET search_path = "ATKSYN";
CALL tessary.create_synonym('ASYN', 'ATKSYN', 'BASE', false);
RESET search_path;
RESET ROLE;
CREATE ROLE "AtkGrp";
CREATE ROLE "ATKGRP";
CREATE ROLE "AtkMem" LOGIN IN ROLE "AtkGrp";
CREATE ROLE "ATKMEM" LOGIN IN ROLE "ATKGRP";
)";
    // The mark is replaced together with its quotes, because quotedName brings its own. The
    // exclamation mark below stands bare for the same reason.
    sql.replace("\"@\"", quotedName(TessaryTest::testDatabase().user));
    sql.replace("!", quotedName(separatorName));
    TessaryTest::adminSql(sql);  // reports its own failure
}

// Gives each test fresh objects and a loaded catalog of its own. The helpers find nodes by their
// shown text and report a miss as null or an empty list, which the tests must check before they go
// on.
class CatalogNamesDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        createObjects();
        ASSERT_TRUE(session.open());
        session.view->show();
        ASSERT_TRUE(session.load("", itemAll));
    }

    PlatformTreeView::TreeView& tree() { return session.tree(); }

    // The owner nodes of that text below a category folder, which is expanded.
    QList<Node*> owners(const char* folderCaption, CmItemsToLoad kind, const QString& ownerName)
    {
        QList<Node*> found;
        Node* folder = session.node(NodeKeys::categoryFolderKey(folderCaption, kind));
        if (!folder)
            return found;
        // The owners are read when the folder opens, so the children can be walked only after
        // this.
        folder->setExpanded(true);
        // The texts are compared with case, so AtkCase and ATKCASE are counted apart.
        for (Node* child = folder->child(); child; child = child->next())
            if (child->nodeText() == ownerName)
                found << child;
        return found;
    }

    // The item shown with that text below the only owner node of that text, selected.
    Node* select(const char* folderCaption, CmItemsToLoad kind, const QString& ownerName, const QString& text)
    {
        const QList<Node*> found = owners(folderCaption, kind, ownerName);
        // Two owner nodes of the same text are a failure just like none: picking the first would
        // hide a duplicate.
        if (found.size() != 1)
            return nullptr;
        const QString ownerKey = found.first()->key();
        found.first()->setExpanded(true);
        // The owner is looked up again by its key, so the walk does not depend on the pointer
        // taken before the expansion.
        for (Node* child = session.node(ownerKey)->child(); child; child = child->next()) {
            if (child->nodeText() == text) {
                tree().setSelectedItem(child);
                return child;
            }
        }
        return nullptr;
    }

    QStringList items(const char* folderCaption, CmItemsToLoad kind, const QString& ownerName)
    {
        const QList<Node*> found = owners(folderCaption, kind, ownerName);
        // An empty list never equals the items a test expects, so a missing or doubled owner shows
        // up as a failed comparison.
        if (found.size() != 1)
            return {};
        const QString ownerKey = found.first()->key();
        found.first()->setExpanded(true);
        return childTexts(session.node(ownerKey));
    }

    // Looks at direct children only and expands nothing; the caller must have opened the node
    // above.
    Node* ownedUser(const QString& name, Node* below)
    {
        for (Node* child = below->child(); child; child = child->next())
            if (child->nodeText() == name)
                return child;
        return nullptr;
    }

    void press(Qt::Key pressed) { QTest::keyClick(&tree(), pressed); }

    // Declared before the session, so it is in place while the session is opened and still there
    // when the session is destroyed.
    ScopedScriptedPrompt prompt;
    CatalogSession session;
};

}  // namespace

TEST_F(CatalogNamesDb, OwnersThatDifferOnlyInCaseAreListedAndActedOnApart)
{
    for (const QString owner : {"AtkCase", "ATKCASE"}) {
        EXPECT_EQ(owners("Tables", itemTables, owner).size(), 1) << owner.toStdString();
        EXPECT_EQ(items("Tables", itemTables, owner), QStringList{"T"}) << owner.toStdString();
        EXPECT_EQ(owners("Indexes", itemIndexes, owner).size(), 1) << owner.toStdString();
        EXPECT_EQ(items("Indexes", itemIndexes, owner), QStringList{"I   (on T)"}) << owner.toStdString();
    }

    ASSERT_NE(select("Tables", itemTables, "AtkCase", "T"), nullptr);
    // The answer is queued first, because choose() returns only after the command has asked its
    // question and run.
    prompt.answer(PromptAnswer::Yes);
    session.choose("mnuCMDelete");
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().text, R"(Delete all rows in Table AtkCase.T ?)");
    EXPECT_EQ(value(R"(select count(*) from "AtkCase"."T")"), "0");
    // Had the command reached the other spelling, the two counts would be swapped.
    EXPECT_EQ(value(R"(select count(*) from "ATKCASE"."T")"), "1");

    // The same check in the other direction and with another kind of object: now the upper-case
    // owner is the target and the mixed-case one must keep its index.
    ASSERT_NE(select("Indexes", itemIndexes, "ATKCASE", "I   (on T)"), nullptr);
    prompt.answer(PromptAnswer::Yes);
    press(Qt::Key_Delete);
    // The double quotes inside the literal keep the schema's case; without them the cast to
    // regnamespace would fold the name to lower case.
    EXPECT_EQ(value(R"(select count(*) from pg_class where relname = 'I' and relnamespace = '"ATKCASE"'::regnamespace)"),
              "0");
    EXPECT_EQ(value(R"(select count(*) from pg_class where relname = 'I' and relnamespace = '"AtkCase"'::regnamespace)"),
              "1");
}

TEST_F(CatalogNamesDb, GroupsThatDifferOnlyInCaseEachHoldTheirOwnMember)
{
    Node* folder = session.node(NodeKeys::categoryFolderKey("Owned Users", itemOwnedUser));
    ASSERT_NE(folder, nullptr);
    folder->setExpanded(true);
    const QStringList listed = childTexts(folder);
    for (const QString group : {"AtkGrp", "ATKGRP"}) {
        EXPECT_EQ(listed.count(group), 1) << group.toStdString() << " in " << listed.join(',').toStdString();
        Node* node = ownedUser(group, folder);
        ASSERT_NE(node, nullptr) << group.toStdString();
        const QString member = group == "AtkGrp" ? "AtkMem" : "ATKMEM";
        // Comparing the whole list also catches a group that holds the members of both.
        EXPECT_EQ(childTexts(node), QStringList{member}) << group.toStdString();
    }
}

TEST_F(CatalogNamesDb, ANameHoldingTheKeySeparatorNamesOnlyItself)
{
    ASSERT_NE(select("Tables", itemTables, "ATK3", separatorName), nullptr);
    // This key has seven parts instead of five: ATK3, VICTIM, Item, 1, TABLE, 1 and the running
    // number. Taking the first four would name the table VICTIM, which exists; the right name
    // spans the three in the middle.
    const QString hostileKey = tree().selectedItem()->key();
    QString owner, name, property;
    TessaryMan::CvItemType type = TessaryMan::cmUnknown;
    ASSERT_TRUE(NodeKeys::splitItemKeyInfo(hostileKey, owner, name, property, type));
    EXPECT_EQ(QStringList({owner, name, property, QString::number(type)}),
              QStringList({"ATK3", separatorName, "TABLE", "1"}));

    // Copy and drag texts cannot carry the name: refused, never another object's name.
    QGuiApplication::clipboard()->setText("before");
    session.choose("mnuCMCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(session.view->getSelectedCatalogObject(), nullptr);
    // The refusal was recorded, and the rename below must be free of messages, so the records
    // start again from none.
    prompt.clear();

    press(Qt::Key_F2);
    session.typeLabel("RENAMED");
    // VICTIM must still be there: a rename that misread the key would have moved it to RENAMED and
    // left the chosen table alone.
    EXPECT_EQ(value(R"(select count(*) from pg_class where relnamespace = '"ATK3"'::regnamespace and relname = 'VICTIM')"),
              "1");
    EXPECT_EQ(value(R"(select count(*) from pg_class where relnamespace = '"ATK3"'::regnamespace and relname = 'RENAMED')"),
              "1");
    // The streamed text is evaluated only when the check fails, so first() is not called on an
    // empty list.
    EXPECT_TRUE(prompt.records().isEmpty()) << prompt.records().first().text.toStdString();

    // The renamed node's key still reads back as the table it lists now.
    ASSERT_TRUE(NodeKeys::splitItemKeyInfo(tree().selectedItem()->key(), owner, name, property, type));
    EXPECT_EQ(name, "RENAMED");
    press(Qt::Key_F2);
    session.typeLabel(separatorName);
    ASSERT_NE(select("Tables", itemTables, "ATK3", separatorName), nullptr);

    prompt.answer(PromptAnswer::Yes);
    press(Qt::Key_Delete);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().text, R"(Drop Table ATK3.)" + separatorName + " ?");
    // Lists all relations left in the schema, so a wrong drop and a leftover RENAMED would both
    // show.
    EXPECT_EQ(value(R"(select string_agg(relname, ',') from pg_class where relnamespace = '"ATK3"'::regnamespace)"),
              "VICTIM");
}

TEST_F(CatalogNamesDb, RenamingAnotherOwnersPrivateSynonymLeavesTheCallersOwn)
{
    // Now two private synonyms are called ASYN: the one createObjects made in ATKSYN and this one
    // of the session's user.
    ASSERT_TRUE(run(session.connection, R"(CREATE SYNONYM "ASYN" FOR "ATKSYN"."BASE")"));
    ASSERT_NE(select("Tables", itemTables, "ATKSYN", "ASYN"), nullptr);
    press(Qt::Key_F2);
    session.typeLabel("ASYN2");
    EXPECT_TRUE(prompt.records().isEmpty()) << prompt.records().first().text.toStdString();
    const QString synonyms = "select string_agg(owner || '.' || synonymname, ',' order by owner) from domain.synonyms "
                             "where synonymname in ('ASYN', 'ASYN2')";
    const QString me = session.user();
    // The user's name is known only at run time, so the expected order is worked out and not
    // written down.
    QStringList expected{"ATKSYN.ASYN2", me + ".ASYN"};
    expected.sort();
    EXPECT_EQ(value(synonyms), expected.join(','));
    // The registry alone is not enough: a synonym also has a relation in its owner's schema, and
    // both must carry the new name.
    EXPECT_EQ(value(R"(select count(*) from pg_class where relnamespace = '"ATKSYN"'::regnamespace and relname = 'ASYN2')"),
              "1");
    EXPECT_EQ(value("select count(*) from pg_class where relnamespace = '" + quotedName(me) +
                    "'::regnamespace and relname = 'ASYN'"),
              "1");
}
