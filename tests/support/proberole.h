#pragma once

#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "support/testconnections.h"
#include "util/functions.h"

#include <QString>

namespace TessaryTest {

// A login role of a test's own, with a schema of its own, so the test may end
// its sessions and refuse its logins without touching any other test.
class ProbeRole {
public:
    ProbeRole(QString name, QString password) : name_(std::move(name)), password_(std::move(password)) {}

    const QString& name() const { return name_; }
    QString quoted() const { return TessaryUtil::Functions::quoteIdentifier(name_); }
    QString literal() const { return TessaryUtil::Functions::quoteLiteralForScript(name_); }

    // Drops what an earlier run left, then creates the role and its schema.
    void create() const
    {
        drop();
        TessaryTest::adminSql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2; "
                                             "GRANT CONNECT, CREATE ON DATABASE %3 TO %1; "
                                             "CREATE SCHEMA AUTHORIZATION %1;")
                                  .arg(quoted(), TessaryUtil::Functions::quoteLiteralForScript(password_),
                                       TessaryUtil::Functions::quoteIdentifier(TessaryTest::testDatabase().database)));
    }

    // Ends the role's sessions and drops it with everything it owns.
    void drop() const
    {
        TessaryTest::adminSql(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = %2; "
                           "DELETE FROM domain.exclusive_users WHERE username = %2; "
                           "DROP SCHEMA IF EXISTS %1 CASCADE; "
                           "DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = %2) THEN "
                           "EXECUTE 'DROP OWNED BY ' || quote_ident(%2); "
                           "EXECUTE 'DROP ROLE ' || quote_ident(%2); END IF; END $$;")
                .arg(quoted(), literal()));
    }

    // The session signs in as this role, on the test database, with one
    // exclusive connection per request and auto commit off.
    void signIn(TessaryDBL::Connections& manager) const
    {
        TessaryTest::useTestDatabase(manager, name_, password_);
    }

    // Ends every session of the role.
    void endSessions() const
    {
        TessaryTest::adminSql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = " + literal());
    }

    void refuseLogins() const { TessaryTest::adminSql("ALTER ROLE " + quoted() + " NOLOGIN"); }

private:
    QString name_;
    QString password_;
};

}  // namespace TessaryTest
