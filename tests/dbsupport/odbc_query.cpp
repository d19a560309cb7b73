/*
 * Opens one connection in the constructor and turns a statement's whole result into text. A failed
 * connection is not thrown: its diagnostic is kept, and run then returns it as the error of the
 * answer. Otherwise run executes, reads the column names, fetches row by row and frees its
 * statement before returning. The helpers at the end reduce an answer to one string for
 * comparison.
 */
#include "dbsupport/odbc_query.h"

#include <sqlext.h>

#include <vector>

namespace TessaryTest {

namespace {

const SQLWCHAR* wide(const QString& text)
{
    // The casts here and in fromWide need SQLWCHAR to be one UTF-16 unit; with a 4-byte SQLWCHAR
    // the build stops here. The result points into text, which must outlive the ODBC call that
    // reads it.
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

QString fromWide(const SQLWCHAR* text, qsizetype units)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), units);
}

}  // namespace

// An unknown column, a row past the end and a NULL all give an empty optional. Where column names
// repeat, the first one wins. Only the upper bound is checked, so row must not be negative.
std::optional<QString> OdbcQuery::Answer::value(int row, const QString& name) const
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0 && row < rows.size())
            return rows[row][i];
    }
    return std::nullopt;
}

OdbcQuery::OdbcQuery(const QString& connectString)
{
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    // The version has to be set before a connection handle can be allocated; the number itself
    // travels in the pointer argument.
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    const SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, const_cast<SQLWCHAR*>(wide(connectString)), SQL_NTS,
                                           nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    connected_ = SQL_SUCCEEDED(rc);
    if (!connected_)
        connectError_ = diagnostic(SQL_HANDLE_DBC, dbc_);
}

OdbcQuery::~OdbcQuery()
{
    // ODBC wants the connection closed before its handle is freed, and the environment freed last.
    if (connected_)
        SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

QString OdbcQuery::diagnostic(SQLSMALLINT type, SQLHANDLE handle) const
{
    SQLWCHAR state[6] = {};
    SQLWCHAR text[2048] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, 1, state, &native, text, 2048, &length)))
        return QStringLiteral("(no diagnostic)");
    // For a message that was cut, length still reports the full size: 3000 is capped at 2047,
    // since the last unit holds the terminator.
    return fromWide(state, 5) + ' ' + fromWide(text, qMin<qsizetype>(length, 2047));
}

OdbcQuery::Answer OdbcQuery::run(const QString& sql)
{
    Answer answer;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    if (!connected_ || !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt))) {
        answer.error = connected_ ? diagnostic(SQL_HANDLE_DBC, dbc_) : connectError_;
        return answer;
    }
    const SQLRETURN rc = SQLExecDirectW(stmt, const_cast<SQLWCHAR*>(wide(sql)), SQL_NTS);
    // SQL_NO_DATA is no failure here: an UPDATE or DELETE that matched no row returns it.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        answer.error = diagnostic(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        return answer;
    }
    SQLSMALLINT columnCount = 0;
    SQLNumResultCols(stmt, &columnCount);
    for (SQLUSMALLINT c = 1; c <= columnCount; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT length = 0;
        SQLColAttributeW(stmt, c, SQL_DESC_NAME, name, sizeof name, &length, nullptr);
        // This call reports its length in bytes, so a five-letter name gives 10, which becomes 5
        // units.
        answer.columns << fromWide(name, length / qsizetype(sizeof(SQLWCHAR)));
    }
    answer.ok = true;
    while (columnCount > 0) {
        const SQLRETURN fetched = SQLFetch(stmt);
        if (fetched == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(fetched)) {
            answer.ok = false;
            answer.error = diagnostic(SQL_HANDLE_STMT, stmt);
            break;
        }
        Row row;
        for (SQLUSMALLINT c = 1; c <= columnCount; ++c) {
            // Long values arrive in pieces; gather them all.
            QString value;
            bool isNull = false;
            std::vector<SQLWCHAR> buffer(4096);
            for (;;) {
                SQLLEN indicator = 0;
                const SQLRETURN got = SQLGetData(stmt, c, SQL_C_WCHAR, buffer.data(),
                                                 SQLLEN(buffer.size() * sizeof(SQLWCHAR)), &indicator);
                if (got == SQL_NO_DATA)
                    break;
                if (!SQL_SUCCEEDED(got)) {
                    answer.ok = false;
                    answer.error = diagnostic(SQL_HANDLE_STMT, stmt);
                    break;
                }
                if (indicator == SQL_NULL_DATA) {
                    isNull = true;
                    break;
                }
                const qsizetype capacity = qsizetype(buffer.size()) - 1;
                // A call carries at most 4095 units and a terminator. A value of 5000 units first
                // reports 10000 bytes, so 4095 are taken; the next call reports the 905 left and
                // returns SQL_SUCCESS, which ends the loop.
                const qsizetype units = (indicator == SQL_NO_TOTAL || indicator / qsizetype(sizeof(SQLWCHAR)) > capacity)
                                            ? capacity
                                            : indicator / qsizetype(sizeof(SQLWCHAR));
                value += fromWide(buffer.data(), units);
                if (got == SQL_SUCCESS)
                    break;
            }
            row << (isNull ? std::nullopt : std::optional<QString>(value));
        }
        answer.rows << row;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return answer;
}

std::string first(const OdbcQuery::Answer& answer)
{
    return answer.rows.value(0).value(0).value_or(QStringLiteral("?")).toStdString();
}

std::string firstRow(const OdbcQuery::Answer& answer)
{
    // An answer without rows gives an empty string, where first gives "?".
    QStringList out;
    for (const auto& value : answer.rows.value(0))
        out << value.value_or(QStringLiteral("?"));
    return out.join('|').toStdString();
}

}  // namespace TessaryTest
