#include "shell/session.h"

#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Ending the program leaves a modal dialog's loop and the loop around it; a
// test process can end it only once, so this binary holds this test alone.
TEST(EndProgram, LeavesTheNestedModalLoopAndTheOuterOne)
{
    QEventLoop outer;
    bool dialogLeft = false;
    QTimer::singleShot(0, [&] {
        QDialog dialog;
        QTimer::singleShot(0, [] { Moravel::endProgram(); });
        dialog.exec();
        dialogLeft = true;
    });
    EXPECT_EQ(outer.exec(), EXIT_FAILURE);
    EXPECT_TRUE(dialogLeft);
}

}  // namespace
