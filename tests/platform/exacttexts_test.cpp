// Dates and time stamps read as text through the driver layer come as the
// server writes them (its own text, `value::text`, in the same session):
// infinity, era, offset, a year past 9999, every digit; read by SQLGetData
// and into bound rowsets, in every form of statement that returns rows.
#include "driverconnection.h"

#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/odbcdriver.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

namespace D = OdbcDriver;
using DriverTest::execDirect;
using DriverTest::PoolOptions;

// Lets GoogleTest print a QString as readable text in a failure. It stands outside the unnamed
// namespace because argument-dependent lookup searches the namespace of QString, the global one.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Stands for an SQL NULL in the joined lines, so that it differs from an empty text.
const QString Null = QStringLiteral("<NULL>");

// Every value the driver writes anew, in a zone whose clocks go back on
// 2024-10-27 (02:30 comes twice, at +02 and at +01).
const char* const StampsTable = R"(
SET TimeZone = 'Europe/Berlin';
CREATE TEMP TABLE stamps(id int, d date, ts timestamp, tz timestamptz, tt timetz, iv interval, t time);
INSERT INTO stamps VALUES
 (1, 'infinity', 'infinity', 'infinity', '10:00:00+01', '1 year 2 mons 3 days 04:05:06.789012 ago', '24:00'),
 (2, '-infinity', '-infinity', '-infinity', '23:59:59.999999-14:59', '-178000000 years', '00:00'),
 (3, '0044-03-15 BC', '0044-03-15 10:00:00.5 BC', '0044-03-15 10:00:00.5+01 BC', '10:00+05:30', '1 day', '10:00:00.25'),
 (4, '10000-01-01', '10000-01-01 10:00', '10000-01-01 10:00+00', NULL, NULL, NULL),
 (5, '2024-10-27', '2024-10-27 02:30:00.25', '2024-10-27 02:30:00.25+02', NULL, NULL, NULL),
 (6, '9999-12-31', '9999-12-31 23:59:59', '2024-10-27 02:30:00.25+01', NULL, NULL, NULL),
 (7, NULL, NULL, NULL, NULL, NULL, NULL))";

// The order by id makes line n of a result the row with id n + 1, which the tests rely on when
// they index the expected lines.
const QString Table = QStringLiteral("SELECT * FROM stamps ORDER BY id");
constexpr int Columns = 7;
constexpr int Rows = 7;

// Gives each test its own connection with the stamps table filled. The table is temporary and the
// time zone is a session setting, so the expected texts and the reads under test must use this one
// connection.
class ExactTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(connection.connect(PoolOptions));
        statement = connection.statement();
        ASSERT_TRUE(D::runInternal(connection.handle(), QString::fromUtf8(StampsTable)));
    }

    // The server's own text of every value of `query`, a row a line, values
    // split by "|".
    QStringList serverText(const QString& query, int columns)
    {
        // The columns are renamed by position to c1, c2 and so on, so the query's own names may
        // repeat or be missing. For two columns the statement is SELECT e.c1::text,e.c2::text FROM
        // (query) AS e(c1,c2). `columns` must not exceed the query's own count, as PostgreSQL
        // rejects a longer list of names.
        QStringList casts;
        for (int c = 1; c <= columns; ++c) casts << QStringLiteral("e.c%1::text").arg(c);
        QStringList names;
        for (int c = 1; c <= columns; ++c) names << QStringLiteral("c%1").arg(c);
        const auto rows = D::queryInternal(connection.handle(), QStringLiteral("SELECT ") + casts.join(u',')
                                                                    + QStringLiteral(" FROM (") + query
                                                                    + QStringLiteral(") AS e(") + names.join(u',')
                                                                    + u')');
        QStringList lines;
        // A failure becomes a line of its own, so the comparison with the read rows fails and
        // shows why.
        if (!rows) return {QStringLiteral("<query failed>")};
        for (const auto& row : rows->rows) {
            QStringList values;
            for (const auto& value : row) values << value.value_or(Null);
            lines << values.join(u'|');
        }
        return lines;
    }

    // Every row of the open result, read by SQLGetData as `cType`.
    QStringList readByGetData(SQLSMALLINT cType)
    {
        QStringList lines;
        SQLSMALLINT columns = 0;
        // The count comes from the open result rather than from the caller, so a column too many
        // would lengthen each line and fail the comparison.
        D::SQLNumResultCols(statement, &columns);
        // The loop ends at the end of the rows and at an error alike; a failed fetch shows as
        // missing lines.
        while (SQL_SUCCEEDED(D::SQLFetch(statement))) {
            QStringList values;
            for (SQLUSMALLINT c = 1; c <= columns; ++c) {
                char buffer[512] = {};
                SQLLEN indicator = 0;
                // The indicator counts bytes in both C types: "infinity" gives 16 as SQL_C_WCHAR,
                // halved to 8 characters below, and 8 as SQL_C_CHAR. Values must fit the buffer
                // with their terminator, as the indicator of a truncated one would exceed it.
                const SQLRETURN rc = D::SQLGetData(statement, c, cType, buffer, sizeof buffer, &indicator);
                if (!SQL_SUCCEEDED(rc))
                    values << QStringLiteral("<failed>");
                else if (indicator == SQL_NULL_DATA)
                    values << Null;
                else if (cType == SQL_C_WCHAR)
                    values << QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), indicator / 2);
                else
                    values << QString::fromUtf8(buffer, int(indicator));
            }
            lines << values.join(u'|');
        }
        return lines;
    }

    // Every row of the open result, fetched `rowset` rows at a time into
    // buffers bound as text.
    QStringList readBound(int columns, SQLULEN rowset)
    {
        constexpr SQLLEN width = 64;
        // Binding is by column: each column has `rowset` slots of `width` bytes in a row. With a
        // rowset of 3, row 1 of column 2 (both from 0) starts at (2 * 3 + 1) * 64 = 448, and its
        // indicator is number 7.
        std::vector<char> values(size_t(columns) * rowset * width);
        std::vector<SQLLEN> indicators(size_t(columns) * rowset);
        SQLULEN fetched = 0;
        D::SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowset), 0);
        // The driver writes here how many rows each fetch brought. Seven rows at a rowset of 3
        // come as 3, 3 and 1, and the loop over `fetched` keeps the slots left from the previous
        // fetch out of the last round.
        D::SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        for (int c = 0; c < columns; ++c)
            EXPECT_EQ(D::SQLBindCol(statement, SQLUSMALLINT(c + 1), SQL_C_CHAR, &values[size_t(c) * rowset * width],
                                    width, &indicators[size_t(c) * rowset]),
                      SQL_SUCCESS);
        QStringList lines;
        while (SQL_SUCCEEDED(D::SQLFetchScroll(statement, SQL_FETCH_NEXT, 0))) {
            for (SQLULEN r = 0; r < fetched; ++r) {
                QStringList row;
                for (int c = 0; c < columns; ++c) {
                    const SQLLEN indicator = indicators[size_t(c) * rowset + r];
                    row << (indicator == SQL_NULL_DATA
                                ? Null
                                : QString::fromUtf8(&values[(size_t(c) * rowset + r) * width], int(indicator)));
                }
                lines << row.join(u'|');
            }
        }
        // The bound buffers are local vectors, so the columns are released before they go; a later
        // fetch would otherwise write into freed memory.
        D::SQLFreeStmt(statement, SQL_UNBIND);
        return lines;
    }

    DriverTest::DriverConnection connection;
    SQLHSTMT statement = SQL_NULL_HSTMT;
};

// Compares the server's own text with what the layer gives for the same query, first through
// SQLGetData in both text types, then through bound buffers.
TEST_F(ExactTexts, EveryValueReadsAsTheServerWritesIt)
{
    const QStringList expected = serverText(Table, Columns);
    ASSERT_EQ(expected.size(), Rows);
    // What the driver alone writes, for the record.
    ASSERT_TRUE(expected[0].startsWith(QStringLiteral("1|infinity|infinity|infinity|10:00:00+01|")));
    ASSERT_TRUE(expected[2].contains(QStringLiteral("0044-03-15 BC|0044-03-15 10:00:00.5 BC|")));
    // Ids 5 and 6 hold the same local time an hour apart, before and after the clocks go back;
    // only the offset tells them apart.
    ASSERT_TRUE(expected[4].contains(QStringLiteral("2024-10-27 02:30:00.25+02")));
    ASSERT_TRUE(expected[5].contains(QStringLiteral("2024-10-27 02:30:00.25+01")));

    for (const SQLSMALLINT cType : {SQL_C_WCHAR, SQL_C_CHAR}) {
        ASSERT_TRUE(SQL_SUCCEEDED(execDirect(statement, Table)));
        EXPECT_EQ(readByGetData(cType), expected) << "C type " << cType;
        // The cursor must be closed before the statement runs again, or ODBC reports an invalid
        // cursor state.
        D::SQLFreeStmt(statement, SQL_CLOSE);
    }
    // One row at a time, a size that leaves a short last fetch, and the whole result in one fetch.
    for (const SQLULEN rowset : {SQLULEN(1), SQLULEN(3), SQLULEN(Rows)}) {
        ASSERT_TRUE(SQL_SUCCEEDED(execDirect(statement, Table)));
        EXPECT_EQ(readBound(Columns, rowset), expected) << "rowset " << rowset;
        D::SQLFreeStmt(statement, SQL_CLOSE);
    }
}

// Whatever the layer does to read exact texts, the result must look like the caller's query: seven
// columns with their own names and types, and an error for column 8, both when described and when
// read.
TEST_F(ExactTexts, TheCallerSeesItsOwnColumnsAndReadsTheOthersAsTheDriverDoes)
{
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(statement, Table)));
    SQLSMALLINT columns = 0;
    D::SQLNumResultCols(statement, &columns);
    EXPECT_EQ(columns, Columns);
    SQLWCHAR name[64] = {};
    SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    // The buffer size and the returned length count characters here, while SQLColAttributeW counts
    // bytes.
    ASSERT_EQ(D::SQLDescribeColW(statement, 3, name, 64, &length, &type, &size, &digits, &nullable), SQL_SUCCESS);
    EXPECT_EQ(D::fromWide(name, length), QStringLiteral("ts"));
    EXPECT_EQ(type, SQL_TYPE_TIMESTAMP);
    EXPECT_EQ(D::SQLDescribeColW(statement, Columns + 1, name, 64, &length, &type, &size, &digits, &nullable),
              SQL_ERROR);

    // A read in a C type of its own still comes from the driver's column.
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLFetch(statement)));
    // Three fetches in all reach id 3, whose time stamp is 0044-03-15 10:00:00.5 BC.
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLFetch(statement)));
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLFetch(statement)));
    SQL_TIMESTAMP_STRUCT stamp = {};
    SQLLEN indicator = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLGetData(statement, 3, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp, &indicator)));
    EXPECT_EQ(stamp.month, 3);
    EXPECT_EQ(stamp.day, 15);
    EXPECT_EQ(stamp.hour, 10);
    char text[64] = {};
    EXPECT_EQ(D::SQLGetData(statement, Columns + 1, SQL_C_CHAR, text, sizeof text, &indicator), SQL_ERROR);
}

// Each statement returns one date column, the values of ids 1 to 3 in order.
TEST_F(ExactTexts, EveryFormOfStatementThatReturnsRowsReadsExactly)
{
    // The ids from 1 to 3 cover both infinities and a date before our era.
    const QStringList expected = {QStringLiteral("infinity"), QStringLiteral("-infinity"),
                                  QStringLiteral("0044-03-15 BC")};
    // The order of the cases matters: "table" expects the three rows of stamps_copy as they were
    // created, and "returning" then adds three more.
    const struct {
        const char* name;
        const char* statement;
        bool parameter = false;
    } cases[] = {
        {"plain", "select d from stamps where id <= 3 order by id"},
        {"closing semicolon and comment", "select d from stamps where id <= 3 order by id; -- the end"},
        {"leading comment", "/* dates */ select d from stamps where id <= 3 order by id"},
        {"with", "with s as (select id, d from stamps) select d from s where id <= 3 order by id"},
        {"values", "values (date 'infinity'), (date '-infinity'), (date '0044-03-15 BC')"},
        {"table", "table stamps_copy"},
        {"returning", "insert into stamps_copy select d from stamps where id <= 3 order by id returning d"},
        {"parameter", "select d from stamps where id <= 3 and d is distinct from ?::date order by id", true},
    };
    ASSERT_TRUE(D::runInternal(connection.handle(),
                               QStringLiteral("CREATE TEMP TABLE stamps_copy AS SELECT d FROM stamps WHERE id <= 3"
                                              " ORDER BY id")));
    for (const auto& form : cases) {
        // The parameter is sent as NULL. No date of ids 1 to 3 is NULL, so "is distinct from"
        // holds for each and the same three rows come back.
        SQLLEN null = SQL_NULL_DATA;
        char unused = 0;
        if (form.parameter)
            D::SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, &unused, 0, &null);
        ASSERT_TRUE(SQL_SUCCEEDED(execDirect(statement, QString::fromUtf8(form.statement)))) << form.name;
        EXPECT_EQ(readByGetData(SQL_C_WCHAR), expected) << form.name;
        D::SQLFreeStmt(statement, SQL_CLOSE);
        // The parameter binding holds the addresses of `null` and `unused`, which end with this
        // round, so it is dropped here.
        D::SQLFreeStmt(statement, SQL_RESET_PARAMS);
    }
    // The insert ran once.
    EXPECT_EQ(D::lookupInternal(connection.handle(), QStringLiteral("SELECT count(*) FROM stamps_copy")),
              QStringLiteral("6"));
}

// Rows of a cursor the user declared and of a WITH that changes data come
// as the server sent them, with no query of the layer's around them: a date
// and a time stamp with zone read as the driver writes them could be another
// value (era, offset), a time stamp only where the driver writes infinity or
// a year past 9999. Those read as unreadable, whether read or bound.
TEST_F(ExactTexts, WhatNoReadCanGiveReadsAsUnreadable)
{
    const QString unreadable = D::UnreadableText;
    // The time with zone comes through exactly and a NULL stays a NULL, distinct from unreadable.
    // Of the time stamps only those of ids 3 and 5 are readable; that of id 6, 9999-12-31
    // 23:59:59, counts as unreadable although it is finite.
    const QStringList expected = {
        QStringList{"1", unreadable, unreadable, unreadable, "10:00:00+01"}.join(u'|'),
        QStringList{"2", unreadable, unreadable, unreadable, "23:59:59.999999-14:59"}.join(u'|'),
        QStringList{"3", unreadable, "0044-03-15 10:00:00.5 BC", unreadable, "10:00:00+05:30"}.join(u'|'),
        QStringList{"4", unreadable, unreadable, unreadable, Null}.join(u'|'),
        QStringList{"5", unreadable, "2024-10-27 02:30:00.25", unreadable, Null}.join(u'|'),
        QStringList{"6", unreadable, unreadable, unreadable, Null}.join(u'|'),
        QStringList{"7", Null, Null, Null, Null}.join(u'|'),
    };
    // A cursor declared without WITH HOLD exists only inside a transaction, so the BEGIN must come
    // before the DECLARE, and the COMMIT below closes the cursor.
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(statement, "BEGIN")));
    D::SQLFreeStmt(statement, SQL_CLOSE);
    ASSERT_TRUE(SQL_SUCCEEDED(
        execDirect(statement, "DECLARE stamps_cursor CURSOR FOR SELECT id, d, ts, tz, tt FROM stamps ORDER BY id")));
    D::SQLFreeStmt(statement, SQL_CLOSE);
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(statement, "FETCH ALL FROM stamps_cursor")));
    EXPECT_EQ(readByGetData(SQL_C_WCHAR), expected);
    D::SQLFreeStmt(statement, SQL_CLOSE);
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(statement, "COMMIT")));
    D::SQLFreeStmt(statement, SQL_CLOSE);

    // Setting id to itself changes no value, so the same expected lines serve again. PostgreSQL
    // allows a WITH that changes data only at the top level of a statement, so it cannot be put
    // inside another query as a subselect.
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(
        statement, "WITH touched AS (UPDATE stamps SET id = id RETURNING id, d, ts, tz, tt) "
                   "SELECT * FROM touched ORDER BY id")));
    EXPECT_EQ(readByGetData(SQL_C_CHAR), expected);
    D::SQLFreeStmt(statement, SQL_CLOSE);

    // A buffer bound to such a column stays as it was.
    ASSERT_TRUE(SQL_SUCCEEDED(execDirect(
        statement, "WITH touched AS (UPDATE stamps SET id = id RETURNING d) SELECT * FROM touched LIMIT 1")));
    // Both start with marks that no read would leave: the indicator is neither a length nor
    // SQL_NULL_DATA, so any write by the fetch shows.
    char text[64] = "untouched";
    SQLLEN indicator = -12345;
    ASSERT_EQ(D::SQLBindCol(statement, 1, SQL_C_CHAR, text, sizeof text, &indicator), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLFetch(statement)));
    EXPECT_EQ(QByteArray(text), "untouched");
    EXPECT_EQ(indicator, -12345);
    // The bound buffer and its indicator are locals of this test, so the column is released before
    // they go.
    D::SQLFreeStmt(statement, SQL_UNBIND);
}

// Repeated names, the "?column?" that PostgreSQL gives an unnamed expression, and a name with a
// space and quotes must all arrive unchanged, while the dates beside them still read exactly.
TEST_F(ExactTexts, NamesTheServerGaveComeThroughAsTheyWere)
{
    ASSERT_TRUE(SQL_SUCCEEDED(
        execDirect(statement, "select d, d, d + 1, ts as \"Ts \"\"x\"\"\", 1 from stamps where id = 3")));
    SQLSMALLINT columns = 0;
    D::SQLNumResultCols(statement, &columns);
    QStringList names;
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        SQLWCHAR name[64] = {};
        SQLSMALLINT length = 0;
        // The size passed and the length returned are in bytes, so the length is halved to get
        // characters: "d" gives 2, hence 1.
        D::SQLColAttributeW(statement, c, SQL_DESC_NAME, name, sizeof name, &length, nullptr);
        names << D::fromWide(name, length / 2);
    }
    EXPECT_EQ(names, (QStringList{"d", "d", "?column?", "Ts \"x\"", "?column?"}));
    EXPECT_EQ(readByGetData(SQL_C_CHAR),
              QStringList("0044-03-15 BC|0044-03-15 BC|0044-03-16 BC|0044-03-15 10:00:00.5 BC|1"));
}

}  // namespace
