/*
 * Drives the settings dialog of a connected session and checks what accepting or cancelling it
 * does to the stored profile, the catalog pane, the status window and the open documents. The
 * fixture puts recording fakes into the main window and gives them one shared log, so the tests
 * compare the order of the refresh calls as well as their arguments. Each test hands over a script
 * for the modal dialog, opens it and reads the log and the profile afterwards. Two tests take away
 * a condition for editing, the system tables or a shared login, and expect the driver's values in
 * disabled lists.
 */
#include "shell/common.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/frmuserproperties.h"
#include "shell/shellvalues.h"
#include "shell/statuswindow.h"

#include "connectedshell.h"
#include "dblayer/connections.h"
#include "management/session/appmanagement.h"
#include "management/session/globalinfo.h"
#include "management/session/tabletypes.h"
#include "management/session/userprofile.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "recordingfakes.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

using namespace Moravel;
using namespace TessaryDBL;

namespace {

// Session > Settings on a session connected to the test database, with a
// recording catalog pane and two recording document windows.
class ConnectedSettings : public ShellTest::ConnectedShell {
protected:
    void SetUp() override
    {
        // Set before the base fixture builds the shell, so text formatted with the default locale
        // does not depend on the machine.
        QLocale::setDefault(QLocale::c());
        ConnectedShell::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below would go on with a session that was never set up.
        if (HasFatalFailure())
            return;
        manager = shell().sessionGlobalInfo->conMan();
        ASSERT_TRUE(manager->isNotExclusive());
        // The lists can be edited only with the system tables loaded and a user who is not
        // exclusive. Both hold from here on, and a test that needs disabled lists takes one of
        // them away.
        shell().sessionGlobalInfo->setSystemtablesLoaded(true);

        pane = new ShellTest::LoggingCatalogPane;
        pane->log = &log;
        pane->nodeInfo = "node-a|node-b";
        pane->filter = "O'X%";
        main.setCatalogPane(pane);
        // The status window's emptied text shows where it took the session.
        main.ctlStatusWindow()->protWindow()->setText("old protocol");
        // The status window is the real one and writes no log. The pane therefore looks, before
        // each of its own calls, whether the old text has gone, and logs that once. The entry
        // lands between the last pane call before the clearing and the first one after it.
        pane->beforeEachCall = [this](QStringList& calls) {
            if (!statusCleared && main.ctlStatusWindow()->protWindow()->text().isEmpty()) {
                statusCleared = true;
                calls << "statusWindow.globalInfo";
            }
        };
        for (auto* document : {&older, &newer})
            loadedForms().load(document);
    }
    void TearDown() override
    {
        ConnectedShell::TearDown();
        QLocale::setDefault(QLocale::system());
    }

    std::shared_ptr<TessaryMan::UserProfile> profile() const { return shell().sessionGlobalInfo->userProfile(); }

    // Runs Session > Settings; `script` answers the shown dialog.
    void runSettings(const std::function<void(frmUserProperties&)>& script)
    {
        // The script is queued before the dialog opens, because showSettings returns only after
        // the dialog has ended. Returning the dialog's own result passes on whether the script
        // clicked OK or Cancel.
        prompt.answerDialog([&](QDialog& shown) {
            auto& settings = dynamic_cast<frmUserProperties&>(shown);
            script(settings);
            return settings.result();
        });
        showSettings();
        EXPECT_TRUE(prompt.unanswered().isEmpty());
    }

    static QComboBox* list(frmUserProperties& settings, const char* name)
    {
        return settings.findChild<QComboBox*>(name);
    }

    std::shared_ptr<Connections> manager;
    ShellTest::LoggingCatalogPane* pane = nullptr;
    // Declared before the two documents that are given its address, so it is destroyed after them.
    QStringList log;
    bool statusCleared = false;
    ShellTest::RecordingDocument older{"SQL Dialog 1", &log};
    ShellTest::RecordingDocument newer{"SQL Dialog 2", &log};
};

TEST_F(ConnectedSettings, OkPushesTheProfileIntoTheCatalogTheStatusWindowAndEveryDocument)
{
    profile()->appManagment()->setSqlMode(2);
    runSettings([&](frmUserProperties& settings) {
        EXPECT_TRUE(list(settings, "lstSQLMode")->isEnabled());
        EXPECT_EQ(list(settings, "lstSQLMode")->currentText(), "DB2");
        // The list index is one below the SQL mode: index 2 is stored as mode 3, as the check at
        // the end shows.
        list(settings, "lstSQLMode")->setCurrentIndex(2);
        // A change of index made by code does not send activated, which a user's choice would, so
        // the test sends it.
        emit list(settings, "lstSQLMode")->activated(2);
        settings.findChild<QCheckBox*>("chkSystem")->setChecked(false);
        settings.findChild<QPushButton*>("cmdOK")->click();
        EXPECT_TRUE(log.isEmpty());  // nothing before the dialog ends
    });
    const QString user = manager->uid();
    // The expanded nodes are read before the catalog is loaded again and handed back after it. The
    // documents follow last, the one loaded later first.
    EXPECT_EQ(log, QStringList({"tinyMode(0)", "getNodeInfo", "statusWindow.globalInfo", "catalog.globalInfo(session)",
                                "loadCatalog(" + user + ",O'X%,0)", "setNodeInfo(node-a|node-b,1)",
                                "SQL Dialog 2.globalInfo", "SQL Dialog 1.globalInfo"}));
    EXPECT_EQ(profile()->expandedNodes(), "node-a|node-b");
    EXPECT_EQ(profile()->appManagment()->sqlMode(), 3);
    EXPECT_FALSE(profile()->selectTableTypes()->system());
}

TEST_F(ConnectedSettings, OpeningStoresTheSessionsProfileFirstSoTheFieldsShowItsValues)
{
    profile()->setRepOfNullValue("<null>");
    profile()->setLimitForZoom(4711);
    runSettings([](frmUserProperties& settings) {
        EXPECT_EQ(settings.findChild<QLineEdit*>("txtRepOfNullValue")->text(), "<null>");
        EXPECT_EQ(settings.findChild<QLineEdit*>("txtLimitZoom")->text(), "4711");
        settings.findChild<QPushButton*>("cmdCancel")->click();
    });
    // A second profile object reads the settings file. The dialog was cancelled, so the value can
    // only have been written when it opened.
    TessaryMan::UserProfile stored;
    stored.loadUserProfileFromReg(false);
    EXPECT_EQ(stored.repOfNullValue(), "<null>");
}

TEST_F(ConnectedSettings, CancelRefreshesNothing)
{
    runSettings([](frmUserProperties& settings) { settings.findChild<QPushButton*>("cmdCancel")->click(); });
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(main.ctlStatusWindow()->protWindow()->text(), "old protocol");
}

TEST_F(ConnectedSettings, WithoutTheSystemTablesTheListsShowTheDriversValuesDisabled)
{
    shell().sessionGlobalInfo->setSystemtablesLoaded(false);
    // Mode 2 and level 4 are among none of the expected values, so a list filled from the profile
    // would be noticed.
    profile()->appManagment()->setSqlMode(2);
    profile()->appManagment()->setIsoLevel(4);
    // A driver mode below 1 gives Internal and Committed, whatever the driver's level: 0 and 8 are
    // stored as 1 and 2. Values without a list entry, 5 and 16, show an empty text but are still
    // stored unchanged.
    const struct {
        int driverSQLMode, driverIsoLevel;
        const char *mode, *level;
        int storedMode, storedLevel;
    } cases[] = {{0, 8, "Internal", "Committed", 1, 2}, {3, 8, "Ansi", "Serializable", 3, 8},
                 {5, 16, "", "", 5, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driverSQLMode);
        manager->setDriverSQLMode(c.driverSQLMode);
        manager->setDriverIsoLevel(c.driverIsoLevel);
        runSettings([&](frmUserProperties& settings) {
            EXPECT_FALSE(list(settings, "lstSQLMode")->isEnabled());
            EXPECT_FALSE(list(settings, "lstIsolationlevel")->isEnabled());
            EXPECT_EQ(list(settings, "lstSQLMode")->currentText(), c.mode);
            EXPECT_EQ(list(settings, "lstIsolationlevel")->currentText(), c.level);
            settings.findChild<QPushButton*>("cmdOK")->click();
        });
        // The apply step writes the shown values as the new-window defaults.
        TessaryMan::UserProfile stored;
        stored.loadUserProfileFromReg(false);
        EXPECT_EQ(stored.appManagment()->sqlMode(), c.storedMode);
        EXPECT_EQ(stored.appManagment()->isoLevel(), c.storedLevel);
        EXPECT_EQ(log.last(), "SQL Dialog 1.globalInfo");
        log.clear();
        statusCleared = false;
    }
}

// A role of its own that connects exclusively.
class ExclusiveProbe {
public:
    ExclusiveProbe()
    {
        drop();
        TessaryTest::adminSql(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'; "
                                             "GRANT CONNECT ON DATABASE \"%3\" TO %1; "
                                             "CREATE SCHEMA AUTHORIZATION %1; "
                                             "INSERT INTO domain.exclusive_users VALUES (%4);")
                                  .arg(quoted(), password, TessaryTest::testDatabase().database, literal()));
    }
    ~ExclusiveProbe() { drop(); }
    ExclusiveProbe(const ExclusiveProbe&) = delete;
    ExclusiveProbe& operator=(const ExclusiveProbe&) = delete;

    // Both texts are initialised before the constructor's body runs, so its first drop can already
    // use the name.
    const QString name = QStringLiteral("SETTINGS'PROBE");
    const QString password = QStringLiteral("probe");

private:
    // The name's apostrophe stays single in a quoted identifier and is doubled in a literal:
    // "SETTINGS'PROBE" against 'SETTINGS''PROBE'.
    QString quoted() const { return '"' + QString(name).replace('"', "\"\"") + '"'; }
    QString literal() const { return '\'' + QString(name).replace('\'', "''") + '\''; }
    void drop() const { TessaryTest::dropRole(name); }
};

TEST_F(ConnectedSettings, AnExclusiveUserSeesTheDriversValuesDisabled)
{
    const ExclusiveProbe probe;
    shell().sessionConnection.reset();
    manager->disconnect();
    manager->setUid(probe.name);
    manager->setPwd(probe.password);
    manager->setPoolingMode(WA_DBC_EXCL_AUTOCOMMIT_OFF);
    ASSERT_TRUE(manager->getConnection(Committed, Internal, AutoCommitOn, shell().sessionConnection));
    ASSERT_FALSE(manager->isNotExclusive());
    const int mode = manager->driverSQLMode() < 1 ? Internal : manager->driverSQLMode();
    // The level also falls back on the driver's mode, not on a value of its own, as in the table
    // of the test above.
    const int level = manager->driverSQLMode() < 1 ? Committed : manager->driverIsoLevel();
    profile()->appManagment()->setSqlMode(Oracle);
    runSettings([&](frmUserProperties& settings) {
        EXPECT_FALSE(list(settings, "lstSQLMode")->isEnabled());
        EXPECT_FALSE(list(settings, "lstIsolationlevel")->isEnabled());
        EXPECT_EQ(settings.sqlMode(), mode);
        EXPECT_EQ(settings.isoLevel(), level);
        settings.findChild<QPushButton*>("cmdOK")->click();
    });
    EXPECT_EQ(profile()->appManagment()->sqlMode(), mode);
    EXPECT_EQ(profile()->appManagment()->isoLevel(), level);
    EXPECT_TRUE(log.contains("loadCatalog(SETTINGS'PROBE,O'X%,0)"));
    // The role's sessions end here, before the probe leaves its scope and drops the role.
    shell().sessionConnection.reset();
    manager->disconnect();
}

}  // namespace
