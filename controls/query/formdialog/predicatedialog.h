#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace TessaryDBL {
class Column;
}
namespace TessaryUtil {
class StdFont;
}

namespace TessaryQCon {

// The outcome of a predicate dialog left in any way but an accepted OK; file
// dialogs report a cancel with the same number.
inline constexpr int dialogCancelled = 32755;

// What the five predicate dialogs of the Form Dialog share. A dialog edits the
// caller's predicate in place (every keystroke and click is written into it at
// once) and keeps a backup taken when the predicate is given; Cancel, Escape
// and the close box put the backup back. OK is the default button: Enter
// presses it unless another button has the focus. Refusals are silent.
//
// Use: a new dialog for every edit; setFont, the predicate, then
// columnDefinition; run; the dialog and what it references stay valid until
// the caller releases it.
//
// The frame fraPredicate on the left holds the entry controls from top to
// bottom; cmdOk stands above cmdCancel at the top right. The size given in
// twips is the dialog's own area. Unexpected errors are reported with the
// dialog's form name as the source; the dialog stays open.
class PredicateDialog : public QDialog {
    Q_OBJECT

public:
    // Shows the dialog modally through the prompt seam, under its form name:
    // 0 when OK accepted it, dialogCancelled otherwise (also for a run that
    // ended without the dialog being closed).
    int run();

    // The column whose type the rules read. Until it is given, the rules
    // skip their parts that need it, and the OK rules take the column for one
    // that is not a character column.
    void setColumnDefinition(std::shared_ptr<const TessaryDBL::Column> column);
    // The entry boxes and lists take the font; labels, frames, check boxes and
    // buttons keep the dialog's own.
    void setFont(const TessaryUtil::StdFont& font);
    // What the user typed to open the dialog: the entry box that opens with
    // the focus takes it, so no key is lost.
    void setTypedText(const QString& text) { typedText_ = text; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    struct Form {
        const char* name;
        QString caption;
        QSizeF size;  // twips
        QString frameCaption;
        QString okCaption = QStringLiteral("&OK");
        bool listButtons = false;  // cmdAdd above cmdRemove at the bottom right
    };
    PredicateDialog(const Form& form, QWidget* parent);

    // Runs an event rule or member under the form name's error reporting.
    void rule(const char* procedure, const std::function<void()>& body) const;

    bool hasColumn() const { return column_ != nullptr; }
    const std::shared_ptr<const TessaryDBL::Column>& column() const { return column_; }
    // A CHAR or VARCHAR column, for which the empty string is a value.
    bool isCharacterColumn() const;

    QPushButton& cmdOk() const { return *cmdOk_; }
    // Null unless the form has the list buttons.
    QPushButton* cmdAdd() const { return cmdAdd_; }
    QPushButton* cmdRemove() const { return cmdRemove_; }

    // The frame's controls, each appended below the ones before them; a
    // control with a stretch takes the room the others leave.
    void addControl(QWidget* control, int stretch = 0);
    QLabel* addLabel(const char* name, const QString& caption);
    QLineEdit* addTextBox(const char* name);
    QCheckBox* addCheckBox(const char* name, const QString& caption);
    // A control that takes the font of setFont.
    void addEntryControl(QWidget* control) { entryControls_.append(control); }

    // The dialog's part of columnDefinition.
    virtual void columnGiven() {}
    // The OK rule: accepts the dialog or leaves it open.
    virtual void okClicked() = 0;
    // Puts the backups back into the caller's predicates.
    virtual void restoreBackup() = 0;

private:
    const char* formName_;
    std::shared_ptr<const TessaryDBL::Column> column_;
    QPushButton* cmdOk_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdRemove_ = nullptr;
    QGroupBox* frame_ = nullptr;
    QVBoxLayout* frameLayout_ = nullptr;
    QList<QWidget*> entryControls_;
    bool closed_ = false;
    int outcome_ = dialogCancelled;
    QString typedText_;
    QPointer<QLineEdit> typedBox_;
};

}  // namespace TessaryQCon
