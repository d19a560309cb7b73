#include "dbfixture.h"

#include "dblayer/column.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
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
    manager.getConnection(isoLevel, sqlMode, autoCommit, connection);
    return connection;
}

QString firstValue(const std::shared_ptr<Connection>& connection, const QString& query)
{
    Result result;
    result.setConnection(connection);
    if (!result.openResult(query, Internal) || !result.fetch() || result.noRows() || !result.getData())
        return QStringLiteral("<no value>");
    return result.column(1)->colValue();
}

int fetchRows(Result& result, int count)
{
    int rows = 0;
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
