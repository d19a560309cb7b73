/*
 * Works out where a join's line and its two connectors lie, from the places of the boxes and rows.
 * Draw only stores the geometry and sets visible; it has to run again after a box moves.
 */
#include "controls/query/visualquery/join.h"

#include "controls/common/qtable.h"

#include <cmath>
#include <utility>

namespace TessaryQCon {

namespace {

// The top of a connector at height y beside `box`: held at the box's top or
// bottom edge when the row lies beyond it.
double connectorTop(const QRectF& box, double y)
{
    const double half = double(int(std::lround(Join::connectorHeight)) / 2);
    // With a half height of 54 and a box from 1000 to 2500, y 1030 gives 1000, y 1500 gives 1446
    // and y 2480 gives 2392.
    if (box.top() >= y - half)
        return box.top();
    if (box.top() + box.height() <= y + half)
        return box.top() + box.height() - Join::connectorHeight;
    return y - half;
}

}  // namespace

bool Join::Draw()
{
    visible = false;
    if (!leftTable || !rightTable || !leftColumn || !rightColumn)
        return false;
    // Table and column swap together; boxes with equal left edges keep their sides.
    if (rightTable->geometryTwips().left() < leftTable->geometryTwips().left()) {
        std::swap(leftTable, rightTable);
        std::swap(leftColumn, rightColumn);
    }
    float xL = 0, yL = 0, xR = 0, yR = 0;
    leftColumn->getRightPos(xL, yL);
    rightColumn->getLeftPos(xR, yR);
    const double half = double(int(std::lround(connectorHeight)) / 2);
    leftConnector = {xL, connectorTop(leftTable->geometryTwips(), yL), connectorWidth, connectorHeight};
    rightConnector = {xR - connectorWidth, connectorTop(rightTable->geometryTwips(), yR), connectorWidth,
                      connectorHeight};
    joinLine = {xL + connectorWidth, leftConnector.top() + half, xR - connectorWidth, rightConnector.top() + half};
    visible = true;
    return true;
}

}  // namespace TessaryQCon
