// The program's first start on a wide screen, in a process of its own: the
// application is named as the program names it, before any window exists.
#include "shell/frmmain.h"
#include "shell/start.h"

#include "fakes.h"
#include "shellscope.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace Moravel;

namespace {

// The window system appends an application's display name to every caption
// that does not end with it; the program sets none, so a caption such as
// "Tessary [user,database,server]" shows as it is, while questions without a
// title of their own still carry the program's.
TEST(FirstStart, TheProgramLeavesTheWindowSystemNoDisplayNameToAppend)
{
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Tessary");
    // A display name of its own would no longer follow the application's name.
    QCoreApplication::setApplicationName("probe");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "probe");
    nameApplication();
}

// Without a stored placement the main window takes two thirds of the screen
// a fifth of its height from the left and a fifth of its width from the top;
// on a wide screen that runs past the bottom edge, so the window moves up
// into the available area and keeps its size.
TEST(FirstStart, TheFirstMainWindowLiesInsideTheAvailableArea)
{
    ShellTest::ShellScope shellScope;
    ShellTest::FakeSessions sessions;
    ShellTest::RecordingOpeners openers;
    ShellTest::FakeRecentSessions recent;
    frmMain main(sessions, openers, recent);
    main.setCatalogPane(new ShellTest::FakeCatalogPane);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QApplication::processEvents();
    const QRect available = main.screen()->availableGeometry();
    ASSERT_EQ(available.size(), QSize(1920, 1080));
    EXPECT_TRUE(available.contains(main.frameGeometry())) << main.frameGeometry().bottom();
    EXPECT_EQ(main.size(), QSize(1280, 720));
    EXPECT_EQ(main.frameGeometry().left(), 216);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    nameApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
