/*
 * Runs statements on the session connection and shows their rows in Result windows. The functions
 * for tables, users, groups and schemas only build a SELECT and pass it to executeStatement, which
 * drops results without rows by way of foundRows and gives the rest to showResults. Those builders
 * ignore executeStatement's answer, so a statement that fails still gives true. Except for
 * foundRows, each public function runs under the reporter's guard, with false as the answer after
 * an unexpected error.
 */
#include "shell/documents/resultopeners.h"

#include "shell/documents/documentwindow.h"
#include "shell/documents/showresult.h"
#include "shell/frmmain.h"
#include "shell/reporter.h"
#include "shell/shellvalues.h"
#include "shell/waitpointer.h"

#include "controls/catalogview/catalogqueries.h"
#include "dblayer/connection.h"
#include "dblayer/enums.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "management/query/breakstatement.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "util/functions.h"
#include "util/prompt.h"

#include <QPointer>

namespace Moravel {

using TessaryUtil::Functions;

namespace {

constexpr char source[] = "Tessary.Common";
constexpr int captionLimit = 60;

// The three dots count towards the limit: 60 characters stay as they are, while 61 become the
// first 57 plus "...", again 60.
QString shortCaption(const QString& caption)
{
    return caption.size() > captionLimit ? caption.left(captionLimit - 3) + QStringLiteral("...") : caption;
}

}  // namespace

bool foundRows(TessaryDBL::Result& result)
{
    // A count of zero or more is already known, so no row is fetched and the result stays as it
    // was opened. A negative count means unknown and leads to the trial fetch.
    if (result.rowCount() >= 0)
        return !result.noRows();
    const bool fetched = result.fetch();
    if (fetched && !result.noRows())
        return result.reopen();
    result.closeResult();
    return false;
}

bool showResults(const ResultList& results, const QString& caption, std::int32_t resultMode,
                 const QString& startTime, const QString& endTime)
{
    return reporter().guard(source, "showResults", [&] {
        QPointer<frmMain> main = mainForm();
        // Having nothing to show is no error, hence true.
        if (results.isEmpty() || !main)
            return true;
        auto control = std::make_unique<ShowResultControl>();
        // Taken before the move below, which empties `control`; the window owns the object from
        // then on, and `held` only reaches the Result members.
        ShowResultControl* held = control.get();
        auto* window = new DocumentWindow(*main, DocumentKind::Result, std::move(control));
        window->setGlobalInfo(shell().sessionGlobalInfo);
        held->setResultMode(resultMode);
        // Mode and results must be set before showResult, which is given nothing but the times.
        held->setResults(results);
        window->setWindowTitle(shortCaption(caption));
        held->showResult(startTime, endTime);
        window->showDocument();
        return true;
    }, false);
}

bool executeStatement(const QString& statement)
{
    return reporter().guard(source, "executeStatement", [&] {
        const auto globalInfo = shell().sessionGlobalInfo;
        const auto connection = shell().sessionConnection;
        if (!globalInfo || !connection)
            return false;
        const auto profile = globalInfo->userProfile();
        // No comment markers: a generated statement is one statement, whatever its names hold.
        TessaryMan::BreakStatement runner;
        runner.setConnection(connection);
        // The profile's clipped view chooses the mode in which the statement is run.
        runner.setResultMode(profile->clippedResultView() ? TessaryDBL::brivaneVirtualMode
                                                          : TessaryDBL::brivaneSimpleMode);
        runner.setStatement(statement);
        runner.setAsyncExecute(profile->asyncExecute());
        runner.setAsyncExecuteWaitTime(profile->asyncExecuteWaitTime());
        TessaryMan::BreakStatement::Results results;
        // Declared outside the block so that the wait pointer ends with the run, before the rows
        // are examined or a message box opens.
        bool ran = false;
        {
            WaitPointer wait(globalInfo->hourglass());
            ran = runner.executeStatements(results, TessaryDBL::Internal);
        }
        if (!ran)
            return false;
        // Results without rows are removed one by one: if a run gives three and one is empty, the
        // window gets the other two.
        results.removeIf([](const auto& result) { return !foundRows(*result); });
        if (results.isEmpty()) {
            // The statement itself ran, so this is a message and not a failure, and the answer is
            // true.
            TessaryUtil::messageBox(connection->error().text() + QStringLiteral(" No Result."));
            return true;
        }
        // The statement serves as the caption, shortened in showResults; the empty times mean that
        // no execution time is shown.
        return showResults(results, statement, TessaryDBL::brivaneVirtualMode, QString(), QString());
    }, false);
}

bool showContent(const QString& owner, const QString& name)
{
    return reporter().guard(source, "showContent", [&] {
        QString statement = QStringLiteral("SELECT * FROM ");
        // Owner and name are quoted separately, with the dot between them outside the quotes. An
        // empty owner leaves the name unqualified.
        if (!owner.isEmpty())
            statement += Functions::quoteIdentifier(owner) + QLatin1Char('.');
        executeStatement(statement + Functions::quoteIdentifier(name));
        return true;
    }, false);
}

bool showUserGroup(const QString& owner, const QString& groupName)
{
    return reporter().guard(source, "showUserGroup", [&] {
        // The last condition keeps only rows with an empty USERNAME, so rows that carry both this
        // group and a user name are left out.
        executeStatement(QStringLiteral("SELECT * FROM domain.users WHERE ")
                         + TessaryCV::isExactly(QStringLiteral("OWNER"), owner) + QStringLiteral(" AND ")
                         + TessaryCV::isExactly(QStringLiteral("GROUPNAME"), groupName)
                         + QStringLiteral(" AND USERNAME = ''"));
        return true;
    }, false);
}

bool showUser(const QString& owner, const QString& userName)
{
    return reporter().guard(source, "showUser", [&] {
        executeStatement(QStringLiteral("SELECT * FROM domain.users WHERE ")
                         + TessaryCV::isExactly(QStringLiteral("OWNER"), owner) + QStringLiteral(" AND ")
                         + TessaryCV::isExactly(QStringLiteral("USERNAME"), userName));
        return true;
    }, false);
}

bool showSchema(const QString& owner, const QString& schemaName, const QString&)
{
    return reporter().guard(source, "showSchema", [&] {
        executeStatement(QStringLiteral("select * FROM domain.schemas WHERE ")
                         + TessaryCV::isExactly(QStringLiteral("owner"), owner) + QStringLiteral(" AND ")
                         + TessaryCV::isExactly(QStringLiteral("schema_name"), schemaName));
        return true;
    }, false);
}

}  // namespace Moravel
