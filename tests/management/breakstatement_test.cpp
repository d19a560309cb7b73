/*
 * Checks without a database how a script is cut at marker lines, how its statements are counted
 * and classified, and how bracketed parameters are found, asked for and replaced. setStatement
 * already stands on the first statement, and nextStatement moves on until eos. Tests that execute
 * something use a connection that was never opened, or none, and a scripted prompt answers and
 * records what the user would see.
 */
#include "dblayer/connection.h"
#include "dblayer/result.h"
#include "management/query/breakstatement.h"
#include "management/query/parameterdialog.h"
#include "management/query/statementparameters.h"
#include "util/prompt.h"
#include "util/stdfont.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace TessaryMan;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Markers must be set before the script, since setStatement already cuts out the first statement.
// The loop tests eos before reading because a blank script has no statement at all.
QStringList statementsOf(const QString& script, const QStringList& markers = {"//", "--"})
{
    BreakStatement runner;
    for (const QString& marker : markers)
        runner.addComment(marker);
    runner.setStatement(script);
    QStringList statements;
    while (!runner.eos()) {
        statements << runner.currentStatement();
        runner.nextStatement();
    }
    return statements;
}

}  // namespace

TEST(BreakStatement, SplitsAtMarkerLines)
{
    struct Case {
        QString script;
        QStringList statements;
    };
    // With CR LF the cut falls between the two characters: the CR stays on the statement before
    // the marker line, and the LF after that line opens the next statement. A lone CR or LF ending
    // the marker line is dropped with it. Blank pieces are skipped. A marker counts after leading
    // blanks or tabs, whatever follows it, but not behind other text.
    const std::vector<Case> cases = {
        {"select 1", {"select 1"}},
        {"select 1\r\n//\r\nselect 2", {"select 1\r", "\nselect 2"}},
        {"-- head\r\n// two\r\nselect 1\r\n--\r\n--\r\n   \r\n--\r\nselect 2\r\n--", {"\nselect 1\r", "\nselect 2\r\n"}},
        {"select 1 -- note\r\n \t -- note\r\nselect 2", {"select 1 -- note\r", "\nselect 2"}},
        {"select 1\n--\nselect 2\n", {"select 1\n", "select 2\n"}},
        {"select 1\r//\rselect 2", {"select 1\r", "select 2"}},
        // The line end is chosen anew for every line: a lone LF ahead of a
        // later CR LF does not end a line.
        {"a\n--\nb\r\n", {"a\n--\nb\r\n"}},
        {"  \r\n--\r\n\t\r\n", {}},
        {"", {}},
    };
    for (const auto& [script, statements] : cases)
        EXPECT_EQ(statementsOf(script), statements) << script.toStdString();
    EXPECT_EQ(statementsOf("a\r\n//\r\nb", {}), QStringList({"a\r\n//\r\nb"}));
    EXPECT_EQ(statementsOf("a\r\n-\r\nb", {"-"}), QStringList({"a\r", "\nb"}));
}

// As written, a script is one statement: its marker lines and brackets stay
// as they are and nothing is asked.
TEST(BreakStatement, RunAsWrittenNeitherSplitsNorAsks)
{
    const QString script = "\r\ncreate table \"[x]\" (a int[])\r\n// x\r\n-- y\r\n";
    BreakStatement runner;
    EXPECT_FALSE(runner.runAsWritten());
    runner.addComment("//");
    runner.addComment("--");
    // This has to be set before the script is, and it overrides the markers added above.
    runner.setRunAsWritten(true);
    runner.setStatement(script);
    EXPECT_EQ(runner.currentStatement(), script);
    EXPECT_TRUE(runner.nextStatement().isEmpty());
    EXPECT_TRUE(runner.eos());

    ScopedScriptedPrompt prompt;
    // The connection was never opened, so an Ok is ready in case the run shows a message box. The
    // outcome of execute is not checked, as the test is about the dialog alone.
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    bool asked = false;
    prompt.answerDialog([&](QDialog&) {
        asked = true;
        return int(QDialog::Rejected);
    });
    runner.setConnection(std::make_shared<TessaryDBL::Connection>());
    runner.setStatement("select [x]");
    std::shared_ptr<TessaryDBL::Result> result;
    runner.execute(result, 1);
    EXPECT_FALSE(asked);
}

TEST(BreakStatement, CountsStatementsAndStaysPastTheEnd)
{
    BreakStatement runner;
    // A runner without a script is not at its end, so eos being false does not prove that there is
    // a statement to run.
    EXPECT_FALSE(runner.eos());
    EXPECT_EQ(runner.currentStatementNo(), 0);
    runner.addComment("--");
    runner.setStatement("select 1\r\n--\r\n  \r\n--\r\nselect 2");
    EXPECT_EQ(runner.currentStatementNo(), 1);
    // The blank piece between the two markers takes no number, so "select 2" is statement 2.
    EXPECT_EQ(runner.nextStatement(), "\nselect 2");
    EXPECT_EQ(runner.currentStatementNo(), 2);
    EXPECT_EQ(runner.nextStatement(), "");
    EXPECT_TRUE(runner.eos());
    // The number keeps growing past the end, to 3 and then 4, so it is a statement's position just
    // while eos is false.
    EXPECT_EQ(runner.currentStatementNo(), 3);
    runner.nextStatement();
    EXPECT_EQ(runner.currentStatementNo(), 4);
    EXPECT_EQ(runner.statement(), "select 1\r\n--\r\n  \r\n--\r\nselect 2");
}

TEST(BreakStatement, KindsOfStatements)
{
    // The kind comes from the start of the text, ignoring case and leading white space. Keywords
    // match as prefixes, so SELECTX and CALLS count. One parenthesis before select is accepted,
    // two are not. A with statement is a command even when it ends in a select.
    const std::vector<std::pair<QString, StatementShowType>> cases = {
        {"  select *", statementShowSelect},
        {"\r\nSELECTX", statementShowSelect},
        {"( SELECT 1 )", statementShowSelect},
        {"((select 1))", statementShowUnknown},
        {"(values 1)", statementShowUnknown},
        {"declare c cursor for select 1", statementShowSelect},
        {"declare x", statementShowUnknown},
        {"explain select 1", statementShowExplain},
        {"call p", statementCallProcedure},
        {"CALLS", statementCallProcedure},
        {"show x", statementShowShow},
        {"insert into t values (1)", statementShowCommand},
        {"with x as (delete from t returning *) select 1", statementShowCommand},
        {"", statementShowUnknown},
    };
    for (const auto& [statement, kind] : cases) {
        BreakStatement runner;
        runner.setStatement(statement);
        EXPECT_EQ(runner.statementType(), kind) << statement.toStdString();
    }
}

TEST(StatementParameters, FindsBracketedNamesOutsideLiteralsAndQuotedNames)
{
    struct Case {
        QString statement;
        QStringList names;
        QStringList values;
        QString result;
    };
    // Names keep their order and their duplicates, so "[a] and [a]" takes two values. A doubled
    // quote keeps a literal open, which makes [x] in 'it''s [x]' plain text. A quote inside
    // brackets belongs to the name and opens no literal. SQL comments are not skipped, so [c]
    // after -- is a parameter.
    const std::vector<Case> cases = {
        {"select * from t where a = [x] and b = '[y]'", {"x"}, {"5"}, "select * from t where a = 5 and b = '[y]'"},
        {"where name = [n]", {"n"}, {"abc"}, "where name = abc"},
        {"where name = [n]", {"n"}, {"'abc'"}, "where name = 'abc'"},
        {"select 'it''s [x]', \"a\"\"[y]\" from t", {}, {}, "select 'it''s [x]', \"a\"\"[y]\" from t"},
        {"[a] and [a]", {"a", "a"}, {"1", "2"}, "1 and 2"},
        {"x = []", {""}, {"v"}, "x = v"},
        {"[x'y] = 'z'", {"x'y"}, {"1"}, "1 = 'z'"},
        {"a = 1 -- [c]", {"c"}, {"2"}, "a = 1 -- 2"},
        {"select [x", {}, {}, "select [x"},
        // An unclosed [ after parameters stays text.
        {"a = [p] and b = 'q' [oops", {"p"}, {"1"}, "a = 1 and b = 'q' [oops"},
    };
    for (const auto& [statement, names, values, result] : cases) {
        const StatementParameters parameters(statement);
        EXPECT_EQ(parameters.names(), names) << statement.toStdString();
        EXPECT_EQ(parameters.substituted(values), result) << statement.toStdString();
    }
}

TEST(BreakStatement, SqlParamsAskOneInputBoxPerBracket)
{
    ScopedScriptedPrompt prompt;
    prompt.answerInput("1").cancelInput();
    BreakStatement runner;
    QString statement = "a = [x] and b = '[y]' and c = [z";
    runner.getSQLParams(statement);
    // Unlike StatementParameters, getSQLParams also asks for [y] inside quotes. It edits the
    // string in place: 1 replaces [x], the cancelled box leaves empty text, and the unclosed [z
    // stays without being asked for.
    EXPECT_EQ(statement, "a = 1 and b = '' and c = [z");
    ASSERT_EQ(prompt.records().size(), 2);
    EXPECT_EQ(prompt.records().at(0).title, "Input Parameter");
    EXPECT_EQ(prompt.records().at(0).text, "x");
    EXPECT_EQ(prompt.records().at(1).text, "y");
}

TEST(BreakStatement, WhileAskingNoOtherRunUsesTheConnectionAndTheWindowStaysOpen)
{
    auto connection = std::make_shared<TessaryDBL::Connection>();
    QWidget outer;
    auto* window = new QWidget(&outer);
    outer.show();
    BreakStatement runner;
    runner.setConnection(connection);
    runner.setCallingWindow(window);
    runner.setStatement("select [x]");

    ScopedScriptedPrompt prompt;
    bool checked = false;
    prompt.answerDialog([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Get Parameters for select [x]...");
        EXPECT_TRUE(BreakStatement::isAskingParameters(connection.get()));
        // The runner was given the inner window, yet the hold also covers its parent, so neither
        // can be closed while the dialog is open.
        EXPECT_TRUE(BreakStatement::isAskingParameters(&outer));
        EXPECT_FALSE(window->close());
        EXPECT_FALSE(outer.close());
        BreakStatement other;
        other.setConnection(connection);
        other.setStatement("select 1");
        std::shared_ptr<TessaryDBL::Result> result;
        EXPECT_FALSE(other.execute(result, 1));
        checked = true;
        return int(QDialog::Rejected);
    });
    std::shared_ptr<TessaryDBL::Result> result;
    runner.execute(result, 1);
    EXPECT_TRUE(checked);
    // The hold ends with the dialog, also when it was rejected; otherwise the connection and the
    // window would stay blocked after the run.
    EXPECT_FALSE(BreakStatement::isAskingParameters(connection.get()));
    EXPECT_FALSE(BreakStatement::isAskingParameters(&outer));
    EXPECT_TRUE(outer.close());
}

TEST(BreakStatement, TheParameterBoxesTakeTheHeldFontAsItIsWhenAsked)
{
    auto font = std::make_shared<TessaryUtil::StdFont>();
    BreakStatement runner;
    runner.setConnection(std::make_shared<TessaryDBL::Connection>());
    // The runner shares this font object and reads it when the dialog is built, so a later change
    // still reaches the boxes.
    runner.setFont(font);
    runner.setStatement("select [x]");
    // Changed through another holder after it was handed over.
    font->setName("DejaVu Serif");
    font->setSize(14);
    font->setItalic(true);

    ScopedScriptedPrompt prompt;
    QList<QFont> boxFonts;
    prompt.answerDialog([&](QDialog& dialog) {
        for (const QLineEdit* box : dialog.findChildren<QLineEdit*>())
            boxFonts << box->font();
        return int(QDialog::Rejected);
    });
    std::shared_ptr<TessaryDBL::Result> result;
    runner.execute(result, 1);
    ASSERT_EQ(boxFonts.size(), 1);
    EXPECT_EQ(boxFonts.first().family(), "DejaVu Serif");
    EXPECT_EQ(boxFonts.first().pointSizeF(), 14.0);
    EXPECT_TRUE(boxFonts.first().italic());
}

TEST(BreakStatement, RunningWithoutConnectionSaysSo)
{
    ScopedScriptedPrompt prompt;
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    BreakStatement runner;
    runner.setStatement("select 1");
    BreakStatement::Results results;
    // A null connection makes executeStatements show one message itself and return false, so a
    // caller has no need to report it again.
    EXPECT_FALSE(runner.executeStatements(results, 1));
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().first().text, "No database connection.");
    EXPECT_EQ(prompt.records().first().title, "");
    EXPECT_EQ(prompt.records().first().icon, TessaryUtil::PromptIcon::NoIcon);
}
