/*
 * Checks addMenuItem, which puts an action into a control's pop-up menu and lets its shortcut work
 * while the menu is closed. The key acts only when focus is inside the owner and both the item and
 * its menu would allow a click. An optional callback runs before the key is judged, so the state
 * it sets counts, not the one left from before.
 */
#include "controls/common/menuitem.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using TessaryCCon::addMenuItem;

namespace {

// A control with a pop-up menu and an editor inside it, next to an editor
// outside it, in one active window.
struct Window {
    // Comes first because the other widgets name it as parent while they are initialised. It also
    // owns them, so none of the plain pointers needs a delete.
    QWidget window;
    QWidget* control = new QWidget(&window);
    QLineEdit* inside = new QLineEdit(control);
    QLineEdit* outside = new QLineEdit(&window);
    QMenu* menu = new QMenu(control);

    Window()
    {
        control->setGeometry(0, 0, 200, 40);
        outside->setGeometry(0, 50, 200, 30);
        window.resize(200, 100);
        window.show();
        // This is only a request to the window system, so the tests wait for activation before
        // they set focus or send keys.
        window.activateWindow();
    }
};

}  // namespace

TEST(ControlMenuItem, ShowsItsNameCaptionAndKey)
{
    QMenu menu;
    QWidget owner;
    QAction* plain = addMenuItem(&menu, &owner, "mnuPlain", QStringLiteral("&Plain"));
    QAction* keyed = addMenuItem(&menu, &owner, "mnuKeyed", QStringLiteral("&Keyed"), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(plain->objectName(), QStringLiteral("mnuPlain"));
    EXPECT_TRUE(plain->shortcut().isEmpty());
    EXPECT_EQ(keyed->text(), QStringLiteral("&Keyed"));
    EXPECT_EQ(keyed->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(menu.actions(), (QList<QAction*>{plain, keyed}));
}

TEST(ControlMenuItem, TheKeyActsOnlyInsideTheOwnerAndAsTheMenuAllows)
{
    struct Case {
        const char* what;
        bool focusInside;
        std::function<void(QMenu*, QAction*)> state;
        int runs;
    };
    // The first case is the one where nothing stands in the way. In the last, the item itself
    // stays enabled and the menu's own action is disabled.
    const Case cases[] = {
        {"focus inside", true, [](QMenu*, QAction*) {}, 1},
        {"focus outside", false, [](QMenu*, QAction*) {}, 0},
        {"item disabled", true, [](QMenu*, QAction* item) { item->setEnabled(false); }, 0},
        {"item hidden", true, [](QMenu*, QAction* item) { item->setVisible(false); }, 0},
        {"menu disabled", true, [](QMenu* menu, QAction*) { menu->menuAction()->setEnabled(false); }, 0},
    };
    for (const Case& c : cases) {
        Window w;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
        QAction* item = addMenuItem(w.menu, w.control, "mnuRun", QStringLiteral("&Run"), QKeySequence(Qt::Key_F8));
        int runs = 0;
        QObject::connect(item, &QAction::triggered, [&] { ++runs; });
        c.state(w.menu, item);
        (c.focusInside ? w.inside : w.outside)->setFocus();
        // Sent to whichever editor holds the focus, as a real key press would be.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
        EXPECT_EQ(runs, c.runs) << c.what;
    }
}

TEST(ControlMenuItem, TheMenuIsBroughtUpToDateBeforeTheKeyActs)
{
    Window w;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    // Declared before the call because the callback refers to it. It stays null until addMenuItem
    // returns, so the callback must not run earlier than that.
    QAction* item = nullptr;
    bool allowed = true;
    item = addMenuItem(w.menu, w.control, "mnuRun", QStringLiteral("&Run"), QKeySequence(Qt::Key_F8),
                       [&] { item->setEnabled(allowed); });
    int runs = 0;
    QObject::connect(item, &QAction::triggered, [&] { ++runs; });
    w.inside->setFocus();

    // The stale state is the opposite of what the callback sets: disabled here, but the callback
    // enables the item and the key acts.
    item->setEnabled(false);
    QTest::keyClick(w.inside, Qt::Key_F8);
    EXPECT_EQ(runs, 1);
    allowed = false;
    // The reverse: the item looks enabled, the callback disables it, and the count stays at 1.
    item->setEnabled(true);
    QTest::keyClick(w.inside, Qt::Key_F8);
    EXPECT_EQ(runs, 1);
}
