#pragma once

#include "platform/sqldialect/sqltokens.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QString>

// The login roles the session tests connect as, on the test cluster.
namespace ShellTest {

struct Role {
    const char* name;
    const char* options;  // of CREATE ROLE
    bool exclusive;       // listed in domain.exclusive_users
};

// The application name of this process's sessions.
inline QString applicationName()
{
    return QString("Tessary %1").arg(QCoreApplication::applicationPid());
}

// Creates the role afresh with `password`, even when an earlier run left it
// owning objects.
inline void createRole(const Role& role, const QString& password)
{
    TessaryTest::dropRole(role.name);
    TessaryTest::adminSql(QString("CREATE ROLE %1 LOGIN PASSWORD %2 %3;")
                              .arg(SqlDialect::quoteName(QString(role.name)), SqlDialect::quoteLiteral(password),
                                   role.options));
    if (role.exclusive)
        TessaryTest::adminSql(QString("INSERT INTO domain.exclusive_users VALUES (%1) ON CONFLICT DO NOTHING")
                                  .arg(SqlDialect::quoteLiteral(QString(role.name))));
}

// Backends of this process logged in as `role`.
inline int backends(const Role& role)
{
    return TessaryTest::adminSql(QString("SELECT count(*) FROM pg_stat_activity WHERE usename = %1 "
                                         "AND application_name = %2")
                                     .arg(SqlDialect::quoteLiteral(QString(role.name)),
                                          SqlDialect::quoteLiteral(applicationName())))
        .toInt();
}

}  // namespace ShellTest
