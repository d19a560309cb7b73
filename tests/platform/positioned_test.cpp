// Positioned UPDATE and DELETE through the driver layer, as the row editing
// sends them: a result read with row versions, positioned with an absolute
// fetch and SQLSetPos, and a statement on another handle naming the result's
// cursor. Checked on the private cluster, with a second user where the row
// changes under us.
#include "driverconnection.h"

#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

#include <QThread>

#include <functional>

namespace D = OdbcDriver;
using DriverTest::execDirect;
using DriverTest::PoolOptions;

namespace {

const QString ChangedRow = QStringLiteral("Another user changed or deleted the row");

QString owner() { return TessaryTest::testDatabase().user; }

// A name of the test login's schema, as the row editing writes it.
QString qualified(const QString& name) { return QStringLiteral("\"%1\".\"%2\"").arg(owner(), name); }

// A query's rows as the superuser sees them: "a|b" lines.
QString rowsOf(const QString& query) { return TessaryTest::adminSql(query); }

QString diagnostic(SQLHSTMT statement, QString* state = nullptr)
{
    SQLWCHAR code[6] = {};
    SQLWCHAR message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    D::SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, code, &native, message, 1024, &length);
    if (state) *state = D::fromWide(code, 5);
    return D::fromWide(message, -1);
}

SQLRETURN prepare(SQLHSTMT statement, const QString& text)
{
    std::u16string wide = D::toWide(text);
    return D::SQLPrepareW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), static_cast<SQLINTEGER>(wide.size()));
}

// One user of the workbench: a result opened as the row editing opens it and
// a statement beside it for the positioned changes.
class Editor {
public:
    explicit Editor(const QString& options = PoolOptions)
    {
        connected = connection.connect(options);
        result = connection.statement();
        change = connection.statement();
    }

    // Opens `text` with row versions and a static cursor (`updatable`), or
    // read only and forward only.
    SQLRETURN open(const QString& text, bool updatable = true)
    {
        auto set = [this](SQLINTEGER attribute, SQLULEN value) {
            return D::SQLSetStmtAttr(result, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
        };
        D::SQLFreeStmt(result, SQL_CLOSE);
        set(SQL_ATTR_CONCURRENCY, updatable ? SQL_CONCUR_ROWVER : SQL_CONCUR_READ_ONLY);
        set(SQL_ATTR_CURSOR_TYPE, updatable ? SQL_CURSOR_STATIC : SQL_CURSOR_FORWARD_ONLY);
        set(SQL_ATTR_USE_BOOKMARKS, SQL_UB_ON);
        set(SQL_ROWSET_SIZE, 1);
        return execDirect(result, text);
    }
    bool positionOn(SQLLEN row)
    {
        SQLULEN fetched = 0;
        SQLUSMALLINT status[1] = {};
        return SQL_SUCCEEDED(D::SQLExtendedFetch(result, SQL_FETCH_ABSOLUTE, row, &fetched, status))
            && SQL_SUCCEEDED(D::SQLSetPos(result, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE));
    }
    QString cursorName()
    {
        SQLWCHAR name[128] = {};
        SQLSMALLINT length = 0;
        D::SQLGetCursorNameW(result, name, 128, &length);
        return D::fromWide(name, length);
    }
    // `text` with %1 as the cursor's name, prepared on the change statement.
    SQLRETURN preparePositioned(const QString& text) { return prepare(change, text.arg(cursorName())); }
    SQLRETURN runPositioned(const QString& text)
    {
        const SQLRETURN rc = preparePositioned(text);
        return SQL_SUCCEEDED(rc) ? D::SQLExecute(change) : rc;
    }
    QString value(const QString& query)
    {
        return D::lookupInternal(connection.handle(), query).value_or(QStringLiteral("<none>"));
    }

    DriverTest::DriverConnection connection;
    bool connected = false;
    SQLHSTMT result = SQL_NULL_HSTMT;
    SQLHSTMT change = SQL_NULL_HSTMT;
};

class Positioned : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(editor.connected);
        other = connection2.statement();
        ASSERT_TRUE(connected2);
    }
    // Runs `sql` through the editor's own connection, on a handle of its own.
    void setUp(const QString& sql)
    {
        SQLHSTMT statement = editor.connection.statement();
        ASSERT_TRUE(SQL_SUCCEEDED(execDirect(statement, sql))) << sql.toStdString() << ": "
                                                                << diagnostic(statement).toStdString();
        D::SQLFreeStmt(statement, SQL_CLOSE);
    }
    // Runs `sql` as the second user, committed.
    void asOtherUser(const QString& sql)
    {
        ASSERT_TRUE(SQL_SUCCEEDED(execDirect(other, sql))) << sql.toStdString() << ": " << diagnostic(other).toStdString();
        D::SQLFreeStmt(other, SQL_CLOSE);
    }

    Editor editor;
    DriverTest::DriverConnection connection2;
    bool connected2 = connection2.connect(PoolOptions);
    SQLHSTMT other = SQL_NULL_HSTMT;
};

struct DuplicateCase {
    const char* name;
    const char* statement;    // %1: the cursor, %2: the table
    bool closeBeforeExecute;  // the result is closed between prepare and execute
    const char* rowsAfter;    // a|b ordered by a, b
};

class DuplicateRows : public Positioned, public ::testing::WithParamInterface<DuplicateCase> {};

}  // namespace

// Two equal rows in a table without a key: the positioned statement changes
// the second one only, also when its result was closed before it ran.
TEST_P(DuplicateRows, ChangeExactlyThePositionedRow)
{
    const DuplicateCase& c = GetParam();
    const QString table = qualified(QStringLiteral("pos_duplicates"));
    setUp(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    setUp(QStringLiteral("CREATE TABLE %1 (a integer, b text)").arg(table));
    setUp(QStringLiteral("INSERT INTO %1 VALUES (1, 'x'), (2, 'same'), (2, 'same'), (3, 'y')").arg(table));
    // A fresh table is read in the order its rows were written.
    ASSERT_TRUE(SQL_SUCCEEDED(editor.open(QStringLiteral("SELECT * FROM %1").arg(table))));
    ASSERT_TRUE(editor.positionOn(3));
    const QString equalRows = QStringLiteral("SELECT ctid FROM %1 WHERE a = 2 ORDER BY ctid").arg(table);
    const QStringList ctids = rowsOf(equalRows).split(u'\n');
    ASSERT_EQ(ctids.size(), 2);
    ASSERT_TRUE(SQL_SUCCEEDED(editor.preparePositioned(QString::fromUtf8(c.statement).arg(QStringLiteral("%1"), table))))
        << diagnostic(editor.change).toStdString();
    if (c.closeBeforeExecute) {
        ASSERT_TRUE(SQL_SUCCEEDED(D::SQLFreeStmt(editor.result, SQL_CLOSE)));
    }
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLExecute(editor.change))) << diagnostic(editor.change).toStdString();
    SQLLEN changed = 0;
    D::SQLRowCount(editor.change, &changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT a, b FROM %1 ORDER BY a, b").arg(table)), QString::fromUtf8(c.rowsAfter));
    // The second of the equal rows was changed, the first is where it was.
    EXPECT_EQ(rowsOf(equalRows).split(u'\n').first(), ctids.first());
    EXPECT_EQ(rowsOf(QStringLiteral("SELECT count(*) FROM %1 WHERE ctid = '%2'").arg(table, ctids.last())), "0");
    setUp(QStringLiteral("DROP TABLE %1").arg(table));
}

INSTANTIATE_TEST_SUITE_P(
    UpdateAndDelete, DuplicateRows,
    ::testing::Values(
        DuplicateCase{"Update", R"(UPDATE %2 SET "b" = 'changed' WHERE CURRENT OF %1)", false,
                      "1|x\n2|changed\n2|same\n3|y"},
        DuplicateCase{"Delete", R"(DELETE %2 WHERE CURRENT OF "%1")", false, "1|x\n2|same\n3|y"},
        DuplicateCase{"UpdateAfterTheResultClosed", R"(UPDATE %2 SET "b" = 'changed' WHERE CURRENT OF %1)", true,
                      "1|x\n2|changed\n2|same\n3|y"},
        DuplicateCase{"DeleteAfterTheResultClosed", R"(DELETE FROM %2 WHERE CURRENT OF %1)", true, "1|x\n2|same\n3|y"}),
    [](const auto& info) { return std::string(info.param.name); });

// A trigger that writes a row elsewhere and then skips ours: the statement
// fails saying so, and what the trigger wrote goes with it. With auto commit
// off only the statement is rolled back, not the caller's transaction.
TEST_F(Positioned, ARowATriggerSkipsIsRolledBackWithWhatTheTriggerWrote)
{
    const QString table = qualified(QStringLiteral("pos_skipped"));
    const QString log = qualified(QStringLiteral("pos_log"));
    const QString skip = qualified(QStringLiteral("pos_skip"));
    setUp(QStringLiteral("DROP TABLE IF EXISTS %1, %2").arg(table, log));
    setUp(QStringLiteral("CREATE TABLE %1 (a integer, b text)").arg(table));
    setUp(QStringLiteral("CREATE TABLE %1 (what text)").arg(log));
    setUp(QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                         "$$BEGIN INSERT INTO %2 VALUES (TG_OP); RETURN NULL; END$$")
              .arg(skip, log));
    setUp(QStringLiteral("CREATE TRIGGER skip BEFORE UPDATE OR DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION %2()")
              .arg(table, skip));
    setUp(QStringLiteral("INSERT INTO %1 VALUES (1, 'x')").arg(table));
    const auto autocommit = [this](SQLULEN on) {
        return D::SQLSetConnectAttr(editor.connection.handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(on), 0);
    };
    const struct {
        SQLULEN autocommit;
        const char* rowsAfter;
    } cases[] = {{SQL_AUTOCOMMIT_ON, "1|x"}, {SQL_AUTOCOMMIT_OFF, "1|x\n2|ours before"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SQL_SUCCEEDED(autocommit(c.autocommit)));
        if (c.autocommit == SQL_AUTOCOMMIT_OFF) setUp(QStringLiteral("INSERT INTO %1 VALUES (2, 'ours before')").arg(table));
        ASSERT_TRUE(SQL_SUCCEEDED(editor.open(QStringLiteral("SELECT * FROM %1 ORDER BY a").arg(table))));
        ASSERT_TRUE(editor.positionOn(1));
        EXPECT_EQ(editor.runPositioned(QStringLiteral("UPDATE %2 SET b = 'ours' WHERE CURRENT OF %1").arg(QStringLiteral("%1"), table)),
                  SQL_ERROR);
        const QString message = diagnostic(editor.change);
        EXPECT_TRUE(message.contains("The server did not change the row: a trigger or rule skipped it; nothing was written"))
            << message.toStdString();
        D::SQLFreeStmt(editor.result, SQL_CLOSE);
        D::SQLEndTran(SQL_HANDLE_DBC, editor.connection.handle(), SQL_COMMIT);
        ASSERT_TRUE(SQL_SUCCEEDED(autocommit(SQL_AUTOCOMMIT_ON)));
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT a, b FROM %1 ORDER BY a").arg(table)), c.rowsAfter);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT count(*) FROM %1").arg(log)), "0");
    }
    setUp(QStringLiteral("DROP TABLE %1, %2").arg(table, log));
    setUp(QStringLiteral("DROP FUNCTION %1()").arg(skip));
}

// The row as read was never changed by another user: a rule or trigger that
// changed it in place of the statement or skipped it, or row-level security
// that refuses it, is told as such, and nothing is written. Policies are
// named only where they refused the row, and beside a trigger that skips rows
// too only where the server cannot tell which did (policies for DELETE
// alone).
TEST_F(Positioned, ARowTheServerItselfKeptFromTheChangeSaysWhy)
{
    const QString table = qualified(QStringLiteral("pos_kept"));
    const QString function = qualified(QStringLiteral("pos_kept_self"));
    const QString security = QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY");
    const QString forced = QStringLiteral("ALTER TABLE %1 FORCE ROW LEVEL SECURITY");
    const QString seen = QStringLiteral("CREATE POLICY seen ON %1 FOR SELECT USING (true)");
    const QString skipping =
        QStringLiteral("CREATE FUNCTION %2() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NULL; END$$");
    const QString skips =
        QStringLiteral("CREATE TRIGGER skip BEFORE UPDATE OR DELETE ON %1 FOR EACH ROW EXECUTE FUNCTION %2()");
    const QString everything = QStringLiteral("CREATE POLICY everything ON %1 USING (true) WITH CHECK (true)");
    const QString triggerSkipped = QStringLiteral("change the row: a trigger or rule skipped it");
    const struct {
        const char* name;
        QStringList setUp;      // %1: the table, %2: the trigger function
        const char* statement;  // %1: the cursor, %2: the table
        QString reason;         // the message: why the server did not change the row
    } cases[] = {
        {"soft-delete rule",
         {"CREATE RULE soft AS ON DELETE TO %1 DO INSTEAD UPDATE %1 SET gone = true WHERE a = old.a"},
         "DELETE FROM %2 WHERE CURRENT OF %1",
         "write the row as asked: a trigger or rule changed it in place of the statement"},
        {"trigger updating its own row",
         {"CREATE FUNCTION %2() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN IF pg_trigger_depth() = 1 THEN "
          "UPDATE %1 SET b = 'by trigger' WHERE a = OLD.a; RETURN NULL; END IF; RETURN NEW; END$$",
          "CREATE TRIGGER self BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION %2()"},
         "UPDATE %2 SET b = 'ours' WHERE CURRENT OF %1",
         "write the row as asked: a trigger or rule changed it in place of the statement"},
        {"update policy", {security, forced, seen, "CREATE POLICY \"Big\" ON %1 FOR UPDATE USING (a > 9)"},
         "UPDATE %2 SET b = 'ours' WHERE CURRENT OF %1",
         "change the row: the row-level security policies of the table (\"Big\") do not let this user change it"},
        {"no delete policy", {security, forced, seen, "CREATE POLICY kept ON %1 FOR UPDATE USING (true)"},
         "DELETE FROM %2 WHERE CURRENT OF %1",
         "change the row: no row-level security policy of the table lets this user change it"},
        {"policy for everything, the update skipped by a trigger",
         {security, forced, everything, skipping, skips},
         "UPDATE %2 SET b = 'ours' WHERE CURRENT OF %1",
         triggerSkipped},
        {"policy for everything, the delete skipped by a trigger",
         {security, forced, everything, skipping, skips},
         "DELETE FROM %2 WHERE CURRENT OF %1",
         triggerSkipped},
        {"policy for update beside a trigger",
         {security, forced, seen, "CREATE POLICY \"Big\" ON %1 FOR UPDATE USING (a > 9)", skipping, skips},
         "UPDATE %2 SET b = 'ours' WHERE CURRENT OF %1",
         "change the row: the row-level security policies of the table (\"Big\") do not let this user change it"},
        {"policy for delete alone", {security, forced, seen, "CREATE POLICY gone ON %1 FOR DELETE USING (a > 9)"},
         "DELETE FROM %2 WHERE CURRENT OF %1",
         "change the row: the row-level security policies of the table (gone) do not let this user change it"},
        {"policy for delete alone beside a trigger",
         {security, forced, seen, "CREATE POLICY gone ON %1 FOR DELETE USING (true)", skipping, skips},
         "DELETE FROM %2 WHERE CURRENT OF %1",
         "change the row: the row-level security policies of the table (gone) do not let this user change it, or a "
         "trigger or rule skipped it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setUp(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        setUp(QStringLiteral("DROP FUNCTION IF EXISTS %1()").arg(function));
        setUp(QStringLiteral("CREATE TABLE %1 (a integer, b text, gone boolean DEFAULT false)").arg(table));
        setUp(QStringLiteral("INSERT INTO %1 VALUES (1, 'x')").arg(table));
        for (QString statement : c.setUp)
            setUp(statement.replace(QStringLiteral("%2"), function).arg(table));
        ASSERT_TRUE(SQL_SUCCEEDED(editor.open(QStringLiteral("SELECT * FROM %1").arg(table))));
        ASSERT_TRUE(editor.positionOn(1));
        EXPECT_EQ(editor.runPositioned(QString::fromUtf8(c.statement).arg(QStringLiteral("%1"), table)), SQL_ERROR);
        const QString message = diagnostic(editor.change);
        EXPECT_TRUE(message.contains(QStringLiteral("The server did not %1; nothing was written").arg(c.reason)))
            << message.toStdString();
        D::SQLFreeStmt(editor.result, SQL_CLOSE);
        EXPECT_EQ(rowsOf(QStringLiteral("SELECT a, b, gone FROM %1").arg(table)), "1|x|f");
    }
    setUp(QStringLiteral("DROP TABLE %1").arg(table));
    setUp(QStringLiteral("DROP FUNCTION IF EXISTS %1()").arg(function));
}

namespace {

// A table (a, b) of the test login holding (1, 'x') and (2, 'y'), read by the
// editor and positioned on the row where a = 2.
class RowUnderUs : public Positioned {
protected:
    void SetUp() override
    {
        Positioned::SetUp();
        setUp(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        setUp(QStringLiteral("CREATE TABLE %1 (a integer, b text)").arg(table));
        setUp(QStringLiteral("INSERT INTO %1 VALUES (1, 'x'), (2, 'y')").arg(table));
        openAndPosition();
    }
    // The second user's transaction ends first, whatever a failing test left
    // open: the table would stay locked.
    void TearDown() override
    {
        D::SQLEndTran(SQL_HANDLE_DBC, connection2.handle(), SQL_ROLLBACK);
        D::SQLSetConnectAttr(connection2.handle(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        setUp(QStringLiteral("DROP TABLE %1").arg(table));
    }
    void openAndPosition()
    {
        ASSERT_TRUE(SQL_SUCCEEDED(editor.open(QStringLiteral("SELECT * FROM %1 ORDER BY a").arg(table))));
        ASSERT_TRUE(editor.positionOn(2));
    }
    QString rows() { return rowsOf(QStringLiteral("SELECT a, b FROM %1 ORDER BY a, b").arg(table)); }
    // The statement failed with the message that the row changed under us.
    void expectChangedRow(SQLRETURN rc)
    {
        EXPECT_EQ(rc, SQL_ERROR);
        const QString message = diagnostic(editor.change);
        EXPECT_TRUE(message.contains(ChangedRow)) << message.toStdString();
    }

    const QString table = qualified(QStringLiteral("pos_race"));
};

struct RaceCase {
    const char* name;
    const char* theirs;  // %1: the table
    const char* ours;    // %1: the cursor, %2: the table
    const char* rowsAfter;
};

class CommittedChange : public RowUnderUs, public ::testing::WithParamInterface<RaceCase> {};

}  // namespace

// The other user changed or deleted the row and committed before our
// statement ran: ours writes nothing and says why.
TEST_P(CommittedChange, FailsOursAndWritesNothing)
{
    const RaceCase& c = GetParam();
    asOtherUser(QString::fromUtf8(c.theirs).arg(table));
    expectChangedRow(editor.runPositioned(QString::fromUtf8(c.ours).arg(QStringLiteral("%1"), table)));
    EXPECT_EQ(rows(), QString::fromUtf8(c.rowsAfter));
}

INSTANTIATE_TEST_SUITE_P(
    SecondConnection, CommittedChange,
    ::testing::Values(RaceCase{"TheyUpdateWeUpdate", "UPDATE %1 SET b = 'theirs' WHERE a = 2",
                               "UPDATE %2 SET b = 'ours' WHERE CURRENT OF %1", "1|x\n2|theirs"},
                      RaceCase{"TheyDeleteWeUpdate", "DELETE FROM %1 WHERE a = 2",
                               "UPDATE %2 SET b = 'ours' WHERE CURRENT OF %1", "1|x"},
                      RaceCase{"TheyUpdateWeDelete", "UPDATE %1 SET b = 'theirs' WHERE a = 2",
                               "DELETE %2 WHERE CURRENT OF %1", "1|x\n2|theirs"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ours waits for the row lock of an uncommitted change; once that commits,
// the server rereads the row, which no longer has the identity we read.
TEST_F(RowUnderUs, ARowUpdatedWhileWeWaitForItsLockFailsTheRecheck)
{
    const QString pid = editor.value(QStringLiteral("SELECT pg_backend_pid()"));
    ASSERT_TRUE(SQL_SUCCEEDED(editor.preparePositioned(QStringLiteral("UPDATE %2 SET b = 'ours' WHERE CURRENT OF %1").arg(QStringLiteral("%1"), table))));
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLSetConnectAttr(connection2.handle(), SQL_ATTR_AUTOCOMMIT,
                                                   reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)));
    asOtherUser(QStringLiteral("UPDATE %1 SET b = 'theirs' WHERE a = 2").arg(table));
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLSetStmtAttr(editor.change, SQL_ATTR_ASYNC_ENABLE,
                                                reinterpret_cast<SQLPOINTER>(SQL_ASYNC_ENABLE_ON), 0)));
    SQLRETURN rc = D::SQLExecute(editor.change);
    ASSERT_EQ(rc, SQL_STILL_EXECUTING);
    const QString waiting = QStringLiteral("SELECT count(*) FROM pg_locks WHERE NOT granted AND pid = %1").arg(pid);
    for (int tries = 0; tries < 300 && rowsOf(waiting) != u"1"; ++tries) QThread::msleep(10);
    EXPECT_EQ(rowsOf(waiting), "1");
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLEndTran(SQL_HANDLE_DBC, connection2.handle(), SQL_COMMIT)));
    for (int tries = 0; tries < 6000 && (rc = D::SQLExecute(editor.change)) == SQL_STILL_EXECUTING; ++tries)
        QThread::msleep(5);
    expectChangedRow(rc);
    EXPECT_EQ(rows(), "1|x\n2|theirs");
}

// Our row is gone and a new row has its slot: the ctid is the same, the xmin
// is not. A TRUNCATE frees the slot at once, where a VACUUM would have to
// wait until no session of the other tests can still see the deleted row.
TEST_F(RowUnderUs, ANewRowInTheSlotOurRowHadIsNotOurs)
{
    ASSERT_TRUE(SQL_SUCCEEDED(editor.preparePositioned(QStringLiteral("UPDATE %2 SET b = 'ours' WHERE CURRENT OF %1").arg(QStringLiteral("%1"), table))));
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLFreeStmt(editor.result, SQL_CLOSE)));
    const QString slot = QStringLiteral("SELECT ctid FROM %1 WHERE a = %2");
    const QString ours = rowsOf(slot.arg(table, QStringLiteral("2")));
    asOtherUser(QStringLiteral("TRUNCATE %1").arg(table));
    asOtherUser(QStringLiteral("INSERT INTO %1 VALUES (1, 'x'), (3, 'new')").arg(table));
    ASSERT_EQ(rowsOf(slot.arg(table, QStringLiteral("3"))), ours);
    expectChangedRow(D::SQLExecute(editor.change));
    EXPECT_EQ(rows(), "1|x\n3|new");
}

// A LONG value sent at execution: the row count is checked after its last
// piece, when the statement has run.
TEST_F(RowUnderUs, ALongValueSentAtExecutionChangesTheRowOnlyWhileItIsUnchanged)
{
    const QString piece(3000, u'L');
    const QByteArray bytes = piece.toUtf8();
    auto updateInPieces = [&](const std::function<void()>& beforeLastPiece) {
        SQLLEN atExecution = SQL_LEN_DATA_AT_EXEC(0);
        EXPECT_TRUE(SQL_SUCCEEDED(editor.preparePositioned(QStringLiteral("UPDATE %2 SET b = ? WHERE CURRENT OF %1").arg(QStringLiteral("%1"), table))));
        EXPECT_TRUE(SQL_SUCCEEDED(D::SQLBindParameter(editor.change, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_LONGVARCHAR,
                                                      0, 0, reinterpret_cast<SQLPOINTER>(1), 0, &atExecution)));
        EXPECT_EQ(D::SQLExecute(editor.change), SQL_NEED_DATA);
        SQLPOINTER token = nullptr;
        EXPECT_EQ(D::SQLParamData(editor.change, &token), SQL_NEED_DATA);
        EXPECT_TRUE(SQL_SUCCEEDED(D::SQLPutData(editor.change, const_cast<char*>(bytes.data()), bytes.size())));
        beforeLastPiece();
        EXPECT_TRUE(SQL_SUCCEEDED(D::SQLPutData(editor.change, const_cast<char*>(bytes.data()), bytes.size())));
        return D::SQLParamData(editor.change, &token);
    };
    const SQLRETURN rc = updateInPieces([] {});
    EXPECT_TRUE(SQL_SUCCEEDED(rc)) << diagnostic(editor.change).toStdString();
    EXPECT_EQ(rows(), QStringLiteral("1|x\n2|") + piece + piece);

    openAndPosition();
    expectChangedRow(updateInPieces([this] { asOtherUser(QStringLiteral("UPDATE %1 SET b = 'theirs' WHERE a = 2").arg(table)); }));
    EXPECT_EQ(rows(), "1|x\n2|theirs");
}

namespace {

// A table with a view of it, synonyms of both and a second table, all of the
// test login.
class Relations : public Positioned {
protected:
    void SetUp() override
    {
        Positioned::SetUp();
        tearDown();
        setUp(QStringLiteral("CREATE TABLE %1 (a integer, b text)").arg(qualified(QStringLiteral("pos_base"))));
        setUp(QStringLiteral("INSERT INTO %1 VALUES (1, 'x'), (2, 'y')").arg(qualified(QStringLiteral("pos_base"))));
        setUp(QStringLiteral("CREATE TABLE %1 (a integer, b text)").arg(qualified(QStringLiteral("pos_other"))));
        setUp(QStringLiteral("CREATE VIEW %1 AS SELECT * FROM %2")
                  .arg(qualified(QStringLiteral("pos_view")), qualified(QStringLiteral("pos_base"))));
        setUp(QStringLiteral(R"(CREATE SYNONYM "pos_syn" FOR %1)").arg(qualified(QStringLiteral("pos_base"))));
        setUp(QStringLiteral(R"(CREATE PUBLIC SYNONYM "pos_pub" FOR %1)").arg(qualified(QStringLiteral("pos_base"))));
        setUp(QStringLiteral(R"(CREATE SYNONYM "pos_view_syn" FOR %1)").arg(qualified(QStringLiteral("pos_view"))));
    }
    void TearDown() override { tearDown(); }
    // Dropped by the editor, whose open result holds a lock on them.
    void tearDown()
    {
        for (const char* synonym : {R"(DROP SYNONYM "pos_syn")", R"(DROP PUBLIC SYNONYM "pos_pub")",
                                    R"(DROP SYNONYM "pos_view_syn")"})
            execDirect(editor.change, QString::fromUtf8(synonym));
        D::SQLFreeStmt(editor.change, SQL_CLOSE);
        for (const char* relation : {"VIEW IF EXISTS \"%1\".\"pos_view\"", "TABLE IF EXISTS \"%1\".\"pos_base\"",
                                     "TABLE IF EXISTS \"%1\".\"pos_other\""})
            setUp(QStringLiteral("DROP ") + QString::fromUtf8(relation).arg(owner()));
    }
    QString baseRows() { return rowsOf(QStringLiteral("SELECT a, b FROM %1 ORDER BY a").arg(qualified(QStringLiteral("pos_base")))); }
};

struct WriteCase {
    const char* name;
    const char* read;        // %1: the login's schema
    bool position;           // SQLSetPos before the statement
    const char* statement;   // %1: the cursor, $schema: the login's schema
    const char* refusal;     // part of the refusal, nullptr: runs
};

class WriteThrough : public Relations, public ::testing::WithParamInterface<WriteCase> {};

}  // namespace

// What may be written through which result: a view opens without row
// identity and refuses positioned statements, a synonym of a table reads
// and writes that table; a refusal sends nothing.
TEST_P(WriteThrough, ChangesTheTableOrRefuses)
{
    const WriteCase& c = GetParam();
    ASSERT_TRUE(SQL_SUCCEEDED(editor.open(QString::fromUtf8(c.read).arg(owner())))) << diagnostic(editor.result).toStdString();
    SQLSMALLINT columns = 0;
    D::SQLNumResultCols(editor.result, &columns);
    EXPECT_EQ(columns, 2);
    SQLULEN fetched = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLExtendedFetch(editor.result, SQL_FETCH_ABSOLUTE, 2, &fetched, nullptr)));
    if (c.position) {
        ASSERT_TRUE(SQL_SUCCEEDED(D::SQLSetPos(editor.result, 1, SQL_POSITION, SQL_LOCK_NO_CHANGE)));
    }
    const SQLRETURN rc = editor.runPositioned(QString::fromUtf8(c.statement).replace(QStringLiteral("$schema"), owner()));
    if (c.refusal) {
        EXPECT_EQ(rc, SQL_ERROR);
        QString state;
        const QString message = diagnostic(editor.change, &state);
        EXPECT_EQ(state, "24000");
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.refusal))) << message.toStdString();
        EXPECT_EQ(baseRows(), "1|x\n2|y");
    } else {
        EXPECT_TRUE(SQL_SUCCEEDED(rc)) << diagnostic(editor.change).toStdString();
        EXPECT_EQ(baseRows(), "1|x\n2|z");
    }
}

INSTANTIATE_TEST_SUITE_P(
    ViewsAndSynonyms, WriteThrough,
    ::testing::Values(
        WriteCase{"View", R"(SELECT * FROM "%1"."pos_view" ORDER BY a)", true,
                  R"(UPDATE "$schema"."pos_view" SET b = 'z' WHERE CURRENT OF %1)", "cannot be changed through it"},
        WriteCase{"SynonymOfAView", R"(SELECT * FROM "%1"."pos_view_syn" ORDER BY a)", true,
                  R"(DELETE "$schema"."pos_view_syn" WHERE CURRENT OF %1)", "cannot be changed through it"},
        WriteCase{"NotPositioned", R"(SELECT * FROM "%1"."pos_base" ORDER BY a)", false,
                  R"(UPDATE "$schema"."pos_base" SET b = 'z' WHERE CURRENT OF %1)", "not positioned"},
        WriteCase{"AnotherTable", R"(SELECT * FROM "%1"."pos_base" ORDER BY a)", true,
                  R"(UPDATE "$schema"."pos_other" SET b = 'z' WHERE CURRENT OF %1)", "another table"},
        WriteCase{"Synonym", R"(SELECT * FROM "%1"."pos_syn" WHERE "pos_syn".a > 0 ORDER BY a)", true,
                  R"(UPDATE "$schema"."pos_syn" SET b = 'z' WHERE CURRENT OF %1)", nullptr},
        WriteCase{"SynonymReadTableWritten", R"(SELECT * FROM "%1"."pos_syn" ORDER BY a)", true,
                  R"(UPDATE "$schema"."pos_base" SET b = 'z' WHERE CURRENT OF %1)", nullptr},
        WriteCase{"PublicSynonymWritten", R"(SELECT * FROM "%1"."pos_base" ORDER BY a)", true,
                  R"(UPDATE pos_pub SET b = 'z' WHERE CURRENT OF %1)", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A cursor the user declared in a transaction block is PostgreSQL's own.
TEST_F(Relations, AUsersOwnCursorPassesUnchanged)
{
    const QString base = qualified(QStringLiteral("pos_base"));
    for (const QString& statement :
         {QStringLiteral("BEGIN"), QStringLiteral("DECLARE mine CURSOR FOR SELECT * FROM %1 ORDER BY a FOR UPDATE").arg(base),
          QStringLiteral("FETCH 2 FROM mine"), QStringLiteral("UPDATE %1 SET b = 'z' WHERE CURRENT OF mine").arg(base),
          QStringLiteral("COMMIT")}) {
        EXPECT_TRUE(SQL_SUCCEEDED(execDirect(editor.change, statement)))
            << statement.toStdString() << ": " << diagnostic(editor.change).toStdString();
        D::SQLFreeStmt(editor.change, SQL_CLOSE);
    }
    EXPECT_EQ(baseRows(), "1|x\n2|z");
}

namespace {

// What a caller sees of a result: its columns' descriptions, and each row's
// bookmark and values as text.
QStringList seen(SQLHSTMT statement)
{
    QStringList lines;
    SQLSMALLINT columns = 0;
    D::SQLNumResultCols(statement, &columns);
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns + 1); ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        const SQLRETURN rc = D::SQLDescribeColW(statement, c, name, 256, &nameLength, &type, &size, &digits, &nullable);
        QString state;
        if (!SQL_SUCCEEDED(rc)) diagnostic(statement, &state);
        lines << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                     .arg(c).arg(D::fromWide(name, nameLength)).arg(type).arg(size).arg(digits).arg(nullable).arg(state);
    }
    SQLULEN fetched = 0;
    SQLUSMALLINT status[1] = {};
    while (SQL_SUCCEEDED(D::SQLExtendedFetch(statement, SQL_FETCH_NEXT, 0, &fetched, status))) {
        QStringList row;
        SQLINTEGER bookmark = 0;
        SQLLEN length = 0;
        D::SQLGetData(statement, 0, SQL_C_BOOKMARK, &bookmark, sizeof bookmark, &length);
        row << QString::number(bookmark);
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
            SQLWCHAR value[512] = {};
            const SQLRETURN rc = D::SQLGetData(statement, c, SQL_C_WCHAR, value, sizeof value, &length);
            row << (length == SQL_NULL_DATA ? QStringLiteral("<null>") : D::fromWide(value, -1)) + QString::number(rc);
        }
        lines << row.join(u'|');
    }
    return lines;
}

}  // namespace

// The identity read for positioned changes is invisible: a result read with
// row versions shows what the same statement shows read plainly.
TEST_F(Positioned, ARowVersionResultShowsWhatAPlainResultShows)
{
    const QString table = qualified(QStringLiteral("pos_every_type"));
    setUp(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
    setUp(QStringLiteral(
              "CREATE TABLE %1 (k integer, si smallint, bi bigint, n numeric(12, 3), r real, d double precision, "
              "bo boolean, c char(4), vc varchar(20), tx text, dt date, tm time, ts timestamp, tz timestamptz, "
              "iv interval, by bytea, u uuid, j json, jb jsonb, ar integer[], ip inet, mo money)")
              .arg(table));
    setUp(QStringLiteral("INSERT INTO %1 VALUES (1, -2, 9000000000, 12.345, 1.5, 2.25, true, 'ab', 'v''s', 'long text', "
                         "'2024-02-29', '13:14:15', '2024-02-29 13:14:15.5', '2024-02-29 13:14:15+02', '1 day 2 hours', "
                         "'\\x00ff', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{\"a\": 1}', '{\"b\": [2]}', '{1,2}', "
                         "'10.0.0.1', 12.5), (2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                         "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)")
              .arg(table));
    const QString select = QStringLiteral("SELECT * FROM %1 ORDER BY k").arg(table);
    ASSERT_TRUE(SQL_SUCCEEDED(editor.open(select, false)));
    const QStringList plain = seen(editor.result);
    ASSERT_TRUE(SQL_SUCCEEDED(editor.open(select, true)));
    const QStringList rowVersions = seen(editor.result);
    EXPECT_EQ(plain.size(), 22 + 1 + 2);
    EXPECT_EQ(rowVersions.join(u'\n').toStdString(), plain.join(u'\n').toStdString());
    D::SQLFreeStmt(editor.result, SQL_CLOSE);
    setUp(QStringLiteral("DROP TABLE %1").arg(table));
}
