#pragma once

#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QWidget>

namespace TessaryCCon {

// What a mouse notification of an image element carries: the button mask
// (for a move, the buttons held; otherwise the button that went down or up),
// the shift mask (both as platform/keycodes/keycodes.h numbers them) and the
// position in the element's pixels.
struct MouseArgs {
    qint16 button = 0;
    qint16 shift = 0;
    QPointF position;
};

// An image element of a control: shows one picture stretched to its own size
// and passes the mouse on in the order a form's image does. A press sends
// mouseDown, every move mouseMove (with or without a button held; while a
// button is held the moves keep coming outside the element), a release
// mouseUp and then, for the left button released over the element, click. A
// second left press in quick succession sends doubleClick in place of
// mouseDown, and the release after it no click.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

    // `key` names the picture in its store; tests read it back.
    void setPicture(const QString& key, const QPixmap& picture);
    QString pictureKey() const { return pictureKey_; }

signals:
    void mouseDown(const TessaryCCon::MouseArgs& args);
    void mouseMove(const TessaryCCon::MouseArgs& args);
    void mouseUp(const TessaryCCon::MouseArgs& args);
    void click();
    void doubleClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString pictureKey_;
    QPixmap picture_;
    bool afterDoubleClick_ = false;
};

}  // namespace TessaryCCon
