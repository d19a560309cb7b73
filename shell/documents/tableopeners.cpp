/*
 * Opens document windows around the table editor for a new, altered, stored or merely shown table.
 * Each opener runs inside the reporter's guard and gives up quietly when the main window, the
 * session or room for another window is lacking. The connection is fetched before any window is
 * loaded, so a failed one leaves no half-built window behind. General setup then goes through the
 * loaded window, while calls particular to the table editor go through tableMember to the control
 * inside it. The window is shown last, when the editor already has its connection, mode and
 * content.
 */
#include "shell/documents/tableopeners.h"

#include "shell/common.h"
#include "shell/documents/openersteps.h"
#include "shell/documents/sqldialogopeners.h"
#include "shell/frmmain.h"
#include "shell/reporter.h"
#include "shell/shellvalues.h"
#include "shell/windowcounters.h"

#include "controls/design/table/tabledefinition.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "management/session/appmanagement.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"

#include <QPointer>

namespace Moravel {

using TessaryDBL::AutoCommitOff;
using TessaryDBL::Connection;
using TessaryDBL::Internal;

namespace {

constexpr char source[] = "Tessary.Common";
constexpr std::int32_t newMode = 0;
constexpr std::int32_t alterMode = 3;

using Table = LoadedDocument<TessaryCDCon::TableDefinition>;

Table loadTableDefinition(frmMain& main)
{
    return loadDocument<TessaryCDCon::TableDefinition>(main, DocumentKind::TableDefinition);
}

// Runs a member of the window on its control.
template <typename Body>
void tableMember(const Table& loaded, const char* procedure, Body&& body)
{
    windowMember(DocumentKind::TableDefinition, procedure, loaded.control, std::forward<Body>(body));
}

// Takes the number from the count that new tables and untitled stored definitions share, with the
// kind's own caption as the title's base.
void numberTableDefinition(DocumentWindow& window)
{
    numberDocument(window, windowCounters().tableDefinitions, QString::fromLatin1(window.kind().caption));
}

// The window's connection in these modes, the session's wait pointer on
// meanwhile; a failure is reported.
std::shared_ptr<Connection> tableConnection(int isoLevel, int sqlMode, int autoCommit)
{
    // Stays null unless openWindowConnection answers true, so callers need to test only the
    // returned pointer.
    std::shared_ptr<Connection> connection;
    const auto open = [&](std::shared_ptr<Connection>& opened) {
        return shell().sessionGlobalInfo->conMan()->getConnection(isoLevel, sqlMode, autoCommit, opened);
    };
    return openWindowConnection(open, connection) ? connection : nullptr;
}

}  // namespace

void openNewTableDefinition(const QString& owner, const QString& table)
{
    reporter().guard(source, "openNewTableDefinition", [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        // The limit is asked last, only when there is a main window and a session to open a window
        // for.
        if (!main || !globalInfo || windowLimitReached())
            return;
        // Lives until the guarded body is left, so the early returns below also end the
        // "Connecting ..." text.
        const ConnectingState connecting;
        const auto manager = globalInfo->conMan();
        std::shared_ptr<Connection> connection;
        const auto open = [&](std::shared_ptr<Connection>& opened) {
            const int isoLevel = globalInfo->userProfile()->appManagment()->isoLevel();
            // For an exclusive user the first operand is false, so getConnection is not called and
            // `opened` stays as it was.
            return manager->isNotExclusive() && manager->getConnection(isoLevel, Internal, AutoCommitOff, opened);
        };
        // The main window is tested a second time because it may be gone once the connection
        // attempt returns; the QPointer is null then, and the dereference below needs it.
        if (!openWindowConnection(open, connection) || !main)
            return;
        const Table loaded = loadTableDefinition(*main);
        numberTableDefinition(*loaded.window);
        loaded.window->setGlobalInfo(globalInfo);
        loaded.window->setConnection(connection);
        loaded.window->setStoredFileContent(nullptr);
        tableMember(loaded, "InitializeNewTable", [&](auto& editor) { editor.initializeNewTable(); });
        tableMember(loaded, "P_Let mode", [&](auto& editor) { editor.setMode(newMode); });
        // The template comes after initializeNewTable, which sets up the empty definition it
        // fills. Both names are needed: an owner without a table, or the reverse, gives a plain
        // new table.
        if (!owner.isEmpty() && !table.isEmpty())
            tableMember(loaded, "loadTableDefByTable", [&](auto& editor) { editor.loadTableDefByTable(owner, table); });
        loaded.window->showDocument();
        if (loaded.window->isVisible())
            loaded.window->setFocus();
        setState(QString(), false);
    });
}

void openAlterTableDefinition(const QString& tableName, const QString& owner, TessaryMan::CvItemType itemType)
{
    reporter().guard(source, "openAlterTableDefinition", [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        if (!main || !globalInfo || windowLimitReached())
            return;
        // The isolation level is fixed here, whereas a new table takes it from the user's profile.
        const auto connection = tableConnection(TessaryDBL::Committed, Internal, AutoCommitOff);
        if (!connection || !main)
            return;
        const Table loaded = loadTableDefinition(*main);
        // Mode 3 is set before initializeAlterTable reads the table, so the editor already knows
        // that it is altering one.
        tableMember(loaded, "P_Let mode", [&](auto& editor) { editor.setMode(alterMode); });
        // Counts apart from new tables: opening an altered table does not use up a number of
        // theirs.
        numberDocument(*loaded.window, windowCounters().alterTableDefinitions,
                       QStringLiteral("Alter Table Definition"));
        loaded.window->setConnection(connection);
        loaded.window->setGlobalInfo(globalInfo);
        loaded.window->setStoredFileContent(nullptr);
        tableMember(loaded, "InitializeAlterTable",
                    [&](auto& editor) { editor.initializeAlterTable(tableName, owner, itemType); });
        loaded.window->showDocument();
    });
}

void openStoredTableDefinition(std::shared_ptr<TessaryMan::StoredFileContent> content)
{
    reporter().guard(source, "openStoredTableDefinition", [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        if (!main || !globalInfo || !content || windowLimitReached())
            return;
        // The levels come from the content itself, which is why it is tested for null above,
        // before anything is read from it.
        const auto connection = tableConnection(content->isoLevel(), content->sqlMode(), AutoCommitOff);
        if (!connection || !main)
            return;
        const Table loaded = loadTableDefinition(*main);
        loaded.window->setConnection(connection);
        tableMember(loaded, "P_Let mode", [&](auto& editor) { editor.setMode(newMode); });
        loaded.window->setGlobalInfo(globalInfo);
        // The file name decides the role of the content. Without one, only its query serves as a
        // template, so the window is numbered as untitled and is given no stored file; with one,
        // the window becomes that draft and takes no number.
        if (content->fileName().isEmpty()) {
            numberTableDefinition(*loaded.window);
            loaded.window->setStoredFileContent(nullptr);
            tableMember(loaded, "loadTableDefByStoredQuery",
                        [&](auto& editor) { editor.loadTableDefByStoredQuery(content); });
        } else {
            loaded.window->setStoredFileContent(content);
        }
        loaded.window->showDocument();
    });
}

// The item type is left unnamed because it changes nothing here: a system table takes the same
// path as a user's own.
void showTableDefinition(const QString& tableName, const QString& owner, TessaryMan::CvItemType)
{
    reporter().guard(source, "showTableDefinition", [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        if (!main || !globalInfo || windowLimitReached())
            return;
        const auto manager = globalInfo->conMan();
        const auto connection =
            tableConnection(manager->driverIsoLevel(), manager->driverSQLMode(), TessaryDBL::AutoCommitOn);
        if (!connection || !main)
            return;
        const Table loaded = loadTableDefinition(*main);
        // A shown table uses mode 0 like a new one; initializeShowTable below is what makes it
        // something to look at only.
        tableMember(loaded, "P_Let mode", [&](auto& editor) { editor.setMode(newMode); });
        loaded.window->setConnection(connection);
        // The title is built from the names instead of a count, so owner "A" and table "B" give
        // "Show Table Definition - A.B".
        loaded.window->setWindowTitle(QStringLiteral("Show Table Definition - ") + owner + QLatin1Char('.')
                                      + tableName);
        loaded.window->setGlobalInfo(globalInfo);
        loaded.window->setStoredFileContent(nullptr);
        tableMember(loaded, "InitializeShowTable", [&](auto& editor) { editor.initializeShowTable(tableName, owner); });
        loaded.window->showDocument();
    });
}

}  // namespace Moravel
