/*
 * Checks the shell's session-wide helpers on a live connection: whether a statement returns a row,
 * the local root, the marks in the View menus, the loaded forms, the protocol's size limit and the
 * message for a failed connection. The tests work on the main window, session and form list that
 * ConnectedShell provides, so the main window is part of each form count. Executed statements
 * leave their trace in the status window's protocol, which two of the tests read back.
 */
#include "shell/common.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/shellvalues.h"
#include "shell/statuswindow.h"
#include "shell/strings.h"

#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/functions.h"
#include "connectedshell.h"
#include "fakes.h"
#include "management/session/globalinfo.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace Moravel;
using namespace TessaryDBL;

using ShellTest::ConnectedShell;

namespace {

TEST_F(ConnectedShell, CheckResultAnswersWhetherAStatementReturnsARow)
{
    const struct {
        const char* statement;
        bool row;
    } cases[] = {{"SELECT 1", true},
                 {"SELECT 1 WHERE false", false},
                 {"SELECT tablename FROM domain.tables WHERE tablename = 'NO SUCH TABLE'", false},
                 {"SELECT * FROM \"no such table\"", false}};
    // A failing statement answers false just like one without rows. The difference shows in the
    // protocol, not in the result.
    for (const auto& c : cases)
        EXPECT_EQ(checkResult(c.statement), c.row) << c.statement;
    // The database layer logged the failing statement.
    EXPECT_TRUE(main.ctlStatusWindow()->protWindow()->text().contains("no such table"));
}

TEST_F(ConnectedShell, AConnectionToPostgreSQLNamesItsOwnerColumnSchema)
{
    EXPECT_EQ(schemaOrOwner(*shell().sessionConnection), "schema");
}

TEST_F(ConnectedShell, TheLocalRootLosesTheConnectedDatabaseOnlyWhenItEndsWithItExactly)
{
    const QString database = shell().sessionGlobalInfo->conMan()->dataBase();
    const struct {
        QString path, result;
    } cases[] = {{"C:\\Data\\" + database, "C:/Data/"},
                 {"/srv/" + database.toUpper() + "X", "/srv/" + database.toUpper() + "X"},
                 {"/srv/" + database + "/", "/srv/" + database + "/"},
                 {"/srv/other", "/srv/other"}};
    for (const auto& c : cases) {
        // checkLocalRoot changes its argument in place, so it works on a copy and the case keeps
        // its input for the message.
        QString path = c.path;
        checkLocalRoot(path);
        EXPECT_EQ(path, c.result) << c.path.toStdString();
    }
}

// A document window with the two View entries of every window.
class DocumentWindow : public QMainWindow {
public:
    DocumentWindow()
    {
        QMenu* view = menuBar()->addMenu("&View");
        for (const char* name : {"mnuViewStatusWindow", "mnuViewCatalogManager"}) {
            QAction* entry = view->addAction(name);
            // The text given to addAction does not set the object name, and findChild goes by the
            // latter.
            entry->setObjectName(name);
            entry->setCheckable(true);
        }
    }
    // findChild returns null for an unknown name, so ask just for the two entries made above.
    bool checked(const char* name) const { return findChild<QAction*>(name)->isChecked(); }
};

TEST_F(ConnectedShell, ViewMarksReachEveryWindowAndTheHiddenDialogsCountAsLoaded)
{
    DocumentWindow document;
    loadedForms().load(&document);
    ASSERT_EQ(loadedForms().count(), 2);

    displayStatusWindow(true);
    EXPECT_TRUE(document.checked("mnuViewStatusWindow"));
    EXPECT_FALSE(document.checked("mnuViewCatalogManager"));
    displayCatalogManager(true);
    displayStatusWindow(false);
    EXPECT_FALSE(document.checked("mnuViewStatusWindow"));
    EXPECT_TRUE(document.checked("mnuViewCatalogManager"));

    QStringList captions;
    for (const auto& entry : loadedForms().entries())
        captions << FormRegistry::caption(entry);
    // The list has grown from two to four: the display calls above have brought in the two hidden
    // dialogs. The document window has no title, hence the empty caption.
    EXPECT_EQ(captions, QStringList({"Tessary", "", settingsCaption, saveCaption}));

    // Disconnecting unloads them with the other windows.
    EXPECT_TRUE(loadedForms().unloadAllButFirst());
    EXPECT_EQ(loadedForms().count(), 1);

    // Not connected: the marks stay where they are.
    shell().sessionGlobalInfo->conMan()->disconnect();
    DocumentWindow later;
    loadedForms().load(&later);
    displayStatusWindow(true);
    EXPECT_FALSE(later.checked("mnuViewStatusWindow"));
    // These are the main window and the one just loaded; without a connection the call has not
    // brought the hidden dialogs back.
    EXPECT_EQ(loadedForms().count(), 2);
}

TEST_F(ConnectedShell, TheProtocolKeepsItsLastThirdWhenItReachesTheLimit)
{
    PlatformSqlEditor::TessaryDSQLInput* protocol = main.ctlStatusWindow()->protWindow();
    main.ctlStatusWindow()->chkVerbose()->setChecked(true);
    // Starts 500 characters below the limit, so that logging the next statement reaches it.
    protocol->setText(QString(StatusWindow::protocolTextLimit - 500, 'x'));
    Functions functions;
    functions.setConnection(shell().sessionConnection);
    // Runs the statement synchronously, so its entry is in the protocol when the text is read.
    functions.setAsyncExecution(false);
    ASSERT_TRUE(functions.fullExecDirectStmt("SELECT 'after the cut'", Internal));
    const QString text = protocol->text();
    const int kept = StatusWindow::protocolTextLimit / 3;
    // The kept third consists of x's alone and ++++ follows at once, so the new entry does not
    // count towards it.
    EXPECT_TRUE(text.startsWith(QString(kept, 'x') + "++++")) << text.left(kept + 20).right(40).toStdString();
    EXPECT_TRUE(text.contains("SELECT 'after the cut'"));
    EXPECT_TRUE(protocol->readOnly());
}

TEST_F(ConnectedShell, AConnectionThatNeverOpenedGetsTheCannotOpenMessage)
{
    // This connection was not opened, yet its SQL mode and isolation level still go into the
    // message.
    Connection never;
    showCriticalConMsg(never);
    EXPECT_EQ(main.panelText("xState"), connectionFailedText);
    ASSERT_EQ(prompt.records().size(), 1);
    const auto& message = prompt.records().front();
    EXPECT_EQ(message.text, error142Text(never.sqlModeAsString(), never.isoLevelAsString()));
    EXPECT_EQ(message.icon, TessaryUtil::PromptIcon::Critical);
    EXPECT_EQ(message.title, "");
}

}  // namespace
