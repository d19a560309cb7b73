// Refresh of the result grid: what the user made of the columns survives,
// a changed table is shown whole, and a lost connection offers a reconnect.
#include "controls/query/results/resultgrid.h"

#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "resultgridprobe.h"
#include "support/proberole.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace TessaryDBL;
using ResultGridTest::ProbeGrid;
using TessaryUtil::PromptAnswer;
using TessaryUtil::PromptIcon;

namespace {

// The apostrophe in the role name means that whatever SQL or connection text is built from it has
// to quote the name properly.
const TessaryTest::ProbeRole probe(QStringLiteral("GRID'PROBE"), QStringLiteral("probe"));

// Each test signs in with its own role, because the tests end that role's sessions and refuse its
// logins, which must not hit other connections. When a fatal assertion stops SetUp, TearDown still
// runs; the grid pointer is then null and deleting it does nothing.
class Refresh : public ::testing::Test {
protected:
    void SetUp() override
    {
        probe.create();
        manager = info->conMan();
        probe.signIn(*manager);
        manager->setProtWindow(&protocol);
        ASSERT_TRUE(manager->getConnection(Committed, Internal, AutoCommitOn, connection));
        // An ordinary table rather than a temporary one: it has to outlive the session, since a
        // reconnect reads it again from a new one.
        ASSERT_TRUE(DblTest::execute(connection, "CREATE TABLE items AS SELECT g AS id, 'item ' || g AS name "
                                                 "FROM generate_series(1, 100) g"));
        grid = new ProbeGrid;
        grid->setGlobalInfo(info);
        grid->resize(600, 300);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
    }

    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the grid shares the result, and through it the
        // connection, so it goes before the connection is released and the manager disconnects.
        // The role is dropped last.
        delete grid.data();
        connection.reset();
        manager->disconnect();
        probe.drop();
    }

    // Opens the items in id order, so grid row n holds id n, and hands the result back for tests
    // that change its columns. EXPECT is used for the open, as ASSERT cannot stand in a function
    // that returns a value.
    std::shared_ptr<Result> show(int mode = brivaneSimpleMode)
    {
        auto result = std::make_shared<Result>();
        result->setConnection(connection);
        result->setResultMode(mode);
        EXPECT_TRUE(result->openResult(QStringLiteral("SELECT * FROM items ORDER BY id"), Internal));
        grid->setResult(result);
        grid->showResult();
        QCoreApplication::processEvents();
        return result;
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const auto& record : prompt.records())
            texts.append(record.text);
        return texts;
    }

    // Row 0 holds the titles and column 0 the line numbers, so the data starts at row 1, column 1.
    PlatformFlexGrid::FlexGrid& cells() const { return grid->grid(); }

    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::shared_ptr<Connections> manager;
    std::shared_ptr<Connection> connection;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    TessaryUtil::ScopedScriptedPrompt prompt;
    QPointer<ProbeGrid> grid;
};

TEST_F(Refresh, ARetitledAndAHiddenColumnSurviveF5)
{
    std::shared_ptr<Result> result = show();
    result->column(1)->setColName(QStringLiteral("Number"));
    // The new title goes both into the column object and into the title cell; after the refresh
    // both places are checked.
    cells().setTextMatrix(0, 1, QStringLiteral("Number"));
    result->column(2)->setColDisplayVisible(false);
    // Starts as true, so the check below also fails if the cells are never hidden during the
    // refresh and the probe is never called.
    bool cursorWhileRefreshing = true;
    struct HideProbe : QObject {
        std::function<void()> onHide;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Hide)
                onHide();
            return false;
        }
    } hideProbe;
    // The moment the cells are hidden lies inside the refresh, which makes it the point to see
    // that checkCursor() turns commands away meanwhile.
    hideProbe.onHide = [&] { cursorWhileRefreshing = grid->checkCursor(); };
    cells().installEventFilter(&hideProbe);
    // Row 5 is left on purpose: finding row 1 afterwards shows that the refresh moved the cursor
    // and did not merely leave it there.
    cells().setRow(5);

    QTest::keyClick(cells().view(), Qt::Key_F5);
    cells().removeEventFilter(&hideProbe);
    EXPECT_FALSE(cursorWhileRefreshing);
    EXPECT_TRUE(grid->checkCursor());
    EXPECT_EQ(result->column(1)->colName(), QStringLiteral("Number"));
    EXPECT_FALSE(result->column(2)->colDisplayVisible());
    EXPECT_TRUE(result->column(1)->colDisplayVisible());
    EXPECT_EQ(cells().TextMatrix(0, 1), QStringLiteral("Number"));
    // A hidden column keeps its place in the grid with an empty title and a width of 0, so the
    // column numbers still match those of the result.
    EXPECT_EQ(cells().TextMatrix(0, 2), QString());
    EXPECT_EQ(cells().ColWidth(2), 0);
    EXPECT_EQ(cells().TextMatrix(1, 1), QStringLiteral("1"));
    EXPECT_EQ(cells().Row(), 1);
    EXPECT_TRUE(cells().isVisible());
    EXPECT_TRUE(prompt.records().isEmpty());
}

// The kept settings belong to the old columns; the grid is set up anew so
// that the titles match the data.
TEST_F(Refresh, AColumnAddedToTheTableShowsEveryColumn)
{
    std::shared_ptr<Result> result = show();
    result->column(1)->setColName(QStringLiteral("Number"));
    result->column(2)->setColDisplayVisible(false);
    ASSERT_TRUE(DblTest::execute(connection, "ALTER TABLE items ADD COLUMN added int DEFAULT 7"));
    grid->mnuRefresh_Click();
    ASSERT_EQ(result->colCount(), 3);
    // Three data columns and the column of line numbers make four.
    EXPECT_EQ(cells().Cols(), 4);
    const QStringList titles = {"id", "name", "added"};
    for (int col = 1; col <= 3; ++col) {
        EXPECT_EQ(cells().TextMatrix(0, col), titles[col - 1]) << col;
        EXPECT_EQ(result->column(col)->colName(), titles[col - 1]) << col;
        EXPECT_TRUE(result->column(col)->colDisplayVisible()) << col;
        EXPECT_GT(cells().ColWidth(col), 0) << col;
    }
    // The default fills the rows that existed before the ALTER, so the first row reads 7 in the
    // new column.
    EXPECT_EQ(cells().TextMatrix(1, 3), QStringLiteral("7"));
}

TEST_F(Refresh, ALostConnectionAsksToReconnect)
{
    // Each case lists the first and the last message expected, and the profile's confirmation
    // setting after the refresh. The case with refused logins has to stay last, because the loop
    // does not allow logins again and a later show() would have no session.
    const struct {
        const char* name;
        PromptAnswer answer;
        bool refuseLogins;
        QStringList messages;
        bool confirmation;
    } cases[] = {
        {"No", PromptAnswer::No, false, {"Try Reconnect ?"}, true},
        {"Yes", PromptAnswer::Yes, false, {"Try Reconnect ?"}, true},
        {"Yes with logins refused", PromptAnswer::Yes, true, {"Try Reconnect ?", "Reconnect failed."}, false},
    };
    for (const auto& c : cases) {
        show();
        const int rows = cells().Rows();
        prompt.clear();
        // The sessions end on the server while the grid still shows its rows, so it is the refresh
        // that runs into the loss. The answer is set before the click because the question comes
        // up inside that call.
        probe.endSessions();
        if (c.refuseLogins)
            probe.refuseLogins();
        prompt.answer(c.answer);
        grid->mnuRefresh_Click();
        // A refused login also shows the connect error on its way.
        ASSERT_GE(messages().size(), c.messages.size()) << c.name;
        EXPECT_EQ(messages().front(), c.messages.front()) << c.name;
        EXPECT_EQ(messages().back(), c.messages.back()) << c.name;
        // One expected message means exactly one was shown; two expected messages mean two or
        // more, which leaves room for the connect error between them.
        EXPECT_EQ(messages().size() == 1, c.messages.size() == 1) << c.name;
        EXPECT_EQ(info->userProfile()->confirmation(), c.confirmation) << c.name;
        // However the question is answered, the grid must end with the same number of rows,
        // visible and ready for commands.
        EXPECT_EQ(cells().Rows(), rows) << c.name;
        EXPECT_EQ(cells().TextMatrix(1, 1), QStringLiteral("1")) << c.name;
        EXPECT_TRUE(cells().isVisible()) << c.name;
        EXPECT_TRUE(grid->checkCursor()) << c.name;
        if (c.refuseLogins) {
            EXPECT_EQ(prompt.records().back().icon, PromptIcon::Critical);
            EXPECT_TRUE(prompt.records().back().title.isEmpty());
        } else if (c.answer == PromptAnswer::No) {
            // After No the session is still gone, so the test reconnects by itself to give the
            // next case a connection.
            ASSERT_TRUE(manager->reconnect());
        }
    }
}

TEST_F(Refresh, F5AfterEndOfResultInTheClippedViewStartsAtTheFirstLine)
{
    show(brivaneVirtualMode);
    grid->mnuToTheEnd_Click();
    ASSERT_EQ(cells().TextMatrix(cells().Rows() - 1, 1), QStringLiteral("100"));
    QTest::keyClick(cells().view(), Qt::Key_F5);
    EXPECT_EQ(cells().TextMatrix(1, 1), QStringLiteral("1"));
    EXPECT_EQ(cells().TextMatrix(1, 0), QStringLiteral("1"));
    EXPECT_EQ(grid->clippedViewState(), 1);
    EXPECT_FALSE(grid->endOfResultReached());
    EXPECT_EQ(cells().TopRow(), 1);
    EXPECT_TRUE(prompt.records().isEmpty());
}

// A fetch that fails shows its error; the rows below may still be read once
// the session is back, so paging forward is not over.
TEST_F(Refresh, AFailedForwardFetchDoesNotEndPaging)
{
    auto result = std::make_shared<Result>();
    result->setConnection(connection);
    result->setResultMode(brivaneVirtualMode);
    ASSERT_TRUE(result->openResult(QStringLiteral("SELECT g FROM generate_series(1, 100000) g"), Internal));
    grid->setResult(result);
    grid->showResult();
    // This count includes the title row: with 31 grid rows, 30 rows are read and 99970 remain. A
    // complete fetch would therefore exceed the bound of 99969 below, and only one cut short
    // passes.
    const int rows = cells().Rows();
    ASSERT_FALSE(grid->endOfResultReached());
    probe.endSessions();
    int fetched = 0;
    grid->showVirtualNextResult(100000, fetched);
    EXPECT_LT(fetched, 100000 - rows);
    EXPECT_FALSE(grid->endOfResultReached());
    // Rows that arrived before the failure stay in the grid, and the reported number has to match
    // them exactly.
    EXPECT_EQ(cells().Rows(), rows + fetched);
    EXPECT_TRUE(connection->error().lastIsError());
}

}  // namespace
