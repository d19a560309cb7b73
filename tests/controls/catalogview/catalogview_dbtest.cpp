/*
 * Drives a CatalogView against the live test database and checks the tree it builds, how it reads
 * items in batches, and what outlasts a refresh, a timed-out query or a lost connection. A test
 * opens its session, loads the catalog and expands a folder and then an owner by key; children are
 * read on expansion, so an owner cannot be found before its folder was opened. The tests share the
 * objects made by createCatalog and read them by fixed names and counts. Questions and messages go
 * to the scripted prompt, whose answers must be queued before the action that asks.
 */
#include "catalogfixture.h"

#include "controls/catalogview/catalogqueries.h"
#include "controls/catalogview/nodekeys.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QComboBox>
#include <QDialog>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace CvTest;
using namespace TessaryCV;
using PlatformTreeView::Node;
using TessaryUtil::PromptAnswer;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

const QChar sep(3);

// Counts the events of one type that reach the object it filters.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) { watched->installEventFilter(this); }
    // Public so that a test can set it back to zero at the moment it wants to count from.
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == type_)
            ++count;
        // The base class returns false, so the watched object still gets the event and behaves as
        // it would without the counter.
        return QObject::eventFilter(watched, event);
    }

private:
    QEvent::Type type_;
};

class CatalogViewDb : public ::testing::Test {
protected:
    static void SetUpTestSuite() { createCatalog(); }

    void SetUp() override
    {
        // An open can fail without a message, so the records are checked before the first one is
        // read.
        ASSERT_TRUE(session.open()) << (prompt.records().isEmpty() ? "" : prompt.records().first().text.toStdString());
    }

    // The key of an owner node below a folder that shows `folderText`, on a first expansion.
    static QString ownerKey(const QString& folderText, const QString& owner)
    {
        // The key contains the folder's shown text, so it changes with the filter: the owner CvMix
        // has one key below "Tables" and another below "Tables (O'X)".
        return key({folderText, owner, "0", "9", "2"});
    }

    // Opens the folder first, since the owner node exists only afterwards. It returns null when
    // the owner is missing, and uses EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    Node* expandOwner(const QString& folderKey, const QString& folderText, const QString& owner)
    {
        EXPECT_TRUE(session.expand(folderKey));
        const QString k = ownerKey(folderText, owner);
        EXPECT_TRUE(session.expand(k)) << k.toStdString() << "; the folder holds "
                                       << childTexts(session.node(folderKey)).join(',').toStdString() << "; told: "
                                       << toldTexts().join('|').toStdString();
        return session.node(k);
    }

    QStringList toldTexts() const
    {
        QStringList texts;
        for (const auto& record : prompt.records())
            texts << record.text;
        return texts;
    }

    // Unlike an owner's key, this one stays the same under any filter, which changes only the
    // folder's caption.
    static QString tablesKey() { return NodeKeys::categoryFolderKey("Tables", itemTables); }

    ScopedScriptedPrompt prompt;
    CatalogSession session;
};

}  // namespace

TEST_F(CatalogViewDb, LoadCatalogBuildsTheRootTheStoredObjectsAndOneFolderPerKind)
{
    ASSERT_TRUE(session.load("AB", itemAll));
    auto& tree = session.tree();
    Node* root = tree.item(QStringLiteral("Brivane"));
    EXPECT_EQ(root->nodeText(), TessaryTest::testDatabase().database);
    EXPECT_EQ(root->image(), "World");
    EXPECT_FALSE(root->icon(0).isNull());
    EXPECT_TRUE(root->isExpanded());
    // The filter is shown on the folders it applies to; Owned Users and the stored objects keep
    // their plain captions.
    EXPECT_EQ(childTexts(root), (QStringList{"Tessary Objects", "Tables (AB)", "Indexes (AB)", "Sequences (AB)",
                                             "Owned Users", "Procedures (AB)", "Triggers (AB)"}));
    // A folder's key is "Brivane." and the caption, then the number of its kind twice with a
    // leading blank, then 0, all joined by Chr(3). The key of its placeholder repeats the caption:
    // "Brivane.TablesTables".
    const std::tuple<QString, QString, QString> folders[] = {
        {"Brivane.Tables" + QString(sep) + " 1" + sep + " 1" + sep + "0", "TABLES", "Brivane.TablesTables"},
        {"Brivane.Triggers" + QString(sep) + " 10" + sep + " 10" + sep + "0", "TRIGGERS", "Brivane.TriggersTriggers"},
        {"Brivane.Owned Users" + QString(sep) + " 3" + sep + " 3" + sep + "0", "OWNEDUSERS",
         "Brivane.Owned UsersOwned Users"},
    };
    for (const auto& [folderKey, tag, placeholder] : folders) {
        Node* folder = session.node(folderKey);
        ASSERT_NE(folder, nullptr) << folderKey.toStdString();
        // Before the first expansion the tag is the bare kind word; once the folder has been read,
        // an X follows it, as in TABLESX.
        EXPECT_EQ(folder->tag(), tag);
        EXPECT_EQ(folder->image(), "FolderClosed");
        EXPECT_TRUE(folder->sorted());
        // The single child is a placeholder, which lets an unread folder be expanded at all.
        ASSERT_EQ(folder->children(), 1);
        EXPECT_EQ(folder->child()->key(), placeholder);
    }
    Node* stored = session.node(NodeKeys::storedObjectsRootKey);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->tag(), "Stored Object FolderStored Object Main");
    EXPECT_EQ(tree.selectedItem(), root);
    // The database file system tables are there: its session is open.
    EXPECT_TRUE(session.view->useFileSystem());
    EXPECT_NE(session.view->fileSystemHandle(), 0);
    EXPECT_TRUE(prompt.records().isEmpty());
    // Only the root is expanded, so the saved text is its key, ended by Chr(2), with Chr(1) as the
    // close.
    EXPECT_EQ(session.view->getNodeInfo(), "Brivane" + QString(QChar(2)) + QChar(1));
}

// A catalog on a first connection opened ahead takes the answers its warm-up
// got for the catalog's first questions, and builds the tree it builds without.
TEST_F(CatalogViewDb, ACatalogOnAConnectionOpenedAheadTakesTheWarmUpsAnswers)
{
    // This session loads in the usual way and gives the tree to compare with at the end.
    ASSERT_TRUE(session.load("AB", itemAll));
    CatalogSession ahead;
    const QStringList first = CatalogView::firstStatements();
    // Shown statements would be asked again, to be shown.
    ahead.info->conMan()->setStatusVerbose(false);
    ahead.info->conMan()->openAhead(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, first);
    // A connect cuts a warm-up short that a loaded machine keeps long.
    ASSERT_TRUE(ahead.info->conMan()->firstConnectionWarmAhead().get());
    ASSERT_TRUE(ahead.open());
    // The warm-up ran: the first question's answer is there (and gone now,
    // so the catalog asks that one itself).
    EXPECT_TRUE(ahead.connection->takeAnswerAhead(first.first()));
    ASSERT_TRUE(ahead.load("AB", itemAll));
    // The load must have used up the remaining answers: one still waiting here would mean that the
    // catalog had asked the server again. The first is gone because the check above took it.
    for (const QString& statement : first)
        EXPECT_FALSE(ahead.connection->takeAnswerAhead(statement)) << statement.toStdString();
    EXPECT_TRUE(ahead.view->useFileSystem());
    EXPECT_NE(ahead.view->fileSystemHandle(), 0);
    const QString root = QStringLiteral("Brivane");
    EXPECT_EQ(childTexts(ahead.node(root)), childTexts(session.node(root)));
    EXPECT_TRUE(prompt.records().isEmpty()) << toldTexts().join('|').toStdString();
}

// The file system session opening ahead becomes the catalog's without the
// load waiting for its login: it is taken when it is first needed. A load
// ends the one it had, whether it was ever needed or not.
TEST_F(CatalogViewDb, TheFileSystemSessionOpeningAheadIsTakenWhenFirstNeeded)
{
    // A login of its own: the tests that run beside it open file system
    // sessions of the test user.
    CatalogSession ahead("CvAhead", ownLogin("CvAhead"));
    ASSERT_TRUE(ahead.open());
    // Counts on the server, by login and application name, because a session that was opened but
    // never used cannot be seen from the view.
    const auto fileSystemSessions = [&] {
        return TessaryTest::adminSql("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + ahead.user() +
                                     "' AND application_name = 'Tessary database file system'")
            .toInt();
    };
    // A session that has ended can stay listed for a moment, so the count must first drop to zero
    // for the later ones to mean anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileSystemSessions() == 0; }, 10000));
    // In the first round the handle is asked for, so the session becomes the view's; in the second
    // it is never asked for. Either way the next load must end it.
    for (const bool needed : {true, false}) {
        SCOPED_TRACE(needed ? "stored objects opened" : "never needed");
        ahead.view->openFileSystemAhead(*ahead.info->conMan());
        ASSERT_TRUE(ahead.load("", itemAll));
        EXPECT_TRUE(ahead.view->useFileSystem());
        // The session opens in the background, so load() may return before the server lists it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return fileSystemSessions() == 1; }, 10000));
        if (needed) {
            EXPECT_NE(ahead.view->fileSystemHandle(), 0);
        }
        // The next load's own session replaces it.
        ASSERT_TRUE(ahead.load("", itemAll));
        // Asking for the handle makes sure that the new session is there. A count of one and not
        // two then shows that the earlier one was closed.
        EXPECT_NE(ahead.view->fileSystemHandle(), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fileSystemSessions() == 1; }, 10000));
    }
    // Destroying the view must end its last file system session as well.
    ahead.view.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileSystemSessions() == 0; }, 10000));
    EXPECT_TRUE(prompt.records().isEmpty()) << toldTexts().join('|').toStdString();
}

TEST_F(CatalogViewDb, LoadCatalogRefusesWithoutSessionAndWhileLoadingButKeepsTheKind)
{
    // A view without a session refuses to load but still remembers the requested kind.
    TessaryCV::CatalogView bare;
    EXPECT_FALSE(bare.loadCatalog(session.user(), "", itemTables));
    EXPECT_EQ(bare.itemsToLoad(), itemTables);
    EXPECT_EQ(bare.tree().count(), 0);

    ASSERT_TRUE(session.load("", itemAll));
    ASSERT_TRUE(session.expand(tablesKey()));
    const int nodesBefore = session.tree().count();
    // Both flags start with the value that fails the test, so a handler that never ran cannot
    // pass.
    bool refused = false;
    bool otherLoaded = true;
    int seen = 0;
    QObject::connect(session.tree().model(), &QAbstractItemModel::rowsInserted, [&] {
        // Acts at the third insertion and no other, so the nested load is tried once, in the
        // middle of the read.
        if (++seen != 3)
            return;
        // A row of the batch is in: the loader lets events run now.
        refused = !session.load("", itemTables);
        // A placeholder has an empty tag and a real item does not, so the child's tag tells
        // whether the nested expansion read anything.
        otherLoaded = session.expand(ownerKey("Tables", "CvExact")) &&
                      session.node(ownerKey("Tables", "CvExact"))->child()->tag().isEmpty() == false;
    });
    ASSERT_NE(expandOwner(tablesKey(), "Tables", "CvBatch"), nullptr);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(otherLoaded);  // the other owner keeps its placeholder
    // The refused call asked for the tables, and its kind is kept although nothing was loaded.
    EXPECT_EQ(session.view->itemsToLoad(), itemTables);
    // The refused load must not have cleared the tree either: the nodes from before are there,
    // plus the batch.
    EXPECT_GT(session.tree().count(), nodesBefore);
    EXPECT_TRUE(session.node(tablesKey()));
}

TEST_F(CatalogViewDb, StoredObjectsOnlyShowTheLocalFolderRootForAnExclusiveUser)
{
    CatalogSession exclusive("CvExcl", "Excl-pw-1");
    ASSERT_TRUE(exclusive.open());
    ASSERT_FALSE(exclusive.info->conMan()->isNotExclusive());
    exclusive.load("", itemStoredObjects);
    ASSERT_EQ(exclusive.tree().topLevelItemCount(), 1);
    auto* root = static_cast<Node*>(exclusive.tree().topLevelItem(0));
    EXPECT_EQ(root->key(), NodeKeys::localFolderRootKey);
    EXPECT_EQ(root->nodeText(), "Local Folder");
    EXPECT_EQ(root->tag(), "Stored Object FolderLocal Folder");
    EXPECT_EQ(root->children(), 1);
    // isVisibleTo asks whether the frame would be visible if the view were shown, so it works here
    // although the view never is.
    EXPECT_FALSE(exclusive.view->findChild<QWidget*>("frmTableList")->isVisibleTo(exclusive.view.get()));
    EXPECT_FALSE(exclusive.view->useFileSystem());

    // For contrast, the test user, who is not exclusive, gets the root of the database's stored
    // objects.
    session.load("", itemStoredObjects);
    ASSERT_EQ(session.tree().topLevelItemCount(), 1);
    EXPECT_EQ(static_cast<Node*>(session.tree().topLevelItem(0))->key(), NodeKeys::storedObjectsRootKey);
}

TEST_F(CatalogViewDb, EveryNodeKindCarriesItsKeyTagTextAndImage)
{
    ASSERT_TRUE(session.load("", itemAll));
    // The name, property and item type are the second to fourth parts of the item's key; the first
    // is CvMix in all rows.
    struct Row {
        const char* folderCaption;
        CmItemsToLoad kind;
        QString name, property;
        int itemType;
        QString text, image, tag;
    };
    // The property depends on the kind: a table or view has its type word, an index or trigger the
    // table it belongs to, and a sequence the folder's caption.
    const Row rows[] = {
        {"Tables", itemTables, "T1", "TABLE", 1, "T1", "TABLE", "Table"},
        {"Tables", itemTables, "Tab\"Q", "TABLE", 1, "Tab\"Q", "TABLE", "Table"},
        {"Tables", itemTables, "O'X1", "TABLE", 1, "O'X1", "TABLE", "Table"},
        {"Tables", itemTables, "V1", "VIEW", 2, "V1", "VIEW", "View"},
        {"Indexes", itemIndexes, "IDX1", "T1", 16, "IDX1   (on T1)", "Indexes", "Index"},
        {"Sequences", itemSequence, "SEQ1", "Sequences", 17, "SEQ1", "Sequences", "Sequence"},
        {"Procedures", itemDBProc, "F_INT", "DBPROCINT", 24, "F_INT", "DBPROCINT", "dbproc"},
        {"Procedures", itemDBProc, "F_EXT", "DBPROCEXT", 25, "F_EXT", "DBPROCEXT", "dbproc"},
        {"Triggers", itemTriggers, "CV_TRG", "T1", 27, "CV_TRG for T1", "TRIGGERS", "Trigger"},
    };
    for (const auto& row : rows) {
        const QString folderKey = NodeKeys::categoryFolderKey(row.folderCaption, row.kind);
        Node* owner = session.node(ownerKey(row.folderCaption, "CvMix"));
        // Rows of the same folder share one owner node, so it is expanded only for the first of
        // them.
        if (!owner)
            owner = expandOwner(folderKey, row.folderCaption, "CvMix");
        ASSERT_NE(owner, nullptr) << row.folderCaption;
        EXPECT_EQ(owner->tag(), "Item Owner" + NodeKeys::kindWord(row.kind) + "X");
        EXPECT_EQ(owner->image(), "SCHEMA");
        EXPECT_EQ(session.node(folderKey)->tag(), NodeKeys::kindWord(row.kind) + "X");
        Node* item = nullptr;
        // The last part, the running number, is not known here, so the key is matched by its
        // beginning. The separator after the type is needed: without it type 1 would also match
        // 16.
        for (Node* child = owner->child(); child; child = child->next())
            if (child->key().startsWith(key({"CvMix", row.name, row.property, QString::number(row.itemType)}) + sep))
                item = child;
        ASSERT_NE(item, nullptr) << row.name.toStdString() << " in " << childTexts(owner).join(',').toStdString();
        EXPECT_EQ(item->nodeText(), row.text);
        EXPECT_EQ(item->image(), row.image);
        EXPECT_EQ(item->tag(), row.tag);
    }
    // Rows count from 1 in the byte order of the exact names, as the catalog's index keeps them.
    Node* tables = session.node(ownerKey("Tables", "CvMix"));
    // Upper case comes before lower case, so lower_t is last, and T1 comes before Tab"Q because
    // the digit 1 sorts before the letter a.
    EXPECT_EQ(childTexts(tables), (QStringList{"O'X1", "O'X2", "T1", "Tab\"Q", "V1", "lower_t"}));
    EXPECT_EQ(tables->child()->key(), key({"CvMix", "O'X1", "TABLE", "1", "1"}));

    // An owner's placeholder: the folder's loaded tag and the owner twice.
    ASSERT_TRUE(session.expand(tablesKey()));
    Node* unread = session.node(ownerKey("Tables", "cvlower"));
    ASSERT_NE(unread, nullptr);
    // This owner was listed but never opened, so its child is still the placeholder.
    EXPECT_EQ(unread->child()->key(), "TABLESXcvlowercvlower");
    EXPECT_EQ(unread->child()->nodeText(), "cvlowercvlower");

    // Owned users: the group before its members, each member below its group.
    Node* users = session.node(NodeKeys::categoryFolderKey("Owned Users", itemOwnedUser));
    users->setExpanded(true);
    Node* group = nullptr;
    for (Node* child = users->child(); child; child = child->next())
        if (child->nodeText() == "CvGrp")
            group = child;
    ASSERT_NE(group, nullptr) << childTexts(users).join(',').toStdString();
    // An owned user's key repeats the type word after the item type. The running number at the end
    // is left open.
    EXPECT_TRUE(group->key().startsWith(key({session.user(), "CvGrp", "USERGROUP", "8", "USERGROUP"})));
    EXPECT_EQ(group->image(), "USERGROUP");
    EXPECT_EQ(group->tag(), "ONEOWNEDUSER");
    EXPECT_TRUE(childTexts(group).contains("CvMem"));
    EXPECT_EQ(users->tag(), "OWNEDUSERSX");
}

TEST_F(CatalogViewDb, TheFilterOXReadsOwnersAndItemsWithTheQuoteDoubled)
{
    ASSERT_TRUE(session.load("O'X", itemAll));
    Node* folder = session.node(tablesKey());
    EXPECT_EQ(folder->nodeText(), "Tables (O'X)");
    // The folder's text now includes the filter, so the owner's key has to be built with it.
    Node* owner = expandOwner(tablesKey(), "Tables (O'X)", "O'X");
    ASSERT_NE(owner, nullptr) << childTexts(folder).join(',').toStdString();
    EXPECT_EQ(childTexts(owner), QStringList{"O'X_T"});
    EXPECT_EQ(owner->child()->key(), key({"O'X", "O'X_T", "TABLE", "1", "1"}));
    Node* mixed = session.node(ownerKey("Tables (O'X)", "CvMix"));
    ASSERT_NE(mixed, nullptr);
    ASSERT_TRUE(session.expand(mixed->key()));
    // CvMix does not match the filter by its own name but is listed for its items, and of its six
    // just these two are shown.
    EXPECT_EQ(childTexts(mixed), (QStringList{"O'X1", "O'X2"}));
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(CatalogViewDb, EveryGeneratedStatementRunsOnTheServer)
{
    ASSERT_TRUE(session.load("O'X", itemAll));
    const CmItemsToLoad kinds[] = {itemTables, itemSequence, itemIndexes, itemDBProc, itemTriggers, itemSchemata};
    const std::pair<short, short> kernels[] = {{7, 5}, {15, 0}};
    for (const auto& [major, minor] : kernels) {
        // Sets the version on the connection object alone; the server stays the same. It decides
        // which form of the statement is generated, and both forms have to run here.
        session.connection->setMajorKernelVersion(major);
        session.connection->setMinorKernelVersion(minor);
        for (CmItemsToLoad kind : kinds) {
            const QString statement = session.view->generateSQLStatement(kind, "O'X");
            ASSERT_FALSE(statement.isEmpty());
            // Checks both directions: the clause must be present for procedures on version 7 and
            // absent in all other combinations.
            EXPECT_EQ(statement.contains("DBPROCEDURES WHERE OWNER::text = 'O''X'"), kind == itemDBProc && major == 7)
                << statement.toStdString();
            TessaryDBL::Result result;
            result.setConnection(session.connection);
            // Opening the result is enough to show that the server accepts the statement, doubled
            // quote included; no row needs to match.
            EXPECT_TRUE(result.openResult(statement, TessaryDBL::Internal)) << statement.toStdString();
        }
    }
    TessaryDBL::Result tables;
    tables.setConnection(session.connection);
    // The connection still has version 15.0 from the last round of the loop.
    ASSERT_TRUE(tables.openResult(session.view->generateSQLStatement(itemTables, "O'X"), TessaryDBL::Internal));
    ASSERT_TRUE(tables.fetch() && tables.getData());
    // Columns count from 1.
    EXPECT_EQ(tables.column(1)->colValue(), "O'X_T");
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(CatalogViewDb, ThirtyThreeItemsComeAsABatchAndAContinueNode)
{
    session.view->show();
    ASSERT_TRUE(session.load("", itemAll));
    Node* owner = expandOwner(tablesKey(), "Tables", "CvBatch");
    ASSERT_NE(owner, nullptr);
    // CvBatch holds 33 tables: the first batch shows 32 of them, and the Continue node makes 33
    // children.
    ASSERT_EQ(owner->children(), 33);
    Node* continueNode = owner->lastChild();
    const QString continueKey = continueNode->key();
    EXPECT_EQ(continueNode->nodeText(), "Continue");
    EXPECT_EQ(continueNode->image(), "Continue");
    EXPECT_TRUE(continueKey.startsWith(owner->key() + "_CONTINUE"));
    // What follows "_CONTINUE" in the key is the slot of the open result, and the node's tag
    // begins with the same slot.
    const QString slot = continueKey.mid((owner->key() + "_CONTINUE").size());
    EXPECT_EQ(continueNode->tag(), slot + sep + "1" + sep);
    EXPECT_EQ(continueNode->previous()->nodeText(), "B32");
    EXPECT_EQ(continueNode->previous()->key(), key({"CvBatch", "B32", "TABLE", "1", "32"}));
    EXPECT_TRUE(owner->selected());

    auto& tree = session.tree();
    // The click goes to a position in the viewport, so the node must be scrolled into view before
    // its rectangle is taken.
    tree.scrollToItem(continueNode);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(continueNode).center());
    // The last table was added before the Continue node, which is still there: 33 tables and the
    // node make 34. The timer removes it, not the click.
    ASSERT_EQ(owner->children(), 34);
    Node* last = session.node(continueKey)->previous();
    EXPECT_EQ(last->key(), key({"CvBatch", "B33", "TABLE", "1", "1"}));  // the second batch counts from 1

    auto* timer = session.view->findChild<QTimer*>("tmrDelete");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 400);
    ASSERT_TRUE(timer->isActive());
    // Fires the timer by hand and so spares the wait of 400 ms. Its handler must also stop it, or
    // it would run again.
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_FALSE(session.node(continueKey));
    EXPECT_FALSE(timer->isActive());
    // The removed node was the selected one, so the selection moves to the item before it.
    EXPECT_EQ(tree.selectedItem(), last);
    EXPECT_EQ(owner->children(), 33);
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(CatalogViewDb, ExactlyOneBatchLeavesAContinueNodeThatReadsNothing)
{
    ASSERT_TRUE(session.load("", itemAll));
    Node* owner = expandOwner(tablesKey(), "Tables", "CvExact");
    // CvExact holds 32 tables, a full batch with nothing behind it, yet a Continue node is
    // offered.
    ASSERT_EQ(owner->children(), 33);
    const QString continueKey = owner->lastChild()->key();
    // The Click signal carries no node, so the selection has to be set before it is emitted.
    session.tree().setSelectedItem(owner->lastChild());
    emit session.tree().Click();
    // Nothing was read, and the Continue node waits for the timer: still 32 tables and the node.
    EXPECT_EQ(owner->children(), 33);
    QMetaObject::invokeMethod(session.view->findChild<QTimer*>("tmrDelete"), "timeout");
    EXPECT_FALSE(session.node(continueKey));
    EXPECT_EQ(session.tree().selectedItem()->nodeText(), "E32");
}

// The shown tree lays its rows out (on a timer) and repaints once the batch
// has ended, not after every node.
TEST_F(CatalogViewDb, ABatchLaysOutAndRepaintsTheShownTreeWhenItEnds)
{
    session.view->show();
    ASSERT_TRUE(session.load("", itemAll));
    ASSERT_TRUE(session.expand(tablesKey()));
    // Lets the work left over from the load finish, so that it is not counted against the batch.
    QCoreApplication::processEvents();
    EventCounter layouts(&session.tree(), QEvent::Timer);
    // Item views paint on their viewport, so that is the object to watch and not the tree.
    EventCounter paints(session.tree().viewport(), QEvent::Paint);
    bool inserting = false;
    const auto connection =
        QObject::connect(session.tree().model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex& parent) {
            // Lets through the first row below CvBatch and ignores the rest: the counters go back
            // to zero once, when the batch begins.
            if (inserting || !parent.isValid() || parent.data().toString() != "CvBatch")
                return;
            inserting = true;
            layouts.count = paints.count = 0;
        });
    ASSERT_TRUE(session.expand(ownerKey("Tables", "CvBatch")));
    // The handler refers to variables of this test and must not run for later insertions.
    QObject::disconnect(connection);
    ASSERT_EQ(session.node(ownerKey("Tables", "CvBatch"))->children(), 33);
    // Both stay at zero although events can run between the rows of a batch, so the layout and
    // painting were held back and not merely still queued.
    EXPECT_EQ(layouts.count, 0);
    EXPECT_EQ(paints.count, 0);
    QCoreApplication::processEvents();
    EXPECT_GE(paints.count, 1);
}

TEST_F(CatalogViewDb, PauseOrACollapseStopsTheBatchAfterTheCurrentRow)
{
    struct Case {
        const char* what;
        // Runs inside the handler of an inserted row, so it only queues the interruption; the
        // loader meets it when it next lets events run.
        std::function<void()> interrupt;
    };
    const QString owner = ownerKey("Tables", "CvBatch");
    const Case cases[] = {
        {"Pause",
         [&] {
             // A posted event belongs to Qt, which deletes it after delivery, so it has to be
             // allocated with new.
             QCoreApplication::postEvent(&session.tree(),
                                         new QKeyEvent(QEvent::KeyPress, Qt::Key_Pause, Qt::NoModifier));
         }},
        {"collapse of the owner", [&] { QTimer::singleShot(0, [&] { session.node(owner)->setExpanded(false); }); }},
    };
    for (const auto& c : cases) {
        // A new load brings back unread owners, so the second case does not start from what the
        // first one read.
        ASSERT_TRUE(session.load("", itemAll));
        ASSERT_TRUE(session.expand(tablesKey()));
        bool interrupted = false;
        const auto connection = QObject::connect(
            session.tree().model(), &QAbstractItemModel::rowsInserted, [&](const QModelIndex& parent) {
                // Interrupts once, at the first row below CvBatch. Rows inserted elsewhere have
                // other parents and do not count.
                if (interrupted || !parent.isValid() || parent.data().toString() != "CvBatch")
                    return;
                interrupted = true;
                c.interrupt();
            });
        ASSERT_TRUE(session.expand(owner));
        QObject::disconnect(connection);
        // Only the row already in is kept, and the Continue node stands for the rest, so the
        // remaining tables can still be read.
        EXPECT_EQ(childTexts(session.node(owner)), (QStringList{"B01", "Continue"})) << c.what;
    }
}

TEST_F(CatalogViewDb, TwoPendingOwnersSurviveASuccessfulAndAFailingDrop)
{
    ASSERT_TRUE(run(session.connection, "CREATE TABLE \"CvDrop\".\"GONE\" (id integer)"));
    ASSERT_TRUE(session.load("", itemAll));
    Node* a = expandOwner(tablesKey(), "Tables", "CvTwoA");
    Node* b = expandOwner(tablesKey(), "Tables", "CvTwoB");
    // Each of the two owners has 40 tables, so after the first 32 both have a result open on the
    // same connection while the drops below run.
    ASSERT_EQ(a->children(), 33);
    ASSERT_EQ(b->children(), 33);
    const QString continueA = a->lastChild()->key();
    const QString continueB = b->lastChild()->key();

    EXPECT_TRUE(run(session.connection, "DROP TABLE \"CvDrop\".\"GONE\""));
    // The failing statement opens an error dialog, so its answer must be queued first.
    prompt.answerDialog([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(run(session.connection, "DROP TABLE \"CvDrop\".\"NOT_THERE\""));

    session.tree().setSelectedItem(session.node(continueA));
    emit session.tree().Click();
    // All 40 tables and the Continue node that the timer has not yet removed.
    EXPECT_EQ(a->children(), 41);
    QMetaObject::invokeMethod(session.view->findChild<QTimer*>("tmrDelete"), "timeout");
    EXPECT_FALSE(session.node(continueA));
    ASSERT_TRUE(session.node(continueB));  // the other owner's Continue node stays and still continues
    session.tree().setSelectedItem(session.node(continueB));
    emit session.tree().Click();
    EXPECT_EQ(b->children(), 41);
    EXPECT_EQ(session.node(continueB)->previous()->nodeText(), "B40");

    // A second connection sees just what was committed, so this shows that the drop took effect
    // while the two results were open.
    CatalogSession other;
    ASSERT_TRUE(other.open());
    TessaryDBL::Result check;
    check.setConnection(other.connection);
    ASSERT_TRUE(check.openResult("SELECT count(*) FROM domain.tables WHERE schema = 'CvDrop'", TessaryDBL::Internal));
    ASSERT_TRUE(check.fetch() && check.getData());
    EXPECT_EQ(check.column(1)->colValue(), "0");
}

TEST_F(CatalogViewDb, ARefreshReleasesTheCursorOfTheContinueNodeItRemoves)
{
    ASSERT_TRUE(session.load("", itemAll));
    Node* owner = expandOwner(tablesKey(), "Tables", "CvBatch");
    const QString firstContinue = owner->lastChild()->key();
    session.tree().setSelectedItem(owner);
    // Refresh works on the selected node, here the owner, whose children are thrown away and read
    // again.
    session.view->mnuCMRefresh_Click();
    // Looked up again by key, as the refresh may have replaced the node.
    owner = session.node(ownerKey("Tables", "CvBatch"));
    ASSERT_EQ(owner->children(), 33);
    const QString secondContinue = owner->lastChild()->key();
    EXPECT_NE(secondContinue, firstContinue);  // a new slot, never a reused one

    // The cursor behind the removed node is closed on the server.
    CatalogSession other;
    ASSERT_TRUE(other.open());
    TessaryDBL::Result cursors;
    // pg_cursors lists the cursors of the session that asks, so the question must go over the
    // view's own connection.
    cursors.setConnection(session.connection);
    ASSERT_TRUE(cursors.openResult("SELECT count(*) FROM pg_cursors", TessaryDBL::Internal));
    ASSERT_TRUE(cursors.fetch() && cursors.getData());
    // Other cursors may be open as well, so the test compares two counts instead of expecting a
    // fixed number.
    const int open = cursors.column(1)->colValue().toInt();
    cursors.closeResult();
    session.view->clearResults();
    ASSERT_TRUE(cursors.openResult("SELECT count(*) FROM pg_cursors", TessaryDBL::Internal));
    ASSERT_TRUE(cursors.fetch() && cursors.getData());
    // A difference of 2 would mean that the refresh had left the first batch's cursor open until
    // clearResults().
    EXPECT_EQ(open - cursors.column(1)->colValue().toInt(), 1);  // only the second batch's cursor was still open
}

TEST_F(CatalogViewDb, ALostConnectionOffersTheReconnect)
{
    session.view->setTinyMode(true);
    ASSERT_TRUE(session.load("", itemAll));
    // The client is not told at once: it finds the connection dead with the next statement, here
    // the one sent by load().
    const auto kill = [&] { killBackend(session.connection); };
    // Returns the texts and clears the records, so each stage sees only its own messages.
    const auto texts = [&] {
        QStringList shown;
        for (const auto& record : prompt.records())
            shown << record.text;
        prompt.clear();
        return shown;
    };
    const QString lost = "Could not load necessary catalog information. Tables are not displayed.";

    // Yes: reconnected, no message, no Tables folder this time.
    kill();
    prompt.answer(PromptAnswer::Yes);
    // The reconnect counts as success, but the query that failed is not repeated, which leaves the
    // tree empty until the next load.
    EXPECT_TRUE(session.load("", itemTables));
    EXPECT_EQ(texts(), QStringList{"Try reconnect ?"});
    EXPECT_EQ(session.tree().count(), 0);
    ASSERT_TRUE(session.load("", itemTables));
    EXPECT_TRUE(session.node(tablesKey()));

    // No: the catalog is not loaded, and the profile keeps its setting.
    kill();
    // The answers are used in this order: No to the question, then Ok to the message that the
    // catalog could not be loaded.
    prompt.answer(PromptAnswer::No).answer(PromptAnswer::Ok);
    session.load("", itemTables);
    EXPECT_EQ(texts(), (QStringList{"Try reconnect ?", lost}));
    EXPECT_TRUE(session.info->userProfile()->confirmation());

    // A failing reconnect: its message, and confirmation off for this session.
    session.info->conMan()->setPwd("wrong password");
    prompt.answer(PromptAnswer::Yes);
    // Enough answers for the messages that follow the failure. How many there are is not fixed
    // here: the test looks for one text and checks the last.
    for (int i = 0; i < 4; ++i)
        prompt.answer(PromptAnswer::Ok);
    session.load("", itemTables);
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains("-23057 Reconnect failed.")) << shown.join('|').toStdString();
    EXPECT_EQ(shown.last(), lost);
    EXPECT_FALSE(session.info->userProfile()->confirmation());
}

TEST_F(CatalogViewDb, ATimedOutQueryIsRepeatedThreeTimesThenShown)
{
    // A sequence keeps its advance when the statement fails, so it counts the runs although each
    // of them ends in an error. A table row would be rolled back.
    ASSERT_TRUE(run(session.connection, "CREATE TEMP SEQUENCE cv_tries"));
    ASSERT_TRUE(run(session.connection, "CREATE FUNCTION pg_temp.cv_timeout() RETURNS integer LANGUAGE plpgsql AS "
                                        "$$BEGIN PERFORM nextval('cv_tries'); RAISE 'Timeout expired'; END$$"));
    TessaryDBL::Result result;
    result.setConnection(session.connection);
    // Empties the protocol, so that the count below covers this query alone.
    session.protocol.setText(QString());
    EXPECT_FALSE(commonResultOperation(*session.info, result, "select pg_temp.cv_timeout()"));
    // The error goes to the protocol window, so no question may have been left without an answer.
    EXPECT_TRUE(prompt.unanswered().isEmpty());
    // With a protocol window the error is written there, once per run.
    EXPECT_EQ(session.protocol.text().count("Timeout expired."), 4) << session.protocol.text().toStdString();
    TessaryDBL::Result tries;
    tries.setConnection(session.connection);
    // currval works only in a session that has called nextval, so this must use the same
    // connection.
    ASSERT_TRUE(tries.openResult("select currval('cv_tries')", TessaryDBL::Internal));
    ASSERT_TRUE(tries.fetch() && tries.getData());
    EXPECT_EQ(tries.column(1)->colValue(), "4");
}

TEST_F(CatalogViewDb, SynonymLookUps)
{
    // The workbench's own synonym statements, which the driver translates.
    ASSERT_TRUE(run(session.connection, R"(CREATE PUBLIC SYNONYM "CvPub" FOR "CvMix"."T1")"));
    ASSERT_TRUE(run(session.connection, R"(CREATE SYNONYM "CvPriv" FOR "CvMix"."T1")"));
    // Reads the owner as the catalog records it, so the test need not assume under which owner a
    // public synonym is listed.
    const auto ownerOf = [&](const QString& name) {
        TessaryDBL::Result result;
        result.setConnection(session.connection);
        EXPECT_TRUE(result.openResult("select owner from domain.synonyms where synonymname = '" + name + "'",
                                      TessaryDBL::Internal));
        EXPECT_TRUE(result.fetch() && result.getData());
        return result.column(1)->colValue();
    };
    EXPECT_TRUE(CatalogView::isSynonymPublic(session.connection, ownerOf("CvPub"), "CvPub"));
    EXPECT_FALSE(CatalogView::isSynonymPublic(session.connection, ownerOf("CvPriv"), "CvPriv"));
    // An unknown name with a quote in the owner must answer false.
    EXPECT_FALSE(CatalogView::isSynonymPublic(session.connection, "O'X", "nothing"));

    // Only the exact text YES counts as public; another letter case and a result without rows both
    // mean no.
    const std::pair<const char*, bool> answers[] = {{"select 'YES'", true}, {"select 'yes'", false},
                                                    {"select 'NO'", false}, {"select 1 where false", false}};
    for (const auto& [statement, isPublic] : answers) {
        TessaryDBL::Result result;
        result.setConnection(session.connection);
        ASSERT_TRUE(result.openResult(statement, TessaryDBL::Internal));
        EXPECT_EQ(isPublicSynonymAnswer(result), isPublic) << statement;
    }

    // Preset to wrong values, so the checks pass only if the call really writes them.
    bool isSynonym = true;
    QString orgOwner = "x", orgName = "x";
    EXPECT_TRUE(session.view->isSynonym(session.connection, "O'X", "O'X_T", isSynonym, orgOwner, orgName));
    // The return value says that the look-up worked; this flag gives its answer. For a plain table
    // the flag is false and the original owner is emptied.
    EXPECT_FALSE(isSynonym);
    EXPECT_TRUE(orgOwner.isEmpty());
    EXPECT_TRUE(session.view->isSynonym(session.connection, ownerOf("CvPriv"), "CvPriv", isSynonym, orgOwner, orgName));
    EXPECT_TRUE(isSynonym);
    EXPECT_EQ(orgOwner, "CvMix");
    EXPECT_EQ(orgName, "T1");
    // The database outlives the test, and a synonym left behind would make the CREATE of the next
    // run fail.
    EXPECT_TRUE(run(session.connection, R"(DROP PUBLIC SYNONYM "CvPub")"));
    EXPECT_TRUE(run(session.connection, R"(DROP SYNONYM "CvPriv")"));
}

TEST_F(CatalogViewDb, ExpandedNodesAndTheFilterHistoryRoundTripThroughTheSettingsFile)
{
    auto profile = session.info->userProfile();
    // Gives the test its own place in the settings, which has to be named again before each later
    // read.
    profile->setConnectionSpecificFolder("CatalogViewTest");
    ASSERT_TRUE(session.load("", itemAll));
    ASSERT_TRUE(expandOwner(tablesKey(), "Tables", "CvMix"));
    const QString nodes = session.view->getNodeInfo();
    // Chr(2) ends the key of each expanded node, so looking for key and mark together cannot match
    // a longer key.
    EXPECT_TRUE(nodes.contains(ownerKey("Tables", "CvMix") + QChar(2))) << nodes.toStdString();

    auto* box = session.view->findChild<QComboBox*>("lstTableFilter");
    // The numbers are padded to two digits, which gives F01 to F15.
    for (int i = 1; i <= 15; ++i)
        box->addItem(QString("F%1").arg(i, 2, 10, QChar('0')));
    box->setEditText("CUR");
    session.view->saveTableFilterList();

    // A new object with its own profile, so the values checked below come from the stored settings
    // and not from memory.
    TessaryMan::GlobalInfo again;
    auto stored = again.userProfile();
    stored->setConnectionSpecificFolder("CatalogViewTest");
    ASSERT_TRUE(stored->loadUserProfileFromReg(true));
    EXPECT_EQ(stored->expandedNodes(), nodes);
    EXPECT_EQ(stored->tableFilter(), "CUR");
    QStringList history;
    // The entries count from 1, and the first empty one ends the list.
    for (int i = 1; !stored->getTableFilterList(i).isEmpty(); ++i)
        history << stored->getTableFilterList(i);
    EXPECT_EQ(history.size(), 11);
    EXPECT_EQ(history.first(), "F01");
    EXPECT_EQ(history.at(9), "F10");
    EXPECT_EQ(history.last(), "F15");

    CatalogSession next;
    ASSERT_TRUE(next.open());
    next.info->userProfile()->setConnectionSpecificFolder("CatalogViewTest");
    ASSERT_TRUE(next.info->userProfile()->loadUserProfileFromReg(true));
    next.view->loadTableFilterList();
    auto* nextBox = next.view->findChild<QComboBox*>("lstTableFilter");
    ASSERT_EQ(nextBox->count(), 11);
    EXPECT_EQ(nextBox->itemText(9), "F10");
    EXPECT_EQ(nextBox->itemText(10), "");
    EXPECT_EQ(next.view->tableFilter(), "CUR");
    ASSERT_TRUE(next.load("", itemAll));
    // Must follow the load, because the saved keys are looked up in the tree that is there.
    // Opening Tables has to bring in the owner before the owner itself can be opened.
    ASSERT_TRUE(next.view->setNodeInfo(next.info->userProfile()->expandedNodes(), true));
    Node* owner = next.node(ownerKey("Tables", "CvMix"));
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(owner->isExpanded());
    // These are the six real items of CvMix; an unread owner would have one placeholder.
    EXPECT_EQ(owner->children(), 6);
}

TEST_F(CatalogViewDb, RefreshOnTheRootKeepsTheOpenNodesAndListsANewFilterFirst)
{
    ASSERT_TRUE(session.load("", itemAll));
    ASSERT_TRUE(expandOwner(tablesKey(), "Tables", "CvMix"));
    auto* box = session.view->findChild<QComboBox*>("lstTableFilter");
    box->addItem("o'x");
    box->setEditText("O'X");
    session.view->findChild<QAbstractButton*>("cmdRefresh")->click();
    EXPECT_EQ(box->itemText(0), "O'X");  // another letter case counts as new
    EXPECT_EQ(session.node(tablesKey())->nodeText(), "Tables (O'X)");
    // The owner key holds the folder's text, which the new filter changed.
    EXPECT_FALSE(session.node(ownerKey("Tables", "CvMix")));
    // With the root selected, the refresh covers the whole tree and brings the folder back to its
    // text without a filter.
    session.tree().setSelectedItem(session.node("Brivane"));
    box->setEditText("");
    session.view->mnuCMRefresh_Click();
    ASSERT_TRUE(expandOwner(tablesKey(), "Tables", "CvMix"));
    box->setEditText("");
    // This time the filter is unchanged, so the owner's key is the same as before and the open
    // node can be found and opened again.
    session.view->findChild<QAbstractButton*>("cmdRefresh")->click();
    Node* owner = session.node(ownerKey("Tables", "CvMix"));
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(owner->isExpanded());
    EXPECT_EQ(owner->children(), 6);
}

TEST_F(CatalogViewDb, TheFilterIsUpperCasedWhileTyping)
{
    // The conversion depends on this setting.
    session.info->userProfile()->setCmFilterInputUpper(true);
    auto* box = session.view->findChild<QComboBox*>("lstTableFilter");
    session.view->show();
    session.view->activateWindow();
    // Key presses and focus need an active window, so the typing must wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(session.view.get()));
    box->setFocus();
    QTest::keyClicks(box, "ab");
    EXPECT_EQ(box->currentText(), "AB");
    // Replacing the text could move the cursor, and a cursor left at the front would put the next
    // letter before the A.
    EXPECT_EQ(box->lineEdit()->cursorPosition(), 2);
    // The profile follows while the user types; no refresh is needed.
    EXPECT_EQ(session.info->userProfile()->tableFilter(), "AB");
    EXPECT_TRUE(session.view->isActive());
}
