/*
 * Drives the view editor against a live PostgreSQL database and compares its messages, alias grid,
 * composed SQL and the server's catalog with fixed expectations. The fixture creates a login with
 * a few tables, signs it in and hands the control its connection and shared info. Queries come in
 * as stored objects, table names, drops or an existing view, and show up as a statement, a label
 * and one grid row per result column. Messages pile up in a scripted prompt until a test clears
 * it, while a recording host keeps the close requests and the exported texts.
 */
#include "controls/design/objects/viewdefinition.h"

#include "definitionfixture.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

using TessaryCDCon::ViewDefinition;

// The SQL in SetUp() and in the tests spells this name out, so a change here needs the same change
// there.
const QString role = QStringLiteral("D68VIEW");
const QString queryTemplate = QStringLiteral("Query Template: Only stored statements which contain a SELECT statement "
                                             "in the first non-comment line are allowed as templates.");
const QString incorrect = QStringLiteral("Incorrect SQL Statement: The SQL statement of the template contains an error.");
const QString created = QStringLiteral("Create View: View successfully created.");

std::shared_ptr<TessaryMan::StoredFileContent> stored(TessaryMan::FileType type, const QString& name, const QString& sql)
{
    auto content = std::make_shared<TessaryMan::StoredFileContent>();
    content->setFileType(type);
    content->setFileName(name);
    content->setSqlData(sql);
    return content;
}

// Signed in as a login of this test's own, auto commit off, owning a table
// T (id, name), a canary table and sequence, a table named a"b and a table
// of 30 columns.
class View : public ::testing::Test {
protected:
    // The DO block joins c1 integer, c2 integer and so on up to c30 integer into one CREATE TABLE,
    // which gives a table with more rows in the alias grid than fit in view. All of it is created
    // under SET ROLE, so that the login owns it.
    void SetUp() override
    {
        probe.create();
        TessaryTest::adminSql(QStringLiteral(R"SQL(
SET ROLE "D68VIEW";
CREATE TABLE "D68VIEW"."T" (id integer PRIMARY KEY, name varchar(20));
CREATE TABLE "D68VIEW".canary (x integer);
INSERT INTO "D68VIEW".canary VALUES (1);
CREATE SEQUENCE "D68VIEW".canary_seq;
CREATE TABLE "D68VIEW"."a""b" (v integer);
DO $$ BEGIN EXECUTE (SELECT format('CREATE TABLE "D68VIEW".wide (%s)', string_agg('c' || i || ' integer', ', '))
                      FROM generate_series(1, 30) i); END $$;
RESET ROLE;)SQL"));
        probe.signIn(manager);
        manager.setProtWindow(&protocol);
        ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff,
                                          connection));
        protocol.hide();
        host(control);
    }
    void TearDown() override
    {
        // SetUp() may have stopped before a connection was made, and TearDown() runs even then, so
        // the pointer can still be null.
        if (connection)
            connection->disconnect();
        connection.reset();
        manager.disconnect();
        probe.drop();
    }

    // Passes on the fixture's connection, so it has to be called after getConnection() has filled
    // it.
    void host(ViewDefinition& view)
    {
        view.setGlobalInfo(info);
        view.setConnection(connection);
        view.setAppVersion(72200);
        recorder.attach(view);
    }

    QStringList messages() const
    {
        QStringList texts;
        for (const auto& record : prompt.records())
            texts.append(record.title + QStringLiteral(": ") + record.text);
        return texts;
    }

    // The grid's rows below the headings: "name|alias" each.
    QStringList rows() const
    {
        QStringList texts;
        for (int row = 1; row < control.grid()->Rows(); ++row)
            texts.append(control.grid()->TextMatrix(row, 1) + u'|' + control.grid()->TextMatrix(row, 2));
        return texts;
    }

    static QString admin(const QString& sql) { return TessaryTest::adminSql(sql); }

    // Needed by the tests that send keys or clicks: without an active window
    // QApplication::focusWidget() is null and focus does not move as it does for a user.
    void showActive()
    {
        control.show();
        control.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
    }

    const TessaryTest::ProbeRole probe{role, QStringLiteral("probe")};
    TessaryDBL::Connections manager;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> connection;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    DefinitionTest::RecordingHost recorder;
    TessaryUtil::ScopedScriptedPrompt prompt;
    // Declared last, so that it is destroyed first, while the recorder, the prompt, the info and
    // the connection it was given still exist.
    ViewDefinition control;
};

TEST_F(View, AStoredStatementATableADroppedVisualQueryAndAChosenStoredQueryEachBecomeTheBase)
{
    // Stored objects are named from the top folder down; the label leaves out the leading "/".
    control.loadQueryDefByStoredObject(stored(TessaryMan::fileTypeStatement, QStringLiteral("/q/ins"),
                                              QStringLiteral("INSERT INTO canary VALUES (2)\r\n//\r\n"
                                                             "-- the columns\r\n  select id, name AS label FROM \"T\"")));
    EXPECT_TRUE(control.queryPresent());
    // The statement as the split hands it: from the line end after the comment.
    EXPECT_EQ(control.statement(), QStringLiteral("\n  select id, name AS label FROM \"T\""));
    EXPECT_EQ(control.queryLabel()->text(), QStringLiteral("q/ins    (Stored SQL Dialog)"));
    EXPECT_EQ(control.queryLabel()->toolTip(), control.statement());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("id|"), QStringLiteral("label|")}));
    EXPECT_EQ(control.schemaBox()->currentText(), role);

    // The quote inside the name is doubled in the statement, where a"b becomes "a""b", but the
    // label shows the name as it is.
    control.loadTableDefinition(role, QStringLiteral("a\"b"));
    EXPECT_EQ(control.statement(), QStringLiteral(R"(select * from "D68VIEW"."a""b")"));
    EXPECT_EQ(control.queryLabel()->text(), QStringLiteral("D68VIEW.a\"b"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("v|")});

    info->dragObjects()->add(stored(TessaryMan::fileTypeVisualQuery, QStringLiteral("/vq"), QStringLiteral("SELECT 1 AS one, 2")));
    EXPECT_TRUE(DefinitionTest::drop(*control.nameBox()));
    EXPECT_EQ(control.queryLabel()->text(), QStringLiteral("vq    (Stored Visual Query)"));
    // PostgreSQL calls a result column without a name ?column?, and the grid takes that over.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("one|"), QStringLiteral("?column?|")}));
    EXPECT_EQ(info->dragObjects()->count(), 0);

    // A table draft first ends the drop silently; the payloads stay.
    info->dragObjects()->add(stored(TessaryMan::fileTypeDraftTable, QStringLiteral("draft"), QString()));
    info->dragObjects()->add(DefinitionTest::tableObject(role, QStringLiteral("T")));
    DefinitionTest::drop(*control.commentBox());
    EXPECT_EQ(control.queryLabel()->text(), QStringLiteral("vq    (Stored Visual Query)"));
    EXPECT_EQ(info->dragObjects()->count(), 2);

    // The function stands in for the chooser dialog, so the menu item runs its whole way without a
    // window waiting for the user.
    control.setStoredQueryChooser([](ViewDefinition&) {
        return stored(TessaryMan::fileTypeQueryByExample, QStringLiteral("fd"), QStringLiteral("SELECT name FROM \"T\""));
    });
    control.menuItem(QStringLiteral("mnuGetStoredQuery"))->trigger();
    EXPECT_EQ(control.queryLabel()->text(), QStringLiteral("fd    (Stored Form Dialog)"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("name|")});

    // A query the host set goes in place of the load's text.
    control.setStatement(QStringLiteral("SELECT 1 AS given"));
    control.loadTableDefinition(role, QStringLiteral("T"));
    // The label still names the table, with Untitled in front, although the grid row comes from
    // the query the host set.
    EXPECT_EQ(control.queryLabel()->text(), QStringLiteral("Untitled    (D68VIEW.T)"));
    EXPECT_EQ(rows(), QStringList{QStringLiteral("given|")});
    EXPECT_TRUE(prompt.records().isEmpty()) << messages().join(u'|').toStdString();
}

TEST_F(View, ARefusedTemplateKeepsTheFormerBaseAndDescribingRunsNothing)
{
    control.loadTableDefinition(role, QStringLiteral("T"));
    // Kept for comparison: a refused text must leave the statement, the label and the rows of T in
    // place, and the query still present.
    const QString query = control.statement();
    const struct {
        const char* sql;
        QString message;
    } cases[] = {
        {"INSERT INTO canary VALUES (3)", queryTemplate},
        {"SELECT 1; DELETE FROM canary", queryTemplate},
        {"SELECT 1 -- ;\n; DELETE FROM canary", queryTemplate},
        {"SELECT 'unterminated", incorrect},
        // Not a SELECT at all, then a SELECT the server refuses at prepare.
        {"SELEC x FROM t", queryTemplate},
        {"SELECT x FROM WHERE t", incorrect},
    };
    for (const auto& c : cases) {
        prompt.clear();
        control.loadQueryDefByStoredObject(stored(TessaryMan::fileTypeStatement, QStringLiteral("bad"), QLatin1String(c.sql)));
        // The database layer shows the server's error first.
        EXPECT_EQ(messages().last(), c.message) << c.sql;
        EXPECT_EQ(control.statement(), query) << c.sql;
        EXPECT_EQ(control.queryLabel()->text(), QStringLiteral("D68VIEW.T")) << c.sql;
        EXPECT_EQ(rows(), (QStringList{QStringLiteral("id|"), QStringLiteral("name|")})) << c.sql;
        EXPECT_TRUE(control.queryPresent());
    }
    prompt.clear();
    // Semicolons inside literals, quoted names and comments are no second
    // statement.
    control.loadQueryDefByStoredObject(stored(TessaryMan::fileTypeStatement, QStringLiteral("ok"),
                                              QStringLiteral("SELECT ';' AS \"a;b\" /* ; */, nextval('canary_seq')")));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("a;b|"), QStringLiteral("nextval|")}));
    EXPECT_TRUE(prompt.records().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_EQ(admin(QStringLiteral("SELECT count(*) FROM \"D68VIEW\".canary")), QStringLiteral("1"));
    // In pg_sequences last_value is null until the first nextval(), so coalesce() turns an unused
    // sequence into 0. A rollback would not undo a call, so 0 means there was none.
    EXPECT_EQ(admin(QStringLiteral("SELECT coalesce(last_value, 0) FROM pg_sequences WHERE schemaname = 'D68VIEW' AND sequencename = 'canary_seq'")),
              QStringLiteral("0"));
}

TEST_F(View, AliasesRefuseDuplicatesAndTheBoxFollowsItsKeys)
{
    showActive();
    // The box starts out checked. The click turns upper case off, so that the lower case names
    // typed below stay as they are.
    control.upperCaseBox()->click();
    ASSERT_FALSE(control.upperCase());
    control.loadTableDefinition(role, QStringLiteral("T"));
    PlatformFlexGrid::FlexGrid& grid = *control.grid();
    QLineEdit& input = *control.inputBox();
    // Return in the grid opens the input on the current row; the row is set first because the key
    // itself names none.
    auto open = [&](int row) {
        grid.setRow(row);
        grid.setFocus();
        QTest::keyClick(grid.view(), Qt::Key_Return);
        ASSERT_TRUE(control.inputFrame()->isVisible());
    };
    auto type = [&](const QString& text, Qt::Key key) {
        input.setText(text);
        QTest::keyClick(&input, key);
    };

    // Up on the first row and Down on the last do nothing.
    open(1);
    type(QStringLiteral("x"), Qt::Key_Up);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(input.text(), QStringLiteral("x"));
    // Row 2 has no alias and so goes by its own name, "name", which this alias for row 1 would
    // repeat. The input stays open on row 1 but is emptied.
    type(QStringLiteral("name"), Qt::Key_Down);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Duplicate Names: Duplicate column names are not allowed in the "
                                                     "result of a view definition.")});
    EXPECT_TRUE(control.inputFrame()->isVisible());
    EXPECT_EQ(input.text(), QString());
    // Down takes the alias and moves the open input to the next row, so the following texts are
    // typed for row 2.
    type(QStringLiteral("ident"), Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
    type(QStringLiteral("y"), Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(input.text(), QStringLiteral("y"));
    // This time the clash is with the alias of row 1, hence the other message. Escape then closes
    // the input and drops what was typed, so row 2 still has no alias.
    type(QStringLiteral("ident"), Qt::Key_Return);
    EXPECT_EQ(messages().last(), QStringLiteral("Duplicate Names: Duplicate alias names are not allowed in a view definition."));
    EXPECT_TRUE(control.inputFrame()->isVisible());
    type(QStringLiteral("dropped"), Qt::Key_Escape);
    EXPECT_FALSE(control.inputFrame()->isVisible());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("id|ident"), QStringLiteral("name|")}));
    open(2);
    type(QStringLiteral("label"), Qt::Key_Return);
    EXPECT_FALSE(control.inputFrame()->isVisible());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("id|ident"), QStringLiteral("name|label")}));
    // An empty alias stands for the column's own name and clashes with none.
    open(2);
    type(QString(), Qt::Key_Return);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("id|ident"), QStringLiteral("name|")}));
    // Still the two messages from the clashes above, so taking the empty alias raised none.
    EXPECT_EQ(messages().size(), 2);

    // Upper case takes the name and every alias, and what is typed next.
    control.nameBox()->setText(QStringLiteral("low"));
    control.upperCaseBox()->click();
    EXPECT_EQ(control.nameBox()->text(), QStringLiteral("LOW"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("id|IDENT"), QStringLiteral("name|")}));
    open(2);
    // Typed key by key, since this step is about text the user enters after the box was turned on.
    QTest::keyClicks(&input, QStringLiteral("ab"));
    EXPECT_EQ(input.text(), QStringLiteral("AB"));
}

TEST_F(View, AClickOnAnotherRowsAliasTakesTheOpenOneAndOpensThatRow)
{
    showActive();
    control.upperCaseBox()->click();
    control.loadTableDefinition(role, QStringLiteral("wide"));
    PlatformFlexGrid::FlexGrid& grid = *control.grid();
    QLineEdit& input = *control.inputBox();
    // A person's click in the middle of a row's alias cell.
    auto clickAlias = [&](int row) {
        QWidget* viewport = grid.view()->viewport();
        // ColPos() and its fellows count in twips from the grid's corner. The rectangle is turned
        // into pixels here and then mapped into the viewport, which is the widget that receives
        // the click.
        const QPoint inGrid =
            TessaryUtil::Twips::toPixels(grid.ColPos(2), grid.RowPos(row), grid.ColWidth(2), grid.RowHeight(row)).center();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&grid, inGrid));
    };
    clickAlias(3);
    ASSERT_TRUE(control.inputFrame()->isVisible());
    QTest::keyClicks(&input, QStringLiteral("third"));
    // No Return before this click: moving to row 5 must itself store "third" in row 3 and open the
    // input on the new row.
    clickAlias(5);
    ASSERT_TRUE(control.inputFrame()->isVisible());
    EXPECT_EQ(grid.Row(), 5);
    QTest::keyClicks(&input, QStringLiteral("fifth"));
    QTest::keyClick(&input, Qt::Key_Return);
    const QStringList shown = rows();
    EXPECT_EQ(shown.mid(0, 5), (QStringList{"c1|", "c2|", "c3|third", "c4|", "c5|fifth"}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// The alias input stands on the cell clicked, and its frame never covers the
// column captions: on the top row its border above the box goes.
TEST_F(View, TheAliasInputLeavesTheCaptionsWhole)
{
    showActive();
    control.loadTableDefinition(role, QStringLiteral("wide"));
    PlatformFlexGrid::FlexGrid& grid = *control.grid();
    QWidget* viewport = grid.view()->viewport();
    // Gives the alias cell in the control's coordinates and not the grid's, so that it can be
    // compared with the geometry of the input frame.
    const auto cell = [&](int row) {
        return TessaryUtil::Twips::toPixels(grid.ColPos(2), grid.RowPos(row), grid.ColWidth(2), grid.RowHeight(row))
            .translated(grid.mapTo(&control, QPoint()));
    };
    // Row 1 starts where the captions end, so its top is the line the frame must not cross.
    const int captionsBottom = grid.mapTo(&control, QPoint()).y() + TessaryUtil::Twips::toPixelsY(grid.RowPos(1));
    for (const int row : {1, 2}) {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&control, cell(row).center()));
        ASSERT_TRUE(control.inputFrame()->isVisible()) << row;
        const QRect frame = control.inputFrame()->geometry();
        // The box's geometry is relative to the frame around it, so it is moved by the frame's
        // corner before it is compared with the cell.
        const QRect box = control.inputBox()->geometry().translated(frame.topLeft());
        EXPECT_GE(frame.top(), captionsBottom) << row;
        // One pixel of play is allowed, as the positions are converted from twips to whole pixels.
        EXPECT_NEAR(box.top(), cell(row).top(), 1) << row;
        QTest::keyClick(control.inputBox(), Qt::Key_Escape);
    }
    // Below the top row the border stands above the box again.
    EXPECT_LT(control.inputFrame()->geometry().top(), cell(2).top());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(View, AClickOnTheHighlightedAliasCutByTheGridsEdgeKeepsItsInputOpenForTheKeys)
{
    showActive();
    control.loadTableDefinition(role, QStringLiteral("T"));
    PlatformFlexGrid::FlexGrid& grid = *control.grid();
    // The name box has the focus at the start, so it is where the keys would land if the input
    // lost them; the check for an empty name box below rests on this.
    ASSERT_EQ(QApplication::focusWidget(), control.nameBox());
    QScrollBar& across = *grid.view()->horizontalScrollBar();
    ASSERT_EQ(across.value(), 0);
    // The test means something just when the alias column is cut off and the view has a reason to
    // scroll, so that is made sure of first.
    ASSERT_GT(across.maximum(), 0) << "the alias column must reach past the grid's right edge";
    QWidget* viewport = grid.view()->viewport();
    const QPoint inGrid =
        TessaryUtil::Twips::toPixels(grid.ColPos(2), grid.RowPos(1), grid.ColWidth(2), grid.RowHeight(1)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, viewport->mapFrom(&grid, inGrid));
    // The view brings a clicked cell fully into view once a double click can
    // no longer follow; the person types only after that.
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    // Sent to whichever widget has the focus and not to the input directly, because the point is
    // where a person's keys end up. Upper case is on by default, so "ord" arrives as "ORD".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ord"));
    EXPECT_TRUE(control.inputFrame()->isVisible());
    EXPECT_EQ(control.inputBox()->text(), QStringLiteral("ORD"));
    EXPECT_EQ(control.nameBox()->text(), QString());
    QTest::keyClick(control.inputBox(), Qt::Key_Return);
    EXPECT_EQ(rows(), (QStringList{"id|ORD", "name|"}));
}

TEST_F(View, DownFromTheLastRowInViewScrollsAndTakesTheAliasWhileAUserScrollDropsIt)
{
    showActive();
    control.loadTableDefinition(role, QStringLiteral("wide"));
    PlatformFlexGrid::FlexGrid& grid = *control.grid();
    // Twelve rows high: ten rows of data in view.
    control.resize(control.width(), TessaryUtil::Twips::toPixelsY(3 * 12 * grid.CellHeight()));
    // The numbers below rest on these conditions: ten data rows in view, 31 rows in all for 30
    // columns and the headings, and row 10 as the last one visible.
    ASSERT_EQ(control.visibleRows(), 10);
    control.loadTableDefinition(role, QStringLiteral("wide"));
    ASSERT_EQ(grid.Rows(), 31);
    ASSERT_EQ(control.lastVisibleRow(), 10);
    grid.setRow(10);
    grid.setFocus();
    QTest::keyClick(grid.view(), Qt::Key_Return);
    ASSERT_TRUE(control.inputFrame()->isVisible());
    control.inputBox()->setText(QStringLiteral("TENTH"));
    // Row 10 is the last in view, so Down has to scroll by one: the top row goes from 1 to 2 and
    // the last visible row from 10 to 11. That scroll must keep the input open.
    QTest::keyClick(control.inputBox(), Qt::Key_Down);
    EXPECT_EQ(grid.TextMatrix(10, 2), QStringLiteral("TENTH"));
    EXPECT_EQ(grid.Row(), 11);
    EXPECT_EQ(grid.TopRow(), 2);
    EXPECT_EQ(control.lastVisibleRow(), 11);
    EXPECT_TRUE(control.inputFrame()->isVisible());

    control.inputBox()->setText(QStringLiteral("lost"));
    // Moving the scroll bar stands for the user's own scrolling, which closes the input without
    // storing its text.
    grid.view()->verticalScrollBar()->setValue(grid.view()->verticalScrollBar()->value() + 3);
    EXPECT_FALSE(control.inputFrame()->isVisible());
    // The key after the scroll must land neither in the name box nor in the alias of row 11, which
    // stays empty.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
    EXPECT_EQ(control.nameBox()->text(), QString());
    EXPECT_EQ(grid.TextMatrix(11, 2), QString());
    EXPECT_EQ(control.lastVisibleRow(), grid.TopRow() + 9);
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(View, CreatesTheViewWithItsColumnsCheckOptionAndCommentThenAsksToClose)
{
    control.loadTableDefinition(role, QStringLiteral("T"));
    control.nameBox()->setText(QStringLiteral("plain"));
    // Without any alias the statement has no column list. The name typed in lower case comes out
    // as PLAIN, as upper case is on by default.
    EXPECT_EQ(control.composedText(), QStringLiteral("\r\nCREATE VIEW \"D68VIEW\".\"PLAIN\"\r\nAS select * from \"D68VIEW\".\"T\""));

    // One alias is enough to bring the whole column list. The second column has none and goes in
    // under its own name, which keeps its lower case.
    control.grid()->setTextMatrix(1, 2, QStringLiteral("ident"));
    control.replaceCheck()->setChecked(true);
    control.checkOptionCheck()->setChecked(true);
    // The text has an apostrophe, which must be doubled in the SQL, and a line starting with //,
    // the mark that also separates CREATE VIEW from COMMENT ON. Here it belongs to the literal and
    // must not split it.
    control.commentBox()->setPlainText(QStringLiteral("it's\n// kept"));
    EXPECT_EQ(control.composedText(),
              QStringLiteral("\r\nCREATE OR REPLACE VIEW \"D68VIEW\".\"PLAIN\"\r\n (\r\n\t\"IDENT\", \r\n\t\"name\"\r\n)\r\n"
                             "AS select * from \"D68VIEW\".\"T\"\r\nWITH CHECK OPTION\r\n\r\n//\r\n"
                             "COMMENT ON TABLE \"D68VIEW\".\"PLAIN\" IS 'it''s\n// kept'"));
    control.execute();
    EXPECT_EQ(messages(), QStringList{created});
    EXPECT_EQ(recorder.closeRequests, 1);
    // Reads the result back from the catalog: column names in order, the view's options and its
    // comment. PostgreSQL stores a plain WITH CHECK OPTION as cascaded.
    EXPECT_EQ(admin(QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) || ' ' || array_to_string(reloptions, ',')"
                                   " || ' ' || obj_description(c.oid) FROM pg_class c JOIN pg_attribute a ON attrelid = c.oid"
                                   " WHERE c.oid = '\"D68VIEW\".\"PLAIN\"'::regclass AND attnum > 0 GROUP BY c.oid")),
              QStringLiteral("IDENT,name check_option=cascaded it's\n// kept"));
}

TEST_F(View, RefusalsAndServerErrorsKeepTheWindow)
{
    // A name but no query, then a query but no name.
    control.nameBox()->setText(QStringLiteral("V"));
    control.execute();
    control.nameBox()->clear();
    control.loadTableDefinition(role, QStringLiteral("T"));
    control.exportToSqlDialog();
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Missing Query: No query was found as the basis for the view."),
                                       QStringLiteral("Missing View Name: Please enter a view name first.")}));
    EXPECT_TRUE(recorder.exported.isEmpty());

    // A join view is not updatable: the server refuses the check option.
    prompt.clear();
    control.loadQueryDefByStoredObject(stored(TessaryMan::fileTypeStatement, QStringLiteral("j"),
                                              QStringLiteral("SELECT a.id FROM \"T\" a JOIN \"T\" b ON a.id = b.id")));
    control.nameBox()->setText(QStringLiteral("JOINED"));
    control.checkOptionCheck()->setChecked(true);
    control.commentBox()->setPlainText(QStringLiteral("c"));
    control.execute();
    // One message alone, the server's: no success is reported, and no second error follows for the
    // comment on a view that was not created.
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().title, QStringLiteral("error"));
    EXPECT_EQ(recorder.closeRequests, 0);
    EXPECT_EQ(control.commentBox()->toPlainText(), QStringLiteral("c"));
    EXPECT_EQ(admin(QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'JOINED' AND relnamespace = '\"D68VIEW\"'::regnamespace")), QStringLiteral("0"));

    // Brackets of an array subscript are no parameter question.
    prompt.clear();
    control.loadQueryDefByStoredObject(stored(TessaryMan::fileTypeStatement, QStringLiteral("a"),
                                              QStringLiteral("SELECT (ARRAY[1,2])[1] AS first")));
    control.nameBox()->setText(QStringLiteral("ARRAYED"));
    control.execute();
    EXPECT_EQ(messages(), QStringList{created});
    // PostgreSQL counts array elements from 1, so subscript 1 gives the first element, 1.
    EXPECT_EQ(admin(QStringLiteral("SELECT first FROM \"D68VIEW\".\"ARRAYED\"")), QStringLiteral("1"));
}

TEST_F(View, F8AndADropDuringAPolledExecuteRunNothing)
{
    showActive();
    control.loadTableDefinition(role, QStringLiteral("T"));
    control.nameBox()->setText(QStringLiteral("WAITING"));
    // The description's transaction holds no lock on the table.
    ASSERT_TRUE(DblTest::execute(connection, QStringLiteral("ROLLBACK")));
    std::shared_ptr<TessaryDBL::Connection> locker;
    ASSERT_TRUE(manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOff, locker));
    // CREATE VIEW has to read the definition of T, so this lock keeps execute() waiting until the
    // locker commits.
    ASSERT_TRUE(DblTest::execute(locker, QStringLiteral("LOCK TABLE \"D68VIEW\".\"T\" IN ACCESS EXCLUSIVE MODE")));
    info->dragObjects()->add(DefinitionTest::tableObject(role, QStringLiteral("wide")));
    bool fired = false;
    // The timer fires when events are next processed, which is while execute() waits. F8 and the
    // drop are tried at that moment, and the COMMIT comes last because it lets the waiting
    // statement go on.
    QTimer::singleShot(0, &control, [&] {
        fired = true;
        QTest::keyClick(control.nameBox(), Qt::Key_F8);
        DefinitionTest::drop(*control.nameBox());
        DblTest::execute(locker, QStringLiteral("COMMIT"));
    });
    control.execute();
    EXPECT_TRUE(fired);
    // One success message and one close request show that F8 started no second run; the unchanged
    // label and the payload still in the list show that the drop was ignored.
    EXPECT_EQ(messages(), QStringList{created});
    EXPECT_EQ(recorder.closeRequests, 1);
    EXPECT_EQ(control.queryLabel()->text(), QStringLiteral("D68VIEW.T"));
    EXPECT_EQ(info->dragObjects()->count(), 1);
    // The fixture knows just its own connection, so the test closes this one itself.
    locker->disconnect();
}

TEST_F(View, AnExistingViewShowsLockedUnderItsOwnNameAndExportsItsColumns)
{
    ASSERT_TRUE(DblTest::execute(connection, QStringLiteral(
        "CREATE VIEW \"D68VIEW\".v_low (a1, a2) AS SELECT id, name FROM \"D68VIEW\".\"T\" WITH CHECK OPTION")));
    ASSERT_TRUE(DblTest::execute(connection, QStringLiteral("COMMENT ON VIEW \"D68VIEW\".v_low IS 'shown'")));
    ASSERT_TRUE(DblTest::execute(connection, QStringLiteral("COMMIT")));
    // View first, schema second, the other way round than loadTableDefinition(), which takes the
    // schema first.
    control.loadViewDefinition(QStringLiteral("v_low"), role);
    EXPECT_TRUE(control.showMode());
    EXPECT_EQ(control.nameBox()->text(), QStringLiteral("v_low"));
    EXPECT_TRUE(control.statement().startsWith(QStringLiteral("SELECT")));
    // The check option is taken out of the query and shown by its box; left in the statement it
    // would appear twice in the exported text.
    EXPECT_FALSE(control.statement().contains(QStringLiteral("CHECK")));
    EXPECT_EQ(control.queryLabel()->text(), control.statement());
    EXPECT_TRUE(control.checkOptionCheck()->isChecked());
    // A column of an existing view has its name as its alias too, so the export below lists both
    // columns although none was typed.
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("a1|a1"), QStringLiteral("a2|a2")}));
    EXPECT_EQ(control.commentBox()->toPlainText(), QStringLiteral("shown"));
    EXPECT_TRUE(control.nameBox()->isReadOnly());
    EXPECT_TRUE(control.commentBox()->isReadOnly());
    // The casts give the braces one common type, without which the compiler could not deduce the
    // list to loop over.
    for (QWidget* widget : {static_cast<QWidget*>(control.checkOptionCheck()), static_cast<QWidget*>(control.replaceCheck()),
                            static_cast<QWidget*>(control.upperCaseBox()), static_cast<QWidget*>(control.schemaBox())})
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    // Upper case has to be off here, or the view would be shown and exported as V_LOW, which is
    // another name to the server once quoted.
    EXPECT_FALSE(control.upperCaseBox()->isChecked());
    EXPECT_FALSE(control.menuItem(QStringLiteral("mnuCreateView"))->isEnabled());

    control.exportToSqlDialog();
    ASSERT_EQ(recorder.exported.size(), 1);
    EXPECT_EQ(recorder.exported.first()->sqlData(),
              QStringLiteral("\r\nCREATE VIEW \"D68VIEW\".\"v_low\"\r\n (\r\n\t\"a1\", \r\n\t\"a2\"\r\n)\r\nAS ")
                  + control.statement()
                  + QStringLiteral("\r\nWITH CHECK OPTION\r\n\r\n//\r\nCOMMENT ON TABLE \"D68VIEW\".\"v_low\" IS 'shown'"));

    // A drop still replaces the query; the alias box stays shut.
    showActive();
    info->dragObjects()->add(DefinitionTest::tableObject(role, QStringLiteral("T")));
    DefinitionTest::drop(control);
    EXPECT_EQ(control.statement(), QStringLiteral(R"(select * from "D68VIEW"."T")"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("id|"), QStringLiteral("name|")}));
    control.grid()->setFocus();
    // In an editable view this key opens the alias input on the current row, as the alias tests
    // do; a shown view must ignore it even after its query was replaced.
    QTest::keyClick(control.grid()->view(), Qt::Key_Return);
    EXPECT_FALSE(control.inputFrame()->isVisible());
    EXPECT_TRUE(control.nameBox()->isReadOnly());
    EXPECT_TRUE(prompt.records().isEmpty()) << messages().join(u'|').toStdString();
}

}  // namespace
