#pragma once

#include "controls/query/visualquery/join.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QFont;
class QLabel;
class QLineEdit;
class QPushButton;

namespace TessaryQCon {

// "Join Definition": the names of a join's two sides, and lists of its join
// type and compare operator. The join is changed only by OK, and only when a
// list shows another value than the join had; Cancel, Escape and the close
// box leave it as it was.
//
// The library has one of it, made on first use and kept, hidden, between
// uses; the close box unloads it, and the next use makes it anew. The caller
// runs it modally through the prompt seam and may find it gone afterwards.
// The design size is the least: where the dialog's font needs more room, the
// name labels widen to their whole texts and push the boxes, the buttons and
// the dialog's right edge along; the lists' labels grow in height and push
// the lists and the lower edge down.
// Unexpected errors are reported under "frmJoinDefinition".
class frmJoinDefinition : public QDialog {
    Q_OBJECT

public:
    // The loaded dialog, or a new one, a child of the window of `owner`.
    static frmJoinDefinition& instance(QWidget* owner);

    // Shows the join's names, selects its type and its operator. A type
    // outside the list selects no entry; an operator outside the list leaves
    // the list on its entry before. Either is kept unless the user picks an
    // entry.
    void setJoinLine(std::shared_ptr<Join> join);
    const std::shared_ptr<Join>& joinLine() const { return join_; }
    // The four name boxes take the font; lists and labels keep theirs.
    void setFont(const QFont& font);
    // Whether the last OK changed the join.
    bool joinIsModified() const { return joinIsModified_; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    explicit frmJoinDefinition(QWidget* parent);

    void cmdOk_Click();
    void cmdCancel_Click();
    void fitCaptions();

    QLabel* nameLabels_[4] = {};
    QLabel* listLabels_[2] = {};
    QPushButton* cmdOk_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    QLineEdit* txtLeftTable_ = nullptr;
    QLineEdit* txtLeftColumn_ = nullptr;
    QLineEdit* txtRightTable_ = nullptr;
    QLineEdit* txtRightColumn_ = nullptr;
    QComboBox* cboJoinType_ = nullptr;
    QComboBox* cboJoinCompareOperator_ = nullptr;
    std::shared_ptr<Join> join_;
    Join savedJoin_;  // the join's type and operator when it was given
    bool joinIsModified_ = false;
    bool operatorPicked_ = false;  // since the join was given
};

}  // namespace TessaryQCon
