/*
 * Saves window placements to the registry and restores them, checking the stored numbers in
 * between. FakeWindow stands in for a real window, so that state, rectangle and screen size are
 * exact; the last test goes through WidgetPlacement and real widgets instead.
 * Functions::setWindowSettings writes five values below the basic key, `stored` reads them
 * directly, and getWindowSettings applies them to another window. The settings file is emptied
 * once for the whole run, not for each test, so each test uses sub keys of its own.
 */
#include "util/functions.h"
#include "util/prompt.h"
#include "util/registry.h"
#include "util/windowplacement.h"

#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

using namespace TessaryUtil;

namespace {

// Every run starts from an empty settings file.
class EmptyRegistry : public ::testing::Environment {
public:
    void SetUp() override { QFile::remove(qEnvironmentVariable("TESSARY_REGISTRY")); }
};
// Registered during static setup because GoogleTest must know an environment before the tests are
// run; it then owns the object and deletes it.
const auto* const emptyRegistry = ::testing::AddGlobalTestEnvironment(new EmptyRegistry);

// The tests use state 0 for a normal window, 1 for a minimized and 2 for a maximized one. The
// setters store what they get unrounded, so any rounding seen comes from the code under test.
struct FakeWindow : PlacedWindow {
    std::int32_t state = 0;
    double l = 0, t = 0, h = 0, w = 0;

    std::int32_t windowState() const override { return state; }
    void setWindowState(std::int32_t s) override { state = s; }
    double left() const override { return l; }
    void setLeft(double v) override { l = v; }
    double top() const override { return t; }
    void setTop(double v) override { t = v; }
    double height() const override { return h; }
    void setHeight(double v) override { h = v; }
    double width() const override { return w; }
    void setWidth(double v) override { w = v; }
    // The screen is fixed, so that placements computed from it are the same on every machine. At
    // 15 twips a pixel it is 768 pixels high and 1024 wide.
    double screenHeight() const override { return 11520; }
    double screenWidth() const override { return 15360; }
};

// Height comes before width, as in the stored values and in expectRectangle.
FakeWindow window(std::int32_t state, double left, double top, double height, double width)
{
    FakeWindow result;
    result.state = state;
    result.l = left;
    result.t = top;
    result.h = height;
    result.w = width;
    return result;
}

// The five stored values, in the order they are written.
std::vector<std::int32_t> stored(const QString& subKey)
{
    Registry registry;
    std::int32_t key = 0;
    std::vector<std::int32_t> values;
    // A key that cannot be opened gives an empty list, which differs from any expected list of
    // five.
    if (!registry.openKey(HKEY_CURRENT_USER, Functions::getRegBasicKey() + subKey, KEY_ALL_ACCESS, key))
        return values;
    for (const char* name : {"WindowState", "Left", "Top", "Height", "Width"}) {
        // Set anew for each name, so that nothing is carried over from the value read before.
        std::int32_t value = -1;
        registry.queryValueLong(key, name, value);
        values.push_back(value);
    }
    registry.closeKey(subKey, key);
    return values;
}

void expectRectangle(const FakeWindow& w, double left, double top, double height, double width)
{
    EXPECT_DOUBLE_EQ(w.l, left);
    EXPECT_DOUBLE_EQ(w.t, top);
    EXPECT_DOUBLE_EQ(w.h, height);
    EXPECT_DOUBLE_EQ(w.w, width);
}

}  // namespace

TEST(WindowPlacement, FirstRunPlacesTheWindowByTheScreen)
{
    ScopedScriptedPrompt scripted;
    // The odd rectangle of ones must be replaced entirely, even though the call returns false
    // because nothing was stored.
    FakeWindow w = window(2, 1, 1, 1, 1);
    EXPECT_FALSE(Functions::getWindowSettings(w, "WindowPlacement\\Never"));
    // Height and width are two thirds of the screen: 11520 gives 7680 and 15360 gives 10240.
    expectRectangle(w, 2304, 3072, 7680, 10240);
    EXPECT_EQ(w.state, 2) << "the state is left alone";
    EXPECT_TRUE(scripted.records().isEmpty()) << "registry failures are silent here";
}

TEST(WindowPlacement, NormalWindowRoundTripsWithOffsets)
{
    FakeWindow w = window(0, 1000, 500, 4000, 6000.5);
    // The first two offsets are added on saving: left 1000 becomes 1200 and top 500 becomes 700.
    // The width 6000.5 is stored as the whole number 6000.
    Functions::setWindowSettings(w, "WindowPlacement\\NoVersionDep", 200, 200, 0, 0);
    EXPECT_EQ(stored("WindowPlacement\\NoVersionDep"), (std::vector<std::int32_t>{0, 1200, 700, 4000, 6000}));

    w = window(0, 1000.5, 1001.5, 2.5, 3.5);
    Functions::setWindowSettings(w, "WindowPlacement\\Halves", 0, 0, 0, 0);
    EXPECT_EQ(stored("WindowPlacement\\Halves"), (std::vector<std::int32_t>{0, 1000, 1002, 2, 4}))
        << "halves round to the even neighbour";

    // Restoring takes no offsets, so the window gets the shifted position, not the one it was
    // saved from.
    FakeWindow restored = window(0, 1, 1, 1, 1);
    EXPECT_TRUE(Functions::getWindowSettings(restored, "WindowPlacement\\NoVersionDep"));
    expectRectangle(restored, 1200, 700, 4000, 6000);
}

TEST(WindowPlacement, MaximizedAndMinimizedWindowsKeepTheirState)
{
    FakeWindow maximized = window(2, 10, 20, 30, 40);
    Functions::setWindowSettings(maximized, "WindowPlacement\\Max", 0, 0, 0, 0);
    // A maximized window's own rectangle, 10, 20, 30 and 40, is not stored; the same screen-based
    // one as on a first run takes its place.
    EXPECT_EQ(stored("WindowPlacement\\Max"), (std::vector<std::int32_t>{2, 2304, 3072, 7680, 10240}));
    FakeWindow next = window(0, 1, 2, 3, 4);
    EXPECT_TRUE(Functions::getWindowSettings(next, "WindowPlacement\\Max"));
    EXPECT_EQ(next.state, 2);
    // For a maximized window only the state is applied, and the rectangle stays as it was.
    expectRectangle(next, 1, 2, 3, 4);

    FakeWindow minimized = window(1, 10, 20, 30, 40);
    Functions::setWindowSettings(minimized, "WindowPlacement\\Min", 0, 0, 0, 0);
    next = window(0, 1, 2, 3, 4);
    EXPECT_TRUE(Functions::getWindowSettings(next, "WindowPlacement\\Min"));
    EXPECT_EQ(next.state, 1);
}

TEST(WindowPlacement, KeyWithOnlyTheStateLeavesTheRectangle)
{
    Registry registry;
    std::int32_t key = 0;
    std::int32_t disposition = 0;
    const QString path = Functions::getRegBasicKey() + "WindowPlacement\\StateOnly";
    ASSERT_TRUE(registry.createKey(HKEY_CURRENT_USER, path, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, key, disposition));
    // State 0 would normally bring a rectangle along. With none stored, the call still succeeds
    // and must not put zeros or defaults in its place.
    ASSERT_TRUE(registry.setValueLong(key, "WindowState", 0));
    registry.closeKey(path, key);

    FakeWindow w = window(0, 1, 2, 3, 4);
    EXPECT_TRUE(Functions::getWindowSettings(w, "WindowPlacement\\StateOnly"));
    expectRectangle(w, 1, 2, 3, 4);
}

TEST(WindowPlacement, WidgetPlacementInTwips)
{
    QWidget widget;
    widget.move(100, 50);
    widget.resize(400, 300);
    WidgetPlacement placement(widget);
    EXPECT_EQ(placement.windowState(), 0);
    Functions::setWindowSettings(placement, "WindowPlacement\\Widget", 0, 0, 0, 0);
    // Pixels become twips at 15 each, as 1440 twips an inch over 96 DPI give: 100 and 50 become
    // 1500 and 750, the height 300 becomes 4500 and the width 400 becomes 6000.
    EXPECT_EQ(stored("WindowPlacement\\Widget"), (std::vector<std::int32_t>{0, 1500, 750, 4500, 6000}));

    QWidget other;
    WidgetPlacement otherPlacement(other);
    EXPECT_TRUE(Functions::getWindowSettings(otherPlacement, "WindowPlacement\\Widget"));
    // The way back divides by the same factor, so whole pixels return unchanged.
    EXPECT_EQ(other.pos(), QPoint(100, 50));
    EXPECT_EQ(other.size(), QSize(400, 300));
}
