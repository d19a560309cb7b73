// The two special fills of the result grid: the yellow aggregate rows above
// the data, and a procedure call's parameters shown as one row.
#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "platform/flexgrid/flexgrid.h"

using PlatformFlexGrid::FlexGrid;

namespace TessaryQCon {

namespace {

constexpr const char* source = "Result";
constexpr int rowNumberWidth = 1000;
const QColor aggregateColor(255, 255, 0);

// Decides which columns use up aggregate values. It has to accept the same columns the aggregate
// result was computed for, because writeAggregateRows assigns the values purely by counting.
bool takesAggregate(int odbcColType)
{
    using namespace TessaryDBL;
    switch (odbcColType) {
    case odbcColTypeBigInt:
    case odbcColTypeNumeric:
    case odbcColTypeDecimal:
    case odbcColTypeInteger:
    case odbcColTypeSmallInt:
    case odbcColTypeFloat:
    case odbcColTypeReal:
    case odbcColTypeDouble:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The aggregate result's row is read at the first fill only; a later fill
// (a refresh) writes the values kept from it.
void ResultGrid::setAggregateValues()
{
    guarded(source, "SetAggregateValues", [&] {
        if (!aggregatResult_)
            return;
        // A MINMAX result brings two values for each numeric column and needs two rows; other
        // aggregates need one.
        aggregateRowCount_ = aggregatResult_->resultName() == QLatin1String("MINMAX") ? 2 : 1;
        if (grdResult_->Rows() < aggregateRowCount_)
            grdResult_->setRows(aggregateRowCount_);
        grdResult_->setRow(1);
        if (!aggregateValues_) {
            // Events may run during the fetch, and the grid may be destroyed or given another
            // aggregate result. The local share keeps this result alive, and the check after each
            // call stops the fill if either happened.
            const std::shared_ptr<TessaryDBL::Result> aggregate = aggregatResult_;
            const QPointer<ResultGrid> self(this);
            const bool fetched = aggregate->fetch();
            if (!self || aggregate != aggregatResult_)
                return;
            if (!fetched) {
                aggregate->showError();
                // The fill ends early here, so painting is switched on in case it was off.
                grdResult_->setRedraw(true);
                return;
            }
            if (!aggregate->noRows()) {
                const bool read = aggregate->getData();
                if (!self || aggregate != aggregatResult_)
                    return;
                if (!read) {
                    grdResult_->setRedraw(true);
                    return;
                }
            }
            QStringList values;
            // Without a row the list stays empty but is still kept below, so a later fill does not
            // fetch again and writeAggregateRows changes nothing.
            if (!aggregate->noRows()) {
                for (short k = 1; k <= aggregate->colCount(); ++k)
                    values << aggregate->column(k)->colValue();
            }
            aggregateValues_ = values;
        }
        writeAggregateRows(*aggregateValues_);
        grdResult_->setColWidth(0, rowNumberWidth);
    });
}

// Pairs the k-th numeric column with value k, or with values 2k-1 and 2k
// of a MINMAX row; without values the rows stay empty and uncoloured.
void ResultGrid::writeAggregateRows(const QStringList& values)
{
    if (values.isEmpty() || !result_)
        return;
    const bool minMax = aggregateRowCount_ == 2;
    FlexGrid& grid = *grdResult_;
    // Counts values, not columns. For a MINMAX row with the values 1, 9, 0.5 and 2.5 over a text,
    // an integer and a double column, the text column takes none, the integer gets 1 and 9, and
    // the double 0.5 and 2.5.
    qsizetype k = 0;
    // An empty QString overwrites the cell's text, while nullopt leaves the text as it is and only
    // colours the cell.
    auto paint = [&](int row, int col, const std::optional<QString>& text) {
        grid.setRow(row);
        grid.setCol(col);
        if (text)
            grid.setText(*text);
        grid.setCellBackColor(aggregateColor);
    };
    for (short col = 1; col <= result_->colCount() && col < grid.Cols(); ++col) {
        const bool numeric = takesAggregate(result_->column(col)->odbcColType());
        // Past the end of the list value() answers an empty string, so too few values give blank
        // cells. The minimum is taken before the maximum because this call comes first.
        paint(1, col, numeric ? values.value(k++) : QString());
        if (minMax)
            paint(2, col, numeric ? std::optional<QString>(values.value(k++)) : std::nullopt);
    }
    // The painting moved the grid's current row, so it is set back to the first aggregate row.
    grid.setRow(1);
}

bool ResultGrid::showProcedureResult()
{
    return guarded(
        source, "showProcedureResult",
        [&] {
            endOfResultReached_ = false;
            // False tells the caller that this is no procedure result; the grid is untouched, but
            // the end-of-result flag is already cleared.
            if (!result_ || !result_->dbProcedureResult())
                return false;
            FlexGrid& grid = *grdResult_;
            // Painting stays off until the row is complete, so the half-filled grid is not drawn.
            grid.setRedraw(false);
            // One row above and one for the parameters, whose number goes into column 0.
            grid.setRows(2);
            grid.setRow(1);
            grid.setTextMatrix(1, 0, QStringLiteral("1"));
            setSpreadValue();
            if (globalInfo_)
                Common::setSpreadFont(*globalInfo_, grid);
            Common::resetRowHeight(grid, 1);
            if (grid.Rows() > 1)
                setRow(aggregateRowCount_ + 1);
            showState();
            grid.setRedraw(true);
            return true;
        },
        false);
}

}  // namespace TessaryQCon
