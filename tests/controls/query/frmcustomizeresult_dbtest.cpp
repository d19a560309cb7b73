/*
 * Tests the dialog that renames, hides and fixes the columns of a result, first by itself and then
 * through the grid's menu. The fixture runs a SELECT with numbered columns, and a dialog gets that
 * Result by setResult before loadColumns fills its boxes. OK writes captions and visibility to the
 * Result and leaves the number of fixed columns in the dialog. In the tests that go through the
 * menu, the grid then takes both over.
 */
#include "controls/query/resultgridfixture.h"
#include "controls/query/results/frmcustomizeresult.h"

#include "dblayer/column.h"
#include "util/international.h"
#include "util/twips.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <set>

using namespace ResultGridTest;
using TessaryQCon::FrmCustomizeResult;
using TessaryUtil::PromptRecord;

namespace {

class CustomizeDb : public ResultGridDb {
protected:
    // A row of `count` integer columns c1, c2, ...; the columns in `hidden` hidden.
    std::shared_ptr<TessaryDBL::Result> showColumns(int count, const std::set<int>& hidden = {})
    {
        QStringList columns;
        // Both places of %1 take the same number, so column 2 reads "2 AS c2" and its name tells
        // its position.
        for (int i = 1; i <= count; ++i)
            columns << QStringLiteral("%1 AS c%1").arg(i);
        std::shared_ptr<TessaryDBL::Result> result = show(QStringLiteral("SELECT ") + columns.join(u','));
        // Columns count from 1. They are hidden after the result is shown, because they are
        // reached through the Result that show() returns.
        for (int i : hidden)
            result->column(short(i))->setColDisplayVisible(false);
        return result;
    }

    // The menu's command, with the dialog answered by `script` and then
    // `messages` message boxes by OK.
    void customize(std::function<void(FrmCustomizeResult&)> script, bool escape = false, int messages = 0)
    {
        // The answers are queued before the menu item is triggered, since the dialog opens and is
        // answered within trigger(). With escape the dialog is rejected after the script ran, even
        // if the script clicked OK.
        prompt.answerDialog([script, escape](QDialog& dialog) {
            script(static_cast<FrmCustomizeResult&>(dialog));
            if (escape)
                dialog.reject();
            return dialog.result();
        });
        for (int i = 0; i < messages; ++i)
            prompt.answer(TessaryUtil::PromptAnswer::Ok);
        QAction* item = nullptr;
        for (QAction* action : grid->resultMenu().actions())
            item = action->text() == QStringLiteral("Customi&ze") ? action : item;
        // A failed ASSERT leaves this function but not the test that called it, so the caller's
        // checks would still run.
        ASSERT_TRUE(item);
        item->trigger();
    }

    void expectMessages(const QStringList& texts) const
    {
        // Compares the complete list of messages since the prompt was last cleared, in order;
        // records of other kinds, such as the dialog itself, are passed over.
        QStringList shown;
        for (const PromptRecord& record : prompt.records()) {
            if (record.kind != TessaryUtil::PromptKind::Message)
                continue;
            shown << record.text;
            EXPECT_EQ(record.icon, TessaryUtil::PromptIcon::Critical);
            EXPECT_TRUE(record.title.isEmpty());
        }
        EXPECT_EQ(shown, texts);
    }
};

TEST_F(CustomizeDb, LoadingCountsOnlyTheShownFixedColumns)
{
    // The grid's count includes its header column, the box's count does not, and hidden columns
    // are left out. Five shown columns with 3 fixed give 2; three columns with the second hidden
    // and 3 fixed give 1, as c1 alone is both fixed and shown.
    const struct {
        int columns;
        std::set<int> hidden;
        int gridFixed;
        const char* box;
    } cases[] = {
        {1, {}, 1, "0"}, {1, {1}, 1, "0"}, {5, {}, 3, "2"}, {3, {2}, 3, "1"}, {4, {1}, 3, "1"},
    };
    for (const auto& c : cases) {
        FrmCustomizeResult dialog;
        dialog.setResult(showColumns(c.columns, c.hidden));
        dialog.loadColumns(c.gridFixed);
        EXPECT_EQ(dialog.txtFixedColumns().text(), QString::fromLatin1(c.box)) << c.columns;
        EXPECT_EQ(dialog.txtFixedColumns().selectedText(), QString::fromLatin1(c.box));
        EXPECT_EQ(dialog.txtFixedColumns().isEnabled(), c.columns > 1);
        for (int i = 1; i <= c.columns; ++i) {
            // With a single column the box is checked and locked even if the Result has the column
            // hidden, so one column stays visible.
            EXPECT_EQ(dialog.chkColVisible(i)->isChecked(), c.columns == 1 || !c.hidden.count(i)) << i;
            EXPECT_EQ(dialog.chkColVisible(i)->isEnabled(), c.columns > 1);
            EXPECT_EQ(dialog.txtColName(i)->text(), QStringLiteral("c%1").arg(i));
        }
        EXPECT_FALSE(dialog.chkColVisible(c.columns + 1));
        // Until OK is clicked the dialog reports no confirmation and a count of 0, whatever its
        // box shows.
        EXPECT_FALSE(dialog.oK());
        EXPECT_EQ(dialog.fixedCols(), 0);
    }
}

TEST_F(CustomizeDb, OkReadsTheFixedCountAndRefusesWhatTheGridCannotFix)
{
    TessaryUtil::International international;
    international.refresh();
    // The inputs "1.5" and "." depend on the separator, so the test stops here under another one.
    ASSERT_EQ(international.decimalSeparator(), QStringLiteral("."));
    // The typed number counts shown columns, and fixedCols adds the hidden ones passed on the way:
    // with c1 and c2 hidden, 1 means c3 and gives 3. Hidden columns behind the last fixed one do
    // not count, so hiding c2 and c3 leaves 1. At least one column must stay unfixed, hence the
    // limit of 4 for five columns. Halves go to the even number: 1.5 and 2.5 both give 2.
    const struct {
        int columns;
        std::set<int> hidden;
        const char* typed;
        bool closes;
        int fixedCols;
        const char* message;
    } cases[] = {
        {1, {}, "0", true, 0, nullptr},
        {4, {1}, "1", true, 2, nullptr},
        {4, {2, 3}, "1", true, 1, nullptr},
        {4, {1, 2}, "1", true, 3, nullptr},
        {5, {}, "5", false, 5, "Max value is: 4"},
        {5, {}, "4", true, 4, nullptr},
        {5, {}, "1.5", true, 2, nullptr},
        {5, {}, "2.5", true, 2, nullptr},
        {5, {}, "", false, 0, "Invalid value"},
        {5, {}, ".", false, 0, "Invalid value"},
    };
    for (const auto& c : cases) {
        // The cases share one prompt, so each starts with an empty record.
        prompt.clear();
        FrmCustomizeResult dialog;
        dialog.setResult(showColumns(c.columns, c.hidden));
        dialog.loadColumns(1);
        dialog.txtFixedColumns().setText(QString::fromLatin1(c.typed));
        dialog.cmdOk().click();
        // True after a refused OK as well: it tells that OK was clicked, not that the dialog
        // closed.
        EXPECT_TRUE(dialog.oK()) << c.typed;
        // The qualified call reads the closing code of QDialog, which is not the Result given by
        // setResult.
        EXPECT_EQ(dialog.QDialog::result() == QDialog::Accepted, c.closes) << c.typed;
        EXPECT_EQ(dialog.fixedCols(), c.fixedCols) << c.typed;
        expectMessages(c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
        // After a refusal the text is selected, so the next key replaces it.
        if (c.message) {
            EXPECT_EQ(dialog.txtFixedColumns().selectedText(), dialog.txtFixedColumns().text());
        }
    }
}

TEST_F(CustomizeDb, TheBoxesKeepOneColumnVisibleAndTheCountBoxOnlyNumbers)
{
    FrmCustomizeResult dialog;
    dialog.setResult(showColumns(2));
    dialog.loadColumns(1);
    dialog.chkColVisible(1)->click();
    expectMessages({});
    // Column 1 is hidden by now, so this click would hide the last one; the box must return to
    // checked and say why.
    dialog.chkColVisible(2)->click();
    EXPECT_TRUE(dialog.chkColVisible(2)->isChecked());
    expectMessages({QStringLiteral("At least one column must be visible.")});

    dialog.txtFixedColumns().clear();
    QTest::keyClicks(&dialog.txtFixedColumns(), QStringLiteral("a1-,.x9"));
    EXPECT_EQ(dialog.txtFixedColumns().text(), QStringLiteral("1,."));
    // Backspace is an editing key and must get past the filter on typed characters.
    QTest::keyClick(&dialog.txtFixedColumns(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.txtFixedColumns().text(), QStringLiteral("1,"));
}

TEST_F(CustomizeDb, OkWritesChangedCaptionsAndVisibilityEscapeNothing)
{
    std::shared_ptr<TessaryDBL::Result> result = showColumns(3);
    // Escape comes first because both rounds share one Result: the second round still needs the
    // names and visibility as they were.
    for (bool escape : {true, false}) {
        FrmCustomizeResult dialog;
        dialog.setResult(result);
        dialog.loadColumns(1);
        dialog.txtColName(2)->setText(QStringLiteral("O'X \"two\""));
        dialog.chkColVisible(3)->click();
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.cmdOk().click();
        EXPECT_EQ(dialog.oK(), !escape);
        EXPECT_EQ(result->column(1)->colName(), QStringLiteral("c1"));
        EXPECT_EQ(result->column(2)->colName(), escape ? QStringLiteral("c2") : QStringLiteral("O'X \"two\""));
        EXPECT_EQ(result->column(3)->colDisplayVisible(), escape);
    }
}

TEST_F(CustomizeDb, TheScrollBarRangeFollowsTheColumnCount)
{
    for (const auto& [columns, maximum] : {std::pair{10, 7}, std::pair{1, 1}, std::pair{3, 2}}) {
        FrmCustomizeResult dialog;
        dialog.setResult(showColumns(columns));
        dialog.loadColumns(1);
        EXPECT_EQ(dialog.vsbColumns().maximum(), maximum) << columns;
        EXPECT_EQ(dialog.vsbColumns().minimum(), 1);
        EXPECT_EQ(dialog.vsbColumns().value(), 1);
    }
    FrmCustomizeResult dialog;
    dialog.setResult(showColumns(10));
    dialog.loadColumns(1);
    // isVisible() is false for a child as long as its window is not shown.
    dialog.show();
    EXPECT_TRUE(dialog.vsbColumns().isVisible());
    // One row of boxes takes 375 twips, which is 25 pixels at 15 twips to a pixel, so column 3
    // starts at 50.
    const int pitch = TessaryUtil::Twips::toPixelsY(315 + 60);
    EXPECT_EQ(dialog.chkColVisible(3)->y(), 2 * pitch);
    // The value of the scroll bar is the column at the top: at 3, column 3 moves to 0 and column 4
    // one row below it.
    dialog.vsbColumns().setValue(3);
    EXPECT_EQ(dialog.chkColVisible(3)->y(), 0);
    EXPECT_EQ(dialog.txtColName(4)->y(), pitch);
}

TEST_F(CustomizeDb, TheGridHidesShowsAndRetitlesItsColumns)
{
    std::shared_ptr<TessaryDBL::Result> result = showColumns(5);
    PlatformFlexGrid::FlexGrid& cells = grid->grid();
    cells.setColWidth(3, 1500);
    customize([](FrmCustomizeResult& dialog) {
        dialog.chkColVisible(3)->click();
        dialog.txtColName(1)->setText(QStringLiteral("Renamed"));
        dialog.cmdOk().click();
    });
    EXPECT_EQ(cells.TextMatrix(0, 3), QString());
    EXPECT_EQ(cells.ColWidth(3), 0);
    EXPECT_EQ(cells.TextMatrix(0, 1), QStringLiteral("Renamed"));
    // The width the column had in the grid is stored in the Result when it is hidden, for use when
    // it is shown again.
    EXPECT_EQ(result->column(3)->colDisplayWidth(), 1500);
    // The key must not bring back the old caption or the hidden column.
    QTest::keyClick(cells.view(), Qt::Key_F5);
    EXPECT_EQ(cells.TextMatrix(0, 1), QStringLiteral("Renamed"));
    EXPECT_EQ(cells.TextMatrix(0, 3), QString());
    EXPECT_EQ(cells.ColWidth(3), 0);

    customize([](FrmCustomizeResult& dialog) {
        // The dialog loads the visibility from the Result, so this time the click checks the box
        // and shows the column.
        dialog.chkColVisible(3)->click();
        dialog.cmdOk().click();
    });
    EXPECT_EQ(cells.TextMatrix(0, 3), QStringLiteral("c3"));
    EXPECT_EQ(cells.ColWidth(3), 1500);

    // Shown again without a width to return to, it stays at width 0.
    customize([](FrmCustomizeResult& dialog) {
        dialog.chkColVisible(3)->click();
        dialog.cmdOk().click();
    });
    // Removes the stored width while the column is hidden.
    result->column(3)->setColDisplayWidth(0);
    customize([](FrmCustomizeResult& dialog) {
        dialog.chkColVisible(3)->click();
        dialog.cmdOk().click();
    });
    EXPECT_EQ(cells.TextMatrix(0, 3), QStringLiteral("c3"));
    EXPECT_EQ(cells.ColWidth(3), 0);

    // A new Result starts with the database's names.
    showColumns(5);
    EXPECT_EQ(cells.TextMatrix(0, 1), QStringLiteral("c1"));
    // No queued answer may be left over, which proves that each dialog did open.
    EXPECT_TRUE(prompt.unanswered().isEmpty());
}

TEST_F(CustomizeDb, TheGridFixesTheShownColumnsAndClampsACountLeftUnchecked)
{
    showColumns(4, {1});
    PlatformFlexGrid::FlexGrid& cells = grid->grid();
    customize([](FrmCustomizeResult& dialog) {
        dialog.txtFixedColumns().setText(QStringLiteral("1"));
        dialog.cmdOk().click();
    });
    // One shown column behind the hidden c1 makes 2 fixed columns, and the grid's header column
    // makes 3.
    EXPECT_EQ(cells.FixedCols(), 3);
    EXPECT_EQ(grid->fixedColumnCount(), 3);

    // Escape at once: only the widths of the shown columns are taken.
    std::shared_ptr<TessaryDBL::Result> result = showColumns(3);
    cells.setColWidth(2, 2000);
    customize([](FrmCustomizeResult&) {}, true);
    EXPECT_EQ(result->column(2)->colDisplayWidth(), 2000);
    // The new result starts with just the header column fixed, and Escape leaves it so.
    EXPECT_EQ(cells.FixedCols(), 1);

    // Escape after a refused OK hands back more than the grid holds.
    customize(
        [](FrmCustomizeResult& dialog) {
            dialog.txtFixedColumns().setText(QStringLiteral("9"));
            dialog.cmdOk().click();
        },
        true, 1);
    expectMessages({QStringLiteral("Max value is: 2")});
    // The refused 9 is still in the dialog when it closes. The grid has the header and three
    // columns, and one column must stay unfixed, so the count is cut to 3.
    EXPECT_EQ(cells.FixedCols(), 3);
    EXPECT_EQ(grid->fixedColumnCount(), 3);
    EXPECT_TRUE(prompt.unanswered().isEmpty());
}

}  // namespace
