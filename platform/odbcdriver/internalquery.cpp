/*
 * Runs the layer's own SQL beside the caller's statements and returns the outcome as Qt values.
 * Each function that talks to the server makes an InternalStatement, executes or prepares its text
 * there, reads what it needs and frees the handle on return. A slot, where given, holds that
 * handle meanwhile so that a cancel can reach it. Failures come back as false or nullopt, in
 * several functions with the driver's records as well. servingQuery goes the other way and turns
 * rows already read into a SELECT that yields them again.
 */
#include "platform/odbcdriver/internalquery.h"

#include "platform/sqldialect/sqltokens.h"

#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>

namespace OdbcDriver {

namespace {

// Owns one statement handle from construction to destruction; a copy would free it twice. When the
// allocation fails the handle stays null, and execute and prepare report failure.
class InternalStatement {
public:
    InternalStatement(SQLHDBC connection, InternalHandleSlot* slot) : slot_(slot)
    {
        if (!SQL_SUCCEEDED(::SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_))) handle_ = SQL_NULL_HSTMT;
        if (handle_ && slot_) slot_->set(handle_);
    }
    ~InternalStatement()
    {
        // Emptied before the handle is freed, so that a cancel does not find a freed handle in the
        // slot.
        if (handle_ && slot_) slot_->clear();
        if (handle_) ::SQLFreeHandle(SQL_HANDLE_STMT, handle_);
    }
    InternalStatement(const InternalStatement&) = delete;
    InternalStatement& operator=(const InternalStatement&) = delete;

    bool execute(const QString& text, DiagRecords* errors)
    {
        if (!handle_) {
            // Without a handle the driver has no records to read, so one is made here.
            if (errors) *errors = {makeRecord(QStringLiteral("HY001"), QStringLiteral("No statement handle"))};
            return false;
        }
        std::u16string wide = toWide(text);
        const SQLRETURN rc = ::SQLExecDirectW(handle_, reinterpret_cast<SQLWCHAR*>(wide.data()),
                                              static_cast<SQLINTEGER>(wide.size()));
        // SQL_NO_DATA is a success: ODBC 3 returns it for an UPDATE or DELETE that touched no row.
        if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA) return true;
        if (errors) *errors = readRecords(SQL_HANDLE_STMT, handle_);
        return false;
    }

    // Prepares `text`; the driver has the server describe it when it is asked
    // about its columns.
    bool prepare(const QString& text)
    {
        std::u16string wide = toWide(text);
        return handle_ && SQL_SUCCEEDED(::SQLPrepareW(handle_, reinterpret_cast<SQLWCHAR*>(wide.data()),
                                                      static_cast<SQLINTEGER>(wide.size())));
    }

    // Reads a value of any length piece by piece. nullopt stands for NULL and for a failed read
    // alike.
    std::optional<QString> text(SQLUSMALLINT column)
    {
        QString value;
        std::u16string buffer(4096, u'\0');
        while (true) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = ::SQLGetData(handle_, column, SQL_C_WCHAR, buffer.data(),
                                              static_cast<SQLLEN>(buffer.size() * sizeof(char16_t)), &indicator);
            if (rc == SQL_NO_DATA) break;
            if (!SQL_SUCCEEDED(rc)) return std::nullopt;
            if (indicator == SQL_NULL_DATA) return std::nullopt;
            const qsizetype room = static_cast<qsizetype>(buffer.size()) - 1;
            // The indicator counts the bytes left before this call, and the driver ends each piece
            // with a null, so a piece holds 4095 characters at most. A value of 5000 reports 10000
            // bytes and gives 4095; the next call reports 1810 and gives the other 905.
            const qsizetype got = (indicator == SQL_NO_TOTAL || indicator / 2 > room) ? room : indicator / 2;
            value += QString::fromUtf16(buffer.data(), got);
            // A cut piece returns SQL_SUCCESS_WITH_INFO, so plain success marks the last one.
            if (rc == SQL_SUCCESS) break;
        }
        return value;
    }

    SQLHSTMT handle() const { return handle_; }

private:
    SQLHSTMT handle_ = SQL_NULL_HSTMT;
    InternalHandleSlot* slot_;
};

}  // namespace

void InternalHandleSlot::set(SQLHSTMT handle)
{
    std::lock_guard lock(mutex_);
    handle_ = handle;
}

void InternalHandleSlot::cancel()
{
    // Held during SQLCancel too, so that set cannot put another handle in place while the cancel
    // is on its way.
    std::lock_guard lock(mutex_);
    if (handle_) ::SQLCancel(handle_);
}

// A negative length means the text ends at its first null character; a null pointer gives an empty
// string.
QString fromWide(const SQLWCHAR* text, qsizetype length)
{
    if (!text) return {};
    const auto* p = reinterpret_cast<const char16_t*>(text);
    if (length < 0) {
        length = 0;
        while (p[length]) ++length;
    }
    return QString::fromUtf16(p, length);
}

// A writable copy, as the ODBC calls take non-const text. Callers pass its size along, so they do
// not depend on a terminator.
std::u16string toWide(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

bool runInternal(SQLHDBC connection, const QString& text, DiagRecords* errors, InternalHandleSlot* slot)
{
    InternalStatement statement(connection, slot);
    return statement.execute(text, errors);
}

// Passes on the driver's own number, which ODBC lets be -1 where the count is not known.
std::optional<qint64> countInternal(SQLHDBC connection, const QString& text, DiagRecords* errors,
                                    InternalHandleSlot* slot)
{
    InternalStatement statement(connection, slot);
    if (!statement.execute(text, errors)) return std::nullopt;
    SQLLEN count = 0;
    ::SQLRowCount(statement.handle(), &count);
    return qint64(count);
}

// Reads the whole result into memory. A fetch that fails midway drops the rows read so far and
// returns nullopt.
std::optional<QueryRows> queryInternal(SQLHDBC connection, const QString& text, DiagRecords* errors,
                                       InternalHandleSlot* slot, ColumnTypes types)
{
    InternalStatement statement(connection, slot);
    if (!statement.execute(text, errors)) return std::nullopt;
    QueryRows result;
    SQLSMALLINT columns = 0;
    ::SQLNumResultCols(statement.handle(), &columns);
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameBytes = 0;
        ::SQLColAttributeW(statement.handle(), c, SQL_DESC_NAME, name, sizeof name, &nameBytes, nullptr);
        // The length comes in bytes and is that of the full name, even when the buffer cut it: 600
        // characters report 1200 bytes, which gives 600 and is clamped to the 511 that fit before
        // the terminator.
        result.columnNames.append(fromWide(name, std::clamp<qsizetype>(nameBytes / qsizetype(sizeof(SQLWCHAR)), 0, 511)));
        if (types == ColumnTypes::Read) {
            SQLLEN type = 0;
            ::SQLColAttributeW(statement.handle(), c, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
            result.columnTypes.append(SQLSMALLINT(type));
        }
    }
    while (true) {
        const SQLRETURN rc = ::SQLFetch(statement.handle());
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) {
            if (errors) *errors = readRecords(SQL_HANDLE_STMT, statement.handle());
            return std::nullopt;
        }
        QList<std::optional<QString>> row;
        for (SQLUSMALLINT c = 1; c <= columns; ++c) row.append(statement.text(c));
        result.rows.append(row);
    }
    return result;
}

// Learns the columns without running the statement. One that returns no rows gives an empty list,
// not nullopt. `errors` is filled when the prepare or the column count fails, not when a single
// column cannot be described.
std::optional<QList<DescribedColumn>> describeInternal(SQLHDBC connection, const QString& text,
                                                       InternalHandleSlot* slot, DiagRecords* errors)
{
    InternalStatement statement(connection, slot);
    SQLSMALLINT columns = 0;
    // An error in the text may show only at the column count, when the server is first asked, so
    // both calls are checked together.
    if (!statement.prepare(text) || !SQL_SUCCEEDED(::SQLNumResultCols(statement.handle(), &columns))) {
        if (errors && statement.handle()) *errors = readRecords(SQL_HANDLE_STMT, statement.handle());
        return std::nullopt;
    }
    QList<DescribedColumn> described;
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameBytes = 0;
        SQLLEN type = 0;
        // The verbose type, as it costs the driver no catalog query; the
        // concise one tells the dates and times apart.
        if (!SQL_SUCCEEDED(::SQLColAttributeW(statement.handle(), c, SQL_DESC_NAME, name, sizeof name, &nameBytes,
                                              nullptr))
            || !SQL_SUCCEEDED(::SQLColAttributeW(statement.handle(), c, SQL_DESC_TYPE, nullptr, 0, nullptr, &type))
            || (type == SQL_DATETIME
                && !SQL_SUCCEEDED(
                    ::SQLColAttributeW(statement.handle(), c, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type))))
            return std::nullopt;
        // For a date or time, `type` now holds the concise code, such as SQL_TYPE_DATE in place of
        // SQL_DATETIME.
        described.append(
            {fromWide(name, std::clamp<qsizetype>(nameBytes / qsizetype(sizeof(SQLWCHAR)), 0, 511)), SQLSMALLINT(type)});
    }
    return described;
}

// An attribute that cannot be read counts as a live connection.
bool connectionDead(SQLHDBC connection)
{
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(::SQLGetConnectAttrW(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
           dead == SQL_CD_TRUE;
}

QString withoutServerCursor(const QString& text)
{
    // The server skips the comment, so the statement means the same; its text just no longer
    // begins with its own first keyword.
    return QStringLiteral("/* plain */ ") + text;
}

// A failed statement, a result without rows and a NULL all give nullopt, and no records are kept.
std::optional<QString> lookupInternal(SQLHDBC connection, const QString& text, InternalHandleSlot* slot)
{
    InternalStatement statement(connection, slot);
    if (!statement.execute(text, nullptr)) return std::nullopt;
    if (!SQL_SUCCEEDED(::SQLFetch(statement.handle()))) return std::nullopt;
    return statement.text(1);
}

namespace {

// Takes the ODBC 2 and ODBC 3 codes of dates and times alike; a type not listed becomes text.
QString serverType(SQLSMALLINT odbcType)
{
    switch (odbcType) {
    case SQL_INTEGER: return QStringLiteral("integer");
    case SQL_SMALLINT: return QStringLiteral("smallint");
    case SQL_BIGINT: return QStringLiteral("bigint");
    case SQL_NUMERIC:
    case SQL_DECIMAL: return QStringLiteral("numeric");
    case SQL_REAL: return QStringLiteral("real");
    case SQL_FLOAT:
    case SQL_DOUBLE: return QStringLiteral("double precision");
    case SQL_BIT: return QStringLiteral("boolean");
    case SQL_DATE:
    case SQL_TYPE_DATE: return QStringLiteral("date");
    case SQL_TIME:
    case SQL_TYPE_TIME: return QStringLiteral("time");
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP: return QStringLiteral("timestamp");
    default: return QStringLiteral("text");
    }
}

}  // namespace

// Expects rows read with ColumnTypes::Read; without the types, value() yields 0 for each column
// and all of them are served as text.
QString servingQuery(const QueryRows& rows)
{
    auto literal = [&rows](const std::optional<QString>& value, qsizetype column) {
        const QString type = serverType(rows.columnTypes.value(column));
        // The cast keeps the column's type, which a bare literal or NULL in VALUES would not
        // carry: a NULL in an integer column becomes CAST(NULL AS integer).
        return QStringLiteral("CAST(") + (value ? SqlDialect::quoteLiteral(*value) : QStringLiteral("NULL"))
               + QStringLiteral(" AS ") + type + u')';
    };
    QStringList names;
    for (const QString& name : rows.columnNames) names.append(SqlDialect::quoteName(name));
    // VALUES needs at least one row, so an empty result is served as one row of typed NULLs that
    // WHERE false removes, which keeps names and types.
    if (rows.rows.isEmpty()) {
        QStringList columns;
        for (qsizetype c = 0; c < names.size(); ++c)
            columns.append(literal(std::nullopt, c) + QStringLiteral(" AS ") + names[c]);
        return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" WHERE false");
    }
    QStringList values;
    for (const auto& row : rows.rows) {
        QStringList cells;
        for (qsizetype c = 0; c < row.size(); ++c) cells.append(literal(row[c], c));
        values.append(u'(' + cells.join(QStringLiteral(", ")) + u')');
    }
    // The alias list restores the column names; VALUES alone would call them column1, column2 and
    // so on.
    return QStringLiteral("SELECT * FROM (VALUES ") + values.join(QStringLiteral(", ")) + QStringLiteral(") AS previous_result(") +
           names.join(QStringLiteral(", ")) + u')';
}

}  // namespace OdbcDriver
