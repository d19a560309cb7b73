#include "platform/odbcdriver/errorposition.h"

#include <libpq-fe.h>

namespace OdbcDriver {

struct ErrorPositionFinder::Session {
    PGconn* connection = nullptr;
    ~Session()
    {
        if (connection) PQfinish(connection);
    }
};

ErrorPositionFinder::ErrorPositionFinder(QString conninfo) : conninfo_(std::move(conninfo)) {}

ErrorPositionFinder::~ErrorPositionFinder() = default;

int ErrorPositionFinder::position(const QString& statement, const QString& sqlState)
{
    if (!sqlState.startsWith(QStringLiteral("42"))) return 0;
    if (!session_ || PQstatus(session_->connection) != CONNECTION_OK) {
        session_ = std::make_unique<Session>();
        session_->connection = PQconnectdb(conninfo_.toUtf8().constData());
        if (PQstatus(session_->connection) != CONNECTION_OK) {
            session_.reset();
            return 0;
        }
    }
    PGresult* result = PQprepare(session_->connection, "", statement.toUtf8().constData(), 0, nullptr);
    int found = 0;
    if (PQresultStatus(result) == PGRES_FATAL_ERROR &&
        QString::fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE)) == sqlState) {
        if (const char* position = PQresultErrorField(result, PG_DIAG_STATEMENT_POSITION)) found = atoi(position);
    }
    PQclear(result);
    return found;
}

}  // namespace OdbcDriver
