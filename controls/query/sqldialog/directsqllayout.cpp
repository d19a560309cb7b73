// Placing the SQL Dialog's parts, in twips: the editor on top, the status bar
// with its lists at the bottom, and while results show, the splitter grip,
// one grid, and the chooser with the close button on the grid's bottom line.

#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/sqldialog/directsql.h"
#include "controls/query/sqldialog/directsqlparts.h"
#include "management/session/globalinfo.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "util/twips.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace TessaryQCon {

using DirectSQLParts::pixelsX;
using DirectSQLParts::pixelsY;
using DirectSQLParts::roundEven;
using DirectSQLParts::source;
using TessaryUtil::Twips::place;

namespace {

// This and the next three helpers read a widget's pixel geometry back in twips, the unit place()
// takes. Reading back gives what the widget really got after rounding to pixels.
double leftOf(const QWidget* widget)
{
    return pixelsX(widget->x());
}

double topOf(const QWidget* widget)
{
    return pixelsY(widget->y());
}

double widthOf(const QWidget* widget)
{
    return pixelsX(widget->width());
}

double heightOf(const QWidget* widget)
{
    return pixelsY(widget->height());
}

}  // namespace

double DirectSQL::scaleWidth() const
{
    return pixelsX(width());
}

double DirectSQL::scaleHeight() const
{
    return pixelsY(height());
}

double DirectSQL::statusBarHeight() const
{
    return heightOf(stbConProp_);
}

// The height left for the grid, taken from the wanted editorHeight_ and not from the editor
// widget. With a control 6000 high, editorHeight_ 2000 and a status bar of 315 it is 6000 - 2000 -
// floor(157.5) = 3843. It can fall below 1 in a small control, so callers test it.
double DirectSQL::gridHeight() const
{
    return roundEven(scaleHeight() - editorHeight_ - std::floor(roundEven(statusBarHeight()) / 2));
}

// Returns a reference so that resizeControls() can store a new width in the panel. An unknown key
// throws instead of giving a dummy panel.
DirectSQL::Panel& DirectSQL::panel(const QString& key)
{
    for (Panel& each : panels_)
        if (each.key == key)
            return each;
    throw std::out_of_range("no status panel " + key.toStdString());
}

// A height not above 0 leaves the editor as it is.
void DirectSQL::setEditorHeight(double height)
{
    if (height <= 0)
        return;
    // Changes just the two widgets. editorHeight_, from which the split is worked out, is not
    // touched.
    place(frameSQLBox_, 0, 0, scaleWidth(), height);
    place(rtfSQL_, 0, 0, scaleWidth(), height);
}

void DirectSQL::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    guarded(source, "UserControl_Resize", [&] { resizeControls(); });
}

// Lays out from the bottom up: the status bar first, then the lists over its panels, then the
// editor and the current result. Later steps read positions set by earlier ones, so their order
// matters. Safe to repeat, as it starts from the control's size and editorHeight_.
void DirectSQL::resizeControls()
{
    guarded(source, "resizeControls", [&] {
        const double W = scaleWidth();
        const double H = scaleHeight();
        const double S = statusBarHeight();
        // The status bar keeps to the bottom, as wide as the control.
        place(stbConProp_, 0, H - S, W, S);
        const double statusTop = topOf(stbConProp_);
        for (const Panel& each : panels_)
            place(each.label, each.left, 0, each.width, S);

        place(frameSQLBox_, 0, 0, W, heightOf(frameSQLBox_));
        place(rtfSQL_, 0, 0, W, heightOf(rtfSQL_));
        // A list sits a little below the bar's top as far as the bar's height lets it.
        for (const auto& [list, key] : listPanels()) {
            const Panel& under = panel(QLatin1String(key));
            // The gap is the spare height, held between 0 and 3 pixels. At 15 twips a pixel and a
            // bar of 315, a list 300 high sits 15 lower, one of 240 sits 45 lower, and one taller
            // than the bar sits at its top.
            const double below = std::clamp(S - heightOf(list), 0.0, pixelsY(3));
            place(list, under.left, statusTop + below, under.width, heightOf(list));
        }
        place(lblErrorOccured_, 0, 0, widthOf(fraErrorOccured_), heightOf(fraErrorOccured_));

        const double closeWidth = widthOf(cmdClose_);
        const Panel& isolation = panel(QStringLiteral("Isolationlevel"));
        // In a control this low or narrow the remaining parts keep their places; the bar, its
        // panels and the lists have been placed by now.
        if (!(H > 240 && isolation.left + closeWidth < W))
            return;
        Panel& state = panel(QStringLiteral("ExecutionState"));
        // The state panel ends inside the bar.
        state.width = std::max(0.0, W - state.left - closeWidth);
        place(state.label, state.left, 0, state.width, S);
        const double errorWidth = state.width > pixelsX(90) ? state.width - pixelsX(90) : widthOf(fraErrorOccured_);
        place(fraErrorOccured_, state.left + pixelsX(4), statusTop + pixelsY(4), errorWidth, S - pixelsY(5));

        // Without results the editor takes everything above the status bar, whatever editorHeight_
        // says.
        if (!resultsShown_) {
            lstResults_->hide();
            setEditorHeight(roundEven(H - S));
            imgSplitter_->hide();
            cmdClose_->hide();
            return;
        }

        // value() gives null for an index out of range, and a grid may be gone, so both cases end
        // here.
        ResultGrid* grid = ctlResult_.value(currentResultIndex_);
        if (!grid)
            return;
        place(grid, 0, topOf(grid), W, heightOf(grid));
        place(picSplitter_, leftOf(picSplitter_), topOf(picSplitter_), W, heightOf(picSplitter_));
        place(imgSplitter_, leftOf(imgSplitter_), topOf(imgSplitter_), W, heightOf(imgSplitter_));
        // editorHeight_ counts one status bar height more than the editor gets. With the numbers
        // at gridHeight() the editor is 1685 high; a grip of 90 puts the grid at 1775, and it ends
        // at 5618, above the bar's top at 5685.
        setEditorHeight(roundEven(editorHeight_ - S));
        grid->show();
        imgSplitter_->show();
        const double results = gridHeight();
        if (results < 1) {
            lstResults_->hide();
        } else {
            lstResults_->show();
            place(grid, 0, topOf(grid), W, results);
        }
        // Read back from the frame after its height was set, so the grip and the grid follow the
        // height it really has.
        const double editorBottom = topOf(frameSQLBox_) + heightOf(frameSQLBox_);
        place(imgSplitter_, leftOf(imgSplitter_), editorBottom, W, heightOf(imgSplitter_));
        place(picSplitter_, leftOf(picSplitter_), editorBottom, W, heightOf(picSplitter_));
        place(grid, 0, editorBottom + heightOf(imgSplitter_), W, heightOf(grid));
        // For a button 255 high, 2550 / 9 is cut to 283, and 5 pixels of 15 twips give 75 back, so
        // its top lies 208 twips above the grid's bottom.
        const double closeTop =
            topOf(grid) + heightOf(grid) - std::floor(roundEven(heightOf(cmdClose_) * 10) / 9) + pixelsY(5);
        const double chooserLeft = grid->getLeftOfStatusBarPanel(3);
        place(cmdClose_, leftOf(cmdClose_), closeTop, closeWidth, heightOf(cmdClose_));
        place(lstResults_, leftOf(grid) + chooserLeft, closeTop, W - chooserLeft - closeWidth, heightOf(lstResults_));
        place(cmdClose_, leftOf(grid) + widthOf(grid) - closeWidth, closeTop, closeWidth, heightOf(cmdClose_));
        cmdClose_->show();
        // Raised last, because the button and the chooser lie over the grid.
        cmdClose_->raise();
        lstResults_->raise();
    });
}

// Starts a drag: picSplitter_ is laid over the grip as a moving marker, while the grip and the
// layout stay put until the button is released.
void DirectSQL::imgSplitterMouseDown()
{
    guarded(source, "imgSplitter_MouseDown", [&] {
        place(picSplitter_, leftOf(imgSplitter_), topOf(imgSplitter_), widthOf(imgSplitter_),
                heightOf(imgSplitter_) - 20);
        picSplitter_->show();
        picSplitter_->raise();
        splitterDragging_ = true;
    });
}

void DirectSQL::imgSplitterMouseMove(double y)
{
    guarded(source, "imgSplitter_MouseMove", [&] {
        if (!splitterDragging_)
            return;
        const double H = scaleHeight();
        // y is measured from the grip, which does not move during the drag, so adding it to the
        // grip's top gives the wanted place. In a control 6000 high the marker is held between 900
        // and 5100: a wanted 5500 becomes 5100.
        const double wanted = topOf(imgSplitter_) + y;
        const double top = wanted > H - DirectSQLParts::splitterMargin ? H - DirectSQLParts::splitterMargin
                           : wanted < DirectSQLParts::splitterMargin  ? DirectSQLParts::splitterMargin
                                                                      : wanted;
        place(picSplitter_, leftOf(picSplitter_), top, widthOf(picSplitter_), heightOf(picSplitter_));
    });
}

void DirectSQL::imgSplitterMouseUp()
{
    guarded(source, "imgSplitter_MouseUp", [&] {
        editorHeight_ = int(roundEven(topOf(picSplitter_)));
        // From now on makeRoomForResult() leaves the split to the user.
        splitterPlaced_ = true;
        resizeControls();
        picSplitter_->hide();
        splitterDragging_ = false;
    });
}

}  // namespace TessaryQCon
