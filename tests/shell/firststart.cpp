// The program's first start, in a process of its own: the application is
// named as the program names it, before any window exists. It runs offscreen
// on a wide screen, and on real displays under a window manager
// (framed_firststart_test.sh).
#include "shell/frmmain.h"
#include "shell/start.h"

#include "fakes.h"
#include "shellscope.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

#include <utility>

using namespace Moravel;

namespace {

// The main window of a first start, among fakes.
struct FirstMainWindow {
    FirstMainWindow() { main.setCatalogPane(new ShellTest::FakeCatalogPane); }

    ShellTest::ShellScope shellScope;
    ShellTest::FakeSessions sessions;
    ShellTest::RecordingOpeners openers;
    ShellTest::FakeRecentSessions recent;
    frmMain main{sessions, openers, recent};
};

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
    FirstMainWindow first;
    frmMain& main = first.main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QApplication::processEvents();
    const QRect available = main.screen()->availableGeometry();
    ASSERT_EQ(available.size(), QSize(1920, 1080));
    EXPECT_TRUE(available.contains(main.frameGeometry())) << main.frameGeometry().bottom();
    EXPECT_EQ(main.size(), QSize(1280, 720));
    EXPECT_EQ(main.frameGeometry().left(), 216);
}

// The window manager the test runs under (its process id in
// TESSARY_TEST_WM_PID), held still while the program shows its window, as a
// busy one is: it frames the window only after the program handled the show.
class BusyWindowManager {
public:
    BusyWindowManager() : pid_(qEnvironmentVariableIntValue("TESSARY_TEST_WM_PID"))
    {
        if (pid_ > 0)
            ::kill(pid_, SIGSTOP);
    }
    ~BusyWindowManager() { goOn(); }
    void goOn()
    {
        if (pid_ > 0)
            ::kill(std::exchange(pid_, 0), SIGCONT);
    }

private:
    pid_t pid_;
};

// A window manager frames the window after it is shown, and its frame may be
// taller than the style draws a title bar: once the frame is known the
// window keeps the first place's size and left and ends inside the
// available area.
TEST(FirstStart, TheFramedFirstMainWindowEndsInsideTheAvailableArea)
{
    FirstMainWindow first;
    frmMain& main = first.main;
    BusyWindowManager windowManager;
    main.show();
    QTest::qWait(200);
    windowManager.goOn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.frameGeometry() != main.geometry(); }, 10000));
    const QRect available = main.screen()->availableGeometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(main.frameGeometry()); }, 5000))
        << "frame bottom " << main.frameGeometry().bottom() << " below " << available.bottom();
    const QSize screen = main.screen()->size();
    EXPECT_NEAR(main.width(), screen.width() * 2 / 3, 1);
    EXPECT_NEAR(main.height(), screen.height() * 2 / 3, 1);
    EXPECT_NEAR(main.frameGeometry().left(), screen.height() / 5, 1);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    nameApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
