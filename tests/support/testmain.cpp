/*
 * Runs the linked GoogleTest tests inside one QApplication, offscreen unless QT_QPA_PLATFORM names
 * another platform, which has to be set before the application is constructed.
 */
#include "platform/odbcdriver/clientencoding.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Before any thread starts, as the program does.
    OdbcDriver::useUtf8ClientEncoding();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Tessary");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
