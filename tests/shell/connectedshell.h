#pragma once

#include "shell/common.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/shellvalues.h"
#include "shell/statuswindow.h"

#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "fakes.h"
#include "shellscope.h"
#include "management/session/globalinfo.h"
#include "support/testdb.h"
#include "util/prompt.h"


#include <utility>

#include <gtest/gtest.h>

namespace ShellTest {

// The shell on a session connected to the test database, as connecting
// leaves it: the session object, its connection and the status window.
class ConnectedShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto& db = TessaryTest::testDatabase();
        const auto manager = Moravel::shell().sessionGlobalInfo->conMan();
        manager->setPoolingMode(TessaryDBL::WA_DBC_EXCL_AUTOCOMMIT_OFF);
        manager->setDriver(Moravel::shell().driverName);
        manager->setDbServer(db.serverNode());
        manager->setDataBase(db.database);
        const auto [user, password] = login();
        manager->setUid(user);
        manager->setPwd(password);
        manager->setProtWindow(main.ctlStatusWindow()->protWindow());
        main.ctlStatusWindow()->setGlobalInfo(Moravel::shell().sessionGlobalInfo);
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           Moravel::shell().sessionConnection));
        ASSERT_TRUE(manager->isConnected());
    }
    // The login the session opens with; a test that needs a database file
    // system of its own names its own login.
    virtual std::pair<QString, QString> login() const
    {
        const auto& db = TessaryTest::testDatabase();
        return {db.user, db.password};
    }

    void TearDown() override
    {
        Moravel::shell().sessionConnection.reset();
        if (Moravel::shell().sessionGlobalInfo)
            Moravel::shell().sessionGlobalInfo->conMan()->disconnect();
    }

    TessaryUtil::ScopedScriptedPrompt prompt;
    ShellScope shellScope;
    FakeSessions sessions;
    RecordingOpeners openers;
    FakeRecentSessions recent;
    Moravel::frmMain main{sessions, openers, recent};
};

}  // namespace ShellTest
