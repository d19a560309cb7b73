// Customizing the result grid: the dialog edits the Result's columns, the
// grid then shows, hides, retitles and fixes its columns by them.
#include "controls/query/reporter.h"
#include "controls/query/results/frmcustomizeresult.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/prompt.h"
#include "util/stdfont.h"

namespace TessaryQCon {

namespace {

// Applies the user's column choices to the result grid. The grid's current widths are first copied
// into the Result's columns, the dialog edits those columns, and on OK the grid is set up again
// from them. Since events run while the dialog is open, the grid, the dialog and the Result are
// checked again before anything is applied.
constexpr const char* source = "Result";
constexpr int fittedRows = 100;
constexpr int fittedCharacters = 100;

}  // namespace

void ResultGrid::showCustomizeResult()
{
    guarded(source, "showCustomizeResult", [&] {
        if (!result_)
            return;
        const std::shared_ptr<TessaryDBL::Result> shown = result_;
        PlatformFlexGrid::FlexGrid& grid = *grdResult_;
        // Grid column 0 has no counterpart in the Result, so index i means the same column in
        // both; the smaller count keeps it valid in both.
        const int count = qMin<int>(shown->colCount(), grid.Cols() - 1);
        // A hidden column keeps the width it had when it was shown.
        for (short i = 1; i <= count; ++i) {
            if (grid.ColWidth(i) > 0)
                shown->column(i)->setColDisplayWidth(grid.ColWidth(i));
        }
        const QPointer<FrmCustomizeResult> dialog = new FrmCustomizeResult(this);
        if (globalInfo_)
            dialog->setFont(*globalInfo_->userProfile()->getUserStdFont());
        dialog->setResult(shown);
        dialog->loadColumns(fixedColumnCount_);
        const QPointer<ResultGrid> self(this);
        TessaryUtil::prompt().exec(*dialog, QStringLiteral("frmCustomizeResult"));
        if (!self || !dialog)
            return;
        const bool accepted = dialog->oK();
        const int fixedCols = dialog->fixedCols();
        delete dialog;
        if (!accepted || result_ != shown)
            return;
        // The new count includes grid column 0: with 5 columns an answer of 9 becomes 4 + 1 = 5,
        // which leaves the last column scrollable. A negative answer keeps the old count.
        if (fixedCols >= 0) {
            // An Escape after a refused OK hands back an unchecked count.
            fixedColumnCount_ = qMin(fixedCols, count - 1) + 1;
            grid.setFixedCols(fixedColumnCount_);
        }
        for (short i = 1; i <= count; ++i) {
            const TessaryDBL::Column& column = *shown->column(i);
            if (!column.colDisplayVisible()) {
                grid.setTextMatrix(0, i, QString());
                grid.setColWidth(i, 0);
                continue;
            }
            grid.setTextMatrix(0, i, column.colName());
            if (column.colDisplayWidth() > 0) {
                grid.setColWidth(i, column.colDisplayWidth());
            } else {
                // Without a stored width the column is fitted to its texts, measuring at most the
                // first 100 data rows.
                int firstRow = 1;
                Common::bestOneColumnWidth(grid, firstRow, qMin(fittedRows, grid.Rows() - 1), i, fittedCharacters);
            }
        }
    });
}

}  // namespace TessaryQCon
