/*
 * Calls the automation class directly on a real main window and the test database, with the
 * prompts answered by script. A call goes through MoravelAutomation to the session procedures, and
 * the outcome is read from the shell's current session, the main window and the recorded prompts.
 * The fixture also counts requests to end the program, so a test can show that a failed connect
 * leaves it running.
 */
#include "shell/automation.h"
#include "shell/common.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/session.h"
#include "shell/shellvalues.h"

#include "dblayer/connections.h"
#include "fakes.h"
#include "shellscope.h"
#include "management/session/globalinfo.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QCheckBox>
#include <QDialog>

#include <gtest/gtest.h>

using namespace Moravel;
using TessaryUtil::PromptKind;

namespace {

// The automation class called in the program's own process (no bus, so no
// caller to check), on the main window with the real session procedures.
class Automation : public ::testing::Test {
protected:
    void SetUp() override
    {
        main = std::make_unique<frmMain>(sessions, openers, recent);
        main->setCatalogPane(new ShellTest::RecordingCatalogPane);
        // Counts instead of ending the test process; a cancelled or refused connect is expected to
        // leave the count at 0.
        setProgramEnd([this] { ++ended; });
    }

    void TearDown() override
    {
        int cancel = 0;
        // Closes whatever session the test left open while the main window still exists.
        Moravel::disconnect(cancel);
        main.reset();
    }

    void connectToTestDatabase()
    {
        const auto& db = TessaryTest::testDatabase();
        automation.connectDB(db.user, db.password, db.database, db.serverNode());
    }

    QString caption() const
    {
        const auto& db = TessaryTest::testDatabase();
        return QString("Tessary [%1,%2,%3]").arg(db.user, db.database, db.serverNode());
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    ShellTest::ShellScope shellScope{ShellTest::ShellScope::Session::None};
    ShellSessionProcedures sessions;
    ShellTest::RecordingOpeners openers;
    ShellTest::FakeRecentSessions recent;
    std::unique_ptr<frmMain> main;
    MoravelAutomation automation{sessions};
    int ended = 0;
};

TEST_F(Automation, ConnectDBConnectsAndASecondOneClosesTheFirstSession)
{
    connectToTestDatabase();
    ASSERT_TRUE(sessions.isConnected()) << prompt.records().value(0).text.toStdString();
    EXPECT_EQ(main->windowTitle(), caption());
    EXPECT_EQ(shell().sessionGlobalInfo->conMan()->driver(), "TESSARYODBC");
    // Holding the first session keeps it alive after the shell has moved on to the second, so its
    // connection state can still be asked below.
    const auto firstSession = shell().sessionGlobalInfo;

    connectToTestDatabase();
    EXPECT_TRUE(sessions.isConnected());
    EXPECT_NE(shell().sessionGlobalInfo, firstSession);
    EXPECT_FALSE(firstSession->conMan()->isConnected()) << "the first session was closed";
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(Automation, ShowTessaryKeepsAnOpenSessionAndRenewsAClosedOne)
{
    automation.showTessary();
    const auto closed = shell().sessionGlobalInfo;
    ASSERT_TRUE(closed);
    EXPECT_TRUE(main->isVisible());
    automation.showTessary();
    // The old session is still held here, so a new one cannot sit at the same address and the
    // comparison is a true test of renewal.
    EXPECT_NE(shell().sessionGlobalInfo, closed);

    connectToTestDatabase();
    const auto open = shell().sessionGlobalInfo;
    automation.showTessary();
    EXPECT_EQ(shell().sessionGlobalInfo, open);
    EXPECT_TRUE(sessions.isConnected());
}

TEST_F(Automation, OnlyAServerNodeConnectsWithoutTimeout)
{
    // With no user, password or database the connect has to ask; the rejected dialog ends it
    // there, and the check box is read afterwards.
    prompt.answerDialog([](QDialog&) { return int(QDialog::Rejected); });
    automation.connectDB("", "", "", TessaryTest::testDatabase().serverNode());
    ASSERT_FALSE(prompt.records().isEmpty());
    EXPECT_EQ(prompt.records().last().kind, PromptKind::Dialog);
    EXPECT_TRUE(main->chkNoTimeOut()->isChecked());
    EXPECT_EQ(ended, 0);
}

// The login question of a connect lets calls in; they are refused until the
// connect has ended.
TEST_F(Automation, CallsWhileAConnectRunsAreRefused)
{
    const auto& db = TessaryTest::testDatabase();
    std::shared_ptr<TessaryMan::GlobalInfo> duringConnect;
    prompt.answerDialog([&](QDialog&) {
        duringConnect = shell().sessionGlobalInfo;
        automation.showTessary();
        automation.connectDB(db.user, db.password, db.database, db.serverNode());
        // The session is not connected yet, and showTessary renews a closed session when it is let
        // through, so an unchanged pointer shows that it was refused.
        EXPECT_EQ(shell().sessionGlobalInfo, duringConnect);
        return int(QDialog::Rejected);
    });
    automation.connectDB("", "", "", db.serverNode());
    ASSERT_TRUE(duringConnect);
    EXPECT_EQ(shell().sessionGlobalInfo, duringConnect);
    EXPECT_FALSE(sessions.isConnected());
    // The one record is the first connect's own login dialog; a second connect that got through
    // would have added a prompt.
    EXPECT_EQ(prompt.records().size(), 1);
}

// A login the connect cannot even try still ends in a message, never in
// silence.
TEST_F(Automation, AConnectWithAnImpossibleServerOrDatabaseSaysWhy)
{
    const auto& db = TessaryTest::testDatabase();
    // Each row spoils one value of a working login and leaves the others as they are, so the
    // failure can come from that value alone.
    const struct {
        const char* name;
        QString database;
        QString server;
    } cases[] = {
        {"port out of range", db.database, db.host + QStringLiteral(":99999999")},
        {"port not a number", db.database, db.host + QStringLiteral(":x1")},
        {"driver options in the database", db.database + QStringLiteral(";pqopt={sslmode=require}"), db.serverNode()},
        {"driver options in the server", db.database, db.serverNode() + QStringLiteral(";pqopt={host=elsewhere}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        automation.connectDB(db.user, db.password, c.database, c.server);
        EXPECT_FALSE(sessions.isConnected());
        bool told = false;
        // A login dialog or a blank message does not count as an explanation: the record must be a
        // message with visible text.
        for (const auto& record : prompt.records())
            told = told || (record.kind == PromptKind::Message && !record.text.trimmed().isEmpty());
        EXPECT_TRUE(told) << prompt.records().size();
        EXPECT_EQ(ended, 0);
    }
}

// The login goes on as C strings, which end at a NUL: a value holding one
// would be tried cut short (here: as the working login). It is refused with
// the message any value the pool cannot pass gets, and nothing is tried.
TEST_F(Automation, AValueHoldingANulIsRefusedAndNothingIsTried)
{
    const auto& db = TessaryTest::testDatabase();
    // Two characters, a NUL and then an x. Appended to a user "abc" it gives "abc", NUL, "x",
    // which a C string reader would take as plain "abc", the working login.
    const QString nul = QStringLiteral("x").prepend(QChar(0));
    const struct {
        const char* name;
        QString user, password, database, server;
    } cases[] = {
        {"user", db.user + nul, db.password, db.database, db.serverNode()},
        {"password", db.user, db.password + nul, db.database, db.serverNode()},
        {"database", db.user, db.password, db.database + nul, db.serverNode()},
        {"server", db.user, db.password, db.database, db.serverNode() + nul},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        automation.connectDB(c.user, c.password, c.database, c.server);
        EXPECT_FALSE(sessions.isConnected());
        // Exactly one prompt: a login that was tried after all could add its own message. It is an
        // assertion because first() below needs an entry.
        ASSERT_EQ(prompt.records().size(), 1);
        EXPECT_EQ(prompt.records().first().text, QStringLiteral("A connect value holds a NUL character."));
        EXPECT_EQ(prompt.records().first().icon, TessaryUtil::PromptIcon::Critical);
        EXPECT_EQ(ended, 0);
    }
}

}  // namespace
