#pragma once

#include <QString>
#include <QStringList>

namespace TessaryTest {

// Parameters of the private test cluster, read from the environment that
// scripts/with-testdb sets up.
struct TestDatabase {
    QString host;
    int port = 0;
    QString user;
    QString password;
    QString database;
    QString adminUser;
    QString adminPassword;

    // "host:port", the server node as the workbench spells it.
    QString serverNode() const;
    // An ODBC connect string for driver TESSARYODBC.
    QString odbcConnectString(const QString& user, const QString& password) const;
    QString odbcConnectString() const { return odbcConnectString(this->user, password); }
    // The same for another database of the cluster.
    QString odbcConnectString(const QString& user, const QString& password, const QString& otherDatabase) const;
};

// The test cluster, or a failed test assertion when the environment lacks it.
const TestDatabase& testDatabase();

// Runs SQL as the cluster's superuser through psql; returns psql's output, or
// a null string on failure (reported as a test failure).
QString adminSql(const QString& sql);

// Runs a program of PostgreSQL's client (psql, pg_dump, scripts/dbsetup) as
// the login `user`, with the cluster's host, port and that user before
// `arguments`; false when it did not finish well, with what it wrote to its
// error output in `error`.
bool runAs(const QString& user, const QString& password, const QString& program, const QStringList& arguments,
           QString& error);
// The same as the cluster's superuser.
bool runAsAdmin(const QString& program, const QStringList& arguments, QString& error);

// Runs `sql` in `database` through psql, which stops at the first error, as
// the login `user` or as the cluster's superuser; false with psql's error.
bool psqlAs(const QString& user, const QString& password, const QString& database, const QString& sql,
            QString& error);
bool psqlAsAdmin(const QString& database, const QString& sql, QString& error);

// Ends the sessions of the login role `role` and drops it with its schema,
// its entry among the exclusive users and everything it owns; a role that
// does not exist is no error.
void dropRole(const QString& role);

}  // namespace TessaryTest
