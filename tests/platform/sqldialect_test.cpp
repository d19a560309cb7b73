// The dialect layer rewrites exactly the forms PostgreSQL has no syntax for
// and hands every other statement on byte for byte.
#include "platform/sqldialect/positioned.h"
#include "platform/sqldialect/sqldialect.h"
#include "platform/sqldialect/sqltokens.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using SqlDialect::translate;

namespace {

// One input text and the exact text it must become. The comparison is made character by character,
// so blanks, line breaks and the letter case of untouched parts in an expected output matter.
struct Case {
    const char* input;
    const char* output;
};

// Translates one input and demands exactly one statement, with no refusal. Without a lookup the
// layer has nobody to ask about schemas, defaults or syntax, so such cases show what it does on
// its own. The flag remembersResult is not checked here, which lets an EXPLAIN, whose rows are
// remembered, go through this helper too.
void expectRewrite(const Case& c, const SqlDialect::CatalogLookup& lookup = {})
{
    const auto t = translate(QString::fromUtf8(c.input), lookup);
    EXPECT_TRUE(t.refusal.isEmpty()) << c.input << " refused: " << t.refusal.toStdString();
    // This has to be an ASSERT, because front() on an empty list is undefined. It leaves only this
    // helper, so a loop over cases in the calling test goes on with the next one.
    ASSERT_EQ(t.statements.size(), 1) << c.input;
    EXPECT_EQ(t.statements.front().toStdString(), c.output) << "input: " << c.input;
    EXPECT_FALSE(t.servesPreviousResult);
}

// A statement the layer must pass on exactly as written.
void expectUnchanged(const char* sql)
{
    const QString text = QString::fromUtf8(sql);
    const auto t = translate(text);
    // Comparing the whole list covers the count as well as the text: a statement split in two or
    // dropped fails here just as an altered one does.
    EXPECT_EQ(t.statements, QStringList{text}) << sql;
    EXPECT_TRUE(t.refusal.isEmpty()) << sql;
    EXPECT_FALSE(t.servesPreviousResult || t.remembersResult) << sql;
}

}  // namespace

TEST(SqlDialect, RewritesStatementsOfTheWorkbenchsDatabase)
{
    // Two ways of rewriting show in these cases. Forms that become a CALL are built anew: names
    // turn into string literals with quotes doubled ("O'W" becomes 'O''W'), a missing owner
    // becomes NULL, the boolean tells public synonyms apart, and a leading line break is lost.
    // CREATE SEQUENCE is edited in place and keeps its line break. An index takes its schema from
    // its table, "SALES"."ORDERS" giving "SALES"."I"; with an unqualified table and no lookup it
    // stays unqualified.
    const Case cases[] = {
        {R"(DELETE "MONA"."PARTS")", R"(DELETE FROM "MONA"."PARTS")"},
        {R"(DELETE "O"."T" WHERE "ID" = 1)", R"(DELETE FROM "O"."T" WHERE "ID" = 1)"},
        {R"(RENAME Table"DBA"."T1" TO "T2")", R"(ALTER TABLE "DBA"."T1" RENAME TO "T2")"},
        {R"(RENAME View"DBA"."V1" TO "V2")", R"(ALTER VIEW "DBA"."V1" RENAME TO "V2")"},
        {R"(RENAME Column "DBA"."T1"."C1" TO "C2")", R"(ALTER TABLE "DBA"."T1" RENAME COLUMN "C1" TO "C2")"},
        {R"(RENAME Synonym"S1" TO "S2")", R"(CALL tessary.rename_synonym(NULL, 'S1', 'S2', false))"},
        {R"(RENAME Synonym"O'W"."S1" TO "S2")", R"(CALL tessary.rename_synonym('O''W', 'S1', 'S2', false))"},
        {R"(RENAME Public Synonym"S1" TO "S2")", R"(CALL tessary.rename_synonym(NULL, 'S1', 'S2', true))"},
        {R"(RENAME User "U1" TO "U2")", R"(CALL tessary.rename_user('U1', 'U2'))"},
        {R"(RENAME Usergroup "G1" TO "G2")", R"(ALTER ROLE "G1" RENAME TO "G2")"},
        {R"(DROP Snapshot "O"."S")", R"(DROP MATERIALIZED VIEW "O"."S")"},
        {R"(DROP Usergroup "G")", R"(DROP ROLE "G")"},
        {R"(DROP dbproc "O"."P")", R"(CALL tessary.drop_dbproc('O', 'P'))"},
        {R"(DROP Synonym "O"."S")", R"(CALL tessary.drop_synonym('O', 'S', false))"},
        {R"(DROP Public Synonym "S")", R"(CALL tessary.drop_synonym(NULL, 'S', true))"},
        {R"(DROP Index "I" ON "T")", R"(DROP INDEX "I")"},
        {R"(DROP Trigger "TRG" OF "T")", R"(DROP TRIGGER "TRG" ON "T")"},
        {"\r\nCREATE PUBLIC SYNONYM \"MYSYN\" FOR \"SALES\".\"CUSTOMERS\"",
         R"(CALL tessary.create_synonym('MYSYN', 'SALES', 'CUSTOMERS', true))"},
        {R"(CREATE SYNONYM "O'S" FOR "SALES"."CUSTOMERS")",
         R"(CALL tessary.create_synonym('O''S', 'SALES', 'CUSTOMERS', false))"},
        {R"(COMMENT ON PUBLIC SYNONYM "MYSYN" IS 'old name')", R"(CALL tessary.comment_synonym('MYSYN', true, 'old name'))"},
        {R"(COMMENT ON SYNONYM "MYSYN" IS 'it''s')", R"(CALL tessary.comment_synonym('MYSYN', false, 'it''s'))"},
        {"\r\nCREATE SEQUENCE \"A\".\"S\" INCREMENT BY 1 NOMINVALUE NOMAXVALUE NOCYCLE CACHE 100",
         "\r\nCREATE SEQUENCE \"A\".\"S\" INCREMENT BY 1 NO MINVALUE NO MAXVALUE NO CYCLE CACHE 100"},
        {R"(CREATE SEQUENCE "A"."S" MINVALUE 1 MAXVALUE 9 CYCLE NOCACHE NOORDER)",
         R"(CREATE SEQUENCE "A"."S" MINVALUE 1 MAXVALUE 9 CYCLE CACHE 1)"},
        {R"(DECLARE C1 CURSOR FOR SELECT * FROM "T" WHERE "A" = 1)", R"(SELECT * FROM "T" WHERE "A" = 1)"},
        {R"(DROP Index "I" ON "SALES"."ORDERS")", R"(DROP INDEX "SALES"."I")"},
        {"COMMENT ON INDEX \"IDX\" ON \"SALES\".\"ORDERS\" IS 'it''s'", "COMMENT ON INDEX \"SALES\".\"IDX\" IS 'it''s'"},
    };
    for (const auto& c : cases)
        expectRewrite(c);
}

TEST(SqlDialect, RewritesFormsInsideQueries)
{
    // A row limit leaves the WHERE clause together with one AND, or with the word WHERE if nothing
    // else remains, and returns as LIMIT after ORDER BY but before a closing semicolon. ROWNO < 10
    // gives LIMIT 9, while ROWNO < 0 gives LIMIT 0, since PostgreSQL rejects a negative limit. A
    // value list after ALL is joined by AND, one after ANY or SOME by OR; the parentheses around
    // the result keep a neighbouring AND or NOT from binding to just one part of it.
    const Case cases[] = {
        // Row limits of the object filter, before ORDER BY.
        {R"(SELECT * FROM "O"."T" WHERE  ("A" = 1) AND ROWNO <= 100 ORDER BY "A" DESC, "B" ASC)",
         R"(SELECT * FROM "O"."T" WHERE  ("A" = 1) ORDER BY "A" DESC, "B" ASC LIMIT 100)"},
        {R"(SELECT * FROM "O"."T" WHERE ROWNO < 10)", R"(SELECT * FROM "O"."T" LIMIT 9)"},
        {R"(SELECT * FROM "O"."T" WHERE ROWNO <= 5 AND ("A" = 1);)", R"(SELECT * FROM "O"."T" WHERE ("A" = 1) LIMIT 5;)"},
        {R"(SELECT * FROM "O"."T" WHERE ROWNO < 0)", R"(SELECT * FROM "O"."T" LIMIT 0)"},
        {R"(SELECT * FROM "T" WHERE ("A" = 1 OR "B" = 2) AND ROWNO <= 3 AND "C" = 4)",
         R"(SELECT * FROM "T" WHERE ("A" = 1 OR "B" = 2) AND "C" = 4 LIMIT 3)"},
        // Incomplete conditions go to the server as they are, for it to report.
        {R"(SELECT * FROM "O"."T" WHERE ROWNO <= 4 AND)", R"(SELECT * FROM "O"."T" WHERE ROWNO <= 4 AND)"},
        {R"(SELECT * FROM "O"."T" WHERE ROWNO <= 4 AND;)", R"(SELECT * FROM "O"."T" WHERE ROWNO <= 4 AND;)"},
        {R"(WHERE ROWNO <= 5)", R"(WHERE ROWNO <= 5)"},
        // Patterns that sound alike.
        {R"(SELECT * FROM "T" WHERE  "NAME" SOUNDS LIKE 'Meier')",
         R"(SELECT * FROM "T" WHERE  soundex("NAME") = soundex('Meier'))"},
        {R"(SELECT * FROM "T" WHERE "T"."NAME" NOT SOUNDS LIKE 'Meier' AND "A" = 1)",
         R"(SELECT * FROM "T" WHERE soundex("T"."NAME") <> soundex('Meier') AND "A" = 1)"},
        // Quantified comparisons with a list of values.
        {R"(SELECT * FROM "T" WHERE  "N" = ALL (10, 20))", R"(SELECT * FROM "T" WHERE  ("N" = 10 AND "N" = 20))"},
        {R"(SELECT * FROM "T" WHERE "N" <> SOME ('a', 'it''s'))", R"(SELECT * FROM "T" WHERE ("N" <> 'a' OR "N" <> 'it''s'))"},
        {R"(SELECT * FROM "T" WHERE "N" > ANY (7))", R"(SELECT * FROM "T" WHERE ("N" > 7))"},
        // Byte literals.
        {R"(INSERT INTO "T" VALUES (X'4142', x''))", R"(INSERT INTO "T" VALUES (decode('4142', 'hex'), decode('', 'hex')))"},
        // The procedure parameter query names a column OFFSet.
        {R"(SELECT PARAMETERNAME,DATATYPE,"IN/OUT-TYPE",LEN,DEC,"DATE","TIME",OFFSet from DOMAIN.DBPROCPARAMINFO WHERE schema = 'O' AND DBPROCEDURE ='P')",
         R"(SELECT PARAMETERNAME,DATATYPE,"IN/OUT-TYPE",LEN,DEC,"DATE","TIME","offset" from DOMAIN.DBPROCPARAMINFO WHERE schema = 'O' AND DBPROCEDURE ='P')"},
    };
    for (const auto& c : cases)
        expectRewrite(c);
}

// Spelling out a value list repeats the left operand: one that may act or
// count twice (a call, a subquery, a parameter marker, a separator) stays as
// written, for the server to judge.
TEST(SqlDialect, RepeatsOnlyPlainOperandsOfQuantifiedLists)
{
    // A parenthesised operand is repeated with its parentheses. Arithmetic on columns gives the
    // same value however often it is evaluated, so writing it once per list value changes nothing.
    expectRewrite({R"(SELECT * FROM "T" WHERE ("T"."A" + 1) = ALL (1, 2))",
                   R"(SELECT * FROM "T" WHERE (("T"."A" + 1) = 1 AND ("T"."A" + 1) = 2))"});
    // A cast belongs to its operand, on either side of a comparison.
    expectRewrite({R"(SELECT * FROM "T" WHERE "T"."A"::integer = ALL (1, 2))",
                   R"(SELECT * FROM "T" WHERE ("T"."A"::integer = 1 AND "T"."A"::integer = 2))"});
    // The whole chain of casts has to be repeated. Taking only the last cast as the operand would
    // leave 'x'::int8 in front of the opening parenthesis and break the statement.
    expectRewrite({R"(SELECT * FROM "T" WHERE 'x'::int8::text <> SOME ('1', '2'))",
                   R"(SELECT * FROM "T" WHERE ('x'::int8::text <> '1' OR 'x'::int8::text <> '2'))"});
    // Written out, nextval('s') = ALL (1, 2) would be nextval('s') = 1 AND nextval('s') = 2 and
    // could advance the sequence twice, and a repeated ? would want a second bound value. The call
    // to "f" shows that a quoted function name inside parentheses has to be found as well.
    const char* statements[] = {
        "SELECT * FROM t WHERE (1; 2) = ALL (1, 2)",
        "SELECT * FROM t WHERE nextval('s') = ALL (1, 2)",
        "SELECT * FROM t WHERE (\"f\"(a) + 1) <> SOME (1, 2)",
        "SELECT * FROM t WHERE (SELECT max(a) FROM u) = ANY (1, 2)",
        "SELECT * FROM t WHERE ? = ALL (1, 2)",
        "SELECT * FROM t WHERE $1 = ALL (1, 2)",
    };
    for (const char* sql : statements)
        expectUnchanged(sql);
}

TEST(SqlDialect, RewritesOuterJoinMarkers)
{
    // The marker stands on the side that may be missing: A.X = B.X (+) makes A LEFT OUTER JOIN B,
    // a marker on the left operand makes a RIGHT join, and markers on both make a FULL one. The
    // marked condition moves from WHERE into ON along with its AND, and WHERE goes when nothing is
    // left. Several conditions between the same two tables share one ON. An OR does no harm as
    // long as it is enclosed in parentheses, as in the first case.
    const Case cases[] = {
        // The visual query's own layout: criteria, then the join.
        {"SELECT\t\"DOMAIN\".\"TABLES\".\"TABLENAME\",\r\n\t\"DOMAIN\".\"COLUMNS\".\"COLUMNNAME\" \"Name\"\r\n"
         "FROM\t\"DOMAIN\".\"TABLES\",\"DOMAIN\".\"COLUMNS\"\r\n"
         "WHERE\t(((\"DOMAIN\".\"TABLES\".\"TABLENAME\" LIKE 'A%'))\r\nOR\t((\"DOMAIN\".\"COLUMNS\".\"COLUMNNAME\" = 'X')))\r\n"
         "AND\t\"DOMAIN\".\"TABLES\".\"TABLENAME\" (+) = \"DOMAIN\".\"COLUMNS\".\"TABLENAME\"\r\n"
         "ORDER BY\t\"DOMAIN\".\"TABLES\".\"TABLENAME\" ASC",
         "SELECT\t\"DOMAIN\".\"TABLES\".\"TABLENAME\",\r\n\t\"DOMAIN\".\"COLUMNS\".\"COLUMNNAME\" \"Name\"\r\n"
         "FROM\t\"DOMAIN\".\"TABLES\" RIGHT OUTER JOIN \"DOMAIN\".\"COLUMNS\" ON "
         "\"DOMAIN\".\"TABLES\".\"TABLENAME\" = \"DOMAIN\".\"COLUMNS\".\"TABLENAME\"\r\n"
         "WHERE\t(((\"DOMAIN\".\"TABLES\".\"TABLENAME\" LIKE 'A%'))\r\nOR\t((\"DOMAIN\".\"COLUMNS\".\"COLUMNNAME\" = 'X')))\r\n"
         "ORDER BY\t\"DOMAIN\".\"TABLES\".\"TABLENAME\" ASC"},
        // Marker on the right, joins only, no WHERE left.
        {R"(SELECT * FROM "O"."A","O"."B" WHERE "O"."A"."X"= "O"."B"."Y" (+) )",
         R"(SELECT * FROM "O"."A" LEFT OUTER JOIN "O"."B" ON "O"."A"."X" = "O"."B"."Y" )"},
        // Both sides marked; a correlation name; a third table stays in the list.
        {R"(SELECT * FROM "O"."A","O"."A" "O.A_1","O"."C" WHERE "O"."A"."X" (+) = "O.A_1"."X" (+) AND "O"."C"."Z" = 1)",
         R"(SELECT * FROM "O"."A" FULL OUTER JOIN "O"."A" "O.A_1" ON "O"."A"."X" = "O.A_1"."X", "O"."C" WHERE "O"."C"."Z" = 1)"},
        // The structured result's drill-down: no blanks around AND.
        {R"(SELECT * FROM "O"."A","O"."B" WHERE ("O"."A"."K" = 1)AND"O"."A"."X"= "O"."B"."Y" (+) )",
         R"(SELECT * FROM "O"."A" LEFT OUTER JOIN "O"."B" ON "O"."A"."X" = "O"."B"."Y" WHERE ("O"."A"."K" = 1) )"},
        // Three tables in one chain, two conditions on one join.
        {R"(SELECT * FROM A, B, C WHERE A.X = B.X (+) AND A.Y = B.Y (+) AND B.Z = C.Z (+))",
         R"(SELECT * FROM A LEFT OUTER JOIN B ON A.X = B.X AND A.Y = B.Y LEFT OUTER JOIN C ON B.Z = C.Z)"},
    };
    for (const auto& c : cases)
        expectRewrite(c);
}

TEST(SqlDialect, RefusesOuterJoinMarkersItCannotPlace)
{
    // Three different obstacles: the marked condition is one branch of an OR and so cannot move
    // into ON; the marker is compared with a constant, which names no second table to join; and
    // the FROM list already holds an explicit JOIN.
    for (const char* sql : {R"(SELECT * FROM A, B WHERE A.X (+) = B.X OR A.Y = 1)",
                            R"(SELECT * FROM A, B WHERE A.X (+) = 5)", R"(SELECT * FROM A JOIN B ON 1=1, C WHERE A.X (+) = C.X)"}) {
        const auto t = translate(QString::fromUtf8(sql));
        // A refusal yields no statement at all, so the caller has nothing it could run by mistake.
        // The message has to name the marker, the part of the text the user can look for.
        EXPECT_TRUE(t.statements.isEmpty()) << sql;
        EXPECT_TRUE(t.refusal.contains(QStringLiteral("(+)"))) << sql;
    }
}

TEST(SqlDialect, RefusesRowNoOutsideAConjunction)
{
    // LIMIT cuts the finished result, so it can stand for ROWNO only where the condition applies
    // to every row. An OR beside it or a NOT before it breaks that. In the last text the bound is
    // an expression over a column, while LIMIT needs one number for the whole query.
    for (const char* sql : {R"(SELECT * FROM "T" WHERE ROWNO <= 5 OR "X" = 1)",
                            R"(SELECT * FROM "T" WHERE "A" = 1 AND ROWNO <= 5 OR "B" = 2 ORDER BY "A")",
                            R"(SELECT * FROM "T" WHERE NOT ROWNO <= 5)",
                            R"(SELECT * FROM "T" WHERE ROWNO <= 5 + "A")"}) {
        const auto t = translate(QString::fromUtf8(sql));
        EXPECT_TRUE(t.statements.isEmpty()) << sql;
        EXPECT_TRUE(t.refusal.startsWith(QStringLiteral("ROWNO can only limit the rows"))) << sql;
    }
}

// The row limit a Form Dialog's filter appends after its column conditions
// limits the whole result, whether they are joined by AND or by OR; ROWNO
// anywhere else after an OR is still refused.
TEST(SqlDialect, LimitsTheResultByARowNoThatEndsTheWhereClause)
{
    // AND binds tighter than OR, so by plain SQL rules the limit in "A" = 1 OR "B" = 2 AND ROWNO
    // <= 5 would belong to the second branch alone. A limit that ends the clause is taken for the
    // whole result instead. The clause may be followed by ORDER BY, which stays before LIMIT, or
    // by FOR UPDATE, which stays after it.
    const Case cases[] = {
        {R"(SELECT * FROM "T" WHERE "A" = 1 OR "B" = 2 AND ROWNO <= 5)", R"(SELECT * FROM "T" WHERE "A" = 1 OR "B" = 2 LIMIT 5)"},
        {R"(SELECT * FROM "O"."T" WHERE  ( "A" = 1) OR  ( "C" = 2) AND ROWNO <= 100 ORDER BY "NAME" DESC, "ID" ASC)",
         R"(SELECT * FROM "O"."T" WHERE  ( "A" = 1) OR  ( "C" = 2) ORDER BY "NAME" DESC, "ID" ASC LIMIT 100)"},
        {"SELECT * FROM \"T\" WHERE  (\r\n \"A\" = 1\r\n)\r\n OR  (\r\n \"C\" = 2)\r\n AND ROWNO < 3\r\n ORDER BY \"A\" ASC",
         "SELECT * FROM \"T\" WHERE  (\r\n \"A\" = 1\r\n)\r\n OR  (\r\n \"C\" = 2)\r\n ORDER BY \"A\" ASC LIMIT 2"},
        {R"(SELECT * FROM "T" WHERE "A" = 1 OR "B" = 2 AND ROWNO <= 5 FOR UPDATE)",
         R"(SELECT * FROM "T" WHERE "A" = 1 OR "B" = 2 LIMIT 5 FOR UPDATE)"},
    };
    for (const auto& c : cases)
        expectRewrite(c);
    // In the first two texts ROWNO follows the OR directly and is a branch of its own. In the
    // third it comes after an AND, but another condition follows, so it does not end the clause.
    for (const char* sql : {R"(SELECT * FROM "T" WHERE "A" = 1 OR ROWNO <= 5)",
                            R"(SELECT * FROM "T" WHERE "A" = 1 OR ROWNO <= 5 AND "B" = 2)",
                            R"(SELECT * FROM "T" WHERE "A" = 1 OR "B" = 2 AND ROWNO <= 5 AND "C" = 3)"}) {
        const auto t = translate(QString::fromUtf8(sql));
        EXPECT_TRUE(t.statements.isEmpty()) << sql;
        EXPECT_TRUE(t.refusal.startsWith(QStringLiteral("ROWNO can only limit the rows"))) << sql;
    }
}

TEST(SqlDialect, ComparesWithAConstantColumnDefault)
{
    // Collects the catalog queries of all lookups made below and is never cleared, so the count of
    // one further down holds only because it is checked right after the first rewrite.
    QStringList queries;
    // Makes a lookup that records each query and gives a fixed answer. The answer is captured by
    // value because the parameter is gone once this lambda returns; the list is captured by
    // reference so that the test can read it. An empty optional stands for a column without a
    // default.
    auto lookupGiving = [&queries](std::optional<QString> answer) {
        return [&queries, answer](const QString& query) {
            queries << query;
            return answer;
        };
    };
    // The default's expression is put in parentheses of its own, so that its cast or sign cannot
    // combine with the text around it. That is why the answer (-1) below ends up as ((-1)).
    expectRewrite({R"(SELECT * FROM "MONA"."PARTS" WHERE  ("NAME" = DEFAULT))",
                   R"(SELECT * FROM "MONA"."PARTS" WHERE  ("NAME" = ('none'::character varying)))"},
                  lookupGiving(QStringLiteral("'none'::character varying")));
    ASSERT_EQ(queries.size(), 1);
    // The table travels as a string that still contains its quoted identifiers, since to_regclass
    // parses its argument as a name and would fold unquoted letters to lower case. The column is
    // compared with attname, which holds the bare name, so it is sent without double quotes.
    EXPECT_TRUE(queries.front().contains(QStringLiteral("to_regclass('\"MONA\".\"PARTS\"')")));
    EXPECT_TRUE(queries.front().contains(QStringLiteral("attname = 'NAME'")));
    expectRewrite({R"(DELETE FROM "T" WHERE "N" <> DEFAULT)", R"(DELETE FROM "T" WHERE "N" <> ((-1)))"},
                  lookupGiving(QStringLiteral("(-1)")));
    // The table is found behind the EXPLAIN ANALYZE prefix, and the prefix itself stays as it was.
    expectRewrite({R"(EXPLAIN ANALYZE SELECT * FROM "T" WHERE "N" = DEFAULT)",
                   R"(EXPLAIN ANALYZE SELECT * FROM "T" WHERE "N" = ((-1)))"},
                  lookupGiving(QStringLiteral("(-1)")));

    // A default such as nextval gives a new value at every call, so putting it into the condition
    // would advance the sequence and compare with changing numbers. The refusal quotes the
    // expression so that the user can see why.
    const auto volatileDefault = translate(QStringLiteral(R"(SELECT * FROM "T" WHERE "ID" = DEFAULT)"),
                                           lookupGiving(QStringLiteral("nextval('\"T_ID_seq\"'::regclass)")));
    EXPECT_TRUE(volatileDefault.statements.isEmpty());
    EXPECT_EQ(volatileDefault.refusal.toStdString(),
              R"(The default value of column "ID" is not a constant (nextval('"T_ID_seq"'::regclass)); )"
              "a comparison with DEFAULT cannot be made.");
    // The answer becomes part of the statement's text, so it must be one constant and nothing
    // more. Here a valid constant is followed by a semicolon and a second statement, and the whole
    // translation has to be refused.
    const auto injected = translate(QStringLiteral(R"(SELECT * FROM "T" WHERE "ID" = DEFAULT)"),
                                    lookupGiving(QStringLiteral("'a'::text; DROP TABLE x")));
    EXPECT_TRUE(injected.statements.isEmpty());
    const auto noDefault = translate(QStringLiteral(R"(SELECT * FROM "T" WHERE "ID" = DEFAULT)"), lookupGiving({}));
    EXPECT_EQ(noDefault.refusal.toStdString(), R"(Column "ID" has no default value to compare with.)");
    // An unqualified column could belong to either table, so there is no single default to look
    // up. The test asks only for some refusal and leaves its wording open.
    const auto twoTables = translate(QStringLiteral(R"(SELECT * FROM "T", "U" WHERE "ID" = DEFAULT)"), lookupGiving({}));
    EXPECT_FALSE(twoTables.refusal.isEmpty());
}

// X'..', rowno and SHOW may be PostgreSQL's own: the server is asked once
// whether it accepts the statement (or a cursor's query) as written, and the
// rewrite is made only when it does not or cannot say.
TEST(SqlDialect, AsksTheServerAboutFormsPostgreSqlMayAccept)
{
    // The checked text can differ from the input: a closing semicolon is dropped, ? becomes $1,
    // and the prefixes DECLARE ... FOR and EXPLAIN (...) are left out. The outcome keeps the
    // user's own ?, semicolon and EXPLAIN. A cursor yields its bare query even when the server
    // accepts it, because the question whether a transaction block is open is not answered here.
    const struct {
        const char* sql;
        const char* checked;   // the text the server parses
        const char* accepted;  // the outcome when it accepts it
        const char* rejected;  // the outcome otherwise
    } cases[] = {
        {"SELECT * FROM t WHERE b = X'41'", "SELECT * FROM t WHERE b = X'41'", "SELECT * FROM t WHERE b = X'41'",
         "SELECT * FROM t WHERE b = decode('41', 'hex')"},
        {"INSERT INTO t VALUES (?, X'00FF');", "INSERT INTO t VALUES ($1, X'00FF')", "INSERT INTO t VALUES (?, X'00FF');",
         "INSERT INTO t VALUES (?, decode('00FF', 'hex'));"},
        {"SELECT k FROM t WHERE rowno <= 2", "SELECT k FROM t WHERE rowno <= 2", "SELECT k FROM t WHERE rowno <= 2",
         "SELECT k FROM t LIMIT 2"},
        {"DECLARE c CURSOR FOR SELECT b FROM t WHERE b = X'41'", "SELECT b FROM t WHERE b = X'41'",
         "SELECT b FROM t WHERE b = X'41'", "SELECT b FROM t WHERE b = decode('41', 'hex')"},
        {"EXPLAIN (ANALYZE, VERBOSE) SELECT * FROM t WHERE b = X'41'", "SELECT * FROM t WHERE b = X'41'",
         "EXPLAIN (ANALYZE, VERBOSE) SELECT * FROM t WHERE b = X'41'",
         "EXPLAIN (ANALYZE, VERBOSE) SELECT * FROM t WHERE b = decode('41', 'hex')"},
        {"SELECT 'it''s $q$' FROM t WHERE b = X'41'", "SELECT 'it''s $q$' FROM t WHERE b = X'41'",
         "SELECT 'it''s $q$' FROM t WHERE b = X'41'", "SELECT 'it''s $q$' FROM t WHERE b = decode('41', 'hex')"},
    };
    for (const auto& c : cases) {
        // The three answers are yes, no and no answer at all. The last must lead to the same
        // outcome as a no.
        for (const std::optional<QString>& answer : {std::optional<QString>(QStringLiteral("1")),
                                                    std::optional<QString>(QStringLiteral("0")), std::optional<QString>()}) {
            QStringList asked;
            const auto t = translate(QString::fromUtf8(c.sql), [&](const QString& query) {
                asked << query;
                return answer;
            });
            // One question per translation, whatever the answer. An ASSERT is needed because
            // asked.front() is read below.
            ASSERT_EQ(asked.size(), 1) << c.sql;
            const QString checked = QString::fromUtf8(c.checked);
            // The checked text is sent as a dollar-quoted literal, and a $q$ inside it would end
            // that literal early. The layer then has to choose another tag, which is $q1$ for the
            // one case that contains $q$.
            const QString quoted = checked.contains(QStringLiteral("$q$")) ? QStringLiteral("$q1$") : QStringLiteral("$q$");
            // Passing both values to a single arg() call replaces the placeholders in one pass, so
            // a percent sign followed by a digit in the checked text would not be taken for
            // another placeholder.
            EXPECT_EQ(asked.front(), QStringLiteral("/* parse check */ SELECT tessary.statement_parses(%1%2%1)")
                                         .arg(quoted, checked));
            // An empty optional never equals a string, so a missing answer counts as not accepted.
            const bool accepts = answer == QStringLiteral("1");
            EXPECT_EQ(t.statements, QStringList{QString::fromUtf8(accepts ? c.accepted : c.rejected)}) << c.sql;
        }
    }

    QStringList asked;
    const auto recording = [&asked](const QString& query) -> std::optional<QString> {
        asked << query;
        return QStringLiteral("1");
    };
    // The server's yes means that a real relation named SHOW can be read, so the query must go to
    // it and not be answered from remembered rows. Without a lookup the same text is served from
    // them.
    EXPECT_FALSE(translate(QStringLiteral("SELECT * FROM SHOW"), recording).servesPreviousResult);
    EXPECT_EQ(asked.size(), 1);
    // The checks below expect an empty list, so the question about SHOW has to be removed first.
    asked.clear();
    // Forms that are no PostgreSQL, and statements without any form, ask nothing.
    for (const char* sql : {"SELECT * FROM t WHERE a = 1", R"(DELETE "O"."T")", "SELECT x'FF'::int",
                            R"(SELECT * FROM "T" WHERE "N" SOUNDS LIKE 'x')"})
        translate(QString::fromUtf8(sql), recording);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    // A second statement in the text would run on the server: not asked.
    EXPECT_EQ(translate(QStringLiteral("SELECT * FROM t WHERE b = X'41'; SELECT 1"), recording).statements,
              QStringList{QStringLiteral("SELECT * FROM t WHERE b = decode('41', 'hex'); SELECT 1")});
    // This recorder would have said yes, yet the byte literal was rewritten: a form that is not
    // asked about is treated like one the server rejects.
    EXPECT_TRUE(asked.isEmpty());
}

TEST(SqlDialect, DeclaresPostgreSqlsOwnCursorInsideATransactionBlock)
{
    // PostgreSQL keeps a cursor without WITH HOLD only until its transaction ends and refuses the
    // statement outside a block. So DECLARE is passed on only when a block is known to be open;
    // otherwise the query itself is run.
    const QString declare = QStringLiteral("DECLARE c CURSOR FOR SELECT k FROM t");
    int asked = 0;
    // Builds the callback that tells whether a transaction block is open and counts its calls. An
    // empty optional means the state is unknown, which must be handled like no open block.
    auto inBlock = [&asked](std::optional<bool> answer) {
        return [&asked, answer] {
            ++asked;
            return answer;
        };
    };
    EXPECT_EQ(translate(declare, {}, inBlock(true)).statements, QStringList{declare});
    EXPECT_EQ(translate(declare, {}, inBlock(false)).statements, QStringList{QStringLiteral("SELECT k FROM t")});
    EXPECT_EQ(translate(declare, {}, inBlock(std::nullopt)).statements, QStringList{QStringLiteral("SELECT k FROM t")});
    EXPECT_EQ(asked, 3);
    // Reduced to its query, this would be SELECT 1 INTO t, which creates a table instead of
    // returning rows. The DECLARE is therefore passed on whole, and the unchanged count shows that
    // the transaction state is not even asked for.
    const QString into = QStringLiteral("DECLARE c CURSOR FOR SELECT 1 INTO t");
    EXPECT_EQ(translate(into, {}, inBlock(false)).statements, QStringList{into});
    EXPECT_EQ(asked, 3);
}

TEST(SqlDialect, QualifiesDroppedIndexesAndTriggersWithTheSchemaFound)
{
    // Holds only the latest query, so its text has to be checked before the next rewrite
    // overwrites it.
    QString asked;
    auto lookup = [&asked](const QString& query) -> std::optional<QString> {
        asked = query;
        return QStringLiteral("MONA");
    };
    // The same name is quoted in two ways: as an identifier in the statement, where the apostrophe
    // stands alone, and as a literal in the catalog query, where it is doubled to 'I''1'.
    expectRewrite({R"(DROP Index "I'1" ON "T")", R"(DROP INDEX "MONA"."I'1")"}, lookup);
    EXPECT_TRUE(asked.contains(QStringLiteral("i.relname = 'I''1' AND c.relname = 'T'"))) << asked.toStdString();
    // In PostgreSQL a trigger has no schema of its own and is named through its table, so here the
    // schema found goes before the table and not before the trigger, unlike with an index.
    expectRewrite({R"(DROP Trigger "TRG" OF "T")", R"(DROP TRIGGER "TRG" ON "MONA"."T")"}, lookup);
    expectRewrite({R"(COMMENT ON INDEX "I" ON "T" IS 'x')", R"(COMMENT ON INDEX "MONA"."I" IS 'x')"}, lookup);
}

TEST(SqlDialect, CommentsOnAViewWithTheViewsOwnWord)
{
    // Makes a lookup that answers every query with one relation kind, in the letters of
    // pg_class.relkind: v for a view, m for a materialized view, r for an ordinary table.
    auto kind = [](QString answer) {
        return [answer](const QString&) -> std::optional<QString> { return answer; };
    };
    // PostgreSQL rejects COMMENT ON TABLE for a view, so the kind word has to match the relation.
    // Only that word may change; the doubled quote in the comment text must come through as it is.
    const char* sql = "COMMENT ON TABLE \"ORDERS_V\" IS 'orders'' totals'";
    expectRewrite({sql, "COMMENT ON VIEW \"ORDERS_V\" IS 'orders'' totals'"}, kind(QStringLiteral("v")));
    expectRewrite({sql, "COMMENT ON MATERIALIZED VIEW \"ORDERS_V\" IS 'orders'' totals'"}, kind(QStringLiteral("m")));
    expectRewrite({sql, sql}, kind(QStringLiteral("r")));
}

TEST(SqlDialect, ShowAndExplainRowsAreServedToTheShowTable)
{
    // These statements run as written, and remembersResult tells the caller to keep their rows for
    // a later SELECT * FROM SHOW.
    for (const char* sql : {"SHOW search_path", "EXPLAIN SELECT * FROM t"}) {
        const auto t = translate(QString::fromUtf8(sql));
        EXPECT_EQ(t.statements, QStringList{QString::fromUtf8(sql)});
        EXPECT_TRUE(t.remembersResult);
        EXPECT_FALSE(t.servesPreviousResult);
    }
    // With no lookup to say that a relation named SHOW exists, the query is marked as one to
    // answer from the remembered rows. The statement is still returned unchanged beside the flag.
    const auto show = translate(QStringLiteral("SELECT * FROM SHOW"));
    EXPECT_TRUE(show.servesPreviousResult);
    EXPECT_FALSE(show.remembersResult);
    EXPECT_EQ(show.statements, QStringList{QStringLiteral("SELECT * FROM SHOW")});
    // Only the bare query is recognised. With a condition added it is an ordinary query for the
    // server, since remembered rows are not filtered.
    EXPECT_FALSE(translate(QStringLiteral("SELECT * FROM SHOW WHERE a = 1")).servesPreviousResult);
}

TEST(SqlDialect, LeavesStatementsPostgreSqlAcceptsUnchanged)
{
    // Many entries come close to a form that is rewritten elsewhere. ANY ('{1,2}') holds one
    // string, which PostgreSQL reads as an array, so it is not spelled out as a value list.
    // DEFAULT after SET is an assignment even when a subquery or a WITH part before it contains a
    // WHERE. A quoted "ROWNO" is a column. DELETE without FROM stays as it is when it ends in
    // WHERE CURRENT OF, the form that rewriteCurrentOf deals with.
    const char* statements[] = {
        "SELECT * FROM t WHERE a = 1 LIMIT 5",
        "SELECT * FROM t ORDER BY a OFFSET 5",
        R"(UPDATE "O"."T" SET "C" = DEFAULT WHERE "ID" = 1)",
        "INSERT INTO t VALUES (DEFAULT, 'x')",
        "ALTER TABLE t ALTER COLUMN c SET DEFAULT 0",
        R"(DROP Table "O"."T")",
        R"(DROP View "O"."V")",
        R"(DROP User "U")",
        R"(DROP Sequence "O"."S")",
        "DELETE FROM t WHERE a = 1",
        R"(DELETE "MONA"."PARTS" WHERE CURRENT OF C1)",
        "CREATE SEQUENCE s NO MINVALUE NO CYCLE",
        "COMMENT ON TABLE \"O\".\"T\" IS 'RENAME Table'",
        "SELECT * FROM t WHERE c = ANY (ARRAY[1, 2]) AND d = ANY ('{1,2}') AND e = ALL (SELECT 1)",
        "SELECT * FROM t WHERE c IN (1, 2) AND d = SOME (VALUES (1))",
        "SELECT B'0101', U&'d\\0061t', E'it\\'s X''41'''",
        "DECLARE c SCROLL CURSOR WITH HOLD FOR SELECT 1",
        "select a from t1 left join t2 on t1.x = t2.x where t1.y > 2",
        // The forms inside literals, quoted names and comments.
        R"(SELECT 'ROWNO <= 5', "SOUNDS LIKE", ' (+) ' FROM t -- DELETE "O"."T")",
        R"(SELECT $$ X'41' (+) $$, $f$ = DEFAULT $f$ FROM t)",
        R"(/* RENAME Table"A"."B" TO "C" */ SELECT 1)",
        R"(SELECT "ROWNO" FROM t WHERE "ROWNO" <= 5 AND "c" = 'x SOUNDS LIKE y')",
        R"(SELECT 1 /* nested /* DROP Index "I" ON "T" */ still */)",
        // Does not lex: handed on for the server to judge.
        "SELECT 'unterminated ROWNO <= 5",
        // Bit strings: cast, operated on, continued, or in a table definition.
        "SELECT x'00000001'::integer",
        "SELECT x'0F' & x'F0', X'1F'::bit(8)",
        "SELECT x'12'\n'ab'",
        "CREATE TABLE f (b bit(8) DEFAULT X'FF')",
        "CALL p(X'41')",
        // DEFAULT assigned, also after a condition of a subquery or a WITH part.
        "UPDATE t SET a = (SELECT max(x) FROM u WHERE u.k = t.k), b = DEFAULT",
        "WITH m AS (SELECT max(x) AS x FROM u WHERE k > 0) UPDATE t SET b = DEFAULT FROM m WHERE t.a < m.x",
        "MERGE INTO t USING u ON t.k = u.k WHEN MATCHED AND u.x > 0 THEN UPDATE SET b = DEFAULT",
        "INSERT INTO t (k) VALUES (1) ON CONFLICT (k) DO UPDATE SET b = DEFAULT WHERE t.a > 0",
        "WITH v AS (SELECT 1 WHERE true) INSERT INTO t (k, b) SELECT 1, 2 FROM v ON CONFLICT (k) DO UPDATE SET b = DEFAULT",
        // PostgreSQL's named operators.
        "SELECT 1 OPERATOR(+) 2",
        "SELECT * FROM t WHERE a OPERATOR(+) 1 > 3",
        // rowno named more than once: a column.
        "SELECT * FROM (SELECT country, name, row_number() OVER (PARTITION BY country ORDER BY name) AS RowNo "
        "FROM people) p WHERE RowNo <= 1",
        "SELECT * FROM t WHERE rowno <= 4 AND rowno > 2",
        // A cursor that would store or change rows is refused by the server.
        "DECLARE c CURSOR FOR SELECT 1 INTO t",
        "DECLARE c CURSOR FOR WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d",
        "DECLARE c CURSOR FOR INSERT INTO t VALUES (1)",
        // Sequences and columns whose names look like the option words.
        "CREATE SEQUENCE nocache",
        "CREATE SEQUENCE IF NOT EXISTS s.nocycle OWNED BY t.noorder",
    };
    for (const char* sql : statements)
        expectUnchanged(sql);
}

// Every statement of the database set-up SQL is PostgreSQL's own syntax.
TEST(SqlDialect, LeavesTheDatabaseSetUpStatementsUnchanged)
{
    // The folder comes from an environment variable. If that is not set, the path shrinks to
    // /dbsupport, and the check for an empty file list stops the test and prints the path instead
    // of letting it pass with nothing done.
    const QDir support(qEnvironmentVariable("TESSARY_SOURCE_DIR") + QStringLiteral("/dbsupport"));
    const auto files = support.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << support.path().toStdString();
    int checked = 0;
    for (const auto& name : files) {
        QFile file(support.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString script = QString::fromUtf8(file.readAll());
        // Statements end at semicolons outside literals, names and comments.
        QString statement;
        // Whether the scan is inside a dollar-quoted body, and the tag that opened it with both
        // its $ signs. Both outlive the line loop, because a function body spans many lines and
        // its inner semicolons must not end the statement.
        bool inDollar = false;
        QString tag;
        for (const auto& line : script.split(u'\n')) {
            statement += line + u'\n';
            // Walks through the pairs of $ on the line. A single $ without a partner is ignored.
            for (qsizetype i = line.indexOf(u'$'); i >= 0; i = line.indexOf(u'$', i + 1)) {
                const qsizetype close = line.indexOf(u'$', i + 1);
                if (close < 0)
                    break;
                const QString found = line.mid(i, close - i + 1);
                // Outside a body any tag opens one; inside, only the same tag closes it. In $f$ a
                // $$ b $f$ the first tag opens, $$ differs from $f$ and is passed over, and the
                // last one closes.
                if (!inDollar || found == tag) {
                    inDollar = !inDollar;
                    tag = found;
                }
                // Goes on behind the closing $, which would otherwise be taken as the start of the
                // next pair.
                i = close;
            }
            // A statement is cut only where a line ends in a semicolon outside a dollar-quoted
            // body. Until then lines are gathered, so comments and blank lines before a statement
            // are translated along with it and must come back unchanged too.
            if (inDollar || !line.trimmed().endsWith(u';'))
                continue;
            const auto t = translate(statement);
            EXPECT_EQ(t.statements, QStringList{statement}) << name.toStdString() << ": " << statement.toStdString();
            ++checked;
            statement.clear();
        }
    }
    // Files that yield no complete statement would otherwise let the test pass without a single
    // translation.
    EXPECT_GT(checked, 0);
}

TEST(SqlDialect, ReadsRowIdentityOnlyOfASingleRelation)
{
    // The relation is the name as the query writes it; the table is the one handed to
    // selectWithIdentity, as if that name had been resolved. The two differ where the query reads
    // through a synonym.
    struct IdentityCase {
        const char* select;
        const char* relation;  // nullptr: no identity
        const char* table;
        const char* withIdentity;
    };
    // The columns ctid, xmin and tableoid are PostgreSQL's system columns for a stored row, so
    // they make sense only where a result row is exactly one row of one table. Joins, UNION, GROUP
    // BY, DISTINCT and functions break that. When the synonym "O"."S" is replaced by "O"."T", the
    // alias AS "S" is added so that "S"."A" still resolves; a query with its own alias x needs
    // none. The comma in the subquery's FROM does not count as a second table.
    const IdentityCase cases[] = {
        {R"(SELECT * FROM "O"."T")", R"("O"."T")", R"("O"."T")", R"(SELECT *, ctid, xmin, tableoid FROM "O"."T")"},
        {R"(SELECT * FROM "O"."T" WHERE "A" = 1 ORDER BY "B" DESC;)", R"("O"."T")", R"("O"."T")",
         R"(SELECT *, ctid, xmin, tableoid FROM "O"."T" WHERE "A" = 1 ORDER BY "B" DESC;)"},
        // A synonym is read through its table under the synonym's name.
        {R"(SELECT * FROM "O"."S" WHERE "S"."A" = 1)", R"("O"."S")", R"("O"."T")",
         R"(SELECT *, ctid, xmin, tableoid FROM "O"."T" AS "S" WHERE "S"."A" = 1)"},
        {R"(select * from s x where x.a in (select a from u, v))", "s", R"("o"."t")",
         R"(select *, ctid, xmin, tableoid from "o"."t" x where x.a in (select a from u, v))"},
        {R"(SELECT "A" FROM "O"."T")", nullptr, nullptr, nullptr},
        {R"(SELECT * FROM "O"."T", "O"."U")", nullptr, nullptr, nullptr},
        {R"(SELECT * FROM "O"."T" JOIN "O"."U" USING ("A"))", nullptr, nullptr, nullptr},
        {R"(SELECT * FROM "O"."T" x LEFT JOIN "O"."U" y ON x.a = y.a)", nullptr, nullptr, nullptr},
        {R"(SELECT * FROM "O"."T" WHERE "A" = 1 UNION SELECT * FROM "O"."U")", nullptr, nullptr, nullptr},
        {R"(SELECT * FROM "O"."T" GROUP BY "A")", nullptr, nullptr, nullptr},
        {R"(SELECT * FROM "O"."T" FOR UPDATE)", nullptr, nullptr, nullptr},
        {R"(SELECT * FROM f(1))", nullptr, nullptr, nullptr},
        {R"(SELECT * FROM "O"."T"; DELETE FROM "O"."T")", nullptr, nullptr, nullptr},
        {R"(SELECT DISTINCT * FROM "O"."T")", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const QString select = QString::fromUtf8(c.select);
        const auto relation = SqlDialect::selectedRelation(select);
        // Where no identity is expected, the other two fields are null as well, so the case must
        // end here before they are read.
        if (!c.relation) {
            EXPECT_FALSE(relation) << c.select;
            continue;
        }
        ASSERT_TRUE(relation) << c.select;
        EXPECT_EQ(relation->toStdString(), c.relation);
        EXPECT_EQ(SqlDialect::selectWithIdentity(select, QString::fromUtf8(c.table)).toStdString(), c.withIdentity);
    }
}

TEST(SqlDialect, WritesCurrentOfAsTheCursorsRowIdentity)
{
    // The driver hands out SQL_CUR1 positioned on a row of "O"."T", whose
    // synonym is "O"."S"; SQL_CUR2 is not positioned.
    struct Asked {
        QString cursor;
        bool quoted;
        QString target;
    };
    QList<Asked> asked;
    // Plays the driver's part. Three kinds of answer are possible: nothing for a cursor it does
    // not know, which leaves the statement alone; a row whose first field holds a message, which
    // becomes the refusal; and a row with table, ctid, xmin, tableoid and the flag for ONLY.
    const SqlDialect::PositionedRowLookup rows = [&asked](const QString& cursor, bool quoted, const QString& target)
        -> std::optional<SqlDialect::PositionedRow> {
        asked.append({cursor, quoted, target});
        // Follows SQL's rule for names: an unquoted cursor name matches in any letter case, a
        // quoted one only exactly. So sql_cur1 finds the cursor, while "sql_cur1" is a different
        // name and passes unchanged.
        const bool ours = cursor == u"SQL_CUR3"
            || (quoted ? cursor == u"SQL_CUR1" : cursor.compare(u"SQL_CUR1", Qt::CaseInsensitive) == 0);
        if (cursor == u"SQL_CUR2")
            return SqlDialect::PositionedRow{QStringLiteral("not positioned"), {}, {}, {}, {}, false};
        if (!ours)
            return std::nullopt;
        if (target != uR"("O"."T")" && target != uR"("O"."S")" && target != uR"("O"."P")")
            return SqlDialect::PositionedRow{QStringLiteral("another table"), {}, {}, {}, {}, false};
        // "O"."T" has inheritance children, "O"."P" none.
        const bool only = cursor == u"SQL_CUR3";
        // The table returned is the real one, whatever the statement called it, which is how an
        // update through the synonym "O"."S" comes to name "O"."T".
        return SqlDialect::PositionedRow{{}, QString::fromUtf8(only ? R"("O"."P")" : R"("O"."T")"), QStringLiteral("(4,17)"),
                                         QStringLiteral("7301"), QStringLiteral("16390"), only};
    };
    struct CurrentOfCase {
        const char* statement;
        const char* result;   // the text run, or the refusal
        bool positioned;
    };
    // All three values are needed. A ctid is a position within one table, so tableoid has to say
    // which one when inheritance children are involved. The xmin no longer matches once another
    // transaction has updated the row, and the statement then touches nothing. What follows the
    // cursor name, such as a semicolon or RETURNING, is kept. A DELETE without FROM gains it here
    // only together with ONLY; otherwise it still lacks it, and translate adds it to such a
    // DELETE.
    const CurrentOfCase cases[] = {
        {R"(UPDATE "O"."T" SET "A" = ? WHERE CURRENT OF SQL_CUR1)",
         R"(UPDATE "O"."T" SET "A" = ? WHERE tableoid = '16390' AND ctid = '(4,17)' AND xmin = '7301')", true},
        {R"(update "O"."S" set "A" = 1, "B" = '(x)' where current of "SQL_CUR1";)",
         R"(update "O"."T" set "A" = 1, "B" = '(x)' where tableoid = '16390' AND ctid = '(4,17)' AND xmin = '7301';)", true},
        {R"(DELETE "O"."T" WHERE CURRENT OF sql_cur1)", R"(DELETE "O"."T" WHERE tableoid = '16390' AND ctid = '(4,17)' AND xmin = '7301')", true},
        {R"(DELETE FROM ONLY "O"."S" WHERE CURRENT OF SQL_CUR1 RETURNING *)",
         R"(DELETE FROM ONLY "O"."T" WHERE tableoid = '16390' AND ctid = '(4,17)' AND xmin = '7301' RETURNING *)", true},
        // A table without children is written with ONLY, once.
        {R"(UPDATE "O"."P" SET "A" = 1 WHERE CURRENT OF SQL_CUR3)",
         R"(UPDATE ONLY "O"."P" SET "A" = 1 WHERE tableoid = '16390' AND ctid = '(4,17)' AND xmin = '7301')", true},
        {R"(DELETE "O"."P" WHERE CURRENT OF SQL_CUR3)",
         R"(DELETE FROM ONLY "O"."P" WHERE tableoid = '16390' AND ctid = '(4,17)' AND xmin = '7301')", true},
        {R"(DELETE FROM ONLY "O"."P" WHERE CURRENT OF SQL_CUR3)",
         R"(DELETE FROM ONLY "O"."P" WHERE tableoid = '16390' AND ctid = '(4,17)' AND xmin = '7301')", true},
        // Cursors of PostgreSQL's own pass unchanged, and so do other forms.
        {R"(UPDATE "O"."T" SET "A" = 1 WHERE CURRENT OF c)", R"(UPDATE "O"."T" SET "A" = 1 WHERE CURRENT OF c)", false},
        {R"(DELETE "O"."T" WHERE CURRENT OF "sql_cur1")", R"(DELETE "O"."T" WHERE CURRENT OF "sql_cur1")", false},
        {R"(SELECT 'WHERE CURRENT OF SQL_CUR1')", R"(SELECT 'WHERE CURRENT OF SQL_CUR1')", false},
        {R"(UPDATE "O"."T" SET "A" = (SELECT 1 WHERE CURRENT OF SQL_CUR1))",
         R"(UPDATE "O"."T" SET "A" = (SELECT 1 WHERE CURRENT OF SQL_CUR1))", false},
        // Refusals.
        {R"(UPDATE "O"."T" SET "A" = 1 WHERE CURRENT OF SQL_CUR2)", "not positioned", false},
        {R"(DELETE "O"."U" WHERE CURRENT OF SQL_CUR1)", "another table", false},
    };
    for (const auto& c : cases) {
        const auto rewritten = SqlDialect::rewriteCurrentOf(QString::fromUtf8(c.statement), rows);
        // One column serves both outcomes: the refusal is compared if there is one, otherwise the
        // text.
        EXPECT_EQ((rewritten.refusal.isEmpty() ? rewritten.text : rewritten.refusal).toStdString(), c.result)
            << c.statement;
        EXPECT_EQ(rewritten.positioned, c.positioned) << c.statement;
    }
    // The entries read below come from the first two cases, so those must stay at the head of the
    // list: first an unquoted cursor on the table, then a quoted one on the synonym. The target
    // arrives with its quotes, as written in the statement.
    ASSERT_GE(asked.size(), 2);
    EXPECT_EQ(asked[0].cursor, u"SQL_CUR1");
    EXPECT_FALSE(asked[0].quoted);
    EXPECT_EQ(asked[0].target, uR"("O"."T")");
    EXPECT_TRUE(asked[1].quoted);
    EXPECT_EQ(asked[1].target, uR"("O"."S")");
}

TEST(SqlDialect, RefusesARowIdentityThatIsNotTheServersForm)
{
    const QString oid = QStringLiteral("16390");
    // One field in each row has the wrong shape: in turn the ctid, the xmin, the table name and
    // the tableoid. These values are written into the statement's text, where a stray quote or
    // semicolon would change its meaning, so a ctid has to look like (1,1), the two numbers have
    // to be numbers and the table has to be just a name.
    const SqlDialect::PositionedRow hostile[] = {
        {{}, QStringLiteral(R"("O"."T")"), QStringLiteral("(1,1)' OR '1' = '1"), QStringLiteral("5"), oid, false},
        {{}, QStringLiteral(R"("O"."T")"), QStringLiteral("(1,1)"), QStringLiteral("5'; DROP TABLE t; --"), oid, false},
        {{}, QStringLiteral(R"("O"."T"; DROP TABLE t)"), QStringLiteral("(1,1)"), QStringLiteral("5"), oid, false},
        {{}, QStringLiteral(R"("O"."T")"), QStringLiteral("(1,1)"), QStringLiteral("5"), QStringLiteral("1' OR 'x"), true},
    };
    for (const auto& row : hostile) {
        const auto rewritten = SqlDialect::rewriteCurrentOf(
            QStringLiteral("DELETE \"O\".\"T\" WHERE CURRENT OF SQL_CUR1"),
            [&row](const QString&, bool, const QString&) { return std::optional(row); });
        EXPECT_FALSE(rewritten.refusal.isEmpty()) << row.ctid.toStdString() << row.xmin.toStdString();
        // The text stays empty beside a refusal, so a caller that overlooks the message still has
        // no statement to run.
        EXPECT_TRUE(rewritten.text.isEmpty());
    }
}

// Only a ";" the server would read as one ends a statement; a closing one is
// no second statement; a text that does not lex counts by any ";" in it.
TEST(SqlTokens, TellsTheSemicolonsThatEndAStatement)
{
    // Hides the Case of the same name at the top of the file within this test. Here the
    // expectations are two flags and not a text.
    struct Case {
        const char* sql;
        bool separator;  // a ";" anywhere
        bool second;     // a ";" before the last token
    };
    // Comments are not tokens, so one behind the closing semicolon does not make a second
    // statement. In SELECT 1;; the first semicolon stands before the last token, which is enough
    // to count as one. The unterminated texts do not lex: with a semicolon anywhere both answers
    // are yes, the cautious reading, and without one both are no.
    const Case cases[] = {
        {"SELECT ';' AS x", false, false},
        {R"(SELECT E'it\'s;')", false, false},
        {R"(SELECT 1 AS "a;""B")", false, false},
        {"SELECT 1 -- one; two\n", false, false},
        {"SELECT 1 /* a; /* b; */ c; */", false, false},
        {"SELECT $f$ a; $$ b; $f$", false, false},
        {"SELECT 1;", true, false},
        {"SELECT 1 ;  -- done; really\n /* ; */\n", true, false},
        {"SELECT 1; DELETE FROM t", true, true},
        {"SELECT 1;;", true, true},
        {"SELECT 'it;s", true, true},
        {"SELECT 1; SELECT 'x", true, true},
        {"SELECT 1 /* ;", true, true},
        {"SELECT 'x", false, false},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        EXPECT_EQ(SqlDialect::holdsStatementSeparator(sql), c.separator) << c.sql;
        EXPECT_EQ(SqlDialect::holdsSecondStatement(sql), c.second) << c.sql;
    }
}

// Names and values put into generated SQL: each quoted form is one token that
// stands for exactly the text quoted, names that differ only in case stay
// apart, and a script's forms hold no line break for a runner to cut at.
TEST(SqlQuoting, EveryNameStaysOneIdentifierAndEveryValueOneLiteral)
{
    // A C string literal would end at a zero character, so it is kept as a string of its own and
    // joined into the last case.
    const QString nul(QChar(0));
    // Each text with its four quoted forms. The plain forms double only their own quote character
    // and leave backslashes alone. The script forms are the same until the text holds a control
    // character; then they change to U&"..." and E'...', where the line break in the text is
    // written as \000A or \n and a backslash has to be doubled.
    const struct {
        QString text, name, literal, scriptName, scriptLiteral;
    } cases[] = {
        {"T1", "\"T1\"", "'T1'", "\"T1\"", "'T1'"},
        {"", "\"\"", "''", "\"\"", "''"},
        {"Ab", "\"Ab\"", "'Ab'", "\"Ab\"", "'Ab'"},
        {"AB", "\"AB\"", "'AB'", "\"AB\"", "'AB'"},
        {"it's", "\"it's\"", "'it''s'", "\"it's\"", "'it''s'"},
        {"a\"b", "\"a\"\"b\"", "'a\"b'", "\"a\"\"b\"", "'a\"b'"},
        {"\"", "\"\"\"\"", "'\"'", "\"\"\"\"", "'\"'"},
        {"'", "\"'\"", "''''", "\"'\"", "''''"},
        {"a\\b", "\"a\\b\"", "'a\\b'", "\"a\\b\"", "'a\\b'"},
        {"x\"; DROP TABLE t; --", "\"x\"\"; DROP TABLE t; --\"", "'x\"; DROP TABLE t; --'",
         "\"x\"\"; DROP TABLE t; --\"", "'x\"; DROP TABLE t; --'"},
        {"a\n--b", "\"a\n--b\"", "'a\n--b'", "U&\"a\\000A--b\"", "E'a\\n--b'"},
        {"x\\\"'\r\t", "\"x\\\"\"'\r\t\"", "'x\\\"''\r\t'", "U&\"x\\\\\"\"'\\000D\\0009\"", "E'x\\\\\"''\\r\\t'"},
        {"a" + nul + "b", "\"a" + nul + "b\"", "'a" + nul + "b'", "U&\"a\\0000b\"", "E'a\\u0000b'"},
    };
    // True if the quoted text lexes to a single token of the given kind that spans the whole text.
    // The length is compared as well, so that characters the lexer skips, such as blanks or
    // comments, cannot hide behind a count of one.
    const auto oneToken = [](const QString& quoted, SqlDialect::Token::Kind kind) {
        const auto tokens = SqlDialect::TokenList::lex(quoted);
        return tokens && tokens->size() == 1 && (*tokens)[0].kind == kind && (*tokens)[0].length == quoted.size();
    };
    for (const auto& c : cases) {
        // The text goes through UTF-8 into a std::string, which keeps its length and so can print
        // the case with the zero character.
        const std::string shown = c.text.toUtf8().toStdString();
        EXPECT_EQ(SqlDialect::quoteName(c.text), c.name) << shown;
        EXPECT_EQ(SqlDialect::quoteLiteral(c.text), c.literal) << shown;
        EXPECT_EQ(SqlDialect::quoteNameForScript(c.text), c.scriptName) << shown;
        EXPECT_EQ(SqlDialect::quoteLiteralForScript(c.text), c.scriptLiteral) << shown;
        EXPECT_TRUE(oneToken(c.name, SqlDialect::Token::QuotedName)) << shown;
        // The way back: reading the quoted name as a token has to give the original text,
        // including the empty name and doubled quotes.
        EXPECT_EQ(SqlDialect::TokenList::lex(c.name)->nameValue(0), c.text) << shown;
        EXPECT_TRUE(oneToken(c.literal, SqlDialect::Token::String)) << shown;
        EXPECT_TRUE(oneToken(c.scriptName, SqlDialect::Token::QuotedName)) << shown;
        EXPECT_TRUE(oneToken(c.scriptLiteral, SqlDialect::Token::String)) << shown;
        // A script runner that works line by line would cut a name such as a\n--b in two and take
        // its second half for a comment, so neither line break character may remain in the script
        // forms.
        for (const QString& script : {c.scriptName, c.scriptLiteral})
            EXPECT_FALSE(script.contains(u'\n') || script.contains(u'\r')) << shown;
    }
}
