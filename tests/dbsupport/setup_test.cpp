// The set-up over databases prepared before it: by an earlier form of the
// set-up, by other roles first, with settings of their own, and restored
// from a backup. Each test has databases of its own on the private cluster,
// owned by the test role (the database owner), and logins of its own.
#include "dbsupport/odbc_query.h"
#include "dbsupport/owndatabase.h"
#include "support/testdb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using TessaryTest::first;
using TessaryTest::Login;
using TessaryTest::OdbcQuery;
using TessaryTest::OwnDatabase;

namespace {

using TessaryTest::literal;
using TessaryTest::quoted;

// A login for the length of a test: declared before the test's databases,
// it goes after them.
struct TestLogin : Login {
    explicit TestLogin(const QString& name)
        : Login{name}
    {
        create();
    }
    ~TestLogin() { TessaryTest::dropRole(name); }
    TestLogin(const TestLogin&) = delete;
    TestLogin& operator=(const TestLogin&) = delete;

    QString as(const OwnDatabase& db) const { return db.connectString(name, password); }
    bool psql(const OwnDatabase& db, const QString& sql, QString& error) const
    {
        return TessaryTest::psqlAs(name, password, db.name(), sql, error);
    }
};

// --- an earlier form upgrades ---

// What a user made in a database of the earlier form: a table, a synonym and
// a public one, views of their own on the catalog views, a file and a
// suggestion. %1 is the login, %2 its name as a literal.
const char* const usersObjectsSql = R"SQL(
CREATE SCHEMA %1 AUTHORIZATION %1;
GRANT CREATE ON SCHEMA public TO %1;
SET ROLE %1;
SET search_path = %1, public, domain;
CREATE TABLE %1.t (id integer PRIMARY KEY, v text);
INSERT INTO %1.t VALUES (1, 'one');
CALL tessary.create_synonym('syn', NULL, 't', false);
CALL tessary.create_synonym('pubsyn', NULL, 't', true);
CREATE VIEW %1.own_tables AS SELECT tablename, type FROM domain.tables WHERE schema = %2;
CREATE VIEW %1.own_synonyms AS SELECT synonymname, tablename FROM domain.synonyms WHERE owner = %2;
SELECT "SYSDBFILESYSTEM".vlt_root();
SELECT "SYSDBFILESYSTEM".vlt_mkdir('/docs');
SELECT "SYSDBFILESYSTEM".vlt_store_new('/docs/diary.txt', 'dear diary');
INSERT INTO sysdba.sys_myautosuppose VALUES (%2, 3, 'suggested');
RESET ROLE;
)SQL";

// A database the earlier form prepared, with a user's objects, and a copy of
// it restored from a dump: one set-up brings each up to date, keeps what the
// user made working and keeps nothing of the old bookkeeping, nor the
// search path setting the earlier set-up wrote.
TEST(SetUpUpgrade, AnEarlierFormUpgradesInOneRunWithWhatItsUsersMade)
{
    const TestLogin user(QStringLiteral("SupEarlier"));
    OwnDatabase earlier("tessary_earlier");
    OwnDatabase copy("tessary_earlier_copy");
    QString error;
    ASSERT_TRUE(earlier.make(error)) << error.toStdString();
    ASSERT_TRUE(earlier.setUpAsEarlierForm(QStringLiteral("earlier"), error)) << error.toStdString();
    ASSERT_TRUE(earlier.admin(QString::fromUtf8(usersObjectsSql).arg(quoted(user.name), literal(user.name)), error))
        << error.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString dump = folder.filePath("earlier.dump");
    ASSERT_TRUE(TessaryTest::runAsAdmin("pg_dump", {"-Fc", "-f", dump, "-d", earlier.name()}, error)) << error.toStdString();
    ASSERT_TRUE(copy.make(error)) << error.toStdString();
    ASSERT_TRUE(TessaryTest::runAsAdmin("pg_restore", {"--exit-on-error", "-d", copy.name(), dump}, error))
        << error.toStdString();

    const QString schema = quoted(user.name);
    const struct {
        QString sql;
        std::string expected;
    } checks[] = {
        {"SELECT string_agg(tablename || ':' || type, ',' ORDER BY tablename) FROM " + schema + ".own_tables",
         "own_synonyms:VIEW,own_tables:VIEW,pubsyn:SYNONYM,syn:SYNONYM,t:TABLE"},
        {"SELECT string_agg(synonymname || '>' || tablename, ',' ORDER BY synonymname) FROM " + schema + ".own_synonyms",
         "pubsyn>t,syn>t"},
        {"SELECT s.v || p.v FROM " + schema + ".syn s, public.pubsyn p", "oneone"},
        {"SELECT convert_from(\"SYSDBFILESYSTEM\".vlt_read('/docs/diary.txt'), 'UTF8')", "dear diary"},
        {"SELECT count(*) FROM \"SYSDBFILESYSTEM\".vlt_mkdir('/more')", "1"},
        {"SELECT string_agg(n, ',' ORDER BY n) FROM \"SYSDBFILESYSTEM\".vlt_list('/') n", "docs,more"},
        {"SELECT suppose FROM sysdba.sys_myautosuppose WHERE type = 3", "suggested"},
        {"CALL tessary.create_synonym('later', NULL, 't', false)", "?"},
        {"SELECT tablename FROM domain.synonyms WHERE synonymname = 'later'", "t"},
    };
    for (const OwnDatabase* db : {&earlier, &copy}) {
        SCOPED_TRACE(db->name().toStdString());
        ASSERT_TRUE(db->setUp(error)) << error.toStdString();
        OdbcQuery admin(db->superuser());
        ASSERT_TRUE(admin.connected()) << admin.connectError().toStdString();
        EXPECT_EQ(first(admin.run("SELECT (SELECT count(*) FROM pg_event_trigger) "
                                  "+ (SELECT count(*) FROM pg_class WHERE relname ~ '^catalog_(names|relations)') "
                                  "+ (SELECT count(*) FROM pg_proc WHERE proname ~ '^catalog_(names|relations)')")),
                  "0");
        EXPECT_EQ(first(admin.run("SELECT count(*) FROM pg_db_role_setting s JOIN pg_database d "
                                  "ON d.oid = s.setdatabase WHERE d.datname = current_database()")),
                  "0");
        OdbcQuery session(user.as(*db));
        ASSERT_TRUE(session.connected()) << session.connectError().toStdString();
        for (const auto& check : checks) {
            const auto answer = session.run(check.sql);
            EXPECT_TRUE(answer.ok) << check.sql.toStdString() << "\n" << answer.error.toStdString();
            EXPECT_EQ(first(answer), check.expected) << check.sql.toStdString();
        }
    }
}

// --- the set-up takes over nothing another role made ---

// Objects under the support's names that a role made before the first
// set-up: a function the workbench calls, and the synonym registry with a
// trigger of the role's own.
const char* const plantedSupportSql = R"SQL(
CREATE SCHEMA tessary;
CREATE FUNCTION tessary.statement_parses(p_statement text) RETURNS boolean LANGUAGE sql AS 'SELECT true';
CREATE SCHEMA domain;
CREATE TABLE domain.synonym_registry (owner text NOT NULL, synonymname text NOT NULL, tableowner text NOT NULL,
  tablename text NOT NULL, ispublic boolean NOT NULL DEFAULT false, comment text,
  creator name NOT NULL DEFAULT current_user, PRIMARY KEY (owner, synonymname));
CREATE FUNCTION domain.watch() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RETURN NEW; END';
CREATE TRIGGER watch BEFORE INSERT ON domain.synonym_registry FOR EACH ROW EXECUTE FUNCTION domain.watch();
)SQL";

// What a failed set-up must leave as it was.
const char* const ownershipSnapshot = R"SQL(
SELECT (SELECT string_agg(nspname || ':' || pg_get_userbyid(nspowner), ',' ORDER BY nspname) FROM pg_namespace
        WHERE nspname !~ '^pg_'),
       (SELECT string_agg(extname, ',' ORDER BY extname) FROM pg_extension),
       (SELECT string_agg(p.oid::regprocedure || ':' || pg_get_userbyid(p.proowner) || ':' || md5(p.prosrc), ','
                          ORDER BY p.oid::regprocedure::text)
        FROM pg_proc p WHERE p.pronamespace IN (SELECT oid FROM pg_namespace WHERE nspname IN ('domain', 'tessary'))),
       (SELECT count(*) FROM pg_class WHERE relnamespace IN (SELECT oid FROM pg_namespace WHERE nspname = 'domain')))SQL";

std::string ownershipOf(const OwnDatabase& db)
{
    OdbcQuery admin(db.superuser());
    const auto answer = admin.run(ownershipSnapshot);
    return answer.ok ? TessaryTest::firstRow(answer) : answer.error.toStdString();
}

// Before the first set-up a role makes objects under the support's names:
// a login given CREATE on the database, or the database owner where a
// superuser sets the database up. The set-up would keep that role their
// owner (and the superuser would run its code): it stops, names each object
// with its owner, and changes nothing.
TEST(SetUpOwnership, AFirstSetUpOverAnotherRolesObjectsStopsAndNamesThem)
{
    const TestLogin login(QStringLiteral("SupMaker"));
    const auto& test = TessaryTest::testDatabase();
    const struct {
        const char* who;
        QString name;
        QString password;
    } makers[] = {
        {"a login with CREATE on the database", login.name, login.password},
        {"the database owner", test.user, test.password},
    };
    for (const auto& maker : makers) {
        SCOPED_TRACE(maker.who);
        OwnDatabase db("tessary_adopt");
        QString error;
        ASSERT_TRUE(db.make(error)) << error.toStdString();
        ASSERT_TRUE(db.admin("GRANT CREATE ON DATABASE " + db.name() + " TO " + quoted(login.name), error))
            << error.toStdString();
        ASSERT_TRUE(TessaryTest::psqlAs(maker.name, maker.password, db.name(), plantedSupportSql, error)) << error.toStdString();
        const std::string before = ownershipOf(db);

        EXPECT_FALSE(db.setUp(error));
        const QString owner = QStringLiteral(" (owner %1)").arg(quoted(maker.name));
        for (const char* object : {"schema domain", "schema tessary", "function tessary.statement_parses(text)",
                                   "table domain.synonym_registry", "function domain.watch()"})
            EXPECT_TRUE(error.contains(QLatin1String(object) + owner)) << object << "\n" << error.toStdString();
        EXPECT_EQ(ownershipOf(db), before);
    }
}

// After a superuser's set-up: the database owner may not set the support up
// again, and what a login was given the right to make in one of the
// support's schemas stops the superuser's set-up too; each names the owner
// in its way and changes nothing.
TEST(SetUpOwnership, AnUpgradeRunsOnlyAsTheSupportsOwnerAndTakesOverNothing)
{
    const TestLogin login(QStringLiteral("SupIntruder"));
    OwnDatabase db("tessary_intruded");
    QString error;
    ASSERT_TRUE(db.make(error)) << error.toStdString();
    ASSERT_TRUE(db.setUp(error)) << error.toStdString();
    const std::string before = ownershipOf(db);

    EXPECT_FALSE(db.setUpAsOwner(error));
    EXPECT_TRUE(error.contains("belongs to role " + TessaryTest::testDatabase().adminUser)) << error.toStdString();
    EXPECT_EQ(ownershipOf(db), before);

    ASSERT_TRUE(db.admin("GRANT CREATE ON SCHEMA tessary TO " + quoted(login.name), error)) << error.toStdString();
    ASSERT_TRUE(login.psql(db, "CREATE FUNCTION tessary.helper() RETURNS integer LANGUAGE sql AS 'SELECT 1'", error))
        << error.toStdString();
    const std::string planted = ownershipOf(db);
    EXPECT_FALSE(db.setUp(error));
    EXPECT_TRUE(error.contains(QStringLiteral("function tessary.helper() (owner %1)").arg(quoted(login.name))))
        << error.toStdString();
    EXPECT_EQ(ownershipOf(db), planted);
}

// --- the database's own settings stay ---

// A set-up and an upgrade leave the database's own search path as it was;
// only the very setting an earlier set-up wrote goes.
TEST(SetUpSettings, TheDatabasesOwnSearchPathStays)
{
    const struct {
        const char* setting;
        const char* kept;
    } cases[] = {
        {"app, public", "search_path=app, public"},
        {"\"$user\", public, domain, app", "search_path=\"$user\", public, domain, app"},
        {"\"$user\", public, domain", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        OwnDatabase db("tessary_own_path");
        QString error;
        ASSERT_TRUE(db.make(error)) << error.toStdString();
        ASSERT_TRUE(db.admin(QStringLiteral("ALTER DATABASE %1 SET search_path = %2").arg(db.name(), c.setting), error))
            << error.toStdString();
        for (const char* run : {"a first set-up", "an upgrade"}) {
            SCOPED_TRACE(run);
            ASSERT_TRUE(db.setUp(error)) << error.toStdString();
            OdbcQuery admin(db.superuser());
            EXPECT_EQ(first(admin.run("SELECT array_to_string(setconfig, ';') FROM pg_db_role_setting s "
                                      "JOIN pg_database d ON d.oid = s.setdatabase "
                                      "WHERE d.datname = current_database() AND s.setrole = 0")),
                      c.kept);
        }
    }
}

// --- backups ---

// The database owner and an administrator each back the database up the
// way the README says and restore it into a new database: a user's files
// and suggestions come back, the file system goes on, the support belongs
// to one role, and the set-up runs over the copy.
TEST(Backup, TheOwnersAndTheAdministratorsBackupRestoreWithTheSupportWorking)
{
    const TestLogin user(QStringLiteral("SupBacker"));
    OwnDatabase db("tessary_backed_up");
    QString error;
    ASSERT_TRUE(db.make(error)) << error.toStdString();
    ASSERT_TRUE(db.setUp(error)) << error.toStdString();
    {
        OdbcQuery session(user.as(db));
        for (const QString& sql : {QStringLiteral("SELECT \"SYSDBFILESYSTEM\".vlt_root()"),
                                   QStringLiteral("SELECT \"SYSDBFILESYSTEM\".vlt_mkdir('/docs')"),
                                   QStringLiteral("SELECT \"SYSDBFILESYSTEM\".vlt_store_new('/docs/diary.txt', 'dear')"),
                                   "INSERT INTO sysdba.sys_myautosuppose VALUES (" + literal(user.name) + ", 3, 'kept')"}) {
            const auto answer = session.run(sql);
            ASSERT_TRUE(answer.ok) << sql.toStdString() << "\n" << answer.error.toStdString();
        }
    }

    const auto& test = TessaryTest::testDatabase();
    const struct {
        const char* who;
        QString name;
        QString password;
        QStringList dumpOptions;
        QStringList restoreOptions;
    } backups[] = {
        {"the database owner", test.user, test.password, {"--enable-row-security"}, {"--no-owner"}},
        {"an administrator", test.adminUser, test.adminPassword, {}, {}},
    };
    for (const auto& backup : backups) {
        SCOPED_TRACE(backup.who);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.filePath("backup.dump");
        ASSERT_TRUE(TessaryTest::runAs(backup.name, backup.password, "pg_dump",
                                       backup.dumpOptions + QStringList{"-Fc", "-f", file, "-d", db.name()}, error))
            << error.toStdString();
        OwnDatabase restored("tessary_restored_backup");
        ASSERT_TRUE(restored.make(error)) << error.toStdString();
        ASSERT_TRUE(TessaryTest::runAs(backup.name, backup.password, "pg_restore",
                                       backup.restoreOptions + QStringList{"--exit-on-error", "-d", restored.name(), file},
                                       error))
            << error.toStdString();

        OdbcQuery session(user.as(restored));
        ASSERT_TRUE(session.connected()) << session.connectError().toStdString();
        for (const auto& [sql, expected] : {
                 std::pair{"SELECT convert_from(\"SYSDBFILESYSTEM\".vlt_read('/docs/diary.txt'), 'UTF8')", "dear"},
                 std::pair{"SELECT suppose FROM sysdba.sys_myautosuppose WHERE type = 3", "kept"},
                 std::pair{"SELECT count(*) FROM \"SYSDBFILESYSTEM\".vlt_store_new('/docs/more.txt', 'more')", "1"},
                 std::pair{"SELECT string_agg(n, ',' ORDER BY n) FROM \"SYSDBFILESYSTEM\".vlt_list('/docs') n",
                           "diary.txt,more.txt"},
                 std::pair{"SELECT count(*) FROM domain.tables WHERE tablename = 'MY_INODE'", "1"}}) {
            const auto answer = session.run(sql);
            EXPECT_TRUE(answer.ok) << sql << "\n" << answer.error.toStdString();
            EXPECT_EQ(first(answer), expected) << sql;
        }
        OdbcQuery admin(restored.superuser());
        const QString supportOwners = QStringLiteral(
            "SELECT count(DISTINCT owner) FROM (SELECT relowner AS owner FROM pg_class WHERE relnamespace = ANY (%1) "
            "UNION ALL SELECT proowner FROM pg_proc WHERE pronamespace = ANY (%1)) o")
            .arg("ARRAY(SELECT oid FROM pg_namespace WHERE nspname IN ('domain', 'sysdba', 'sysodbc', 'tessary', "
                 "'SYSDBFILESYSTEM'))");
        EXPECT_EQ(first(admin.run(supportOwners)), "1");
        EXPECT_TRUE(restored.setUp(error)) << error.toStdString();
        EXPECT_EQ(first(admin.run(supportOwners)), "1");
    }
}

}  // namespace
