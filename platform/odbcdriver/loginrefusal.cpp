#include "platform/odbcdriver/loginrefusal.h"

#include <QRegularExpression>

#include <libpq-fe.h>
#include <poll.h>

namespace OdbcDriver {

QString loginRefusalState(const QString& conninfo)
{
    PGconn* connection = PQconnectStart(conninfo.toUtf8().constData());
    if (!connection) return {};
    // The verbose form of the server's message carries its SQL state.
    PQsetErrorVerbosity(connection, PQERRORS_VERBOSE);
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    while (PQstatus(connection) != CONNECTION_BAD && status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        pollfd socket{PQsocket(connection), short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (::poll(&socket, 1, 5000) <= 0) break;
        status = PQconnectPoll(connection);
    }
    QString state;
    if (PQstatus(connection) == CONNECTION_BAD) {
        static const QRegularExpression severityAndState(QStringLiteral("[A-Z]+:\\s+([0-9A-Z]{5}):\\s"));
        state = severityAndState.match(QString::fromUtf8(PQerrorMessage(connection))).captured(1);
    }
    PQfinish(connection);
    return state;
}

}  // namespace OdbcDriver
