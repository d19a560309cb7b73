/*
 * Hosts a TableDefinition control in a document window by passing calls down to it and its signals
 * up. Calls that set the mode, hand over stored content, or initialise or load a table run through
 * guardedMember, which reports under the error source of the window's kind; the others go straight
 * to the control.
 */
#include "shell/documents/tabledefinitioncontrol.h"

#include "shell/documents/documentkind.h"
#include "shell/reporter.h"

#include "controls/design/table/tabledefinition.h"

#include <QLineEdit>

namespace Moravel {

namespace {

// Runs a member of the window under the window's error source.
template <typename Body>
void guardedMember(const char* procedure, Body&& body)
{
    reporter().guard(documentKind(DocumentKind::TableDefinition).errorSource, procedure, std::forward<Body>(body));
}

}  // namespace

// The control is made without a parent here and reaches the host through widget(). Signals are
// connected to signals, so a request from the control leaves as one from this object.
TableDefinitionControl::TableDefinitionControl() : control_(new TessaryCDCon::TableDefinition)
{
    using TessaryCDCon::TableDefinition;
    control_->setObjectName(QStringLiteral("ctlTableDefinition"));
    connect(control_, &TableDefinition::CloseMe, this, &HostedControl::CloseMe);
    connect(control_, &TableDefinition::ShowSQLInDirectSQL, this, &HostedControl::ShowSQLInDirectSQL);
    // Direct: the host may replace the draft, and the control takes it back.
    connect(control_, &TableDefinition::SaveMe, this, &HostedControl::SaveMe, Qt::DirectConnection);
}

QWidget* TableDefinitionControl::widget() const
{
    return control_;
}

// Answers nullptr when there is no control, as menu and connection do, so callers have to test the
// result.
QWidget* TableDefinitionControl::firstBox() const
{
    return control_ ? control_->tablenameBox() : nullptr;
}

QMenu* TableDefinitionControl::menu() const
{
    return control_ ? control_->menu() : nullptr;
}

TessaryCDCon::TableDefinition* TableDefinitionControl::tableDefinition() const
{
    return control_;
}

void TableDefinitionControl::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    control_->setGlobalInfo(std::move(globalInfo));
}

void TableDefinitionControl::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    control_->setConnection(std::move(connection));
}

std::shared_ptr<TessaryDBL::Connection> TableDefinitionControl::connection() const
{
    return control_ ? control_->connection() : nullptr;
}

void TableDefinitionControl::setStoredFileContent(Content content)
{
    guardedMember("P_SET storedFileContent", [&] { control_->setStoredFileContent(std::move(content)); });
}

// cancel is passed on by reference, so the control can change the caller's value. Without a
// control it stays as the caller set it.
void TableDefinitionControl::queryUnload(int& cancel, int unloadMode)
{
    if (control_)
        control_->queryUnload(cancel, unloadMode);
}

void TableDefinitionControl::clearUnsavedMark()
{
    if (control_)
        control_->resetDirty();
}

// Needs a living control, as do the setters and the initialising calls.
HostedControl::Content TableDefinitionControl::storedFileContent()
{
    return control_->storedFileContent();
}

void TableDefinitionControl::setAppVersion(std::int32_t version)
{
    control_->setAppVersion(version);
}

void TableDefinitionControl::setCallingWindow(QWidget* window)
{
    control_->setCallingWindow(window);
}

void TableDefinitionControl::execute()
{
    control_->execute();
}

void TableDefinitionControl::setMode(std::int32_t mode)
{
    guardedMember("P_Let mode", [&] { control_->setMode(mode); });
}

void TableDefinitionControl::InitializeNewTable()
{
    guardedMember("InitializeNewTable", [&] { control_->initializeNewTable(); });
}

// Takes the table name first and then the owner, while loadTableDefByTable has them the other way
// round. Both are QString, so a swap still compiles.
void TableDefinitionControl::InitializeAlterTable(const QString& tablename, const QString& owner,
                                                  TessaryMan::CvItemType itemType)
{
    guardedMember("InitializeAlterTable", [&] { control_->initializeAlterTable(tablename, owner, itemType); });
}

void TableDefinitionControl::InitializeShowTable(const QString& tablename, const QString& owner)
{
    guardedMember("InitializeShowTable", [&] { control_->initializeShowTable(tablename, owner); });
}

void TableDefinitionControl::loadTableDefByTable(const QString& sOwner, const QString& sTable)
{
    guardedMember("loadTableDefByTable", [&] { control_->loadTableDefByTable(sOwner, sTable); });
}

// Passes the content on by reference and leaves the caller's object as it is, whereas
// setStoredFileContent moves from its own parameter.
void TableDefinitionControl::loadTableDefByStoredQuery(const Content& oSFC)
{
    guardedMember("loadTableDefByStoredQuery", [&] { control_->loadTableDefByStoredQuery(oSFC); });
}

}  // namespace Moravel
