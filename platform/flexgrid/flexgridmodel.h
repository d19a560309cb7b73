#pragma once

#include "platform/flexgrid/celltexts.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPixmap>
#include <QString>

#include <functional>
#include <vector>

namespace PlatformFlexGrid {

// The cells of a flex grid: exactly the texts the grid's owner wrote, one
// font for every cell (each cell may be bold on its own), alignments by
// column with per-cell exceptions, and per-cell background colours and
// pictures.
//
// While a batch is open, writes change the store only; the views learn about
// new rows and changed texts once, when the batch is flushed or closed.
class FlexGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit FlexGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int rows() const { return texts_.rows(); }
    int cols() const { return texts_.cols(); }
    void setRows(int rows);
    void setCols(int cols);
    // A new empty row at `row`; the rows from there on move down one.
    void insertRow(int row);
    // Drops the row at `row`; the rows below move up one.
    void removeRow(int row);
    void setFixed(int fixedRows, int fixedCols);

    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    // Empties every cell and forgets cell alignments, colours, bold marks
    // and pictures.
    void clearCells();

    // Classic alignment codes: 0-8 are left/centre/right times top/centre/
    // bottom (1 left-centre, 4 centre-centre, 7 right-centre); 9 is general
    // (numbers right, text left).
    int colAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    int cellAlignment(int row, int col) const;
    void setCellAlignment(int row, int col, int alignment);
    QColor cellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor& color);

    bool cellBold(int row, int col) const;
    void setCellBold(int row, int col, bool on);
    QPixmap cellPicture(int row, int col) const;
    void setCellPicture(int row, int col, const QPixmap& picture);

    QFont font() const { return font_; }
    void setFont(const QFont& font);

    void beginBatch();
    // Tells the views what the open batch changed so far; the batch stays open.
    void flush();
    void endBatch();
    bool batching() const { return batching_; }

private:
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }
    void cellChanged(int row, int col);
    // Moves every per-cell setting to the row `moveRow` gives (-1 drops it).
    void remapRows(const std::function<int(int)>& moveRow);
    // Forgets the settings of cells a shrink removes, so that growing again
    // brings back plain cells.
    void dropSettingsOutside(int rows, int cols);

    CellTexts texts_;
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    int shownRows_ = 0;  // the row count the views know
    std::vector<int> colAlignments_;
    QHash<quint64, int> cellAlignments_;
    QHash<quint64, QColor> backColors_;
    QHash<quint64, bool> boldCells_;
    QHash<quint64, QPixmap> pictures_;
    QFont font_;
    bool batching_ = false;
    int dirtyFirstRow_ = -1;
    int dirtyLastRow_ = -1;
};

}  // namespace PlatformFlexGrid
