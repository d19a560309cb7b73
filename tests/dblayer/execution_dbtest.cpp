// Statement execution, results, values and parameters against the test
// database through the real driver.
#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/parameter.h"
#include "dblayer/result.h"
#include "dblayer/sqlcancelwindow.h"
#include "util/prompt.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace TessaryDBL;
using DblTest::Session;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Exercises the database layer against a live PostgreSQL server, with a new connection for each
// test. Statements run through Functions or Result. Whether they worked is read from the return
// value and the connection's error object, and what was logged from the session's protocol text.
// The scripted prompt stands in for message boxes and records them, so a test that expects a box
// queues its answer before the call that raises it. Tables and procedures are created and dropped
// inside the test that uses them.
class ExecutionDb : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a
    // connection that did not open.
    void SetUp() override { ASSERT_TRUE(session.open()); }

    // Declared before the session, so it is constructed first and destroyed last: prompts stay
    // scripted while the session opens and closes.
    ScopedScriptedPrompt prompt;
    Session session;
};

// Takes the resident set size from a line such as "VmRSS:   123456 kB": without the six characters
// of the label and the blanks, the first word is 123456. Gives -1 if the file cannot be opened or
// has no such line.
long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Files under /proc report a size of 0, so the content is read in one go and then split,
    // rather than in a loop that asks for the end of the file first.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

}  // namespace

TEST_F(ExecutionDb, EscapeCancelsALongStatement)
{
    QElapsedTimer clock;
    qint64 escapeAt = -1;
    // Polled for the state of Escape. The key stays up for 300 ms so that the statement can get
    // under way, then stays down. Only the first press is noted, so the delay measured below
    // covers the whole cancel.
    DblTest::ScriptedKeyState keys([&] {
        if (clock.elapsed() < 300)
            return false;
        if (escapeAt < 0)
            escapeAt = clock.elapsed();
        return true;
    });
    // The window may come and go between two timer ticks: watch its events.
    struct ShowWatcher : QObject {
        bool shown = false;
        QString message;
        // The text is copied at the moment of showing, because the window may be hidden again
        // before the statement returns. The cast holds because the filter is installed on the
        // cancel window alone, and returning false lets the event reach it.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show) {
                shown = true;
                message = static_cast<frmSQLCancel*>(watched)->messageText();
            }
            return false;
        }
    } watcher;
    frmSQLCancel::instance().installEventFilter(&watcher);

    Functions functions;
    functions.setConnection(session.first);
    // Has to start before the statement does: the key lambda reads it, and elapsed() has no
    // meaning on a timer that was never started.
    clock.start();
    EXPECT_FALSE(functions.fullExecDirectStmt("select pg_sleep(60)", Internal));
    const qint64 finishedAt = clock.elapsed();
    frmSQLCancel::instance().removeEventFilter(&watcher);

    // Still -1 if Escape was never reported as down, and the difference below would then measure
    // nothing.
    ASSERT_GE(escapeAt, 0);
    // Only the cancel ends the statement this far before the sleep would, on
    // however loaded a machine.
    EXPECT_LT(finishedAt - escapeAt, 30000);
    EXPECT_TRUE(session.first->error().wasCancelled());
    EXPECT_EQ(session.first->error().nativeError(), "-102");
    EXPECT_TRUE(watcher.shown);
    EXPECT_EQ(watcher.message, "SQL Command canceled.  Please wait.");
    EXPECT_EQ(frmSQLCancel::instance().windowTitle(), "SQL Cancel");
    // existing() may give null, so it is tested before isVisible(). Both no window and a hidden
    // one are accepted.
    EXPECT_FALSE(frmSQLCancel::existing() && frmSQLCancel::existing()->isVisible());
    EXPECT_TRUE(session.protocol.text().contains("---- Error"));
}

// A timer tries to close the window 200 ms into a statement of 600 ms. It can fire only if the
// wait for the statement runs the event loop, so the test covers both the running loop and the
// refused close.
TEST_F(ExecutionDb, TheCallingWindowCannotBeClosedWhileItsStatementRuns)
{
    auto* window = new QWidget;
    // An accepted close deletes the window, which turns the QPointer null. That is how the test
    // notices a close that went through, without touching a dead pointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QPointer<QWidget> alive(window);
    // Starts as true, so a timer that never fires fails the test just as an accepted close does.
    bool closedDuringPoll = true;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] { closedDuringPoll = window->close(); });
    closer.start(200);

    Functions functions;
    functions.setConnection(session.first);
    functions.setCallingWindow(window);
    EXPECT_TRUE(functions.fullExecDirectStmt("select pg_sleep(0.6)", Internal));
    EXPECT_FALSE(closedDuringPoll);
    ASSERT_TRUE(alive);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(session.first->error().wasCancelled());
    // With the statement over, the window closes again, and this close also deletes it.
    EXPECT_TRUE(window->close());
}

TEST_F(ExecutionDb, AnUpdateWritesItsAffectedRowsAndExecutionTime)
{
    ASSERT_TRUE(DblTest::execute(session.first, "create table upd_probe as select generate_series(1, 3) as x"));
    // Emptied so that startsWith below sees the entry of the update and nothing from before it.
    session.protocol.setText(QString());
    Functions functions;
    functions.setConnection(session.first);
    EXPECT_TRUE(functions.fullExecDirectStmt("update upd_probe set x = x + 1", Internal));
    EXPECT_EQ(functions.affectedRows(), 3);
    const QString text = session.protocol.text();
    EXPECT_TRUE(text.startsWith("++++ Execute +++++++++++++++++++++++++++++++\r\n"
                                "Auto Commit: On, SQL Mode: Internal, Isolation Level: Committed\r\n"
                                "update upd_probe set x = x + 1\r\n"
                                "Statement successfully executed. Affected Rows:  3\r\n"
                                "Execution Time:  "))
        << text.toStdString();
    // The time itself differs from run to run, so only the text before it and the end of the entry
    // are compared.
    EXPECT_TRUE(text.endsWith(")\r\n"));

    // After the update x runs from 2 to 4, so nothing matches. A statement that touches no row
    // still succeeds, but is logged as "No Result" instead of a count of 0.
    EXPECT_TRUE(functions.fullExecDirectStmt("delete from upd_probe where x > 100", Internal));
    EXPECT_TRUE(session.protocol.text().contains("Statement successfully executed. No Result\r\n"))
        << session.protocol.text().toStdString();
    DblTest::execute(session.first, "drop table upd_probe");
}

TEST_F(ExecutionDb, ValuesOfEveryKindReadAsText)
{
    Result result;
    result.setConnection(session.first);
    ASSERT_TRUE(result.openResult(
        "select null::integer, true, date '2024-01-31', time '13:05:09', timestamp '2024-01-31 13:05:09.25', "
        "1234.5::numeric(30,10), '\\x0102ff'::bytea, repeat('ab', 50000), '', "
        "(repeat('9', 90) || '.5')::numeric, 'äöü€'::varchar(10)",
        Internal));
    ASSERT_TRUE(result.fetch());
    ASSERT_FALSE(result.noRows());
    EXPECT_TRUE(result.getData());
    EXPECT_EQ(result.colCount(), 11);
    auto value = [&](int n) { return result.column(n)->colValue(); };

    // A null reads as "?", so only colIsNull() tells it from a text holding a question mark.
    // Column 9 is the counterpart: an empty text that is not null.
    EXPECT_EQ(value(1), "?");
    EXPECT_TRUE(result.column(1)->colIsNull());
    EXPECT_EQ(value(2), "TRUE");
    EXPECT_EQ(value(3), "2024-01-31");
    EXPECT_EQ(value(4), "13:05:09");
    EXPECT_EQ(value(5), "2024-01-31 13:05:09.25");
    // The declared scale of 10 is kept, so the value is padded to ten decimals.
    EXPECT_EQ(value(6), "1234.5000000000");
    EXPECT_EQ(result.column(7)->odbcColType(), odbcColTypeLongVarBinary);
    // Each byte becomes the character with the same code. The length of 3 is given because binary
    // data does not end at a terminator.
    EXPECT_EQ(value(7), QString::fromLatin1("\x01\x02\xff", 3));
    // A long text is cut at 8192 bytes, its terminator left out.
    EXPECT_EQ(value(8).size(), 4095);
    EXPECT_TRUE(value(8).startsWith("abab"));
    EXPECT_EQ(value(9), "");
    EXPECT_FALSE(result.column(9)->colIsNull());
    // A long number is read whole.
    EXPECT_EQ(value(10), QString(90, '9') + ".5");
    EXPECT_EQ(value(11), QString::fromUtf8("äöü€"));
}

TEST_F(ExecutionDb, ALongValueInPieces)
{
    Result result;
    result.setConnection(session.first);
    ASSERT_TRUE(result.openResult("select repeat('x', 70000)::bytea, null::bytea, repeat('y', 70000)", Internal));
    ASSERT_TRUE(result.fetch());
    QString piece;
    // With the last argument false, each call hands out one piece and returns false while more is
    // left. Here 70000 = 32786 + 32786 + 4428, so the third call returns true, and a fourth
    // returns true with an empty piece.
    EXPECT_FALSE(result.getLongData(piece, -1, 1, false));
    EXPECT_EQ(piece.size(), 32786);
    EXPECT_FALSE(result.getLongData(piece, -1, 1, false));
    EXPECT_EQ(piece.size(), 32786);
    EXPECT_TRUE(result.getLongData(piece, -1, 1, false));
    EXPECT_EQ(piece.size(), 4428);
    EXPECT_TRUE(result.getLongData(piece, -1, 1, false));
    EXPECT_EQ(piece, "");

    // A null also returns false, but raises a message box, which is what sets it apart from a
    // value with more to come. The answer has to be queued before the call.
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    EXPECT_FALSE(result.getLongData(piece, -1, 2, false));
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).text, "No data found");

    // Column 1 of this row has been read to its end, so the statement runs again to get a fresh
    // row for reading whole values.
    ASSERT_TRUE(result.reopen());
    ASSERT_TRUE(result.fetch());
    QString whole;
    EXPECT_TRUE(result.getLongData(whole, -1, 1, true));
    EXPECT_EQ(whole, QString(70000, 'x'));
    QString text;
    EXPECT_TRUE(result.getLongData(text, -1, 3, true));
    EXPECT_EQ(text, QString(70000, 'y'));
}

TEST_F(ExecutionDb, AFailedReadStoresNoErrorTextAsData)
{
    Result result;
    result.setConnection(session.first);
    ASSERT_TRUE(result.openResult("select 'two', 3", Internal));
    ASSERT_TRUE(result.fetch());
    // Moving past the only row is no error: the fetch succeeds, and noRows() tells that the end
    // was reached.
    ASSERT_TRUE(result.fetch());
    ASSERT_TRUE(result.noRows());
    // No current row: the driver refuses the read.
    EXPECT_FALSE(result.getData());
    EXPECT_TRUE(result.column(1)->colReadFailed());
    EXPECT_EQ(result.column(1)->colValue(), "");
    EXPECT_TRUE(result.column(2)->colReadFailed());
    EXPECT_TRUE(session.first->error().lastIsError());
}

TEST_F(ExecutionDb, ScrollableCursorsMoveFirstAbsolutePriorLast)
{
    for (int mode : {brivaneVirtualMode, brivaneSimpleUpdateMode}) {
        Result result;
        result.setConnection(session.first);
        result.setResultMode(mode);
        ASSERT_TRUE(result.openResult("select g from generate_series(1, 10) g", Internal)) << mode;
        int rows = 0;
        std::vector<SQLUSMALLINT> status;
        // Fetches and reads one row and returns its value with the cursor position, so one
        // comparison checks both. As g counts from 1, the two must be the same number.
        auto move = [&](short type, int irow) {
            EXPECT_TRUE(result.extendedFetch(type, irow, rows, status));
            EXPECT_EQ(rows, 1);
            EXPECT_TRUE(result.getData());
            return std::make_pair(result.column(1)->colValue(), result.getCursorPos());
        };
        EXPECT_EQ(move(SQL_FETCH_FIRST, 0), std::make_pair(QString("1"), 1)) << mode;
        EXPECT_EQ(move(SQL_FETCH_ABSOLUTE, 5), std::make_pair(QString("5"), 5)) << mode;
        EXPECT_EQ(move(SQL_FETCH_PRIOR, 0), std::make_pair(QString("4"), 4)) << mode;
        // Three moves were made and the cursor stands on row 4, yet the count is 2: fetchedRows()
        // gives neither the number of moves nor the position.
        EXPECT_EQ(result.fetchedRows(), 2);
        EXPECT_EQ(move(SQL_FETCH_LAST, 0), std::make_pair(QString("10"), 10)) << mode;
        // Called directly, since move() expects a row. Stepping past row 10 succeeds with no row.
        EXPECT_TRUE(result.extendedFetch(SQL_FETCH_NEXT, 0, rows, status));
        EXPECT_TRUE(result.noRows());
        EXPECT_FALSE(result.cursorName().isEmpty());
        EXPECT_TRUE(result.cursorName().startsWith('"'));
    }
}

// The clipped result view walks a large result by single rows: every fetch
// type it uses, the cursor position and the unknown row count, on a million
// rows that the driver never holds at once.
TEST_F(ExecutionDb, AClippedResultJumpsAndStepsThroughAMillionRows)
{
    // What the tests before this one left in the process does not count.
    const long before = residentKilobytes();
    Result result;
    result.setConnection(session.first);
    result.setResultMode(brivaneVirtualMode);
    ASSERT_TRUE(result.openResult("select g from generate_series(1, 1000000) g", Internal));
    EXPECT_FALSE(session.first->error().lastIsError());
    EXPECT_EQ(result.NumberRowsInResult(), QStringLiteral("Unknown"));
    int rows = 0;
    std::vector<SQLUSMALLINT> status;
    struct Step {
        short type;
        int irow;
        int value;  // 0: no row
        int position;
    };
    // Each step starts where the one before it ended: from 500001, RELATIVE -20 gives 499981, and
    // 21 more gives 500002. NEXT after the last row leaves the cursor behind it, so PRIOR returns
    // to 1000000. PRIOR from row 1 leaves it before the first, so RELATIVE 3 gives row 3. LAST and
    // PRIOR appear with an irow of 1 to show that it does not shift them.
    const Step steps[] = {
        {SQL_FETCH_ABSOLUTE, 500000, 500000, 500000},
        {SQL_FETCH_NEXT, 0, 500001, 500001},
        {SQL_FETCH_RELATIVE, -20, 499981, 499981},
        {SQL_FETCH_RELATIVE, 21, 500002, 500002},
        {SQL_FETCH_PRIOR, 0, 500001, 500001},
        {SQL_FETCH_LAST, 1, 1000000, 1000000},
        {SQL_FETCH_PRIOR, 1, 999999, 999999},
        {SQL_FETCH_NEXT, 0, 1000000, 1000000},
        {SQL_FETCH_NEXT, 0, 0, 0},
        {SQL_FETCH_PRIOR, 0, 1000000, 1000000},
        {SQL_FETCH_ABSOLUTE, 1000001, 0, 0},
        {SQL_FETCH_PRIOR, 0, 1000000, 1000000},
        {SQL_FETCH_ABSOLUTE, 1, 1, 1},
        {SQL_FETCH_PRIOR, 0, 0, 0},
        {SQL_FETCH_RELATIVE, 3, 3, 3},
    };
    for (const Step& step : steps) {
        const std::string label = std::to_string(step.type) + " " + std::to_string(step.irow);
        // Fatal, because a failed move would make the expectations of the following steps
        // meaningless.
        ASSERT_TRUE(result.extendedFetch(step.type, step.irow, rows, status)) << label;
        EXPECT_EQ(result.noRows(), step.value == 0) << label;
        EXPECT_EQ(rows, step.value == 0 ? 0 : 1) << label;
        if (step.value != 0) {
            ASSERT_TRUE(result.getData()) << label;
            EXPECT_EQ(result.column(1)->colValue(), QString::number(step.value)) << label;
        }
        // After running off the end the position must read 0. The one step left unchecked is the
        // PRIOR that goes before row 1.
        if (step.position != 0 || (step.value == 0 && step.type != SQL_FETCH_PRIOR)) {
            EXPECT_EQ(result.getCursorPos(), step.position) << label;
        }
    }
    // Both readings are in kilobytes, so the limit is a growth of 200 MB.
    EXPECT_LT(residentKilobytes() - before, 200 * 1024);
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(ExecutionDb, AForwardResultFindsItsEndByFetching)
{
    Result result;
    result.setConnection(session.first);
    ASSERT_TRUE(result.openResult("select g from generate_series(1, 3) g", Internal));
    EXPECT_FALSE(result.noRows());
    int rows = 0;
    // fetch() returns true at the end as well, so noRows() has to end the loop. The fourth fetch
    // finds the end and is not counted, hence 3 on both counters, and a further fetch still
    // succeeds without a row.
    while (result.fetch() && !result.noRows())
        ++rows;
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(result.fetchedRows(), 3);
    EXPECT_TRUE(result.fetch());
    EXPECT_TRUE(result.noRows());

    // An unsupported mode makes the open fail and leaves no statement handle. The same object
    // opens again once it has a valid mode.
    result.setResultMode(7);
    EXPECT_FALSE(result.openResult("select 1", Internal));
    EXPECT_EQ(result.hResult(), nullptr);
    result.setResultMode(brivaneSimpleMode);
    ASSERT_TRUE(result.openResult("select 1 where false", Internal));
    // An empty result opens like any other; the test looks for its end only after a fetch.
    EXPECT_TRUE(result.fetch());
    EXPECT_TRUE(result.noRows());
}

TEST_F(ExecutionDb, AProcedureCallWithInAndOutParameters)
{
    ASSERT_TRUE(DblTest::execute(session.first,
                                 "create procedure echo_probe(in a text, out b text) language plpgsql as "
                                 "$$ begin b := 'got:' || coalesce(a, 'null'); end $$"));
    Result result;
    result.setConnection(session.first);
    ASSERT_TRUE(result.openParamResult("CALL echo_probe(?, ?)", Internal));
    EXPECT_TRUE(result.dbProcedureResult());
    EXPECT_EQ(result.colCount(), 2);
    // The parameters come back as one row with a column for each, readable without a fetch. Their
    // names are made of direction and number.
    EXPECT_EQ(result.rowCount(), 1);
    EXPECT_FALSE(result.noRows());
    EXPECT_EQ(result.column(1)->colName(), "In (1)");
    EXPECT_EQ(result.column(2)->colName(), "Out (2)");
    // The input was given no value and arrived as an empty text: a null would have come back as
    // "got:null" through the coalesce.
    EXPECT_EQ(result.column(2)->colValue(), "got:");
    DblTest::execute(session.first, "drop procedure echo_probe");
}

TEST_F(ExecutionDb, DataAtExecutionWritesTextAndBytesBack)
{
    ASSERT_TRUE(DblTest::execute(session.first, "create table lob_probe (t text, b bytea)"));
    const QByteArray text = QByteArray("long text, ") + QByteArray(40000, 'z');
    // Cycles through all 256 byte values, zero included, so a transfer that stopped at a zero byte
    // or converted characters would show.
    QByteArray bytes(70000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i % 256);

    Functions functions;
    functions.setConnection(session.first);
    SQLHSTMT hStmt = SQL_NULL_HSTMT;
    ASSERT_TRUE(functions.allocStmt(hStmt));
    ASSERT_TRUE(functions.prepareStmt(hStmt, "insert into lob_probe values (?, ?)", Internal));
    std::vector<SQLLEN> indicators(3, SQL_DATA_AT_EXEC);
    ASSERT_TRUE(functions.bindLongColumns(hStmt, 1, 1, odbcColTypeLongVarChar, indicators));
    ASSERT_TRUE(functions.bindLongColumns(hStmt, 2, 2, odbcColTypeLongVarBinary, indicators));
    // Neither a type that is not long nor a third column is accepted. The two bindings made before
    // stay in force, as the execution below relies on them.
    EXPECT_FALSE(functions.bindLongColumns(hStmt, 2, 2, odbcColTypeInteger, indicators));
    EXPECT_FALSE(functions.bindLongColumns(hStmt, 3, 3, odbcColTypeLongVarChar, indicators));
    ASSERT_TRUE(functions.executeStmt(hStmt));
    // 99 is ODBC's SQL_NEED_DATA: the statement has been started and waits for its parameter
    // values.
    ASSERT_EQ(session.first->error().rc(), "99");
    std::intptr_t tag = 0;
    ASSERT_TRUE(functions.paramData(hStmt, tag));
    // paramData() puts the number of the waiting parameter in tag. Once its pieces are sent, the
    // next call moves on to the following parameter or, after the last, completes the insert, and
    // the code is no longer 99.
    while (session.first->error().rc() == "99") {
        const QByteArray& value = tag == 1 ? text : bytes;
        // The last piece is shorter: the text of 40011 bytes goes as 32768 + 7243, the bytes as
        // 32768 + 32768 + 4464.
        for (qsizetype at = 0; at < value.size(); at += 32768)
            ASSERT_TRUE(functions.putBinaryData(hStmt, value.mid(at, 32768), int(qMin<qsizetype>(32768, value.size() - at))));
        ASSERT_TRUE(functions.paramData(hStmt, tag));
    }
    functions.freeStmt(hStmt);

    Result result;
    result.setConnection(session.first);
    // Raised before opening, because colValue() would otherwise cut the text of 40011 characters.
    result.setLimitForLong(100000);
    ASSERT_TRUE(result.openResult("select t, b from lob_probe", Internal));
    ASSERT_TRUE(result.fetch());
    ASSERT_TRUE(result.getColumnData(1));
    EXPECT_EQ(result.column(1)->colValue().toLatin1(), text);
    QString readBytes;
    EXPECT_TRUE(result.getLongData(readBytes, -1, 2, true));
    EXPECT_EQ(readBytes.toLatin1(), bytes);
    DblTest::execute(session.first, "drop table lob_probe");
}

TEST_F(ExecutionDb, AParameterValueLongerThanItsBufferIsRefused)
{
    Parameter parameter;
    EXPECT_TRUE(parameter.setValue(QString(32000, 'a')));
    EXPECT_EQ(parameter.valueLength(), 32000);
    // Queued only now, as the value of exactly 32000 characters is accepted without a box. One
    // character more is refused, and the earlier value and length stay untouched.
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    EXPECT_FALSE(parameter.setValue(QString(32001, 'b')));
    EXPECT_EQ(parameter.valueLength(), 32000);
    EXPECT_EQ(parameter.value(), QString(32000, 'a'));
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).title, "Unexpected Error:");
    EXPECT_TRUE(prompt.records().at(0).text.contains("Module:\tParameter\r\n"));
    EXPECT_TRUE(prompt.records().at(0).text.contains("\r\nerror No:\t9\r\nerror:\t"));
}

TEST_F(ExecutionDb, TenMillionRowsOpenAtOnceAndReadInBlocks)
{
    const long before = residentKilobytes();
    Result result;
    result.setConnection(session.first);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(result.openResult("select g, g + 1, 'row ' || g, g * 2.5, now() from generate_series(1, 10000000) g",
                                  Internal));
    EXPECT_FALSE(result.noRows());
    EXPECT_EQ(result.NumberRowsInResult(), "Unknown");
    // Reads only the first 1000 of the ten million rows; memory that grew with the size of the
    // result would break the limit below.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(result.fetch());
        ASSERT_FALSE(result.noRows());
        ASSERT_TRUE(result.getData());
    }
    EXPECT_EQ(result.column(1)->colValue(), "1000");
    EXPECT_LT(residentKilobytes() - before, 100 * 1024);
    // Closes the result with 9,999,000 rows still unread.
    result.closeResult();
}
