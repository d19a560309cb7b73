/*
 * Runs connect and disconnect against a real PostgreSQL server and watches what they do to the
 * main window and its neighbours. useRole() puts the login data into the connection manager,
 * connect() opens one or two connections from it, and the catalog pane, window openers,
 * suggestions and list of recent sessions record the calls they receive. The number of connections
 * is checked on the server itself. Disconnect has to undo the window state, store the placement
 * and give back the wait pointer. The user's rights, the auto commit setting and the NI flag
 * decide which path a session takes.
 */
#include "shell/common.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/registrysettings.h"
#include "shell/session.h"
#include "shell/sessionsuggestions.h"
#include "shell/shellvalues.h"
#include "shell/statuswindow.h"
#include "shell/windowcounters.h"

#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "fakes.h"
#include "sessionroles.h"
#include "shellscope.h"
#include "management/session/globalinfo.h"
#include "management/session/userprofile.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "support/driventimers.h"
#include "support/testdb.h"
#include "util/functions.h"
#include "util/history.h"
#include "util/hourglass.h"
#include "util/prompt.h"
#include "util/registry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Moravel;
using ShellTest::applicationName;
using ShellTest::backends;
using ShellTest::Role;
using TessaryUtil::PromptAnswer;
using TessaryUtil::PromptKind;

namespace {

// The single quote makes each login prove that the password is quoted properly on its way to the
// server.
constexpr char password[] = "Pw'1";

// The three roles differ in what the command tests look at: the standard user has no right to
// create, the resource user has CREATEDB, and the exclusive user has CREATEDB and is held to one
// connection in the tests below.
const Role standardUser{"SESSION_STD", "", false};
const Role resourceUser{"SESSION_RES", "CREATEDB", false};
const Role exclusiveUser{"SESSION_EXCL", "CREATEDB", true};
// Quote, backslash and mixed case in the user name.
const Role hostileUser{"Ses\\O'X", "", false};
// May hold only one connection, which the server enforces.
const Role singleBackendUser{"SESSION_ONE", "CONNECTION LIMIT 1", false};

// Records what connect and disconnect ask of the suggestions.
class RecordingSuggestions : public SessionSuggestions {
public:
    QStringList calls;
    // A bool is formatted as a number, so the expected texts read SQL(1) or SQL(0).
    void setSupposeTypeSQL(bool on) override { calls << QString("SQL(%1)").arg(on); }
    void setSupposeTypeInfo(bool on) override { calls << QString("Info(%1)").arg(on); }
    void setSupposeTypeStatement(bool on) override { calls << QString("Statement(%1)").arg(on); }
    void setSupposeTypeUser(bool on) override { calls << QString("User(%1)").arg(on); }
    void loadSupposeListsFromResource() override { calls << "load"; }
    void release() override { calls << "release"; }
    std::shared_ptr<TessaryCCon::ASObject> asObject() override { return nullptr; }
    QString allSingleKeyWords() override { return {}; }
};

// A document window that refuses by cancelling its save question, as the
// real ones do: it marks the disconnect cancelled and stays.
class DocumentWindow : public QWidget, public LoadedForm {
public:
    DocumentWindow(const QString& caption, bool cancels) : cancels_(cancels) { setWindowTitle(caption); }
    bool queryUnload(UnloadMode) override
    {
        // The refusal takes two steps: the flag tells disconnect that the whole operation is
        // cancelled, and the return value keeps this window loaded.
        if (cancels_)
            shell().sessionGlobalInfo->setDisconnectCanceled(true);
        return cancels_;
    }
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo>) override {}

private:
    bool cancels_;
};

// The main window with recording neighbours, on the test database.
class Session : public ::testing::Test {
protected:
    // Creates the roles once for the suite, because they live on the server and the tests merely
    // log in with them.
    static void SetUpTestSuite()
    {
        for (const Role& role : {standardUser, resourceUser, exclusiveUser, singleBackendUser, hostileUser}) {
            ShellTest::createRole(role, password);
        }
    }

    void SetUp() override
    {
        main = std::make_unique<frmMain>(sessions, openers, recent);
        catalog = new ShellTest::RecordingCatalogPane;
        main->setCatalogPane(catalog);
        // Keeps the former suggestions so that TearDown can put them back; the recording object
        // dies with this fixture.
        previousSuggestions = installSessionSuggestions(&suggestions);
        // Counts the requests to end the program instead of ending the test process.
        setProgramEnd([this] { ++ended; });
    }

    void TearDown() override
    {
        int cancel = 0;
        // Closes what the test left open. This comes before the window is destroyed and before the
        // suggestions are exchanged, because disconnect still changes the window and releases the
        // suggestions.
        Moravel::disconnect(cancel);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait pointer is given back";
        main.reset();
        installSessionSuggestions(previousSuggestions);
        // The driver's flag is static and would turn the next test's session into an NI one.
        OdbcDriver::setReportNIConnection(false);
    }

    // Fetched anew on each call because createGlobalInfo() replaces the session object and its
    // manager with it. It must not be called after a test has reset the session object.
    TessaryDBL::Connections& manager() { return *shell().sessionGlobalInfo->conMan(); }

    // Sets the login data without opening anything. It has to follow createGlobalInfo(), or the
    // data would sit in the manager of the old session.
    void useRole(const Role& role, const QString& pwd = password)
    {
        const auto& db = TessaryTest::testDatabase();
        manager().setDbServer(db.serverNode());
        manager().setDataBase(db.database);
        manager().setUid(role.name);
        manager().setPwd(pwd);
    }

    // Dialogs are recorded too: the login question appears here as "login", in its place among the
    // messages.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& record : prompt.records())
            texts << record.text;
        return texts;
    }

    bool enabled(const char* name) const { return main->action(name)->isEnabled(); }
    bool buttonEnabled(const char* key) const { return main->button(key)->isEnabled(); }

    static std::int32_t stored(const char* key, const char* value)
    {
        return getRegistryLongValue(QString::fromLatin1(key), QString::fromLatin1(value));
    }

    // Members are destroyed in reverse order. The prompt, the shell scope and the fakes therefore
    // exist before the main window that is built from them and outlive it.
    TessaryUtil::ScopedScriptedPrompt prompt;
    ShellTest::ShellScope shellScope;
    // This one is the real implementation, so commands triggered on the window reach the real
    // connect and disconnect.
    ShellSessionProcedures sessions;
    ShellTest::RecordingOpeners openers;
    ShellTest::FakeRecentSessions recent;
    RecordingSuggestions suggestions;
    SessionSuggestions* previousSuggestions = nullptr;
    std::unique_ptr<frmMain> main;
    ShellTest::RecordingCatalogPane* catalog = nullptr;
    int ended = 0;
};

// With auto commit off, the catalog keeps the session's connection, switched to auto commit, and
// the SQL dialog gets another one. Work not yet committed in the dialog is thus in a different
// transaction from the catalog's queries.
TEST_F(Session, AMultipleUserWithAutoCommitOffGetsASecondConnectionForTheCatalog)
{
    shell().startAutoCommit = TessaryDBL::AutoCommitOff;
    useRole(standardUser);
    ASSERT_TRUE(Moravel::connect()) << messages().join('|').toStdString();

    EXPECT_EQ(backends(standardUser), 2);
    ASSERT_TRUE(catalog->connection);
    EXPECT_EQ(catalog->connection, shell().sessionConnection);
    EXPECT_EQ(catalog->connection->autoCommit(), TessaryDBL::AutoCommitOn);
    ASSERT_EQ(openers.calls, QStringList({"showDirectSQLAutoCommitOff(connection)"}));
    EXPECT_NE(openers.directConnections.at(0), shell().sessionConnection);
    EXPECT_EQ(openers.directConnections.at(0)->autoCommit(), TessaryDBL::AutoCommitOff);
    // The order matters: the pane receives its session object and connection before it is told to
    // load anything.
    EXPECT_EQ(catalog->calls, QStringList({"setGlobalInfo(globalInfo)", "setConnection(connection)",
                                           "loadTableFilterList", "setTinyMode(0)",
                                           "loadCatalog(SESSION_STD,,0)", "setNodeInfo(,1)"}));
    EXPECT_EQ(suggestions.calls, QStringList({"SQL(1)", "Info(1)", "Statement(1)", "User(1)", "load"}));
    // The entry is built as user/password/database/server. value(0) gives an empty string when
    // nothing was recorded, so the check fails without a crash.
    EXPECT_EQ(recent.entries.value(0), QString("SESSION_STD/%1/%2/%3")
                                           .arg(password, TessaryTest::testDatabase().database,
                                                TessaryTest::testDatabase().serverNode()));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// The limit of one connection makes the server refuse the second. connect() still succeeds, and
// the catalog then shares the dialog's connection, which stays without auto commit.
TEST_F(Session, AFailedSecondConnectionIsReportedAndTheSessionGoesOnWithTheFirst)
{
    shell().startAutoCommit = TessaryDBL::AutoCommitOff;
    useRole(singleBackendUser);
    ASSERT_TRUE(Moravel::connect());
    ASSERT_EQ(messages().size(), 1);
    // Compares the end of the text because the server's own words come last, after whatever the
    // driver puts before them.
    EXPECT_TRUE(messages().at(0).endsWith("too many connections for role \"SESSION_ONE\""));
    EXPECT_EQ(backends(singleBackendUser), 1);
    EXPECT_EQ(catalog->connection, openers.directConnections.value(0));
    EXPECT_EQ(catalog->connection->autoCommit(), TessaryDBL::AutoCommitOff);
}

// With a single connection and auto commit off, the one SQL dialog that connect opens takes the
// session's connection. The catalog is hidden, and the commands that would open more documents are
// disabled.
TEST_F(Session, AnExclusiveUserSharesOneConnectionWithTheCatalogHiddenAndTheDocumentCommandsOff)
{
    shell().startAutoCommit = TessaryDBL::AutoCommitOff;
    useRole(exclusiveUser);
    ASSERT_TRUE(Moravel::connect()) << messages().join('|').toStdString();

    EXPECT_EQ(backends(exclusiveUser), 1);
    EXPECT_EQ(catalog->connection->autoCommit(), TessaryDBL::AutoCommitOff);
    EXPECT_TRUE(main->picContainerCM()->isHidden());
    EXPECT_EQ(openers.calls, QStringList({"showDirectSQLAutoCommitOff(connection)"}));
    EXPECT_EQ(openers.directConnections.at(0), shell().sessionConnection);
    for (const char* name : {"mnuViewDirectSQL", "mnuViewDirectSQLAC", "mnuViewNewQueryByExample",
                             "mnuViewNewVisualQuery"})
        EXPECT_FALSE(enabled(name)) << name;
    for (const char* key : {"SQLDialog", "FormDialog", "VisualQuery", "CreateTable", "CreateSequence"})
        EXPECT_FALSE(buttonEnabled(key)) << key;
}

TEST_F(Session, TheSessionCommandsFollowTheUsersRights)
{
    // The flag e stands for the ordinary document commands, acOff for the SQL dialog without auto
    // commit, create for the buttons that create objects. The exclusive user loses acOff in both
    // modes and e as well once auto commit is off. Without a user group even the resource user has
    // none of the three.
    const struct {
        const Role* role;
        std::int32_t autoCommit;
        bool withGroup;
        bool e, acOff, create;
    } cases[] = {
        {&standardUser, TessaryDBL::AutoCommitOn, true, true, true, false},
        {&resourceUser, TessaryDBL::AutoCommitOn, true, true, true, true},
        {&resourceUser, TessaryDBL::AutoCommitOff, true, true, true, true},
        {&exclusiveUser, TessaryDBL::AutoCommitOn, true, true, false, false},
        {&exclusiveUser, TessaryDBL::AutoCommitOff, true, false, false, false},
        {&resourceUser, TessaryDBL::AutoCommitOn, false, false, false, false},
    };
    for (const auto& c : cases) {
        const std::string label = std::string(c.role->name) + " autocommit " + std::to_string(c.autoCommit)
                                  + (c.withGroup ? "" : " without group");
        // Each row needs a new session object, made before the login data is set, since that data
        // is kept in the object's manager.
        createGlobalInfo();
        shell().startAutoCommit = c.autoCommit;
        useRole(*c.role);
        if (!c.withGroup) {
            // An empty group simulates a user whose connection data cannot be read. connect() then
            // shows an error and asks for the login, which the two scripted answers serve in that
            // order.
            setFirstConnectionGroupReader([](const TessaryDBL::Connection&) { return QString(); });
            prompt.answer(PromptAnswer::Ok).answerDialog([](QDialog& dialog) {
                dialog.findChild<QLineEdit*>("password")->setText(password);
                return int(QDialog::Accepted);
            });
        }
        ASSERT_TRUE(Moravel::connect()) << label;
        // Put back at once, so that the next row reads the real group again.
        setFirstConnectionGroupReader(nullptr);
        EXPECT_EQ(enabled("mnuViewDirectSQL"), c.e) << label;
        EXPECT_EQ(buttonEnabled("SQLDialog"), c.e) << label;
        EXPECT_EQ(enabled("mnuViewNewQueryByExample"), c.e) << label;
        EXPECT_EQ(buttonEnabled("FormDialog"), c.e) << label;
        EXPECT_EQ(enabled("mnuViewNewVisualQuery"), c.e) << label;
        EXPECT_EQ(buttonEnabled("VisualQuery"), c.e) << label;
        EXPECT_EQ(enabled("mnuViewDirectSQLAC"), c.acOff) << label;
        EXPECT_EQ(buttonEnabled("SQLDialogACOff"), c.acOff) << label;
        for (const char* key : {"CreateTable", "CreateView", "CreateSynonym", "CreateIndex", "CreateSequence"})
            EXPECT_EQ(buttonEnabled(key), c.create) << label << " " << key;
        // These commands do not depend on rights: each of the sessions has them, even the one
        // without a group.
        for (const char* name : {"mnuView", "mnuWindow", "mnuViewCatalogManager", "mnuViewStatusWindow",
                                 "mnuFileDisconnect"})
            EXPECT_TRUE(enabled(name)) << label << " " << name;
        EXPECT_TRUE(buttonEnabled("CatalogManager") && buttonEnabled("StatusWindow")) << label;
        EXPECT_EQ(main->button("Connect")->toolTip(), "Disconnect");
        EXPECT_EQ(main->button("Connect")->property("image").toString(), "Disconnect");
        EXPECT_FALSE(main->chkNoTimeOut()->isEnabled());
        EXPECT_FALSE(main->action("mnuFileClearLRUList")->isVisible());
        // The loop reuses one window, so the session must be closed before the next row connects.
        // Checking the pointer here names the row that failed to give it back.
        int cancel = 0;
        Moravel::disconnect(cancel);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << label;
    }
}

// An empty server reads Local Host when a user is given, but stays empty without one. The brackets
// vanish when nothing at all is given.
TEST_F(Session, TheCaptionNamesUserDatabaseAndServer)
{
    const struct {
        const char *uid, *database, *server, *caption, *serverPanel;
    } cases[] = {
        {"SCOTT", "DB1", "", "Tessary [SCOTT,DB1,Local Host]", "Local Host"},
        {"SCOTT", "DB1", "node1", "Tessary [SCOTT,DB1,node1]", "node1"},
        {"", "DB1", "", "Tessary [,DB1,]", ""},
        {"", "", "", "Tessary", ""},
    };
    for (const auto& c : cases) {
        setCompleteState("", c.uid, c.database, c.server);
        EXPECT_EQ(main->windowTitle(), c.caption);
        EXPECT_EQ(main->panelText("xDBServer"), c.serverPanel);
        EXPECT_EQ(main->panelText("xUID"), c.uid);
    }
    // Window 0 belongs to no process and gives 0; any other number tried here gives this process.
    EXPECT_EQ(procIDFromWnd(0), 0);
    EXPECT_EQ(procIDFromWnd(42), QCoreApplication::applicationPid());
}

TEST_F(Session, AnNIConnectionHasTwoFieldsAndTheTaskIdsOfThisProcess)
{
    // Has to be set before connecting, since connect() decides by it how to treat the session.
    OdbcDriver::setReportNIConnection(true);
    useRole(standardUser);
    ASSERT_TRUE(Moravel::connect()) << messages().join('|').toStdString();

    EXPECT_EQ(backends(standardUser), 1);
    // Asks the server for the backend's process id, which the caption must show after a T. One row
    // is expected, as the check above found a single backend; the application name keeps other
    // programs' sessions out.
    const QString pid = TessaryTest::adminSql(
        QString("SELECT pid FROM pg_stat_activity WHERE usename = 'SESSION_STD' AND application_name = '%1'")
            .arg(applicationName()));
    EXPECT_EQ(main->windowTitle(),
              QString("Tessary [SESSION_STD,%1] - Task(s) T%2").arg(TessaryTest::testDatabase().database, pid));
    EXPECT_EQ(main->panelText("xDBServer"), "");
    EXPECT_TRUE(recent.entries.isEmpty()) << "an NI session is not a recent one";

    setCompleteState("", "SCOTT", "DB1", "node1");
    // The server is left out although node1 was passed. The task part is gone as well until
    // getDBTaskID() adds it again.
    EXPECT_EQ(main->windowTitle(), "Tessary [SCOTT,DB1]");
    EXPECT_TRUE(getDBTaskID(1));
    EXPECT_EQ(main->windowTitle(), "Tessary [SCOTT,DB1] - Task(s) ");
    setCompleteState("", "", "", "");
    EXPECT_EQ(main->windowTitle(), "Tessary");
}

// With nothing stored, the panes get default sizes. A fifth of the width would be 800 * 15 / 5 =
// 2400 twips, but the catalog gets 3600. The 2400 set later by hand is nevertheless stored and
// restored, so the lower bound belongs to the default and not to the user's choice.
TEST_F(Session, PanesFollowTheStoredPlacementAndDisconnectStoresIt)
{
    useRole(standardUser);
    main->resize(800, 600);
    ASSERT_TRUE(Moravel::connect());
    // A fifth of 800 pixels would cut short names.
    EXPECT_EQ(main->catalogPaneWidth(), 3600);
    EXPECT_EQ(main->statusWindowHeight(), main->heightTwips() / 5);
    EXPECT_FALSE(main->picContainerCM()->isHidden());
    EXPECT_FALSE(main->ctlStatusWindow()->isHidden());

    main->setCatalogPaneWidth(2400);
    main->setStatusWindowHeight(1800);
    // Hides one pane and leaves the other visible, so the two stored flags must come out
    // different.
    main->displayStatusWindow(false);
    int cancel = 0;
    Moravel::disconnect(cancel);
    EXPECT_EQ(stored("WindowPlacement\\CatalogManager", "Width"), 2400);
    EXPECT_EQ(stored("WindowPlacement\\StatusWindow", "Height"), 1800);
    EXPECT_TRUE(getVisible("WindowPlacement\\CatalogManager"));
    EXPECT_FALSE(getVisible("WindowPlacement\\StatusWindow"));

    // Changes the stored flag between the sessions. The second connect must take the visibility
    // from there and not from what the window showed before.
    setVisible("WindowPlacement\\CatalogManager", false);
    createGlobalInfo();
    useRole(standardUser);
    ASSERT_TRUE(Moravel::connect());
    EXPECT_EQ(main->catalogPaneWidth(), 2400);
    EXPECT_EQ(main->statusWindowHeight(), 1800);
    EXPECT_TRUE(main->picContainerCM()->isHidden());
    EXPECT_TRUE(main->ctlStatusWindow()->isHidden());
}

// Here the session hides the catalog, not the user. If disconnect stored that, the user's next
// ordinary session would open without its catalog.
TEST_F(Session, AnExclusiveSessionWithoutAutoCommitLeavesTheStoredCatalogVisibilityAlone)
{
    setVisible("WindowPlacement\\CatalogManager", true);
    shell().startAutoCommit = TessaryDBL::AutoCommitOff;
    useRole(exclusiveUser);
    ASSERT_TRUE(Moravel::connect());
    ASSERT_TRUE(main->picContainerCM()->isHidden());
    int cancel = 0;
    Moravel::disconnect(cancel);
    EXPECT_TRUE(getVisible("WindowPlacement\\CatalogManager"));
}

// A refused password shows the server's answer and asks the login again;
// a cancelled login question shows nothing more.
TEST_F(Session, AFailedConnectSaysWhyAndClearsTheStateLater)
{
    // A refused password gives the server's message and then the login question. With just a
    // server node there is nothing to try, so the question comes at once.
    const struct {
        const char* label;
        bool serverOnly;
        QStringList messages;
    } cases[] = {
        {"refused login", false,
         {"password authentication failed for user \"SESSION_STD\"", "login"}},
        {"cancelled login question", true, {"login"}},
    };
    for (const auto& c : cases) {
        createGlobalInfo();
        prompt.clear();
        if (c.serverOnly)
            manager().setDbServer(TessaryTest::testDatabase().serverNode());
        else
            useRole(standardUser, "wrong");
        // Cancels the login question, without which connect() would go on with new login data.
        prompt.answerDialog([](QDialog&) { return int(QDialog::Rejected); });
        // The test moves the clock by hand. The state text lasts 10000 ms: it is still there after
        // 9999 and gone one millisecond later.
        TessaryTest::DrivenTimers timers(main.get(), {{"tmrState", 10000}});
        EXPECT_FALSE(Moravel::connect()) << c.label;
        EXPECT_EQ(main->chkNoTimeOut()->isChecked(), c.serverOnly) << c.label << ": only a server node";
        // Stops on a wrong number of messages, since the loop below indexes them by position.
        ASSERT_EQ(prompt.records().size(), c.messages.size()) << c.label << messages().join('|').toStdString();
        for (int index = 0; index < c.messages.size(); ++index)
            EXPECT_TRUE(messages().at(index).endsWith(c.messages.at(index))) << c.label << index;
        if (!c.serverOnly) {
            EXPECT_EQ(prompt.records().at(0).icon, TessaryUtil::PromptIcon::Critical);
        }
        EXPECT_EQ(prompt.records().last().kind, PromptKind::Dialog);
        EXPECT_EQ(main->panelText("xState"), "Connection failed.") << c.label;
        timers.advance(9999);
        EXPECT_EQ(main->panelText("xState"), "Connection failed.") << c.label;
        timers.advance(1);
        EXPECT_EQ(main->panelText("xState"), "") << c.label;
        EXPECT_EQ(main->windowTitle(), "Tessary") << c.label;
        EXPECT_FALSE(enabled("mnuFileDisconnect")) << c.label;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.label;
        EXPECT_EQ(ended, 0);
        // The server-only row ticked this box, and the window is shared by the rows.
        main->chkNoTimeOut()->setChecked(false);
    }
}

// The same wrong password in an ordinary session leads to the login question and leaves the
// program running; in an NI session it ends the program.
TEST_F(Session, AFailedNIConnectionEndsTheProgram)
{
    OdbcDriver::setReportNIConnection(true);
    useRole(standardUser, "wrong");
    EXPECT_FALSE(Moravel::connect());
    EXPECT_EQ(ended, 1);
}

TEST_F(Session, WithoutDriverOrSessionObjectNothingConnects)
{
    // A missing driver is reported and the program goes on, so ended stays 0. A missing session
    // object, tried next, is reported as critical and ends it.
    shell().driverName.clear();
    useRole(standardUser);
    EXPECT_FALSE(Moravel::connect());
    EXPECT_EQ(messages(), QStringList({"- 23201 no ODBC driver."}));
    EXPECT_EQ(ended, 0);

    prompt.clear();
    shell().sessionGlobalInfo.reset();
    EXPECT_FALSE(Moravel::connect());
    EXPECT_EQ(messages(), QStringList({"-23063 Cannot create Global Com Object."}));
    EXPECT_EQ(prompt.records().at(0).icon, TessaryUtil::PromptIcon::Critical);
    EXPECT_EQ(ended, 1);
}

TEST_F(Session, AFirstConnectionWithoutUserGroupOpensAReducedSession)
{
    // The empty group makes connect() reject what it learned about the user, although the login
    // itself succeeded.
    setFirstConnectionGroupReader([](const TessaryDBL::Connection&) { return QString(); });
    useRole(resourceUser);
    prompt.answer(PromptAnswer::Ok)
        .answerDialog([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("password")->setText(password);
            return int(QDialog::Accepted);
        })
        .answer(PromptAnswer::Ok);
    ASSERT_TRUE(Moravel::connect());

    // The order tells the course: the error, the login asked again, and then the message that the
    // session opened in its reduced form with auto commit off.
    EXPECT_EQ(messages(), QStringList({"-23051 Cannot get connection info.", "login",
                                       "Connection opened. (SQL Mode: Internal, Isolation Level: Committed, "
                                       "Auto Commit: OFF)"}));
    EXPECT_EQ(prompt.records().at(0).icon, TessaryUtil::PromptIcon::Critical);
    EXPECT_EQ(prompt.records().at(1).kind, PromptKind::Dialog);
    EXPECT_EQ(openers.calls, QStringList({"showDirectSQLAutoCommitOff(connection)"}));
    // The catalog is not loaded and the suggestions are not filled, since both would need the
    // missing user data.
    EXPECT_FALSE(catalog->calls.contains("loadCatalog(SESSION_RES,,0)"));
    EXPECT_TRUE(suggestions.calls.isEmpty());
    const auto profile = shell().sessionGlobalInfo->userProfile();
    EXPECT_FALSE(profile->confirmation());
    EXPECT_FALSE(profile->storePassword());
    EXPECT_FALSE(shell().sessionGlobalInfo->systemtablesLoaded());
}

TEST_F(Session, ASecondConnectNumbersSQLDialogsAfreshButNotSynonyms)
{
    // Nonzero starting values show which counters connect() resets: SQL dialogs and views return
    // to 0, synonyms keep their 4.
    windowCounters().sqlDialogs = 3;
    windowCounters().viewDefinitions = 2;
    windowCounters().synonymDefinitions = 4;
    useRole(standardUser);
    ASSERT_TRUE(Moravel::connect());
    EXPECT_EQ(windowCounters().sqlDialogs, 0);
    EXPECT_EQ(windowCounters().viewDefinitions, 0);
    EXPECT_EQ(windowCounters().synonymDefinitions, 4);
    EXPECT_EQ(openers.calls, QStringList({"openNewSQLDialog(1,)"}));
    EXPECT_EQ(shell().commandHistory->dimension(), 100);
}

TEST_F(Session, DisconnectClosesWindowsLastToFirstAndStopsAtARefusal)
{
    useRole(standardUser);
    ASSERT_TRUE(Moravel::connect());
    QPointer<DocumentWindow> first = new DocumentWindow("SQL Dialog 1", false);
    QPointer<DocumentWindow> second = new DocumentWindow("SQL Dialog 2", true);
    QPointer<DocumentWindow> third = new DocumentWindow("SQL Dialog 3", false);
    // Takes the caption after connecting, because connect() changes it and the two must be equal
    // when disconnect compares them.
    QPointer<DocumentWindow> sameCaption = new DocumentWindow(main->windowTitle(), false);
    // The refusing window is loaded between the others. Working backwards, disconnect closes the
    // third, meets the second and stops, so the first stays loaded and the session stays
    // connected.
    for (QWidget* window : {first.data(), sameCaption.data(), second.data(), third.data()})
        loadedForms().load(window);

    int cancel = 0;
    Moravel::disconnect(cancel);
    EXPECT_EQ(cancel, 1);
    EXPECT_FALSE(loadedForms().isLoaded(third));
    EXPECT_TRUE(loadedForms().isLoaded(second));
    EXPECT_TRUE(loadedForms().isLoaded(first));
    EXPECT_TRUE(manager().isConnected());

    // Starts the registry over with the main window as its first entry and no window that refuses,
    // so the second disconnect can run through.
    loadedForms().clear();
    loadedForms().load(main.get());
    loadedForms().load(sameCaption);
    delete second;
    // Disconnect writes this value when it is cancelled, so the 1 from the first attempt must be
    // cleared.
    cancel = 0;
    Moravel::disconnect(cancel);
    EXPECT_EQ(cancel, 0);
    EXPECT_TRUE(loadedForms().isLoaded(sameCaption)) << "a form with the main window's caption stays";
    delete first;
    delete sameCaption;
}

TEST_F(Session, DisconnectBringsBackTheUnconnectedWindow)
{
    // An unusual starting value shows that the argument is left untouched when there is no
    // session.
    int cancel = 7;
    Moravel::disconnect(cancel);
    EXPECT_EQ(cancel, 7) << "nothing to disconnect";

    useRole(standardUser);
    ASSERT_TRUE(Moravel::connect());
    // Disconnect hands this choice to the list of recent sessions, which appears below as
    // setSavePassWord(0).
    shell().sessionGlobalInfo->userProfile()->setStorePassword(false);
    // Drops the calls made while connecting, so the lists below hold just those of disconnect.
    recent.calls.clear();
    suggestions.calls.clear();
    catalog->calls.clear();
    cancel = 0;
    Moravel::disconnect(cancel);

    EXPECT_EQ(cancel, 0);
    EXPECT_FALSE(manager().isConnected());
    // Asks the server, because the client's own state would not reveal a connection left open.
    EXPECT_EQ(backends(standardUser), 0);
    EXPECT_EQ(main->windowTitle(), "Tessary");
    EXPECT_EQ(main->panelText("xState"), "Not Connected");
    EXPECT_TRUE(main->chkNoTimeOut()->isEnabled());
    EXPECT_EQ(main->button("Connect")->property("image").toString(), "Connect");
    EXPECT_EQ(main->button("Connect")->toolTip(), "Connect");
    EXPECT_EQ(recent.calls, QStringList({"setSavePassWord(0)", "applyPasswordOption"}));
    EXPECT_EQ(catalog->calls, QStringList({"saveTableFilterList", "clearResults"}));
    EXPECT_EQ(suggestions.calls, QStringList({"release"}));
    for (const char* name : {"mnuFileDisconnect", "mnuViewDirectSQL", "mnuViewCatalogManager", "mnuWindow"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_FALSE(main->action("mnuViewCatalogManager")->isChecked());
    EXPECT_FALSE(buttonEnabled("StatusWindow"));
    EXPECT_TRUE(main->action("mnuFileClearLRUList")->isVisible());
    // Reads the settings file as raw text to prove that the values reached the disk.
    QFile settings(qEnvironmentVariable("TESSARY_REGISTRY"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    EXPECT_TRUE(text.contains("STATUS_WINDOW_VERBOSE")) << "the trace flag is stored";
    EXPECT_TRUE(text.contains("STD_FONT")) << "the fonts are stored";
}

TEST_F(Session, AHostileUserNameConnectsAndNamesTheCaption)
{
    useRole(hostileUser);
    ASSERT_TRUE(Moravel::connect()) << messages().join('|').toStdString();
    const auto& db = TessaryTest::testDatabase();
    EXPECT_EQ(main->windowTitle(), QString("Tessary [Ses\\O'X,%1,%2]").arg(db.database, db.serverNode()));
    // The fifth call recorded while connecting is loadCatalog, after the session object, the
    // connection, the filter list and the tiny mode.
    EXPECT_EQ(catalog->calls.value(4), "loadCatalog(Ses\\O'X,,0)");
    EXPECT_EQ(backends(hostileUser), 1);
}

// The server ends the session's backends; disconnect still closes the
// session and brings the window back.
TEST_F(Session, DisconnectAfterTheServerKilledTheSession)
{
    // Auto commit off gives this user two connections, so disconnect meets two dead ones.
    shell().startAutoCommit = TessaryDBL::AutoCommitOff;
    useRole(standardUser);
    ASSERT_TRUE(Moravel::connect());
    // Ends the backends by user and application name, which leaves sessions of other programs
    // alone. The command runs through the administrator's own connection.
    TessaryTest::adminSql(QString("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = "
                                  "'SESSION_STD' AND application_name = '%1'")
                              .arg(applicationName()));
    int cancel = 0;
    Moravel::disconnect(cancel);
    // Closing a connection that the server has already ended must not trouble the user with a
    // message.
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(cancel, 0);
    EXPECT_FALSE(manager().isConnected());
    EXPECT_EQ(main->windowTitle(), "Tessary");
    EXPECT_EQ(main->panelText("xState"), "Not Connected");
}

// While the login question is open, the window's commands can still be triggered. A nested connect
// would change the login data under the running one, so the three ways to start a session must do
// nothing until it returns.
TEST_F(Session, ASessionCommandWaitsUntilTheRunningOneIsDone)
{
    // A recent entry is needed so that the third command has a menu item to trigger. Had it run,
    // the user name would now be U instead of empty.
    recent.entries << "U/P/D/S";
    main->setLRUList();
    recent.calls.clear();
    // A server node alone makes connect() ask for the login, which holds it open while the script
    // triggers the commands.
    manager().setDbServer(TessaryTest::testDatabase().serverNode());
    prompt.answerDialog([this](QDialog&) {
        main->button("Connect")->trigger();
        main->action("mnuFileConnect")->trigger();
        main->mnuLRUConnect(0)->trigger();
        return int(QDialog::Rejected);
    });
    EXPECT_FALSE(Moravel::connect());
    EXPECT_EQ(messages(), QStringList({"login"}));
    EXPECT_EQ(manager().uid(), "");
    EXPECT_EQ(recent.calls, QStringList());
}

}  // namespace
