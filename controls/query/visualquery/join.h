#pragma once

#include "controls/query/visualquery/querydesign.h"

#include <QLineF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <cstdint>

namespace TessaryCCon {
class Column;
class QTable;
}  // namespace TessaryCCon

namespace TessaryQCon {

// A join of the design as the table area draws it: a line between a row of
// one table box and a row of another (or of the same) box. The names are the
// design's; the boxes and rows are what is drawn, swapped when the boxes
// change their horizontal order. Boxes and rows may go before the join does.
struct Join : DesignJoin {
    QPointer<TessaryCCon::QTable> leftTable;
    QPointer<TessaryCCon::Column> leftColumn;
    QPointer<TessaryCCon::QTable> rightTable;
    QPointer<TessaryCCon::Column> rightColumn;
    std::int16_t index = 0;  // 1 to 64

    // Where it is drawn, in twips of the table area, once Draw succeeded.
    QLineF joinLine;
    QRectF leftConnector;
    QRectF rightConnector;
    bool visible = false;

    // Places the line between the right edge of the left box and the left
    // edge of the right box at the rows' heights, each connector kept beside
    // its box. False, and nothing drawn, when a box or row is gone.
    bool Draw();

    static constexpr double connectorWidth = 96;
    static constexpr double connectorHeight = 108;
};

}  // namespace TessaryQCon
