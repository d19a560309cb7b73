/*
 * Pins the text formats that the catalog tree relies on: node keys joined by character 3, drag
 * descriptions joined by character 4, and the SELECT statements for the kinds of folder. Keys and
 * descriptions are built and then read back by their readers, while statements are compared as
 * whole texts and are not run. A change in field order, quoting or escaping therefore shows up
 * here first. The continue test builds its tree nodes by hand, so it needs no loaded catalog.
 */
#include "controls/catalogview/catalogqueries.h"
#include "controls/catalogview/nodekeys.h"
#include "management/session/globalinfo.h"
#include "platform/treeview/treeview.h"

#include <gtest/gtest.h>

using namespace TessaryCV;
using namespace TessaryCV::NodeKeys;
using TessaryMan::CvItemType;

TEST(NodeKeys, SplitGivesTheFourLeadingFieldsAndNeedsThreeOfThem)
{
    struct Case {
        QString key;
        QString owner, name, property;
        int itemType;
        bool valid;
    };
    // Literals are split after \x03 where a digit or a letter from A to F follows, because a hex
    // escape takes in every hex digit behind it. The rows show that a type that is no number, such
    // as x1, reads as 0 without making the key invalid, while an empty name makes it invalid
    // although the other fields are still handed out.
    const Case cases[] = {
        {"Brivane", "Brivane", "", "", 0, false},
        {storedObjectsRootKey, "Stored Object Main", "/", "Nothing", 18, true},
        {categoryFolderKey("Tables", itemTables), "Brivane.Tables", " 1", " 1", 0, true},
        {"O\x03T\x03TABLE\x03x1\x03" "3", "O", "T", "TABLE", 0, true},
        {"Tables\x03O'X\x03" "0\x03" "9\x03" "2", "Tables", "O'X", "0", 9, true},
        {"O\x03\x03P\x03" "1", "O", "", "P", 1, false},
    };
    for (const auto& c : cases) {
        QString owner, name, property;
        // Starts as a table, so the rows that expect 0 prove that the call overwrites the type
        // even when the key has none.
        CvItemType itemType = TessaryMan::cmTable;
        EXPECT_EQ(splitItemKeyInfo(c.key, owner, name, property, itemType), c.valid) << c.key.toStdString();
        EXPECT_EQ(owner, c.owner);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(property, c.property);
        EXPECT_EQ(int(itemType), c.itemType) << c.key.toStdString();
    }
}

// Names may hold any character: the key's separators and the escape
// character in a part are escaped, and every part reads back as it was.
TEST(NodeKeys, EveryPartOfAKeyReadsBackWhateverItHolds)
{
    const QString sep(QChar(3));
    // Unescaped, this name would add fields to the key and could pass for the key of another
    // object.
    const QString hostile = "VICTIM" + sep + "Item" + sep + "1";
    const QString escape(QChar(0x10));
    // Covers a separator, the escape character at the start, at the end and alone, and the control
    // characters 0, 1, 2 and 6, next to names that need no care.
    const QStringList names = {hostile, escape + "C", QString(QChar(1)) + QChar(2) + QChar(0) + "x" + QChar(6),
                               escape, "plain", "O'X\"Q", "ends with escape" + escape};
    for (const QString& name : names) {
        const QString key = itemKey("ATK3", name, name, TessaryMan::cmTable, 7);
        // Five parts, namely owner, name, property, type and counter, are joined by exactly four
        // separators. More than four would mean that one from the name got through.
        EXPECT_EQ(key.count(sep), 4) << key.toStdString();
        for (char16_t c = 0; c <= 6; ++c)
            EXPECT_EQ(key.count(QChar(c)), c == 3 ? 4 : 0) << key.toStdString();
        QString owner, readName, property;
        CvItemType itemType = TessaryMan::cmUnknown;
        ASSERT_TRUE(splitItemKeyInfo(key, owner, readName, property, itemType)) << key.toStdString();
        EXPECT_EQ(owner, "ATK3");
        EXPECT_EQ(readName, name);
        EXPECT_EQ(property, name);
        EXPECT_EQ(itemType, TessaryMan::cmTable);

        // The last argument asks for the counter to be kept, so the renamed key must still end in
        // 7 although the name before it was escaped anew.
        const QString renamed = changeKey(key, "ATK3", name + "2", name, TessaryMan::cmTable, true);
        ASSERT_TRUE(splitItemKeyInfo(renamed, owner, readName, property, itemType));
        EXPECT_EQ(readName, name + "2");
        EXPECT_TRUE(renamed.endsWith(sep + "7")) << renamed.toStdString();
    }
    // Names of plain characters keep the keys they always had.
    EXPECT_EQ(itemKey("O", "T", "TABLE", TessaryMan::cmTable, 3), "O\x03T\x03TABLE\x03" "1\x03" "3");
    // The list form appends each of its texts as a further part after the type.
    EXPECT_EQ(itemKey("O", "U", "USER", TessaryMan::cmUser, {"USER", "2"}), "O\x03U\x03USER\x03" "7\x03USER\x03" "2");
}

TEST(NodeKeys, ChangeKeyKeepsANumericCounterOnly)
{
    // With the flag set, the fifth part is carried over if it is a number, so 3 stays 3, while abc
    // becomes 0. With the flag off the key ends after the type.
    EXPECT_EQ(changeKey("A\x03T1\x03TABLE\x03" "1\x03" "3", "A", "T2", "TABLE", 1, true), "A\x03T2\x03TABLE\x03" "1\x03" "3");
    EXPECT_EQ(changeKey("A\x03T1\x03TABLE\x03" "1\x03" "abc", "A", "T2", "TABLE", 1, true),
              "A\x03T2\x03TABLE\x03" "1\x03" "0");
    EXPECT_EQ(changeKey("/\x03" "F\x03Stored Object Folder\x03" "18", "/", "G", "Stored Object Folder", 18, false),
              "/\x03G\x03Stored Object Folder\x03" "18");
}

TEST(NodeKeys, ItemTypesHaveTheirWordsAndImages)
{
    // Types without a word of their own give a single space and not an empty text, also for a
    // number such as 99 that lies outside the known range.
    const std::pair<int, const char*> words[] = {{1, "Table"}, {6, "Synonym"}, {8, "Usergroup"}, {16, "Index"},
                                                 {17, "Sequence"}, {19, "Table draft"}, {24, "dbproc"}, {25, "dbproc"},
                                                 {27, "Trigger"}, {28, "Schema"}, {9, " "}, {10, " "}, {26, " "},
                                                 {99, " "}};
    for (const auto& [type, word] : words)
        EXPECT_EQ(getItemTypeAsString(CvItemType(type)), word) << type;

    // Each row holds the type text, the resulting type, the image and the display text. The match
    // is case-sensitive: VIEW gives type 2, while view matches nothing, gives type 0 with the
    // table image and leaves the display text as it was.
    const std::tuple<const char*, int, const char*, const char*> tableTypes[] = {
        {"VIEW", 2, "VIEW", "N"},     {"TABLE", 1, "TABLE", "N"},      {"SYSTEM", 4, "SYSTEMTABLE", "N"},
        {"RESULT", 3, "TABLE", "N"},  {"SYNONYM", 6, "Synonym", "N"},  {"SNAPSHOT", 5, "TABLE", "N"},
        {"view", 0, "TABLE", "old"},
    };
    for (const auto& [typeText, type, image, text] : tableTypes) {
        // Type and display text start with values that differ from what the matching rows expect,
        // so a result that was not written would show.
        CvItemType itemType = TessaryMan::cmIndex;
        QString imageKey;
        QString displayText = "old";
        switchTableType(typeText, "N", itemType, imageKey, displayText);
        EXPECT_EQ(int(itemType), type) << typeText;
        EXPECT_EQ(imageKey, image) << typeText;
        EXPECT_EQ(displayText, text) << typeText;
    }
}

TEST(NodeKeys, Predicates)
{
    // No type answers yes to both predicates, and some, such as 0, 9 and 26, answer yes to
    // neither.
    for (int type = 0; type <= 28; ++type) {
        const bool object = (type >= 1 && type <= 8) || type == 16 || type == 17 || type == 24 || type == 25 ||
                            type == 27 || type == 28;
        EXPECT_EQ(isItemDBObject(CvItemType(type)), object) << type;
        EXPECT_EQ(isItemAnyDBFSObject(CvItemType(type)), type == 13 || type == 14 || type == 15 || type == 18 || type == 19);
    }
    // A trailing X marks a folder that has been listed, so a main folder has to be recognised with
    // it. A path after the folder word, as in /A/, means a folder further down.
    EXPECT_TRUE(isItemMainFolder("Stored Object FolderStored Object MainX"));
    EXPECT_TRUE(isItemMainFolder("Stored Object FolderLocal FolderX"));
    EXPECT_FALSE(isItemMainFolder("Stored Object FolderLocal Folder/A/"));

    // Only the whole first segment makes a path local.
    EXPECT_TRUE(isItemLocalByFullPath("/Local Folder"));
    EXPECT_TRUE(isItemLocalByFullPath("/Local Folder/q"));
    EXPECT_FALSE(isItemLocalByFullPath("/Local Folder2/q"));
    EXPECT_FALSE(isItemLocalByFullPath("/A/Local Folder/q"));
}

TEST(NodeKeys, AContinueNodeIsKnownByItsKeyAndTagNotItsText)
{
    PlatformTreeView::TreeView tree;
    // The owner node's key ends in the counter 2, and continueKey builds the child's key from this
    // whole key.
    auto* owner = tree.add(nullptr, PlatformTreeView::tvwLast, "Tables\x03O\x03" "0\x03" "9\x03" "2", "O");
    auto* real = tree.add(owner, PlatformTreeView::tvwChild, continueKey(owner->key(), 2), "Continue");
    real->setTag(continueTag(2, itemTables));
    // The tag holds the slot and then the kind, each followed by the separator: slot 2 and the
    // table kind 1.
    EXPECT_EQ(real->tag(), "2\x03" "1\x03");
    // A stored object that a user named Continue. Its text and tag equal those of the real node,
    // so only the key can tell the two apart.
    auto* stored = tree.add(owner, PlatformTreeView::tvwChild, "/\x03" "Continue\x03Stored Object Item\x03" "13",
                            "Continue");
    stored->setTag("2\x03" "1\x03");  // even a tag that reads like one
    int slot = 0;
    CmItemsToLoad kind = itemNone;
    EXPECT_TRUE(readContinueNode(*real, slot, kind));
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(kind, itemTables);
    EXPECT_FALSE(readContinueNode(*stored, slot, kind));
}

TEST(DBODesc, DescriptionsReadBackThroughTheSessionReaders)
{
    TessaryMan::GlobalInfo info;
    const QString plain = buildDBODesc("DBA", "CUST\"OMER", TessaryMan::cmTable);
    // Names are wrapped in quotes, but a quote inside a name is not doubled. The reader still gets
    // CUST"OMER back whole.
    EXPECT_EQ(plain, "\"DBA\"\x04\"CUST\"OMER\"\x04" "1");
    QString owner, name, property;
    CvItemType type = TessaryMan::cmUnknown;
    ASSERT_TRUE(info.splitCatalogDragInfo(plain, owner, name, type));
    EXPECT_EQ(owner, "DBA");
    EXPECT_EQ(name, "CUST\"OMER");
    EXPECT_EQ(type, TessaryMan::cmTable);

    const QString extended = buildDBODescEx("DBA", "CUST_IDX", "CUSTOMER", TessaryMan::cmIndex);
    EXPECT_EQ(extended, "\"DBA\"\x04\"CUST_IDX\"\x04\"CUSTOMER\"\x04" "16");
    ASSERT_TRUE(info.splitCatalogDragInfoEx(extended, owner, name, property, type));
    EXPECT_EQ(property, "CUSTOMER");
    EXPECT_EQ(type, TessaryMan::cmIndex);
    // The call succeeds on the longer form too, so a caller has to look at the type and not only
    // at the result.
    ASSERT_TRUE(info.splitCatalogDragInfo(extended, owner, name, type));
    EXPECT_EQ(type, TessaryMan::cmUnknown);  // the plain reader cannot read an index

    // Empty names keep their quotes and separators, which leaves the number of fields the same.
    EXPECT_EQ(buildDBODesc("", "", TessaryMan::cmView), "\"\"\x04\"\"\x04" "2");
}

TEST(CatalogQueries, StatementsPerKind)
{
    CatalogQueries q;
    q.ownerWord = "schema";
    // The filter is raw text: its quote is doubled and a percent sign is appended, giving LIKE
    // 'O''X%'. The type condition below is ready-made SQL and goes in as it stands.
    q.filter = "O'X";
    q.tableTypeWhere = " TYPE LIKE '%'";
    const QString owner = "O'NEIL";
    EXPECT_EQ(q.generateSQLStatement(itemTables, owner),
              "SELECT TABLENAME,TYPE,TABLETYPE FROM DOMAIN.TABLES WHERE schemaid = (SELECT domain.schema_oid('O''NEIL')) AND "
              " TYPE LIKE '%' AND TABLENAME LIKE 'O''X%' ORDER BY exactname");
    EXPECT_EQ(q.generateSQLStatement(itemIndexes, owner),
              "SELECT INDEXNAME,TABLENAME FROM DOMAIN.INDEXES WHERE schemaid = (SELECT domain.schema_oid('O''NEIL')) AND "
              "INDEXNAME <> 'SYSPRIMARYKEYINDEX' AND INDEXNAME LIKE 'O''X%' ORDER BY exactname");
    EXPECT_EQ(q.generateSQLStatement(itemDBProc, owner),
              "SELECT DBPROCNAME,PACKAGE,DEFINITION FROM DOMAIN.DBPROCEDURES WHERE schema::text = 'O''NEIL' AND DBPROCNAME "
              "LIKE 'O''X%' ORDER BY DBPROCNAME");
    // The owner query carries the same conditions as the table statement but has none on the
    // schema, since it is there to find the owners.
    EXPECT_EQ(q.ownerQuery(itemTables),
              "SELECT DISTINCT schema::text FROM domain.tables WHERE  TYPE LIKE '%' AND TABLENAME LIKE 'O''X%'");
    // These kinds have no statement, and an empty text says so.
    for (CmItemsToLoad kind : {itemAll, itemFavorites, itemOwnedUser, itemWebFolders, itemStoredObjects, itemNone})
        EXPECT_EQ(q.generateSQLStatement(kind, owner), "") << kind;

    // Procedures are looked up by OWNER on 7.5 and by schema on 7.6 and 8.0. Minor 0 under major 8
    // shows that the two numbers are not compared one by one.
    const std::pair<short, short> kernels[] = {{7, 5}, {7, 6}, {8, 0}};
    for (const auto& [major, minor] : kernels) {
        q.majorKernel = major;
        q.minorKernel = minor;
        const bool fixed = major == 7 && minor == 5;
        EXPECT_EQ(q.generateSQLStatement(itemDBProc, "A").contains("WHERE OWNER::text = 'A'"), fixed) << major << minor;
        EXPECT_EQ(q.ownerQuery(itemDBProc).startsWith("SELECT DISTINCT OWNER::text FROM"), fixed) << major << minor;
    }
    // A static call, so the filter and the kernel left in q by the loop have no influence on it.
    EXPECT_EQ(CatalogQueries::ownedUsersQuery("O'X"),
              "SELECT DISTINCT owner::text AS owner,groupname::text AS groupname,username::text AS username,usermode "
              "from domain.users WHERE owner::text = 'O''X'  AND owner::text != USERNAME::text AND (USERMODE !=  "
              "'COLDUSER' AND USERMODE !=  'ADMIN') order by groupname asc,username asc");
}

TEST(CatalogQueries, TimeoutTexts)
{
    // The word is found in either case, but it does not count alone: it needs expired or the
    // number -22005 with it.
    EXPECT_TRUE(isTimeoutText("[TESSARYODBC] Timeout expired"));
    EXPECT_TRUE(isTimeoutText("timeout -22005 lock"));
    EXPECT_FALSE(isTimeoutText("TIMEOUT without the number"));
    EXPECT_FALSE(isTimeoutText("canceling statement due to user request"));
}
