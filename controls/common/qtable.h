#pragma once

#include "controls/common/imagestore.h"
#include "controls/common/qtablecolumns.h"
#include "controls/common/twipswidget.h"

#include <QPixmap>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

class QPainter;
class QScrollBar;

namespace TessaryCCon {

class PicButton;
class PropertyBag;

enum QTableBorderStyleConstants : std::int32_t {
    qtaBorderStyleNone = 0,
    qtaBorderStyleSingle = 1,
    qtaBorderStyleRaised = 2,
    qtaBorderStyleSunken = 3,
};

enum QTableAutoSizeConstants : std::int32_t {
    qtaAutoSizeNone = 0,
    qtaAutoSizeWidth = 1,
    qtaAutoSizeHeight = 2,
    qtaAutoSizeBoth = 3,
};

// The table box of the visual query: a framed, owner-drawn box with a caption
// bar and a close button, one row per column of a table below it and a
// scroll bar when the rows do not fit. The user moves it by the caption bar,
// resizes it by its frame and selects rows with the mouse and the keys; it
// reports all of that by its signals and starts no drag itself.
//
// Inside, everything is measured in pixels; its own place is in the twips of
// its container, which has no scale of its own. It stays inert (no layout, no
// drawing, no keys) until the host first asks for its Columns, and again
// after cleanUp, which the host calls before it deletes the box: the box and
// its rows refer to each other until then.
//
// Its parts are the child widgets "btnClose" (the close button), "picScroll"
// (the row area), "scrV" (the scroll bar) and "picColumns" (the row strip,
// which scrolls inside the row area and holds the keyboard focus). Mouse and
// key handlers report an error of a signal's handler through the library's
// reporter; the operations the host calls throw QTableError as documented.
class QTable : public TwipsWidget {
    Q_OBJECT
public:
    explicit QTable(QWidget* parent = nullptr);
    ~QTable() override;

    // Values outside 0 to 3 are kept and draw no frame, keeping the previous
    // frame width. Setting lays the box out again.
    std::int32_t borderStyle() const { return borderStyle_; }
    void setBorderStyle(std::int32_t style);
    std::int16_t borderWidth() const { return borderWidth_; }

    // Default "Table". Setting redraws the caption bar.
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    // The rows; the first request creates an empty collection and ends the
    // box's inert state.
    std::shared_ptr<Columns> columns();

    // Selected rows are drawn unselected while the box has no focus.
    bool hideSelection() const { return hideSelection_; }
    void setHideSelection(bool hide);
    bool multiSelect() const { return multiSelect_; }
    void setMultiSelect(bool multi);
    // QTableAutoSizeConstants bits: applied at every drawing of the rows,
    // and they hold that size against the mouse.
    std::int32_t autoSize() const { return autoSize_; }
    void setAutoSize(std::int32_t autoSize);

    // The first selected row in row order, none when there is none.
    Columns::Item selectedColumn() const;
    // A number of its own for every box of the process.
    std::int32_t hWnd() const { return hWnd_; }
    // While false, nothing is drawn.
    bool redraw() const { return redraw_; }
    void setRedraw(bool redraw) { redraw_ = redraw; }
    // Kept from the platform the box was made for; it changes nothing.
    bool ansiDrawing() const { return ansiDrawing_; }

    // The text height of the box's font when the box was made; a later font
    // keeps it.
    std::int16_t rowHeight() const { return rowHeight_; }
    std::int16_t visibleRows() const { return visibleRows_; }
    QRect innerRect() const { return innerRect_; }
    QRect captionRect() const { return captionRect_; }
    // The least height in twips the box is sized to: its frame and caption bar.
    int leastHeight() const;

    // Fits the width (qtaAutoSizeWidth) and/or the height (qtaAutoSizeHeight)
    // to the caption and the rows; the width always counts the scroll bar.
    void sizeToFit(std::int32_t autoSize);
    // The row under a point given in twips relative to the box; none outside
    // the row area or below the last row.
    Columns::Item hitTest(float x, float y) const;
    // The join end points of a row in the container's twips: X1 and X2 the
    // box's left and right outer edges, y the row's middle, held within the
    // box when the row is scrolled away. Throws QTableError for a missing row
    // and on an inert box.
    void getColumnPos(std::int32_t position, float& x1, float& x2, float& y) const;
    void getColumnPos(const QString& key, float& x1, float& x2, float& y) const;
    // Redraws the frame, the caption bar and every row.
    void refresh();
    // Detaches and drops the rows and makes the box inert again.
    void cleanUp();

    // Design data: "BorderStyle", "Caption", "Enabled", "Font",
    // "HideSelection", "MultiSelect", "AutoSize"; "Enabled" and "Font" always
    // stored, the others only when not at their defaults. A value that cannot
    // be read is skipped.
    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

signals:
    // Button and Shift are the masks of platform/keycodes/keycodes.h.
    void Move();
    void Moved();
    void Resize();
    void Resized();
    void ColumnClick(TessaryCCon::Column* column);
    void ColumnDblClick(TessaryCCon::Column* column);
    void ColumnMouseDown(TessaryCCon::Column* column, qint16 button, qint16 shift);
    void ColumnMouseMove(TessaryCCon::Column* column, qint16 button, qint16 shift);
    void ColumnMouseUp(TessaryCCon::Column* column, qint16 button, qint16 shift);
    void CloseClick();
    void ColumnCopy(TessaryCCon::Column* column);
    void Scroll();
    void DeleteMe();
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class Column;
    class RowArea;
    class RowStrip;

    // Layout and drawing (qtable_drawing.cpp).
    void layOut();
    void rowAreaResized();
    void setupScrollBar();
    void paintSurface();
    void drawBorder();
    void drawCaption();
    void drawColumns(bool hide);
    void drawColumn(const Column& row, bool hide);
    void paintColumn(QPainter& strip, const Column& row, bool hide);
    int scrollBarWidth() const;
    int scrollPosition() const;
    const Columns::Item& rowAt(int position) const;

    // Mouse, keys and focus (qtable_input.cpp).
    int getZone(int x, int y) const;
    void setPointerForZone(int zone);
    void moveStep(int x, int y);
    void resizeStep(int x, int y);
    Columns::Item columnAtPoint(double y) const;
    void pressRow(QMouseEvent* event);
    void moveOverRows(QMouseEvent* event);
    void releaseRow(QMouseEvent* event);
    void doubleClickRow();
    void pressKey(QKeyEvent* event);
    void focusChanged(bool focused);
    void scrolled(int position);
    void selectAll();
    void deselectAll();
    void selectRange(int from, int to);

    std::int32_t borderStyle_ = qtaBorderStyleRaised;
    std::int16_t borderWidth_ = 2;
    std::int32_t autoSize_ = qtaAutoSizeNone;
    QString caption_ = QStringLiteral("Table");
    bool hideSelection_ = true;
    bool multiSelect_ = false;
    std::shared_ptr<Columns> rows_;
    std::int16_t rowHeight_ = 0;
    bool hasFocus_ = false;
    std::int16_t visibleRows_ = 0;
    QRect innerRect_;
    QRect captionRect_;
    int dragZone_ = 0;
    bool resizing_ = false;
    int startX_ = 0;
    int startY_ = 0;
    bool moving_ = false;
    int moveX_ = 0;
    int moveY_ = 0;
    Columns::Item currentColumn_;
    Columns::Item pressedColumn_;
    Columns::Item anchorColumn_;
    bool ansiDrawing_ = false;
    bool redraw_ = true;
    std::int32_t hWnd_;

    ImageStore imgKey_;
    PicButton* btnClose_;
    RowArea* picScroll_;
    QScrollBar* scrV_;
    RowStrip* picColumns_;
    QPixmap surface_;
};

}  // namespace TessaryCCon
