#pragma once

// A result grid on the private test database, sized to show ten rows, with
// the temporary table grid_rows (id 1 to 100, name "row <id>") to show.
#include "controls/query/results/resultgrid.h"

#include "dblayer/dbfixture.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "resultgridprobe.h"
#include "util/prompt.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace ResultGridTest {

using TessaryQCon::ResultGrid;

class ResultGridDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        ASSERT_TRUE(DblTest::execute(session.first, "CREATE TEMP TABLE grid_rows AS SELECT g AS id, "
                                                    "'row ' || g AS name FROM generate_series(1, 100) g"));
        grid = new ProbeGrid;
        grid->setGlobalInfo(globalInfo);
        showRows(10);
    }
    void TearDown() override { delete grid; }

    // Sizes the grid to show `rows` rows of the current font below the titles.
    void showRows(int rows)
    {
        const int rowPixels = grid->grid().RowHeight(0) / 15;
        grid->resize(600, rows * rowPixels + 18);
        grid->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid));
        settle();
    }

    // Opens a statement as a host does and shows it.
    std::shared_ptr<TessaryDBL::Result> show(const QString& statement)
    {
        auto result = std::make_shared<TessaryDBL::Result>();
        result->setConnection(session.first);
        result->setRepresentationOfNullValue(globalInfo->userProfile()->repOfNullValue());
        EXPECT_TRUE(result->openResult(statement, TessaryDBL::Internal));
        grid->setResult(result);
        grid->showResult();
        return result;
    }

    // Queued resize and scroll handling runs.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // The row numbers of column 0 run 1, 2, ... without a gap, and so do the ids.
    void expectRowsInOrder() const
    {
        PlatformFlexGrid::FlexGrid& cells = grid->grid();
        ASSERT_EQ(cells.Rows(), grid->rowsShown() + 1);
        for (int row = 1; row < cells.Rows(); ++row) {
            ASSERT_EQ(cells.TextMatrix(row, 0), QString::number(row));
            ASSERT_EQ(cells.TextMatrix(row, 1), QString::number(row));
        }
    }

    DblTest::Session session;
    std::shared_ptr<TessaryMan::GlobalInfo> globalInfo = std::make_shared<TessaryMan::GlobalInfo>();
    TessaryUtil::ScopedScriptedPrompt prompt;
    QPointer<ProbeGrid> grid;
};

}  // namespace ResultGridTest
