// The program's bus objects called through a private session bus while it
// works: every call is refused with the busy error and changes nothing.
#include "documentsession.h"

#include "shell/automation.h"
#include "shell/busygate.h"
#include "shell/catalogviewpane.h"
#include "shell/documents/definitionopeners.h"
#include "shell/documents/queryopeners.h"
#include "shell/documents/sqldialogopeners.h"
#include "shell/testhooks.h"

#include "controls/catalogview/catalogview.h"
#include "controls/catalogview/nodekeys.h"
#include "controls/common/navigation.h"
#include "controls/common/qtable.h"
#include "controls/design/objects/synonymdefinition.h"
#include "controls/query/formdialog/qbe.h"
#include "controls/query/results/resultgrid.h"
#include "controls/query/sqldialog/directsql.h"
#include "controls/query/visualquery/visualquery.h"
#include "dblayer/functions.h"
#include "management/session/dragpayloads.h"
#include "management/session/userprofile.h"
#include "platform/treeview/treeview.h"
#include "support/testconnections.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <utility>

namespace {

using namespace ShellTest;
using PlatformTreeView::Node;

const Role busyUser{"BUSY_GATE", "CREATEDB", false};
const QString password = QStringLiteral("Busy-pw'1");

// A program with its automation and test hooks on the session bus, connected as BUSY_GATE with an
// SQL Dialog open. callsDuring() starts a piece of work and makes the bus calls from inside it;
// the tests then compare the error names and check that windows, session and results are what the
// work alone would leave.
class BusyProgram : public DocumentSession {
protected:
    static void SetUpTestSuite()
    {
        // The role is made once for the suite; what it owns is rebuilt before each test by
        // resetSchemas().
        createRole(busyUser, password);
    }

    // Each test starts from the same two tables: a synonym one test makes
    // would be a third entry in the other's owner folder.
    static void resetSchemas()
    {
        // SET ROLE makes BUSY_GATE the owner of ONE and TWO, the two children the catalog test
        // counts. BUSY_ROWS is created after RESET ROLE and so belongs to the admin role, which is
        // why BUSY_GATE needs the grants. MANY gets 200 rows, the number the Form Dialog case
        // expects to read to.
        TessaryTest::adminSql("DROP SCHEMA IF EXISTS \"BUSY_GATE\" CASCADE; "
                              "DELETE FROM domain.synonym_registry WHERE owner = 'BUSY_GATE'; "
                              "CREATE SCHEMA \"BUSY_GATE\" AUTHORIZATION \"BUSY_GATE\"; SET ROLE \"BUSY_GATE\"; "
                              "CREATE TABLE \"BUSY_GATE\".\"ONE\" (id integer); "
                              "CREATE TABLE \"BUSY_GATE\".\"TWO\" (id integer); "
                              "RESET ROLE; DROP SCHEMA IF EXISTS \"BUSY_ROWS\" CASCADE; CREATE SCHEMA \"BUSY_ROWS\"; "
                              "GRANT USAGE ON SCHEMA \"BUSY_ROWS\" TO \"BUSY_GATE\"; "
                              "CREATE TABLE \"BUSY_ROWS\".\"MANY\" AS SELECT n AS \"ID\" FROM generate_series(1, 200) AS n; "
                              "GRANT ALL ON \"BUSY_ROWS\".\"MANY\" TO \"BUSY_GATE\";");
    }

    void SetUp() override
    {
        // The order matters: the base makes the main window, the tables exist before the catalog
        // is read, and the pane and the bus objects are in place before the connect opens its SQL
        // Dialog.
        DocumentSession::SetUp();
        resetSchemas();
        qputenv("TESSARY_TEST_HOOKS", "1");
        pane = new CatalogViewPane;
        main->setCatalogPane(pane);
        automation = registerAutomation(bus, sessions);
        hooks = registerTestHooks(bus, *main);
        ASSERT_TRUE(automation && hooks) << "no session bus: " << bus.lastError().message().toStdString();
        connectAs(busyUser, password);
        // dialog() casts the newest window's control without a check, so the window's kind is
        // established here first.
        ASSERT_TRUE(newest() && newest()->objectName() == "frmDirectSQL") << "the connect opened no SQL Dialog";
    }

    void TearDown() override
    {
        // Both bus objects were registered with parts of the base fixture, the main window and the
        // sessions, so they go before the base takes those down.
        hooks.reset();
        automation.reset();
        bus.unregisterService(QString::fromLatin1(automationService));
        bus.unregisterService(hooksService());
        DocumentSession::TearDown();
    }

    // The process id keeps the names of programs running side by side apart: process 4242 gives
    // org.tessary.Test.p4242.
    static QString hooksService() { return QString("org.tessary.Test.p%1").arg(QCoreApplication::applicationPid()); }

    TessaryQCon::DirectSQL& dialog() const
    {
        // Valid only while an SQL Dialog is the newest window; the cast itself checks nothing.
        return static_cast<TessaryQCon::DirectSQL&>(newest()->control());
    }

    // Every entry a second caller has: the automation calls and the hooks.
    static QList<QDBusMessage> calls()
    {
        const auto& db = TessaryTest::testDatabase();
        auto moravel = [](const char* method, const QVariantList& arguments = {}) {
            auto call = QDBusMessage::createMethodCall(automationService, automationPath, automationService, method);
            call.setArguments(arguments);
            return call;
        };
        auto hook = [](const char* method, const QVariantList& arguments = {}) {
            auto call = QDBusMessage::createMethodCall(hooksService(), "/Test", "org.tessary.Test", method);
            call.setArguments(arguments);
            return call;
        };
        // The position counts: the tests take at(2), the state hook, as the call that must be
        // answered once the work is over. A new entry goes after it, or those uses change too.
        return {moravel("showTessary"),
                moravel("connectDB", {db.user, db.password, db.database, db.serverNode()}),
                hook("state"),
                hook("execute", {QStringLiteral("SELECT 'second'")}),
                hook("firstRow"),
                hook("quit")};
    }

    // Runs `work`; once `working` says it runs, makes every call from inside
    // it, waits there for the answers and then calls `answered`. The answers'
    // error names, in order; none when the work let no event in while it ran.
    QStringList callsDuring(const std::function<bool()>& working, const std::function<void()>& work,
                            const std::function<void()>& answered = [] {})
    {
        QStringList errors;
        // A local timer, so it cannot fire after this function has returned, when the variables
        // captured by reference are gone.
        QTimer probe;
        // An interval of 0 fires on each pass of an event loop, so the first time the work lets
        // events in after it has begun is enough to catch it.
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!working())
                return;
            // Stopped before the inner loops below run; otherwise a further timeout would start
            // the whole series of calls again inside the first.
            probe.stop();
            for (const QDBusMessage& call : calls()) {
                // The call must not block: the program that answers it is this same process and
                // needs its event loop to do so.
                QDBusPendingCallWatcher answer(caller().asyncCall(call));
                QEventLoop loop;
                QObject::connect(&answer, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
                // A reply that is already in would not wake the loop, so it is entered only when
                // the answer is still due.
                if (!answer.isFinished())
                    loop.exec();
                // A call that was accepted leaves an empty name here, so the list keeps its length
                // and its order and the comparison shows which call got through.
                errors << answer.error().name();
            }
            // Still inside the work, with all answers in: the place to remove whatever holds the
            // work up.
            answered();
        });
        probe.start();
        // Nothing runs an event loop between the start of the timer and this call, so the probe
        // can fire only from events that the work itself lets in.
        work();
        return errors;
    }

    static QDBusConnection caller()
    {
        // A named connection of its own, apart from sessionBus(), so the calls travel over the bus
        // as another program's would. Asking again with the same name gives the same connection.
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("busy-gate-caller"));
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    std::unique_ptr<MoravelAutomation> automation;
    std::unique_ptr<TestHooks> hooks;
    CatalogViewPane* pane = nullptr;
};

TEST_F(BusyProgram, CallsDuringAStatementACatalogLoadAndAnExportAreRefusedAndChangeNothing)
{
    QTemporaryDir folder;
    const QString exportFile = folder.filePath("rows.txt");
    // Gives the export case its 250 rows; the text also stays in the editor as the statement the
    // first case runs again.
    dialog().setText("SELECT n FROM generate_series(1, 250) AS n");
    dialog().execute();
    const QString shownStatement = editorText(*newest());
    // A call that got through may take the dialog away.
    const QPointer<TessaryQCon::ResultGrid> grid = dialog().ctlResult().first();
    auto& tree = pane->view().tree();
    const QString tablesKey = TessaryCV::NodeKeys::categoryFolderKey("Tables", TessaryCV::itemTables);
    Node* tables = tree.find(tablesKey);
    ASSERT_NE(tables, nullptr);
    // Opens the Tables folder so that the owner's node is there; that node itself stays closed, as
    // its first opening is the load to be interrupted.
    tables->setExpanded(true);
    // Looks the node up on each use instead of keeping a pointer across a load or a call that
    // might have got through.
    const auto ownerNode = [&]() -> Node* {
        for (Node* node = tree.find(tablesKey)->child(); node; node = node->next())
            if (node->nodeText() == busyUser.name)
                return node;
        return nullptr;
    };
    ASSERT_NE(ownerNode(), nullptr);

    // `working` tells the probe that `work` is under way, and `done` is asked after everything has
    // settled. The order is fixed: the export needs the grid the statement filled. The catalog
    // load is done when the owner has two children, ONE and TWO.
    const struct {
        const char* what;
        std::function<bool()> working;
        std::function<void()> work;
        std::function<bool()> done;
    } cases[] = {
        {"a statement", [&] { return dialog().isRunning(); },
         [&] {
             // Runs what the editor shows, so the dialog keeps its text.
             dialog().execute();
         },
         [&] { return grid && grid->result() && !dialog().isRunning(); }},
        {"a catalog load", [&] { return pane->view().isLoading(); },
         [&] { ownerNode()->setExpanded(true); },
         [&] { return ownerNode() && ownerNode()->children() == 2; }},
        {"an export", [&] { return grid && grid->navigating(); },
         [&] {
             // The file name is queued first, because triggering the menu entry asks for it before
             // the export starts.
             prompt.answerFile(exportFile);
             QMenu* whole = nullptr;
             for (QAction* entry : grid->resultMenu().actions())
                 if (entry->menu() && entry->text() == "Exp&ort Result to")
                     whole = entry->menu();
             // A failed assertion leaves only this lambda; the export then does not start, no
             // calls are made, and the comparison of the error names fails as well.
             ASSERT_NE(whole, nullptr);
             whole->actions().first()->trigger();
         },
         [&] {
             QFile file(exportFile);
             // One line for each of the 250 rows at least; a heading line would only raise the
             // count.
             return file.open(QIODevice::ReadOnly) && file.readAll().count('\n') >= 250;
         }},
    };
    // One busy error for each entry of calls(). An empty list, from work that let no events in,
    // fails the comparison too, so a case cannot pass without having been interrupted.
    const QStringList refused(calls().size(), QString::fromLatin1(busyErrorName));
    for (const auto& c : cases) {
        const auto session = shell().sessionGlobalInfo;
        const auto open = windows();
        EXPECT_EQ(callsDuring(c.working, c.work), refused) << c.what;
        settle();
        // An assertion, since the checks below and the next case read the newest window, which
        // must still be the SQL Dialog.
        ASSERT_EQ(windows(), open) << c.what;
        EXPECT_TRUE(c.done()) << c.what << ": the work did not end as it would alone";
        EXPECT_EQ(shell().sessionGlobalInfo, session) << c.what;
        EXPECT_TRUE(sessions.isConnected()) << c.what;
        EXPECT_EQ(editorText(*newest()), shownStatement) << c.what;
        EXPECT_TRUE(main->isVisible()) << c.what << ": quit was taken";
        // The export's own file question is the one prompt that belongs here; a connect that got
        // through could have shown a message or a login dialog. The records are kept over all
        // cases.
        for (const auto& record : prompt.records())
            EXPECT_EQ(record.kind, TessaryUtil::PromptKind::File) << c.what << ": " << record.text.toStdString();
    }
    // Once the work has ended, the same bus answers.
    const QDBusMessage state = caller().call(calls().at(2), QDBus::BlockWithGui);
    EXPECT_EQ(state.type(), QDBusMessage::ReplyMessage) << state.errorMessage().toStdString();
}

// A document window's control answers for itself: while a Form Dialog reads
// to its last row, a Visual Query runs, a definition runs its statements or
// an SQL Dialog its script, every call is refused; once it has ended, the
// same bus answers.
TEST_F(BusyProgram, CallsWhileADocumentWindowWorksAreRefused)
{
    // A session of its own holds the table, so a window's statement on it
    // waits, polling, until the calls have their answers.
    PlatformSqlEditor::TessaryDSQLInput protocol;
    // Declared after the protocol it writes to, so it is destroyed first.
    TessaryDBL::Connections lockManager;
    TessaryTest::useTestDatabase(lockManager, busyUser.name, password);
    lockManager.setProtWindow(&protocol);
    std::shared_ptr<TessaryDBL::Connection> locker;
    // AutoCommitOff keeps the transaction open after the LOCK statement. A table lock lasts until
    // its transaction ends, so the COMMIT in `unlock` is what frees it.
    ASSERT_TRUE(
        lockManager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff, locker));
    const auto lockerRuns = [&](const QString& sql) {
        TessaryDBL::Functions functions;
        functions.setConnection(locker);
        // Runs to the end before returning, so the table is known to be locked, or free again,
        // when the next step starts.
        functions.setAsyncExecution(false);
        return functions.fullExecDirectStmt(sql, TessaryDBL::Internal);
    };
    bool locked = false;
    const auto lock = [&] {
        // ACCESS EXCLUSIVE conflicts with every other table lock, including the one a plain SELECT
        // takes, so even a window that only reads has to wait.
        locked = lockerRuns(QStringLiteral(R"(LOCK TABLE "BUSY_ROWS"."MANY" IN ACCESS EXCLUSIVE MODE)"));
        ASSERT_TRUE(locked) << protocol.text().toStdString();
    };
    const auto unlock = [&] {
        // The exchange makes a second call do nothing. That is needed because unlock runs both
        // from inside the work and after it, and because the Form Dialog case takes no lock at
        // all.
        if (std::exchange(locked, false)) {
            EXPECT_TRUE(lockerRuns(QStringLiteral("COMMIT"))) << protocol.text().toStdString();
        }
    };

    const auto catalogTable = [] {
        auto table = std::make_shared<TessaryMan::TableObject>();
        table->setFormat(TessaryMan::DBOTable);
        table->setObjectName(TessaryCV::buildDBODesc("BUSY_ROWS", "MANY", TessaryMan::cmTable));
        return table;
    };
    // These four look at the newest window at the moment of use and cast without a check, so each
    // is right only in the row that opened that kind of window.
    const auto qbe = [&] { return &static_cast<TessaryQCon::QBE&>(newest()->control()); };
    const auto vq = [&] { return &static_cast<TessaryQCon::VisualQuery&>(newest()->control()); };
    const auto synonym = [&] { return &static_cast<TessaryCDCon::SynonymDefinition&>(newest()->control()); };
    const auto sqlDialog = [&] { return &static_cast<TessaryQCon::DirectSQL&>(newest()->control()); };
    // The entry F8 stands for in a control's own menu, as its shortcut runs it.
    const auto runF8 = [](QMenu* menu) {
        // Opening the menu would send this signal; it is sent by hand because the menu is not
        // shown.
        emit menu->aboutToShow();
        for (QAction* item : menu->actions())
            if (item->shortcut() == QKeySequence(Qt::Key_F8))
                return item->trigger();
        ADD_FAILURE() << "no F8 entry in " << menu->objectName().toStdString();
    };
    QPointer<TessaryQCon::ResultGrid> grid;
    // Only a run that polls lets a second caller in.
    shell().sessionGlobalInfo->userProfile()->setAsyncExecute(true);

    // `open` prepares the window before any lock is taken, `work` starts what the calls interrupt,
    // and `done` is read before the window is closed. The Form Dialog takes no lock: reading its
    // 200 rows has to let the probe in by itself.
    const struct {
        const char* what;
        std::function<void()> open;
        std::function<void()> work;
        std::function<bool()> done;
    } cases[] = {
        {"a Form Dialog reading to its last row", [&] { openNewFormDialog(catalogTable()); },
         [&] {
             emit qbe()->menu()->aboutToShow();
             qbe()->menu()->findChild<QAction*>("mnuNavigateLast")->trigger();
         },
         [&] { return qbe()->findChild<TessaryCCon::Navigation*>("ctrDataScroll")->rowInfo() == "200 / 200"; }},
        {"a Visual Query running",
         [&] {
             openNewVisualQuery(catalogTable());
             TessaryCCon::Column* id = nullptr;
             // A failure here leaves only the lambda; the HasFatalFailure check after `open` is
             // what stops the test.
             ASSERT_TRUE(vq()->FindColumn(*vq()->lstTable(vq()->currentTable()), "ID", id));
             ASSERT_TRUE(vq()->InsertColumn(id->tag().toString(), 1));
             grid = &vq()->ctlResult();
         },
         [&] {
             lock();
             runF8(vq()->menu());
         },
         [&] { return grid && grid->result(); }},
        {"a definition running its statements",
         [&] {
             openSynonymDefinition(QString(), QString(), true);
             synonym()->spaghetti("MANY", "BUSY_ROWS");
             synonym()->nameBox()->setText("WAITING");
         },
         [&] {
             // Locked after the form is filled in, so that opening and filling it cannot be what
             // waits.
             lock();
             runF8(synonym()->menu());
         },
         [&] {
             // Read over the admin's connection, so the new synonym is seen only if the window's
             // statements were committed.
             return TessaryTest::adminSql("SELECT count(*) FROM domain.synonym_registry "
                                          "WHERE synonymname = 'WAITING' AND tablename = 'MANY'")
                 == "1";
         }},
        {"an SQL Dialog running its script",
         [&] {
             openNewSQLDialog(TessaryDBL::AutoCommitOn, R"(SELECT * FROM "BUSY_ROWS"."MANY")");
         },
         [&] {
             lock();
             runF8(sqlDialog()->menu());
         },
         [&] {
             const auto grids = sqlDialog()->ctlResult();
             return !grids.isEmpty() && grids.first()->result();
         }},
    };
    const QStringList refused(calls().size(), QString::fromLatin1(busyErrorName));
    for (const auto& c : cases) {
        prompt.clear();
        c.open();
        ASSERT_FALSE(HasFatalFailure()) << c.what;
        const QPointer<DocumentWindow> window = newest();
        // The window must be idle beforehand, or the probe would take earlier activity for the
        // work under test.
        ASSERT_TRUE(window && !window->isBusy()) << c.what;
        const auto session = shell().sessionGlobalInfo;
        // `unlock` runs once the answers are in, while the window still waits. Without it the
        // statement would wait on the lock and `work` would not come back.
        EXPECT_EQ(callsDuring([&] { return window && window->isBusy(); }, c.work, unlock), refused) << c.what;
        // Covers a run in which the probe did not fire and the lock is still held; otherwise it
        // does nothing.
        unlock();
        settle();
        EXPECT_TRUE(c.done()) << c.what << ": the work did not end as it would alone";
        EXPECT_EQ(shell().sessionGlobalInfo, session) << c.what;
        EXPECT_TRUE(sessions.isConnected()) << c.what;
        EXPECT_TRUE(main->isVisible()) << c.what << ": quit was taken";
        // BlockWithGui keeps events running during the wait, which is needed because this process
        // also has to produce the answer.
        const QDBusMessage state = caller().call(calls().at(2), QDBus::BlockWithGui);
        EXPECT_EQ(state.type(), QDBusMessage::ReplyMessage) << c.what << ": " << state.errorMessage().toStdString();
        // A window that would ask to save its work is closed without saving,
        // so its connection lets go of the table before the next row locks it.
        prompt.answer(TessaryUtil::PromptAnswer::No);
        if (window)
            window->closeByProgram();
        settle();
    }
    locker->disconnect();
}

}  // namespace
