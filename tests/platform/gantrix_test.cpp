// The connection pool against the private cluster through the real driver.
#include "platform/gantrix/connectstringbuilder.h"
#include "platform/gantrix/gantrix.h"
#include "platform/odbcdriver/connectstring.h"
#include "platform/odbcdriver/internalquery.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "support/testdb.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Gantrix;
namespace D = OdbcDriver;

// gtest finds this by the argument's type, so it has to stand in QString's namespace, outside the
// anonymous one. Failed comparisons then show readable text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The returned array is a temporary: its constData() stays valid until the end of the full
// expression, long enough for the call it is passed to.
QByteArray utf8(const QString& text) { return text.toUtf8(); }

// Reads the message of the DBC's current error through the pool's C interface.
QString errorMessage(int32_t dbc)
{
    // One byte longer than the length passed, and zeroed, so the text is terminated even when it
    // fills all 2048 bytes.
    char buffer[2049] = {};
    brivanewa_CopyErrMsg(brivanewa_DBCGetErr(dbc), buffer, 2048);
    return QString::fromUtf8(buffer);
}

// Gives each test its own pool and one unconnected DBC. Both are integer handles where 0 stands
// for none.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pool = brivanewa_CreateDBCPool(-1);
        ASSERT_NE(pool, 0);
        dbc = brivanewa_CreateDBC();
        ASSERT_NE(dbc, 0);
    }
    void TearDown() override
    {
        // Runs also after tests that ended the pool or the DBC themselves, and with 0 handles if
        // SetUp failed, so the destroy calls have to accept both. The DBC goes before its pool.
        brivanewa_DestroyDBC(dbc);
        brivanewa_DestroyDBCPool(pool);
    }
    // Connects the fixture's DBC to the test database and returns 1 on success, 0 on failure. With
    // prompt 0 no login is asked for; with 1 a missing password leads to the installed login
    // question. The empty text before prompt is the trace path, so nothing is traced.
    uint8_t connect(const QString& user, const QString& password, int32_t prompt = 0)
    {
        const auto& db = TessaryTest::testDatabase();
        return brivanewa_DBCConnect(pool, dbc, "", "TESSARYODBC", utf8(db.serverNode()).constData(),
                                    utf8(db.database).constData(), utf8(user).constData(),
                                    utf8(password).constData(), "", prompt, 0, WA_DBC_EXCL_AUTOCOMMIT_OFF);
    }
    uint8_t connect() { return connect(TessaryTest::testDatabase().user, TessaryTest::testDatabase().password); }
    QString value(const QString& query)
    {
        return D::lookupInternal(brivanewa_DBCHandle(dbc), query).value_or(QStringLiteral("<none>"));
    }

    int32_t pool = 0;
    int32_t dbc = 0;
};

}  // namespace

TEST(ConnectString, ValuesCannotAddKeywords)
{
    // The values hold the characters that end or quote a part of a connect string: semicolon,
    // closing brace and single quote. Put in unquoted, the user would add a UID keyword of its
    // own.
    LoginValues values;
    values.driver = "TESSARYODBC";
    values.server = parseServerNode("db.example:5433");
    values.database = "d}b";
    values.user = "u;UID=postgres's";
    values.password = "p}w;x";
    QString error;
    const auto text = buildConnectString(values, &error);
    ASSERT_TRUE(text);
    // Parsed back with the driver's own parser, so the test checks what the driver will see rather
    // than how the text is quoted.
    const auto keys = D::parseConnectString(*text);
    EXPECT_EQ(keys.value("PWD"), "p}w;x");
    // The user travels as an option inside PQOPT, so no UID key may appear, neither a regular one
    // nor one from the user's text.
    EXPECT_FALSE(keys.contains("UID"));
    // PQOPT is a second quoted level: its text has to survive the connect string's quoting and
    // then its own.
    const auto options = D::parseConninfo(keys.value("PQOPT"));
    EXPECT_EQ(options.value("user"), "u;UID=postgres's");
    EXPECT_EQ(options.value("dbname"), "d}b");
    EXPECT_EQ(options.value("host"), "db.example");
    EXPECT_EQ(options.value("port"), "5433");
    EXPECT_EQ(options.value("application_name"), QString("Tessary %1").arg(QCoreApplication::applicationPid()));

    // A port with a semicolon in it is refused instead of quoted.
    values.server = parseServerNode("db:54;32");
    EXPECT_FALSE(buildConnectString(values, &error));
    // A valid server again, so the results below depend on the driver options alone.
    values.server = parseServerNode("db");
    values.driverOptions = "Fetch=50";
    EXPECT_TRUE(buildConnectString(values, &error)->contains(";Fetch=50;"));
    // Extra options are not all passed on: Fetch goes through between semicolons, SSLMode makes
    // the build fail.
    values.driverOptions = "SSLMode=disable";
    EXPECT_FALSE(buildConnectString(values, &error));
}

TEST_F(PoolTest, ConnectsWithTheTestRoleAndKeepsItsAttributes)
{
    // Set before there is a connection: the DBC keeps the values and applies them when it
    // connects.
    ASSERT_EQ(brivanewa_DBCSetAttr(dbc, AttrAutoCommit, 0), 1);
    ASSERT_EQ(brivanewa_DBCSetAttr(dbc, AttrTimeout, 0), 1);
    ASSERT_EQ(brivanewa_DBCSetAttr(dbc, AttrSqlMode, 3), 1);
    ASSERT_EQ(brivanewa_DBCSetAttr(dbc, AttrIsolation, 16), 1);
    // A refused value sets an error but leaves the stored isolation at 16, as the read after the
    // connect shows.
    EXPECT_EQ(brivanewa_DBCSetAttr(dbc, AttrIsolation, 3), 0);
    EXPECT_NE(brivanewa_GetErrId(brivanewa_DBCGetErr(dbc)), 0);

    ASSERT_EQ(connect(), 1) << errorMessage(dbc).toStdString();
    // The successful connect clears the error that the refused attribute left behind.
    EXPECT_EQ(brivanewa_GetErrId(brivanewa_DBCGetErr(dbc)), 0);
    EXPECT_NE(brivanewa_DBCHandle(dbc), nullptr);
    EXPECT_NE(brivanewa_DBCEnv(dbc), nullptr);
    int32_t read = 0;
    ASSERT_EQ(brivanewa_DBCGetAttr(dbc, AttrIsolation, &read), 1);
    EXPECT_EQ(read, 16);
    ASSERT_EQ(brivanewa_DBCGetAttr(dbc, AttrSqlMode, &read), 1);
    EXPECT_EQ(read, 3);
    // Asks the server itself, which shows that 16 reached the session and is not merely remembered
    // by the DBC.
    EXPECT_EQ(value("show transaction_isolation"), "repeatable read");
    EXPECT_EQ(value("select current_user"), TessaryTest::testDatabase().user);

    char buffer[30001];
    brivanewa_DBCGetServerNode(dbc, buffer, 30000);
    EXPECT_EQ(QString::fromUtf8(buffer), TessaryTest::testDatabase().serverNode());
    // The length counts characters without the terminator, so 3 gives the first three letters of
    // the user.
    brivanewa_DBCGetUser(dbc, buffer, 3);
    EXPECT_EQ(QString::fromUtf8(buffer), TessaryTest::testDatabase().user.left(3));

    SQLINTEGER unicode = 0;
    D::SQLGetConnectAttrW(brivanewa_DBCHandle(dbc), D::UnicodeDatabaseAttr, &unicode, 0, nullptr);
    EXPECT_EQ(unicode, 1);

    EXPECT_EQ(brivanewa_DBCDisconnect(pool, dbc), 1);
    EXPECT_EQ(brivanewa_DBCHandle(dbc), nullptr);
    // The first disconnect already gave up the driver handle, so a second one finds nothing to end
    // and returns 0.
    EXPECT_EQ(brivanewa_DBCDisconnect(pool, dbc), 0);
}

TEST_F(PoolTest, FirstConnectionReportsTheDriverDefaults)
{
    ASSERT_EQ(connect(), 1);
    int32_t isolation = 0, mode = 0;
    brivanewa_DBCGetAttr(dbc, AttrIsolation, &isolation);
    brivanewa_DBCGetAttr(dbc, AttrSqlMode, &mode);
    // No attribute was set before the connect, so these come from the driver. In ODBC, isolation 2
    // is read committed, PostgreSQL's usual default.
    EXPECT_EQ(isolation, 2);
    EXPECT_EQ(mode, 1);
}

TEST_F(PoolTest, WrongPasswordGivesTheServersMessageWithoutThePassword)
{
    // Contains the real password behind a distinctive prefix, so finding it in a message cannot be
    // chance.
    const QString wrong = "Wrong-Secret-" + TessaryTest::testDatabase().password;
    EXPECT_EQ(connect(TessaryTest::testDatabase().user, wrong), 0);
    const int32_t error = brivanewa_DBCGetErr(dbc);
    EXPECT_EQ(brivanewa_GetErrId(error), ErrConnect);
    // The error carries two numbers: the pool's own id and the native one from the driver, which
    // is set here because the server refused the login.
    EXPECT_NE(brivanewa_GetNativeOdbcErr(error), 0);
    const QString message = errorMessage(dbc);
    EXPECT_TRUE(message.contains("password authentication failed")) << message.toStdString();
    EXPECT_FALSE(message.contains(wrong));
    // The refused connection keeps its handle for the driver's connect string.
    SQLWCHAR text[512] = {};
    SQLSMALLINT bytes = 0;
    // Record 0 is the header of the diagnostics. The buffer size goes in as bytes and the length
    // comes back as bytes, hence the halving below for two-byte characters.
    ASSERT_EQ(D::SQLGetDiagFieldW(SQL_HANDLE_DBC, brivanewa_DBCHandle(dbc), 0, D::ConnectStringField, text,
                                  sizeof text, &bytes),
              SQL_SUCCESS);
    const QString keys = D::fromWide(text, bytes / 2);
    EXPECT_TRUE(keys.startsWith(";UID=" + TessaryTest::testDatabase().user + ";PWD=")) << keys.toStdString();
    EXPECT_FALSE(keys.contains(wrong));
}

TEST_F(PoolTest, ARefusedLoginNamesTheUserAsTheServerWroteIt)
{
    EXPECT_EQ(connect("No;such]user", "wrong"), 0);
    // The name must read as it was typed, with no trace of the quoting its semicolon and bracket
    // needed on the way.
    const QString message = errorMessage(dbc);
    EXPECT_TRUE(message.contains("password authentication failed for user \"No;such]user\"")) << message.toStdString();
}

TEST_F(PoolTest, UserNameWithSemicolonConnectsAsExactlyThatUser)
{
    const QString user = "Semi;UID=postgres;x";
    const QString password = "p;w}d'1";
    // A run that stopped early may have left the role behind, and CREATE ROLE would then fail.
    TessaryTest::adminSql("DROP ROLE IF EXISTS \"Semi;UID=postgres;x\"");
    // SQL doubles the single quote, so d''1 here is the d'1 of the password above.
    TessaryTest::adminSql("CREATE ROLE \"Semi;UID=postgres;x\" LOGIN PASSWORD 'p;w}d''1'");
    ASSERT_EQ(connect(user, password), 1) << errorMessage(dbc).toStdString();
    // Had ";UID=postgres" been read as a keyword, the session would belong to postgres instead.
    EXPECT_EQ(value("select current_user"), user);
    EXPECT_EQ(value("select current_database()"), TessaryTest::testDatabase().database);
    brivanewa_DBCDisconnect(pool, dbc);
    TessaryTest::adminSql("DROP ROLE \"Semi;UID=postgres;x\"");
}

// Installs a login question for the lifetime of this object.
class ScopedLoginQuestion {
public:
    // Installing returns the question that was there before. The destructor puts it back, so
    // nested objects restore in reverse order and no question outlives the locals it captured.
    explicit ScopedLoginQuestion(AskLogin ask) : previous_(installLoginQuestion(std::move(ask))) {}
    ~ScopedLoginQuestion() { installLoginQuestion(std::move(previous_)); }

private:
    AskLogin previous_;
};

TEST_F(PoolTest, MissingPasswordIsAskedForAndACancelCarriesNoNativeError)
{
    const auto& db = TessaryTest::testDatabase();
    QList<LoginQuestion> asked;
    // Empty means the user cancelled. The question captures it by reference, so filling it later
    // makes the same question answer with a login.
    std::optional<Login> answer;
    ScopedLoginQuestion question([&](const LoginQuestion& q) {
        asked.append(q);
        return answer;
    });
    // An empty password together with prompt 1 triggers the question. The 4711 is an arbitrary
    // owner window that has to arrive there unchanged.
    EXPECT_EQ(brivanewa_DBCConnect(pool, dbc, "", "TESSARYODBC", utf8(db.serverNode()).constData(),
                                   utf8(db.database).constData(), utf8(db.user).constData(), "", "", 1, 4711,
                                   WA_DBC_EXCL),
              0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].user, db.user);
    EXPECT_EQ(asked[0].database, db.database);
    EXPECT_EQ(asked[0].serverNode, db.serverNode());
    EXPECT_EQ(asked[0].ownerWindow, 4711);
    const int32_t error = brivanewa_DBCGetErr(dbc);
    EXPECT_EQ(brivanewa_GetErrId(error), ErrCancelled);
    // A cancel has no native error, which tells it from a login the server refused.
    EXPECT_EQ(brivanewa_GetNativeOdbcErr(error), 0);

    answer = Login{db.user, db.password, db.database, db.serverNode()};
    ASSERT_EQ(connect(db.user, "", 1), 1) << errorMessage(dbc).toStdString();
    char buffer[30001];
    // The DBC reports the password from the answer, not the empty one passed to the connect.
    brivanewa_DBCGetPassword(dbc, buffer, 30000);
    EXPECT_EQ(QString::fromUtf8(buffer), db.password);
}

TEST_F(PoolTest, AConnectWithoutParametersGoesWhereTheLoginSays)
{
    const auto& db = TessaryTest::testDatabase();
    QList<LoginQuestion> asked;
    ScopedLoginQuestion question([&](const LoginQuestion& q) {
        asked.append(q);
        return std::optional(Login{db.user, db.password, db.database, db.serverNode()});
    });
    // Only the driver is named; server, database, user and password all come from the answer.
    ASSERT_EQ(brivanewa_DBCConnect(pool, dbc, "", "TESSARYODBC", "", "", "", "", "", 1, 0, WA_DBC_EXCL), 1)
        << errorMessage(dbc).toStdString();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].serverNode.isEmpty());
    EXPECT_TRUE(asked[0].database.isEmpty());
    EXPECT_EQ(value("select current_database()"), db.database);
    // The port is asked of the server, which proves that the connection went where the login said.
    EXPECT_EQ(value("select inet_server_port()::text"), QString::number(db.port));
    char buffer[30001];
    // The DBC takes over the login's server and database in place of the empty values it was
    // called with.
    brivanewa_DBCGetServerNode(dbc, buffer, 30000);
    EXPECT_EQ(QString::fromUtf8(buffer), db.serverNode());
    brivanewa_DBCGetServerDb(dbc, buffer, 30000);
    EXPECT_EQ(QString::fromUtf8(buffer), db.database);
}

TEST_F(PoolTest, WithoutALoginQuestionAMissingLoginEndsAsCancelled)
{
    // An empty function means there is nobody to ask. The connect then ends as a cancel would.
    ScopedLoginQuestion none{AskLogin()};
    EXPECT_EQ(connect(TessaryTest::testDatabase().user, "", 1), 0);
    EXPECT_EQ(brivanewa_GetErrId(brivanewa_DBCGetErr(dbc)), ErrCancelled);
}

TEST_F(PoolTest, PoolOrConnectionEndedDuringTheLoginFailsTheConnectCleanly)
{
    const auto& db = TessaryTest::testDatabase();
    // A login that would work, so a failure below can come only from the handle that ended
    // meanwhile.
    const Login login{db.user, db.password, db.database, db.serverNode()};
    {
        ScopedLoginQuestion question([&](const LoginQuestion&) {
            // Runs in the middle of the connect, so the pool has to be looked up again after the
            // answer. The DBC still exists and carries the invalid handle error.
            brivanewa_DestroyDBCPool(pool);
            return std::optional(login);
        });
        EXPECT_EQ(connect(login.user, "", 1), 0);
        EXPECT_EQ(brivanewa_GetErrId(brivanewa_DBCGetErr(dbc)), ErrInvalidHandle);
        EXPECT_EQ(brivanewa_DBCHandle(dbc), nullptr);
    }
    // The first pool is gone, so the second case needs a new one, which TearDown then destroys.
    pool = brivanewa_CreateDBCPool(-1);
    ScopedLoginQuestion question([&](const LoginQuestion&) {
        // Here the DBC ends during its own login. Only the return value and the missing driver
        // handle are checked, as its error belonged to the DBC.
        brivanewa_DestroyDBC(dbc);
        return std::optional(login);
    });
    EXPECT_EQ(connect(login.user, "", 1), 0);
    EXPECT_EQ(brivanewa_DBCHandle(dbc), nullptr);
}

TEST_F(PoolTest, TraceHoldsStatementsWithTheirPasswordsMasked)
{
    QTemporaryDir dir;
    const QString tracePath = dir.filePath("trace.log");
    const auto& db = TessaryTest::testDatabase();
    ASSERT_EQ(brivanewa_DBCConnect(pool, dbc, "", "TESSARYODBC", utf8(db.serverNode()).constData(),
                                   utf8(db.database).constData(), utf8(db.user).constData(),
                                   utf8(db.password).constData(), utf8(tracePath).constData(), 0, 0, WA_DBC_EXCL),
              1)
        << errorMessage(dbc).toStdString();
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(D::SQLAllocStmt(brivanewa_DBCHandle(dbc), &stmt), SQL_SUCCESS);
    // Returns a string that the caller keeps in a variable, because the driver calls take a
    // pointer to writable characters.
    auto wide = [](const char* sql) { return D::toWide(QString::fromUtf8(sql)); };
    for (const char* sql : {R"(DROP ROLE IF EXISTS "TraceRole")", R"(CREATE ROLE "TraceRole" NOLOGIN)",
                            R"(ALTER ROLE "TraceRole" PASSWORD 'secret')"}) {
        std::u16string text = wide(sql);
        EXPECT_TRUE(SQL_SUCCEEDED(D::SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQL_NTS))) << sql;
    }
    // A dollar-quoted password has to be masked too; the trace shows it as '*****', like one in
    // single quotes.
    std::u16string prepared = wide(R"(ALTER ROLE "TraceRole" PASSWORD $$secret$$ VALID UNTIL 'infinity')");
    ASSERT_EQ(D::SQLPrepareW(stmt, reinterpret_cast<SQLWCHAR*>(prepared.data()), SQL_NTS), SQL_SUCCESS);
    EXPECT_EQ(D::SQLExecute(stmt), SQL_SUCCESS);
    std::u16string drop = wide(R"(DROP ROLE "TraceRole")");
    EXPECT_EQ(D::SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(drop.data()), SQL_NTS), SQL_SUCCESS);
    D::SQLFreeHandle(SQL_HANDLE_STMT, stmt);

    QFile file(tracePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The trace is readable and writable for its owner only. Qt reports the owner's rights a
    // second time as those of the current user.
    EXPECT_EQ(file.permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    const QString trace = QString::fromUtf8(file.readAll());
    const QStringList lines = trace.split(u'\n', Qt::SkipEmptyParts);
    // Three direct statements, one prepare, one execute and the final drop make six lines; the
    // connect itself adds none.
    ASSERT_EQ(lines.size(), 6) << trace.toStdString();
    EXPECT_TRUE(lines[2].endsWith(R"(execute direct rc=0 ALTER ROLE "TraceRole" PASSWORD '*****')")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(R"(prepare rc=0 ALTER ROLE "TraceRole" PASSWORD '*****' VALID UNTIL 'infinity')"));
    EXPECT_TRUE(lines[4].endsWith(R"(execute rc=0 ALTER ROLE "TraceRole" PASSWORD '*****' VALID UNTIL 'infinity')"));
    // The blanks on both sides keep a handle from matching as the beginning of a longer one.
    const QString connection = QStringLiteral(" dbc=0x%1 ").arg(quintptr(brivanewa_DBCHandle(dbc)), 0, 16);
    for (const QString& line : lines) {
        // The first word of a line is its time, in ISO form with milliseconds.
        EXPECT_TRUE(QDateTime::fromString(line.section(u' ', 0, 0), Qt::ISODateWithMs).isValid()) << line.toStdString();
        EXPECT_TRUE(line.contains(connection)) << line.toStdString();
    }
    EXPECT_FALSE(trace.contains("secret"));
    EXPECT_FALSE(trace.contains(db.password));
}

// The pool's connections read results block by block: a result of ten
// million rows opens without being read whole, so its row count is unknown.
// Memory and time are measured by bench/fetch_bench.
TEST_F(PoolTest, TenMillionRowsOpenWithoutBeingReadWhole)
{
    ASSERT_EQ(connect(), 1);
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    ASSERT_EQ(D::SQLAllocStmt(brivanewa_DBCHandle(dbc), &stmt), SQL_SUCCESS);
    std::u16string text = D::toWide("select g, 'row ' || g, g * 2.5 from generate_series(1, 10000000) g");
    // The length is given in characters here, not as SQL_NTS.
    ASSERT_EQ(D::SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), static_cast<SQLINTEGER>(text.size())),
              SQL_SUCCESS);
    SQLLEN rows = 0;
    D::SQLRowCount(stmt, &rows);
    // -1 is the driver's answer for a count it does not know yet; a result read whole would give
    // 10000000.
    EXPECT_EQ(rows, -1);
    for (int i = 1; i <= 1000; ++i) {
        ASSERT_EQ(D::SQLFetch(stmt), SQL_SUCCESS);
        SQLINTEGER g = 0;
        D::SQLGetData(stmt, 1, SQL_C_SLONG, &g, 0, nullptr);
        ASSERT_EQ(g, i);
    }
    // Frees the statement with nearly all rows unread, which must not require fetching the rest.
    D::SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

// A server that takes the connection and never answers keeps one DBC
// waiting; the pool's other calls go on meanwhile, and the DBC may even end.
TEST_F(PoolTest, ADBCWaitingForItsServerHoldsUpNeitherTheOthersNorItsOwnEnd)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0, so the system picks a free one; getsockname below fills it in for the
    // connect.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const QByteArray silent = "127.0.0.1:" + QByteArray::number(ntohs(address.sin_port));

    const auto& db = TessaryTest::testDatabase();
    const int32_t waiting = brivanewa_CreateDBC();
    // The connect blocks, so it runs on its own thread. The lambda captures by reference, so the
    // locals it uses have to live until the result is collected.
    auto connected = std::async(std::launch::async, [&] {
        return brivanewa_DBCConnect(pool, waiting, "", "TESSARYODBC", silent.constData(), utf8(db.database).constData(),
                                    utf8(db.user).constData(), utf8(db.password).constData(), "", 0, 0,
                                    WA_DBC_EXCL_AUTOCOMMIT_OFF);
    });
    // The driver is inside its connect once the server has the connection.
    const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);

    // Uses the same pool while the other connect is still waiting; a lock held across that connect
    // would block here.
    EXPECT_EQ(connect(), 1) << errorMessage(dbc).toStdString();
    EXPECT_EQ(value("select 6 * 7"), "42");
    // Ends the DBC while its connect is still in the driver, so the call must not wait for the
    // silent server.
    brivanewa_DestroyDBC(waiting);
    ::close(accepted);
    ::close(listener);
    // Collected only after both sockets are closed, since that ends the driver's wait. The connect
    // then reports failure, as its DBC is gone.
    EXPECT_EQ(connected.get(), 0);
    EXPECT_EQ(brivanewa_DBCHandle(waiting), nullptr);
}
