// A result whose fetch fails midway (the session ended, Escape, an error in a
// row) hands out every row that reading one row at a time gets before the
// failure, also when it reads rowsets ahead of its caller, whatever the
// driver's block, against the test database.
#include "dbfixture.h"
#include "failingresult.h"

#include "dblayer/column.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

#include <optional>

using namespace TessaryDBL;
using DblTest::FetchFailure;

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

constexpr int reachedAtFailure = 1200;

class FailingFetchDb : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.open()); }

    // Reads `failing` to its failure; the rows that came, each checked.
    int readToFailure(const DblTest::FailingResult& failing, int block, bool readsAhead)
    {
        const std::shared_ptr<Connection> on = session.withBlockRows(block);
        EXPECT_TRUE(on);
        if (!on)
            return -1;
        const QString backend = DblTest::firstValue(on, QStringLiteral("SELECT pg_backend_pid()"));
        Result result;
        result.setConnection(on);
        result.setReadsAhead(readsAhead);
        EXPECT_TRUE(result.openResult(failing.statement, Internal));
        int rows = 0;
        std::optional<DblTest::ScriptedKeyState> escape;
        if (failing.failure == FetchFailure::Escape)
            escape.emplace([&rows] { return rows >= reachedAtFailure; });
        while (result.fetch() && !result.noRows()) {
            EXPECT_TRUE(result.getData());
            ++rows;
            if (result.column(1)->colValue() != QString::number(rows) ||
                result.column(2)->colValue() != QStringLiteral("v%1").arg(rows)) {
                ADD_FAILURE() << "row " << rows << " reads " << result.column(1)->colValue().toStdString();
                return rows;
            }
            if (failing.failure == FetchFailure::SessionEnded && rows == reachedAtFailure)
                TessaryTest::adminSql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
        }
        EXPECT_EQ(on->error().sqlStateErrorNumber(), failing.sqlState);
        EXPECT_FALSE(result.fetch()) << "a failed result fails again";
        return rows;
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    DblTest::Session session;
};

TEST_F(FailingFetchDb, RowsetsReadAheadHandOutEveryRowARowByRowReadGetsBeforeTheFailure)
{
    for (const auto& c : DblTest::failingCases()) {
        SCOPED_TRACE(c.name());
        const int rowByRow = readToFailure(c.failing, c.block, false);
        EXPECT_EQ(rowByRow, DblTest::rowsBeforeFailure(c.failing.failure, c.block, reachedAtFailure));
        EXPECT_EQ(readToFailure(c.failing, c.block, true), rowByRow) << "read ahead";
    }
}

}  // namespace
