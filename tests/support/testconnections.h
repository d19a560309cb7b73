#pragma once

#include "dblayer/connections.h"
#include "support/testdb.h"

namespace TessaryTest {

// Points `manager` at the private test database as `user`: exclusive
// connections through the workbench's driver, as a session opens them.
inline void useTestDatabase(TessaryDBL::Connections& manager, const QString& user, const QString& password)
{
    const auto& db = testDatabase();
    manager.setPoolingMode(TessaryDBL::WA_DBC_EXCL_AUTOCOMMIT_OFF);
    manager.setDriver(QStringLiteral("TESSARYODBC"));
    manager.setDbServer(db.serverNode());
    manager.setDataBase(db.database);
    manager.setUid(user);
    manager.setPwd(password);
}

// The same as the cluster's own user.
inline void useTestDatabase(TessaryDBL::Connections& manager)
{
    useTestDatabase(manager, testDatabase().user, testDatabase().password);
}

}  // namespace TessaryTest
