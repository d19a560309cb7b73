#pragma once

// The child widgets of a table box; only the box's own sources include this.

#include "controls/common/qtable.h"
#include "controls/common/reporter.h"

#include <QPixmap>
#include <QWidget>

namespace TessaryCCon {

// The source of the box's reports of unexpected errors.
inline constexpr auto qtableSource = "QTable";

// The row area: a sunken frame around a client that holds the row strip and
// the scroll bar. Its inner size is the client's.
class QTable::RowArea : public QWidget {
public:
    explicit RowArea(QTable* box);

    QWidget* client() const { return client_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QTable* box_;
    QWidget* client_;
};

// The row strip: every row one under another, drawn into a back buffer and
// moved up by the scroll position. It takes the box's keys and focus.
class QTable::RowStrip : public QWidget {
public:
    RowStrip(QTable* box, QWidget* parent);

    QPixmap& buffer() { return buffer_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QTable* box_;
    QPixmap buffer_;
};

}  // namespace TessaryCCon
