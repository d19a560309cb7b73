#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace TessaryCCon {

class PropertyBag;

// A small owner-drawn button of this library: one of three pictures (up,
// down, disabled) inside an optional edge. It draws into a back buffer of its
// own, which painting only copies; what is drawn stays until the next state is
// drawn. The left button held on it shows the down state; every mouse event
// and the click go to the host, and nothing is raised while it is disabled
// (QWidget's enabled is the button's enabled). A changed persisted property is
// reported as PropertyChanged with its persisted name. It traps no errors of
// its own.
class PicButton : public QWidget {
    Q_OBJECT
public:
    enum State { Up = 0, Down = 1, Disabled = 2 };

    explicit PicButton(QWidget* parent = nullptr);

    // 0 no edge, 1 edge, 2 soft edge; others draw no edge and no press shift.
    int border() const { return border_; }
    void setBorder(int border);
    // The state drawn at a resize and after border, state and stretch change.
    int state() const { return state_; }
    void setState(int state);
    bool stretch() const { return stretch_; }
    void setStretch(bool stretch);
    // A null pixmap is no picture. Setting the up picture also fills a missing
    // down and disabled picture and draws the up state; the other two draw
    // nothing until the next press, resize or state change.
    QPixmap pictureUp() const { return pictureUp_; }
    void setPictureUp(const QPixmap& picture);
    QPixmap pictureDown() const { return pictureDown_; }
    void setPictureDown(const QPixmap& picture);
    QPixmap pictureDisabled() const { return pictureDisabled_; }
    void setPictureDisabled(const QPixmap& picture);

    // Repaints the window from the back buffer without drawing anew.
    void refresh();

    // Design data, in the order Border, Enabled, State, Stretch, PictureUp,
    // PictureDown, PictureDisabled; defaults are not stored. Reading applies
    // each property through its setter and skips one it cannot read.
    void readProperties(const PropertyBag& bag);
    void writeProperties(PropertyBag& bag) const;

    QSize sizeHint() const override;

signals:
    void Click();
    // Button and Shift are the masks of platform/keycodes/keycodes.h; X and Y
    // are pixels.
    void MouseDown(qint16 button, qint16 shift, float x, float y);
    void MouseMove(qint16 button, qint16 shift, float x, float y);
    void MouseUp(qint16 button, qint16 shift, float x, float y);
    void PropertyChanged(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawState(int state);
    int pressShift() const;

    int border_ = 1;
    int state_ = Up;
    bool stretch_ = false;
    QPixmap pictureUp_;
    QPixmap pictureDown_;
    QPixmap pictureDisabled_;
    QPixmap buffer_;
};

}  // namespace TessaryCCon
