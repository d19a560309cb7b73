// Whole rows for hosts that take the values themselves: the values of each
// fetched row as the Result read them, kept beside the grid's display text.
#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "dblayer/column.h"
#include "dblayer/result.h"
#include "platform/flexgrid/celltexts.h"
#include "platform/flexgrid/flexgrid.h"

namespace TessaryQCon {

namespace {

constexpr const char* source = "Result";

}  // namespace

void ResultGrid::setKeepRowFields(bool keep)
{
    guarded(source, "P_Let keepRowFields", [&] {
        // Switching off discards the stored rows. Switching on twice keeps those already stored.
        if (!keep)
            keptFields_.reset();
        else if (!keptFields_)
            keptFields_ = std::make_unique<PlatformFlexGrid::CellTexts>();
    });
}

void ResultGrid::keepRowFields()
{
    // This stores just the newest row, at index rowsShown_ - 1, so it has to run once for each row
    // fetched, after rowsShown_ has counted it.
    if (!keptFields_ || clippedView() || rowsShown_ <= 0)
        return;
    const int columns = result_->colCount();
    // Rows stored under another column count would not fit the new layout, so they are dropped
    // before the width changes.
    if (keptFields_->cols() != columns) {
        keptFields_->setRows(0);
        keptFields_->setCols(columns);
    }
    keptFields_->setRows(rowsShown_);
    for (int col = 1; col <= columns; ++col)
        keptFields_->setText(rowsShown_ - 1, col - 1, result_->column(col)->colValue());
}

QList<QStringList> ResultGrid::selectedRowFields() const
{
    return guarded(
        source, "selectedRowFields",
        [&] {
            QList<QStringList> rows;
            // The header and the aggregate rows alone hold no fetched row, so there is nothing to
            // return.
            if (!keptFields_ || grdResult_->Rows() <= aggregateRowCount_ + 1)
                return rows;
            // Stored row 0 lies under the header and the aggregates. With two aggregate rows,
            // selecting grid rows 1 to 4 gives first -2 and last 1; the loop raises the start to 0
            // and returns stored rows 0 and 1.
            const int first = qMin(grdResult_->Row(), grdResult_->RowSel()) - aggregateRowCount_ - 1;
            const int last = qMax(grdResult_->Row(), grdResult_->RowSel()) - aggregateRowCount_ - 1;
            for (int row = qMax(first, 0); row <= last && row < keptFields_->rows(); ++row) {
                QStringList fields;
                for (int col = 0; col < keptFields_->cols(); ++col)
                    fields << keptFields_->text(row, col);
                rows << fields;
            }
            return rows;
        },
        QList<QStringList>());
}

}  // namespace TessaryQCon
