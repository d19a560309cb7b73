#include "platform/gantrix/logindialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace Gantrix {

LoginDialog::LoginDialog(const QString& serverNode, const QString& database, const QString& user, QWidget* parent)
    : QDialog(parent), user_(new QLineEdit(user, this)), password_(new QLineEdit(this))
{
    setWindowTitle(tr("Login"));
    user_->setObjectName(QStringLiteral("user"));
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);

    auto* layout = new QFormLayout(this);
    layout->addRow(tr("Server:"), new QLabel(serverNode, this));
    layout->addRow(tr("Database:"), new QLabel(database, this));
    layout->addRow(tr("User:"), user_);
    layout->addRow(tr("Password:"), password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    (user.isEmpty() ? user_ : password_)->setFocus();
}

QString LoginDialog::user() const { return user_->text(); }
QString LoginDialog::password() const { return password_->text(); }

}  // namespace Gantrix
