/*
 * Drives a Form Dialog, the QBE widget, against a live database and checks what a user would see:
 * row counter, mask values, grid size, caption, prompts and the SELECT text in the protocol. The
 * fixture gives each test its own role, schema and two connections: session prepares data and
 * looks on from outside, own goes to the dialog. Tests act through open, drop and choose, then
 * read back with rowInfo, value and selects. Answers to prompts are queued before the step that
 * asks. Rows arrive in blocks of 64 under one header row, so one block makes 65 grid rows.
 */
#include "controls/query/formdialog/qbe.h"

#include "controls/common/navigation.h"
#include "controls/query/choosetable.h"
#include "controls/query/formdialog/qbecolumnfilter.h"
#include "controls/query/formdialog/qbeobject.h"
#include "controls/query/formdialog/qbeobjectfilter.h"
#include "controls/query/formdialog/qbeparts.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/dbfixture.h"
#include "dblayer/enums.h"
#include "dblayer/result.h"
#include "management/query/orderpredicates.h"
#include "management/query/valuepredicates.h"
#include "management/session/dragpayloads.h"
#include "management/session/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/flexgrid/flexgrid.h"
#include "support/proberole.h"
#include "support/textsfit.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using TessaryQCon::QBE;
using TessaryUtil::PromptAnswer;

// Stands in the global namespace because googletest finds PrintTo by argument-dependent lookup on
// QString. Inside the anonymous namespace below it would not be found, and failed comparisons
// would no longer print readable text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The apostrophe in the role name and the double quote in the table name are deliberate: SQL built
// without proper quoting breaks on them in nearly every test.
const TessaryTest::ProbeRole probe(QStringLiteral("QBE'BROWSE"), QStringLiteral("probe"));
const QString table = QStringLiteral("Tab\"le");
// The exact text the dialog has to build. The double quote inside the name is doubled, so Tab"le
// becomes "Tab""le" within its identifier quotes.
const QString tableSelect = QStringLiteral(R"(SELECT * FROM "Owner"."Tab""le")");

// Get Table's dialog as a recording fake: the script picks the table.
class FakeChooser : public QDialog, public TessaryQCon::TableChooser {
public:
    // Keeps a reference, not a copy, so the list must outlive the dialog. A test can then open
    // several choosers and find all their calls in one list, in order.
    explicit FakeChooser(QStringList& calls) : calls_(calls) {}
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override
    {
        calls_ << (connection ? "connection" : "no connection");
    }
    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo>) override { calls_ << "globalInfo"; }
    void setFont(const TessaryUtil::StdFontPtr&) override { calls_ << "setFont"; }
    void LoadFolders() override { calls_ << "LoadFolders"; }
    QDialog& dialog() override { return *this; }
    std::shared_ptr<TessaryMan::TableObject> getCatalogObject() const override { return chosen; }

    // Stays null until a scripted answer fills it in, which has to happen before the dialog is
    // accepted.
    std::shared_ptr<TessaryMan::TableObject> chosen;

private:
    QStringList& calls_;
};

// A Form Dialog on a connection of its own in a session of the probe role,
// which owns schema "Owner" with a 150-row table, an empty one, an index and
// synonyms.
class FormDialogBrowse : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but googletest still runs TearDown. That works
    // because manager is set before the first ASSERT and qbe is null until the dialog is created.
    void SetUp() override
    {
        probe.create();
        manager = info->conMan();
        probe.signIn(*manager);
        manager->setProtWindow(&protocol);
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           session));
        // Order matters: the schema comes before its tables, and the table before its rows, index
        // and synonym. Row g gets id g, name 'n' || g and amount g, so "n65" in the name column
        // identifies row 65. Locked belongs to the role, yet its own SELECT right is revoked, so
        // the table can be found but not read.
        for (const char* statement : {
                 R"(CREATE SCHEMA "Owner")",
                 R"(CREATE TABLE "Owner"."Tab""le" (id serial PRIMARY KEY, name varchar(20), amount numeric(8,2)))",
                 R"(INSERT INTO "Owner"."Tab""le" (name, amount) SELECT 'n' || g, g FROM generate_series(1, 150) g)",
                 R"(CREATE TABLE "Owner"."Empty" (id serial PRIMARY KEY, note varchar(10), code varchar(5) DEFAULT 'x'))",
                 R"(CREATE TABLE "Owner"."PubT" (x int))",
                 R"(CREATE TABLE "Owner"."Locked" (x int))",
                 R"(REVOKE SELECT ON "Owner"."Locked" FROM CURRENT_USER)",
                 R"(CREATE INDEX "Ix" ON "Owner"."Tab""le" (name))",
                 R"(CREATE SYNONYM "Syn" FOR "Owner"."Tab""le")"})
            ASSERT_TRUE(DblTest::execute(session, QString::fromUtf8(statement))) << statement;
        // Public synonyms are the administrator's.
        TessaryTest::adminSql(QStringLiteral("CALL tessary.create_synonym('QbePub', 'Owner', 'Tab\"le', true); "
                                             "CALL tessary.create_synonym('PubT', 'Owner', 'Tab\"le', true); "
                                             R"(GRANT SELECT ON public."QbePub", public."PubT" TO %1)")
                                  .arg(probe.quoted()));
        ASSERT_TRUE(manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           own));
        // Has no parent, so the fixture owns it and TearDown deletes it. The fixed size gives the
        // tests that click at positions or check geometry a known layout.
        qbe = new QBE;
        qbe->resize(800, 600);
        qbe->setHostCaption("Form Dialog");
        qbe->setGlobalInfo(info);
        qbe->setConnection(own);
        qbe->setStoredFileContent(nullptr);
        // The lambda writes into the fixture, which is sound because TearDown deletes the dialog
        // while the fixture still exists.
        QObject::connect(qbe, &QBE::CaptionChanged, [this](const QString& text) { caption = text; });
        qbe->show();
    }

    void TearDown() override
    {
        // The dialog goes first, since it works on the connections released next. If SetUp stopped
        // early the pointer is null and the delete does nothing.
        delete qbe.data();
        own.reset();
        session.reset();
        manager->disconnect();
        // The public views carry grants to the probe role, and PostgreSQL refuses to drop a role
        // that still holds privileges, so they go before the role.
        TessaryTest::adminSql(
            "DELETE FROM domain.synonym_registry WHERE synonymname IN ('Syn', 'QbePub', 'PubT'); "
            R"(DROP VIEW IF EXISTS public."QbePub"; DROP VIEW IF EXISTS public."PubT";)");
        probe.drop();
    }

    // Builds the name a catalog object carries: owner, name and type number separated by character
    // 4, with owner and name in double quotes. A quote inside a name is not doubled: Tab"le gives
    // "Owner", separator, "Tab"le", separator, number.
    static std::shared_ptr<TessaryMan::TableObject> object(const QString& owner, const QString& name, int type,
                                                           TessaryMan::DBObjectType format = TessaryMan::DBOTable)
    {
        auto payload = std::make_shared<TessaryMan::TableObject>();
        payload->setFormat(format);
        payload->setObjectName('"' + owner + '"' + QChar(4) + '"' + name + '"' + QChar(4) + QString::number(type));
        return payload;
    }
    // Returns nothing, so a refused opening shows only in the dialog's state, the prompts or the
    // protocol.
    void open(const QString& name = table, int type = TessaryMan::cmTable, const QString& owner = "Owner")
    {
        qbe->setDBOTable(object(owner, name, type));
    }

    // Outside a real drag the application delivers no drop: the control's
    // handling of its drop targets gets it as it would.
    void dropOn(QWidget* target, QDropEvent& event) const { static_cast<QObject*>(qbe.data())->eventFilter(target, &event); }
    // Drags a stored object and one catalog object onto the values; the mime
    // text is never read.
    void drop(TessaryMan::DBObjectType format, int type, const QString& name, const QString& owner = "Owner") const
    {
        // The dialog takes what was dropped from info, not from the mime data, so the payloads
        // must be registered before the event is delivered. Clearing first keeps leftovers of an
        // earlier drag out of this one.
        info->clearDragObjects();
        info->addStoredFileContent(std::make_shared<TessaryMan::StoredFileContent>());
        info->addTableObject(0, object(owner, name, type).get()->objectName(), format);
        QMimeData data;
        data.setText("ignored");
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dropOn(part<QWidget>("picValueContainer"), event);
    }
    // An unknown name yields null, which choose would dereference, so the names must match the
    // menu's object names exactly.
    QAction* action(const char* name) const { return qbe->menu()->findChild<QAction*>(name); }
    // Opens the menu and chooses the item, as the user does: the menu's
    // items follow the dialog's state when it opens.
    void choose(const char* name) const
    {
        emit qbe->menu()->aboutToShow();
        // Qt ignores a trigger on a disabled action, so a command the dialog has switched off does
        // nothing here, just as for the user.
        action(name)->trigger();
    }
    template <typename Widget>
    Widget* part(const char* name) const
    {
        return qbe->findChild<Widget*>(name);
    }
    PlatformFlexGrid::FlexGrid* grid() const { return part<PlatformFlexGrid::FlexGrid>("grdResult"); }
    // Reads "shown / total". The total is a question mark until the end of the rows has been
    // found: "1 / ?" after opening, "150 / 150" after Last.
    QString rowInfo() const { return part<TessaryCCon::Navigation>("ctrDataScroll")->rowInfo(); }
    // Mask rows count from 1 like the grid columns: for Tab"le, 1 is id and 2 is name.
    QString value(int row) const { return qbe->maskRows().at(row).txtColumn->text(); }
    QString executionState() const { return part<QLabel>("ExecutionState")->text(); }
    // How often the protocol shows the SELECT of the 150-row table.
    qsizetype selects() const { return protocol.text().count(tableSelect + "\r\n"); }
    // Texts of the prompts raised since the last prompt.clear(), in order. An empty list is how
    // the tests show that nothing was asked or reported.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& record : prompt.records())
            texts << record.text;
        return texts;
    }

    // Shared by the dialog and the tests: the profile set here and the drag payloads added here
    // are what the dialog reads.
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::shared_ptr<TessaryDBL::Connections> manager;
    // Handed to the manager by address, so it must live as long as statements run. Tests empty it
    // to make selects() count from zero.
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> session;
    std::shared_ptr<TessaryDBL::Connection> own;
    // A QPointer turns null by itself when the dialog is destroyed, so it cannot be left dangling.
    QPointer<QBE> qbe;
    QString caption;
    // Stands in for the user at prompts and dialogs: answers are given beforehand, and records()
    // keeps what was asked.
    TessaryUtil::ScopedScriptedPrompt prompt;
};

}  // namespace

// The 150 rows make two full blocks and a rest of 22, so the grid grows from 65 to 129 to 151 rows
// as the blocks arrive.
TEST_F(FormDialogBrowse, RowsComeInBlocksAndTheMovesStayInThem)
{
    open();
    // Read only by the profile: the box's handling runs the SELECT again.
    EXPECT_EQ(qbe->result()->statementString(), tableSelect);
    // selects() counts the statement only where a line end follows directly, so a SELECT with a
    // WHERE clause would not be counted.
    EXPECT_EQ(selects(), 2);
    EXPECT_EQ(grid()->Rows(), 65);
    // Grid column 0 has no width, so the table's columns start at 1 and "name" is column 2.
    EXPECT_EQ(grid()->ColWidth(0), 0);
    EXPECT_EQ(grid()->TextMatrix(0, 2), "name");
    EXPECT_EQ(rowInfo(), "1 / ?");
    EXPECT_EQ(value(2), "n1");
    EXPECT_EQ(qbe->state().currentAction, QBE::actionUpdate);

    choose("mnuNavigateLast");
    EXPECT_EQ(rowInfo(), "150 / 150");
    EXPECT_EQ(value(2), "n150");
    // A move past either end stays on the last or first row. Once Last has found the total, it
    // remains known while moving: "1 / 150", not "1 / ?".
    choose("mnuNavigateNext");
    EXPECT_EQ(rowInfo(), "150 / 150");
    choose("mnuNavigateFirst");
    choose("mnuNavigatePrevious");
    EXPECT_EQ(rowInfo(), "1 / 150");
    EXPECT_EQ(value(2), "n1");

    // Refresh reads the first block again; Next on row 64 reads the next.
    choose("mnuRefresh");
    EXPECT_EQ(grid()->Rows(), 65);
    // 63 steps lead from row 1 to row 64, the last one held, so the grid must not have grown yet.
    // The next step needs row 65 and brings in the second block: 128 rows plus the header.
    for (int row = 1; row < 64; ++row)
        choose("mnuNavigateNext");
    EXPECT_EQ(grid()->Rows(), 65);
    choose("mnuNavigateNext");
    EXPECT_EQ(grid()->Rows(), 129);
    // The block's row count in the state gives way to the row shown.
    EXPECT_EQ(executionState(), "Owner.Tab\"le");
    EXPECT_EQ(rowInfo(), "65 / ?");
    EXPECT_EQ(value(2), "n65");

    // A Cancel already waiting stops Last before it seeks the end.
    choose("mnuRefresh");
    auto* cancel = part<QPushButton>("cmdCancelFetch");
    // The click is only posted. It runs when Last lets waiting events through, which is why it
    // must be queued before the command.
    QMetaObject::invokeMethod(cancel, &QPushButton::click, Qt::QueuedConnection);
    choose("mnuNavigateLast");
    EXPECT_EQ(grid()->Rows(), 65);
    // Last then stops on the last row it holds, and the total stays unknown because the end was
    // never reached.
    EXPECT_EQ(rowInfo(), "64 / ?");
    EXPECT_TRUE(cancel->isHidden());
    // The flag must be down again, or the next command that reads rows would stop at once.
    EXPECT_FALSE(qbe->state().cancelFetch);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FormDialogBrowse, TheReportShowsTheGridAndScrollsOnInBlocks)
{
    open();
    // Two steps lead to row 3, so the report has to come up with grid row 3 selected across all
    // three columns.
    for (int row = 1; row < 3; ++row)
        choose("mnuNavigateNext");
    auto* report = part<QPushButton>("cmdReport");
    auto* record = part<QPushButton>("cmdRecord");
    choose("mnuReport");
    EXPECT_TRUE(action("mnuReport")->isChecked());
    EXPECT_FALSE(grid()->isHidden());
    EXPECT_TRUE(part<QWidget>("picColumns")->isHidden());
    EXPECT_TRUE(part<QWidget>("ctrDataScroll")->isHidden());
    EXPECT_FALSE(record->isHidden());
    EXPECT_TRUE(TessaryTest::insideParents(*qbe, record)) << record->geometry().bottom();
    EXPECT_EQ(grid()->Row(), 3);
    EXPECT_EQ(grid()->RowSel(), 3);
    EXPECT_EQ(grid()->ColSel(), 3);

    // Going back to the mask takes over the row selected in the report, here 7.
    grid()->setRow(7);
    // QPushButton::click does nothing on a disabled button, so the button is enabled first to make
    // sure the click arrives.
    record->setEnabled(true);
    record->click();
    EXPECT_FALSE(action("mnuReport")->isChecked());
    EXPECT_TRUE(grid()->isHidden());
    EXPECT_EQ(rowInfo(), "7 / ?");
    EXPECT_EQ(value(2), "n7");

    // At the end of the rows a scroll reads one block; after a Cancel the
    // next scroll reads none.
    report->setEnabled(true);
    report->click();
    // Setting the top row to the last one puts the report at its end; the Scroll signal is then
    // raised by hand to stand for the user's scrolling.
    grid()->setTopRow(grid()->Rows() - 1);
    emit grid()->Scroll();
    EXPECT_EQ(grid()->Rows(), 129);
    EXPECT_EQ(executionState(), "Owner.Tab\"le-128");
    QMetaObject::invokeMethod(part<QPushButton>("cmdCancelFetch"), &QPushButton::click, Qt::QueuedConnection);
    grid()->setTopRow(grid()->Rows() - 1);
    emit grid()->Scroll();
    // The third block holds the remaining 22 rows: 128 + 22 + the header = 151. The Cancel that
    // was posted does not take back the block being read.
    EXPECT_EQ(grid()->Rows(), 151);
    emit grid()->Scroll();
    EXPECT_EQ(grid()->Rows(), 151);
}

// The right button opens the Form Dialog menu wherever the mask, the frame,
// a label or the report grid is clicked; the left button opens nothing.
TEST_F(FormDialogBrowse, TheRightButtonOpensTheMenuOverTheMaskTheFrameAndTheGrid)
{
    open();
    QMenu* menu = qbe->menu();
    // Right of the rows, clear of the frame below.
    const auto side = [](QWidget* widget) { return QPoint(widget->width() - 3, widget->height() / 2); };
    // The widgets are looked up by lambdas when their case runs, because the last one first
    // switches to the report. It has to stay last: the report hides the mask, and the visibility
    // check would fail for a mask case after it.
    const struct {
        const char* where;
        std::function<QWidget*()> widget;
        std::function<QPoint(QWidget*)> at;
    } cases[] = {
        {"mask", [this] { return part<QWidget>("picColumns"); }, [](QWidget*) { return QPoint(1, 1); }},
        {"values", [this] { return part<QWidget>("picValueContainer"); }, side},
        {"conditions", [this] { return part<QWidget>("picPredicateContainer"); }, side},
        {"frame", [this] { return part<QWidget>("fraSeparator"); }, [](QWidget*) { return QPoint(2, 2); }},
        {"label", [this] { return static_cast<QWidget*>(qbe->maskRows().at(2).lblColumn); },
         [](QWidget* label) { return label->rect().center(); }},
        {"report grid",
         [this] {
             choose("mnuReport");
             return grid()->view()->viewport();
         },
         [](QWidget* viewport) { return viewport->rect().center(); }},
    };
    for (const auto& c : cases) {
        QWidget* widget = c.widget();
        ASSERT_TRUE(widget->isVisible()) << c.where;
        // A new spy for each case starts at zero, so the left click must leave it at 0 and the
        // right click bring it to exactly 1.
        QSignalSpy shown(menu, &QMenu::aboutToShow);
        QTest::mouseClick(widget, Qt::LeftButton, {}, c.at(widget));
        EXPECT_EQ(shown.count(), 0) << c.where;
        QTest::mouseClick(widget, Qt::RightButton, {}, c.at(widget));
        EXPECT_EQ(shown.count(), 1) << c.where;
        // The click returns while the menu is still open, so the menu may not be run by a blocking
        // exec: the test would hang there.
        EXPECT_TRUE(menu->isVisible()) << c.where;
        // Closed again so that the next case sees a fresh opening.
        menu->close();
    }
    // The menu shows the commands as they are: in the report the row
    // commands are off.
    EXPECT_TRUE(action("mnuReport")->isEnabled());
    EXPECT_FALSE(action("mnuUpdateRow")->isEnabled());
}

TEST_F(FormDialogBrowse, AnEmptyTableOffersANewRowWhenItMayBeChanged)
{
    // Set before opening, because the profile is consulted when a table is opened.
    info->userProfile()->setQbeReadOnly(false);
    open("Empty");
    EXPECT_EQ(grid()->Rows(), 1);
    EXPECT_EQ(qbe->state().currentAction, QBE::actionInsert);
    EXPECT_TRUE(action("mnuInsertNew")->isChecked());
    // The new row is prefilled by column kind: a serial shows its own marker, a column without
    // default a question mark, and a column with a default that default.
    EXPECT_EQ(value(1), "<DEFAULT SERIAL>");
    EXPECT_EQ(value(2), "?");
    EXPECT_EQ(value(3), "DEFAULT 'x'");
    EXPECT_EQ(rowInfo(), "0 / 0");
    // The prefilled values do not count as input, so leaving the row must not look like an unsaved
    // change.
    EXPECT_FALSE(qbe->state().currentRowDirty);

    // The same table opened read only offers no new row: the dialog stays in update mode with
    // blank values, although the counter again says "0 / 0".
    info->userProfile()->setQbeReadOnly(true);
    open("Empty");
    EXPECT_EQ(qbe->state().currentAction, QBE::actionUpdate);
    EXPECT_FALSE(action("mnuInsertNew")->isChecked());
    EXPECT_EQ(value(1), "");
    EXPECT_EQ(rowInfo(), "0 / 0");
}

TEST_F(FormDialogBrowse, TheReadOnlyBoxFollowsTheProfileAndTheTable)
{
    // The role owns Part and could update all of it, so the table-wide right is revoked and only
    // column a granted back. The expected result is that a right on one column is not enough: the
    // box stays ticked and disabled, whatever the profile says.
    ASSERT_TRUE(DblTest::execute(session, R"(CREATE TABLE "Owner"."Part" (a int, b int))"));
    TessaryTest::adminSql(QStringLiteral(R"(REVOKE UPDATE ON "Owner"."Part" FROM %1; GRANT UPDATE (a) ON "Owner"."Part" TO %1)")
                              .arg(probe.quoted()));
    auto* box = part<QCheckBox>("chkRdOnly");
    // The cases build on each other, since the box keeps its state from the table before. In the
    // first one opening reads the table and ticking the box reads it again, which makes 2; in the
    // second, clearing the box adds no read, which leaves 1.
    const struct {
        bool qbeReadOnly;
        const char* table;
        bool enabled;
        bool checked;
        bool editable;
        const char* caption;
        qsizetype selects;  // of the 150-row table
    } cases[] = {
        {true, "Tab\"le", true, true, false, "Form Dialog (read only)", 2},
        // The box is cleared without reading the table before again.
        {false, "Tab\"le", true, false, true, "Form Dialog", 1},
        {true, "Part", false, true, false, "Form Dialog (read only)", 0},
        {false, "Part", false, true, false, "Form Dialog (read only)", 0},
        // The rights of the table before do not reach the one opened.
        {false, "Tab\"le", true, false, true, "Form Dialog", 1},
    };
    for (const auto& c : cases) {
        info->userProfile()->setQbeReadOnly(c.qbeReadOnly);
        // Emptied for each case so that selects() counts this opening alone.
        protocol.setText(QString());
        open(c.table);
        EXPECT_EQ(qbe->qbeObject().tableName(), c.table);
        EXPECT_EQ(box->isEnabled(), c.enabled) << c.table;
        EXPECT_EQ(box->isChecked(), c.checked) << c.table;
        EXPECT_EQ(qbe->state().editable, c.editable) << c.table;
        EXPECT_EQ(caption, c.caption) << c.table;
        EXPECT_EQ(selects(), c.selects) << c.table;
    }
    // Unticked by the user, the box makes the table editable.
    info->userProfile()->setQbeReadOnly(true);
    open();
    // Changing the box by code raises the same toggled signal as a click, so the dialog reacts as
    // it would to the user.
    box->setChecked(false);
    EXPECT_TRUE(qbe->state().editable);
    EXPECT_EQ(caption, "Form Dialog");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FormDialogBrowse, AFailedOpeningKeepsWhatWasShown)
{
    open();
    // Held as a pointer so the comparisons below prove that the very same object is kept, not an
    // equal one built anew.
    const std::shared_ptr<TessaryQCon::QBEObject> shown = qbe->state().qbeObject;
    int activations = 0;
    QObject::connect(qbe, &QBE::Activate, [&] { ++activations; });

    open("Nope");  // unknown to the catalog: nothing, no message
    EXPECT_EQ(qbe->state().qbeObject, shown);
    // Activate does not signal success. This failed opening raises it once, and the two failed
    // attempts after it raise it only once between them.
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(messages().isEmpty());

    protocol.setText(QString());
    open("Locked");  // its SELECT fails: the table before comes back
    EXPECT_TRUE(protocol.text().contains("permission denied")) << protocol.text().toStdString();
    EXPECT_EQ(qbe->state().qbeObject, shown);
    EXPECT_EQ(qbe->result()->statementString(), tableSelect);
    EXPECT_EQ(value(2), "n1");
    EXPECT_EQ(rowInfo(), "1 / ?");

    // Drops earlier records, so the comparison below sees only what this opening raised.
    prompt.clear();
    // The synonym is refused because a table with the same name exists in Owner, although the role
    // may read both.
    open("PubT", TessaryMan::cmSynonym, "PUBLIC");
    EXPECT_EQ(messages(), QStringList{"Public synonym not allowed, table exists with same tablename."});
    EXPECT_EQ(activations, 2);

    // Another format opens nothing and raises nothing; an empty owner opens
    // nothing yet counts as a change.
    qbe->setIsDirty(false);
    qbe->setDBOTable(object("Owner", table, TessaryMan::cmTable, TessaryMan::DBOUser));
    EXPECT_EQ(activations, 2);
    EXPECT_FALSE(qbe->isDirty());
    open(table, TessaryMan::cmTable, "");
    EXPECT_EQ(activations, 3);
    EXPECT_TRUE(qbe->isDirty());
    EXPECT_EQ(qbe->state().qbeObject, shown);

    // A stored Form Dialog whose table is gone says so.
    prompt.clear();
    auto stored = std::make_shared<TessaryMan::StoredFileContent>();
    // The fields end with character 1: owner, table, then a further value. The literal is split
    // before the last one because a hex escape takes in every hex digit that follows: unsplit,
    // \x011 would be the single character 0x11.
    stored->setViewData(QStringLiteral("Owner\x01Gone\x01" "1\x01"));
    qbe->setStoredFileContent(stored);
    // Unlike open("Nope") above, which stays silent, a stored dialog reports the table it cannot
    // find.
    EXPECT_EQ(messages(), QStringList{"- 23104 Cannot load table definition"});
}

// Only Refresh and the filter switch read the table again, so the filter is
// set on the open table and Refresh applies it.
TEST_F(FormDialogBrowse, TheFilterLimitsAndOrdersTheRowsAcrossRefresh)
{
    using namespace TessaryMan;
    open();
    // A reference into the object of the open table, so it holds only while that table stays open;
    // Refresh keeps the object.
    TessaryQCon::QBEObjectFilter& filter = qbe->qbeObject().filter();
    auto atLeast = std::make_shared<PredicateComp>();
    atLeast->setComparison(PredicateCompareEqualGreater);
    atLeast->setValue("148");
    // This list counts from 0, unlike the mask rows: entry 2 is amount, not name. Amount >= 148
    // leaves rows 148, 149 and 150. On name the condition would keep all rows, since "n1" sorts
    // after "148".
    filter.columnFilterList().at(2)->setPredicateComparison(atLeast);
    auto order = std::make_shared<PredicateOrderCols>();
    auto byId = std::make_shared<PredicateOrderCol>();
    byId->setColumnName("id");
    // Descending by id turns the three rows round: n150 comes first and n148 last, which shows
    // that the order reaches the SELECT as well.
    byId->setDirection(OrderDescending);
    order->addOrderColumn(byId);
    filter.setPredicateOrderCols(order);

    // The second round shows that a refresh neither loses the filter nor applies it twice.
    for (int refresh = 1; refresh <= 2; ++refresh) {
        choose("mnuRefresh");
        EXPECT_TRUE(qbe->result()->statementString().startsWith(tableSelect + " WHERE "))
            << qbe->result()->statementString().toStdString();
        EXPECT_EQ(value(2), "n150") << refresh;
        choose("mnuNavigateLast");
        EXPECT_EQ(rowInfo(), "3 / 3") << refresh;
        EXPECT_EQ(value(2), "n148") << refresh;
    }

    // Switches the filter off without removing it: the condition and order stay set, yet the
    // SELECT is the plain one again.
    qbe->qbeObject().setUseFilter(false);
    choose("mnuRefresh");
    EXPECT_EQ(qbe->result()->statementString(), tableSelect);
    EXPECT_EQ(value(2), "n1");
    choose("mnuNavigateLast");
    EXPECT_EQ(rowInfo(), "150 / 150");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FormDialogBrowse, SynonymsAreSelectedAsTheyAreNamed)
{
    open("QbePub", TessaryMan::cmSynonym, "PUBLIC");
    // A public synonym is selected without a schema, while the private one below is qualified with
    // its owner's name.
    EXPECT_EQ(qbe->result()->statementString(), R"(SELECT * FROM "QbePub")");
    EXPECT_EQ(value(2), "n1");
    EXPECT_EQ(rowInfo(), "1 / ?");
    const QString user = probe.name();
    open("Syn", TessaryMan::cmSynonym, user);
    // Inside a quoted identifier only a double quote needs doubling; the apostrophe in the role
    // name stays as it is.
    EXPECT_EQ(qbe->result()->statementString(),
              QStringLiteral(R"(SELECT * FROM "%1"."Syn")").arg(QString(user).replace('"', "\"\"")));
    EXPECT_EQ(value(2), "n1");
    EXPECT_EQ(rowInfo(), "1 / ?");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FormDialogBrowse, DroppedViewsAndSynonymsShowTheirRows)
{
    // id > 147 leaves 148, 149 and 150, which gives the total of 3 checked below.
    ASSERT_TRUE(DblTest::execute(session, R"(CREATE VIEW "Owner"."Few" AS SELECT id, name FROM "Owner"."Tab""le" WHERE id > 147)"));
    drop(TessaryMan::DBOTable, TessaryMan::cmView, "Few");
    EXPECT_EQ(qbe->qbeObject().tableName(), "Few");
    EXPECT_EQ(qbe->result()->statementString(), R"(SELECT * FROM "Owner"."Few")");
    EXPECT_EQ(value(2), "n148");
    choose("mnuNavigateLast");
    EXPECT_EQ(rowInfo(), "3 / 3");
    EXPECT_EQ(value(2), "n150");

    const struct {
        const char* owner;
        const char* name;
    } synonyms[] = {{"PUBLIC", "QbePub"}, {"", "Syn"}};
    for (const auto& c : synonyms) {
        // The role's name is known only at run time, so the table of cases leaves the owner empty
        // for its private synonym.
        const QString owner = *c.owner ? QString(c.owner) : probe.name();
        drop(TessaryMan::DBOTable, TessaryMan::cmSynonym, c.name, owner);
        EXPECT_EQ(qbe->qbeObject().tableName(), c.name);
        EXPECT_EQ(value(2), "n1") << c.name;
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(FormDialogBrowse, DropsPasteAndTheChooserOpenTables)
{
    // Both values are sentinels: the clipboard text must survive every drop and paste, while the
    // stored name must be gone once another table has been opened.
    QGuiApplication::clipboard()->setText("the user's");
    qbe->storedFileContent()->setFileName("Stored");
    // Each case starts from the table the one before left open. For an index the table it is built
    // on is expected. A user and a stored object open nothing, so Tab"le remains.
    const struct {
        TessaryMan::DBObjectType format;
        int type;
        const char* name;
        const char* opened;
    } cases[] = {
        {TessaryMan::DBOTable, TessaryMan::cmTable, "Empty", "Empty"},
        {TessaryMan::DBOTable, TessaryMan::cmTable, "Tab\"le", "Tab\"le"},
        {TessaryMan::DBOIndex, TessaryMan::cmTable, "Ix", "Tab\"le"},
        {TessaryMan::DBOUser, TessaryMan::cmTable, "Empty", "Tab\"le"},
        {TessaryMan::DBOStoredObject, TessaryMan::cmTable, "Empty", "Tab\"le"},
    };
    for (const auto& c : cases) {
        drop(c.format, c.type, c.name);
        EXPECT_EQ(qbe->qbeObject().tableName(), c.opened) << c.name;
    }
    // The drop took the payloads: Paste Table has nothing to open.
    open("Empty");
    choose("mnuTablePaste");
    EXPECT_EQ(qbe->qbeObject().tableName(), "Empty");
    // Put straight into info, which is where Paste Table looks, so the same command that just did
    // nothing now opens the table.
    info->addTableObject(0, object("Owner", table, TessaryMan::cmTable)->objectName(), TessaryMan::DBOTable);
    choose("mnuTablePaste");
    EXPECT_EQ(qbe->qbeObject().tableName(), table);
    // Another table never overwrites the stored dialog; the clipboard stays.
    EXPECT_EQ(qbe->storedFileContent()->fileName(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's");

    QStringList calls;
    qbe->setTableChooserFactory([&] { return std::make_unique<FakeChooser>(calls); });
    // The answer must be in place before the command runs, because the dialog is shown and closed
    // within it. A rejected chooser leaves the open table alone.
    prompt.answerDialog([](QDialog&) { return int(QDialog::Rejected); });
    choose("mnuTableGet");
    EXPECT_EQ(qbe->qbeObject().tableName(), table);
    prompt.answerDialog([this](QDialog& dialog) {
        // The cast holds because the factory above makes nothing but FakeChooser, whose dialog()
        // returns itself.
        static_cast<FakeChooser&>(dialog).chosen = object("Owner", "Empty", TessaryMan::cmTable);
        return int(QDialog::Accepted);
    });
    choose("mnuTableGet");
    EXPECT_EQ(qbe->qbeObject().tableName(), "Empty");
    const QStringList once = {"connection", "globalInfo", "setFont", "LoadFolders"};
    // Every opening gets a new chooser and prepares it in full, folders last, even when the user
    // then rejects it. Two openings therefore log the sequence twice.
    EXPECT_EQ(calls, once + once);
    EXPECT_EQ(prompt.records().last().text, "frmChooseTable");

    std::shared_ptr<TessaryMan::StoredFileContent> exported;
    // The signal is delivered while the command runs, so exported is already filled when it is
    // checked; the ASSERT guards the reads through it.
    QObject::connect(qbe, &QBE::ShowSQLInDirectSQL, [&](auto content) { exported = content; });
    choose("mnuShowSQL");
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->sqlData(), R"(SELECT * FROM "Owner"."Empty")");
    EXPECT_EQ(exported->storedIcon(), TessaryMan::cmStoredDSQL);
    EXPECT_EQ(exported->fileType(), 0);
    EXPECT_EQ(exported->version(), TessaryMan::StoredFileContent::currentVersion);
    EXPECT_EQ(exported->appVersion(), TessaryMan::StoredFileContent::currentVersion);
    EXPECT_EQ(exported->fileName(), "");
    EXPECT_EQ(exported->autoCommit(), 1);
    EXPECT_EQ(exported->isoLevel(), 2);
    EXPECT_EQ(exported->sqlMode(), 1);
}

TEST_F(FormDialogBrowse, AnotherIsolationLevelComesOnANewConnection)
{
    auto* levels = part<QComboBox>("lstIsoLevel");
    const QString pidQuery = QStringLiteral("SELECT pg_backend_pid()");
    // No table: no question and nothing to read again.
    levels->setCurrentText("Repeatable");
    EXPECT_EQ(qbe->connection()->isoLevel(), TessaryDBL::Repeatable);
    EXPECT_TRUE(messages().isEmpty());

    open();
    // The level is Repeatable by now. Holding this connection lets the test tell whether the
    // dialog kept it or took another.
    const std::shared_ptr<TessaryDBL::Connection> before = qbe->connection();
    const QString oldPid = DblTest::firstValue(before, pidQuery);
    prompt.answer(PromptAnswer::No);
    levels->setCurrentText("Serializable");
    // Answering No has to turn the combo back too, or it would show a level the connection does
    // not have.
    EXPECT_EQ(levels->currentText(), "Repeatable");
    EXPECT_EQ(qbe->connection(), before);
    EXPECT_EQ(messages(), QStringList{"Reload result ?"});

    prompt.answer(PromptAnswer::Yes);
    levels->setCurrentText("Serializable");
    EXPECT_EQ(qbe->connection()->isoLevel(), TessaryDBL::Serializable);
    EXPECT_EQ(DblTest::firstValue(qbe->connection(), "SHOW transaction_isolation"), "serializable");
    // A different backend process proves a new server session, not just a changed setting on the
    // old one.
    EXPECT_NE(DblTest::firstValue(qbe->connection(), pidQuery), oldPid);
    // The old session is gone from the server although before still holds its object, so it was
    // closed explicitly and not just released.
    EXPECT_EQ(DblTest::firstValue(session, "SELECT count(*) FROM pg_stat_activity WHERE pid = " + oldPid), "0");
    EXPECT_EQ(qbe->storedFileContent()->isoLevel(), TessaryDBL::Serializable);
    // The rows must have been read again on the new connection: a result still tied to the closed
    // one could not fetch further blocks.
    EXPECT_EQ(qbe->result()->connection(), qbe->connection());
    EXPECT_EQ(value(2), "n1");

    // Set by code, the combo changes nothing.
    const std::shared_ptr<TessaryDBL::Connection> serializable = qbe->connection();
    // Handing over a connection sets the combo to its level. This must not be taken for a user's
    // choice, which would ask and reconnect.
    qbe->setConnection(serializable);
    EXPECT_EQ(qbe->connection(), serializable);

    // Only new logins fail from here on; sessions already open go on working. The dialog must
    // therefore keep its present connection and put the combo back.
    probe.refuseLogins();
    prompt.clear();
    prompt.answer(PromptAnswer::Yes);
    levels->setCurrentText("Committed");
    EXPECT_EQ(qbe->connection(), serializable);
    EXPECT_EQ(levels->currentText(), "Serializable");
    EXPECT_TRUE(messages().contains("-23062 Cannot open connection. (Auto Commit: On, Internal, Serializable)"));
    // The refusal is a change to the role on the server, so it is undone before the fixture cleans
    // up.
    TessaryTest::adminSql("ALTER ROLE " + probe.quoted() + " LOGIN");
}

TEST_F(FormDialogBrowse, WhileLastReadsNoOtherCommandRuns)
{
    open();
    // Emptied so that a count of 0 below shows that the posted Refresh sent no SELECT.
    protocol.setText(QString());
    QStringList calls;
    qbe->setTableChooserFactory([&] { return std::make_unique<FakeChooser>(calls); });
    info->addTableObject(0, object("Owner", "Empty", TessaryMan::cmTable)->objectName(), TessaryMan::DBOTable);
    QMimeData data;
    int cancel = 0;
    // Queues a call to run when events are next processed. All of them are posted before Last
    // starts, so they run in this order while it is reading.
    const auto post = [&](auto body) { QMetaObject::invokeMethod(qbe, body, Qt::QueuedConnection); };
    post([this] { choose("mnuRefresh"); });
    post([this] { choose("mnuReport"); });
    post([this] { choose("mnuTableGet"); });
    post([this] { choose("mnuTablePaste"); });
    post([this, &data] {
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        dropOn(part<QWidget>("picColumns"), event);
    });
    post([this] { qbe->setDBOTable(object("Owner", "Empty", TessaryMan::cmTable)); });
    post([this] { part<QComboBox>("lstIsoLevel")->setCurrentText("Serializable"); });
    post([this, &cancel] { qbe->queryUnload(cancel, 0); });
    choose("mnuNavigateLast");

    EXPECT_EQ(rowInfo(), "150 / 150");
    EXPECT_EQ(qbe->qbeObject().tableName(), table);
    EXPECT_FALSE(action("mnuReport")->isChecked());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(selects(), 0);
    EXPECT_EQ(qbe->connection()->isoLevel(), TessaryDBL::Committed);
    // The 1 also proves that the posted calls ran inside Last: had they still been waiting, cancel
    // would be 0 and the checks above would mean little.
    EXPECT_EQ(cancel, 1);
    EXPECT_TRUE(info->disconnectCanceled());
    EXPECT_TRUE(messages().isEmpty());
    // Afterwards the commands run again and a close is let through.
    cancel = 0;
    qbe->queryUnload(cancel, 0);
    EXPECT_EQ(cancel, 0);
    // The payload added at the start is still there, because the refused paste did not use it up.
    // Now it opens Empty.
    choose("mnuTablePaste");
    EXPECT_EQ(qbe->qbeObject().tableName(), "Empty");
}

// Over a large table the grid holds a window of rows: Last fetches the last
// row and the block before it, and a move out of the window reads the block
// it needs, with the rows keeping their numbers.
TEST_F(FormDialogBrowse, TheMovesReadABoundedWindowOfALargeTable)
{
    ASSERT_TRUE(DblTest::execute(session, R"(CREATE TABLE "Owner"."Big" AS SELECT g AS id, 'n' || g AS name)"
                                          R"( FROM generate_series(1, 100000) g)"));
    open("Big");
    // The most rows the grid may hold: 16 blocks of 64 are 1024.
    const int bound = 16 * qbe->state().fetchBlockSize;
    // The moves follow on from each other. With one block held after Last, rows 99937 to 100000,
    // 64 steps back end on 99936, one row above it, so the block before has to be read. From row
    // 1, 65 steps end on 66 and cross the first block boundary.
    const struct {
        const char* command;
        int times;
        const char* shown;
    } moves[] = {
        {"mnuNavigateLast", 1, "100000 / 100000"},
        {"mnuNavigateNext", 1, "100000 / 100000"},
        {"mnuNavigatePrevious", 64, "99936 / 100000"},
        {"mnuNavigateNext", 2, "99938 / 100000"},
        {"mnuNavigateFirst", 1, "1 / 100000"},
        {"mnuNavigatePrevious", 1, "1 / 100000"},
        {"mnuNavigateNext", 65, "66 / 100000"},
        {"mnuNavigateLast", 1, "100000 / 100000"},
    };
    for (const auto& m : moves) {
        for (int n = 0; n < m.times; ++n)
            choose(m.command);
        EXPECT_EQ(rowInfo(), m.shown) << m.command;
        // Id, name and current row must agree. A number taken from the position in the grid would
        // go wrong as soon as rows are dropped at the top.
        EXPECT_EQ("n" + value(1), value(2)) << m.command;
        EXPECT_EQ(QString::number(qbe->state().currentRow), value(1)) << m.command;
        EXPECT_LE(grid()->Rows() - 1, bound) << m.command;
    }
    // Last came straight from the top here and left a single block, so the rows in between were
    // not read into the grid.
    EXPECT_EQ(grid()->Rows() - 1, qbe->state().fetchBlockSize);

    // The report selects the row shown; scrolled to its end it reads on and
    // drops rows at the top, scrolled to its top it reads the rows above.
    choose("mnuNavigateFirst");
    choose("mnuReport");
    EXPECT_EQ(grid()->TextMatrix(grid()->Row(), 1), "1");
    // One block is held at first and each scroll adds one, so after 20 scrolls the last row is 21
    // * 64 = 1344. Only 1024 rows may stay, which makes 1344 - 1024 + 1 = 321 the first one.
    for (int scroll = 0; scroll < 20; ++scroll) {
        grid()->setTopRow(grid()->Rows() - 1);
        emit grid()->Scroll();
    }
    EXPECT_EQ(grid()->Rows() - 1, bound);
    EXPECT_EQ(grid()->TextMatrix(grid()->Rows() - 1, 1), QString::number(21 * 64));
    EXPECT_EQ(grid()->TextMatrix(1, 1), QString::number(21 * 64 - bound + 1));
    // At the top the window moves up by one block: it still holds 1024 rows but now begins at 1280
    // - 1024 + 1 = 257.
    grid()->setTopRow(1);
    emit grid()->Scroll();
    EXPECT_EQ(grid()->Rows() - 1, bound);
    EXPECT_EQ(grid()->TextMatrix(1, 1), QString::number(20 * 64 - bound + 1));
    // Grid row 3 of a window that begins at 257 is row 259 of the table, and the mask has to show
    // that number.
    grid()->setRow(3);
    choose("mnuReport");
    EXPECT_EQ(value(1), QString::number(20 * 64 - bound + 3));
    EXPECT_EQ(rowInfo(), value(1) + " / 100000");
    EXPECT_TRUE(messages().isEmpty());
}

// Cancel while the server seeks the end stops Last on the rows held, and the
// rows can be read on.
TEST_F(FormDialogBrowse, CancelStopsLastWhileTheEndIsSought)
{
    // Only computing row 3000 sleeps, so the first block comes at once while seeking the end hangs
    // for 30 seconds, leaving ample time for the Cancel.
    ASSERT_TRUE(DblTest::execute(session, R"(CREATE VIEW "Owner"."Slow" AS SELECT g AS id,)"
                                          R"( CASE WHEN g = 3000 THEN pg_sleep(30)::text END AS late)"
                                          R"( FROM generate_series(1, 3000) g)"));
    open("Slow");
    ASSERT_EQ(rowInfo(), "1 / ?");
    auto* cancel = part<QPushButton>("cmdCancelFetch");
    // Fires while Last is waiting for the server, so the click gets through only if the wait keeps
    // handling events.
    QTimer::singleShot(300, cancel, [cancel] { QTest::mouseClick(cancel, Qt::LeftButton); });
    choose("mnuNavigateLast");
    EXPECT_EQ(rowInfo(), "64 / ?");
    EXPECT_EQ(value(1), "64");
    EXPECT_TRUE(cancel->isHidden());
    // The stopped seek must leave the result usable: the next step reads the second block and goes
    // on from row 64 without a gap.
    choose("mnuNavigateNext");
    EXPECT_EQ(rowInfo(), "65 / ?");
    EXPECT_EQ(value(1), "65");
    EXPECT_TRUE(messages().isEmpty());
}
