#pragma once

#include <QDialog>
#include <QRectF>
#include <QString>

#include <array>

class QLabel;
class QPushButton;

namespace TessaryCCon {

// The dialog behind GenericMsgBox: a word-wrapped text above up to four
// buttons, each shown once it has a caption. A click (or Enter on the focused
// button) answers that button's index, Esc anywhere answers escapeButton, and
// nothing else closes it: it has no close button and refuses a close request,
// so a box that ends otherwise answers 0.
//
// Layout, in twips, when it is shown and at every resize: the shown buttons
// stand in a row from x = 200 with 200 between them; the box is as wide as
// that row plus 80, the text 580 less than the box, the buttons 600 below the
// top of the text's height, the box 550 below the buttons. The box's numbers
// are outer sizes of a window with a fixed dialog frame (3 px a side, an 18 px
// caption); the dialog's own area is that less the frame. The text is a whole
// number of lines high: as many lines as the label's word wrap makes of the
// text at the label's width (explicit line breaks included), at least one,
// each the line spacing of the label's font.
//
// Its procedures report unexpected errors with the source
// "Tessary.GenericMsgBoxForm"; an index outside 0 to 3 is such an error.
class GenMsgBox : public QDialog {
    Q_OBJECT
public:
    GenMsgBox();
    ~GenMsgBox() override;

    QString button(int index);
    void setButton(int index, const QString& caption);
    void setDefaultButton(int index);
    void setEscapeButton(int index);
    QString text();
    void setText(const QString& text);
    int selection();

    // For tests: the places the layout computed, in twips.
    QRectF boxTwips() const { return box_; }
    QRectF buttonTwips(int index) const { return buttonPlaces_.at(index); }
    QRectF textTwips() const { return textPlace_; }
    QPushButton* buttonWidget(int index) const { return buttons_.at(index); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* checkedButton(int index) const;
    void load();
    void layoutBox();
    void applyBox();
    double textHeight(double widthTwips) const;
    bool keyDown(QKeyEvent* event);
    void answer(int index);

    QLabel* lblText_;
    std::array<QPushButton*, 4> buttons_{};
    std::array<QRectF, 4> buttonPlaces_{};
    QRectF textPlace_;
    QRectF box_;
    int defaultButton_ = 0;
    int escapeButton_ = 0;
    int selection_ = 0;
    bool layingOut_ = false;
};

}  // namespace TessaryCCon
