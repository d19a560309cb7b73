#pragma once

#include "controls/design/table/constraintexpression.h"

#include <QFrame>

#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;

namespace TessaryCDCon {

// The constraint editor's pop-up input box for one condition's expression:
// laid out for the row's predicate, filled from the cell's text and read
// back into the fields the text is written from. Its keys are its own:
// Escape cancels, Enter stores, and Tab leaves it at either end, storing.
class ConstraintExpressionBox : public QFrame {
    Q_OBJECT

public:
    using Layout = ConstraintExpression::Layout;
    using Fields = ConstraintExpression::Fields;
    // Where the focus goes after the box stored and closed.
    enum class Exit { Cell, Predicate, LogOperator };

    explicit ConstraintExpressionBox(QWidget* parent = nullptr);

    // Shows the widgets of the layout; Layout::None keeps the last one.
    void arrange(Layout layout);
    Layout layout() const { return layout_; }
    // Sets the options, check boxes and texts as the fields say and puts
    // the focus into the first field (the DEFAULT option for DEFAULT).
    void showFields(const Fields& fields);
    Fields fields() const;
    // Twips, as the layout leaves it.
    std::int32_t boxHeight() const { return boxHeight_; }
    void setTextFont(const QFont& font);
    void setTextsEnabled(bool enabled);

    QRadioButton* typeOption(ConstraintExpression::Type type) const { return types_[size_t(type)]; }
    QCheckBox* soundsBox() const { return chkSounds_; }
    QCheckBox* escapeBox() const { return chkEscape_; }
    QPlainTextEdit* firstText() const { return txtExprText1_; }
    QPlainTextEdit* secondText() const { return txtExprText2_; }
    QGroupBox* textFrame() const { return fraExprText_; }

signals:
    void cancelled();
    void stored(ConstraintExpressionBox::Exit exit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void typeChosen(ConstraintExpression::Type type);
    // The Type options side by side, each as wide as its caption needs.
    void placeTypeOptions();
    // Tab or Shift+Tab on one of the box's widgets.
    void tabFrom(QObject* watched, bool backward);
    bool usable(const QWidget* widget) const;
    ConstraintExpression::Type checkedType() const;

    Layout layout_ = Layout::None;
    std::int32_t boxHeight_ = 0;
    QFrame* fraExpressionFrame_ = nullptr;
    QGroupBox* fraType_ = nullptr;
    QButtonGroup* typeGroup_ = nullptr;
    std::array<QRadioButton*, 4> types_{};
    QGroupBox* fraExprText_ = nullptr;
    QPlainTextEdit* txtExprText1_ = nullptr;
    QPlainTextEdit* txtExprText2_ = nullptr;
    QLabel* lblBetween_ = nullptr;
    QLabel* lblAnd_ = nullptr;
    QCheckBox* chkSounds_ = nullptr;
    QCheckBox* chkEscape_ = nullptr;
};

}  // namespace TessaryCDCon
