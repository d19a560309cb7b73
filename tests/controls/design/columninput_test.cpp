#include "controls/design/table/columninput.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace TessaryCDCon::ColumnInput;

namespace {

TEST(ColumnInput, MasksAndLimitsByDataType)
{
    const std::tuple<const char*, const char*, const char*> masks[] = {
        {"Char", "####", "^\\d{0,4}$"},
        {"Varchar", "####", "^\\d{0,4}$"},
        {"Fixed", "##,##", "^\\d{0,2}(,\\d{0,2})?$"},
        {"Float", "##", "^\\d{0,2}$"},
        {"Integer", "", ""},
    };
    for (const auto& [type, mask, pattern] : masks) {
        EXPECT_EQ(dimMask(QString::fromLatin1(type)), QString::fromLatin1(mask)) << type;
        EXPECT_EQ(maskPattern(QString::fromLatin1(mask)), QString::fromLatin1(pattern)) << type;
    }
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
