/*
 * Creates, prepares and drops a test's database, and creates its logins, by running SQL and the
 * set-up script through the test support helpers. An object only holds a name until make is
 * called; the set-up methods and the connect strings need the database to exist. The destructor
 * drops it even if make never ran.
 */
#include "dbsupport/owndatabase.h"

#include "support/testdb.h"
#include "util/functions.h"

#include <QCoreApplication>
#include <QDir>

namespace TessaryTest {

QString dbsetup()
{
    return qEnvironmentVariable("TESSARY_SOURCE_DIR") + QStringLiteral("/scripts/dbsetup");
}

QString quoted(const QString& name)
{
    return TessaryUtil::Functions::quoteIdentifier(name);
}

QString literal(const QString& text)
{
    return TessaryUtil::Functions::quoteLiteralForScript(text);
}

// The process id keeps parallel test runs apart, but two live objects with one stem share a
// database. The SQL here uses the name unquoted, so the stem must be a plain lower-case
// identifier.
OwnDatabase::OwnDatabase(const QString& stem)
    : name_(QStringLiteral("%1_%2").arg(stem).arg(QCoreApplication::applicationPid()))
{
}

OwnDatabase::~OwnDatabase()
{
    adminSql("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
}

bool OwnDatabase::make(QString& error) const
{
    const QString owner = quoted(testDatabase().user);
    // PostgreSQL cannot drop the database a session is in, hence "postgres". FORCE ends
    // connections still open to a leftover one.
    return psqlAsAdmin("postgres", "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)", error)
        && psqlAsAdmin("postgres", "CREATE DATABASE " + name_ + " OWNER " + owner, error);
}

bool OwnDatabase::setUp(QString& error) const
{
    return runAsAdmin(dbsetup(), {"-d", name_}, error);
}

bool OwnDatabase::setUpAsOwner(QString& error) const
{
    const auto& db = testDatabase();
    return runAs(db.user, db.password, dbsetup(), {"-d", name_}, error);
}

bool OwnDatabase::setUpAsEarlierForm(const QString& form, QString& error) const
{
    const QDir folder(qEnvironmentVariable("TESSARY_SOURCE_DIR") + QStringLiteral("/tests/dbsupport/fixtures/") + form);
    const QStringList files = folder.entryList({QStringLiteral("*.sql.txt")}, QDir::Files, QDir::Name);
    // Without this check a mistyped form would pass as a successful set-up.
    if (files.isEmpty()) {
        error = "no files in " + folder.path();
        return false;
    }
    for (const QString& file : files) {
        // Without ON_ERROR_STOP psql carries on after a failed statement and still exits with 0.
        if (!runAsAdmin("psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", name_, "-f", folder.filePath(file)}, error))
            return false;
    }
    return true;
}

bool OwnDatabase::admin(const QString& sql, QString& error) const
{
    return psqlAsAdmin(name_, sql, error);
}

QString OwnDatabase::connectString(const QString& user, const QString& password) const
{
    return testDatabase().odbcConnectString(user, password, name_);
}

QString OwnDatabase::superuser() const
{
    const auto& db = testDatabase();
    return connectString(db.adminUser, db.adminPassword);
}

QString OwnDatabase::owner() const
{
    const auto& db = testDatabase();
    return connectString(db.user, db.password);
}

void Login::create() const
{
    // CREATE ROLE fails if the role exists, as after an interrupted run.
    dropRole(name);
    adminSql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(quoted(name), literal(password)));
}

}  // namespace TessaryTest
