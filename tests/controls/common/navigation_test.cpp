/*
 * Drives a row navigator from outside: the tests set rows and totals, press its four picture
 * buttons and compare the counter text, the signals, the picture keys and the places in twips. The
 * Stepping fixture plays the host: each NextRow is recorded with the driven time and answered with
 * a new current row, so a held button is seen to report a row that changes between repeats. In
 * those tests time moves by advance(), which lets the expected times be exact.
 */
#include "controls/common/navigation.h"

#include "controls/common/imagecontrol.h"
#include "support/driventimers.h"
#include "util/prompt.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace TessaryCCon;
using TessaryTest::DrivenTimers;

namespace {

TEST(Navigation, RowInfoShowsQuestionMarksForValuesBelowZero)
{
    Navigation navigation;
    EXPECT_EQ(navigation.rowInfo(), "? / ?");
    const struct {
        std::int32_t current, total;
        const char* shown;
    } cases[] = {{-1, 10, "? / 10"}, {5, -1, "5 / ?"}, {0, 0, "0 / 0"}, {12, 240, "12 / 240"}};
    // One bar serves all four cases, so both values are set before the text is read. 5 of -1 gives
    // "5 / ?", while 0 is a real value and not an unknown one. The getters still return the
    // negative numbers as they were set.
    for (const auto& c : cases) {
        navigation.setCurrentRow(c.current);
        navigation.setTotalRows(c.total);
        EXPECT_EQ(navigation.rowInfo(), c.shown);
        EXPECT_EQ(navigation.currentRow(), c.current);
        EXPECT_EQ(navigation.totalRows(), c.total);
    }
}

// A row navigator whose host steps currentRow on every NextRow, as the Form
// Dialog does, with its timers driven.
class Stepping : public ::testing::Test {
protected:
    void SetUp() override
    {
        navigation.setGeometryTwips(QRectF(0, 0, 3750, 300));
        navigation.show();
        navigation.setCurrentRow(5);
        // The pair is recorded before the row moves on, so next holds the row the signal carried;
        // the new row is what the following repeat will report.
        QObject::connect(&navigation, &Navigation::NextRow, [this](qint32 row) {
            next.push_back({timers.now(), row});
            navigation.setCurrentRow(row + 1);
        });
    }
    ImageControl* button(Navigation::Part part) { return navigation.buttonWidget(part); }

    Navigation navigation;
    // Declared after navigation because it takes its address, and so destroyed before it. The two
    // intervals add up: timStart runs 1000 ms, then timClick ticks each 100 ms, which puts the
    // first repeat at 1100.
    DrivenTimers timers{&navigation, {{"timStart", 1000}, {"timClick", 100}}};
    std::vector<std::pair<qint64, qint32>> next;
};

TEST_F(Stepping, HoldingNextRepeatsFrom1100MsWithTheRowOfThatMoment)
{
    QTest::mousePress(button(Navigation::NextButton), Qt::LeftButton);
    EXPECT_EQ(navigation.pictureKey(Navigation::NextButton), "NextDown");
    // Ticks at 1100, 1200 and 1300 report rows 5, 6 and 7; the release at 1350 is a click as well
    // and adds row 8.
    timers.advance(1350);
    QTest::mouseRelease(button(Navigation::NextButton), Qt::LeftButton);
    const std::vector<std::pair<qint64, qint32>> expected = {{1100, 5}, {1200, 6}, {1300, 7}, {1350, 8}};
    EXPECT_EQ(next, expected);
    EXPECT_EQ(navigation.pictureKey(Navigation::NextButton), "NextUp");
    EXPECT_FALSE(timers.isActive("timClick"));
}

TEST_F(Stepping, FirstAndLastStepOnceAtTheRelease)
{
    for (auto part : {Navigation::FirstButton, Navigation::LastButton}) {
        QSignalSpy first(&navigation, &Navigation::FirstRow);
        QSignalSpy last(&navigation, &Navigation::LastRow);
        QTest::mousePress(button(part), Qt::LeftButton);
        // 2000 ms is well past the 1100 at which a held Next button would have repeated, so a
        // count of 0 shows that these two do not repeat.
        timers.advance(2000);
        EXPECT_EQ(first.count() + last.count(), 0);
        QTest::mouseRelease(button(part), Qt::LeftButton);
        EXPECT_EQ(first.count(), part == Navigation::FirstButton ? 1 : 0);
        EXPECT_EQ(last.count(), part == Navigation::LastButton ? 1 : 0);
    }
}

TEST_F(Stepping, DraggingOffShowsUpButTheRepeatGoesOnUntilTheRelease)
{
    ImageControl* held = button(Navigation::NextButton);
    QTest::mousePress(held, Qt::LeftButton);
    QTest::mouseMove(held, QPoint(-5, 3));
    EXPECT_EQ(navigation.pictureKey(Navigation::NextButton), "NextUp");
    QTest::mouseMove(held, QPoint(3, 3));  // back over it: the down picture does not return
    EXPECT_EQ(navigation.pictureKey(Navigation::NextButton), "NextUp");
    // The ticks at 1100 and 1200 fall within 1250 ms, hence two steps although the button is drawn
    // up.
    timers.advance(1250);
    EXPECT_EQ(next.size(), 2u);
    QTest::mouseRelease(held, Qt::LeftButton, {}, QPoint(-5, 3));
    EXPECT_EQ(next.size(), 2u);  // released off the button: no click
}

TEST_F(Stepping, DoubleClickStepsTwice)
{
    QTest::mouseClick(button(Navigation::NextButton), Qt::LeftButton);
    // Qt hands a widget the second press of a double click as a double-click event and not as a
    // press, so a bar that listened to presses alone would step once here.
    QTest::mouseDClick(button(Navigation::NextButton), Qt::LeftButton);
    QTest::mouseRelease(button(Navigation::NextButton), Qt::LeftButton);
    EXPECT_EQ(next.size(), 2u);
}

TEST_F(Stepping, AnErrorIsRaisedAsTheErrorEventAndNothingIsShown)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    QSignalSpy errors(&navigation, &Navigation::Error);
    // Without this picture the press cannot show its down state, which makes the press routine
    // fail.
    navigation.imageStore().remove("NextDown");
    QTest::mousePress(button(Navigation::NextButton), Qt::LeftButton);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toString(), "BrivanexNavigation.Navigation");
    EXPECT_EQ(errors.at(0).at(1).toString(), "cmdNext_MouseDown_aux");
    EXPECT_EQ(errors.at(0).at(2).toInt(), 35601);
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_FALSE(timers.isActive("timStart"));  // the press routine ended at the error
}

TEST(Navigation, EveryButtonHasItsUpAndDownPicture)
{
    Navigation navigation;
    for (const QString& key : navigation.imageStore().keys())
        EXPECT_EQ(navigation.imageStore().picture(key).size(), QSize(16, 16)) << key.toStdString();
    // Four buttons with two pictures each make 8; without this count the loop above would pass on
    // an empty store.
    EXPECT_EQ(navigation.imageStore().keys().size(), 8);
}

TEST(Navigation, LayoutInTwips)
{
    using P = Navigation::Part;
    struct Case {
        const char* name;
        QSizeF size;
        std::vector<std::pair<P, QRectF>> places;
    };
    // Places are in twips at 15 to the pixel. In a bar of 250 by 20 px the 80 px label starts at
    // (250 - 80) / 2 = 85 px, or 1275, and is 20 - 8 = 12 px high, or 180. At 30 px it is 13 px
    // high and starts at (30 - 13) / 2 = 8.5 px, or 127.5. The buttons are 4 px less high than the
    // panel.
    const Case cases[] = {
        {"a bar 20 px high",
         {3750, 300},
         {{P::Panel, {0, 0, 3750, 300}},
          {P::FirstButton, {30, 30, 240, 240}},
          {P::PreviousButton, {270, 30, 240, 240}},
          {P::NextButton, {3240, 30, 240, 240}},
          {P::LastButton, {3495, 30, 240, 240}},
          {P::RowInfo, {1275, 60, 1200, 180}}}},
        {"a panel of 21 px or more centres a 13 px label",
         {3750, 450},
         {{P::Panel, {0, 0, 3750, 450}}, {P::FirstButton, {30, 30, 240, 390}}, {P::RowInfo, {1275, 127.5, 1200, 195}}}},
        {"narrower than 64 px keeps the horizontal places",
         {900, 450},
         {{P::Panel, {0, 0, 3525, 450}},
          {P::NextButton, {3015, 30, 240, 390}},
          {P::LastButton, {3255, 30, 240, 390}},
          {P::RowInfo, {1140, 127.5, 1200, 195}}}},
        {"lower than 6 px keeps the heights",
         {3750, 75},
         {{P::Panel, {0, 0, 3750, 300}}, {P::FirstButton, {30, 30, 240, 240}}, {P::RowInfo, {1275, 60, 1200, 195}}}},
        {"a panel of 8 to 20 px puts the label 4 px from the top",
         {3750, 150},
         {{P::Panel, {0, 0, 3750, 150}}, {P::LastButton, {3495, 30, 240, 90}}, {P::RowInfo, {1275, 60, 1200, 30}}}},
        {"a panel below 8 px gets a label of no height",
         {3750, 105},
         {{P::Panel, {0, 0, 3750, 105}}, {P::FirstButton, {30, 30, 240, 45}}, {P::RowInfo, {1275, 60, 1200, 0}}}},
    };
    for (const auto& c : cases) {
        // A new bar for each case, because sizes below the limits keep earlier places and would
        // otherwise show those of the case before.
        Navigation navigation;
        navigation.setGeometryTwips(QRectF(QPointF(0, 0), c.size));
        navigation.show();
        for (const auto& [part, twips] : c.places)
            EXPECT_EQ(navigation.placeOf(part), twips) << c.name << ", part " << part;
    }
}

// At the width it asks for, the bar shows counters of up to ten digits whole
// between its buttons, whatever the font.
TEST(Navigation, TheCounterFitsBetweenTheButtonsInEveryFont)
{
    const QFont kept = QApplication::font();
    const struct {
        std::int32_t current, total;
    } counters[] = {{1, 1}, {100000, 100000}, {1234567890, 2147483647}};
    for (const char* family : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"}) {
        QApplication::setFont(QFont(QString::fromLatin1(family)));
        Navigation navigation;
        navigation.resize(navigation.sizeHint());
        navigation.show();
        const auto* label = navigation.findChild<QLabel*>("lblRowInfo");
        for (const auto& c : counters) {
            navigation.setCurrentRow(c.current);
            navigation.setTotalRows(c.total);
            // A label's size hint is the width its text needs, so a narrower label would cut
            // digits off.
            EXPECT_GE(label->width(), label->sizeHint().width()) << family << ": " << label->text().toStdString();
            EXPECT_GT(label->x(), navigation.buttonWidget(Navigation::PreviousButton)->geometry().right()) << family;
            EXPECT_LT(label->geometry().right(), navigation.buttonWidget(Navigation::NextButton)->x()) << family;
        }
    }
    // The application font is shared by all tests in the process and has to be put back.
    QApplication::setFont(kept);
}

}  // namespace
