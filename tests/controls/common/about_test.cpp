/*
 * Checks the splash form and the about box that an About object shows: their texts, their geometry
 * in twips, and when they go away. The splash tests show the form first, then put the timer found
 * under SplashTimer::timerHost() in the hands of DrivenTimers, so that advance() decides how much
 * time has passed. That host is shared between tests, and each splash test ends with the form
 * hidden or its delay run out. The about box tests go through showAboutBox, which answers the
 * dialog from a script and runs the checks while it is up.
 */
#include "controls/common/about.h"

#include "controls/common/files.h"
#include "controls/common/frmabout.h"
#include "controls/common/frmsplash.h"
#include "controls/common/splashtimer.h"
#include "support/driventimers.h"
#include "support/textsfit.h"
#include "util/prompt.h"
#include "util/twips.h"

#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

#include <gtest/gtest.h>

using namespace TessaryCCon;
using TessaryTest::DrivenTimers;
using TessaryUtil::Twips::toPixels;

namespace {

template <typename T = QLabel>
T* part(const QWidget* form, const QString& name)
{
    // A control that is not found is recorded under its name and comes back as null, because the
    // non-fatal check lets the helper still return a value.
    T* found = form->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// The twips rectangle at `topLeft` as large as the widget's pixel size.
QRect placeOf(const QWidget* widget, QPointF topLeft)
{
    // One pixel is 15 twips. Sending the expected rectangle through toPixels too makes it round as
    // the rest of the twips geometry does, so 200 twips, 13.33 pixels, needs no rounding rule of
    // its own here.
    return toPixels(QRectF(topLeft, QSizeF(widget->width() * 15.0, widget->height() * 15.0)));
}

TEST(Splash, ClosesWhenItsTimerTicksAlsoAfterItsCallerLetGo)
{
    auto about = About::create();
    about->setVersion(QStringLiteral("7.5"));
    about->showSplashForm(1500, true, true);
    QPointer<frmSplash> splash = about->splashForm();
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    const Qt::WindowFlags flags = splash->windowFlags();
    EXPECT_TRUE(flags.testFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));

    // The name and delay match the timer that showSplashForm(1500, ...) started above.
    DrivenTimers timers(&SplashTimer::timerHost(), {{"tmrSplash", 1500}});
    // Nothing but the form's own lifetime is left after this: the QPointer watches the splash
    // without owning it, so it would turn null here if the form went with its About.
    about.reset();
    timers.advance(1499);
    ASSERT_TRUE(splash);
    EXPECT_TRUE(splash->isVisible());
    // This is the 1500th millisecond. The QPointer turns null only when the form is destroyed, so
    // the tick must delete the splash and not just hide it.
    timers.advance(1);
    EXPECT_FALSE(splash);
    EXPECT_FALSE(timers.isActive("tmrSplash"));
}

TEST(Splash, HiddenFirstLeavesNothingToFire)
{
    auto about = About::create();
    about->showSplashForm(1500, true, true);
    QPointer<frmSplash> splash = about->splashForm();
    DrivenTimers timers(&SplashTimer::timerHost(), {{"tmrSplash", 1500}});
    timers.advance(200);
    about->hideSplashForm();
    EXPECT_FALSE(splash);
    EXPECT_EQ(about->splashForm(), nullptr);
    EXPECT_FALSE(timers.isActive("tmrSplash"));
    // Runs far past the 1500 delay, so a tick still aimed at the deleted form would come up here.
    timers.advance(5000);
}

TEST(Splash, WithoutADelayNoTimerRuns)
{
    auto about = About::create();
    about->showSplashForm(0, false, false);
    ASSERT_TRUE(about->splashForm());
    EXPECT_FALSE(about->splashForm()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The lookup is dereferenced at once, so the timer object must exist under the host even when
    // the delay is 0; it just must not be running.
    EXPECT_FALSE(SplashTimer::timerHost().findChild<QTimer*>("tmrSplash")->isActive());
    about->hideSplashForm();
}

TEST(Splash, AClickClosesItOnlyWhenAsked)
{
    for (bool onClickClose : {false, true}) {
        auto about = About::create();
        about->showSplashForm(1500, true, onClickClose);
        QPointer<frmSplash> splash = about->splashForm();
        DrivenTimers timers(&SplashTimer::timerHost(), {{"tmrSplash", 1500}});
        // The point is in the coordinates of picSplash, so it has to lie inside that label for the
        // click to land.
        QTest::mouseClick(part(splash, "picSplash"), Qt::LeftButton, {}, QPoint(300, 200));
        // The form is still dereferenced after the click, so closing by click hides it but must
        // not delete it. The timer runs on in both rounds, and its tick at 1500 is what makes
        // splashForm() null.
        EXPECT_EQ(splash->isVisible(), !onClickClose);
        EXPECT_TRUE(timers.isActive("tmrSplash"));
        timers.advance(1500);
        EXPECT_FALSE(timers.isActive("tmrSplash"));
        EXPECT_EQ(about->splashForm(), nullptr);
    }
}

TEST(Splash, ShowsTheVersionsItHasAndLaysOutItsLabelsInTwips)
{
    // The four combinations of a present and an empty text; an empty one must hide its label,
    // while the geometry checks below hold for all four.
    const struct {
        const char* version;
        const char* longVersion;
    } cases[] = {{"7.5", "7.5.00.18"}, {"", "7.5.00.18"}, {"7.5", ""}, {"", ""}};
    for (const auto& c : cases) {
        auto about = About::create();
        about->setVersion(QString::fromUtf8(c.version));
        about->setLongVersion(QString::fromUtf8(c.longVersion));
        about->showSplashForm(0, true, true);
        const frmSplash* splash = about->splashForm();
        const QLabel* name = part(splash, "lblSplash(0)");
        const QLabel* version = part(splash, "lblSplash(1)");
        const QLabel* longVersion = part(splash, "lblSplash(2)");
        EXPECT_EQ(name->text(), "Tessary");
        // The first character of an empty C string is its terminator, so this compares the
        // visibility with whether a text was given.
        EXPECT_EQ(version->isVisible(), *c.version != 0) << c.version;
        EXPECT_EQ(longVersion->isVisible(), *c.longVersion != 0) << c.longVersion;
        if (*c.version) {
            EXPECT_EQ(version->text(), c.version);
        }
        if (*c.longVersion) {
            EXPECT_EQ(longVersion->text(), QStringLiteral("Version: ") + c.longVersion);
        }
        EXPECT_EQ(splash->size(), QSize(435, 252));

        EXPECT_EQ(name->geometry(), placeOf(name, {200, 600}));
        // The version starts 200 twips to the right of the name: a name 100 pixels wide gives 200
        // + 1500 + 200 = 1900.
        const double versionLeft = 200 + name->width() * 15.0 + 200;
        EXPECT_EQ(version->geometry(), placeOf(version, {versionLeft, 600}));
        // The rule lies 30 twips below the version label, and the long version another 60 below
        // the rule. With a version label 30 pixels high that is 600 + 450 + 30 = 1080 and then
        // 1140.
        const double ruleY = 600 + version->height() * 15.0 + 30;
        const QLine rule = toPixels(QLineF(190, ruleY, versionLeft + version->width() * 15.0 + 10, ruleY));
        // A QLine includes both its end points, hence the extra pixel: from x 13 to x 20 dx is 7,
        // but 8 pixels are covered.
        EXPECT_EQ(part<QFrame>(splash, "lblLine")->geometry(), QRect(rule.p1(), QSize(rule.dx() + 1, 1)));
        EXPECT_EQ(longVersion->geometry(), placeOf(longVersion, {200, ruleY + 60}));
        about->hideSplashForm();
    }
}

// The width a column of `list` needs for its texts.
int contentWidth(const QAbstractItemView& list, int column)
{
    // QTreeView makes this method protected while QAbstractItemView has it public, so the list has
    // to be passed as its base class.
    return list.sizeHintForColumn(column);
}

TEST(About, HidingWhatWasNeverShownDoesNothing)
{
    auto about = About::create();
    about->hideAboutForm();
    about->hideSplashForm();
    EXPECT_EQ(about->aboutForm(), nullptr);
    EXPECT_EQ(about->splashForm(), nullptr);
}

// Shows the about box of `about` and hands it to `inspect` while it is up.
void showAboutBox(About& about, const std::function<void(QDialog&)>& inspect)
{
    // Has to exist before the form is shown, since showAboutForm gets its answer from the script.
    TessaryUtil::ScopedScriptedPrompt prompt;
    prompt.answerDialog([&](QDialog& dialog) {
        inspect(dialog);
        return int(QDialog::Accepted);
    });
    about.showAboutForm(0);
    // Exactly one dialog may have come up; the fatal check also guards the two reads of record 0.
    // It leaves only this helper, so the calling test still goes on.
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, "About");
    EXPECT_EQ(prompt.records()[0].title, "About");
}

// This test never calls files(), which is what keeps the list and its caption hidden. With no
// version set, the second line falls back to "Version 7.4"; a version that was set replaces that
// whole phrase, as the next test shows.
TEST(AboutBox, WithoutAFileListShowsThreeLinesAndOK)
{
    auto about = About::create();
    showAboutBox(*about, [](QDialog& box) {
        EXPECT_EQ(part(&box, "lblInfo(0)")->text(), "Pendrel Halcyra");
        EXPECT_EQ(part(&box, "lblInfo(1)")->text(), "Tessary, Version 7.4");
        EXPECT_FALSE(part(&box, "lblInfo(2)")->text().isEmpty());
        for (int i = 0; i < 3; ++i) {
            const QLabel* info = part(&box, QStringLiteral("lblInfo(%1)").arg(i));
            // Each line sits one label height plus 60 twips below the one before, starting at 120.
            // With labels 17 pixels high the tops are 120, 435 and 750.
            EXPECT_EQ(info->geometry(), placeOf(info, {120, (info->height() * 15.0 + 60) * i + 120})) << i;
        }
        EXPECT_TRUE(part(&box, "lblFiles")->isHidden());
        EXPECT_TRUE(part<QTreeWidget>(&box, "lvwFiles")->isHidden());
        const auto* ok = part<QPushButton>(&box, "cmdOK");
        EXPECT_EQ(ok->text(), "&OK");
        EXPECT_TRUE(ok->isDefault());
        const QSizeF inner(box.width() * 15.0, box.height() * 15.0);
        // The button is 1095 by 375 twips, or 73 by 25 pixels, and keeps 60 twips, or 4 pixels,
        // from the right and the bottom edge of the box.
        EXPECT_EQ(ok->geometry(), toPixels(QRectF(inner.width() - 1095 - 60, inner.height() - 375 - 60, 1095, 375)));
    });
    EXPECT_NE(about->aboutForm(), nullptr);  // held until hidden
    about->hideAboutForm();
    EXPECT_EQ(about->aboutForm(), nullptr);
}

TEST(AboutBox, ListsTheFilesInTheOrderTheyWereAdded)
{
    auto about = About::create();
    about->setVersion(QStringLiteral("7.5"));
    // Asking for the collection is enough: the box then shows the list even though it has no rows
    // yet.
    about->files();
    showAboutBox(*about, [](QDialog& box) {
        EXPECT_EQ(part(&box, "lblInfo(1)")->text(), "Tessary, 7.5");
        EXPECT_FALSE(part(&box, "lblFiles")->isHidden());
        const auto* list = part<QTreeWidget>(&box, "lvwFiles");
        EXPECT_FALSE(list->isHidden());
        EXPECT_EQ(list->topLevelItemCount(), 0);
    });

    const QFileInfo sample(QString::fromUtf8(VERSION_SAMPLE_7_5));
    about->files().add(sample.fileName(), sample.absolutePath());
    // A file that does not exist still gets its row, with "?" as version and the zero date. The
    // trailing slash is gone in the Location column.
    about->files().add(QStringLiteral("libTessaryCDCon.so"), QStringLiteral("/nowhere/"));
    const QLocale locale = QLocale::system();
    // The zero of the automation date type is midnight of 30 December 1899, written in the
    // system's short format like the other dates.
    const QString zeroDate = locale.toString(QDate(1899, 12, 30), QLocale::ShortFormat) + QLatin1Char(' ')
                             + locale.toString(QTime(0, 0), QLocale::ShortFormat);
    // Items count from 1, so this is the sample, the first file added.
    const QString sampleDate = about->files().item(1)->fileDateString();
    showAboutBox(*about, [&](QDialog& box) {
        const auto* list = part<QTreeWidget>(&box, "lvwFiles");
        ASSERT_EQ(list->columnCount(), 4);
        const QStringList captions{"Name", "Version", "Date", "Location"};
        // The design widths at the least; a column as wide as its texts.
        const int widths[] = {96, 48, 72, 96};
        for (int column = 0; column < 4; ++column) {
            EXPECT_EQ(list->headerItem()->text(column), captions[column]);
            // The largest of three widths wins: texts needing 130 pixels under a header needing 60
            // widen a column designed at 96 to 130.
            EXPECT_EQ(list->columnWidth(column),
                      std::max({widths[column], contentWidth(*list, column),
                                list->header()->sectionSizeHint(column)}));
        }
        ASSERT_EQ(list->topLevelItemCount(), 2);
        const QStringList rows[] = {{sample.fileName(), "7.5.00.18", sampleDate, sample.absolutePath()},
                                    {"libTessaryCDCon.so", "?", zeroDate, "/nowhere"}};
        for (int row = 0; row < 2; ++row) {
            for (int column = 0; column < 4; ++column)
                EXPECT_EQ(list->topLevelItem(row)->text(column), rows[row][column]) << row << "," << column;
        }
        const QLabel* notice = part(&box, "lblInfo(2)");
        const QLabel* filesLabel = part(&box, "lblFiles");
        // The top of the third line by the same spacing as above; the caption follows two label
        // heights further down. Labels 17 pixels high give 750 and 750 + 510 = 1260.
        const double noticeTop = (notice->height() * 15.0 + 60) * 2 + 120;
        const double filesTop = noticeTop + 2 * notice->height() * 15.0;
        EXPECT_EQ(filesLabel->geometry(), toPixels(QRectF(120, filesTop, 4095, 255)));
        const double okTop = box.height() * 15.0 - 375 - 60;
        // The list starts 50 twips below the caption's 255. Its height works out so that it ends
        // 65 twips above the OK button, and its width leaves 120 twips on the left and 60 on the
        // right.
        EXPECT_EQ(list->geometry(),
                  toPixels(QRectF(120, filesTop + 255 + 50, box.width() * 15.0 - 180, okTop - 250 - filesTop - 120)));
    });
}

// At this platform's fonts every line, every column and every file of the
// box shows whole: the box grows beyond its design size of 4290 by 3720
// twips where they need it.
TEST(AboutBox, ShowsEveryTextWholeAndGrowsFromItsDesignSizeWhereItMust)
{
    auto about = About::create();
    const QFileInfo sample(QString::fromUtf8(VERSION_SAMPLE_7_5));
    for (int copy = 0; copy < 12; ++copy)
        about->files().add(sample.fileName(), sample.absolutePath());
    showAboutBox(*about, [](QDialog& box) {
        // Qt holds back resize events of hidden widgets until they are shown, so the viewport and
        // row rectangles measured below are final only after this.
        box.show();
        // Comparing the joined texts with an empty string makes a failure print which labels are
        // cut.
        EXPECT_EQ(TessaryTest::cutLabels(box).join(" | ").toStdString(), "");
        // The design size in pixels: 4290 / 15 = 286 and 3720 / 15 = 248.
        EXPECT_TRUE(box.width() >= 286 && box.height() >= 248);
        const auto* list = part<QTreeWidget>(&box, "lvwFiles");
        int total = 0;
        for (int column = 0; column < list->columnCount(); ++column) {
            EXPECT_GE(list->columnWidth(column), contentWidth(*list, column)) << column;
            total += list->columnWidth(column);
        }
        // The columns together must fit the viewport, or the list would need to scroll sideways.
        EXPECT_LE(total, list->viewport()->width());
        // The rectangle is in viewport coordinates, so a last row lying inside the viewport means
        // that no file has to be scrolled to.
        const QRect lastRow = list->visualItemRect(list->topLevelItem(list->topLevelItemCount() - 1));
        EXPECT_TRUE(list->viewport()->rect().contains(lastRow)) << lastRow.bottom();
        EXPECT_TRUE(box.rect().contains(list->geometry()));
    });
}

}  // namespace
