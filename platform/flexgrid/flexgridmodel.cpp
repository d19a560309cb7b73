/*
 * Keeps the grid's texts and per-cell settings and serves them to the Qt views through data(). Two
 * row counts run side by side: rows() is what the owner has written, shownRows_ is what the views
 * have been told. During a batch they may drift apart, while changed cells collect in one range of
 * dirty rows; flush() announces the new rows and then that range. Settings are kept sparsely,
 * keyed by row and column, so each change of the row or column structure must also move or drop
 * their keys.
 */
#include "platform/flexgrid/flexgridmodel.h"

#include <QApplication>
#include <QPalette>

#include <stdexcept>

namespace PlatformFlexGrid {

namespace {

// Codes 0 to 8 run down the vertical positions within each horizontal one: 5 gives 5 / 3 = 1 and 5
// % 3 = 2, centred at the bottom. A code outside that range aligns by content, numbers right and
// other text, empty included, left.
Qt::Alignment toQt(int code, const QString& text)
{
    if (code < 0 || code > 8) {
        bool number = false;
        text.trimmed().toDouble(&number);
        return Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft);
    }
    const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[code / 3] | vertical[code % 3];
}

}  // namespace

FlexGridModel::FlexGridModel(QObject* parent) : QAbstractTableModel(parent) {}

int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    // Answers the count the views were told, not rows(), since Qt requires it to change only
    // between the begin and end calls.
    return parent.isValid() ? 0 : shownRows_;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols();
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, col);
    case Qt::FontRole: {
        QFont font = font_;
        font.setBold(cellBold(row, col));
        return font;
    }
    case Qt::DecorationRole: {
        const QPixmap picture = cellPicture(row, col);
        return picture.isNull() ? QVariant() : QVariant(picture);
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(toQt(cellAlignment(row, col), text(row, col)));
    case Qt::BackgroundRole: {
        const QColor color = cellBackColor(row, col);
        // An invalid colour means the cell has none of its own, so fixed cells fall through to the
        // darker button shade.
        if (color.isValid())
            return color;
        if (row < fixedRows_ || col < fixedCols_)
            return QApplication::palette().color(QPalette::Button).darker(108);
        return {};
    }
    default:
        return {};
    }
}

void FlexGridModel::setRows(int rows)
{
    if (rows < 0)
        throw std::out_of_range("Invalid Row value");
    const int old = this->rows();
    if (rows == old)
        return;
    // Settings go with their cells; otherwise rows added again later would come up with the old
    // colours and pictures.
    if (rows < old)
        dropSettingsOutside(rows, cols());
    if (batching_) {
        // New rows wait for the flush; rows the views know go at once.
        if (rows < shownRows_) {
            // With 10 rows shown and 15 written, setRows(12) announces nothing, while setRows(6)
            // removes rows 6 to 9 from the views at once.
            beginRemoveRows({}, rows, shownRows_ - 1);
            texts_.setRows(rows);
            shownRows_ = rows;
            endRemoveRows();
        }
        texts_.setRows(rows);
        return;
    }
    if (rows > old) {
        beginInsertRows({}, old, rows - 1);
        texts_.setRows(rows);
        shownRows_ = rows;
        endInsertRows();
    } else {
        beginRemoveRows({}, rows, old - 1);
        texts_.setRows(rows);
        shownRows_ = rows;
        endRemoveRows();
    }
}

void FlexGridModel::setCols(int cols)
{
    if (cols < 0)
        throw std::out_of_range("Invalid Col value");
    const int old = this->cols();
    if (cols == old)
        return;
    const bool growing = cols > old;
    if (!growing)
        dropSettingsOutside(rows(), cols);
    if (growing)
        beginInsertColumns({}, old, cols - 1);
    else
        beginRemoveColumns({}, cols, old - 1);
    texts_.setCols(cols);
    // New columns get 9, which lies outside toQt's nine codes and so aligns by content.
    colAlignments_.resize(size_t(cols), 9);
    if (growing)
        endInsertColumns();
    else
        endRemoveColumns();
}

void FlexGridModel::setFixed(int fixedRows, int fixedCols)
{
    fixedRows_ = fixedRows;
    fixedCols_ = fixedCols;
    // Only the default shade depends on the fixed counts, so the views need to ask again for
    // backgrounds alone.
    if (shownRows_ > 0 && cols() > 0)
        emit dataChanged(index(0, 0), index(shownRows_ - 1, cols() - 1), {Qt::BackgroundRole});
}

QString FlexGridModel::text(int row, int col) const
{
    return texts_.text(row, col);
}

void FlexGridModel::setText(int row, int col, const QString& text)
{
    if (row < 0 || row >= rows())
        throw std::out_of_range("Invalid Row value");
    if (col < 0 || col >= cols())
        throw std::out_of_range("Invalid Col value");
    texts_.setText(row, col, text);
    cellChanged(row, col);
}

void FlexGridModel::clearCells()
{
    // Column alignments and the numbers of rows and columns survive; only what belongs to single
    // cells is emptied.
    texts_.clear();
    cellAlignments_.clear();
    backColors_.clear();
    boldCells_.clear();
    pictures_.clear();
    if (shownRows_ > 0 && cols() > 0)
        emit dataChanged(index(0, 0), index(shownRows_ - 1, cols() - 1));
}

int FlexGridModel::colAlignment(int col) const
{
    return col >= 0 && col < cols() ? colAlignments_[size_t(col)] : 9;
}

void FlexGridModel::setColAlignment(int col, int alignment)
{
    if (col < 0 || col >= cols())
        throw std::out_of_range("Invalid Col value");
    colAlignments_[size_t(col)] = alignment;
    if (shownRows_ > 0)
        emit dataChanged(index(0, col), index(shownRows_ - 1, col), {Qt::TextAlignmentRole});
}

int FlexGridModel::cellAlignment(int row, int col) const
{
    return cellAlignments_.value(key(row, col), colAlignment(col));
}

void FlexGridModel::setCellAlignment(int row, int col, int alignment)
{
    cellAlignments_.insert(key(row, col), alignment);
    cellChanged(row, col);
}

QColor FlexGridModel::cellBackColor(int row, int col) const
{
    return backColors_.value(key(row, col));
}

void FlexGridModel::setCellBackColor(int row, int col, const QColor& color)
{
    backColors_.insert(key(row, col), color);
    cellChanged(row, col);
}

bool FlexGridModel::cellBold(int row, int col) const
{
    return boldCells_.value(key(row, col), font_.bold());
}

void FlexGridModel::setCellBold(int row, int col, bool on)
{
    // Stored even when it equals the font's weight, which pins the cell against later changes of
    // the shared font.
    boldCells_.insert(key(row, col), on);
    cellChanged(row, col);
}

QPixmap FlexGridModel::cellPicture(int row, int col) const
{
    return pictures_.value(key(row, col));
}

void FlexGridModel::setCellPicture(int row, int col, const QPixmap& picture)
{
    if (picture.isNull())
        pictures_.remove(key(row, col));
    else
        pictures_.insert(key(row, col), picture);
    cellChanged(row, col);
}

void FlexGridModel::setFont(const QFont& font)
{
    if (font == font_)
        return;
    font_ = font;
    if (shownRows_ > 0 && cols() > 0)
        emit dataChanged(index(0, 0), index(shownRows_ - 1, cols() - 1), {Qt::FontRole});
}

void FlexGridModel::cellChanged(int row, int col)
{
    if (batching_ || row >= shownRows_) {
        // One span covers all waiting changes, with -1 for none: rows 7, 3 and 5 leave 3 to 7, so
        // untouched rows in between are announced too.
        dirtyFirstRow_ = dirtyFirstRow_ < 0 ? row : qMin(dirtyFirstRow_, row);
        dirtyLastRow_ = qMax(dirtyLastRow_, row);
        return;
    }
    const QModelIndex cell = index(row, col);
    emit dataChanged(cell, cell);
}

void FlexGridModel::insertRow(int row)
{
    if (row < 0 || row > rows())
        throw std::out_of_range("Invalid Row value");
    remapRows([row](int at) { return at >= row ? at + 1 : at; });
    // A row among those the views know is announced at once, also in a batch.
    const bool known = row <= shownRows_;
    if (known)
        beginInsertRows({}, row, row);
    texts_.insertRow(row);
    if (known) {
        ++shownRows_;
        endInsertRows();
    }
    // Keeps the waiting span on the same cells. With 3 to 6 dirty, inserting at 2 gives 4 to 7, at
    // 5 gives 3 to 7, and at 8 changes nothing.
    if (dirtyFirstRow_ >= row) {
        ++dirtyFirstRow_;
        ++dirtyLastRow_;
    } else if (dirtyLastRow_ >= row) {
        ++dirtyLastRow_;
    }
}

void FlexGridModel::removeRow(int row)
{
    if (row < 0 || row >= rows())
        throw std::out_of_range("Invalid Row value");
    // The removed row maps to -1, which makes remapRows drop its settings.
    remapRows([row](int at) { return at == row ? -1 : at > row ? at - 1 : at; });
    const bool known = row < shownRows_;
    if (known)
        beginRemoveRows({}, row, row);
    // Texts are copied up one row at a time, then the last row, now a duplicate, is cut off.
    for (int below = row; below + 1 < rows(); ++below)
        for (int col = 0; col < cols(); ++col)
            texts_.setText(below, col, texts_.text(below + 1, col));
    texts_.setRows(rows() - 1);
    if (known) {
        --shownRows_;
        endRemoveRows();
    }
    if (dirtyFirstRow_ > row)
        --dirtyFirstRow_;
    // The span never shrinks below one row: removing row 4 from 4 to 4 leaves 4 to 4, and flush()
    // clamps it if that row is gone.
    if (dirtyLastRow_ >= row)
        dirtyLastRow_ = qMax(dirtyLastRow_ - 1, dirtyFirstRow_);
}

void FlexGridModel::remapRows(const std::function<int(int)>& moveRow)
{
    auto remap = [&moveRow](auto& byCell) {
        // Built into a fresh container, because shifting keys in place could overwrite a neighbour
        // that has not moved yet. The key holds the row in its upper 32 bits and the column in the
        // lower 32.
        std::remove_reference_t<decltype(byCell)> moved;
        for (auto it = byCell.cbegin(); it != byCell.cend(); ++it) {
            const int to = moveRow(int(it.key() >> 32));
            if (to >= 0)
                moved.insert(key(to, int(it.key() & 0xffffffffu)), it.value());
        }
        byCell.swap(moved);
    };
    remap(cellAlignments_);
    remap(backColors_);
    remap(boldCells_);
    remap(pictures_);
}

void FlexGridModel::dropSettingsOutside(int rows, int cols)
{
    auto drop = [rows, cols](auto& byCell) {
        for (auto it = byCell.begin(); it != byCell.end();) {
            if (int(it.key() >> 32) >= rows || int(it.key() & 0xffffffffu) >= cols)
                it = byCell.erase(it);
            else
                ++it;
        }
    };
    drop(cellAlignments_);
    drop(backColors_);
    drop(boldCells_);
    drop(pictures_);
}

void FlexGridModel::beginBatch()
{
    batching_ = true;
}

// Brings the views up to date without ending the batch. New rows go first, so that the dirty range
// may reach into them.
void FlexGridModel::flush()
{
    if (rows() > shownRows_) {
        beginInsertRows({}, shownRows_, rows() - 1);
        shownRows_ = rows();
        endInsertRows();
    }
    // setRows() does not trim the dirty span, so it may end past the last row.
    const int last = qMin(dirtyLastRow_, shownRows_ - 1);
    if (dirtyFirstRow_ >= 0 && dirtyFirstRow_ <= last && cols() > 0)
        emit dataChanged(index(dirtyFirstRow_, 0), index(last, cols() - 1));
    dirtyFirstRow_ = dirtyLastRow_ = -1;
}

void FlexGridModel::endBatch()
{
    flush();
    batching_ = false;
}

}  // namespace PlatformFlexGrid
