/*
 * Checks against a PostgreSQL session how the result grid shows minimum, maximum and sum rows
 * above its data, and how it shows the parameters of a procedure call. The aggregate result is
 * opened and handed to the grid first; when the data result is shown, the grid spreads the
 * aggregate values over its numeric columns and puts the data below. The tests share the fixture's
 * session, grid and prompt. Temporary tables and procedures exist only in the session that made
 * them, so the results have to be opened on that same connection.
 */
#include "controls/query/resultgridfixture.h"

#include "dblayer/column.h"
#include "support/testdb.h"

#include <QTableView>

using namespace ResultGridTest;

namespace {

const QColor yellow(255, 255, 0);

class AggregatesDb : public ResultGridDb {
protected:
    void SetUp() override
    {
        // The base class goes first, because the statements below already use its session. The
        // text column stands between two numeric ones so that a value put in the wrong column
        // shows, and the rows go in unsorted.
        ResultGridDb::SetUp();
        ASSERT_TRUE(DblTest::execute(session.first, "CREATE TEMP TABLE sales (amount numeric(10,2), "
                                                    "name varchar(20), price numeric(10,2))"));
        ASSERT_TRUE(DblTest::execute(session.first, "INSERT INTO sales VALUES (5.00, 'b', 20.00), "
                                                    "(1.50, 'a', 30.00), (9.25, 'c', 10.00)"));
    }

    // An aggregate result opened on the grid's connection, as the structured result hands it over.
    std::shared_ptr<TessaryDBL::Result> aggregate(const QString& name, const QString& statement)
    {
        auto result = std::make_shared<TessaryDBL::Result>();
        result->setConnection(session.first);
        result->setResultName(name);
        // An EXPECT, since ASSERT needs a function returning void. After a failed open the test
        // goes on and its later checks fail too.
        EXPECT_TRUE(result->openResult(statement, TessaryDBL::Internal));
        grid->setAggregatResult(result);
        return result;
    }

    // The colour is read from the current cell, so this moves the grid's current row and column. A
    // cell without a colour of its own gives an invalid QColor, which the tests compare with
    // QColor().
    QColor backColor(int row, int col) const
    {
        PlatformFlexGrid::FlexGrid& cells = grid->grid();
        cells.setRow(row);
        cells.setCol(col);
        return cells.CellBackColor();
    }

    // The cells of grid rows 1 to `rows`, row by row.
    QStringList aggregateTexts(int rows) const
    {
        QStringList texts;
        for (int row = 1; row <= rows; ++row) {
            for (int col = 1; col <= 3; ++col)
                texts << grid->grid().TextMatrix(row, col);
        }
        return texts;
    }

    const QString sales = QStringLiteral("SELECT amount, name, price FROM sales ORDER BY name");
};

TEST_F(AggregatesDb, MinMaxAndSumRowsStandYellowAboveTheData)
{
    // The texts run row by row, three to a row. The aggregates come in pairs per numeric column:
    // 1.50 and 9.25 for amount go to rows 1 and 2 of column 1, 10.00 and 30.00 to column 3, and
    // name stays empty. The sums are 5.00 + 1.50 + 9.25 = 15.75 and 60.00.
    const struct {
        const char* name;
        const char* statement;
        QStringList texts;
    } cases[] = {
        {"MINMAX",
         "SELECT MIN(amount), MAX(amount), MIN(price), MAX(price) FROM sales",
         {"1.50", "", "10.00", "9.25", "", "30.00"}},
        {"SUM", "SELECT SUM(amount), SUM(price) FROM sales", {"15.75", "", "60.00"}},
    };
    // Both cases run on the same grid, so the second also shows that two aggregate rows shrink to
    // one.
    for (const auto& c : cases) {
        aggregate(QString::fromLatin1(c.name), QString::fromLatin1(c.statement));
        show(sales);
        const int rows = grid->aggregateRowCount();
        EXPECT_EQ(rows, c.texts.size() / 3) << c.name;
        EXPECT_EQ(aggregateTexts(rows), c.texts) << c.name;
        for (int row = 1; row <= rows; ++row) {
            for (int col = 1; col <= 3; ++col)
                EXPECT_EQ(backColor(row, col), yellow) << c.name << row << col;
        }
        PlatformFlexGrid::FlexGrid& cells = grid->grid();
        // Row numbers count the data only: the first record is 1 although it stands below the
        // aggregates. Heading and aggregate rows together are the fixed rows, hence rows + 1.
        EXPECT_EQ(cells.TextMatrix(rows + 1, 0), QStringLiteral("1"));
        EXPECT_EQ(cells.TextMatrix(rows + 1, 2), QStringLiteral("a"));
        EXPECT_EQ(backColor(rows + 1, 1), QColor());
        EXPECT_EQ(cells.ColWidth(0), 1000);
        EXPECT_EQ(cells.FixedRows(), rows + 1);
    }
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(AggregatesDb, AnAggregateResultWithoutRowsLeavesTheRowsEmptyAndPlain)
{
    // Plain columns with a false condition, because MIN and MAX without GROUP BY would return one
    // row of nulls, not an empty result.
    aggregate(QStringLiteral("MINMAX"), QStringLiteral("SELECT amount, amount, price, price FROM sales WHERE false"));
    show(sales);
    EXPECT_EQ(aggregateTexts(2), QStringList(6, QString()));
    for (int col = 1; col <= 3; ++col)
        EXPECT_EQ(backColor(1, col), QColor()) << col;
    EXPECT_EQ(grid->grid().ColWidth(0), 1000);
    EXPECT_EQ(grid->grid().TextMatrix(3, 0), QStringLiteral("1"));
}

TEST_F(AggregatesDb, AHiddenNumericColumnStillTakesItsValue)
{
    aggregate(QStringLiteral("SUM"), QStringLiteral("SELECT SUM(amount), SUM(price) FROM sales"));
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(session.first);
    ASSERT_TRUE(result->openResult(sales, TessaryDBL::Internal));
    // The column is hidden between opening and handing over, which show() leaves no room for. If
    // the grid skipped hidden columns when dealing out the sums, 15.75 would land under price.
    result->column(1)->setColDisplayVisible(false);
    grid->setResult(result);
    grid->showResult();
    EXPECT_EQ(aggregateTexts(1), (QStringList{"15.75", "", "60.00"}));
}

TEST_F(AggregatesDb, RefreshKeepsTheAggregateValues)
{
    aggregate(QStringLiteral("MINMAX"), QStringLiteral("SELECT MIN(amount), MAX(amount), MIN(price), MAX(price) "
                                                       "FROM sales"));
    show(sales);
    const QStringList shown = aggregateTexts(2);
    // Makes sure there are values before the refresh; otherwise two empty lists would compare as
    // equal.
    ASSERT_EQ(shown.first(), QStringLiteral("1.50"));
    QTest::keyClick(grid->grid().view(), Qt::Key_F5);
    EXPECT_EQ(aggregateTexts(2), shown);
    EXPECT_EQ(backColor(2, 3), yellow);
    EXPECT_EQ(grid->grid().TextMatrix(3, 2), QStringLiteral("a"));
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(AggregatesDb, AProcedureCallShowsItsParametersAsOneRow)
{
    // The doubled quote in the body yields the value O'X. A procedure in pg_temp is found only by
    // its qualified name, so the calls spell out the schema.
    ASSERT_TRUE(DblTest::execute(session.first, "CREATE PROCEDURE pg_temp.two_out(OUT total numeric, OUT label text) "
                                                "LANGUAGE plpgsql AS $$ BEGIN total := 12.5; label := 'O''X'; END $$"));
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(session.first);
    ASSERT_TRUE(result->openParamResult(QStringLiteral("CALL pg_temp.two_out(?, ?)"), TessaryDBL::Internal));
    ASSERT_TRUE(result->dbProcedureResult());
    grid->setResult(result);
    grid->showResult();
    PlatformFlexGrid::FlexGrid& cells = grid->grid();
    // The heading row and one row that holds both output parameters.
    EXPECT_EQ(cells.Rows(), 2);
    EXPECT_EQ(cells.TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(cells.TextMatrix(1, 1), QStringLiteral("12.5"));
    EXPECT_EQ(cells.TextMatrix(1, 2), QStringLiteral("O'X"));
    EXPECT_EQ(grid->statusPanelText(1), QStringLiteral("Rows in Result"));
    EXPECT_EQ(grid->statusPanelText(2), QStringLiteral(" 1"));
    EXPECT_EQ(cells.Row(), 1);

    // A CALL that returns rows without parameters is an ordinary result.
    EXPECT_FALSE(show(QStringLiteral("CALL pg_temp.two_out(NULL, NULL)"))->dbProcedureResult());
    // PostgreSQL returns the output parameters of a CALL as a row, with the NULLs merely filling
    // their places. The reference taken above still shows the grid's current content.
    EXPECT_EQ(cells.Rows(), 2);
    EXPECT_EQ(cells.TextMatrix(0, 1), QStringLiteral("total"));
    EXPECT_EQ(cells.TextMatrix(1, 2), QStringLiteral("O'X"));
    EXPECT_TRUE(grid->endOfResultReached());
    EXPECT_TRUE(prompt.records().isEmpty());
}

// The driver reads a block with the open, so both results still show what
// they read when the server ends the backend before the fill.
TEST_F(AggregatesDb, ABackendEndedAfterTheOpenCostsNoValueReadWithIt)
{
    aggregate(QStringLiteral("SUM"), QStringLiteral("SELECT SUM(amount), SUM(price) FROM sales"));
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setConnection(session.first);
    ASSERT_TRUE(result->openResult(sales, TessaryDBL::Internal));
    // Has to be asked on the grid's own session, as the function names the backend that runs it;
    // the ending itself goes through a separate administrative connection.
    const QString backend = DblTest::firstValue(session.first, QStringLiteral("select pg_backend_pid()"));
    ASSERT_FALSE(TessaryTest::adminSql(QStringLiteral("select pg_terminate_backend(%1)").arg(backend)).isNull());
    // Drops earlier messages, so that the last check speaks for the fill alone.
    prompt.clear();
    grid->setResult(result);
    grid->showResult();
    EXPECT_EQ(aggregateTexts(1), (QStringList{"15.75", "", "60.00"}));
    // Heading, one sum row and three records.
    EXPECT_EQ(grid->grid().Rows(), 5);
    EXPECT_EQ(grid->grid().TextMatrix(4, 2), QStringLiteral("c"));
    EXPECT_TRUE(prompt.records().isEmpty());
}

}  // namespace
