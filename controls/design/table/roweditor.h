#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QWidget;

namespace TessaryCDCon {

namespace RowEditorLayout {

// The scroll range of the row area: no range while the content is lower
// than a page, else the whole pages it holds.
std::int32_t scrollMaximum(std::int32_t contentHeight, std::int32_t pageHeight);

struct Buttons {
    double width;
    std::array<double, 4> left;
};
// Four buttons a fifth of the bar wide, a fifteenth apart.
Buttons buttonsFor(double barWidth);

}  // namespace RowEditorLayout

// What the constraint and the foreign key editor share: rows of widgets in a
// frame that a vertical scroll bar moves inside a clipping picture box, bold
// captions over the columns, a bar of four command buttons below, a mark box
// in front of each row, and the current widget, which gets the focus back
// when the rows scroll. The editor makes and fills its rows and hands each
// row's mark box over; places are twips.
class RowEditor : public QObject {
    Q_OBJECT

public:
    // The row of the current widget while a button holds it.
    static constexpr int buttonBarRow = -1;

    // Where a cell or button sits: its row (buttonBarRow for the buttons)
    // and its code.
    struct Place {
        int row = buttonBarRow;
        int col = -1;
    };

    // Where the parts go beside the sizes a resize gives.
    struct Geometry {
        std::int32_t pictureTop;
        std::int32_t scrollBarTop;
        std::int32_t barHeight;
        std::int32_t buttonTop;
        std::int32_t buttonHeight;
    };

    // `source` names the editor to the error reporter; `rowCount` answers the
    // rows in use.
    RowEditor(QWidget& host, const char* source, const Geometry& geometry, std::function<int()> rowCount);

    // --- building, in the order the editor wants its widgets ---
    // Bold centred captions on the host, named as given; they take drops.
    std::vector<QLabel*> buildCaptions(const std::vector<QString>& captions, const std::vector<const char*>& names);
    // The picture box (named `pictureName`), its row frame and the scroll
    // bar; both boxes take drops.
    void buildRowArea(const char* pictureName);
    // The widget that holds the buttons, named fraFrame.
    void setButtonBar(QWidget* bar);
    // The four buttons on the bar, watched by the host.
    void buildButtons(const std::array<QString, 4>& captions, const std::array<const char*, 4>& names);
    // Dragging anything over `widget` is accepted, and a drop raises
    // dropped().
    void watchDrops(QWidget* widget);

    QWidget* picture() const { return picture_; }
    QWidget* rowFrame() const { return rowFrame_; }
    QScrollBar* scrollBar() const { return scrollBar_; }
    QPushButton* button(int which) const { return buttons_[size_t(which)]; }
    const std::array<QPushButton*, 4>& buttons() const { return buttons_; }
    // The system's width of a scroll bar.
    std::int32_t scrollBarWidth() const { return scrollBarWidth_; }

    // --- layout and scrolling ---
    // The picture box `pictureWidth` by `pictureHeight` (a page of the
    // scroll bar), the scroll bar at its right, the button bar and its
    // buttons, the row frame and the scroll range.
    void place(double pictureWidth, std::int32_t pictureHeight, double barLeft, double barTop, double barWidth);
    std::int32_t pictureHeight() const { return pictureHeight_; }
    std::int32_t pictureTop() const { return geometry_.pictureTop; }
    // The row frame as high as `height`, the scroll range following.
    void setContentHeight(std::int32_t height);
    std::int32_t contentHeight() const { return contentHeight_; }
    // After a row was placed at `top` as the last in use: a row made just
    // now below the scroll range scrolls the range to its end.
    void revealAppendedRow(std::int32_t top, bool madeNow);

    // --- rows ---
    // The cells of the next row, its mark box first: they take drops and
    // the host watches them.
    void addRow(std::span<QWidget* const> cells);
    // The place of a cell or button; nullopt for another widget.
    std::optional<Place> placeOf(const QObject* widget) const;

    // --- marks ---
    bool isMarked(int row) const;
    // True when a row in use is marked; otherwise says so.
    bool rowsMarked() const;
    // After rowsMarked(): each marked row becomes the last row and is
    // copied by `copyLastRow`; the marks are cleared after.
    void copyMarkedRows(const std::function<void()>& copyLastRow);
    // Each marked row goes by `remove`, the rows below moving up.
    void removeMarkedRows(const std::function<void(int&)>& remove);
    void clearMarkedRows();

    // --- the current widget ---
    // A row of 0 or more also becomes the last row worked on.
    void setCurrentWidget(int row, int col);
    int currentRow() const { return currentRow_; }
    int currentColumn() const { return currentColumn_; }
    int lastRow() const { return lastRow_; }
    void setLastRow(int row) { lastRow_ = row; }
    // The button of the current widget, or nullptr off the button bar.
    QPushButton* currentButton() const;

signals:
    void dropped();
    // The rows moved by a scroll; the editor gives the current widget the
    // focus back.
    void scrolled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& host_;
    const char* source_;
    Geometry geometry_;
    std::function<int()> rowCount_;
    QWidget* picture_ = nullptr;
    QWidget* rowFrame_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    QWidget* bar_ = nullptr;
    std::array<QPushButton*, 4> buttons_{};
    std::vector<QCheckBox*> marks_;
    QHash<const QObject*, Place> places_;
    std::int32_t scrollBarWidth_ = 0;
    double pictureWidth_ = 0;
    std::int32_t pictureHeight_ = 0;
    std::int32_t contentHeight_ = 0;
    int currentRow_ = 0;
    int currentColumn_ = 0;
    int lastRow_ = 0;
};

}  // namespace TessaryCDCon
