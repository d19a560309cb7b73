/*
 * Runs generated CREATE and ALTER scripts on a live database and checks that the catalog gives the
 * same definition back. A definition is built through integer handles, the generator turns it into
 * pieces divided by separator lines, runScript sends them one by one through the script runner,
 * and a fresh handle reads the table for comparison. The fixture's connection has auto commit off,
 * so a test must commit whatever has to outlive its later rollbacks. An ALTER script is the
 * difference between two handles: the copy has to be taken while the definition still matches the
 * database, before the edits. Handles a test creates are deleted by that test, apart from the
 * fixture's own.
 */
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/result.h"
#include "management/query/breakstatement.h"
#include "platform/plinthos/plinthos.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "support/testconnections.h"
#include "util/functions.h"
#include "util/prompt.h"

#include <QDialog>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Plinthos;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// A line of just two slashes, with CRLF on both sides. The names, defaults and comments below hold
// near misses such as "\r\n//x", which must not cut a script.
const QString separator = "\r\n//\r\n";
// A schema whose name needs every kind of quoting.
const QString schema = "Plin\"th'os;[x]";

// One column as the editors set it, and what reading it back gives where
// that differs.
struct ColumnRow {
    QString name, type, dimension, code, defaultValue;
    // Flags a row leaves out stay false. The order of the members matters, since the rows are
    // written as plain braced lists.
    bool key = false, notNull = false, unique = false;
    // A null string means the value reads back as written, an empty one that it reads back empty.
    // The row "charbyte" uses both: its dimension "4" is expected as "", while its default, left
    // null, is expected as written.
    QString readType = {}, readDimension = {}, readCode = {}, readDefault = {};
};

// A session with auto commit off on the private server, and a schema of its own.
class PlinthosDbTest : public ::testing::Test {
protected:
    // A failed assertion here makes the test framework skip the test body, so no test runs without
    // its connection and schema.
    void SetUp() override
    {
        TessaryTest::useTestDatabase(manager_);
        manager_.setProtWindow(&protocol_);
        ASSERT_TRUE(manager_.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff,
                                           connection_));
        // A run that ended before TearDown leaves the schema behind, and CREATE SCHEMA would then
        // fail.
        ASSERT_TRUE(runPiece("DROP SCHEMA IF EXISTS \"Plin\"\"th'os;[x]\" CASCADE"));
        ASSERT_TRUE(runPiece("CREATE SCHEMA \"Plin\"\"th'os;[x]\""));
        // Without this commit the first ROLLBACK in a test would take the schema away again, as
        // creating it is part of the transaction.
        ASSERT_TRUE(runPiece("COMMIT"));
        table_ = table_new();
        table_setConnection(table_, connection_->hDbc(), connection_->hEnv());
        table_setOwner(table_, schema);
        // Keeps names as the tests spell them; with 0 new names are written in upper case.
        table_setCaseSensitive(table_, 1);
    }

    void TearDown() override
    {
        table_delete(table_);
        // Ends whatever transaction the test left open. After a failed statement the database
        // refuses all others until the rollback, the DROP below included.
        runPiece("ROLLBACK");
        runPiece("DROP SCHEMA IF EXISTS \"Plin\"\"th'os;[x]\" CASCADE");
        runPiece("COMMIT");
        // The fixture gives up its share of the connection before the manager disconnects.
        connection_.reset();
        manager_.disconnect();
    }

    // One statement through the script runner as written; asks nothing.
    bool runPiece(const QString& statement, std::shared_ptr<TessaryDBL::Result>* result = nullptr)
    {
        // A dialog would stop the test to wait for a user. The scripted prompt rejects it at once
        // and notes that it came up, and the checks after the run report it together with the
        // statement.
        ScopedScriptedPrompt prompt;
        bool asked = false;
        prompt.answerDialog([&](QDialog&) {
            asked = true;
            return int(QDialog::Rejected);
        });
        TessaryMan::BreakStatement runner;
        runner.addComment("//");
        runner.addComment("--");
        runner.setRunAsWritten(true);
        runner.setConnection(connection_);
        runner.setStatement(statement);
        // Takes the result when the caller passes no place for one, and lets go of it on return.
        std::shared_ptr<TessaryDBL::Result> ignored;
        const bool ran = runner.execute(result ? *result : ignored, TessaryDBL::Internal);
        EXPECT_FALSE(asked) << statement.toStdString();
        EXPECT_TRUE(prompt.records().isEmpty()) << statement.toStdString();
        return ran;
    }

    // A generated script cut at its separator lines, each piece run: the
    // number of statements run, or -1 at the first failure.
    int runScript(const QString& script, bool expectSuccess = true)
    {
        // A script with n separators gives n + 1 pieces, so 1 means a single statement. An empty
        // script still splits into one empty piece, so tests for "nothing to change" compare the
        // text with "" and do not count.
        const QStringList pieces = script.split(separator);
        // Splits at every kind of line break, as names here hold lone line feeds too. A line that
        // starts like a comment, even after blanks, has to be exactly the separator's "//". A name
        // such as "ctl\n//x" must therefore be written with its line feed escaped, as in
        // U&"ctl\000A//x".
        for (const QString& line : script.split(QRegularExpression("\r\n|\n|\r"))) {
            const QString start = line.trimmed().left(2);
            if (start == "//" || start == "--") {
                EXPECT_EQ(line, "//") << script.toStdString();
            }
        }
        // Stops at the first failure, since the pieces after it would run in a failed transaction.
        // What ran before stays in the open transaction, and the caller has to roll it back.
        for (const QString& piece : pieces) {
            if (!runPiece(piece)) {
                // Where a failure is expected, -1 is the only sign of it; otherwise the piece and
                // the protocol text are reported here.
                if (expectSuccess)
                    ADD_FAILURE() << "failed: " << piece.toStdString() << "\n" << protocol_.text().toStdString();
                return -1;
            }
        }
        return int(pieces.size());
    }

    // The first column of each row of a query.
    QStringList values(const QString& query)
    {
        std::shared_ptr<TessaryDBL::Result> result;
        EXPECT_TRUE(runPiece(query, &result)) << query.toStdString();
        QStringList read;
        // Tests the result first, so a query that gave none yields an empty list after the failure
        // reported above. Columns count from 1.
        while (result && result->fetch() && result->getData())
            read << result->column(1)->colValue();
        return read;
    }

    std::int32_t addColumns(std::int32_t table, const std::vector<ColumnRow>& rows)
    {
        for (const ColumnRow& row : rows) {
            const std::int32_t c = table_addColumn(table);
            column_setName(c, row.name);
            column_setDataType(c, row.type);
            column_setDimension(c, row.dimension);
            column_setCodeType(c, row.code);
            column_setDefaultValue(c, row.defaultValue);
            column_setKey(c, row.key);
            // Has to follow column_setKey, so that the count takes in this column: the first key
            // column gets position 1, the second 2, and a column outside the key 0.
            column_setKeyPos(c, row.key ? table_keyCount(table) : 0);
            column_setNotNull(c, row.notNull);
            column_setUnique(c, row.unique);
        }
        return table;
    }

    // Reads the table back into a fresh definition and compares each column.
    void expectReadBack(const QString& name, const std::vector<ColumnRow>& rows)
    {
        const std::int32_t read = table_new();
        table_setConnection(read, connection_->hDbc(), connection_->hEnv());
        // The mode is set before reading and checked afterwards: filling the definition must leave
        // it alone.
        table_setMode(read, 3);
        // Asks in the wrong letter case on purpose. The read has to find the table all the same,
        // and the name and owner must then come back as the catalog spells them. A failed ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_EQ(table_readTableDefinition(read, name.toUpper(), schema.toLower(), 1), 0);
        EXPECT_EQ(table_mode(read), 3);
        EXPECT_EQ(table_name(read), name);
        EXPECT_EQ(table_owner(read), schema);
        ASSERT_EQ(table_columnCount(read), int(rows.size()));
        int keyPos = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const ColumnRow& row = rows[i];
            const std::int32_t c = table_column(read, int(i));
            // Tests for null and not for empty, so that a row can expect an empty value where it
            // wrote something.
            const auto orRead = [](const QString& read, const QString& written) {
                return read.isNull() ? written : read;
            };
            const std::string what = row.name.toStdString() + " " + row.type.toStdString();
            EXPECT_EQ(column_name(c), row.name) << what;
            EXPECT_EQ(column_dataType(c), orRead(row.readType, row.type)) << what;
            EXPECT_EQ(column_dimension(c), orRead(row.readDimension, row.dimension)) << what;
            EXPECT_EQ(column_codeType(c), orRead(row.readCode, row.code)) << what;
            EXPECT_EQ(column_defaultValue(c), orRead(row.readDefault, row.defaultValue)) << what;
            EXPECT_EQ(column_key(c), row.key) << what;
            // Key columns are expected to be numbered 1, 2 and so on in row order. The counter
            // moves only on key rows, as the other branch is not evaluated.
            EXPECT_EQ(column_keyPos(c), row.key ? ++keyPos : 0) << what;
            // The rows mark key columns without notNull, so a key column is expected with this
            // flag off, although a primary key admits no NULL.
            EXPECT_EQ(column_notNull(c), row.notNull) << what;
            EXPECT_EQ(column_unique(c), row.unique) << what;
            EXPECT_EQ(column_alterType(c), 0) << what;
        }
        table_delete(read);
    }

    // Declared ahead of the manager, which gets a pointer to it: members are destroyed in reverse
    // order, so the protocol outlives the manager, and the connection goes first.
    PlatformSqlEditor::TessaryDSQLInput protocol_;
    TessaryDBL::Connections manager_;
    std::shared_ptr<TessaryDBL::Connection> connection_;
    std::int32_t table_ = 0;
};

}  // namespace

// Every type row and default, under names that need every kind of quoting.
TEST_F(PlinthosDbTest, EveryTypeRunsAndReadsBack)
{
    const QString name = "Tab\"le'; [x]\n--x";
    table_setName(table_, name);
    // The first two rows form the key, in this order. In the rows at the end Float 10 comes back
    // as 24, Fixed 5,0 as 5, Char 4 BYTE as Long without a dimension, and the default 'x' without
    // its apostrophes.
    const std::vector<ColumnRow> rows = {
        {"Mixed\"Case", "Integer", "", "", "", true},
        {"it's", "Char", "12", "ASCII", "it''s\r\n//x", true},
        {"semi;colon", "Varchar", "30", "ASCII", "a\r\n--b\\';"},
        {"[x]", "Long", "", "ASCII", "USER", false, true},
        {"ctl\n//x", "Char", "8", "ASCII", "STAMP"},
        {"bytes", "Long", "", "BYTE", "STAMP"},
        {"fixed", "Fixed", "10,2", "", "-1.5"},
        {"whole", "Fixed", "12", "", "7"},
        {"real", "Float", "24", "", "2.5"},
        {"money", "Float", "38", "", "", false, false, true},
        {"double", "Float", "53", "", ""},
        {"small", "Smallint", "", "", "SERIAL"},
        {"flag", "Boolean", "", "", "FALSE", false, true},
        {"day", "Date", "", "", "DATE"},
        {"given day", "Date", "", "", "2024-02-29"},
        {"hour", "Time", "", "", "TIME"},
        {"moment", "Timestamp", "", "", "TIMESTAMP"},
        // Rows that read back otherwise.
        {"unicode", "Varchar", "4", "UNICODE", "", false, false, false, {}, {}, "ASCII"},
        {"charbyte", "Char", "4", "BYTE", "", false, false, false, "Long", "", "BYTE"},
        {"float", "Float", "10", "", "", false, false, false, {}, "24"},
        {"zero", "Fixed", "5,0", "", "", false, false, false, {}, "5"},
        {"quoted", "Varchar", "5", "ASCII", "'x'", false, false, false, {}, {}, {}, "x"},
    };
    addColumns(table_, rows);
    EXPECT_EQ(table_findIncompleteDefs(table_), "");
    const QString script = table_genCreateStatement(table_);
    // One piece: keys, unique columns and defaults are all part of the CREATE TABLE itself.
    ASSERT_EQ(runScript(script), 1);
    ASSERT_TRUE(runPiece("COMMIT"));
    expectReadBack(name, rows);

    // Each STAMP gives a value of its own.
    const QString target = "\"Plin\"\"th'os;[x]\".U&\"Tab\"\"le'; [x]\\000A--x\"";
    // Gives just the two key columns, so the other values come from the defaults, those of the not
    // null columns "[x]" and "flag" among them. "money" is unique and has no default, yet takes
    // both rows, since NULLs do not count as equal.
    for (const char* key : {"1", "2"}) {
        ASSERT_TRUE(runPiece("INSERT INTO " + target + " (\"Mixed\"\"Case\", \"it's\") VALUES (" + QString(key) + ", 'k')"))
            << protocol_.text().toStdString();
    }
    EXPECT_EQ(values("SELECT count(DISTINCT U&\"ctl\\000A//x\") FROM " + target), QStringList("2"));
    EXPECT_EQ(values("SELECT count(DISTINCT bytes) FROM " + target), QStringList("2"));
    // length() leaves out the blanks that pad a char value, so 8 shows that the stamp fills the
    // whole column.
    EXPECT_EQ(values("SELECT length(U&\"ctl\\000A//x\") FROM " + target + " LIMIT 1"), QStringList("8"));
    // The default must arrive as text, with its line break, backslash and apostrophe, and not as a
    // comment or the end of the statement.
    EXPECT_EQ(values("SELECT \"semi;colon\" FROM " + target + " LIMIT 1"), QStringList("a\r\n--b\\';"));
}

// ALTER on a table with rows: a rename keeps the data; a failing type change
// rolls back whole; the other forms run and read back.
TEST_F(PlinthosDbTest, AlterKeepsTheRowsAndRollsBackAFailure)
{
    table_setName(table_, "Rows");
    std::vector<ColumnRow> rows = {
        {"id", "Integer", "", "", "SERIAL"},
        {"Name", "Varchar", "20", "ASCII", "x"},
        {"text", "Char", "10", "ASCII", "", false, true},
        {"num", "Integer", "", "", "1"},
        {"gone", "Integer", "", "", ""},
    };
    addColumns(table_, rows);
    ASSERT_EQ(runScript(table_genCreateStatement(table_)), 1);
    const QString target = "\"Plin\"\"th'os;[x]\".\"Rows\"";
    // 'no date' is there to make the later change of this column to Date fail, while '2024-01-01'
    // alone would convert. The commit that follows keeps both rows through the rollback.
    ASSERT_TRUE(runPiece("INSERT INTO " + target + " (\"Name\", text) VALUES ('a', 'no date'), ('b', '2024-01-01')"));
    ASSERT_TRUE(runPiece("COMMIT"));

    const std::int32_t edited = table_new();
    table_setConnection(edited, connection_->hDbc(), connection_->hEnv());
    ASSERT_EQ(table_readTableDefinition(edited, "Rows", schema, 1), 0);
    table_setMode(edited, 3);
    // 0 marks the table as one that exists, which the generator compares with the copy.
    table_setAlterType(edited, 0);
    table_setCaseSensitive(edited, 1);
    // Taken before the first edit, as the copy stands for what the database holds.
    std::int32_t old = table_copy(edited);

    column_setName(table_column(edited, 1), "Full Name");
    const QString rename = table_genAlterStatement(edited, old);
    // A DROP would mean that the renamed column is removed and added anew, which would lose its
    // values. The column therefore has to be matched with its copy although the names differ.
    EXPECT_FALSE(rename.contains("DROP"));
    ASSERT_EQ(runScript(rename), 1);
    ASSERT_TRUE(runPiece("COMMIT"));
    EXPECT_EQ(values("SELECT \"Full Name\" FROM " + target + " ORDER BY 1"), QStringList({"a", "b"}));
    rows[1].name = "Full Name";

    table_delete(old);
    // The database now has the new name, so the comparison starts from a new copy. With the old
    // one the next script would rename the column a second time and fail.
    old = table_copy(edited);
    column_setDataType(table_column(edited, 2), "Date");
    column_setDimension(table_column(edited, 2), "");
    // The row holding 'no date' cannot become a date. The -1 is expected here, so nothing is
    // reported.
    EXPECT_EQ(runScript(table_genAlterStatement(edited, old), false), -1);
    ASSERT_TRUE(runPiece("ROLLBACK"));
    expectReadBack("Rows", rows);

    // Nothing changed in the database, so the copy still holds and the edits go on from it.
    // Setting Char and 10 again takes back the attempt above, which leaves only the not null and
    // unique flags of this column to change.
    column_setDataType(table_column(edited, 2), "Char");
    column_setDimension(table_column(edited, 2), "10");
    column_setNotNull(table_column(edited, 2), 0);
    column_setDataType(table_column(edited, 3), "Fixed");
    column_setDimension(table_column(edited, 3), "12,2");
    column_setDefaultValue(table_column(edited, 3), "2.5");
    // Works on the rows already there: both hold 1 in "num" from its default. In the same way the
    // two texts differ, as unique needs, and SERIAL gave each "id" its own value for the key.
    column_setNotNull(table_column(edited, 3), 1);
    column_setUnique(table_column(edited, 2), 1);
    column_setDefaultValue(table_column(edited, 1), "");
    table_removeColumn(edited, 4);
    // Takes index 4, which the removal of "gone" has just freed at the end of the list, so rows[4]
    // describes it below.
    const std::int32_t added = table_addColumn(edited);
    column_setName(added, "Added");
    column_setDataType(added, "Timestamp");
    column_setDefaultValue(added, "TIMESTAMP");
    column_setKey(table_column(edited, 0), 1);
    column_setKeyPos(table_column(edited, 0), 1);
    const QString alter = table_genAlterStatement(edited, old);
    ASSERT_EQ(runScript(alter), 10) << alter.toStdString();
    ASSERT_TRUE(runPiece("COMMIT"));
    rows[1].defaultValue = "";
    rows[2].unique = true;
    rows[2].notNull = false;
    // The list ends after notNull; unique falls back to false.
    rows[3] = {"num", "Fixed", "12,2", "", "2.5", false, true};
    rows[4] = {"Added", "Timestamp", "", "", "TIMESTAMP"};
    rows[0].key = true;
    expectReadBack("Rows", rows);
    // Both rows survived the changes of type, default and key.
    EXPECT_EQ(values("SELECT count(*) FROM " + target), QStringList("2"));

    // Read back once more, the table is as edited: nothing left to change.
    const std::int32_t again = table_new();
    table_setConnection(again, connection_->hDbc(), connection_->hEnv());
    ASSERT_EQ(table_readTableDefinition(again, "Rows", schema, 1), 0);
    table_setAlterType(again, 0);
    const std::int32_t same = table_copy(again);
    EXPECT_EQ(table_genAlterStatement(again, same), "");
    for (const std::int32_t h : {edited, old, again, same})
        table_delete(h);
}

// New names are written in upper case unless the definition keeps case; the
// schema, which exists, keeps the catalog's spelling.
TEST_F(PlinthosDbTest, NewNamesByCaseAndTheSchemaAsTheCatalogSpellsIt)
{
    table_setCaseSensitive(table_, 0);
    // No schema of this upper-case spelling exists. The script can run only if the generator looks
    // the owner up and writes the catalog's spelling in its place.
    table_setOwner(table_, schema.toUpper());
    table_setName(table_, "upper");
    addColumns(table_, {{"id", "Integer", "", "", "", true}, {"word", "Varchar", "5", "ASCII", "a'b"}});
    ASSERT_EQ(runScript(table_genCreateStatement(table_)), 1);
    expectReadBack("UPPER", {{"ID", "Integer", "", "", "", true}, {"WORD", "Varchar", "5", "ASCII", "a'b"}});

    // A query table: its names from the definition, its types from the query.
    table_reset(table_);
    // 2 is the mode that creates a table from a query. The owner is not set again after the reset,
    // yet the table is read from the same schema below, so the reset has to keep it.
    table_setMode(table_, 2);
    table_setCaseSensitive(table_, 1);
    table_setName(table_, "From Query");
    // The query calls its first column a, but the table must get the name One from the definition.
    // The semicolon inside 'x;y' must not end the statement.
    table_setCreateAs(table_, "SELECT 1 AS a, 'x;y'::varchar(3) AS \"[b]\"");
    addColumns(table_, {{"One", "Integer", "", "", ""}, {"[b]", "Varchar", "3", "ASCII", ""}});
    ASSERT_EQ(runScript(table_genCreateStatement(table_)), 1);
    expectReadBack("From Query", {{"One", "Integer", "", "", ""}, {"[b]", "Varchar", "3", "ASCII", ""}});
    EXPECT_EQ(values("SELECT \"[b]\" FROM \"Plin\"\"th'os;[x]\".\"From Query\""), QStringList("x;y"));
}

TEST_F(PlinthosDbTest, AFailedReadChangesNothing)
{
    table_setName(table_, "Kept");
    addColumns(table_, {{"a", "Integer", "", "", ""}});
    // The description serves as a snapshot: a read that emptied the definition before it found the
    // table would change this text.
    const QString before = table_genDescription(table_);
    EXPECT_EQ(table_readTableDefinition(table_, "Missing", schema, 1), 1);
    // Without a connection the read has to report 1 as well, just as for a table that does not
    // exist.
    table_setConnection(table_, nullptr, nullptr);
    EXPECT_EQ(table_readTableDefinition(table_, "Kept", schema, 1), 1);
    EXPECT_EQ(table_genDescription(table_), before);
}

// Only the schema of exactly the name given is read, even where one of other
// letter case holds a table of the name: its definition would become the
// ALTER of another schema's table.
TEST_F(PlinthosDbTest, ReadsOnlyTheSchemaOfExactlyTheGivenName)
{
    // The drops come first, as an earlier run may have stopped halfway and TearDown knows only the
    // fixture's own schema.
    for (const char* statement :
         {"DROP SCHEMA IF EXISTS \"plin'fb\" CASCADE", "DROP SCHEMA IF EXISTS \"PLIN'FB\" CASCADE",
          "CREATE SCHEMA \"plin'fb\"", "CREATE SCHEMA \"PLIN'FB\"", "CREATE TABLE \"PLIN'FB\".\"So'lo\" (a integer)",
          "COMMIT"})
        ASSERT_TRUE(runPiece(statement));
    // Other letter case is accepted for a schema only while no schema has exactly the name given,
    // as in expectReadBack. Here "plin'fb" exists and holds no such table, so the read must fail
    // and not turn to "PLIN'FB".
    EXPECT_EQ(table_readTableDefinition(table_, "so'lo", "plin'fb", 1), 1);
    EXPECT_EQ(table_columnCount(table_), 0);
    // The table name, unlike the schema, may still differ in case: so'lo finds So'lo.
    ASSERT_EQ(table_readTableDefinition(table_, "so'lo", "PLIN'FB", 1), 0);
    EXPECT_EQ(table_owner(table_), "PLIN'FB");
    EXPECT_EQ(table_name(table_), "So'lo");
    // Uses EXPECT, so that one failing drop does not keep the next statement from being tried.
    for (const char* statement : {"DROP SCHEMA \"plin'fb\" CASCADE", "DROP SCHEMA \"PLIN'FB\" CASCADE", "COMMIT"})
        EXPECT_TRUE(runPiece(statement));
}

// --- Check constraints ------------------------------------------------------------

// Each condition form, under names that need every kind of quoting, lets the
// right row in and keeps the wrong one out, also when read back from the
// catalog and written again.
TEST_F(PlinthosDbTest, EachConditionFormAcceptsAndRefusesTheRightRows)
{
    struct Case {
        QString column, predicate;
        // Negates the predicate: with "<>" and "5" only rows where n is 5 get in.
        bool no;
        QString expression, accepted, refused;  // values of ("n", "t'x""")
    };
    const QString text = "t'x\"";
    // Some rows traced: NOT n < ALL (3, 4) lets 3 in, as 3 is not below 3, and refuses 2, which is
    // below both. DEFAULT stands for the column's default, so n >= DEFAULT means n >= 5. In 'A#%%'
    // the # makes the first % a plain character, so 'A%x' fits and 'Ax' does not. The last row
    // shows that an expression may stand where a column name is expected.
    const std::vector<Case> cases = {
        {"n", "=", false, "5", "5, 'a'", "6, 'a'"},
        {"n", "<>", true, "5", "5, 'a'", "6, 'a'"},
        {"n", "=", false, "ANY (1,2)", "2, 'a'", "3, 'a'"},
        {"n", "<", true, "ALL (3, 4)", "3, 'a'", "2, 'a'"},
        {"n", ">=", false, "DEFAULT", "5, 'a'", "4, 'a'"},
        {text, "NULL", true, "", "1, 'a'", "1, NULL"},
        {"n", "BETWEEN", true, "1 AND 3", "4, 'a'", "2, 'a'"},
        {text, "IN", false, "'a','b'", "1, 'b'", "1, 'c'"},
        {text, "LIKE", false, "'A#%%' ESCAPE '#'", "1, 'A%x'", "1, 'Ax'"},
        {text, "LIKE", true, "'a%'", "1, 'ba'", "1, 'ab'"},
        {text, "LIKE", false, "'MEIER' (SOUNDS)", "1, 'MAYER'", "1, 'SMITH'"},
        {"length(\"t'x\"\"\")", ">", false, "1", "1, 'ab'", "1, 'a'"},
    };
    const QString name = "Chk\"'; [x]";
    const QString target = "\"Plin\"\"th'os;[x]\".\"Chk\"\"'; [x]\"";
    for (const Case& c : cases) {
        // Gets no connection: the owner is given in its exact spelling, and creating the table
        // needs nothing read from the catalog.
        const std::int32_t table = table_new();
        table_setOwner(table, schema);
        table_setName(table, name);
        table_setCaseSensitive(table, 1);
        addColumns(table, {{"n", "Integer", "", "", "5"}, {text, "Varchar", "20", "ASCII", ""}});
        const std::int32_t k = table_addConstraint(table);
        constraint_setName(k, "C\"k'; [x]\r\n--x");
        const std::int32_t d = constraint_addCondition(k);
        condition_setColumn(d, c.column);
        condition_setPredicate(d, c.predicate);
        condition_setNotOperator(d, c.no);
        condition_setExpression(d, c.expression);
        // The NULL predicate takes no operand, so the condition has to be marked as complete
        // without one.
        condition_setNoExpression(d, c.predicate == "NULL");
        const std::string what = (c.predicate + " " + c.expression).toStdString();
        EXPECT_EQ(runScript(table_genCreateStatement(table)), 1) << what;
        // Read back and written anew, the check lets in what it let in.
        const std::int32_t read = table_new();
        table_setConnection(read, connection_->hDbc(), connection_->hEnv());
        ASSERT_EQ(table_readTableDefinition(read, name, schema, 1), 0) << what;
        table_setCaseSensitive(read, 1);
        table_setAlterType(read, 0);
        const std::int32_t old = table_copy(read);
        // An unchanged definition must give an empty script first. Otherwise the two pieces below
        // could come from differences that reading made, and not from the mark.
        EXPECT_EQ(table_genAlterStatement(read, old), "") << what;
        EXPECT_EQ(table_findIncompleteDefs(read), "") << what;
        // Marking the check as new forces it to be written again from what was read: one DROP and
        // one ADD. The rows below are then tested against the rewritten check, not the first one.
        constraint_setAlterType(table_constraint(read, 0), 1);
        EXPECT_EQ(runScript(table_genAlterStatement(read, old)), 2) << what;
        table_delete(old);
        table_delete(read);
        // The accepted row goes first. After the refused one the transaction has failed, and even
        // a right row would be turned down.
        EXPECT_TRUE(runPiece("INSERT INTO " + target + " VALUES (" + c.accepted + ")")) << what;
        EXPECT_FALSE(runPiece("INSERT INTO " + target + " VALUES (" + c.refused + ")")) << what;
        // Takes back the table too, which was never committed, so the next case can create it
        // under the same name.
        ASSERT_TRUE(runPiece("ROLLBACK"));
        table_delete(table);
    }
}

// ALTER adds, drops and changes checks by identity, the editors' marked slot
// among them, with no stray DROP; a column rename leaves the checks alone.
TEST_F(PlinthosDbTest, AlterAddsDropsAndChangesChecks)
{
    const QString name = "Alt\"'; [x]";
    const QString target = "\"Plin\"\"th'os;[x]\".\"Alt\"\"'; [x]\"";
    table_setName(table_, name);
    addColumns(table_, {{"n", "Integer", "", "", ""}});
    // An empty constraint with an empty condition, at index 0. It must write nothing, so the
    // CREATE below stays a single piece.
    const std::int32_t slot = table_addConstraint(table_);
    constraint_addCondition(slot);
    // A check of one condition on "n"; gives the condition.
    const auto addCheck = [&](const QString& checkName, const QString& predicate, const QString& expression) {
        const std::int32_t k = table_addConstraint(table_);
        constraint_setName(k, checkName);
        const std::int32_t d = constraint_addCondition(k);
        condition_setColumn(d, "n");
        condition_setPredicate(d, predicate);
        condition_setExpression(d, expression);
        return d;
    };
    const std::int32_t lowCondition = addCheck("Low'\"", ">", "0");
    addCheck("High", "<", "100");
    ASSERT_EQ(runScript(table_genCreateStatement(table_)), 1);
    ASSERT_TRUE(runPiece("COMMIT"));
    // The table now exists as defined, so the definition is marked as existing and copied before
    // any edit.
    table_setAlterType(table_, 0);
    const std::int32_t old = table_copy(table_);

    // Marks the slot as new while the copy holds it empty. It has to give an ADD for "Odd" but no
    // DROP, since the database never had it.
    constraint_setAlterType(slot, 1);
    const std::int32_t odd = constraint_condition(slot, 0);
    constraint_setName(slot, "Odd");
    condition_setColumn(odd, "m");
    condition_setPredicate(odd, "<>");
    condition_setExpression(odd, "7");
    condition_setExpression(lowCondition, "10");
    // Index 2 is "High", after the slot at 0 and "Low'\"" at 1.
    table_removeConstraint(table_, 2);
    column_setName(table_column(table_, 0), "m");
    // The condition names its column by text, so it has to follow the rename, or the rewritten
    // check would refer to a column that is gone.
    condition_setColumn(lowCondition, "m");
    const QString script = table_genAlterStatement(table_, old);
    // One DROP for the removed "High" and one for "Low'\"", whose limit changed from 0 to 10.
    EXPECT_EQ(script.count("DROP CONSTRAINT"), 2) << script.toStdString();
    // Two drops, the rename, and two checks added: "Low'\"" with its new limit, and "Odd".
    EXPECT_EQ(runScript(script), 5);
    ASSERT_TRUE(runPiece("COMMIT"));
    for (const char* refused : {"5", "7"})
        EXPECT_FALSE(runPiece("INSERT INTO " + target + " VALUES (" + refused + ")")) << refused;
    ASSERT_TRUE(runPiece("ROLLBACK"));
    // 1000 would break "High", which demanded less than 100, so its success shows that this check
    // is gone.
    EXPECT_TRUE(runPiece("INSERT INTO " + target + " VALUES (1000)"));
    ASSERT_TRUE(runPiece("ROLLBACK"));
    table_delete(old);

    // Read back, each check holds a condition and stays as it is.
    const std::int32_t read = table_new();
    table_setConnection(read, connection_->hDbc(), connection_->hEnv());
    ASSERT_EQ(table_readTableDefinition(read, name, schema, 1), 0);
    ASSERT_EQ(table_constraintCount(read), 2);
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        const std::int32_t k = table_constraint(read, i);
        names << constraint_name(k);
        EXPECT_EQ(constraint_alterType(k), 0);
        ASSERT_EQ(constraint_conditionCount(k), 1);
        EXPECT_EQ(condition_alterType(constraint_condition(k, 0)), 0);
        // A condition read from the catalog must come apart into its fields again, with the column
        // filled in, so that it can be edited.
        EXPECT_FALSE(condition_column(constraint_condition(k, 0)).isEmpty());
    }
    EXPECT_EQ(names, QStringList({"Low'\"", "Odd"}));
    EXPECT_EQ(table_findIncompleteDefs(read), "");
    const std::int32_t readCopy = table_copy(read);
    EXPECT_EQ(table_genAlterStatement(read, readCopy), "");
    table_delete(readCopy);
    table_delete(read);
}

// Comments whose lines start like comments run as the comments they are.
TEST_F(PlinthosDbTest, CommentsRunAsWritten)
{
    table_setName(table_, "Com'\"");
    addColumns(table_, {{"c'\"", "Integer", "", "", ""}});
    table_setComment(table_, "it's\r\n//x\r\n-- y");
    column_setComment(table_column(table_, 0), "--z\n//");
    // The CREATE and one statement for each of the two comments. runScript admits no line that
    // starts like a comment, so the texts must be written in escaped form and still be stored as
    // given, which the queries below check.
    EXPECT_EQ(runScript(table_genCreateStatement(table_)), 3);
    // The name is quoted twice over: the quotation mark is doubled for the identifier, and the
    // apostrophe for the string literal around it.
    const QString relation = "'\"Plin\"\"th''os;[x]\".\"Com''\"\"\"'::regclass";
    EXPECT_EQ(values("SELECT pg_catalog.obj_description(" + relation + ", 'pg_class')"),
              QStringList({"it's\r\n//x\r\n-- y"}));
    EXPECT_EQ(values("SELECT pg_catalog.col_description(" + relation + ", 1)"), QStringList({"--z\n//"}));
    ASSERT_TRUE(runPiece("ROLLBACK"));
}

// --- Foreign keys -----------------------------------------------------------------

namespace {

// Gives the name with its quotes, ready to be joined into a statement.
QString quotedName(const QString& name)
{
    return TessaryUtil::Functions::quoteIdentifierForScript(name);
}

struct ForeignKeyRow {
    // The reference is held as schema.table (columns) without any quoting, and the delete rule
    // without blanks around it.
    QString name, columns, reference, onDelete, comment;
};

// The rows must be listed by key name, the order in which the keys are read back. A count that
// differs ends the helper at once, as the indexes below would not fit.
void expectForeignKeys(std::int32_t table, const std::vector<ForeignKeyRow>& rows)
{
    ASSERT_EQ(table_foreignKeyCount(table), int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::int32_t f = table_foreignKey(table, int(i));
        EXPECT_EQ(foreignkey_name(f), rows[i].name);
        EXPECT_EQ(foreignkey_referencingColumns(f), rows[i].columns) << rows[i].name.toStdString();
        EXPECT_EQ(foreignkey_reference(f), rows[i].reference) << rows[i].name.toStdString();
        EXPECT_EQ(foreignkey_onDelete(f), rows[i].onDelete) << rows[i].name.toStdString();
        EXPECT_EQ(foreignkey_comment(f), rows[i].comment) << rows[i].name.toStdString();
        EXPECT_EQ(foreignkey_alterType(f), 0) << rows[i].name.toStdString();
    }
}

}  // namespace

// Keys of every rule, under names that need every kind of quoting, act by
// their rule, read back with the comments as written, and ALTER adds, drops
// and changes them, the editors' empty slot among them, with no stray DROP.
TEST_F(PlinthosDbTest, ForeignKeysActByTheirRuleReadBackAndAlter)
{
    const QString owner = quotedName(schema) + ".";
    const QString parentName = "Par\"'; [x]";
    const QString parent = owner + quotedName(parentName);
    table_setName(table_, parentName);
    addColumns(table_, {{"Id'\"", "Integer", "", "", "", true}});
    ASSERT_EQ(runScript(table_genCreateStatement(table_)), 1);
    // Parent 2 is the one deleted below. Parent 1 has to stay, as the default of "Dd" refers to
    // it.
    ASSERT_TRUE(runPiece("INSERT INTO " + parent + " VALUES (1), (2), (3)"));

    const QString childName = "Kid\"'; [x]";
    const QString child = owner + quotedName(childName);
    // A second handle needs the same settings that SetUp gives the fixture's table.
    const std::int32_t kid = table_new();
    table_setConnection(kid, connection_->hDbc(), connection_->hEnv());
    table_setOwner(kid, schema);
    table_setName(kid, childName);
    table_setCaseSensitive(kid, 1);
    table_setComment(kid, "kids\r\n// not a separator\r\n-- nor a comment");
    addColumns(kid, {{"id", "Integer", "", "", "", true},
                     {"r\"'", "Integer", "", "", ""},
                     {"c;", "Integer", "", "", ""},
                     {"s[x]", "Integer", "", "", ""},
                     {"Dd", "Integer", "", "", "1"}});
    column_setComment(table_column(kid, 1), "//r\n--r");
    // Unquoted, although the names hold blanks, a semicolon and both quotes. The generator has to
    // find the schema, the table and the column in it and quote each.
    const QString reference = schema + "." + parentName + " (Id'\")";
    const std::vector<ForeignKeyRow> keys = {
        {"Cascade;", "c;", reference, "CASCADE", ""},
        {"Default[x]", "Dd", reference, "SET DEFAULT", "--d"},
        {"Null\"", "s[x]", reference, "SET NULL", ""},
        {"Restrict'", "r\"'", reference, "RESTRICT", "//r\r\n--x"},
    };
    for (const ForeignKeyRow& key : keys) {
        const std::int32_t f = table_addForeignKey(kid);
        foreignkey_setName(f, key.name);
        foreignkey_setReferencingColumns(f, key.columns);
        foreignkey_setReference(f, key.reference);
        // The blanks around the rule must not reach the definition read back, which is compared
        // with the bare rule.
        foreignkey_setOnDelete(f, " " + key.onDelete + " ");
        foreignkey_setComment(f, key.comment);
    }
    table_addForeignKey(kid);  // the editor's empty row writes nothing
    EXPECT_EQ(table_findIncompleteDefs(kid), "");
    // The CREATE with all four keys, then the comments on the table, on one column, and on the two
    // keys that have one.
    ASSERT_EQ(runScript(table_genCreateStatement(kid)), 5);
    ASSERT_TRUE(runPiece("COMMIT"));

    // Each rule on deleting parent 2.
    struct Rule {
        // "NULL" is the text that coalesce puts in place of a NULL, which tells a cleared column
        // from a deleted row.
        QString column, afterDelete;  // the child's value of that column after the delete; "" gone
    };
    // Each rule is tried through the one column that carries it. SET DEFAULT puts back 1, and
    // parent 1 exists, so the delete succeeds. The rollback brings parent 2 back for the next
    // rule.
    for (const Rule& rule : std::vector<Rule>{{"c;", ""}, {"s[x]", "NULL"}, {"Dd", "1"}}) {
        ASSERT_TRUE(runPiece("INSERT INTO " + child + " (id, " + quotedName(rule.column) + ") VALUES (1, 2)"));
        ASSERT_TRUE(runPiece("DELETE FROM " + parent + " WHERE \"Id'\"\"\" = 2")) << rule.column.toStdString();
        const QStringList left = values("SELECT coalesce(" + quotedName(rule.column) + "::text, 'NULL') FROM " + child);
        EXPECT_EQ(left, rule.afterDelete.isEmpty() ? QStringList() : QStringList(rule.afterDelete))
            << rule.column.toStdString();
        ASSERT_TRUE(runPiece("ROLLBACK"));
    }
    // Committed, so that the row outlives the rollbacks after the refused statements. The last
    // check of this test relies on it as well.
    ASSERT_TRUE(runPiece("INSERT INTO " + child + " (id, \"r\"\"'\") VALUES (1, 2)"));
    ASSERT_TRUE(runPiece("COMMIT"));
    EXPECT_FALSE(runPiece("DELETE FROM " + parent + " WHERE \"Id'\"\"\" = 2"));
    ASSERT_TRUE(runPiece("ROLLBACK"));
    // No parent has the value 9, so the key itself must refuse the row.
    EXPECT_FALSE(runPiece("INSERT INTO " + child + " (id, \"c;\") VALUES (2, 9)"));
    ASSERT_TRUE(runPiece("ROLLBACK"));

    // Read back: keys, rules and comments as written, nothing to change.
    const std::int32_t read = table_new();
    table_setConnection(read, connection_->hDbc(), connection_->hEnv());
    ASSERT_EQ(table_readTableDefinition(read, childName, schema, 1), 0);
    expectForeignKeys(read, keys);
    EXPECT_EQ(table_comment(read), table_comment(kid));
    EXPECT_EQ(column_comment(table_column(read, 1)), "//r\n--r");
    EXPECT_EQ(column_comment(table_column(read, 2)), "");
    table_setCaseSensitive(read, 1);
    table_addForeignKey(read);  // the editor's row for a new key
    table_setMode(read, 3);
    table_setAlterType(read, 0);
    const std::int32_t old = table_copy(read);
    EXPECT_EQ(table_genAlterStatement(read, old), "");

    // The slot filled, Cascade dropped, Default's rule changed, Null's
    // comment changed, Restrict marked new with its twin filled; the table's
    // and a column's comments changed.
    const std::int32_t slot = table_foreignKey(read, 4);
    foreignkey_setName(slot, "Added'\"");
    foreignkey_setReferencingColumns(slot, "c;");
    foreignkey_setReference(slot, reference);
    foreignkey_setOnDelete(slot, "RESTRICT");
    foreignkey_setComment(slot, "//added");
    foreignkey_setOnDelete(table_foreignKey(read, 1), "CASCADE");
    foreignkey_setComment(table_foreignKey(read, 2), "null\r\n--now");
    // Nothing in this key differs from the copy; the mark alone has it dropped and written again.
    foreignkey_setAlterType(table_foreignKey(read, 3), 1);
    // Comes after the edits by index, since removing the first key moves the others down by one.
    table_removeForeignKey(read, 0);
    table_setComment(read, "");
    column_setComment(table_column(read, 2), "--c");
    const QString alter = table_genAlterStatement(read, old);
    // Cascade, Default and Restrict are dropped. The filled slot was never in the database, and
    // for Null only the comment changes.
    EXPECT_EQ(alter.count("DROP CONSTRAINT"), 3) << alter.toStdString();
    // Three drops and three keys added, then six comments: the table's, the column's, and those of
    // Added, Default, Null and Restrict. Default and Restrict need theirs again, because a dropped
    // constraint takes its comment along.
    EXPECT_EQ(runScript(alter), 12) << alter.toStdString();
    ASSERT_TRUE(runPiece("COMMIT"));

    const std::int32_t again = table_new();
    table_setConnection(again, connection_->hDbc(), connection_->hEnv());
    ASSERT_EQ(table_readTableDefinition(again, childName, schema, 1), 0);
    // Added comes first although it was created last, as the keys are read in order of their
    // names.
    expectForeignKeys(again, {{"Added'\"", "c;", reference, "RESTRICT", "//added"},
                              {"Default[x]", "Dd", reference, "CASCADE", "--d"},
                              {"Null\"", "s[x]", reference, "SET NULL", "null\r\n--now"},
                              {"Restrict'", "r\"'", reference, "RESTRICT", "//r\r\n--x"}});
    EXPECT_EQ(table_comment(again), "");
    EXPECT_EQ(column_comment(table_column(again, 2)), "--c");
    // The child row committed earlier still refers to parent 2, so the rewritten Restrict key must
    // refuse the delete.
    EXPECT_FALSE(runPiece("DELETE FROM " + parent + " WHERE \"Id'\"\"\" = 2"));
    ASSERT_TRUE(runPiece("ROLLBACK"));
    for (const std::int32_t h : {kid, read, old, again})
        table_delete(h);
}

// A temporary table is written without its schema and runs.
TEST_F(PlinthosDbTest, ATemporaryTableRuns)
{
    table_setName(table_, "Tmp\"'; [x]");
    table_setTemporary(table_, 1);
    // This and the next three settings must leave no trace in the script, which is compared as a
    // whole below.
    table_setIgnoreRollback(table_, 1);
    table_setSampleUnit(table_, "Rows");
    table_setSampleValue(table_, 20000);
    table_setDuplicates(table_, "Ignore");
    addColumns(table_, {{"a", "Integer", "", "", ""}});
    const QString script = table_genCreateStatement(table_);
    EXPECT_EQ(script, "CREATE TEMPORARY TABLE \"Tmp\"\"'; [x]\" (\r\n  \"a\" integer\r\n)");
    ASSERT_EQ(runScript(script), 1);
    // The catalog marks a temporary table with t. The cast to text makes the one-character type
    // plain to read.
    EXPECT_EQ(values("SELECT relpersistence::text FROM pg_catalog.pg_class WHERE relname = 'Tmp\"''; [x]'"),
              QStringList("t"));
    ASSERT_TRUE(runPiece("ROLLBACK"));
}

// A column dropped with the check and the key on it: the constraints go
// first, since dropping the column takes them with it.
TEST_F(PlinthosDbTest, ConstraintsAreDroppedBeforeTheirColumn)
{
    table_setName(table_, "Drop'\"");
    addColumns(table_, {{"id", "Integer", "", "", "", true}, {"m;", "Integer", "", "", ""}});
    const std::int32_t k = table_addConstraint(table_);
    constraint_setName(k, "On m'");
    const std::int32_t d = constraint_addCondition(k);
    condition_setColumn(d, "m;");
    condition_setPredicate(d, ">");
    condition_setExpression(d, "0");
    const std::int32_t f = table_addForeignKey(table_);
    foreignkey_setName(f, "Self\"");
    foreignkey_setReferencingColumns(f, "m;");
    foreignkey_setReference(f, schema + ".Drop'\" (id)");
    ASSERT_EQ(runScript(table_genCreateStatement(table_)), 1);
    ASSERT_TRUE(runPiece("COMMIT"));
    table_setAlterType(table_, 0);
    const std::int32_t old = table_copy(table_);
    // The column is removed first here, so the order of these calls cannot be what puts the
    // constraints first in the script.
    table_removeColumn(table_, 1);
    table_removeConstraint(table_, 0);
    table_removeForeignKey(table_, 0);
    // The check, the key and the column, one statement each. With the column first, the database
    // would drop both constraints along with it, and the DROP CONSTRAINT statements would fail for
    // want of them.
    EXPECT_EQ(runScript(table_genAlterStatement(table_, old)), 3);
    table_delete(old);
}
