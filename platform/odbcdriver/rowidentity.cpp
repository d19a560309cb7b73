#include "platform/odbcdriver/rowidentity.h"

#include "platform/odbcdriver/handlestate.h"
#include "platform/odbcdriver/internalquery.h"
#include "platform/sqldialect/sqltokens.h"

#include <sqlext.h>

namespace OdbcDriver {

namespace {

// The table whose rows `relation` (a name as written) reads with their
// identity: itself for a table, the table of a synonym whose view still has
// the table's columns.
struct IdentityTable {
    QString table;      // quoted; empty for anything else (a view, a table the
                        // user may not read directly) or when the catalog
                        // cannot be asked
    bool only = false;  // a table without children
};

IdentityTable identityTable(const QString& relation, const SqlDialect::CatalogLookup& lookup)
{
    if (!lookup) return {};
    static const QString only = QStringLiteral("ONLY ");
    static const QString query = QStringLiteral(
        "/* row identity */ SELECT CASE WHEN c.relkind = 'r' AND NOT c.relhassubclass THEN '%2' ELSE '' END "
        "|| '\"' || replace(n.nspname, '\"', '\"\"') || '\".\"' "
        "|| replace(c.relname, '\"', '\"\"') || '\"' "
        "FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r', 'p') AND pg_catalog.has_table_privilege(c.oid, 'SELECT') "
        "AND c.oid = (SELECT coalesce((SELECT t.oid FROM pg_catalog.pg_class v "
        "JOIN domain.synonym_registry s ON s.viewid = v.oid "
        "JOIN pg_catalog.pg_namespace tn ON tn.nspname::text = s.tableowner "
        "JOIN pg_catalog.pg_class t ON t.relnamespace = tn.oid AND t.relname::text = s.tablename "
        "WHERE v.oid = r.oid AND v.relkind = 'v' "
        "AND (SELECT array_agg(a.attname ORDER BY a.attnum) FROM pg_catalog.pg_attribute a "
        "WHERE a.attrelid = v.oid AND a.attnum > 0 AND NOT a.attisdropped) "
        "= (SELECT array_agg(a.attname ORDER BY a.attnum) FROM pg_catalog.pg_attribute a "
        "WHERE a.attrelid = t.oid AND a.attnum > 0 AND NOT a.attisdropped)), r.oid) "
        "FROM (SELECT pg_catalog.to_regclass(%1) AS oid) r)");
    const QString found = lookup(query.arg(SqlDialect::quoteLiteral(relation), only)).value_or(QString());
    if (found.startsWith(only)) return {found.mid(only.size()), true};
    return {found, false};
}

bool readsRowVersions(SQLHSTMT statement)
{
    SQLULEN concurrency = SQL_CONCUR_READ_ONLY;
    return SQL_SUCCEEDED(::SQLGetStmtAttr(statement, SQL_ATTR_CONCURRENCY, &concurrency, 0, nullptr))
        && concurrency == SQL_CONCUR_ROWVER;
}

std::optional<QString> textColumn(SQLHSTMT statement, SQLUSMALLINT column)
{
    SQLWCHAR buffer[64] = {};
    SQLLEN length = 0;
    if (!SQL_SUCCEEDED(::SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &length))
        || length == SQL_NULL_DATA)
        return std::nullopt;
    return fromWide(buffer, -1);
}

SqlDialect::PositionedRow refused(const QString& text) { return {text, {}, {}, {}, {}, false}; }

bool autoCommitOn(const ConnState& conn)
{
    SQLULEN autocommit = SQL_AUTOCOMMIT_ON;
    return SQL_SUCCEEDED(::SQLGetConnectAttr(conn.handle, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr))
        && autocommit == SQL_AUTOCOMMIT_ON;
}

const QString savepoint = QStringLiteral("tessary_positioned_row");

// Ends the positioned statement's transaction or savepoint: kept when `keep`.
bool endOneRow(StmtState& state, bool keep)
{
    ConnState& conn = *state.conn;
    ResultIdentity::Guard& guard = state.identity.guard;
    DiagRecords errors;
    bool ended = true;
    if (guard == ResultIdentity::Guard::transaction) {
        ended = SQL_SUCCEEDED(::SQLEndTran(SQL_HANDLE_DBC, conn.handle, SQLSMALLINT(keep ? SQL_COMMIT : SQL_ROLLBACK)));
        if (!ended) errors = readRecords(SQL_HANDLE_DBC, conn.handle);
        ::SQLSetConnectAttr(conn.handle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    } else if (guard == ResultIdentity::Guard::savepoint) {
        ended = runInternal(conn.handle,
                            (keep ? QStringLiteral("RELEASE SAVEPOINT ") : QStringLiteral("ROLLBACK TO SAVEPOINT "))
                                + savepoint,
                            &errors, &state.internal);
    }
    guard = ResultIdentity::Guard::none;
    if (!ended) state.setRecords(errors);
    return ended;
}

// Whether the positioned row is there with the identity it was read with.
bool rowAsRead(StmtState& state)
{
    const SqlDialect::PositionedRow& row = state.identity.row;
    return lookupInternal(state.conn->handle,
                          QStringLiteral("/* row check */ SELECT 1 FROM %1 WHERE %2")
                              .arg(row.table, SqlDialect::rowCondition(row)),
                          &state.internal)
        .has_value();
}

// With row-level security on the row's table for this user: the policies for
// the statement's command that apply to the user, and what else may have
// kept the row from the statement.
struct RowSecurity {
    QString policies;  // named and quoted; "" for none: the server then refuses every row
    // No policy that applies to the user is for UPDATE or DELETE alone: a
    // DELETE and a row lock apply the same ones.
    bool noneForUpdateOrDeleteAlone = true;
    // An enabled BEFORE ROW trigger or an INSTEAD rule for the command.
    bool triggerOrRule = true;
};

std::optional<RowSecurity> rowSecurity(StmtState& state)
{
    const ResultIdentity& identity = state.identity;
    // Trigger types: 1 row, 2 before, 8 delete, 16 update; rule events: 2
    // update, 4 delete. Enabled: always, or in the session's replication role.
    static const QString query = QStringLiteral(
        "/* row check */ WITH applying AS (SELECT p.polname, p.polcmd FROM pg_catalog.pg_policy p "
        "WHERE p.polrelid = %1::pg_catalog.oid AND EXISTS (SELECT FROM pg_catalog.unnest(p.polroles) r "
        "WHERE CASE WHEN r = 0 THEN true ELSE pg_catalog.pg_has_role(r, 'MEMBER') END)), "
        "enabled AS (SELECT CASE pg_catalog.current_setting('session_replication_role') "
        "WHEN 'replica' THEN 'R' ELSE 'O' END AS mode) "
        "SELECT coalesce(pg_catalog.string_agg(pg_catalog.quote_ident(polname), ', ' ORDER BY polname) "
        "FILTER (WHERE polcmd IN ('*', '%2')), ''), "
        "(NOT coalesce(pg_catalog.bool_or(polcmd IN ('w', 'd')), false))::text, "
        "(EXISTS (SELECT FROM pg_catalog.pg_trigger t, enabled WHERE t.tgrelid = %1::pg_catalog.oid "
        "AND t.tgtype::integer & 3 = 3 AND t.tgtype::integer & %3 <> 0 AND t.tgenabled IN ('A', enabled.mode)) "
        "OR EXISTS (SELECT FROM pg_catalog.pg_rewrite r, enabled WHERE r.ev_class = %1::pg_catalog.oid "
        "AND r.ev_type = '%4' AND r.is_instead AND r.ev_enabled IN ('A', enabled.mode)))::text "
        "FROM applying HAVING pg_catalog.row_security_active(%1::pg_catalog.oid)");
    const bool deletes = identity.deletes;
    const auto read = queryInternal(
        state.conn->handle,
        query.arg(SqlDialect::quoteLiteral(identity.row.tableoid), deletes ? QStringLiteral("d") : QStringLiteral("w"),
                  deletes ? QStringLiteral("8") : QStringLiteral("16"), deletes ? QStringLiteral("4") : QStringLiteral("2")),
        nullptr, &state.internal);
    if (!read || read->rows.isEmpty() || read->rows.first().size() < 3) return std::nullopt;
    const auto& row = read->rows.first();
    return RowSecurity{row[0].value_or(QString()), row[1] == QStringLiteral("true"), row[2] != QStringLiteral("false")};
}

// Whether the row passes the policies a row lock applies: those for SELECT
// and for UPDATE, as an UPDATE of the row does. Nullopt when the server does
// not answer (a lock held by another, no UPDATE privilege); asked last, as
// a failure ends the statement's transaction.
std::optional<bool> passesLockPolicies(StmtState& state)
{
    const SqlDialect::PositionedRow& row = state.identity.row;
    const auto read = queryInternal(state.conn->handle,
                                    QStringLiteral("/* row check */ SELECT 1 FROM %1 WHERE %2 FOR KEY SHARE NOWAIT")
                                        .arg(row.table, SqlDialect::rowCondition(row)),
                                    nullptr, &state.internal);
    if (!read) return std::nullopt;
    return !read->rows.isEmpty();
}

DiagRecord notChanged(const QString& sqlState, const QString& why)
{
    return makeRecord(sqlState, QStringLiteral("The server did not change the row: %1; nothing was written").arg(why));
}

QString policiesRefuse(const QString& policies)
{
    return QStringLiteral("the row-level security policies of the table (%1) do not let this user change it")
        .arg(policies);
}

// Why a positioned statement that changed `rows` rows wrote nothing, as far
// as the server tells it inside the statement's transaction: nullopt when
// the row as read is gone (see rowGoneReason). Row-level security is named
// only where it refused the row: where a trigger or rule may have skipped it
// instead, a row lock tells, as it applies the policies of an UPDATE (and
// those of a DELETE when all of them are for every command); where nothing
// tells, both are named.
std::optional<DiagRecord> notWritten(StmtState& state, SQLLEN rows)
{
    if (rows > 1)
        return makeRecord(QStringLiteral("21000"),
                          QStringLiteral("The statement would have changed %1 rows in place of one; nothing was written")
                              .arg(rows));
    if (!rowAsRead(state)) return std::nullopt;
    const QString skipped = QStringLiteral("a trigger or rule skipped it");
    const QString unknown = QStringLiteral("HY000");
    const QString refused = QStringLiteral("42501");
    const std::optional<RowSecurity> security = rowSecurity(state);
    if (!security) return notChanged(unknown, skipped);
    if (security->policies.isEmpty())
        return notChanged(refused, QStringLiteral("no row-level security policy of the table lets this user change it"));
    if (!security->triggerOrRule) return notChanged(refused, policiesRefuse(security->policies));
    if (!state.identity.deletes || security->noneForUpdateOrDeleteAlone) {
        if (const auto passes = passesLockPolicies(state))
            return *passes ? notChanged(unknown, skipped) : notChanged(refused, policiesRefuse(security->policies));
    }
    return notChanged(unknown, policiesRefuse(security->policies) + QStringLiteral(", or ") + skipped);
}

// Why the row as read was gone after the statement, asked once its changes
// were rolled back: a row back again was changed by the statement's own
// trigger or rule; only a row still gone has another version.
DiagRecord rowGoneReason(StmtState& state)
{
    if (rowAsRead(state))
        return makeRecord(QStringLiteral("HY000"),
                          QStringLiteral("The server did not write the row as asked: a trigger or rule changed it in "
                                         "place of the statement; nothing was written"));
    return makeRecord(QStringLiteral("40001"),
                      QStringLiteral("Another user changed or deleted the row since it was read; nothing was written"));
}

}  // namespace

void HandedOutCursors::handedOut(SQLHSTMT statement, const QString& name)
{
    std::lock_guard lock(mutex_);
    names_[statement] = name;
}

void HandedOutCursors::forget(SQLHSTMT statement)
{
    std::lock_guard lock(mutex_);
    names_.erase(statement);
}

SQLHSTMT HandedOutCursors::find(const QString& name, bool quoted) const
{
    std::lock_guard lock(mutex_);
    for (const auto& [statement, handedOut] : names_)
        if (quoted ? handedOut == name : handedOut.compare(name, Qt::CaseInsensitive) == 0) return statement;
    return SQL_NULL_HSTMT;
}

SqlDialect::PositionedStatement planPositioned(StmtState& state, const QString& text,
                                               const SqlDialect::CatalogLookup& lookup)
{
    ConnState& conn = *state.conn;
    auto rows = [&conn, &lookup](const QString& cursor, bool quoted,
                                 const QString& target) -> std::optional<SqlDialect::PositionedRow> {
        const SQLHSTMT handle = conn.handedOutCursors.find(cursor, quoted);
        const auto owner = handle ? stmtState(handle) : nullptr;
        if (!owner || !owner->identity.open) return std::nullopt;
        const ResultIdentity& identity = owner->identity;
        if (identity.visibleColumns < 0)
            return refused(QStringLiteral("The rows of cursor %1 cannot be changed through it: its result is not "
                                          "read from one table")
                               .arg(cursor));
        if (!identity.positioned)
            return refused(QStringLiteral("Cursor %1 is not positioned on a row").arg(cursor));
        // The catalog is asked only for a name other than those the result
        // was read by: every question commits the driver's transaction.
        if (target != identity.relation && target != identity.table
            && identityTable(target, lookup).table != identity.table)
            return refused(QStringLiteral("The statement names another table than cursor %1 reads").arg(cursor));
        const RowId& row = *identity.positioned;
        return SqlDialect::PositionedRow{{}, identity.table, row.ctid, row.xmin, row.tableoid, identity.only};
    };
    return SqlDialect::rewriteCurrentOf(text, rows);
}

QString planIdentity(StmtState& state, const QString& last, const SqlDialect::CatalogLookup& lookup)
{
    state.identity.table.clear();
    state.identity.readOnly = false;
    const auto relation = SqlDialect::selectedRelation(last);
    if (!relation || !readsRowVersions(state.handle)) return last;
    state.identity.relation = *relation;
    const IdentityTable table = identityTable(*relation, lookup);
    state.identity.table = table.table;
    state.identity.only = table.only;
    state.identity.readOnly = state.identity.table.isEmpty();
    return state.identity.readOnly ? last : SqlDialect::selectWithIdentity(last, state.identity.table);
}

PlainRead::PlainRead(const StmtState& state)
{
    if (state.identity.readOnly
        && SQL_SUCCEEDED(::SQLSetStmtAttr(state.handle, SQL_ATTR_CONCURRENCY,
                                          reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0)))
        lowered_ = state.handle;
}

PlainRead::~PlainRead()
{
    if (lowered_)
        ::SQLSetStmtAttr(lowered_, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_ROWVER), 0);
}

void identityOpened(StmtState& state, SQLSMALLINT columns)
{
    ResultIdentity& identity = state.identity;
    identity.open = true;
    identity.positioned.reset();
    identity.visibleColumns = !identity.table.isEmpty() && columns > SqlDialect::IdentityColumns
                                  ? SQLSMALLINT(columns - SqlDialect::IdentityColumns)
                                  : -1;
}

void identityPositioned(StmtState& state)
{
    ResultIdentity& identity = state.identity;
    identity.positioned.reset();
    if (identity.visibleColumns < 0) return;
    const auto ctid = textColumn(state.handle, SQLUSMALLINT(identity.visibleColumns + 1));
    const auto xmin = textColumn(state.handle, SQLUSMALLINT(identity.visibleColumns + 2));
    const auto tableoid = textColumn(state.handle, SQLUSMALLINT(identity.visibleColumns + 3));
    if (ctid && xmin && tableoid) identity.positioned = RowId{*ctid, *xmin, *tableoid};
}

bool beginOneRow(StmtState& state)
{
    ResultIdentity& identity = state.identity;
    if (!identity.checksOneRow) return true;
    ConnState& conn = *state.conn;
    if (autoCommitOn(conn) && !conn.callerTransaction) {
        if (SQL_SUCCEEDED(::SQLSetConnectAttr(conn.handle, SQL_ATTR_AUTOCOMMIT,
                                              reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0))) {
            identity.guard = ResultIdentity::Guard::transaction;
            return true;
        }
        state.setRecords(readRecords(SQL_HANDLE_DBC, conn.handle));
        return false;
    }
    DiagRecords errors;
    if (!runInternal(conn.handle, QStringLiteral("SAVEPOINT ") + savepoint, &errors, &state.internal)) {
        state.setRecords(errors);
        return false;
    }
    identity.guard = ResultIdentity::Guard::savepoint;
    return true;
}

void abandonOneRow(StmtState& state)
{
    if (state.identity.guard != ResultIdentity::Guard::none) endOneRow(state, false);
}

SQLRETURN checkOneRow(StmtState& state, SQLRETURN rc)
{
    // Data at execution still wanted: the statement has not run yet.
    if (!state.identity.checksOneRow || rc == SQL_NEED_DATA || rc == SQL_STILL_EXECUTING) return rc;
    // The driver answers a change of no row with SQL_NO_DATA.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        const DiagRecords failure = state.records();
        endOneRow(state, false);
        state.setRecords(failure);
        return rc;
    }
    SQLLEN rows = 0;
    if (rc != SQL_NO_DATA && !SQL_SUCCEEDED(::SQLRowCount(state.handle, &rows))) rows = -1;
    if (rows == 1) return endOneRow(state, true) ? rc : SQL_ERROR;
    const std::optional<DiagRecord> reason = notWritten(state, rows);
    if (!endOneRow(state, false)) return SQL_ERROR;
    state.setRecord(reason ? *reason : rowGoneReason(state));
    return SQL_ERROR;
}

}  // namespace OdbcDriver
