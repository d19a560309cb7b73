// The main window's answers to the events of its catalog pane: each event
// opens a document window through the openers, or writes the state panel.
#include "shell/frmmain.h"

#include "shell/common.h"
#include "shell/documentopeners.h"
#include "shell/reporter.h"

#include "dblayer/enums.h"
#include "management/session/storedfilecontent.h"

#include <QAction>

namespace Moravel {

using TessaryMan::CvItemType;

namespace {

constexpr char source[] = ".frmMain";

using Name = const QString&;
using Content = DocumentOpeners::Content;
using Table = DocumentOpeners::Table;

// Connects the pane's events to the main window, one helper per kind of
// handler; each handler reports its own unexpected errors under its name.
class CatalogEvents {
public:
    CatalogEvents(CatalogPane& pane, frmMain& form) : pane_(pane), form_(form) {}

    // An event that opens windows is a command, refused while one runs.
    template <typename Signal, typename Body>
    void command(Signal signal, const char* name, Body body)
    {
        QObject::connect(&pane_, signal, &form_, [form = &form_, name, body](auto&&... arguments) {
            form->runCommand(name, [&] { body(arguments...); });
        });
    }
    // An event that only reports, never refused.
    template <typename Signal, typename Body>
    void notice(Signal signal, const char* name, Body body)
    {
        QObject::connect(&pane_, signal, &form_, [name, body](auto&&... arguments) {
            reporter().guard(source, name, [&] { body(arguments...); });
        });
    }
    // An event with a handler of the main window's own.
    template <typename Signal, typename Handler>
    void forward(Signal signal, Handler handler)
    {
        QObject::connect(&pane_, signal, &form_,
                         [form = &form_, handler](auto&&... arguments) { (form->*handler)(arguments...); });
    }

private:
    CatalogPane& pane_;
    frmMain& form_;
};

}  // namespace

void frmMain::connectCatalogEvents()
{
    using CP = CatalogPane;
    CatalogEvents on(*ctlCM_, *this);
    DocumentOpeners& open = openers_;
    on.notice(&CP::MouseMove, "ctlCM_MouseMove", [this](int, int, double, double) { resetMousePointer(); });
    on.notice(&CP::MouseDown, "ctlCM_MouseDown",
              [this](int, int, double, double) { button(QStringLiteral("Execute"))->setEnabled(true); });
    on.forward(&CP::NodeDBlClick, &frmMain::ctlCM_NodeDBlClick);
    on.command(&CP::NewTable, "ctlCM_NewTable", [&open] { open.openNewTableDefinition(QString(), QString()); });
    on.command(&CP::NewTableDef, "ctlCM_NewTableDef",
               [&open](Name owner, Name name) { open.openNewTableDefinition(owner, name); });
    on.command(&CP::NewViewDef, "ctlCM_NewViewDef", [&open](Name owner, Name name) {
        if (owner.isEmpty() || name.isEmpty())
            open.openNewViewDefinition(nullptr);
        else
            open.openViewDefinition(name, owner, true);
    });
    on.command(&CP::NewSequenceDef, "ctlCM_NewSequenceDef",
               [&open](Name owner, Name name) { open.openSequenceDefinition(name, owner, true); });
    on.command(&CP::NewIndex, "ctlCM_NewIndex", [&open](Name owner, Name name, Name property, CvItemType) {
        open.openIndexDefinition(name, owner, property, true);
    });
    on.command(&CP::NewSynonym, "ctlCM_NewSynonym",
               [&open](Name owner, Name name, Name, CvItemType) { open.openSynonymDefinition(name, owner, true); });
    on.command(&CP::AlterTable, "ctlCM_AlterTable", [&open](Name owner, Name name) {
        open.openAlterTableDefinition(name, owner, TessaryMan::cmTable);
    });
    on.command(&CP::ShowTable, "ctlCM_ShowTable",
               [&open](Name owner, Name name) { open.showTableDefinition(name, owner, TessaryMan::cmTable); });
    on.forward(&CP::ShowSystem, &frmMain::ctlCM_ShowSystem);
    on.command(&CP::ShowView, "ctlCM_ShowView",
               [&open](Name owner, Name name) { open.openViewDefinition(name, owner, false); });
    on.command(&CP::ShowSequence, "ctlCM_ShowSequence",
               [&open](Name owner, Name name) { open.openSequenceDefinition(name, owner, false); });
    on.command(&CP::ShowTrigger, "ctlCM_ShowTrigger",
               [&open](Name owner, Name name, Name table) { open.openTriggerDefinition(owner, name, table); });
    on.command(&CP::ShowSchema, "ctlCM_ShowSchema",
               [&open](Name owner, Name name, Name property) { open.showSchema(owner, name, property); });
    on.command(&CP::ShowDBProc, "ctlCM_ShowDBProc",
               [&open](Name owner, Name name, std::int32_t) { open.openDBProcInfo(owner, name); });
    on.command(&CP::ShowIndex, "ctlCM_ShowIndex",
               [&open](Name owner, Name name, Name table) { open.openIndexDefinition(name, owner, table, false); });
    on.command(&CP::ShowSynonym, "ctlCM_ShowSynonym",
               [&open](Name owner, Name name) { open.openSynonymDefinition(name, owner, false); });
    on.forward(&CP::HereIsAStoredFile, &frmMain::ctlCM_HereIsAStoredFile);
    on.forward(&CP::ShowContentOfDBObject, &frmMain::ctlCM_ShowContentOfDBObject);
    on.command(&CP::SendToSqlDialog, "ctlCM_SendToSqlDialog",
               [&open](Name text) { open.openNewSQLDialog(TessaryDBL::AutoCommitOn, text); });
    on.command(&CP::SendToVisualQuery, "ctlCM_SendToVisualQuery",
               [&open](Table table) { open.openNewVisualQuery(table); });
    on.command(&CP::SendToFormDialog, "ctlCM_SendToFormDialog",
               [&open](Table table) { open.openNewFormDialog(table); });
    on.command(&CP::SendStoredObjectToVisualQuery, "ctlCM_SendStoredObjectToVisualQuery",
               [&open](Content content) { open.openVisualQuery(content); });
    on.command(&CP::SendStoredObjectToFormDialog, "ctlCM_SendStoredObjectToFormDialog",
               [&open](Content content) { open.openFormDialog(content); });
    on.command(&CP::SendToViewDefinition, "ctlCM_SendToViewDefinition",
               [&open](Content content) { open.openNewViewDefinition(content); });
    on.command(&CP::SendToTableDefinition, "ctlCM_SendToTableDefinition",
               [&open](Content content) { open.openStoredTableDefinition(content); });
    // The results end the catalog's own statement, which may run as a
    // command (Execute): never refused.
    on.notice(&CP::ShowResults, "ctlCM_ShowResults",
              [&open](const ResultList& results, Name caption, std::int32_t mode) {
                  open.showResults(results, caption, mode, QString(), QString());
              });
    on.notice(&CP::SetState, "ctlCM_SetState",
              [](Name state, bool withTimer) { Moravel::setState(state, withTimer); });
    // The catalog taking the focus arms Execute for its stored objects.
    ctlCM_->installEventFilter(this);
    ctlCM_->setMouseTracking(true);
}

void frmMain::ctlCM_NodeDBlClick(const QString& owner, const QString& name, const QString& property,
                                 CvItemType itemType)
{
    runCommand("ctlCM_NodeDBlClick", [&] {
        busy([&] {
            using namespace TessaryMan;
            switch (itemType) {
            case cmTable:
                openers_.showTableDefinition(name, owner, cmTable);
                break;
            case cmView:
                openers_.openViewDefinition(name, owner, false);
                break;
            case cmSystem:
                if (property == QLatin1String("VIEW"))
                    openers_.openViewDefinition(name, owner, false);
                else if (property == QLatin1String("TABLE"))
                    openers_.showTableDefinition(name, owner, cmSystem);
                else if (property == QLatin1String("SYNONYM"))
                    openers_.openSynonymDefinition(name, owner, false);
                break;
            case cmSynonym:
                openers_.openSynonymDefinition(name, owner, false);
                break;
            case cmUser:
                openers_.showUser(owner, name);
                break;
            case cmUserGroup:
                openers_.showUserGroup(owner, name);
                break;
            case cmIndex:
                openers_.openIndexDefinition(name, owner, property, false);
                break;
            case cmSequence:
                openers_.openSequenceDefinition(name, owner, false);
                break;
            case cmDBProcInt:
            case cmDBProcExt:
                openers_.openDBProcInfo(owner, name);
                break;
            case cmTrigger:
                openers_.openTriggerDefinition(owner, name, property);
                break;
            case cmSchema:
                openers_.showSchema(owner, name, property);
                break;
            default:
                break;
            }
        });
    });
}

void frmMain::ctlCM_ShowSystem(const QString& owner, const QString& name, std::int32_t itemType)
{
    runCommand("ctlCM_ShowSystem", [&] {
        using namespace TessaryMan;
        switch (itemType) {
        case cmTable:
            openers_.showTableDefinition(name, owner, cmSystem);
            break;
        case cmView:
            openers_.openViewDefinition(name, owner, false);
            break;
        case cmSynonym:
            openers_.openSynonymDefinition(name, owner, false);
            break;
        case cmUser:
            openers_.showUser(owner, name);
            break;
        case cmUserGroup:
            openers_.showUserGroup(owner, name);
            break;
        default:
            break;
        }
    });
}

void frmMain::ctlCM_HereIsAStoredFile(std::shared_ptr<TessaryMan::StoredFileContent> content)
{
    runCommand("ctlCM_HereIsAStoredFile", [&] {
        if (!content)
            return;
        using namespace TessaryMan;
        switch (content->fileType()) {
        case fileTypeStatement:
            openers_.openSQLDialog(content);
            break;
        case fileTypeVisualQuery:
            openers_.openVisualQuery(content);
            break;
        case fileTypeQueryByExample:
            openers_.openFormDialog(content);
            break;
        case fileTypeDraftTable:
            openers_.openStoredTableDefinition(content);
            break;
        default:
            break;
        }
    });
}

void frmMain::ctlCM_ShowContentOfDBObject(const QString& owner, const QString& name, const QString&,
                                          CvItemType itemType)
{
    runCommand("ctlCM_ShowContentOfDBObject", [&] {
        busy([&] {
            if ((itemType >= TessaryMan::cmTable && itemType <= TessaryMan::cmSystem)
                || itemType == TessaryMan::cmSynonym)
                openers_.showContent(owner, name);
        });
    });
}

}  // namespace Moravel
