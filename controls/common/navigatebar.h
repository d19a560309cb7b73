#pragma once

#include "controls/common/imagestore.h"
#include "controls/common/twipswidget.h"

#include <QLineF>
#include <QRectF>
#include <QString>

#include <array>
#include <cstdint>

class QTimer;

namespace TessaryCCon {

class ImageControl;
class PropertyBag;
struct MouseArgs;

// The orientation of a NavigateBar. Other values are kept as they are given;
// they place no buttons and press with the horizontal pictures.
enum alignment : std::int32_t { Horizontal = 0, Vertical = 1 };

// A strip of six picture buttons that ask the host to move: to the first item,
// a page back, an item back, an item on, a page on, to the last item. The bar
// moves nothing itself: it raises one event per request, at the release of a
// click (and once more for a double click). The item and page buttons repeat
// their event while held: timStart (800 ms) arms the repeat, then timClick
// raises it every 100 ms; reachedBorder() stops it. Worked with the mouse only.
//
// Places are kept in twips as the layout computes them (placeOf, lineLeft,
// lineRight) and applied in pixels; the pictures come from the bar's own image
// store (imageStore) under the keys that pictureKey() reads back. A move with
// the primary button alone held that leaves a held button releases it, the
// next move outside presses it again (re-arming the repeat), and so on.
// MouseMove carries the held buttons, the keys and the position in twips;
// MouseDown and MouseUp are declared and never raised. Unexpected errors are
// reported with the source "NavigateBar".
class NavigateBar : public TwipsWidget {
    Q_OBJECT
public:
    // The codes of the buttons, as activeButton holds them.
    enum Button : std::int32_t {
        NoButton = 0,
        FirstItemButton = 1,
        LastItemButton = 2,
        PreviousPageButton = 3,
        NextPageButton = 4,
        PreviousItemButton = 5,
        NextItemButton = 6,
    };

    explicit NavigateBar(QWidget* parent = nullptr);
    ~NavigateBar() override;

    // Setting 0 or 1 shows the released pictures of that orientation at once;
    // the places follow at the next change of size.
    std::int32_t alignment() const;
    void setAlignment(std::int32_t value);

    // The host ran into the start or the end: the repeat stops and the active
    // button shows released.
    void reachedBorder();

    // Design data: "Alignment", stored only when it is not 0. Reading sets
    // the value without changing the pictures.
    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    // For tests and hosts that inspect the bar.
    QRectF placeOf(Button button) const;
    QLineF lineLeft() const { return lineLeft_; }
    QLineF lineRight() const { return lineRight_; }
    QString pictureKey(Button button) const;
    Button activeButton() const { return activeButton_; }
    ImageStore& imageStore() { return images_; }
    ImageControl* buttonWidget(Button button) const;

signals:
    void PreviousItem();
    void NextItem();
    void PreviousPage();
    void NextPage();
    void FirstItem();
    void LastItem();
    void MouseMove(qint16 button, qint16 shift, float x, float y);
    void MouseDown(qint16 button, qint16 shift, float x, float y);
    void MouseUp(qint16 button, qint16 shift, float x, float y);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Spec;
    class Spread;
    static const std::array<Spec, 6>& specs();
    static const Spec& specOf(Button button);

    void resizeControls();
    void place(Button button, const QRectF& twips);
    void showPicture(const Spec& spec, bool pressed);
    void pressRoutine(const Spec& spec);
    void onMouseDown(const Spec& spec);
    void onMouseUp(const Spec& spec);
    void onClick(const Spec& spec);
    void onDoubleClick(const Spec& spec);
    void onMouseMove(const Spec& spec, const MouseArgs& args);
    void onStartTimer();
    void onClickTimer();

    std::int32_t alignment_ = Horizontal;
    Button activeButton_ = NoButton;
    ImageStore images_;
    Spread* picSpred_;
    std::array<ImageControl*, 6> buttons_{};
    std::array<QRectF, 6> places_{};
    QLineF lineLeft_;
    QLineF lineRight_;
    QTimer* timStart_;
    QTimer* timClick_;
};

}  // namespace TessaryCCon
