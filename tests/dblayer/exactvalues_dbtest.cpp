// A value read twice at one row reads the same, in every order of the
// reads (getData, getColumnData, getColumnDataWhole).
#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/result.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TessaryDBL;
using DblTest::Session;

namespace {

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
        "SELECT 42, repeat('long text ', 2000), 12345.678901234567890, date '2024-02-29', true, "
        "interval '1 year 2 mons 3 days 04:05:06.789012', NULL::int FROM generate_series(1, 3)");
    const QString longText = QStringLiteral("long text ").repeated(2000);
    const QStringList values = {QStringLiteral("42"), longText, QStringLiteral("12345.678901234567890"),
                                QStringLiteral("2024-02-29"), QStringLiteral("TRUE"),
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
