#pragma once

#include "controls/query/visualquery/querydesign.h"

#include <QString>

#include <vector>

namespace TessaryQCon::StoredDesign {

// The stored form of a design: three texts of records, Chr(1) between
// records and Chr(2) after each field.

// A record per box: its description, left, top, its description again.
QString tableData(const QueryDesign& design);
// A record per join: both sides' owner, table and column, the join type and
// the operator. A name beginning with a double quote is enclosed in double
// quotes, since the reader takes such a name out of its quotes.
QString joinData(const QueryDesign& design);
// A record per grid row 0 to 127, a field per criteria column in use; cell
// texts hold no control character.
QString viewData(const QueryDesign& design);

// What the texts gave, read up to the first record that could not be read.
struct Read {
    QueryDesign design;
    bool complete = true;
};

// Reads boxes with their stored table and occurrence numbers, then joins with
// their stored sides, then the cells of the grid, beside the boxes that stand
// already. Reading stops at a record it cannot read: numbers taken or out of
// range, a 17th box, a control character in a name, a join naming no box, a
// field of other than eight parts. A join record without a numeric type or
// with an operator outside the six is passed over. Cells come as the grid
// shows them; a field left empty, or an order the grid has no word for,
// gives an empty cell.
Read read(const QString& tableData, const QString& joinData, const QString& viewData,
          const std::vector<DesignBox>& standing = {});

}  // namespace TessaryQCon::StoredDesign
