/*
 * Checks the user profile: its defaults, its fonts, the objects it shares, the filter history and
 * a few static conversions. Fonts can be reached in two ways, as six separate values or as a
 * shared font object, and the cases check that both views agree. Setting a font puts a new object
 * in place, while a change made through the shared object shows in the profile at once.
 */
#include "management/session/appmanagement.h"
#include "management/session/tabletypes.h"
#include "management/session/userprofile.h"

#include "util/prompt.h"

#include <gtest/gtest.h>

using namespace TessaryMan;
using TessaryUtil::StdFontPtr;
using TessaryUtil::PromptIcon;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Gathers what a font getter hands back, so that a whole font is compared in one step.
struct FontValues {
    QString name;
    bool bold = false, italic = false;
    std::int32_t size = 0;
    bool strikethrough = false, underline = false;
    bool operator==(const FontValues&) const = default;
};

using Getter = bool (UserProfile::*)(QString&, bool&, bool&, std::int32_t&, bool&, bool&) const;
using Setter = bool (UserProfile::*)(const QString&, bool, bool, std::int32_t, bool, bool);

// Takes the getter as a member pointer so that one helper serves all the fonts; the getter fills
// six references and returns whether it succeeded.
FontValues read(const UserProfile& profile, Getter getter)
{
    FontValues v;
    EXPECT_TRUE((profile.*getter)(v.name, v.bold, v.italic, v.size, v.strikethrough, v.underline));
    return v;
}

}  // namespace

TEST(UserProfileTest, ANewProfileHoldsTheDefaults)
{
    UserProfile p;
    EXPECT_FALSE(p.replaceNonCharsInLongColumns());
    EXPECT_TRUE(p.confirmation());
    EXPECT_TRUE(p.restoreCatalogState());
    EXPECT_TRUE(p.clippedResultView());
    EXPECT_EQ(p.limitForLongColumn(), 1024);
    EXPECT_EQ(p.limitForZoom(), 1048576);
    EXPECT_TRUE(p.tableFilter().isEmpty());
    EXPECT_TRUE(p.expandedNodes().isEmpty());
    EXPECT_EQ(p.escapeCharacter(), "\\");
    EXPECT_EQ(p.repOfNullValue(), "?");
    EXPECT_EQ(p.exportSeparator(), "\t");
    EXPECT_TRUE(p.qbeReadOnly());
    EXPECT_EQ(p.forTextColor(), 0);
    EXPECT_EQ(p.highlightColor(), 16711680);
    EXPECT_EQ(p.forTextColorStatusWindow(), 0);
    EXPECT_EQ(p.highlightColorStatusWindow(), 0);
    EXPECT_TRUE(p.localRoot().isEmpty());
    EXPECT_TRUE(p.cmFilterInputUpper());
    EXPECT_FALSE(p.copyColumsTabSep());
    EXPECT_FALSE(p.identifiersCaseSensitiv());
    EXPECT_FALSE(p.copyResultWithHeader());
    EXPECT_FALSE(p.statusVerbose());
    EXPECT_TRUE(p.asyncExecute());
    EXPECT_EQ(p.asyncExecuteWaitTime(), 1);
    EXPECT_FALSE(p.appendExportResult());
    EXPECT_TRUE(p.displayCharByteAsHex());
    EXPECT_FALSE(p.storePassword());
    // A position past the end of the filter history gives an empty text, not an error.
    EXPECT_EQ(p.getTableFilterList(1), "");

    const FontValues standard{"MS Sans Serif", false, false, 9, false, false};
    for (Getter getter : {&UserProfile::getUserFont, &UserProfile::getReportFont, &UserProfile::getSQLDialogFont,
                          &UserProfile::getStatusFont, &UserProfile::getStatusWindowFont})
        EXPECT_EQ(read(p, getter), standard);
    // The fonts are equal in value but separate objects; were they shared, resizing one through
    // its pointer would resize the other.
    EXPECT_NE(p.getUserStdFont(), p.getReportStdFont());
}

TEST(UserProfileTest, ASetterReplacesTheFontObjectAndOldHoldersKeepTheirs)
{
    UserProfile p;
    const StdFontPtr before = p.getUserStdFont();
    ASSERT_TRUE(p.setUserFont("DejaVu Sans", true, false, 12, false, true));
    EXPECT_EQ(read(p, &UserProfile::getUserFont), (FontValues{"DejaVu Sans", true, false, 12, false, true}));
    // The pointer taken before the call still shows the old font, so code holding one must fetch
    // it again to see the change.
    EXPECT_EQ(before->name(), "MS Sans Serif");
    EXPECT_EQ(before->size(), 9);
    EXPECT_NE(p.getUserStdFont(), before);
    EXPECT_EQ(p.getUserStdFont()->name(), "DejaVu Sans");
    EXPECT_TRUE(p.getUserStdFont()->toQFont().underline());
}

TEST(UserProfileTest, BothNamesOfTheStatusFontReachTheSameFont)
{
    UserProfile p;
    // Sets through one name and reads through the other, then the other way round, so neither name
    // can have a font of its own.
    p.setStatusWindowFont("Mono", false, true, 10, true, false);
    EXPECT_EQ(read(p, &UserProfile::getStatusFont), (FontValues{"Mono", false, true, 10, true, false}));
    EXPECT_EQ(p.getStatusStdFont()->name(), "Mono");
    p.setStatusFont("Serif", false, false, 11, false, false);
    EXPECT_EQ(read(p, &UserProfile::getStatusWindowFont).name, "Serif");
}

TEST(UserProfileTest, FontSizesAreRoundedHalfToEven)
{
    UserProfile p;
    for (const auto& [held, whole] : {std::pair{10.5, 10}, {11.5, 12}, {8.25, 8}, {9.75, 10}}) {
        // The size is changed in the profile's own font object, since the setter takes only whole
        // numbers. The object keeps the fraction and the getter rounds it: 10.5 goes to 10 and
        // 11.5 to 12, the even neighbours, while 8.25 and 9.75 go to the nearest.
        p.getReportStdFont()->setSize(held);
        EXPECT_EQ(read(p, &UserProfile::getReportFont).size, whole) << held;
    }
}

TEST(UserProfileTest, ARefusedFontSizeIsReported)
{
    ScopedScriptedPrompt prompt;
    UserProfile p;
    // A size of 0 makes the setter return false and report the error. The message spells the
    // function with a capital S, unlike the method.
    EXPECT_FALSE(p.setSQLDialogFont("X", false, false, 0, false, false));
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records()[0].text.startsWith("Module:\tUserProfile\r\nFunction:\tSetSQLDialogFont\r\n"));
}

TEST(UserProfileTest, AnEmptyExportSeparatorStoresATab)
{
    UserProfile p;
    // Only the empty text is replaced; a single blank is a separator in its own right and is kept.
    for (const auto& [written, kept] : {std::pair<QString, QString>{"", "\t"}, {";", ";"}, {" ", " "}, {";;", ";;"}}) {
        p.setExportSeparator(written);
        EXPECT_EQ(p.exportSeparator(), kept);
    }
}

TEST(UserProfileTest, MemberObjectsAreSharedAndRemadeAfterASetToNothing)
{
    UserProfile p;
    const auto types = p.selectTableTypes();
    types->setResult(true);
    EXPECT_EQ(p.selectTableTypes(), types);
    p.setSelectTableTypes(nullptr);
    // The getter makes a new object when none is set. The old one is still held by types, so its
    // address can't have been reused, and the switched-off result shows that the new one starts
    // from the defaults.
    EXPECT_NE(p.selectTableTypes(), types);
    EXPECT_FALSE(p.selectTableTypes()->result());

    const auto defaults = std::make_shared<AppManagement>();
    p.setAppManagment(defaults);
    EXPECT_EQ(p.appManagment(), defaults);
    p.setAppManagment(nullptr);
    EXPECT_NE(p.appManagment(), defaults);

    p.setStorePassword(true);
    EXPECT_TRUE(p.storePassword());
}

TEST(UserProfileTest, TheFilterHistoryIsCutToTenBeforeAnAddition)
{
    UserProfile p;
    for (int i = 1; i <= 12; ++i)
        p.addTableFilterList(QString::number(i));
    // The twelfth addition first cut the eleventh entry.
    EXPECT_EQ(p.getTableFilterList(10), "10");
    // The cut comes before the addition, so the list can hold eleven entries. Adding "12" shortens
    // 1 to 11 down to 1 to 10 and then puts "12" in place 11; "new" pushes out "12" in the same
    // way.
    EXPECT_EQ(p.getTableFilterList(11), "12");
    EXPECT_EQ(p.getTableFilterList(12), "");
    p.addTableFilterList("new");
    EXPECT_EQ(p.getTableFilterList(11), "new");
    // Positions count from 1, so 0 and negative numbers give an empty text like those past the
    // end.
    EXPECT_EQ(p.getTableFilterList(0), "");
    EXPECT_EQ(p.getTableFilterList(-1), "");
    p.clearFilterList();
    EXPECT_EQ(p.getTableFilterList(1), "");
}

TEST(UserProfileTest, AListedFilterIsNotAddedAgainButCaseAndBlanksCount)
{
    UserProfile p;
    // The third entry repeats the first and is dropped without moving it; a leading blank or a
    // small letter makes a different filter, so four remain.
    for (const char* filter : {"A%", "B%", "A%", " A%", "a%"})
        p.addTableFilterList(filter);
    const QStringList expected = {"A%", "B%", " A%", "a%"};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(p.getTableFilterList(i + 1), expected[i]);
    EXPECT_EQ(p.getTableFilterList(5), "");
}

TEST(UserProfileTest, ObsoleteMembersOnlySaySo)
{
    ScopedScriptedPrompt prompt;
    UserProfile p;
    // Each of the seven calls gives exactly one message, in this order. Loading still answers true
    // while both saves answer false, so a caller can't take the results as one rule.
    EXPECT_TRUE(p.loadUserProfile(nullptr));
    EXPECT_FALSE(p.saveUserProfile(nullptr));
    EXPECT_FALSE(p.saveHiddenUserProperties(nullptr));
    EXPECT_FALSE(p.createTableColumnsCaseSensitiv());
    p.setCreateTableColumnsCaseSensitiv(true);
    EXPECT_FALSE(p.localFolderIndependent());
    p.setLocalFolderIndependent(true);
    // The icons differ by property: the getter and setter for case-sensitive columns show none,
    // those for the local folder show the critical one.
    const std::pair<QString, PromptIcon> expected[] = {
        {"Function not valid anymore", PromptIcon::Critical}, {"Function not valid anymore", PromptIcon::Critical},
        {"Function not valid anymore", PromptIcon::Critical}, {"Property not valid anymore", PromptIcon::NoIcon},
        {"Property not valid anymore", PromptIcon::NoIcon},   {"Property not valid anymore", PromptIcon::Critical},
        {"Property not valid anymore", PromptIcon::Critical}};
    ASSERT_EQ(prompt.records().size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(prompt.records()[i].text, expected[i].first) << i;
        EXPECT_EQ(prompt.records()[i].icon, expected[i].second) << i;
        EXPECT_TRUE(prompt.records()[i].title.isEmpty());
    }
    EXPECT_TRUE(p.confirmation());
}

TEST(UserProfileTest, ColoursConvertAtTheWidgetEdge)
{
    // The number holds red in its lowest byte and blue in its third: 16711680 is 0xFF0000 and so
    // means blue, and 0x00336699 has red 0x99, green 0x66 and blue 0x33.
    EXPECT_EQ(UserProfile::qColor(16711680), QColor(0, 0, 255));
    EXPECT_EQ(UserProfile::qColor(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(UserProfile::colorValue(QColor(0x99, 0x66, 0x33)), 0x00336699);
}

TEST(UserProfileTest, ConnectionFoldersNameServerDatabaseAndUser)
{
    // An empty server name is written as localhost.
    EXPECT_EQ(UserProfile::connectionFolder("", "DB", "SCOTT"), "localhost.DB.SCOTT");
    // A server given as a socket path keeps its slashes, so the result is not always a single
    // folder name.
    EXPECT_EQ(UserProfile::connectionFolder("/tmp/pg", "db", "u"), "/tmp/pg.db.u");
}
