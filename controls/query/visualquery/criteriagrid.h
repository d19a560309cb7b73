#pragma once

#include "controls/query/visualquery/querydesign.h"

#include <QMetaObject>
#include <QString>

#include <memory>
#include <vector>

namespace PlatformFlexGrid {
class FlexGrid;
}
namespace TessaryMan {
class VIQColumn;
}

namespace TessaryQCon {

// The criteria columns of a design and the grid that shows them: the
// design's columns own the texts (column c of the design in grid column c),
// the grid shows them, and a text written into a grid cell by anyone else is
// taken as an edit of the column. The grid's last column, the spare one,
// belongs to no column and stays empty.
class CriteriaGrid {
public:
    // The columns outlive the grid's edits: the grid's owner owns both.
    CriteriaGrid(PlatformFlexGrid::FlexGrid& grid, std::vector<CriteriaColumn>& columns);
    ~CriteriaGrid();
    CriteriaGrid(const CriteriaGrid&) = delete;
    CriteriaGrid& operator=(const CriteriaGrid&) = delete;

    // Cell row of column c; empty beyond the columns.
    QString cell(int row, int c) const;
    // An edit: into the column, then shown.
    void setCell(int row, int c, const QString& text);
    // The description of column c; null while it has none.
    std::shared_ptr<TessaryMan::VIQColumn> description(int c) const;
    void setDescription(int c, const QString& description);
    bool isEmpty(int c) const;
    bool anyGrouped() const;
    // Column c becomes `column`, shown.
    void replace(int c, const CriteriaColumn& column);
    // Moves the grid columns first..last one place, texts, widths and
    // alignments alike: each to the next to the right (or left), the one at
    // the end wrapping round to the other end.
    void rotate(int first, int last, bool toTheRight);

private:
    CriteriaColumn& column(int c);
    void show(int c);
    void takeTexts(int top, int left, int bottom, int right);

    PlatformFlexGrid::FlexGrid& grid_;
    std::vector<CriteriaColumn>& columns_;
    bool showing_ = false;
    QMetaObject::Connection edits_;
};

}  // namespace TessaryQCon
