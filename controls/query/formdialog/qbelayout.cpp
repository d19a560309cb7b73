// Placing the control's parts and scrolling the mask.
#include "controls/query/formdialog/qbe.h"

#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbeparts.h"
#include "controls/query/reporter.h"
#include "controls/query/results/statuspanels.h"
#include "dblayer/result.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>

namespace TessaryQCon {

using namespace QBEParts;

// Lengths are in twips. Parts are placed from the outside in, and placeOf reads them back because
// later parts depend on where earlier ones really landed. The status bar must therefore come first
// and the separator frame before the containers.
void QBE::resizeControls()
{
    guarded(source, "resizeControls", [&] {
        const double W = scaleWidth();
        const double H = scaleHeight();
        // The status bar is docked at the bottom.
        place(stbConProp_, {0, H - statusBarHeight, W, statusBarHeight});
        // The execution state ends inside the bar.
        const int stateLeft = stbConProp_->panelLeft(ExecutionStatePanel);
        stbConProp_->setPanelWidth(ExecutionStatePanel, std::clamp(whole(W) - stateLeft, 0, executionStateWidth));
        const QRectF S = placeOf(stbConProp_);
        moveTo(grdResult_, 0, 0);
        // A little below the bar's top as far as the bar's height lets it.
        const double listHeight = placeOf(lstIsoLevel_).height();
        moveTo(lstIsoLevel_, stbConProp_->panelLeft(IsolationLevelPanel),
               S.top() + std::clamp(S.height() - listHeight, 0.0, 3 * TessaryUtil::Twips::perPixelY()));
        setWidth(lstIsoLevel_, stbConProp_->panelWidth(IsolationLevelPanel));
        bool needed = false;
        // When the control is no taller than its status bar, no height is left for the grid and
        // the mask. They keep their old heights, and the scroll bar is hidden below.
        if (S.height() < H) {
            setHeight(picColumns_, H - S.height());
            setHeight(grdResult_, H - S.height());
            setHeight(fraSeparator_, frameDesign.height());
            setTop(fraSeparator_, H - frameDesign.height() - S.height());
            const double frameTop = placeOf(fraSeparator_).top();
            setTop(picValueContainer_, 65);
            setHeight(picValueContainer_, frameTop);
            setTop(picPredicateContainer_, placeOf(picValueContainer_).top());
            setHeight(picPredicateContainer_, frameTop);
            setLeft(cmdRecord_, std::min(S.width(), W) - placeOf(cmdRecord_).width());
            // Compares the last row with the container's height, so it must follow the setHeight
            // calls above.
            needed = scrollBarNeeded();
            if (needed)
                setHeight(vsbColumns_, placeOf(picValueContainer_).height());
        }
        // At 2500 twips or less these parts keep their last widths, which avoids negative ones.
        if (W > 2500) {
            setWidth(picColumns_, W);
            const double columnsWidth = placeOf(picColumns_).width();
            setWidth(grdResult_, columnsWidth);
            // In the status bar's right end, never below the control's edge.
            setTop(cmdRecord_, S.top() + std::clamp(S.height() - placeOf(cmdRecord_).height(), 0.0, 40.0));
            setWidth(fraSeparator_, columnsWidth - 50);
            setLeft(picValueContainer_, 50);
            setLeft(fraSeparator_, placeOf(picValueContainer_).left());
            if (chkFilter_->isChecked()) {
                // With the filter on, the mask is split in two. For a width of 10000, before
                // rounding to pixels, the values take 50 to 5000. The predicates start at 4950 +
                // 100 = 5050 and get 9950 + 50 - 5050 = 4950, ending level with the frame.
                setWidth(picValueContainer_, whole(columnsWidth) / 2 - 50);
                const QRectF frame = placeOf(fraSeparator_);
                const double predicateLeft = placeOf(picValueContainer_).width() + 100;
                setLeft(picPredicateContainer_, predicateLeft);
                setWidth(picPredicateContainer_, frame.width() + frame.left() - predicateLeft);
                picPredicateContainer_->show();
            } else {
                setWidth(picValueContainer_, columnsWidth - 50);
                picPredicateContainer_->hide();
            }
            const double panelWidth = stbConProp_->panelWidth(ExecutionStatePanel);
            const double panelLeft = stbConProp_->panelLeft(ExecutionStatePanel);
            // The progress bar covers the execution state panel exactly, so it must be placed
            // after the panel's width is set.
            place(pgbFileStream_, {panelLeft, S.top(), panelWidth, S.height()});
        }
        // Starts at two thirds of the bar: a width of 9000 puts it at 6000.
        moveTo(picWander_, S.left() + S.width() - whole(S.width()) / 3,
               S.top() + whole(S.height()) / 2 - whole(placeOf(picWander_).height()) / 3);
        const double F = placeOf(fraSeparator_).width();
        const double reportWidth = placeOf(cmdReport_).width();
        const double newWidth = placeOf(cmdInsertNew_).width();
        // The buttons are lined up from the frame's right end: a margin of 100, then gaps of 135
        // between them, so 235 is 100 + 135 and 370 is 100 + 2 * 135.
        setLeft(ctrDataScroll_, F - placeOf(ctrDataScroll_).width() - 100);
        setLeft(cmdReport_, F - reportWidth - 100);
        setLeft(cmdInsertNew_, F - reportWidth - newWidth - 235);
        setLeft(cmdRefresh_, F - reportWidth - newWidth - placeOf(cmdRefresh_).width() - 370);
        double cancelHeight = whole(S.height() - 30);
        // A bar of 300 gives a height of 270; one of 50 would give 20, so the button keeps its
        // present height instead.
        if (cancelHeight < 30)
            cancelHeight = whole(placeOf(cmdCancelFetch_).height());
        if (needed) {
            checkScrollbar();
            moveTo(vsbColumns_, placeOf(picColumns_).width() - placeOf(vsbColumns_).width(),
                   placeOf(picValueContainer_).top());
            vsbColumns_->update();
            // The bar lies over the right edge of the columns area and must stand above the
            // containers there to be seen and clicked.
            vsbColumns_->raise();
        }
        vsbColumns_->setVisible(needed);
        const QRectF cancel = placeOf(cmdCancelFetch_);
        place(cmdCancelFetch_, {W - cancel.width(), H - cancel.height(), cancel.width(), cancelHeight});
    });
}

bool QBE::scrollBarNeeded()
{
    if (rows_.size() < 2)
        return false;
    // A first row above the top means the mask is scrolled. Hiding the bar now would leave those
    // rows out of reach.
    if (placeOf(rows_[1].txtColumn).top() < 0)
        return true;
    const double lastTop = placeOf(rows_[state_.maskRowCount].txtColumn).top();
    // Half a box of room is wanted below the last one. With a box height of 300 and the last top
    // at 4000, the bar is needed once the container is lower than 4450.
    return lastTop + whole(3 * placeOf(rows_[0].txtColumn).height()) / 2 > placeOf(picValueContainer_).height();
}

void QBE::checkScrollbar()
{
    guarded(source, "checkScrollbar", [&] {
        // For 30 columns and a height of 5600 this is 30 - 5000 / 500 = 20.
        const auto m = std::int16_t(result()->columns().size() - whole(placeOf(picColumns_).height() - 600) / 500);
        // Rows of 500 twips can count more rows as shown than the mask
        // shows: the bar reaches at least the value that shows the last row.
        const int lastRowShown = state_.maskRowCount - std::max(rowsShownWhole(), 1) + 1;
        // With 30 mask rows of which 8 fit, the last useful value is 30 - 8 + 1 = 23, showing rows
        // 23 to 30; it wins over a smaller m. The maximum never falls below 1, the value that puts
        // the first row on top.
        vsbColumns_->setMaximum(std::max({int(m), lastRowShown, 1}));
    });
}

// Works only from the box height, the gap and the frame's position, so the answer does not depend
// on how far the mask is scrolled. rows_[0] must exist, as it supplies the box height.
int QBE::rowsShownWhole() const
{
    // Each box is rounded to pixels on its own, as it is placed.
    const QRectF box = placeOf(rows_[0].txtColumn);
    const double pitch = box.height() + rowGap;
    const int height = TessaryUtil::Twips::toPixelsY(box.height());
    // The value container starts lower than the area's top yet is as high as the frame's top, so
    // its end lies behind the frame. The room for rows is therefore measured to the frame.
    const int bottom = fraSeparator_->y() - picValueContainer_->y();
    int rows = 0;
    while (rows < state_.maskRowCount && TessaryUtil::Twips::toPixelsY(pitch * rows + rowGap) + height <= bottom)
        ++rows;
    return rows;
}

// Scrolls no further than needed. With 8 rows shown from row 1, row 12 sets the value 12 - 8 + 1 =
// 5 and becomes the last one visible; a row above the first becomes the first.
void QBE::scrollIntoView(int row)
{
    guarded(source, "scrollIntoView", [&] {
        if (!vsbColumns_->isVisible())
            return;
        const int first = vsbColumns_->value();
        const int shown = std::max(rowsShownWhole(), 1);
        if (row < first)
            vsbColumns_->setValue(row);
        else if (row >= first + shown)
            vsbColumns_->setValue(row - shown + 1);
    });
}

bool QBE::wheelOverMask(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !vsbColumns_->isVisible()
        || (watched != picColumns_ && watched != picValueContainer_ && watched != picPredicateContainer_))
        return false;
    // A fresh event: one the bar leaves at its end goes no further.
    const auto& wheel = static_cast<const QWheelEvent&>(*event);
    QWheelEvent turn(vsbColumns_->mapFromGlobal(wheel.globalPosition()), wheel.globalPosition(), wheel.pixelDelta(),
                     wheel.angleDelta(), wheel.buttons(), wheel.modifiers(), wheel.phase(), wheel.inverted(),
                     wheel.source());
    // sendEvent delivers at once, so an event on the stack is enough. The original is then
    // accepted whether or not the bar moved.
    QCoreApplication::sendEvent(vsbColumns_, &turn);
    event->accept();
    return true;
}

// The bar's value is the number of the row on top. At value 5, row 5 stands one gap below the edge
// and row 4 a full pitch higher. Row 0 is not moved; it only lends its height here.
void QBE::vsbColumns_Change()
{
    guarded(source, "vsbColumns_Change", [&] {
        const int v = vsbColumns_->value();
        const double pitch = placeOf(rows_[0].txtColumn).height() + rowGap;
        for (int row = 1; row < rows_.size(); ++row)
            placeRowTops(row, pitch * (row - v) + rowGap);
    });
}

}  // namespace TessaryQCon
