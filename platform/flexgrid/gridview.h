#pragma once

#include <QHeaderView>
#include <QMargins>
#include <QTableView>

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

protected:
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        if (viewportMargins() != frozen_)
            setViewportMargins(frozen_);
    }

private:
    QMargins frozen_;
};

}  // namespace PlatformFlexGrid
