/*
 * Passes the document window's calls on to a Visual Query control and the control's signals back
 * out as those of HostedControl. The control is held by a QPointer, which turns null when the
 * widget is destroyed elsewhere. The getters for menu and connection answer null in that case, and
 * the calls that belong to closing do nothing.
 */
#include "shell/documents/visualquerycontrol.h"

#include "shell/documents/documentkind.h"
#include "shell/reporter.h"

#include "controls/query/visualquery/visualquery.h"

namespace Moravel {

VisualQueryControl::VisualQueryControl() : control_(new TessaryQCon::VisualQuery)
{
    using TessaryQCon::VisualQuery;
    control_->setObjectName(QStringLiteral("ctlVisualQuery"));
    connect(control_, &VisualQuery::Activate, this, &HostedControl::Activate);
    connect(control_, &VisualQuery::MouseMove, this, &HostedControl::MouseMove);
    // The control's size enum is turned into the plain int that the shared signal carries.
    connect(control_, &VisualQuery::Resize, this, [this](VisualQuery::controlSize size) { emit Resize(int(size)); });
    connect(control_, &VisualQuery::ShowSQLInDirectSQL, this, &HostedControl::ShowSQLInDirectSQL);
    // A direct connection runs the handlers inside the control's emit, so saving has been handled
    // by the time the control goes on.
    connect(control_, &VisualQuery::SaveMe, this, &HostedControl::SaveMe, Qt::DirectConnection);
}

QWidget* VisualQueryControl::widget() const
{
    return control_;
}

QMenu* VisualQueryControl::menu() const
{
    return control_ ? control_->menu() : nullptr;
}

TessaryQCon::VisualQuery* VisualQueryControl::visualQuery() const
{
    return control_;
}

void VisualQueryControl::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    control_->setGlobalInfo(std::move(globalInfo));
}

void VisualQueryControl::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    control_->setConnection(std::move(connection));
}

std::shared_ptr<TessaryDBL::Connection> VisualQueryControl::connection() const
{
    return control_ ? control_->connection() : nullptr;
}

void VisualQueryControl::setStoredFileContent(Content content)
{
    control_->setStoredFileContent(std::move(content));
}

HostedControl::Content VisualQueryControl::storedFileContent()
{
    return control_->storedFileContent();
}

void VisualQueryControl::setAppVersion(std::int32_t version)
{
    control_->setAppVersion(version);
}

void VisualQueryControl::setCallingWindow(QWidget* window)
{
    control_->setCallingWindow(window);
}

void VisualQueryControl::execute()
{
    control_->execute();
}

void VisualQueryControl::cleanUpTables()
{
    if (control_)
        control_->cleanUpTables();
}

void VisualQueryControl::queryUnload(int& cancel, int unloadMode)
{
    // With the control gone, `cancel` keeps the caller's value and nothing is asked.
    if (control_)
        control_->queryUnload(cancel, unloadMode);
}

void VisualQueryControl::clearUnsavedMark()
{
    if (control_)
        control_->setIsDirty(false);
}

void VisualQueryControl::setDBOTable(const std::shared_ptr<TessaryMan::TableObject>& table)
{
    // Failures are reported under the error source of the Visual Query kind.
    reporter().guard(documentKind(DocumentKind::VisualQuery).errorSource, "setDBOTable", [&] {
        if (control_)
            control_->setDBOTable(table);
    });
}

}  // namespace Moravel
