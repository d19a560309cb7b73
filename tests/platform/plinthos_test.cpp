/*
 * Drives a handle-based model of database tables and compares the PostgreSQL text it generates
 * letter by letter. A test builds a definition through integer handles, adds columns, check
 * constraints and foreign keys to it, and asks for a CREATE script, an ALTER script or a one-line
 * description. The ALTER tests follow a fixed order: mark the members as read with alter type 0,
 * take a copy as the old state, edit the original, then compare the two. Descriptions are parsed
 * into a second table and generated again to show that nothing is lost. The model lives behind the
 * handles, so a copy made by a test has to be deleted by that test.
 */
#include "platform/plinthos/plinthos.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

using namespace Plinthos;

// Failures show texts as text.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << text.toStdString();
}

namespace {

// The text between two statements of a script: a line holding just two slashes. User text that
// contains such a line must therefore be flattened or escaped before it is written, and several
// cases below feed in exactly that.
const QString sep = "\r\n//\r\n";

// A table definition freed at the end of the test.
struct Definition {
    // Owned by this object. Hand a Definition on by reference, as addColumns takes it: a copied
    // object would hold the same number, and both destructors would pass it to table_delete.
    std::int32_t h = table_new();
    ~Definition() { table_delete(h); }
    // Lets a Definition stand wherever a call takes a table handle. Where a type is deduced, as in
    // a braced list of handles, the conversion has to be written out.
    operator std::int32_t() const { return h; }

    // Appends a column and fills four of its texts, without checking them, so incomplete columns
    // can be built too. The code type is left to the caller and must be set after this call,
    // because column_setDataType can write it as well: "Char() Byte" stores BYTE.
    std::int32_t column(const QString& name, const QString& type, const QString& dimension = {},
                        const QString& defaultValue = {})
    {
        const std::int32_t c = table_addColumn(h);
        column_setName(c, name);
        column_setDataType(c, type);
        column_setDimension(c, dimension);
        column_setDefaultValue(c, defaultValue);
        return c;
    }
};

}  // namespace

// Runs writes before reads on each dead handle, so a write that landed somewhere would show up in
// the reads. Getters answer an empty text or 0, and the live table beside them must stay as it
// was.
TEST(Plinthos, StaleHandlesAreHarmless)
{
    // Freed before the live table below is created. If the new table were given the old number
    // again, the name "X" written through the dead handle would come back from table_name and fail
    // the test.
    const std::int32_t freed = table_new();
    const std::int32_t freedColumn = table_addColumn(freed);
    table_delete(freed);
    Definition table;
    const std::int32_t removed = table_addColumn(table);
    // The table has one column at this point, so index 0 is the column whose handle was just kept.
    table_removeColumn(table, 0);
    // Five ways to hold no object: zero, a deleted table, a column that went with its table, a
    // column removed from a living table, and a negative number.
    for (const std::int32_t h : {0, freed, freedColumn, removed, -7}) {
        table_setName(h, "X");
        table_setCaseSensitive(h, 1);
        table_removeColumn(h, 0);
        table_twistColumns(h, 0);
        table_setAlterType(h, 0);
        column_setName(h, "X");
        column_setKey(h, 1);
        EXPECT_EQ(table_name(h), "");
        EXPECT_EQ(table_columnCount(h), 0);
        EXPECT_EQ(table_column(h, 0), 0);
        EXPECT_EQ(table_addColumn(h), 0);
        EXPECT_EQ(table_copy(h), 0);
        EXPECT_EQ(table_isDirty(h), 0);
        EXPECT_EQ(column_name(h), "");
        EXPECT_EQ(column_key(h), 0);
        EXPECT_EQ(column_keyPos(h), 0);
        EXPECT_EQ(table_genCreateStatement(h), "");
        EXPECT_EQ(table_genDescription(h), "");
        // The text comes from the living table and is a valid description, so the 0 is owed to the
        // handle alone.
        EXPECT_EQ(table_parseDescription(h, table_genDescription(table)), 0);
        // Answers 1 for a handle without a table, where the calls above answer 0. Code that tests
        // the results of these calls cannot treat them alike.
        EXPECT_EQ(table_readTableDefinition(h, "T", "O", 1), 1);
        // Deleting a dead handle a further time must do nothing. It stands last in the loop
        // because the living table is still needed by the next round and by the checks below.
        table_delete(h);
    }
    // A column handle is no table handle, and the other way round.
    const std::int32_t column = table_addColumn(table);
    EXPECT_EQ(table_columnCount(column), 0);
    EXPECT_EQ(column_name(table), "");
    // The table holds one column, at index 0, so 1 is the first index past the end and -1 the
    // first before the start.
    EXPECT_EQ(table_column(table, 1), 0);
    EXPECT_EQ(table_column(table, -1), 0);
    EXPECT_EQ(table_column(table, 0), column);
}

TEST(Plinthos, ACopyKeepsIdentitiesAndAlterTypesAndStandsApart)
{
    Definition table;
    table_setName(table, "T");
    table_setOwner(table, "O");
    table_setCaseSensitive(table, 1);
    table.column("A", "Integer");
    table.column("B", "Varchar", "10");
    // Reaches the members as well as the table: the column of the copy answers 0 further down,
    // although no column was marked by itself.
    table_setAlterType(table, 0);
    const std::int32_t copy = table_copy(table);
    ASSERT_NE(copy, 0);
    // The copy has handles of its own. What the two tables share is the identity stored in each
    // column, and that is what the comparison for ALTER goes by.
    EXPECT_NE(table_column(copy, 0), table_column(table, 0));
    EXPECT_EQ(column_alterType(table_column(copy, 1)), 0);
    // The description holds identities and alter types too, so equal texts show that both were
    // copied.
    EXPECT_EQ(table_genDescription(copy), table_genDescription(table));

    // Renamed and moved: still the same columns, found by identity.
    column_setName(table_column(table, 0), "A2");
    // The changed order brings no statement of its own; the rename is the whole expected script.
    // Pairing the columns by position would compare different columns with each other here.
    table_twistColumns(table, 0);
    EXPECT_EQ(column_name(table_column(copy, 0)), "A");
    EXPECT_EQ(table_genAlterStatement(table, copy), "ALTER TABLE \"O\".\"T\" RENAME COLUMN \"A\" TO \"A2\"");
    EXPECT_EQ(table_genAlterStatement(copy, copy), "");
    // The copy is a bare handle without a Definition around it, so it has to be freed by hand.
    table_delete(copy);
}

// Makes each change twice, with the dirty flag cleared before each call. The first call must set
// the flag and the second, with the same value, must leave it clear, so the setters have to
// compare before they store.
TEST(Plinthos, OnlyARealChangeOfContentMakesItDirty)
{
    Definition table;
    const std::int32_t c = table_addColumn(table);
    const std::int32_t k = table_addConstraint(table);
    const std::int32_t d = constraint_addCondition(k);
    const std::int32_t f = table_addForeignKey(table);
    // The change is a closure because it is called twice per case; the text names the case when a
    // check fails.
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> changes = {
        {"name", [&] { table_setName(table, "N"); }},
        {"owner", [&] { table_setOwner(table, "O"); }},
        {"basedOn", [&] { table_setBasedOn(table, "<none>"); }},
        {"createAs", [&] { table_setCreateAs(table, "SELECT 1"); }},
        {"comment", [&] { table_setComment(table, "c"); }},
        {"duplicates", [&] { table_setDuplicates(table, "Ignore"); }},
        {"sampleUnit", [&] { table_setSampleUnit(table, "Rows"); }},
        {"sampleValue", [&] { table_setSampleValue(table, 20000); }},
        {"caseSensitive", [&] { table_setCaseSensitive(table, 1); }},
        {"temporary", [&] { table_setTemporary(table, 2); }},
        {"ignoreRollback", [&] { table_setIgnoreRollback(table, 1); }},
        {"column name", [&] { column_setName(c, "A"); }},
        {"data type", [&] { column_setDataType(c, "Char() Byte"); }},
        {"dimension", [&] { column_setDimension(c, "8"); }},
        {"code type", [&] { column_setCodeType(c, "UNICODE"); }},
        {"default", [&] { column_setDefaultValue(c, "STAMP"); }},
        {"column comment", [&] { column_setComment(c, "c"); }},
        {"key", [&] { column_setKey(c, 1); }},
        {"keyPos", [&] { column_setKeyPos(c, 1); }},
        {"notNull", [&] { column_setNotNull(c, 1); }},
        {"unique", [&] { column_setUnique(c, 1); }},
        {"constraint name", [&] { constraint_setName(k, "CK"); }},
        {"condition column", [&] { condition_setColumn(d, "A"); }},
        {"predicate", [&] { condition_setPredicate(d, "BETWEEN"); }},
        {"expression", [&] { condition_setExpression(d, "1 AND 2"); }},
        {"logOperator", [&] { condition_setLogOperator(d, "OR"); }},
        {"notOperator", [&] { condition_setNotOperator(d, 2); }},
        {"noExpression", [&] { condition_setNoExpression(d, 1); }},
        {"foreign key name", [&] { foreignkey_setName(f, "FK"); }},
        {"referencing columns", [&] { foreignkey_setReferencingColumns(f, "A"); }},
        {"reference", [&] { foreignkey_setReference(f, "O.T (X)"); }},
        {"onDelete", [&] { foreignkey_setOnDelete(f, "CASCADE"); }},
        {"foreign key comment", [&] { foreignkey_setComment(f, "c"); }},
    };
    for (const Case& change : changes) {
        table_resetDirty(table);
        change.change();
        EXPECT_EQ(table_isDirty(table), 1) << change.what;
        // Without this second reset the flag from the first call would still be up, and the
        // repeated call could not be judged.
        table_resetDirty(table);
        change.change();
        EXPECT_EQ(table_isDirty(table), 0) << change.what << " again";
    }
    // The calls from here to the alter types set how a script is made or what counts as new, not
    // what the table contains. None of them may raise the flag, which is checked once after the
    // whole group.
    table_resetDirty(table);
    table_setMode(table, 3);
    table_setConnection(table, nullptr, nullptr);
    table_setIgnoreIncomplete(table, 1);
    // Sets the members to 0 first, so the single calls that follow really change a value from 0 to
    // 1 and still must not count as a change of content.
    table_setAlterType(table, 0);
    column_setAlterType(c, 1);
    constraint_setAlterType(k, 1);
    condition_setAlterType(d, 1);
    foreignkey_setAlterType(f, 1);
    EXPECT_EQ(table_keyCount(table), 1);
    EXPECT_EQ(table_isDirty(table), 0);
    // The flag was set with 2 and reads as 1. Flags are stored as yes or no, which is also why
    // setting 2 a second time did not make the table dirty.
    EXPECT_EQ(table_temporary(table), 1);
    // "Char() Byte" was split on storing: the type keeps "Char", and the suffix went to the code
    // type, later replaced by UNICODE.
    EXPECT_EQ(column_dataType(c), "Char");
    EXPECT_EQ(column_codeType(c), "UNICODE");
    EXPECT_EQ(condition_notOperator(d), 1);
    EXPECT_EQ(condition_alterType(d), 1);

    // The steps build on each other and cannot be reordered freely. The first one adds a second
    // column, which the twist needs and the removal at index 1 then takes away; the additions of a
    // condition, a constraint and a foreign key likewise precede the removals at index 1. The
    // reset has to come last because it empties the table.
    for (const auto& step : std::vector<std::function<void()>>{[&] { table_addColumn(table); },
                                                               [&] { table_twistColumns(table, 0); },
                                                               [&] { table_removeColumn(table, 1); },
                                                               [&] { constraint_addCondition(k); },
                                                               [&] { constraint_removeCondition(k, 1); },
                                                               [&] { table_addConstraint(table); },
                                                               [&] { table_removeConstraint(table, 1); },
                                                               [&] { table_addForeignKey(table); },
                                                               [&] { table_removeForeignKey(table, 1); },
                                                               [&] { table_reset(table); }}) {
        table_resetDirty(table);
        step();
        EXPECT_EQ(table_isDirty(table), 1);
    }
    EXPECT_EQ(table_columnCount(table), 0);
    EXPECT_EQ(table_constraintCount(table), 0);
    EXPECT_EQ(table_foreignKeyCount(table), 0);
    // The reset removed the members, so the handles of the constraint "CK" and the foreign key
    // "FK" are dead and answer empty texts. The table's own handle stays valid.
    EXPECT_EQ(constraint_name(k), "");
    EXPECT_EQ(foreignkey_name(f), "");
    // A reset keeps the name but clears the query, so it is not the same as starting with a new
    // table.
    EXPECT_EQ(table_name(table), "N");
    EXPECT_EQ(table_createAs(table), "");
}

TEST(Plinthos, DescribedTypeNamesAreNormalised)
{
    // Each case holds the described type, the stored type and the code type that must result. An
    // empty third text means that the setter has to leave the code type alone. Case is ignored on
    // reading, and a suffix is split off for the character and long types only: "Integer Byte"
    // stays as it is.
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"Char", "Char", ""},          {"VARCHAR", "Varchar", ""},          {"Decimal", "Fixed", ""},
        {"Fixed", "Fixed", ""},        {"Real", "Float", ""},               {"Double Precision", "Float", ""},
        {"Long", "Long", ""},          {"Long Unicode", "Long", "UNICODE"}, {"Long Byte", "Long", "BYTE"},
        {"Varchar() Unicode", "Varchar", "UNICODE"}, {"Char() Byte", "Char", "BYTE"},
        {"Char Unicode", "Char", "UNICODE"},         {"timestamp", "Timestamp", ""},
        {"Smallint", "Smallint", ""},  {"Boolean", "Boolean", ""},          {"Json", "Json", ""},
        {"Integer Byte", "Integer Byte", ""},
    };
    for (const auto& [described, type, code] : cases) {
        Definition table;
        const std::int32_t c = table_addColumn(table);
        // Set before the type, so that a type without a suffix can be seen to keep it. "Long"
        // leaves ASCII in place, while "Long Byte" turns it into BYTE.
        column_setCodeType(c, "ASCII");
        column_setDataType(c, described);
        EXPECT_EQ(column_dataType(c), type) << described.toStdString();
        EXPECT_EQ(column_codeType(c), code.isEmpty() ? "ASCII" : code) << described.toStdString();
    }
}

TEST(Plinthos, FindsTheFirstIncompleteColumn)
{
    // The answer is three numbers: the kind of member (0 for columns), the row counted from 0, and
    // the cell. Here cell 0 is the name, 1 the type, 2 the dimension and 6 the default; an empty
    // answer means that nothing is incomplete.
    struct Case {
        QString name, type, dimension, defaultValue;
        QString found;
    };
    // The limits show in neighbouring cases. Fixed "5,6" fails because the scale exceeds the
    // precision, while "5,2" passes; Float stops at 53; STAMP needs a Char of at least 8, so 7
    // fails at the default, not at the dimension. SERIAL is accepted for Smallint and refused for
    // Varchar.
    const std::vector<Case> cases = {
        {"A", "Integer", "", "", ""},
        {"", "", "", "", ""},  // empty: neither incomplete nor written
        {"", "Integer", "", "", "0 1 0"},
        {"A", "", "", "", "0 1 1"},
        {"A", "Json", "", "", "0 1 1"},
        {"A", "Char", "", "", "0 1 2"},
        {"A", "Varchar", "0", "", "0 1 2"},
        {"A", "Fixed", "5,6", "", "0 1 2"},
        {"A", "Fixed", "5,2", "", ""},
        {"A", "Float", "54", "", "0 1 2"},
        {"A", "Integer", "", "1.5e3", ""},
        {"A", "Integer", "", "ten", "0 1 6"},
        {"A", "Boolean", "", "yes", "0 1 6"},
        {"A", "Char", "7", "STAMP", "0 1 6"},
        {"A", "Char", "8", "STAMP", ""},
        {"A", "Long", "", "STAMP", "0 1 6"},
        {"A", "Date", "", "TIME", "0 1 6"},
        {"A", "Varchar", "5", "SERIAL", "0 1 6"},
        {"A", "Smallint", "", "SERIAL", ""},
    };
    for (const Case& c : cases) {
        Definition table;
        // A complete column in row 0 moves the tested one to row 1, so the answer shows that the
        // search goes past complete rows and reports the right one.
        table.column("OK", "Integer");
        table.column(c.name, c.type, c.dimension, c.defaultValue);
        EXPECT_EQ(table_findIncompleteDefs(table), c.found)
            << c.name.toStdString() << " " << c.type.toStdString() << " " << c.dimension.toStdString() << " "
            << c.defaultValue.toStdString();
    }
}

// Walks one table through the answers that stand in for a script. No name gives an empty text,
// nothing to write gives "Error", and a half-filled member gives "Incomplete"; callers have to
// tell these words from SQL.
TEST(Plinthos, ValidColumnsAndTheAnswersWithoutAScript)
{
    Definition table;
    EXPECT_EQ(table_genCreateStatement(table), "");  // no name
    table_setName(table, "T");
    EXPECT_EQ(table_genCreateStatement(table), "Error");
    EXPECT_EQ(table_hasValidColumns(table), 0);
    // A Char without a dimension: it counts for table_hasValidColumns, yet no CREATE can be
    // written from it.
    const std::int32_t half = table.column("A", "Char");
    EXPECT_EQ(table_hasValidColumns(table), 1);
    EXPECT_EQ(table_genCreateStatement(table), "Incomplete");
    table_setIgnoreIncomplete(table, 1);
    // With incomplete columns skipped there is no column left, so the answer turns from
    // "Incomplete" to "Error", the same as for a table without columns.
    EXPECT_EQ(table_genCreateStatement(table), "Error");
    table.column("B", "Integer");
    EXPECT_EQ(table_genCreateStatement(table), "CREATE TABLE \"T\" (\r\n  \"B\" integer\r\n)");
    // Completes the first column, so that the query alone can be the cause of "Incomplete" below.
    // Skipping of incomplete members is still switched on and does not extend to the query.
    column_setDimension(half, "3");
    table_setMode(table, 2);
    // A query must be one whole statement. Refused are an empty text, a mere comment, a second
    // statement, an open quote and even a single closing semicolon. A line break inside a quoted
    // text or name is refused too: it cannot be folded to a blank without changing the value.
    for (const char* query : {"", "-- x", "SELECT 1; DELETE FROM T", "SELECT 'x", "SELECT 1;", "SELECT 'a\n//b'",
                              "SELECT 1 AS \"a\r\n--\""}) {
        table_setCreateAs(table, query);
        EXPECT_EQ(table_genCreateStatement(table), "Incomplete") << query;
    }
    // Semicolons inside quotes do not end the statement and are kept. The line comment disappears,
    // the line breaks and the tab fold into single blanks, and the block comment becomes a blank
    // as well. The two slashes thus end up in the middle of a line, where they cannot be taken for
    // the separator.
    table_setCreateAs(table, "SELECT ';' AS \"a;\", -- one\r\n//\r\n\t2/*x*/AS b");
    EXPECT_EQ(table_genCreateStatement(table), "CREATE TABLE \"T\" (\"A\", \"B\") AS SELECT ';' AS \"a;\", // 2 AS b");
}

TEST(Plinthos, EveryTypeAndDefaultIsWrittenExactly)
{
    struct Case {
        QString type, dimension, code, defaultValue;
        QString clause;
    };
    // Traces of the less plain rows: x'y is quoted and its quote doubled, while 'it''s' arrives
    // quoted and is taken over unchanged. A default with a line break or a backslash becomes an
    // E'' literal on one line. Fixed "10" gains a scale of 0. Float goes by precision: 24 is real,
    // 38 numeric and 53 double precision. STAMP on a BYTE column calls a function, and on a Char
    // of 12 pads a hexadecimal sequence value to 12 digits.
    const std::vector<Case> cases = {
        {"Char", "8", "ASCII", "", "character(8)"},
        {"Char", "8", "UNICODE", "x'y", "character(8) DEFAULT 'x''y'"},
        {"Char", "8", "BYTE", "STAMP", "bytea DEFAULT domain.stamp()"},
        {"Char", "12", "ASCII", "STAMP", "character(12) DEFAULT lpad(to_hex(nextval('domain.stamp_sequence')), 12, '0')"},
        {"Varchar", "20", "ASCII", "'it''s'", "character varying(20) DEFAULT 'it''s'"},
        {"Varchar", "20", "", "a\r\n--b\\", "character varying(20) DEFAULT E'a\\r\\n--b\\\\'"},
        {"Varchar", "20", "BYTE", "", "bytea"},
        {"Varchar", "20", "ASCII", "USER", "character varying(20) DEFAULT CURRENT_USER"},
        {"Long", "", "ASCII", "", "text"},
        {"Long", "", "BYTE", "", "bytea"},
        {"Fixed", "10", "", "-1.5", "numeric(10,0) DEFAULT -1.5"},
        {"Fixed", "10,2", "", "", "numeric(10,2)"},
        {"Float", "24", "", "2e10", "real DEFAULT 2e10"},
        {"Float", "38", "", "", "numeric"},
        {"Float", "53", "", "", "double precision"},
        {"Integer", "", "", "SERIAL", "integer GENERATED BY DEFAULT AS IDENTITY"},
        {"Smallint", "", "", "+7", "smallint DEFAULT +7"},
        {"Boolean", "", "", "true", "boolean DEFAULT TRUE"},
        {"Date", "", "", "DATE", "date DEFAULT CURRENT_DATE"},
        {"Date", "", "", "2024-02-29", "date DEFAULT '2024-02-29'"},
        {"Time", "", "", "TIME", "time DEFAULT LOCALTIME"},
        {"Timestamp", "", "", "TIMESTAMP", "timestamp DEFAULT LOCALTIMESTAMP"},
    };
    for (const Case& c : cases) {
        Definition table;
        table_setName(table, "T");
        table_setCaseSensitive(table, 1);
        const std::int32_t column = table.column("C", c.type, c.dimension, c.defaultValue);
        // Must follow the creation of the column, since setting the data type may overwrite the
        // code type.
        column_setCodeType(column, c.code);
        EXPECT_EQ(table_genCreateStatement(table), "CREATE TABLE \"T\" (\r\n  \"C\" " + c.clause + "\r\n)")
            << c.type.toStdString() << " " << c.defaultValue.toStdString();
    }
}

// Covers how names are quoted and how the key clause is put together. Columns are written in table
// order, the primary key in the order of the key positions.
TEST(Plinthos, CreateWritesKeysFlagsAndNamesByCase)
{
    Definition table;
    table_setName(table, "Orders");
    table_setOwner(table, "sales");
    // Added first but given key position 2, so the expected key lists the other column before it.
    const std::int32_t b = table.column("b", "Integer");
    const std::int32_t a = table.column("a\"1", "Varchar", "5");
    // A line break within a name cannot be written raw, as the rest would start a new line with
    // two slashes. It becomes a U& identifier in which the break is the escape \000A.
    const std::int32_t n = table.column("n\n//x", "Boolean");
    column_setKey(a, 1);
    column_setKeyPos(a, 1);
    column_setKey(b, 1);
    column_setKeyPos(b, 2);
    column_setNotNull(b, 1);  // implied by the key
    column_setNotNull(n, 1);
    column_setUnique(n, 1);
    // The key column "B" shows no NOT NULL although the flag is set, while the column outside the
    // key shows both of its flags.
    EXPECT_EQ(table_genCreateStatement(table),
              // The schema is never upper-cased: it names another object.
              "CREATE TABLE \"sales\".\"ORDERS\" (\r\n"
              "  \"B\" integer,\r\n"
              "  \"A\"\"1\" character varying(5),\r\n"
              "  U&\"N\\000A//X\" boolean NOT NULL UNIQUE,\r\n"
              "  PRIMARY KEY (\"A\"\"1\", \"B\")\r\n)");
    // With case kept, the same definition writes "Orders" and "b" as they were entered. Nothing
    // stored was changed by the earlier upper-casing; it takes place when a script is written.
    table_setCaseSensitive(table, 1);
    EXPECT_TRUE(table_genCreateStatement(table).startsWith("CREATE TABLE \"sales\".\"Orders\" (\r\n  \"b\" integer"));
}

TEST(Plinthos, AlterMatchesColumnsByIdentity)
{
    Definition table;
    table_setName(table, "t");
    table_setOwner(table, "o");
    const std::int32_t kept = table.column("kept", "Integer");
    const std::int32_t renamed = table.column("old", "Varchar", "10", "x");
    // Becomes an Integer later while its default stays 5. The default has to be dropped before the
    // type changes and set again afterwards, because PostgreSQL converts the values through USING
    // but not the default.
    const std::int32_t retyped = table.column("n", "Char", "10", "5");
    table.column("gone", "Integer");
    const std::int32_t serial = table.column("s", "Integer", "", "SERIAL");
    // Marks the columns as present in the database. This must come before the copy, so that both
    // sides start with the same marks.
    table_setAlterType(table, 0);
    const std::int32_t old = table_copy(table);

    column_setName(kept, "KEPT");  // the same name to an upper-casing definition
    column_setName(renamed, "New");
    column_setDefaultValue(renamed, "");
    column_setNotNull(renamed, 1);
    column_setDataType(retyped, "Integer");
    column_setDimension(retyped, "");
    // The expected script holds no statement for this column: replacing SERIAL with a constant
    // default is not written out.
    column_setDefaultValue(serial, "7");
    // Index 3 is the column "gone", the fourth one added.
    table_removeColumn(table, 3);
    const std::int32_t added = table.column("added", "Date", "", "DATE");
    column_setKey(added, 1);
    column_setKeyPos(added, 1);
    column_setUnique(kept, 1);
    // The table's own name is written as stored here, though the definition does not keep case and
    // a CREATE would upper-case it. Existing objects are addressed by the name they have, and new
    // names are upper-cased, as in the rename from "old" to "NEW".
    const QString alter = "ALTER TABLE \"o\".\"t\" ";
    // The order is part of what is checked. Drops come first, then the rename, and later
    // statements use the new name. The unique constraint and the added column follow, and the
    // primary key comes last since it names the column added just before it. "kept" gets no rename
    // because "KEPT" differs from it by case alone.
    EXPECT_EQ(table_genAlterStatement(table, old),
              QStringList({alter + "DROP COLUMN \"gone\"", alter + "RENAME COLUMN \"old\" TO \"NEW\"",
                           alter + "ALTER COLUMN \"NEW\" DROP DEFAULT", alter + "ALTER COLUMN \"NEW\" SET NOT NULL",
                           alter + "ALTER COLUMN \"n\" DROP DEFAULT",
                           alter + "ALTER COLUMN \"n\" TYPE integer USING \"n\"::integer",
                           alter + "ALTER COLUMN \"n\" SET DEFAULT 5", alter + "ADD UNIQUE (\"kept\")",
                           alter + "ADD COLUMN \"ADDED\" date DEFAULT CURRENT_DATE",
                           alter + "ADD PRIMARY KEY (\"ADDED\")"})
                  .join(sep));
    // An incomplete column is not written, and not dropped either.
    column_setDimension(table_column(table, 0), "");
    column_setDataType(table_column(table, 0), "Char");
    EXPECT_EQ(table_genAlterStatement(table, old), "Incomplete");
    table_setIgnoreIncomplete(table, 1);
    // The old copy still has this column and the new definition cannot write it. It must be left
    // out altogether, with neither a change nor a DROP.
    EXPECT_FALSE(table_genAlterStatement(table, old).contains("\"kept\""));
    table_delete(old);
}

// A type change is named when the server may turn a value into another one
// without refusing it; one it converts unchanged or refuses is not.
TEST(Plinthos, TypeChangesThatMayAlterValuesAreNamed)
{
    // The starting type is one string cut at single blanks, so "Long  BYTE" with two blanks yields
    // the type "Long", an empty dimension and the code type BYTE. The Float rows follow the types
    // written for them: Float 38 is numeric, so going from 24 to 38 leaves binary floating point
    // and is named, while 24 to 53 goes from real to double precision and is not.
    const struct {
        const char* from;  // data type, dimension, code type
        QStringList to;
        const char* named;  // nullptr: not named
    } cases[] = {
        {"Integer", {"Boolean"}, "Integer to Boolean"},
        {"Boolean", {"Integer"}, "Boolean to Integer"},
        {"Long", {"Fixed", "10,2"}, "Long to Fixed(10,2)"},
        {"Varchar 20", {"Date"}, "Varchar(20) to Date"},
        {"Long", {"Timestamp"}, "Long to Timestamp"},
        {"Date", {"Timestamp"}, nullptr},
        {"Float 53", {"Float", "38"}, "Float(53) to Float(38)"},
        {"Float 24", {"Float", "38"}, "Float(24) to Float(38)"},
        {"Float 53", {"Fixed", "38,20"}, "Float(53) to Fixed(38,20)"},
        {"Float 24", {"Float", "53"}, nullptr},
        {"Timestamp", {"Date"}, "Timestamp to Date"},
        {"Fixed 10,4", {"Fixed", "10,2"}, "Fixed(10,4) to Fixed(10,2)"},
        {"Integer", {"Float", "10"}, "Integer to Float(10)"},
        {"Long", {"Varchar", "2"}, "Long to Varchar(2)"},
        {"Varchar 20", {"Varchar", "5"}, "Varchar(20) to Varchar(5)"},
        {"Char 8", {"Char", "3"}, "Char(8) to Char(3)"},
        {"Char 8", {"Varchar", "8"}, "Char(8) to Varchar(8)"},
        {"Long  BYTE", {"Long"}, "Long BYTE to Long"},
        {"Long", {"Long", "", "BYTE"}, "Long to Long BYTE"},
        {"Varchar 5", {"Varchar", "20"}, nullptr},
        {"Varchar 5", {"Long"}, nullptr},
        {"Varchar 5", {"Char", "10"}, nullptr},
        {"Integer", {"Varchar", "20"}, nullptr},
        {"Timestamp", {"Long"}, nullptr},
        {"Smallint", {"Integer"}, nullptr},
        {"Integer", {"Fixed", "12,2"}, nullptr},
    };
    Definition table;
    table_setName(table, "t");
    // The cases share one table, so the result also has to keep the order of the columns. The
    // number in a column's name is the index of its case.
    std::vector<std::int32_t> columns;
    for (const auto& c : cases) {
        const QStringList from = QString(c.from).split(' ');
        columns.push_back(table.column(QStringLiteral("c%1").arg(columns.size()), from.value(0), from.value(1)));
        column_setCodeType(columns.back(), from.value(2));
    }
    table_setAlterType(table, 0);
    const std::int32_t old = table_copy(table);
    QStringList expected;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The same order as on creation: the type first and the code type last, because the type
        // setter may change the code type. A missing entry of the list reads as an empty text,
        // which clears what the old type had left behind.
        column_setDataType(columns[i], cases[i].to.value(0));
        column_setDimension(columns[i], cases[i].to.value(1));
        column_setCodeType(columns[i], cases[i].to.value(2));
        // Cases without an expected text add no line, so naming one of them by mistake makes the
        // joined texts differ.
        if (cases[i].named)
            expected << QStringLiteral("c%1: %2").arg(i).arg(QLatin1String(cases[i].named));
    }
    // Both lists are joined into one string, which compares order and count at once and prints
    // readably when it fails.
    EXPECT_EQ(table_valueAlteringChanges(table, old).join('\n'), expected.join('\n'));
    table_delete(old);
}

TEST(Plinthos, ALargeDescriptionComesBackWhole)
{
    Definition table;
    table_setName(table, "Wide\"Table");
    table_setMode(table, 2);
    table_setCreateAs(table, "SELECT 1\r\n-- x");
    table_setSampleValue(table, 20000);
    table_setTemporary(table, 1);
    // The columns carry what a text format may trip over: a tab and a control character in the
    // name, quotes in the default, and 300 accented letters as a comment. Even rows pair Varchar
    // with "12,2", which no script could use, so the description has to keep incomplete entries
    // just as they are.
    for (int i = 0; i < 1600; ++i) {
        const std::int32_t c = table.column(QString("C%1\t\x01").arg(i), i % 2 ? "Fixed" : "Varchar", "12,2",
                                            i % 3 ? "" : "'a''b'");
        // The first three columns form the key, at positions 1 to 3; the rest have position 0.
        column_setKey(c, i < 3);
        column_setKeyPos(c, i < 3 ? i + 1 : 0);
        column_setComment(c, QString(300, QChar(u'é')));
    }
    table_setAlterType(table, 0);
    // Marked at index 7, then the column at index 5 is removed, so the mark must be found at index
    // 6 after the parse. It also leaves a single "alter":1 among the columns for the refused text
    // below to spoil.
    column_setAlterType(table_column(table, 7), 1);
    table_removeColumn(table, 5);
    const QString text = table_genDescription(table);
    // The whole description is one line, even though the query set above contains a line break.
    EXPECT_FALSE(text.contains('\n'));

    Definition again;
    table_setConnection(again, nullptr, nullptr);
    ASSERT_EQ(table_parseDescription(again, text), 1);
    // Equal texts cover the fields that are not checked singly below, including identities and
    // alter types.
    EXPECT_EQ(table_genDescription(again), text);
    EXPECT_EQ(table_columnCount(again), 1599);
    EXPECT_EQ(table_mode(again), 2);
    EXPECT_EQ(column_alterType(table_column(again, 6)), 1);
    EXPECT_EQ(column_comment(table_column(again, 0)).size(), 300);
    // A new column after the parse gets an identity of its own.
    table_addColumn(again);
    EXPECT_NE(table_genDescription(again), text);

    // Unreadable or newer texts change nothing.
    const QString before = table_genDescription(again);
    // Raises the version in an otherwise valid text, so that the version number alone is the
    // reason to refuse it.
    QString newer = text;
    newer.replace("\"version\":1", "\"version\":2");
    // The last of these turns an alter type from a number into a string: values of the wrong kind
    // are refused, not converted.
    for (const QString& refused : {QString("{}"), QString("x"), newer, QString(text).replace("\"alter\":1", "\"alter\":\"1\"")})
        EXPECT_EQ(table_parseDescription(again, refused), 0);
    // A refusal must leave the table whole, so a text has to be checked to its end before anything
    // in the table is replaced. The spoilt value in the last text sits far behind its beginning.
    EXPECT_EQ(table_genDescription(again), before);
}

// --- Check constraints in the model -------------------------------------------

TEST(PlinthosConstraints, AddAndRemoveShiftLaterMembersDown)
{
    Definition table;
    const std::int32_t k = table_addConstraint(table);
    EXPECT_EQ(constraint_name(k), "");
    EXPECT_EQ(constraint_conditionCount(k), 0);
    EXPECT_EQ(constraint_alterType(k), 1);
    const std::int32_t d = constraint_addCondition(k);
    EXPECT_EQ(condition_column(d), "");
    EXPECT_EQ(condition_notOperator(d), 0);
    EXPECT_EQ(condition_predicate(d), "");
    EXPECT_EQ(condition_expression(d), "");
    EXPECT_EQ(condition_noExpression(d), 0);
    EXPECT_EQ(condition_logOperator(d), "<none>");
    EXPECT_EQ(condition_alterType(d), 1);

    for (const char* column : {"B", "C"})
        condition_setColumn(constraint_addCondition(k), column);
    // The conditions are the unnamed first one, B and C. Removing index 1 takes B away, C moves
    // from 2 to 1, and the handle of the first still answers at index 0.
    constraint_removeCondition(k, 1);
    EXPECT_EQ(constraint_conditionCount(k), 2);
    EXPECT_EQ(condition_column(constraint_condition(k, 1)), "C");
    EXPECT_EQ(constraint_condition(k, 2), 0);
    EXPECT_EQ(constraint_condition(k, 0), d);

    for (const char* name : {"K2", "K3"})
        constraint_setName(table_addConstraint(table), name);
    // Removes the constraint held in k, and its conditions go with it. K2 moves to index 0 and
    // index 2 becomes the first one past the end.
    table_removeConstraint(table, 0);
    EXPECT_EQ(table_constraintCount(table), 2);
    EXPECT_EQ(constraint_name(table_constraint(table, 0)), "K2");
    EXPECT_EQ(table_constraint(table, 2), 0);
    EXPECT_EQ(table_constraint(table, -1), 0);

    // The removed constraint and its condition are stale now; so is a handle
    // of another kind.
    const std::int32_t column = table_addColumn(table);
    // The table is converted explicitly because the elements of a braced list in a range loop must
    // have one type. The columns and the table are living objects here, but of another kind, and
    // must be treated like dead handles.
    for (const std::int32_t h : {k, d, column, std::int32_t(table)}) {
        constraint_setName(h, "X");
        condition_setColumn(h, "X");
        constraint_removeCondition(h, 0);
        EXPECT_EQ(constraint_name(h), "");
        EXPECT_EQ(condition_column(h), "");
        EXPECT_EQ(constraint_addCondition(h), 0);
        EXPECT_EQ(constraint_conditionCount(h), 0);
    }
    EXPECT_EQ(column_name(table_constraint(table, 0)), "");
    EXPECT_EQ(table_constraintCount(column), 0);
    // The constraint that moved into the place of the removed one still has its own name, so none
    // of the writes of "X" reached it.
    EXPECT_EQ(constraint_name(table_constraint(table, 0)), "K2");
}

TEST(PlinthosConstraints, CopiesAndDescriptionsKeepThemWhole)
{
    Definition table;
    table_setName(table, "T");
    table.column("A", "Integer");
    const std::int32_t k = table_addConstraint(table);
    // A quote and a line break in the name have to survive the description, which puts the whole
    // table on one line.
    constraint_setName(k, "C\"K\r\n");
    const std::int32_t d = constraint_addCondition(k);
    condition_setColumn(d, "A");
    condition_setPredicate(d, "BETWEEN");
    condition_setExpression(d, "1 AND 2");
    condition_setLogOperator(d, "OR");
    condition_setNotOperator(d, 1);
    const std::int32_t e = constraint_addCondition(k);
    condition_setColumn(e, "upper(B)");
    condition_setPredicate(e, "IS NULL");
    condition_setNoExpression(e, 1);
    // A constraint without name or conditions writes no SQL, but it is part of the model and has
    // to be kept by copies and descriptions.
    table_addConstraint(table);
    table_setAlterType(table, 0);
    // Set after the whole table was marked 0, because the table-wide call would overwrite it. The
    // two values now differ, so a copy that reset them would be noticed.
    constraint_setAlterType(k, 1);

    const std::int32_t copy = table_copy(table);
    const QString text = table_genDescription(table);
    EXPECT_EQ(table_genDescription(copy), text);
    const std::int32_t copied = table_constraint(copy, 0);
    EXPECT_NE(copied, k);
    EXPECT_EQ(condition_alterType(constraint_condition(copied, 1)), 0);
    // Changes the copy and then reads the original: conditions must be duplicated and not shared.
    condition_setExpression(constraint_condition(copied, 0), "3 AND 4");
    EXPECT_EQ(condition_expression(d), "1 AND 2");
    table_delete(copy);

    Definition again;
    ASSERT_EQ(table_parseDescription(again, text), 1);
    EXPECT_EQ(table_genDescription(again), text);
    EXPECT_EQ(table_constraintCount(again), 2);
    const std::int32_t read = table_constraint(again, 0);
    EXPECT_EQ(constraint_name(read), "C\"K\r\n");
    EXPECT_EQ(constraint_alterType(read), 1);
    EXPECT_EQ(condition_noExpression(constraint_condition(read, 1)), 1);
    EXPECT_EQ(condition_logOperator(constraint_condition(read, 0)), "OR");
    // A new member after the parse gets an identity of its own.
    table_addConstraint(again);
    // The column and the two constraints were the first three members, so the next identity looked
    // for is 4. Numbering has to continue after the highest one read, or the new member would be
    // taken for an old one.
    EXPECT_NE(table_genDescription(again).count("\"id\":4"), 0);

    // A text written before constraints were kept still reads; a spoilt
    // constraint or a clash of identities does not.
    const QString older = QString(text).remove(QRegularExpression(",\"constraints\":\\[.*\\](?=,\"createAs\")"));
    // The constraints were cut out up to the bracket before the query entry. The match has to be
    // greedy, since the conditions are arrays nested within and bring closing brackets of their
    // own.
    ASSERT_EQ(table_parseDescription(again, older), 1);
    // Parsing replaces the contents instead of adding to them: the constraints from the earlier
    // parse are gone and the column is there once.
    EXPECT_EQ(table_constraintCount(again), 0);
    EXPECT_EQ(table_columnCount(again), 1);
    const QString before = table_genDescription(again);
    // Three ways to spoil the text: a number where a truth value belongs, the same identity twice,
    // and a bare number among the condition objects.
    for (const QString& refused : {QString(text).replace("\"not\":true", "\"not\":1"),
                                   QString(text).replace("\"id\":2", "\"id\":1"),
                                   QString(text).replace("\"conditions\":[", "\"conditions\":[1,")})
        EXPECT_EQ(table_parseDescription(again, refused), 0) << refused.toStdString();
    EXPECT_EQ(table_genDescription(again), before);
}

// --- Check constraints in the statements ----------------------------------------

namespace {

// The last text has three uses. It is the expected SQL, or the position of the incomplete cell,
// or, in the read-back test, the rewritten form to expect, where an empty one means that the check
// returns unchanged.
struct ConditionCase {
    QString column;
    QString predicate;
    bool no;
    QString expression;
    QString sql;  // the CHECK's body, or the incomplete cell as "1 row cell"
};

std::int32_t addCondition(std::int32_t constraint, const ConditionCase& c, const QString& logOperator = "<none>")
{
    const std::int32_t d = constraint_addCondition(constraint);
    condition_setColumn(d, c.column);
    condition_setPredicate(d, c.predicate);
    condition_setNotOperator(d, c.no);
    condition_setExpression(d, c.expression);
    // The flag is derived from the predicate: NULL, TRUE and FALSE take no right-hand side.
    // conditionTexts expects the same rule from conditions that were read.
    condition_setNoExpression(d, c.predicate == "NULL" || c.predicate == "TRUE" || c.predicate == "FALSE");
    condition_setLogOperator(d, logOperator);
    return d;
}

// "A" Integer DEFAULT 5 and "b" Varchar(10) without a default.
void addColumns(Definition& table)
{
    table_setName(table, "T");
    // Keeps "b" in lower case in the scripts; tests that want upper-casing switch this off again
    // after the call.
    table_setCaseSensitive(table, 1);
    table.column("A", "Integer", {}, "5");
    table.column("b", "Varchar", "10");
}

}  // namespace

TEST(PlinthosConstraints, EveryConditionFormIsWrittenExactly)
{
    // DEFAULT stands for the default of the column on the left: for "A" it becomes (5), while "b"
    // has none and an expression such as lower(b) is no column, so both are incomplete. Words
    // inside quotes are not split, so ' ESCAPE ' stays a plain pattern. A list after ANY or ALL
    // turns into an ARRAY, and (SOUNDS) into a comparison of soundex values. Line breaks outside
    // quotes fold into blanks.
    const std::vector<ConditionCase> cases = {
        {"A", "=", false, "5", "\"A\" = 5"},
        {"A", "<>", true, "5", "NOT (\"A\" <> 5)"},
        {"A", "<", false, "ANY (1,2)", "\"A\" < ANY (ARRAY[1,2])"},
        {"A", ">", true, "ALL (1, 2)", "NOT (\"A\" > ALL (ARRAY[1, 2]))"},
        {"A", ">=", false, "DEFAULT", "\"A\" >= (5)"},
        {"A", "<=", false, "ANY(1)", "\"A\" <= ANY(1)"},
        {"A", "NULL", false, "", "\"A\" IS NULL"},
        {"A", "NULL", true, "", "\"A\" IS NOT NULL"},
        {"A", "TRUE", false, "", "\"A\" IS TRUE"},
        {"A", "FALSE", true, "", "\"A\" IS NOT FALSE"},
        {"A", "BETWEEN", false, "1 AND 10", "\"A\" BETWEEN 1 AND 10"},
        {"b", "BETWEEN", true, "'X AND Y' AND 'Z'", "\"b\" NOT BETWEEN 'X AND Y' AND 'Z'"},
        {"b", "IN", false, "'a','b'", "\"b\" IN ('a','b')"},
        {"b", "IN", true, "'a'", "\"b\" NOT IN ('a')"},
        {"b", "LIKE", false, "'A%'", "\"b\" LIKE 'A%'"},
        {"b", "LIKE", true, "'A#%' ESCAPE '#'", "\"b\" NOT LIKE 'A#%' ESCAPE '#'"},
        {"b", "LIKE", false, "' ESCAPE '", "\"b\" LIKE ' ESCAPE '"},
        {"b", "LIKE", false, "'MEIER' (SOUNDS)", "(soundex(\"b\") = soundex('MEIER'))"},
        {"b", "LIKE", true, "'MEIER' (SOUNDS)", "NOT (soundex(\"b\") = soundex('MEIER'))"},
        {"lower(b)\r\n", "=", false, "'x' ||\r\n'y'", "lower(b) = 'x' || 'y'"},
        {"b", "=", false, "';' || \"x;y\"", "\"b\" = ';' || \"x;y\""},
        // Incomplete: the column, the predicate, the expression.
        {"", "=", false, "5", "1 1 1"},
        {"A", "", false, "5", "1 1 2"},
        {"A", "~", false, "5", "1 1 2"},
        {"A", "=", false, "", "1 1 3"},
        {"b", "=", false, "DEFAULT", "1 1 3"},
        {"lower(b)", "=", false, "DEFAULT", "1 1 3"},
        {"A", "BETWEEN", false, "1 AND ", "1 1 3"},
        {"b", "LIKE", false, "'a' ESCAPE ", "1 1 3"},
        // User SQL that would end the statement, or does not lex.
        {"A", "=", false, "1); DROP TABLE canary; SELECT (1", "1 1 3"},
        {"b", "IN", false, "'a');\r\nDROP TABLE canary; --", "1 1 3"},
        {"b", "=", false, "'open", "1 1 3"},
        {"length(b); SELECT 1", "=", false, "1", "1 1 1"},
        {"A\"; --", "IN", false, "1", "1 1 1"},
        {"A", "BETWEEN", false, "1 AND 2 /*", "1 1 3"},
    };
    for (const ConditionCase& c : cases) {
        Definition table;
        addColumns(table);
        const std::int32_t k = table_addConstraint(table);
        // Puts the tested condition in row 1, hence the second number of the expected positions;
        // the first number, 1, stands for constraints.
        constraint_addCondition(k);  // an empty row is skipped but counted
        addCondition(k, c);
        const QString script = table_genCreateStatement(table);
        if (c.sql.startsWith("1 ")) {
            EXPECT_EQ(script, "Incomplete") << c.sql.toStdString();
            EXPECT_EQ(table_findIncompleteDefs(table), c.sql) << c.expression.toStdString();
            table_setIgnoreIncomplete(table, 1);
            // When incomplete members are skipped the constraint is left out completely. Writing
            // just a part of it would give a check with another meaning.
            EXPECT_FALSE(table_genCreateStatement(table).contains("CHECK")) << c.sql.toStdString();
            continue;
        }
        EXPECT_EQ(table_findIncompleteDefs(table), "") << c.sql.toStdString();
        // Two pairs of brackets are expected: one belongs to CHECK, the other encloses the single
        // condition.
        EXPECT_EQ(script, "CREATE TABLE \"T\" (\r\n  \"A\" integer DEFAULT 5,\r\n  \"b\" character varying(10),\r\n"
                          "  CHECK ((" + c.sql + "))\r\n)");
    }
}

TEST(PlinthosConstraints, ConditionsJoinInOrderAndEmptyConstraintsWriteNothing)
{
    Definition table;
    addColumns(table);
    // An empty constraint in front of the real one: it must leave neither a clause nor a stray
    // comma in the script.
    table_addConstraint(table);
    const std::int32_t k = table_addConstraint(table);
    constraint_setName(k, "c\"K");
    addCondition(k, {"A", ">", false, "0", {}}, "AND");
    addCondition(k, {"b", "NULL", true, "", {}}, "OR");
    // Carries "AND" although nothing follows it. The operator of the last condition must not reach
    // the SQL.
    addCondition(k, {"a", "=", false, "7", {}}, "AND");
    // The name "a" is no column as long as case counts, because the column is called "A", so it is
    // taken for an expression. Once case no longer counts it matches the column, while "a + 1"
    // remains an expression either way.
    EXPECT_EQ(constraint_isFunction(k, "a"), 1);
    table_setCaseSensitive(table, 0);
    EXPECT_EQ(constraint_isFunction(k, "a"), 0);
    EXPECT_EQ(constraint_isFunction(k, "a + 1"), 1);
    EXPECT_EQ(table_genCreateStatement(table),
              "CREATE TABLE \"T\" (\r\n  \"A\" integer DEFAULT 5,\r\n  \"B\" character varying(10),\r\n"
              "  CONSTRAINT \"C\"\"K\" CHECK ((\"A\" > 0) AND (\"B\" IS NOT NULL) OR (\"A\" = 7))\r\n)");

    // A CREATE TABLE ... AS statement has no place for constraints in PostgreSQL, so the check
    // moves to an ALTER TABLE statement of its own after the separator.
    table_setMode(table, 2);
    table_setCreateAs(table, "SELECT 1, 'x'");
    EXPECT_EQ(table_genCreateStatement(table),
              "CREATE TABLE \"T\" (\"A\", \"B\") AS SELECT 1, 'x'" + sep
                  + "ALTER TABLE \"T\" ADD CONSTRAINT \"C\"\"K\" CHECK ((\"A\" > 0) AND (\"B\" IS NOT NULL) OR (\"A\" = 7))");
}

TEST(PlinthosConstraints, AlterAddsDropsAndChangesByIdentity)
{
    Definition table;
    addColumns(table);
    table_setOwner(table, "O");
    // The editors' empty slot, then two constraints as read.
    const std::int32_t slot = table_addConstraint(table);
    // Gives the slot one empty condition. An old twin like this never became a constraint in the
    // database, so there is nothing to drop for it later.
    constraint_addCondition(slot);
    const std::int32_t k1 = table_addConstraint(table);
    constraint_setName(k1, "K1");
    addCondition(k1, {"A", ">", false, "0", {}});
    const std::int32_t k2 = table_addConstraint(table);
    constraint_setName(k2, "K2");
    addCondition(k2, {"A", "<", false, "10", {}});
    const std::int32_t k3 = table_addConstraint(table);
    constraint_setName(k3, "K3");
    addCondition(k3, {"b", "IN", false, "'x'", {}});
    table_setAlterType(table, 0);
    const std::int32_t old = table_copy(table);
    // Two equal definitions give an empty script, which shows that the differences expected below
    // come from the edits.
    EXPECT_EQ(table_genAlterStatement(table, old), "");

    // The slot marked new and filled, K1 changed, K2 removed, the column of
    // K3 renamed (and with it the condition): no stray DROP.
    constraint_setAlterType(slot, 1);
    constraint_setName(slot, "New");
    addCondition(slot, {"b2", "NULL", true, "", {}});
    // A check cannot be edited in place, so the change from 0 to 1 is written as a DROP of K1 and
    // an ADD under the same name.
    condition_setExpression(constraint_condition(k1, 0), "1");
    // Index 2 is K2: the slot is at 0 and K1 at 1.
    table_removeConstraint(table, 2);
    column_setName(table_column(table, 1), "b2");
    // The condition follows the renamed column. PostgreSQL carries a rename into its checks by
    // itself, so K3 must not be dropped and added again just because its text now says "b2".
    condition_setColumn(constraint_condition(k3, 0), "b2");
    const QString alter = "ALTER TABLE \"O\".\"T\" ";
    // The drops stand before the rename and the additions after it, since the new checks already
    // use the new column name.
    EXPECT_EQ(table_genAlterStatement(table, old),
              alter + "DROP CONSTRAINT \"K2\"" + sep + alter + "DROP CONSTRAINT \"K1\"" + sep + alter
                  + "RENAME COLUMN \"b\" TO \"b2\"" + sep + alter + "ADD CONSTRAINT \"New\" CHECK ((\"b2\" IS NOT NULL))"
                  + sep + alter + "ADD CONSTRAINT \"K1\" CHECK ((\"A\" > 1))");

    // A new constraint whose old twin was filled is added, the twin dropped.
    constraint_setAlterType(k3, 1);
    EXPECT_TRUE(table_genAlterStatement(table, old).endsWith(sep + alter + "ADD CONSTRAINT \"K3\" CHECK ((\"b2\" IN ('x')))"));
    // In the old copy K3 has a real condition, unlike the slot, so marking it new brings a DROP
    // along with the ADD.
    EXPECT_TRUE(table_genAlterStatement(table, old).contains(alter + "DROP CONSTRAINT \"K3\"" + sep));
    table_delete(old);
}

// A definition that does not read (here its brackets do not close) is one
// condition holding it whole, on one line.
TEST(PlinthosConstraints, ADefinitionReadsAsOneWholeCondition)
{
    Definition table;
    addColumns(table);
    const std::int32_t k = table_addConstraint(table);
    constraint_parseConditions(k, "");
    EXPECT_EQ(constraint_conditionCount(k), 0);
    // Clears the flag raised by the edits above, so that the check after the parse shows that
    // reading a definition counts as a change.
    table_resetDirty(table);
    constraint_parseConditions(k, "((\"A\" > 0)\r\nAND (b IS NOT NULL)");
    EXPECT_EQ(table_isDirty(table), 1);
    ASSERT_EQ(constraint_conditionCount(k), 1);
    const std::int32_t d = constraint_condition(k, 0);
    // The text is kept in the column cell, with its line break folded to a blank, and compared
    // with TRUE. That way a condition which fits no form of the list can still be stored and
    // shown.
    EXPECT_EQ(condition_column(d), "((\"A\" > 0) AND (b IS NOT NULL)");
    EXPECT_EQ(condition_predicate(d), "=");
    EXPECT_EQ(condition_expression(d), "TRUE");
    EXPECT_TRUE(table_genCreateStatement(table).contains("  CHECK ((((\"A\" > 0) AND (b IS NOT NULL) = TRUE))\r\n"));
}

namespace {

// A constraint's conditions as "column|NOT|predicate|expression|joint", one
// string each.
QStringList conditionTexts(std::int32_t constraint)
{
    QStringList texts;
    for (int i = 0; i < constraint_conditionCount(constraint); ++i) {
        const std::int32_t d = constraint_condition(constraint, i);
        const bool noExpression = condition_predicate(d) == "NULL" || condition_predicate(d) == "TRUE"
                                  || condition_predicate(d) == "FALSE";
        // Checked here for each condition that the tests read, so that the flag cannot drift away
        // from the predicate.
        EXPECT_EQ(condition_noExpression(d), noExpression) << condition_predicate(d).toStdString();
        texts << QStringList{condition_column(d), QString::number(condition_notOperator(d)), condition_predicate(d),
                             condition_expression(d), condition_logOperator(d)}
                     .join('|');
    }
    return texts;
}

// The CHECK clause of a one-constraint table's CREATE.
QString checkOf(std::int32_t table)
{
    const QString script = table_genCreateStatement(table);
    // Looks for an unnamed check, as a named one begins with CONSTRAINT. If there is none the
    // whole script is returned, which makes a failed comparison show what was written instead.
    const qsizetype at = script.indexOf("  CHECK (");
    // The opening text is 9 characters long, and the length leaves out the bracket that closes
    // CHECK. For the line holding ("A" = 5) within CHECK brackets the break is 19 characters after
    // the start, so 19 - 10 = 9 characters remain: ("A" = 5). The check has to be the last clause,
    // because a comma after it would shift the end.
    return at < 0 ? script : script.mid(at + 9, script.indexOf("\r\n", at) - at - 10);
}

}  // namespace

// PostgreSQL's forms of each condition read as the editors hold them; what
// has no place in the list stays one condition that holds it whole.
TEST(PlinthosConstraints, CatalogDefinitionsReadAsEquivalentConditions)
{
    // The first two cases differ in their inner brackets. AND binds tighter than OR, so the first
    // can be flattened into three rows; in the second the OR stands under the AND, a flat list
    // would regroup it, and it stays one condition. Casts are removed, "= ANY" over an array reads
    // as IN and "<> ALL" as NOT IN. A bracketed pair of >= and <= on one column becomes BETWEEN,
    // and a pair of < and > joined by OR its negation.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"(((\"A\" > 0) AND (b IS NOT NULL)) OR (\"A\" = 7))", {"A|0|>|0|AND", "b|1|NULL||OR", "A|0|=|7|<none>"}},
        {"((\"A\" > 0) AND ((b IS NOT NULL) OR (\"A\" = 7)))",
         {"A|0|>|0|AND", "((b IS NOT NULL) OR (\"A\" = 7))|0|=|TRUE|<none>"}},
        {"(NOT (\"A\" <> 5))", {"A|1|<>|5|<none>"}},
        {"(\"A\" < ANY (ARRAY[1, 2]))", {"A|0|<|ANY (1, 2)|<none>"}},
        {"(n > ALL (ARRAY[1.5, (2)::numeric]))", {"n|0|>|ALL (1.5, 2)|<none>"}},
        {"(\"A\" = ANY (ARRAY[1, 2]))", {"A|0|IN|1, 2|<none>"}},
        {"(\"A\" <> ALL (ARRAY[1, 2]))", {"A|1|IN|1, 2|<none>"}},
        {"((b)::text = ANY ((ARRAY['a'::character varying, 'b'::character varying])::text[]))",
         {"b|0|IN|'a', 'b'|<none>"}},
        {"(((b)::text < 'X AND Y'::text) OR ((b)::text > 'Z'::text))", {"b|1|BETWEEN|'X AND Y' AND 'Z'|<none>"}},
        {"(((\"A\" >= 1) AND (\"A\" <= 10)) AND (f IS NOT FALSE))", {"A|0|BETWEEN|1 AND 10|AND", "f|1|FALSE||<none>"}},
        {"((b)::text <> 'a'::text)", {"b|0|<>|'a'|<none>"}},
        {"((\"t'x\"\"\")::text !~~ like_escape('A#%'::text, '#'::text))", {"t'x\"|1|LIKE|'A#%' ESCAPE '#'|<none>"}},
        {"((b)::text ~~ 'A%'::text)", {"b|0|LIKE|'A%'|<none>"}},
        {"(NOT (soundex((b)::text) = soundex('MEIER'::text)))", {"b|1|LIKE|'MEIER' (SOUNDS)|<none>"}},
        {"(lower((b)::text) = ('x'::text || 'y'::text))", {"lower(b)|0|=|('x' || 'y')|<none>"}},
        {"(ts > '2024-01-01 00:00:00'::timestamp without time zone)", {"ts|0|>|'2024-01-01 00:00:00'|<none>"}},
        {"((f IS TRUE) OR (f IS NULL))", {"f|0|TRUE||OR", "f|0|NULL||<none>"}},
        {"(length((b)::text) > 1)", {"length(b)|0|>|1|<none>"}},
        // No form of the editors: one condition each.
        {"f", {"(f)|0|=|TRUE|<none>"}},
        {"(x IS DISTINCT FROM 1)", {"(x IS DISTINCT FROM 1)|0|=|TRUE|<none>"}},
        {"(NOT ((a > 1) OR (b > 2)))", {"(NOT ((a > 1) OR (b > 2)))|0|=|TRUE|<none>"}},
        {"(a > ANY (arr))", {"(a > ANY (arr))|0|=|TRUE|<none>"}},
        {"(a > 1) AND OR (b > 2)", {"((a > 1) AND)|0|=|TRUE|OR", "b|0|>|2|<none>"}},
        {"()", {"(())|0|=|TRUE|<none>"}},
        {"('x)", {"('x)|0|=|TRUE|<none>"}},
        {"(a > 1]", {"(a > 1]|0|=|TRUE|<none>"}},
        {"(\"\" > 1)", {"\"\"|0|>|1|<none>"}},
        {"-- only a comment\n", {"-- only a comment|0|=|TRUE|<none>"}},
    };
    for (const auto& [definition, conditions] : cases) {
        Definition table;
        // The table has no columns, so reading a definition must work from its text alone.
        const std::int32_t k = table_addConstraint(table);
        constraint_parseConditions(k, definition);
        EXPECT_EQ(conditionTexts(k), conditions) << definition.toStdString();
    }
}

// What the generator writes reads back into conditions that write it again;
// "= ANY" and "<> ALL" come back as their IN twins.
TEST(PlinthosConstraints, GeneratedChecksReadBackAsWritten)
{
    // The comparison with >= 1 and <= 10 must come back as two conditions. Its halves are separate
    // rows without brackets around the pair, unlike the pair that reads as BETWEEN in the test
    // above. DEFAULT was resolved on writing, so it comes back as the value (5).
    const std::vector<std::vector<ConditionCase>> checks = {
        {{"A", "=", false, "5", {}}},
        {{"A", "<>", true, "5", {}}},
        {{"A", "<", false, "ANY (1,2)", {}}, {"A", ">", true, "ALL (1, 2)", {}}},
        {{"A", "=", false, "ANY (1,2)", "\"A\" IN (1,2)"}},
        {{"A", "<>", false, "ALL (1,2)", "\"A\" NOT IN (1,2)"}},
        {{"A", ">=", false, "DEFAULT", "\"A\" >= (5)"}},
        {{"A", "NULL", false, "", {}}, {"b", "NULL", true, "", {}}, {"A", "TRUE", false, "", {}},
         {"A", "FALSE", true, "", {}}},
        {{"A", "BETWEEN", false, "1 AND 10", {}}},
        {{"b", "BETWEEN", true, "'X AND Y' AND 'Z'", {}}},
        {{"A", ">=", false, "1", {}}, {"A", "<=", false, "10", {}}},
        {{"b", "IN", false, "'a','b'", {}}, {"b", "IN", true, "'a'", {}}},
        {{"b", "LIKE", false, "'A%'", {}}, {"b", "LIKE", true, "'A#%' ESCAPE '#'", {}},
         {"b", "LIKE", false, "' ESCAPE '", {}}},
        {{"b", "LIKE", false, "'MEIER' (SOUNDS)", {}}, {"b", "LIKE", true, "'MEIER' (SOUNDS)", {}}},
        {{"lower(b)", "=", false, "'x' || 'y'", {}}, {"length(\"b\")", ">", false, "1", {}}},
    };
    for (const QString joint : {"AND", "OR"}) {
        for (const auto& conditions : checks) {
            Definition table;
            addColumns(table);
            const std::int32_t k = table_addConstraint(table);
            QString expected;
            for (size_t i = 0; i < conditions.size(); ++i) {
                addCondition(k, conditions[i], i + 1 < conditions.size() ? joint : "<none>");
                // Overwrites the expected text instead of adding to it, so a rewritten form may be
                // given only in a check with a single condition.
                if (!conditions[i].sql.isEmpty())
                    expected = "(" + conditions[i].sql + ")";
            }
            // Has to be taken before the second constraint is filled, because checkOf returns the
            // first check it finds.
            const QString check = checkOf(table);
            const std::int32_t again = table_addConstraint(table);
            constraint_parseConditions(again, check);
            // Removes the original, which leaves the constraint that was read as the only one. The
            // comparison below would otherwise see the original text again.
            table_removeConstraint(table, 0);
            EXPECT_EQ(checkOf(table), expected.isEmpty() ? check : expected) << check.toStdString();
        }
    }
}

TEST(PlinthosComments, ANewTableWritesItsCommentsAsLiterals)
{
    Definition table;
    addColumns(table);
    // Written raw, the second line of this comment would begin with two slashes. As an E'' literal
    // it stays on one line, with the quote doubled. The column comment "--y" needs no escapes and
    // becomes a plain literal.
    table_setComment(table, "it's\r\n//x");
    column_setComment(table_column(table, 1), "--y");
    EXPECT_EQ(table_genCreateStatement(table),
              "CREATE TABLE \"T\" (\r\n  \"A\" integer DEFAULT 5,\r\n  \"b\" character varying(10)\r\n)" + sep
                  + "COMMENT ON TABLE \"T\" IS E'it''s\\r\\n//x'" + sep + "COMMENT ON COLUMN \"T\".\"b\" IS '--y'");
}

// --- Foreign keys --------------------------------------------------------------

TEST(PlinthosForeignKeys, TextsAreStoredAsGivenAndRemovalShiftsDown)
{
    Definition table;
    const std::int32_t f = table_addForeignKey(table);
    // A new key starts with five empty texts and, as the next check shows, with alter type 1.
    for (const QString& text : {foreignkey_name(f), foreignkey_referencingColumns(f), foreignkey_reference(f),
                                foreignkey_onDelete(f), foreignkey_comment(f)})
        EXPECT_EQ(text, "");
    EXPECT_EQ(foreignkey_alterType(f), 1);

    // The import's order: the reference grows while the columns change, and
    // neither touches the other.
    const std::vector<std::pair<QString, QString>> steps = {
        {"", "U.T ("}, {"a", "U.T ("}, {"a", "U.T (x"}, {"a,", "U.T (x"}, {"a,", "U.T (x,"},
        {"a,b", "U.T (x,"}, {"a,b", "U.T (x,y"}, {"a,b", "U.T (x,y)"},
    };
    // Half-written texts such as "U.T (x," have to be stored as they are; whether a reference is
    // usable is decided when a script is made. Both fields are read after each step to catch a
    // setter that adapts one to the other.
    for (const auto& [columns, reference] : steps) {
        foreignkey_setReference(f, reference);
        foreignkey_setReferencingColumns(f, columns);
        EXPECT_EQ(foreignkey_reference(f), reference);
        EXPECT_EQ(foreignkey_referencingColumns(f), columns);
    }
    // The blanks around the rule are kept in the model. They are trimmed when the clause is
    // written, as " CASCADE " shows in the test of the rules.
    foreignkey_setOnDelete(f, " SET NULL ");
    foreignkey_setComment(f, "it's\r\n");
    EXPECT_EQ(foreignkey_onDelete(f), " SET NULL ");
    EXPECT_EQ(foreignkey_comment(f), "it's\r\n");

    for (const char* name : {"F2", "F3"})
        foreignkey_setName(table_addForeignKey(table), name);
    // Removes the unnamed key, so F2 moves to index 0 and F3 to index 1.
    table_removeForeignKey(table, 0);
    EXPECT_EQ(table_foreignKeyCount(table), 2);
    EXPECT_EQ(foreignkey_name(table_foreignKey(table, 0)), "F2");
    EXPECT_EQ(table_foreignKey(table, 2), 0);
    EXPECT_EQ(table_foreignKey(table, -1), 0);
    // The removed key is stale, and so is a handle of another kind.
    const std::int32_t k = table_addConstraint(table);
    // A dead foreign key, a living constraint and zero. The alter type answers 0 for them, while a
    // new key has 1.
    for (const std::int32_t h : {f, k, 0}) {
        foreignkey_setName(h, "X");
        table_removeForeignKey(h, 0);
        EXPECT_EQ(foreignkey_name(h), "");
        EXPECT_EQ(foreignkey_alterType(h), 0);
        EXPECT_EQ(table_addForeignKey(h), 0);
    }
    EXPECT_EQ(foreignkey_name(table), "");
    EXPECT_EQ(constraint_name(table_foreignKey(table, 0)), "");
    EXPECT_EQ(foreignkey_name(table_foreignKey(table, 0)), "F2");

    // Copies and descriptions keep them whole; older texts have none.
    table_setAlterType(table, 0);
    const std::int32_t copy = table_copy(table);
    EXPECT_EQ(foreignkey_alterType(table_foreignKey(copy, 1)), 0);
    const QString text = table_genDescription(table);
    EXPECT_EQ(table_genDescription(copy), text);
    table_delete(copy);
    Definition again;
    ASSERT_EQ(table_parseDescription(again, text), 1);
    EXPECT_EQ(table_genDescription(again), text);
    EXPECT_EQ(foreignkey_name(table_foreignKey(again, 1)), "F3");
    // Removes the foreign keys up to the first closing bracket. That is enough here because,
    // unlike the constraints, these entries hold no arrays of their own and no bracket occurs in
    // their texts.
    ASSERT_EQ(table_parseDescription(again, QString(text).remove(QRegularExpression(",\"foreignKeys\":\\[[^]]*\\]"))), 1);
    EXPECT_EQ(table_foreignKeyCount(again), 0);
    // A number where the rule's text belongs makes the whole description unreadable, the same
    // strictness as for the constraints.
    EXPECT_EQ(table_parseDescription(again, QString(text).replace("\"onDelete\":\"\"", "\"onDelete\":0")), 0);
}

namespace {

struct ForeignKeyCase {
    QString name, columns, reference, onDelete, comment;
    QString sql;  // the clause and what follows the table, or the incomplete cell as "2 row cell"
};

// Appends at the end, so the index of a key is the order of the calls. The texts are passed on
// unchecked, which lets the tests store incomplete keys.
std::int32_t addForeignKey(std::int32_t table, const ForeignKeyCase& c)
{
    const std::int32_t f = table_addForeignKey(table);
    foreignkey_setName(f, c.name);
    foreignkey_setReferencingColumns(f, c.columns);
    foreignkey_setReference(f, c.reference);
    foreignkey_setOnDelete(f, c.onDelete);
    foreignkey_setComment(f, c.comment);
    return f;
}

}  // namespace

TEST(PlinthosForeignKeys, EveryRuleAndReferenceIsWrittenExactly)
{
    // The part shared by the scripts that succeed. The closing bracket is not in it, because each
    // case brings its own together with whatever follows the table.
    const QString start = "CREATE TABLE \"T\" (\r\n  \"A\" integer DEFAULT 5,\r\n  \"b\" character varying(10),\r\n  ";
    // The reference is split into schema, table and columns, and each part is quoted by itself
    // even if it contains quotes, semicolons or square brackets. The number of columns must match
    // on both sides: "A" against (X,Y) is incomplete at cell 3. An empty rule writes no ON DELETE,
    // and an unknown one is refused at cell 4. A comment needs a named key, since COMMENT ON
    // CONSTRAINT has to name it; otherwise cell 1 is reported.
    const std::vector<ForeignKeyCase> cases = {
        {"F", "A", "O.T (X)", "RESTRICT", "",
         "CONSTRAINT \"F\" FOREIGN KEY (\"A\") REFERENCES \"O\".\"T\" (\"X\") ON DELETE RESTRICT\r\n)"},
        {"", "A,b", "o.t (x,Y)", " CASCADE ", "",
         "FOREIGN KEY (\"A\",\"b\") REFERENCES \"o\".\"t\" (\"x\",\"Y\") ON DELETE CASCADE\r\n)"},
        {"F\"'; [x]", "b", "O\"'; [x].T\"'; [x] (X\"'; [x])", "SET NULL", "",
         "CONSTRAINT \"F\"\"'; [x]\" FOREIGN KEY (\"b\") REFERENCES \"O\"\"'; [x]\".\"T\"\"'; [x]\" (\"X\"\"'; [x]\") "
         "ON DELETE SET NULL\r\n)"},
        {"F", "A", "O.T (X)", "SET DEFAULT", "--c\r\n//d",
         "CONSTRAINT \"F\" FOREIGN KEY (\"A\") REFERENCES \"O\".\"T\" (\"X\") ON DELETE SET DEFAULT\r\n)" + sep
             + "COMMENT ON CONSTRAINT \"F\" ON \"T\" IS E'--c\\r\\n//d'"},
        {"F", "A", "O.T(X)", "", "", "CONSTRAINT \"F\" FOREIGN KEY (\"A\") REFERENCES \"O\".\"T\" (\"X\")\r\n)"},
        // Incomplete: the columns, the reference, the rule, the name of a comment.
        {"F", "", "O.T (X)", "RESTRICT", "", "2 1 2"},
        {"F", "A,", "O.T (X)", "RESTRICT", "", "2 1 2"},
        {"F", "A", "", "RESTRICT", "", "2 1 3"},
        {"F", "A", "U.T (", "RESTRICT", "", "2 1 3"},
        {"F", "A", "T (X)", "RESTRICT", "", "2 1 3"},
        {"F", "A", "O.T X", "RESTRICT", "", "2 1 3"},
        {"F", "A", "O. (X)", "RESTRICT", "", "2 1 3"},
        {"F", "A", "O.T (X,Y)", "RESTRICT", "", "2 1 3"},
        {"F", "A", "O.T (X)", "NO ACTION; DROP TABLE T", "", "2 1 4"},
        {"", "A", "O.T (X)", "", "c", "2 1 1"},
    };
    for (const ForeignKeyCase& c : cases) {
        Definition table;
        addColumns(table);
        // This row has nothing but a preset rule and is still treated as empty. It is counted all
        // the same, so the tested key is in row 1 of kind 2.
        addForeignKey(table, {"", "", "", "RESTRICT", "", {}});  // the editor's empty row: nothing
        addForeignKey(table, c);
        const QString script = table_genCreateStatement(table);
        if (c.sql.startsWith("2 ")) {
            EXPECT_EQ(script, "Incomplete") << c.sql.toStdString();
            EXPECT_EQ(table_findIncompleteDefs(table), c.sql) << c.reference.toStdString();
            table_setIgnoreIncomplete(table, 1);
            EXPECT_FALSE(table_genCreateStatement(table).contains("FOREIGN")) << c.sql.toStdString();
            continue;
        }
        EXPECT_EQ(table_findIncompleteDefs(table), "") << c.sql.toStdString();
        EXPECT_EQ(script, start + c.sql);
    }

    // Names upper-cased unless the table keeps case; a query table adds its
    // keys after the CREATE; a temporary table has no schema.
    Definition table;
    addColumns(table);
    table_setCaseSensitive(table, 0);
    table_setOwner(table, "s");
    table_setTemporary(table, 1);
    table_setMode(table, 2);
    table_setCreateAs(table, "SELECT 1, 'x'");
    // The key's name and its own column are upper-cased to "F" and "A", but the reference keeps
    // "o", "t" and "x": it names objects outside this definition.
    addForeignKey(table, {"f", "a", "o.t (x)", "CASCADE", "", {}});
    // The schema "s" is missing both in the CREATE and in the ALTER that follows it, so the two
    // statements name the same temporary table.
    EXPECT_EQ(table_genCreateStatement(table),
              "CREATE TEMPORARY TABLE \"T\" (\"A\", \"B\") AS SELECT 1, 'x'" + sep
                  + "ALTER TABLE \"T\" ADD CONSTRAINT \"F\" FOREIGN KEY (\"A\") REFERENCES \"o\".\"t\" (\"x\") "
                    "ON DELETE CASCADE");
}

TEST(PlinthosForeignKeys, AlterAddsDropsAndChangesByIdentityAndTwin)
{
    Definition table;
    addColumns(table);
    table_setOwner(table, "O");
    // The editors' empty row, then three keys as read.
    const std::int32_t slot = addForeignKey(table, {"", "", "", "", "", {}});
    addForeignKey(table, {"F1", "A", "O.P (X)", "RESTRICT", "one", {}});
    const std::int32_t f2 = addForeignKey(table, {"F2", "b", "O.P (Y)", "CASCADE", "", {}});
    const std::int32_t f3 = addForeignKey(table, {"F3", "b", "O.Q (Z)", "SET NULL", "three", {}});
    table_setComment(table, "t");
    // Marks the table and its four keys as read, the empty row included. The copy taken next is
    // what the later edits are compared with.
    table_setAlterType(table, 0);
    const std::int32_t old = table_copy(table);
    EXPECT_EQ(table_genAlterStatement(table, old), "");

    // The empty slot filled as new, F1 removed, F2's rule changed, F3's
    // comment changed and its column renamed with the column: no stray DROP.
    foreignkey_setAlterType(slot, 1);
    foreignkey_setName(slot, "New");
    foreignkey_setReferencingColumns(slot, "A");
    foreignkey_setReference(slot, "O.P (X)");
    foreignkey_setComment(slot, "new");
    // Index 1 is F1, behind the empty row. Its comment "one" needs no statement, as PostgreSQL
    // removes it together with the constraint.
    table_removeForeignKey(table, 1);
    // The blank in front is trimmed when the rule is written. A rule cannot be altered in place
    // here, so F2 is dropped and added again.
    foreignkey_setOnDelete(f2, " SET DEFAULT");
    // F3 itself stays the same, so clearing its comment yields one COMMENT statement with NULL and
    // leaves the constraint in place.
    foreignkey_setComment(f3, "");
    column_setName(table_column(table, 1), "c");
    // Follows the rename of the column. The server adjusts the key itself, so this difference
    // alone must not cause F3 to be dropped; F2 is written with "c" because its rule changed.
    foreignkey_setReferencingColumns(f3, "c");
    foreignkey_setReferencingColumns(f2, "c");
    table_setComment(table, "");
    const QString alter = "ALTER TABLE \"O\".\"T\" ";
    // Drops stand before the rename, additions after it, and comments at the end. The comment for
    // "New" could not come earlier, because the constraint it names has to exist first.
    EXPECT_EQ(table_genAlterStatement(table, old),
              alter + "DROP CONSTRAINT \"F1\"" + sep + alter + "DROP CONSTRAINT \"F2\"" + sep + alter
                  + "RENAME COLUMN \"b\" TO \"c\"" + sep + alter
                  + "ADD CONSTRAINT \"New\" FOREIGN KEY (\"A\") REFERENCES \"O\".\"P\" (\"X\")" + sep + alter
                  + "ADD CONSTRAINT \"F2\" FOREIGN KEY (\"c\") REFERENCES \"O\".\"P\" (\"Y\") ON DELETE SET DEFAULT"
                  + sep + "COMMENT ON TABLE \"O\".\"T\" IS NULL" + sep
                  + "COMMENT ON CONSTRAINT \"New\" ON \"O\".\"T\" IS 'new'" + sep
                  + "COMMENT ON CONSTRAINT \"F3\" ON \"O\".\"T\" IS NULL");

    // Marked new while its twin in the old copy is filled: the twin goes,
    // the key comes again, its comment with it.
    foreignkey_setAlterType(f3, 1);
    // Dropping a constraint takes its comment with it, so the comment must be written again after
    // the key has been added, and it has to be the new text "3".
    foreignkey_setComment(f3, "3");
    const QString marked = table_genAlterStatement(table, old);
    EXPECT_TRUE(marked.contains(alter + "DROP CONSTRAINT \"F3\"" + sep)) << marked.toStdString();
    EXPECT_TRUE(marked.contains(alter + "ADD CONSTRAINT \"F3\" FOREIGN KEY (\"c\") REFERENCES \"O\".\"Q\" (\"Z\") "
                                        "ON DELETE SET NULL"));
    EXPECT_TRUE(marked.endsWith("COMMENT ON CONSTRAINT \"F3\" ON \"O\".\"T\" IS '3'"));
    table_delete(old);
}
