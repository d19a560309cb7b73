/*
 * Checks a picture button by its pixels: each state gets a picture of one plain colour, the button
 * is grabbed as an image, and the bounding box of each colour tells which picture was drawn and
 * where. Spies held in Events count the mouse signals alongside. The fixture gives a shown button
 * of 36 by 35 px, and the table of edge cases builds a new button of that size for each entry. The
 * last tests write and read a PropertyBag to see what design data keeps.
 */
#include "controls/common/picbutton.h"

#include "controls/common/propertybag.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace TessaryCCon;

namespace {

QPixmap solid(QColor color, QSize size = QSize(8, 8))
{
    QPixmap picture(size);
    picture.fill(color);
    return picture;
}

// Where the button shows pixels of `color`: their bounding box.
QRect regionOf(PicButton& button, QColor color)
{
    // An image with no such pixel gives a null rectangle, which is what {} means in the expected
    // values; the first hit replaces it, as uniting with a null rectangle yields the other one.
    const QImage image = button.grab().toImage();
    QRect region;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color)
                region |= QRect(x, y, 1, 1);
        }
    }
    return region;
}

QColor corner(PicButton& button)
{
    return button.grab().toImage().pixelColor(0, 0);
}

const QColor up(Qt::red);
const QColor down(Qt::blue);
const QColor disabled(Qt::green);

struct Shown {
    QRect up, down, disabled;
};

Shown shown(PicButton& button)
{
    return {regionOf(button, up), regionOf(button, down), regionOf(button, disabled)};
}

// Counts start when this is built, so it has to come after the preparation and before the mouse
// events under test.
struct Events {
    explicit Events(PicButton& button)
        : click(&button, &PicButton::Click)
        , mouseDown(&button, &PicButton::MouseDown)
        , mouseUp(&button, &PicButton::MouseUp)
    {
    }
    QSignalSpy click, mouseDown, mouseUp;
};

class PicButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        button.resize(36, 35);
        button.show();
    }
    void setThreePictures()
    {
        // The up picture goes in last: setting it fills whichever of the other two are missing,
        // and by now none is.
        button.setPictureDown(solid(down));
        button.setPictureDisabled(solid(disabled));
        button.setPictureUp(solid(up));
    }
    QPoint outside() const { return QPoint(button.width() + 5, 5); }

    PicButton button;
};

TEST_F(PicButtonTest, PictureCentredAndShiftedOnePixelWhileTheLeftButtonHoldsIt)
{
    setThreePictures();
    Events events(button);
    // An 8 by 8 picture in 36 by 35 px starts at (36 - 8) / 2 = 14 and (35 - 8) / 2 = 13, the half
    // dropped; pressed, it moves to 15, 14.
    EXPECT_EQ(shown(button).up, QRect(14, 13, 8, 8));

    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(shown(button).down, QRect(15, 14, 8, 8));
    EXPECT_EQ(events.mouseDown.count(), 1);
    EXPECT_EQ(events.mouseDown.at(0).at(0).value<qint16>(), 1);

    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(shown(button).up, QRect(14, 13, 8, 8));
    EXPECT_EQ(events.mouseUp.count(), 1);
    EXPECT_EQ(events.click.count(), 1);
}

TEST_F(PicButtonTest, StretchedPictureFillsTheInnerRectangle)
{
    setThreePictures();
    button.setStretch(true);
    // 3 px stay free at the left and top and 4 at the right and bottom, so the 29 by 28 picture
    // can shift by one pixel when pressed and still leave 3 px there.
    EXPECT_EQ(shown(button).up, QRect(3, 3, 36 - 7, 35 - 7));
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_EQ(shown(button).down, QRect(4, 4, 36 - 7, 35 - 7));
    QTest::mouseRelease(&button, Qt::LeftButton);
}

TEST_F(PicButtonTest, EdgeCases)
{
    // setUp runs before the spies are attached and act after, so the counts cover act alone. An
    // expected rectangle of {} says that the colour is nowhere to be seen.
    struct Case {
        const char* name;
        std::function<void(PicButton&)> setUp;
        std::function<void(PicButton&)> act;
        Shown expected;
        int mouseDowns, mouseUps, clicks;
    };
    // The first case has the up colour at the shifted place, since the up picture also stands in
    // for the missing down one.
    const QRect centred(14, 13, 8, 8);
    const QRect shifted(15, 14, 8, 8);
    const QPoint offButton(50, 5);
    const Case cases[] = {
        {"only the up picture shows in every state", [](PicButton& b) { b.setPictureUp(solid(up)); },
         [](PicButton& b) { QTest::mousePress(&b, Qt::LeftButton); }, {shifted, {}, {}}, 1, 0, 0},
        {"a disabled button raises nothing and keeps its disabled picture",
         [](PicButton& b) {
             b.setPictureDown(solid(down));
             b.setPictureDisabled(solid(disabled));
             b.setPictureUp(solid(up));
             b.setEnabled(false);
         },
         [](PicButton& b) { QTest::mouseClick(&b, Qt::LeftButton); }, {{}, {}, centred}, 0, 0, 0},
        {"enabled again draws up, whatever the state",
         [](PicButton& b) {
             b.setPictureDown(solid(down));
             b.setPictureUp(solid(up));
             // The Down state is set before the disabling, yet enabling must draw the up picture,
             // unshifted.
             b.setState(PicButton::Down);
             b.setEnabled(false);
         },
         [](PicButton& b) { b.setEnabled(true); }, {centred, {}, {}}, 0, 0, 0},
        {"a resize while disabled draws the state, not the disabled picture",
         [](PicButton& b) {
             b.setPictureDisabled(solid(disabled));
             b.setPictureUp(solid(up));
             // With 40 by 39 px the picture then starts at (40 - 8) / 2 = 16 and 15; it is the up
             // picture, though the button is still disabled.
             b.setEnabled(false);
         },
         [](PicButton& b) { b.resize(40, 39); }, {QRect(16, 15, 8, 8), {}, {}}, 0, 0, 0},
        {"a right press raises MouseDown and does not draw the down state",
         [](PicButton& b) {
             b.setPictureDown(solid(down));
             b.setPictureUp(solid(up));
         },
         [](PicButton& b) { QTest::mousePress(&b, Qt::RightButton); }, {centred, {}, {}}, 1, 0, 0},
        {"a release off the button draws up and raises MouseUp without Click",
         [](PicButton& b) {
             b.setPictureDown(solid(down));
             b.setPictureUp(solid(up));
         },
         [offButton](PicButton& b) {
             // x = 50 lies beyond the 36 px width, so the release counts as MouseUp but makes no
             // click.
             QTest::mousePress(&b, Qt::LeftButton);
             QTest::mouseMove(&b, offButton);
             QTest::mouseRelease(&b, Qt::LeftButton, {}, offButton);
         },
         {centred, {}, {}}, 1, 1, 0},
        {"border 0 still shifts the down picture",
         [](PicButton& b) {
             b.setBorder(0);
             b.setPictureDown(solid(down));
             b.setPictureUp(solid(up));
         },
         [](PicButton& b) { QTest::mousePress(&b, Qt::LeftButton); }, {{}, shifted, {}}, 1, 0, 0},
        {"another border value shifts nothing",
         [](PicButton& b) {
             b.setBorder(3);
             b.setPictureDown(solid(down));
             b.setPictureUp(solid(up));
         },
         [](PicButton& b) { QTest::mousePress(&b, Qt::LeftButton); }, {{}, centred, {}}, 1, 0, 0},
        {"a new down picture shows only at the next press",
         [](PicButton& b) { b.setPictureUp(solid(up)); },
         [](PicButton& b) { b.setPictureDown(solid(down)); }, {centred, {}, {}}, 0, 0, 0},
        {"a picture larger than the button is centred and clipped",
         [](PicButton& b) { b.setPictureUp(solid(up, QSize(50, 50))); }, [](PicButton&) {},
         {QRect(0, 0, 36, 35), {}, {}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Not the fixture's button: pictures, border and a press left unreleased would carry over
        // into the next case.
        PicButton b;
        b.resize(36, 35);
        b.show();
        c.setUp(b);
        Events events(b);
        c.act(b);
        const Shown s = shown(b);
        EXPECT_EQ(s.up, c.expected.up) << c.name;
        EXPECT_EQ(s.down, c.expected.down) << c.name;
        EXPECT_EQ(s.disabled, c.expected.disabled) << c.name;
        EXPECT_EQ(events.mouseDown.count(), c.mouseDowns) << c.name;
        EXPECT_EQ(events.mouseUp.count(), c.mouseUps) << c.name;
        EXPECT_EQ(events.click.count(), c.clicks) << c.name;
    }
}

TEST_F(PicButtonTest, EdgesFollowStateAndBorder)
{
    const QColor face = button.palette().color(QPalette::Button);
    // The corner pixel belongs to the edge, so its colour tells raised from sunken and, when it
    // equals the face, no edge at all.
    const QColor raised = corner(button);
    EXPECT_NE(raised, face);
    QTest::mousePress(&button, Qt::LeftButton);
    const QColor sunken = corner(button);
    EXPECT_NE(sunken, raised);
    EXPECT_NE(sunken, face);
    QTest::mouseRelease(&button, Qt::LeftButton);

    button.setBorder(0);
    EXPECT_EQ(corner(button), face);
    button.setBorder(2);
    EXPECT_NE(corner(button), face);
}

TEST_F(PicButtonTest, SettingTheUpPictureFillsTheMissingOnesAndReportsEach)
{
    QSignalSpy changes(&button, &PicButton::PropertyChanged);
    button.setPictureUp(solid(up));
    QStringList names;
    // PictureUp is reported last because the two missing pictures are filled first.
    for (const auto& change : changes)
        names << change.at(0).toString();
    EXPECT_EQ(names, QStringList({"PictureDown", "PictureDisabled", "PictureUp"}));
    EXPECT_FALSE(button.pictureDown().isNull());
    EXPECT_FALSE(button.pictureDisabled().isNull());
}

TEST_F(PicButtonTest, DesignDataKeepsOnlyWhatDiffersFromTheDefaults)
{
    setThreePictures();
    PropertyBag bag;
    button.writeProperties(bag);
    EXPECT_EQ(bag.names(), QStringList({"PictureUp", "PictureDown", "PictureDisabled"}));

    PicButton copy;
    // Values other than the defaults go in first, to show that reading a bag without Border and
    // Stretch puts 1 and false back instead of leaving them.
    copy.setBorder(2);
    copy.setStretch(true);
    copy.readProperties(bag);
    EXPECT_EQ(copy.border(), 1);
    EXPECT_TRUE(copy.isEnabled());
    EXPECT_EQ(copy.state(), 0);
    EXPECT_FALSE(copy.stretch());
    // Compared as images, because QPixmap has no equality; the colour also shows that loading the
    // up picture did not overwrite the down one.
    EXPECT_EQ(copy.pictureDown().toImage(), solid(down).toImage());

    button.setBorder(0);
    button.setStretch(true);
    button.setEnabled(false);
    button.setState(PicButton::Disabled);
    PropertyBag all;
    button.writeProperties(all);
    EXPECT_EQ(all.names(), QStringList({"Border", "Enabled", "State", "Stretch", "PictureUp", "PictureDown",
                                        "PictureDisabled"}));
    PicButton again;
    again.readProperties(all);
    EXPECT_EQ(again.border(), 0);
    EXPECT_FALSE(again.isEnabled());
    EXPECT_EQ(again.state(), PicButton::Disabled);
    EXPECT_TRUE(again.stretch());
}

TEST_F(PicButtonTest, DesignDataWithOnlyTheUpPictureLoadsNoOtherPicture)
{
    PropertyBag bag;
    bag.setRaw("Border", "thick");  // unreadable: skipped, the rest is read
    bag.setRaw("State", 1);
    bag.setRaw("PictureUp", solid(up));
    PicButton loaded;
    // Unlike setPictureUp, reading does not fill missing pictures, so the two stay null; the
    // unreadable Border leaves the default 1 in place.
    loaded.readProperties(bag);
    EXPECT_EQ(loaded.border(), 1);
    EXPECT_EQ(loaded.state(), 1);
    EXPECT_FALSE(loaded.pictureUp().isNull());
    EXPECT_TRUE(loaded.pictureDown().isNull());
    EXPECT_TRUE(loaded.pictureDisabled().isNull());
}

}  // namespace
