#include "benchsession.h"

#include "dblayer/functions.h"

#include <QFile>

#include <cstdlib>
#include <stdexcept>

namespace BenchSupport {

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string("missing environment variable ") + name);
    return value;
}

double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

Session::Session()
{
    manager.setPoolingMode(TessaryDBL::WA_DBC_EXCL_AUTOCOMMIT_OFF);
    manager.setDriver(QStringLiteral("TESSARYODBC"));
    manager.setDbServer(QString::fromStdString(env("PGHOST") + ":" + env("PGPORT")));
    manager.setDataBase(QString::fromStdString(env("PGDATABASE")));
    manager.setUid(QString::fromStdString(env("PGUSER")));
    manager.setPwd(QString::fromStdString(env("PGPASSWORD")));
    manager.setProtWindow(&protocol);
    manager.setStatusVerbose(false);
    if (!manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, connection))
        throw std::runtime_error("cannot connect to the benchmark cluster");
}

Session::~Session()
{
    connection.reset();
    manager.disconnect();
}

void Session::execute(const QString& statement)
{
    TessaryDBL::Functions functions;
    functions.setConnection(connection);
    functions.setAsyncExecution(false);
    if (!functions.fullExecDirectStmt(statement, TessaryDBL::Internal))
        throw std::runtime_error("failed: " + statement.toStdString());
}

}  // namespace BenchSupport
