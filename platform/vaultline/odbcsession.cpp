/*
 * Runs SQL over one ODBC connection and collects the whole result in memory before returning. A
 * session must be connected before run() can work; run() then binds the parameters, executes the
 * text and reads the rows through readColumn(). Failures are turned into a DbFailure by
 * diagnostics(), and its kind steers the session: when executing or fetching reports a lost
 * connection, the session disconnects itself, so later runs fail at once until connect() is called
 * again.
 */
#include "platform/vaultline/odbcsession.h"

#include <sqlext.h>
#include <sqlucode.h>

#include <memory>

namespace PlatformVaultline {

namespace {

// Lends the string's own UTF-16 buffer to ODBC without copying, so the pointer is good only while
// `text` lives unchanged. The buffer ends in a zero, which is what lets callers pass SQL_NTS as
// the length.
SQLWCHAR* wide(const QString& text)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<ushort*>(text.utf16()));
}

// The message is searched as well as the state, so a timeout reported under a general state is
// still recognised.
bool isTimeout(const QString& state, const QString& text)
{
    // Statement or lock timeout of the server, or a lock that could not be had.
    return state == u"57014" || state == u"55P03" || state.startsWith(u"HYT")
           || text.contains(u"statement timeout") || text.contains(u"lock timeout")
           || text.contains(u"could not obtain lock");
}

// diagnostics() asks this before isTimeout(), so an error that matches both counts as a lost
// connection.
bool isConnectionLoss(const QString& state, const QString& text)
{
    return state.startsWith(u"08") || state == u"57P01" || text.contains(u"terminating connection")
           || text.contains(u"server closed the connection") || text.contains(u"connection is closed")
           || text.contains(u"could not send data") || text.contains(u"no connection to the server");
}

// unique_ptr skips the deleter for a null pointer, so a statement released early with reset() is
// not freed again at the end of the scope.
struct StatementDeleter {
    void operator()(void* stmt) const
    {
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
};
using Statement = std::unique_ptr<void, StatementDeleter>;

// Reads one column of the current row in pieces.
bool readColumn(SQLHSTMT stmt, SQLUSMALLINT column, bool binary, QVariant& value)
{
    const SQLSMALLINT cType = binary ? SQL_C_BINARY : SQL_C_WCHAR;
    // The driver ends each text piece with a zero that counts against the buffer, so a piece of
    // text carries at most 65534 of the 65536 bytes.
    const SQLLEN terminator = binary ? 0 : SQLLEN(sizeof(SQLWCHAR));
    QByteArray collected;
    char buffer[65536];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, cType, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            return false;
        if (indicator == SQL_NULL_DATA) {
            value = QVariant();
            return true;
        }
        const SQLLEN room = SQLLEN(sizeof buffer) - terminator;
        // The indicator tells what was left before this call, not what was delivered. A text of
        // 80000 bytes reports 80000 first, so 65534 bytes are taken; the second call reports
        // 14466, takes them all and returns SQL_SUCCESS, which ends the loop.
        const SQLLEN piece = (indicator == SQL_NO_TOTAL || indicator > room) ? room : indicator;
        collected.append(buffer, piece);
        if (rc == SQL_SUCCESS)
            break;
    }
    if (binary)
        value = collected;
    else
        value = QString::fromUtf16(reinterpret_cast<const char16_t*>(collected.constData()),
                                   collected.size() / qsizetype(sizeof(char16_t)));
    return true;
}

}  // namespace

OdbcSession::OdbcSession()
{
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    // The version must be set before a connection handle can be allocated from this environment.
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

OdbcSession::~OdbcSession()
{
    disconnect();
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

bool OdbcSession::connect(const QString& connectString, DbFailure& failure)
{
    // An earlier connection is given up first, since its handle would otherwise be overwritten and
    // leak.
    disconnect();
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    const SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, wide(connectString), SQL_NTS, nullptr, 0, nullptr,
                                           SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostics belong to the handle and must be read before it is freed. The kind is
        // then overwritten: a failed connect counts as ConnectionLost whatever the driver said.
        failure = diagnostics(SQL_HANDLE_DBC, dbc_);
        failure.kind = DbFailure::Kind::ConnectionLost;
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        dbc_ = SQL_NULL_HDBC;
        return false;
    }
    connected_ = true;
    return true;
}

void OdbcSession::disconnect()
{
    if (dbc_ == SQL_NULL_HDBC)
        return;
    if (connected_)
        SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    dbc_ = SQL_NULL_HDBC;
    connected_ = false;
}

bool OdbcSession::run(const QString& sql, const std::vector<DbParameter>& parameters, std::vector<DbRow>& rows,
                      DbFailure& failure)
{
    // Rows fetched before a later failure stay in `rows`, so callers should use them only when the
    // result is true.
    rows.clear();
    if (!connected_) {
        failure = {DbFailure::Kind::ConnectionLost, {}, QStringLiteral("There is no connection to the database.")};
        return false;
    }
    SQLHSTMT raw = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &raw))) {
        // There is no statement handle to ask yet, so the error is read from the connection.
        failure = diagnostics(SQL_HANDLE_DBC, dbc_);
        if (failure.kind == DbFailure::Kind::ConnectionLost)
            disconnect();
        return false;
    }
    Statement stmt(raw);
    // A lost connection is ended here; its statement goes first, since a
    // statement freed after its connection frees freed memory.
    auto failed = [&] {
        failure = diagnostics(SQL_HANDLE_STMT, raw);
        if (failure.kind == DbFailure::Kind::ConnectionLost) {
            stmt.reset();
            disconnect();
        }
        return false;
    };

    // The bound values must live until the statement has run.
    std::vector<SQLLEN> lengths(parameters.size());
    // Both vectors get their full size up front, because ODBC keeps pointers to their elements and
    // growing them would move those.
    std::vector<qint64> integers(parameters.size());
    for (size_t i = 0; i < parameters.size(); ++i) {
        const auto number = SQLUSMALLINT(i + 1);
        SQLRETURN rc;
        if (const auto* text = std::get_if<QString>(&parameters[i])) {
            // The length is in bytes but the column size below is in characters: "abc" gives 6 and
            // 3. An empty text still declares a column size of 1, as a size of 0 may be refused.
            lengths[i] = SQLLEN(text->size() * sizeof(SQLWCHAR));
            rc = SQLBindParameter(raw, number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WLONGVARCHAR,
                                  std::max<SQLULEN>(text->size(), 1), 0, wide(*text), lengths[i], &lengths[i]);
        } else if (const auto* integer = std::get_if<qint64>(&parameters[i])) {
            integers[i] = *integer;
            lengths[i] = 0;
            rc = SQLBindParameter(raw, number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &integers[i], 0,
                                  &lengths[i]);
        } else {
            const auto& bytes = std::get<QByteArray>(parameters[i]);
            lengths[i] = SQLLEN(bytes.size());
            rc = SQLBindParameter(raw, number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                  std::max<SQLULEN>(bytes.size(), 1), 0,
                                  const_cast<char*>(bytes.constData()), lengths[i], &lengths[i]);
        }
        if (!SQL_SUCCEEDED(rc)) {
            failure = diagnostics(SQL_HANDLE_STMT, raw);
            return false;
        }
    }

    SQLRETURN rc = SQLExecDirectW(raw, wide(sql), SQL_NTS);
    // SQL_NO_DATA is no failure here: an UPDATE or DELETE that touches no row returns it.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        return failed();
    SQLSMALLINT columns = 0;
    SQLNumResultCols(raw, &columns);
    std::vector<bool> binary(columns);
    for (SQLSMALLINT c = 0; c < columns; ++c) {
        SQLLEN type = 0;
        SQLColAttributeW(raw, SQLUSMALLINT(c + 1), SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
        // Columns of other types are fetched as text, so a BIGINT 42 arrives as the QString "42".
        binary[c] = type == SQL_BINARY || type == SQL_VARBINARY || type == SQL_LONGVARBINARY;
    }
    while (columns > 0 && SQL_SUCCEEDED(rc = SQLFetch(raw))) {
        DbRow row(columns);
        for (SQLSMALLINT c = 0; c < columns; ++c) {
            if (!readColumn(raw, SQLUSMALLINT(c + 1), binary[c], row[c]))
                return failed();
        }
        rows.push_back(std::move(row));
    }
    // The fetch loop ends on success with SQL_NO_DATA; any other code is an error. Without result
    // columns `rc` still belongs to the execution and was checked above.
    if (columns > 0 && rc != SQL_NO_DATA)
        return failed();
    return true;
}

DbFailure OdbcSession::diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) const
{
    DbFailure failure;
    SQLWCHAR state[6] = {};
    SQLWCHAR message[2048] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Only the first diagnostic record is read. A message too long for the buffer is cut and still
    // counts as read.
    if (SQL_SUCCEEDED(SQLGetDiagRecW(handleType, handle, 1, state, &native, message,
                                     SQLSMALLINT(std::size(message)), &length))) {
        failure.sqlState = QString::fromUtf16(reinterpret_cast<const char16_t*>(state));
        failure.text = QString::fromUtf16(reinterpret_cast<const char16_t*>(message)).trimmed();
    } else {
        failure.text = QStringLiteral("The database call failed without a message.");
    }
    if (isConnectionLoss(failure.sqlState, failure.text))
        failure.kind = DbFailure::Kind::ConnectionLost;
    else if (isTimeout(failure.sqlState, failure.text))
        failure.kind = DbFailure::Kind::Timeout;
    return failure;
}

}  // namespace PlatformVaultline
