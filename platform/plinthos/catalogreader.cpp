/*
 * Rebuilds a table's definition from the catalog views in schema domain. readTable first settles
 * how owner and table are really spelled, then reads columns, indexes, constraints and foreign
 * keys under those names and fills a Table from the rows; schemaSpelling settles the name of a
 * schema alone. Both go through one query helper that returns rows of strings. A failed call
 * yields nullopt, not a partial result.
 */
#include "platform/plinthos/catalogreader.h"

#include "platform/odbcdriver/odbcdriver.h"
#include "platform/plinthos/checksql.h"
#include "platform/plinthos/columnsql.h"
#include "platform/plinthos/conditionreader.h"
#include "platform/plinthos/foreignkeysql.h"

#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace Plinthos {

namespace {

using Row = std::vector<QString>;  // a NULL value is a null QString

// ODBC takes non-const pointers even for input. The pointer leads into the string's own buffer, so
// the string must outlive the call, and for a bound parameter the execution too. The cast needs
// SQLWCHAR to be 16 bits wide.
SQLWCHAR* wide(const QString& text)
{
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text.utf16())));
}

struct StatementFree {
    void operator()(SQLHSTMT statement) const { OdbcDriver::SQLFreeHandle(SQL_HANDLE_STMT, statement); }
};

// Collects one column in pieces, as each SQLGetData call goes on where the last one stopped. NULL
// gives a null QString and an empty text one that is empty but not null, a difference columnOf
// relies on for defaults.
bool readText(SQLHSTMT statement, SQLUSMALLINT column, QString& value)
{
    QByteArray collected;
    char buffer[8192];
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            OdbcDriver::SQLGetData(statement, column, SQL_C_WCHAR, buffer, sizeof buffer, &indicator);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc))
            return false;
        if (indicator == SQL_NULL_DATA) {
            value = QString();
            return true;
        }
        // A piece that was cut short ends in a terminator that is not data, so 8190 of the 8192
        // bytes are text. The indicator tells what was left before the call: a value of 10000
        // bytes reports 10000 and adds 8190, then reports 1810 and adds that.
        const SQLLEN room = SQLLEN(sizeof buffer) - SQLLEN(sizeof(SQLWCHAR));
        collected.append(buffer, indicator == SQL_NO_TOTAL || indicator > room ? room : indicator);
        // SQL_SUCCESS marks the last piece; a cut one comes with SQL_SUCCESS_WITH_INFO.
        if (rc == SQL_SUCCESS)
            break;
    }
    value = QString::fromUtf16(reinterpret_cast<const char16_t*>(collected.constData()),
                               collected.size() / qsizetype(sizeof(char16_t)));
    if (value.isNull())
        value = QStringLiteral("");
    return true;
}

// Runs `sql` with the texts bound in order; nullopt when any call fails.
std::optional<std::vector<Row>> query(SQLHDBC connection, const QString& sql, const QStringList& parameters)
{
    SQLHSTMT raw = SQL_NULL_HSTMT;
    if (!connection || !SQL_SUCCEEDED(OdbcDriver::SQLAllocHandle(SQL_HANDLE_STMT, connection, &raw)))
        return std::nullopt;
    // Frees the handle on every return from here on.
    const std::unique_ptr<void, StatementFree> statement(raw);
    // The driver reads the bound texts and lengths only at execution, so this vector gets its full
    // size now and must not be reallocated before then.
    std::vector<SQLLEN> lengths(size_t(parameters.size()));
    for (qsizetype i = 0; i < parameters.size(); ++i) {
        // Lengths count bytes and the column size counts UTF-16 units: abc gives 6 and 3. An empty
        // text still declares a size of 1, since ODBC drivers may reject 0 as an invalid
        // precision.
        lengths[size_t(i)] = SQLLEN(parameters[i].size() * qsizetype(sizeof(SQLWCHAR)));
        const SQLRETURN rc = OdbcDriver::SQLBindParameter(
            raw, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
            SQLULEN(std::max<qsizetype>(parameters[i].size(), 1)), 0, wide(parameters[i]), lengths[size_t(i)],
            &lengths[size_t(i)]);
        if (!SQL_SUCCEEDED(rc))
            return std::nullopt;
    }
    if (!SQL_SUCCEEDED(OdbcDriver::SQLExecDirectW(raw, wide(sql), SQL_NTS)))
        return std::nullopt;
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(OdbcDriver::SQLNumResultCols(raw, &columns)))
        return std::nullopt;
    std::vector<Row> rows;
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = OdbcDriver::SQLFetch(raw))) {
        Row row(static_cast<size_t>(columns));
        for (SQLSMALLINT c = 0; c < columns; ++c) {
            if (!readText(raw, SQLUSMALLINT(c + 1), row[size_t(c)]))
                return std::nullopt;
        }
        rows.push_back(std::move(row));
    }
    // The loop also ends on a failed fetch; the rows read so far are then dropped instead of
    // passing for the whole result.
    if (rc != SQL_NO_DATA)
        return std::nullopt;
    return rows;
}

// The row whose first two values are exactly the names, else the one row.
std::optional<Row> spelledAs(const std::vector<Row>& rows, const QString& first, const QString& second)
{
    // The exact spelling wins over others. Asked for Sales, the rows sales and SALES give nullopt
    // as ambiguous, while sales alone is taken. A null `second` leaves the second value out of the
    // comparison.
    for (const Row& row : rows) {
        if (row[0] == first && (second.isNull() || row[1] == second))
            return row;
    }
    if (rows.size() == 1)
        return rows.front();
    return std::nullopt;
}

// A default in the catalog's words (DEFAULT x) as the column editor holds it.
QString defaultValue(const QString& catalogDefault, const Column& column)
{
    QString value = catalogDefault;
    if (value.startsWith(QLatin1String("DEFAULT ")))
        value.remove(0, 8);
    if (column.dataType == u"Boolean")
        return value.toUpper();
    static const QStringList keywords = {"USER", "DATE", "TIME", "TIMESTAMP", "STAMP", "SERIAL"};
    // The size check keeps a single quote mark from counting as both the opening and the closing
    // one.
    const bool literal = value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''));
    if (literal) {
        // DEFAULT 'it''s' ends up as it's. DEFAULT 'USER' keeps its quotes, because a bare USER
        // would read as the key word.
        const QString text = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        // A literal that reads as a key word stays quoted.
        return keywords.contains(text) ? value : text;
    }
    return value;
}

// The positions follow the select list of readTable's column query, with the comment as row[7], so
// the two must change together.
Column columnOf(const Row& row)
{
    // columnname, datatype, codetype, len, dec, default, nullable
    Column column;
    column.alterType = alterTypeRead;
    column.name = row[0];
    column.dataType = normaliseDataType(row[1]).dataType;
    const QString& type = column.dataType;
    if (type == u"Char" || type == u"Varchar" || type == u"Long")
        column.codeType = row[2];
    // A Fixed of len 10 and dec 2 reads 10,2; with dec 0, empty or NULL it reads 10.
    if (type == u"Char" || type == u"Varchar" || type == u"Float")
        column.dimension = row[3];
    else if (type == u"Fixed")
        column.dimension = row[4].isEmpty() || row[4] == u"0" ? row[3] : row[3] + QLatin1Char(',') + row[4];
    // The order of these steps matters: defaultValue looks at the data type set above, and notNull
    // below looks at the default. A NULL leaves the default unset.
    if (!row[5].isNull())
        column.defaultValue = defaultValue(row[5], column);
    // NOT NULL goes without saying for a serial, as for a key column.
    column.notNull = row[6] == u"NO" && column.defaultValue != u"SERIAL";
    column.comment = row[7];
    return column;
}

// One foreign key of each name from its rows, one row per column pair: the
// rule from the catalog's "DELETE rule", where NO ACTION reads as RESTRICT.
void readForeignKeys(Table& table, const std::vector<Row>& rows)
{
    // Rows must come grouped by key name, as the query's ORDER BY delivers them, since a change of
    // name closes the key in hand. The column lists reach the key only in finish(), which
    // therefore runs once more after the loop and does nothing while there is no key.
    ForeignKey* current = nullptr;
    Reference reference;
    QStringList columns;
    const auto finish = [&] {
        if (!current)
            return;
        current->referencingColumns = columns.join(QLatin1Char(','));
        current->reference = referenceText(reference);
    };
    for (const Row& row : rows) {
        // fkeyname, columnname, refowner, reftablename, refcolumnname, rule, comment
        if (!current || current->name != row[0]) {
            // Has to come before `current` moves on, as it writes the gathered columns into the
            // previous key.
            finish();
            current = &table.addForeignKey();
            current->alterType = alterTypeRead;
            current->name = row[0];
            // Drops the seven characters of the leading DELETE and its space: DELETE CASCADE gives
            // CASCADE.
            current->onDelete = row[5].mid(7);
            current->comment = row[6];
            reference = {row[2], row[3], {}};
            columns.clear();
        }
        columns << row[1];
        reference.columns << row[4];
    }
    finish();
}

}  // namespace

std::optional<Table> readTable(SQLHDBC connection, const QString& tableName, const QString& owner,
                               bool hasSchemaCatalog)
{
    // A column name cannot be a bound parameter, so one of two fixed words goes into the SQL text;
    // the owner and table names are bound.
    const QString ownerColumn = hasSchemaCatalog ? QStringLiteral("schema") : QStringLiteral("owner");
    const auto tables = query(connection,
                              QStringLiteral("SELECT %1, tablename, comment FROM domain.tables "
                                             "WHERE relationid = ANY ((SELECT domain.relation_oids(?, ?, 't'))::oid[]) "
                                             "AND type <> 'SYNONYM'")
                                  .arg(ownerColumn),
                              {owner, tableName});
    if (!tables)
        return std::nullopt;
    const auto found = spelledAs(*tables, owner, tableName);
    if (!found)
        return std::nullopt;
    // The queries below compare names exactly, so they get the catalog's spelling and not the
    // caller's.
    const QStringList exact = {(*found)[0], (*found)[1]};

    const auto columns = query(connection,
                               QStringLiteral("SELECT columnname, datatype, codetype, len, dec, \"default\", nullable, comment "
                                              "FROM domain.columns "
                                              "WHERE schemaid = (SELECT domain.schema_oid(?)) AND exactname = ? "
                                              "ORDER BY columnno"),
                               exact);
    const auto indexes = query(connection,
                               QStringLiteral("SELECT indexname, columnname, columnno, type FROM domain.indexcolumns "
                                              "WHERE schemaid = (SELECT domain.schema_oid(?)) AND exactname = ? "
                                              "ORDER BY indexname, columnno"),
                               exact);
    const auto checks = query(connection,
                              QStringLiteral("SELECT constraintname::text, definition FROM domain.constraints "
                                             "WHERE %1::text = ? AND tablename::text = ? ORDER BY constraintname")
                                  .arg(ownerColumn),
                              exact);
    const auto foreignKeys =
        query(connection,
              QStringLiteral("SELECT fkeyname::text, columnname::text, refowner::text, reftablename::text, "
                             "refcolumnname::text, rule, comment FROM domain.foreignkeycolumns "
                             "WHERE schemaid = (SELECT domain.schema_oid(?)) AND exactname = ? "
                             "ORDER BY fkeyname::text, columnno"),
              exact);
    // A table may well have no indexes, checks or foreign keys, but one without columns counts as
    // not read.
    if (!columns || !indexes || !checks || !foreignKeys || columns->empty())
        return std::nullopt;

    Table table;
    table.owner = exact[0];
    table.name = exact[1];
    table.comment = (*found)[2];
    // These pointers are used after further addColumn calls, so the table must keep its columns at
    // fixed addresses.
    std::map<QString, Column*> byName;
    for (const Row& row : *columns) {
        Column& column = table.addColumn();
        // Assigning the result of columnOf replaces the whole column, so the identity it got from
        // addColumn is saved and put back.
        const std::int32_t identity = column.identity;
        column = columnOf(row);
        column.identity = identity;
        byName[column.name] = &column;
    }
    std::map<QString, QStringList> uniqueIndexes;
    for (const Row& row : *indexes) {
        const auto column = byName.find(row[1]);
        if (column == byName.end())
            continue;
        // The key already implies NOT NULL, so the flag columnOf may have set is cleared.
        if (row[0] == u"SYSPRIMARYKEYINDEX") {
            column->second->key = true;
            column->second->keyPos = row[2].toInt();
            column->second->notNull = false;
        } else if (row[3] == u"UNIQUE") {
            uniqueIndexes[row[0]] << row[1];
        }
    }
    // Waits until all index rows are read, as only then are the column count of each index and the
    // key flags known. An index over a and b makes neither unique by itself, so only single-column
    // ones count.
    for (const auto& [index, names] : uniqueIndexes) {
        if (names.size() == 1 && !byName.at(names.front())->key)
            byName.at(names.front())->unique = true;
    }
    for (const Row& row : *checks) {
        Constraint& constraint = table.addConstraint();
        constraint.alterType = alterTypeRead;
        constraint.name = row[0];
        for (Condition& condition : parseConditions(row[1])) {
            condition.alterType = alterTypeRead;
            constraint.addCondition() = condition;
        }
    }
    readForeignKeys(table, *foreignKeys);
    return table;
}

std::optional<QString> schemaSpelling(SQLHDBC connection, const QString& schema)
{
    // The NULL gives the rows the two-value shape spelledAs is written for; the null second name
    // passed below turns that comparison off.
    const auto rows = query(connection,
                            QStringLiteral("SELECT nspname::text, NULL FROM pg_catalog.pg_namespace "
                                           "WHERE lower(nspname::text) = lower(?)"),
                            {schema});
    if (!rows)
        return std::nullopt;
    const auto found = spelledAs(*rows, schema, QString());
    return found ? std::optional<QString>((*found)[0]) : std::nullopt;
}

}  // namespace Plinthos
