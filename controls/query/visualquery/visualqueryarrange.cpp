// Where the boxes stand: the scroll ranges of the table area, scrolling,
// Arrange Tables and Cascade Tables, and boxes moved by the user.
#include "controls/query/visualquery/visualquery.h"

#include "controls/common/qtable.h"
#include "controls/query/reporter.h"
#include "controls/query/visualquery/visualqueryparts.h"
#include "util/freelist.h"

#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace TessaryQCon {

using namespace VisualQueryParts;

namespace {

// Gaps of Arrange Tables: between boxes in a row, and below the box placed
// before a new row.
constexpr double arrangeGap = 200;
constexpr double arrangeRowGap = 100;
constexpr double arrangeTop = 25;
constexpr double cascadeStep = 250;
// Scroll units beyond the farthest box edge.
constexpr int scrollMargin = 5;

// The scroll units up to an edge: whole twips, then whole units.
int unitsTo(double edge)
{
    return int(std::lround(edge)) / VisualQuery::scrollUnit + scrollMargin;
}

}  // namespace

void VisualQuery::OrganizeTables()
{
    guarded(source, "OrganizeTables", [&] {
        lastVScroll_ = vsbTable_->value();
        lastHScroll_ = hsbTable_->value();
        int maxV = 0;
        int maxH = 0;
        for (int index = 1; index <= maxTables; ++index) {
            const TessaryCCon::QTable* box = lstTable_[std::size_t(index)];
            if (tableFreeList_->isFree(index) || !box)
                continue;
            const QRectF place = box->geometryTwips();
            maxV = std::max(maxV, unitsTo(place.top() + lastVScroll_ * scrollUnit + place.height()));
            maxH = std::max(maxH, unitsTo(place.left() + lastHScroll_ * scrollUnit + place.width()));
        }
        for (auto [bar, maximum] : {std::pair{vsbTable_, maxV}, std::pair{hsbTable_, maxH}}) {
            maximum = std::min(maximum, maxScroll);
            bar->setMaximum(maximum);
            bar->setPageStep(std::max(maximum / 5, 1));
        }
        const bool boxesStand = !design_.boxes.empty();
        for (QWidget* part : {static_cast<QWidget*>(vsbTable_), static_cast<QWidget*>(hsbTable_),
                              static_cast<QWidget*>(cmdHome_)})
            part->setEnabled(boxesStand);
        DrawJoins();
    });
}

void VisualQuery::shiftBoxes(double dx, double dy)
{
    for (int index = 1; index <= maxTables; ++index) {
        if (const DesignBox* shown = designBox(index))
            placeBox(index, shown->place + QPointF(dx, dy));
    }
}

// One unit right or down moves every box 100 twips left or up.
void VisualQuery::hsbTable_Change(int value)
{
    guarded(source, "hsbTable_Change", [&] {
        shiftBoxes(double(lastHScroll_ - value) * scrollUnit, 0);
        lastHScroll_ = value;
        DrawJoins();
    });
}

void VisualQuery::vsbTable_Change(int value)
{
    guarded(source, "vsbTable_Change", [&] {
        shiftBoxes(0, double(lastVScroll_ - value) * scrollUnit);
        lastVScroll_ = value;
        DrawJoins();
    });
}

void VisualQuery::cmdHome_Click()
{
    guarded(source, "cmdHome_Click", [&] {
        vsbTable_->setValue(0);
        hsbTable_->setValue(0);
        setFocusBack();
    });
}

// A box released above or left of the area comes back to its edge.
void VisualQuery::boxMoved(int index)
{
    guarded(source, "lstTable_Moved", [&] {
        TessaryCCon::QTable* box = lstTable_.at(std::size_t(index));
        if (!box)
            return;
        const QPointF place = box->geometryTwips().topLeft();
        placeBox(index, {std::max(place.x(), 0.0), std::max(place.y(), 0.0)});
        OrganizeTables();
        isDirty_ = true;
    });
}

void VisualQuery::placeInSlotOrder(const QRectF& templatePlace, const NextPlace& next)
{
    lstTable_[0]->setGeometryTwips(templatePlace);
    QRectF previous = templatePlace;
    TessaryCCon::QTable* last = nullptr;
    for (std::size_t index = 0; index < lstTable_.size(); ++index) {
        TessaryCCon::QTable* box = lstTable_[index];
        if (!box)
            continue;
        const QRectF place = index == 0 ? templatePlace : next(previous, box->geometryTwips());
        if (index == 0)
            box->setGeometryTwips(place);
        else
            placeBox(int(index), place.topLeft());
        box->raise();
        previous = place;
        last = box;
    }
    if (last != lstTable_[0])
        last->setFocus();
    OrganizeTables();
}

// Rows of boxes wrap at the area's width, each new row 100 twips below the
// box placed just before; the template stands before the first box.
void VisualQuery::mnuTablesArrange_Click()
{
    guarded(source, "mnuTableArrange_Click", [&] {
        const double areaWidth = placeOf(fraTable_).width();
        placeInSlotOrder({0, arrangeTop, 0, lstTable_[0]->geometryTwips().height()},
                         [areaWidth](const QRectF& previous, QRectF place) {
                             place.moveTo(previous.left() + previous.width() + arrangeGap, previous.top());
                             if (place.left() + place.width() > areaWidth)
                                 place.moveTo(0, previous.top() + previous.height() + arrangeRowGap);
                             return place;
                         });
    });
}

void VisualQuery::mnuTablesCascade_Click()
{
    guarded(source, "mnuTableCascade_Click", [&] {
        placeInSlotOrder({0, 0, 0, lstTable_[0]->geometryTwips().height()}, [](const QRectF& previous, QRectF place) {
            place.moveTo(previous.left() + cascadeStep, previous.top() + cascadeStep);
            return place;
        });
    });
}

}  // namespace TessaryQCon
