/*
 * Gives the pool askLogin as its login question; an empty answer means no login, whether no
 * QApplication runs or the dialog ended other than accepted.
 */
#include "dblayer/poollogin.h"

#include "platform/gantrix/gantrix.h"
#include "platform/gantrix/logindialog.h"
#include "util/prompt.h"
#include "util/windowid.h"

#include <QApplication>
#include <QPointer>

namespace TessaryDBL {

namespace {

std::optional<Gantrix::Login> askLogin(const Gantrix::LoginQuestion& question)
{
    // The cast also fails for a plain QCoreApplication or no instance at all, where a widget
    // dialog cannot be created.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    QPointer<QWidget> owner = TessaryUtil::topLevelWindow(question.ownerWindow);
    Gantrix::LoginDialog dialog(question.serverNode, question.database, question.user, owner);
    if (TessaryUtil::prompt().exec(dialog, QString::fromLatin1(Gantrix::LoginDialogName)) != QDialog::Accepted)
        return std::nullopt;
    return Gantrix::Login{dialog.user(), dialog.password(), dialog.database(), dialog.serverNode()};
}

}  // namespace

void installPoolLoginQuestion()
{
    Gantrix::installLoginQuestion(askLogin);
}

}  // namespace TessaryDBL
