/*
 * Gives the database tests a ready session and short ways to run SQL and read results through it.
 * Constructing a session only points the manager at the test database and the protocol window;
 * open() makes the first connection, and further ones come from the same manager or its pool. The
 * free functions work on whichever connection or result they are given.
 */
#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "platform/gantrix/gantrix.h"
#include "support/testconnections.h"

namespace DblTest {

using namespace TessaryDBL;

Session::Session(const QString& password)
{
    TessaryTest::useTestDatabase(manager, TessaryTest::testDatabase().user, password);
    manager.setProtWindow(&protocol);
}

Session::Session() : Session(TessaryTest::testDatabase().password) {}

Session::~Session()
{
    // Disconnects while the protocol window still exists: members are destroyed in reverse order,
    // so protocol goes before the manager that was given its address.
    first.reset();
    manager.disconnect();
}

bool Session::open()
{
    return manager.getConnection(Committed, Internal, AutoCommitOn, first);
}

std::shared_ptr<Connection> Session::another(int isoLevel, int sqlMode, int autoCommit)
{
    std::shared_ptr<Connection> connection;
    // The result is not returned; callers check hDbc() to see whether it connected.
    manager.getConnection(isoLevel, sqlMode, autoCommit, connection);
    return connection;
}

std::shared_ptr<Connection> Session::withBlockRows(int rows)
{
    if (rows == 1000)
        return another(Committed, Internal, AutoCommitOn);
    using namespace Gantrix;
    const auto& db = TessaryTest::testDatabase();
    const QByteArray options = QStringLiteral("Fetch=%1").arg(rows).toUtf8();
    const std::int32_t dbc = brivanewa_CreateDBC();
    // The attributes are set before connecting, and the chain stops at the first step that fails.
    const bool connected = dbc != 0 && brivanewa_DBCSetAttr(dbc, AttrAutoCommit, AutoCommitOn) &&
                           brivanewa_DBCSetAttr(dbc, AttrSqlMode, Internal) &&
                           brivanewa_DBCSetAttr(dbc, AttrIsolation, Committed) &&
                           brivanewa_DBCConnect(manager.poolHandle(), dbc, options.constData(), "TESSARYODBC",
                                                db.serverNode().toUtf8().constData(), db.database.toUtf8().constData(),
                                                db.user.toUtf8().constData(), db.password.toUtf8().constData(), "", 0,
                                                0, Gantrix::WA_DBC_EXCL_AUTOCOMMIT_OFF) == 1;
    if (!connected) {
        brivanewa_DestroyDBC(dbc);
        return nullptr;
    }
    auto connection = std::make_shared<Connection>();
    connection->setWaDBCPool(manager.poolHandle());
    connection->setWaDBC(dbc);
    // This connection bypasses getConnection, so the Unicode setting is copied from the first one,
    // or is false without it.
    connection->setUnicodeDatabase(first && first->unicodeDatabase());
    return connection;
}

QString firstValue(const std::shared_ptr<Connection>& connection, const QString& query)
{
    Result result;
    result.setConnection(connection);
    // A fetch past the end can succeed with noRows() set, so both are checked before the data is
    // read.
    if (!result.openResult(query, Internal) || !result.fetch() || result.noRows() || !result.getData())
        return QStringLiteral("<no value>");
    return result.column(1)->colValue();
}

int fetchRows(Result& result, int count)
{
    int rows = 0;
    // The count is tested first, so no row beyond it is fetched.
    while (rows < count && result.fetch() && !result.noRows())
        ++rows;
    return rows;
}

bool execute(const std::shared_ptr<Connection>& connection, const QString& sql)
{
    Functions functions;
    functions.setConnection(connection);
    functions.setAsyncExecution(false);
    return functions.fullExecDirectStmt(sql, Internal);
}

ScriptedKeyState::ScriptedKeyState(std::function<bool()> escapeAfter)
    : escapeAfter_(std::move(escapeAfter))
    , previous_(installKeyState(this))
{
}

ScriptedKeyState::~ScriptedKeyState()
{
    // Puts back the key state found at construction, so nested ones must end in reverse order.
    installKeyState(previous_);
}

void PrintTo(const Value& value, std::ostream* out)
{
    *out << (value.isNull ? "NULL " : "") << '"' << value.text.left(40).toStdString() << '"';
}

Row valuesOf(const TessaryDBL::Result& result)
{
    Row row;
    for (const auto& column : result.columns())
        row.push_back({column->colValue(), column->colIsNull()});
    return row;
}

}  // namespace DblTest
