// A widget's window id comes from its top-level window and leaves the widget
// itself alien, as a child of an MDI area must stay.
#include "util/windowid.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

using namespace TessaryUtil;

TEST(WindowId, AChildGivesItsTopLevelWindowAndStaysAlien)
{
    QMainWindow main;
    auto* area = new QMdiArea;
    main.setCentralWidget(area);
    auto* document = new QWidget;
    auto* child = new QWidget(document);
    area->addSubWindow(document);
    main.show();

    const std::intptr_t id = topLevelWindowId(child);
    EXPECT_NE(id, 0);
    EXPECT_EQ(id, topLevelWindowId(&main));
    EXPECT_EQ(topLevelWindow(id), &main);
    for (QWidget* inner : {child, document, static_cast<QWidget*>(area)})
        EXPECT_FALSE(inner->internalWinId()) << inner->metaObject()->className();

    EXPECT_EQ(topLevelWindowId(nullptr), 0);
    EXPECT_EQ(topLevelWindow(0), nullptr);
}
