/*
 * Gives tests the settings of a PostgreSQL cluster and runs SQL and client programs against it.
 * The settings come from the environment, and each command runs in a child process that gets its
 * password through PGPASSWORD rather than its arguments. adminSql() returns the output and records
 * a test failure itself, while runAs() and the helpers built on it return a bool and the error
 * text, so a test can also expect a refusal.
 */
#include "support/testdb.h"

#include <QProcess>
#include <QRegularExpression>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace TessaryTest {

QString TestDatabase::serverNode() const
{
    return QStringLiteral("%1:%2").arg(host).arg(port);
}

QString TestDatabase::odbcConnectString(const QString& user, const QString& password) const
{
    // The test role and database have plain names; the driver takes braces
    // around the password only.
    QString bracedPassword = password;
    // A closing brace inside the braces is doubled: a}b is sent as {a}}b}.
    bracedPassword.replace("}", "}}");
    // The last arg() call fills its three values in one pass, so a %1 inside the password stays as
    // it is.
    return QStringLiteral("DRIVER={TESSARYODBC};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD={%5}")
        .arg(host).arg(port).arg(database, user, bracedPassword);
}

QString TestDatabase::odbcConnectString(const QString& user, const QString& password,
                                        const QString& otherDatabase) const
{
    // Matching the whole DATABASE entry leaves a user of the same name alone.
    return odbcConnectString(user, password)
        .replace(QStringLiteral(";DATABASE=%1;").arg(database), QStringLiteral(";DATABASE=%1;").arg(otherDatabase));
}

const TestDatabase& testDatabase()
{
    // Read once, on the first call; later changes to the environment are not seen here. A missing
    // or non-numeric port becomes 0.
    static const TestDatabase db = [] {
        const auto env = QProcessEnvironment::systemEnvironment();
        TestDatabase d;
        d.host = env.value("PGHOST");
        d.port = env.value("PGPORT").toInt();
        d.user = env.value("PGUSER");
        d.password = env.value("PGPASSWORD");
        d.database = env.value("PGDATABASE");
        d.adminUser = env.value("TESSARY_TEST_ADMIN_USER");
        d.adminPassword = env.value("TESSARY_TEST_ADMIN_PASSWORD");
        return d;
    }();
    // Checked on every call, not just the first, so each test that needs the cluster reports its
    // absence.
    EXPECT_FALSE(db.host.isEmpty()) << "no test cluster in the environment (run through scripts/with-testdb)";
    return db;
}

QString adminSql(const QString& text)
{
    // Test programs run side by side on one cluster, and concurrent changes
    // of roles and grants fail ("tuple concurrently updated"): such changes
    // take one lock for their transaction.
    static const QRegularExpression roleChange(QStringLiteral("\\b(ROLE|GRANT|REVOKE|OWNED)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    // psql sends the whole -c string as one request, which the server runs as one transaction
    // unless the text controls transactions itself. The lock therefore covers all the statements
    // and is released when they end.
    const QString sql =
        roleChange.match(text).hasMatch() ? QStringLiteral("SELECT pg_advisory_xact_lock(28028); ") + text : text;
    const auto& db = testDatabase();
    QProcess psql;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", db.adminPassword);
    psql.setProcessEnvironment(env);
    psql.start("psql", {"-X", "-q", "-A", "-t", "-v", "ON_ERROR_STOP=1", "-h", db.host, "-p", QString::number(db.port),
                        "-U", db.adminUser, "-d", db.database, "-c", sql});
    psql.waitForFinished(60000);
    if (psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0) {
        ADD_FAILURE() << "psql failed: " << psql.readAllStandardError().toStdString();
        return {};
    }
    // Trimming also removes the empty row that the lock query may print.
    return QString::fromUtf8(psql.readAllStandardOutput()).trimmed();
}

bool runAs(const QString& user, const QString& password, const QString& program, const QStringList& arguments,
           QString& error)
{
    const auto& db = testDatabase();
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", password);
    process.setProcessEnvironment(env);
    process.start(program, QStringList{"-h", db.host, "-p", QString::number(db.port), "-U", user} + arguments);
    // A program that does not start or runs past two minutes counts as failed. The error text is
    // filled on success too, and may then hold warnings.
    const bool finished = process.waitForFinished(120000);
    error = QString::fromUtf8(process.readAllStandardError());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool runAsAdmin(const QString& program, const QStringList& arguments, QString& error)
{
    const auto& db = testDatabase();
    return runAs(db.adminUser, db.adminPassword, program, arguments, error);
}

bool psqlAs(const QString& user, const QString& password, const QString& database, const QString& sql,
            QString& error)
{
    return runAs(user, password, "psql", {"-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", database, "-c", sql}, error);
}

bool psqlAsAdmin(const QString& database, const QString& sql, QString& error)
{
    const auto& db = testDatabase();
    return psqlAs(db.adminUser, db.adminPassword, database, sql, error);
}

void dropRole(const QString& role)
{
    const QString quoted = '"' + QString(role).replace('"', "\"\"") + '"';
    const QString literal = '\'' + QString(role).replace('\'', "''") + '\'';
    // DROP OWNED also revokes the role's grants in this database, which would otherwise block DROP
    // ROLE. It fails for an unknown role, hence the existence check, which lets this run for a
    // role that is already gone.
    adminSql(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = %2; "
                            "DELETE FROM domain.exclusive_users WHERE username = %2; "
                            "DROP SCHEMA IF EXISTS %1 CASCADE; "
                            "DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = %2) THEN "
                            "EXECUTE 'DROP OWNED BY ' || quote_ident(%2); "
                            "EXECUTE 'DROP ROLE ' || quote_ident(%2); END IF; END $$;")
                 .arg(quoted, literal));
}

}  // namespace TessaryTest
