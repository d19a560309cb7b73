// The parts of the database layer that need no database: return codes that
// read no diagnostics, the helpers of the protocol window and the error
// dialog, the connect-string readers and the defaults of new objects.
#include "dblayer/common.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/error.h"
#include "dblayer/result.h"
#include "util/prompt.h"

#include <gtest/gtest.h>

using namespace TessaryDBL;

// One Error goes through all the codes, so each check must also replace what the previous one
// left. The null statement handle shows that none of these answers needs diagnostics from a
// statement.
TEST(ErrorCheck, CodesThatReadNoDiagnostics)
{
    Error error;
    EXPECT_TRUE(error.checkRC(SQL_SUCCESS, SQL_NULL_HSTMT));
    EXPECT_EQ(error.rc(), "0");
    EXPECT_EQ(error.text(), "Statement successfully executed.");

    // SQL_NO_DATA has a text of its own but counts as success: the check answers true and
    // isError() stays false.
    EXPECT_TRUE(error.checkRC(SQL_NO_DATA, SQL_NULL_HSTMT));
    EXPECT_FALSE(error.isError());
    EXPECT_EQ(error.text(), "Row not found");

    EXPECT_TRUE(error.checkRC(SQL_NEED_DATA, SQL_NULL_HSTMT));
    EXPECT_EQ(error.rc(), "99");

    EXPECT_FALSE(error.checkRC(SQL_INVALID_HANDLE, SQL_NULL_HSTMT));
    EXPECT_EQ(error.text(), "Invalid ODBC handle.");
    EXPECT_TRUE(error.lastIsError());

    // reset() clears the error state and brings back the success text, but keeps the statement, so
    // a caller need not set it again.
    error.setStatement("select 1");
    error.reset();
    EXPECT_FALSE(error.lastIsError());
    EXPECT_EQ(error.statement(), "select 1");
    EXPECT_EQ(error.text(), "Statement successfully executed.");
}

// A failure inside the check (here the message box that says the
// diagnostics cannot be read) is reported and answers failure.
TEST(ErrorCheck, AFailureInsideTheCheckAnswersFailure)
{
    // Throws only for the box titled "error". The second box, which reports the exception, has
    // another title and is answered with Ok, so the check can finish.
    class FailingMessages : public TessaryUtil::ScopedScriptedPrompt {
    public:
        TessaryUtil::PromptAnswer message(const TessaryUtil::MessageQuestion& question) override
        {
            // The base class is called before the throw so that the failing box is recorded too;
            // that makes two records, with the report at index 1.
            TessaryUtil::ScopedScriptedPrompt::message(question);
            if (question.title == "error")
                throw std::runtime_error("no message box");
            return TessaryUtil::PromptAnswer::Ok;
        }
    } prompt;
    Error error;
    EXPECT_FALSE(error.checkRC(SQL_ERROR, SQL_NULL_HSTMT));
    // ASSERT, because at(1) below needs the second record to exist.
    ASSERT_EQ(prompt.records().size(), 2);
    EXPECT_EQ(prompt.records().at(1).title, "Unexpected Error:");
}

TEST(ErrorCheck, ShowErrorWithoutAProtocolWindow)
{
    TessaryUtil::ScopedScriptedPrompt prompt;
    // A single answer is enough: of the two showError() calls only the one after the invalid
    // handle opens a box.
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    Error error;
    error.showError();  // no error: nothing shown
    error.checkRC(SQL_INVALID_HANDLE, SQL_NULL_HSTMT);
    error.showError();
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).title, "error");
    EXPECT_EQ(prompt.records().at(0).icon, TessaryUtil::PromptIcon::Exclamation);
    EXPECT_EQ(prompt.records().at(0).text, "error occured:\r\n\r\nText:\tInvalid ODBC handle.\r\n");
}

// The text is changed in place, one blank for each control character. Tab, CR and LF here give
// three blanks, so the length stays 5 and positions in the text still hold.
TEST(ErrorCheck, ReplaceNonChars)
{
    QString text = QStringLiteral("a\tb\r\n");
    Error::replaceNonChars(text);
    EXPECT_EQ(text, "a b  ");
}

// The bracketed parts in front are cut off, but the blank after the last one stays. Text without
// such a prefix comes back unchanged.
TEST(ProtocolHelpers, ErrorTextWithoutDriverPrefix)
{
    EXPECT_EQ(errorTextWithoutPrefix("plain text"), "plain text");
    EXPECT_EQ(errorTextWithoutPrefix("[Tessary][VEXNOR32 DLL][PostgreSQL] syntax error;-3 POS(0) x"),
              " syntax error;-3 POS(0) x");
    EXPECT_EQ(errorTextWithoutPrefix("[A][VEXNOR32 DLL] no bracket"), " no bracket");
}

// Positions count from 1, and the result is the position just after the token. In "SELECT * FRM
// x", FRM starts at 10 and ends at 12, giving 13; x at 14 gives 15, one past the text. Position 0
// is read as the start, so SELECT gives 7. An empty position, or false as the first argument,
// gives 0.
TEST(ProtocolHelpers, ErrorTokenEnd)
{
    EXPECT_EQ(errorTokenEnd(true, "10", "SELECT * FRM x"), 13);
    EXPECT_EQ(errorTokenEnd(true, "0", "SELECT * FRM x"), 7);
    EXPECT_EQ(errorTokenEnd(true, "14", "SELECT * FRM x"), 15);
    EXPECT_EQ(errorTokenEnd(true, "", "SELECT * FRM x"), 0);
    EXPECT_EQ(errorTokenEnd(false, "3", "SELECT"), 0);
}

// The statement decides what is masked in the message. The value may be bare, hold an escaped
// quote, follow a comment, lack its closing quote, or continue in a second literal on the next
// line. NULL and the "from" after a column called password stay readable. The mask is five stars
// whatever the length of the value.
TEST(ProtocolHelpers, PasswordValuesAreMaskedInServerMessages)
{
    struct Case {
        const char* message;
        const char* statement;
        const char* expected;
    };
    const Case cases[] = {
        {R"(syntax error at or near "secret")", "ALTER ROLE u PASSWORD secret", R"(syntax error at or near "*****")"},
        {R"(syntax error at or near "E'se\'cret'")", R"(ALTER ROLE u PASSWORD E'se\'cret' x)",
         R"(syntax error at or near "*****")"},
        {R"(at or near "'x'")", "CREATE ROLE u PASSWORD /*c*/ 'x' y", R"(at or near "*****")"},
        {R"(unterminated quoted string at or near "'secret")", "ALTER ROLE u PASSWORD 'secret",
         R"(unterminated quoted string at or near "*****")"},
        {R"(at or near "from")", "select password from t x", R"(at or near "from")"},
        {R"(role "u" is NULL)", "ALTER ROLE u PASSWORD NULL", R"(role "u" is NULL)"},
        {"no value quoted", "ALTER ROLE u PASSWORD 'secret' x", "no value quoted"},
        {R"(at or near "'s3cr'")", "ALTER ROLE u PASSWORD 'ab'\n's3cr' x", R"(at or near "*****")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskPasswordValues(c.message, c.statement), c.expected) << c.statement;
}

// The readers write to their second argument only on success, so "old" and "kept" show whether it
// was touched.
TEST(ConnectStringReaders, ReplaceOnlyWhenKeyAndEndAreFound)
{
    const QString text = ";UID=\"MONA\";PWD=***;SERVERDB=sales;SERVERNODE=db1:5432;";
    QString uid = "old";
    QString db = "old";
    QString node = "old";
    getUID(text, uid);
    getServerDB(text, db);
    getServerNode(text, node);
    EXPECT_EQ(uid, "MONA");
    EXPECT_EQ(db, "sales");
    EXPECT_EQ(node, "db1:5432");

    node = "kept";
    uid = "old";
    // SERVERNODE has no closing semicolon here, so its end is not found and the node keeps its
    // value.
    getServerNode(";UID=\"\";PWD=x;SERVERDB=d;SERVERNODE=host", node);
    getUID(";UID=\"\";PWD=x;", uid);
    EXPECT_EQ(node, "kept");
    // Quotes around a name are removed, as for MONA, but an empty pair comes back as the two quote
    // characters, not as an empty string.
    EXPECT_EQ(uid, "\"\"");
}

TEST(NewObjects, Defaults)
{
    Connection connection;
    EXPECT_EQ(connection.isoLevel(), 2);
    EXPECT_EQ(connection.sqlMode(), 1);
    EXPECT_EQ(connection.autoCommit(), 1);
    EXPECT_TRUE(connection.statusVerbose());
    EXPECT_EQ(connection.hDbc(), nullptr);
    EXPECT_EQ(connection.majorKernelVersion(), 0);
    connection.disconnect();  // never connected: nothing happens

    // Numbers without a text, such as mode 6 or isolation level 3, give an empty string. Auto
    // commit -1 reads as on, although a new connection holds 1.
    EXPECT_EQ(Connection::sqlModeText(0), "No Valid Connection Mode");
    EXPECT_EQ(Connection::sqlModeText(5), "Tarnis Quadra");
    EXPECT_EQ(Connection::sqlModeText(6), "");
    EXPECT_EQ(Connection::isoLevelText(3), "");
    EXPECT_EQ(Connection::isoLevelText(8), "Serializable");
    EXPECT_EQ(Connection::autoCommitText(-1), "Auto Commit: On");

    Connections manager;
    EXPECT_TRUE(manager.isNotExclusive());
    EXPECT_FALSE(manager.isConnected());
    EXPECT_EQ(manager.poolHandle(), 0);
    // With nothing connected, disconnect() still answers true.
    EXPECT_TRUE(manager.disconnect());

    Result result;
    EXPECT_TRUE(result.noRows());
    EXPECT_EQ(result.colCount(), 0);
    EXPECT_EQ(result.representationOfNullValue(), "?");
    EXPECT_EQ(result.limitForLong(), -1);
    EXPECT_TRUE(result.getCharByteAsHex());
    EXPECT_TRUE(result.asyncExecute());
    EXPECT_EQ(result.asyncExecuteWaitTime(), 1);
    // Without setConnection() first, openResult() answers false.
    EXPECT_FALSE(result.openResult("select 1", 1));  // no connection
}
