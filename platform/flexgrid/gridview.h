#pragma once

#include "platform/keycodes/keycodes.h"

#include <QHeaderView>
#include <QAbstractItemDelegate>
#include <QMargins>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <functional>

namespace PlatformFlexGrid {

// A table view whose viewport margins the grid sets (the frozen parts sit in
// them) and whose layout the grid can force before reading scroll ranges.
// Only the grid's own files use it.
class GridView : public QTableView {
public:
    explicit GridView(QWidget* parent) : QTableView(parent)
    {
        horizontalHeader()->hide();
        verticalHeader()->hide();
        horizontalHeader()->setMinimumSectionSize(0);
        verticalHeader()->setMinimumSectionSize(0);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        setEditTriggers(NoEditTriggers);
        setWordWrap(false);
        setVerticalScrollMode(ScrollPerItem);
        setHorizontalScrollMode(ScrollPerItem);
    }

    // The table view sets the margins for its own headers whenever it lays
    // itself out; the frozen parts need theirs kept.
    void setFrozenMargins(int left, int top)
    {
        frozen_ = QMargins(left, top, 0, 0);
        setViewportMargins(frozen_);
    }
    void layoutNow() { updateGeometries(); }
    // The pixels a cell needs to show its whole text and picture in its font,
    // with the style's margins and the grid line.
    int contentWidth(const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return itemDelegateForIndex(index)->sizeHint(option, index).width() + (showGrid() ? 1 : 0);
    }

    // Told the key code of a move key that found no other cell to move to.
    std::function<void(int)> stoppedAtEdge;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex target = QTableView::moveCursor(action, modifiers);
        const int key = moveKey(action);
        if (target == currentIndex() && key != 0 && stoppedAtEdge)
            stoppedAtEdge(key);
        return target;
    }

    void updateGeometries() override
    {
        QTableView::updateGeometries();
        if (viewportMargins() != frozen_)
            setViewportMargins(frozen_);
    }

private:
    // The key behind a move of the current cell; 0 for the Tab moves.
    static int moveKey(CursorAction action)
    {
        using namespace PlatformKeys;
        switch (action) {
        case MoveUp:
            return vbKeyUp;
        case MoveDown:
            return vbKeyDown;
        case MoveLeft:
            return vbKeyLeft;
        case MoveRight:
            return vbKeyRight;
        case MoveHome:
            return vbKeyHome;
        case MoveEnd:
            return vbKeyEnd;
        case MovePageUp:
            return vbKeyPageUp;
        case MovePageDown:
            return vbKeyPageDown;
        default:
            return 0;
        }
    }

    QMargins frozen_;
};

}  // namespace PlatformFlexGrid
