/*
 * Exercises saving a UserProfile to the registry store and loading it back, checking both round
 * trips and the exact stored texts. The fixture points the store at a scratch file and removes it
 * before each test, so a test starts without a profile key and plants what it needs through
 * store() or a save. General settings live directly under the profile key, while the table filter
 * with its history and the expanded nodes go into a subkey per connection. That subkey takes part
 * only after setConnectionSpecificFolder(), so the folder must be set before a save or load that
 * should reach it.
 */
#include "management/session/appmanagement.h"
#include "management/session/tabletypes.h"
#include "management/session/userprofile.h"

#include "platform/registry/registry.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace TessaryMan;
using TessaryUtil::StdFontPtr;
using TessaryUtil::Functions;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Run outside CTest, the tests still never touch the user's settings.
const bool isolated = [] {
    // A store path that is already set wins. Otherwise the process id in the file name keeps test
    // processes running side by side apart. This runs while the file's globals are initialised,
    // ahead of the first fixture.
    if (qEnvironmentVariableIsEmpty("TESSARY_REGISTRY"))
        qputenv("TESSARY_REGISTRY",
                QFile::encodeName(QDir::tempPath() + QStringLiteral("/tessary-profile-test-%1.ini")
                                                         .arg(QCoreApplication::applicationPid())));
    return true;
}();

// Character code 1 ends each field of the settings that pack several values into one text.
const QChar sep(1);

// The last value gets a separator too, so a single "0" becomes "0" plus code 1, and {"F", "G", ""}
// ends in two separators in a row. Without that closing separator an empty last field would be
// lost.
QString fields(const QStringList& values)
{
    QString text;
    for (const QString& value : values)
        text += value + sep;
    return text;
}

// An empty folder names the key of the general settings. The folder is appended as it is, so a
// backslash inside it would name a nested key; UserProfile::connectionFolder() has to encode
// backslashes beforehand.
QString profileKey(const QString& folder = QString())
{
    return Functions::getRegBasicKey() + "Profile" + (folder.isEmpty() ? QString() : "\\" + folder);
}

// Opens the key without creating it, so asking leaves the store unchanged. Errors are silenced
// because a missing key is an expected answer here.
bool keyExists(const QString& path)
{
    TessaryUtil::Registry registry;
    registry.setShowErrors(false);
    std::int32_t key = 0;
    const bool opened = registry.openKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::KEY_ALL_ACCESS, key);
    registry.closeKey(path, key);
    return opened;
}

// The stored text of a value, or nullopt when it cannot be read.
std::optional<QString> stored(const QString& name, const QString& keyPath = profileKey())
{
    // An unopened key and an unreadable value both give nullopt, whereas a value stored as empty
    // text gives an optional holding "". Comparing the result with "" therefore also proves that
    // the value exists.
    TessaryUtil::Registry registry;
    registry.setShowErrors(false);
    std::int32_t key = 0;
    std::optional<QString> result;
    if (registry.openKey(TessaryUtil::HKEY_CURRENT_USER, keyPath, TessaryUtil::KEY_ALL_ACCESS, key)) {
        QString value;
        std::int32_t length = 100000;
        if (registry.queryValueString(key, name, value, length))
            result = value;
    }
    registry.closeKey(keyPath, key);
    return result;
}

// Creates the key where it is missing, so tests can plant values before any profile was saved. A
// failed ASSERT here leaves only this helper: the failure is recorded, but the calling test goes
// on.
void store(const QString& name, const QString& text, const QString& keyPath = profileKey())
{
    TessaryUtil::Registry registry;
    std::int32_t key = 0;
    std::int32_t disposition = 0;
    ASSERT_TRUE(registry.createKey(TessaryUtil::HKEY_CURRENT_USER, keyPath, TessaryUtil::REG_OPTION_NON_VOLATILE,
                                   TessaryUtil::KEY_ALL_ACCESS, key, disposition));
    ASSERT_TRUE(registry.setValueString(key, name, text));
    ASSERT_TRUE(registry.closeKey(keyPath, key));
}

// Sets or removes an environment variable for the length of a scope and then puts the old state
// back. A null value means unset and an empty one means set to nothing, a difference the local
// root test depends on. The name is kept as a pointer, so it must outlive the object, as a string
// literal does.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value) : name_(name), previous_(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        // A null previous value means the variable did not exist, so it is removed again instead
        // of being left behind empty.
        if (previous_.isNull())
            qunsetenv(name_);
        else
            qputenv(name_, previous_);
    }

private:
    const char* name_;
    QByteArray previous_;
};

class UserProfileStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(isolated);
        // The flush has to come before the removal, since a flush afterwards could bring values of
        // the previous test back into the file.
        PlatformRegistry::flush();
        QFile::remove(PlatformRegistry::storePath());
    }
};

// Every setting away from its default.
void changeEverything(UserProfile& p)
{
    // The four fonts carry different flag patterns, so a flag or a font stored in the wrong place
    // shows up in the comparison.
    p.setUserFont("DejaVu Sans", true, false, 12, false, true);
    p.setSQLDialogFont("DejaVu Sans Mono", false, true, 10, true, false);
    p.setReportFont("Liberation Serif", true, true, 14, true, true);
    p.setStatusFont("Monospace", false, false, 7, false, false);
    // Changes the profile's own font through the pointer, so the report font is saved with the
    // fractional size 8.25 and not with the 14 given above.
    p.getReportStdFont()->setSize(8.25);
    p.selectTableTypes()->setSystem(false);
    p.selectTableTypes()->setResult(true);
    p.setStorePassword(true);
    p.appManagment()->setIsoLevel(8);
    p.appManagment()->setSqlMode(4);
    p.appManagment()->setLastType(AppVisualQuery);
    p.appManagment()->setWidth(-5);
    p.setReplaceNonCharsInLongColumns(true);
    p.setConfirmation(false);
    p.setRestoreCatalogState(false);
    // Negative and zero limits must come back as they are and not be taken for missing values,
    // which would load as 1024 and 1048576.
    p.setLimitForLongColumn(-1);
    p.setLimitForZoom(0);
    p.setClippedResultView(false);
    p.setTableFilter("EMP%");
    p.addTableFilterList("DEPT%");
    // The empty entry has to keep its place in the history: it is stored as two adjacent
    // separators, and "X" stays the third entry.
    p.addTableFilterList("");
    p.addTableFilterList("X");
    // The control characters 2 and 3 must survive storing. Neither is the field separator, and
    // this text is stored whole, not in fields.
    p.setExpandedNodes(QStringLiteral("node") + QChar(3) + QStringLiteral("\"SCOTT\"") + QChar(2));
    p.setEscapeCharacter("#");
    p.setRepOfNullValue("<null>");
    p.setQbeReadOnly(false);
    p.setForTextColor(0x00112233);
    p.setHighlightColor(255);
    p.setForTextColorStatusWindow(0x00445566);
    p.setHighlightColorStatusWindow(0x00FFFFFF);
    p.setLocalRoot("/home/user/stored objects");
    p.setCmFilterInputUpper(false);
    p.setCopyColumsTabSep(true);
    p.setIdentifiersCaseSensitiv(true);
    p.setCopyResultWithHeader(true);
    p.setStatusVerbose(true);
    p.setAsyncExecute(false);
    p.setAsyncExecuteWaitTime(25);
    p.setAppendExportResult(true);
    p.setDisplayCharByteAsHex(false);
    p.setExportSeparator(";");
}

// A copy of a font's attributes, so that comparisons go by value and not by pointer. Sizes are
// compared exactly, which holds for 8.25 and 10.5 because both have exact binary forms.
struct Font {
    QString name;
    double size;
    bool bold, italic, strikethrough, underline;
    bool operator==(const Font&) const = default;
};

Font font(const StdFontPtr& f)
{
    return {f->name(), f->size(), f->bold(), f->italic(), f->strikethrough(), f->underline()};
}

// Uses EXPECT throughout, so one run reports every setting that differs. A new setting is covered
// by the round trip only if it is added both here and in changeEverything().
void expectSameSettings(UserProfile& a, UserProfile& b)
{
    EXPECT_EQ(font(a.getUserStdFont()), font(b.getUserStdFont()));
    EXPECT_EQ(font(a.getSQLDialogStdFont()), font(b.getSQLDialogStdFont()));
    EXPECT_EQ(font(a.getReportStdFont()), font(b.getReportStdFont()));
    EXPECT_EQ(font(a.getStatusStdFont()), font(b.getStatusStdFont()));
    EXPECT_EQ(a.selectTableTypes()->tableTypeWhereString(), b.selectTableTypes()->tableTypeWhereString());
    EXPECT_EQ(a.storePassword(), b.storePassword());
    // The object settings are compared through their joined description text, so a failure shows
    // both texts in full.
    QString first, second;
    a.appManagment()->GetDescriptionFromTessaryObjects(first);
    b.appManagment()->GetDescriptionFromTessaryObjects(second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(a.replaceNonCharsInLongColumns(), b.replaceNonCharsInLongColumns());
    EXPECT_EQ(a.confirmation(), b.confirmation());
    EXPECT_EQ(a.restoreCatalogState(), b.restoreCatalogState());
    EXPECT_EQ(a.limitForLongColumn(), b.limitForLongColumn());
    EXPECT_EQ(a.limitForZoom(), b.limitForZoom());
    EXPECT_EQ(a.clippedResultView(), b.clippedResultView());
    EXPECT_EQ(a.tableFilter(), b.tableFilter());
    // History entries count from 1. Twelve is well past the three that changeEverything() adds,
    // and entries past the end read as empty, so surplus entries show up too.
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(a.getTableFilterList(i), b.getTableFilterList(i)) << i;
    EXPECT_EQ(a.expandedNodes(), b.expandedNodes());
    EXPECT_EQ(a.escapeCharacter(), b.escapeCharacter());
    EXPECT_EQ(a.repOfNullValue(), b.repOfNullValue());
    EXPECT_EQ(a.qbeReadOnly(), b.qbeReadOnly());
    EXPECT_EQ(a.forTextColor(), b.forTextColor());
    EXPECT_EQ(a.highlightColor(), b.highlightColor());
    EXPECT_EQ(a.forTextColorStatusWindow(), b.forTextColorStatusWindow());
    EXPECT_EQ(a.highlightColorStatusWindow(), b.highlightColorStatusWindow());
    EXPECT_EQ(a.localRoot(), b.localRoot());
    EXPECT_EQ(a.cmFilterInputUpper(), b.cmFilterInputUpper());
    EXPECT_EQ(a.copyColumsTabSep(), b.copyColumsTabSep());
    EXPECT_EQ(a.identifiersCaseSensitiv(), b.identifiersCaseSensitiv());
    EXPECT_EQ(a.copyResultWithHeader(), b.copyResultWithHeader());
    EXPECT_EQ(a.statusVerbose(), b.statusVerbose());
    EXPECT_EQ(a.asyncExecute(), b.asyncExecute());
    EXPECT_EQ(a.asyncExecuteWaitTime(), b.asyncExecuteWaitTime());
    EXPECT_EQ(a.appendExportResult(), b.appendExportResult());
    EXPECT_EQ(a.displayCharByteAsHex(), b.displayCharByteAsHex());
    EXPECT_EQ(a.exportSeparator(), b.exportSeparator());
}

}  // namespace

// Loads in two steps, first without a folder and then with one. As a load adds to the filter
// history instead of replacing it, equal histories also show that only one of the two loads
// brought in entries.
TEST_F(UserProfileStoreTest, SavedSettingsLoadIntoANewProfileUnchanged)
{
    // Must exist before the first save or load so that it records any prompt they raise; the test
    // ends by requiring that there was none.
    ScopedScriptedPrompt prompt;
    const QString folder = UserProfile::connectionFolder("db.example", "SALES", "SCOTT");
    UserProfile saved;
    saved.setConnectionSpecificFolder(folder);
    changeEverything(saved);
    ASSERT_TRUE(saved.saveUserProfileInReg());

    UserProfile loaded;
    ASSERT_TRUE(loaded.checkProfileKey());
    ASSERT_TRUE(loaded.loadUserProfileFromReg(false));
    loaded.setConnectionSpecificFolder(folder);
    ASSERT_TRUE(loaded.loadUserProfileFromReg(true));
    expectSameSettings(saved, loaded);
    EXPECT_TRUE(prompt.records().isEmpty());
}

// Pins the stored format by literal texts. A round trip alone would still pass if saving and
// loading changed their format together, and profiles already stored would then no longer read the
// same.
TEST_F(UserProfileStoreTest, SettingsAreStoredInTheirTextForms)
{
    UserProfile p;
    p.setConnectionSpecificFolder("localhost.DB.U");
    p.setTableFilter("  F ");
    p.addTableFilterList(" G");
    p.addTableFilterList("");
    ASSERT_TRUE(p.saveUserProfileInReg());

    // The fields are name, bold, italic, size, strikethrough and underline. A new profile starts
    // at size 9, whereas loading a missing size gives 8.25.
    EXPECT_EQ(stored("STD_TESSARY_FONT"), fields({"MS Sans Serif", "0", "0", "9", "0", "0"}));
    EXPECT_EQ(stored("OBJECT_SETTINGS"), fields({"0", "0", "0", "12000", "3000", "0", "2", "1"}));
    EXPECT_EQ(stored("TABLE_TYPES"), fields({"1", "1", "1", "1", "1", "0"}));
    // Even this single flag ends with a separator, unlike plain booleans such as
    // CLIPPED_RESULTVIEW, which are stored as a bare "1" or "0".
    EXPECT_EQ(stored("STORE_PASSWORDS"), fields({"0"}));
    EXPECT_EQ(stored("EXPORT_SEPARATOR"), "\t");
    EXPECT_EQ(stored("LIMIT_FORLONG"), "1024");
    // Colours are stored in decimal: 16711680 is 0x00FF0000.
    EXPECT_EQ(stored("DSQL_HIGHLIGHTCOLOR"), "16711680");
    EXPECT_EQ(stored("CLIPPED_RESULTVIEW"), "1");
    EXPECT_EQ(stored("REPLACE_NON_CHARS"), "0");
    EXPECT_EQ(stored("ESCAPE_CHAR"), "\\");
    // Filter and history share one value, the filter first. The blanks around "  F " and " G" are
    // gone, while the empty last entry is kept as a field of its own.
    EXPECT_EQ(stored("STD_TABLEFILTER", profileKey("localhost.DB.U")), fields({"F", "G", ""}));
    EXPECT_EQ(stored("STD_EXPANDED_NODES", profileKey("localhost.DB.U")), "");

    p.getSQLDialogStdFont()->setSize(8.25);
    p.getSQLDialogStdFont()->setBold(true);
    p.getSQLDialogStdFont()->setUnderline(true);
    p.setStorePassword(true);
    // A single blank is a valid separator, so this text must be saved untrimmed, unlike the
    // filter.
    p.setExportSeparator(" ");
    ASSERT_TRUE(p.saveUserProfileInReg());
    EXPECT_EQ(stored("STD_FONT"), fields({"MS Sans Serif", "1", "0", "8.25", "0", "1"}));
    EXPECT_EQ(stored("STORE_PASSWORDS"), fields({"1"}));
    EXPECT_EQ(stored("EXPORT_SEPARATOR"), " ");
}

TEST_F(UserProfileStoreTest, NumbersReadTheirLeadingValueRoundedHalfToEven)
{
    // Blanks around a number are ignored and reading stops at the first character that does not
    // fit, so "42abc" gives 42 and "abc" gives 0. Halves go to the even neighbour: 12.5 to 12,
    // 13.5 to 14. An empty text counts as missing and gives the default 1024.
    const std::pair<QString, std::int32_t> cases[] = {
        {" 2048 ", 2048}, {"abc", 0}, {"12.5", 12}, {"13.5", 14}, {"-7", -7}, {"42abc", 42}, {"", 1024}};
    for (const auto& [text, expected] : cases) {
        store("LIMIT_FORLONG", text);
        UserProfile p;
        // A value that is neither the default nor any expected result, so a load that left the
        // setting alone would fail every case.
        p.setLimitForLongColumn(5);
        ASSERT_TRUE(p.loadUserProfileFromReg(false));
        EXPECT_EQ(p.limitForLongColumn(), expected) << text.toStdString();
    }
}

TEST_F(UserProfileStoreTest, ANumberBeyondThirtyTwoBitsEndsTheLoad)
{
    ScopedScriptedPrompt prompt;
    // The failing load reports its error through a prompt, so the answer has to be queued before
    // the load starts.
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    // 99999999999 exceeds the 32-bit maximum of 2147483647. The values on either side of it in
    // reading order show where the load stops: the boolean is already taken over, while the zoom
    // limit keeps its default instead of the stored 5.
    store("LIMIT_FORLONG", "99999999999");
    store("LIMIT_FORZOOM", "5");
    store("REPLACE_NON_CHARS", "1");
    UserProfile p;
    EXPECT_FALSE(p.loadUserProfileFromReg(false));
    EXPECT_TRUE(p.replaceNonCharsInLongColumns());  // read before
    EXPECT_EQ(p.limitForZoom(), 1048576);           // not reached
    // Has to be an ASSERT, since the next line indexes the first record.
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records()[0].text.startsWith("Module:\tUserProfile\r\nFunction:\tloadUserProfileFromReg\r\n"));
}

TEST_F(UserProfileStoreTest, BooleansReadOnlyTheirTrueTextsAsTrue)
{
    // The match is exact: case counts, so "true" is false, and blanks are not trimmed, so " 1" is
    // false although a number would accept it.
    const std::pair<QString, bool> cases[] = {{"1", true},      {"Wahr", true},   {"True", true},
                                              {" 1", false},    {"-1", false},    {"yes", false},
                                              {"0", false},     {"Falsch", false}, {"true", false}};
    for (const auto& [text, expected] : cases) {
        store("COPY_TABSEP", text);
        store("QBE_READONLY", text);
        UserProfile p;
        // Starts from the opposite of the expected result, so the check passes only if the stored
        // text was really read.
        p.setQbeReadOnly(!expected);
        ASSERT_TRUE(p.loadUserProfileFromReg(false));
        EXPECT_EQ(p.copyColumsTabSep(), expected) << text.toStdString();
        EXPECT_EQ(p.qbeReadOnly(), expected) << text.toStdString();
    }
    // Booleans differ from numbers here: an empty text leaves a boolean as it was, but puts a
    // number back to its default.
    store("COPY_TABSEP", "");
    UserProfile p;
    p.setCopyColumsTabSep(true);
    ASSERT_TRUE(p.loadUserProfileFromReg(false));
    EXPECT_TRUE(p.copyColumsTabSep()) << "an empty text keeps the value";
}

// Everything is first moved off its default, so that settings the load resets can be told from
// those it leaves alone. The load reports success even though there is no key to read.
TEST_F(UserProfileStoreTest, AHiddenLoadWithoutAProfileResetsWhatItReads)
{
    UserProfile p;
    ASSERT_FALSE(p.checkProfileKey());
    changeEverything(p);
    // The load puts a new font object in place, so a font pointer fetched earlier no longer
    // belongs to the profile afterwards.
    const StdFontPtr userFont = p.getUserStdFont();
    ASSERT_TRUE(p.loadUserProfileFromReg(true));
    EXPECT_FALSE(p.checkProfileKey()) << "reading creates nothing";

    EXPECT_EQ(p.expandedNodes(), "");
    EXPECT_EQ(p.forTextColor(), 0);
    EXPECT_EQ(p.highlightColor(), 16711680);
    EXPECT_EQ(p.forTextColorStatusWindow(), 0);
    EXPECT_EQ(p.highlightColorStatusWindow(), 16711680);
    EXPECT_EQ(p.limitForLongColumn(), 1024);
    EXPECT_EQ(p.limitForZoom(), 1048576);
    EXPECT_EQ(p.asyncExecuteWaitTime(), 1);
    EXPECT_EQ(p.escapeCharacter(), "\\");
    EXPECT_EQ(p.repOfNullValue(), "?");
    EXPECT_EQ(p.exportSeparator(), "\t");
    EXPECT_EQ(p.localRoot(), "");
    EXPECT_NE(p.getUserStdFont(), userFont);
    EXPECT_EQ(font(p.getUserStdFont()), (Font{"MS Sans Serif", 8.25, false, false, false, false}));

    // Booleans, the filter, its history and the three member texts stay.
    EXPECT_TRUE(p.replaceNonCharsInLongColumns());
    EXPECT_FALSE(p.confirmation());
    EXPECT_FALSE(p.asyncExecute());
    EXPECT_EQ(p.tableFilter(), "EMP%");
    EXPECT_EQ(p.getTableFilterList(3), "X");
    EXPECT_TRUE(p.storePassword());
    EXPECT_TRUE(p.selectTableTypes()->result());
    EXPECT_EQ(p.appManagment()->isoLevel(), 8);
}

TEST_F(UserProfileStoreTest, FontDescriptionsMayEndEarly)
{
    store("STD_TESSARY_FONT", "Only A Name");
    // Has five fields with an empty size: the size falls back to 8.25, the missing underline reads
    // as false, and the strikethrough after the empty field still counts. A bare name without any
    // separator is accepted as well, and blanks around a size are ignored.
    store("STD_FONT", fields({"Sized", "1", "0", "", "1"}));
    store("FONT_REPORT", fields({"Half", "0", "1", " 10.5 ", "0", "1"}));
    UserProfile p;
    ASSERT_TRUE(p.loadUserProfileFromReg(false));
    EXPECT_EQ(font(p.getUserStdFont()), (Font{"Only A Name", 8.25, false, false, false, false}));
    EXPECT_EQ(font(p.getSQLDialogStdFont()), (Font{"Sized", 8.25, true, false, true, false}));
    EXPECT_EQ(font(p.getReportStdFont()), (Font{"Half", 10.5, false, true, false, true}));
}

// The limit is inclusive: 2047 characters load in full, while 2048 are not cut short but dropped,
// so the escape character takes its default backslash.
TEST_F(UserProfileStoreTest, TextsLongerThan2047CharactersReadAsMissing)
{
    store("REP_NULLVALUE", QString(2047, 'x'));
    store("ESCAPE_CHAR", QString(2048, 'y'));
    UserProfile p;
    ASSERT_TRUE(p.loadUserProfileFromReg(false));
    EXPECT_EQ(p.repOfNullValue(), QString(2047, 'x'));
    EXPECT_EQ(p.escapeCharacter(), "\\");
}

TEST_F(UserProfileStoreTest, TheLocalRootExpandsItsFirstVariableAndIsSavedAsGiven)
{
    ScopedEnvironment root("TESSARY_TEST_ROOT", "/srv/objects");
    ScopedEnvironment unset("TESSARY_TEST_UNSET", QByteArray());
    ScopedEnvironment empty("TESSARY_TEST_EMPTY", "");
    // Outer blanks go, and only the first pair of percent signs is looked up, so a second variable
    // stays as text. An unset or empty variable, a lone percent sign and an empty pair leave the
    // text as it was.
    const std::pair<QString, QString> cases[] = {
        {"  %TESSARY_TEST_ROOT%\\mine  ", "/srv/objects\\mine"},
        {"%TESSARY_TEST_UNSET%\\mine", "%TESSARY_TEST_UNSET%\\mine"},
        {"%TESSARY_TEST_EMPTY%/x", "%TESSARY_TEST_EMPTY%/x"},
        {"/a%b", "/a%b"},
        {"%TESSARY_TEST_ROOT%/%TESSARY_TEST_ROOT%", "/srv/objects/%TESSARY_TEST_ROOT%"},
        {"/a/%%/b", "/a/%%/b"},
    };
    for (const auto& [text, expected] : cases) {
        store("STD_LOCALROOT", text);
        UserProfile p;
        ASSERT_TRUE(p.loadUserProfileFromReg(false));
        EXPECT_EQ(p.localRoot(), expected) << text.toStdString();
    }

    // The profile remembers the text as stored next to its expanded form. Setting the expanded
    // "/srv/objects/mine" again counts as no change, so saving keeps the variable; only a
    // different path such as "/elsewhere" replaces it.
    store("STD_LOCALROOT", "%TESSARY_TEST_ROOT%/mine");
    UserProfile p;
    ASSERT_TRUE(p.loadUserProfileFromReg(false));
    p.setLocalRoot(p.localRoot());  // written back as it was checked
    ASSERT_TRUE(p.saveUserProfileInReg());
    EXPECT_EQ(stored("STD_LOCALROOT"), "%TESSARY_TEST_ROOT%/mine");
    p.setLocalRoot("/elsewhere");
    ASSERT_TRUE(p.saveUserProfileInReg());
    EXPECT_EQ(stored("STD_LOCALROOT"), "/elsewhere");
}

TEST_F(UserProfileStoreTest, TheFilterTextSplitsIntoFilterAndHistory)
{
    const QString folder = "srv.DB.U";
    struct Case {
        QString text;
        QString filter;
        QStringList history;
    };
    // Text without a separator is all filter. A leading separator means an empty filter, which
    // replaces "old" instead of keeping it. Text after the last separator still counts as an
    // entry, so "H" is not lost.
    const Case cases[] = {
        {"ONE", "ONE", {}},
        {fields({"", "A", "", "B"}), "", {"A", "", "B"}},
        {fields({"F", "G"}) + "H", "F", {"G", "H"}},
    };
    for (const Case& c : cases) {
        store("STD_TABLEFILTER", c.text, profileKey(folder));
        UserProfile p;
        p.setConnectionSpecificFolder(folder);
        p.setTableFilter("old");
        ASSERT_TRUE(p.loadUserProfileFromReg(true));
        EXPECT_EQ(p.tableFilter(), c.filter);
        for (int i = 0; i < c.history.size(); ++i)
            EXPECT_EQ(p.getTableFilterList(i + 1), c.history[i]);
        // The entry after the last expected one must be empty, so the closing separator did not
        // produce an extra entry.
        EXPECT_EQ(p.getTableFilterList(int(c.history.size()) + 1), "");
    }

    // A load adds to the history without emptying it; blanks at the edges are not stored.
    store("STD_TABLEFILTER", fields({"F", " G ", "G"}), profileKey(folder));
    UserProfile p;
    p.setConnectionSpecificFolder(folder);
    // Each load adds two entries and duplicates are kept, so the history holds four and the save
    // writes the filter followed by four times "G".
    p.loadUserProfileFromReg(true);
    p.loadUserProfileFromReg(true);
    EXPECT_EQ(p.getTableFilterList(4), "G");
    p.saveTableFilterInReg();
    EXPECT_EQ(stored("STD_TABLEFILTER", profileKey(folder)), fields({"F", "G", "G", "G", "G"}));
}

TEST_F(UserProfileStoreTest, AConnectionFolderIsOneKeyWhateverTheServerName)
{
    // Covers a slash, a backslash, a percent sign next to a backslash, and a name that already
    // looks like an encoded backslash.
    for (const QString& server : {QStringLiteral("/var/run/postgresql"), QStringLiteral("HOST\\INSTANCE"),
                                  QStringLiteral("50%\\x"), QStringLiteral("50%5Cx")}) {
        const QString folder = UserProfile::connectionFolder(server, "DB", "SCOTT");
        UserProfile saved;
        saved.setConnectionSpecificFolder(folder);
        saved.setExpandedNodes("nodes of " + server);
        saved.setTableFilter("filter of " + server);
        ASSERT_TRUE(saved.saveUserProfileInReg());

        UserProfile loaded;
        loaded.setConnectionSpecificFolder(folder);
        ASSERT_TRUE(loaded.loadUserProfileFromReg(true));
        EXPECT_EQ(loaded.expandedNodes(), "nodes of " + server);
        EXPECT_EQ(loaded.tableFilter(), "filter of " + server);
    }
    // A slash stays as it is, while a backslash becomes %5C. That no HOST key exists shows the
    // name was not split into nested keys.
    EXPECT_TRUE(keyExists(profileKey("/var/run/postgresql.DB.SCOTT")));
    EXPECT_TRUE(keyExists(profileKey("HOST%5CINSTANCE.DB.SCOTT")));
    EXPECT_FALSE(keyExists(profileKey("HOST")));
}

TEST_F(UserProfileStoreTest, WithoutAFolderNothingPerConnectionIsWrittenAndOldValuesGo)
{
    store("STD_TABLEFILTER", "stale", profileKey());
    store("STD_EXPANDED_NODES", "stale", profileKey());
    store("NoVersionDep", "x", Functions::getRegBasicKey() + "LocalRoot\\NoVersionDep");
    UserProfile p;
    p.setTableFilter("F");
    p.setExpandedNodes("N");
    // Without a folder the partial saves do nothing, so the old value under the general key stays.
    // Only the full save below removes it, together with the LocalRoot key and its subkey.
    p.saveTableFilterInReg();
    p.saveExpandedNodesInReg();
    EXPECT_EQ(stored("STD_TABLEFILTER"), "stale");

    ASSERT_TRUE(p.saveUserProfileInReg());
    // Tests for absence: a value overwritten with empty text would still be present and fail here.
    EXPECT_FALSE(stored("STD_TABLEFILTER"));
    EXPECT_FALSE(stored("STD_EXPANDED_NODES"));
    EXPECT_FALSE(keyExists(Functions::getRegBasicKey() + "LocalRoot"));
    EXPECT_TRUE(stored("LIMIT_FORLONG"));
}

// Each partial save writes its own values, the flag and the fonts under the general key and the
// nodes in the connection's folder. The missing LIMIT_FORLONG shows that none of them ran a full
// save.
TEST_F(UserProfileStoreTest, PartialWritesWriteTheirOwnValues)
{
    UserProfile p;
    p.setConnectionSpecificFolder("h.d.u");
    p.setStatusVerbose(true);
    p.setExpandedNodes("E");
    p.getStatusStdFont()->setName("Fixed");
    p.saveProtWindowVerbose();
    p.saveFonts();
    p.saveExpandedNodesInReg();
    EXPECT_EQ(stored("STATUS_WINDOW_VERBOSE"), "1");
    EXPECT_EQ(stored("STATUS_FONT"), fields({"Fixed", "0", "0", "9", "0", "0"}));
    EXPECT_EQ(stored("STD_EXPANDED_NODES", profileKey("h.d.u")), "E");
    EXPECT_FALSE(stored("LIMIT_FORLONG"));
}
