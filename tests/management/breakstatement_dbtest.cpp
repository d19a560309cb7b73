/*
 * Runs whole scripts through BreakStatement on a live PostgreSQL session and checks the rows they
 * leave, the results handed back, the errors shown and the dialogs opened. The fixture creates a
 * temp table on one connection, and scripts and read-back share that connection because another
 * session would not see the table. Each script gets a fresh runner, so nothing but the session
 * carries over between runs. Scripted prompts answer the dialogs, and a replaced key state plays
 * the Escape key.
 */
#include "dblayer/column.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/functions.h"
#include "dblayer/keystate.h"
#include "dblayer/result.h"
#include "management/query/breakstatement.h"
#include "management/query/parameterdialog.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "support/testconnections.h"
#include "util/prompt.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace TessaryMan;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Escape goes down once the clock passes `after` milliseconds.
class EscapeLater : public TessaryDBL::KeyState {
public:
    // The clock starts at construction, so create this right before the run it is to cancel. The
    // earlier key state is kept for the destructor to put back.
    explicit EscapeLater(qint64 after) : after_(after), previous_(TessaryDBL::installKeyState(this)) { clock_.start(); }
    ~EscapeLater() override { TessaryDBL::installKeyState(previous_); }
    bool escapeDown() override { return clock_.elapsed() > after_; }
    bool isInFront(QWidget*) override { return true; }

private:
    QElapsedTimer clock_;
    qint64 after_;
    TessaryDBL::KeyState* previous_;
};

// One session on the private test database.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TessaryTest::useTestDatabase(manager_);
        manager_.setProtWindow(&protocol_);
        ASSERT_TRUE(manager_.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                           connection_));
        BreakStatement::Results ignored;
        ASSERT_TRUE(run("create temp table mant_rows (id integer)", ignored));
    }

    void TearDown() override
    {
        connection_.reset();
        manager_.disconnect();
    }

    // The markers go in before setStatement, which already moves to the first statement. One
    // failed statement makes the return value false even if later ones ran.
    bool run(const QString& script, BreakStatement::Results& results)
    {
        BreakStatement runner;
        runner.addComment("//");
        runner.addComment("--");
        runner.setConnection(connection_);
        runner.setStatement(script);
        return runner.executeStatements(results, TessaryDBL::Internal);
    }

    // The first column of every row of a result.
    static QStringList values(TessaryDBL::Result& result)
    {
        QStringList read;
        while (result.fetch() && result.getData())
            read << result.column(1)->colValue();
        return read;
    }

    QStringList ids()
    {
        BreakStatement::Results results;
        EXPECT_TRUE(run("select id from mant_rows order by id", results));
        return results.isEmpty() ? QStringList() : values(*results.first());
    }

    // Answers the parameter dialog with `answers`, through its OK button.
    static ScopedScriptedPrompt::DialogScript answering(QStringList answers)
    {
        // The answers are captured by value because the script runs later, when the dialog opens.
        // They fill the boxes by position, so there must be at least as many boxes as answers.
        return [answers](QDialog& dialog) {
            auto& parameters = dynamic_cast<frmGetParameters&>(dialog);
            for (qsizetype n = 0; n < answers.size(); ++n)
                parameters.valueBoxes().at(n)->setText(answers.at(n));
            parameters.okButton()->click();
            return dialog.result();
        };
    }

    // Members are destroyed in reverse order, so the protocol window outlives the manager that was
    // given its address.
    PlatformSqlEditor::TessaryDSQLInput protocol_;
    TessaryDBL::Connections manager_;
    std::shared_ptr<TessaryDBL::Connection> connection_;
};

}  // namespace

// The session lends its connections a protocol window, so a database error
// reaches the user there, not in a message box.
TEST_F(RunnerTest, AFailingStatementIsShownOnceAndTheRunGoesOn)
{
    ScopedScriptedPrompt prompt;
    BreakStatement::Results results;
    EXPECT_FALSE(run("select 1 as a\r\n--\r\nselect * from mant_missing\r\n--\r\ninsert into mant_rows values (3)",
                     results));
    EXPECT_TRUE(prompt.records().isEmpty());
    const QString protocol = protocol_.text();
    EXPECT_EQ(protocol.count("---- Error"), 1) << protocol.toStdString();
    EXPECT_TRUE(protocol.contains("\"mant_missing\" does not exist"));
    // Three statements leave one result: the failed select adds none, and neither does the insert,
    // which returns no rows.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(values(*results.first()), QStringList({"1"}));
    EXPECT_EQ(ids(), QStringList({"3"}));
}

TEST_F(RunnerTest, AStatementThatChangesDataAndReturnsRowsRunsOnce)
{
    BreakStatement::Results results;
    ASSERT_TRUE(run("insert into mant_rows values (1) returning id * 10\r\n//\r\n"
                    "update mant_rows set id = id + 1 returning id\r\n//\r\n"
                    "delete from mant_rows where id = 5 returning id\r\n//\r\n"
                    "insert into mant_rows values (4)\r\n//\r\n"
                    "with moved as (update mant_rows set id = id + 10 where id = 4 returning id) select id from moved",
                    results));
    // Five statements give three results: the delete matches no row and the plain insert returns
    // none. The first row goes from 1 to 2, the second from 4 to 14. An update executed twice
    // would leave 3 in place of 2.
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(values(*results.at(0)), QStringList({"10"}));
    EXPECT_EQ(values(*results.at(1)), QStringList({"2"}));
    EXPECT_EQ(values(*results.at(2)), QStringList({"14"}));
    EXPECT_EQ(ids(), QStringList({"2", "14"}));
}

TEST_F(RunnerTest, ParametersAreAskedOncePerStatementAndPutIntoIt)
{
    ScopedScriptedPrompt prompt;
    // Answers enter the statement as plain text: 2 and 3 make "select 2 + 3", while a string
    // answer must bring its own quotes.
    prompt.answerDialog(answering({"2", "3"})).answerDialog(answering({"'x'"}));
    BreakStatement::Results results;
    ASSERT_TRUE(run("select [a] + [b] as total\r\n--\r\nselect [text] || '[not asked]' as t", results));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(values(*results.at(0)), QStringList({"5"}));
    EXPECT_EQ(values(*results.at(1)), QStringList({"x[not asked]"}));
    ASSERT_EQ(prompt.records().size(), 2);
    EXPECT_EQ(prompt.records().at(0).text, "parameters");
    EXPECT_TRUE(prompt.unanswered().isEmpty());
}

TEST_F(RunnerTest, ACancelledDialogRunsTheStatementUnchanged)
{
    ScopedScriptedPrompt prompt;
    prompt.answerDialog([](QDialog&) { return int(QDialog::Rejected); });
    BreakStatement::Results results;
    // The bracket sits in a trailing SQL comment, so the statement is still valid with it left in
    // place.
    ASSERT_TRUE(run("insert into mant_rows values (8) -- [note]", results));
    EXPECT_TRUE(results.isEmpty());
    EXPECT_EQ(ids(), QStringList({"8"}));
}

TEST_F(RunnerTest, AnotherRunOnTheConnectionWaitsForTheDialog)
{
    ScopedScriptedPrompt prompt;
    prompt.answerDialog([&](QDialog& dialog) {
        BreakStatement::Results results;
        EXPECT_FALSE(run("insert into mant_rows values (9)", results));
        // Code that runs statements past the script runner is held too.
        TessaryDBL::Functions direct;
        direct.setConnection(connection_);
        EXPECT_FALSE(direct.fullExecDirectStmt("insert into mant_rows values (10)", TessaryDBL::Internal));
        EXPECT_TRUE(protocol_.text().contains("The connection is waiting for the parameters of a statement."));
        dialog.reject();
        return dialog.result();
    });
    BreakStatement::Results results;
    // Rejecting leaves [x]x in the text, which is a syntax error, so the return value is not
    // checked. The ids() call below also needs the connection to be free again.
    run("select 1 as [x]x", results);
    EXPECT_TRUE(prompt.unanswered().isEmpty());
    EXPECT_EQ(ids(), QStringList());
}

TEST_F(RunnerTest, ACancelledStatementEndsTheRun)
{
    // The null entry makes a change to the list visible: after the cancel it is still alone there,
    // without the result of the finished "select 1".
    BreakStatement::Results results{nullptr};
    {
        // One second falls well inside the ten-second sleep. The block ends before ids() because
        // Escape would otherwise still be down during that query.
        EscapeLater escape(1000);
        EXPECT_FALSE(run("select 1 as a\r\n--\r\nselect pg_sleep(10)\r\n--\r\ninsert into mant_rows values (1)", results));
    }
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results.first(), nullptr);
    EXPECT_EQ(ids(), QStringList());
}
