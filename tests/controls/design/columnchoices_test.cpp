/*
 * Checks which entries the choice list of a column editor cell offers, which one it preselects and
 * how wide it is. Each test fills a CellState with the fields its rule depends on, leaves the
 * others at their defaults and passes it to choicesFor. entriesOf turns the result into one
 * string, so a single comparison covers content, order and preselection. No grid, window or
 * definition is needed.
 */
#include "controls/design/table/columnchoices.h"
#include "controls/design/table/columndefinition.h"

#include <gtest/gtest.h>

using namespace TessaryCDCon::ColumnChoices;
using Col = TessaryCDCon::ColumnDefinitionControl;

namespace {

// Joins the entries with commas and puts the preselected one in brackets: entries Yes and No with
// selected 1 give "Yes,[No]". A cell without entries gives an empty string.
std::string entriesOf(const CellState& cell)
{
    const Choices choices = choicesFor(cell);
    QStringList shown = choices.entries;
    // A negative selected stands for no preselection and would be no valid index.
    if (choices.selected >= 0)
        shown[choices.selected] = u'[' + shown[choices.selected] + u']';
    return shown.join(u',').toStdString();
}

// In alter mode the stored type narrows the list: Fixed offers the numeric types, Long nothing. A
// temporary table loses Long outside alter mode, while the alter mode row without a stored type
// keeps it.
TEST(ColumnChoices, DataTypesByModeStoredTypeAndTemporaryTable)
{
    struct Case {
        bool alter;
        const char* stored;
        bool temporary;
        const char* cell;
        const char* expected;
    };
    const Case cases[] = {
        {true, "Long", false, "Long", ""},
        {true, "Boolean", false, "Boolean", "[Boolean]"},
        {true, "Fixed", false, "Fixed", "Integer,Smallint,Float,[Fixed]"},
        {true, "Char", false, "Char", "[Char],Varchar,Date,Time,Timestamp"},
        {true, "Time", false, "", "Char,Varchar,Time"},
        {true, "", true, "", "Char,Varchar,Integer,Smallint,Float,Fixed,Boolean,Date,Time,Timestamp,Long"},
        {false, "", false, "", "Char,Varchar,Integer,Smallint,Float,Fixed,Boolean,Date,Time,Timestamp,Long"},
        {false, "Long", true, "Long", "Char,Varchar,Integer,Smallint,Float,Fixed,Boolean,Date,Time,Timestamp"},
    };
    for (const Case& each : cases) {
        CellState cell;
        cell.gridColumn = Col::gcDataType;
        cell.alterMode = each.alter;
        cell.storedType = QLatin1String(each.stored);
        cell.temporaryTable = each.temporary;
        cell.cellText = QLatin1String(each.cell);
        EXPECT_EQ(entriesOf(cell), each.expected) << each.alter << each.stored << each.temporary;
    }
    CellState dataType;
    dataType.gridColumn = Col::gcDataType;
    EXPECT_EQ(choicesFor(dataType).width, 1000);
}

// A key cell preselects Yes whatever position it shows, so "X(2)" works like the plain "X" of Not
// NULL. The Name row stands for a cell without a list, which gives width 0.
TEST(ColumnChoices, CodeKeyNotNullAndUniqueWithTheirPreselection)
{
    struct Case {
        int column;
        const char* cell;
        bool unicode;
        const char* expected;
        int width;
    };
    const Case cases[] = {
        {Col::gcCodeType, "", false, "[ASCII],BYTE", 900},
        {Col::gcCodeType, "UNICODE", true, "ASCII,BYTE,[UNICODE]", 900},
        {Col::gcKey, "X(2)", false, "[Yes],No", 500},
        {Col::gcKey, "", false, "Yes,[No]", 500},
        {Col::gcNotNull, "X", false, "[Yes],No", 1300},
        {Col::gcNotNull, "", false, "Yes,[No]", 1300},
        {Col::gcUnique, "X", false, "[Yes],No", 500},
        {Col::gcName, "A", false, "", 0},
    };
    for (const Case& each : cases) {
        CellState cell;
        cell.gridColumn = each.column;
        cell.cellText = QLatin1String(each.cell);
        cell.unicodeDatabase = each.unicode;
        EXPECT_EQ(entriesOf(cell), each.expected) << each.column << each.cell;
        EXPECT_EQ(choicesFor(cell).width, each.width) << each.column;
    }
}

// STAMP needs a Char of 8, not 7. With several entries an empty cell preselects the first and a
// filled one the last, even if its text is not listed: 'abc' selects USER.
TEST(ColumnChoices, DefaultsByTypeAndDimWithTheirPreselection)
{
    struct Case {
        const char* type;
        const char* dim;
        const char* cell;
        const char* expected;
    };
    const Case cases[] = {
        {"Char", "7", "", "[Userdefined Value...]"},
        {"Char", "8", "", "[Userdefined Value...],STAMP"},
        {"Varchar", "18", "USER", "Userdefined Value...,STAMP,[USER]"},
        {"Varchar", "20", "'abc'", "Userdefined Value...,STAMP,[USER]"},
        {"Varchar", "", "<null>", "[Userdefined Value...]"},
        {"Date", "", "<null>", "Userdefined Value...,[DATE]"},
        {"Time", "", "TIME", "Userdefined Value...,[TIME]"},
        {"Integer", "", "5", "[Userdefined Value...]"},
    };
    for (const Case& each : cases) {
        CellState cell;
        cell.gridColumn = Col::gcDefault;
        cell.rowType = QLatin1String(each.type);
        cell.rowDimension = QLatin1String(each.dim);
        cell.cellText = QLatin1String(each.cell);
        EXPECT_EQ(entriesOf(cell), each.expected) << each.type << each.dim << each.cell;
    }
}

}  // namespace
