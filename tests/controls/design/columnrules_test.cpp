/*
 * Checks the rules for a column's dimension text, name and key size against tables of cases,
 * without a widget or a database. One call of checkDimension yields three results, the verdict,
 * the text to commit and the message, and each case compares all three. The two constants before
 * the tests are the message texts expected of the failing cases.
 */
#include "controls/design/table/columnrules.h"

#include <gtest/gtest.h>

using namespace TessaryCDCon::ColumnRules;

namespace {

// The %1 stays open and a case fills it with the maximum of its type: 8000 for Varchar, 64 for
// Float.
const QString lengthRange = QStringLiteral("The entered dimension value exceeds the valid range.\n\nValid range:   1 ... %1");
const QString precisionRange = QStringLiteral(
    "The entered dimension value exceeds the valid range.\n\nValid precision range:   1 ... 38\n"
    "Valid scale range:         0 ... precision");

TEST(ColumnRules, DimensionsByDataType)
{
    struct Case {
        const char* type;
        const char* typed;
        bool valid;
        const char* committed;
        QString message;
    };
    // Unfilled mask places are dropped from a dimension: "1_" commits as "1" and "__,__" as ",". A
    // comma without a scale goes too, so "5," becomes "5". Integer takes no dimension here, so its
    // "12_" comes back untouched and valid.
    const Case cases[] = {
        {"Varchar", "8000", true, "8000", {}},
        {"Varchar", "8001", false, "8001", lengthRange.arg(8000)},
        {"Varchar", "0", false, "0", lengthRange.arg(8000)},
        {"Char", "1_", true, "1", {}},
        {"Char", "", true, "", {}},
        {"Float", "64", true, "64", {}},
        {"Float", "65", false, "65", lengthRange.arg(64)},
        {"Fixed", "38,38", true, "38,38", {}},
        {"Fixed", "38,39", false, "38,39", precisionRange},
        {"Fixed", "39", false, "39", precisionRange},
        {"Fixed", "0,0", false, "0,0", precisionRange},
        {"Fixed", "5,", true, "5", {}},
        {"Fixed", "__,__", true, ",", {}},
        {"Fixed", "", true, "", {}},
        {"Integer", "12_", true, "12_", {}},
    };
    for (const Case& each : cases) {
        const DimensionCheck check = checkDimension(QString::fromLatin1(each.type), QString::fromLatin1(each.typed));
        SCOPED_TRACE(std::string(each.type) + " " + each.typed);
        EXPECT_EQ(check.valid, each.valid);
        EXPECT_EQ(check.text, QString::fromLatin1(each.committed));
        EXPECT_EQ(check.message, each.message);
    }
}

TEST(ColumnRules, NamesAreComparedExactly)
{
    // The empty string is in the list on purpose: an empty name counts as taken only when another
    // column has one too.
    const QStringList others = {QStringLiteral("ABC"), QString(), QStringLiteral("Id")};
    const std::pair<const char*, bool> cases[] = {{"ABC", true}, {"abc", false}, {"", true}, {"ID", false}, {"Id", true}};
    for (const auto& [name, taken] : cases)
        EXPECT_EQ(nameTaken(QString::fromLatin1(name), others), taken) << name;
    EXPECT_FALSE(nameTaken(QString(), {QStringLiteral("A")}));
}

TEST(ColumnRules, KeySizesByDataTypeAndDim)
{
    const std::tuple<const char*, const char*, int> cases[] = {
        {"Integer", "", 3}, {"Smallint", "", 2},  {"Boolean", "", 2},   {"Date", "", 9},   {"Time", "", 9},
        {"Long", "", 9},    {"Timestamp", "", 21}, {"Varchar", "10", 11}, {"Char", "", 2},   {"Fixed", "10,2", 3},
        {"Fixed", "", 2},   {"Float", "16", 3},   {"Float", "15", 2},   {"", "", 3},       {"Unknown", "7", 3},
    };
    for (const auto& [type, dim, size] : cases)
        EXPECT_EQ(columnSize(QString::fromLatin1(type), QString::fromLatin1(dim)), size) << type << " " << dim;
}

}  // namespace
