/*
 * Wraps the query-by-example form as a hosted control, so that a document window can drive it
 * through the HostedControl interface. The constructor creates the form and relays its signals
 * under the wrapper's own; calls from the window go the other way, straight to the form. The form
 * is held by a QPointer, which turns null when the widget is destroyed. Members that check it then
 * do nothing or answer null; the others need a living form.
 */
#include "shell/documents/qbecontrol.h"

#include "shell/documents/documentkind.h"
#include "shell/reporter.h"

#include "controls/query/formdialog/qbe.h"

namespace Moravel {

QBEControl::QBEControl() : control_(new TessaryQCon::QBE)
{
    control_->setObjectName(QStringLiteral("ctlQueryByExample"));
    connect(control_, &TessaryQCon::QBE::Activate, this, &HostedControl::Activate);
    connect(control_, &TessaryQCon::QBE::MouseMove, this, &HostedControl::MouseMove);
    connect(control_, &TessaryQCon::QBE::ShowSQLInDirectSQL, this, &HostedControl::ShowSQLInDirectSQL);
    // Relayed directly, so handlers connected directly to the wrapper have finished when the
    // form's emit returns. The form can then read the cancelled flag that saveDocument leaves in
    // the session.
    connect(control_, &TessaryQCon::QBE::SaveMe, this, &HostedControl::SaveMe, Qt::DirectConnection);
    connect(control_, &TessaryQCon::QBE::CaptionChanged, this, &HostedControl::CaptionChanged);
}

QWidget* QBEControl::widget() const
{
    return control_;
}

QMenu* QBEControl::menu() const
{
    return control_ ? control_->menu() : nullptr;
}

TessaryQCon::QBE* QBEControl::qbe() const
{
    return control_;
}

void QBEControl::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    control_->setGlobalInfo(std::move(globalInfo));
}

void QBEControl::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    control_->setConnection(std::move(connection));
}

std::shared_ptr<TessaryDBL::Connection> QBEControl::connection() const
{
    return control_ ? control_->connection() : nullptr;
}

void QBEControl::setStoredFileContent(Content content)
{
    control_->setStoredFileContent(std::move(content));
}

HostedControl::Content QBEControl::storedFileContent()
{
    return control_->storedFileContent();
}

void QBEControl::setAppVersion(std::int32_t version)
{
    control_->setAppVersion(version);
}

void QBEControl::setCallingWindow(QWidget* window)
{
    control_->setCallingWindow(window);
}

void QBEControl::execute()
{
    control_->execute();
}

void QBEControl::queryUnload(int& cancel, int unloadMode)
{
    // `cancel` goes through by reference, so the form's refusal to close reaches the caller.
    control_->queryUnload(cancel, unloadMode);
}

void QBEControl::setHostCaption(const QString& caption)
{
    if (control_)
        control_->setHostCaption(caption);
}

void QBEControl::clearUnsavedMark()
{
    if (control_)
        control_->setIsDirty(false);
}

void QBEControl::setDBOTable(const std::shared_ptr<TessaryMan::TableObject>& table)
{
    reporter().guard(documentKind(DocumentKind::FormDialog).errorSource, "setDBOTable", [&] {
        if (control_)
            control_->setDBOTable(table);
    });
}

}  // namespace Moravel
