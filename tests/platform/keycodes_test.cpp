/*
 * Runs Qt key, modifier and button values through keyCode, shiftMask and buttonMask and compares
 * the results with tables. One table holds literal numbers and another the named constants, so a
 * constant and a conversion that drift apart, or change together, are both noticed. Modifiers and
 * buttons share a third table, because both functions must return the same bits row by row. The
 * tests hold no shared state and can run in any order.
 */
#include "platform/keycodes/keycodes.h"

#include <QKeySequence>

#include <gtest/gtest.h>

using namespace PlatformKeys;

// Every key the controls convert, with the number the classic events carry.
TEST(KeyCodes, QtKeysBecomeTheirClassicKeyCodes)
{
    struct Case {
        int qtKey;
        int code;
    };
    // Keys may share a code: Tab and Backtab both give 9, Return and Enter both 13, so a code
    // can't be turned back into one Qt key. F24 lies 23 above F1, 112 + 23 = 135, and F25 already
    // gives 0.
    const Case cases[] = {
        {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},   {Qt::Key_Return, 13},
        {Qt::Key_Enter, 13},     {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},  {Qt::Key_Alt, 18},
        {Qt::Key_Pause, 19},     {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},   {Qt::Key_Space, 32},
        {Qt::Key_PageUp, 33},    {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},      {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},      {Qt::Key_Up, 38},       {Qt::Key_Right, 39},    {Qt::Key_Down, 40},
        {Qt::Key_Insert, 45},    {Qt::Key_Delete, 46},   {Qt::Key_0, 48},        {Qt::Key_9, 57},
        {Qt::Key_A, 65},         {Qt::Key_C, 67},        {Qt::Key_S, 83},        {Qt::Key_V, 86},
        {Qt::Key_Z, 90},         {Qt::Key_Menu, 93},     {Qt::Key_F1, 112},      {Qt::Key_F2, 113},
        {Qt::Key_F5, 116},       {Qt::Key_F8, 119},      {Qt::Key_F12, 123},     {Qt::Key_F24, 135},
        // Keys without a classic code.
        {Qt::Key_Print, 0},      {Qt::Key_NumLock, 0},   {Qt::Key_F25, 0},       {Qt::Key_Exclam, 0},
        {Qt::Key_unknown, 0},
    };
    // The key's name goes into the failure message, since two rows can expect the same number.
    for (const Case& c : cases)
        EXPECT_EQ(keyCode(c.qtKey), c.code) << QKeySequence(c.qtKey).toString().toStdString();
}

// The names the controls compare with are the numbers the conversion gives.
TEST(KeyCodes, NamedKeyCodesAreTheConvertedOnes)
{
    struct Case {
        int qtKey;
        KeyCode named;
    };
    // Where two keys share a code, one stands for both: Tab without Backtab, Enter without Return.
    const Case cases[] = {
        {Qt::Key_Backspace, vbKeyBack}, {Qt::Key_Tab, vbKeyTab},         {Qt::Key_Enter, vbKeyReturn},
        {Qt::Key_Shift, vbKeyShift},    {Qt::Key_Control, vbKeyControl}, {Qt::Key_Alt, vbKeyMenu},
        {Qt::Key_Pause, vbKeyPause},    {Qt::Key_CapsLock, vbKeyCapital}, {Qt::Key_Escape, vbKeyEscape},
        {Qt::Key_Space, vbKeySpace},    {Qt::Key_PageUp, vbKeyPageUp},   {Qt::Key_PageDown, vbKeyPageDown},
        {Qt::Key_End, vbKeyEnd},        {Qt::Key_Home, vbKeyHome},       {Qt::Key_Left, vbKeyLeft},
        {Qt::Key_Up, vbKeyUp},          {Qt::Key_Right, vbKeyRight},     {Qt::Key_Down, vbKeyDown},
        {Qt::Key_Insert, vbKeyInsert},  {Qt::Key_Delete, vbKeyDelete},   {Qt::Key_C, vbKeyC},
        {Qt::Key_S, vbKeyS},            {Qt::Key_V, vbKeyV},             {Qt::Key_Z, vbKeyZ},
        {Qt::Key_Menu, vbKeyApps},      {Qt::Key_F1, vbKeyF1},           {Qt::Key_F2, vbKeyF2},
        {Qt::Key_F5, vbKeyF5},          {Qt::Key_F8, vbKeyF8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyCode(c.qtKey), c.named) << c.named;
}

// Shift, Ctrl and Alt weigh as the left, right and middle buttons do.
TEST(KeyCodes, ModifiersAndButtonsBecomeTheirMasks)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        Qt::MouseButtons buttons;
        int mask;
    };
    // Bits add up: Shift and Ctrl give 1 + 2 = 3, and Alt's 4 makes 7.
    const Case cases[] = {
        {Qt::NoModifier, Qt::NoButton, 0},
        {Qt::ShiftModifier, Qt::LeftButton, 1},
        {Qt::ControlModifier, Qt::RightButton, 2},
        {Qt::AltModifier, Qt::MiddleButton, 4},
        {Qt::ShiftModifier | Qt::ControlModifier, Qt::LeftButton | Qt::RightButton, 3},
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, Qt::LeftButton | Qt::RightButton | Qt::MiddleButton,
         7},
        // Others count for nothing.
        {Qt::MetaModifier | Qt::KeypadModifier, Qt::BackButton | Qt::ForwardButton, 0},
        {Qt::AltModifier | Qt::MetaModifier, Qt::MiddleButton | Qt::BackButton, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shiftMask(c.modifiers), c.mask) << c.modifiers.toInt();
        EXPECT_EQ(buttonMask(c.buttons), c.mask) << c.buttons.toInt();
    }
    // Checked while compiling, so a changed value stops the build before any test runs.
    static_assert(vbShiftMask == 1 && vbCtrlMask == 2 && vbAltMask == 4);
    static_assert(vbLeftButton == 1 && vbRightButton == 2 && vbMiddleButton == 4);
    // These calls stand in constant expressions, so the three functions must stay constexpr with
    // their bodies visible here.
    static_assert(keyCode(Qt::Key_PageUp) == vbKeyPageUp && buttonMask(Qt::RightButton) == vbRightButton &&
                  shiftMask(Qt::AltModifier) == vbAltMask);
}
