/*
 * Keeps at most one small message window alive at a time, tracked by a function-local pointer.
 * instance() creates it on demand without showing it, while existing() only looks, so asking
 * whether there is a window never makes one.
 */
#include "dblayer/sqlcancelwindow.h"

#include "dblayer/reporter.h"
#include "util/twips.h"

#include <QLabel>
#include <QPointer>

namespace TessaryDBL {

namespace {

// A QPointer turns null when its widget is destroyed, so existing() then returns null and
// instance() builds a new window instead of using a dangling pointer.
QPointer<frmSQLCancel>& theWindow()
{
    static QPointer<frmSQLCancel> window;
    return window;
}


}  // namespace

frmSQLCancel::frmSQLCancel()
    : QWidget(nullptr, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , lblMessage_(new QLabel(this))
{
    setObjectName(QStringLiteral("frmSQLCancel"));
    setWindowTitle(QStringLiteral("SQL Cancel"));
    // Qt leaves this window out when it decides whether the last window has closed and the
    // application may quit.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(TessaryUtil::Twips::toPixelsX(4920), TessaryUtil::Twips::toPixelsY(960));
    lblMessage_->setObjectName(QStringLiteral("lblMessage"));
    using namespace TessaryUtil::Twips;
    lblMessage_->setGeometry(toPixelsX(216), toPixelsY(216), toPixelsX(4332), toPixelsY(516));
    lblMessage_->setWordWrap(true);
}

frmSQLCancel& frmSQLCancel::instance()
{
    if (!theWindow())
        theWindow() = new frmSQLCancel;
    return *theWindow();
}

frmSQLCancel* frmSQLCancel::existing()
{
    return theWindow();
}

void frmSQLCancel::setMessageText(const QString& text)
{
    guarded("frmSQLCancel", "P_SET Text", [&] { lblMessage_->setText(text); });
}

QString frmSQLCancel::messageText() const
{
    return lblMessage_->text();
}

}  // namespace TessaryDBL
