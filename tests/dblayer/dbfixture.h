#pragma once

#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "dblayer/keystate.h"
#include "platform/sqleditor/tessarydsqlinput.h"

#include <QString>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

namespace TessaryDBL {
class Result;
}

namespace DblTest {

// One session on the private test database: a connection manager with a
// protocol window, and its first connection.
struct Session {
    TessaryDBL::Connections manager;
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryDBL::Connection> first;

    // Sets the parameters of the test database (password as given).
    explicit Session(const QString& password);
    Session();
    ~Session();

    // Opens the first connection; false when it fails.
    bool open();
    std::shared_ptr<TessaryDBL::Connection> another(int isoLevel, int sqlMode, int autoCommit);
    // A new connection of the session's pool, in auto commit, whose driver
    // reads results in blocks of `rows` rows: the workbench's own connect
    // string for its 1,000, Fetch=`rows` added to it for any other; null when
    // it does not connect. Call open() first.
    std::shared_ptr<TessaryDBL::Connection> withBlockRows(int rows);
};

// Runs SQL through a fresh Functions object on `connection`, synchronously.
bool execute(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& sql);

// The first column of the first row of `query` as text, "<no value>" when
// there is none.
QString firstValue(const std::shared_ptr<TessaryDBL::Connection>& connection, const QString& query);

// A column's value as a read left it: its text, and whether it is NULL.
struct Value {
    QString text;
    bool isNull = false;
    bool operator==(const Value&) const = default;
};
using Row = std::vector<Value>;
void PrintTo(const Value& value, std::ostream* out);

// The values every column of `result` holds.
Row valuesOf(const TessaryDBL::Result& result);

// Fetches up to `count` rows of `result`; how many came.
int fetchRows(TessaryDBL::Result& result, int count);

// A key state whose Escape goes down once `escapeAfter` reports true.
class ScriptedKeyState : public TessaryDBL::KeyState {
public:
    explicit ScriptedKeyState(std::function<bool()> escapeAfter);
    ~ScriptedKeyState() override;
    bool escapeDown() override { return escapeAfter_(); }
    bool isInFront(QWidget*) override { return true; }

private:
    std::function<bool()> escapeAfter_;
    TessaryDBL::KeyState* previous_;
};

}  // namespace DblTest
