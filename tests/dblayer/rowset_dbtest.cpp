// A result read a rowset at a time into bound buffers, as the exports read
// it: every value comes out as the value reads of one row at a time give it,
// against the test database.
#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/result.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TessaryDBL;
using DblTest::Row;
using DblTest::Session;
using DblTest::Value;
using DblTest::valuesOf;

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Twelve rows of the common kinds, each with values that fit a bound buffer
// and values that do not: numbers longer than a number's buffer, texts and
// bytes around a buffer's 512 bytes (and a character cut there), a varchar
// value cut at its declared length, NULLs.
const QString kinds = QStringLiteral(R"(
select g,
  (array[null, 10::numeric ^ 70, g * 1.25, -g / 7.0])[1 + g % 4] as n,
  case when g % 6 = 0 then null else g / 3.0::float8 end as f,
  case when g % 5 = 0 then null else date '2024-01-01' + g end as d,
  timestamp '2024-01-01 10:00:00.123456' + g * interval '1 hour' as ts,
  case when g % 3 = 0 then null else g % 2 = 0 end as bo,
  (array['éééééé', 'ab', null, '', 'é'])[1 + g % 5]::varchar(6) as vc,
  (array[repeat('x', 511), repeat('x', 512), repeat('x', 513), 'x' || repeat('é', 300), E'a\tb', '', null,
         'short'])[1 + g % 8] as t,
  (array[decode(repeat('ab', 600), 'hex'), '\x00ff'::bytea, null])[1 + g % 3] as by,
  case when g % 4 = 3 then null else md5(g::text)::uuid end as u,
  (array['a', 'abc', null])[1 + g % 3]::char(3) as ch
from generate_series(1, 12) g order by g)");

class RowsetDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        open(result);
        Result oneByOne;
        open(oneByOne);
        while (oneByOne.fetch() && !oneByOne.noRows()) {
            for (short n = 1; n <= oneByOne.colCount(); ++n)
                ASSERT_TRUE(oneByOne.getColumnDataWhole(n)) << "column " << n;
            expected.push_back(valuesOf(oneByOne));
        }
        ASSERT_EQ(expected.size(), 12u);
    }

    void open(Result& target)
    {
        target.setConnection(session.first);
        target.setResultMode(brivaneVirtualMode);
        ASSERT_TRUE(target.openResult(kinds, Internal));
    }

    // Fetches the next rowset (the first when `first`); the rows it holds.
    int fetchRowset(bool first)
    {
        int rows = 0;
        EXPECT_TRUE(result.extendedFetch(first ? SQL_FETCH_ABSOLUTE : SQL_FETCH_NEXT, 1, rows, status));
        return result.noRows() ? 0 : rows;
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    Session session;
    Result result;
    std::vector<SQLUSMALLINT> status;
    std::vector<Row> expected;  // by the value reads, a row at a time
};

TEST_F(RowsetDb, EveryValueReadsAsARowAtATimeGivesIt)
{
    ASSERT_TRUE(result.bindRowset(5));
    std::vector<Row> read;
    for (int rows = fetchRowset(true); rows > 0; rows = fetchRowset(false)) {
        EXPECT_LE(rows, 5);
        for (int row = 1; row <= rows; ++row) {
            ASSERT_TRUE(result.readRowsetRow(row)) << "row " << read.size() + 1;
            read.push_back(valuesOf(result));
        }
    }
    ASSERT_EQ(read.size(), expected.size());
    for (size_t row = 0; row < read.size(); ++row)
        EXPECT_EQ(read[row], expected[row]) << "row " << row + 1;

    // Unbound, the result reads single rows again.
    result.unbindRowset();
    EXPECT_EQ(result.rowsetSize(), 1);
    int rows = 0;
    ASSERT_TRUE(result.extendedFetch(SQL_FETCH_ABSOLUTE, 4, rows, status));
    ASSERT_EQ(rows, 1);
    ASSERT_TRUE(result.getData());
    EXPECT_EQ(valuesOf(result), expected[3]);
}

// The columns on display when a row is read count, not those at binding.
TEST_F(RowsetDb, ReadsTheColumnsOnDisplay)
{
    const short shownLater = 8;
    const short hiddenLater = 2;
    result.column(shownLater)->setColDisplayVisible(false);
    ASSERT_TRUE(result.bindRowset(12));
    result.column(shownLater)->setColDisplayVisible(true);
    result.column(hiddenLater)->setColDisplayVisible(false);
    result.column(hiddenLater)->setColValue(QStringLiteral("untouched"));
    ASSERT_EQ(fetchRowset(true), 12);
    for (int row = 1; row <= 12; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(result.readRowsetRow(row));
        EXPECT_EQ(result.column(shownLater)->colValue(), expected[size_t(row - 1)][shownLater - 1].text);
        EXPECT_EQ(result.column(hiddenLater)->colValue(), QStringLiteral("untouched"));
    }
}

// A row whose values and null text are all printable ASCII held whole comes
// straight from the buffers as the export's line; any other row is left to
// readRowsetRow, the line untouched. Of the twelve rows only the 8th is plain
// (it holds NULLs, a 511-byte text, an empty varchar and a boolean), and it
// is not when the null text is not.
TEST_F(RowsetDb, PlainRowsComeAsTheirTextBytes)
{
    struct Case {
        QString nullText;
        std::vector<int> plainRows;
    };
    const Case cases[] = {{QStringLiteral("?"), {8}}, {QStringLiteral("<null>"), {8}}, {QStringLiteral("∅"), {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nullText.toStdString());
        Result plain;
        open(plain);
        plain.setRepresentationOfNullValue(c.nullText);
        ASSERT_TRUE(plain.bindRowset(12));
        int rows = 0;
        ASSERT_TRUE(plain.extendedFetch(SQL_FETCH_ABSOLUTE, 1, rows, status));
        ASSERT_EQ(rows, 12);
        std::vector<int> plainRows;
        for (int row = 1; row <= rows; ++row) {
            QByteArray line("kept");
            if (!plain.appendPlainRowsetRow(row, ";|", line)) {
                EXPECT_EQ(line, "kept") << "row " << row;
                continue;
            }
            plainRows.push_back(row);
            QString expectedLine = QStringLiteral("kept");
            for (const Value& value : expected[size_t(row - 1)])
                expectedLine += (value.isNull ? c.nullText : value.text) + QStringLiteral(";|");
            EXPECT_EQ(line, expectedLine.toUtf8()) << "row " << row;
        }
        EXPECT_EQ(plainRows, c.plainRows);
    }
}

// Wide rows make the rowsets smaller than the first, so the driver does not
// hold many of them at once; narrow rows after them make the rowsets larger.
TEST(RowsetSizeDb, FollowsTheWidthOfTheRows)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    Session session;
    ASSERT_TRUE(session.open());
    Result result;
    result.setConnection(session.first);
    result.setResultMode(brivaneVirtualMode);
    ASSERT_TRUE(result.openResult(QStringLiteral("select g, case when g <= 1000 then repeat('w', 40000) else 'n' end "
                                                 "from generate_series(1, 4000) g order by g"),
                                  Internal));
    ASSERT_TRUE(result.bindRowset(5000));
    std::vector<SQLUSMALLINT> status;
    std::vector<int> sizes;  // of the rowsets, while wide rows and when narrow rows come
    int next = 1;
    int rows = 0;
    for (bool first = true; result.extendedFetch(first ? SQL_FETCH_ABSOLUTE : SQL_FETCH_NEXT, 1, rows, status) &&
                            !result.noRows();
         first = false) {
        sizes.push_back(result.rowsetSize());
        for (int row = 1; row <= rows; ++row, ++next) {
            ASSERT_TRUE(result.readRowsetRow(row));
            ASSERT_EQ(result.column(1)->colValue(), QString::number(next));
            ASSERT_EQ(result.column(2)->colValue().size(), next <= 1000 ? 40000 : 1) << "row " << next;
        }
    }
    EXPECT_EQ(next, 4001);
    ASSERT_GE(sizes.size(), 3u);
    EXPECT_LT(sizes[1], sizes[0]);
    EXPECT_GT(sizes.back(), sizes[0]);
}

}  // namespace
