/*
 * Shows one table model through four views that act as a single grid: a main view that scrolls,
 * and three overlays parented to it for the fixed rows, the fixed columns and the corner where
 * they meet. The current cell and the selection end are kept here in row_, col_, rowSel_ and
 * colSel_. Setters change these and push them to the main view, while changes made by the user
 * come back through its selection model, with a flag that stops the two directions from feeding
 * each other. While redraw is off the model batches its rows and the views may know fewer than the
 * table has, so code that asks a view about rows calls syncModel() first. Heights are held in
 * pixels and widths in twips, and positions are handed out in twips.
 */
#include "platform/flexgrid/flexgrid.h"

#include "platform/flexgrid/flexgridmodel.h"
#include "platform/flexgrid/gridview.h"
#include "platform/keycodes/keycodes.h"
#include "util/twips.h"

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableView>

#include <stdexcept>

namespace PlatformFlexGrid {

namespace {

constexpr int defaultColWidthTwips = 960;

}  // namespace

FlexGrid::FlexGrid(QWidget* parent)
    : QWidget(parent),
      model_(new FlexGridModel(this)),
      main_(new GridView(this)),
      top_(new GridView(main_)),
      left_(new GridView(main_)),
      corner_(new GridView(main_))
{
    model_->setFont(font());
    model_->setFixed(fixedRows_, fixedCols_);
    // The four views share the model but each has its own header sizes and hidden sections, so
    // every change of geometry has to be repeated on them. The filter sits on the viewports
    // because mouse, drag and resize events arrive there.
    for (GridView* view : {main_, top_, left_, corner_}) {
        view->setModel(model_);
        view->verticalHeader()->setDefaultSectionSize(defaultRowHeightPixels());
        view->viewport()->installEventFilter(this);
        view->viewport()->setMouseTracking(true);
    }
    for (GridView* overlay : {top_, left_, corner_}) {
        overlay->setFrameShape(QFrame::NoFrame);
        overlay->setFocusPolicy(Qt::NoFocus);
        overlay->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        overlay->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        overlay->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        overlay->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        overlay->setSelectionMode(QAbstractItemView::NoSelection);
        // The overlays scroll only with the main view: a drag out of a fixed
        // row would scroll its captions away.
        overlay->setAutoScroll(false);
    }
    // This second filter on the view itself, not its viewport, catches keys and the loss of focus.
    main_->installEventFilter(this);
    main_->stoppedAtEdge = [this](int keyCode) { emit KeyAtEdge(keyCode); };
    main_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    setFocusProxy(main_);

    // The overlays are moved before Scroll goes out, so a handler finds the fixed rows and columns
    // already in line with the cells.
    connect(main_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        syncOverlayScroll();
        emit Scroll();
    });
    connect(main_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        syncOverlayScroll();
        emit Scroll();
    });
    // Both selection signals also fire when applySelection() writes to the selection model. The
    // flag keeps those echoes from being taken for the user's moves.
    connect(main_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!applyingSelection_)
            takeUserCurrent();
    });
    connect(main_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!applyingSelection_)
            takeUserSelection();
    });

    setRows(2);
    setCols(2);
    applyHidden();
}

FlexGrid::~FlexGrid() = default;

QTableView* FlexGrid::view() const
{
    return main_;
}

// --- rows, columns, texts ---

int FlexGrid::Rows() const
{
    return model_->rows();
}

void FlexGrid::setRows(int rows)
{
    // Fixed rows shrink only when the table is cut below them: 5 rows with 2 fixed, set to 1 row,
    // leave 1 fixed. A table still growing towards its fixed rows keeps the number, so fixedRows_
    // can exceed Rows() for a while.
    if (rows < fixedRows_ && rows < model_->rows())
        fixedRows_ = rows;
    model_->setRows(rows);
    // -1 marks a row of default height. The vector must keep one entry for each row, in step with
    // the model.
    customRowHeights_.resize(size_t(rows), -1);
    // The inner qMax keeps the current row at 0, not -1, when the table becomes empty.
    row_ = qMin(row_, qMax(rows - 1, 0));
    rowSel_ = qMin(rowSel_, qMax(rows - 1, 0));
    // During a batch the views have not been told of the new rows; hiding and layout then wait for
    // syncModel() or setRedraw(true).
    if (!model_->batching()) {
        applyHidden();
        layoutOverlays();
    }
}

// Inserts a row at `index`, where Rows() means at the end, and fills it from tab-separated fields.
// Fields beyond the last column are dropped and columns without a field stay empty: "a\tb\tc" in a
// grid of two columns stores a and b.
void FlexGrid::AddItem(const QString& item, int index)
{
    if (index < 0 || index > Rows())
        throw std::out_of_range("Invalid Row value");
    model_->insertRow(index);
    customRowHeights_.insert(customRowHeights_.begin() + index, -1);
    const QStringList texts = item.split(u'\t');
    for (int col = 0; col < qMin(int(texts.size()), Cols()); ++col)
        model_->setText(index, col, texts[col]);
    if (!model_->batching()) {
        applyHidden();
        layoutOverlays();
    }
}

void FlexGrid::RemoveItem(int index)
{
    checkRow(index);
    // The old position is noted before the removal, since row_ may drop to the new last row.
    // reportMove() compares the numbers, so a current cell that keeps its row and column is not
    // reported even if another row has moved into its place.
    const int oldRow = row_;
    const int oldCol = col_;
    model_->removeRow(index);
    customRowHeights_.erase(customRowHeights_.begin() + index);
    const int last = Rows() - 1;
    row_ = qMin(row_, qMax(last, 0));
    rowSel_ = qMin(rowSel_, qMax(last, 0));
    if (!model_->batching()) {
        applyHidden();
        layoutOverlays();
    }
    applySelection();
    reportMove(oldRow, oldCol);
}

int FlexGrid::Cols() const
{
    return model_->cols();
}

void FlexGrid::setCols(int cols)
{
    const int old = model_->cols();
    if (cols < fixedCols_)
        fixedCols_ = cols;
    // Rows held back by a batch are passed on before the columns change. After that the order
    // matters too: the views can take a width only for a column the model has, and applyColWidth()
    // reads it from colWidths_.
    syncModel();
    model_->setCols(cols);
    colWidths_.resize(size_t(cols), defaultColWidthTwips);
    for (int col = old; col < cols; ++col)
        applyColWidth(col);
    col_ = qMin(col_, qMax(cols - 1, 0));
    colSel_ = qMin(colSel_, qMax(cols - 1, 0));
    applyHidden();
    layoutOverlays();
}

void FlexGrid::setFixedRows(int rows)
{
    if (rows < 0 || rows > Rows())
        throw std::out_of_range("Invalid FixedRows value");
    // applyHidden() compares the new count with the one it last applied, so lowering the number
    // brings the former fixed rows back into the main view.
    fixedRows_ = rows;
    model_->setFixed(fixedRows_, fixedCols_);
    syncModel();
    applyHidden();
    layoutOverlays();
}

void FlexGrid::setFixedCols(int cols)
{
    if (cols < 0 || cols > Cols())
        throw std::out_of_range("Invalid FixedCols value");
    fixedCols_ = cols;
    model_->setFixed(fixedRows_, fixedCols_);
    applyHidden();
    layoutOverlays();
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    return model_->text(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    model_->setText(row, col, text);
}

QString FlexGrid::Text() const
{
    return model_->text(row_, col_);
}

void FlexGrid::setText(const QString& text)
{
    model_->setText(row_, col_, text);
}

// --- current cell and selection ---

void FlexGrid::setRow(int row)
{
    checkRow(row);
    const int oldRow = row_;
    // Moving the current cell by code collapses the selection onto it in both directions, which is
    // why colSel_ is reset as well. A range is made by setting the current cell first and rowSel_
    // or colSel_ after it.
    row_ = rowSel_ = row;
    colSel_ = col_;
    applySelection();
    reportMove(oldRow, col_);
}

void FlexGrid::setCol(int col)
{
    checkCol(col);
    const int oldCol = col_;
    col_ = colSel_ = col;
    rowSel_ = row_;
    applySelection();
    reportMove(row_, oldCol);
}

void FlexGrid::reportMove(int oldRow, int oldCol)
{
    if (row_ != oldRow || col_ != oldCol)
        emit RowColChange();
}

void FlexGrid::setRowSel(int row)
{
    checkRow(row);
    rowSel_ = row;
    applySelection();
}

void FlexGrid::setColSel(int col)
{
    checkCol(col);
    colSel_ = col;
    applySelection();
}

// Pushes the current cell and selection to the main view. With redraw off it only notes that this
// is due, and setRedraw(true) does it once, however many changes came in between.
void FlexGrid::applySelection()
{
    if (!redraw_) {
        selectionPending_ = true;
        return;
    }
    selectionPending_ = false;
    if (Rows() == 0 || Cols() == 0)
        return;
    syncModel();
    applyingSelection_ = true;
    // Setting the current cell by code does not scroll it into view.
    main_->setAutoScroll(false);
    QItemSelectionModel* selection = main_->selectionModel();
    // The current cell is set without touching the selection, then the range replaces the old one
    // in a single step. The corners are sorted: row_ 5 with rowSel_ 2 selects rows 2 to 5 while
    // the current cell stays in row 5.
    selection->setCurrentIndex(model_->index(row_, col_), QItemSelectionModel::NoUpdate);
    const QItemSelection range(model_->index(qMin(row_, rowSel_), qMin(col_, colSel_)),
                               model_->index(qMax(row_, rowSel_), qMax(col_, colSel_)));
    selection->select(range, QItemSelectionModel::ClearAndSelect);
    main_->setAutoScroll(true);
    applyingSelection_ = false;
}

// Takes over a move of the view's current cell. A drag that stretches the selection changes only
// the selection end and sends neither LeaveCell nor RowColChange.
void FlexGrid::takeUserCurrent()
{
    const QModelIndex current = main_->selectionModel()->currentIndex();
    if (!current.isValid() || (current.row() == row_ && current.column() == col_))
        return;
    if (stretchesSelection(current.row(), current.column())) {
        rowSel_ = current.row();
        colSel_ = current.column();
        return;
    }
    const int leftRow = row_;
    const int leftCol = col_;
    // LeaveCell goes out before row_ and col_ change, so a handler that reads Text() still gets
    // the cell being left.
    emit LeaveCell();
    // The owner may have moved the current cell itself while it was left.
    if (row_ != leftRow || col_ != leftCol)
        return;
    row_ = rowSel_ = current.row();
    col_ = colSel_ = current.column();
    reportMove(leftRow, leftCol);
}

// A mouse drag moves the view's current cell to the far corner of the one
// range it selected; the grid's current cell stays at the anchor and the
// selection end follows the mouse.
bool FlexGrid::stretchesSelection(int row, int col) const
{
    const QItemSelection selection = main_->selectionModel()->selection();
    if (selection.size() != 1)
        return false;
    const QItemSelectionRange& range = selection.first();
    // Two different rows lie at opposite edges of the range when their sum equals top plus bottom
    // and the anchor is on an edge. With the anchor in row 3, the mouse in row 7 and a range of 3
    // to 7, 3 + 7 matches. A drag along one row passes because the columns are opposite and the
    // row is unchanged.
    const bool rowsOpposite = row_ != row && row_ + row == range.top() + range.bottom();
    const bool colsOpposite = col_ != col && col_ + col == range.left() + range.right();
    const bool rowCorner = row_ == range.top() || row_ == range.bottom();
    const bool colCorner = col_ == range.left() || col_ == range.right();
    return rowCorner && colCorner && (rowsOpposite || colsOpposite) &&
           (rowsOpposite || row == row_) && (colsOpposite || col == col_);
}

void FlexGrid::takeUserSelection()
{
    const QItemSelection selection = main_->selectionModel()->selection();
    if (selection.isEmpty())
        return;
    const QItemSelectionRange& range = selection.first();
    // The selection end is the edge away from the current cell. With row_ 3, a range of 3 to 7
    // gives rowSel_ 7 and a range of 1 to 3 gives 1.
    rowSel_ = range.top() == row_ ? range.bottom() : range.top();
    colSel_ = range.left() == col_ ? range.right() : range.left();
}

// --- scrolling ---

int FlexGrid::TopRow() const
{
    syncModel();
    main_->layoutNow();
    // The bar counts rows after the fixed ones, which are hidden in the main view: 2 fixed rows
    // and a value of 5 make row 7 the top one. The upper bound covers a table with no rows beyond
    // the fixed ones.
    return qMin(fixedRows_ + main_->verticalScrollBar()->value(), qMax(Rows() - 1, 0));
}

void FlexGrid::setTopRow(int row)
{
    checkRow(row);
    syncModel();
    main_->layoutNow();
    QScrollBar* bar = main_->verticalScrollBar();
    // A row too near the end to reach the top stops at the bar's maximum, and a fixed row stops at
    // its minimum.
    bar->setValue(qBound(bar->minimum(), row - fixedRows_, bar->maximum()));
}

int FlexGrid::LeftCol() const
{
    syncModel();
    main_->layoutNow();
    // The bar counts shown columns only, so hidden ones are stepped over without counting down.
    // With 1 fixed column, column 2 hidden and a value of 1, column 1 uses up the count and column
    // 3 is the answer.
    int shown = main_->horizontalScrollBar()->value();
    for (int col = fixedCols_; col < Cols(); ++col) {
        if (main_->isColumnHidden(col))
            continue;
        if (shown-- == 0)
            return col;
    }
    return qMin(fixedCols_, qMax(Cols() - 1, 0));
}

void FlexGrid::setLeftCol(int col)
{
    checkCol(col);
    main_->layoutNow();
    // The reverse of LeftCol(): the value is the number of shown columns between the fixed ones
    // and `col`.
    int shown = 0;
    for (int c = fixedCols_; c < col; ++c)
        shown += main_->isColumnHidden(c) ? 0 : 1;
    QScrollBar* bar = main_->horizontalScrollBar();
    bar->setValue(qBound(bar->minimum(), shown, bar->maximum()));
}

// The overlays scroll by pixels while the main view's bars count rows and columns, so the headers'
// pixel offsets are passed on instead of the bar values.
void FlexGrid::syncOverlayScroll()
{
    top_->horizontalScrollBar()->setValue(main_->horizontalHeader()->offset());
    left_->verticalScrollBar()->setValue(main_->verticalHeader()->offset());
}

// --- geometry ---

int FlexGrid::ColWidth(int col) const
{
    checkCol(col);
    return colWidths_[size_t(col)];
}

void FlexGrid::setColWidth(int col, int twips)
{
    checkCol(col);
    // A negative width becomes 0, which hides the column; applyHidden() also shows it again once
    // it has a width.
    colWidths_[size_t(col)] = qMax(twips, 0);
    applyColWidth(col);
    applyHidden();
    if (col < fixedCols_)
        layoutOverlays();
}

void FlexGrid::applyColWidth(int col)
{
    for (GridView* view : {main_, top_, left_, corner_})
        view->setColumnWidth(col, colWidthPixels(col));
}

// The height comes from whole pixels, so a height set in twips can come back rounded. ColWidth()
// returns the stored twips unchanged.
int FlexGrid::RowHeight(int row) const
{
    checkRow(row);
    return TessaryUtil::Twips::fromPixelsY(rowHeightPixels(row));
}

int FlexGrid::defaultRowHeight() const
{
    return TessaryUtil::Twips::fromPixelsY(defaultRowHeightPixels());
}

void FlexGrid::setRowHeight(int row, int twips)
{
    checkRow(row);
    // Any negative height returns the row to the default, while 0 is kept as a height of its own.
    // Comparing in pixels skips the work when two twip values round to the same height.
    const int pixels = twips < 0 ? -1 : TessaryUtil::Twips::toPixelsY(twips);
    if (customRowHeights_[size_t(row)] == pixels)
        return;
    customRowHeights_[size_t(row)] = pixels;
    syncModel();
    for (GridView* view : {main_, top_, left_, corner_})
        view->setRowHeight(row, rowHeightPixels(row));
    if (row < fixedRows_)
        layoutOverlays();
}

// The main view hides the fixed columns and cannot place them, so their position is the sum of the
// widths before them. Others are placed by the view, whose viewport starts after the fixed part:
// 128 fixed pixels and a viewport position of 30 give 158. A column scrolled out to the left can
// lie below the fixed width or below 0.
int FlexGrid::ColPos(int col) const
{
    checkCol(col);
    syncModel();
    int pixels = 0;
    if (col < fixedCols_) {
        for (int c = 0; c < col; ++c)
            pixels += colWidthPixels(c);
    } else {
        pixels = fixedWidthPixels() + main_->columnViewportPosition(col);
    }
    return TessaryUtil::Twips::fromPixelsX(pixels);
}

int FlexGrid::RowPos(int row) const
{
    checkRow(row);
    syncModel();
    int pixels = 0;
    if (row < fixedRows_) {
        for (int r = 0; r < row; ++r)
            pixels += rowHeightPixels(r);
    } else {
        main_->layoutNow();
        pixels = fixedHeightPixels() + main_->rowViewportPosition(row);
    }
    return TessaryUtil::Twips::fromPixelsY(pixels);
}

int FlexGrid::CellLeft() const
{
    return ColPos(col_);
}

int FlexGrid::CellTop() const
{
    return RowPos(row_);
}

int FlexGrid::CellWidth() const
{
    checkCol(col_);
    return TessaryUtil::Twips::fromPixelsX(colWidthPixels(col_));
}

int FlexGrid::CellContentWidth(int row, int col) const
{
    checkRow(row);
    checkCol(col);
    return TessaryUtil::Twips::fromPixelsX(main_->contentWidth(model_->index(row, col)));
}

int FlexGrid::CellHeight() const
{
    return RowHeight(row_);
}

bool FlexGrid::ColIsVisible(int col) const
{
    checkCol(col);
    if (colWidths_[size_t(col)] == 0)
        return false;
    if (col < fixedCols_)
        return true;
    const int left = main_->columnViewportPosition(col);
    // A partly shown column counts as visible: at -10 with a width of 64, its right edge is at 54
    // and still in view.
    return left + colWidthPixels(col) > 0 && left < main_->viewport()->width();
}

bool FlexGrid::RowIsVisible(int row) const
{
    checkRow(row);
    if (row < fixedRows_)
        return true;
    syncModel();
    main_->layoutNow();
    const int top = main_->rowViewportPosition(row);
    return top + rowHeightPixels(row) > 0 && top < main_->viewport()->height();
}

int FlexGrid::Width() const
{
    return TessaryUtil::Twips::fromPixelsX(width());
}

int FlexGrid::Height() const
{
    return TessaryUtil::Twips::fromPixelsY(height());
}

int FlexGrid::defaultRowHeightPixels() const
{
    // The default follows the model's font, so rows marked -1 change height with it.
    return QFontMetrics(model_->font()).height() + 3;
}

int FlexGrid::rowHeightPixels(int row) const
{
    // setRows() grows the model before this vector, so a row can briefly have no entry; it then
    // has the default height.
    const int custom = row < int(customRowHeights_.size()) ? customRowHeights_[size_t(row)] : -1;
    return custom < 0 ? defaultRowHeightPixels() : custom;
}

int FlexGrid::colWidthPixels(int col) const
{
    return TessaryUtil::Twips::toPixelsX(colWidths_[size_t(col)]);
}

int FlexGrid::fixedWidthPixels() const
{
    int pixels = 0;
    // fixedCols_ may be larger than the number of columns, and the bound keeps the width lookup
    // inside colWidths_.
    for (int col = 0; col < qMin(fixedCols_, Cols()); ++col)
        pixels += colWidthPixels(col);
    return pixels;
}

int FlexGrid::fixedHeightPixels() const
{
    int pixels = 0;
    for (int row = 0; row < qMin(fixedRows_, Rows()); ++row)
        pixels += rowHeightPixels(row);
    return pixels;
}

// The scrolling view hides the fixed rows and columns (the overlays show
// them); every view hides the columns of width 0.
void FlexGrid::applyHidden()
{
    for (int col = 0; col < Cols(); ++col) {
        const bool zero = colWidths_[size_t(col)] == 0;
        // The main and top views drop the fixed columns because the overlays to their left show
        // them. The left and corner views keep the other columns, which their own width cuts off.
        main_->setColumnHidden(col, zero || col < fixedCols_);
        top_->setColumnHidden(col, zero || col < fixedCols_);
        left_->setColumnHidden(col, zero);
        corner_->setColumnHidden(col, zero);
    }
    // Uses the rows the views know, which during a batch can be fewer than Rows(). Callers that
    // make more rows known run this again if fixed rows were among them.
    const int shownRows = model_->rowCount();
    // hiddenRows_ is the fixed count of the last run. Going up to the larger of the two also shows
    // rows that are no longer fixed: from 3 to 1, row 0 is hidden and rows 1 and 2 reappear.
    for (int row = 0; row < qMin(shownRows, qMax(fixedRows_, hiddenRows_)); ++row) {
        main_->setRowHidden(row, row < fixedRows_);
        left_->setRowHidden(row, row < fixedRows_);
    }
    hiddenRows_ = fixedRows_;
}

void FlexGrid::applyRowHeights()
{
    const int pixels = defaultRowHeightPixels();
    // The default goes first because setting it resizes the existing rows and would overwrite the
    // custom heights.
    for (GridView* view : {main_, top_, left_, corner_})
        view->verticalHeader()->setDefaultSectionSize(pixels);
    for (int row = 0; row < int(customRowHeights_.size()) && row < model_->rowCount(); ++row) {
        if (customRowHeights_[size_t(row)] >= 0)
            for (GridView* view : {main_, top_, left_, corner_})
                view->setRowHeight(row, customRowHeights_[size_t(row)]);
    }
}

void FlexGrid::layoutOverlays()
{
    const int fixedWidth = fixedWidthPixels();
    const int fixedHeight = fixedHeightPixels();
    // The margins make room beside the main viewport, so they must be set before the overlays are
    // placed around it.
    main_->setFrozenMargins(fixedWidth, fixedHeight);
    placeOverlays();
}

// Places the overlays in the main view's coordinates. It leaves the margins alone, so it can also
// run on each resize of the viewport. With a viewport at (65, 21) and a fixed part of 64 by 20,
// the corner goes to (1, 1), the top view to (65, 1) and the left view to (1, 21).
void FlexGrid::placeOverlays()
{
    const int fixedWidth = fixedWidthPixels();
    const int fixedHeight = fixedHeightPixels();
    const QRect viewport = main_->viewport()->geometry();
    corner_->setGeometry(viewport.left() - fixedWidth, viewport.top() - fixedHeight, fixedWidth, fixedHeight);
    top_->setGeometry(viewport.left(), viewport.top() - fixedHeight, viewport.width(), fixedHeight);
    left_->setGeometry(viewport.left() - fixedWidth, viewport.top(), fixedWidth, viewport.height());
    corner_->setVisible(fixedWidth > 0 && fixedHeight > 0);
    top_->setVisible(fixedHeight > 0);
    left_->setVisible(fixedWidth > 0);
    syncOverlayScroll();
}

// Lets the views catch up with rows added during a batch, without ending it. It is const because
// getters such as TopRow() and RowPos() need it, hence the cast below.
void FlexGrid::syncModel() const
{
    if (!model_->batching() || model_->rowCount() == model_->rows())
        return;
    const int known = model_->rowCount();
    model_->flush();
    auto* self = const_cast<FlexGrid*>(this);
    // Some fixed rows have only now become known to the views, and the main view would show them
    // until they are hidden.
    if (known < fixedRows_)
        self->applyHidden();
}

void FlexGrid::resizeEvent(QResizeEvent*)
{
    main_->setGeometry(rect());
    layoutOverlays();
}

// --- contents as a whole ---

QString FlexGrid::Clip() const
{
    // Fields are joined by tabs and rows by carriage returns, with none at the end: a block of a,
    // b over c, d gives "a\tb\rc\td".
    QStringList lines;
    for (int row = qMin(row_, rowSel_); row <= qMax(row_, rowSel_); ++row) {
        QStringList fields;
        for (int col = qMin(col_, colSel_); col <= qMax(col_, colSel_); ++col)
            fields << model_->text(row, col);
        lines << fields.join(u'\t');
    }
    return lines.join(u'\r');
}

void FlexGrid::setClip(const QString& text)
{
    const QStringList lines = text.split(u'\r');
    // Text is written from the selection's upper left corner and cut off at its edges: with rows 2
    // to 3 selected, a third line is dropped. Cells for which the text has no field keep what they
    // hold.
    for (int i = 0; i < lines.size() && qMin(row_, rowSel_) + i <= qMax(row_, rowSel_); ++i) {
        const QStringList fields = lines[i].split(u'\t');
        for (int j = 0; j < fields.size() && qMin(col_, colSel_) + j <= qMax(col_, colSel_); ++j)
            model_->setText(qMin(row_, rowSel_) + i, qMin(col_, colSel_) + j, fields[j]);
    }
}

void FlexGrid::Clear()
{
    model_->clearCells();
}

void FlexGrid::setRedraw(bool on)
{
    // Calls do not nest: one setRedraw(true) ends the batch however often it was switched off.
    if (on == redraw_)
        return;
    redraw_ = on;
    if (!on) {
        model_->beginBatch();
        main_->setUpdatesEnabled(false);
        return;
    }
    const int known = model_->rowCount();
    // The order matters: the views must know all rows before fixed ones are hidden, the overlays
    // placed and the pending selection applied. Painting is allowed last, so the intermediate
    // states are not drawn.
    model_->endBatch();
    if (known < fixedRows_)
        applyHidden();
    layoutOverlays();
    if (selectionPending_)
        applySelection();
    main_->setUpdatesEnabled(true);
}

void FlexGrid::Refresh()
{
    syncModel();
    main_->viewport()->update();
    for (GridView* overlay : {top_, left_, corner_})
        overlay->viewport()->update();
}

void FlexGrid::setScrollBars(int setting)
{
    scrollBars_ = setting;
    main_->setHorizontalScrollBarPolicy(setting & ScrollBarsHorizontal ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
    main_->setVerticalScrollBarPolicy(setting & ScrollBarsVertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Adding or removing a scroll bar changes the viewport, and the overlays must follow it.
    layoutOverlays();
}

void FlexGrid::setSelectionMode(int mode)
{
    selectionMode_ = mode;
    main_->setSelectionBehavior(mode == SelectionByRow      ? QAbstractItemView::SelectRows
                                : mode == SelectionByColumn ? QAbstractItemView::SelectColumns
                                                            : QAbstractItemView::SelectItems);
}

void FlexGrid::setAllowUserResizing(int setting)
{
    if (setting < ResizeNone || setting > ResizeBoth)
        throw std::out_of_range("Invalid AllowUserResizing value");
    allowUserResizing_ = setting;
    const auto columns = setting & ResizeColumns ? QHeaderView::Interactive : QHeaderView::Fixed;
    const auto rows = setting & ResizeRows ? QHeaderView::Interactive : QHeaderView::Fixed;
    for (GridView* view : {main_, top_, left_, corner_}) {
        view->horizontalHeader()->setSectionResizeMode(columns);
        view->verticalHeader()->setSectionResizeMode(rows);
    }
}

void FlexGrid::setOLEDropMode(int mode)
{
    if (mode != OLEDropNone && mode != OLEDropManual)
        throw std::out_of_range("Invalid OLEDropMode value");
    oleDropMode_ = mode;
    for (GridView* view : {main_, top_, left_, corner_})
        view->viewport()->setAcceptDrops(mode == OLEDropManual);
}

void FlexGrid::checkRow(int row) const
{
    if (row < 0 || row >= Rows())
        throw std::out_of_range("Invalid Row value");
}

void FlexGrid::checkCol(int col) const
{
    if (col < 0 || col >= Cols())
        throw std::out_of_range("Invalid Col value");
}

// --- events ---

bool FlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == main_ && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key held down can deliver repeated releases, and only the real one ends the hold.
        if (!key->isAutoRepeat())
            heldKeys_.remove(PlatformKeys::keyCode(key->key()));
        return false;
    }
    // Once focus is gone the releases go to another widget, so keys still held would otherwise
    // stay in the set.
    if (watched == main_ && event->type() == QEvent::FocusOut)
        heldKeys_.clear();
    if (watched == main_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        int keyCode = PlatformKeys::keyCode(key->key());
        int shift = PlatformKeys::shiftMask(key->modifiers());
        if (keyCode != 0)
            heldKeys_.insert(keyCode);
        if (keyCode != 0) {
            emit KeyDown(keyCode, shift);
            // The code is tested again after the signal: if it has become 0 there, the key is
            // swallowed and the view does not act on it.
            if (keyCode == 0)
                return true;
        }
        return false;
    }
    if (watched == main_->viewport() && event->type() == QEvent::Resize)
        placeOverlays();
    return dropFilter(watched, event) || mouseEvent(watched, event);
}

bool FlexGrid::dropFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (oleDropMode_ != OLEDropManual ||
        (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
        return false;
    // Drag enter and move are accepted as well, since without that Qt would not deliver the drop.
    // Returning true keeps all three from the view's own drag handling.
    auto* drop = static_cast<QDropEvent*>(event);
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        const QPointF at = static_cast<QWidget*>(watched)->mapTo(this, drop->position().toPoint());
        emit OLEDragDrop(drop->mimeData(), PlatformKeys::buttonMask(drop->buttons()),
                         PlatformKeys::shiftMask(drop->modifiers()), at.x() * TessaryUtil::Twips::perPixelX(),
                         at.y() * TessaryUtil::Twips::perPixelY());
    }
    return true;
}

// Reports mouse events in twips relative to the whole grid, whichever view they hit. It returns
// false, so the view handles the event afterwards: during MouseDown the current cell is still the
// old one, while mouseRow_ and mouseCol_ already name the cell under the pointer, or -1 outside
// the cells.
bool FlexGrid::mouseEvent(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPointF at = static_cast<QWidget*>(watched)->mapTo(this, mouse->position().toPoint());
    const double x = at.x() * TessaryUtil::Twips::perPixelX();
    const double y = at.y() * TessaryUtil::Twips::perPixelY();
    const int shift = PlatformKeys::shiftMask(mouse->modifiers());
    const auto* view = qobject_cast<const QAbstractItemView*>(watched->parent());
    // indexAt() needs the position within the viewport, not the one mapped to the grid.
    const QModelIndex cell = view ? view->indexAt(mouse->position().toPoint()) : QModelIndex();
    mouseRow_ = cell.isValid() ? cell.row() : -1;
    mouseCol_ = cell.isValid() ? cell.column() : -1;
    switch (type) {
    case QEvent::MouseButtonPress:
        emit MouseDown(PlatformKeys::buttonMask(mouse->button()), shift, x, y);
        break;
    case QEvent::MouseButtonRelease:
        // The view brings a clicked cell into view only after the double-click
        // time, which would scroll the grid after the click was handled; the
        // classic grid's scroll comes first.
        if (watched == main_->viewport() && mouse->button() == Qt::LeftButton && main_->hasAutoScroll()
            && cell.isValid() && cell == main_->currentIndex())
            main_->scrollTo(cell);
        emit MouseUp(PlatformKeys::buttonMask(mouse->button()), shift, x, y);
        if (mouse->button() == Qt::LeftButton)
            emit Click();
        break;
    case QEvent::MouseMove:
        // A move has no button of its own, so the mask comes from all buttons held.
        emit MouseMove(PlatformKeys::buttonMask(mouse->buttons()), shift, x, y);
        break;
    default:
        emit DblClick();
        break;
    }
    return false;
}

}  // namespace PlatformFlexGrid
