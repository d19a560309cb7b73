/*
 * Checks how the session mode dialog turns stored numbers into combo box positions and back. The
 * table test sets the values, reads the three boxes through shown(), clicks OK and compares what
 * the getters then return. The second test picks entries by hand and uses Cancel, OK and Escape in
 * turn. Both call setFileType after the other setters, so the rule of the kind is applied to
 * values that are already there.
 */
#include "controls/catalogview/frmproperties.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using TessaryCV::frmProperties;

namespace {

struct Shown {
    int commit, sqlMode, isolation;
    bool commitEnabled, sqlModeEnabled;
};

Shown shown(frmProperties& dialog)
{
    auto* commit = dialog.findChild<QComboBox*>("lstCommitMode");
    auto* sqlMode = dialog.findChild<QComboBox*>("lstSQLMode");
    auto* isolation = dialog.findChild<QComboBox*>("lstIsolationlevel");
    return {commit->currentIndex(), sqlMode->currentIndex(), isolation->currentIndex(), commit->isEnabled(),
            sqlMode->isEnabled()};
}

}  // namespace

TEST(FrmProperties, ShowsTheSettingsByTheRuleOfTheKind)
{
    struct Case {
        const char* what;
        int autoCommit, sqlMode, isoLevel, fileType;
        Shown expected;
        int storedSqlMode, storedIsoLevel, storedAutoCommit;
    };
    // An index of -1 means that no entry matches the value, and OK then leaves the number alone:
    // isolation 16 and SQL mode 5 come back unchanged. For file type 2, SQL mode 4 shows as index
    // 0 and is stored as 1.
    const Case cases[] = {
        {"visual query in Oracle mode", 1, 4, 2, 2, {0, 0, 1, false, false}, 1, 2, 1},
        {"statement with isolation 16", 0, 3, 16, 1, {1, 2, -1, true, true}, 3, 16, 0},
        {"statement in an unknown mode", 1, 5, 8, 1, {0, -1, 3, true, true}, 5, 8, 1},
    };
    for (const auto& c : cases) {
        frmProperties dialog;
        dialog.setAutoCommitMode(c.autoCommit);
        dialog.setSQLMode(c.sqlMode);
        dialog.setIsoLevel(c.isoLevel);
        dialog.setFileType(c.fileType);
        EXPECT_EQ(dialog.windowTitle(), "Session Mode");
        const Shown s = shown(dialog);
        EXPECT_EQ(s.commit, c.expected.commit) << c.what;
        EXPECT_EQ(s.sqlMode, c.expected.sqlMode) << c.what;
        EXPECT_EQ(s.isolation, c.expected.isolation) << c.what;
        EXPECT_EQ(s.commitEnabled, c.expected.commitEnabled) << c.what;
        EXPECT_EQ(s.sqlModeEnabled, c.expected.sqlModeEnabled) << c.what;
        dialog.findChild<QPushButton*>("cmdOk")->click();
        EXPECT_TRUE(dialog.ok()) << c.what;
        EXPECT_EQ(dialog.SQLMode(), c.storedSqlMode) << c.what;
        EXPECT_EQ(dialog.IsoLevel(), c.storedIsoLevel) << c.what;
        EXPECT_EQ(dialog.autoCommitMode(), c.storedAutoCommit) << c.what;
    }
}

TEST(FrmProperties, OkReadsTheChoiceAndCancelKeepsTheValues)
{
    frmProperties dialog;
    dialog.setAutoCommitMode(0);
    dialog.setSQLMode(1);
    dialog.setIsoLevel(2);
    dialog.setFileType(1);
    dialog.findChild<QComboBox*>("lstCommitMode")->setCurrentIndex(0);
    dialog.findChild<QComboBox*>("lstSQLMode")->setCurrentIndex(3);
    dialog.findChild<QComboBox*>("lstIsolationlevel")->setCurrentIndex(2);
    dialog.findChild<QPushButton*>("cmdCancel")->click();
    EXPECT_FALSE(dialog.ok());
    EXPECT_EQ(dialog.autoCommitMode(), 0);
    EXPECT_EQ(dialog.SQLMode(), 1);
    EXPECT_EQ(dialog.IsoLevel(), 2);

    // The boxes still hold what was picked before Cancel, so OK stores it now: SQL index 3 becomes
    // 4, isolation index 2 becomes 4 and commit index 0 becomes 1.
    dialog.findChild<QPushButton*>("cmdOk")->click();
    EXPECT_TRUE(dialog.ok());
    EXPECT_EQ(dialog.autoCommitMode(), 1);
    EXPECT_EQ(dialog.SQLMode(), 4);
    EXPECT_EQ(dialog.IsoLevel(), 4);

    // The click above left ok() true, so a false here can only come from Escape.
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.ok());
}
