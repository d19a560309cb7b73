// The program's bus objects called through a private session bus while it
// works: every call is refused with the busy error and changes nothing.
#include "documentsession.h"

#include "shell/automation.h"
#include "shell/busygate.h"
#include "shell/catalogviewpane.h"
#include "shell/documents/queryopeners.h"
#include "shell/testhooks.h"

#include "controls/catalogview/catalogview.h"
#include "controls/catalogview/nodekeys.h"
#include "controls/common/navigation.h"
#include "controls/query/formdialog/qbe.h"
#include "controls/query/results/resultgrid.h"
#include "management/session/dragpayloads.h"
#include "platform/treeview/treeview.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

using namespace ShellTest;
using PlatformTreeView::Node;

const Role busyUser{"BUSY_GATE", "CREATEDB", false};
const QString password = QStringLiteral("Busy-pw'1");

class BusyProgram : public DocumentSession {
protected:
    static void SetUpTestSuite()
    {
        createRole(busyUser, password);
        TessaryTest::adminSql("DROP SCHEMA IF EXISTS \"BUSY_GATE\" CASCADE; "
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
        DocumentSession::SetUp();
        qputenv("TESSARY_TEST_HOOKS", "1");
        pane = new CatalogViewPane;
        main->setCatalogPane(pane);
        automation = registerAutomation(bus, sessions);
        hooks = registerTestHooks(bus, *main);
        ASSERT_TRUE(automation && hooks) << "no session bus: " << bus.lastError().message().toStdString();
        connectAs(busyUser, password);
        ASSERT_TRUE(newest() && newest()->objectName() == "frmDirectSQL") << "the connect opened no SQL Dialog";
    }

    void TearDown() override
    {
        hooks.reset();
        automation.reset();
        bus.unregisterService(QString::fromLatin1(automationService));
        bus.unregisterService(hooksService());
        DocumentSession::TearDown();
    }

    static QString hooksService() { return QString("org.tessary.Test.p%1").arg(QCoreApplication::applicationPid()); }

    TessaryQCon::DirectSQL& dialog() const
    {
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
        return {moravel("showTessary"),
                moravel("connectDB", {db.user, db.password, db.database, db.serverNode()}),
                hook("state"),
                hook("execute", {QStringLiteral("SELECT 'second'")}),
                hook("firstRow"),
                hook("quit")};
    }

    // Runs `work`; once `working` says it runs, makes every call from inside
    // it and waits there for the answers. The answers' error names, in order;
    // none when the work let no event in while it ran.
    QStringList callsDuring(const std::function<bool()>& working, const std::function<void()>& work)
    {
        QStringList errors;
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (!working())
                return;
            probe.stop();
            for (const QDBusMessage& call : calls()) {
                QDBusPendingCallWatcher answer(caller().asyncCall(call));
                QEventLoop loop;
                QObject::connect(&answer, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
                if (!answer.isFinished())
                    loop.exec();
                errors << answer.error().name();
            }
        });
        probe.start();
        work();
        return errors;
    }

    static QDBusConnection caller()
    {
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
    dialog().setText("SELECT n FROM generate_series(1, 250) AS n");
    dialog().execute();
    const QString shownStatement = editorText(*newest());
    // A call that got through may take the dialog away.
    const QPointer<TessaryQCon::ResultGrid> grid = dialog().ctlResult().first();
    auto& tree = pane->view().tree();
    const QString tablesKey = TessaryCV::NodeKeys::categoryFolderKey("Tables", TessaryCV::itemTables);
    Node* tables = tree.find(tablesKey);
    ASSERT_NE(tables, nullptr);
    tables->setExpanded(true);
    const auto ownerNode = [&]() -> Node* {
        for (Node* node = tree.find(tablesKey)->child(); node; node = node->next())
            if (node->nodeText() == busyUser.name)
                return node;
        return nullptr;
    };
    ASSERT_NE(ownerNode(), nullptr);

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
             prompt.answerFile(exportFile);
             QMenu* whole = nullptr;
             for (QAction* entry : grid->resultMenu().actions())
                 if (entry->menu() && entry->text() == "Exp&ort Result to")
                     whole = entry->menu();
             ASSERT_NE(whole, nullptr);
             whole->actions().first()->trigger();
         },
         [&] {
             QFile file(exportFile);
             return file.open(QIODevice::ReadOnly) && file.readAll().count('\n') >= 250;
         }},
    };
    const QStringList refused(calls().size(), QString::fromLatin1(busyErrorName));
    for (const auto& c : cases) {
        const auto session = shell().sessionGlobalInfo;
        const auto open = windows();
        EXPECT_EQ(callsDuring(c.working, c.work), refused) << c.what;
        settle();
        ASSERT_EQ(windows(), open) << c.what;
        EXPECT_TRUE(c.done()) << c.what << ": the work did not end as it would alone";
        EXPECT_EQ(shell().sessionGlobalInfo, session) << c.what;
        EXPECT_TRUE(sessions.isConnected()) << c.what;
        EXPECT_EQ(editorText(*newest()), shownStatement) << c.what;
        EXPECT_TRUE(main->isVisible()) << c.what << ": quit was taken";
        for (const auto& record : prompt.records())
            EXPECT_EQ(record.kind, TessaryUtil::PromptKind::File) << c.what << ": " << record.text.toStdString();
    }
    // Once the work has ended, the same bus answers.
    const QDBusMessage state = caller().call(calls().at(2), QDBus::BlockWithGui);
    EXPECT_EQ(state.type(), QDBusMessage::ReplyMessage) << state.errorMessage().toStdString();
}

// A document window's control answers for itself: while a Form Dialog reads
// to its last row, every call is refused as during an SQL Dialog's script.
TEST_F(BusyProgram, CallsWhileADesignerWindowWorksAreRefused)
{
    const auto catalogTable = [] {
        auto table = std::make_shared<TessaryMan::TableObject>();
        table->setFormat(TessaryMan::DBOTable);
        table->setObjectName(TessaryCV::buildDBODesc("BUSY_ROWS", "MANY", TessaryMan::cmTable));
        return table;
    };
    const auto qbe = [&] { return &static_cast<TessaryQCon::QBE&>(newest()->control()); };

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
    };
    const QStringList refused(calls().size(), QString::fromLatin1(busyErrorName));
    for (const auto& c : cases) {
        c.open();
        ASSERT_FALSE(HasFatalFailure()) << c.what;
        const QPointer<DocumentWindow> window = newest();
        ASSERT_TRUE(window && !window->isBusy()) << c.what;
        const auto session = shell().sessionGlobalInfo;
        EXPECT_EQ(callsDuring([&] { return window && window->isBusy(); }, c.work), refused) << c.what;
        settle();
        EXPECT_TRUE(c.done()) << c.what << ": the work did not end as it would alone";
        EXPECT_EQ(shell().sessionGlobalInfo, session) << c.what;
        EXPECT_TRUE(sessions.isConnected()) << c.what;
        EXPECT_TRUE(main->isVisible()) << c.what << ": quit was taken";
        if (window)
            window->closeByProgram();
        settle();
    }
}

}  // namespace
