#include "platform/odbcdriver/servercancel.h"

#include <libpq-fe.h>

namespace OdbcDriver {

struct ServerCancel::Session {
    PGconn* connection = nullptr;
    ~Session()
    {
        if (connection) PQfinish(connection);
    }
};

ServerCancel::ServerCancel(QString conninfo, qint64 pid) : conninfo_(std::move(conninfo)), pid_(pid) {}

ServerCancel::~ServerCancel() = default;

bool ServerCancel::cancel(DiagRecords* errors)
{
    auto fail = [errors](const QString& why) {
        if (errors)
            *errors = {makeRecord(QStringLiteral("HY000"), QStringLiteral("The cancel did not reach the server"),
                                  QStringLiteral("The cancel did not reach the server: ") + why)};
        return false;
    };
    if (!session_ || PQstatus(session_->connection) != CONNECTION_OK) {
        session_ = std::make_unique<Session>();
        session_->connection = PQconnectdb(conninfo_.toUtf8().constData());
        if (PQstatus(session_->connection) != CONNECTION_OK) {
            const QString why = QString::fromUtf8(PQerrorMessage(session_->connection)).trimmed();
            session_.reset();
            return fail(why);
        }
    }
    const QByteArray pid = QByteArray::number(pid_);
    const char* values[] = {pid.constData()};
    PGresult* result =
        PQexecParams(session_->connection, "SELECT pg_cancel_backend($1::integer)", 1, nullptr, values, nullptr, nullptr, 0);
    const bool sent = PQresultStatus(result) == PGRES_TUPLES_OK;
    const QString why = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    PQclear(result);
    return sent || fail(why);
}

}  // namespace OdbcDriver
