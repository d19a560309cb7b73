#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class QPushButton;
class QTreeWidget;

namespace TessaryUtil {
class History;
}

namespace TessaryQCon {

// The "Command History" dialog: the statements of the session's history,
// each shortened to its first line, and the full statement the user takes
// with Get. Cancel, Escape (acting when the key is released) and the close
// box hand back an empty text.
class frmCommandHistory : public QDialog {
    Q_OBJECT

public:
    explicit frmCommandHistory(QWidget* parent = nullptr);

    // Fills the list with every entry, in the history's order after its read
    // position; the read position is the same afterwards.
    void setCommands(TessaryUtil::History& commands);
    // The statement taken with Get; empty after any other way of closing.
    QString import() const { return import_; }
    void setFont(const QFont& font);

    // A statement as the list shows it: up to its first line break (at most
    // 99 characters), otherwise its first 100 characters, then the dots.
    static QString shortened(const QString& statement);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void get();
    void cancel();
    void resizeControls();

    QTreeWidget* lstCommands_;
    QPushButton* cmdGet_;
    QPushButton* cmdCancel_;
    QStringList entries_;
    QString import_;
};

}  // namespace TessaryQCon
