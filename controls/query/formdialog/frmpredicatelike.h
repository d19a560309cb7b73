#pragma once

#include "controls/query/formdialog/predicatedialog.h"

namespace TessaryMan {
class PredicateLike;
}

namespace TessaryQCon {

// "Like Predicate": the pattern of a LIKE predicate (the caller sets isNot
// before giving it), either as SOUNDS LIKE ("Sounds", offered only for
// columns of ASCII or EBCDIC code) or with an escape character ("Escape");
// the two exclude each other. The column is handed on to the predicate. OK
// accepts a pattern, or an empty one on a character column; with "Escape"
// checked an empty escape box disables OK until the next change of a box.
class frmPredicateLike : public PredicateDialog {
    Q_OBJECT

public:
    explicit frmPredicateLike(QWidget* parent = nullptr);
    ~frmPredicateLike() override;

    std::shared_ptr<TessaryMan::PredicateLike> predicateLike() const { return edited_; }
    // Null is ignored.
    void setPredicateLike(std::shared_ptr<TessaryMan::PredicateLike> predicate);

private:
    bool soundsOffered() const;
    void soundsClicked(bool checked);
    void escapeClicked(bool checked);
    void likeExpressionChanged(const QString& text);
    void escapeExpressionChanged(const QString& text);
    void columnGiven() override;
    void okClicked() override;
    void restoreBackup() override;

    QCheckBox* chkSounds_;
    QLineEdit* txtLikeExpression_;
    QCheckBox* chkEscape_;
    QLineEdit* txtEscapeExpression_;
    std::shared_ptr<TessaryMan::PredicateLike> edited_;
    std::unique_ptr<TessaryMan::PredicateLike> backup_;
};

}  // namespace TessaryQCon
