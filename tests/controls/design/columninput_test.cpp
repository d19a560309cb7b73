#include "controls/design/table/columninput.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace TessaryCDCon::ColumnInput;

namespace {

// What a user types into a Dim cell of each data type, key by key, and what
// the line keeps of it: the keys the mask refuses leave the text as it was.
TEST(ColumnInput, ADimCellKeepsOnlyTheKeysItsTypeAllows)
{
    const struct {
        const char* type;
        const char* typed;
        const char* kept;
    } cases[] = {
        {"Char", "1234", "1234"},
        {"Char", "12345", "1234"},
        {"Char", "1a-2 ,3", "123"},
        {"Varchar", "0099", "0099"},
        {"Varchar", "x9", "9"},
        {"Fixed", "12,34", "12,34"},
        {"Fixed", "123,456", "12,45"},
        {"Fixed", ",5", ",5"},
        {"Fixed", "7,", "7,"},
        {"Fixed", "1,2,3", "1,23"},
        {"Fixed", "1.5", "15"},
        {"Fixed", "1a2,34,5", "12,34"},
        {"Float", "38", "38"},
        {"Float", "381", "38"},
        {"Float", "3,8", "38"},
        {"Integer", "-1a,", "-1a,"},
        {"Date", "any text", "any text"},
    };
    for (const auto& c : cases) {
        QLineEdit line;
        applyMask(line, dimMask(QString::fromLatin1(c.type)), longestInput);
        QTest::keyClicks(&line, QString::fromLatin1(c.typed));
        EXPECT_EQ(line.text(), QString::fromLatin1(c.kept)) << c.type << " " << c.typed;
    }
}

TEST(ColumnInput, ADefaultCellIsAsLongAsTheDimOfACharacterType)
{
    const std::tuple<const char*, const char*, int> limits[] = {
        {"Char", "10", 10}, {"Varchar", "", 1}, {"Varchar", "200", 200}, {"Integer", "", 64}, {"Fixed", "5,2", 64}};
    for (const auto& [type, dim, limit] : limits)
        EXPECT_EQ(defaultMaxLength(QString::fromLatin1(type), QString::fromLatin1(dim)), limit) << type << dim;
}

TEST(ColumnInput, TheLineTakesOnlyWhatTheMaskAllowsUpToTheLimit)
{
    QLineEdit line;
    applyMask(line, QStringLiteral("##,##"), 200);
    EXPECT_EQ(line.maxLength(), 64);
    QTest::keyClicks(&line, QStringLiteral("1a2,34,5"));
    EXPECT_EQ(line.text(), QStringLiteral("12,34"));

    line.clear();
    applyMask(line, QString(), 3);
    EXPECT_EQ(line.validator(), nullptr);
    QTest::keyClicks(&line, QStringLiteral("abcdef"));
    EXPECT_EQ(line.text(), QStringLiteral("abc"));
}

}  // namespace

namespace {

// Typing over a selected text, or at a caret placed before the end, acts
// where the user put it.
TEST(ColumnInput, TheMaskLeavesTheCaretAndTheSelectionWhereTheyWere)
{
    QLineEdit line;
    line.setText(QStringLiteral("AB"));
    line.selectAll();
    applyMask(line, QString(), 64);
    EXPECT_EQ(line.selectedText(), QStringLiteral("AB"));
    line.setCursorPosition(1);
    applyMask(line, QStringLiteral("####"), 4);
    EXPECT_EQ(line.cursorPosition(), 1);
}

}  // namespace
