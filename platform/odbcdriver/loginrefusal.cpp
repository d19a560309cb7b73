/*
 * Logs in once more through libpq's non-blocking connect and, when that attempt fails, reads the
 * server's SQL state out of the error text.
 */
#include "platform/odbcdriver/loginrefusal.h"

#include "platform/odbcdriver/libpqondemand.h"

#include <QRegularExpression>

#include <poll.h>

namespace OdbcDriver {

QString loginRefusalState(const QString& conninfo)
{
    const LibPq* pq = libPq();
    if (!pq) return {};
    PGconn* connection = pq->connectStart(conninfo.toUtf8().constData());
    if (!connection) return {};
    // The verbose form of the server's message carries its SQL state.
    pq->setErrorVerbosity(connection, PQERRORS_VERBOSE);
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (pq->status(connection) != CONNECTION_BAD && status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        pollfd socket{pq->socket(connection), short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        // Five seconds bound each wait, not the whole login; a timeout leaves the status short of
        // CONNECTION_BAD, so the answer is empty.
        if (::poll(&socket, 1, 5000) <= 0) break;
        status = pq->connectPoll(connection);
    }
    QString state;
    if (pq->status(connection) == CONNECTION_BAD) {
        // From "FATAL:  28P01: password ..." this captures 28P01; text without a state gives an
        // empty answer.
        static const QRegularExpression severityAndState(QStringLiteral("[A-Z]+:\\s+([0-9A-Z]{5}):\\s"));
        state = severityAndState.match(QString::fromUtf8(pq->errorMessage(connection))).captured(1);
    }
    pq->finish(connection);
    return state;
}

}  // namespace OdbcDriver
