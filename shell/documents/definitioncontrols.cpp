/*
 * Adapts the definition controls for views, indexes, sequences and synonyms to the interface a
 * document window expects. The base class holds the control through a guarded pointer, passes its
 * signals outwards and hands session, connection and version inwards. Each derived class creates
 * its own control in the constructor and adds typed load calls. These go through one helper, which
 * reports errors under the window's source and skips the call once the control is gone.
 */
#include "shell/documents/definitioncontrols.h"

#include "shell/reporter.h"

#include "controls/design/objects/indexdefinition.h"
#include "controls/design/objects/sequencedefinition.h"
#include "controls/design/objects/synonymdefinition.h"
#include "controls/design/objects/viewdefinition.h"

#include <QLineEdit>

namespace Moravel {

// Expects a newly created control and gives it no parent. The QPointer does not own it either, so
// whoever takes widget() has to see to its lifetime. The error source is kept as a bare pointer,
// and its text must outlive this object.
DefinitionHostedControl::DefinitionHostedControl(TessaryCDCon::DefinitionControl* control, DocumentKind kind,
                                                 const char* name)
    : control_(control), errorSource_(documentKind(kind).errorSource)
{
    control_->setObjectName(QString::fromLatin1(name));
    connect(control_, &TessaryCDCon::DefinitionControl::CloseMe, this, &HostedControl::CloseMe);
    connect(control_, &TessaryCDCon::DefinitionControl::ShowSQLInDirectSQL, this,
            &HostedControl::ShowSQLInDirectSQL);
}

QWidget* DefinitionHostedControl::widget() const
{
    return control_;
}

// Null once the control has been destroyed, as are widget, definitionControl and connection.
QWidget* DefinitionHostedControl::firstBox() const
{
    return control_ ? control_->nameBox() : nullptr;
}

TessaryCDCon::DefinitionControl* DefinitionHostedControl::definitionControl() const
{
    return control_;
}

// Needs a live control, like the other setters and execute; only the getters and the load members
// have an answer for a control that is gone.
void DefinitionHostedControl::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    control_->setGlobalInfo(std::move(globalInfo));
}

void DefinitionHostedControl::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    control_->setConnection(std::move(connection));
}

std::shared_ptr<TessaryDBL::Connection> DefinitionHostedControl::connection() const
{
    return control_ ? control_->connection() : nullptr;
}

void DefinitionHostedControl::setAppVersion(std::int32_t version)
{
    control_->setAppVersion(version);
}

void DefinitionHostedControl::setCallingWindow(QWidget* window)
{
    control_->setCallingWindow(window);
}

void DefinitionHostedControl::execute()
{
    control_->execute();
}

// The test sits inside the guard, right before the call, and without a control the body is skipped
// silently. The bodies capture their arguments by reference, so they must run before this returns
// and must not be stored.
void DefinitionHostedControl::member(const char* procedure, const std::function<void()>& body) const
{
    reporter().guard(errorSource_, procedure, [&] {
        if (control_)
            body();
    });
}

// --- view ---

ViewDefinitionControl::ViewDefinitionControl()
    : DefinitionHostedControl(new TessaryCDCon::ViewDefinition, kind, "ctlViewDefinition")
{
}

// The cast holds because this class's constructor passes a new ViewDefinition to the base; a null
// pointer stays null. The index, sequence and synonym accessors rest on the same rule, so a
// constructor and its cast must change together.
TessaryCDCon::ViewDefinition* ViewDefinitionControl::viewDefinition() const
{
    return static_cast<TessaryCDCon::ViewDefinition*>(definitionControl());
}

void ViewDefinitionControl::setStoredFileContent(Content content)
{
    viewDefinition()->setStoredFileContent(content);
}

// The base class answers null for its content; only views have a draft to return, and null here
// means that the control is gone.
HostedControl::Content ViewDefinitionControl::storedFileContent()
{
    return viewDefinition() ? viewDefinition()->storedFileContent() : nullptr;
}

// Takes the name first, while loadTableDefinition takes the owner first. Both are QString, so the
// compiler does not notice swapped arguments.
void ViewDefinitionControl::loadViewDefinition(const QString& name, const QString& owner)
{
    member("LoadViewDefinition", [&] { viewDefinition()->loadViewDefinition(name, owner); });
}

void ViewDefinitionControl::loadTableDefinition(const QString& owner, const QString& table)
{
    member("LoadTableDefinition", [&] { viewDefinition()->loadTableDefinition(owner, table); });
}

// The caller's own shared pointer is handed on by reference, so it has to stay alive during the
// call.
void ViewDefinitionControl::loadQueryDefByStoredObject(Content& content)
{
    member("LoadQueryDefByStoredObject", [&] { viewDefinition()->loadQueryDefByStoredObject(content); });
}

// --- index ---

IndexDefinitionControl::IndexDefinitionControl()
    : DefinitionHostedControl(new TessaryCDCon::IndexDefinition, kind, "ctlIndexDefinition")
{
}

TessaryCDCon::IndexDefinition* IndexDefinitionControl::indexDefinition() const
{
    return static_cast<TessaryCDCon::IndexDefinition*>(definitionControl());
}

// Calls the control's Ex variant, but errors are reported under the plain member name;
// loadIndexDefinition below likewise calls a method with a different name.
void IndexDefinitionControl::loadColumnDefinition(const QString& owner, const QString& table)
{
    member("LoadColumnDefinition", [&] { indexDefinition()->loadColumnDefinitionEx(owner, table); });
}

void IndexDefinitionControl::loadIndexDefinition(const QString& name, const QString& owner, const QString& table)
{
    member("LoadIndexDefinition", [&] { indexDefinition()->loadIndexDefinition2(name, owner, table); });
}

// --- sequence ---

SequenceDefinitionControl::SequenceDefinitionControl()
    : DefinitionHostedControl(new TessaryCDCon::SequenceDefinition, kind, "ctlSequenceDefinition")
{
}

TessaryCDCon::SequenceDefinition* SequenceDefinitionControl::sequenceDefinition() const
{
    return static_cast<TessaryCDCon::SequenceDefinition*>(definitionControl());
}

// Both texts pass unchanged, so the choice between a new and an existing sequence is left to the
// control.
void SequenceDefinitionControl::loadSequenceDefinition(const QString& name, const QString& owner)
{
    member("LoadSequenceDefinition", [&] { sequenceDefinition()->loadSequenceDefinition(name, owner); });
}

// --- synonym ---

SynonymDefinitionControl::SynonymDefinitionControl()
    : DefinitionHostedControl(new TessaryCDCon::SynonymDefinition, kind, "ctlSynonymDefinition")
{
}

TessaryCDCon::SynonymDefinition* SynonymDefinitionControl::synonymDefinition() const
{
    return static_cast<TessaryCDCon::SynonymDefinition*>(definitionControl());
}

// Table first, then owner, the reverse of loadTableDefinition on the view control.
void SynonymDefinitionControl::spaghetti(const QString& tablename, const QString& owner)
{
    member("spaghetti", [&] { synonymDefinition()->spaghetti(tablename, owner); });
}

void SynonymDefinitionControl::loadSynonymDefinition(const QString& name, const QString& owner)
{
    member("LoadSynonymDefinition", [&] { synonymDefinition()->loadSynonymDefinition(name, owner); });
}

void SynonymDefinitionControl::dragDropActions(const QString& tablename)
{
    member("DragDropActions", [&] { synonymDefinition()->dragDropActions(tablename); });
}

}  // namespace Moravel
