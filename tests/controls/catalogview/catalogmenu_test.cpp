/*
 * Checks, with no database, which commands the catalog tree's context menu offers for a node and
 * which SQL text the rename, drop and delete commands produce. One test hands checkMenus
 * hand-built facts about the node, the user's rights and the clipboard, and compares the names it
 * enables. Another builds a real CatalogMenu and applies such states to it, which covers the step
 * from the decision to the actions. The last compares the statement builders with literal SQL. The
 * tests share a few string helpers and pass no state to one another.
 */
#include "controls/catalogview/catalogmenu.h"
#include "controls/catalogview/catalogstatements.h"
#include "controls/catalogview/nodekeys.h"

#include <QAction>
#include <QStringList>

#include <gtest/gtest.h>

using namespace TessaryCV;

namespace {

// Joins the fields with Chr(3), which stands between the parts of a node key, so the rows below
// can list a key's parts one by one.
QString key(std::initializer_list<QString> fields)
{
    return QStringList(fields).join(QChar(3));
}

// The enabled items, without their "mnuCM" prefix, sorted.
QString enabledItems(const MenuStates& states)
{
    QStringList names;
    // The first five characters are dropped unchecked, so "mnuCMCopy" becomes "Copy". Sorting
    // afterwards makes the result independent of the order in which the names were enabled.
    for (const QString& name : states.enabled)
        names << name.mid(5);
    names.sort();
    return names.join(' ');
}

QString sorted(const QString& items)
{
    // Empty parts must be skipped: the lists in the test end with a space, and an empty name in
    // the result would never match one from enabledItems.
    QStringList names = items.split(' ', Qt::SkipEmptyParts);
    names.sort();
    return names.join(' ');
}

// The user's two rights as one value per row. An exclusive user without the resource right has no
// value here, and so no row in the table.
enum class Rights { Resource, Standard, ExclusiveResource };

}  // namespace

TEST(CatalogMenu, CheckMenusByNodeRightsAndState)
{
    const QString news = "NewTable NewView NewIndex NewSynonym NewSequence ";
    const QString sends = "SendToTable SendToView SendToSQLDialog SendToFormDialog SendToVisualQuery ";
    // The parts are the owner, the name, the property, the item type (1 for a table) and a running
    // number.
    const QString table = key({"MONA", "ORDERS", "TABLE", "1", "1"});
    const QString storedSql = key({"/Queries/", "Q1", "Stored Object Item", "13"});
    const QString storedTags = "Stored Object Item/Queries/";
    const QString localRootTag = "Stored Object FolderLocal Folder";
    // The members with defaults come last, so that most rows can leave them out. A row that sets a
    // later one must spell out those before it: the local folder rows pass an empty clipboard key,
    // false and true just to reach useFileSystem.
    struct Case {
        const char* name;
        QString key, tag;
        Rights rights;
        QString expected;
        bool newItem;
        QString caption;
        QString clipboardKey = {};
        bool loading = false;
        bool hasNode = true;
        bool useFileSystem = true;
    };
    // Rows for the same node show what a single fact changes. For the table, a standard user loses
    // DropItem, RenameItem, AlterItem and the New commands, while an exclusive resource user keeps
    // the first two but also loses SendToTable and SendToView. Loading takes away Refresh alone.
    // Paste appears just in the two rows whose clipboard holds a stored object's key, and the
    // malformed key "abc" leaves nothing but Refresh.
    const Case cases[] = {
        {"no node", {}, {}, Rights::Resource, "", false, {}, {}, false, false},
        {"database root", "Brivane", "Brivane", Rights::Resource, "Refresh", false, {}},
        {"category folder", NodeKeys::categoryFolderKey("Tables", itemTables), "TABLES", Rights::Resource,
         "Refresh " + news, true, {}},
        {"owner node, standard user", key({"Tables", "MONA", "0", "9", "2"}), "Item OwnerTABLESX", Rights::Standard,
         "Refresh", true, {}},
        {"table, resource user", table, "Table", Rights::Resource,
         "Refresh Copy Delete DropItem RenameItem Content AlterItem ShowItem " + news + sends, true, "Show C&ontent"},
        {"table, standard user", table, "Table", Rights::Standard, "Refresh Copy Delete Content ShowItem " + sends, true,
         "Show C&ontent"},
        {"table, exclusive resource user", table, "Table", Rights::ExclusiveResource,
         "Refresh Copy Delete DropItem RenameItem Content ShowItem SendToSQLDialog SendToFormDialog SendToVisualQuery",
         true, "Show C&ontent"},
        {"view", key({"MONA", "V1", "VIEW", "2", "1"}), "View", Rights::Resource,
         "Refresh Copy Delete DropItem RenameItem Content ShowItem SendToView SendToSQLDialog SendToFormDialog "
         "SendToVisualQuery " + news,
         true, "Show C&ontent"},
        {"synonym", key({"MONA", "S1", "SYNONYM", "6", "1"}), "Synonym", Rights::Resource,
         "Refresh Copy Delete DropItem RenameItem Content ShowItem SendToView SendToSQLDialog SendToFormDialog "
         "SendToVisualQuery " + news,
         true, "Show C&ontent"},
        {"system table", key({"SYSDBA", "DUAL", "TABLE", "4", "1"}), "System", Rights::Resource,
         "Refresh Copy Content ShowItem SendToSQLDialog SendToFormDialog SendToVisualQuery " + news, true,
         "Show C&ontent"},
        {"user, resource user", key({"MONA", "U1", "USER", "7", "USER", "1"}), "ONEOWNEDUSER", Rights::Resource,
         "Refresh Copy DropItem RenameItem SendToSQLDialog ShowItem " + news, true, {}},
        {"group, standard user", key({"MONA", "G1", "USERGROUP", "8", "USERGROUP", "1"}), "ONEOWNEDUSER",
         Rights::Standard, "Refresh Copy SendToSQLDialog ShowItem", true, {}},
        {"stored SQL Dialog", storedSql, storedTags, Rights::Resource,
         "Refresh Copy Cut DropItem RenameItem Content SendToTable SendToView SendToSQLDialog ShowItem ExecuteItem " +
             news,
         true, "Session M&ode"},
        {"stored SQL Dialog, clipboard set", storedSql, storedTags, Rights::Standard,
         "Refresh Copy Cut Paste DropItem RenameItem Content SendToTable SendToView SendToSQLDialog ShowItem "
         "ExecuteItem",
         true, "Session M&ode", key({"/", "Q2", "Stored Object Item", "13"})},
        {"stored Form Dialog", key({"/", "F1", "Stored Object Item", "15"}), storedTags, Rights::Standard,
         "Refresh Copy Cut DropItem RenameItem Content SendToTable SendToView SendToSQLDialog SendToFormDialog "
         "ShowItem ExecuteItem",
         true, "Session M&ode"},
        {"stored Visual Query", key({"/", "V1", "Stored Object Item", "14"}), storedTags, Rights::Standard,
         "Refresh Copy Cut DropItem RenameItem Content SendToTable SendToView SendToSQLDialog SendToVisualQuery "
         "ShowItem ExecuteItem",
         true, "Session M&ode"},
        {"stored-objects root", NodeKeys::storedObjectsRootKey, "Stored Object FolderStored Object Main",
         Rights::Resource, "Refresh NewFolder " + news, true, {}},
        {"stored-objects root, clipboard set", NodeKeys::storedObjectsRootKey,
         "Stored Object FolderStored Object Main", Rights::Standard, "Refresh NewFolder Paste", true, {}, storedSql},
        {"local folder root, exclusive", NodeKeys::localFolderRootKey, localRootTag, Rights::ExclusiveResource,
         "Refresh NewFolder", true, {}, {}, false, true, false},
        {"local sub-folder, exclusive", key({"/Local Folder/", "F", "Stored Object Folder", "18"}),
         localRootTag + "/F", Rights::ExclusiveResource, "Refresh Copy Cut DropItem RenameItem NewFolder", true, {},
         {}, false, true, false},
        {"link", key({"/", "L1", "Stored Object Item", "21"}), storedTags, Rights::Resource, "Refresh " + news, true,
         {}},
        {"table while loading", table, "Table", Rights::Standard, "Copy Delete Content ShowItem " + sends, true,
         "Show C&ontent", {}, true},
        {"invalid clipboard key", table, "Table", Rights::Resource, "Refresh", false, {}, "abc"},
    };
    for (const Case& c : cases) {
        // Built anew for each row, so that no fact of the row before can leak into this one.
        MenuFacts facts;
        facts.hasNode = c.hasNode;
        facts.key = c.key;
        facts.tag = c.tag;
        facts.loading = c.loading;
        facts.clipboardKey = c.clipboardKey;
        // Resource gives true for both rights, Standard turns off resourceUser, and
        // ExclusiveResource turns off notExclusive.
        facts.notExclusive = c.rights != Rights::ExclusiveResource;
        facts.resourceUser = c.rights != Rights::Standard;
        facts.useFileSystem = c.useFileSystem;
        const MenuStates states = checkMenus(facts);
        // These checks do not end the loop, so one run reports all failing rows, each by its name.
        EXPECT_EQ(enabledItems(states), sorted(c.expected)) << c.name;
        EXPECT_EQ(states.newItem, c.newItem) << c.name;
        // An empty caption goes with the rows that do not enable Content.
        EXPECT_EQ(states.contentCaption, c.caption) << c.name;
    }
}

TEST(CatalogMenu, TheMenuHasItsEntriesCaptionsAndShortcuts)
{
    CatalogMenu menu;
    EXPECT_EQ(menu.objectName(), "mnuCM");
    // The total fits the lists below: 13 top entries less the two that open submenus, plus six New
    // and five Send commands, is 11 + 6 + 5 = 22.
    EXPECT_EQ(menu.commandItems().size(), 22);
    QStringList top;
    for (QAction* action : menu.actions())
        top << (action->isSeparator() ? "-" : action->objectName());
    EXPECT_EQ(top, (QStringList{"mnuCMCut", "mnuCMCopy", "mnuCMPaste", "mnuCMRefresh", "-", "mnuCMNewItem",
                                "mnuCMSendToItem", "mnuCMExecuteItem", "mnuCMAlterItem", "mnuCMDropItem",
                                "mnuCMDelete", "mnuCMRenameItem", "mnuCMShowItem", "mnuCMContent"}));
    // An empty key sequence is compared as well, so these entries must have no shortcut at all.
    const std::tuple<const char*, const char*, QKeySequence> items[] = {
        {"mnuCMCut", "C&ut", QKeySequence("Ctrl+X")},
        {"mnuCMCopy", "&Copy", QKeySequence("Ctrl+C")},
        {"mnuCMPaste", "&Paste", QKeySequence("Ctrl+V")},
        {"mnuCMRefresh", "Refr&esh", QKeySequence("F5")},
        {"mnuCMNewSequence", "Se&quence Definition", {}},
        {"mnuCMNewFolder", "&Folder", {}},
        {"mnuCMSendToSQLDialog", "S&QL Dialog", {}},
        {"mnuCMExecuteItem", "E&xecute", QKeySequence("F8")},
        {"mnuCMDelete", "Dele&te All Rows", QKeySequence("Ctrl+D")},
        {"mnuCMShowItem", "Open Ob&ject Definition", {}},
        {"mnuCMContent", "S&how Table Content", {}},
    };
    for (const auto& [name, caption, shortcut] : items) {
        QAction* action = menu.action(name);
        // Must end the test on null, since the next lines use the action.
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->text(), caption) << name;
        EXPECT_EQ(action->shortcut(), shortcut) << name;
        // Before the first apply() nothing may be enabled.
        EXPECT_FALSE(action->isEnabled()) << name;
    }
    EXPECT_EQ(menu.action("mnuCMNewItem")->menu()->actions().size(), 6);
    EXPECT_EQ(menu.action("mnuCMSendToItem")->menu()->actions().size(), 5);

    // New keeps its state when the check leaves it alone; the caption changes only with the item.
    MenuStates states;
    states.enabled = {"mnuCMContent"};
    states.newItem = true;
    states.contentCaption = "Session M&ode";
    menu.apply(states);
    // Default states name no enabled item, so Content is switched off, while New and the caption
    // set by the call before must stay as they were.
    menu.apply(MenuStates{});
    EXPECT_TRUE(menu.action("mnuCMNewItem")->isEnabled());
    EXPECT_FALSE(menu.action("mnuCMContent")->isEnabled());
    EXPECT_EQ(menu.action("mnuCMContent")->text(), "Session M&ode");
}

TEST(CatalogStatements, NamesAreQuotedWithTheirQuotesDoubled)
{
    using namespace CatalogStatements;
    using namespace TessaryMan;
    // The texts are compared exactly, spacing included: no blank stands between Table and the
    // quoted owner, but one follows User. renameStatement quotes the names itself, while
    // dropStatement takes a name already quoted. Its last argument depends on the type: the table
    // of an index or trigger, or the word Public for a synonym. An index has no rename and gives
    // an empty text. In the name with a quote and a semicolon the quote is doubled, so the rest
    // stays inside the identifier.
    const std::pair<QString, QString> cases[] = {
        {renameStatement(cmTable, "O", "T1", "T2", false), R"(RENAME Table"O"."T1" TO "T2")"},
        {renameStatement(cmView, "O", "V\"1", "V2", false), R"(RENAME View"O"."V""1" TO "V2")"},
        {renameStatement(cmSynonym, "O", "S1", "S2", true), R"(RENAME Public Synonym"S1" TO "S2")"},
        {renameStatement(cmSynonym, "O", "S1", "S\"2", false), R"(RENAME Synonym"O"."S1" TO "S""2")"},
        {renameStatement(cmUser, "O", "U1", "U2", false), R"(RENAME User "U1" TO "U2")"},
        {renameStatement(cmUserGroup, "O", "G1", "G2", false), R"(RENAME Usergroup "G1" TO "G2")"},
        {renameStatement(cmIndex, "O", "I1", "I2", false), ""},
        {dropStatement(qualifiedName("MONA", "ORDERS"), cmTable, ""), R"(DROP Table "MONA"."ORDERS")"},
        {dropStatement(qualifiedName("O", "a\"; DROP x;\n--"), cmView, ""), "DROP View \"O\".\"a\"\"; DROP x;\n--\""},
        {dropStatement("\"I\"", cmIndex, qualifiedName("O", "T")), R"(DROP Index "I" ON "O"."T")"},
        {dropStatement("\"TRG\"", cmTrigger, qualifiedName("O", "T")), R"(DROP Trigger "TRG" OF "O"."T")"},
        {dropStatement(qualifiedName("O", "P"), cmDBProcInt, ""), R"(DROP dbproc "O"."P")"},
        {dropStatement("\"S\"", cmSynonym, "Public"), R"(DROP Public Synonym "S")"},
        {dropStatement(qualifiedName("O", "S"), cmSynonym, ""), R"(DROP Synonym "O"."S")"},
        {dropStatement(qualifiedName("O", "M"), cmSnapshot, ""), R"(DROP Snapshot "O"."M")"},
        {dropStatement("\"G\"", cmUserGroup, ""), R"(DROP Usergroup "G")"},
        {deleteAllRowsStatement(qualifiedName("O'X", "V1")), R"(DELETE "O'X"."V1")"},
    };
    for (const auto& [statement, expected] : cases)
        EXPECT_EQ(statement, expected);
}
