/*
 * Opens SQL Dialog windows and passes the main window's other requests on to the free functions
 * that open the remaining kinds. The SQL openers share one path: check main window, session and
 * window limit, get a connection unless one was passed in, load the window, hand over global info,
 * connection and stored content in that order, then show it. A new dialog can be prepared ahead:
 * prepareNewSQLDialog starts the connection and builds the control, and openNewSQLDialog picks
 * both up. Both sides take their modes from ownConnectionModes, so the two requests agree.
 */
#include "shell/documents/sqldialogopeners.h"

#include "shell/common.h"
#include "shell/documents/documentwindow.h"
#include "shell/documents/dbprocinfo.h"
#include "shell/documents/openersteps.h"
#include "shell/documents/queryopeners.h"
#include "shell/documents/tableopeners.h"
#include "shell/documents/resultopeners.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/reporter.h"
#include "shell/shellvalues.h"
#include "shell/strings.h"
#include "shell/windowcounters.h"

#include "controls/catalogview/catalogqueries.h"
#include "controls/query/sqldialog/directsql.h"
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/session/appmanagement.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/standardicon.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>

#include <optional>

namespace Moravel {

using namespace TessaryDBL;
using TessaryUtil::messageBox;
using TessaryUtil::PromptButtons;
using TessaryUtil::PromptIcon;

namespace {

constexpr char source[] = "Tessary.Common";
constexpr char windowLimitText[] = "-23054 Maximum numbers of windows reached.";
constexpr char userExclusiveText[] = "-23056 User is exclusive.";
constexpr char cannotReadTriggerText[] = "Cannot read trigger definition.";

LoadedDocument<TessaryQCon::DirectSQL> loadSQLDialog(frmMain& main,
                                                     std::unique_ptr<TessaryQCon::DirectSQL> control = nullptr)
{
    return loadDocument<TessaryQCon::DirectSQL>(main, DocumentKind::SQLDialog, std::move(control));
}

// The counter is shared by new dialogs and stored statements without a file name, so both draw
// from one series.
void numberSQLDialog(DocumentWindow& window)
{
    numberDocument(window, windowCounters().sqlDialogs, QString::fromLatin1(window.kind().caption));
}

// A QIcon does not tell which image it was made from, so the key is kept beside it as a property.
void markAutoCommitOff(DocumentWindow& window)
{
    window.frame()->setWindowIcon(sqlAutoCommitOffIcon());
    window.setProperty("iconKey", QString::fromLatin1(sqlAutoCommitOffIconKey));
}

struct ConnectionModes {
    int isoLevel;
    int sqlMode;
};

// The modes of a new SQL Dialog's own connection; none when it has none.
std::optional<ConnectionModes> ownConnectionModes(std::int32_t autoCommit)
{
    const auto& globalInfo = shell().sessionGlobalInfo;
    const auto manager = globalInfo->conMan();
    // A user who is not exclusive gets the profile's modes for either auto commit value. An
    // exclusive user gets the driver's modes with auto commit on and no modes with it off, which
    // sends chooseConnection to the session connection and keeps prepareNewSQLDialog from opening
    // one ahead.
    if (manager->isNotExclusive()) {
        const auto app = globalInfo->userProfile()->appManagment();
        return ConnectionModes{app->isoLevel(), app->sqlMode()};
    }
    if (autoCommit == AutoCommitOn)
        return ConnectionModes{manager->driverIsoLevel(), manager->driverSQLMode()};
    return std::nullopt;
}

// The connection of a new SQL Dialog; false and no connection: no window,
// false with one: it failed to open.
bool chooseConnection(std::int32_t autoCommit, std::shared_ptr<Connection>& connection)
{
    // Asks with the same modes and auto commit value that prepareNewSQLDialog gives to openAhead,
    // so the two calls must stay in step.
    if (const auto modes = ownConnectionModes(autoCommit))
        return shell().sessionGlobalInfo->conMan()->getConnectionOpenedAhead(modes->isoLevel, modes->sqlMode,
                                                                             autoCommit, connection);
    // Reached by an exclusive user with auto commit off. With 3 forms loaded the dialog shares the
    // session connection; with 4 the answer is false and nothing is assigned to connection, which
    // means no window rather than a failed open.
    if (loadedForms().count() < 4) {
        connection = shell().sessionConnection;
        return connection != nullptr;
    }
    return false;
}

// The trigger's definition read on the session connection, or nothing.
std::optional<QString> readTriggerDefinition(const QString& owner, const QString& name, const QString& table,
                                             const Connection& connection)
{
    // The connection argument serves just to pick the column that is compared with the owner; the
    // query itself runs on the session connection.
    const QString statement = QStringLiteral("SELECT definition FROM domain.triggers WHERE ")
                              + TessaryCV::isExactly(QStringLiteral("triggername"), name) + QStringLiteral(" AND ")
                              + TessaryCV::isExactly(schemaOrOwner(connection), owner) + QStringLiteral(" AND ")
                              + TessaryCV::isExactly(QStringLiteral("tablename"), table);
    Result result;
    result.setConnection(shell().sessionConnection);
    // These calls run in this order whatever each one answers, and the value counts when all
    // succeeded and a row with a column came back. Otherwise the caller gets an empty optional,
    // which is not the same as a definition that is an empty string.
    const bool opened = result.openResult(statement, Internal);
    const bool fetched = result.fetch();
    const bool noRows = result.noRows();
    const bool read = result.getData();
    std::optional<QString> definition;
    if (opened && fetched && read && !noRows && !result.columns().isEmpty())
        definition = result.columns().first()->colValue();
    result.closeResult();
    return definition;
}

}  // namespace

QIcon sqlAutoCommitOffIcon()
{
    return TessaryUtil::standardIcon(QStyle::SP_FileDialogListView);
}

bool windowLimitReached()
{
    // Being at the limit still passes: with maxForms at 10, the check lets 10 loaded forms through
    // and stops at 11. The count is taken before the new window is loaded.
    if (loadedForms().count() <= shell().maxForms)
        return false;
    messageBox(QString::fromLatin1(windowLimitText), PromptButtons::Ok, PromptIcon::Critical);
    return true;
}

void openNewSQLDialog(std::int32_t autoCommit, const QString& text, std::unique_ptr<TessaryQCon::DirectSQL> control)
{
    reporter().guard(source, "openNewSQLDialog", [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        // The limit check comes last because it shows a message; with no main window or no session
        // the opener ends silently.
        if (!main || !globalInfo || windowLimitReached())
            return;
        ConnectingState connecting;
        std::shared_ptr<Connection> connection;
        const auto choose = [&](std::shared_ptr<Connection>& opened) { return chooseConnection(autoCommit, opened); };
        // main is a QPointer and is tested again, since the main window may have gone while the
        // connection was being opened.
        if (!openWindowConnection(choose, connection) || !main)
            return;
        auto [window, loaded] = loadSQLDialog(*main, std::move(control));
        numberSQLDialog(*window);
        if (autoCommit == AutoCommitOff)
            markAutoCommitOff(*window);
        window->setGlobalInfo(globalInfo);
        loaded->setStatementList(shell().commandHistory);
        window->setConnection(connection);
        window->setStoredFileContent(nullptr);
        loaded->setText(text);
        window->showDocument();
        if (window->isVisible())
            window->setFocus();
        loaded->refreshFont();
        setState(QString(), false);
    });
}

void openSQLDialog(std::shared_ptr<TessaryMan::StoredFileContent> content)
{
    reporter().guard(source, "openSQLDialog", [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        if (!main || !globalInfo || !content || windowLimitReached())
            return;
        const auto manager = globalInfo->conMan();
        // This message does not end the opening: the connection is still asked for, and the
        // outcome decides whether a window appears.
        if (content->autoCommit() == AutoCommitOff && !manager->isNotExclusive())
            messageBox(QString::fromLatin1(userExclusiveText));
        std::shared_ptr<Connection> connection;
        const auto open = [&](std::shared_ptr<Connection>& opened) {
            return manager->getConnection(content->isoLevel(), content->sqlMode(), content->autoCommit(), opened);
        };
        if (!openWindowConnection(open, connection) || !main)
            return;
        auto [window, control] = loadSQLDialog(*main);
        if (content->autoCommit() == AutoCommitOff)
            markAutoCommitOff(*window);
        window->setGlobalInfo(globalInfo);
        control->setStatementList(shell().commandHistory);
        window->setConnection(connection);
        window->setStoredFileContent(content);
        // Content with a file name is not numbered and uses up no number from the shared counter.
        if (content->fileName().isEmpty())
            numberSQLDialog(*window);
        window->showDocument();
        control->refreshFont();
    });
}

void showDirectSQLAutoCommitOff(std::shared_ptr<Connection> connection)
{
    reporter().guard(source, "showDirectSQLAutoCommitOff", [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        if (!main || !globalInfo || windowLimitReached())
            return;
        auto [window, control] = loadSQLDialog(*main);
        window->setGlobalInfo(globalInfo);
        window->setConnection(connection);
        window->setStoredFileContent(nullptr);
        // Four menu actions of the new window take their enabled state from one action of the main
        // window, so they start out on or off together.
        const bool enabled = main->action("mnuViewNewVisualQuery")->isEnabled();
        for (const char* name :
             {"mnuViewDirectSQL", "mnuViewDirectSQLAC", "mnuViewNewQueryByExample", "mnuViewNewVisualQuery"})
            window->action(QString::fromLatin1(name))->setEnabled(enabled);
        // An exclusive user's window on a connection with auto commit off loses its close button.
        // A null connection skips this step.
        if (connection && connection->autoCommit() == AutoCommitOff && !globalInfo->conMan()->isNotExclusive())
            removeCloseButton(*window);
        window->showDocument();
        // The button also goes while the system tables are not loaded, whatever the connection or
        // the user.
        if (!globalInfo->systemtablesLoaded())
            removeCloseButton(*window);
        if (window->isVisible())
            window->setFocus();
        setState(QString(), false);
    });
}

void openTriggerDefinition(const QString& owner, const QString& name, const QString& table)
{
    reporter().guard(source, "openTriggerDefinition", [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        if (!main || !globalInfo || windowLimitReached())
            return;
        const auto manager = globalInfo->conMan();
        std::shared_ptr<Connection> connection;
        const auto open = [&](std::shared_ptr<Connection>& opened) {
            // This connection is for the new window, in the driver's modes with auto commit on; it
            // plays no part in running the query for the definition.
            return manager->getConnection(manager->driverIsoLevel(), manager->driverSQLMode(), AutoCommitOn, opened);
        };
        if (!openWindowConnection(open, connection))
            return;
        const auto definition = readTriggerDefinition(owner, name, table, *connection);
        if (!definition) {
            // No window takes the connection: it goes at once.
            connection->disconnect();
            messageBox(QString::fromLatin1(cannotReadTriggerText), PromptButtons::Ok, PromptIcon::Critical,
                       QString::fromLatin1(missingInformationTitle));
            return;
        }
        // Tested after the read, so that the branch for a missing definition disconnects even when
        // the main window has gone.
        if (!main)
            return;
        auto [window, control] = loadSQLDialog(*main);
        window->setGlobalInfo(globalInfo);
        control->setStatementList(shell().commandHistory);
        window->setConnection(connection);
        window->setStoredFileContent(nullptr);
        control->setText(*definition);
        window->setWindowTitle(name + QStringLiteral(" for ") + table);
        window->showDocument();
        control->refreshFont();
    });
}

// Defined here, where DirectSQL is a complete type: the header merely declares it, and destroying
// the unique_ptr member needs the full type.
ShellDocumentOpeners::ShellDocumentOpeners() = default;
ShellDocumentOpeners::~ShellDocumentOpeners() = default;

void ShellDocumentOpeners::prepareNewSQLDialog(std::int32_t autoCommit)
{
    reporter().guard(source, "prepareNewSQLDialog", [&] {
        if (!shell().sessionGlobalInfo)
            return;
        // An exclusive user with auto commit off has no modes, so nothing is opened ahead and just
        // the control gets built.
        if (const auto modes = ownConnectionModes(autoCommit))
            shell().sessionGlobalInfo->conMan()->openAhead(modes->isoLevel, modes->sqlMode, autoCommit);
        // Built while the connection logs in: the control is most of the
        // window's making, and needs nothing of the session.
        if (!preparedSQLDialog_)
            preparedSQLDialog_ = std::make_unique<TessaryQCon::DirectSQL>();
    });
}

// Moving the prepared control out leaves the member empty, so the next prepareNewSQLDialog builds
// another. Without preparation a null pointer is passed. If the opener stops early, at the window
// limit for instance, the prepared control is destroyed with the argument.
void ShellDocumentOpeners::openNewSQLDialog(std::int32_t autoCommit, const QString& text)
{
    // The Moravel:: prefix is needed here and in the forwarding methods below: without it the name
    // would find the member function and not the free one.
    Moravel::openNewSQLDialog(autoCommit, text, std::move(preparedSQLDialog_));
}

void ShellDocumentOpeners::openSQLDialog(Content content)
{
    Moravel::openSQLDialog(std::move(content));
}

void ShellDocumentOpeners::showDirectSQLAutoCommitOff(std::shared_ptr<Connection> connection)
{
    Moravel::showDirectSQLAutoCommitOff(std::move(connection));
}

void ShellDocumentOpeners::openTriggerDefinition(const QString& owner, const QString& name, const QString& table)
{
    Moravel::openTriggerDefinition(owner, name, table);
}

void ShellDocumentOpeners::openDBProcInfo(const QString& owner, const QString& name)
{
    Moravel::openDBProcInfo(owner, name);
}

void ShellDocumentOpeners::showContent(const QString& owner, const QString& name)
{
    Moravel::showContent(owner, name);
}

void ShellDocumentOpeners::showUser(const QString& owner, const QString& name)
{
    Moravel::showUser(owner, name);
}

void ShellDocumentOpeners::showUserGroup(const QString& owner, const QString& name)
{
    Moravel::showUserGroup(owner, name);
}

void ShellDocumentOpeners::showSchema(const QString& owner, const QString& name, const QString& property)
{
    Moravel::showSchema(owner, name, property);
}

void ShellDocumentOpeners::showResults(const ResultList& results, const QString& caption, std::int32_t resultMode,
                                       const QString& startTime, const QString& endTime)
{
    Moravel::showResults(results, caption, resultMode, startTime, endTime);
}

// A widget for which documentWindow finds no document window is ignored.
void ShellDocumentOpeners::execute(QWidget& window)
{
    if (DocumentWindow* document = documentWindow(&window))
        document->execute();
}

void ShellDocumentOpeners::openNewVisualQuery(Table table)
{
    Moravel::openNewVisualQuery(table);
}

void ShellDocumentOpeners::openVisualQuery(Content content)
{
    Moravel::openVisualQuery(std::move(content));
}

void ShellDocumentOpeners::openNewFormDialog(Table table)
{
    Moravel::openNewFormDialog(table);
}

void ShellDocumentOpeners::openFormDialog(Content content)
{
    Moravel::openFormDialog(std::move(content));
}

// Owner comes first here but second in openAlterTableDefinition and showTableDefinition. Both are
// QString, so the compiler does not notice a swap.
void ShellDocumentOpeners::openNewTableDefinition(const QString& owner, const QString& table)
{
    Moravel::openNewTableDefinition(owner, table);
}

void ShellDocumentOpeners::openAlterTableDefinition(const QString& name, const QString& owner,
                                                    TessaryMan::CvItemType itemType)
{
    Moravel::openAlterTableDefinition(name, owner, itemType);
}

void ShellDocumentOpeners::openStoredTableDefinition(Content content)
{
    Moravel::openStoredTableDefinition(std::move(content));
}

void ShellDocumentOpeners::showTableDefinition(const QString& name, const QString& owner,
                                               TessaryMan::CvItemType itemType)
{
    Moravel::showTableDefinition(name, owner, itemType);
}

}  // namespace Moravel
