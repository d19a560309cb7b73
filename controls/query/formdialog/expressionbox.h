#pragma once

#include <QComboBox>

namespace TessaryQCon {

// A mask row's expression box: a combo whose text is set by code only. It
// opens no list of its own; a request for the list, a click, a double click
// and every key (Tab aside) are handed to the control, which opens the
// predicate editor or empties the box.
class ExpressionBox : public QComboBox {
    Q_OBJECT

public:
    explicit ExpressionBox(QWidget* parent = nullptr);

    void showPopup() override { emit dropDown(); }
    // The text of the key last handed over, which the editor it opens takes.
    QString typedText() const { return typedText_; }

signals:
    void dropDown();
    void clicked();
    void doubleClicked();
    // A key pressed in the box: its key code and modifier state.
    void keyDown(int keyCode, int shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // True when the key was handed to the control.
    bool handOver(QKeyEvent* event);

    QString typedText_;
};

// Whether the Up arrow key is down at this moment, as the key events seen by
// the watched widgets tell: from its press to its release.
class UpArrowKey : public QObject {
public:
    static bool held() { return held_; }
    // Records the Up key pressed and released in `widget`.
    static void watch(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static bool held_;
};

}  // namespace TessaryQCon
