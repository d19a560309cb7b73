/*
 * Opens result windows in a connected shell and checks what they show: grids, the list that
 * switches between them, captions, execution time and layout. Queries run as a role of the suite's
 * own, against schemas and tables with quotes in their names, so that wrong quoting makes a
 * statement fail or find nothing. Tests either hand opened results to showResults or call the
 * openers that build their own statements, and then look at the newest window. An opener that
 * finds no rows leaves a prompt instead of a window, so the prompt records are part of the
 * outcome.
 */
#include "shell/documents/resultopeners.h"
#include "shell/documents/showresult.h"

#include "controls/query/results/resultgrid.h"
#include "controls/query/results/statuspanels.h"
#include "dblayer/connection.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "documentsession.h"
#include "platform/flexgrid/flexgrid.h"
#include "util/twips.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace Moravel;
using ShellTest::Role;
using TessaryDBL::Result;
using TessaryUtil::PromptIcon;

namespace {

constexpr char password[] = "Pw'2";
const Role resultUser{"RESULTS_STD", "CREATEDB", false};

class ResultWindows : public ShellTest::DocumentSession {
protected:
    static void SetUpTestSuite()
    {
        ShellTest::createRole(resultUser, password);
        // The role created above must exist first, because the script grants to it. Schemas are
        // dropped and made anew, so a rerun starts alike; public."S" stays and gets its one row
        // just when it is empty. The schema O'NEIL goes before its role, since PostgreSQL refuses
        // to drop a role that still owns objects.
        TessaryTest::adminSql(R"(
            DROP SCHEMA IF EXISTS "RW'S" CASCADE; CREATE SCHEMA "RW'S";
            CREATE TABLE "RW'S"."a""b" (v integer); INSERT INTO "RW'S"."a""b" VALUES (1), (2);
            GRANT USAGE ON SCHEMA "RW'S" TO "RESULTS_STD"; GRANT SELECT ON "RW'S"."a""b" TO "RESULTS_STD";
            CREATE TABLE IF NOT EXISTS public."S" (v integer); GRANT SELECT ON public."S" TO PUBLIC;
            INSERT INTO public."S" SELECT 1 WHERE NOT EXISTS (SELECT FROM public."S");
            DROP SCHEMA IF EXISTS "O'NEIL" CASCADE; DROP ROLE IF EXISTS "O'NEIL";
            CREATE ROLE "O'NEIL" LOGIN; CREATE SCHEMA "O'NEIL" AUTHORIZATION "O'NEIL";)");
    }

    void SetUp() override
    {
        ShellTest::DocumentSession::SetUp();
        connectAs(resultUser, password);
        // Drops whatever the set-up and the login prompted, so that tests can count prompt records
        // from zero.
        prompt.clear();
    }

    // Uses EXPECT_TRUE because gtest's ASSERT macros need a function that returns void. After a
    // failed statement the caller therefore still gets a result object, though not an opened one.
    std::shared_ptr<Result> open(const QString& statement)
    {
        auto result = std::make_shared<Result>();
        result->setConnection(shell().sessionConnection);
        EXPECT_TRUE(result->openResult(statement, TessaryDBL::Internal)) << statement.toStdString();
        return result;
    }

    // The Result windows, oldest first; the session's own SQL Dialog is not one.
    QList<DocumentWindow*> results() const
    {
        QList<DocumentWindow*> open;
        for (DocumentWindow* window : windows()) {
            if (window->kind().kind == DocumentKind::Result)
                open << window;
        }
        return open;
    }

    // The cast is unchecked, so the window must be of kind Result, as those from results() are.
    static ShowResultControl& content(const DocumentWindow& window)
    {
        return static_cast<ShowResultControl&>(window.control());
    }

    // Rows() counts one row more than the data has, hence the minus one: the five rows of
    // generate_series(1, 5) give 6 there and 5 here.
    int shownRows(const DocumentWindow& window) const
    {
        const auto& control = content(window);
        return control.grid(control.currentResultIndex())->grid().Rows() - 1;
    }
};

TEST_F(ResultWindows, OneGridAndOneListEntryPerResultTheListSwitchesBetweenThem)
{
    ASSERT_TRUE(showResults({open("SELECT 1")}, "one", 2, {}, {}));
    ASSERT_EQ(results().size(), 1);
    ShowResultControl& one = content(*newest());
    EXPECT_EQ(one.gridCount(), 1);
    EXPECT_EQ(one.list().count(), 1);
    EXPECT_TRUE(one.grid(0)->isVisible());
    EXPECT_TRUE(one.list().isVisible());

    ASSERT_TRUE(showResults({open("SELECT 1"), open("SELECT 2, 3"), open("SELECT generate_series(1, 5)")}, "three",
                            2, {}, {}));
    ShowResultControl& three = content(*newest());
    ASSERT_EQ(three.gridCount(), 3);
    EXPECT_EQ(three.list().count(), 3);
    EXPECT_EQ(three.list().currentIndex(), 0);
    EXPECT_TRUE(three.grid(0)->isVisible());
    EXPECT_FALSE(three.grid(2)->isVisible());
    // Taken while the first grid is on show, to prove below that the third one fills exactly the
    // same place.
    const QRect place = three.grid(0)->geometry();

    // Changing the index in code does not emit activated, which Qt keeps for choices made by the
    // user, so the test emits it itself.
    three.list().setCurrentIndex(2);
    emit three.list().activated(2);
    EXPECT_FALSE(three.grid(0)->isVisible());
    EXPECT_TRUE(three.grid(2)->isVisible());
    EXPECT_EQ(three.grid(2)->geometry(), place);
    EXPECT_EQ(shownRows(*newest()), 5);

    // No results is still a success, but it opens nothing: the count stays at the two windows from
    // above.
    EXPECT_TRUE(showResults({}, "none", 2, {}, {}));
    EXPECT_EQ(results().size(), 2);
}

TEST_F(ResultWindows, TheCaptionKeepsSixtyCharactersAndTheListShowsStatementsOnOneLine)
{
    const QString sixty(60, 'c');
    const QString sixtyOne = sixty + 'd';
    showResults({open("SELECT\t1\r\nAS x")}, sixty, 2, {}, {});
    EXPECT_EQ(newest()->windowTitle(), sixty);
    // Tab, carriage return and line feed each turn into one space, so the \r\n leaves two spaces
    // before AS.
    EXPECT_EQ(content(*newest()).list().itemText(0), "SELECT 1  AS x");
    showResults({open("SELECT 1")}, sixtyOne, 2, {}, {});
    // 61 characters are one too many: 57 are kept and the three dots fill up to 60.
    EXPECT_EQ(newest()->windowTitle(), sixty.left(57) + "...");
}

TEST_F(ResultWindows, ShowResultWritesTheExecutionTime)
{
    showResults({open("SELECT 1")}, "timed", 2, "10:00:00.000", "10:01:02.500");
    // The span is 62.5 seconds, shown in minutes as 01:02.500.
    EXPECT_EQ(content(*newest()).stateLine().text(1),
              "Execution Time:  10:00:00.000 - 10:01:02.500  (01:02.500 min)");
}

TEST_F(ResultWindows, ShowContentQuotesOwnerAndNameAsIdentifiers)
{
    EXPECT_TRUE(showContent("RW'S", "a\"b"));
    ASSERT_EQ(results().size(), 1) << messages().join('|').toStdString();
    EXPECT_EQ(newest()->windowTitle(), R"(SELECT * FROM "RW'S"."a""b")");
    EXPECT_EQ(shownRows(*newest()), 2);

    // Without an owner the name stands unqualified and is found through the search path. The
    // quotes keep the capital S, which PostgreSQL would otherwise fold to s.
    EXPECT_TRUE(showContent("", "S"));
    ASSERT_EQ(results().size(), 2) << messages().join('|').toStdString();
    EXPECT_EQ(newest()->windowTitle(), R"(SELECT * FROM "S")");
}

TEST_F(ResultWindows, TheCatalogQueriesDoubleTheQuotesOfTheirNames)
{
    const QString admin = TessaryTest::adminSql("SELECT current_user");
    struct Case {
        // Holds the call and not its outcome, so that each window opens inside the loop and is the
        // newest one when checked.
        std::function<bool()> open;
        QString statement;
    };
    // These names become text literals in a WHERE clause, so here the single quote is the one to
    // double. The third argument of showSchema leaves no trace in the statement.
    const Case cases[] = {
        {[&] { return showUser(admin, "O'NEIL"); },
         "SELECT * FROM domain.users WHERE OWNER::text = '" + admin + "' AND USERNAME::text = 'O''NEIL'"},
        {[&] { return showSchema("O'NEIL", "O'NEIL", "ignored"); },
         "select * FROM domain.schemas WHERE owner::text = 'O''NEIL' AND schema_name::text = 'O''NEIL'"},
    };
    for (const Case& sample : cases) {
        EXPECT_TRUE(sample.open());
        ASSERT_FALSE(results().isEmpty()) << messages().join('|').toStdString();
        EXPECT_EQ(content(*newest()).list().itemText(0), sample.statement);
        EXPECT_EQ(shownRows(*newest()), 1) << sample.statement.toStdString();
    }
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(ResultWindows, NoRowsAndAFailingStatementOpenNoWindow)
{
    // Finding no rows is no failure: both calls return true and each leaves one prompt.
    EXPECT_TRUE(showUserGroup("O'NEIL", "O'NEIL"));
    EXPECT_TRUE(showUser("O'NEIL", "nobody"));
    ASSERT_EQ(prompt.records().size(), 2) << messages().join('|').toStdString();
    for (const auto& record : prompt.records()) {
        EXPECT_TRUE(record.text.endsWith(" No Result.")) << record.text.toStdString();
        EXPECT_EQ(record.text, shell().sessionConnection->error().text() + " No Result.");
        EXPECT_EQ(record.icon, PromptIcon::NoIcon);
        EXPECT_TRUE(record.title.isEmpty());
    }
    prompt.clear();

    EXPECT_FALSE(executeStatement("SELECT * FROM no_such_table"));
    // The session's errors go to its protocol, not into a box.
    EXPECT_TRUE(prompt.records().isEmpty()) << messages().join('|').toStdString();
    EXPECT_TRUE(shell().sessionConnection->error().text().contains("no_such_table"));
    EXPECT_TRUE(results().isEmpty());
}

TEST_F(ResultWindows, TheWindowSpringsBackInNormalStateAndAMaximizedOneTooLowHidesTheList)
{
    using namespace TessaryUtil::Twips;
    // Loaded at half of a low area, the window grows at once and its
    // content with it: the state line and the list stay on show.
    QMdiArea* area = main->mdiArea();
    // The area's size minus its viewport's is what the border takes up; adding it makes the
    // viewport itself 600 by 300 pixels.
    area->resize(QSize(600, 300) + area->size() - area->viewport()->size());
    showResults({open("SELECT 1")}, "layout", 2, {}, {});
    QApplication::processEvents();
    DocumentWindow* window = newest();
    EXPECT_EQ(window->frame()->height(), toPixelsY(4096));
    ShowResultControl& control = content(*window);
    EXPECT_EQ(control.size(), window->size());
    // QRect::bottom() is the last pixel row inside the rectangle, so height() - 1 means that the
    // list ends flush with the window.
    EXPECT_EQ(control.list().geometry().bottom(), window->height() - 1);

    // Asked for 3000 by 2000 twips, the frame is back at 4096 by 4096 once the events have run.
    window->frame()->resize(toPixelsX(3000), toPixelsY(2000));
    QApplication::processEvents();
    EXPECT_EQ(window->frame()->size(), QSize(toPixelsX(4096), toPixelsY(4096)));

    area->resize(QSize(200, 200) + area->size() - area->viewport()->size());
    window->frame()->showMaximized();
    QApplication::processEvents();
    // Maximized, the 4096 twips no longer hold and the frame takes the size of the viewport.
    EXPECT_EQ(window->frame()->size(), main->mdiArea()->viewport()->size());

    // An inner area above 240 twips but not above the list's height.
    ASSERT_TRUE(control.list().isVisible());
    control.resize(toPixelsX(6000), control.list().height());
    ASSERT_GT(fromPixelsY(control.height()), 240);
    EXPECT_FALSE(control.list().isVisible());
}

}  // namespace
