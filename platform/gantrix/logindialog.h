#pragma once

#include <QDialog>

class QLineEdit;

namespace Gantrix {

// Asks for the user name and password of a connect that lacks them. The
// fields are named "user" and "password" for scripted answers.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(const QString& serverNode, const QString& database, const QString& user, QWidget* parent = nullptr);

    QString user() const;
    QString password() const;

private:
    QLineEdit* user_;
    QLineEdit* password_;
};

}  // namespace Gantrix
