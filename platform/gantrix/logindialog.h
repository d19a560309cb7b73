#pragma once

#include <QDialog>

class QLineEdit;

namespace Gantrix {

// Asks for the login of a connect that lacks the user name or password: the
// server node and database it was given, which the user may change (an empty
// server node is this computer), the user name and the password. The fields
// are named "serverNode", "database", "user" and "password" for scripted
// answers. Its size follows its texts at the fonts of the platform.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    LoginDialog(const QString& serverNode, const QString& database, const QString& user, QWidget* parent = nullptr);

    QString serverNode() const;
    QString database() const;
    QString user() const;
    QString password() const;

private:
    QLineEdit* field(const char* name, const QString& text);
    QLineEdit* firstToFill() const;

    QLineEdit* serverNode_;
    QLineEdit* database_;
    QLineEdit* user_;
    QLineEdit* password_;
};

}  // namespace Gantrix
