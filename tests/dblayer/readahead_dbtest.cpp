// A result read row by row with getData switches to rowsets read ahead of
// its caller: every row and value comes out as reading one row at a time
// gives it, reads of a column are of the row the caller is at, and rows
// fetched ahead are never lost, against the test database.
#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TessaryDBL;
using DblTest::Row;
using DblTest::Session;
using DblTest::Value;
using DblTest::valuesOf;

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.left(40).toStdString() << '"'; }

namespace {

// Rows of the common kinds, with values that fit a bound buffer and values
// that do not: numbers longer than a number's buffer, texts around a
// buffer's 512 bytes (and a character cut there), a long text, NULLs.
const QString kinds = QStringLiteral(R"(
select g,
  (array[null, 10::numeric ^ 70, g * 1.25, -g / 7.0])[1 + g % 4] as n,
  case when g % 5 = 0 then null else date '2024-01-01' + g end as d,
  timestamp '2024-01-01 10:00:00.123456' + g * interval '1 minute' as ts,
  case when g % 3 = 0 then null else g % 2 = 0 end as bo,
  (array['éééééé', 'ab', null, '', 'é'])[1 + g % 5]::varchar(6) as vc,
  (array[repeat('x', 511), repeat('x', 512), repeat('x', 513), 'x' || repeat('é', 300), E'a\tb', '', null,
         'short'])[1 + g % 8] as t,
  case when g % 997 = 0 then repeat('long ', 4000) || g end as l
from generate_series(1, %1) g order by g)");
constexpr int kindRows = 3700;
constexpr short longColumn = 8;

class ReadAheadDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        Result oneByOne;
        oneByOne.setReadsAhead(false);
        open(oneByOne);
        while (oneByOne.fetch() && !oneByOne.noRows()) {
            ASSERT_TRUE(oneByOne.getData());
            expected.push_back(valuesOf(oneByOne));
        }
        ASSERT_EQ(expected.size(), size_t(kindRows));
        open(result);
    }

    void open(Result& target)
    {
        target.setConnection(session.first);
        ASSERT_TRUE(target.openResult(kinds.arg(kindRows), Internal));
    }

    // Fetches and reads the next row by getData; false at the end.
    bool nextRow()
    {
        EXPECT_TRUE(result.fetch());
        if (result.noRows())
            return false;
        EXPECT_TRUE(result.getData()) << "row " << result.fetchedRows();
        return true;
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    Session session;
    Result result;
    std::vector<Row> expected;  // read one row at a time
};

TEST_F(ReadAheadDb, EveryRowComesOutAsOneRowAtATimeGivesIt)
{
    std::vector<Row> read;
    bool refusedMidway = false;
    while (nextRow()) {
        read.push_back(valuesOf(result));
        EXPECT_EQ(result.fetchedRows(), int(read.size()));
        // Well past the first rows, rows are fetched ahead: a rowset of the
        // caller's own would skip them.
        if (read.size() == 2222)
            refusedMidway = !result.bindRowset(100);
    }
    EXPECT_TRUE(refusedMidway);
    ASSERT_EQ(read.size(), expected.size());
    for (size_t row = 0; row < read.size(); ++row)
        ASSERT_EQ(read[row], expected[row]) << "row " << row + 1;
    // The end stays the end.
    EXPECT_TRUE(result.fetch());
    EXPECT_TRUE(result.noRows());
}

// Reads other than getData, at rows the rowsets hold, are of the row the
// caller is at; reading row by row goes on after them.
TEST_F(ReadAheadDb, ReadsOfAColumnAreOfTheRowTheCallerIsAt)
{
    // The long value whole, which getData cuts.
    auto longValue = [](int row) { return QStringLiteral("long ").repeated(4000) + QString::number(row); };
    for (int row = 1; row <= 1994; ++row)
        ASSERT_TRUE(nextRow());
    ASSERT_FALSE(result.bindRowset(100)) << "no rows were read ahead";
    EXPECT_EQ(result.getCursorPos(), 1994);
    ASSERT_TRUE(result.getColumnData(1));
    EXPECT_EQ(result.column(1)->colValue(), QStringLiteral("1994"));
    ASSERT_TRUE(result.getColumnDataWhole(longColumn));
    EXPECT_EQ(result.column(longColumn)->colValue(), longValue(1994));

    for (int row = 1995; row <= 2500; ++row) {
        ASSERT_TRUE(nextRow());
        ASSERT_EQ(valuesOf(result), expected[size_t(row - 1)]) << "row " << row;
    }
    // In pieces, a long value of the current row.
    while (nextRow() && result.fetchedRows() < 2991) {
    }
    QString whole;
    for (bool last = false; !last;) {
        QString piece;
        last = result.getLongData(piece, 1000, longColumn, false);
        ASSERT_FALSE(piece.isEmpty());
        whole += piece;
    }
    EXPECT_EQ(whole, longValue(2991));
    int rows = result.fetchedRows();
    while (nextRow())
        ASSERT_EQ(valuesOf(result), expected[size_t(++rows - 1)]) << "row " << rows;
    EXPECT_EQ(rows, kindRows);
}

// The session ends while rows are read ahead: the caller has every row up
// to some point, none left out, and then a failed fetch.
TEST_F(ReadAheadDb, ASessionEndingMidwayLeavesNoGap)
{
    const QString backend = DblTest::firstValue(session.first, QStringLiteral("SELECT pg_backend_pid()"));
    int rows = 0;
    while (rows < 1700) {
        ASSERT_TRUE(nextRow());
        ASSERT_EQ(valuesOf(result), expected[size_t(rows++)]);
    }
    ASSERT_FALSE(TessaryTest::adminSql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend)).isNull());
    while (result.fetch() && !result.noRows()) {
        ASSERT_TRUE(result.getData());
        ASSERT_EQ(valuesOf(result), expected[size_t(rows++)]) << "row " << rows;
    }
    EXPECT_FALSE(result.noRows());
    EXPECT_LT(rows, kindRows);
    EXPECT_EQ(session.first->error().sqlStateErrorNumber(), QStringLiteral("57P01"));
}

}  // namespace
