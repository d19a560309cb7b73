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

}  // namespace

void frmMain::connectCatalogEvents()
{
    CatalogPane* pane = ctlCM_;
    DocumentOpeners& open = openers_;
    // Each handler reports its own unexpected errors under ctlCM_<event>;
    // the events that open windows are commands, refused while one runs.
    auto notice = [this](const char* name, auto body) {
        return [this, name, body](auto&&... arguments) {
            reporter().guard(source, name, [&] { body(arguments...); });
        };
    };
    auto handle = [this](const char* name, auto body) {
        return [this, name, body](auto&&... arguments) { runCommand(name, [&] { body(arguments...); }); };
    };
    using CP = CatalogPane;
    QObject::connect(pane, &CP::MouseMove, this,
                     notice("ctlCM_MouseMove", [this](int, int, double, double) { resetMousePointer(); }));
    QObject::connect(pane, &CP::MouseDown, this, notice("ctlCM_MouseDown", [this](int, int, double, double) {
                         button(QStringLiteral("Execute"))->setEnabled(true);
                     }));
    QObject::connect(pane, &CP::NodeDBlClick, this, [this](auto&&... arguments) { ctlCM_NodeDBlClick(arguments...); });
    QObject::connect(pane, &CP::NewTable, this,
                     handle("ctlCM_NewTable", [&open] { open.openNewTableDefinition(QString(), QString()); }));
    QObject::connect(pane, &CP::NewTableDef, this,
                     handle("ctlCM_NewTableDef", [&open](const QString& owner, const QString& name) {
                         open.openNewTableDefinition(owner, name);
                     }));
    QObject::connect(pane, &CP::NewViewDef, this,
                     handle("ctlCM_NewViewDef", [&open](const QString& owner, const QString& name) {
                         if (owner.isEmpty() || name.isEmpty())
                             open.openNewViewDefinition(nullptr);
                         else
                             open.openViewDefinition(name, owner, true);
                     }));
    QObject::connect(pane, &CP::NewSequenceDef, this,
                     handle("ctlCM_NewSequenceDef", [&open](const QString& owner, const QString& name) {
                         open.openSequenceDefinition(name, owner, true);
                     }));
    QObject::connect(pane, &CP::NewIndex, this,
                     handle("ctlCM_NewIndex",
                            [&open](const QString& owner, const QString& name, const QString& property, CvItemType) {
                                open.openIndexDefinition(name, owner, property, true);
                            }));
    QObject::connect(pane, &CP::NewSynonym, this,
                     handle("ctlCM_NewSynonym",
                            [&open](const QString& owner, const QString& name, const QString&, CvItemType) {
                                open.openSynonymDefinition(name, owner, true);
                            }));
    QObject::connect(pane, &CP::AlterTable, this,
                     handle("ctlCM_AlterTable", [&open](const QString& owner, const QString& name) {
                         open.openAlterTableDefinition(name, owner, TessaryMan::cmTable);
                     }));
    QObject::connect(pane, &CP::ShowTable, this,
                     handle("ctlCM_ShowTable", [&open](const QString& owner, const QString& name) {
                         open.showTableDefinition(name, owner, TessaryMan::cmTable);
                     }));
    QObject::connect(pane, &CP::ShowSystem, this, [this](auto&&... arguments) { ctlCM_ShowSystem(arguments...); });
    QObject::connect(pane, &CP::ShowView, this,
                     handle("ctlCM_ShowView", [&open](const QString& owner, const QString& name) {
                         open.openViewDefinition(name, owner, false);
                     }));
    QObject::connect(pane, &CP::ShowSequence, this,
                     handle("ctlCM_ShowSequence", [&open](const QString& owner, const QString& name) {
                         open.openSequenceDefinition(name, owner, false);
                     }));
    QObject::connect(pane, &CP::ShowTrigger, this,
                     handle("ctlCM_ShowTrigger", [&open](const QString& owner, const QString& name,
                                                         const QString& table) {
                         open.openTriggerDefinition(owner, name, table);
                     }));
    QObject::connect(pane, &CP::ShowSchema, this,
                     handle("ctlCM_ShowSchema", [&open](const QString& owner, const QString& name,
                                                        const QString& property) {
                         open.showSchema(owner, name, property);
                     }));
    QObject::connect(pane, &CP::ShowDBProc, this,
                     handle("ctlCM_ShowDBProc", [&open](const QString& owner, const QString& name, std::int32_t) {
                         open.openDBProcInfo(owner, name);
                     }));
    QObject::connect(pane, &CP::ShowIndex, this,
                     handle("ctlCM_ShowIndex", [&open](const QString& owner, const QString& name,
                                                       const QString& table) {
                         open.openIndexDefinition(name, owner, table, false);
                     }));
    QObject::connect(pane, &CP::ShowSynonym, this,
                     handle("ctlCM_ShowSynonym", [&open](const QString& owner, const QString& name) {
                         open.openSynonymDefinition(name, owner, false);
                     }));
    QObject::connect(pane, &CP::HereIsAStoredFile, this,
                     [this](auto&&... arguments) { ctlCM_HereIsAStoredFile(arguments...); });
    QObject::connect(pane, &CP::ShowContentOfDBObject, this,
                     [this](auto&&... arguments) { ctlCM_ShowContentOfDBObject(arguments...); });
    QObject::connect(pane, &CP::SendToSqlDialog, this, handle("ctlCM_SendToSqlDialog", [&open](const QString& text) {
                         open.openNewSQLDialog(TessaryDBL::AutoCommitOn, text);
                     }));
    QObject::connect(pane, &CP::SendToVisualQuery, this,
                     handle("ctlCM_SendToVisualQuery",
                            [&open](DocumentOpeners::Table table) { open.openNewVisualQuery(table); }));
    QObject::connect(pane, &CP::SendToFormDialog, this,
                     handle("ctlCM_SendToFormDialog",
                            [&open](DocumentOpeners::Table table) { open.openNewFormDialog(table); }));
    QObject::connect(pane, &CP::SendStoredObjectToVisualQuery, this,
                     handle("ctlCM_SendStoredObjectToVisualQuery",
                            [&open](DocumentOpeners::Content content) { open.openVisualQuery(content); }));
    QObject::connect(pane, &CP::SendStoredObjectToFormDialog, this,
                     handle("ctlCM_SendStoredObjectToFormDialog",
                            [&open](DocumentOpeners::Content content) { open.openFormDialog(content); }));
    QObject::connect(pane, &CP::SendToViewDefinition, this,
                     handle("ctlCM_SendToViewDefinition",
                            [&open](DocumentOpeners::Content content) { open.openNewViewDefinition(content); }));
    QObject::connect(pane, &CP::SendToTableDefinition, this,
                     handle("ctlCM_SendToTableDefinition",
                            [&open](DocumentOpeners::Content content) { open.openStoredTableDefinition(content); }));
    // The results end the catalog's own statement, which may run as a
    // command (Execute): never refused.
    QObject::connect(pane, &CP::ShowResults, this,
                     notice("ctlCM_ShowResults",
                            [&open](const ResultList& results, const QString& caption, std::int32_t mode) {
                                open.showResults(results, caption, mode, QString(), QString());
                            }));
    QObject::connect(pane, &CP::SetState, this, notice("ctlCM_SetState", [](const QString& state, bool withTimer) {
                         Moravel::setState(state, withTimer);
                     }));
    // The catalog taking the focus arms Execute for its stored objects.
    pane->installEventFilter(this);
    pane->setMouseTracking(true);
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
