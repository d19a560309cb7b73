// The criteria columns of a design shown in the Visual Query's grid.
#include "controls/query/visualquery/criteriagrid.h"

#include "management/session/dragpayloads.h"
#include "platform/flexgrid/flexgrid.h"

#include <QAbstractItemModel>
#include <QList>
#include <QScopedValueRollback>
#include <QTableView>

#include <algorithm>

namespace TessaryQCon {

namespace {

// How the grid shows one column, while columns are moved.
struct ColumnLook {
    // One entry for each row, in row order; putLook uses the row number itself as the index.
    QList<int> alignments;  // rows FieldRow to OrderRow
    int width = 0;
};

// Cell alignment is read through the grid's current cell, so this moves the current row and
// column; rotate() puts the row back.
ColumnLook takeLook(PlatformFlexGrid::FlexGrid& grid, int c)
{
    ColumnLook look;
    grid.setCol(c);
    for (int row = FieldRow; row <= OrderRow; ++row) {
        grid.setRow(row);
        look.alignments << grid.CellAlignment();
    }
    look.width = grid.ColWidth(c);
    return look;
}

void putLook(PlatformFlexGrid::FlexGrid& grid, int c, const ColumnLook& look)
{
    grid.setCol(c);
    for (int row = FieldRow; row <= OrderRow; ++row) {
        grid.setRow(row);
        grid.setCellAlignment(look.alignments.at(row));
    }
    grid.setColWidth(c, look.width);
}

}  // namespace

CriteriaGrid::CriteriaGrid(PlatformFlexGrid::FlexGrid& grid, std::vector<CriteriaColumn>& columns)
    : grid_(grid), columns_(columns)
{
    // The lambda holds this while the connection hangs on the view, which may live longer; the
    // destructor therefore cuts it. An empty role list means that any role may have changed, so it
    // counts as a text change.
    edits_ = QObject::connect(grid.view()->model(), &QAbstractItemModel::dataChanged, grid.view(),
                              [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                                  if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                                      takeTexts(topLeft.row(), topLeft.column(), bottomRight.row(), bottomRight.column());
                              });
}

CriteriaGrid::~CriteriaGrid()
{
    QObject::disconnect(edits_);
}

// Grows the design up to column c: with two columns, column(5) adds three empty ones and returns
// the element at index 4. Growing may move the elements, so references and iterators taken earlier
// must not be used afterwards. c counts from 1.
CriteriaColumn& CriteriaGrid::column(int c)
{
    if (std::size_t(c) > columns_.size())
        columns_.resize(std::size_t(c));
    return columns_.at(std::size_t(c - 1));
}

QString CriteriaGrid::cell(int row, int c) const
{
    return c >= 1 && std::size_t(c) <= columns_.size() ? columns_[std::size_t(c - 1)].cells.at(std::size_t(row))
                                                       : QString();
}

void CriteriaGrid::setCell(int row, int c, const QString& text)
{
    column(c).cells.at(std::size_t(row)) = text;
    // Writing to the grid raises dataChanged; while showing_ is set, takeTexts ignores it, and the
    // earlier value comes back on leaving.
    const QScopedValueRollback showing(showing_, true);
    grid_.setTextMatrix(row, c, text);
}

std::shared_ptr<TessaryMan::VIQColumn> CriteriaGrid::description(int c) const
{
    if (c < 1 || std::size_t(c) > columns_.size() || columns_[std::size_t(c - 1)].description.isEmpty())
        return nullptr;
    // Each call builds a new object from the stored string; setDescription is the way to change
    // the column's own description.
    auto criteria = std::make_shared<TessaryMan::VIQColumn>();
    criteria->setColumnInfo(columns_[std::size_t(c - 1)].description);
    return criteria;
}

void CriteriaGrid::setDescription(int c, const QString& description)
{
    column(c).description = description;
}

// Only the cell texts count: a column with a description but no text is empty too.
bool CriteriaGrid::isEmpty(int c) const
{
    if (c < 1 || std::size_t(c) > columns_.size())
        return true;
    const auto& cells = columns_[std::size_t(c - 1)].cells;
    return std::all_of(cells.begin(), cells.end(), [](const QString& cell) { return cell.isEmpty(); });
}

bool CriteriaGrid::anyGrouped() const
{
    return std::any_of(columns_.begin(), columns_.end(),
                       [](const CriteriaColumn& column) { return column.cells[GroupRow] == QLatin1String("Yes"); });
}

void CriteriaGrid::replace(int c, const CriteriaColumn& replacement)
{
    // A number outside the design's columns stores nothing; show() then blanks that grid column.
    if (c >= 1 && c <= QueryDesign::criteriaColumns)
        column(c) = replacement;
    show(c);
}

void CriteriaGrid::show(int c)
{
    const QScopedValueRollback showing(showing_, true);
    for (int row = 0; row < CriteriaColumn::rows; ++row) {
        const QString text = cell(row, c);
        // Cells that already read right are left alone, which spares the grid needless change
        // signals.
        if (grid_.TextMatrix(row, c) != text)
            grid_.setTextMatrix(row, c, text);
    }
}

void CriteriaGrid::takeTexts(int top, int left, int bottom, int right)
{
    if (showing_)
        return;
    // Clipped to the design's columns and rows, since a change may cover the grid's column 0 or
    // the spare column.
    for (int c = std::max(left, 1); c <= std::min(right, QueryDesign::criteriaColumns); ++c) {
        for (int row = std::max(top, 0); row <= std::min(bottom, CriteriaColumn::rows - 1); ++row) {
            const QString text = grid_.TextMatrix(row, c);
            // An empty cell beyond the stored columns equals what cell() returns, so it does not
            // make the design grow.
            if (text != cell(row, c))
                column(c).cells.at(std::size_t(row)) = text;
        }
    }
}

void CriteriaGrid::rotate(int first, int last, bool toTheRight)
{
    // Columns right of the last one holding anything are empty alike: the
    // turn need not pass them.
    while (last > first && isEmpty(last) && isEmpty(last - 1))
        --last;
    // The columns turn; the spare column beyond them is empty alike.
    const int lastColumn = std::min(last, QueryDesign::criteriaColumns);
    if (lastColumn > first) {
        // Called for its growth alone: the iterators below need the design to reach lastColumn,
        // and must be taken after it.
        column(lastColumn);
        const auto begin = columns_.begin() + (first - 1);
        const auto end = columns_.begin() + lastColumn;
        // With A B C D and the columns 2 to 4, a turn to the right gives A D B C, one to the left
        // A C D B.
        if (toTheRight)
            std::rotate(begin, end - 1, end);
        else
            std::rotate(begin, begin + 1, end);
    }
    const int previousRow = grid_.Row();
    const QScopedValueRollback showing(showing_, true);
    grid_.setRedraw(false);
    // The design has already turned, so show() brings the new texts; only widths and alignments
    // are carried over from the grid.
    const auto put = [this](int c, const ColumnLook& look) {
        putLook(grid_, c, look);
        show(c);
    };
    if (toTheRight) {
        const ColumnLook wrapped = takeLook(grid_, last);
        // Runs from the far end so that each look is read before its column is overwritten; the
        // one at the end was saved first.
        for (int k = last - 1; k >= first; --k)
            put(k + 1, takeLook(grid_, k));
        put(first, wrapped);
    } else {
        const ColumnLook wrapped = takeLook(grid_, first);
        for (int k = first + 1; k <= last; ++k)
            put(k - 1, takeLook(grid_, k));
        put(last, wrapped);
    }
    grid_.setRow(previousRow);
    grid_.setRedraw(true);
}

}  // namespace TessaryQCon
