#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace TessaryCCon {

class GenMsgBox;

// A modal question with a title, a word-wrapped text and up to four buttons
// whose captions the caller chooses; show() answers the index of the chosen
// button. One object serves one question: set the captions (each makes its
// button visible), the default button (it gets the focus, so Enter presses
// it), the button Esc answers, then show it once.
//
//   GenericMsgBox box;
//   box.setCaption("Table Editor");
//   box.setText("Create the table before closing?");
//   box.setButton(0, "Create"); box.setButton(2, "Discard"); box.setButton(3, "Cancel");
//   box.setEscapeButton(3);
//   switch (box.show(this)) { ... }
//
// The box runs through the prompt seam as the dialog "GenMsgBox". Unexpected
// errors are reported with the source "Tessary.GenericMsgBoxClass" (those of
// the dialog with its own); show() then answers 0.
class GenericMsgBox {
public:
    GenericMsgBox();
    ~GenericMsgBox();
    GenericMsgBox(const GenericMsgBox&) = delete;
    GenericMsgBox& operator=(const GenericMsgBox&) = delete;

    QString button(qint16 index);
    void setButton(qint16 index, const QString& caption);
    QString caption();
    void setCaption(const QString& caption);
    void setDefaultButton(qint16 index);
    void setEscapeButton(qint16 index);
    QString text();
    void setText(const QString& text);

    // Shows the box modally, owned by the window of `owner` when one is given.
    qint16 show(QWidget* owner = nullptr);

private:
    QPointer<GenMsgBox> form_;
};

}  // namespace TessaryCCon
