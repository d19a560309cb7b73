/*
 * Opens Visual Query and Form Dialog windows, either new ones, optionally on a table, or ones
 * filled from a stored object. The four openers share one path: check session, main window and
 * window limit, get a connection, load the window, fill it and show it. The connection is made
 * before the window, so a failed one leaves no window behind and uses up no number. The order in
 * which a loaded window gets its session, connection, caption and content differs between the
 * openers, and for the forms it decides which caption they keep.
 */
#include "shell/documents/queryopeners.h"

#include "shell/common.h"
#include "shell/documents/openersteps.h"
#include "shell/documents/sqldialogopeners.h"
#include "shell/frmmain.h"
#include "shell/reporter.h"
#include "shell/shellvalues.h"
#include "shell/strings.h"
#include "shell/windowcounters.h"

#include "controls/query/formdialog/qbe.h"
#include "controls/query/visualquery/visualquery.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/enums.h"
#include "management/session/appmanagement.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"

#include <QPointer>

namespace Moravel {

using TessaryDBL::Connection;

namespace {

constexpr char source[] = "Tessary.Common";

// The kind's plain caption, which numberDocument extends: a caption "X" with its counter at 4
// becomes "X 5".
QString kindCaption(const DocumentWindow& window)
{
    return QString::fromLatin1(window.kind().caption);
}

// A new window's connection, at the profile's level for new windows, with
// no wait pointer; a failure only shows in the state panel.
std::shared_ptr<Connection> newWindowConnection(TessaryMan::GlobalInfo& globalInfo)
{
    std::shared_ptr<Connection> connection;
    // Read from the profile at each call, so a changed level applies to the next window opened.
    const int isoLevel = globalInfo.userProfile()->appManagment()->isoLevel();
    if (globalInfo.conMan()->getConnection(isoLevel, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, connection))
        return connection;
    // Unlike storedWindowConnection, this shows no message box; the null answer just makes the
    // opener stop.
    setState(QString::fromLatin1(connectionFailedText), true);
    return nullptr;
}

// A stored object's window's connection, in the object's modes but always
// with auto commit on.
std::shared_ptr<Connection> storedWindowConnection(TessaryMan::GlobalInfo& globalInfo,
                                                   const TessaryMan::StoredFileContent& content)
{
    std::shared_ptr<Connection> connection;
    const auto open = [&](std::shared_ptr<Connection>& opened) {
        return globalInfo.conMan()->getConnection(content.isoLevel(), content.sqlMode(), TessaryDBL::AutoCommitOn,
                                                  opened);
    };
    // openWindowConnection has already reported a connection that was made but failed to open, so
    // callers only test for null. The connection is dropped on failure, even when `open` left an
    // object in it.
    return openWindowConnection(open, connection) ? connection : nullptr;
}

}  // namespace

void openNewVisualQuery(const std::shared_ptr<TessaryMan::TableObject>& table)
{
    reporter().guard(source, "openNewVisualQuery", [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        // The limit is tested last, so it is asked only when a window could be opened at all.
        if (!main || !globalInfo || windowLimitReached())
            return;
        const auto connection = newWindowConnection(*globalInfo);
        // The main window is tested again because it is dereferenced next; the QPointer reads null
        // if it was destroyed while the connection was being made.
        if (!connection || !main)
            return;
        auto [window, control] = loadDocument<TessaryQCon::VisualQuery>(*main, DocumentKind::VisualQuery);
        window->setGlobalInfo(globalInfo);
        // Numbers are taken only here, after the connection succeeded, so failed attempts leave no
        // gaps.
        numberDocument(*window, windowCounters().visualQueries, kindCaption(*window));
        window->setConnection(connection);
        // Null content makes this a new design; the table is handed over afterwards, on the
        // connection set above.
        window->setStoredFileContent(nullptr);
        // Runs under a guard of its own: an error while taking the table is reported for the
        // Visual Query window, and the window is still shown.
        windowMember(DocumentKind::VisualQuery, "setDBOTable", control, [&](auto& vq) { vq.setDBOTable(table); });
        window->showDocument();
    });
}

void openVisualQuery(std::shared_ptr<TessaryMan::StoredFileContent> content)
{
    reporter().guard(source, "openVisualQuery", [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        if (!main || !globalInfo || !content || windowLimitReached())
            return;
        // The connection depends on the content's isolation level and SQL mode, so the null test
        // on `content` above must come first.
        const auto connection = storedWindowConnection(*globalInfo, *content);
        if (!connection || !main)
            return;
        DocumentWindow* window = loadDocument<TessaryQCon::VisualQuery>(*main, DocumentKind::VisualQuery).window;
        // The design reads its tables through the connection as it takes the content.
        window->setConnection(connection);
        window->setGlobalInfo(globalInfo);
        window->setStoredFileContent(content);
        // Only a design without a name uses a number; a named one leaves the counter alone. Here
        // the numbering may follow the content, unlike in openFormDialog.
        if (content->fileName().isEmpty())
            numberDocument(*window, windowCounters().visualQueries, kindCaption(*window));
        window->showDocument();
    });
}

void openNewFormDialog(const std::shared_ptr<TessaryMan::TableObject>& table)
{
    reporter().guard(source, "openNewFormDialog", [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        if (!main || !globalInfo || windowLimitReached())
            return;
        const auto connection = newWindowConnection(*globalInfo);
        if (!connection || !main)
            return;
        // `control` is a QPointer to the form that the window owns, kept because the table is set
        // on the form itself and not through the window.
        auto [window, control] = loadDocument<TessaryQCon::QBE>(*main, DocumentKind::FormDialog);
        // The form takes the caption as it is now for the one it shows.
        numberDocument(*window, windowCounters().formDialogs, kindCaption(*window));
        window->setGlobalInfo(globalInfo);
        window->setConnection(connection);
        window->setStoredFileContent(nullptr);
        // Comes after the connection and the null content, so the form is set up as a new one
        // before it gets its table. A failure here is reported apart and does not stop the window
        // from showing.
        windowMember(DocumentKind::FormDialog, "setDBOTable", control, [&](auto& qbe) { qbe.setDBOTable(table); });
        window->showDocument();
    });
}

void openFormDialog(std::shared_ptr<TessaryMan::StoredFileContent> content)
{
    reporter().guard(source, "openFormDialog", [&] {
        QPointer<frmMain> main = mainForm();
        const auto globalInfo = shell().sessionGlobalInfo;
        if (!main || !globalInfo || !content || windowLimitReached())
            return;
        const auto connection = storedWindowConnection(*globalInfo, *content);
        if (!connection || !main)
            return;
        DocumentWindow* window = loadDocument<TessaryQCon::QBE>(*main, DocumentKind::FormDialog).window;
        // The connection is in place before the content arrives, as in openVisualQuery.
        window->setConnection(connection);
        window->setGlobalInfo(globalInfo);
        // Numbered before the content: a form without a name keeps the
        // caption it finds for every later run of its query.
        if (content->fileName().isEmpty())
            numberDocument(*window, windowCounters().formDialogs, kindCaption(*window));
        window->setStoredFileContent(content);
        window->showDocument();
    });
}

}  // namespace Moravel
