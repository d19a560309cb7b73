// Mouse, keys and focus of the table box.
#include "controls/common/qtable.h"
#include "controls/common/qtableparts.h"
#include "platform/keycodes/keycodes.h"
#include "util/twips.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <cmath>
#include <utility>

namespace TessaryCCon {

using namespace TessaryUtil::Twips;
using PlatformKeys::buttonMask;
using PlatformKeys::shiftMask;

namespace {

int rounded(double value)
{
    return int(std::nearbyint(value));
}

// Edges included.
bool holds(const QRect& rect, int x, int y)
{
    return !rect.isNull() && x >= rect.x() && x <= rect.x() + rect.width() && y >= rect.y() &&
           y <= rect.y() + rect.height();
}

}  // namespace

// Returns 9 for the caption bar, 0 for the inside and 1 to 8 for the frame, counted row by row
// from the top left corner. The caption bar overlaps innerRect_, so it must be tested first.
int QTable::getZone(int x, int y) const
{
    if (holds(captionRect_, x, y))
        return 9;
    if (holds(innerRect_, x, y))
        return 0;
    const int s = scrollBarWidth();
    // A corner reaches a scroll bar's width along the frame. In a box of 200 by 100 with s at 17
    // and frame 2, the point (199, 50) is in column 2 and row 1, which is zone 5, the right edge.
    const int column = x < s ? 0 : x > width() - s ? 2 : 1;
    const int row = y < s ? 0 : y > height() - s ? 2 : 1;
    static constexpr int zones[3][3] = {{1, 2, 3}, {4, 0, 5}, {6, 7, 8}};
    return zones[row][column];
}

void QTable::setPointerForZone(int zone)
{
    // A corner changes both sizes, so one autosize bit is enough to withhold its pointer.
    const bool anyBit = autoSize_ & qtaAutoSizeBoth;
    const bool widthBit = autoSize_ & qtaAutoSizeWidth;
    const bool heightBit = autoSize_ & qtaAutoSizeHeight;
    switch (zone) {
    case 0: setCursor(Qt::ArrowCursor); break;
    case 1:
    case 8:
        if (!anyBit)
            setCursor(Qt::SizeFDiagCursor);
        break;
    case 3:
    case 6:
        if (!anyBit)
            setCursor(Qt::SizeBDiagCursor);
        break;
    case 2:
    case 7:
        if (!heightBit)
            setCursor(Qt::SizeVerCursor);
        break;
    case 4:
    case 5:
        if (!widthBit)
            setCursor(Qt::SizeHorCursor);
        break;
    case 9: setCursor(Qt::SizeAllCursor); break;
    }
}

void QTable::mousePressEvent(QMouseEvent* event)
{
    guarded(qtableSource, "UserControl_MouseDown", [&] {
        raise();
        if (event->button() != Qt::LeftButton)
            return;
        resizing_ = false;
        moving_ = false;
        const int x = rounded(event->position().x());
        const int y = rounded(event->position().y());
        const int sw = width();
        const int sh = height();
        const bool widthFixed = autoSize_ & qtaAutoSizeWidth;
        const bool heightFixed = autoSize_ & qtaAutoSizeHeight;
        dragZone_ = getZone(x, y);
        // For the left and top edges the start is the mouse position itself; for right and bottom
        // it is the distance to that edge, which resizeStep adds back. Pressed at 198 in a width
        // of 200, startX_ is 2, and a move to 248 gives 250. Corners start even under autosize,
        // since resizeStep holds the fixed size.
        switch (dragZone_) {
        case 1: startX_ = x; startY_ = y; resizing_ = true; break;
        case 2: if (!heightFixed) { startY_ = y; resizing_ = true; } break;
        case 3: startX_ = sw - x; startY_ = y; resizing_ = true; break;
        case 4: if (!widthFixed) { startX_ = x; resizing_ = true; } break;
        case 5: if (!widthFixed) { startX_ = sw - x; resizing_ = true; } break;
        case 6: startX_ = x; startY_ = sh - y; resizing_ = true; break;
        case 7: if (!heightFixed) { startY_ = sh - y; resizing_ = true; } break;
        case 8: startX_ = sw - x; startY_ = sh - y; resizing_ = true; break;
        case 9: moveX_ = x; moveY_ = y; moving_ = true; break;
        }
    });
}

void QTable::mouseMoveEvent(QMouseEvent* event)
{
    guarded(qtableSource, "UserControl_MouseMove", [&] {
        const int x = rounded(event->position().x());
        const int y = rounded(event->position().y());
        if (moving_)
            moveStep(x, y);
        else if (resizing_)
            resizeStep(x, y);
        else
            setPointerForZone(getZone(x, y));
    });
}

void QTable::mouseReleaseEvent(QMouseEvent*)
{
    guarded(qtableSource, "UserControl_MouseUp", [this] {
        // A Moved handler may delete the box, so self is tested before a member is read again.
        QPointer<QTable> self(this);
        if (moving_) {
            moving_ = false;
            emit Moved();
        }
        if (self && resizing_) {
            resizing_ = false;
            emit Resized();
        }
    });
}

// The second press of a double click starts nothing on the box surface.
void QTable::mouseDoubleClickEvent(QMouseEvent*) {}

void QTable::moveStep(int x, int y)
{
    QRectF place = geometryTwips();
    // Mouse positions are relative to the box, which follows the mouse. With moveX_ 30 and x 35
    // the box goes 5 pixels right and the pointer is at 30 in it again, so moveX_ needs no update
    // between steps.
    place.moveTo(place.left() + fromPixelsX(x - moveX_), place.top() + fromPixelsY(y - moveY_));
    setGeometryTwips(place);
    emit Move();
}

int QTable::leastHeight() const
{
    return fromPixelsY(2 * borderWidth_ + rowHeight_ + 3);
}

void QTable::resizeStep(int x, int y)
{
    const QRectF place = geometryTwips();
    const double left = place.left();
    const double top = place.top();
    const double width = place.width();
    const double height = place.height();
    // dxL and dyT are changes, for the left and top edges that move with the mouse; newW and newH
    // are whole sizes, for the right and bottom edges, where the box's origin stays.
    int dxL = fromPixelsX(x - startX_);
    int dyT = fromPixelsY(y - startY_);
    double newW = fromPixelsX(startX_ + x);
    double newH = fromPixelsY(startY_ + y);
    const int minW = fromPixelsX(2 * borderWidth_ + 2 * rowHeight_ + 2);
    const int minH = leastHeight();
    // A left or top step that would go below the minimum is dropped whole, while the right and
    // bottom edges stop at the minimum.
    if (width - dxL < minW)
        dxL = 0;
    if (height - dyT < minH)
        dyT = 0;
    newW = std::max<double>(newW, minW);
    newH = std::max<double>(newH, minH);
    // Comes after the minimum, so a size held by autosize wins over it.
    if (autoSize_ & qtaAutoSizeWidth) {
        dxL = 0;
        newW = width;
    }
    if (autoSize_ & qtaAutoSizeHeight) {
        dyT = 0;
        newH = height;
    }
    QRectF next = place;
    switch (dragZone_) {
    // Position and size change by opposite amounts to keep the far edge still: left 1000 and width
    // 3000 with dxL 150 become 1150 and 2850, still ending at 4000.
    case 1: next = QRectF(left + dxL, top + dyT, width - dxL, height - dyT); break;
    case 2: next = QRectF(left, top + dyT, width, height - dyT); break;
    case 3: next = QRectF(left, top + dyT, newW, height - dyT); break;
    case 4: next = QRectF(left + dxL, top, width - dxL, height); break;
    case 5: next = QRectF(left, top, newW, height); break;
    case 6: next = QRectF(left + dxL, top, width - dxL, newH); break;
    case 7: next = QRectF(left, top, width, newH); break;
    case 8: next = QRectF(left, top, newW, newH); break;
    }
    setGeometryTwips(next);
}

Columns::Item QTable::columnAtPoint(double y) const
{
    if (!rows_ || rows_->count() == 0)
        return nullptr;
    // y is measured in the strip, which itself moves when scrolled, so unlike in hitTest no scroll
    // position is added. At height 16, a y of 17 gives row 2 and a y of 0 gives none.
    const int v = rounded(y);
    const int r = v / rowHeight_ + (v % rowHeight_ > 0 ? 1 : 0);
    return r >= 1 && r <= rows_->count() ? rowAt(r) : nullptr;
}

void QTable::pressRow(QMouseEvent* event)
{
    raise();
    const Columns::Item row = columnAtPoint(event->position().y());
    // Kept for releaseRow; a press below the last row stores none, so no ColumnClick follows.
    pressedColumn_ = row;
    if (!row)
        return;
    const int shift = shiftMask(event->modifiers());
    if (!multiSelect_) {
        if (currentColumn_ && currentColumn_->index() != row->index())
            currentColumn_->setSelected(false);
        row->setSelected(true);
    } else if (shift & PlatformKeys::vbShiftMask) {
        if (currentColumn_) {
            // The anchor stays while Shift presses follow each other: with row 3 current, Shift on
            // row 6 selects 3 to 6, and Shift on row 2 then selects 2 to 3.
            if (!anchorColumn_)
                anchorColumn_ = currentColumn_;
            selectRange(anchorColumn_->index(), row->index());
        }
    } else if (shift & PlatformKeys::vbCtrlMask) {
        row->setSelected(!row->selected());
    } else {
        anchorColumn_.reset();
        deselectAll();
        row->setSelected(true);
    }
    // The handler may delete the box, so currentColumn_ is set afterwards only if the box still
    // exists.
    QPointer<QTable> self(this);
    emit ColumnMouseDown(row.get(), qint16(buttonMask(event->button())), qint16(shift));
    if (self)
        currentColumn_ = row;
}

void QTable::moveOverRows(QMouseEvent* event)
{
    // A move event has no button of its own, so the held ones are reported, where press and
    // release report the one that changed.
    if (const Columns::Item row = columnAtPoint(event->position().y()))
        emit ColumnMouseMove(row.get(), qint16(buttonMask(event->buttons())), qint16(shiftMask(event->modifiers())));
}

void QTable::releaseRow(QMouseEvent* event)
{
    QPointer<QTable> self(this);
    if (const Columns::Item row = columnAtPoint(event->position().y()))
        emit ColumnMouseUp(row.get(), qint16(buttonMask(event->button())), qint16(shiftMask(event->modifiers())));
    if (self && pressedColumn_) {
        // The click belongs to the pressed row, even if the release is over another. Clearing it
        // here means that the second release of a double click sends no second ColumnClick.
        const Columns::Item pressed = std::exchange(pressedColumn_, nullptr);
        emit ColumnClick(pressed.get());
    }
}

void QTable::doubleClickRow()
{
    // The second press of a double click does not reach pressRow, so this is the row the first
    // press left as current.
    if (const Columns::Item current = currentColumn_)
        emit ColumnDblClick(current.get());
}

void QTable::pressKey(QKeyEvent* event)
{
    if (!rows_ || rows_->count() == 0)
        return;
    // Shift, Ctrl and Alt count only with the key they go with.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
        return;
    }
    const int shift = shiftMask(event->modifiers());
    const int key = PlatformKeys::keyCode(event->key());
    const bool ctrl = shift & PlatformKeys::vbCtrlMask;
    if (ctrl && key == Qt::Key_A) {
        currentColumn_ = rowAt(1);
        selectAll();
        return;
    }
    if (ctrl && key == PlatformKeys::vbKeyC) {
        QPointer<QTable> self(this);
        const Columns::Item current = currentColumn_;
        emit ColumnCopy(current.get());
        // The handler may have deleted the box or removed its rows.
        if (!self || !rows_ || rows_->count() == 0)
            return;
    }
    if (key == PlatformKeys::vbKeyDelete) {
        emit DeleteMe();
        return;
    }
    if (currentColumn_) {
        const int count = rows_->count();
        // One row of the old page stays in view: with 5 visible rows, page is 4 and Page Down goes
        // from row 1 to row 5. Near the ends the page keys stop at the first or last row.
        const int page = visibleRows_ - 1;
        int i = currentColumn_->index();
        switch (key) {
        case PlatformKeys::vbKeyDown: if (i < count) ++i; break;
        case PlatformKeys::vbKeyUp: if (i > 1) --i; break;
        case PlatformKeys::vbKeyHome: i = 1; break;
        case PlatformKeys::vbKeyEnd: i = count; break;
        case PlatformKeys::vbKeyPageDown: i = i < count - page ? i + page : count; break;
        case PlatformKeys::vbKeyPageUp: i = i > page ? i - page : 1; break;
        default: return;
        }
        // Rows p + 1 to p + visibleRows_ are in view. With 4 visible and p at 0, going to row 6
        // makes p 2 and shows rows 3 to 6; going on to row 2 makes p 1, so that row 2 is on top.
        int p = scrollPosition();
        if (p < i && p + visibleRows_ < i)
            p = i - visibleRows_;
        if (p >= i)
            p = i - 1;
        scrV_->setValue(p);

        const Columns::Item next = rows_->item(i);
        if (!multiSelect_) {
            currentColumn_->setSelected(false);
        } else if (shift & PlatformKeys::vbShiftMask) {
            if (!anchorColumn_)
                anchorColumn_ = currentColumn_;
            selectRange(anchorColumn_->index(), i);
        } else {
            // Moving without Shift ends the range, so the next Shift key takes a new anchor.
            anchorColumn_.reset();
            deselectAll();
        }
        currentColumn_ = next;
    } else {
        currentColumn_ = rowAt(1);
    }
    currentColumn_->setSelected(true);
}

void QTable::focusChanged(bool focused)
{
    if (!rows_)
        return;
    // Set before drawing, since drawCaption picks its colours by it.
    hasFocus_ = focused;
    drawBorder();
    drawCaption();
    if (!hideSelection_)
        return;
    for (const auto& row : *rows_) {
        if (row.second->selected())
            drawColumn(*row.second, !focused);
    }
}

void QTable::scrolled(int position)
{
    // The strip slides under its parent, which clips it: 3 rows of 16 put it at -48.
    picColumns_->move(0, -(position * rowHeight_));
    emit Scroll();
}

void QTable::selectAll()
{
    for (const auto& row : *rows_)
        row.second->setSelected(true);
}

void QTable::deselectAll()
{
    for (const auto& row : *rows_)
        row.second->setSelected(false);
}

void QTable::selectRange(int from, int to)
{
    // The anchor may lie below the new row, so 5 and 2 become 2 to 5. Rows outside the range lose
    // their selection.
    if (to < from)
        std::swap(from, to);
    for (const auto& row : *rows_) {
        const int i = row.second->index();
        row.second->setSelected(i >= from && i <= to);
    }
}

// The row strip's input, reported to the box.

void QTable::RowStrip::mousePressEvent(QMouseEvent* event)
{
    guarded(qtableSource, "picColumns_MouseDown", [&] { box_->pressRow(event); });
}

void QTable::RowStrip::mouseMoveEvent(QMouseEvent* event)
{
    guarded(qtableSource, "picColumns_MouseMove", [&] { box_->moveOverRows(event); });
}

void QTable::RowStrip::mouseReleaseEvent(QMouseEvent* event)
{
    guarded(qtableSource, "picColumns_MouseUp", [&] { box_->releaseRow(event); });
}

void QTable::RowStrip::mouseDoubleClickEvent(QMouseEvent*)
{
    guarded(qtableSource, "picColumns_DblClick", [this] { box_->doubleClickRow(); });
}

void QTable::RowStrip::keyPressEvent(QKeyEvent* event)
{
    guarded(qtableSource, "picColumns_KeyDown", [&] { box_->pressKey(event); });
}

void QTable::RowStrip::focusInEvent(QFocusEvent* event)
{
    // A menu that opens over the box leaves it the focus.
    if (event->reason() != Qt::PopupFocusReason)
        guarded(qtableSource, "picColumns_GotFocus", [this] { box_->focusChanged(true); });
}

void QTable::RowStrip::focusOutEvent(QFocusEvent* event)
{
    // Matches focusInEvent, so hasFocus_ stays true while a menu is open and the caption bar keeps
    // its active colours.
    if (event->reason() != Qt::PopupFocusReason)
        guarded(qtableSource, "picColumns_LostFocus", [this] { box_->focusChanged(false); });
}

}  // namespace TessaryCCon
