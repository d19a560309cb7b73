// The openers of Visual Query, Form Dialog and Table Definition windows in a
// session on the test database, with the real controls.
#include "shell/documents/queryopeners.h"
#include "shell/documents/tableopeners.h"
#include "shell/windowcounters.h"

#include "controls/catalogview/nodekeys.h"
#include "controls/common/qtable.h"
#include "controls/design/table/tabledefinition.h"
#include "controls/query/formdialog/qbe.h"
#include "controls/query/visualquery/visualquery.h"
#include "dblayer/connection.h"
#include "documentsession.h"
#include "management/session/appmanagement.h"
#include "management/session/dragpayloads.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/plinthos/plinthos.h"
#include "support/driventimers.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Moravel;
using ShellTest::Role;
using TessaryDBL::AutoCommitOff;
using TessaryDBL::AutoCommitOn;
using TessaryUtil::PromptIcon;

namespace {

// The apostrophe makes every login depend on the password being quoted properly on its way to the
// server.
constexpr char password[] = "Open'Pw1";
const Role standardUser{"OPENERS_STD", "", false};
const Role exclusiveUser{"OPENERS_EXCL", "", true};
// The apostrophe in the schema's name also tests the quoting in the statements that the windows
// build for its tables.
const QString schema = QStringLiteral("Open'S");

// Opens windows through the same functions the menus and the catalog would use and checks the
// caption, the connection, the menu and the counters of each. Roles and schema are made once for
// the suite, while each test logs in for itself with connectAs. The test then looks at the newest
// window, whose kind it checks before it asks for the control inside.
class WindowOpeners : public ShellTest::DocumentSession {
protected:
    // The roles come first because the grants name them. The schema is dropped before it is
    // created, in case an earlier run ended without cleaning up.
    static void SetUpTestSuite()
    {
        for (const Role& role : {standardUser, exclusiveUser})
            ShellTest::createRole(role, password);
        // "Half" lets its users change only one of its columns.
        TessaryTest::adminSql(R"(
            DROP SCHEMA IF EXISTS "Open'S" CASCADE;
            CREATE SCHEMA "Open'S";
            CREATE TABLE "Open'S"."Parts" (id integer PRIMARY KEY, "Name" varchar(20));
            CREATE TABLE "Open'S"."Half" (a integer, b integer);
            GRANT USAGE, CREATE ON SCHEMA "Open'S" TO "OPENERS_STD", "OPENERS_EXCL";
            GRANT ALL ON "Open'S"."Parts" TO "OPENERS_STD", "OPENERS_EXCL";
            GRANT SELECT, UPDATE (a) ON "Open'S"."Half" TO "OPENERS_STD", "OPENERS_EXCL";)");
    }
    // The schema goes first and takes the grants on its objects with it, before the roles that
    // hold them are dropped.
    static void TearDownTestSuite()
    {
        TessaryTest::adminSql(R"(DROP SCHEMA IF EXISTS "Open'S" CASCADE)");
        for (const Role& role : {standardUser, exclusiveUser})
            TessaryTest::dropRole(role.name);
    }

    // Logs in through the base fixture and then settles the profile: forms may be edited, and
    // changed windows close without a question. The prompt is cleared last, so the messages a test
    // counts are those after the login.
    void connectAs(const Role& role)
    {
        ShellTest::DocumentSession::connectAs(role, password);
        profile().setQbeReadOnly(false);
        profile().setConfirmation(false);
        prompt.clear();
    }

    // Needs a session object, so it is to be called only after a login. The profile is looked up
    // on every call instead of being kept, so it is the current session's.
    static TessaryMan::UserProfile& profile() { return *shell().sessionGlobalInfo->userProfile(); }

    // A table of the schema as the catalog sends it.
    static std::shared_ptr<TessaryMan::TableObject> catalogTable(const QString& name)
    {
        auto table = std::make_shared<TessaryMan::TableObject>();
        table->setFormat(TessaryMan::DBOTable);
        table->setObjectName(TessaryCV::buildDBODesc(schema, name, TessaryMan::cmTable));
        return table;
    }

    // The cast is not checked at run time, here and in the next two functions. A test must have
    // made sure of the window's kind, or have opened the window itself, before it calls them.
    static TessaryQCon::VisualQuery* visualQuery(const DocumentWindow& window)
    {
        return &static_cast<TessaryQCon::VisualQuery&>(window.control());
    }
    static TessaryQCon::QBE* qbe(const DocumentWindow& window)
    {
        return &static_cast<TessaryQCon::QBE&>(window.control());
    }
    static TessaryCDCon::TableDefinition* tableDefinition(const DocumentWindow& window)
    {
        return &static_cast<TessaryCDCon::TableDefinition&>(window.control());
    }

    // The titles in the order of the bar, so a comparison also covers where a document's menu
    // stands.
    QStringList barTitles() const
    {
        QStringList titles;
        for (const QAction* entry : main->menuBar()->actions())
            titles << entry->text();
        return titles;
    }

    // The windows of `kind`, oldest first.
    QList<DocumentWindow*> windowsOf(DocumentKind kind) const
    {
        QList<DocumentWindow*> found;
        for (DocumentWindow* window : windows()) {
            if (window->kind().kind == kind)
                found << window;
        }
        return found;
    }

    // A copy of the four counters in the order visual queries, form dialogs, new tables, altered
    // tables. Taken before and after a call, it shows whether a number was used up.
    static QList<std::int32_t> counters()
    {
        const WindowCounters& c = windowCounters();
        return {c.visualQueries, c.formDialogs, c.tableDefinitions, c.alterTableDefinitions};
    }

    // A stored SELECT on the schema's table, without a name.
    static std::shared_ptr<TessaryMan::StoredFileContent> storedSelect()
    {
        auto content = std::make_shared<TessaryMan::StoredFileContent>();
        content->setFileType(TessaryMan::fileTypeStatement);
        // The comment line before the SELECT is there on purpose: a template is judged by its
        // first line that is not a comment.
        content->setSqlData(QStringLiteral("-- the parts\nSELECT id, \"Name\" FROM \"Open'S\".\"Parts\""));
        content->setIsoLevel(TessaryDBL::Committed);
        content->setSqlMode(TessaryDBL::Internal);
        return content;
    }

    // An action that opens one window, with a name for the failure messages. The action can be run
    // more than once.
    struct Opener {
        const char* name;
        std::function<void()> open;
    };
    // Every opener of this kind of window, on objects that exist.
    static QList<Opener> allOpeners()
    {
        // The entries capture nothing and make their stored contents anew on each run, so no
        // window shares its content with an earlier one. The test of the exclusive user picks out
        // "new table" by its name, so the two texts must stay the same.
        return {
            {"new Visual Query", [] { openNewVisualQuery(nullptr); }},
            {"stored Visual Query", [] { openVisualQuery(std::make_shared<TessaryMan::StoredFileContent>()); }},
            {"new Form Dialog", [] { openNewFormDialog(nullptr); }},
            {"stored Form Dialog", [] { openFormDialog(std::make_shared<TessaryMan::StoredFileContent>()); }},
            {"new table", [] { openNewTableDefinition(QString(), QString()); }},
            {"altered table", [] { openAlterTableDefinition("Parts", schema, TessaryMan::cmTable); }},
            {"stored template", [] { openStoredTableDefinition(storedSelect()); }},
            {"shown table", [] { showTableDefinition("Parts", schema, TessaryMan::cmTable); }},
        };
    }
};

// The two kinds are counted apart: after Visual Query 2 comes Form Dialog 1. A window that opens
// with a table counts as changed from the start, one without a table does not.
TEST_F(WindowOpeners, NewQueryWindowsAreNumberedPerKindOnConnectionsOfTheirOwn)
{
    connectAs(standardUser);
    // Differs from the Committed level that other windows use, so the check below proves that the
    // level comes from the profile.
    profile().appManagment()->setIsoLevel(TessaryDBL::Serializable);
    const struct {
        DocumentKind kind;
        // A null name opens the window without a table. The last case uses the table on which the
        // role may update only one column, which makes the form read only.
        const char* table;
        const char* caption;
        const char* menu;
        bool modified;
    } cases[] = {
        {DocumentKind::VisualQuery, nullptr, "Visual Query 1", "Visual &Query", false},
        {DocumentKind::VisualQuery, "Parts", "Visual Query 2", "Visual &Query", true},
        {DocumentKind::FormDialog, nullptr, "Form Dialog 1", "&Form Dialog", false},
        {DocumentKind::FormDialog, "Parts", "Form Dialog 2", "&Form Dialog", true},
        {DocumentKind::FormDialog, "Half", "Form Dialog 3 (read only)", "&Form Dialog", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        const auto table = c.table ? catalogTable(QString::fromLatin1(c.table)) : nullptr;
        // Only sessions of this process and this role are counted. One more after the call means
        // that the window got a connection of its own and did not borrow the session's.
        const int before = backends(standardUser);
        if (c.kind == DocumentKind::VisualQuery)
            openNewVisualQuery(table);
        else
            openNewFormDialog(table);
        DocumentWindow* window = newest();
        ASSERT_EQ(window->kind().kind, c.kind);
        EXPECT_EQ(window->windowTitle(), c.caption);
        const auto connection = window->control().connection();
        ASSERT_TRUE(connection);
        EXPECT_EQ(connection->isoLevel(), TessaryDBL::Serializable);
        EXPECT_EQ(connection->sqlMode(), TessaryDBL::Internal);
        EXPECT_EQ(connection->autoCommit(), AutoCommitOn);
        EXPECT_EQ(backends(standardUser), before + 1);
        EXPECT_EQ(barTitles(), QStringList({"&Session", "&View", c.menu, "&Window", "&Help"}));
        if (c.kind == DocumentKind::VisualQuery) {
            EXPECT_EQ(visualQuery(*window)->isDirty(), c.modified);
            // The list at index 1 exists only when a table was handed over.
            EXPECT_EQ(bool(visualQuery(*window)->lstTable(1)), c.table != nullptr);
        } else {
            EXPECT_EQ(qbe(*window)->isDirty(), c.modified);
        }
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(WindowOpeners, StoredQueryWindowsTakeTheirNameOrTheNextNumberAndTheirModesWithAutoCommitOn)
{
    connectAs(standardUser);
    openNewFormDialog(catalogTable("Parts"));
    ASSERT_EQ(newest()->windowTitle(), "Form Dialog 1");
    // The content of a form that is open, copied so that the name can be emptied and the modes
    // changed without touching the open window's own object.
    const auto form = std::make_shared<TessaryMan::StoredFileContent>(*qbe(*newest())->storedFileContent());
    form->setFileName(QString());
    auto design = std::make_shared<TessaryMan::StoredFileContent>();
    design->setFileType(TessaryMan::fileTypeVisualQuery);
    // Stored with auto commit off, while the opened window must still have it on. The isolation
    // level and the SQL mode, by contrast, are taken from the content.
    design->setAutoCommit(AutoCommitOff);

    const struct {
        DocumentKind kind;
        const char* fileName;
        int isoLevel;
        int sqlMode;
        // A stored name loses its leading slash and uses up no number. The unnamed form therefore
        // becomes Form Dialog 2, after the one opened at the start, although two named forms came
        // in between.
        const char* caption;
    } cases[] = {
        {DocumentKind::VisualQuery, "/Local Folder/O'X design", TessaryDBL::Serializable, TessaryDBL::Ansi,
         "Local Folder/O'X design"},
        {DocumentKind::VisualQuery, "/ux_vq", TessaryDBL::Committed, TessaryDBL::Internal, "ux_vq"},
        {DocumentKind::VisualQuery, "", TessaryDBL::Committed, TessaryDBL::Internal, "Visual Query 1"},
        {DocumentKind::FormDialog, "/Local Folder/Parts form", TessaryDBL::UnCommitted, TessaryDBL::Internal,
         "Local Folder/Parts form"},
        {DocumentKind::FormDialog, "/ux_qbe", TessaryDBL::Committed, TessaryDBL::Internal, "ux_qbe"},
        {DocumentKind::FormDialog, "", TessaryDBL::Committed, TessaryDBL::Internal, "Form Dialog 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // The cases of a kind share one content object, so the name and both modes are set again
        // each time.
        const auto content = c.kind == DocumentKind::VisualQuery ? design : form;
        content->setFileName(QString::fromLatin1(c.fileName));
        content->setIsoLevel(c.isoLevel);
        content->setSqlMode(c.sqlMode);
        if (c.kind == DocumentKind::VisualQuery)
            openVisualQuery(content);
        else
            openFormDialog(content);
        DocumentWindow* window = newest();
        ASSERT_EQ(window->kind().kind, c.kind);
        EXPECT_EQ(window->windowTitle(), c.caption);
        const auto connection = window->control().connection();
        EXPECT_EQ(connection->isoLevel(), c.isoLevel);
        EXPECT_EQ(connection->sqlMode(), c.sqlMode);
        EXPECT_EQ(connection->autoCommit(), AutoCommitOn);
        if (c.kind == DocumentKind::FormDialog) {
            // A new run of the form's query keeps the caption.
            EXPECT_FALSE(qbe(*window)->isDirty());
            qbe(*window)->menu()->findChild<QAction*>("mnuRefresh")->trigger();
            EXPECT_EQ(window->windowTitle(), c.caption);
        }
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

// New tables and stored templates share one count, altered tables have another, and a shown table
// has its name in the caption instead of a number. Opened in the order of the cases, they give 1,
// Alter 1, 2 and 3.
TEST_F(WindowOpeners, TableWindowsShareOneCountAndEachUseGetsItsOwnConnection)
{
    connectAs(standardUser);
    // Only the plain new tables follow this level. An altered table gets Committed, a template the
    // level stored with it, and a shown table the driver's.
    profile().appManagment()->setIsoLevel(TessaryDBL::Serializable);
    const int driverIso = manager().driverIsoLevel();
    const int driverMode = manager().driverSQLMode();
    // Lives until the end of the test, because the case below refers to it instead of copying it.
    auto stored = storedSelect();
    stored->setIsoLevel(TessaryDBL::Repeatable);
    const struct {
        const char* name;
        std::function<void()> open;
        QString caption;
        int isoLevel;
        int sqlMode;
        int autoCommit;
        // The editor's mode: 0 for an empty new table, 3 for an altered one, 2 for a stored
        // statement as template and 1 for a table that is shown.
        std::int32_t mode;
        bool readOnly;
    } cases[] = {
        {"new", [] { openNewTableDefinition(QString(), QString()); }, "Table Definition 1", TessaryDBL::Serializable,
         TessaryDBL::Internal, AutoCommitOff, 0, false},
        {"altered", [] { openAlterTableDefinition("Parts", schema, TessaryMan::cmTable); }, "Alter Table Definition 1",
         TessaryDBL::Committed, TessaryDBL::Internal, AutoCommitOff, 3, false},
        {"new again", [] { openNewTableDefinition(QString(), QString()); }, "Table Definition 2",
         TessaryDBL::Serializable, TessaryDBL::Internal, AutoCommitOff, 0, false},
        {"stored template", [&] { openStoredTableDefinition(stored); }, "Table Definition 3",
         TessaryDBL::Repeatable, TessaryDBL::Internal, AutoCommitOff, 2, false},
        {"shown", [] { showTableDefinition("Parts", schema, TessaryMan::cmSystem); },
         "Show Table Definition - Open'S.Parts", driverIso, driverMode, AutoCommitOn, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        DocumentWindow* window = newest();
        ASSERT_EQ(window->kind().kind, DocumentKind::TableDefinition);
        EXPECT_EQ(window->windowTitle(), c.caption);
        const auto connection = window->control().connection();
        if (c.isoLevel != driverIso) {
            EXPECT_EQ(connection->isoLevel(), c.isoLevel);
            EXPECT_EQ(connection->sqlMode(), c.sqlMode);
        }
        EXPECT_EQ(connection->autoCommit(), c.autoCommit);
        EXPECT_EQ(tableDefinition(*window)->mode(), c.mode);
        EXPECT_EQ(tableDefinition(*window)->readOnly(), c.readOnly);
    }
    // Index 3 is the fourth table window, the one opened from the stored template.
    EXPECT_EQ(tableDefinition(*windowsOf(DocumentKind::TableDefinition).at(3))->templateLabel()->text(),
              " (Query)");
    EXPECT_EQ(main->panelText("xState"), "");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    // A new session numbers from 1 again.
    int cancel = 0;
    Moravel::disconnect(cancel);
    settle();
    connectAs(standardUser);
    openNewTableDefinition(QString(), QString());
    openAlterTableDefinition("Parts", schema, TessaryMan::cmTable);
    EXPECT_EQ(windowsOf(DocumentKind::TableDefinition).first()->windowTitle(), "Table Definition 1");
    EXPECT_EQ(newest()->windowTitle(), "Alter Table Definition 1");
}

// Only when owner and table are both given does the editor take the table as its template, shown
// in the label and by mode 1. With either one empty, the window opens as a plain new table in mode
// 0.
TEST_F(WindowOpeners, ANewTableIsModelledOnlyOnAnOwnerAndATableBothGiven)
{
    connectAs(standardUser);
    const struct {
        QString owner;
        QString table;
        const char* templateText;
        std::int32_t mode;
    } cases[] = {
        {schema, "Parts", "Parts (Table)", 1},
        {schema, "", "<none>", 0},
        {"", "Parts", "<none>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner.toStdString() + "." + c.table.toStdString());
        openNewTableDefinition(c.owner, c.table);
        TessaryCDCon::TableDefinition* editor = tableDefinition(*newest());
        EXPECT_EQ(editor->templateLabel()->text(), c.templateText);
        EXPECT_EQ(editor->mode(), c.mode);
        // The model does not lend its name: the box stays empty and open for typing.
        EXPECT_EQ(editor->tablenameBox()->text(), "");
        EXPECT_TRUE(editor->tablenameBox()->isEnabled());
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
}

TEST_F(WindowOpeners, AStoredDraftTakesItsNameAndItsDefinitionAndANonSelectTemplateOpensEmptyAfterTheEditorsMessage)
{
    connectAs(standardUser);
    auto draft = std::make_shared<TessaryMan::StoredFileContent>();
    draft->setFileType(TessaryMan::fileTypeDraftTable);
    draft->setFileName("/Local Folder/Parts draft");
    const auto before = counters();
    // The draft's text is made by building a small table behind a handle and describing it. Its
    // names contain an apostrophe and a double quote, so the text has to keep both kinds.
    const std::int32_t described = Plinthos::table_new();
    Plinthos::table_setName(described, QStringLiteral("DR'AFT"));
    Plinthos::column_setName(Plinthos::table_addColumn(described), QStringLiteral("Co\"l"));
    draft->setTableData(Plinthos::table_genDescription(described));
    // The description has already been handed to the draft, so the handle can go before the window
    // opens.
    Plinthos::table_delete(described);
    openStoredTableDefinition(draft);
    EXPECT_EQ(newest()->windowTitle(), "Local Folder/Parts draft");
    EXPECT_EQ(tableDefinition(*newest())->tablenameBox()->text(), "DR'AFT");
    EXPECT_EQ(newest()->control().connection()->autoCommit(), AutoCommitOff);
    // The draft brought its own name, so no counter moves. The unnamed template below is then
    // still Table Definition 1.
    EXPECT_EQ(counters(), before);

    auto insert = storedSelect();
    // The message refuses the template, not the window, which opens all the same and takes a
    // number.
    insert->setSqlData("INSERT INTO \"Open'S\".\"Parts\" VALUES (1, 'x')");
    openStoredTableDefinition(insert);
    EXPECT_EQ(newest()->windowTitle(), "Table Definition 1");
    EXPECT_TRUE(loadedForms().isLoaded(newest()));
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).text, "Only stored statements which contain a SELECT statement in the first "
                                           "non-comment line are allowed as templates.");
    EXPECT_EQ(prompt.records().at(0).title, "Query Template");
    // The table is still empty, so the stored INSERT was not run in the attempt to use it.
    EXPECT_EQ(TessaryTest::adminSql(R"(SELECT count(*) FROM "Open'S"."Parts")"), "0");
}

TEST_F(WindowOpeners, AnExclusiveUserGetsNoNewTableWindowSilentlyButEveryOtherWindow)
{
    connectAs(exclusiveUser);
    // The login leaves a window of its own open. With that closed, the list must stay empty when
    // the opener does nothing.
    closeDocuments();
    // Nothing at all may remain of the refused call: no window, status text, wait pointer, number
    // or message.
    openNewTableDefinition(schema, "Parts");
    EXPECT_TRUE(windows().isEmpty());
    EXPECT_EQ(main->panelText("xState"), "");
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(counters(), QList<std::int32_t>({0, 0, 0, 0}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();

    for (const Opener& opener : allOpeners()) {
        if (QString(opener.name) == "new table")
            continue;
        // The windows stay open from one opener to the next, so each is measured against the count
        // just before it.
        const int open = windows().size();
        opener.open();
        EXPECT_EQ(windows().size(), open + 1) << opener.name;
    }
    EXPECT_FALSE(messages().contains("-23056 User is exclusive.")) << messages().join('|').toStdString();
}

TEST_F(WindowOpeners, WithFortyThreeFormsEachOpenerOpensOneMoreAndWithFortyFourNone)
{
    connectAs(standardUser);
    closeDocuments();
    // Fills up with hidden forms from whatever is loaded now, the main program's own forms
    // included, until exactly 43 are there. The next window is the forty-fourth and the last one
    // allowed.
    for (int index = loadedForms().count(); index < 43; ++index)
        loadedForms().loadHidden(QString("dialog %1").arg(index));
    for (const Opener& opener : allOpeners()) {
        SCOPED_TRACE(opener.name);
        opener.open();
        ASSERT_EQ(windows().size(), 1);
        EXPECT_EQ(loadedForms().count(), 44);
        // Taken after the window that still fitted, so the comparison shows that the refused call
        // used up no number.
        const auto before = counters();
        // Drops whatever the first call reported, so the single record below belongs to the
        // refused one.
        prompt.clear();
        opener.open();
        EXPECT_EQ(windows().size(), 1);
        EXPECT_EQ(counters(), before);
        ASSERT_EQ(prompt.records().size(), 1) << messages().join('|').toStdString();
        EXPECT_EQ(prompt.records().at(0).text, "-23054 Maximum numbers of windows reached.");
        EXPECT_EQ(prompt.records().at(0).icon, PromptIcon::Critical);
        EXPECT_EQ(prompt.records().at(0).title, "");
        // Brings the count back to 43, where the next opener has to begin.
        closeDocuments();
    }
}

TEST_F(WindowOpeners, ARefusedConnectionLeavesNoWindowNoNumberAndTheNormalPointer)
{
    connectAs(standardUser);
    closeDocuments();
    // The session stays logged in; only logins made from now on fail. Every opener needs one,
    // since each window gets its own connection.
    manager().setPwd("wrong");
    for (const Opener& opener : allOpeners()) {
        SCOPED_TRACE(opener.name);
        prompt.clear();
        // Empties the status text, so "Connection failed." must come from this opener and not from
        // the one before.
        setState(QString(), false);
        // Lets the test move the timer of the status text by hand. The text has to vanish after
        // 10000 milliseconds, and the test does not wait for them.
        TessaryTest::DrivenTimers timers(main.get(), {{"tmrState", 10000}});
        opener.open();
        EXPECT_TRUE(windows().isEmpty());
        EXPECT_EQ(counters(), QList<std::int32_t>({0, 0, 0, 0}));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(main->panelText("xState"), "Connection failed.");
        timers.advance(10000);
        EXPECT_EQ(main->panelText("xState"), "");
        // Whatever is told, the password is not.
        for (const QString& text : messages())
            EXPECT_FALSE(text.contains("wrong")) << text.toStdString();
    }
    // With the right password back, the first window that opens is number 1, so the refused ones
    // left no gap in the count.
    manager().setPwd(password);
    openNewVisualQuery(nullptr);
    EXPECT_EQ(newest()->windowTitle(), "Visual Query 1");
}

TEST_F(WindowOpeners, TheActiveTableWindowsMenuStandsInTheBarAndItsKeysActOnlyOnTheFocusedOne)
{
    connectAs(standardUser);
    // The document window that the login opened. It is not a table window, so making it active
    // must take the table menu out of the bar.
    DocumentWindow* sql = newest();
    openNewTableDefinition(QString(), QString());
    // A guarded pointer becomes null when the window is deleted, which the test checks after
    // closing the first one.
    QPointer<DocumentWindow> first = newest();
    openNewTableDefinition(QString(), QString());
    QPointer<DocumentWindow> second = newest();
    EXPECT_EQ(barTitles(), QStringList({"&Session", "&View", "&Table Definition", "&Window", "&Help"}));
    main->mdiArea()->setActiveSubWindow(sql->frame());
    EXPECT_FALSE(barTitles().contains("&Table Definition"));

    main->activateWindow();
    // Key presses reach shortcuts only in an active window, so the test stops here if the desktop
    // does not activate it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    main->mdiArea()->setActiveSubWindow(first->frame());
    QWidget* names = tableDefinition(*first)->tablenameBox();
    names->setFocus();
    QMenu* firstMenu = tableDefinition(*first)->menu();
    QMenu* secondMenu = tableDefinition(*second)->menu();
    // Both windows have entries with the same names and keys. Spying on all four shows that F8 and
    // Ctrl+S reach the window with the focus and do not reach the other one as well.
    QSignalSpy firstCreate(firstMenu->findChild<QAction*>("mnuCreateTable"), &QAction::triggered);
    QSignalSpy secondCreate(secondMenu->findChild<QAction*>("mnuCreateTable"), &QAction::triggered);
    QSignalSpy firstSave(firstMenu->findChild<QAction*>("mnuSaveDefinition"), &QAction::triggered);
    QSignalSpy secondSave(secondMenu->findChild<QAction*>("mnuSaveDefinition"), &QAction::triggered);
    QTest::keyClick(names, Qt::Key_F8);
    QTest::keyClick(names, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(firstCreate.count(), 1);
    EXPECT_EQ(firstSave.count(), 1);
    EXPECT_EQ(secondCreate.count(), 0);
    EXPECT_EQ(secondSave.count(), 0);

    // Closed, the window takes its menu out of the bar.
    EXPECT_TRUE(main->menuBar()->actions().contains(firstMenu->menuAction()));
    first->closeByProgram();
    settle();
    EXPECT_FALSE(first);
    main->mdiArea()->setActiveSubWindow(second->frame());
    QList<QAction*> secondEntries;
    // Compares the whole bar with the menus of the second window, so an entry left over from the
    // closed one would be found.
    for (QMenu* menu : second->menus())
        secondEntries << menu->menuAction();
    EXPECT_EQ(main->menuBar()->actions(), secondEntries);
}

}  // namespace

namespace {

TEST_F(WindowOpeners, AChangedVisualQueryAsksBeforeItsWindowClosesAndCancelKeepsIt)
{
    connectAs(standardUser);
    // Switched on again, because connectAs turns the question off for the other tests.
    shell().sessionGlobalInfo->userProfile()->setConfirmation(true);
    openNewVisualQuery(catalogTable(QStringLiteral("Parts")));
    QPointer<DocumentWindow> window = newest();
    // The table handed over makes the window count as changed; without a change there would be
    // nothing to ask about.
    ASSERT_TRUE(visualQuery(*window)->isDirty());

    // Each answer is queued before its close and serves one question. After Cancel the window must
    // still exist and be loaded, so it can be closed a second time.
    prompt.answer(TessaryUtil::PromptAnswer::Cancel);
    window->frame()->close();
    settle();
    ASSERT_EQ(prompt.records().size(), 1);
    ASSERT_TRUE(window);
    EXPECT_TRUE(loadedForms().isLoaded(window));

    prompt.answer(TessaryUtil::PromptAnswer::No);
    window->frame()->close();
    settle();
    EXPECT_EQ(prompt.records().size(), 2);
    // After No the window may already be deleted or only be taken off the list of loaded forms.
    // The null test comes first, so a deleted window is not looked up.
    EXPECT_TRUE(!window || !loadedForms().isLoaded(window));
}

}  // namespace
