/*
 * Exercises the tree's nodes without showing a window. Nodes are reachable in three ways, which
 * the tests play against each other: by key, by a 1-based index that follows the order of
 * addition, and by the links between parent, child and siblings. Small helpers turn a thrown error
 * into its number and walk the tree into lists of keys or texts, so that a test compares whole
 * lists. The rest covers sorting, expand and collapse events, icon lookup and key codes.
 */
#include "platform/treeview/treeview.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace PlatformTreeView;

namespace {

// Returns 0 when nothing was thrown. An exception of another type is not caught and fails the
// calling test.
int errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const TreeViewError& error) {
        return error.number();
    }
    return 0;
}

// Indexes run from 1 to count() inclusive; 0 is refused with an error.
QStringList keysInOrder(const TreeView& tree)
{
    QStringList keys;
    for (int i = 1; i <= tree.count(); ++i)
        keys << tree.item(i)->key();
    return keys;
}

// Starts at the first child and follows next(), so it shows the order on screen, unlike the index
// order of keysInOrder. Grandchildren are left out.
QStringList childTexts(Node* node)
{
    QStringList texts;
    for (Node* child = node->child(); child; child = child->next())
        texts << child->nodeText();
    return texts;
}

}  // namespace

// The cases share one tree and depend on their order. Index 2 is past the end just while the root
// is alone. The rekey case first adds "b" and then fails to rename it, so "b" stays for the case
// after it.
TEST(TreeView, RefusesWithTheClassicErrorNumbers)
{
    TreeView tree;
    Node* root = tree.add(nullptr, tvwLast, "root", "Root");
    struct Case {
        const char* what;
        std::function<void()> action;
        int number;
    };
    const Case cases[] = {
        {"missing key", [&] { tree.item(QStringLiteral("Root")); }, ttvElementNotFound},  // keys keep their case
        {"index 0", [&] { tree.item(0); }, ttvElementNotFound},
        {"index past the end", [&] { tree.item(2); }, ttvElementNotFound},
        {"missing relative", [&] { tree.add(QStringLiteral("nope"), tvwChild, "a", "A"); }, ttvElementNotFound},
        {"remove missing", [&] { tree.remove(QStringLiteral("nope")); }, ttvElementNotFound},
        {"key taken", [&] { tree.add(root, tvwChild, "root", "again"); }, ttvKeyNotUnique},
        {"empty key", [&] { tree.add(root, tvwChild, "", "none"); }, ttvInvalidKey},
        {"rekey to a taken key", [&] { tree.add(root, tvwChild, "b", "B")->setKey("root"); }, ttvKeyNotUnique},
        {"rekey to empty", [&] { tree.item(QStringLiteral("b"))->setKey(""); }, ttvInvalidKey},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.action), c.number) << c.what;
    // The root and "b": the refused additions left no node behind.
    EXPECT_EQ(tree.count(), 2);
}

TEST(TreeView, CountsNodesInOrderOfAdditionWhateverTheirPlace)
{
    TreeView tree;
    Node* root = tree.add(nullptr, tvwLast, "root", "Root");
    Node* b = tree.add(root, tvwChild, "b", "B");
    // Placed before B among the children, yet third in the index, since its index counts from when
    // it was added.
    tree.add(b, tvwPrevious, "a", "A");
    Node* c = tree.add(root, tvwChild, "c", "C");
    tree.add(c, tvwChild, "c1", "C1");
    tree.add(b, tvwNext, "b2", "B2");
    EXPECT_EQ(childTexts(root), (QStringList{"A", "B", "B2", "C"}));
    EXPECT_EQ(keysInOrder(tree), (QStringList{"root", "b", "a", "c", "c1", "b2"}));

    // The indexes close up behind removed nodes: b2 was sixth and becomes fourth once c and c1 are
    // gone.
    tree.remove("c");  // with its child
    EXPECT_EQ(keysInOrder(tree), (QStringList{"root", "b", "a", "b2"}));
    EXPECT_FALSE(tree.contains("c1"));
    // The key is free again after the removal, and the new node counts as the latest addition.
    tree.add(root, tvwChild, "c", "C");
    EXPECT_EQ(keysInOrder(tree), (QStringList{"root", "b", "a", "b2", "c"}));
    EXPECT_EQ(tree.item(QStringLiteral("a"))->previous(), nullptr);
    EXPECT_EQ(tree.item(QStringLiteral("a"))->next()->key(), "b");
    EXPECT_EQ(tree.item(QStringLiteral("c"))->parentNode(), root);
}

TEST(TreeView, ASortedNodeInsertsInOrderAndSortsWhatItHas)
{
    TreeView tree;
    Node* folder = tree.add(nullptr, tvwLast, "f", "Folder");
    tree.add(folder, tvwChild, "z", "zeta");
    tree.add(folder, tvwChild, "a", "Alpha");
    // Turning sorting on reorders the children already there; zeta was added first and now comes
    // second.
    folder->setSorted(true);
    EXPECT_EQ(childTexts(folder), (QStringList{"Alpha", "zeta"}));
    tree.add(folder, tvwChild, "m", "mu");
    // The call asks for the last place among the siblings, but the parent's sorting wins and beta
    // lands second.
    tree.add(folder->child(), tvwLast, "b", "beta");
    EXPECT_EQ(childTexts(folder), (QStringList{"Alpha", "beta", "mu", "zeta"}));
    folder->setSorted(false);
    // With sorting off a new child goes to the end, although "aaa" would not sort after "zeta".
    // The others keep their places.
    tree.add(folder, tvwChild, "0", "aaa");
    EXPECT_EQ(childTexts(folder).last(), "aaa");
}

// Changing the key must move the lookup entry without replacing the node or its index. The keys
// contain a control character, which has to be matched like any other character.
TEST(TreeView, AChangedKeyFindsTheSameNode)
{
    TreeView tree;
    Node* node = tree.add(nullptr, tvwLast, "old\x03key", "Node");
    node->setKey("new\x03key");
    EXPECT_EQ(tree.item(QStringLiteral("new\x03key")), node);
    EXPECT_FALSE(tree.contains("old\x03key"));
    EXPECT_EQ(tree.item(1), node);
}

TEST(TreeView, SettingExpandedRunsTheExpandHandler)
{
    TreeView tree;
    Node* root = tree.add(nullptr, tvwLast, "root", "Root");
    Node* folder = tree.add(root, tvwChild, "folder", "Folder");
    tree.add(folder, tvwChild, "folderfolder", "FolderFolder");
    QStringList expanded;
    QStringList collapsed;
    // The handler removes and adds children of the node while it is being expanded, so setExpanded
    // must cope with its child list changing underneath.
    QObject::connect(&tree, &TreeView::Expand, [&](Node* node) {
        expanded << node->key();
        // The handler replaces the placeholder, as the loaders do.
        if (node->key() == "folder") {
            tree.remove("folderfolder");
            tree.add(node, tvwChild, "item", "Item");
        }
    });
    QObject::connect(&tree, &TreeView::Collapse, [&](Node* node) { collapsed << node->key(); });

    folder->setExpanded(true);  // its parent is still collapsed and the tree never shown
    EXPECT_EQ(expanded, QStringList{"folder"});
    EXPECT_TRUE(tree.contains("item"));
    EXPECT_FALSE(tree.contains("folderfolder"));
    // Making the item visible opens its collapsed ancestors. Only the root is still closed, so
    // exactly one more Expand is reported and the folder's is not repeated.
    tree.item(QStringLiteral("item"))->ensureVisible();
    EXPECT_EQ(expanded, (QStringList{"folder", "root"}));
    folder->setExpanded(false);
    EXPECT_EQ(collapsed, QStringList{"folder"});
}

TEST(TreeView, ImagesAreFoundWithoutRegardToCase)
{
    TreeView tree;
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    tree.setImageList({{QStringLiteral("Continue"), QIcon(pixmap)}});
    Node* node = tree.add(nullptr, tvwLast, "k", "Continue", "continue");
    // The node gives back the name as it was written, although the list holds it with a capital.
    EXPECT_EQ(node->image(), "continue");
    EXPECT_FALSE(node->icon(0).isNull());
    EXPECT_TRUE(tree.hasImage("CONTINUE"));
}

// The second number adds up the modifiers held: Shift 1, Control 2, Alt 4. Control with Shift
// therefore gives 3.
TEST(TreeView, KeyDownCarriesTheKeyCodeAndShiftMaskOfEveryKey)
{
    TreeView tree;
    tree.add(nullptr, tvwLast, "root", "Root");
    QSignalSpy keys(&tree, &TreeView::KeyDown);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code;
        int shift;
    };
    const Case cases[] = {
        {Qt::Key_PageUp, Qt::NoModifier, 33, 0},        {Qt::Key_PageDown, Qt::ShiftModifier, 34, 1},
        {Qt::Key_End, Qt::ControlModifier, 35, 2},      {Qt::Key_Home, Qt::NoModifier, 36, 0},
        {Qt::Key_Insert, Qt::NoModifier, 45, 0},        {Qt::Key_Delete, Qt::NoModifier, 46, 0},
        {Qt::Key_Pause, Qt::NoModifier, 19, 0},         {Qt::Key_Escape, Qt::NoModifier, 27, 0},
        {Qt::Key_Return, Qt::AltModifier, 13, 4},       {Qt::Key_F2, Qt::NoModifier, 113, 0},
        {Qt::Key_F8, Qt::NoModifier, 119, 0},           {Qt::Key_Down, Qt::NoModifier, 40, 0},
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, 65, 3},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the last entry cannot come from the key before it.
        keys.clear();
        QTest::keyClick(&tree, c.key, c.modifiers);
        // The modifier keys report their own presses before.
        ASSERT_FALSE(keys.isEmpty()) << c.code;
        // The last signal is the key itself. With Control and A, the presses of the modifiers may
        // come before it in the list.
        EXPECT_EQ(std::pair(keys.last()[0].toInt(), keys.last()[1].toInt()), std::pair(c.code, c.shift));
    }
}
