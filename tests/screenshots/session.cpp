/*
 * Builds one database session from the PG* environment variables and lends its parts to callers as
 * shared pointers. The global info exists from construction, but the connection stays null until
 * open() has filled it. Teardown runs in the destructor body, before the members themselves go.
 */
#include "session.h"

#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "management/session/globalinfo.h"
#include "platform/sqleditor/tessarydsqlinput.h"

#include <QProcessEnvironment>

namespace TessaryScreens {

struct SampleSession::Parts {
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> connection;
};

SampleSession::SampleSession() : parts_(std::make_unique<Parts>()) {}

SampleSession::~SampleSession()
{
    // Drops this object's reference first, then disconnects the manager while the protocol object,
    // whose address open() passed to it, still exists.
    parts_->connection.reset();
    if (auto manager = parts_->globalInfo->conMan())
        manager->disconnect();
}

bool SampleSession::open(QString& error)
{
    const auto env = QProcessEnvironment::systemEnvironment();
    // Unset and empty count alike here, and the manager is left untouched; a missing user or
    // password is passed on as an empty string.
    if (env.value("PGHOST").isEmpty() || env.value("PGDATABASE").isEmpty()) {
        error = QStringLiteral("no database in the environment (PGHOST, PGPORT, PGDATABASE, PGUSER, PGPASSWORD)");
        return false;
    }
    auto manager = parts_->globalInfo->conMan();
    manager->setPoolingMode(TessaryDBL::WA_DBC_EXCL_AUTOCOMMIT_OFF);
    manager->setDriver(QStringLiteral("TESSARYODBC"));
    // The default applies only when PGPORT is unset: PGHOST=localhost alone gives
    // "localhost:5432".
    manager->setDbServer(env.value("PGHOST") + QLatin1Char(':') + env.value("PGPORT", "5432"));
    manager->setDataBase(env.value("PGDATABASE"));
    manager->setUid(env.value("PGUSER"));
    manager->setPwd(env.value("PGPASSWORD"));
    manager->setProtWindow(&parts_->protocol);
    if (!manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                parts_->connection)) {
        error = QStringLiteral("cannot connect to %1 on %2").arg(manager->dataBase(), manager->dbServer());
        return false;
    }
    return true;
}

std::shared_ptr<TessaryMan::GlobalInfo> SampleSession::globalInfo()
{
    return parts_->globalInfo;
}

std::shared_ptr<TessaryDBL::Connection> SampleSession::sessionConnection()
{
    return parts_->connection;
}

}  // namespace TessaryScreens
