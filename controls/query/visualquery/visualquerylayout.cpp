// Placing the control's parts and dragging its two dividers.
#include "controls/query/visualquery/visualquery.h"

#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/results/statuspanels.h"
#include "controls/query/results/structuredresult.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/twips.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

namespace TessaryQCon {

using namespace VisualQueryParts;

namespace {

// Lays out the control from top to bottom as table area, grid, optional result and status bar,
// with sizes in twips rounded to whole numbers. Two stored divider positions drive the heights:
// they follow the control's height at the start of a layout, and dragging a divider writes a new
// position and runs the layout again. The layout reads places back after setting them, so its
// steps build on one another and their order matters. Showing or hiding the result goes through
// the same layout.
int rounded(double value)
{
    return int(std::lround(value));
}

// Twips; a lower control keeps its heights.
constexpr double minimumLaidOutHeight = 300;

}  // namespace

// Moves both dividers by the height gained, so the result part keeps its size and the areas above
// take the change. From 6000 to 6600 twips, dividers at 2400 and 4500 go to 3000 and 5100. Heights
// up to the minimum leave before dividersHeight_ is changed, so passing through a tiny height does
// not add up errors: the next gain is measured from the last height laid out.
void VisualQuery::followHeight()
{
    // A height the layout leaves alone changes no divider either.
    const double height = scaleHeight();
    if (height <= minimumLaidOutHeight)
        return;
    // The first layout, and the first after the control was hidden (which lets
    // the dividers go), place them afresh; later heights move them by the gain.
    if (dividersHeight_ <= 0 || (gridDivider_ == 0 && resultDivider_ == 0)) {
        resetDividers();
    } else if (height != dividersHeight_) {
        const int gained = rounded(height - dividersHeight_);
        // A shrinking control can make the gain negative; the grid divider then stops at the
        // margin.
        gridDivider_ = std::max(gridDivider_ + gained, int(dividerMargin));
        resultDivider_ += gained;
    }
    // Remembering the height makes a second layout at the same height leave the dividers alone,
    // which keeps a position just dropped by the user.
    dividersHeight_ = height;
}

// Places the parts for the present size and can be run again at will. Where a computed height is
// not positive the part keeps its old one, so a small control does not give parts negative sizes.
void VisualQuery::resizeControls()
{
    guarded(source, "resizeControls", [&] {
        namespace Twips = TessaryUtil::Twips;
        // Must come first, as the heights below are computed from the dividers.
        followHeight();
        const double H = scaleHeight();
        const double W = scaleWidth();
        const int w = rounded(W);
        const int w99 = (w * 99) / 100;
        const double px = Twips::perPixelX();
        const double py = Twips::perPixelY();
        // The status bar is docked at the bottom.
        places_.place(stbConProp_, {0, H - statusBarHeight, W, statusBarHeight});
        const QRectF S = placeOf(stbConProp_);
        const double isoLeft = stbConProp_->panelLeft(IsolationLevelPanel);
        places_.place(lstIsoLevel_, {isoLeft, S.top() + 3 * py, double(stbConProp_->panelWidth(IsolationLevelPanel)),
                             placeOf(lstIsoLevel_).height()});
        places_.setLeft(imgResultContainer_, 0);
        const QRectF errorFrame = placeOf(fraErrorOccured_);
        places_.place(lblErrorOccured_, {0, 0, errorFrame.width(), errorFrame.height()});

        // A maximized grouped result covers the rest of the control, so the layout ends here and
        // the parts beneath keep their places until it is run again without that state.
        if (structuredMaximized_ && isGrouped_) {
            ctlResult_->hide();
            ctlStructuredResult_->show();
            places_.place(imgResultContainer_, {0, 0, double(w), H - 10});
            const QRectF container = placeOf(imgResultContainer_);
            places_.place(ctlStructuredResult_, {0, 0, container.width(), container.height() - 100});
            return;
        }

        // A control too narrow for its status bar keeps its widths.
        if (isoLeft - 10 * px < S.width()) {
            for (QWidget* wide : {fraTable_, static_cast<QWidget*>(sprColumn_), imgResultContainer_})
                places_.setWidth(wide, w99);
            const double barWidth = placeOf(vsbTable_).width();
            // Leaves a ninth of the bar's width free at the right: a bar 270 wide starts 2700 / 9
            // = 300 before the edge, which leaves 30.
            places_.setLeft(vsbTable_, w - rounded(barWidth * 10) / 9);
            places_.setWidth(hsbTable_, w - barWidth);
            places_.place(cmdHome_, {placeOf(vsbTable_).left(), placeOf(cmdHome_).top(), barWidth, placeOf(cmdHome_).height()});
            for (QWidget* divider : {static_cast<QWidget*>(picSplitter_), imgSplitter_, imgSplitter2_,
                                     static_cast<QWidget*>(picSplitter2_)})
                places_.setWidth(divider, w);
            // The state panel takes the width left of the bar; the test above guarantees that it
            // is positive. Its left and width are read back only after this, because the error
            // frame is placed within it.
            stbConProp_->setPanelWidth(ExecutionStatePanel, rounded(S.width() - isoLeft - 10 * px));
            const double stateLeft = stbConProp_->panelLeft(ExecutionStatePanel);
            const double stateWidth = stbConProp_->panelWidth(ExecutionStatePanel);
            places_.setTop(fraErrorOccured_, S.top() + 4 * py);
            places_.setLeft(fraErrorOccured_, stateLeft + 4 * px);
            if (stateWidth > 158 * px)
                places_.setWidth(fraErrorOccured_, stateWidth - 158 * px);
        }

        const double hsbHeight = placeOf(hsbTable_).height();
        // The horizontal scroll bar fits between the table area and the divider: with the divider
        // at 3000 and a bar 255 high, the table area gets 2745.
        const int g = rounded(gridDivider_ - hsbHeight);
        if (g > 0)
            places_.setHeight(fraTable_, g);

        if (H > minimumLaidOutHeight) {
            const double splitterHeight = placeOf(picSplitter2_).height();
            imgResultContainer_->setVisible(resultShown_);
            if (resultShown_) {
                if (resultDivider_ - gridDivider_ > 0)
                    places_.setHeight(sprColumn_, resultDivider_ - gridDivider_);
                // Keeps one and a half status bar heights free below the result. At a height of
                // 8000, with the divider at 5000 and a status bar of 300, that is 8000 - 5000 -
                // 450 = 2550.
                const int r = rounded(H - resultDivider_ - rounded(S.height() * 3) / 2);
                if (r > 0)
                    places_.setHeight(imgResultContainer_, r);
                const QRectF container = placeOf(imgResultContainer_);
                const double resultHeight = std::max(rounded(container.height() - resultTop), 0);
                // The grouped and the plain result share one place, so showing one always hides
                // the other.
                if (isGrouped_) {
                    ctlResult_->hide();
                    ctlStructuredResult_->show();
                    places_.place(ctlStructuredResult_, {0, resultTop, container.width() - 10, resultHeight});
                } else {
                    ctlStructuredResult_->hide();
                    places_.place(ctlResult_, {0, resultTop, container.width() - 20, resultHeight});
                    ctlResult_->show();
                }
                imgSplitter_->show();
                cmdClose_->show();
            } else {
                for (QWidget* resultPart : {imgResultContainer_, imgSplitter_, static_cast<QWidget*>(cmdClose_)})
                    resultPart->hide();
                // Without a result the grid takes the room down to the status bar, less two
                // divider heights: 8000 - 3000 - 300 - 2 * 60 = 4580.
                const int s = rounded(H - gridDivider_ - S.height() - 2 * splitterHeight);
                if (s > 0)
                    places_.setHeight(sprColumn_, s);
            }
            // One above the other: table area, grid divider, grid, result divider, result.
            places_.setTop(sprColumn_, hsbHeight + placeOf(fraTable_).height() + splitterHeight);
            // Read only after the grid has its new height and top, since both dividers, the result
            // and the close button are placed from it.
            const QRectF grid = placeOf(sprColumn_);
            places_.setTop(imgSplitter_, grid.top() + grid.height());
            places_.setTop(picSplitter_, placeOf(imgSplitter_).top());
            places_.setTop(imgSplitter2_, grid.top() - splitterHeight);
            places_.setTop(picSplitter2_, placeOf(imgSplitter2_).top());
            places_.setTop(imgResultContainer_, placeOf(imgSplitter_).top() + placeOf(imgSplitter_).height());

            const double tableHeight = placeOf(fraTable_).height();
            places_.setHeight(vsbTable_, tableHeight);
            places_.setTop(hsbTable_, tableHeight);
            places_.place(cmdHome_, {placeOf(cmdHome_).left(), tableHeight, placeOf(cmdHome_).width(), hsbHeight});

            // Clears the request while reading it, so the boxes are scrolled into view once, and
            // only when the table area has its new size.
            if (std::exchange(boxesToShow_, false))
                scrollBoxesIntoView();

            const double closeHeight = placeOf(cmdClose_).height();
            const double closeSide = hsbHeight - 15;
            places_.place(cmdClose_, {grid.width() - placeOf(cmdClose_).width(),
                              grid.top() + grid.height() - rounded(closeHeight * 99) / 100, closeSide, closeSide});
        }
        places_.setHeight(txtValue_, sprColumn_->RowHeight(0) - 5 * py);
    });
}

// Both dividers: the grey bar follows the mouse between the margins and the
// divider takes its place when the button is released.
bool VisualQuery::splitterEvent(QWidget* grab, QEvent* event)
{
    const bool result = grab == imgSplitter_;
    QFrame* bar = result ? picSplitter_ : picSplitter2_;
    const auto procedure = [result](const char* resultName, const char* gridName) {
        return result ? resultName : gridName;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        guarded(source, procedure("imgSplitter_MouseDown", "imgSplitter2_MouseDown"), [&] {
            const QRectF at = placeOf(grab);
            places_.place(bar, {at.left(), at.top(), at.width(), at.height() - 20});
            bar->show();
            bar->raise();
            dividerDragging_ = true;
        });
        return true;
    case QEvent::MouseMove:
        guarded(source, procedure("imgSplitter_MouseMove", "imgSplitter2_MouseMove"), [&] {
            if (!dividerDragging_)
                return;
            // The mouse position is in pixels relative to the grab, which stays put during the
            // drag, so adding its top gives a place in the control. At 15 twips a pixel, 20 pixels
            // above a grab at 3000 gives 2700.
            const double y = static_cast<QMouseEvent*>(event)->position().y() * TessaryUtil::Twips::perPixelY();
            const double t = placeOf(grab).top() + y;
            const double bottom = scaleHeight() - dividerMargin;
            places_.setTop(bar, t > bottom ? bottom : t < dividerMargin ? double(dividerMargin) : t);
        });
        return true;
    case QEvent::MouseButtonRelease:
        guarded(source, procedure("imgSplitter_MouseUp", "imgSplitter2_MouseUp"), [&] {
            (result ? resultDivider_ : gridDivider_) = rounded(placeOf(bar).top());
            // The new position was taken from the bar, not from the mouse, so the limits applied
            // while moving hold for the drop too.
            dividersDropped_ = true;
            resizeControls();
            bar->hide();
            dividerDragging_ = false;
        });
        return true;
    default:
        return false;
    }
}

void VisualQuery::setResultShown(bool shown)
{
    guarded(source, "setResultShown", [&] {
        // The flag has to be set before the layout, which reads it to divide the height between
        // grid and result.
        resultShown_ = shown;
        resizeControls();
    });
}

}  // namespace TessaryQCon
