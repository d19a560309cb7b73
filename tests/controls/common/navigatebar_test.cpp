/*
 * Presses, holds and drags the six buttons of the navigation bar and checks the events, pictures
 * and places that result. Time is virtual: the bar's two timers advance only when a test says so,
 * which makes the repeat times exact. Holding a button starts timStart; when it expires, timClick
 * takes over and raises the event at its own interval until release, a move outside or
 * reachedBorder stops it. Further tests cover the layout in twips, the stored alignment and the
 * pictures behind the buttons.
 */
#include "controls/common/navigatebar.h"

#include "controls/common/imagecontrol.h"
#include "controls/common/propertybag.h"
#include "support/driventimers.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace TessaryCCon;
using TessaryTest::DrivenTimers;
using Button = NavigateBar::Button;

namespace {

// Ties a button to the signal it raises and tells whether holding it raises that signal
// repeatedly.
struct Kind {
    Button button;
    void (NavigateBar::*event)();
    bool repeats;
};

// The order matters: tests pick the previous page as kinds[1] and the next item as kinds[3]. The
// two buttons that jump to an end do not repeat.
const Kind kinds[] = {
    {NavigateBar::FirstItemButton, &NavigateBar::FirstItem, false},
    {NavigateBar::PreviousPageButton, &NavigateBar::PreviousPage, true},
    {NavigateBar::PreviousItemButton, &NavigateBar::PreviousItem, true},
    {NavigateBar::NextItemButton, &NavigateBar::NextItem, true},
    {NavigateBar::NextPageButton, &NavigateBar::NextPage, true},
    {NavigateBar::LastItemButton, &NavigateBar::LastItem, false},
};

// A vertical bar as the result grid places it, with its timers driven and the
// virtual times of the events of one button recorded.
class HeldBar {
public:
    explicit HeldBar(const Kind& kind) : kind_(kind)
    {
        // Set before the geometry, because places are worked out at a resize and not when the
        // alignment changes.
        bar.setAlignment(Vertical);
        bar.setGeometryTwips(QRectF(0, 0, 310, 3000));
        bar.show();
        // Stores the virtual time of each event, so a test can compare both the number and the
        // moments.
        QObject::connect(&bar, kind.event, [this] { times.push_back(timers.now()); });
        QObject::connect(&bar, &NavigateBar::MouseMove, [this] { ++moves; });
    }
    ImageControl* button() { return bar.buttonWidget(kind_.button); }
    QString picture() { return bar.pictureKey(kind_.button); }
    void press(Qt::MouseButton mouse = Qt::LeftButton) { QTest::mousePress(button(), mouse); }
    // A default point makes QTest use the centre of the widget, so a plain release lands on the
    // button and counts as a click.
    void release(Qt::MouseButton mouse = Qt::LeftButton, QPoint at = {}) { QTest::mouseRelease(button(), mouse, {}, at); }
    void moveTo(QPoint at) { QTest::mouseMove(button(), at); }

    NavigateBar bar;
    // Declared after the bar whose timers it drives, and so destroyed before it. The numbers are
    // the intervals in milliseconds.
    DrivenTimers timers{&bar, {{"timStart", 800}, {"timClick", 100}}};
    std::vector<qint64> times;
    int moves = 0;

private:
    Kind kind_;
};

// Lists the repeats from the first time up to and including the last one allowed: 900 to 1250
// gives 900, 1000, 1100 and 1200. Buttons that do not repeat give an empty list.
std::vector<qint64> repeatTimes(bool repeats, qint64 from, qint64 to)
{
    std::vector<qint64> result;
    for (qint64 t = from; repeats && t <= to; t += 100)
        result.push_back(t);
    return result;
}

TEST(NavigateBar, PressAndReleaseRaiseTheEventOnceAtTheRelease)
{
    for (const Kind& kind : kinds) {
        HeldBar held(kind);
        held.press();
        EXPECT_TRUE(held.times.empty()) << kind.button;
        // Well below the 800 ms of the start delay, so no repeat can mix with the click.
        held.timers.advance(250);
        held.release();
        EXPECT_EQ(held.times, std::vector<qint64>{250}) << kind.button;
        // The button stays the active one after its release.
        EXPECT_EQ(held.bar.activeButton(), kind.button);
    }
}

TEST(NavigateBar, HeldItemAndPageButtonsRepeatFrom900MsEvery100Ms)
{
    for (const Kind& kind : kinds) {
        HeldBar held(kind);
        held.press();
        held.timers.advance(1250);
        held.release();
        // The start delay of 800 and one interval of 100 put the first repeat at 900. The release
        // still adds its own click, so a repeating button ends with 900, 1000, 1100, 1200, 1250
        // and the others with 1250 alone.
        auto expected = repeatTimes(kind.repeats, 900, 1250);
        expected.push_back(1250);  // the click of the release
        EXPECT_EQ(held.times, expected) << kind.button;
        EXPECT_FALSE(held.timers.isActive("timStart"));
        EXPECT_FALSE(held.timers.isActive("timClick"));
    }
}

TEST(NavigateBar, DoubleClickRaisesTwiceAndLeavesTheButtonReleased)
{
    for (const Kind& kind : kinds) {
        HeldBar held(kind);
        QTest::mouseClick(held.button(), Qt::LeftButton);
        QTest::mouseDClick(held.button(), Qt::LeftButton);
        // The double click leaves the button held down, so a release has to be sent separately
        // before the picture returns to the raised one.
        EXPECT_TRUE(held.picture().endsWith("Down")) << kind.button;
        held.release();
        EXPECT_EQ(held.times.size(), 2u) << kind.button;
        EXPECT_TRUE(held.picture().endsWith("Up")) << kind.button;
    }
}

TEST(NavigateBar, RightButtonRepeatsAndItsMovesOnlyRaiseMouseMove)
{
    for (const Kind& kind : kinds) {
        HeldBar held(kind);
        held.press(Qt::RightButton);
        EXPECT_TRUE(held.picture().endsWith("Down")) << kind.button;
        // With the left button held, a move to such a point outside would release the button; with
        // the right one it must not.
        held.moveTo(QPoint(-20, -20));
        held.moveTo(QPoint(-30, -30));
        // Moves with another button than the primary one change nothing.
        EXPECT_TRUE(held.picture().endsWith("Down")) << kind.button;
        // The next item button is the exception: it raises no MouseMove for these moves.
        EXPECT_EQ(held.moves, kind.button == NavigateBar::NextItemButton ? 0 : 2) << kind.button;
        held.timers.advance(1000);
        held.release(Qt::RightButton);
        // The repeats at 900 and 1000 are all there is: unlike the left button, releasing the
        // right one adds no click.
        EXPECT_EQ(held.times, repeatTimes(kind.repeats, 900, 1000)) << kind.button;
        EXPECT_TRUE(held.picture().endsWith("Up")) << kind.button;
    }
}

TEST(NavigateBar, MovesOutsideAHeldButtonReleaseAndPressItInTurn)
{
    HeldBar held(kinds[1]);  // previous page
    held.press();
    EXPECT_EQ(held.picture(), "PrevPageDown");
    held.timers.advance(500);
    held.moveTo(QPoint(3, 3));  // inside: nothing changes
    EXPECT_EQ(held.picture(), "PrevPageDown");
    // The first move outside acts like a release: the start timer stops and no button is active
    // any more.
    held.moveTo(QPoint(-10, 5));
    EXPECT_EQ(held.picture(), "PrevPageUp");
    EXPECT_FALSE(held.timers.isActive("timStart"));
    EXPECT_EQ(held.bar.activeButton(), NavigateBar::NoButton);
    // Brings the clock to 1500. A timer left running would have raised events on the way.
    held.timers.advance(1000);
    EXPECT_TRUE(held.times.empty());

    held.moveTo(QPoint(-11, 5));  // pressed again: the start delay begins anew
    EXPECT_EQ(held.picture(), "PrevPageDown");
    // The press happens at 1500, so the start delay ends at 2300 and the first repeat follows at
    // 2400. The time held before the move does not count.
    EXPECT_EQ(held.timers.dueAt("timStart"), 1500 + 800);
    held.moveTo(QPoint(3, 3));  // back over the button changes nothing by itself
    held.timers.advance(1000);
    EXPECT_EQ(held.times, repeatTimes(true, 2400, 2500));

    // Another move outside releases the button again, so the repeats stop at two.
    held.moveTo(QPoint(-12, 5));
    held.release(Qt::LeftButton, QPoint(-12, 5));  // outside: no click
    EXPECT_EQ(held.times.size(), 2u);
    // Every move counts, inside or outside: the two to (3, 3) and the three beyond the left edge.
    EXPECT_EQ(held.moves, 5);
}

TEST(NavigateBar, ReachedBorderStopsTheRepeatAndShowsTheButtonReleased)
{
    HeldBar held(kinds[3]);  // next item
    held.press();
    held.timers.advance(1000);
    // Called while the button is still held, after the repeats at 900 and 1000. It stops both
    // timers and raises the picture but keeps the button active, so the later release still counts
    // as a click at 1500.
    held.bar.reachedBorder();
    EXPECT_EQ(held.picture(), "NextRowUp");
    EXPECT_FALSE(held.timers.isActive("timStart"));
    EXPECT_FALSE(held.timers.isActive("timClick"));
    EXPECT_EQ(held.bar.activeButton(), NavigateBar::NextItemButton);
    held.timers.advance(500);
    held.release();
    EXPECT_EQ(held.times, (std::vector<qint64>{900, 1000, 1500}));
}

TEST(NavigateBar, MovesOverThePanelRaiseMouseMoveInTwips)
{
    NavigateBar bar;
    bar.setGeometryTwips(QRectF(0, 0, 3000, 310));
    bar.show();
    QSignalSpy moves(&bar, &NavigateBar::MouseMove);
    QWidget* panel = bar.findChild<QWidget*>("picSpred");
    ASSERT_TRUE(panel);
    // Built by hand because QTest::mouseMove takes no modifier keys, and the Shift state is part
    // of what is checked.
    QMouseEvent move(QEvent::MouseMove, QPointF(100, 10), panel->mapToGlobal(QPointF(100, 10)), Qt::NoButton,
                     Qt::NoButton, Qt::ShiftModifier);
    QApplication::sendEvent(panel, &move);
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.at(0).at(0).value<qint16>(), 0);
    // Shift is passed on as 1. The position follows in twips at 15 per pixel, so (100, 10) becomes
    // 1500 and 150.
    EXPECT_EQ(moves.at(0).at(1).value<qint16>(), 1);
    EXPECT_EQ(moves.at(0).at(2).toFloat(), 1500.0f);
    EXPECT_EQ(moves.at(0).at(3).toFloat(), 150.0f);
}

// Where a button is expected to be, in twips relative to the bar.
struct Place {
    Button button;
    QRectF twips;
};

TEST(NavigateBar, LayoutInTwips)
{
    struct Case {
        std::int32_t alignment;
        QRectF size;
        std::vector<Place> places;
        QLineF lineLeft, lineRight;
    };
    // Buttons are squares of 232 twips. Three run on from the start at 0, 232 and 464, and three
    // are packed against the end. In the vertical bar that end is 2722 + 232 = 2954, which is 46
    // short of the height, and in the horizontal one 2748 + 232 = 2980, 20 short of the width.
    const Case cases[] = {
        {Vertical,
         QRectF(0, 0, 310, 3000),
         {{NavigateBar::FirstItemButton, QRectF(9, 0, 232, 232)},
          {NavigateBar::PreviousPageButton, QRectF(9, 232, 232, 232)},
          {NavigateBar::PreviousItemButton, QRectF(9, 464, 232, 232)},
          {NavigateBar::NextItemButton, QRectF(9, 2258, 232, 232)},
          {NavigateBar::NextPageButton, QRectF(9, 2490, 232, 232)},
          {NavigateBar::LastItemButton, QRectF(9, 2722, 232, 232)}},
         QLineF(3, 0, 3, 2954),
         QLineF(238, 0, 238, 2954)},
        {Horizontal,
         QRectF(0, 0, 3000, 310),
         {{NavigateBar::FirstItemButton, QRectF(0, 15, 232, 232)},
          {NavigateBar::PreviousPageButton, QRectF(232, 15, 232, 232)},
          {NavigateBar::PreviousItemButton, QRectF(464, 15, 232, 232)},
          {NavigateBar::NextItemButton, QRectF(2284, 15, 232, 232)},
          {NavigateBar::NextPageButton, QRectF(2516, 15, 232, 232)},
          {NavigateBar::LastItemButton, QRectF(2748, 15, 232, 232)}},
         QLineF(0, 241, 3000, 241),
         QLineF(0, 3, 3000, 3)},
    };
    for (const auto& c : cases) {
        NavigateBar bar;
        bar.setAlignment(c.alignment);
        bar.setGeometryTwips(c.size);
        bar.show();
        for (const auto& place : c.places) {
            EXPECT_EQ(bar.placeOf(place.button), place.twips) << c.alignment << " " << place.button;
            // The widget is compared through the same conversion to pixels, so rounding cannot
            // make the two disagree.
            EXPECT_EQ(bar.buttonWidget(place.button)->geometry(), TessaryUtil::Twips::toPixels(place.twips));
        }
        // In the vertical bar the lines stop with the last button at 2954, while in the horizontal
        // one they run the full 3000.
        EXPECT_EQ(bar.lineLeft(), c.lineLeft) << c.alignment;
        EXPECT_EQ(bar.lineRight(), c.lineRight) << c.alignment;
    }
}

TEST(NavigateBar, AlignmentChangesPicturesAtOncePlacesAtTheNextResize)
{
    NavigateBar bar;
    EXPECT_EQ(bar.pictureKey(NavigateBar::FirstItemButton), "FirstPageUp");  // vertical set at creation
    bar.setGeometryTwips(QRectF(0, 0, 3000, 310));
    bar.show();
    bar.setAlignment(Horizontal);
    EXPECT_EQ(bar.pictureKey(NavigateBar::FirstItemButton), "MostLeftUp");
    EXPECT_EQ(bar.pictureKey(NavigateBar::NextPageButton), "RightPageUp");
    // Taken before the switch back, to show that the switch alone moves nothing.
    const QRectF horizontalPlace = bar.placeOf(NavigateBar::NextPageButton);

    bar.setAlignment(Vertical);
    EXPECT_EQ(bar.pictureKey(NavigateBar::NextPageButton), "NextPageUp");
    EXPECT_EQ(bar.placeOf(NavigateBar::NextPageButton), horizontalPlace);
    // The resize is what applies the vertical layout: 3000 - 46 - 2 * 232 = 2490 for the next page
    // button.
    bar.setGeometryTwips(QRectF(0, 0, 310, 3000));
    EXPECT_EQ(bar.placeOf(NavigateBar::NextPageButton), QRectF(9, 2490, 232, 232));
}

TEST(NavigateBar, AlignmentIsStoredOnlyWhenNotHorizontal)
{
    NavigateBar bar;
    PropertyBag horizontal;
    bar.writeProperties(horizontal);
    // A new bar writes nothing, although it starts out with the vertical pictures.
    EXPECT_TRUE(horizontal.names().isEmpty());

    bar.setAlignment(Vertical);
    PropertyBag vertical;
    bar.writeProperties(vertical);
    EXPECT_EQ(vertical.names(), QStringList{"Alignment"});

    NavigateBar loaded;
    // Gives the bar the horizontal pictures first, so it shows that reading replaces the alignment
    // value and leaves the pictures behind.
    loaded.setAlignment(Horizontal);
    loaded.readProperties(vertical);
    EXPECT_EQ(loaded.alignment(), Vertical);
    EXPECT_EQ(loaded.pictureKey(NavigateBar::FirstItemButton), "MostLeftUp");  // reading changes no picture
}

TEST(NavigateBar, AMissingImageIsReportedAndThePressGoesOn)
{
    // Has to exist before the press, so that the error prompt is recorded here instead of being
    // shown.
    TessaryUtil::ScopedScriptedPrompt prompt;
    HeldBar held(kinds[3]);  // next item, vertical
    // Takes away the picture that pressing this button needs, so the press itself runs into the
    // error.
    held.bar.imageStore().remove("NextRowDown");
    held.press();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).title, "Unexpected Error:");
    EXPECT_EQ(prompt.records().at(0).text,
              "Module:\tNavigateBar\r\nFunction:\tcmdNextItem_MouseDown_aux\r\nError No:\t35601\r\n"
              "Error:\tElement not found");
    held.release();
    // The failed picture did not end the handling of the press: the release still raises NextItem
    // once.
    EXPECT_EQ(held.times.size(), 1u);
}

}  // namespace

namespace {

TEST(NavigateBar, ImageStoreHoldsTheTwentyFourPicturesWithSunkenTwins)
{
    NavigateBar bar;
    const QStringList keys = bar.imageStore().keys();
    // The comparison covers the order of the keys as well as their names.
    EXPECT_EQ(keys, QStringList({"PrevPageDown", "NextRowDown",   "PrevRowUp",    "PrevRowDown",  "NextPageUp",
                                 "NextPageDown", "FirstPageUp",   "FirstPageDown", "LastPageUp",  "LastPageDown",
                                 "PrevPageUp",   "NextRowUp",     "ItemLeftUp",   "ItemLeftDown", "ItemRightDown",
                                 "ItemRightUp",  "LeftPageUp",    "LeftPageDown", "RightPageDown", "RightPageUp",
                                 "MostLeftUp",   "MostLeftDown",  "MostRightUp",  "MostRightDown"}));
    for (const QString& key : keys) {
        const QImage image = bar.imageStore().picture(key).toImage();
        // The last page pictures are one pixel lower and the MostLeft and MostRight ones one pixel
        // narrower than the others.
        const QSize expected = key.startsWith("LastPage") ? QSize(15, 14)
                             : key.startsWith("Most")     ? QSize(14, 15)
                                                          : QSize(15, 15);
        EXPECT_EQ(image.size(), expected) << key.toStdString();
        // Pressed pictures get only the size check on their own turn; their colours are compared
        // together with the raised twin.
        if (!key.endsWith("Up"))
            continue;
        // The pressed twin has the frame colours exchanged and the same face.
        const QImage pressed = bar.imageStore().picture(key.chopped(2) + "Down").toImage();
        // Worked out from the picture because the sizes differ: a 15 by 14 picture has its last
        // pixel at (14, 13).
        const QPoint farCorner(image.width() - 1, image.height() - 1);
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white)) << key.toStdString();
        EXPECT_EQ(pressed.pixelColor(0, 0), image.pixelColor(farCorner)) << key.toStdString();
        EXPECT_EQ(pressed.pixelColor(farCorner), image.pixelColor(0, 0)) << key.toStdString();
        EXPECT_EQ(image.pixelColor(1, 1), QColor(198, 198, 198)) << key.toStdString();
    }
}

}  // namespace
