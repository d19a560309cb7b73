#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <optional>

class QLineEdit;
class QPushButton;
class QScrollArea;

namespace TessaryMan {

// Asks for the values of a statement's parameters: one labelled box per
// name. OK closes it only when every box holds a value (blanks count);
// Escape or closing the window cancels.
class frmGetParameters : public QDialog {
    Q_OBJECT

public:
    // `statement` gives the caption its first ten characters; `font`, when
    // given, is the font of the boxes.
    frmGetParameters(const QStringList& names, const QString& statement, const std::optional<QFont>& font,
                     QWidget* parent = nullptr);

    // The values read by a complete OK, in the order of the names.
    QStringList parameters() const { return parameters_; }
    // True only after a complete OK.
    bool ok() const { return ok_; }

    QList<QLineEdit*> valueBoxes() const { return boxes_; }
    QPushButton* okButton() const { return okButton_; }

    static QString caption(const QString& statement);

private:
    void confirm();

    QList<QLineEdit*> boxes_;
    QScrollArea* scrollArea_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QStringList parameters_;
    bool ok_ = false;
};

}  // namespace TessaryMan
