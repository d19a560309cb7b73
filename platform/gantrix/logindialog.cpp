#include "platform/gantrix/logindialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace Gantrix {

namespace {

// The fields show a server node this long whole, with room for their frame.
constexpr char longServerNode[] = "database-server.example.com:54321";
constexpr int frameCharacters = 3;

}  // namespace

LoginDialog::LoginDialog(const QString& serverNode, const QString& database, const QString& user, QWidget* parent)
    : QDialog(parent),
      serverNode_(field("serverNode", serverNode)),
      database_(field("database", database)),
      user_(field("user", user)),
      password_(field("password", QString()))
{
    setWindowTitle(tr("Login"));
    serverNode_->setPlaceholderText(tr("host[:port]"));
    password_->setEchoMode(QLineEdit::Password);

    auto* layout = new QFormLayout(this);
    // The dialog takes the size its labels and fields ask for at the fonts in force.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addRow(tr("Server node:"), serverNode_);
    layout->addRow(tr("Database:"), database_);
    layout->addRow(tr("User:"), user_);
    layout->addRow(tr("Password:"), password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
    firstToFill()->setFocus();
}

QString LoginDialog::serverNode() const { return serverNode_->text(); }
QString LoginDialog::database() const { return database_->text(); }
QString LoginDialog::user() const { return user_->text(); }
QString LoginDialog::password() const { return password_->text(); }

QLineEdit* LoginDialog::field(const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, this);
    edit->setObjectName(QString::fromLatin1(name));
    const QFontMetrics metrics = edit->fontMetrics();
    edit->setMinimumWidth(metrics.horizontalAdvance(QString::fromLatin1(longServerNode)) +
                          metrics.averageCharWidth() * frameCharacters);
    return edit;
}

// Without a user name the login starts at the top, unless the server node or
// database was given: then an empty one of them stands for this computer or
// the user's own database.
QLineEdit* LoginDialog::firstToFill() const
{
    if (!user_->text().isEmpty())
        return password_;
    if (serverNode_->text().isEmpty() && database_->text().isEmpty())
        return serverNode_;
    return user_;
}

}  // namespace Gantrix
