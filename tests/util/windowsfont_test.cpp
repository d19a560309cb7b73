/*
 * Keeps a font both as a LOGFONT description and as a QFont, and hands it to widgets. The
 * description comes from setWindowsFont or from the font dialog, whose answers are scripted here,
 * and the QFont is made from it. changeAllFonts needs a window handle and a font, both of which
 * chooseFont can supply in one call. Expected sizes assume a screen of 96 DPI.
 */
#include "util/windowsfont.h"

#include "util/prompt.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

using namespace TessaryUtil;

namespace {

TEST(WindowsFont, SetWindowsFontDescribesTheSizeInPixelsAtTheScreensDpi)
{
    WindowsFont font;
    // After the name come bold, italic, the size in points, strikethrough and underline.
    font.setWindowsFont("DejaVu Sans", false, true, 12, false, true);
    const LOGFONT described = font.windowsLogFont();
    EXPECT_EQ(described.lfHeight, -16);  // 12 points at 96 DPI
    EXPECT_EQ(described.lfWeight, 400);
    EXPECT_EQ(described.lfItalic, 1);
    EXPECT_EQ(described.lfUnderline, 1);
    EXPECT_EQ(described.lfStrikeOut, 0);
    EXPECT_EQ(described.lfCharSet, 1);
    EXPECT_EQ(WindowsFont::faceName(described), "DejaVu Sans");
    ASSERT_TRUE(font.font());
    EXPECT_EQ(font.font()->pixelSize(), 16);
    EXPECT_TRUE(font.font()->italic());

    // Flags asked off are off, also after a font that had them.
    font.setWindowsFont("DejaVu Sans", true, false, 9, false, false);
    EXPECT_EQ(font.windowsLogFont().lfWeight, 700);
    EXPECT_EQ(font.windowsLogFont().lfItalic, 0);
    EXPECT_EQ(font.windowsLogFont().lfUnderline, 0);
    // Nine points make 9 * 96 / 72 = 12 pixels; the height is negative as in the case above.
    EXPECT_EQ(font.windowsLogFont().lfHeight, -12);
    EXPECT_FALSE(font.font()->italic());
}

TEST(WindowsFont, FaceNamesKeepThirtyOneBytesCutBetweenCharacters)
{
    LOGFONT logFont;
    // The ä takes two bytes in UTF-8, so after 30 letters it would end at byte 32. It is left out
    // whole instead of being split, and the b after it goes too.
    WindowsFont::setFaceName(logFont, QString(30, 'a') + QString::fromUtf8("äb"));
    EXPECT_EQ(WindowsFont::faceName(logFont), QString(30, 'a'));
    WindowsFont::setFaceName(logFont, "Short");
    // Nothing of the longer name before may show behind a shorter one.
    EXPECT_EQ(WindowsFont::faceName(logFont), "Short");
}

TEST(WindowsFont, ChangeAllFontsNeedsAWindowAndAFont)
{
    QWidget window;
    WindowsFont font;
    ScopedScriptedPrompt scripted;
    // One answer for each of the two refusals, as each shows a message.
    scripted.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    EXPECT_FALSE(font.changeAllFonts());
    font.setWindowsHandle(&window);
    // The window is checked before the font, so the second message appears only once a handle is
    // set.
    EXPECT_FALSE(font.changeAllFonts());
    ASSERT_EQ(scripted.records().size(), 2);
    EXPECT_EQ(scripted.records()[0].text, "No valid windows handle");
    EXPECT_EQ(scripted.records()[1].text, "No valid font");
    for (const auto& record : scripted.records()) {
        EXPECT_EQ(record.title, QString());
        EXPECT_EQ(record.icon, PromptIcon::NoIcon);
    }
}

TEST(WindowsFont, TheChosenFontGoesToEveryWindowInside)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* outer = new QWidget;
    layout->addWidget(outer);
    auto* inner = new QLabel("text", outer);
    // Kept for the comparison below: the window itself must not take the font, only the widgets
    // inside it.
    const QFont windowFont = window.font();

    QFont chosen("DejaVu Serif");
    chosen.setPointSize(15);
    chosen.setBold(true);
    WindowsFont font;
    ScopedScriptedPrompt scripted;
    scripted.answerFont(chosen);
    ASSERT_TRUE(font.chooseFont(&window));
    EXPECT_EQ(font.windowsHandle(), &window);
    // Fifteen points make 15 * 96 / 72 = 20 pixels.
    EXPECT_EQ(font.windowsLogFont().lfHeight, -20);
    EXPECT_EQ(font.windowsLogFont().lfWeight, 700);
    ASSERT_TRUE(font.changeAllFonts());
    EXPECT_EQ(outer->font().family(), "DejaVu Serif");
    // `inner` sits two levels down, so the change has to go beyond direct children.
    EXPECT_EQ(inner->font().pixelSize(), 20);
    EXPECT_TRUE(inner->font().bold());
    EXPECT_EQ(window.font(), windowFont);

    QLabel single("single");
    // changeFont serves a single widget, here one outside the chosen window; 0 is its result on
    // success.
    EXPECT_EQ(font.changeFont(&single), 0);
    EXPECT_EQ(single.font().family(), "DejaVu Serif");
}

TEST(WindowsFont, ACancelledChoiceKeepsTheDescriptionAndSetsTheWindow)
{
    QWidget window;
    WindowsFont font;
    font.setWindowsFont("DejaVu Sans", false, false, 10, false, false);
    // A copy of the font, not of the pointer, because chooseFont makes the font object anew.
    const QFont before = *font.font();
    ScopedScriptedPrompt scripted;
    scripted.answerFont(std::nullopt);
    // Cancelling still counts as success, and the window is taken over all the same.
    EXPECT_TRUE(font.chooseFont(&window));
    EXPECT_EQ(font.windowsHandle(), &window);
    EXPECT_EQ(WindowsFont::faceName(font.windowsLogFont()), "DejaVu Sans");
    // Ten points make 13.33 pixels, rounded to 13.
    EXPECT_EQ(font.windowsLogFont().lfHeight, -13);
    ASSERT_TRUE(font.font());
    EXPECT_EQ(*font.font(), before);  // made again from the same description
    ASSERT_EQ(scripted.records().size(), 1);
    EXPECT_EQ(scripted.records()[0].kind, PromptKind::Font);
}

}  // namespace
