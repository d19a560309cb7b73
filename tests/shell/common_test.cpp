/*
 * Tests the shell's helpers that need no database: path conversion, the default local folder, the
 * registry of loaded forms, the help window, and the start of a second program instance. The
 * fixtures redirect what these helpers reach outside themselves, namely the home folder, the
 * stored settings and the process launcher, and undo the redirection where it would outlast the
 * test. Forms are tested partly on a private registry and partly on the shared one from
 * loadedForms(), which has to be emptied afterwards.
 */
#include "shell/common.h"
#include "shell/formregistry.h"
#include "shell/frmmain.h"
#include "shell/htmlhelp.h"
#include "shell/registrysettings.h"
#include "shell/strings.h"

#include "dblayer/connection.h"
#include "fakes.h"
#include "util/functions.h"
#include "util/registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

using namespace Moravel;

namespace {

TEST(ShellPaths, BackSlashesBecomeSlashes)
{
    const struct {
        const char* path;
        const char* result;
    } cases[] = {{"C:\\a\\b\\", "C:/a/b/"}, {"/home/x/y", "/home/x/y"}, {"", ""}, {"a\\\\b", "a//b"}};
    for (const auto& c : cases) {
        // The old content shows that the result is overwritten even when the path is empty.
        QString result = "stale";
        changeBackSlashToSlash(c.path, result);
        EXPECT_EQ(result, c.result) << c.path;
    }
}

// The documents folder follows HOME here; the test points HOME at a
// folder of its own, with or without "Documents".
class LocalRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        oldHome = qgetenv("HOME");
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        // Both variables are needed: on XDG desktops a user-dirs.dirs file in the config folder
        // can name another documents folder, so the config folder is moved to a path of its own as
        // well.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    }
    void TearDown() override
    {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    // completeBaseName() cuts just the last suffix, so a program a.b.exe would give a.b.
    static QString programName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

    QTemporaryDir home;
    QByteArray oldHome, oldConfig;
};

// A path that is given changes in its slashes alone; a final slash stays and no program name is
// added.
TEST_F(LocalRoot, AGivenPathKeepsItsDatabaseWhileNotConnected)
{
    const struct {
        const char* path;
        const char* result;
    } cases[] = {{"C:\\Data\\DB1", "C:/Data/DB1"}, {"/srv/objects/", "/srv/objects/"}};
    for (const auto& c : cases) {
        QString path = c.path;
        checkLocalRoot(path);
        EXPECT_EQ(path, c.result);
    }
}

TEST_F(LocalRoot, AnEmptyPathBecomesTheDocumentsFolderElseTheHomeFolder)
{
    // Starts without a Documents folder, so the result falls back to the home folder with the
    // program name below it.
    QString path;
    checkLocalRoot(path);
    EXPECT_EQ(path, home.path() + "/" + programName());
    EXPECT_EQ(getSpecialFolderPath(personalFolderId, false), "");

    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    // The first call filled the path, and a filled path is kept. Without clearing it, the second
    // call would never look for Documents.
    path.clear();
    checkLocalRoot(path);
    EXPECT_EQ(path, home.path() + "/Documents/" + programName());
    EXPECT_EQ(getSpecialFolderPath(personalFolderId, false), home.path() + "/Documents");
}

// An unknown folder number gives an empty path even when creation is asked for. For the documents
// folder, the second argument decides whether a missing folder is created or reported as empty.
TEST_F(LocalRoot, SpecialFoldersOtherThanDocumentsAreUnknownAndCreateMakesTheFolder)
{
    EXPECT_EQ(getSpecialFolderPath(0x1c, false), "");
    EXPECT_EQ(getSpecialFolderPath(-1, true), "");
    EXPECT_EQ(getSpecialFolderPath(personalFolderId, true), home.path() + "/Documents");
    EXPECT_TRUE(QFileInfo(home.path() + "/Documents").isDir());
}

TEST(ShellConnections, Error142NamesTheModeAndTheIsolationLevel)
{
    using TessaryDBL::Connection;
    const struct {
        int sqlMode, isoLevel;
        const char* text;
    } cases[] = {{4, 8, "-23062 Cannot open connection. (Oracle, Serializable)"},
                 {1, 2, "-23062 Cannot open connection. (Internal, Committed)"}};
    // The texts come from the connection's own number tables, so 4 and 8 must read Oracle and
    // Serializable inside the message.
    for (const auto& c : cases)
        EXPECT_EQ(error142Text(Connection::sqlModeText(c.sqlMode), Connection::isoLevelText(c.isoLevel)), c.text);
}

// A form that refuses to unload while `refuse` is set.
class RefusingForm : public QWidget, public LoadedForm {
public:
    explicit RefusingForm(const QString& title, bool refuse = false) : refuse(refuse) { setWindowTitle(title); }
    // Returning true keeps the form loaded. The modes are noted so that a test can tell a form
    // that was asked from one that was never reached.
    bool queryUnload(UnloadMode mode) override
    {
        asked.append(mode);
        return refuse;
    }
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo>) override
    {
        if (given)
            given->append(windowTitle());
    }

    bool refuse;
    QList<UnloadMode> asked;
    // Points to a list owned by the test and shared by several forms, so the order of delivery
    // shows. Null means no recording.
    QStringList* given = nullptr;
};

// Gives each test a private registry, apart from the shared one of the shell.
class Forms : public ::testing::Test {
protected:
    void TearDown() override { registry.clear(); }
    FormRegistry registry;
};

// Loading order is main, first, refusing, last, Settings. Unloading takes Settings and last, then
// stops at the refusing form, leaving 5 - 2 = 3; first is not even asked. Once nothing refuses,
// main alone remains.
TEST_F(Forms, UnloadingGoesFromTheLastToTheFirstAndStopsWhereAFormRefuses)
{
    QWidget main;
    auto* first = new RefusingForm("first");
    auto* refusing = new RefusingForm("refusing", true);
    QPointer<RefusingForm> last = new RefusingForm("last");
    QStringList unloaded;
    QObject::connect(&registry, &FormRegistry::unloaded, [&](const QString& caption) { unloaded << caption; });
    for (QWidget* form : {&main, static_cast<QWidget*>(first), static_cast<QWidget*>(refusing),
                          static_cast<QWidget*>(last.data())})
        registry.load(form);
    registry.loadHidden("Settings");
    ASSERT_EQ(registry.count(), 5);

    EXPECT_FALSE(registry.unloadAllButFirst());
    EXPECT_EQ(unloaded, QStringList({"Settings", "last"}));
    EXPECT_EQ(refusing->asked, QList<LoadedForm::UnloadMode>{LoadedForm::ByCode});
    EXPECT_TRUE(first->asked.isEmpty());
    EXPECT_EQ(registry.count(), 3);

    refusing->refuse = false;
    EXPECT_TRUE(registry.unloadAllButFirst());
    EXPECT_EQ(registry.count(), 1);
    // The unloaded forms are deleted through posted events. No event loop runs here, so the events
    // are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(last.isNull());
}

TEST_F(Forms, AFormDestroyedElsewhereDropsOutAndHiddenEntriesAreKeptOnce)
{
    QWidget main;
    registry.load(&main);
    // Loading the same form again must not add a second entry.
    registry.load(&main);
    {
        QWidget passing;
        registry.load(&passing);
        EXPECT_EQ(registry.count(), 2);
    }
    // The destroyed form has left its place: main and one Settings entry make 2, where a stale
    // entry would make 3.
    registry.loadHidden("Settings");
    registry.loadHidden("Settings");
    EXPECT_EQ(registry.count(), 2);
    EXPECT_EQ(FormRegistry::caption(registry.entries().last()), "Settings");
}

TEST(ShellForms, TheSessionObjectReachesDocumentWindowsFromTheNewestOnly)
{
    ShellTest::FakeSessions sessions;
    ShellTest::RecordingOpeners openers;
    ShellTest::FakeRecentSessions recent;
    frmMain main(sessions, openers, recent);
    QStringList given;
    RefusingForm older("older"), settings(settingsCaption), newer("newer");
    // The settings form and the hidden entry are loaded among the documents to show that they are
    // passed over. Delivery runs against the loading order, so newer comes first.
    for (RefusingForm* form : {&older, &settings, &newer}) {
        form->given = &given;
        loadedForms().load(form);
    }
    loadedForms().loadHidden(saveCaption);
    refreshAllFormFonts();
    EXPECT_EQ(given, QStringList({"newer", "older"}));
    // The forms live on this function's stack and the registry outlives them, so it is emptied for
    // the tests that follow.
    loadedForms().clear();
}

TEST(ShellConnections, TheOwnerWordFollowsTheSchemaCatalog)
{
    const TessaryDBL::Connection unopened;
    EXPECT_EQ(schemaOrOwner(unopened), "owner");
}

TEST(ShellHelp, ATopicShowsItsPageAndAnythingElseSaysThereIsNone)
{
    QTemporaryDir folder;
    QFile page(folder.filePath("9395dc3958923402e10000000a11402f.htm"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><h1>General help</h1></body></html>");
    page.close();
    // This page really exists one level above the help folder. The topic ../x would find it if
    // topics could leave that folder.
    QFile outside(folder.filePath("x.htm"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.close();
    ASSERT_TRUE(QDir(folder.path()).mkdir("help"));

    QWidget owner;
    HtmlHelp help;
    help.setHWnd(&owner);
    // The help folder is empty at first, so even the valid topic has no page and the notice
    // appears.
    help.setFilename(folder.filePath("help"));
    const struct {
        const char* topic;
        bool page;
    } cases[] = {{"9395dc3958923402e10000000a11402f", false}, {"missing", false}, {"../x", false},
                 {"..", false}, {"/etc/passwd", false}, {"", false}};
    for (const auto& c : cases) {
        help.ShowTopic(c.topic);
        ASSERT_NE(help.window(), nullptr);
        EXPECT_EQ(help.shownPage().isEmpty(), !c.page) << c.topic;
        EXPECT_TRUE(help.window()->findChild<QTextBrowser*>()->toPlainText().contains(noHelpPageText)) << c.topic;
    }

    help.setFilename(folder.path());
    help.ShowTopic("9395dc3958923402e10000000a11402f");
    EXPECT_EQ(help.shownPage(), QFileInfo(page).absoluteFilePath());
    EXPECT_TRUE(help.window()->findChild<QTextBrowser*>()->toPlainText().contains("General help"));
    EXPECT_EQ(help.window()->parentWidget(), &owner);
    // The owner is the parent, yet the help remains a window of its own and is not drawn inside
    // the owner.
    EXPECT_TRUE(help.window()->isWindow());

    help.setShowOnTop(false);
    help.ShowTopic("9395dc3958923402e10000000a11402f");
    EXPECT_EQ(help.window()->parentWidget(), nullptr);
    help.CloseAll();
    EXPECT_EQ(help.window(), nullptr);
}

TEST(ShellHelp, TheHelpWindowBelongsToTheOpenModalDialog)
{
    QWidget owner;
    QWidget dialog(nullptr, Qt::Dialog);
    // An application modal dialog blocks input to other windows except its own children. Help
    // opened under the normal owner could not be used until the dialog closed.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    HtmlHelp help;
    help.setHWnd(&owner);
    help.ShowTopic("anything");
    EXPECT_EQ(help.window()->parentWidget(), &dialog);
    help.CloseAll();
}

TEST(ShellWindows, AWindowWithoutCloseButtonRefusesTheUser)
{
    QMdiArea area;
    auto* form = new QWidget;
    QMdiSubWindow* sub = area.addSubWindow(form);
    area.show();
    // The form must already sit in its subwindow, since the button, the menu entry and the refusal
    // of close() belong to that subwindow.
    removeCloseButton(*form);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowCloseButtonHint);
    for (QAction* entry : sub->systemMenu()->actions())
        EXPECT_FALSE(entry->text().contains("Close")) << entry->text().toStdString();
    EXPECT_FALSE(sub->close());
    EXPECT_TRUE(sub->isVisible());
}

// The main window's placement for a new instance, with a recording launcher.
class NewInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removes the placement stored by earlier tests.
        QFile::remove(qEnvironmentVariable("TESSARY_REGISTRY"));
        // Notes the program and reports success, so no second process starts.
        setInstanceLauncher([this](const QString& program) {
            started << program;
            return true;
        });
    }
    // The launcher captures this fixture and must be gone before the fixture is destroyed.
    void TearDown() override { setInstanceLauncher(nullptr); }

    static std::int32_t stored(const char* name)
    {
        TessaryUtil::Registry registry;
        std::int32_t key = 0, value = 0;
        const QString path = TessaryUtil::Functions::getRegBasicKey() + mainWindowPlacementKey;
        registry.openKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::KEY_ALL_ACCESS, key);
        registry.queryValueLong(key, name, value);
        registry.closeKey(path, key);
        return value;
    }

    QStringList started;
    ShellTest::FakeSessions sessions;
    ShellTest::RecordingOpeners openers;
    ShellTest::FakeRecentSessions recent;
};

TEST_F(NewInstance, StoresThePlacementShiftedBy200TwipsEachTimeFromTheWindowItself)
{
    frmMain main(sessions, openers, recent);
    main.setGeometry(100, 50, 700, 500);
    // One pixel is 15 twips, so left is 100 * 15 + 200 = 1700 and top is 50 * 15 + 200 = 950. The
    // second round gives the same values, not 1900: the shift starts from the window, not from the
    // stored placement. The width is stored unshifted.
    for (int repeat = 0; repeat < 2; ++repeat) {
        main.action("mnuFileNewInstance")->trigger();
        EXPECT_EQ(stored("Left"), 1500 + 200);
        EXPECT_EQ(stored("Top"), 750 + 200);
        EXPECT_EQ(stored("Width"), 700 * 15);
    }
    EXPECT_EQ(started, QStringList({QCoreApplication::applicationFilePath(),
                                    QCoreApplication::applicationFilePath()}));
}

}  // namespace
