/*
 * Checks the helpers shared by the design editors without a database: the buffer fill, the numeric
 * key filter, the schema box, the upper-case name box and the busy mark of a connection. Two of
 * them keep state beyond a single call, the upper-case guard and the busy mark, so their tests
 * also throw an exception and check that the state is released.
 */
#include "controls/design/common.h"

#include "dblayer/connection.h"
#include "util/prompt.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace TessaryCDCon::Common;

namespace {

TEST(DesignCommon, InitByteArraySetsEveryByte)
{
    // Starts at 0, so that a byte the fill misses would show.
    std::vector<std::uint8_t> buffer(textBufferSize, 0);
    InitByteArray(buffer);
    EXPECT_EQ(buffer.size(), 513u);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t each) { return each == 1; }));
}

TEST(DesignCommon, IsNumericKeyTakesNumbersAndControlKeys)
{
    for (const char* input : {"1e+5", "-3,5", "1.5E3"})
        for (const char* key = input; *key; ++key)
            EXPECT_TRUE(isNumericKey(*key)) << *key;
    // E is the one letter accepted, in both cases, as numbers may carry an exponent. Adding 32
    // turns an ASCII capital into its small letter: 'E' is 69 and 'e' 101.
    for (int letter = 'A'; letter <= 'Z'; ++letter) {
        EXPECT_EQ(isNumericKey(letter), letter == 'E') << char(letter);
        EXPECT_EQ(isNumericKey(letter + 32), letter == 'E') << char(letter + 32);
    }
    // The control codes tried pass up to 30 and stop at 31. The slash is the character just before
    // '0', so it tests the lower edge of the digits.
    const std::pair<int, bool> codes[] = {{0, true}, {8, true}, {30, true}, {31, false}, {' ', false}, {'/', false}};
    for (const auto& [code, kept] : codes)
        EXPECT_EQ(isNumericKey(code), kept) << code;
}

TEST(DesignCommon, CreateIsGrantedByYesInAnyCase)
{
    const std::pair<const char*, bool> cases[] = {{"YES", true}, {"yes", true}, {"Yes", true}, {"NO", false}, {"", false}};
    for (const auto& [createin, grants] : cases)
        EXPECT_EQ(grantsCreate(QString::fromLatin1(createin)), grants) << createin;
}

TEST(DesignCommon, WithoutSchemaCatalogTheUserGroupIsTheOnlySchema)
{
    // A connection that was never opened knows no schema catalog.
    auto connection = std::make_shared<TessaryDBL::Connection>();
    ASSERT_FALSE(connection->dataBaseHasSchemaCatalog());
    QComboBox combo;
    // An entry from before must be gone afterwards, as filling replaces the list.
    combo.addItem(QStringLiteral("OLD"));
    QString schema = QStringLiteral("ELSEWHERE");
    fillSchemaBox(connection, schema, combo);
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), connection->userGroup());
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(schema, QStringLiteral("ELSEWHERE"));
    EXPECT_EQ(schemaOrOwner(*connection), QStringLiteral("owner"));
}

TEST(DesignCommon, NameBoxRewritesTextSetByCodeAndClearsTheFlagOnAFailure)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    QLineEdit box;
    bool upper = true;
    upperCaseNameBox(box, [&] { return upper; }, QStringLiteral("Test"), QStringLiteral("box_Change"));
    box.setText(QStringLiteral("orders"));
    EXPECT_EQ(box.text(), QStringLiteral("ORDERS"));
    upper = false;
    box.setText(QStringLiteral("Mixed"));
    EXPECT_EQ(box.text(), QStringLiteral("Mixed"));

    QLineEdit failing;
    // The exception is thrown inside the change handler. Were the guard left set, the first box
    // would no longer rewrite its text, which the last lines check with "after".
    upperCaseNameBox(failing, []() -> bool { throw std::runtime_error("no case flag"); }, QStringLiteral("Test"),
                     QStringLiteral("failing_Change"));
    failing.setText(QStringLiteral("x"));
    EXPECT_FALSE(upperCaseGuard());
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records()[0].text.contains(QStringLiteral("failing_Change")));
    upper = true;
    box.setText(QStringLiteral("after"));
    EXPECT_EQ(box.text(), QStringLiteral("AFTER"));
}

TEST(DesignCommon, BusyGuardMarksItsConnectionUntilTheLastOneEnds)
{
    TessaryDBL::Connection connection;
    TessaryDBL::Connection other;
    EXPECT_FALSE(ConnectionBusy::isBusy(connection));
    {
        ConnectionBusy outer(connection);
        {
            // A second guard on the same connection must not clear the mark when it ends, because
            // the outer one still runs.
            ConnectionBusy inner(connection);
            EXPECT_TRUE(ConnectionBusy::isBusy(connection));
        }
        EXPECT_TRUE(ConnectionBusy::isBusy(connection));
        EXPECT_FALSE(ConnectionBusy::isBusy(other));
    }
    EXPECT_FALSE(ConnectionBusy::isBusy(connection));
    try {
        // Stack unwinding destroys the guard, so a failing statement leaves no connection marked
        // as busy.
        ConnectionBusy during(connection);
        throw std::runtime_error("statement failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(ConnectionBusy::isBusy(connection));
}

}  // namespace
