// dbsupport/ in a database that several users share: nothing a user planted
// runs as another user or binds into the catalog, no ordinary login can make
// another user's catalog read, synonym command or stored-object call wait, a
// synonym row stands only where its user may create objects and only while
// its schema and view stand, and a set-up that fails leaves the database as
// it was. Each test has a database of its own on the private cluster, owned
// by the test role (the database owner), with an ordinary login and a role
// with a schema of its own.
#include "dbsupport/odbc_query.h"
#include "dbsupport/owndatabase.h"
#include "support/testdb.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using TessaryTest::first;
using TessaryTest::firstRow;
using TessaryTest::Login;
using TessaryTest::OdbcQuery;
using TessaryTest::OwnDatabase;

namespace {

using TessaryTest::literal;
using TessaryTest::quoted;

// The SQLSTATE of a failed statement (the diagnostic starts with it).
std::string state(const OdbcQuery::Answer& answer)
{
    return answer.error.left(5).toStdString();
}

// A diary of a login's own: a file, a suggestion and a synonym "DiarySyn"
// in the login's schema (made beforehand); "" or what failed.
std::string keepDiary(const QString& connectString, const QString& name)
{
    OdbcQuery session(connectString);
    for (const QString& sql :
         {QStringLiteral("SELECT \"SYSDBFILESYSTEM\".vlt_root()"),
          QStringLiteral("SELECT \"SYSDBFILESYSTEM\".vlt_store_new('/diary.txt', 'dear diary')"),
          "INSERT INTO SYSDBA.SYS_MYAUTOSUPPOSE VALUES (" + literal(name) + ", 3, 'diary words')",
          "CREATE TABLE " + quoted(name) + ".t (a integer)",
          QStringLiteral("CALL tessary.create_synonym('DiarySyn', NULL, 't', false)")}) {
        const auto answer = session.run(sql);
        if (!answer.ok)
            return sql.toStdString() + ": " + answer.error.toStdString();
    }
    return "";
}

// What a login reaches of such a diary: the names in its root folder, the
// diary (or the file system's error id), its suggestions, and how many rows
// of the synonym it may change.
std::string reached(const QString& connectString, const QString& name)
{
    OdbcQuery session(connectString);
    if (!session.connected())
        return session.connectError().toStdString();
    session.run("SELECT \"SYSDBFILESYSTEM\".vlt_root()");
    const auto diary = session.run("SELECT convert_from(\"SYSDBFILESYSTEM\".vlt_read('/diary.txt'), 'UTF8')");
    return first(session.run("SELECT coalesce(string_agg(n, ','), '') FROM \"SYSDBFILESYSTEM\".vlt_list('/') n")) + "|"
           + (diary.ok ? first(diary) : diary.error.contains("VLT4: ") ? "VLT4" : diary.error.toStdString()) + "|"
           + first(session.run("SELECT coalesce(string_agg(SUPPOSE, ','), '') FROM SYSDBA.SYS_MYAUTOSUPPOSE "
                               "WHERE TYPE = 3 AND OWNER::text = " + literal(name)))
           + "|"
           + first(session.run("WITH c AS (UPDATE domain.synonym_registry SET comment = 'changed' "
                               "WHERE synonymname = 'DiarySyn' RETURNING 1) SELECT count(*) FROM c"));
}

// Relations of the schemas dbsupport/ makes, as "schema"."name" with their kind.
const char* const supportRelations = R"SQL(
SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname), c.relkind
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
WHERE n.nspname IN ('domain', 'sysdba', 'sysodbc', 'tessary', 'SYSDBFILESYSTEM')
ORDER BY 1)SQL";

// --- nothing planted runs or binds ---

// Functions and operators that match the arguments the set-up's statements
// and the readers' calls give better than pg_catalog's own do (which take
// text for name, "any" for a variadic list, anyarray for text[]), planted
// where the superuser's search path finds them. Each one stops the
// statement that runs it, naming itself, and marks the sequence
// public.planted_last with its number (a stop that is caught leaves the mark).
// Besides the ones known to have been run or bound, every operator the
// catalog uses over every pair of the types it compares, and every function
// it calls with one to three arguments of text, name and oid.
const char* const plantingSql = R"SQL(
CREATE SCHEMA IF NOT EXISTS %1;
CREATE SEQUENCE IF NOT EXISTS public.planted_last;
GRANT ALL ON SEQUENCE public.planted_last TO PUBLIC;
CREATE TABLE IF NOT EXISTS public.planted (n integer PRIMARY KEY, what text);
DO $plant$
DECLARE
  n integer := coalesce((SELECT max(p.n) FROM public.planted p), 0);
  known text[] := ARRAY['format(text,text)', 'format(text,name)', 'format(text,text,text)',
                        'format(text,text,text,text)', 'format(text,text,text,text,text)', 'format(text,regprocedure)',
                        'concat_ws(text,text,text,text,text)', 'quote_ident(name)', 'lower(name)', 'upper(name)',
                        'obj_description(oid,text)', 'shobj_description(oid,text)'];
  operators text[] := ARRAY['=', '<>', '<', '<=', '>', '>=', '~', '!~', '~~', '!~~', '~~*', '~*', '@>', '||', '&',
                            '-', '+', '>>'];
  types text[] := ARRAY['name', 'text', '"char"', 'smallint', 'integer', 'bigint', 'oid', 'regclass', 'text[]',
                        'name[]'];
  functions text[] := ARRAY['format', 'concat_ws', 'quote_ident', 'quote_literal', 'lower', 'upper', 'btrim', 'rtrim',
                            'substring', 'length', 'strpos', 'regexp_replace', 'string_to_array', 'current_setting',
                            'set_config', 'to_regclass', 'to_regprocedure', 'to_regnamespace', 'has_schema_privilege',
                            'has_column_privilege', 'has_sequence_privilege', 'has_database_privilege', 'pg_has_role',
                            'obj_description', 'shobj_description', 'pg_get_expr', 'pg_get_viewdef', 'pg_get_functiondef',
                            'pg_get_triggerdef', 'pg_get_userbyid', 'pg_function_is_visible', 'pg_sequence_last_value',
                            'nextval', 'int8send', 'hashtext', 'format_type', 'unnest', 'lpad', 'to_hex',
                            'pg_advisory_xact_lock', 'current_schemas'];
  arguments text[] := ARRAY['text', 'name', 'oid', 'text,text', 'name,name', 'oid,text', 'text,name', 'name,text',
                            'oid,name', 'oid,oid', 'text,text,text', 'name,name,name', 'oid,oid,text', 'oid,name,text',
                            'oid,smallint,text', 'text,integer,text'];
  signature text;
  op text;
  l text;
  r text;
  result text;
  plant text;
BEGIN
  FOREACH signature IN ARRAY known LOOP
    n := n + 1;
    EXECUTE pg_catalog.format('CREATE FUNCTION %s.%s RETURNS text LANGUAGE plpgsql AS $f$BEGIN '
                              'PERFORM pg_catalog.setval(''public.planted_last'', %s); '
                              'RAISE EXCEPTION ''planted %% ran'', %L; END$f$',
                              '%1', signature, n, signature);
    INSERT INTO public.planted VALUES (n, '%1.' || signature);
  END LOOP;
  FOREACH plant IN ARRAY functions LOOP
    FOREACH signature IN ARRAY arguments LOOP
      n := n + 1;
      BEGIN
        EXECUTE pg_catalog.format('CREATE FUNCTION %s.%I(%s) RETURNS text LANGUAGE plpgsql AS $f$BEGIN '
                                  'PERFORM pg_catalog.setval(''public.planted_last'', %s); '
                                  'RAISE EXCEPTION ''planted %% ran'', %L; END$f$',
                                  '%1', plant, signature, n, plant || '(' || signature || ')');
        INSERT INTO public.planted VALUES (n, '%1.' || plant || '(' || signature || ')');
      EXCEPTION WHEN duplicate_function THEN
        NULL;
      END;
    END LOOP;
  END LOOP;
  FOREACH op IN ARRAY operators LOOP
    result := CASE WHEN op = ANY ('{||}') THEN 'text' WHEN op = ANY ('{&,-,+,>>}') THEN 'integer' ELSE 'boolean' END;
    FOREACH l IN ARRAY types LOOP
      FOREACH r IN ARRAY types LOOP
        n := n + 1;
        EXECUTE pg_catalog.format('CREATE FUNCTION %s.planted_%s(%s, %s) RETURNS %s LANGUAGE plpgsql AS $f$BEGIN '
                                  'PERFORM pg_catalog.setval(''public.planted_last'', %s); '
                                  'RAISE EXCEPTION ''planted %% ran'', %L; END$f$',
                                  '%1', n, l, r, result, n, op || '(' || l || ',' || r || ')');
        EXECUTE pg_catalog.format('CREATE OPERATOR %s.%s (LEFTARG = %s, RIGHTARG = %s, FUNCTION = %s.planted_%s)',
                                  '%1', op, l, r, '%1', n);
        INSERT INTO public.planted VALUES (n, '%1.' || op || '(' || l || ',' || r || ')');
      END LOOP;
    END LOOP;
  END LOOP;
END
$plant$;
)SQL";

class PlantedObjects : public ::testing::Test {
protected:
    // A database with objects planted in public before or after its first
    // set-up, and a few objects to use the catalog on.
    static void makeDatabase(const QString& stem, bool plantFirst)
    {
        renamed.create();
        db = std::make_unique<OwnDatabase>(stem);
        QString error;
        const QString planting = QString::fromUtf8(plantingSql).arg("public");
        ASSERT_TRUE(db->make(error)) << error.toStdString();
        ASSERT_TRUE(!plantFirst || db->admin(planting, error)) << error.toStdString();
        ASSERT_TRUE(db->setUp(error)) << "first set-up: " << error.toStdString();
        ASSERT_TRUE(plantFirst || db->admin(planting, error)) << error.toStdString();
        ASSERT_TRUE(db->admin(R"SQL(
CREATE SCHEMA "Prey";
CREATE TABLE "Prey"."T" (id integer PRIMARY KEY, v text);
CREATE SEQUENCE "Prey"."S";
CREATE VIEW "Prey"."V" AS SELECT id FROM "Prey"."T";
CREATE SCHEMA "Aside";
)SQL", error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        db.reset();
        TessaryTest::dropRole(renamed.name);
        TessaryTest::dropRole(renamed.name + "2");
    }

    static OwnDatabase& database() { return *db; }

    // What planted object ran last, "" when none ever did; `session` has its
    // search path pinned to pg_catalog, so that its own statements run
    // nothing planted.
    static std::string planted(OdbcQuery& session)
    {
        const auto answer = session.run("SELECT coalesce((SELECT p.what FROM public.planted p, public.planted_last l "
                                        "WHERE l.is_called AND p.n = l.last_value), '')");
        return answer.ok ? first(answer) : answer.error.toStdString();
    }

    // Objects of dbsupport/ (views, routines, policies, triggers, defaults and
    // constraints) bound to a planted function or operator. `session` has its
    // search path pinned, as for planted().
    static std::string boundToPlanted(OdbcQuery& session)
    {
        const auto answer = session.run(R"SQL(
WITH planted AS (
  SELECT 'pg_proc'::regclass AS class, p.oid FROM pg_proc p
  WHERE p.pronamespace IN (SELECT oid FROM pg_namespace WHERE nspname IN ('public', 'postgres'))
  UNION ALL
  SELECT 'pg_operator'::regclass, o.oid FROM pg_operator o
  WHERE o.oprnamespace IN (SELECT oid FROM pg_namespace WHERE nspname IN ('public', 'postgres')))
SELECT coalesce(string_agg(pg_describe_object(d.classid, d.objid, d.objsubid) || ' -> '
                           || pg_describe_object(d.refclassid, d.refobjid, 0), '; '), '')
FROM pg_depend d JOIN planted ON planted.class = d.refclassid AND planted.oid = d.refobjid
WHERE d.deptype <> 'e'
  AND NOT EXISTS (SELECT 1 FROM pg_depend e WHERE e.classid = d.refclassid AND e.objid = d.refobjid AND e.deptype = 'e')
  AND NOT EXISTS (SELECT 1 FROM planted p WHERE p.class = d.classid AND p.oid = d.objid))SQL");
        return answer.ok ? first(answer) : answer.error.toStdString();
    }

    // Reads every view and calls every function and procedure of dbsupport/
    // as the superuser, on the search path the database gives its users.
    static void useEverything()
    {
        OdbcQuery admin(database().superuser());
        ASSERT_TRUE(admin.connected()) << admin.connectError().toStdString();
        OdbcQuery checker(database().superuser());
        ASSERT_TRUE(checker.run("SET search_path = pg_catalog, pg_temp").ok);
        EXPECT_EQ(boundToPlanted(checker), "");
        EXPECT_EQ(planted(checker), "");

        const auto views = checker.run("SELECT quote_ident(schemaname) || '.' || quote_ident(viewname) FROM pg_views "
                                       "WHERE schemaname IN ('domain', 'sysdba', 'sysodbc') ORDER BY 1");
        ASSERT_GT(views.rows.size(), 20) << views.error.toStdString();
        struct Use {
            QString sql;
            bool succeeds = true;
            // what the message of a failure holds
            QString failure = QStringLiteral("VLT4");
        };
        QList<Use> uses;
        for (const auto& row : views.rows)
            uses.append({"SELECT v::text FROM " + row.value(0).value_or(QString()) + " v"});
        const QString newName = renamed.name + "2";
        const QList<Use> calls = {
            {"SELECT domain.datatype_len('numeric', 655366), domain.datatype_dec('numeric', 655366)"},
            {"SELECT * FROM domain.column_type('pg_catalog.numeric'::pg_catalog.regtype, 655366)"},
            {"SELECT domain.stamp(), domain.default_text('now()', ''), domain.default_text('''a''::text', '')"},
            {"SELECT domain.is_system_schema('domain'), domain.is_hidden_schema('pg_temp_3'), domain.relation_family('r')"},
            {"SELECT domain.relation_oids('Prey', 'T', 't'), domain.relation_oids('PREY', 't', 't'), "
             "domain.relation_oids(NULL, 'SYSPRIMARYKEYINDEX', 'i'), domain.schema_oid('Prey')"},
            {"SELECT domain.index_oids('Prey', 'T', 'SYSPRIMARYKEYINDEX'), domain.names_folding_into('t'), "
             "domain.text_after_prefix('t')"},
            // the refusal of a name that matches several relations
            {"SELECT domain.refuse_several('\"Prey\".t', 'relations', '{}')", false, "matches several relations"},
            {"SELECT domain.sequence_last_number('\"Prey\".\"S\"'::pg_catalog.regclass, 1), domain.delete_rule('c'), "
             "domain.is_own_role(domain.role_of_name('postgres'), 'postgres'), domain.current_role_id()"},
            {"SELECT domain.may_keep_synonym('Prey', 'Prey', 'V', '\"Prey\".\"V\"'::pg_catalog.regclass), "
             "domain.synonym_stands('Prey', 'Prey', 'V', '\"Prey\".\"V\"'::pg_catalog.regclass)"},
            {"SELECT domain.carry_role_name(domain.current_role_id())"},
            {"SET search_path = \"Prey\", \"$user\", public, domain"},
            {"CALL tessary.create_synonym('Syn', NULL, 'T', false)"},
            {"CALL tessary.create_synonym('PubSyn', 'Prey', 'T', true)"},
            {"SELECT (tessary.find_synonym(NULL, 'Syn', false)).tablename"},
            {"CALL tessary.rename_synonym(NULL, 'Syn', 'Syn2', false)"},
            {"CALL tessary.comment_synonym('Syn2', false, 'noted')"},
            {"CALL tessary.drop_synonym(NULL, 'Syn2', false)"},
            {"CALL tessary.drop_synonym(NULL, 'PubSyn', true)"},
            {"CREATE FUNCTION \"Prey\".doomed() RETURNS integer LANGUAGE sql AS 'SELECT 1'"},
            {"CALL tessary.drop_dbproc(NULL, 'doomed')"},
            {"CREATE TEMP TABLE scratch (a integer)"},
            {"SELECT tessary.statement_parses('SELECT a FROM scratch'), tessary.statement_parses('SELECT b FROM none')"},
            {"CALL tessary.rename_user(" + literal(renamed.name) + ", " + literal(newName) + ")"},
            {"CALL tessary.rename_user(" + literal(newName) + ", " + literal(renamed.name) + ")"},
            {"INSERT INTO sysdba.sys_myautosuppose VALUES ('postgres', 3, 'suggested')"},
            {"DELETE FROM sysdba.sys_myautosuppose"},
            {"SELECT \"SYSDBFILESYSTEM\".vlt_make_root(), \"SYSDBFILESYSTEM\".vlt_root()"},
            {"SELECT \"SYSDBFILESYSTEM\".vlt_mkdir('/d'), \"SYSDBFILESYSTEM\".vlt_mkdir('/e')"},
            {"SELECT \"SYSDBFILESYSTEM\".vlt_store_new('/d/f', 'a')"},
            {"SELECT \"SYSDBFILESYSTEM\".vlt_store(\"SYSDBFILESYSTEM\".vlt_open_write('/d/f'), 'b')"},
            {"SELECT \"SYSDBFILESYSTEM\".vlt_read('/d/f'), \"SYSDBFILESYSTEM\".vlt_node('/d'), "
             "\"SYSDBFILESYSTEM\".vlt_follow('/d/f'), \"SYSDBFILESYSTEM\".vlt_free_slot('/d/g')"},
            {"SELECT * FROM \"SYSDBFILESYSTEM\".vlt_list('/d')"},
            {"SELECT \"SYSDBFILESYSTEM\".vlt_link('/d/f', '/d/l')"},
            {"SELECT \"SYSDBFILESYSTEM\".vlt_copy('/d', '/e')"},
            {"SELECT \"SYSDBFILESYSTEM\".vlt_move('/e/d/l', '/e')"},
            {"SELECT \"SYSDBFILESYSTEM\".vlt_rename('/e/l', '/e/l2')"},
            {"SELECT \"SYSDBFILESYSTEM\".vlt_delete('/d/f')"},
            {"SELECT \"SYSDBFILESYSTEM\".vlt_rmdir('/e', true), \"SYSDBFILESYSTEM\".vlt_rmdir('/d', true)"},
            // vlt_fail, with the message of the failure
            {"SELECT \"SYSDBFILESYSTEM\".vlt_node('/missing')", false},
        };
        uses += calls;

        // Every function and procedure is called above (triggers fire from the
        // statements that mark rows removed and delete suggestions).
        QString called;
        for (const auto& use : calls)
            called += use.sql;
        const auto routines = checker.run("SELECT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                                          "WHERE n.nspname IN ('domain', 'sysdba', 'sysodbc', 'tessary', 'SYSDBFILESYSTEM') "
                                          "AND p.prorettype <> 'trigger'::regtype");
        ASSERT_GT(routines.rows.size(), 30) << routines.error.toStdString();
        for (const auto& row : routines.rows) {
            const QString name = row.value(0).value_or(QString());
            EXPECT_TRUE(called.contains(name + '(') || name == "vlt_fail" || name == "vlt_transfer_check"
                        || name == "vlt_copy_tree")
                << name.toStdString() << " is not called";
        }

        for (const auto& use : uses) {
            SCOPED_TRACE(use.sql.toStdString());
            const auto answer = admin.run(use.sql);
            EXPECT_EQ(answer.ok, use.succeeds) << answer.error.toStdString();
            EXPECT_TRUE(use.succeeds || answer.error.contains(use.failure)) << answer.error.toStdString();
            EXPECT_EQ(planted(checker), "");
        }
        EXPECT_EQ(boundToPlanted(checker), "");
    }

    static inline std::unique_ptr<OwnDatabase> db;
    static inline const Login renamed{QStringLiteral("ShdRenamed")};
};

// Planted by a user who may create in public, after the set-up.
class PlantedOnTheCallersPath : public PlantedObjects {
protected:
    static void SetUpTestSuite() { makeDatabase("tessary_planted_late", false); }
};

// Planted before the first set-up and again before an upgrade.
class PlantedBeforeSetUp : public PlantedObjects {
protected:
    static void SetUpTestSuite() { makeDatabase("tessary_planted", true); }
};

// The procedures that work on the caller's search path (the schema a
// synonym goes into, a table or a routine named without its schema, a
// statement to parse) still do, and run nothing planted on it.
TEST_F(PlantedOnTheCallersPath, ProceduresWorkOnTheCallersSearchPath)
{
    OdbcQuery admin(database().superuser());
    OdbcQuery checker(database().superuser());
    ASSERT_TRUE(admin.connected()) << admin.connectError().toStdString();
    ASSERT_TRUE(checker.run("SET search_path = pg_catalog, pg_temp").ok);
    for (const char* sql : {"SET search_path = \"Prey\", \"$user\", public, domain",
                            "CREATE FUNCTION \"Prey\".twin() RETURNS integer LANGUAGE sql AS 'SELECT 1'",
                            "CREATE FUNCTION \"Aside\".twin() RETURNS integer LANGUAGE sql AS 'SELECT 2'",
                            "CREATE TEMP TABLE \"Passing\" (a integer)"})
        ASSERT_TRUE(admin.run(sql).ok) << sql;

    const auto made = admin.run("CALL tessary.create_synonym('Near', NULL, 'T', false)");
    EXPECT_TRUE(made.ok) << made.error.toStdString();
    EXPECT_EQ(planted(checker), "");
    EXPECT_EQ(firstRow(checker.run("SELECT owner, tableowner, tablename FROM domain.synonym_registry "
                                   "WHERE synonymname = 'Near'")),
              "Prey|Prey|T");
    EXPECT_EQ(first(checker.run("SELECT to_regclass('\"Prey\".\"Near\"') IS NOT NULL")), "1");

    const auto dropped = admin.run("CALL tessary.drop_dbproc(NULL, 'twin')");
    EXPECT_TRUE(dropped.ok) << dropped.error.toStdString();
    EXPECT_EQ(planted(checker), "");
    EXPECT_EQ(first(checker.run("SELECT string_agg(pronamespace::regnamespace::text, ',') FROM pg_proc "
                                "WHERE proname = 'twin'")),
              "\"Aside\"");

    EXPECT_EQ(firstRow(admin.run("SELECT tessary.statement_parses('SELECT a FROM \"Passing\"'), "
                              "tessary.statement_parses('SELECT a FROM \"Gone\"')")),
              "1|0");
    EXPECT_EQ(planted(checker), "");
    ASSERT_TRUE(admin.run("CALL tessary.drop_synonym(NULL, 'Near', false)").ok);
}

TEST_F(PlantedBeforeSetUp, NothingPlantedRunsOrBindsAfterAFirstSetUpAndAnUpgrade)
{
    useEverything();
    // Planted again before the database is set up once more, in the
    // superuser's own schema, which comes first on its search path.
    QString error;
    ASSERT_TRUE(database().admin(QString::fromUtf8(plantingSql).arg("postgres"), error)) << error.toStdString();
    ASSERT_TRUE(database().setUp(error)) << "upgrade: " << error.toStdString();
    useEverything();
}

// --- no ordinary login makes others wait or see made-up rows ---

// Public is writable here, as it is in many databases: a guest (an ordinary
// login without a schema of its own) may create objects in it. The keeper
// has a schema of its own.
class SharedDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        guest.create();
        keeper.create();
        db = std::make_unique<OwnDatabase>("tessary_shared");
        QString error;
        ASSERT_TRUE(db->make(error)) << error.toStdString();
        ASSERT_TRUE(db->setUp(error)) << error.toStdString();
        ASSERT_TRUE(db->admin(QStringLiteral("GRANT CREATE ON SCHEMA public TO PUBLIC; "
                                             "GRANT CREATE ON DATABASE %1 TO %2; "
                                             "CREATE SCHEMA %2 AUTHORIZATION %2; "
                                             "CREATE TABLE %2.\"KT\" (id integer PRIMARY KEY); "
                                             "ALTER TABLE %2.\"KT\" OWNER TO %2;")
                                  .arg(db->name(), quoted(keeper.name)),
                              error))
            << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        db.reset();
        TessaryTest::dropRole(guest.name);
        TessaryTest::dropRole(keeper.name);
    }

    static QString as(const Login& login) { return db->connectString(login.name, login.password); }

    static inline std::unique_ptr<OwnDatabase> db;
    static inline const Login guest{QStringLiteral("ShdGuest")};
    static inline const Login keeper{QStringLiteral("ShdKeeper")};
};

// LOCK in ACCESS EXCLUSIVE mode, which makes every reader wait, asks for a
// right to UPDATE, DELETE or TRUNCATE the table: nobody but its owner has
// one on any relation of dbsupport/. (LOCK takes tables and views only.)
TEST_F(SharedDatabase, NoOrdinaryLoginLocksARelationOfTheCatalog)
{
    OdbcQuery session(as(guest));
    ASSERT_TRUE(session.connected()) << session.connectError().toStdString();
    const auto relations = session.run(supportRelations);
    ASSERT_GT(relations.rows.size(), 40) << relations.error.toStdString();
    for (const auto& row : relations.rows) {
        const QString relation = row.value(0).value_or(QString());
        const bool lockable = QStringLiteral("rpv").contains(row.value(1).value_or(QString()));
        SCOPED_TRACE(relation.toStdString());
        ASSERT_TRUE(session.run("BEGIN").ok);
        const auto locked = session.run("LOCK TABLE " + relation + " IN ACCESS EXCLUSIVE MODE NOWAIT");
        session.run("ROLLBACK");
        EXPECT_FALSE(locked.ok);
        EXPECT_EQ(state(locked), lockable ? "42501" : "42809") << locked.error.toStdString();
    }
}

// The guest takes the strongest lock it may on every relation of
// dbsupport/, the key of the advisory lock copies and moves once took, and
// every row it may lock, and keeps them: the keeper's catalog reads, synonym
// commands, suggestions and file-system calls go on without waiting.
TEST_F(SharedDatabase, NoLockAnOrdinaryLoginMayTakeMakesOthersWait)
{
    OdbcQuery attacker(as(guest));
    OdbcQuery victim(as(keeper));
    ASSERT_TRUE(attacker.connected()) << attacker.connectError().toStdString();
    ASSERT_TRUE(victim.connected()) << victim.connectError().toStdString();
    ASSERT_TRUE(victim.run("SELECT \"SYSDBFILESYSTEM\".vlt_root()").ok);

    ASSERT_TRUE(attacker.run("BEGIN").ok);
    const QStringList modes{"ACCESS EXCLUSIVE", "EXCLUSIVE", "SHARE ROW EXCLUSIVE", "SHARE", "SHARE UPDATE EXCLUSIVE",
                            "ROW EXCLUSIVE", "ROW SHARE", "ACCESS SHARE"};
    const auto relations = attacker.run(supportRelations);
    ASSERT_FALSE(relations.rows.isEmpty()) << relations.error.toStdString();
    for (const auto& row : relations.rows) {
        for (const QString& mode : modes) {
            attacker.run("SAVEPOINT attempt");
            if (attacker.run("LOCK TABLE " + row.value(0).value_or(QString()) + " IN " + mode + " MODE NOWAIT").ok)
                break;
            attacker.run("ROLLBACK TO SAVEPOINT attempt");
        }
    }
    for (const char* sql : {"SELECT 1 FROM domain.synonym_registry FOR UPDATE",
                            "SELECT 1 FROM sysdba.sys_myautosuppose_rows FOR UPDATE",
                            "SELECT 1 FROM \"SYSDBFILESYSTEM\".\"MY_INODE\" FOR UPDATE"}) {
        attacker.run("SAVEPOINT attempt");
        if (!attacker.run(sql).ok)
            attacker.run("ROLLBACK TO SAVEPOINT attempt");
    }
    const auto key = attacker.run(QStringLiteral("SELECT pg_advisory_lock('\"SYSDBFILESYSTEM\".\"MY_INODE\"'::regclass::oid::integer, "
                                                 "hashtext(%1))").arg(literal(keeper.name)));
    ASSERT_TRUE(key.ok) << key.error.toStdString();

    // A wait shows as a lock timeout (55P03).
    ASSERT_TRUE(victim.run("SET lock_timeout = '2s'").ok);
    const QString schema = literal(keeper.name);
    for (const QString& sql : {
             "SELECT TABLENAME,TYPE,TABLETYPE FROM DOMAIN.TABLES WHERE schemaid = domain.schema_oid(" + schema
                 + ") AND TABLENAME LIKE '%' ORDER BY exactname",
             QStringLiteral("SELECT DISTINCT schema FROM domain.tables WHERE  TYPE LIKE '%' AND TABLENAME LIKE '%'"),
             QStringLiteral("SELECT * FROM domain.columns WHERE relationid = ANY (domain.relation_oids(%1, 'KT', 't'))")
                 .arg(schema),
             QStringLiteral("CALL tessary.create_synonym('KSyn', NULL, 'KT', false)"),
             QStringLiteral("SELECT tablename FROM domain.synonyms WHERE synonymname = 'KSyn'"),
             QStringLiteral("CALL tessary.rename_synonym(NULL, 'KSyn', 'KSyn2', false)"),
             QStringLiteral("CALL tessary.drop_synonym(NULL, 'KSyn2', false)"),
             "INSERT INTO SYSDBA.SYS_MYAUTOSUPPOSE VALUES (" + schema + ",3,'kept')",
             QStringLiteral("SELECT SUPPOSE FROM SYSDBA.SYS_MYAUTOSUPPOSE WHERE TYPE = 3"),
             "DELETE FROM SYSDBA.SYS_MYAUTOSUPPOSE WHERE OWNER::text = " + schema + " AND TYPE = 3 AND SUPPOSE = 'kept'",
             QStringLiteral("SELECT \"SYSDBFILESYSTEM\".vlt_mkdir('/a'), \"SYSDBFILESYSTEM\".vlt_mkdir('/b')"),
             QStringLiteral("SELECT \"SYSDBFILESYSTEM\".vlt_move('/a', '/b')"),
             QStringLiteral("SELECT \"SYSDBFILESYSTEM\".vlt_copy('/b/a', '/')"),
             QStringLiteral("SELECT * FROM \"SYSDBFILESYSTEM\".vlt_list('/')"),
             QStringLiteral("SELECT \"SYSDBFILESYSTEM\".vlt_rmdir('/a', false), \"SYSDBFILESYSTEM\".vlt_rmdir('/b', true)")}) {
        const auto answer = victim.run(sql);
        EXPECT_TRUE(answer.ok) << sql.toStdString() << "\n" << answer.error.toStdString();
    }
    attacker.run("ROLLBACK");
    attacker.run("SELECT pg_advisory_unlock_all()");
}

// A synonym row is made only for a schema its user may create objects in,
// never a temporary one, and only for a view of the user's own: so it never
// lists a synonym under another schema, nor hides another user's view.
TEST_F(SharedDatabase, SynonymRowsOnlyWhereTheirUserMayCreateThem)
{
    OdbcQuery attacker(as(guest));
    OdbcQuery victim(as(keeper));
    OdbcQuery owner(db->owner());
    ASSERT_TRUE(attacker.connected()) << attacker.connectError().toStdString();
    ASSERT_TRUE(victim.connected()) << victim.connectError().toStdString();
    ASSERT_TRUE(victim.run("CREATE VIEW public.\"KView\" AS SELECT 1 AS a").ok);
    for (const char* sql : {"SET search_path = pg_temp", "CREATE TEMP TABLE gt (a integer)",
                            "CREATE TEMP VIEW gv AS SELECT a FROM gt", "CREATE VIEW public.\"GView\" AS SELECT 1 AS a"})
        ASSERT_TRUE(attacker.run(sql).ok) << sql;

    const QString row = QStringLiteral("INSERT INTO domain.synonym_registry (owner, synonymname, tableowner, tablename, "
                                       "ispublic) VALUES (%1, %2, 'public', 'gt', %3)");
    const QString temporary = QStringLiteral("pg_my_temp_schema()::regnamespace::text");
    const struct {
        const char* what;
        QString sql;
    } refused[] = {
        {"a synonym in the temporary schema", QStringLiteral("CALL tessary.create_synonym('GSyn', NULL, 'gt', false)")},
        {"a row owned by the temporary schema", row.arg(temporary, "'gv'", "false")},
        {"a public synonym owned by the temporary schema", row.arg(temporary, "'GView'", "true")},
        {"a row for another user's view", row.arg("'public'", "'KView'", "true")},
        {"a row under another user's schema", row.arg(literal(keeper.name), "'GView'", "true")},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        const auto answer = attacker.run(r.sql);
        EXPECT_FALSE(answer.ok);
    }
    // Other tests leave rows of synonyms whose schema is gone: only this test's names count.
    EXPECT_EQ(first(owner.run("SELECT count(*) FROM domain.synonym_registry "
                              "WHERE synonymname IN ('GSyn', 'gv', 'GView', 'KView')")),
              "0");
    EXPECT_EQ(firstRow(owner.run("SELECT type FROM domain.tables WHERE schema = 'public' AND tablename = 'KView'")),
              "VIEW");
    EXPECT_EQ(first(owner.run("SELECT count(*) FROM domain.tables WHERE schema LIKE 'pg_temp%'")), "0");

    // What the guest may create, it may name as a synonym.
    ASSERT_TRUE(attacker.run("SET search_path = public").ok);
    ASSERT_TRUE(attacker.run("CREATE TABLE public.\"GT\" (a integer)").ok);
    const auto made = attacker.run("CALL tessary.create_synonym('GPub', NULL, 'GT', true)");
    EXPECT_TRUE(made.ok) << made.error.toStdString();
    EXPECT_EQ(firstRow(owner.run("SELECT schema, type FROM domain.tables WHERE tablename = 'GPub'")),
              "public|SYNONYM");
    EXPECT_TRUE(attacker.run("CALL tessary.drop_synonym(NULL, 'GPub', true)").ok);
    for (const char* sql : {"DROP TABLE public.\"GT\"", "DROP VIEW public.\"GView\""})
        attacker.run(sql);
    victim.run("DROP VIEW public.\"KView\"");
}

// A synonym goes with its schema, and with its table.
TEST_F(SharedDatabase, ASynonymIsNotListedAfterItsSchemaOrTableIsGone)
{
    OdbcQuery victim(as(keeper));
    OdbcQuery owner(db->owner());
    ASSERT_TRUE(victim.connected()) << victim.connectError().toStdString();
    for (const char* sql : {"CREATE SCHEMA \"Sx\"", "CREATE TABLE \"Sx\".t (a integer)",
                            "CREATE TABLE \"Sx\".u (a integer)", "SET search_path = \"Sx\", public",
                            "CALL tessary.create_synonym('syn1', NULL, 't', false)",
                            "CALL tessary.create_synonym('SxPub', NULL, 't', true)",
                            "CALL tessary.create_synonym('syn2', NULL, 'u', false)"})
        ASSERT_TRUE(victim.run(sql).ok) << sql;
    const QString listing = QStringLiteral("SELECT TABLENAME,TYPE FROM DOMAIN.TABLES WHERE schemaid = "
                                           "domain.schema_oid('Sx') AND TABLENAME LIKE '%' ORDER BY exactname");
    EXPECT_EQ(owner.run(listing).rows.size(), 5);

    ASSERT_TRUE(victim.run("DROP TABLE \"Sx\".u CASCADE").ok);
    EXPECT_EQ(owner.run(listing).rows.size(), 3);
    EXPECT_EQ(first(owner.run("SELECT count(*) FROM domain.synonyms WHERE synonymname = 'syn2'")), "0");

    ASSERT_TRUE(victim.run("DROP SCHEMA \"Sx\" CASCADE").ok);
    for (const char* sql : {"SELECT count(*) FROM domain.tables WHERE schema = 'Sx'",
                            "SELECT count(*) FROM domain.tables WHERE tablename IN ('syn1', 'SxPub', 'syn2')",
                            "SELECT count(*) FROM domain.synonyms WHERE schema = 'Sx'",
                            "SELECT count(*) FROM (SELECT DISTINCT schema FROM domain.tables WHERE TYPE LIKE '%' "
                            "AND TABLENAME LIKE '%') o WHERE schema = 'Sx'"})
        EXPECT_EQ(first(owner.run(sql)), "0") << sql;
}

// A user's change of a synonym row keeps the row's key (owner and name)
// within what that user may create: a removal under another's key would
// hold that key until the user's transaction ends, and the other's synonym
// statement would wait for it (a wait shows as the statement timeout).
TEST_F(SharedDatabase, NoUsersOpenChangeMakesAnothersSynonymStatementWait)
{
    OdbcQuery attacker(as(guest));
    OdbcQuery victim(as(keeper));
    OdbcQuery admin(db->superuser());
    ASSERT_TRUE(attacker.connected()) << attacker.connectError().toStdString();
    ASSERT_TRUE(victim.connected()) << victim.connectError().toStdString();
    for (const char* sql : {"SET search_path = public", "CREATE TABLE public.\"GOwn\" (a integer)",
                            "CALL tessary.create_synonym('GMine', NULL, 'GOwn', false)"})
        ASSERT_TRUE(attacker.run(sql).ok) << sql;
    for (OdbcQuery* session : {&victim, &admin})
        ASSERT_TRUE(session->run("SET statement_timeout = '3s'").ok && session->run("SET search_path = public").ok);
    ASSERT_TRUE(victim.run("SET search_path = " + quoted(keeper.name)).ok);

    const struct {
        const char* what;
        QString owner;
        const char* name;
        OdbcQuery& session;
        QString create;
        QString drop;
    } cases[] = {
        {"the keeper's private synonym", keeper.name, "later", victim,
         QStringLiteral("CALL tessary.create_synonym('later', NULL, 'KT', false)"),
         QStringLiteral("CALL tessary.drop_synonym(NULL, 'later', false)")},
        {"the superuser's public synonym", QStringLiteral("public"), "later2", admin,
         "CALL tessary.create_synonym('later2', " + literal(keeper.name) + ", 'KT', true)",
         QStringLiteral("CALL tessary.drop_synonym(NULL, 'later2', true)")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(attacker.run("BEGIN").ok);
        attacker.run(QStringLiteral("UPDATE domain.synonym_registry SET owner = %1, synonymname = %2, removed = true "
                                    "WHERE creator = current_user")
                         .arg(literal(c.owner), literal(QString::fromUtf8(c.name))));
        const auto made = c.session.run(c.create);
        EXPECT_TRUE(made.ok) << made.error.toStdString();
        attacker.run("ROLLBACK");
        c.session.run(c.drop);
    }
    EXPECT_TRUE(attacker.run("CALL tessary.drop_synonym(NULL, 'GMine', false)").ok);
    attacker.run("DROP TABLE public.\"GOwn\"");
}

// A synonym row stands for its own view only: once the synonym's table and
// view are dropped, a view another user makes under its name is listed as
// that user's view, and that user may make a synonym of the name.
TEST_F(SharedDatabase, AStaleSynonymIsInNoOnesWay)
{
    OdbcQuery maker(as(keeper));
    OdbcQuery newcomer(as(guest));
    OdbcQuery owner(db->owner());
    ASSERT_TRUE(maker.connected()) << maker.connectError().toStdString();
    ASSERT_TRUE(newcomer.connected()) << newcomer.connectError().toStdString();
    QString error;
    ASSERT_TRUE(db->admin(QStringLiteral("DROP SCHEMA IF EXISTS \"ShdTeam\" CASCADE; CREATE SCHEMA \"ShdTeam\"; "
                                         "GRANT USAGE, CREATE ON SCHEMA \"ShdTeam\" TO %1, %2")
                              .arg(quoted(keeper.name), quoted(guest.name)),
                          error))
        << error.toStdString();
    for (const char* sql : {"SET search_path = \"ShdTeam\"", "CREATE TABLE \"ShdTeam\".orders (a integer)",
                            "CALL tessary.create_synonym('ord', 'ShdTeam', 'orders', false)",
                            "DROP TABLE \"ShdTeam\".orders CASCADE"})
        ASSERT_TRUE(maker.run(sql).ok) << sql;
    for (const char* sql : {"SET search_path = \"ShdTeam\"", "CREATE TABLE \"ShdTeam\".other_orders (b integer)",
                            "CREATE VIEW \"ShdTeam\".ord AS SELECT * FROM \"ShdTeam\".other_orders"})
        ASSERT_TRUE(newcomer.run(sql).ok) << sql;

    EXPECT_EQ(first(owner.run("SELECT type FROM domain.tables WHERE schema = 'ShdTeam' AND tablename = 'ord'")), "VIEW");
    EXPECT_EQ(first(owner.run("SELECT count(*) FROM domain.synonyms WHERE schema = 'ShdTeam'")), "0");

    for (const char* sql : {"DROP VIEW \"ShdTeam\".ord", "CREATE TABLE \"ShdTeam\".bt (c integer)"})
        ASSERT_TRUE(newcomer.run(sql).ok) << sql;
    const auto made = newcomer.run("CALL tessary.create_synonym('ord', 'ShdTeam', 'bt', false)");
    EXPECT_TRUE(made.ok) << made.error.toStdString();
    EXPECT_EQ(firstRow(owner.run("SELECT type, (SELECT tablename FROM domain.synonyms WHERE schema = 'ShdTeam') "
                                 "FROM domain.tables WHERE schema = 'ShdTeam' AND tablename = 'ord'")),
              "SYNONYM|bt");
    db->admin("DROP SCHEMA \"ShdTeam\" CASCADE", error);
}

// File-system entries, suggestions and synonym rows belong to their role,
// not to its name: they follow the role through RENAME User, and a role
// made later under the old name, or under the name of a dropped role, gets
// none of them.
TEST_F(SharedDatabase, RowsFollowARenamedRoleAndNoRoleGetsThemByItsName)
{
    const Login diarist{QStringLiteral("ShdDiarist")};
    const Login renamed{QStringLiteral("ShdDiarist2"), diarist.password};
    diarist.create();
    TessaryTest::dropRole(renamed.name);
    QString error;
    ASSERT_TRUE(db->admin("CREATE SCHEMA " + quoted(diarist.name) + " AUTHORIZATION " + quoted(diarist.name), error))
        << error.toStdString();
    ASSERT_EQ(keepDiary(as(diarist), diarist.name), "");
    OdbcQuery admin(db->superuser());
    ASSERT_TRUE(admin.run("CALL tessary.rename_user(" + literal(diarist.name) + ", " + literal(renamed.name) + ")").ok);
    EXPECT_EQ(reached(as(renamed), renamed.name), "diary.txt|dear diary|diary words|1");

    // A new role under the old name, and one under the name of the renamed
    // role once it is dropped.
    diarist.create();
    EXPECT_EQ(reached(as(diarist), diarist.name), "|VLT4||0");
    ASSERT_TRUE(db->admin("DROP OWNED BY " + quoted(renamed.name), error)) << error.toStdString();
    TessaryTest::dropRole(renamed.name);
    renamed.create();
    EXPECT_EQ(reached(as(renamed), renamed.name), "|VLT4||0");

    for (const Login* login : {&diarist, &renamed}) {
        db->admin("DROP OWNED BY " + quoted(login->name), error);
        TessaryTest::dropRole(login->name);
    }
}

// Two moves of one user in two sessions, the second started while the first
// holds its transaction open, at every isolation level (the waiting one
// first): the later never puts a folder into one the earlier moved into it.
// It fails with the file system's message (its paths have moved) or a
// serialization failure to try again, and every entry stays reachable from
// the root.
TEST_F(SharedDatabase, ConcurrentMovesCutNothingOffTheRoot)
{
    OdbcQuery admin(db->superuser());
    const char* const levels[][2] = {{"READ COMMITTED", "READ COMMITTED"},
                                     {"REPEATABLE READ", "REPEATABLE READ"},
                                     {"SERIALIZABLE", "SERIALIZABLE"},
                                     {"SERIALIZABLE", "READ COMMITTED"}};
    for (const auto& level : levels) {
        SCOPED_TRACE(std::string(level[0]) + " beside " + level[1]);
        OdbcQuery waiting(as(keeper));
        OdbcQuery earlier(as(keeper));
        ASSERT_TRUE(waiting.connected()) << waiting.connectError().toStdString();
        for (const char* sql : {"SELECT \"SYSDBFILESYSTEM\".vlt_root()",
                                "SELECT \"SYSDBFILESYSTEM\".vlt_mkdir('/q'), \"SYSDBFILESYSTEM\".vlt_mkdir('/q/a')",
                                "SELECT \"SYSDBFILESYSTEM\".vlt_mkdir('/x'), \"SYSDBFILESYSTEM\".vlt_mkdir('/x/r')"})
            ASSERT_TRUE(waiting.run(sql).ok) << sql;

        ASSERT_TRUE(earlier.run(QStringLiteral("BEGIN ISOLATION LEVEL %1").arg(level[1])).ok);
        ASSERT_TRUE(earlier.run("SELECT \"SYSDBFILESYSTEM\".vlt_move('/q', '/x/r')").ok);
        OdbcQuery::Answer moved;
        std::thread move([&] {
            waiting.run(QStringLiteral("BEGIN ISOLATION LEVEL %1").arg(level[0]));
            moved = waiting.run("SELECT \"SYSDBFILESYSTEM\".vlt_move('/x', '/q/a')");
        });
        const QString waits = "SELECT count(*) FROM pg_stat_activity WHERE usename = " + literal(keeper.name)
                              + " AND wait_event_type = 'Lock'";
        for (int i = 0; i < 500 && first(admin.run(waits)) == "0"; ++i)
            QThread::msleep(20);
        earlier.run("COMMIT");
        move.join();
        waiting.run(moved.ok ? "COMMIT" : "ROLLBACK");

        EXPECT_FALSE(moved.ok);
        EXPECT_TRUE(moved.error.contains("VLT") || state(moved) == "40001") << moved.error.toStdString();
        EXPECT_EQ(first(waiting.run("WITH RECURSIVE reached AS (SELECT id FROM \"SYSDBFILESYSTEM\".\"MY_INODE\" "
                                    "WHERE parent_id IS NULL UNION ALL SELECT i.id FROM \"SYSDBFILESYSTEM\".\"MY_INODE\" i "
                                    "JOIN reached r ON i.parent_id = r.id) "
                                    "SELECT (SELECT count(*) FROM \"SYSDBFILESYSTEM\".\"MY_INODE\") - count(*) FROM reached")),
                  "0");
        admin.run("DELETE FROM \"SYSDBFILESYSTEM\".\"MY_INODE\" WHERE owner = " + literal(keeper.name)
                  + " AND name IN ('q', 'x')");
    }
}

// --- set-up ---

// An earlier form of the set-up kept a view domain.catalog_relations, on
// which a user built a view of their own: the set-up cannot replace it, and
// stops with the object in its way named, having changed nothing.
TEST(DbSetUp, AFailedSetUpLeavesTheDatabaseAsItWas)
{
    OwnDatabase db("tessary_setup_fails");
    QString error;
    ASSERT_TRUE(db.make(error)) << error.toStdString();
    ASSERT_TRUE(db.setUp(error)) << error.toStdString();
    ASSERT_TRUE(db.admin(QStringLiteral(R"SQL(
CREATE FUNCTION domain.catalog_names_change() RETURNS event_trigger LANGUAGE plpgsql AS $$BEGIN END$$;
CREATE EVENT TRIGGER tessary_catalog_names_change ON ddl_command_end EXECUTE FUNCTION domain.catalog_names_change();
CREATE VIEW domain.catalog_relations AS SELECT oid, relname FROM pg_catalog.pg_class;
GRANT SELECT ON domain.catalog_relations TO PUBLIC;
CREATE SCHEMA "TESSARY" AUTHORIZATION "TESSARY";
SET ROLE "TESSARY";
CREATE VIEW "TESSARY".relation_report AS SELECT relname FROM domain.catalog_relations;
RESET ROLE;
ALTER DATABASE %1 SET search_path = "$user", public;
)SQL").arg(db.name()), error))
        << error.toStdString();

    OdbcQuery admin(db.superuser());
    ASSERT_TRUE(admin.connected()) << admin.connectError().toStdString();
    const QString snapshot = QStringLiteral(R"SQL(
SELECT (SELECT string_agg(evtname, ',' ORDER BY evtname) FROM pg_event_trigger),
       (SELECT string_agg(c.oid::regclass::text || ':' || c.relkind::text, ',' ORDER BY c.oid) FROM pg_class c
        WHERE c.relnamespace IN (SELECT oid FROM pg_namespace WHERE nspname IN ('domain', 'sysdba', 'SYSDBFILESYSTEM'))),
       (SELECT md5(string_agg(a.attrelid::regclass::text || '.' || a.attname, ',' ORDER BY a.attrelid, a.attnum))
        FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid
        WHERE c.relnamespace IN (SELECT oid FROM pg_namespace WHERE nspname IN ('domain', 'sysdba', 'SYSDBFILESYSTEM'))),
       (SELECT md5(string_agg(pg_get_functiondef(p.oid), ',' ORDER BY p.oid)) FROM pg_proc p
        WHERE p.prokind IN ('f', 'p')
          AND p.pronamespace IN (SELECT oid FROM pg_namespace WHERE nspname IN ('domain', 'sysdba', 'tessary'))),
       (SELECT string_agg(array_to_string(setconfig, ','), ';') FROM pg_db_role_setting s
        JOIN pg_database d ON d.oid = s.setdatabase WHERE d.datname = current_database()))SQL");
    const auto before = admin.run(snapshot);
    ASSERT_TRUE(before.ok) << before.error.toStdString();
    EXPECT_EQ(first(before), "tessary_catalog_names_change");

    EXPECT_FALSE(db.setUp(error));
    EXPECT_TRUE(error.contains("relation_report")) << error.toStdString();
    const auto after = admin.run(snapshot);
    ASSERT_TRUE(after.ok) << after.error.toStdString();
    EXPECT_EQ(firstRow(after), firstRow(before));

    // With the user's view gone, the set-up goes through.
    ASSERT_TRUE(db.admin("DROP VIEW \"TESSARY\".relation_report", error)) << error.toStdString();
    EXPECT_TRUE(db.setUp(error)) << error.toStdString();
    EXPECT_EQ(first(admin.run("SELECT count(*) FROM pg_event_trigger")), "0");
}


// A database set up by the form before, whose rows knew their role, and a
// synonym's view, by name alone, keeps its rows through an upgrade: a role
// keeps its files, suggestions, synonyms and mark as an exclusive user, a
// synonym whose view was gone is forgotten, and a role made after the
// upgrade under the name of one dropped before it gets none of that one's
// rows.
TEST(DbSetUp, AnUpgradeGivesTheRowsKeptByNameToTheirRoles)
{
    QString error;
    const Login kept{QStringLiteral("ShdUpKept")};
    const Login gone{QStringLiteral("ShdUpGone")};
    {
        OwnDatabase db("tessary_upgrade_rows");
        const auto as = [&](const Login& login) { return db.connectString(login.name, login.password); };
        kept.create();
        gone.create();
        ASSERT_TRUE(db.make(error)) << error.toStdString();
        ASSERT_TRUE(db.setUpAsEarlierForm(QStringLiteral("rowsbyname"), error)) << error.toStdString();
        ASSERT_TRUE(db.admin(QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %1; CREATE SCHEMA %2 AUTHORIZATION %2; "
                                            "INSERT INTO domain.exclusive_users VALUES (%3), (%4)")
                                 .arg(quoted(kept.name), quoted(gone.name), literal(kept.name), literal(gone.name)),
                             error))
            << error.toStdString();
        for (const Login* login : {&kept, &gone})
            ASSERT_EQ(keepDiary(as(*login), login->name), "");
        {
            OdbcQuery session(as(kept));
            for (const char* sql : {"CREATE TABLE \"ShdUpKept\".u (a integer)",
                                    "CALL tessary.create_synonym('Stale', NULL, 'u', false)",
                                    "DROP TABLE \"ShdUpKept\".u CASCADE"})
                ASSERT_TRUE(session.run(sql).ok) << sql;
        }
        ASSERT_TRUE(db.admin("DROP OWNED BY " + quoted(gone.name), error)) << error.toStdString();
        TessaryTest::dropRole(gone.name);

        ASSERT_TRUE(db.setUp(error)) << "upgrade: " << error.toStdString();
        gone.create();
        EXPECT_EQ(reached(as(kept), kept.name), "diary.txt|dear diary|diary words|1");
        EXPECT_EQ(reached(as(gone), gone.name), "|VLT4||0");
        OdbcQuery admin(db.superuser());
        EXPECT_EQ(first(admin.run("SELECT string_agg(username || ':' || connectmode, ',' ORDER BY username) "
                                  "FROM (SELECT DISTINCT username::text, connectmode FROM domain.users "
                                  "WHERE username::text IN ('ShdUpKept', 'ShdUpGone')) u")),
                  "ShdUpGone:MULTIPLE,ShdUpKept:SINGLE");
        EXPECT_EQ(first(admin.run("SELECT string_agg(synonymname, ',') FROM domain.synonym_registry")), "DiarySyn");
    }
    TessaryTest::dropRole(kept.name);
    TessaryTest::dropRole(gone.name);
}

}  // namespace
