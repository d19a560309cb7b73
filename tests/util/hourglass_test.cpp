/*
 * Drives an Hourglass through setState and checks, after a call, both the pointer on show and the
 * value that state() gives back. Without an applied object the pointer is the application's
 * override cursor, which is shared by the whole process, so one left set would be seen by the
 * tests that follow. With an applied object the pointer goes to that widget instead. If the widget
 * has been destroyed, setState asks through the prompt, which a script answers here so that no
 * dialog blocks the run.
 */
#include "util/hourglass.h"

#include "util/prompt.h"

#include <QGuiApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace TessaryUtil;

namespace {

// The application's pointer: nullopt while no override cursor is set.
std::optional<Qt::CursorShape> applicationPointer()
{
    // Qt hands back the top of its override stack, or null when the stack is empty, so this tells
    // which shape is showing but not how many overrides lie below it.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

TEST(Hourglass, NestedWaitsKeepTheWaitPointerUntilTheOutermostEnds)
{
    // One call and what must hold right after it. `pointer` and `reads` are separate because they
    // can differ: kxArrowWEOn inside a wait reads back as kxArrowWEOn while Qt::WaitCursor stays
    // on show.
    struct Step {
        hourGlassState set;
        std::optional<Qt::CursorShape> pointer;
        hourGlassState reads;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Two kxHourglassOn calls need two kxHourglassOff calls: after the first, state() already
    // reads off but the wait pointer stays. A surplus Off is not counted as a debt, so the next On
    // shows the wait pointer at once.
    const Case cases[] = {
        {"nested waits",
         {{kxHourglassOn, Qt::WaitCursor, kxHourglassOn},
          {kxHourglassOn, Qt::WaitCursor, kxHourglassOn},
          {kxHourglassOff, Qt::WaitCursor, kxHourglassOff},
          {kxHourglassOff, std::nullopt, kxHourglassOff}}},
        {"off without a wait",
         {{kxHourglassOff, std::nullopt, kxHourglassOff}, {kxHourglassOn, Qt::WaitCursor, kxHourglassOn},
          {kxHourglassOff, std::nullopt, kxHourglassOff}}},
        {"I-beam only without a wait",
         {{kxIBeam, Qt::IBeamCursor, kxIBeam},
          {kxHourglassOn, Qt::WaitCursor, kxHourglassOn},
          {kxIBeam, Qt::WaitCursor, kxIBeam},
          {kxHourglassOff, std::nullopt, kxHourglassOff}}},
        {"sizing gives way to a wait",
         {{kxHourglassOn, Qt::WaitCursor, kxHourglassOn},
          {kxArrowWEOn, Qt::WaitCursor, kxArrowWEOn},
          {kxArrowWEOff, Qt::WaitCursor, kxArrowWEOff},
          {kxHourglassOff, std::nullopt, kxHourglassOff}}},
        {"sizing without a wait",
         {{kxArrowWEOn, Qt::SizeHorCursor, kxArrowWEOn}, {kxArrowWEOff, std::nullopt, kxHourglassOff}}},
        {"arrow with hourglass",
         {{kxArrowHourglassOn, Qt::BusyCursor, kxArrowHourglassOn},
          {kxArrowNSOn, Qt::BusyCursor, kxArrowNSOn},
          {kxHourglassOff, std::nullopt, kxHourglassOff}}},
        {"arrow with hourglass inside a wait",
         {{kxHourglassOn, Qt::WaitCursor, kxHourglassOn},
          {kxArrowHourglassOn, Qt::BusyCursor, kxArrowHourglassOn},
          {kxArrowHourglassOff, Qt::WaitCursor, kxArrowHourglassOff},
          {kxArrowHourglassOff, Qt::WaitCursor, kxArrowHourglassOff},
          {kxHourglassOff, std::nullopt, kxHourglassOff},
          {kxArrowHourglassOff, std::nullopt, kxHourglassOff}}},
    };
    for (const auto& c : cases) {
        // A new object for each case, so that no nesting depth carries over.
        Hourglass hourglass;
        EXPECT_EQ(hourglass.state(), kxHourglassOff);
        int index = 0;
        for (const auto& step : c.steps) {
            hourglass.setState(step.set);
            EXPECT_EQ(applicationPointer(), step.pointer) << c.name << ", step " << index;
            EXPECT_EQ(hourglass.state(), step.reads) << c.name << ", step " << index;
            ++index;
        }
        EXPECT_EQ(applicationPointer(), std::nullopt) << c.name;
    }
}

TEST(Hourglass, AWindowGetsThePointerInsteadOfTheApplication)
{
    QWidget window;
    Hourglass hourglass;
    hourglass.setAppliedObject(&window);
    hourglass.setState(kxHourglassOn);
    EXPECT_EQ(window.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(applicationPointer(), std::nullopt);
    hourglass.setState(kxHourglassOff);
    EXPECT_EQ(window.cursor().shape(), Qt::ArrowCursor);
}

TEST(Hourglass, AGoneWindowIsReportedAndTheStateKept)
{
    Hourglass hourglass;
    {
        // Destroyed at the end of this block, while the hourglass still has it as its applied
        // object.
        QWidget window;
        hourglass.setAppliedObject(&window);
    }
    ScopedScriptedPrompt scripted;
    // Queued before setState, because the question comes up inside that call.
    scripted.answer(PromptAnswer::Ok);
    hourglass.setState(kxHourglassOn);
    EXPECT_EQ(hourglass.state(), kxHourglassOn);
    ASSERT_EQ(scripted.records().size(), 1);
    EXPECT_TRUE(scripted.records()[0].text.contains("TessaryUtil.Hourglass"));
    EXPECT_TRUE(scripted.records()[0].text.contains("P_LET State"));
}

TEST(Hourglass, ALeftWaitPointerGoesWithTheObject)
{
    {
        // Goes out of scope without a kxHourglassOff, so its destructor has to take the override
        // away.
        Hourglass hourglass;
        hourglass.setState(kxHourglassOn);
        EXPECT_EQ(applicationPointer(), Qt::WaitCursor);
    }
    EXPECT_EQ(applicationPointer(), std::nullopt);
}

}  // namespace
