#pragma once

#include <QDialog>

namespace TessaryQCon {

class Zoom;

// The modal window around one Zoom control. It closes on the control's
// CloseMe, on Escape whichever pane has the focus, and by its close box.
class FrmZoom : public QDialog {
    Q_OBJECT

public:
    explicit FrmZoom(QWidget* owner = nullptr);

    // Captions the window after the value and hands the whole value over.
    void setZoomText(const QString& zoomText);
    Zoom& ctlZoom() const { return *ctlZoom_; }

    // Shows `zoomText` modally in a window of its own.
    static void showValue(const QString& zoomText, QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Zoom* ctlZoom_ = nullptr;
};

}  // namespace TessaryQCon
