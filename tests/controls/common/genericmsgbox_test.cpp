/*
 * Runs the message box through a scripted prompt, whose script receives the dialog, acts on it as
 * a user would and returns its answer to GenericMsgBox::show. The script has to be registered with
 * answerDialog before show is called, because it runs inside that call. The checks cover the
 * layout in twips, the button that each way of answering yields, and what happens when the owner
 * window is destroyed or a button index is out of range.
 */
#include "controls/common/genericmsgbox.h"

#include "controls/common/genmsgbox.h"
#include "util/prompt.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace TessaryCCon;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Shows the box as the prompt would, hands it to `act` and returns what the
// dialog answered.
ScopedScriptedPrompt::DialogScript showing(std::function<void(GenMsgBox&)> act)
{
    // The action is captured by value, since the script runs after this function has returned. The
    // cast to a reference throws if the prompt hands over another kind of dialog.
    return [act](QDialog& dialog) {
        auto& box = dynamic_cast<GenMsgBox&>(dialog);
        box.show();
        // Focus needs an active window, and the pending events have to be handled before the
        // action looks at focus or sends keys.
        QApplication::setActiveWindow(&box);
        QApplication::processEvents();
        act(box);
        return box.result();
    };
}

void pressEscape(GenMsgBox& box)
{
    QTest::keyClick(box.buttonWidget(0), Qt::Key_Escape);
}

TEST(GenericMsgBox, WidthFollowsTheShownButtons)
{
    struct Case {
        std::vector<int> buttons;
        double width;
        std::vector<double> lefts;  // of the shown buttons, in index order
    };
    // The width is 280 plus 1700 for each shown button: three give 280 + 5100 = 5380. Shown
    // buttons start at 200 and follow every 1700, and a hidden one leaves no gap, so button 2
    // moves to 1900 when button 1 is missing.
    const Case cases[] = {
        {{0, 1, 2, 3}, 7080, {200, 1900, 3600, 5300}},
        {{0, 2, 3}, 5380, {200, 1900, 3600}},
        {{1, 2}, 3680, {200, 1900}},
        {{3}, 1980, {200}},
        {{}, 280, {}},
    };
    for (const auto& c : cases) {
        ScopedScriptedPrompt prompt;
        GenericMsgBox box;
        for (int index : c.buttons)
            box.setButton(qint16(index), QStringLiteral("Choice %1").arg(index));
        double width = 0;
        std::vector<double> lefts;
        // Capturing locals by reference works because the script runs within box.show() below,
        // while they are still alive.
        prompt.answerDialog(showing([&](GenMsgBox& dialog) {
            width = dialog.boxTwips().width();
            for (int index : c.buttons)
                lefts.push_back(dialog.buttonTwips(index).left());
            EXPECT_EQ(dialog.textTwips().width(), width - 580);
            pressEscape(dialog);
        }));
        // No escape button was set, so Esc answers 0 even where button 0 is not shown.
        EXPECT_EQ(box.show(), 0);
        EXPECT_EQ(width, c.width) << c.buttons.size() << " buttons";
        EXPECT_EQ(lefts, c.lefts);
        EXPECT_TRUE(prompt.unanswered().isEmpty());
    }
}

TEST(GenericMsgBox, AnswersTheClickedButtonEnterOnTheDefaultOrTheEscapeButton)
{
    struct Case {
        const char* name;
        int defaultButton;
        int escapeButton;  // -1: never set
        std::function<void(GenMsgBox&)> act;
        int answer;
    };
    const Case cases[] = {
        {"click", 0, 3, [](GenMsgBox& box) { QTest::mouseClick(box.buttonWidget(2), Qt::LeftButton); }, 2},
        {"Enter on the default button", 1, 3,
         [](GenMsgBox& box) {
             EXPECT_EQ(box.focusWidget(), box.buttonWidget(1));
             QTest::keyClick(box.focusWidget(), Qt::Key_Return);
         },
         1},
        {"Esc", 0, 3, pressEscape, 3},
        {"Esc on the text", 0, 3, [](GenMsgBox& box) { QTest::keyClick(box.findChild<QWidget*>("lblText"), Qt::Key_Escape); }, 3},
        {"Esc without an escape button", 0, -1, pressEscape, 0},
        {"a close request is refused", 0, 2,
         [](GenMsgBox& box) {
             // The refused close leaves the box open without an answer, so Esc has to end it,
             // giving the escape button 2.
             EXPECT_FALSE(box.close());
             EXPECT_TRUE(box.isVisible());
             pressEscape(box);
         },
         2},
    };
    for (const auto& c : cases) {
        ScopedScriptedPrompt prompt;
        GenericMsgBox box;
        box.setCaption("Table Editor");
        box.setText("Create the table before closing?");
        for (qint16 index = 0; index < 4; ++index)
            box.setButton(index, QStringLiteral("Button %1").arg(index));
        box.setDefaultButton(qint16(c.defaultButton));
        // For -1 the setter is not called at all, which tests the state of a box that never had an
        // escape button.
        if (c.escapeButton >= 0)
            box.setEscapeButton(qint16(c.escapeButton));
        prompt.answerDialog(showing(c.act));
        EXPECT_EQ(box.show(), c.answer) << c.name;
        ASSERT_EQ(prompt.records().size(), 1) << c.name;
        EXPECT_EQ(prompt.records().at(0).text, "GenMsgBox");
        EXPECT_EQ(prompt.records().at(0).title, "Table Editor");
    }
}

TEST(GenericMsgBox, AHiddenDefaultButtonGetsNoFocus)
{
    ScopedScriptedPrompt prompt;
    GenericMsgBox box;
    box.setButton(0, "Yes");
    box.setButton(1, "No");
    // Button 3 was given no caption and therefore stays hidden.
    box.setDefaultButton(3);
    prompt.answerDialog(showing([](GenMsgBox& dialog) {
        // hasFocus is also false in an inactive window, so the window's own focus widget is
        // checked as well.
        EXPECT_FALSE(dialog.buttonWidget(3)->hasFocus());
        EXPECT_NE(dialog.focusWidget(), dialog.buttonWidget(3));
        pressEscape(dialog);
    }));
    EXPECT_EQ(box.show(), 0);
}

TEST(GenericMsgBox, TheTextIsAWholeNumberOfLinesAboveTheButtons)
{
    ScopedScriptedPrompt prompt;
    GenericMsgBox box;
    box.setButton(0, "OK");
    box.setText(QString("The table holds unsaved data. ").repeated(12) + "\nLast line.");
    prompt.answerDialog(showing([](GenMsgBox& dialog) {
        // Converts pixels to twips at 15 per pixel. Line spacing is a whole number, so the
        // products are exact and the remainder below can be compared with 0.0.
        const double lineTwips = QFontMetrics(dialog.findChild<QWidget*>("lblText")->font()).lineSpacing() * 15.0;
        const double height = dialog.textTwips().height();
        EXPECT_GE(height, 3 * lineTwips);
        EXPECT_EQ(std::fmod(height, lineTwips), 0.0);
        EXPECT_EQ(dialog.buttonTwips(0).top(), height + 600);
        // From top to bottom: 600 between the text height and the button top, then 550 for the
        // button row, and 325 for the rest of the box.
        EXPECT_EQ(dialog.boxTwips().height(), 325 + height + 600 + 550);
        pressEscape(dialog);
    }));
    box.show();
}

TEST(GenericMsgBox, BelongsToItsOwnersWindowAndAnswersZeroWhenThatWindowGoes)
{
    ScopedScriptedPrompt prompt;
    // A plain pointer, because the second script deletes this window itself.
    auto* owner = new QWidget;
    auto* child = new QWidget(owner);
    GenericMsgBox box;
    box.setButton(0, "OK");
    box.setButton(1, "Cancel");
    prompt.answerDialog(showing([&](GenMsgBox& dialog) {
        // The box was given the child but takes the top-level window around it as parent.
        EXPECT_EQ(dialog.parentWidget(), owner);
        QTest::mouseClick(dialog.buttonWidget(1), Qt::LeftButton);
    }));
    EXPECT_EQ(box.show(child), 1);

    // With 3 as the escape answer, the 0 expected below cannot come from Esc.
    box.setEscapeButton(3);
    prompt.answerDialog([&](QDialog&) {
        // The dialog is a child of this window and is destroyed here, so the script must not touch
        // it afterwards.
        delete owner;  // the owner's window closes, the box with it
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(box.show(child), 0);
    // Reading the text once the box is gone gives an empty string and reports an error through the
    // prompt instead of crashing.
    EXPECT_EQ(box.text(), QString());
    EXPECT_EQ(prompt.records().last().title, "Unexpected Error:");  // the text of a box that is gone
}

TEST(GenericMsgBox, AnIndexBeyondThreeIsReported)
{
    ScopedScriptedPrompt prompt;
    GenericMsgBox box;
    // Valid indices are 0 to 3. The setter does not throw but shows the error as a prompt, which
    // is what gets recorded.
    box.setButton(4, "Fifth");
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).title, "Unexpected Error:");
    EXPECT_EQ(prompt.records().at(0).text,
              "Module:\tTessary.GenericMsgBoxForm\r\nFunction:\tP_LET_Button\r\nError No:\t340\r\n"
              "Error:\tControl array element '4' doesn't exist");
    // Untouched captions count from 1 while indices count from 0, so index 1 reads "Button2".
    EXPECT_EQ(box.button(1), "Button2");
}

}  // namespace
