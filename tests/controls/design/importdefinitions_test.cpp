/*
 * Checks the import functions on their own, with neither database nor dialog. One test compares
 * the generated SELECT texts exactly, spaces included; the others pass handwritten rows, as the
 * catalog would return them, and read the resulting definition back through Plinthos handles. The
 * fields of a row stand in the order in which the statement of its kind selects them, so
 * statement, rows and import functions have to change together.
 */
#include "controls/design/table/importdefinitions.h"
#include "platform/plinthos/plinthos.h"

#include <gtest/gtest.h>

namespace Import = TessaryCDCon::ImportDefinitions;

namespace {

// The text that marks a database null in the rows below; it must reach the definition as an empty
// value, not as a question mark.
const QString nullText = QStringLiteral("?");

// Owns a table handle, so the table is deleted even when a failed ASSERT leaves the test early. A
// copy would delete the same handle twice.
struct Table {
    std::int32_t handle = Plinthos::table_new();
    ~Table() { Plinthos::table_delete(handle); }
};

// Joins name, type, dimension, code type, key flag, key position, not-null flag, default and
// comment. "|Fixed|10,2||1|3|1||" is thus an unnamed Fixed 10,2 column, third in the key and not
// null, without code type, default or comment.
std::string columnText(std::int32_t column)
{
    return QStringList({Plinthos::column_name(column), Plinthos::column_dataType(column),
                        Plinthos::column_dimension(column), Plinthos::column_codeType(column),
                        QString::number(Plinthos::column_key(column)), QString::number(Plinthos::column_keyPos(column)),
                        QString::number(Plinthos::column_notNull(column)), Plinthos::column_defaultValue(column),
                        Plinthos::column_comment(column)})
        .join(u'|')
        .toStdString();
}

TEST(ImportDefinitions, TheFourStatementsForAGroupWithAQuote)
{
    const QString group = QStringLiteral("O'B");
    EXPECT_EQ(Import::statement("Columns", "schema", group, false).toStdString(),
              "SELECT A.schema, A.tablename, A.columnname, A.datatype,  A.comment, A.len, A.dec, A.codetype, A.mode, "
              "A.default, A.nullable FROM domain.columns A WHERE A.schema = 'O''B' ORDER BY A.tablename, A.columnname");
    // The last argument adds the condition that leaves out LONG columns; this variant also has no
    // space before A.mode.
    EXPECT_EQ(Import::statement("Columns", "schema", group, true).toStdString(),
              "SELECT A.schema, A.tablename, A.columnname, A.datatype,  A.comment, A.len, A.dec, A.codetype,A.mode, "
              "A.default, A.nullable FROM domain.columns A WHERE A.schema = 'O''B' AND A.datatype <> 'LONG' ORDER BY "
              "A.tablename, A.columnname");
    EXPECT_EQ(Import::statement("Constraints", "schema", group, false).toStdString(),
              "SELECT A.schema, A.tablename, A.constraintname, A.definition FROM domain.constraints A WHERE A.schema = "
              "'O''B' ORDER BY A.tablename, A.constraintname");
    EXPECT_EQ(Import::statement("ForeignKeys", "schema", group, false).toStdString(),
              "SELECT owner, tablename, fkeyname, columnname, refowner, reftablename, refcolumnname, rule, comment FROM  "
              "foreignkeycolumns WHERE schema = 'O''B' ORDER BY tablename, fkeyname");
    // A kind without an import yields an empty text instead of a statement.
    EXPECT_EQ(Import::statement("Indexes", "schema", group, false), QString());
}

TEST(ImportDefinitions, ColumnsFollowTheDefinedOnesWithTheirDimensionsDefaultsAndKeys)
{
    Table table;
    const std::int32_t defined = Plinthos::table_addColumn(table.handle);
    Plinthos::column_setName(defined, QStringLiteral("ID"));
    Plinthos::column_setKey(defined, 1);
    Plinthos::column_setKeyPos(defined, 1);
    // Has no name but belongs to the key, which is enough to keep it; the two columns added after
    // it are blank and must go.
    const std::int32_t second = Plinthos::table_addColumn(table.handle);
    Plinthos::column_setKey(second, 1);
    Plinthos::column_setKeyPos(second, 2);
    Plinthos::table_addColumn(table.handle);
    Plinthos::table_addColumn(table.handle);
    // The rows cover the special cases: a length with and without decimals, an INTEGER whose 10
    // and 0 must not become a dimension, a default with and without the word DEFAULT, "no" in
    // lower case, and a column outside the key.
    const Import::Rows rows = {
        {"O'B", "T", "AMOUNT", "FIXED", "?", "10", "2", "?", "KEY", "?", "NO"},
        {"O'B", "T", "WHO", "VARCHAR", "the user", "20", "?", "ASCII", "KEY", "DEFAULT USER", "YES"},
        {"O'B", "T", "N", "INTEGER", "?", "10", "0", "?", "KEY", "'abc'", "no"},
        {"O'B", "T", "NOTE", "LONG", "?", "?", "?", "ASCII", "OPT", "?", "YES"},
    };
    Import::importColumns(table.handle, rows, nullText);
    // 4 columns less the 2 blank trailing ones plus 4 imported ones make 6.
    ASSERT_EQ(Plinthos::table_columnCount(table.handle), 6);
    // Names stay empty. The key positions go on from the existing 1 and 2 with 3, 4 and 5, while
    // the OPT column gets 0.
    const std::vector<std::string> expected = {
        "|Fixed|10,2||1|3|1||",
        "|Varchar|20|ASCII|1|4|0|USER|the user",
        "|Integer|||1|5|1|'abc'|",
        "|Long||ASCII|0|0|0||",
    };
    // The imported columns start at index 2, behind the two that were kept.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(columnText(Plinthos::table_column(table.handle, i + 2)), expected[size_t(i)]) << i;
}

TEST(ImportDefinitions, ConstraintsAreUnnamedAndParsed)
{
    Table table;
    Import::importConstraints(table.handle, {{"O'B", "T", "CK", "AMOUNT > 0"}}, nullText);
    ASSERT_EQ(Plinthos::table_constraintCount(table.handle), 1);
    const std::int32_t constraint = Plinthos::table_constraint(table.handle, 0);
    EXPECT_EQ(Plinthos::constraint_name(constraint), QString());
    // Has to hold before condition 0 is read below.
    ASSERT_GE(Plinthos::constraint_conditionCount(constraint), 1);
    EXPECT_EQ(Plinthos::condition_column(Plinthos::constraint_condition(constraint, 0)), QStringLiteral("AMOUNT"));
}

TEST(ImportDefinitions, ForeignKeysPairTheirColumnsAndSameNamedKeysOfTwoTablesStayTwo)
{
    Table table;
    const QString comment = QStringLiteral("first line\r\nsecond line");
    // The first two rows share table and key name and form one key of two columns; the third
    // repeats the name FK for another table and must start a new key.
    const Import::Rows rows = {
        {"O'B", "T1", "FK", "A", "U", "R", "X", "DELETE CASCADE", comment},
        {"O'B", "T1", "FK", "B", "U", "R", "Y", "DELETE CASCADE", comment},
        {"O'B", "T2", "FK", "C", "U", "S", "Z", "DELETE SET NULL", "?"},
    };
    Import::importForeignKeys(table.handle, rows, nullText);
    ASSERT_EQ(Plinthos::table_foreignKeyCount(table.handle), 2);
    const std::int32_t first = Plinthos::table_foreignKey(table.handle, 0);
    EXPECT_EQ(Plinthos::foreignkey_name(first), QString());
    EXPECT_EQ(Plinthos::foreignkey_referencingColumns(first), QStringLiteral("A,B"));
    EXPECT_EQ(Plinthos::foreignkey_reference(first), QStringLiteral("U.R (X,Y)"));
    // Only the action is kept: the word DELETE of the catalog's rule is cut off.
    EXPECT_EQ(Plinthos::foreignkey_onDelete(first), QStringLiteral("CASCADE"));
    EXPECT_EQ(Plinthos::foreignkey_comment(first), comment);
    const std::int32_t second = Plinthos::table_foreignKey(table.handle, 1);
    EXPECT_EQ(Plinthos::foreignkey_reference(second), QStringLiteral("U.S (Z)"));
    EXPECT_EQ(Plinthos::foreignkey_onDelete(second), QStringLiteral("SET NULL"));
    EXPECT_EQ(Plinthos::foreignkey_comment(second), QString());
}

}  // namespace
