// A result describes its columns as the driver's SQLDescribeColW does (name,
// type, size, decimals) for every kind of column a table, a view, a join or an
// expression gives, against the test database.
#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/result.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TessaryDBL;

namespace {

// Both readings are brought into this one form, so the columns of a whole query compare in a
// single EXPECT_EQ. The defaulted operator== compares all four fields. Nullability is not among
// them, so a difference there would not show.
struct Described {
    QString name;
    int type = 0;
    int size = 0;
    int decimals = 0;
    bool operator==(const Described&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Described. Without it a mismatch would be printed as raw bytes.
void PrintTo(const Described& column, std::ostream* out)
{
    *out << column.name.toStdString() << " type " << column.type << " size " << column.size << " decimals "
         << column.decimals;
}

// The columns of `query` as SQLDescribeColW tells them on a statement of its own.
std::vector<Described> describedByDriver(const std::shared_ptr<Connection>& connection, const QString& query)
{
    SQLHSTMT statement = SQL_NULL_HSTMT;
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns a vector.
    EXPECT_TRUE(SQL_SUCCEEDED(OdbcDriver::SQLAllocHandle(SQL_HANDLE_STMT, connection->hDbc(), &statement)));
    // SQLExecDirectW takes a pointer to non-const text, hence a buffer of its own. Its length is
    // passed in UTF-16 units, not bytes.
    std::u16string text = query.toStdU16String();
    EXPECT_TRUE(SQL_SUCCEEDED(OdbcDriver::SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(text.data()),
                                                         SQLINTEGER(text.size()))));
    // If the driver writes no count, this stays 0, the loop is skipped and an empty list comes
    // back.
    SQLSMALLINT count = 0;
    OdbcDriver::SQLNumResultCols(statement, &count);
    std::vector<Described> columns;
    // ODBC numbers result columns from 1; column 0 is the bookmark.
    for (SQLUSMALLINT n = 1; n <= SQLUSMALLINT(count); ++n) {
        SQLWCHAR name[513] = {};
        SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        OdbcDriver::SQLDescribeColW(statement, n, name, 512, &nameLength, &type, &size, &decimals, &nullable);
        // The size is capped before it is narrowed to int: 4294967295 becomes 2147483647 instead
        // of a negative number.
        columns.push_back({QString::fromUtf16(reinterpret_cast<const char16_t*>(name), nameLength), type,
                           int(qMin<SQLULEN>(size, SQLULEN(INT32_MAX))), decimals});
    }
    OdbcDriver::SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return columns;
}

std::vector<Described> describedByResult(const std::shared_ptr<Connection>& connection, const QString& query)
{
    Result result;
    result.setConnection(connection);
    EXPECT_TRUE(result.openResult(query, Internal)) << query.toStdString();
    std::vector<Described> columns;
    // The braces fill Described by position. Type, size and decimals are all int, so a changed
    // order would compile and compare the wrong values.
    for (const auto& column : result.columns())
        columns.push_back({column->colName(), column->odbcColType(), column->colLength(), column->colDecimal()});
    result.closeResult();
    return columns;
}

}  // namespace

TEST(ColumnDescriptionDb, EveryKindOfColumnIsDescribedAsTheDriverDescribesIt)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    DblTest::Session session;
    ASSERT_TRUE(session.open());
    const auto& connection = session.first;
    // The view goes first, because PostgreSQL refuses to drop a table that a view still depends
    // on. "if exists" covers both a fresh database and one where an earlier run stopped halfway.
    ASSERT_TRUE(DblTest::execute(connection, "drop view if exists coldesc_v"));
    ASSERT_TRUE(DblTest::execute(connection, "drop table if exists coldesc_t"));
    ASSERT_TRUE(DblTest::execute(
        connection,
        "create table coldesc_t (s smallint, i integer not null, b bigint, n numeric(12,3), nf numeric, "
        "r real, d double precision, v varchar(40) not null, c char(7), t text, y bytea, f boolean, "
        "dt date, tm time, tz time with time zone, ts timestamp(3), tt timestamptz, iv interval, "
        "u uuid, j json, o oid, a integer[], \"Mixed Name\" varchar(5), \"Größe\" numeric(5,0))"));
    // "twice" is an expression, so it does not carry the declared numeric(12,3) of n.
    ASSERT_TRUE(DblTest::execute(connection,
                                 "create view coldesc_v as select i as key, v as label, dt, ts, n * 2 as twice "
                                 "from coldesc_t"));

    // The table stays empty and the catalog query ends in "where false", so descriptions must come
    // without any row being fetched.
    const QStringList queries = {
        "select * from coldesc_t",
        "select * from coldesc_v",
        "select a.i, b.v, a.dt, b.tt from coldesc_t a join coldesc_t b on a.i = b.i",
        "select 1::int2 as small, current_date as today, now() as stamp, '10:00'::time as clock, "
        "'1 day'::interval as span, 'x'::varchar(5) as short, 1.5::numeric(7,2) as amount, null as nothing",
        "select relname, relpages, reltuples, relkind from pg_catalog.pg_class where false",
    };
    for (const QString& query : queries) {
        // Described first by the result, so that no catalog lookup the
        // driver made for the other reading could help it.
        const std::vector<Described> byResult = describedByResult(connection, query);
        // Two empty lists would compare equal, so a query that fails in both readings has to be
        // caught here.
        EXPECT_FALSE(byResult.empty()) << query.toStdString();
        EXPECT_EQ(byResult, describedByDriver(connection, query)) << query.toStdString();
    }

    DblTest::execute(connection, "drop view coldesc_v");
    DblTest::execute(connection, "drop table coldesc_t");
}
