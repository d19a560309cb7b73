/*
 * Recovers an error's position by preparing the refused statement again on a libpq connection of
 * its own. That connection opens at the first state of class 42, stays in session_ for later
 * calls, and is replaced once its status is no longer good.
 */
#include "platform/odbcdriver/errorposition.h"

#include "platform/odbcdriver/libpqondemand.h"

namespace OdbcDriver {

struct ErrorPositionFinder::Session {
    const LibPq& pq;
    PGconn* connection = nullptr;
    explicit Session(const LibPq& library) : pq(library) {}
    ~Session()
    {
        if (connection) pq.finish(connection);
    }
};

ErrorPositionFinder::ErrorPositionFinder(QString conninfo) : conninfo_(std::move(conninfo)) {}

ErrorPositionFinder::~ErrorPositionFinder() = default;

int ErrorPositionFinder::position(const QString& statement, const QString& sqlState)
{
    const LibPq* pq = libPq();
    if (!sqlState.startsWith(QStringLiteral("42")) || !pq) return 0;
    if (!session_ || pq->status(session_->connection) != CONNECTION_OK) {
        session_ = std::make_unique<Session>(*pq);
        session_->connection = pq->connectdb(conninfo_.toUtf8().constData());
        if (pq->status(session_->connection) != CONNECTION_OK) {
            session_.reset();
            return 0;
        }
    }
    PGresult* result = pq->prepare(session_->connection, "", statement.toUtf8().constData(), 0, nullptr);
    int found = 0;
    // The position counts only when the side session fails the same way: a temporary table of the
    // caller's session is unknown here and gives 42P01, not the 42703 reported there.
    if (pq->resultStatus(result) == PGRES_FATAL_ERROR &&
        QString::fromUtf8(pq->resultErrorField(result, PG_DIAG_SQLSTATE)) == sqlState) {
        if (const char* position = pq->resultErrorField(result, PG_DIAG_STATEMENT_POSITION)) found = atoi(position);
    }
    pq->clear(result);
    return found;
}

}  // namespace OdbcDriver
