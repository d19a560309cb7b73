#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/result.h"
#include "management/query/breakstatement.h"
#include "platform/plinthos/plinthos.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "support/testconnections.h"
#include "util/prompt.h"

#include <QDialog>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Plinthos;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

const QString separator = "\r\n//\r\n";
// A schema whose name needs every kind of quoting.
const QString schema = "Plin\"th'os;[x]";

// One column as the editors set it, and what reading it back gives where
// that differs.
struct ColumnRow {
    QString name, type, dimension, code, defaultValue;
    bool key = false, notNull = false, unique = false;
    QString readType = {}, readDimension = {}, readCode = {}, readDefault = {};
};

// A session with auto commit off on the private server, and a schema of its own.
class PlinthosDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TessaryTest::useTestDatabase(manager_);
        manager_.setProtWindow(&protocol_);
        ASSERT_TRUE(manager_.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff,
                                           connection_));
        ASSERT_TRUE(runPiece("DROP SCHEMA IF EXISTS \"Plin\"\"th'os;[x]\" CASCADE"));
        ASSERT_TRUE(runPiece("CREATE SCHEMA \"Plin\"\"th'os;[x]\""));
        ASSERT_TRUE(runPiece("COMMIT"));
        table_ = table_new();
        table_setConnection(table_, connection_->hDbc(), connection_->hEnv());
        table_setOwner(table_, schema);
        table_setCaseSensitive(table_, 1);
    }

    void TearDown() override
    {
        table_delete(table_);
        runPiece("ROLLBACK");
        runPiece("DROP SCHEMA IF EXISTS \"Plin\"\"th'os;[x]\" CASCADE");
        runPiece("COMMIT");
        connection_.reset();
        manager_.disconnect();
    }

    // One statement through the script runner as written; asks nothing.
    bool runPiece(const QString& statement, std::shared_ptr<TessaryDBL::Result>* result = nullptr)
    {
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
        const QStringList pieces = script.split(separator);
        for (const QString& line : script.split(QRegularExpression("\r\n|\n|\r"))) {
            const QString start = line.trimmed().left(2);
            if (start == "//" || start == "--") {
                EXPECT_EQ(line, "//") << script.toStdString();
            }
        }
        for (const QString& piece : pieces) {
            if (!runPiece(piece)) {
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
        table_setMode(read, 3);
        ASSERT_EQ(table_readTableDefinition(read, name.toUpper(), schema.toLower(), 1), 0);
        EXPECT_EQ(table_mode(read), 3);
        EXPECT_EQ(table_name(read), name);
        EXPECT_EQ(table_owner(read), schema);
        ASSERT_EQ(table_columnCount(read), int(rows.size()));
        int keyPos = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const ColumnRow& row = rows[i];
            const std::int32_t c = table_column(read, int(i));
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
            EXPECT_EQ(column_keyPos(c), row.key ? ++keyPos : 0) << what;
            EXPECT_EQ(column_notNull(c), row.notNull) << what;
            EXPECT_EQ(column_unique(c), row.unique) << what;
            EXPECT_EQ(column_alterType(c), 0) << what;
        }
        table_delete(read);
    }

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
    ASSERT_EQ(runScript(script), 1);
    ASSERT_TRUE(runPiece("COMMIT"));
    expectReadBack(name, rows);

    // Each STAMP gives a value of its own.
    const QString target = "\"Plin\"\"th'os;[x]\".U&\"Tab\"\"le'; [x]\\000A--x\"";
    for (const char* key : {"1", "2"}) {
        ASSERT_TRUE(runPiece("INSERT INTO " + target + " (\"Mixed\"\"Case\", \"it's\") VALUES (" + QString(key) + ", 'k')"))
            << protocol_.text().toStdString();
    }
    EXPECT_EQ(values("SELECT count(DISTINCT U&\"ctl\\000A//x\") FROM " + target), QStringList("2"));
    EXPECT_EQ(values("SELECT count(DISTINCT bytes) FROM " + target), QStringList("2"));
    EXPECT_EQ(values("SELECT length(U&\"ctl\\000A//x\") FROM " + target + " LIMIT 1"), QStringList("8"));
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
    ASSERT_TRUE(runPiece("INSERT INTO " + target + " (\"Name\", text) VALUES ('a', 'no date'), ('b', '2024-01-01')"));
    ASSERT_TRUE(runPiece("COMMIT"));

    const std::int32_t edited = table_new();
    table_setConnection(edited, connection_->hDbc(), connection_->hEnv());
    ASSERT_EQ(table_readTableDefinition(edited, "Rows", schema, 1), 0);
    table_setMode(edited, 3);
    table_setAlterType(edited, 0);
    table_setCaseSensitive(edited, 1);
    std::int32_t old = table_copy(edited);

    column_setName(table_column(edited, 1), "Full Name");
    const QString rename = table_genAlterStatement(edited, old);
    EXPECT_FALSE(rename.contains("DROP"));
    ASSERT_EQ(runScript(rename), 1);
    ASSERT_TRUE(runPiece("COMMIT"));
    EXPECT_EQ(values("SELECT \"Full Name\" FROM " + target + " ORDER BY 1"), QStringList({"a", "b"}));
    rows[1].name = "Full Name";

    table_delete(old);
    old = table_copy(edited);
    column_setDataType(table_column(edited, 2), "Date");
    column_setDimension(table_column(edited, 2), "");
    EXPECT_EQ(runScript(table_genAlterStatement(edited, old), false), -1);
    ASSERT_TRUE(runPiece("ROLLBACK"));
    expectReadBack("Rows", rows);

    column_setDataType(table_column(edited, 2), "Char");
    column_setDimension(table_column(edited, 2), "10");
    column_setNotNull(table_column(edited, 2), 0);
    column_setDataType(table_column(edited, 3), "Fixed");
    column_setDimension(table_column(edited, 3), "12,2");
    column_setDefaultValue(table_column(edited, 3), "2.5");
    column_setNotNull(table_column(edited, 3), 1);
    column_setUnique(table_column(edited, 2), 1);
    column_setDefaultValue(table_column(edited, 1), "");
    table_removeColumn(edited, 4);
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
    rows[3] = {"num", "Fixed", "12,2", "", "2.5", false, true};
    rows[4] = {"Added", "Timestamp", "", "", "TIMESTAMP"};
    rows[0].key = true;
    expectReadBack("Rows", rows);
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
    table_setOwner(table_, schema.toUpper());
    table_setName(table_, "upper");
    addColumns(table_, {{"id", "Integer", "", "", "", true}, {"word", "Varchar", "5", "ASCII", "a'b"}});
    ASSERT_EQ(runScript(table_genCreateStatement(table_)), 1);
    expectReadBack("UPPER", {{"ID", "Integer", "", "", "", true}, {"WORD", "Varchar", "5", "ASCII", "a'b"}});

    // A query table: its names from the definition, its types from the query.
    table_reset(table_);
    table_setMode(table_, 2);
    table_setCaseSensitive(table_, 1);
    table_setName(table_, "From Query");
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
    const QString before = table_genDescription(table_);
    EXPECT_EQ(table_readTableDefinition(table_, "Missing", schema, 1), 1);
    table_setConnection(table_, nullptr, nullptr);
    EXPECT_EQ(table_readTableDefinition(table_, "Kept", schema, 1), 1);
    EXPECT_EQ(table_genDescription(table_), before);
}

// --- Check constraints ------------------------------------------------------------

// Each condition form, under names that need every kind of quoting, lets the
// right row in and keeps the wrong one out.
TEST_F(PlinthosDbTest, EachConditionFormAcceptsAndRefusesTheRightRows)
{
    struct Case {
        QString column, predicate;
        bool no;
        QString expression, accepted, refused;  // values of ("n", "t'x""")
    };
    const QString text = "t'x\"";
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
        condition_setNoExpression(d, c.predicate == "NULL");
        const std::string what = (c.predicate + " " + c.expression).toStdString();
        EXPECT_EQ(runScript(table_genCreateStatement(table)), 1) << what;
        EXPECT_TRUE(runPiece("INSERT INTO " + target + " VALUES (" + c.accepted + ")")) << what;
        EXPECT_FALSE(runPiece("INSERT INTO " + target + " VALUES (" + c.refused + ")")) << what;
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
    table_setAlterType(table_, 0);
    const std::int32_t old = table_copy(table_);

    constraint_setAlterType(slot, 1);
    const std::int32_t odd = constraint_condition(slot, 0);
    constraint_setName(slot, "Odd");
    condition_setColumn(odd, "m");
    condition_setPredicate(odd, "<>");
    condition_setExpression(odd, "7");
    condition_setExpression(lowCondition, "10");
    table_removeConstraint(table_, 2);
    column_setName(table_column(table_, 0), "m");
    condition_setColumn(lowCondition, "m");
    const QString script = table_genAlterStatement(table_, old);
    EXPECT_EQ(script.count("DROP CONSTRAINT"), 2) << script.toStdString();
    EXPECT_EQ(runScript(script), 5);
    ASSERT_TRUE(runPiece("COMMIT"));
    for (const QString& refused : {"5", "7"})
        EXPECT_FALSE(runPiece("INSERT INTO " + target + " VALUES (" + refused + ")")) << refused.toStdString();
    ASSERT_TRUE(runPiece("ROLLBACK"));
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
    EXPECT_EQ(runScript(table_genCreateStatement(table_)), 3);
    const QString relation = "'\"Plin\"\"th''os;[x]\".\"Com''\"\"\"'::regclass";
    EXPECT_EQ(values("SELECT pg_catalog.obj_description(" + relation + ", 'pg_class')"),
              QStringList({"it's\r\n//x\r\n-- y"}));
    EXPECT_EQ(values("SELECT pg_catalog.col_description(" + relation + ", 1)"), QStringList({"--z\n//"}));
    ASSERT_TRUE(runPiece("ROLLBACK"));
}
