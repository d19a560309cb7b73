// The set-up over databases prepared before it: by an earlier form of the
// set-up, by other roles first, with settings of their own, and restored
// from a backup. Each test has databases of its own on the private cluster,
// owned by the test role (the database owner), and logins of its own.
#include "dbsupport/odbc_query.h"
#include "dbsupport/owndatabase.h"
#include "support/testdb.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TessaryTest::first;
using TessaryTest::Login;
using TessaryTest::OdbcQuery;
using TessaryTest::OwnDatabase;

namespace {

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

}  // namespace
