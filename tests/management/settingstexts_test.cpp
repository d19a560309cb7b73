/*
 * Checks the text forms in which three settings objects are saved and read back, each a run of
 * fields closed by character 1. The objects differ in how they treat a field they can't use:
 * AppManagement stops at text that is no number, TableTypes keeps the switch as it was, and
 * PasswordOptions turns its switch off. The last cases cover the scrambled form of a password,
 * which depends on that switch.
 */
#include "management/session/appmanagement.h"
#include "management/session/passwordoptions.h"
#include "management/session/tabletypes.h"

#include "scramble/ctpw.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

using namespace TessaryMan;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// The last value gets its separator too, so one field "0" makes a text of two characters.
QString fields(const QStringList& values)
{
    QString text;
    for (const QString& value : values)
        text += value + QChar(1);
    return text;
}

// Lists the values in the order of the text, so a position in a failed comparison is also the
// field's position.
std::vector<std::int32_t> values(const AppManagement& a)
{
    return {a.lastType(), a.left(), a.top(), a.width(), a.height(), a.windowsState(), a.isoLevel(), a.sqlMode()};
}

}  // namespace

TEST(AppManagementTest, WritesItsEightValuesWithWidthBeforeHeight)
{
    QString text;
    ASSERT_TRUE(AppManagement().GetDescriptionFromTessaryObjects(text));
    EXPECT_EQ(text, fields({"0", "0", "0", "12000", "3000", "0", "2", "1"}));

    AppManagement changed;
    changed.setLastType(AppDrafts);
    changed.setLeft(-15);
    changed.setTop(30);
    changed.setWidth(100);
    changed.setHeight(200);
    changed.setWindowsState(2);
    changed.setIsoLevel(8);
    changed.setSqlMode(4);
    ASSERT_TRUE(changed.GetDescriptionFromTessaryObjects(text));
    EXPECT_EQ(text, fields({"4", "-15", "30", "100", "200", "2", "8", "4"}));
    AppManagement read;
    ASSERT_TRUE(read.GetTessaryObjectsFromDescription(text));
    EXPECT_EQ(values(read), values(changed));
}

TEST(AppManagementTest, ReadingFollowsItsFieldRules)
{
    const std::vector<std::int32_t> defaults = values(AppManagement());
    struct Case {
        QString text;
        bool result;
        std::vector<std::int32_t> expected;
    };
    // Without a usable first field the type becomes 3, as for 7 and -1, although a new object
    // writes 0. An empty later field keeps its default and blanks around a number are ignored, so
    // "4", "", " 5 " gives type 4, left 0, top 5. In the last case "abc" stops the reading at the
    // width: 1, 10 and 20 stay, and the height keeps 3000 instead of taking 40.
    const Case cases[] = {
        {QString(), true, {3, 0, 0, 12000, 3000, 0, 2, 1}},
        {fields({"2"}), true, {2, 0, 0, 12000, 3000, 0, 2, 1}},
        {fields({"7"}), true, {3, 0, 0, 12000, 3000, 0, 2, 1}},
        {fields({"-1"}), true, {3, 0, 0, 12000, 3000, 0, 2, 1}},
        {fields({"4", "", " 5 "}), true, {4, 0, 5, 12000, 3000, 0, 2, 1}},
        {fields({"1", "10", "20", "abc", "40", "1", "8", "4"}), false, {1, 10, 20, 12000, 3000, 0, 2, 1}},
    };
    ScopedScriptedPrompt prompt;
    for (const Case& c : cases) {
        AppManagement read;
        // Reading takes its fields off the string it is given, so each case hands over a copy and
        // keeps its own text for the failure message.
        QString text = c.text;
        EXPECT_EQ(read.GetTessaryObjectsFromDescription(text), c.result) << c.text.toStdString();
        EXPECT_EQ(values(read), c.expected) << c.text.toStdString();
    }
    // Of the six cases only the one with "abc" reports anything; short texts and types out of
    // range pass silently.
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records()[0].text.startsWith("Module:\tAppManagement\r\n"
                                                    "Function:\tGetTessaryObjectsFromDescription\r\n"));
}

TEST(AppManagementTest, FieldsAfterTheEighthStayInTheText)
{
    QString text = fields({"0", "0", "0", "1", "1", "0", "2", "1", "extra"});
    AppManagement read;
    ASSERT_TRUE(read.GetTessaryObjectsFromDescription(text));
    EXPECT_EQ(text, fields({"extra"}));
}

TEST(TableTypesTest, TheTypeConditionListsTheSwitchedOnTypes)
{
    TableTypes types;
    EXPECT_EQ(types.tableTypeWhereString(),
              " (TYPE = 'SYSTEM' OR TYPE = 'TABLE' OR TYPE = 'VIEW' OR TYPE = 'SYNONYM' OR TYPE = 'SNAPSHOT')");
    types.setResult(true);
    // With all six types on, the list gives way to a pattern that matches any type.
    EXPECT_EQ(types.tableTypeWhereString(), " TYPE LIKE '%'");
    for (auto set : {&TableTypes::setSystem, &TableTypes::setTable, &TableTypes::setView, &TableTypes::setSynonym,
                     &TableTypes::setSnapshot})
        (types.*set)(false);
    EXPECT_EQ(types.tableTypeWhereString(), " (TYPE = 'RESULT')");
    types.setResult(false);
    // With nothing switched on there is still a condition, a comparison with an empty text, and
    // not an empty string.
    EXPECT_EQ(types.tableTypeWhereString(), " TYPE = ''");
    types.setTable(true);
    types.setView(true);
    EXPECT_EQ(types.tableTypeWhereString(), " (TYPE = 'TABLE' OR TYPE = 'VIEW')");
}

TEST(TableTypesTest, TheTextHoldsSixSwitchesAndUnknownFieldsKeepThem)
{
    QString text;
    ASSERT_TRUE(TableTypes().GetDescriptionFromTableTypes(text));
    EXPECT_EQ(text, fields({"1", "1", "1", "1", "1", "0"}));

    TableTypes read;
    // The "0" switches system off, "x" leaves view on, and the three absent fields keep their
    // defaults.
    ASSERT_TRUE(read.GetTableTypesFromDescription(fields({"0", "1", "x"})));
    EXPECT_FALSE(read.system());
    EXPECT_TRUE(read.table() && read.view() && read.synonym() && read.snapshot());
    EXPECT_FALSE(read.result());

    TableTypes changed;
    changed.setView(false);
    changed.setResult(true);
    changed.GetDescriptionFromTableTypes(text);
    // The third field is view and the sixth is result, the two switches changed above.
    EXPECT_EQ(text, fields({"1", "1", "0", "1", "1", "1"}));
    TableTypes back;
    back.GetTableTypesFromDescription(text);
    EXPECT_EQ(back.tableTypeWhereString(), changed.tableTypeWhereString());
}

TEST(PasswordOptionsTest, OnlyAFirstFieldOfOneStoresPasswords)
{
    QString text;
    PasswordOptions options;
    ASSERT_TRUE(options.getDescriptionFromPasswordOptions(text));
    EXPECT_EQ(text, fields({"0"}));
    options.setStorePassword(true);
    options.getDescriptionFromPasswordOptions(text);
    EXPECT_EQ(text, fields({"1"}));

    const std::pair<QString, bool> cases[] = {
        {fields({"1"}), true}, {"1", true}, {"0", false}, {"yes", false}, {QString(QChar(1)), false}, {"", false}};
    for (const auto& [description, expected] : cases) {
        PasswordOptions read;
        // Starting from the opposite value proves that the read sets the switch each time; "yes"
        // and the empty text must turn it off, not leave it alone.
        read.setStorePassword(!expected);
        ASSERT_TRUE(read.getPasswordOptionsFromDescription(description));
        EXPECT_EQ(read.storePassword(), expected) << description.toStdString();
    }
}

TEST(PasswordOptionsTest, APasswordIsKeptScrambledOnlyWhenTheOptionSaysSo)
{
    ScopedScriptedPrompt prompt;
    PasswordOptions options;
    // A new object has the option off, so even an acceptable password yields nothing to store.
    EXPECT_TRUE(options.storedPasswordText("secret").isEmpty());

    options.setStorePassword(true);
    const QString stored = options.storedPasswordText("secret");
    EXPECT_EQ(stored.size(), 48);
    EXPECT_FALSE(stored.contains("secret"));
    EXPECT_EQ(PasswordOptions::passwordFromStoredText(stored), "secret");
    // An empty password gives an empty text without a message, unlike the refused one below.
    EXPECT_TRUE(options.storedPasswordText(QString()).isEmpty());
    EXPECT_TRUE(prompt.records().isEmpty());

    // A password that would not come back is not kept, and the user hears why.
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    const QString tooLong(19, QLatin1Char('x'));
    EXPECT_TRUE(options.storedPasswordText(tooLong).isEmpty());
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, TessaryCt::CTPW::refusalReason(tooLong));
    // The message is shown to the user, so it must explain the refusal without repeating the
    // password.
    EXPECT_FALSE(prompt.records()[0].text.contains(tooLong));
}
