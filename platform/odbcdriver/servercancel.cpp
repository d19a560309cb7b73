/*
 * Sends pg_cancel_backend for one server process over a side session opened with libpq. The first
 * cancel opens that session, later ones reuse it, and one that has gone bad is replaced. Each
 * failing step goes through one lambda, which fills the caller's records if given and returns
 * false.
 */
#include "platform/odbcdriver/servercancel.h"

#include "platform/odbcdriver/libpqondemand.h"

namespace OdbcDriver {

struct ServerCancel::Session {
    const LibPq& pq;
    PGconn* connection = nullptr;
    explicit Session(const LibPq& library) : pq(library) {}
    ~Session()
    {
        if (connection) pq.finish(connection);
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
    const LibPq* pq = libPq();
    if (!pq) return fail(QStringLiteral("the PostgreSQL client library could not be loaded"));
    // Storing the new Session destroys the old one, whose destructor finishes the broken
    // connection.
    if (!session_ || pq->status(session_->connection) != CONNECTION_OK) {
        session_ = std::make_unique<Session>(*pq);
        session_->connection = pq->connectdb(conninfo_.toUtf8().constData());
        if (pq->status(session_->connection) != CONNECTION_OK) {
            // The message belongs to the connection, so it is copied before reset() finishes that
            // connection.
            const QString why = QString::fromUtf8(pq->errorMessage(session_->connection)).trimmed();
            session_.reset();
            return fail(why);
        }
    }
    const QByteArray pid = QByteArray::number(pid_);
    const char* values[] = {pid.constData()};
    PGresult* result =
        pq->execParams(session_->connection, "SELECT pg_cancel_backend($1::integer)", 1, nullptr, values, nullptr, nullptr, 0);
    const bool sent = pq->resultStatus(result) == PGRES_TUPLES_OK;
    // Copied as well before clear() frees the result that owns the text.
    const QString why = QString::fromUtf8(pq->resultErrorMessage(result)).trimmed();
    pq->clear(result);
    return sent || fail(why);
}

}  // namespace OdbcDriver
