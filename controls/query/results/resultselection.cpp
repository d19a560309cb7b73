// The result grid's selection as text, copying and dragging it, and the
// mouse on the grid: the right button opens the "&Result" menu, a double
// click zooms the cell.
#include "controls/query/reporter.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/results/textdrag.h"
#include "controls/query/sqldialog/common.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "platform/keycodes/keycodes.h"
#include "util/hourglass.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>

#include <vector>

using PlatformFlexGrid::FlexGrid;

namespace TessaryQCon {

namespace {

constexpr const char* source = "Result";
const QString lineEnd = QStringLiteral("\r\n");

// Both ends are inclusive, and the code expects r1 <= r2 and c1 <= c2, which selectedRect ensures.
struct Rect {
    int r1, r2, c1, c2;
    bool holds(int row, int col) const { return row >= r1 && row <= r2 && col >= c1 && col <= c2; }
};

Rect selectedRect(const FlexGrid& grid)
{
    // Row and RowSel come in either order, depending on which way the user selected. A selection
    // made upwards from row 7 to row 3 still gives 3 to 7.
    return {qMin(grid.Row(), grid.RowSel()), qMax(grid.Row(), grid.RowSel()), qMin(grid.Col(), grid.ColSel()),
            qMax(grid.Col(), grid.ColSel())};
}

// Switches the session's pointer for the life of one text build.
class ArrowHourglass {
public:
    explicit ArrowHourglass(const std::shared_ptr<TessaryMan::GlobalInfo>& info)
        : info_(info)
    {
        set(TessaryUtil::kxArrowHourglassOn);
    }
    ~ArrowHourglass() { set(TessaryUtil::kxArrowHourglassOff); }
    // A copy would switch the pointer off a second time when it is destroyed, so copying is ruled
    // out.
    ArrowHourglass(const ArrowHourglass&) = delete;
    ArrowHourglass& operator=(const ArrowHourglass&) = delete;

private:
    void set(int state)
    {
        // Without a session there is no pointer to switch, and the text is built all the same.
        if (info_)
            info_->hourglass()->setState(TessaryUtil::hourGlassState(state));
    }
    std::shared_ptr<TessaryMan::GlobalInfo> info_;
};

// Builds the text of the selected rectangle with the arrow hourglass on;
// "" when the selected cells hold no text at all.
template <typename Build>
QString readSelection(const FlexGrid& grid, const std::shared_ptr<TessaryMan::GlobalInfo>& info, Build build)
{
    if (grid.Clip().isEmpty())
        return {};
    // The object needs a name to last until build returns; an unnamed temporary would switch the
    // pointer back at once. Its destructor also restores the pointer when build throws.
    const ArrowHourglass hourglass(info);
    return build(selectedRect(grid));
}

}  // namespace

QString ResultGrid::getSelection(bool withHeader, bool tabSep) const
{
    return guarded(
        source, "getSelection",
        [&] {
            const FlexGrid& grid = *grdResult_;
            return readSelection(grid, globalInfo_, [&](const Rect& sel) {
                // Sized to the selection, however far right it reaches.
                std::vector<qsizetype> widths(std::size_t(sel.c2 - sel.c1 + 1), 0);
                // Without tabs the columns are lined up with spaces. Each is as wide as its
                // longest selected cell, or its title if that is longer and the header is wanted,
                // plus two. Title "ID" over "7" and "1024" gives 4 + 2 = 6, so "7" is followed by
                // five spaces and "1024" by two.
                if (!tabSep) {
                    for (int c = sel.c1; c <= sel.c2; ++c) {
                        qsizetype& width = widths[std::size_t(c - sel.c1)];
                        if (withHeader)
                            width = grid.TextMatrix(0, c).size();
                        for (int r = sel.r1; r <= sel.r2; ++r)
                            width = qMax(width, grid.TextMatrix(r, c).size());
                        width += 2;
                    }
                }
                QString text;
                auto appendLine = [&](int row) {
                    for (int c = sel.c1; c <= sel.c2; ++c) {
                        const QString cell = grid.TextMatrix(row, c);
                        text += cell;
                        // The last column gets neither tab nor padding, so no line ends in filler.
                        if (c == sel.c2)
                            break;
                        // Each cell written was measured above, the header included when it is
                        // wanted, so the number of spaces is at least two.
                        if (tabSep)
                            text += u'\t';
                        else
                            text += QString(widths[std::size_t(c - sel.c1)] - cell.size(), u' ');
                    }
                };
                if (withHeader) {
                    appendLine(0);
                    text += lineEnd;
                }
                for (int r = sel.r1; r <= sel.r2; ++r) {
                    appendLine(r);
                    // Line ends stand between rows only; the text does not finish with one.
                    if (r < sel.r2)
                        text += lineEnd;
                }
                return text;
            });
        },
        QString());
}

QString ResultGrid::selection() const
{
    // Without a session the columns are padded with spaces. The header row is left out whatever
    // the profile says about copying; mnuCopy_Click asks for it separately.
    const bool tabSep = globalInfo_ && globalInfo_->userProfile()->copyColumsTabSep();
    return getSelection(false, tabSep);
}

QString ResultGrid::getSelectionWithUserSep(const QString& separator) const
{
    return guarded(
        source, "getSelectionWithUserSep",
        [&] {
            const FlexGrid& grid = *grdResult_;
            return readSelection(grid, globalInfo_, [&](const Rect& sel) {
                QStringList lines;
                for (int r = sel.r1; r <= sel.r2; ++r) {
                    QStringList cells;
                    for (int c = sel.c1; c <= sel.c2; ++c)
                        cells << grid.TextMatrix(r, c);
                    // The separator stands between cells and not after the last. Cell text goes in
                    // unchanged, even where it contains the separator.
                    lines << cells.join(separator);
                }
                return lines.join(lineEnd);
            });
        },
        QString());
}

void ResultGrid::mnuCopy_Click()
{
    guarded(source, "mnuCopy_Click", [&] {
        setHourglass(TessaryUtil::kxHourglassOn);
        const std::shared_ptr<TessaryMan::UserProfile> profile = globalInfo_ ? globalInfo_->userProfile() : nullptr;
        QClipboard* clipboard = QGuiApplication::clipboard();
        // The clipboard is emptied before the text is built, so copying cells without text leaves
        // it with no earlier content.
        clipboard->clear();
        clipboard->setText(
            getSelection(profile && profile->copyResultWithHeader(), profile && profile->copyColumsTabSep()));
        setHourglass(TessaryUtil::kxHourglassOff);
    });
}

// --- the mouse ---

void ResultGrid::grdResult_MouseUp(int button, int, double x, double y)
{
    guarded(source, "grdResult_MouseUp", [&] {
        if (button != PlatformKeys::vbRightButton)
            return;
        Common::spreadHitTest(clickedColumn_, clickedRow_, *grdResult_, float(x), float(y));
        // A right click inside the selection keeps it, so the menu can act on the whole block. A
        // click outside first moves the selection to the cell under the mouse.
        if (!selectedRect(*grdResult_).holds(clickedRow_, clickedColumn_))
            collapseSelectionTo(clickedRow_, clickedColumn_);
        // Showing the menu sets its items first (checkMenus).
        const QPoint at(TessaryUtil::Twips::toPixelsX(int(x)), TessaryUtil::Twips::toPixelsY(int(y)));
        mnuResult_->popup(grdResult_->mapToGlobal(at));
    });
}

void ResultGrid::collapseSelectionTo(int row, int col)
{
    FlexGrid& grid = *grdResult_;
    // Row and column are checked separately, so a hit outside the grid in one direction leaves
    // that direction's selection alone. Setting both the current and the far end shrinks the
    // selection to one cell.
    if (row >= 0 && row < grid.Rows()) {
        grid.setRow(row);
        grid.setRowSel(row);
    }
    if (col >= 0 && col < grid.Cols()) {
        grid.setCol(col);
        grid.setColSel(col);
    }
    // Focus is taken only while the grid is visible; it is hidden during a refresh, for instance.
    if (grid.isVisible())
        grid.setFocus();
}

void ResultGrid::grdResult_DblClick()
{
    // The item's command runs whatever state the menu last showed.
    guarded(source, "grdResult_DblClick", [&] { emit mnuCellZoom_->triggered(); });
}

// Lets a selected block be dragged. A plain left press on the selection is held back from the view
// and remembered in dragPressAt_; the moves that follow either start the drag or wait, and a
// release without a drag collapses the selection to the cell. True means the view does not get the
// event.
bool ResultGrid::dragFilter(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    // The event's position is relative to the view's viewport, while the hit test takes twips
    // within the grid, so it is mapped first and scaled after.
    const QPoint inGrid = grdResult_->view()->viewport()->mapTo(grdResult_, at);
    using namespace TessaryUtil::Twips;
    const auto x = float(inGrid.x() * perPixelX());
    const auto y = float(inGrid.y() * perPixelY());
    return guarded(
        source, "grdResult_MouseDown",
        [&] {
            if (type == QEvent::MouseButtonPress) {
                dragPressAt_.reset();
                // Presses with another button or a modifier key, such as Shift to extend the
                // selection, are left to the view, as are presses on a grid with only fixed rows.
                if (mouse->button() != Qt::LeftButton || mouse->modifiers() != Qt::NoModifier ||
                    grdResult_->Rows() <= grdResult_->FixedRows())
                    return false;
                int col = 0;
                int row = 0;
                Common::spreadHitTest(col, row, *grdResult_, x, y);
                if (!selectedRect(*grdResult_).holds(row, col))
                    return false;
                // Kept from the view, which would collapse the selection.
                dragPressAt_ = at;
                grdResult_->setFocus();
                return true;
            }
            // No remembered press means the view handled it, so it must get the moves and the
            // release as well.
            if (!dragPressAt_)
                return false;
            if (type == QEvent::MouseMove) {
                // The view does not see a move that is swallowed here, so it is relayed by hand.
                relayMouseMove(PlatformKeys::vbLeftButton, 0, x, y);
                // The distance is horizontal plus vertical pixels. With a start distance of 10,
                // moving 6 across and 4 down starts the drag, while 5 and 4 does not.
                if (!dragStarted_ && (at - *dragPressAt_).manhattanLength() >= QApplication::startDragDistance()) {
                    // Cleared before the drag begins, so a release arriving afterwards is not
                    // taken for a click that collapses the selection.
                    dragPressAt_.reset();
                    startSelectionDrag();
                }
                return true;
            }
            // Released without a drag: a plain click on the cell.
            dragPressAt_.reset();
            int col = 0;
            int row = 0;
            Common::spreadHitTest(col, row, *grdResult_, x, y);
            collapseSelectionTo(row, col);
            return true;
        },
        false);
}

void ResultGrid::startSelectionDrag()
{
    guarded(source, "grdResult_OLEStartDrag", [&] {
        // While this is set, dragFilter starts no second drag.
        dragStarted_ = true;
        const QString text = selection();
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
        // The grid may be destroyed while the drag runs, so the flag is reset only if it still
        // exists.
        const QPointer<ResultGrid> self(this);
        textDrag().start(*grdResult_, text, Qt::CopyAction);
        if (self)
            dragStarted_ = false;
    });
}

}  // namespace TessaryQCon
