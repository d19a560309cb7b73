// Each rewritten form runs on the private server and does what the original
// statement means: the rows it limits, keeps or matches, the objects it
// renames, drops or creates.
#include "platform/sqldialect/sqldialect.h"
#include "platform/sqldialect/sqltokens.h"
#include "support/testdb.h"

#include <sql.h>
#include <sqlext.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Owns one ODBC connection, made through the driver manager rather than the driver layer, so a
// statement reaches the server just as `exec` gets it. `run` puts the dialect layer in front of
// `exec`; tests prepare objects and check results with `exec` or `one`, and send the forms under
// test with `run`.
class Server {
public:
    Server()
    {
        // The order is fixed by ODBC: the version must be set on the environment before a
        // connection handle can be allocated from it.
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        const std::string text = TessaryTest::testDatabase().odbcConnectString().toStdString();
        // A failed connection is only recorded here, since a constructor cannot end a test; the
        // fixture's SetUp asserts on it.
        connected = SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)text.c_str(), SQL_NTS, nullptr, 0,
                                                   nullptr, SQL_DRIVER_NOPROMPT));
    }
    ~Server()
    {
        // A connection must be closed before its handle is freed, and the environment can go only
        // after its connections.
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    }

    // Runs one statement as it is; the rows it returns, or the error text in
    // `error`.
    Rows exec(const QString& sql, std::string* error = nullptr)
    {
        Rows rows;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        const std::string text = sql.toStdString();
        // The text goes out as UTF-8 and SQL_NTS ends it at the first zero byte.
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt, (SQLCHAR*)text.c_str(), SQL_NTS))) {
            SQLCHAR state[6] = {};
            SQLCHAR message[1024] = {};
            SQLINTEGER native = 0;
            SQLSMALLINT length = 0;
            SQLGetDiagRec(SQL_HANDLE_STMT, stmt, 1, state, &native, message, sizeof message, &length);
            const std::string failure = std::string((char*)state) + " " + (char*)message;
            // With `error` given, a failure is the caller's to judge; without it the running test
            // fails but goes on. On success `error` is left untouched, so a reused string still
            // holds its earlier text.
            if (error)
                *error = failure;
            else
                ADD_FAILURE() << text << ": " << failure;
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
            return rows;
        }
        SQLSMALLINT columns = 0;
        SQLNumResultCols(stmt, &columns);
        // DDL and INSERT report 0 columns and have no cursor to fetch from, so they return no
        // rows.
        while (columns > 0 && SQL_SUCCEEDED(SQLFetch(stmt))) {
            std::vector<std::string> row;
            for (SQLSMALLINT c = 1; c <= columns; ++c) {
                // One value holds at most 511 bytes and the terminator; a longer one comes back
                // cut. The buffer is cleared anew for each column.
                char value[512] = {};
                SQLLEN indicator = 0;
                SQLGetData(stmt, SQLUSMALLINT(c), SQL_C_CHAR, value, sizeof value, &indicator);
                // NULL becomes the text "NULL", which makes it comparable in expected rows but
                // indistinguishable from a string of that spelling.
                row.emplace_back(indicator == SQL_NULL_DATA ? "NULL" : value);
            }
            rows.push_back(row);
        }
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return rows;
    }

    // Runs a statement of the workbench through the dialect layer, as the
    // driver does.
    Rows run(const QString& sql, std::string* error = nullptr)
    {
        // The translator asks the server's catalog through this callback. It gets the first column
        // of the first row; a query that fails, finds no row or yields NULL counts as no answer.
        // The failure text is caught in a local string so that a failed lookup does not fail the
        // test.
        const auto t = SqlDialect::translate(sql, [this](const QString& query) -> std::optional<QString> {
            std::string failure;
            const Rows rows = exec(query, &failure);
            if (rows.empty() || rows.front().front() == "NULL")
                return std::nullopt;
            return QString::fromStdString(rows.front().front());
        });
        // A refused statement sends nothing to the server. Its reason takes the same way out as a
        // server error, so a test reads both from `error`.
        if (!t.refusal.isEmpty()) {
            if (error)
                *error = t.refusal.toStdString();
            else
                ADD_FAILURE() << sql.toStdString() << " refused: " << t.refusal.toStdString();
            return {};
        }
        Rows rows;
        // One statement may be translated into several, which run in order; the rows of the last
        // one are the result.
        for (const auto& statement : t.statements)
            rows = exec(statement, error);
        return rows;
    }

    // The first column of a plain PostgreSQL query as one string; for a query of a single value,
    // that value.
    std::string one(const QString& sql) { return column(exec(sql)); }

    // Joins column `c` of the rows with commas, so IDs 1 and 3 become "1,3", and no rows become an
    // empty string. A column number beyond the row throws.
    static std::string column(const Rows& rows, size_t c = 0)
    {
        std::string all;
        for (const auto& row : rows)
            all += (all.empty() ? "" : ",") + row.at(c);
        return all;
    }

    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
};

// Each test gets a connection of its own and a freshly filled schema "DIALECT", so changes to its
// tables do not reach the next test.
class SqlDialectServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(db.connected);
        // Clears what an interrupted run may have left; CREATE SCHEMA would fail on an existing
        // schema.
        db.exec(QStringLiteral(R"(DROP SCHEMA IF EXISTS "DIALECT" CASCADE)"));
        db.exec(QStringLiteral(R"(CREATE SCHEMA "DIALECT")"));
        // The columns differ in their defaults on purpose: "NAME" has a constant, "N" an
        // expression, "ID" none. The DEFAULT comparisons depend on this, and the X'..' forms on
        // "B" being bytea.
        db.exec(QStringLiteral(R"(CREATE TABLE "DIALECT"."PARTS" ("ID" int PRIMARY KEY, "NAME" varchar(20) DEFAULT 'none', "B" bytea, "N" int DEFAULT 1 + 1))"));
        db.exec(QStringLiteral(R"(INSERT INTO "DIALECT"."PARTS" VALUES (1, 'Meier', '\x41', 0), (2, 'Mayer', NULL, 0), (3, 'none', NULL, 0), (4, 'Schulz', NULL, 0))"));
        db.exec(QStringLiteral(R"(CREATE TABLE "DIALECT"."ORDERS" ("ID" int, "PART" int))"));
        // Part 1 has two orders, parts 2 to 4 have none, and order 12 names a part 9 that does not
        // exist. The outer join tests need all three situations.
        db.exec(QStringLiteral(R"(INSERT INTO "DIALECT"."ORDERS" VALUES (10, 1), (11, 1), (12, 9))"));
    }
    void TearDown() override { db.exec(QStringLiteral(R"(DROP SCHEMA IF EXISTS "DIALECT" CASCADE)")); }

    Server db;
};

}  // namespace

TEST_F(SqlDialectServer, ConditionFormsSelectTheRowsTheyMean)
{
    // The first case shows that the row limit applies after the sort: of the IDs 4, 3, 2, 1 the
    // first two remain. With the limit taken first it would give "2,1". In the DEFAULT case the
    // comparison is with 'none', the default of "NAME", which only row 3 holds.
    const struct {
        const char* sql;
        const char* ids;
    } cases[] = {
        {R"(SELECT "ID" FROM "DIALECT"."PARTS" WHERE  ("ID" > 0) AND ROWNO <= 2 ORDER BY "ID" DESC)", "4,3"},
        {R"(SELECT "ID" FROM "DIALECT"."PARTS" WHERE ROWNO < 2)", "1"},
        {R"(SELECT "ID" FROM "DIALECT"."PARTS" WHERE  "NAME" SOUNDS LIKE 'Meyer' ORDER BY "ID")", "1,2"},
        {R"(SELECT "ID" FROM "DIALECT"."PARTS" WHERE "NAME" NOT SOUNDS LIKE 'Meyer' ORDER BY "ID")", "3,4"},
        {R"(SELECT "ID" FROM "DIALECT"."PARTS" WHERE  "ID" = SOME (1, 3) ORDER BY "ID")", "1,3"},
        {R"(SELECT "ID" FROM "DIALECT"."PARTS" WHERE  "NAME" <> ALL ('Meier', 'Mayer') ORDER BY "ID")", "3,4"},
        {R"(SELECT "ID" FROM "DIALECT"."PARTS" WHERE "ID"::text = SOME ('2', '4') ORDER BY "ID")", "2,4"},
        {R"(SELECT "ID" FROM "DIALECT"."PARTS" WHERE  ("NAME" = DEFAULT))", "3"},
        {R"(SELECT "ID" FROM "DIALECT"."PARTS" WHERE  "B" = X'41')", "1"},
        {R"(DECLARE C1 CURSOR FOR SELECT "ID" FROM "DIALECT"."PARTS" WHERE "ID" < 3 ORDER BY "ID")", "1,2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Server::column(db.run(QString::fromUtf8(c.sql))), c.ids) << c.sql;

    std::string error;
    // A default is compared by its constant value, so the expression 1 + 1 of "N" is reported as
    // an error instead.
    db.run(QStringLiteral(R"(SELECT "ID" FROM "DIALECT"."PARTS" WHERE "N" = DEFAULT)"), &error);
    EXPECT_NE(error.find("is not a constant"), std::string::npos) << error;
    db.run(QStringLiteral(R"(SELECT "ID" FROM "DIALECT"."PARTS" WHERE "ID" = DEFAULT)"), &error);
    EXPECT_EQ(error, R"(Column "ID" has no default value to compare with.)");

    // In an INSERT, too, X'..' has to arrive as bytes: X'00FF' is stored as two bytes, the leading
    // zero byte included.
    db.run(QStringLiteral(R"(INSERT INTO "DIALECT"."PARTS" ("ID", "B") VALUES (5, X'00FF'))"));
    EXPECT_EQ(db.one(QStringLiteral(R"(SELECT encode("B", 'hex') FROM "DIALECT"."PARTS" WHERE "ID" = 5)")), "00ff");
    // The procedure parameter query with its column OFFSet runs.
    db.run(QStringLiteral(R"(SELECT PARAMETERNAME,DATATYPE,"IN/OUT-TYPE",LEN,DEC,"DATE","TIME",OFFSet from DOMAIN.DBPROCPARAMINFO WHERE schema = 'DIALECT' AND DBPROCEDURE ='P')"));
}

TEST_F(SqlDialectServer, OuterJoinKeepsTheRowsOfTheUnmarkedTable)
{
    // Parts without orders stay; the order of a missing part does not.
    const Rows rows = db.run(QStringLiteral(
        "SELECT\t\"DIALECT\".\"PARTS\".\"ID\",\r\n\t\"DIALECT\".\"ORDERS\".\"ID\" \"Order\"\r\n"
        "FROM\t\"DIALECT\".\"PARTS\",\"DIALECT\".\"ORDERS\"\r\n"
        "WHERE\t((\"DIALECT\".\"PARTS\".\"ID\" < 4))\r\n"
        "AND\t\"DIALECT\".\"ORDERS\".\"PART\" (+) = \"DIALECT\".\"PARTS\".\"ID\"\r\n"
        "ORDER BY\t\"DIALECT\".\"PARTS\".\"ID\" ASC, 2"));
    // Parts 1 to 3 pass the condition. Part 1 appears once for each of its orders 10 and 11, parts
    // 2 and 3 once with NULL, and order 12 is gone because its part 9 is missing.
    EXPECT_EQ(Server::column(rows, 0), "1,1,2,3");
    EXPECT_EQ(Server::column(rows, 1), "10,11,NULL,NULL");

    // Marks on both sides keep the unmatched rows of both tables, as a full outer join does.
    // Without ORDER BY the row order is open, so only the number of rows is compared.
    const Rows both = db.run(QStringLiteral(R"(SELECT "DIALECT"."PARTS"."ID", "DIALECT"."ORDERS"."ID" FROM "DIALECT"."PARTS","DIALECT"."ORDERS" WHERE "DIALECT"."PARTS"."ID" (+) = "DIALECT"."ORDERS"."PART" (+) )"));
    EXPECT_EQ(both.size(), 6u);  // 2 matches, 3 parts without orders, 1 order without part
}

// The objects are created in PostgreSQL's syntax, then changed through the dialect layer, and the
// catalog is read at the end. The steps build on each other: the view must be renamed and the
// bytes counted before the rows of "PARTS" are deleted.
TEST_F(SqlDialectServer, StatementFormsChangeTheCatalog)
{
    db.exec(QStringLiteral(R"(CREATE INDEX "I1" ON "DIALECT"."PARTS" ("NAME"))"));
    db.exec(QStringLiteral(R"(CREATE FUNCTION "DIALECT".tf() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$)"));
    db.exec(QStringLiteral(R"(CREATE TRIGGER "TRG" BEFORE INSERT ON "DIALECT"."PARTS" FOR EACH ROW EXECUTE FUNCTION "DIALECT".tf())"));
    db.exec(QStringLiteral(R"(CREATE FUNCTION "DIALECT"."P"(a int) RETURNS int LANGUAGE sql AS 'SELECT a')"));
    // A second function of the same name makes a DROP FUNCTION by name alone ambiguous in
    // PostgreSQL; the DROP below has to remove both.
    db.exec(QStringLiteral(R"(CREATE FUNCTION "DIALECT"."P"(a text) RETURNS text LANGUAGE sql AS 'SELECT a')"));
    db.exec(QStringLiteral(R"(CREATE MATERIALIZED VIEW "DIALECT"."SNAP" AS SELECT 1 AS x)"));
    db.exec(QStringLiteral(R"(CREATE VIEW "DIALECT"."V1" AS SELECT * FROM "DIALECT"."PARTS")"));

    db.exec(QStringLiteral(R"(CREATE INDEX "I2" ON "DIALECT"."PARTS" ("ID", "NAME"))"));
    db.run(QStringLiteral("COMMENT ON INDEX \"I2\" ON \"DIALECT\".\"PARTS\" IS 'it''s'"));
    // PostgreSQL itself refuses COMMENT ON TABLE for a view, so the translation must find out what
    // "V1" is.
    db.run(QStringLiteral("COMMENT ON TABLE \"DIALECT\".\"V1\" IS 'a view'"));
    EXPECT_EQ(db.one(QStringLiteral(R"(SELECT obj_description('"DIALECT"."I2"'::regclass) || '/' || obj_description('"DIALECT"."V1"'::regclass))")),
              "it's/a view");
    db.run(QStringLiteral(R"(DROP Index "I2" ON "DIALECT"."PARTS")"));

    // The index and trigger are found in their schema, which is not on the search path.
    db.run(QStringLiteral(R"(DROP Index "I1" ON "PARTS")"));
    db.run(QStringLiteral(R"(DROP Trigger "TRG" OF "PARTS")"));
    db.run(QStringLiteral(R"(DROP dbproc "DIALECT"."P")"));
    db.run(QStringLiteral(R"(DROP Snapshot "DIALECT"."SNAP")"));
    // No blank separates the key word from the quoted name, here and in the next statement; the
    // opening quote alone must end the word.
    db.run(QStringLiteral(R"(RENAME Table"DIALECT"."ORDERS" TO "ORDERS2")"));
    db.run(QStringLiteral(R"(RENAME View"DIALECT"."V1" TO "V2")"));
    db.run(QStringLiteral(R"(RENAME Column "DIALECT"."PARTS"."B" TO "BYTES")"));
    db.run(QStringLiteral("\r\nCREATE SEQUENCE \"DIALECT\".\"S\" INCREMENT BY 1 NOMINVALUE NOMAXVALUE NOCYCLE NOCACHE"));
    // One string shows all remaining relations with their kind: r table, i index, S sequence, v
    // view. "I1", "I2" and "SNAP" must be missing, and the old names "ORDERS" and "V1" replaced.
    EXPECT_EQ(db.one(QStringLiteral(
                  "SELECT string_agg(c.relname || ':' || c.relkind::text, ' ' ORDER BY c.relname) FROM pg_class c "
                  "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'DIALECT'")),
              "ORDERS2:r PARTS:r PARTS_pkey:i S:S V2:v");
    EXPECT_EQ(db.one(QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = 'TRG'")), "0");
    EXPECT_EQ(db.one(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'P'")), "0");
    // count of a column skips NULL, so 1 means the renamed column still holds the bytes of part 1.
    EXPECT_EQ(db.one(QStringLiteral(R"(SELECT count("BYTES") FROM "DIALECT"."PARTS")")), "1");
    // NOCACHE corresponds to a cache size of 1 in PostgreSQL, NOCYCLE to cycle being false.
    EXPECT_EQ(db.one(QStringLiteral(R"(SELECT cache_size || ' ' || cycle FROM pg_sequences WHERE sequencename = 'S')")), "1 false");

    db.run(QStringLiteral(R"(DELETE "DIALECT"."PARTS")"));
    EXPECT_EQ(db.one(QStringLiteral(R"(SELECT count(*) FROM "DIALECT"."PARTS")")), "0");
}

// Roles belong to the whole cluster and not to a schema, so dropping "DIALECT" does not remove
// them and the test has to drop its own. The checks count every role whose name starts with
// DIALECT.
TEST_F(SqlDialectServer, UsersAndGroupsAreRenamedAndDropped)
{
    db.exec(QStringLiteral(R"(DROP ROLE IF EXISTS "DIALECT_G1")"));
    db.exec(QStringLiteral(R"(DROP ROLE IF EXISTS "DIALECT_G2")"));
    db.exec(QStringLiteral(R"(DROP ROLE IF EXISTS "DIALECT_U2")"));
    db.exec(QStringLiteral(R"(CREATE ROLE "DIALECT_G1")"));
    db.exec(QStringLiteral(R"(CREATE ROLE "DIALECT_U1" LOGIN)"));
    db.run(QStringLiteral(R"(RENAME Usergroup "DIALECT_G1" TO "DIALECT_G2")"));
    db.run(QStringLiteral(R"(RENAME User "DIALECT_U1" TO "DIALECT_U2")"));
    EXPECT_EQ(db.one(QStringLiteral("SELECT string_agg(rolname, ' ' ORDER BY rolname) FROM pg_roles WHERE rolname LIKE 'DIALECT%'")),
              "DIALECT_G2 DIALECT_U2");
    db.run(QStringLiteral(R"(DROP Usergroup "DIALECT_G2")"));
    db.exec(QStringLiteral(R"(DROP ROLE "DIALECT_U2")"));
    EXPECT_EQ(db.one(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname LIKE 'DIALECT%'")), "0");
}

TEST_F(SqlDialectServer, SynonymsAreViewsListedInTheCatalog)
{
    // Both synonyms are created without a schema and later read by plain queries without one, so
    // they must be reachable over the search path. Each shows the 4 rows of "PARTS".
    db.run(QStringLiteral("\r\nCREATE SYNONYM \"DSYN\" FOR \"DIALECT\".\"PARTS\""));
    db.run(QStringLiteral("\r\nCREATE PUBLIC SYNONYM \"DPUB\" FOR \"DIALECT\".\"PARTS\""));
    db.run(QStringLiteral(R"(COMMENT ON PUBLIC SYNONYM "DPUB" IS 'it''s public')"));
    const std::string user = TessaryTest::testDatabase().user.toStdString();
    const QString owner = TessaryTest::testDatabase().user;

    EXPECT_EQ(db.one(QStringLiteral(R"(SELECT count(*) FROM "DSYN")")), "4");
    EXPECT_EQ(db.one(QStringLiteral(R"(SELECT count(*) FROM "DPUB")")), "4");
    // Other tests of the cluster keep synonyms of their own meanwhile.
    const Rows rows = db.exec(QStringLiteral("SELECT synonymname, owner, tableowner, tablename, public, comment "
                                             "FROM domain.synonyms WHERE synonymname IN ('DSYN', 'DPUB') ORDER BY 1"));
    EXPECT_EQ(rows, (Rows{{"DPUB", user, "DIALECT", "PARTS", "YES", "it's public"},
                          {"DSYN", user, "DIALECT", "PARTS", "NO", "NULL"}}));

    db.run(QStringLiteral(R"(RENAME Synonym"DSYN" TO "DSYN2")"));
    db.run(QStringLiteral(R"(RENAME Public Synonym"DPUB" TO "DPUB2")"));
    EXPECT_EQ(db.one(QStringLiteral(R"(SELECT count(*) FROM "DSYN2")")), "4");
    EXPECT_EQ(db.one(QStringLiteral(R"(SELECT count(*) FROM "DPUB2")")), "4");

    // A private synonym can be named with its owner in front; the public one is named alone.
    db.run(QStringLiteral(R"(DROP Synonym "%1"."DSYN2")").arg(owner));
    db.run(QStringLiteral(R"(DROP Public Synonym "DPUB2")"));
    EXPECT_EQ(db.one(QStringLiteral("SELECT count(*) FROM domain.synonyms WHERE synonymname LIKE 'D%' "
                                    "AND tableowner = 'DIALECT'")),
              "0");
    // Looks past the synonym list at the relations themselves, so an object that merely vanished
    // from the list would still be noticed.
    EXPECT_EQ(db.one(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname IN ('DSYN2', 'DPUB2')")), "0");

    std::string error;
    // The synonym is already dropped, so this must end in an error that names it rather than pass
    // silently.
    db.run(QStringLiteral(R"(DROP Public Synonym "DPUB2")"), &error);
    EXPECT_NE(error.find(R"(public synonym "DPUB2" does not exist)"), std::string::npos) << error;
}

// Both quotings of a hostile text stand for it on the server: as a value, and
// as the name of a table of its own (so names that differ only in case are two
// tables, and no quote or line break ends the statement early).
TEST_F(SqlDialectServer, QuotedNamesAndValuesStandForTheTextQuoted)
{
    const QString texts[] = {"it's", "a\"b", "a\\b", "x\\\"'\r\t", "a\n--b", "Ab", "AB", "x\"; DROP TABLE t; --"};
    const QString schema = QStringLiteral(R"("DIALECT".)");
    // Ends inside its WHERE clause so that the loop below can append a condition on the name.
    const QString tables = QStringLiteral(
        R"(SELECT count(*) FROM pg_class WHERE relnamespace = '"DIALECT"'::regnamespace AND relkind = 'r')");
    // All tables exist at once before they are counted: if quoting lost the case, "Ab" and "AB"
    // would collide and the second CREATE would fail. A table without columns is valid in
    // PostgreSQL.
    for (const QString& text : texts)
        db.exec("CREATE TABLE " + schema + SqlDialect::quoteName(text) + " ()");
    // The 8 texts plus "PARTS" and "ORDERS" make 10 tables.
    EXPECT_EQ(db.one(tables), std::to_string(std::size(texts) + 2));
    for (const QString& text : texts) {
        const std::string expected = text.toStdString();
        EXPECT_EQ(db.exec("SELECT " + SqlDialect::quoteLiteral(text) + ", " + SqlDialect::quoteLiteralForScript(text)),
                  (Rows{{expected, expected}}))
            << expected;
        EXPECT_EQ(db.one(tables + " AND relname = " + SqlDialect::quoteLiteralForScript(text)), "1") << expected;
        // Created with one quoting and dropped with the other: the DROP succeeds only if both
        // stand for the same name.
        db.exec("DROP TABLE " + schema + SqlDialect::quoteNameForScript(text));
    }
    EXPECT_EQ(db.one(tables), "2");
}
