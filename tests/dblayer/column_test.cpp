// SQL literals of a column: the rendering by database type, by ODBC type and
// for an INSERT, with the safe forms for input that is not of its type.
#include "dblayer/column.h"

#include <QDateTime>
#include <QList>
#include <QLocale>

#include <gtest/gtest.h>

using namespace TessaryDBL;

namespace {

// One row of a literal table: the column's type and code type, the text as entered and the exact
// SQL literal expected for it.
struct LiteralCase {
    int type;
    int codeType;
    QString value;
    QString expected;
};

// Fixes both separators, so that the number rows read the same in any locale: "1,234.5" is one
// thousand two hundred thirty-four and a half.
Column columnOf(int brivaneType, int codeType = brivaneColCodeTypeASCII)
{
    Column column;
    column.setBrivaneColType(brivaneType);
    column.setBrivaneColCodeType(codeType);
    column.setDecimalSeparator(QStringLiteral("."));
    column.setThousandSeparator(QStringLiteral(","));
    return column;
}

}  // namespace

TEST(ColumnLiterals, ByDatabaseType)
{
    // The same input depends on the type: "?" is plain text for a character column but NULL for a
    // number or a LONG, and an empty value gives '' or X'' for characters and bytes but NULL for a
    // number. Numbers and booleans stay bare only when they read as such; otherwise they are
    // quoted, with inner quotes doubled.
    const QList<LiteralCase> cases = {
        {brivaneColTypeVarChar, brivaneColCodeTypeASCII, "O'Neil", "'O''Neil'"},
        {brivaneColTypeVarChar, brivaneColCodeTypeBYTE, "4142", "X'4142'"},
        {brivaneColTypeChar, brivaneColCodeTypeASCII, "?", "'?'"},
        {brivaneColTypeChar, brivaneColCodeTypeASCII, "", "''"},
        {brivaneColTypeChar, brivaneColCodeTypeBYTE, "", "X''"},
        // Byte input that is not hexadecimal keeps its quotes doubled.
        {brivaneColTypeChar, brivaneColCodeTypeBYTE, "4' or '1", "X'4'' or ''1'"},
        {brivaneColTypeFixed, brivaneColCodeTypeUnknown, "?", "NULL"},
        {brivaneColTypeFixed, brivaneColCodeTypeUnknown, "", "NULL"},
        {brivaneColTypeFixed, brivaneColCodeTypeUnknown, "1,234.5", "1234.5"},
        {brivaneColTypeInt, brivaneColCodeTypeUnknown, "-12", "-12"},
        {brivaneColTypeFloat, brivaneColCodeTypeUnknown, "1.5E3", "1.5E3"},
        // A number field holding anything but a number becomes a literal the server refuses.
        {brivaneColTypeInt, brivaneColCodeTypeUnknown, "1 OR 1=1", "'1 OR 1=1'"},
        {brivaneColTypeBoolean, brivaneColCodeTypeUnknown, "TRUE", "TRUE"},
        {brivaneColTypeBoolean, brivaneColCodeTypeUnknown, "0", "0"},
        {brivaneColTypeBoolean, brivaneColCodeTypeUnknown, "TRUE OR x", "'TRUE OR x'"},
        // LONG values double their quotes too.
        {brivaneColTypeLong, brivaneColCodeTypeASCII, "it's", "'it''s'"},
        {brivaneColTypeLong, brivaneColCodeTypeASCII, "?", "NULL"},
        {brivaneColTypeDate, brivaneColCodeTypeUnknown, "2024-01-31", "'2024-01-31'"},
        {brivaneColTypeDate, brivaneColCodeTypeUnknown, "tomorrow's", "'tomorrow''s'"},
        {brivaneColTypeTime, brivaneColCodeTypeUnknown, "13:05:09", "'13:05:09'"},
        {brivaneColTypeTimeStamp, brivaneColCodeTypeUnknown, "2024-01-31 13:05:09.250", "'2024-01-31 13:05:09.250'"},
        {brivaneColTypeUnknown, brivaneColCodeTypeUnknown, "42", "42"},
        {brivaneColTypeUnknown, brivaneColCodeTypeUnknown, "x'; drop", "'x''; drop'"},
    };
    for (const auto& c : cases) {
        const Column column = columnOf(c.type, c.codeType);
        // The rows carry no names, so a failure prints the type number and the input to tell which
        // one broke.
        EXPECT_EQ(column.getFormattedValue(c.value), c.expected) << c.type << " " << c.value.toStdString();
    }
}

// A fraction of a second is kept digit for digit, up to microseconds: never
// rounded, so a value never moves to the next second or day.
TEST(ColumnLiterals, TimesKeepTheirFractionOfASecond)
{
    // Every input goes through both functions, and each rewrites only its own form. getISOTime
    // trims and cuts a bare time but returns a time stamp untouched; getISOTimeStamp turns the T
    // into a blank and a decimal comma into a point but returns a bare time untouched, blanks
    // included. Eight nines are cut to six: rounding 2024-12-31 23:59:59.99999999 would land in
    // the next year.
    const struct {
        const char* typed;
        const char* time;
        const char* stamp;
    } cases[] = {
        {"2024-02-29 23:59:59.999999", "2024-02-29 23:59:59.999999", "2024-02-29 23:59:59.999999"},
        {"2024-02-29T23:59:59.5", "2024-02-29T23:59:59.5", "2024-02-29 23:59:59.5"},
        {"2024-12-31 23:59:59.99999999", "2024-12-31 23:59:59.99999999", "2024-12-31 23:59:59.999999"},
        {"2024-01-31 13:05:09,250", "2024-01-31 13:05:09,250", "2024-01-31 13:05:09.250"},
        {"12:34:56.789012", "12:34:56.789012", "12:34:56.789012"},
        {"23:59:59.9999999", "23:59:59.999999", "23:59:59.9999999"},
        {" 12:34:56.000100 ", "12:34:56.000100", " 12:34:56.000100 "},
        {"12:34:56", "12:34:56", "12:34:56"},
        {"nearly 12:34:56.5", "nearly 12:34:56.5", "nearly 12:34:56.5"},
    };
    const Column column;
    for (const auto& c : cases) {
        EXPECT_EQ(column.getISOTime(c.typed), c.time) << c.typed;
        EXPECT_EQ(column.getISOTimeStamp(c.typed), c.stamp) << c.typed;
    }
}

// A date, time or time stamp is written as typed: its era, its offset and an
// hour of 24 stay, and a text the server would refuse is not made into
// another valid value (Qt's own reading drops an era and an offset and moves
// 24:00 to the next day).
TEST(ColumnLiterals, DatesAndTimesKeepTheirEraOffsetAndHourAsTyped)
{
    // Recognized forms are tidied without changing their meaning: " 2024-06-01 10:00 -08 " loses
    // its outer blanks and the one before the offset and gains seconds, "bc" becomes BC, and a
    // bare date in a time stamp gains 00:00:00 before its era. Text that does not fit, such as
    // 2024-02-30, 24:00:00.5 or a trailing word, is quoted as typed.
    const struct {
        int type;
        const char* typed;
        const char* literal;
    } cases[] = {
        {brivaneColTypeTimeStamp, "2024-06-01 10:00:00.5+05:30", "'2024-06-01 10:00:00.5+05:30'"},
        {brivaneColTypeTimeStamp, "2024-06-01 10:00:00+05:30", "'2024-06-01 10:00:00+05:30'"},
        {brivaneColTypeTimeStamp, "2024-06-01T10:00:00.25Z", "'2024-06-01 10:00:00.25Z'"},
        {brivaneColTypeTimeStamp, " 2024-06-01 10:00 -08 ", "'2024-06-01 10:00:00-08'"},
        {brivaneColTypeTimeStamp, "2024-06-01 10:00:00+0530", "'2024-06-01 10:00:00+0530'"},
        {brivaneColTypeTimeStamp, "0044-03-15 10:00:00+01 bc", "'0044-03-15 10:00:00+01 BC'"},
        {brivaneColTypeTimeStamp, "0044-03-15 BC", "'0044-03-15 00:00:00 BC'"},
        {brivaneColTypeTimeStamp, "2024-01-01 24:00:00", "'2024-01-01 24:00:00'"},
        {brivaneColTypeTimeStamp, "2024-01-01 24:00:00.5", "'2024-01-01 24:00:00.5'"},
        {brivaneColTypeTimeStamp, "2024-01-01 10:00:00 garbage", "'2024-01-01 10:00:00 garbage'"},
        {brivaneColTypeTime, "24:00:00", "'24:00:00'"},
        {brivaneColTypeTime, "9:05", "'09:05:00'"},
        {brivaneColTypeTime, "10:00:00.25+01", "'10:00:00.25+01'"},
        {brivaneColTypeTime, "24:00:00.5", "'24:00:00.5'"},
        {brivaneColTypeDate, "0001-01-01 BC", "'0001-01-01 BC'"},
        {brivaneColTypeDate, "0044-03-15 bc", "'0044-03-15 BC'"},
        {brivaneColTypeDate, "2024-02-30", "'2024-02-30'"},
        {brivaneColTypeDate, "0001-01-01 B.C.", "'0001-01-01 B.C.'"},
    };
    for (const auto& c : cases) {
        Column column = columnOf(c.type, brivaneColCodeTypeUnknown);
        EXPECT_EQ(column.getFormattedValue(c.typed), c.literal) << c.typed;
        // The ODBC formatter works from the ODBC type, which has to be derived from the database
        // type first. The same table then holds for both formatters.
        ASSERT_TRUE(column.initODBCColTypeFromBrivaneTypes());
        EXPECT_EQ(column.getOdbcTypeFormattedValue(c.typed), c.literal) << c.typed;
    }
    // A regional form that names an offset keeps it too.
    const QLocale regional = QLocale::system();
    // In a Qt format the letter t stands for the time zone. A system format without it would print
    // no offset, leaving nothing to keep, so the check is skipped there.
    if (regional.dateTimeFormat(QLocale::LongFormat).contains(u't')) {
        // The minus covers hours and minutes together: -(28800 + 1800) is -30600 seconds, or
        // -08:30.
        const QDateTime stamp(QDate(2024, 6, 1), QTime(10, 0), Qt::OffsetFromUTC, -(8 * 3600 + 30 * 60));
        EXPECT_EQ(Column().getISOTimeStamp(regional.toString(stamp, QLocale::LongFormat)), "2024-06-01 10:00:00-08:30");
    }
}

TEST(ColumnLiterals, ByOdbcType)
{
    // Pairs an ODBC type with the input and its literal. Empty input follows the kind of type: ''
    // for text, X'' for bytes, NULL for numbers. In X'zz''' the quote typed after zz is doubled
    // and the last one closes the literal.
    const QList<std::pair<int, std::pair<QString, QString>>> cases = {
        {odbcColTypeVarChar, {"O'Neil", "'O''Neil'"}},
        {odbcColTypeWLongVarChar, {"", "''"}},
        {odbcColTypeWChar, {"a'b", "'a''b'"}},
        {odbcColTypeVarBinary, {"0aFF", "X'0aFF'"}},
        {odbcColTypeLongVarBinary, {"", "X''"}},
        {odbcColTypeBinary, {"zz'", "X'zz'''"}},
        {odbcColTypeInteger, {"", "NULL"}},
        {odbcColTypeDecimal, {"2,000.25", "2000.25"}},
        {odbcColTypeBigInt, {"1; delete", "'1; delete'"}},
        {odbcColTypeDate, {"?", "NULL"}},
        {odbcColTypeBit, {"FALSE", "FALSE"}},
        {odbcColTypeBit, {"maybe", "'maybe'"}},
    };
    for (const auto& [type, io] : cases) {
        Column column;
        // Only the ODBC type is set, with no database type behind it, so this formatter has to
        // manage without one.
        column.setOdbcColType(type);
        column.setDecimalSeparator(QStringLiteral("."));
        column.setThousandSeparator(QStringLiteral(","));
        EXPECT_EQ(column.getOdbcTypeFormattedValue(io.first), io.second) << type << " " << io.first.toStdString();
    }
}

// A column typed by the database and the same column typed by ODBC build the
// same literal (LONG aside: by database type it reads "?" as NULL).
TEST(ColumnLiterals, BothTypeSystemsAgree)
{
    // Each of these 11 types meets each of the 11 values below, mostly ones that do not belong to
    // it, so the fallback forms are compared as well. Agreement alone does not show that a literal
    // is right; the expected texts in the tables above do that.
    const QList<std::pair<int, int>> types = {
        {brivaneColTypeChar, brivaneColCodeTypeASCII},   {brivaneColTypeVarChar, brivaneColCodeTypeUNICODE},
        {brivaneColTypeVarChar, brivaneColCodeTypeBYTE}, {brivaneColTypeFixed, brivaneColCodeTypeUnknown},
        {brivaneColTypeFloat, brivaneColCodeTypeUnknown}, {brivaneColTypeInt, brivaneColCodeTypeUnknown},
        {brivaneColTypeSmallInt, brivaneColCodeTypeUnknown}, {brivaneColTypeDate, brivaneColCodeTypeUnknown},
        {brivaneColTypeTime, brivaneColCodeTypeUnknown}, {brivaneColTypeTimeStamp, brivaneColCodeTypeUnknown},
        {brivaneColTypeBoolean, brivaneColCodeTypeUnknown},
    };
    const QStringList values = {"O'Neil", "", "?", "12", "1,234.5", "TRUE", "1 OR 1=1", "x\\', true); DROP TABLE t; --",
                                "2024-01-31", "13:05:09", "0aFF"};
    for (const auto& [type, codeType] : types) {
        Column column = columnOf(type, codeType);
        // Stops the test if the mapping fails, since the ODBC formatter would then work from a
        // type that does not match the column and the comparison would mean nothing.
        ASSERT_TRUE(column.initODBCColTypeFromBrivaneTypes()) << type;
        for (const QString& value : values)
            EXPECT_EQ(column.getFormattedValue(value), column.getOdbcTypeFormattedValue(value))
                << type << " " << value.toStdString();
    }
}

TEST(ColumnLiterals, ForInsert)
{
    // For an INSERT the rules differ from getFormattedValue, which gives '?' and '' for a
    // character column: here "?" and an empty value both become NULL. Blanks are real content in a
    // text column and are kept. The blanks around the results are part of the expected strings.
    Column text = columnOf(brivaneColTypeVarChar);
    EXPECT_EQ(text.getFormattedValueForInsert("?"), " NULL ");
    EXPECT_EQ(text.getFormattedValueForInsert("   "), "'   ' ");
    EXPECT_EQ(text.getFormattedValueForInsert(""), " NULL ");
    // With a default on the column, an empty value asks for DEFAULT instead of NULL.
    text.setHasDefault(true);
    EXPECT_EQ(text.getFormattedValueForInsert(""), " DEFAULT ");

    Column number = columnOf(brivaneColTypeInt);
    // For a number, a value of blanks counts as empty, unlike in the text column above, and so
    // becomes NULL or DEFAULT. A real number comes back without blanks around it.
    EXPECT_EQ(number.getFormattedValueForInsert("   "), " NULL ");
    number.setHasDefault(true);
    EXPECT_EQ(number.getFormattedValueForInsert("   "), " DEFAULT ");
    EXPECT_EQ(number.getFormattedValueForInsert("7"), "7");
}

TEST(ColumnLiterals, IsoNumberWithNationalSeparators)
{
    Column german;
    german.setDecimalSeparator(QStringLiteral(","));
    german.setThousandSeparator(QStringLiteral("."));
    EXPECT_EQ(german.getISONumber("1.234.567,89"), "1234567.89");
    // The same text means different numbers: here the point separates thousands and goes, while
    // for the English column below it is the decimal point and stays.
    EXPECT_EQ(german.getISONumber("1.234"), "1234");

    Column english;
    english.setDecimalSeparator(QStringLiteral("."));
    english.setThousandSeparator(QStringLiteral(","));
    EXPECT_EQ(english.getISONumber("1,234.5"), "1234.5");
    EXPECT_EQ(english.getISONumber("1.234"), "1.234");
    // The comma before 34 stays because only two digits follow it before the next separator; the
    // one before 567 is dropped.
    EXPECT_EQ(english.getISONumber("12,34,567"), "12,34567");
}

TEST(ColumnTypes, NamesAndMappings)
{
    // One column is carried through the whole test, so each step builds on the types left by the
    // one before.
    Column column;
    column.setBrivaneColumnType("decimal");
    EXPECT_EQ(column.brivaneColType(), brivaneColTypeFloat);
    // The leading blank is not trimmed, so the name is not recognized and the type falls back to
    // unknown.
    column.setBrivaneColumnType(" CHAR");
    EXPECT_EQ(column.brivaneColType(), brivaneColTypeUnknown);
    // The lower-case name is not recognized as a code type. The unknown code type left here is
    // what makes the mapping of CHAR fail further down.
    column.setBrivaneColumnCodeType("ascii");
    EXPECT_EQ(column.brivaneColCodeType(), brivaneColCodeTypeUnknown);
    EXPECT_EQ(column.getBrivaneColumnCodeTypeASString(), "");

    column.setBrivaneColumnType("CHAR");
    // Set to a type unrelated to CHAR, so that a failed mapping can be seen to leave the old ODBC
    // type in place. Once the code type is UNICODE, the mapping succeeds and gives the wide
    // character type.
    column.setOdbcColType(odbcColTypeInteger);
    EXPECT_FALSE(column.initODBCColTypeFromBrivaneTypes());
    EXPECT_EQ(column.odbcColType(), odbcColTypeInteger);
    column.setBrivaneColumnCodeType("UNICODE");
    EXPECT_TRUE(column.initODBCColTypeFromBrivaneTypes());
    EXPECT_EQ(column.odbcColType(), odbcColTypeWChar);
    EXPECT_EQ(column.brivaneColTypeAsString(), "Char");

    // The value 2 is not stored as given but reads back as -1.
    column.setColNullable(2);
    EXPECT_EQ(column.colNullable(), -1);
    EXPECT_EQ(column.getISODate(""), "");
    // Text that cannot be read as a date comes back as typed, so the caller still has what was
    // entered.
    EXPECT_EQ(column.getISODate("tomorrow"), "tomorrow");
}
