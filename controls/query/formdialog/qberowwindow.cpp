/*
 * Keeps a run of result rows in the grid by moving two things together: the grid's rows and
 * first_, the result number of grid row 1. Drawing or dropping rows at the top must shift first_
 * by the same count, or the remaining rows change their numbers.
 */
#include "controls/query/formdialog/qberowwindow.h"

#include "controls/query/sqldialog/common.h"
#include "platform/flexgrid/flexgrid.h"

#include <algorithm>

namespace TessaryQCon {

int QBERowWindow::held() const
{
    return std::max(grid_.Rows() - 1, 0);
}

std::int32_t QBERowWindow::last() const
{
    return first_ + held() - 1;
}

void QBERowWindow::restart(std::int32_t first)
{
    grid_.setRows(1);
    first_ = first;
}

void QBERowWindow::drawBelow(TessaryDBL::Result& result, bool replaceNonChars)
{
    int row = grid_.Rows();
    grid_.setRows(row + 1);
    Common::drawResultLine(row, grid_, result, replaceNonChars);
}

void QBERowWindow::drawAbove(TessaryDBL::Result& result, bool replaceNonChars)
{
    grid_.AddItem(QString(), 1);
    --first_;
    int row = 1;
    Common::drawResultLine(row, grid_, result, replaceNonChars);
}

void QBERowWindow::trimAbove()
{
    const int dropped = held() - capacity_;
    if (dropped <= 0)
        return;
    // Both positions are read before rows go. With 120 rows held and a capacity of 100, 20 are
    // dropped: first_ goes from 1 to 21 and top row 50 becomes 30.
    const int top = grid_.TopRow();
    const int current = grid_.Row();
    for (int n = 0; n < dropped; ++n)
        grid_.RemoveItem(1);
    first_ += dropped;
    grid_.setTopRow(std::max(top - dropped, 1));
    grid_.setRow(std::max(current - dropped, 1));
}

void QBERowWindow::trimBelow()
{
    if (held() > capacity_)
        grid_.setRows(capacity_ + 1);
}

}  // namespace TessaryQCon
