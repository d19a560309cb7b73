/*
 * Checks how a column payload takes apart a drag text whose fields end in character 4. Texts go in
 * through setColumnInfo and the parts come back through the getters, including after short,
 * unquoted and non-numeric input. Two tests reuse or overload the reader to show which parts
 * survive a second call or a bad number.
 */
#include "management/session/dragpayloads.h"

#include <gtest/gtest.h>

using namespace TessaryMan;

namespace {

// Ends the last field with the separator too, so n fields give n separators.
QString description(const QStringList& fields)
{
    QString text;
    for (const QString& field : fields)
        text += field + QChar(4);
    return text;
}

}  // namespace

TEST(VIQColumnTest, ColumnDescriptionsAreReadIntoTheirParts)
{
    struct Case {
        QString info;
        QString owner, table, refName, column;
        int itemType, colType;
    };
    // The fifth field is the occurrence of the table: 1 gives no reference name, 2 gives
    // SCOTT.EMP_1 and 3 gives SCOTT.EMP_2. Quotes go by cutting the outer characters unchecked, so
    // ABC becomes B, while the single character O stays. Missing or non-numeric types leave 0 and
    // 1.
    const Case cases[] = {
        {description({"\"SCOTT\"", "\"EMP\"", "1", "x", "1", "\"ENAME\"", "2", "1"}), "SCOTT", "EMP", "", "ENAME", 1, 2},
        {description({"\"SCOTT\"", "\"EMP\"", "2", "x", "2", "\"ENAME\"", "5"}), "SCOTT", "EMP", "SCOTT.EMP_1", "ENAME",
         2, 5},
        {description({"\"SCOTT\"", "\"EMP\"", "1", "x", "3", "\"E\"", "7"}), "SCOTT", "EMP", "SCOTT.EMP_2", "E", 1, 7},
        {description({"\"SCOTT\"", "\"EMP\"", "6"}), "SCOTT", "EMP", "", "", 6, 1},
        {QString(), "", "", "", "", 0, 1},
        {description({"O", "\"T\"", "x", "x", "0", "ABC", "x"}), "O", "T", "", "B", 0, 1},
    };
    for (const Case& c : cases) {
        VIQColumn column;
        column.setColumnInfo(c.info);
        EXPECT_EQ(column.columnInfo(), c.info);
        EXPECT_EQ(column.tableOwner(), c.owner) << c.info.toStdString();
        EXPECT_EQ(column.tableName(), c.table) << c.info.toStdString();
        EXPECT_EQ(column.tableRefName(), c.refName) << c.info.toStdString();
        EXPECT_EQ(column.columnName(), c.column) << c.info.toStdString();
        EXPECT_EQ(column.tableItemType(), c.itemType) << c.info.toStdString();
        EXPECT_EQ(column.brivaneColType(), c.colType) << c.info.toStdString();
        EXPECT_EQ(column.format(), DBOUnknown);
    }
}

TEST(VIQColumnTest, AReferenceNameStaysWhenTheOccurrenceIsNoNumber)
{
    VIQColumn column;
    column.setColumnInfo(description({"\"S\"", "\"T\"", "1", "x", "2", "\"C\"", "1"}));
    // The occurrence is x, so the name built by the first text stays although the owner changes to
    // A.
    column.setColumnInfo(description({"\"A\"", "\"B\"", "1", "x", "x", "\"D\"", "1"}));
    EXPECT_EQ(column.tableRefName(), "S.T_1");
    EXPECT_EQ(column.tableOwner(), "A");
    column.setColumnInfo(QString());
    EXPECT_EQ(column.tableRefName(), "S.T_1");
}

TEST(VIQColumnTest, ANumberBeyondThirtyTwoBitsEndsTheReadingQuietly)
{
    VIQColumn column;
    // The reading stops at the fifth field: owner and item type are kept, while the column name
    // and the type 5 behind it are not reached.
    column.setColumnInfo(description({"\"S\"", "\"T\"", "1", "x", "99999999999", "\"C\"", "5"}));
    EXPECT_EQ(column.tableOwner(), "S");
    EXPECT_EQ(column.tableItemType(), cmTable);
    EXPECT_EQ(column.columnName(), "");
    EXPECT_EQ(column.brivaneColType(), 1);
}

TEST(TableObjectTest, ANewObjectIsEmpty)
{
    TableObject object;
    EXPECT_EQ(object.hWnd(), 0);
    EXPECT_EQ(object.format(), DBOUnknown);
    EXPECT_TRUE(object.objectName().isEmpty());
}
