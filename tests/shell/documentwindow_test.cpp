/*
 * Exercises document windows inside a real, shown main window: where they open, how they size
 * themselves, how they close or refuse to, whose menus fill the bar, and which control signals
 * they follow. Sessions, openers, recent sessions and the catalog pane are fakes, and most windows
 * host a recording control, so a test drives the window or emits a control's signal and then reads
 * geometry, menu state or the recorded calls. Loaded forms are tracked in the shared registry,
 * whose count places new windows, so the order of opening and closing matters. Events are
 * processed after many steps so that queued layout and activation work is done before it is
 * checked.
 */
#include "shell/common.h"
#include "shell/documents/dbprocinfo.h"
#include "shell/documents/documentwindow.h"
#include "shell/documents/sqldialogopeners.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/htmlhelp.h"
#include "shell/sessionsuggestions.h"
#include "shell/shellvalues.h"
#include "shell/strings.h"

#include "fakes.h"
#include "shellscope.h"
#include "controls/common/asobject.h"
#include "controls/query/sqldialog/directsql.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace Moravel;
using TessaryUtil::Twips::toPixelsX;
using TessaryUtil::Twips::toPixelsY;

namespace {

// Expected sizes are written in twips and compared in pixels. At the 15 twips per pixel that the
// width test below relies on, 12000 twips across come to 800 pixels.
QSize pixels(int widthTwips, int heightTwips)
{
    return {toPixelsX(widthTwips), toPixelsY(heightTwips)};
}

// A shown main window whose document area is 12000 × 9000 twips, with the
// main window and the two hidden dialogs loaded, and document windows over
// recording controls.
class DocumentWindows : public ::testing::Test {
protected:
    // The main window must exist before the pane is set and the area is sized. The two dialogs are
    // loaded here so that every test starts from the same number of loaded forms, which the
    // opening positions depend on.
    void SetUp() override
    {
        main = std::make_unique<frmMain>(sessions, openers, recent);
        // The fixture keeps this raw pointer only to switch the pane's active flag, and never
        // deletes it.
        pane = new ShellTest::FakeCatalogPane;
        main->setCatalogPane(pane);
        loadedForms().loadHidden(QString::fromLatin1(settingsCaption));
        loadedForms().loadHidden(QString::fromLatin1(saveCaption));
        main->resize(1200, 900);
        main->show();
        // The area is measured only once the window is on screen, since its size and its
        // viewport's size are both read next.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        setInnerArea(pixels(12000, 9000));
    }

    void TearDown() override
    {
        // Ends the main window while the shell scope and the fakes it was built with are still
        // alive.
        main.reset();
    }

    // Gives the document area's viewport exactly `size`.
    void setInnerArea(QSize size)
    {
        QMdiArea* area = main->mdiArea();
        // The area is larger than its viewport by its frame, so that difference is added to the
        // wanted size; the assertion confirms that the viewport came out exact.
        const QSize margins = area->size() - area->viewport()->size();
        area->resize(size + margins);
        ASSERT_EQ(area->viewport()->size(), size);
    }

    // Opens a window over a new recording control and lets its queued events run. The window takes
    // ownership of the control, so the optional pointer handed back is only for observing and must
    // be taken before the move. Tests that look at a window after closing it hold it in a
    // QPointer.
    DocumentWindow* open(DocumentKind kind, ShellTest::RecordingControl** control = nullptr)
    {
        auto recording = std::make_unique<ShellTest::RecordingControl>();
        if (control)
            *control = recording.get();
        auto* window = new DocumentWindow(*main, kind, std::move(recording));
        window->showDocument();
        QApplication::processEvents();
        return window;
    }

    // The size including the title bar and borders, as opposed to the window's own size, which is
    // the room its control can fill.
    static QSize outer(const DocumentWindow& window) { return window.frame()->size(); }

    // Declared first and so destroyed last, after the fakes and the main window.
    ShellTest::ShellScope shellScope;
    ShellTest::FakeSessions sessions;
    ShellTest::RecordingOpeners openers;
    ShellTest::FakeRecentSessions recent;
    // Declared after the fakes passed to its constructor, so that they outlive it even without the
    // reset in TearDown.
    std::unique_ptr<frmMain> main;
    ShellTest::FakeCatalogPane* pane = nullptr;
};

TEST_F(DocumentWindows, EachWindowOpensThreeHundredTwipsBelowTheLastByTheCountOfLoadedForms)
{
    QList<QPointer<DocumentWindow>> windows;
    for (int index = 0; index < 5; ++index)
        windows << open(DocumentKind::SQLDialog);
    for (int index = 0; index < 5; ++index) {
        EXPECT_EQ(windows.at(index)->frame()->pos(), QPoint(0, toPixelsY(300 * index))) << index;
    }
    // Closing the second of five windows leaves four, so the next one opens at 300 × 4 = 1200
    // twips, the same place as the fifth. Neither the gap left behind nor the position of the last
    // window counts.
    ASSERT_TRUE(windows.at(1)->closeByProgram());
    const DocumentWindow* next = open(DocumentKind::SQLDialog);
    EXPECT_EQ(next->frame()->pos(), QPoint(0, toPixelsY(1200)));
}

TEST_F(DocumentWindows, TheLoadStepSizesEachKindFromTheInnerArea)
{
    // Outer sizes in twips for the 12000 × 9000 area. As plain arithmetic, 11900 is the width less
    // 100, while 6000, 4500 and 6750 are two thirds, half and three quarters of the height.
    const struct {
        DocumentKind kind;
        int width;
        int height;
    } cases[] = {
        {DocumentKind::SQLDialog, 11900, 6000},        {DocumentKind::Result, 11900, 4500},
        {DocumentKind::TableDefinition, 12000, 6750},  {DocumentKind::ViewDefinition, 9000, 6750},
        {DocumentKind::SequenceDefinition, 6400, 6400},
        // 7000 × 4000 at load, raised to the minimum height by the resize step.
        {DocumentKind::SynonymDefinition, 7000, 4096},
    };
    for (const auto& sample : cases) {
        // Earlier samples stay open, so the expected sizes must also hold with other windows
        // present.
        const DocumentWindow* window = open(sample.kind);
        EXPECT_EQ(outer(*window), pixels(sample.width, sample.height)) << window->objectName().toStdString();
    }
}

TEST_F(DocumentWindows, ASmallNormalWindowSnapsToItsMinimumAndAMaximizedOneTakesTheInnerSize)
{
    DocumentWindow* window = open(DocumentKind::SQLDialog);
    // Both sides are below the minimum of 4096 twips, so both must be raised.
    window->frame()->resize(pixels(3000, 2000));
    QApplication::processEvents();
    EXPECT_EQ(outer(*window), pixels(4096, 4096));

    // The area is now narrower than the minimum. A maximized window has to follow the area, so a
    // width under 4096 twips shows that the minimum was not forced on it.
    setInnerArea(pixels(3000, 3000));
    window->frame()->showMaximized();
    QApplication::processEvents();
    EXPECT_LT(outer(*window).width(), toPixelsX(4096));
    EXPECT_EQ(window->control().size(), window->size());
}

TEST_F(DocumentWindows, AViewDefinitionFitsItsControlOnlyAboveItsLimits)
{
    DocumentWindow* window = open(DocumentKind::ViewDefinition);
    // Added to each requested size below, so that the frame's resize gives the window exactly the
    // inner width under test.
    const QSize margins = outer(*window) - window->size();
    QWidget* control = &window->control();
    // 4500 twips are 300 pixels: the limit itself keeps the control's width.
    for (const auto& [innerWidth, expected] : {std::pair{300, 200}, std::pair{301, 301}}) {
        // Starts each round from a known size, so a width still at 200 proves that the control was
        // left alone. At 300 it stays 200; at 301, one pixel over the limit, it becomes 301.
        control->resize(200, 200);
        window->frame()->resize(QSize(innerWidth, 600) + margins);
        QApplication::processEvents();
        // Without the exact inner width the comparison at the limit would say nothing, so the test
        // stops here if the frame settled on another size.
        ASSERT_EQ(window->width(), innerWidth);
        EXPECT_EQ(control->width(), expected) << innerWidth;
        // Height is judged apart from width: it is fitted in both rounds, even when the width is
        // not.
        EXPECT_EQ(control->height(), 600);
    }
}

TEST_F(DocumentWindows, AMinimizedWindowIgnoresResizes)
{
    DocumentWindow* window = open(DocumentKind::SQLDialog);
    const QSize before = window->control().size();
    window->frame()->showMinimized();
    QApplication::processEvents();
    // Called directly as well, so the check does not depend on whether minimizing delivered a
    // resize event.
    window->ResizeControls();
    EXPECT_EQ(window->control().size(), before);
    EXPECT_TRUE(window->frame()->isMinimized());
}

// Unloading runs from the newest window to the oldest. The last one is gone, the cancelling one
// stays and ends the run, and the first is never reached. The refusal is also left in the
// session's global info, where the caller of a disconnect can read it.
TEST_F(DocumentWindows, ACancellingControlKeepsItsWindowAndStopsTheUnloadingOfTheOthers)
{
    QPointer<DocumentWindow> first = open(DocumentKind::SQLDialog);
    ShellTest::RecordingControl* control = nullptr;
    QPointer<DocumentWindow> cancelling = open(DocumentKind::VisualQuery, &control);
    control->cancels = true;
    QPointer<DocumentWindow> last = open(DocumentKind::TableDefinition);

    EXPECT_FALSE(loadedForms().unloadAllButFirst());
    EXPECT_TRUE(shell().sessionGlobalInfo->disconnectCanceled());
    EXPECT_FALSE(loadedForms().isLoaded(last));
    EXPECT_TRUE(loadedForms().isLoaded(cancelling));
    EXPECT_TRUE(loadedForms().isLoaded(first));
    EXPECT_EQ(control->calls.filter("queryUnload"), QStringList{"queryUnload(1)"});
}

TEST_F(DocumentWindows, DefinitionWindowsCloseWithoutAskingAndTheUnloadStepRunsTheControlHooks)
{
    for (DocumentKind kind : {DocumentKind::ViewDefinition, DocumentKind::IndexDefinition,
                              DocumentKind::SequenceDefinition, DocumentKind::SynonymDefinition}) {
        ShellTest::RecordingControl* control = nullptr;
        QPointer<DocumentWindow> window = open(kind, &control);
        // The control would refuse if it were asked, so the window's closing, together with the
        // empty call list, shows that these kinds never ask.
        control->cancels = true;
        window->frame()->close();
        EXPECT_FALSE(loadedForms().isLoaded(window));
        EXPECT_TRUE(control->calls.filter("queryUnload").isEmpty());
    }
    // The session's suggestions go to these two while their window is loaded.
    struct Suggestions : NoSessionSuggestions {
        std::shared_ptr<TessaryCCon::ASObject> asObject() override { return object; }
        std::shared_ptr<TessaryCCon::ASObject> object = std::make_shared<TessaryCCon::ASObject>();
    } suggestions;
    // Declared after the suggestions it points to, so it goes out of scope before they do.
    const ScopedSessionSuggestions installed(&suggestions);
    for (DocumentKind kind : {DocumentKind::SQLDialog, DocumentKind::DBProcInfo}) {
        ShellTest::RecordingControl* control = nullptr;
        open(kind, &control)->closeByProgram();
        // Loading hands over the suggestion object and refreshes the keyword list; unloading takes
        // the object away and refreshes the list again. The filter drops the other recorded calls
        // but keeps their order.
        EXPECT_EQ(control->calls.filter(QRegularExpression("autoSuppose|keyWordList")),
                  QStringList({"autoSuppose(set)", "keyWordList()", "autoSuppose(-)", "keyWordList()"}));
    }
    ShellTest::RecordingControl* visual = nullptr;
    // A visual query cleans up its tables as its very last call, and its closing leaves the main
    // window's focus timer running.
    open(DocumentKind::VisualQuery, &visual)->closeByProgram();
    EXPECT_EQ(visual->calls.last(), "cleanUpTables");
    EXPECT_TRUE(main->tmrSetFocus()->isActive());
}

TEST_F(DocumentWindows, AWindowWithoutItsCloseEntryRefusesEveryUserRouteButNotTheProgram)
{
    QPointer<DocumentWindow> window = open(DocumentKind::SQLDialog);
    // From here the user's routes are tried in turn: closing the frame, Ctrl+F4, and the system
    // menu, where no entry may still carry the standard close shortcut.
    removeCloseButton(*window);
    QApplication::processEvents();
    QMdiSubWindow* frame = window->frame();

    frame->close();
    QTest::keyClick(frame, Qt::Key_F4, Qt::ControlModifier);
    QApplication::processEvents();
    for (QAction* entry : frame->systemMenu()->actions())
        EXPECT_NE(entry->shortcut(), QKeySequence(QKeySequence::Close)) << entry->text().toStdString();
    EXPECT_TRUE(loadedForms().isLoaded(window));
    EXPECT_TRUE(frame->isVisible());

    // The program's route does not depend on the close entry, so the same window now goes.
    EXPECT_TRUE(window->closeByProgram());
    EXPECT_FALSE(loadedForms().isLoaded(window));
}

TEST_F(DocumentWindows, TheActiveChildsMenusStandInTheMenuBarAndOnlyItsF1IsLive)
{
    // Kept from before any document opens, to be compared once the last one has closed.
    const QList<QAction*> own = main->menuBar()->actions();
    DocumentWindow* sql = open(DocumentKind::SQLDialog);
    DocumentWindow* view = open(DocumentKind::ViewDefinition);
    auto shownMenus = [&] { return main->menuBar()->actions(); };
    // F1 in the main window, which the help window took the focus from.
    auto pressF1 = [&] {
        // Help windows are closed first so that the page read afterwards comes from this key
        // press; the main window must then be active again to receive the key.
        htmlHelp().CloseAll();
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        QTest::keyClick(main.get(), Qt::Key_F1);
        return QFileInfo(htmlHelp().shownPage()).fileName();
    };
    QList<QAction*> viewMenus;
    for (QMenu* menu : view->menus())
        viewMenus << menu->menuAction();
    // The window opened last is the active one, and its menus replace the main window's own rather
    // than joining them.
    EXPECT_EQ(shownMenus(), viewMenus);

    for (DocumentWindow* window : {sql, view}) {
        main->mdiArea()->setActiveSubWindow(window->frame());
        QApplication::processEvents();
        EXPECT_EQ(pressF1(), QString(window->kind().helpTopic) + ".htm");
    }
    // An active catalog pane takes F1 ahead of the active document, although a document window is
    // still active.
    pane->active = true;
    EXPECT_EQ(pressF1(), QString(catalogHelpTopic) + ".htm");

    // Closing the active window hands the bar to the remaining one; closing that one as well
    // brings back the main window's own menus.
    main->mdiArea()->setActiveSubWindow(view->frame());
    view->closeByProgram();
    QApplication::processEvents();
    QList<QAction*> sqlMenus;
    for (QMenu* menu : sql->menus())
        sqlMenus << menu->menuAction();
    EXPECT_EQ(shownMenus(), sqlMenus);
    sql->closeByProgram();
    QApplication::processEvents();
    EXPECT_EQ(shownMenus(), own);
}

TEST_F(DocumentWindows, OpeningAMenuCopiesExactlyItsListedStates)
{
    // Set before the document opens, because the recent session entry is taken over at that
    // moment. The later change to "new session" must not reach the window, even when its menus
    // open.
    main->mnuLRUConnect(0)->setText("old session");
    main->mnuLRUConnect(0)->setVisible(true);
    DocumentWindow* window = open(DocumentKind::SQLDialog);
    // Enabled by hand while the main window's action is disabled below, so a wrong copy would show
    // as a change.
    window->action("mnuViewDirectSQLAC")->setEnabled(true);
    main->mnuLRUConnect(0)->setText("new session");
    for (const char* name : {"mnuFileConnect", "mnuFileExit", "mnuFileNewInstance", "mnuSettings", "mnuHelpAbout",
                             "mnuViewDirectSQL", "mnuViewDirectSQLAC"})
        main->action(name)->setEnabled(false);
    // The opposite direction to the others, so the test covers copying an enabled state as well as
    // a disabled one.
    main->action("mnuFileDisconnect")->setEnabled(true);

    // Emitting the signal runs the copying step without popping up a menu.
    for (QMenu* menu : window->menus())
        emit menu->aboutToShow();

    EXPECT_FALSE(window->action("mnuFileConnect")->isEnabled());
    EXPECT_TRUE(window->action("mnuFileDisconnect")->isEnabled());
    EXPECT_FALSE(window->action("mnuFileExit")->isEnabled());
    EXPECT_FALSE(window->action("mnuHelpAbout")->isEnabled());
    EXPECT_FALSE(window->action("mnuViewDirectSQL")->isEnabled());
    // Not in the SQL Dialog's list; New Tessary and Settings are never copied.
    EXPECT_TRUE(window->action("mnuViewDirectSQLAC")->isEnabled());
    EXPECT_TRUE(window->action("mnuFileNewInstance")->isEnabled());
    EXPECT_TRUE(window->action("mnuSettings")->isEnabled());
    EXPECT_EQ(window->action("mnuLRUConnect0")->text(), "old session");
    EXPECT_TRUE(window->action("mnuLRUConnect0")->isVisible());

    // The list of copied states depends on the kind: a Result window does copy the action that the
    // SQL Dialog leaves alone.
    DocumentWindow* result = open(DocumentKind::Result);
    emit result->menus().at(1)->aboutToShow();
    EXPECT_FALSE(result->action("mnuViewDirectSQLAC")->isEnabled());
}

// The commands of an SQL Dialog control stand in its own menu of the bar,
// between View and Window, each showing its key.
TEST_F(DocumentWindows, TheSQLDialogsOwnCommandsStandInTheMenuBarWithTheirKeys)
{
    // Factories, because each window takes ownership of the control it is given and so needs a
    // fresh one.
    const struct {
        DocumentKind kind;
        std::function<std::unique_ptr<TessaryCCon::DocumentControl>()> control;
    } windows[] = {
        {DocumentKind::SQLDialog, [] { return std::make_unique<TessaryQCon::DirectSQL>(); }},
        {DocumentKind::DBProcInfo, [] { return std::make_unique<DBProcInfoControl>(); }},
    };
    // An empty key means that the entry must show no shortcut. Captions are compared in full,
    // including the ampersands and the double space in the recent statements entry.
    const struct {
        const char* caption;
        QKeySequence key;
    } commands[] = {
        {"Sho&w Keyword List", {}},
        {"Clear &Window", QKeySequence(Qt::Key_F2)},
        {"Se&lect All", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"Recent  State&ments", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {"Previ&ous Statement", QKeySequence(Qt::Key_F6)},
        {"N&ext Statement", QKeySequence(Qt::Key_F7)},
        {"E&xecute", QKeySequence(Qt::Key_F8)},
        {"Clipped Result &View", {}},
        {"Close &Result", QKeySequence(Qt::Key_F3)},
        {"&Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Save &As...", {}},
    };
    for (const auto& sample : windows) {
        // Built here instead of through the fixture's helper, which would put a recording control
        // in place of the real one.
        auto* window = new DocumentWindow(*main, sample.kind, sample.control());
        window->showDocument();
        QApplication::processEvents();
        SCOPED_TRACE(window->objectName().toStdString());
        QStringList bar;
        for (const QAction* entry : main->menuBar()->actions())
            bar << entry->text();
        ASSERT_EQ(bar.join(' ').toStdString(), "&Session &View S&QL Dialog &Window &Help");
        // Position 2 is the SQL Dialog menu, as the order of captions asserted just above
        // guarantees.
        const QAction* head = main->menuBar()->actions().at(2);
        EXPECT_TRUE(head->isVisible() && head->isEnabled());
        for (const auto& command : commands) {
            const auto items = head->menu()->actions();
            // Hidden entries do not count as found. The assertion after the search also keeps the
            // end iterator from being dereferenced.
            const auto found = std::find_if(items.cbegin(), items.cend(), [&](const QAction* item) {
                return item->isVisible() && item->text() == QLatin1String(command.caption);
            });
            ASSERT_NE(found, items.cend()) << command.caption;
            EXPECT_EQ((*found)->shortcut(), command.key) << command.caption;
        }
        window->closeByProgram();
        QApplication::processEvents();
    }
}

TEST_F(DocumentWindows, ActivationSetsTheExecuteButtonByKind)
{
    QAction* execute = main->button("Execute");
    DocumentWindow* sql = open(DocumentKind::SQLDialog);
    DocumentWindow* result = open(DocumentKind::Result);
    EXPECT_FALSE(execute->isEnabled());
    // No events are processed before the check, so the button has to follow the activation at
    // once.
    main->mdiArea()->setActiveSubWindow(sql->frame());
    EXPECT_TRUE(execute->isEnabled());
    main->mdiArea()->setActiveSubWindow(result->frame());
    EXPECT_FALSE(execute->isEnabled());
    main->mdiArea()->setActiveSubWindow(sql->frame());
    DocumentWindow* form = open(DocumentKind::FormDialog);
    EXPECT_FALSE(execute->isEnabled());
    main->mdiArea()->setActiveSubWindow(sql->frame());
    // The button must be enabled here, or the last check could pass without the focus change
    // having done anything.
    ASSERT_TRUE(execute->isEnabled());
    form->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(execute->isEnabled()) << "the Form Dialog window took the focus";
}

TEST_F(DocumentWindows, TheWindowTellsItsCaptionAndTakesTheOneItsControlAsks)
{
    ShellTest::RecordingControl* control = nullptr;
    DocumentWindow* window = open(DocumentKind::FormDialog, &control);
    auto content = std::make_shared<TessaryMan::StoredFileContent>();
    content->setFileName("Orders form");
    window->setStoredFileContent(content);
    // The control is told the caption twice: the kind's default first, then the file name once the
    // content is set.
    EXPECT_EQ(control->calls.filter("hostCaption"),
              QStringList({"hostCaption(Form Dialog)", "hostCaption(Orders form)"}));
    // The control's request must reach both titles, the document's own and that of the frame
    // around it.
    emit control->CaptionChanged("Orders form (read only)");
    EXPECT_EQ(window->windowTitle(), "Orders form (read only)");
    EXPECT_EQ(window->frame()->windowTitle(), "Orders form (read only)");
}

TEST_F(DocumentWindows, ACommandFromADocumentMenuReachesTheMainWindowsHandler)
{
    // Enabled before the document opens, since triggering a disabled action does nothing.
    main->action("mnuViewDirectSQLAC")->setEnabled(true);
    DocumentWindow* window = open(DocumentKind::SQLDialog);
    window->action("mnuViewDirectSQLAC")->trigger();
    window->action("mnuHelpAbout")->trigger();
    // The whole list is compared, so opening the document window itself must not have called the
    // openers.
    EXPECT_EQ(openers.calls, QStringList{"openNewSQLDialog(0,)"});
    EXPECT_EQ(sessions.calls, QStringList{"showAboutForm"});
}

TEST_F(DocumentWindows, ARelayedActivateRestoresAnyWindowButAMaximizedOne)
{
    for (DocumentKind kind : {DocumentKind::SQLDialog, DocumentKind::VisualQuery, DocumentKind::FormDialog}) {
        ShellTest::RecordingControl* control = nullptr;
        DocumentWindow* window = open(kind, &control);
        window->frame()->showMinimized();
        emit control->Activate();
        // Qt adds the active flag to the state of an active window, so it is masked out before
        // comparing with the normal state.
        EXPECT_EQ(window->frame()->windowState() & ~Qt::WindowActive, Qt::WindowNoState)
            << window->objectName().toStdString();
        window->frame()->showMaximized();
        emit control->Activate();
        EXPECT_TRUE(window->frame()->isMaximized()) << window->objectName().toStdString();
    }
}

TEST_F(DocumentWindows, AVisualQueryReturnsToTheStateItHadBeforeItsControlAskedForRoom)
{
    ShellTest::RecordingControl* control = nullptr;
    DocumentWindow* window = open(DocumentKind::VisualQuery, &control);
    // A value of 1 asks for room and maximizes the window; 0 gives the room back by restoring the
    // state remembered at the request, here the normal one.
    emit control->Resize(1);
    EXPECT_TRUE(window->frame()->isMaximized());
    emit control->Resize(0);
    EXPECT_FALSE(window->frame()->isMaximized());

    // Already maximized: the remembered state is maximized.
    window->frame()->showMaximized();
    emit control->Resize(1);
    emit control->Resize(0);
    EXPECT_TRUE(window->frame()->isMaximized());
}

TEST_F(DocumentWindows, CloseMeClosesADefinitionWindowAsTheProgramDoes)
{
    ShellTest::RecordingControl* control = nullptr;
    QPointer<DocumentWindow> window = open(DocumentKind::TableDefinition, &control);
    // With the close entry gone the user's routes are refused, so a window that still closes must
    // have gone the program's way. The control is nevertheless asked, exactly once.
    removeCloseButton(*window);
    emit control->CloseMe();
    EXPECT_FALSE(loadedForms().isLoaded(window));
    EXPECT_EQ(control->calls.filter("queryUnload"), QStringList{"queryUnload(1)"});
}

TEST_F(DocumentWindows, ExecuteOfTheShellsOpenersRunsTheWindowsControl)
{
    ShellTest::RecordingControl* control = nullptr;
    DocumentWindow* window = open(DocumentKind::SQLDialog, &control);
    // The real openers, used apart from the recording ones that the main window holds.
    ShellDocumentOpeners shellOpeners;
    shellOpeners.execute(*window);
    // A plain widget is no document window, so the second call has to pass without effect and the
    // control records a single execute.
    QWidget notADocument;
    shellOpeners.execute(notADocument);
    EXPECT_EQ(control->calls.filter("execute"), QStringList{"execute"});
}

}  // namespace
