// The row an Update wrote, found again in the result read after it. The
// server writes a new version of the row, which the table's order may return
// elsewhere: the form shows that row where it now stands, not the row that
// took its old place.
#include "controls/query/formdialog/qbe.h"

#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/formdialog/qberowwindow.h"
#include "controls/query/sqldialog/common.h"
#include "dblayer/column.h"
#include "platform/flexgrid/flexgrid.h"

#include <algorithm>
#include <limits>

namespace TessaryQCon {

using namespace QBEParts;

QBE::RowShown QBE::rowShown() const
{
    RowShown shown;
    shown.row = state_.currentRow;
    const QBEObject::Catalog catalog = state_.qbeObject ? state_.qbeObject->tableDefinition() : nullptr;
    if (!catalog)
        return shown;
    const int columns = std::min({catalog->count(), int(rows_.size()) - 1, int(state_.qbeColumns.count())});
    // Long values may be shown shortened: they name no row.
    const auto comparable = [&](int i) {
        const TessaryDBL::Column& column = *catalog->item(i);
        return !isLongType(column.brivaneColType()) && !Common::isLongOrBinaryType(column.odbcColType());
    };
    bool keyed = false;
    for (int i = 1; i <= columns; ++i)
        keyed = keyed || (comparable(i) && catalog->item(i)->colIsKey());
    for (int i = 1; i <= columns; ++i) {
        if (!comparable(i) || (keyed && !catalog->item(i)->colIsKey()))
            continue;
        shown.columns << i;
        shown.texts << rows_[i].txtColumn->text();
        shown.typed << state_.qbeColumns.at(i).dirty();
    }
    return shown;
}

QBE::Match QBE::matchOf(const RowShown& shown, std::int32_t row) const
{
    if (shown.columns.isEmpty())
        return Match::none;
    const int gridRow = window_->gridRow(row);
    bool whole = true;
    bool untouched = false;
    for (qsizetype k = 0; k < shown.columns.size(); ++k) {
        const bool agrees = grdResult_->TextMatrix(gridRow, shown.columns.at(k)) == shown.texts.at(k);
        // A typed value may come back as the server writes it.
        if (!agrees && !shown.typed.at(k))
            return Match::none;
        whole = whole && agrees;
        untouched = untouched || !shown.typed.at(k);
    }
    if (whole)
        return Match::whole;
    return untouched ? Match::untouched : Match::none;
}

// Where the row may stand: around its old place and on from there (a new
// version in the same page of the table), in the last rows (a new version
// at the table's end), and from the first row up to its old place. Beyond
// what the row window holds once, the rows are not searched: a row that left
// the result (a filter it no longer meets) would read the whole table.
std::int32_t QBE::findRowShown(const RowShown& shown)
{
    const QPointer<QBE> self(this);
    std::int32_t looseMatch = 0;
    std::int32_t searchedFrom = 0;
    std::int32_t searchedTo = -1;
    const auto search = [&]() -> std::int32_t {
        for (std::int32_t row = window_->first(); row <= lastRowHeld(); ++row) {
            if (row >= searchedFrom && row <= searchedTo)
                continue;
            const Match match = matchOf(shown, row);
            if (match == Match::whole)
                return row;
            if (match == Match::untouched && looseMatch == 0)
                looseMatch = row;
        }
        return 0;
    };
    const auto searched = [&] {
        searchedFrom = window_->first();
        searchedTo = lastRowHeld();
    };
    const std::int32_t reach = window_->capacity() == QBERowWindow::unbounded
                                   ? std::numeric_limits<std::int32_t>::max() - state_.fetchBlockSize
                                   : window_->capacity();
    if (!holdRow(std::max<std::int32_t>(shown.row, 1)))
        return 0;
    if (const std::int32_t found = search())
        return found;
    searched();
    while (moreBelow() && lastRowHeld() < shown.row + reach) {
        if (!showNextResult() || !self)
            return 0;
        if (const std::int32_t found = search())
            return found;
        searched();
    }
    if (moreBelow()) {
        if (!showLastResult() || !self)
            return 0;
        if (const std::int32_t found = search())
            return found;
        searched();
    }
    if (looseMatch == 0 && window_->first() > 1 && shown.row > 1) {
        const std::int32_t upTo = std::min(shown.row, reach);
        if (!showRowsUpTo(1) || !self)
            return 0;
        while (true) {
            if (const std::int32_t found = search())
                return found;
            searched();
            if (lastRowHeld() >= upTo || !moreBelow())
                break;
            if (!showNextResult() || !self)
                return 0;
        }
    }
    return looseMatch;
}

// Refreshes and shows the row written at its place; where it is not found
// again (it left the result, or stands far from where it was), the row now
// at the old place.
void QBE::showWrittenRow(const RowShown& shown)
{
    const QPointer<QBE> self(this);
    refresh();
    if (!self)
        return;
    state_.qbeColumns.InitColumns();
    std::int32_t row = state_.result && gridHasRows() ? findRowShown(shown) : 0;
    if (!self)
        return;
    if (row == 0)
        row = shown.row;
    state_.currentRow = row;
    if (!holdRow(row))
        return;
    showRow(row);
    checkMenus();
}

}  // namespace TessaryQCon
