// Refresh: the statement runs again and the grid fills anew from the first
// row, keeping what the user made of the columns.
#include "controls/query/reconnect.h"
#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QPointer>

#include <vector>

namespace TessaryQCon {

namespace {

constexpr const char* source = "Result";

// What the user made of one column: title, width and visibility.
struct KeptColumn {
    QString name;
    int width = 0;
    bool visible = true;
};

}  // namespace

bool ResultGrid::lostConnection(const TessaryDBL::Result& result)
{
    // A result without a connection counts as not lost, so its failure is shown as an ordinary
    // error.
    const std::shared_ptr<TessaryDBL::Connection> connection = result.connection();
    return connection && connection->error().connectionLost();
}

void ResultGrid::reportFailure(TessaryDBL::Result& result)
{
    if (lostConnection(result))
        offerReconnect();
    else
        result.showError();
}

void ResultGrid::offerReconnect()
{
    // The qualified name picks the free function. Unqualified, the lookup would stop at this
    // member, which takes no arguments.
    TessaryQCon::offerReconnect(globalInfo_, this);
}

void ResultGrid::mnuRefresh_Click()
{
    // Running the statement, reporting a failure and filling the grid may each end with the grid
    // destroyed. After each of them self is tested before any member is touched.
    const QPointer<ResultGrid> self(this);
    bool finished = true;
    guarded(source, "mnuRefresh_Click", [&] {
        // navigating_ keeps a second refresh out while this one runs. It stays set through
        // reportFailure too, so a refresh asked for during the failure report is refused.
        if (navigating_ || !result_ || !checkCursor())
            return;
        finished = false;
        navigating_ = true;
        setHourglass(TessaryUtil::kxArrowHourglassOn);
        grdResult_->hide();
        // This own reference keeps the Result alive through reopen even if setResult replaces
        // result_ meanwhile, and it lets the code below notice such a change.
        const std::shared_ptr<TessaryDBL::Result> result = result_;
        // Titles, widths and visibility are read before the statement runs again and written back
        // to the columns afterwards.
        std::vector<KeptColumn> kept;
        for (short i = 1; i <= result->colCount(); ++i) {
            const TessaryDBL::Column& column = *result->column(i);
            kept.push_back({column.colName(), column.colDisplayWidth(), column.colDisplayVisible()});
            // A hidden column stays in the grid with an empty title and width 0, so grid column
            // numbers still match the Result's. The bound skips columns the grid does not have.
            if (!column.colDisplayVisible() && i < grdResult_->Cols()) {
                grdResult_->setTextMatrix(0, i, QString());
                grdResult_->setColWidth(i, 0);
            }
        }
        const bool reopened = result->reopen();
        if (!self)
            return;
        // Another Result was set while the statement ran. The kept settings describe the old one,
        // so nothing of it is filled in.
        if (result_ != result) {
            finished = true;
            navigating_ = false;
            setHourglass(TessaryUtil::kxHourglassOff);
            return;
        }
        if (!reopened) {
            setHourglass(TessaryUtil::kxHourglassOff);
            reportFailure(*result);
            if (!self)
                return;
            grdResult_->show();
            navigating_ = false;
            finished = true;
            return;
        }
        navigating_ = false;
        // Only the number of columns decides. Result columns count from 1 and kept from 0, so
        // column 3 gets its settings back from kept[2].
        if (size_t(result->colCount()) == kept.size()) {
            for (short i = 1; i <= result->colCount(); ++i) {
                TessaryDBL::Column& column = *result->column(i);
                const KeptColumn& settings = kept[size_t(i - 1)];
                column.setColName(settings.name);
                column.setColDisplayWidth(settings.width);
                column.setColDisplayVisible(settings.visible);
                if (!settings.visible && i < grdResult_->Cols()) {
                    grdResult_->setTextMatrix(0, i, QString());
                    grdResult_->setColWidth(i, 0);
                }
            }
            showRefreshResult();
        } else {
            // Another column set: the grid's columns are set up anew, so the
            // titles match the data.
            showResult();
        }
        if (!self)
            return;
        setHourglass(TessaryUtil::kxArrowHourglassOff);
        grdResult_->show();
        grdResult_->Refresh();
        finished = true;
    });
    // Every early return with the grid alive sets finished first. Finding it false here means the
    // body was left by an exception, so the flag and the pointer are put back.
    if (self && !finished) {
        navigating_ = false;
        setHourglass(TessaryUtil::kxArrowHourglassOff);
    }
}

}  // namespace TessaryQCon
