#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <vector>

class QMimeData;
class QTableView;

namespace PlatformFlexGrid {

class FlexGridModel;
class GridView;

// The classic flex grid: a table of texts with fixed title rows and columns
// that stay in view, addressed by the member names callers of the classic
// control use. It holds only the rows its owner wrote; fetching is the
// owner's business.
//
// Sizes and positions are twips (util/twips.h). The grid has a current cell
// (Row, Col) and a selection that runs from it to (RowSel, ColSel); setting
// Row or Col collapses the selection onto the new current cell. A bad row or
// column number throws std::out_of_range.
//
// TopRow is the first scrollable row shown below the fixed rows. Setting it
// clamps to the highest top row at which the last row is still fully
// visible, and never above the fixed rows; reading it answers what is shown.
// LeftCol is the same for columns.
//
// Redraw(false) batches: rows and texts written meanwhile reach the views,
// and the screen, once when Redraw is switched on again.
class FlexGrid : public QWidget {
    Q_OBJECT

public:
    enum ScrollBarsSetting { ScrollBarsNone = 0, ScrollBarsHorizontal = 1, ScrollBarsVertical = 2, ScrollBarsBoth = 3 };
    enum SelectionModeSetting { SelectionFree = 0, SelectionByRow = 1, SelectionByColumn = 2 };

    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    int Rows() const;
    void setRows(int rows);
    int Cols() const;
    void setCols(int cols);
    // Inserts a row at `index` (Rows() appends) holding the texts of `item`,
    // TAB between columns.
    void AddItem(const QString& item, int index);
    // Drops the row at `index`; the rows below move up, and a current cell
    // below the new last row moves onto it.
    void RemoveItem(int index);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int rows);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int cols);

    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The text of the current cell.
    QString Text() const;
    void setText(const QString& text);

    int Row() const { return row_; }
    void setRow(int row);
    int Col() const { return col_; }
    void setCol(int col);
    int RowSel() const { return rowSel_; }
    void setRowSel(int row);
    int ColSel() const { return colSel_; }
    void setColSel(int col);

    int TopRow() const;
    void setTopRow(int row);
    int LeftCol() const;
    void setLeftCol(int col);

    // Width of a column; 0 hides it.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    // -1 gives the row the default height, which follows the font.
    void setRowHeight(int row, int twips);
    // The default height: what a row given none of its own is high.
    int defaultRowHeight() const;
    // Left edge of a column and top edge of a row, as shown (scrolled away:
    // left of or above the scrollable area).
    int ColPos(int col) const;
    int RowPos(int row) const;
    // The current cell's place and size, from the grid's top left corner.
    int CellLeft() const;
    int CellTop() const;
    int CellWidth() const;
    int CellHeight() const;
    // The width a cell needs to show its whole text and picture in its font.
    int CellContentWidth(int row, int col) const;
    // Whether any part of the column or row is in view.
    bool ColIsVisible(int col) const;
    bool RowIsVisible(int row) const;

    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    // Alignment of the current cell.
    int CellAlignment() const;
    void setCellAlignment(int alignment);
    QColor CellBackColor() const;
    void setCellBackColor(const QColor& color);

    // The picture shown in the current cell; a null pixmap shows none.
    QPixmap CellPicture() const;
    void setCellPicture(const QPixmap& picture);

    // One font for every cell: the cell-font members change it for all,
    // except that each cell is bold or not on its own (CellFontBold, of the
    // current cell).
    QString CellFontName() const;
    void setCellFontName(const QString& name);
    double CellFontSize() const;
    void setCellFontSize(double points);
    bool CellFontBold() const;
    void setCellFontBold(bool on);
    bool CellFontItalic() const;
    void setCellFontItalic(bool on);
    bool CellFontStrikeThrough() const;
    void setCellFontStrikeThrough(bool on);
    bool CellFontUnderline() const;
    void setCellFontUnderline(bool on);
    QFont cellFont() const;
    void setCellFont(const QFont& font);

    // The selected cells: TAB between columns, CR between rows.
    QString Clip() const;
    void setClip(const QString& text);
    // Empties every cell; rows and columns stay.
    void Clear();
    bool Redraw() const { return redraw_; }
    void setRedraw(bool on);
    void Refresh();
    int ScrollBars() const { return scrollBars_; }
    void setScrollBars(int setting);
    int SelectionMode() const { return selectionMode_; }
    void setSelectionMode(int mode);
    enum AllowUserResizingSetting { ResizeNone = 0, ResizeColumns = 1, ResizeRows = 2, ResizeBoth = 3 };
    // Whether the user may drag column widths and row heights.
    int AllowUserResizing() const { return allowUserResizing_; }
    void setAllowUserResizing(int setting);
    enum OLEDropModeSetting { OLEDropNone = 0, OLEDropManual = 1 };
    // Manual: drops on the grid are taken as copies and raise OLEDragDrop.
    int OLEDropMode() const { return oleDropMode_; }
    void setOLEDropMode(int mode);
    // The cell under the mouse at the last mouse event over the grid; -1
    // where no cell was.
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // The grid's outer size.
    int Width() const;
    int Height() const;

    // Whether a key (key code) went down in the grid and has not come
    // up since: the owner's LeaveCell reads which move keys are held.
    bool keyHeld(int keyCode) const { return heldKeys_.contains(keyCode); }

    // The inner table, for drag and focus handling by the owner.
    QTableView* view() const;

signals:
    // Key and mouse events carry the key codes, shift masks and button masks
    // of platform/keycodes/keycodes.h; a KeyDown handler that sets keyCode to
    // 0 consumes the key.
    void KeyDown(int& keyCode, int& shift);
    // The user is about to move the current cell.
    void LeaveCell();
    // A move key (Up, Down, PageUp, PageDown, Home, End, Left, Right, with
    // any shift) found no other cell to move to: the current cell stays and
    // no LeaveCell comes.
    void KeyAtEdge(int keyCode);
    void Scroll();
    void MouseDown(int button, int shift, double x, double y);
    void MouseUp(int button, int shift, double x, double y);
    void MouseMove(int button, int shift, double x, double y);
    void DblClick();
    // The left button went down and up over the grid; comes after MouseUp.
    void Click();
    // The current cell moved, by the user or by code.
    void RowColChange();
    // Something was dropped on the grid (OLEDropMode manual), as a copy; x
    // and y in twips.
    void OLEDragDrop(const QMimeData* data, int button, int shift, double x, double y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkRow(int row) const;
    void checkCol(int col) const;
    void syncModel() const;
    void applyHidden();
    void applyRowHeights();
    void applyColWidth(int col);
    // Sets the margins the frozen parts take, then places them.
    void layoutOverlays();
    void placeOverlays();
    void applySelection();
    void takeUserCurrent();
    void takeUserSelection();
    bool stretchesSelection(int row, int col) const;
    void syncOverlayScroll();
    int defaultRowHeightPixels() const;
    int rowHeightPixels(int row) const;
    int colWidthPixels(int col) const;
    int fixedWidthPixels() const;
    int fixedHeightPixels() const;
    bool mouseEvent(QObject* watched, QEvent* event);
    bool dropFilter(QObject* watched, QEvent* event);
    // Raises RowColChange when the current cell is not the one before.
    void reportMove(int oldRow, int oldCol);

    FlexGridModel* model_;
    GridView* main_;
    GridView* top_;
    GridView* left_;
    GridView* corner_;
    int fixedRows_ = 1;
    int fixedCols_ = 1;
    int hiddenRows_ = 0;  // rows the scrolling views were told to hide
    int row_ = 0;
    int col_ = 0;
    int rowSel_ = 0;
    int colSel_ = 0;
    std::vector<int> colWidths_;  // twips
    std::vector<int> customRowHeights_;  // pixels, -1 for the default
    bool redraw_ = true;
    bool selectionPending_ = false;
    bool applyingSelection_ = false;
    int scrollBars_ = ScrollBarsBoth;
    int selectionMode_ = SelectionFree;
    int allowUserResizing_ = ResizeNone;
    int oleDropMode_ = OLEDropNone;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    QString tag_;
    QSet<int> heldKeys_;
};

}  // namespace PlatformFlexGrid
