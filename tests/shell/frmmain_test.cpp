/*
 * Drives a real frmMain against fakes of the session layer, the window openers, the recent-session
 * list and the catalog pane, and checks what it shows and what it asks of them. A test first sets
 * up what the constructor reads, such as a stored placement or a driver name, then calls window()
 * or shown(), which build the form on first use. After that it triggers actions, calls handlers
 * directly or emits the pane's signals, and compares the strings the fakes recorded. Pane and
 * window sizes are checked in twips, 15 to a pixel at 96 dpi, while resizing takes pixels.
 */
#include "shell/common.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/htmlhelp.h"
#include "shell/registrysettings.h"
#include "shell/shellvalues.h"
#include "shell/statuswindow.h"
#include "shell/strings.h"

#include "dblayer/connections.h"
#include "dblayer/pollscope.h"
#include "fakes.h"
#include "shellscope.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "support/driventimers.h"
#include "util/functions.h"
#include "util/hourglass.h"
#include "util/twips.h"
#include "util/prompt.h"
#include "util/registry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Moravel;
using namespace TessaryUtil;
using ShellTest::FakeCatalogPane;
using TessaryTest::DrivenTimers;

namespace {

// A main window over fakes, on a fresh settings file and a fresh session.
class MainWindow : public ::testing::Test {
protected:
    // Destroys the window while the fakes it was constructed with still exist. A test that never
    // called window() has a null pointer here, which reset() accepts.
    void TearDown() override { main.reset(); }

    // Path of the settings file, taken from the environment at each call. The closing tests use it
    // to check whether the file exists and with which permissions.
    static QString registryFile() { return qEnvironmentVariable("TESSARY_REGISTRY"); }

    // Builds the window on the first call and returns the same one afterwards. Anything the
    // constructor must see, such as a stored placement or an empty driver name, therefore has to
    // be set before the first call in a test.
    frmMain& window()
    {
        if (!main) {
            main = std::make_unique<frmMain>(sessions, openers, recent);
            pane = new FakeCatalogPane;
            main->setCatalogPane(pane);
        }
        return *main;
    }

    // Shows the window at a size in pixels and lets it settle.
    frmMain& shown(int width = 800, int height = 600)
    {
        // The size is set before the first show, so the window appears at the size the splitter
        // and pane tests calculate with.
        window().resize(width, height);
        window().show();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // compiles only in functions returning void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
        return window();
    }

    // Writes the placement values that a main window built later reads back. Width and height are
    // in twips: 5000 by 3000 are 333 by 200 pixels. It must run before window(), since a window
    // that already exists does not show the new values.
    static void storePlacement(std::int32_t state, std::int32_t width, std::int32_t height)
    {
        Registry registry;
        std::int32_t key = 0, disposition = 0;
        const QString path = Functions::getRegBasicKey() + mainWindowPlacementKey;
        registry.createKey(HKEY_CURRENT_USER, path, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, key, disposition);
        // The first element spells out the pair type; the bare braces after it take their type
        // from there. Left and Top are fixed, as the tests using this helper look only at the
        // size.
        for (const auto& [name, value] : {std::pair{"WindowState", state}, {"Left", 300}, {"Top", 300},
                                          {"Height", height}, {"Width", width}})
            registry.setValueLong(key, name, value);
        registry.closeKey(path, key);
    }

    // Members are destroyed in reverse order, so the shell scope, declared first, outlives the
    // window and the fakes. Moving it below main would end the scope while the window still
    // exists.
    ShellTest::ShellScope shellScope;
    ShellTest::FakeSessions sessions;
    ShellTest::RecordingOpeners openers;
    ShellTest::FakeRecentSessions recent;
    // Declared after the three fakes whose references it is given, so even without TearDown it
    // would be destroyed before them.
    std::unique_ptr<frmMain> main;
    // Null until window() has run. Tests that emit its signals or set its fields call window() or
    // shown() first. The fixture never deletes it.
    FakeCatalogPane* pane = nullptr;
};

// --- frame ---

TEST_F(MainWindow, LoadsUnconnectedWithTheStartStateOfItsCommands)
{
    frmMain& form = window();
    EXPECT_EQ(form.windowTitle(), "Tessary");
    EXPECT_EQ(form.panelText("xState"), "Not Connected");
    for (const char* key : {"xUID", "xDataBase", "xDBServer"})
        EXPECT_EQ(form.panelText(key), "");
    EXPECT_TRUE(form.action("mnuFile")->isEnabled());
    EXPECT_TRUE(form.button("Connect")->isEnabled());
    EXPECT_FALSE(form.action("mnuFileDisconnect")->isEnabled());
    EXPECT_TRUE(form.action("mnuFileClearLRUList")->isVisible());
    EXPECT_FALSE(form.action("mnuFileSep1")->isVisible());
    EXPECT_FALSE(form.action("mnuWindow")->isEnabled());
    // These commands start disabled. Tests that trigger one of them first enable it by hand,
    // because QAction::trigger() does nothing on a disabled action.
    for (const char* name : {"mnuViewDirectSQL", "mnuViewDirectSQLAC", "mnuViewNewQueryByExample",
                             "mnuViewNewVisualQuery", "mnuViewCatalogManager", "mnuViewStatusWindow"})
        EXPECT_FALSE(form.action(name)->isEnabled()) << name;
    EXPECT_FALSE(form.button("Execute")->isEnabled());
    EXPECT_TRUE(form.picContainerCM()->isHidden());
    EXPECT_TRUE(form.ctlStatusWindow()->isHidden());
    // With the status window hidden, the lower pane is exactly as high as the state bar.
    EXPECT_EQ(form.statusPaneHeight(), form.stateBarHeight());
    // Compares the whole list, so an additional call or a different order during construction
    // fails as well.
    EXPECT_EQ(recent.calls, QStringList({"setRegFunctions", "setAppVersion(NoVersionDep)", "loadConnections"}));
    EXPECT_EQ(htmlHelp().hWnd(), &form);
}

TEST_F(MainWindow, WithoutADriverNameTheSessionMenuAndConnectAreDisabled)
{
    // Cleared before the first window() call, because that call constructs the form and the
    // commands get their start state there.
    shell().driverName.clear();
    EXPECT_FALSE(window().action("mnuFile")->isEnabled());
    EXPECT_FALSE(window().button("Connect")->isEnabled());
}

TEST_F(MainWindow, ARestoredWidthBelowTheMinimumGrowsUnlessTheWindowIsMaximized)
{
    // 5000 twips are 333 pixels, well below the minimum width.
    storePlacement(0, 5000, 3000);
    frmMain& form = window();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // 8192 twips are 546.1 pixels at 96 dpi: the window takes 547.
    EXPECT_EQ(form.widthTwips(), 547 * 15);
    // 274 pixels are 4110 twips, more than the stored 3000, so the height has a minimum of its own
    // and grows too.
    EXPECT_EQ(form.heightTwips(), 274 * 15);

    frmMain other(sessions, openers, recent);
    // The maximized state is set before the resize, so the handler already finds it when the small
    // size arrives. This window is never shown, which is why MDIForm_Resize() is called by hand
    // below.
    other.setWindowState(Qt::WindowMaximized);
    other.resize(5000 / 15, 3000 / 15);
    other.MDIForm_Resize();
    // Integer division comes first: 5000 / 15 is 333, and 333 * 15 gives 4995. The height of 3000
    // divides evenly and comes back unchanged.
    EXPECT_EQ(other.widthTwips(), 5000 / 15 * 15);
    EXPECT_EQ(other.heightTwips(), 3000);
}

TEST_F(MainWindow, TheCatalogSplitterAppliesStrictlyInsideItsLimits)
{
    frmMain& form = shown();
    displayCatalogManager(true);
    // A known starting width, so that a refused drag can be told from one that was applied.
    form.setCatalogPaneWidth(2000);
    const int windowWidth = form.widthTwips();
    // The candidate width is the strip's middle plus the mouse's X in it.
    auto dragTo = [&](int button, double candidate) {
        // Solves that sum for X. With a pane width of 2000 the middle is at 1940, so a candidate
        // of 1025 needs X = 1025 - 1940 = -915.
        form.picResizeCM_MouseMove(button, 0, candidate - (form.catalogPaneWidth() - 60), 100);
    };
    // The cases build on each other: a refused drag must leave the width of the case before it,
    // hence 3000 for buttons 2, 3 and 0. The limits themselves are refused and the next twip
    // inside is taken. In a window 12000 twips wide, 1024 and 10976 change nothing, while 1025 and
    // 10975 apply.
    const struct {
        int button;
        int candidate;
        int width;
    } cases[] = {{1, 1024, 2000},
                 {1, windowWidth - 1024, 2000},
                 {1, 1025, 1025},
                 {1, 3000, 3000},
                 {2, 2500, 3000},
                 {3, 2500, 3000},
                 {0, 2500, 3000},
                 {1, windowWidth - 1025, windowWidth - 1025}};
    for (const auto& c : cases) {
        dragTo(c.button, c.candidate);
        EXPECT_EQ(form.catalogPaneWidth(), c.width) << c.button << " " << c.candidate;
    }
    // The pane widget has to follow the stored width, which is kept in twips and converted to
    // pixels only for the widget.
    EXPECT_EQ(form.picContainerCM()->width(), Twips::toPixelsX(form.catalogPaneWidth()));
}

TEST_F(MainWindow, TheStatusSplitterAppliesStrictlyInsideItsLimits)
{
    frmMain& form = shown();
    displayStatusWindow(true);
    form.setStatusPaneHeight(2000);
    const int windowHeight = form.heightTwips();
    auto dragTo = [&](int button, double candidate) {
        // Y counts downwards while the pane grows upwards, so the sign is the reverse of the
        // catalog splitter's. From a height of 2000, a candidate of 2500 needs Y = 2000 - 2500 =
        // -500.
        form.picResizeSW_MouseMove(button, 0, 100, form.statusPaneHeight() - candidate);
    };
    // The upper limit here keeps 2048 twips free, twice the margin of the catalog splitter. In a
    // window 9000 twips high, 6952 is refused and 6951 is taken. Each case again starts from the
    // height the previous one left.
    const struct {
        int button;
        int candidate;
        int height;
    } cases[] = {{1, 1024, 2000}, {1, windowHeight - 2048, 2000}, {1, 1025, 1025},
                 {1, 2500, 2500}, {2, 3000, 2500},                {1, windowHeight - 2049, windowHeight - 2049}};
    for (const auto& c : cases) {
        dragTo(c.button, c.candidate);
        EXPECT_EQ(form.statusPaneHeight(), c.height) << c.button << " " << c.candidate;
    }
}

TEST_F(MainWindow, PanesKeepTheirLimitsAndTheHiddenStatusWindowLeavesTheStateBar)
{
    frmMain& form = shown();
    displayCatalogManager(true);
    // The setters clamp where the splitters refuse: a value outside the range ends on the nearest
    // limit, and the limit itself is a valid result.
    form.setCatalogPaneWidth(form.widthTwips() + 500);
    EXPECT_EQ(form.catalogPaneWidth(), form.widthTwips() - 1024);
    form.setCatalogPaneWidth(10);
    EXPECT_EQ(form.catalogPaneWidth(), 1024);

    displayStatusWindow(true);
    form.setStatusPaneHeight(300);
    EXPECT_EQ(form.statusPaneHeight(), 1024);
    // The setter allows everything up to 1024 twips below the window height, although dragging
    // already stops at 2048 below it.
    form.setStatusPaneHeight(form.heightTwips() + 100);
    EXPECT_EQ(form.statusPaneHeight(), form.heightTwips() - 1024);
    form.setStatusPaneHeight(2400);
    // Remembered while the pane is visible, to prove that hiding and showing it brings the same
    // height back.
    const int statusHeight = form.statusWindowHeight();

    displayStatusWindow(false);
    // Hiding shrinks the pane to the state bar but must not overwrite the height of the status
    // window, which is needed again further down.
    EXPECT_EQ(form.statusPaneHeight(), form.stateBarHeight());
    EXPECT_EQ(form.picContainerSW()->height(), form.lblState()->sizeHint().height());
    EXPECT_TRUE(form.picResizeSW()->isHidden());
    EXPECT_FALSE(form.action("mnuViewStatusWindow")->isChecked());
    EXPECT_FALSE(form.button("StatusWindow")->isChecked());

    displayStatusWindow(true);
    EXPECT_EQ(form.statusWindowHeight(), statusHeight);
    // The visible pane is the sum of the status window, the state bar and 8 pixels, which are 120
    // twips.
    EXPECT_EQ(form.statusPaneHeight(), statusHeight + form.stateBarHeight() + 8 * 15);
    EXPECT_TRUE(form.action("mnuViewStatusWindow")->isChecked());
    EXPECT_TRUE(form.button("StatusWindow")->isChecked());

    // Minimizing must not squeeze the panes to their limits for good: both sizes have to be the
    // same once the window is back.
    form.showMinimized();
    form.showNormal();
    EXPECT_EQ(form.catalogPaneWidth(), 1024);
    EXPECT_EQ(form.statusWindowHeight(), statusHeight);
}

TEST_F(MainWindow, TheMenuEntryAndTheToolbarButtonOfAPaneStayInStep)
{
    frmMain& form = shown();
    // Both actions start disabled, and trigger() on a disabled action would do nothing.
    form.button("CatalogManager")->setEnabled(true);
    form.action("mnuViewCatalogManager")->setEnabled(true);
    form.button("CatalogManager")->trigger();
    EXPECT_TRUE(form.action("mnuViewCatalogManager")->isChecked());
    EXPECT_FALSE(form.picContainerCM()->isHidden());
    // The way back goes through the other control, so the state is checked in both directions.
    form.action("mnuViewCatalogManager")->trigger();
    EXPECT_FALSE(form.button("CatalogManager")->isChecked());
    EXPECT_TRUE(form.picContainerCM()->isHidden());
}

// --- timers ---

TEST_F(MainWindow, TheStatePanelClears10SecondsAfterAMessageThatAsksForIt)
{
    frmMain& form = window();
    // Puts the named timers under the test's control, with the interval expected of each. Time
    // then passes only through advance(), so nothing here waits for real.
    DrivenTimers timers(&form, {{"tmrState", 10000}, {"tmrSetFocus", 50}});
    setState("quiet", false);
    // Twice the interval: without the flag the text stays, however long it has been shown.
    timers.advance(20000);
    EXPECT_EQ(form.panelText("xState"), "quiet");

    setState("first", true);
    // 9999 and then 1 more millisecond pin the interval to exactly 10000.
    timers.advance(9999);
    EXPECT_EQ(form.panelText("xState"), "first");
    timers.advance(1);
    EXPECT_EQ(form.panelText("xState"), "");
    EXPECT_FALSE(timers.isActive("tmrState"));

    // A later message without the flag goes with the running timer's tick.
    setState("flagged", true);
    timers.advance(4000);
    setState("later", false);
    // 4000 + 6000 make 10000 since the flagged message. The text goes then, so the later message
    // neither stopped nor restarted the timer.
    timers.advance(6000);
    EXPECT_EQ(form.panelText("xState"), "");
}

TEST_F(MainWindow, AClosedDocumentWindowMovesTheFocusIntoAPaneBelowFourLoadedForms)
{
    frmMain& form = shown();
    // hasFocus() is true only inside the active window, so the checks below need this one
    // activated first.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    DrivenTimers timers(&form, {{"tmrState", 10000}, {"tmrSetFocus", 50}});
    displayCatalogManager(true);
    form.chkNoTimeOut()->setFocus();

    // The main window counts as a loaded form. With 4 documents, closing one leaves 3 + 1 = 4
    // forms and the focus stays. With 3 it leaves 2 + 1 = 3, below four, and the focus moves.
    const struct {
        int documents;  // loaded beside the main window before one closes
        bool focusMoves;
    } cases[] = {{4, false}, {3, true}, {1, true}};
    for (const auto& c : cases) {
        // A QPointer turns null by itself when its widget is deleted, so the list never holds a
        // dangling pointer after an unload.
        std::vector<QPointer<QWidget>> documents;
        for (int index = 0; index < c.documents; ++index) {
            documents.emplace_back(new QWidget);
            loadedForms().load(documents.back());
        }
        // Puts the focus outside the catalog pane again, as an earlier case may have moved it
        // there.
        form.chkNoTimeOut()->setFocus();
        ASSERT_TRUE(form.chkNoTimeOut()->hasFocus());
        loadedForms().unload(documents.front());
        // Unloading only starts the timer; the focus moves on its tick 50 ms later. The timer then
        // stops, so it acts once for each closing.
        EXPECT_TRUE(timers.isActive("tmrSetFocus"));
        timers.advance(50);
        EXPECT_EQ(pane->hasFocus(), c.focusMoves) << c.documents;
        EXPECT_FALSE(timers.isActive("tmrSetFocus"));
        // Removes the remaining documents and lets the timer this may start run out, so the next
        // case begins with only the main window loaded and no tick pending.
        loadedForms().unloadAllButFirst();
        timers.advance(50);
    }
}

// --- commands ---

TEST_F(MainWindow, ToolbarConnectDisconnectsTakesTheLatestSessionOrConnects)
{
    frmMain& form = window();
    // Connected: disconnects, with a new session object.
    sessions.connected = true;
    auto before = shell().sessionGlobalInfo;
    form.tbrMain_ButtonClick("Connect");
    EXPECT_EQ(sessions.calls, QStringList({"disconnect"}));
    EXPECT_NE(shell().sessionGlobalInfo, before);
    // The replacement session object must already have its wait pointer tied to the main window,
    // as the old one is no longer the shell's.
    EXPECT_EQ(shell().sessionGlobalInfo->hourglass()->appliedObject(), &form);

    // Not connected, no recent session: connects with the session object as it is.
    sessions.calls.clear();
    // Taken again, since the disconnect above replaced the object and the first snapshot is out of
    // date.
    before = shell().sessionGlobalInfo;
    form.tbrMain_ButtonClick("Connect");
    EXPECT_EQ(sessions.calls, QStringList({"connect"}));
    EXPECT_EQ(shell().sessionGlobalInfo, before);

    // Not connected, recent sessions: the latest at once, without a question.
    ScopedScriptedPrompt prompt;
    // An entry is user, password, database and node, separated by slashes. The first splits into
    // ANNA, secret, SALES and db1:5432, with the port staying part of the node.
    recent.entries = {"ANNA/secret/SALES/db1:5432", "BOB/pw/HR/db2"};
    form.setLRUList();
    sessions.calls.clear();
    // Without this the fake connect fails, and a failed recent session may lead to a question,
    // which this case must not show.
    sessions.connectSucceeds = true;
    form.tbrMain_ButtonClick("Connect");
    EXPECT_EQ(sessions.calls, QStringList({"connect"}));
    EXPECT_TRUE(recent.calls.contains("getLRU(0)"));
    const auto manager = shell().sessionGlobalInfo->conMan();
    EXPECT_EQ(manager->uid(), "ANNA");
    EXPECT_EQ(manager->pwd(), "secret");
    EXPECT_EQ(manager->dataBase(), "SALES");
    EXPECT_EQ(manager->dbServer(), "db1:5432");
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(MainWindow, NoSecondCommandRunsWhileOneStillPumpsEvents)
{
    frmMain& form = shown();
    // Enabled by hand, so that the trigger inside the callback is stopped by the running command
    // and not by a disabled button.
    form.button("SQLDialog")->setEnabled(true);
    // Starts as true, so the check below fails if the callback never ran.
    bool closed = true;
    // Runs inside the connect call, while the first command is still on the stack. It tries the
    // menu, the toolbar, two catalog events and closing, all of which must be ignored. Only the
    // state text still gets through, so progress stays visible.
    sessions.onConnect = [&] {
        form.action("mnuFileConnect")->trigger();
        form.button("SQLDialog")->trigger();
        emit pane->NewTable();
        emit pane->NodeDBlClick("O", "T", "", TessaryMan::cmTable);
        closed = form.close();
        emit pane->SetState("Connecting ...", false);
    };
    form.action("mnuFileConnect")->trigger();
    // One connect and no opener call: the commands that came in were dropped, not queued to run
    // afterwards.
    EXPECT_EQ(sessions.calls, QStringList({"connect"}));
    EXPECT_TRUE(openers.calls.isEmpty());
    EXPECT_FALSE(closed);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.panelText("xState"), "Connecting ...");

    sessions.onConnect = nullptr;
    // The same button works once the first command has returned, so the block does not outlast it.
    form.button("SQLDialog")->trigger();
    EXPECT_EQ(openers.calls, QStringList({"openNewSQLDialog(1,)"}));
}

TEST_F(MainWindow, ACancelledDisconnectKeepsTheSessionObjectAndConnectsNothing)
{
    frmMain& form = window();
    sessions.connected = true;
    sessions.disconnectCancels = true;
    const auto before = shell().sessionGlobalInfo;
    // The connection is set only on the fake, so the menu entry is still in its disabled start
    // state.
    form.action("mnuFileDisconnect")->setEnabled(true);
    form.action("mnuFileDisconnect")->trigger();
    form.action("mnuFileConnect")->trigger();
    recent.entries = {"ANNA/pw/SALES/db1"};
    form.setLRUList();
    form.mnuLRUConnect(0)->trigger();
    // Disconnect, Connect and the recent entry each try to disconnect first, which makes three
    // calls. Each is cancelled, so no connect follows and the recent entry is not even read.
    EXPECT_EQ(sessions.calls, QStringList({"disconnect", "disconnect", "disconnect"}));
    EXPECT_EQ(shell().sessionGlobalInfo, before);
    EXPECT_FALSE(recent.calls.contains("getLRU(0)"));
}

TEST_F(MainWindow, ARecentSessionWithAnAmpersandShowsIt)
{
    frmMain& form = window();
    recent.entries = {"R&D/pw/A&B/db"};
    form.setLRUList();
    // Qt takes a single & in an action's text as the mark of a shortcut key and shows && as one &.
    // The password is left out of the text.
    EXPECT_EQ(form.mnuLRUConnect(0)->text(), "User=R&&D;DB=A&&B;Node=db");
}

TEST_F(MainWindow, AFailedRecentSessionIsOfferedForRemovalOnlyWithTheOptionOn)
{
    frmMain& form = window();
    recent.entries = {"ANNA/pw/SALES/db1", "BOB/pw/HR/db2"};
    form.setLRUList();
    ASSERT_TRUE(form.mnuLRUConnect(1)->isVisible());
    EXPECT_EQ(form.mnuLRUConnect(1)->text(), "User=BOB;DB=HR;Node=db2");

    ScopedScriptedPrompt prompt;
    // Scripted before the trigger, because the question is asked and answered while trigger() is
    // still running.
    prompt.answer(PromptAnswer::No);
    form.mnuLRUConnect(1)->trigger();
    ASSERT_EQ(prompt.records().size(), 1);
    const PromptRecord& question = prompt.records().front();
    EXPECT_EQ(question.text, "Remove Connection from LRU List ?");
    EXPECT_EQ(question.title, "");
    EXPECT_EQ(question.buttons, PromptButtons::YesNo);
    EXPECT_EQ(question.defaultButton, 1);  // No
    EXPECT_EQ(recent.entries.size(), 2);

    prompt.answer(PromptAnswer::Yes);
    // Yes removes entry 0, so BOB moves up into the first slot and the second slot is hidden.
    form.mnuLRUConnect(0)->trigger();
    EXPECT_EQ(recent.entries, QStringList({"BOB/pw/HR/db2"}));
    EXPECT_EQ(form.mnuLRUConnect(0)->text(), "User=BOB;DB=HR;Node=db2");
    EXPECT_FALSE(form.mnuLRUConnect(1)->isVisible());
    prompt.answer(PromptAnswer::Yes);
    form.mnuLRUConnect(0)->trigger();
    // With the last entry gone the list is empty, and its separator disappears as well.
    EXPECT_FALSE(form.action("mnuFileSep1")->isVisible());

    setRemoveFailedConnectAttempts(false);
    recent.entries = {"ANNA/pw/SALES/db1"};
    form.setLRUList();
    // Drops the earlier questions, so the check below covers only the attempt made with the option
    // off.
    prompt.clear();
    form.mnuLRUConnect(0)->trigger();
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_EQ(recent.entries.size(), 1);
}

TEST_F(MainWindow, ClearRecentSessionsHidesEveryEntryAndTheSeparator)
{
    frmMain& form = window();
    recent.entries = {"A/p/D/N", "B/p/D/N", "C/p/D/N"};
    form.setLRUList();
    EXPECT_TRUE(form.action("mnuFileSep1")->isVisible());
    form.action("mnuFileClearLRUList")->trigger();
    EXPECT_TRUE(recent.calls.contains("clearLRUList"));
    // Goes through ten menu slots although only three were filled, so no leftover entry can stay
    // visible.
    for (int index = 0; index < 10; ++index)
        EXPECT_FALSE(form.mnuLRUConnect(index)->isVisible());
    EXPECT_FALSE(form.action("mnuFileSep1")->isVisible());
}

TEST_F(MainWindow, ExecuteRunsTheCatalogsObjectOrTheActiveWindowsCommand)
{
    frmMain& form = shown();
    QAction* execute = form.button("Execute");
    execute->setEnabled(true);
    // With no document open and the catalog not active there is nothing to run: the click disables
    // the button and calls no opener.
    form.tbrMain_ButtonClick("Execute");
    EXPECT_FALSE(execute->isEnabled());
    EXPECT_TRUE(openers.calls.isEmpty());

    // The object name of the active document decides whether Execute reaches it. The last two rows
    // are windows that must be left alone.
    const struct {
        const char* form;
        bool executes;
    } cases[] = {{"frmDirectSQL", true},     {"frmVisualQuery", true},  {"frmQuickQBE", true},
                 {"frmCreateTable", true},   {"frmCreateView", true},   {"frmCreateIndex", true},
                 {"frmCreateSynonym", true}, {"frmCreateSequence", true}, {"frmDBProcInfo", true},
                 {"frmShowResult", false},   {"frmOther", false}};
    for (const auto& c : cases) {
        auto* document = new QWidget;
        document->setObjectName(c.form);
        QMdiSubWindow* sub = form.mdiArea()->addSubWindow(document);
        sub->show();
        form.mdiArea()->setActiveSubWindow(sub);
        // Emptied after the activation, so the list holds only what the click causes.
        openers.calls.clear();
        form.tbrMain_ButtonClick("Execute");
        EXPECT_EQ(openers.calls, c.executes ? QStringList({QString("execute(%1)").arg(c.form)}) : QStringList())
            << c.form;
    }

    // The frmOther document is still open, yet the catalog's object runs, exactly once. The button
    // starts disabled here and must be enabled again afterwards.
    pane->active = true;
    openers.calls.clear();
    execute->setEnabled(false);
    form.tbrMain_ButtonClick("Execute");
    EXPECT_EQ(pane->executed, 1);
    EXPECT_TRUE(openers.calls.isEmpty());
    EXPECT_TRUE(execute->isEnabled());
}

TEST_F(MainWindow, F1ShowsTheCatalogTopicWhileTheCatalogHoldsTheFocus)
{
    frmMain& form = window();
    // Runs both states in one window, so the topic must be chosen anew at each call and the shown
    // page must change.
    for (bool active : {true, false}) {
        pane->active = active;
        form.action("mnuHelpTopics")->trigger();
        const QString topic = active ? catalogHelpTopic : generalHelpTopic;
        EXPECT_EQ(QFileInfo(htmlHelp().shownPage()).fileName(), topic + ".htm");
        EXPECT_EQ(htmlHelp().window()->parentWidget(), &form);
    }
    pane->active = true;
    form.tbrMain_ButtonClick("Help");
    EXPECT_EQ(QFileInfo(htmlHelp().shownPage()).fileName(), QString(catalogHelpTopic) + ".htm");
}

TEST_F(MainWindow, ToolbarCommandsOpenTheirWindowsWithTheWaitPointerAround)
{
    frmMain& form = window();
    // A null call marks a key that opens nothing. SQLDialog and SQLDialogACOff share one opener
    // and differ only in its first argument, 1 against 0.
    const struct {
        const char* key;
        const char* call;
    } cases[] = {{"SQLDialog", "openNewSQLDialog(1,)"},
                 {"SQLDialogACOff", "openNewSQLDialog(0,)"},
                 {"FormDialog", "openNewFormDialog(-)"},
                 {"VisualQuery", "openNewVisualQuery(-)"},
                 {"CreateTable", "openNewTableDefinition(,)"},
                 {"CreateView", "openNewViewDefinition(-)"},
                 {"CreateIndex", "openIndexDefinition(,,,1)"},
                 {"CreateSynonym", "openSynonymDefinition(,,1)"},
                 {"CreateSequence", "openSequenceDefinition(,,1)"},
                 {"Unknown", nullptr}};
    for (const auto& c : cases) {
        openers.calls.clear();
        form.tbrMain_ButtonClick(c.key);
        EXPECT_EQ(openers.calls, c.call ? QStringList({c.call}) : QStringList()) << c.key;
        // The wait pointer must be off again after each command, also after the unknown key.
        EXPECT_EQ(shell().sessionGlobalInfo->hourglass()->state(), kxHourglassOff);
    }
    openers.calls.clear();
    // Menu entries reach the same openers as the toolbar keys above. They start disabled, so they
    // are enabled before the trigger.
    form.action("mnuViewDirectSQLAC")->setEnabled(true);
    form.action("mnuViewDirectSQLAC")->trigger();
    form.action("mnuViewNewQueryByExample")->setEnabled(true);
    form.action("mnuViewNewQueryByExample")->trigger();
    EXPECT_EQ(openers.calls, QStringList({"openNewSQLDialog(0,)", "openNewFormDialog(-)"}));
    form.action("mnuSettings")->trigger();
    form.action("mnuHelpAbout")->trigger();
    EXPECT_EQ(sessions.calls, QStringList({"showSettings", "showAboutForm"}));
}

// While a database call polls, a click or a timer may come in: neither acts
// until the call has ended.
TEST_F(MainWindow, CommandsAndTimersWaitWhileADatabaseCallPolls)
{
    frmMain& form = window();
    DrivenTimers timers(&form, {{"tmrState", 10000}});
    QAction* sqlDialog = form.button("SQLDialog");
    sqlDialog->setEnabled(true);
    // The flag starts tmrState, so there is a tick that can fall into the poll below.
    form.setState("Done.", true);
    {
        // The poll lasts until the end of this block. Both actions and the tick come in while it
        // is open, and none may leave a trace.
        TessaryDBL::PollScope poll;
        sqlDialog->trigger();
        form.action("mnuHelpAbout")->trigger();
        timers.advance(10000);
        EXPECT_TRUE(openers.calls.isEmpty()) << openers.calls.join('|').toStdString();
        EXPECT_TRUE(sessions.calls.isEmpty()) << sessions.calls.join('|').toStdString();
        EXPECT_EQ(form.panelText("xState"), "Done.");
    }
    // Another full interval clears the panel, so the tick during the poll was only passed over and
    // the timer kept running. The clicks are not made up for: the opener list below holds one
    // call.
    timers.advance(10000);
    EXPECT_EQ(form.panelText("xState"), "");
    sqlDialog->trigger();
    EXPECT_EQ(openers.calls, QStringList{"openNewSQLDialog(1,)"});
}

// --- the catalog view's events ---

TEST_F(MainWindow, EveryCatalogEventCallsItsOpenerWithTheArgumentsInOrder)
{
    using namespace TessaryMan;
    // Called only to create the pane and attach it to the window; the returned form is not needed.
    window();
    // Makes a new stored object of the given type for each event, as the type alone decides which
    // opener it reaches.
    const auto content = [](FileType type) {
        auto stored = std::make_shared<StoredFileContent>();
        stored->setFileType(type);
        return stored;
    };
    const auto table = std::make_shared<TableObject>();
    // Signals pass the owner first, while many openers take the name first: ShowTable("O", "T")
    // must give showTableDefinition(T,O,1). Using different letters for each argument makes a swap
    // visible. For views, synonyms, sequences and indexes the last argument is 0 when an existing
    // one is opened and 1 for a new one. The kind of a system object is compared with its case, so
    // "TABLE" opens a window and "table" does not.
    const struct {
        const char* event;
        std::function<void(FakeCatalogPane&)> raise;
        // Expected opener calls; an empty list means the event must open nothing.
        QStringList calls;
    } cases[] = {
        {"Activate", [](auto& p) { emit p.Activate(); }, {}},
        {"MouseUp", [](auto& p) { emit p.MouseUp(1, 0, 0, 0); }, {}},
        {"NodeDBlClick table", [](auto& p) { emit p.NodeDBlClick("O", "T", "", cmTable); },
         {"showTableDefinition(T,O,1)"}},
        {"NodeDBlClick view", [](auto& p) { emit p.NodeDBlClick("O", "V", "", cmView); },
         {"openViewDefinition(V,O,0)"}},
        {"NodeDBlClick system view", [](auto& p) { emit p.NodeDBlClick("O", "S", "VIEW", cmSystem); },
         {"openViewDefinition(S,O,0)"}},
        {"NodeDBlClick system table", [](auto& p) { emit p.NodeDBlClick("O", "S", "TABLE", cmSystem); },
         {"showTableDefinition(S,O,4)"}},
        {"NodeDBlClick system synonym", [](auto& p) { emit p.NodeDBlClick("O", "S", "SYNONYM", cmSystem); },
         {"openSynonymDefinition(S,O,0)"}},
        {"NodeDBlClick system other", [](auto& p) { emit p.NodeDBlClick("O", "S", "table", cmSystem); }, {}},
        {"NodeDBlClick synonym", [](auto& p) { emit p.NodeDBlClick("O", "S", "", cmSynonym); },
         {"openSynonymDefinition(S,O,0)"}},
        {"NodeDBlClick user", [](auto& p) { emit p.NodeDBlClick("O", "U", "", cmUser); }, {"showUser(O,U)"}},
        {"NodeDBlClick group", [](auto& p) { emit p.NodeDBlClick("O", "G", "", cmUserGroup); },
         {"showUserGroup(O,G)"}},
        {"NodeDBlClick index", [](auto& p) { emit p.NodeDBlClick("O", "I", "T", cmIndex); },
         {"openIndexDefinition(I,O,T,0)"}},
        {"NodeDBlClick sequence", [](auto& p) { emit p.NodeDBlClick("O", "Q", "", cmSequence); },
         {"openSequenceDefinition(Q,O,0)"}},
        {"NodeDBlClick proc", [](auto& p) { emit p.NodeDBlClick("O", "P", "", cmDBProcInt); },
         {"openDBProcInfo(O,P)"}},
        {"NodeDBlClick ext proc", [](auto& p) { emit p.NodeDBlClick("O", "P", "", cmDBProcExt); },
         {"openDBProcInfo(O,P)"}},
        {"NodeDBlClick java proc", [](auto& p) { emit p.NodeDBlClick("O", "P", "", cmDBProcJava); }, {}},
        {"NodeDBlClick trigger", [](auto& p) { emit p.NodeDBlClick("O", "R", "T", cmTrigger); },
         {"openTriggerDefinition(O,R,T)"}},
        {"NodeDBlClick schema", [](auto& p) { emit p.NodeDBlClick("O", "S", "X", cmSchema); },
         {"showSchema(O,S,X)"}},
        {"NodeDBlClick folder", [](auto& p) { emit p.NodeDBlClick("O", "F", "", cmSOFolder); }, {}},
        {"NodeDBlClick stored", [](auto& p) { emit p.NodeDBlClick("O", "F", "", cmStoredDSQL); }, {}},
        {"NewView", [](auto& p) { emit p.NewView(); }, {}},
        {"NewSequence", [](auto& p) { emit p.NewSequence(); }, {}},
        {"NewTable", [](auto& p) { emit p.NewTable(); }, {"openNewTableDefinition(,)"}},
        {"NewTableDef", [](auto& p) { emit p.NewTableDef("O", "T"); }, {"openNewTableDefinition(O,T)"}},
        {"NewViewDef", [](auto& p) { emit p.NewViewDef("O", "T"); }, {"openViewDefinition(T,O,1)"}},
        {"NewViewDef no owner", [](auto& p) { emit p.NewViewDef("", "T"); }, {"openNewViewDefinition(-)"}},
        {"NewViewDef no name", [](auto& p) { emit p.NewViewDef("O", ""); }, {"openNewViewDefinition(-)"}},
        {"NewSequenceDef", [](auto& p) { emit p.NewSequenceDef("O", "Q"); }, {"openSequenceDefinition(Q,O,1)"}},
        {"NewIndex", [](auto& p) { emit p.NewIndex("O", "T", "P", cmTable); }, {"openIndexDefinition(T,O,P,1)"}},
        {"NewSynonym", [](auto& p) { emit p.NewSynonym("O", "T", "P", cmTable); },
         {"openSynonymDefinition(T,O,1)"}},
        {"AlterTable", [](auto& p) { emit p.AlterTable("O", "T"); }, {"openAlterTableDefinition(T,O,1)"}},
        {"ShowTable", [](auto& p) { emit p.ShowTable("O", "T"); }, {"showTableDefinition(T,O,1)"}},
        {"ShowSystem table", [](auto& p) { emit p.ShowSystem("O", "T", 1); }, {"showTableDefinition(T,O,4)"}},
        {"ShowSystem view", [](auto& p) { emit p.ShowSystem("O", "V", 2); }, {"openViewDefinition(V,O,0)"}},
        {"ShowSystem synonym", [](auto& p) { emit p.ShowSystem("O", "S", 6); }, {"openSynonymDefinition(S,O,0)"}},
        {"ShowSystem user", [](auto& p) { emit p.ShowSystem("O", "U", 7); }, {"showUser(O,U)"}},
        {"ShowSystem group", [](auto& p) { emit p.ShowSystem("O", "G", 8); }, {"showUserGroup(O,G)"}},
        {"ShowSystem other", [](auto& p) { emit p.ShowSystem("O", "X", 16); }, {}},
        {"ShowView", [](auto& p) { emit p.ShowView("O", "V"); }, {"openViewDefinition(V,O,0)"}},
        {"ShowSequence", [](auto& p) { emit p.ShowSequence("O", "Q"); }, {"openSequenceDefinition(Q,O,0)"}},
        {"ShowTrigger", [](auto& p) { emit p.ShowTrigger("O", "R", "T"); }, {"openTriggerDefinition(O,R,T)"}},
        {"ShowSchema", [](auto& p) { emit p.ShowSchema("O", "S", "X"); }, {"showSchema(O,S,X)"}},
        {"ShowDBProc", [](auto& p) { emit p.ShowDBProc("O", "P", 25); }, {"openDBProcInfo(O,P)"}},
        {"ShowIndex", [](auto& p) { emit p.ShowIndex("O", "I", "T"); }, {"openIndexDefinition(I,O,T,0)"}},
        {"ShowSynonym", [](auto& p) { emit p.ShowSynonym("O", "S"); }, {"openSynonymDefinition(S,O,0)"}},
        {"HereIsAStoredFile statement", [&](auto& p) { emit p.HereIsAStoredFile(content(fileTypeStatement)); },
         {"openSQLDialog(content)"}},
        {"HereIsAStoredFile visual", [&](auto& p) { emit p.HereIsAStoredFile(content(fileTypeVisualQuery)); },
         {"openVisualQuery(content)"}},
        {"HereIsAStoredFile form", [&](auto& p) { emit p.HereIsAStoredFile(content(fileTypeQueryByExample)); },
         {"openFormDialog(content)"}},
        {"HereIsAStoredFile draft", [&](auto& p) { emit p.HereIsAStoredFile(content(fileTypeDraftTable)); },
         {"openStoredTableDefinition(content)"}},
        {"HereIsAStoredFile view draft", [&](auto& p) { emit p.HereIsAStoredFile(content(fileTypeDraftView)); },
         {}},
        {"ShowOldStoredObjects", [](auto& p) { emit p.ShowOldStoredObjects(); }, {}},
        {"ShowContentOfDBObject table", [](auto& p) { emit p.ShowContentOfDBObject("O", "T", "", cmTable); },
         {"showContent(O,T)"}},
        {"ShowContentOfDBObject result", [](auto& p) { emit p.ShowContentOfDBObject("O", "R", "", cmResult); },
         {"showContent(O,R)"}},
        {"ShowContentOfDBObject synonym", [](auto& p) { emit p.ShowContentOfDBObject("O", "S", "", cmSynonym); },
         {"showContent(O,S)"}},
        {"ShowContentOfDBObject index", [](auto& p) { emit p.ShowContentOfDBObject("O", "I", "", cmIndex); }, {}},
        {"ShowContentOfDBObject sequence",
         [](auto& p) { emit p.ShowContentOfDBObject("O", "Q", "", cmSequence); },
         {}},
        {"SOFileClick", [](auto& p) { emit p.SOFileClick("/f", "n", cmStoredDSQL); }, {}},
        {"SendToSqlDialog", [](auto& p) { emit p.SendToSqlDialog("select 1"); },
         {"openNewSQLDialog(1,select 1)"}},
        {"SendToVisualQuery", [&](auto& p) { emit p.SendToVisualQuery(table); }, {"openNewVisualQuery(table)"}},
        {"SendToFormDialog", [&](auto& p) { emit p.SendToFormDialog(table); }, {"openNewFormDialog(table)"}},
        {"SendStoredObjectToVisualQuery",
         [&](auto& p) { emit p.SendStoredObjectToVisualQuery(content(fileTypeVisualQuery)); },
         {"openVisualQuery(content)"}},
        {"SendStoredObjectToFormDialog",
         [&](auto& p) { emit p.SendStoredObjectToFormDialog(content(fileTypeQueryByExample)); },
         {"openFormDialog(content)"}},
        {"SendToViewDefinition", [&](auto& p) { emit p.SendToViewDefinition(content(fileTypeVisualQuery)); },
         {"openNewViewDefinition(content)"}},
        {"SendToTableDefinition", [&](auto& p) { emit p.SendToTableDefinition(content(fileTypeDraftTable)); },
         {"openStoredTableDefinition(content)"}},
        {"ShowResults", [](auto& p) { emit p.ShowResults({}, "Results", 2); }, {"showResults(0,Results,2,,)"}},
    };
    for (const auto& c : cases) {
        openers.calls.clear();
        // The list is compared right after the emit with no event loop in between, so the window
        // has to handle the signal inside the emit.
        c.raise(*pane);
        EXPECT_EQ(openers.calls, c.calls) << c.event;
        EXPECT_EQ(shell().sessionGlobalInfo->hourglass()->state(), kxHourglassOff) << c.event;
    }
}

TEST_F(MainWindow, CatalogEventsSetTheStateArmExecuteAndResetTheTextPointer)
{
    frmMain& form = window();
    DrivenTimers timers(&form, {{"tmrState", 10000}, {"tmrSetFocus", 50}});
    emit pane->SetState("Loaded.", false);
    EXPECT_EQ(form.panelText("xState"), "Loaded.");
    EXPECT_FALSE(timers.isActive("tmrState"));
    emit pane->SetState("Dropped.", true);
    // Only the flag starts the timer; the message before it left the timer idle.
    EXPECT_TRUE(timers.isActive("tmrState"));

    EXPECT_FALSE(form.button("Execute")->isEnabled());
    emit pane->MouseDown(1, 0, 10, 10);
    EXPECT_TRUE(form.button("Execute")->isEnabled());

    auto hourglass = shell().sessionGlobalInfo->hourglass();
    // Moving over the catalog resets the text pointer only. The resize pointer set next must
    // survive the same event.
    hourglass->setState(kxIBeam);
    emit pane->MouseMove(0, 0, 5, 5);
    EXPECT_EQ(hourglass->state(), kxHourglassOff);
    hourglass->setState(kxArrowWEOn);
    emit pane->MouseMove(0, 0, 5, 5);
    EXPECT_EQ(hourglass->state(), kxArrowWEOn);
    // Switches off the pointer this test turned on, so it does not remain set after the test.
    hourglass->setState(kxArrowWEOff);
}

// --- closing ---

TEST_F(MainWindow, ExitEndsTheProgramAndStoresPlacementRecentSessionsAndTheFlag)
{
    frmMain& form = shown();
    form.move(120, 90);
    form.chkNoTimeOut()->setChecked(true);
    // Runs once exec() has started. Triggered earlier, the exit would have no event loop to end,
    // and exec() would keep running.
    QTimer::singleShot(0, &form, [&] { form.action("mnuFileExit")->trigger(); });
    // Ends a hanging run with code 1, so a broken Exit fails the check below instead of blocking
    // the tests.
    QTimer::singleShot(30000, qApp, [] { QApplication::exit(1); });  // never reached when Exit works
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(recent.calls.contains("saveConnections"));
    EXPECT_TRUE(readNoTimeOut());
    // Only the owner may read and write the file. The two User flags are reported as well because
    // the current user is that owner.
    EXPECT_EQ(QFile::permissions(registryFile()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    // A second window on the same settings file proves that position, size and the flag were
    // really written and are read back.
    frmMain again(sessions, openers, recent);
    EXPECT_EQ(again.pos(), QPoint(120, 90));
    EXPECT_EQ(again.size(), form.size());
    EXPECT_TRUE(again.chkNoTimeOut()->isChecked());
}

TEST_F(MainWindow, AWindowThatRefusesToCloseKeepsTheMainWindowOpenAndWritesNothing)
{
    frmMain& form = shown();
    sessions.connected = true;
    // The refusal comes from a cancelled disconnect, which has to be asked for before anything is
    // saved.
    sessions.disconnectCancels = true;
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(recent.calls.contains("saveConnections"));
    // The file must not even exist, so building and showing the window may not write settings
    // either.
    EXPECT_FALSE(QFile::exists(registryFile()));
}

}  // namespace
