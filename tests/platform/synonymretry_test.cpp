// Public synonyms written with their owner, and the pool's session settings,
// on the private cluster through the real driver.
#include "driverconnection.h"

#include "platform/gantrix/gantrix.h"
#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

namespace D = OdbcDriver;
namespace G = Gantrix;
using DriverTest::execDirect;

namespace {

// A fatal check returns from this helper alone, so a caller goes on even when the mode was not
// set. The value travels in the pointer argument itself, as ODBC expects of integer attributes.
void setAutoCommit(SQLHDBC dbc, bool on)
{
    ASSERT_TRUE(SQL_SUCCEEDED(D::SQLSetConnectAttrW(
        dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0)));
}

// A table with rows 1..3 and a public synonym SYNRETRY for it, created
// through the layer like a user's statements, on a connection in the
// workbench's declare/fetch mode.
class PublicSynonymTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed check here skips the test body, but TearDown still runs.
        ASSERT_TRUE(connection.connect(";UseDeclareFetch=1;Fetch=1000"));
        dbc = connection.handle();
        statement = connection.statement();
        // The CREATE statements below fail on a name already taken, so what an interrupted run
        // left behind has to go first.
        dropAll();
        run("CREATE TABLE synretry_base (id integer, v text)");
        run("INSERT INTO synretry_base VALUES (1, 'one'), (2, 'two'), (3, 'three')");
        run(R"(CREATE PUBLIC SYNONYM "SYNRETRY" FOR synretry_base)");
        // The tables above were created without a schema and so landed in the current one. Its
        // name is the owner that %O stands for.
        owner = value("SELECT current_schema()");
    }
    void TearDown() override
    {
        // With autocommit off the drops below would stay in an open transaction and be lost with
        // the connection, so this comes first.
        setAutoCommit(dbc, true);
        dropAll();
    }
    void dropAll()
    {
        for (const char* text : {R"(DROP PUBLIC SYNONYM "SYNRETRY")", R"(DROP PUBLIC SYNONYM "SYNRETRY_ONLY")",
                                 R"(DROP TABLE IF EXISTS "SYNRETRY")", "DROP TABLE IF EXISTS synretry_base"}) {
            // The result is ignored on purpose: DROP PUBLIC SYNONYM has no IF EXISTS here and
            // fails when a test never made that synonym.
            execDirect(statement, QString::fromUtf8(text));
            // One statement handle serves all the texts, so whatever result is open on it is
            // closed before the next one runs.
            D::SQLFreeStmt(statement, SQL_CLOSE);
        }
    }
    void run(const QString& text)
    {
        // As a fatal check it ends just this helper; the calling test carries on with its next
        // line.
        ASSERT_TRUE(SQL_SUCCEEDED(execDirect(statement, text))) << text.toStdString();
        D::SQLFreeStmt(statement, SQL_CLOSE);
    }
    // A missing value comes back as a marker text, so a comparison fails readably instead of an
    // empty optional being read.
    QString value(const QString& query) { return D::lookupInternal(dbc, query).value_or(QStringLiteral("<none>")); }
    // `text` with %O standing for the quoted owner.
    QString withOwner(const char* text) const
    {
        // The quotes keep the owner's case: with the owner Abc, %O."SYNRETRY" becomes
        // "Abc"."SYNRETRY".
        return QString::fromUtf8(text).replace(QStringLiteral("%O"), u'"' + owner + u'"');
    }
    // Returns the code of the step that failed: a refused prepare is handed back as it is and
    // nothing is executed.
    SQLRETURN prepareAndExecute(const QString& text)
    {
        // The buffer is a named variable because SQLPrepareW needs a writable pointer. Its length
        // is passed along, so the call does not depend on a terminator.
        std::u16string wide = D::toWide(text);
        const SQLRETURN rc = D::SQLPrepareW(statement, reinterpret_cast<SQLWCHAR*>(wide.data()), SQLINTEGER(wide.size()));
        return SQL_SUCCEEDED(rc) ? D::SQLExecute(statement) : rc;
    }
    // The caller sees a clean success: no record of the failed try.
    void expectNoRecords()
    {
        // Five characters of SQLSTATE and the terminator.
        SQLWCHAR state[6] = {};
        EXPECT_EQ(D::SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state, nullptr, nullptr, 0, nullptr), SQL_NO_DATA)
            << D::fromWide(state, 5).toStdString();
    }
    // The first column of the next row of the statement's result.
    QString fetchedText()
    {
        // Helpers that return a value cannot use fatal checks, so a missing row is reported as a
        // text that no case expects.
        if (!SQL_SUCCEEDED(D::SQLFetch(statement))) return QStringLiteral("<no row>");
        SQLWCHAR buffer[64] = {};
        SQLLEN length = 0;
        // The buffer size counts bytes, not characters: 128 here, room for 63 UTF-16 units and the
        // terminator.
        D::SQLGetData(statement, 1, SQL_C_WCHAR, buffer, sizeof buffer, &length);
        return D::fromWide(buffer, -1);
    }

    // The two handles below come from this connection, and TearDown does not free them.
    DriverTest::DriverConnection connection;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    QString owner;
};

// One statement to run through the synonym. A null `read` marks a statement that changes rows: the
// test then expects a row count of 1 instead of a fetched value.
struct SynonymCase {
    const char* name;
    const char* text;    // %O: the owner
    const char* read;    // the first value the statement reads, or nullptr
    const char* after;   // the table's rows once committed (after an earlier insert of row 4)
    bool prepared = false;
};

// GoogleTest finds this by argument lookup and prints the case's name in failures, rather than the
// raw bytes of the struct.
void PrintTo(const SynonymCase& c, std::ostream* out) { *out << c.name; }

// How the statements before and after the synonym's are committed.
enum class Committing { AutoCommit, AutoCommitOff, UsersBegin };

// Gives the second half of a generated test name, so the texts must differ from each other and
// hold just letters and digits.
std::string name(Committing committing)
{
    switch (committing) {
    case Committing::AutoCommit: return "AutoCommit";
    case Committing::AutoCommitOff: return "AutoCommitOff";
    case Committing::UsersBegin: return "UsersBegin";
    }
    return {};
}

// Runs on the fixture's table and synonym, once for each pairing of a statement with a way of
// committing.
class OwnerQualifiedSynonym : public PublicSynonymTest,
                              public ::testing::WithParamInterface<std::tuple<SynonymCase, Committing>> {};

}  // namespace

// Row 4 goes in before the statement under test, in the same transaction unless autocommit is on.
// If the layer's second try rolled back more than its own failed attempt, that row would be
// missing from the final list.
TEST_P(OwnerQualifiedSynonym, RunsThroughThePublicSynonymKeepingEarlierStatements)
{
    const auto& [c, committing] = GetParam();
    setAutoCommit(dbc, committing != Committing::AutoCommitOff);
    // The user's own BEGIN is sent while the connection stays in autocommit mode, so the layer has
    // to notice a transaction it did not open.
    if (committing == Committing::UsersBegin) run("BEGIN");
    run("INSERT INTO synretry_base VALUES (4, 'four')");
    const QString text = withOwner(c.text);
    ASSERT_TRUE(SQL_SUCCEEDED(c.prepared ? prepareAndExecute(text) : execDirect(statement, text))) << text.toStdString();
    // This has to come before the fetch or the row count, because an ODBC call on the handle
    // clears the records of the call before it.
    expectNoRecords();
    if (c.read) {
        EXPECT_EQ(fetchedText(), c.read);
    } else {
        SQLLEN count = 0;
        D::SQLRowCount(statement, &count);
        EXPECT_EQ(count, 1);
    }
    // The cursor is closed before the transaction ends, and the handle is then free for the COMMIT
    // below.
    D::SQLFreeStmt(statement, SQL_CLOSE);
    if (committing == Committing::AutoCommitOff) {
        ASSERT_TRUE(SQL_SUCCEEDED(D::SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT)));
    }
    if (committing == Committing::UsersBegin) run("COMMIT");
    // The rows are read outside the test's connection, so they show what was really committed and
    // not what the open session sees.
    EXPECT_EQ(TessaryTest::adminSql(QStringLiteral("SELECT string_agg(id || ':' || v, ',' ORDER BY id) FROM \"%1\".synretry_base").arg(owner)),
              c.after);
}

// Five statements times three ways of committing make 15 tests, with names such as
// PreparedUpdateUsersBegin.
INSTANTIATE_TEST_SUITE_P(
    SelectUpdateDelete, OwnerQualifiedSynonym,
    ::testing::Combine(
        ::testing::Values(
            SynonymCase{"Select", R"(SELECT "SYNRETRY".v FROM %O."SYNRETRY" WHERE %O."SYNRETRY".id = 2)", "two",
                        "1:one,2:two,3:three,4:four"},
            SynonymCase{"Update", R"(UPDATE %O."SYNRETRY" SET v = 'new' WHERE id = 2)", nullptr,
                        "1:one,2:new,3:three,4:four"},
            SynonymCase{"Delete", R"(DELETE %O."SYNRETRY" WHERE id = 2)", nullptr, "1:one,3:three,4:four"},
            SynonymCase{"PreparedSelect", R"(SELECT v FROM %O."SYNRETRY" WHERE id = 3)", "three",
                        "1:one,2:two,3:three,4:four", true},
            SynonymCase{"PreparedUpdate", R"(UPDATE %O."SYNRETRY" SET v = 'new' WHERE id = 2)", nullptr,
                        "1:one,2:new,3:three,4:four", true}),
        ::testing::Values(Committing::AutoCommit, Committing::AutoCommitOff, Committing::UsersBegin)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + name(std::get<1>(info.param)); });

// The owner has a real table named like the synonym. Row 2 reads "two" through the synonym but
// "the owner's table" in the table, so the fetched text tells which one was used.
TEST_F(PublicSynonymTest, ATableOfTheOwnerIsReadAsItselfBesideARewrittenSynonym)
{
    run(R"(CREATE TABLE "SYNRETRY" (id integer, v text))");
    run(R"(INSERT INTO "SYNRETRY" VALUES (2, 'the owner''s table'))");
    run(R"(CREATE PUBLIC SYNONYM "SYNRETRY_ONLY" FOR synretry_base)");
    // The second text needs a rewrite for SYNRETRY_ONLY alone. Its subquery gives the highest id
    // below 3, which is 2, and the outer name must still mean the owner's table.
    for (const char* text : {R"(SELECT v FROM %O."SYNRETRY" WHERE id = 2)",
                             R"(SELECT v FROM %O."SYNRETRY" WHERE id = (SELECT max(id) FROM %O."SYNRETRY_ONLY" WHERE id < 3))"}) {
        ASSERT_TRUE(SQL_SUCCEEDED(execDirect(statement, withOwner(text)))) << text;
        EXPECT_EQ(fetchedText(), "the owner's table") << text;
        D::SQLFreeStmt(statement, SQL_CLOSE);
    }
}

// The statement names one relation the synonym can explain and one that nothing can. The error
// must speak of the second, not of the synonym.
TEST_F(PublicSynonymTest, AMissingRelationBesideTheSynonymStillFailsAsItself)
{
    EXPECT_EQ(execDirect(statement, withOwner(R"(SELECT * FROM %O."SYNRETRY", %O.no_such_table_here)")), SQL_ERROR);
    SQLWCHAR state[6] = {};
    SQLWCHAR message[512] = {};
    D::SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state, nullptr, message, 512, nullptr);
    // PostgreSQL's SQLSTATE for an undefined table.
    EXPECT_EQ(D::fromWide(state, 5), "42P01");
    EXPECT_TRUE(D::fromWide(message, -1).contains("no_such_table_here")) << D::fromWide(message, -1).toStdString();
}

// A public synonym whose table and view are gone stands for nothing: a
// table made later in public under its name is not read in its place.
TEST_F(PublicSynonymTest, AStalePublicSynonymRewritesNothing)
{
    // CASCADE also drops what depends on the table.
    run("DROP TABLE synretry_base CASCADE");
    run(R"(CREATE TABLE public."SYNRETRY" (id integer, v text))");
    EXPECT_EQ(execDirect(statement, withOwner(R"(SELECT v FROM %O."SYNRETRY")")), SQL_ERROR);
    SQLWCHAR state[6] = {};
    D::SQLGetDiagRecW(SQL_HANDLE_STMT, statement, 1, state, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(D::fromWide(state, 5), "42P01");
    D::SQLFreeStmt(statement, SQL_CLOSE);
    // dropAll names SYNRETRY without a schema, so the table made in public is dropped here by its
    // full name.
    run(R"(DROP TABLE public."SYNRETRY")");
}

TEST(PoolSession, RunsWithoutJitCompilation)
{
    const auto& db = TessaryTest::testDatabase();
    const int32_t pool = G::brivanewa_CreateDBCPool(-1);
    const int32_t dbc = G::brivanewa_CreateDBC();
    ASSERT_EQ(G::brivanewa_DBCConnect(pool, dbc, "", "TESSARYODBC", db.serverNode().toUtf8().constData(),
                                   db.database.toUtf8().constData(), db.user.toUtf8().constData(),
                                   db.password.toUtf8().constData(), "", 0, 0, G::WA_DBC_EXCL_AUTOCOMMIT_OFF),
              1);
    // Asked on the pooled connection's own handle, since the setting belongs to the session and
    // not to the server.
    EXPECT_EQ(D::lookupInternal(G::brivanewa_DBCHandle(dbc), "SHOW jit"), "off");
    // The connection goes before the pool it was opened from.
    G::brivanewa_DestroyDBC(dbc);
    G::brivanewa_DestroyDBCPool(pool);
}
