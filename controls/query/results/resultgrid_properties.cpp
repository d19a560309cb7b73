// The grid's properties: the session object, the Result and the aggregate
// result it shows, and what hosts set or read of its look.
#include "controls/query/results/resultgrid.h"

#include "controls/query/reporter.h"
#include "controls/query/results/statuspanels.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/stdfont.h"

#include <cmath>

using PlatformFlexGrid::FlexGrid;

namespace TessaryQCon {

namespace {

constexpr const char* source = "Result";

}  // namespace

void ResultGrid::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    // The lambda works on the by-value parameter, so the session is moved into the member and only
    // globalInfo_ is valid from here on. Passing null drops the session and leaves the grid's font
    // as it was.
    guarded(source, "P_Set globalInfo", [&] {
        globalInfo_ = std::move(globalInfo);
        if (!globalInfo_)
            return;
        const TessaryUtil::StdFontPtr font = globalInfo_->userProfile()->getReportStdFont();
        // The grid takes whole font sizes, so a fractional one is rounded to the nearest: 8.25
        // becomes 8 and 9.75 becomes 10.
        refreshFont(font->name(), font->bold(), font->italic(), int(std::lround(font->size())),
                    font->strikethrough(), font->underline());
    });
}

void ResultGrid::setResult(std::shared_ptr<TessaryDBL::Result> result)
{
    guarded(source, "P_Set Result", [&] {
        // The clicked cell belongs to the rows of the outgoing result, so it goes back to 0, 0
        // before another one is shown.
        clickedRow_ = 0;
        clickedColumn_ = 0;
        // Setting the same Result again must not close it, since it stays in use below. A
        // different one is closed here, before this reference to it is dropped.
        if (result_ && result_ != result)
            result_->closeResult();
        result_.reset();
        if (!result)
            return;
        result_ = std::move(result);
        // The grid reads rowsets of its own (End of Result, exports) after any row.
        result_->setReadsAhead(false);
        grdResult_->setScrollBars(clippedView() ? FlexGrid::ScrollBarsNone : FlexGrid::ScrollBarsBoth);
        if (globalInfo_)
            result_->setGetCharByteAsHex(globalInfo_->userProfile()->displayCharByteAsHex());
        savedTopRow_ = grdResult_->TopRow();
    });
}

void ResultGrid::setAggregatResult(std::shared_ptr<TessaryDBL::Result> result)
{
    guarded(source, "P_Set aggregatResult", [&] {
        if (aggregatResult_ && aggregatResult_ != result)
            aggregatResult_->closeResult();
        aggregatResult_ = std::move(result);
        aggregateValues_.reset();
        if (!aggregatResult_) {
            aggregateRowCount_ = 0;
            return;
        }
        // This count is the number of grid rows the aggregates take between the header and the
        // data. selectedRowFields subtracts it to get from a grid row to a stored row.
        aggregateRowCount_ = aggregatResult_->resultName() == QLatin1String("MINMAX") ? 2 : 1;
        aggregatResult_->setLimitForLong(-1);
    });
}

void ResultGrid::setSelectionMode(int mode)
{
    guarded(source, "P_Let selectionMode", [&] { grdResult_->setSelectionMode(mode); });
}

void ResultGrid::setShowSQLStatement(bool show)
{
    guarded(source, "P_Let showSQLStatement", [&] {
        showSQLStatement_ = show;
        stbProgressFetch_->setText(3, show && result_ ? result_->statementString() : QString());
    });
}

int ResultGrid::rowHeight() const
{
    // Row 0 is the header, so row 1 stands for the height of the rows below it. With a header
    // alone, or on failure, the answer is 0.
    return guarded(
        source, "P_Get rowHeight", [&] { return grdResult_->Rows() > 1 ? grdResult_->RowHeight(1) : 0; }, 0);
}

int ResultGrid::getLeftOfStatusBarPanel(int nPanel) const
{
    return guarded(
        source, "getLeftOfStatusBarPanel",
        [&] {
            // Panels count from 1. The check comes before panelLeft, which throws for a number out
            // of range, so callers get -1 instead.
            if (nPanel <= 0 || nPanel > stbProgressFetch_->count())
                return -1;
            return stbProgressFetch_->panelLeft(nPanel);
        },
        -1);
}

QString ResultGrid::statusPanelText(int panel) const
{
    return stbProgressFetch_->text(panel);
}

}  // namespace TessaryQCon
