// A database restored from a dump comes without the search path setting that
// scripts/dbsetup gives it; the workbench's statements that name catalog views
// without their schema (viewdefs, synonyms, ...) still find them, through the
// real driver on the private cluster.
#include "driverconnection.h"

#include "platform/odbcdriver/internalquery.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace D = OdbcDriver;

namespace {

QString named(const char* stem)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(stem)).arg(QCoreApplication::applicationPid());
}

using TessaryTest::psqlAsAdmin;

// The first value `sql` reads on `dbc`, "<none>" for none or a failure.
std::string lookup(SQLHDBC dbc, const QString& sql)
{
    return D::lookupInternal(dbc, sql).value_or(QStringLiteral("<none>")).toStdString();
}

class CatalogPath : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString error;
        for (const QString& database : {dumped, restored})
            ASSERT_TRUE(psqlAsAdmin("postgres", "DROP DATABASE IF EXISTS " + database + " WITH (FORCE)", error)) << error.toStdString();
        ASSERT_TRUE(psqlAsAdmin("postgres", "CREATE DATABASE " + dumped, error)) << error.toStdString();
        const QString dbsetup = qEnvironmentVariable("TESSARY_SOURCE_DIR") + "/scripts/dbsetup";
        ASSERT_TRUE(TessaryTest::runAsAdmin(dbsetup, {"-d", dumped}, error)) << error.toStdString();
        ASSERT_TRUE(psqlAsAdmin(dumped, R"SQL(
CREATE SCHEMA "Kept";
CREATE TABLE "Kept"."T" (id integer PRIMARY KEY);
CREATE VIEW "Kept"."V" AS SELECT id FROM "Kept"."T";
GRANT USAGE ON SCHEMA "Kept" TO PUBLIC;
GRANT SELECT ON ALL TABLES IN SCHEMA "Kept" TO PUBLIC;
SET search_path = "Kept";
CALL tessary.create_synonym('S', NULL, 'T', false);
)SQL", error)) << error.toStdString();

        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.filePath("dump");
        ASSERT_TRUE(TessaryTest::runAsAdmin("pg_dump", {"-Fc", "-f", file, "-d", dumped}, error)) << error.toStdString();
        ASSERT_TRUE(psqlAsAdmin("postgres", "CREATE DATABASE " + restored, error)) << error.toStdString();
        ASSERT_TRUE(TessaryTest::runAsAdmin("pg_restore", {"-d", restored, file}, error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        QString error;
        for (const QString& database : {dumped, restored})
            psqlAsAdmin("postgres", "DROP DATABASE IF EXISTS " + database + " WITH (FORCE)", error);
    }

    // The test login's connection to `database` through the driver layer.
    static bool connect(DriverTest::DriverConnection& connection, const QString& database)
    {
        const auto& db = TessaryTest::testDatabase();
        return connection.connectWith(db.odbcConnectString(db.user, db.password, database));
    }

    static inline const QString dumped = named("tessary_dumped");
    static inline const QString restored = named("tessary_restored");
};

TEST_F(CatalogPath, ARestoredDatabaseFindsTheCatalogViewsWithoutTheirSchema)
{
    DriverTest::DriverConnection connection;
    ASSERT_TRUE(connect(connection, restored));
    const SQLHDBC dbc = connection.handle();
    // As the view and synonym definitions read them.
    EXPECT_EQ(lookup(dbc, "SELECT count(*) FROM viewdefs WHERE relationid = ANY (domain.relation_oids('Kept', 'V', 't'))"),
              "1");
    EXPECT_EQ(lookup(dbc, "SELECT tablename FROM synonyms WHERE synonymname = 'S' AND owner = 'Kept'"), "T");
    EXPECT_EQ(lookup(dbc, "SHOW search_path"), "\"$user\", public, domain");
}

TEST_F(CatalogPath, APathThatHoldsTheCatalogStaysAsItIs)
{
    const QString custom = named("tessary_pathuser");
    TessaryTest::dropRole(custom);
    QString error;
    ASSERT_TRUE(psqlAsAdmin(dumped, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'p'; "
                                            "ALTER ROLE %1 IN DATABASE %2 SET search_path = domain, public")
                                 .arg(custom, dumped),
                     error))
        << error.toStdString();
    for (const auto& [user, password, path] :
         {std::tuple{TessaryTest::testDatabase().user, TessaryTest::testDatabase().password,
                     QString("\"$user\", public, domain")},
          std::tuple{custom, QString("p"), QString("domain, public")}}) {
        DriverTest::DriverConnection connection;
        const auto& db = TessaryTest::testDatabase();
        ASSERT_TRUE(connection.connectWith(db.odbcConnectString(user, password, dumped)));
        EXPECT_EQ(lookup(connection.handle(), "SHOW search_path"), path.toStdString()) << user.toStdString();
    }
    TessaryTest::dropRole(custom);
}

// After each statement of the user's that changes the search path (run as
// the workbench runs the user's statements, directly or prepared), the
// statements that name the catalog views without their schema find them,
// and the path is the user's own with domain at its end; a change for one
// transaction ends with it.
TEST_F(CatalogPath, TheCatalogViewsAreFoundAfterTheUserChangesThePath)
{
    DriverTest::DriverConnection connection;
    ASSERT_TRUE(connect(connection, dumped));
    const SQLHDBC dbc = connection.handle();
    const struct {
        QStringList statements;
        const char* path;
        bool prepared = false;
    } changes[] = {
        {{"SET search_path = \"Kept\""}, "\"Kept\", domain"},
        {{"SET search_path TO DEFAULT"}, "\"$user\", public, domain"},
        {{"SET search_path = public"}, "public, domain", true},
        {{"RESET search_path"}, "\"$user\", public, domain"},
        {{"SELECT pg_catalog.set_config('search_path', 'public', false)"}, "public, domain"},
        {{"RESET ALL"}, "\"$user\", public, domain"},
        {{"SET SCHEMA 'Kept'"}, "\"Kept\", domain"},
        {{"DISCARD ALL"}, "\"$user\", public, domain"},
        {{"SET search_path = domain, \"Kept\""}, "domain, \"Kept\""},
        {{"BEGIN", "SET LOCAL search_path = public"}, "public, domain"},
        {{"COMMIT"}, "domain, \"Kept\""},
    };
    auto run = [&connection](const QString& statement, bool prepared) {
        const SQLHSTMT handle = connection.statement();
        SQLRETURN rc = SQL_ERROR;
        if (prepared) {
            std::u16string text = D::toWide(statement);
            rc = D::SQLPrepareW(handle, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()));
            if (SQL_SUCCEEDED(rc)) rc = D::SQLExecute(handle);
        } else {
            rc = DriverTest::execDirect(handle, statement);
        }
        D::SQLFreeStmt(handle, SQL_CLOSE);
        return SQL_SUCCEEDED(rc);
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.statements.join("; ").toStdString());
        for (const QString& statement : change.statements)
            ASSERT_TRUE(run(statement, change.prepared)) << statement.toStdString();
        EXPECT_EQ(lookup(dbc, "SHOW search_path"), change.path);
        EXPECT_EQ(lookup(dbc, "SELECT count(*) FROM viewdefs WHERE relationid = ANY (domain.relation_oids('Kept', 'V', 't'))"),
                  "1");
        EXPECT_EQ(lookup(dbc, "SELECT tablename FROM synonyms WHERE synonymname = 'S' AND owner = 'Kept'"), "T");
    }
}

// In a database without the support, a schema named domain that a role
// made, with a function that matches a varchar argument better than
// pg_catalog's, stays off the connection's path.
TEST_F(CatalogPath, ADomainTheSupportDidNotMakeStaysOffThePath)
{
    const QString plain = named("tessary_plain");
    const auto& db = TessaryTest::testDatabase();
    QString error;
    ASSERT_TRUE(psqlAsAdmin("postgres", "DROP DATABASE IF EXISTS " + plain + " WITH (FORCE)", error)) << error.toStdString();
    ASSERT_TRUE(psqlAsAdmin("postgres", QStringLiteral("CREATE DATABASE %1 OWNER \"%2\"").arg(plain, db.user), error))
        << error.toStdString();
    ASSERT_TRUE(TessaryTest::psqlAs(db.user, db.password, plain, R"SQL(
CREATE SCHEMA domain;
CREATE FUNCTION domain.lower(varchar) RETURNS text LANGUAGE sql AS $$SELECT 'planted'$$;
GRANT USAGE ON SCHEMA domain TO PUBLIC;
CREATE TABLE public.words (v varchar);
INSERT INTO public.words VALUES ('ABC');
)SQL", error))
        << error.toStdString();
    {
        DriverTest::DriverConnection connection;
        ASSERT_TRUE(connection.connectWith(db.odbcConnectString(db.adminUser, db.adminPassword, plain)));
        EXPECT_EQ(lookup(connection.handle(), "SHOW search_path"), "\"$user\", public");
        EXPECT_EQ(lookup(connection.handle(), "SELECT lower(v) FROM public.words"), "abc");
    }
    psqlAsAdmin("postgres", "DROP DATABASE IF EXISTS " + plain + " WITH (FORCE)", error);
}

}  // namespace
