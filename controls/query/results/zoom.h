#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace TessaryQCon {

// Shows one value as text and, on request, as the hexadecimal dump of its
// bytes, with the two panes' selections linked and the caret's byte offset
// below them. Offsets count bytes: Latin-1 when every character of the value
// is below U+0100 (so a binary value shown one character per byte maps one to
// one), UTF-8 otherwise.
class Zoom : public QWidget {
    Q_OBJECT

public:
    explicit Zoom(QWidget* parent = nullptr);
    ~Zoom() override;

    // Stores the value and shows it in the text pane; Hex is enabled for a
    // non-empty value. The hexadecimal pane is left as it is.
    void setZoomText(const QString& value);
    QString zoomText() const;
    QString zoomTextHex() const;

    QPlainTextEdit& textPane() const { return *txtZoomValue_; }
    QPlainTextEdit& hexPane() const { return *txtZoomValueHex_; }
    QProgressBar& progress() const { return *gauHex_; }
    QPushButton& cancelButton() const { return *cmdCancel_; }
    QPushButton& closeButton() const { return *cmdClose_; }
    QLabel& offsetLabel() const { return *lblOffset_; }
    QMenu& zoomMenu() const { return *mnuZoom_; }
    QAction& copyAction() const { return *mnuZoomCopy_; }
    QAction& hexAction() const { return *mnuZoomHex_; }
    bool converting() const { return converting_; }

signals:
    void CloseMe();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void toggleHex();
    QString ascToHex();
    void copy();
    void close();
    void textSelChange();
    void hexSelChange();
    void showOffset(qsizetype byteOffset);
    void resizeControls();
    QPlainTextEdit* activePane() const;
    // The byte offset of character `index` of the value, and back.
    qsizetype byteOffsetOf(qsizetype index) const;
    qsizetype characterAt(qsizetype byteOffset) const;

    QString value_;
    QByteArray bytes_;
    bool singleByte_ = true;
    bool cancelled_ = false;
    bool linkSelections_ = true;
    bool converting_ = false;
    QPointer<QPlainTextEdit> activePane_;

    QPlainTextEdit* txtZoomValue_ = nullptr;
    QPlainTextEdit* txtZoomValueHex_ = nullptr;
    QProgressBar* gauHex_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QLabel* lblOffset_ = nullptr;
    QMenu* mnuZoom_ = nullptr;
    QAction* mnuZoomCopy_ = nullptr;
    QAction* mnuZoomHex_ = nullptr;
};

}  // namespace TessaryQCon
