// What the table generator costs a wide table: CREATE (written and run),
// reading the table back from the catalog, and ALTER with one rename
// (written and run), for 160 and 1,600 columns, the fastest of 3 rounds.
// Run through bench/run-plinthos, which starts a private cluster and hands
// its parameters over in the environment (PGHOST, PGPORT, PGUSER,
// PGPASSWORD, PGDATABASE). The last line printed is
//   plinthos: ms <t(1600)> scale ratio <(t(1600)/1600)/(t(160)/160)> peak MB <n>
#include "benchsession.h"
#include "failfast.h"
#include "fastest.h"
#include "platform/plinthos/plinthos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <stdexcept>

using namespace Plinthos;
using BenchSupport::Session;

namespace {

// Runs each statement of a generated script.
void run(BenchSupport::Session& session, const QString& script)
{
    for (const QString& statement : script.split(QStringLiteral("\r\n//\r\n")))
        session.execute(statement);
}

// One round on a table of `columns` columns of mixed types; milliseconds.
double round(Session& session, int columns)
{
    static const char* const types[][2] = {{"Integer", ""},  {"Varchar", "40"}, {"Fixed", "12,2"},
                                           {"Date", ""},     {"Char", "8"},     {"Boolean", ""}};
    const QString name = QStringLiteral("wide_%1").arg(columns);
    run(session, QStringLiteral("DROP TABLE IF EXISTS public.\"%1\"").arg(name));
    QElapsedTimer clock;
    clock.start();

    const std::int32_t table = table_new();
    table_setConnection(table, session.connection->hDbc(), session.connection->hEnv());
    table_setCaseSensitive(table, 1);
    table_setOwner(table, QStringLiteral("public"));
    table_setName(table, name);
    for (int i = 0; i < columns; ++i) {
        const std::int32_t c = table_addColumn(table);
        column_setName(c, QStringLiteral("column %1").arg(i));
        column_setDataType(c, QLatin1String(types[i % 6][0]));
        column_setDimension(c, QLatin1String(types[i % 6][1]));
        column_setKey(c, i == 0);
        column_setKeyPos(c, i == 0 ? 1 : 0);
    }
    run(session, table_genCreateStatement(table));

    const std::int32_t read = table_new();
    table_setConnection(read, session.connection->hDbc(), session.connection->hEnv());
    if (table_readTableDefinition(read, name, QStringLiteral("public"), 1) != 0 || table_columnCount(read) != columns)
        throw std::runtime_error("the table did not read back");
    table_setMode(read, 3);
    table_setAlterType(read, 0);
    table_setCaseSensitive(read, 1);
    const std::int32_t old = table_copy(read);
    column_setName(table_column(read, columns / 2), QStringLiteral("renamed"));
    const QString alter = table_genAlterStatement(read, old);
    if (!alter.contains(QLatin1String("RENAME COLUMN")) || alter.contains(QLatin1String("\r\n//\r\n")))
        throw std::runtime_error("the ALTER is not one rename");
    run(session, alter);
    const double ms = double(clock.nsecsElapsed()) / 1e6;

    for (const std::int32_t h : {table, read, old})
        table_delete(h);
    run(session, QStringLiteral("DROP TABLE public.\"%1\"").arg(name));
    return ms;
}

double fastest(Session& session, int columns)
{
    const double best = BenchSupport::fastestOf(3, [&] { return round(session, columns); });
    std::printf("%d columns: %.1f ms\n", columns, best);
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchSupport::failOnAnyQuestion("plinthos_bench");
    try {
        Session session;
        round(session, 16);  // warms the connection and the catalog caches
        const double small = fastest(session, 160);
        const double large = fastest(session, 1600);
        std::printf("plinthos: ms %.1f scale ratio %.2f peak MB %.1f\n", large, (large / 1600) / (small / 160),
                    BenchSupport::peakMegabytes());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plinthos_bench: %s\n", error.what());
        return 1;
    }
}
