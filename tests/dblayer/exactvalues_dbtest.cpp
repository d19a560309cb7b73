// Values read exactly as the server holds them, in every way a result is
// read: row by row (getData, getColumnData, getColumnDataWhole), rows read
// ahead into rowsets, and rowsets bound by the caller (the export's and End
// of Result's reads); and a value read twice at one row reads the same.
// Compared with the server's own text of each value in the same session.
#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/result.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace TessaryDBL;
using DblTest::Row;
using DblTest::Session;
using DblTest::Value;
using DblTest::valuesOf;

namespace {

// Dates, time stamps and times the driver alone would write otherwise
// (infinity, era, offset, a year past 9999), a time with zone, intervals
// longer than the driver's described length, an array the driver describes
// five characters long, a row identity it describes as none long; in a zone
// whose clocks go back on 2024-10-27.
const char* const StampsTable = R"(
CREATE TEMP TABLE stamps(id int, d date, ts timestamp, tz timestamptz, tt timetz, iv interval, t time, a int[],
                         ti tid);
INSERT INTO stamps VALUES
 (1, 'infinity', 'infinity', 'infinity', '10:00:00+01', '1 year 2 mons 3 days 04:05:06.789012 ago', '24:00', '{1,2,3}',
  '(4294967295,65535)'),
 (2, '-infinity', '-infinity', '-infinity', '23:59:59.999999-14:59', '-178000000 years -3 days', '00:00', NULL, '(0,1)'),
 (3, '0044-03-15 BC', '0044-03-15 10:00:00.5 BC', '0044-03-15 10:00:00.5+01 BC', '10:00+05:30', '1 day', '10:00:00.25',
  '{}', NULL),
 (4, '10000-01-01', '10000-01-01 10:00', '10000-01-01 10:00+00', NULL, NULL, NULL, '{12345678,90123456,78901234}', NULL),
 (5, '2024-10-27', '2024-10-27 02:30:00.25', '2024-10-27 02:30:00.25+02', NULL, NULL, NULL, NULL, NULL),
 (6, '9999-12-31', '9999-12-31 23:59:59', '2024-10-27 02:30:00.25+01', NULL, NULL, NULL, NULL, NULL),
 (7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL))";

const QString Table = QStringLiteral("SELECT * FROM stamps ORDER BY id");
constexpr short Columns = 9;

class ExactValuesDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        ASSERT_TRUE(DblTest::execute(session.first, QStringLiteral("SET TimeZone = 'Europe/Berlin'")));
        ASSERT_TRUE(DblTest::execute(session.first, QString::fromUtf8(StampsTable)));
        Result text;
        open(text, QStringLiteral("SELECT id::text, d::text, ts::text, tz::text, tt::text, iv::text, t::text, a::text, "
                                  "ti::text FROM stamps ORDER BY id"),
             brivaneSimpleMode);
        while (text.fetch() && !text.noRows()) {
            ASSERT_TRUE(text.getData());
            expected.push_back(valuesOf(text));
            for (Value& value : expected.back())
                if (value.isNull)
                    value.text = Result::defaultNullText;
        }
        ASSERT_EQ(expected.size(), 7u);
        // What the server writes, for the record.
        ASSERT_EQ(expected[2][1].text, QStringLiteral("0044-03-15 BC"));
        ASSERT_EQ(expected[4][3].text, QStringLiteral("2024-10-27 02:30:00.25+02"));
        ASSERT_EQ(expected[5][3].text, QStringLiteral("2024-10-27 02:30:00.25+01"));
        ASSERT_GT(expected[0][5].text.size(), 32);
    }

    void open(Result& result, const QString& query, int mode)
    {
        result.setConnection(session.first);
        result.setResultMode(mode);
        ASSERT_TRUE(result.openResult(query, Internal));
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    Session session;
    std::vector<Row> expected;  // the server's text of each value, by row
};

TEST_F(ExactValuesDb, RowByRowEveryReadGivesTheServersText)
{
    const std::function<bool(Result&)> reads[] = {
        [](Result& r) { return r.getData(); },
        [](Result& r) {
            for (short n = 1; n <= r.colCount(); ++n)
                if (!r.getColumnData(n))
                    return false;
            return true;
        },
        [](Result& r) {
            for (short n = 1; n <= r.colCount(); ++n)
                if (!r.getColumnDataWhole(n))
                    return false;
            return true;
        },
    };
    for (const int mode : {brivaneSimpleMode, brivaneSimpleUpdateMode}) {
        for (size_t how = 0; how < std::size(reads); ++how) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", read " << how);
            Result result;
            open(result, Table, mode);
            ASSERT_EQ(result.colCount(), Columns);
            std::vector<Row> read;
            while (result.fetch() && !result.noRows()) {
                ASSERT_TRUE(reads[how](result));
                read.push_back(valuesOf(result));
            }
            EXPECT_EQ(read, expected);
        }
    }
}

// Past its first thousand rows a result read by getData reads rowsets ahead.
TEST_F(ExactValuesDb, RowsReadAheadGiveTheServersText)
{
    Result result;
    open(result, QStringLiteral("SELECT s.* FROM stamps s CROSS JOIN generate_series(1, 200) g ORDER BY g, s.id"),
         brivaneSimpleMode);
    size_t row = 0;
    while (result.fetch() && !result.noRows()) {
        ASSERT_TRUE(result.getData()) << "row " << row + 1;
        ASSERT_EQ(valuesOf(result), expected[row % expected.size()]) << "row " << row + 1;
        ++row;
    }
    EXPECT_EQ(row, 200 * expected.size());
}

// The export's rowsets (extendedFetch) and End of Result's (fetchNextRowset).
TEST_F(ExactValuesDb, BoundRowsetsGiveTheServersText)
{
    for (const bool forward : {false, true}) {
        SCOPED_TRACE(forward ? "fetchNextRowset" : "extendedFetch");
        Result result;
        open(result, Table, forward ? brivaneSimpleMode : brivaneVirtualMode);
        ASSERT_TRUE(result.bindRowset(3));
        std::vector<Row> read;
        std::vector<SQLUSMALLINT> status;
        for (bool first = true;; first = false) {
            int rows = 0;
            if (forward)
                ASSERT_TRUE(result.fetchNextRowset(3, rows, 3));
            else
                ASSERT_TRUE(result.extendedFetch(first ? SQL_FETCH_ABSOLUTE : SQL_FETCH_NEXT, 1, rows, status));
            if (result.noRows())
                break;
            for (int r = 1; r <= rows; ++r) {
                ASSERT_TRUE(forward ? result.readRowsetRowAsGetData(r) : result.readRowsetRow(r));
                read.push_back(valuesOf(result));
            }
        }
        EXPECT_EQ(read, expected);
    }
}

// Reading a column again at the same row, in any of the reads, gives its
// value again: a number, a text (LONG: getColumnData reads its first 100
// characters, getColumnDataWhole all of it), a numeric, a date, a Boolean,
// an interval and a NULL.
TEST(ReadAgainDb, ASecondReadOfAColumnGivesItsValueAgain)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    const QString query = QStringLiteral(
        "SELECT 42, repeat('long text ', 2000), 12345.678901234567890, date '0044-03-15 BC', true, "
        "interval '1 year 2 mons 3 days 04:05:06.789012', NULL::int FROM generate_series(1, 3)");
    const QString longText = QStringLiteral("long text ").repeated(2000);
    const QStringList values = {QStringLiteral("42"), longText, QStringLiteral("12345.678901234567890"),
                                QStringLiteral("0044-03-15 BC"), QStringLiteral("TRUE"),
                                QStringLiteral("1 year 2 mons 3 days 04:05:06.789012"), Result::defaultNullText};
    using Read = std::function<bool(Result&, short)>;
    const Read data = [](Result& r, short) { return r.getData(); };
    const Read column = [](Result& r, short n) { return r.getColumnData(n); };
    const Read whole = [](Result& r, short n) { return r.getColumnDataWhole(n); };
    const struct {
        const char* name;
        Read first, second;
        bool secondCuts;  // the second read cuts a LONG value at its limit
    } orders[] = {
        {"getColumnData twice", column, column, true},
        {"getColumnData, then whole", column, whole, false},
        {"whole twice", whole, whole, false},
        {"whole, then getColumnData", whole, column, true},
        {"getData, then getColumnData", data, column, true},
        {"getData twice", data, data, true},
    };
    for (const int mode : {brivaneSimpleMode, brivaneVirtualMode}) {
        for (const auto& order : orders) {
            Result result;
            result.setConnection(session.first);
            result.setResultMode(mode);
            result.setLimitForLong(100);
            ASSERT_TRUE(result.openResult(query, Internal));
            ASSERT_TRUE(result.fetch());
            ASSERT_TRUE(result.fetch());
            for (short n = 1; n <= result.colCount(); ++n) {
                SCOPED_TRACE(testing::Message() << order.name << ", mode " << mode << ", column " << n);
                ASSERT_TRUE(order.first(result, n));
                ASSERT_TRUE(order.second(result, n));
                const Column& read = *result.column(n);
                EXPECT_EQ(read.colValue(), n == 2 && order.secondCuts ? longText.left(100) : values[n - 1]);
                EXPECT_EQ(read.colIsNull(), n == 7);
                EXPECT_FALSE(read.colReadFailed());
            }
        }
    }
}

}  // namespace
