#pragma once

#include <QWidget>

class QLabel;

namespace TessaryDBL {

// The small "SQL Cancel" window shown while a cancelled statement winds down.
class frmSQLCancel : public QWidget {
    Q_OBJECT
public:
    // The one window of the process, created hidden on first use.
    static frmSQLCancel& instance();
    // The window if it was ever created, else null.
    static frmSQLCancel* existing();

    void setMessageText(const QString& text);
    QString messageText() const;

private:
    frmSQLCancel();
    QLabel* lblMessage_;
};

}  // namespace TessaryDBL
