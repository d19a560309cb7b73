/*
 * Checks how versions are shortened and what the about box lists. The box is opened from the main
 * window's help menu, and its contents are checked inside the scripted answer, while the dialog
 * exists. Each listed file is compared with the disk: one that is there must show the project's
 * version, one that is not a question mark.
 */
#include "shell/documentopeners.h"
#include "shell/frmmain.h"
#include "shell/recentsessions.h"
#include "shell/sessionprocedures.h"
#include "shell/versions.h"

#include "util/prompt.h"

#include <QAction>
#include <QDialog>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTreeWidget>
#include <QVersionNumber>

#include <gtest/gtest.h>

using namespace Moravel;

namespace {

TEST(Versions, ShortVersionIsTheFirstThreeCharactersOfALongerText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"7.5.00.18", "7.5"}, {"7.5.01.00", "7.5"}, {"10.1.02.00", "10."}, {"?", "?"}, {"7.5", "7.5"}, {"", ""}};
    for (const auto& [text, shortText] : cases)
        EXPECT_EQ(Versions::shortVersion(QString::fromUtf8(text)), shortText) << text;
}

// The project's version as the about box writes it: 0.1.00.00 for 0.1.0.
QString projectVersionText()
{
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(PROJECT_VERSION_TEXT));
    // The last two parts are padded to two digits. A version text of only three parts has no
    // fourth segment, for which segmentAt returns 0, written as 00.
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version.majorVersion())
        .arg(version.minorVersion())
        .arg(version.microVersion(), 2, 10, QLatin1Char('0'))
        .arg(version.segmentAt(3), 2, 10, QLatin1Char('0'));
}

TEST(Versions, TheHelpMenuListsTheTwelveProgramFiles)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    QStringList names;
    QTreeWidget* files = nullptr;
    prompt.answerDialog([&](QDialog& box) {
        EXPECT_EQ(box.findChild<QLabel*>("lblInfo(1)")->text(), "Tessary, " + projectVersionText().left(3));
        files = box.findChild<QTreeWidget*>("lvwFiles");
        // The names are copied out here, because the list belongs to the dialog, and are compared
        // after it has closed.
        for (int row = 0; row < files->topLevelItemCount(); ++row)
            names << files->topLevelItem(row)->text(0);
        const QString program = QCoreApplication::applicationDirPath();
        const QString libraries = QFileInfo(QStringLiteral(TESSARY_UTIL_LIBRARY)).absolutePath();
        // The program is built beside the tests; the libraries this test loaded
        // are found where it loaded them from.
        const std::pair<int, QString> folders[] = {{0, program}, {4, libraries}, {7, libraries}};
        // Row 0 is the program, rows 4 and 7 are libTessaryCCon.so and libTessaryUtil.so. These
        // must have been found, so the check below cannot pass with question marks alone.
        for (const auto& [row, folder] : folders) {
            EXPECT_EQ(files->topLevelItem(row)->text(1), projectVersionText()) << row;
            EXPECT_EQ(files->topLevelItem(row)->text(3), folder) << row;
        }
        // Every file that is there has the project's version; the others, looked
        // for in the program's folder, "?".
        for (int row = 0; row < files->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = files->topLevelItem(row);
            // Decided by the folder and the name that the row itself shows, so a wrong folder
            // would also show up as a version without a file.
            const bool built = QFileInfo(item->text(3) + QLatin1Char('/') + item->text(0)).isFile();
            EXPECT_EQ(item->text(1), built ? projectVersionText() : QStringLiteral("?")) << row;
            if (!built) {
                EXPECT_EQ(item->text(3), program) << row;
            }
        }
        return int(QDialog::Accepted);
    });
    // The main window is given these three, so they are declared first and outlive it.
    NoSessionProcedures sessions;
    NoDocumentOpeners openers;
    NoRecentSessions recent;
    frmMain main(sessions, openers, recent);
    main.action("mnuHelpAbout")->trigger();

    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, "About");
    EXPECT_EQ(names, QStringList({"tessary", "libTessaryCDCon.so", "libTessaryCV.so", "libTessaryQCon.so",
                                  "libTessaryCCon.so", "libTessaryMan.so", "libTessaryDBL.so", "libTessaryUtil.so",
                                  "libTessaryCt.so", "libplatform_sqleditor.so", "libplatform_gantrix.so",
                                  "libplatform_vaultline.so"}));
}

}  // namespace
