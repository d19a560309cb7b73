/*
 * Drives the catalog pane in a real main window, connected to the test database as a user whose
 * names need quoting. Keys, clicks and the toolbar act on the tree, and the results are read from
 * the tree's nodes, from the recorded opener calls, from the prompts and from the database itself.
 * SetUp connects and then empties the list of opener calls, so a test sees what it caused. Tree
 * nodes are looked up again after a load instead of being kept.
 */
#include "shell/catalogviewpane.h"
#include "shell/common.h"
#include "shell/documents/documentwindow.h"
#include "shell/documents/tableopeners.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/session.h"
#include "shell/shellvalues.h"

#include "controls/catalogview/catalogview.h"
#include "controls/catalogview/nodekeys.h"
#include "controls/design/table/tabledefinition.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "fakes.h"
#include "shellscope.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "platform/plinthos/plinthos.h"
#include "platform/treeview/treeview.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractItemModel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Moravel;
using PlatformTreeView::Node;
using TessaryUtil::PromptAnswer;

namespace {

// A resource user (it may drop) whose own schema holds the tables; a blank,
// a quote and mixed case in the names.
const QString owner = QStringLiteral("Pane O'X");
const QString password = QStringLiteral("Pane-pw'1");

// Makes an SQL identifier: a double quote inside is doubled, so a"b becomes "a""b", and mixed case
// and blanks are kept. The name is passed by value because replace() changes it in place.
QString quoted(QString name)
{
    return '"' + name.replace('"', "\"\"") + '"';
}

// Makes an SQL string: Pane O'X becomes 'Pane O''X'. A value put into a statement as text needs
// this one, a name needs quoted().
QString literal(QString text)
{
    return '\'' + text.replace('\'', "''") + '\'';
}

// The real shell, connected as `owner`, with the catalog view in its pane and
// recording openers behind the main window's event table.
class CatalogViewPaneDb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Removes a role left by an earlier run, which would make CREATE ROLE fail.
        TessaryTest::dropRole(owner);
        TessaryTest::adminSql(QString("CREATE ROLE %1 LOGIN CREATEDB PASSWORD %2; CREATE SCHEMA %1 AUTHORIZATION %1;")
                                  .arg(quoted(owner), literal(password)));
    }

    void SetUp() override
    {
        // A test may drop a table: each finds both, whatever ran before it.
        TessaryTest::adminSql(QString("SET ROLE %1; CREATE TABLE IF NOT EXISTS %1.\"ORDERS\" (id integer); "
                                      "CREATE TABLE IF NOT EXISTS %1.\"Lines'Q\" (id integer); RESET ROLE;")
                                  .arg(quoted(owner)));
        main = std::make_unique<frmMain>(sessions, openers, recent);
        pane = new CatalogViewPane;
        main->setCatalogPane(pane);
        main->show();
        const auto& db = TessaryTest::testDatabase();
        // The login is written into the session's connection manager before connect(), which is
        // called without arguments and finds its values there.
        const auto manager = shell().sessionGlobalInfo->conMan();
        manager->setDbServer(db.serverNode());
        manager->setDataBase(db.database);
        manager->setUid(owner);
        manager->setPwd(password);
        ASSERT_TRUE(Moravel::connect()) << messages().join('|').toStdString();
        // The tests compare the whole list of calls, so anything the connect itself opened must
        // not be in it.
        openers.calls.clear();
    }

    void TearDown() override
    {
        int cancel = 0;
        // Ends the session while the main window and its pane still exist; a test that has already
        // disconnected comes through here a second time.
        Moravel::disconnect(cancel);
        main.reset();
    }

    // Goes through `pane`, so it must not be used once a test has put another pane in its place.
    PlatformTreeView::TreeView& tree() const { return pane->view().tree(); }

    QStringList messages() const
    {
        QStringList texts;
        for (const auto& record : prompt.records())
            texts << record.text;
        return texts;
    }

    Node* tablesFolder() const
    {
        return tree().find(TessaryCV::NodeKeys::categoryFolderKey("Tables", TessaryCV::itemTables));
    }

    // A null parent gives an empty list, so a missing node shows as a failed comparison and not as
    // a crash.
    static QStringList texts(Node* parent)
    {
        QStringList shown;
        for (Node* child = parent ? parent->child() : nullptr; child; child = child->next())
            shown << child->nodeText();
        return shown;
    }

    // Accepts a null parent too, so lookups can be nested without a check between them.
    static Node* child(Node* parent, const QString& text)
    {
        for (Node* node = parent ? parent->child() : nullptr; node; node = node->next())
            if (node->nodeText() == text)
                return node;
        return nullptr;
    }

    // The owner's node below the Tables folder, opened as the user opens it.
    Node* ownerNode()
    {
        Node* folder = tablesFolder();
        if (!folder)
            return nullptr;
        folder->setExpanded(true);
        // The folder is fetched again after it was expanded, as its loading may have changed the
        // nodes.
        Node* node = child(tablesFolder(), owner);
        if (!node)
            return nullptr;
        // The key is copied before the node is expanded and the node is then found by it, so the
        // result does not depend on the old pointer outliving the load.
        const QString key = node->key();
        node->setExpanded(true);
        return tree().find(key);
    }

    // Selects a table of the owner and brings it into view.
    QPoint selectTable(const QString& name)
    {
        // Returns a null point when the table is not there; callers check isNull() before they
        // send a key or a click.
        Node* table = child(ownerNode(), name);
        if (!table)
            return {};
        tree().setSelectedItem(table);
        // Scrolled into view first, because the rectangle below is in viewport coordinates and a
        // click at its centre must land on a visible row.
        tree().scrollToItem(table);
        tree().setFocus();
        return tree().visualItemRect(table).center();
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    ShellTest::ShellScope shellScope;
    ShellSessionProcedures sessions;
    ShellTest::RecordingOpeners openers;
    ShellTest::FakeRecentSessions recent;
    std::unique_ptr<frmMain> main;
    CatalogViewPane* pane = nullptr;
};

}  // namespace

TEST_F(CatalogViewPaneDb, ConnectShowsTheDatabaseWithTheUsersTablesAndDisconnectEmptiesIt)
{
    EXPECT_EQ(main->ctlCM(), pane);
    EXPECT_FALSE(main->picContainerCM()->isHidden());
    ASSERT_NE(tree().topLevelItemCount(), 0);
    EXPECT_EQ(tree().topLevelItem(0)->text(0), TessaryTest::testDatabase().database);
    ASSERT_NE(tablesFolder(), nullptr);
    EXPECT_EQ(texts(ownerNode()), (QStringList{"Lines'Q", "ORDERS"}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    int cancel = 0;
    Moravel::disconnect(cancel);
    EXPECT_EQ(cancel, 0);
    // Counts the nodes of the whole tree, so the database's own node has to be gone as well.
    EXPECT_EQ(tree().count(), 0);
    EXPECT_FALSE(pane->view().isLoading());
}

TEST_F(CatalogViewPaneDb, TheTreesEventsReachTheOpenersThroughTheMainWindow)
{
    const QString cmTable = QString::number(TessaryMan::cmTable);
    const struct {
        const char* what;
        QString table;
        std::function<void(QPoint)> act;
        QStringList calls;
    } cases[] = {
        {"double click", "ORDERS",
         [this](QPoint at) { QTest::mouseDClick(tree().viewport(), Qt::LeftButton, {}, at); },
         {"showTableDefinition(ORDERS," + owner + "," + cmTable + ")"}},
        {"Alt+Enter", "Lines'Q", [this](QPoint) { QTest::keyClick(&tree(), Qt::Key_Return, Qt::AltModifier); },
         {"showContent(" + owner + ",Lines'Q)"}},
    };
    for (const auto& c : cases) {
        const QPoint at = selectTable(c.table);
        ASSERT_FALSE(at.isNull()) << c.what;
        // Selecting the table, or the row before, may have recorded calls; from here the list
        // holds what the action alone causes.
        openers.calls.clear();
        c.act(at);
        EXPECT_EQ(openers.calls, c.calls) << c.what;
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(CatalogViewPaneDb, DeleteInThePaneAsksBeforeDroppingTheTable)
{
    const QString tableCount =
        QString("SELECT count(*) FROM pg_tables WHERE schemaname = %1 AND tablename = 'Lines''Q'").arg(literal(owner));
    ASSERT_FALSE(selectTable("Lines'Q").isNull());
    // Queued before the key press: the question is asked and answered inside keyClick, which
    // returns when the table has been dropped.
    prompt.answer(PromptAnswer::Yes);
    QTest::keyClick(&tree(), Qt::Key_Delete);

    // value(0) gives an empty string when nothing was asked, so a drop without a question fails
    // here.
    ASSERT_EQ(messages().value(0), "Drop Table " + owner + ".Lines'Q ?");
    EXPECT_EQ(TessaryTest::adminSql(tableCount), "0");
    // Uses child() and not ownerNode(), which would expand the nodes again and could load what the
    // deletion should have updated by itself.
    EXPECT_EQ(texts(child(tablesFolder(), owner)), QStringList{"ORDERS"});
    EXPECT_TRUE(openers.calls.isEmpty()) << openers.calls.join('|').toStdString();
}

TEST_F(CatalogViewPaneDb, ATableTheTableDefinitionCreatedShowsInItsOwnersOpenNode)
{
    // A run that stopped halfway may have left the table, and the list below expects two names.
    TessaryTest::adminSql(QString("DROP TABLE IF EXISTS %1.\"NEWT\"").arg(quoted(owner)));
    // Also opens the owner's node, which the test needs: the new table must appear in a node that
    // is already open.
    ASSERT_EQ(texts(ownerNode()), (QStringList{"Lines'Q", "ORDERS"}));
    openNewTableDefinition(QString(), QString());
    ASSERT_FALSE(loadedForms().entries().isEmpty());
    // The window opened last is the last entry of the list of loaded forms.
    auto* window = documentWindow(loadedForms().entries().last().form);
    ASSERT_NE(window, nullptr);
    auto* table = qobject_cast<TessaryCDCon::TableDefinition*>(&window->control());
    ASSERT_NE(table, nullptr);
    table->schemaBox()->setCurrentIndex(table->schemaBox()->findText(owner));
    QTest::keyClicks(table->tablenameBox(), "NEWT");
    // Returns a number that stands for the new column and is passed to the calls that set its name
    // and type.
    const std::int32_t column = Plinthos::table_addColumn(table->tableDef());
    Plinthos::column_setName(column, "ID");
    Plinthos::column_setDataType(column, "Integer");
    // Answers the success message, which comes up while the menu entry is still being handled.
    prompt.answer(PromptAnswer::Ok);
    table->windowMenu()->findChild<QAction*>("mnuCreateTable")->trigger();
    ASSERT_EQ(messages(), QStringList{"Table successfully created."});
    // Read without expanding anything again, so NEWT is there only if the creation itself brought
    // the open node up to date, and at its sorted place.
    EXPECT_EQ(texts(child(tablesFolder(), owner)), (QStringList{"Lines'Q", "NEWT", "ORDERS"}));
    // The role and its schema last for the whole suite, and other tests expect exactly two tables.
    TessaryTest::adminSql(QString("DROP TABLE %1.\"NEWT\"").arg(quoted(owner)));
}

TEST_F(CatalogViewPaneDb, TheFocusEnteringTheTreeMakesThePaneActiveAndArmsExecute)
{
    QAction* execute = main->button(QStringLiteral("Execute"));
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // Takes the focus away from the tree and disables Execute by hand, so that both changes
    // checked below can come only from the focus entering the tree.
    main->setFocus();
    execute->setEnabled(false);
    EXPECT_FALSE(pane->isActive());

    tree().setFocus();
    EXPECT_TRUE(pane->isActive());
    EXPECT_TRUE(execute->isEnabled());

    // Replacing the pane moves the focus out of a view being deleted.
    main->setCatalogPane(new CatalogPanePlaceholder);
    EXPECT_FALSE(main->ctlCM()->isActive());
}

TEST_F(CatalogViewPaneDb, APaneReplacedWhileTheTreeLoadsLeavesTheLoaderItsView)
{
    Node* folder = tablesFolder();
    ASSERT_NE(folder, nullptr);
    folder->setExpanded(true);
    Node* ownerItem = child(tablesFolder(), owner);
    ASSERT_NE(ownerItem, nullptr);
    // A QPointer turns null when the view is deleted, so the checks below can tell a living view
    // from a deleted one.
    QPointer<TessaryCV::CatalogView> view = &pane->view();
    bool replaced = false;
    // Rows are inserted while the loader is still at work, so this slot replaces the pane from
    // inside the load.
    QObject::connect(tree().model(), &QAbstractItemModel::rowsInserted, main.get(), [&] {
        if (replaced || !view->isLoading())
            return;
        // Set before the pane is replaced, so a further row signal during the replacement cannot
        // start a second one.
        replaced = true;
        main->setCatalogPane(new CatalogPanePlaceholder);
    });
    ownerItem->setExpanded(true);

    // Without this the test could pass although no row arrived during the load and nothing was
    // replaced.
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(main->ctlCM()->inherits("Moravel::CatalogViewPane"));
    ASSERT_TRUE(view);  // the loader returned into a living view
    // The view has left the replaced pane, so the end of that pane does not take it along while
    // the loader is using it.
    EXPECT_EQ(view->parent(), nullptr);
    // No event loop runs here, so the posted deletion is carried out by hand; the view being gone
    // afterwards shows that it was given up for deletion and not leaked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(view);
}

TEST_F(CatalogViewPaneDb, ExecuteOnTheToolbarRunsTheStoredStatementSelectedInThePane)
{
    // The doubled quote has to come back unchanged after the statement has been stored and read
    // again.
    const QString statement = "SELECT 'it''s run' AS x";
    auto stored = std::make_shared<TessaryMan::StoredFileContent>();
    stored->setStoredIcon(TessaryMan::cmStoredDSQL);
    stored->setFileType(TessaryMan::fileTypeStatement);
    stored->setAutoCommit(TessaryDBL::AutoCommitOn);
    stored->setSqlData(statement);
    // The quote in the name tests the storing and the lookup in the tree alike.
    ASSERT_EQ(pane->saveFileInFolder(stored, "/", "Run'Me", true), TessaryMan::Saved);
    Node* root = tree().find(TessaryCV::NodeKeys::storedObjectsRootKey);
    ASSERT_NE(root, nullptr);
    root->setExpanded(true);
    // Found anew after the root was expanded, which is when its entries are loaded.
    Node* node = child(tree().find(TessaryCV::NodeKeys::storedObjectsRootKey), "Run'Me");
    ASSERT_NE(node, nullptr);
    tree().setSelectedItem(node);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    // Execute acts on the active pane, and the focus entering the tree is what makes the pane
    // active and enables the button.
    tree().setFocus();
    ASSERT_TRUE(pane->isActive());
    QAction* execute = main->button(QStringLiteral("Execute"));
    ASSERT_TRUE(execute->isEnabled());

    execute->trigger();
    ASSERT_EQ(openers.calls.size(), 1) << openers.calls.join('|').toStdString();
    // Only the beginning is compared, up to the comma after the statement; the arguments that
    // follow are left open.
    EXPECT_TRUE(openers.calls.first().startsWith("showResults(1," + statement + ","))
        << openers.calls.first().toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}
