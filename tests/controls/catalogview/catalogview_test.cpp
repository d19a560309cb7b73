/*
 * Tests a CatalogView through its public calls and through child widgets found by object name.
 * Each test builds its own view, so no tree content or cut mark carries over. The cases cover
 * layout in pixels, saving and restoring expanded nodes as text, the message raised by a dropped
 * property, and the swapping of node images for a cut.
 */
#include "controls/catalogview/catalogview.h"
#include "platform/treeview/treeview.h"
#include "util/prompt.h"

#include <QComboBox>

#include <gtest/gtest.h>

using TessaryCV::CatalogView;

TEST(CatalogView, TheTreeFillsTheControlBelowTheFilterBar)
{
    CatalogView view;
    auto* bar = view.findChild<QWidget*>("frmTableList");
    auto& tree = view.tree();
    view.show();
    view.resize(200, 300);
    EXPECT_EQ(bar->pos(), QPoint(0, 1));          // 10 twips down
    EXPECT_EQ(bar->height(), 22);                 // 325 twips
    // Bar offset, bar height and one more pixel give 24, so at 200 by 300 the tree is 199 wide and
    // 276 high.
    const int top = 1 + 22 + 1;
    EXPECT_EQ(tree.geometry(), QRect(0, top, 199, 300 - top));  // 20 twips narrower

    // Too narrow or too low: the tree keeps its last width and height.
    view.resize(1, 10);
    EXPECT_EQ(tree.geometry(), QRect(0, top, 199, 300 - top));
    EXPECT_EQ(view.findChild<QComboBox*>("lstTableFilter")->toolTip(), "Catalog Objects start with ...");
}

TEST(CatalogView, ExpandedNodesTextWithoutATreeOrARestore)
{
    CatalogView view;
    EXPECT_EQ(view.getNodeInfo(), QString(QChar(1)));
    // An empty string is refused, while a lone QChar(1) is a valid list with no nodes.
    EXPECT_FALSE(view.setNodeInfo(QString(), true));
    EXPECT_TRUE(view.setNodeInfo(QString(QChar(1)), true));
    view.tree().add(nullptr, PlatformTreeView::tvwLast, "Brivane", "db");
    // QChar(2) ends each key and QChar(1) ends the list. The unknown key "gone" neither fails the
    // call nor stops Brivane after it from being handled; the flag decides whether Brivane is
    // expanded.
    EXPECT_TRUE(view.setNodeInfo(QStringLiteral("gone") + QChar(2) + "Brivane" + QChar(2) + QChar(1), false));
    EXPECT_FALSE(view.tree().item(QStringLiteral("Brivane"))->isExpanded());
    EXPECT_TRUE(view.setNodeInfo(QStringLiteral("gone") + QChar(2) + "Brivane" + QChar(2) + QChar(1), true));
    EXPECT_TRUE(view.tree().item(QStringLiteral("Brivane"))->isExpanded());
}

TEST(CatalogView, TheObsoletePropertySaysSo)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    CatalogView view;
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    view.setUseLocalFolderInd(true);
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).text, "Property is not valid anymore");
    EXPECT_EQ(prompt.records().at(0).icon, TessaryUtil::PromptIcon::Critical);
}

TEST(CatalogView, CutImagesMarkOneNodeAtATime)
{
    CatalogView view;
    auto& tree = view.tree();
    // The literals are split because a hex escape takes in every hex digit that follows, so "\x03"
    // directly before 13 or F would be read as one longer escape.
    auto* first = tree.add(nullptr, PlatformTreeView::tvwLast, "/\x03Q1\x03Stored Object Item\x03" "13", "Q1", "STOREDSQL");
    auto* second = tree.add(nullptr, PlatformTreeView::tvwLast, "/\x03" "F\x03Stored Object Folder\x03" "18", "F",
                            "FolderClosed");
    auto* open = tree.add(nullptr, PlatformTreeView::tvwLast, "/\x03G\x03Stored Object Folder\x03" "18", "G", "FolderOpen");
    view.checkLastCutImage(first, TessaryMan::cmStoredDSQL);
    view.checkImage(first->key(), TessaryMan::cmStoredDSQL, true);
    EXPECT_EQ(first->image(), "SQLCUT");
    view.checkLastCutImage(second, TessaryMan::cmSOFolder);
    view.checkImage(second->key(), TessaryMan::cmSOFolder, true);
    // Marking the second node gave the first its ordinary image back.
    EXPECT_EQ(first->image(), "STOREDSQL");
    EXPECT_EQ(second->image(), "FolderClosedCut");
    view.checkImage(open->key(), TessaryMan::cmSOFolder, true);
    EXPECT_EQ(open->image(), "FolderOpen");
    tree.remove(second->key());
    view.checkLastCutImage(open, TessaryMan::cmSOFolder);  // the removed node is passed over
}
