// What the table editor costs a wide table: a table of 1,600 columns with a
// two-column key, and one of 160, each shown and then altered through the
// control (read by the generator, the editors refreshed), the fastest of 3
// rounds. Run through bench/run-tabledef, which starts a private cluster and
// hands its parameters over in the environment. The last line printed is
//   tabledef load 1600 columns: ms <t(1600)> scale ratio <t(1600)/t(160)> peak MB <n>
#include "benchsession.h"
#include "failfast.h"
#include "fastest.h"
#include "controls/design/table/tabledefinition.h"
#include "management/session/globalinfo.h"
#include "platform/plinthos/plinthos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <stdexcept>

using BenchSupport::Session;
using TessaryCDCon::TableDefinition;

namespace {

QString tableName(int columns)
{
    return QStringLiteral("WIDE_%1").arg(columns);
}

void createTable(Session& session, int columns)
{
    static const char* const types[] = {"integer", "varchar(40)", "numeric(12,2)", "date", "char(8)", "boolean"};
    QStringList definitions;
    for (int i = 0; i < columns; ++i)
        definitions.append(QStringLiteral("\"C%1\" %2").arg(i).arg(QLatin1String(types[i % 6])));
    definitions.append(QStringLiteral("PRIMARY KEY (\"C0\", \"C6\")"));
    session.execute(QStringLiteral("DROP TABLE IF EXISTS public.\"%1\"").arg(tableName(columns)));
    session.execute(QStringLiteral("CREATE TABLE public.\"%1\" (%2)").arg(tableName(columns), definitions.join(u',')));
}

// A control of its own connection (the control ends it), shown at 1000 × 700.
std::unique_ptr<TableDefinition> newControl(Session& session, const std::shared_ptr<TessaryMan::GlobalInfo>& info)
{
    std::shared_ptr<TessaryDBL::Connection> connection;
    if (!session.manager.getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                       connection))
        throw std::runtime_error("no connection for the control");
    auto control = std::make_unique<TableDefinition>();
    control->resize(1000, 700);
    control->setGlobalInfo(info);
    control->setConnection(connection);
    control->show();
    QCoreApplication::processEvents();
    return control;
}

// One round: the table shown in one control and altered in another; ms.
double round(Session& session, const std::shared_ptr<TessaryMan::GlobalInfo>& info, int columns)
{
    std::unique_ptr<TableDefinition> shown = newControl(session, info);
    std::unique_ptr<TableDefinition> altered = newControl(session, info);
    QElapsedTimer clock;
    clock.start();
    shown->initializeShowTable(tableName(columns), QStringLiteral("public"));
    altered->initializeAlterTable(tableName(columns), QStringLiteral("public"), TessaryMan::cmTable);
    QCoreApplication::processEvents();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    for (TableDefinition* control : {shown.get(), altered.get()}) {
        if (Plinthos::table_columnCount(control->tableDef()) != columns || Plinthos::table_keyCount(control->tableDef()) != 2)
            throw std::runtime_error("the table did not load");
    }
    return ms;
}

double fastest(Session& session, const std::shared_ptr<TessaryMan::GlobalInfo>& info, int columns)
{
    const double best = BenchSupport::fastestOf(3, [&] { return round(session, info, columns); });
    std::printf("%d columns: %.1f ms\n", columns, best);
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    BenchSupport::failOnAnyQuestion("tabledef_bench");
    try {
        Session session;
        createTable(session, 160);
        createTable(session, 1600);
        auto info = std::make_shared<TessaryMan::GlobalInfo>();
        round(session, info, 160);  // warms the connection and the catalog caches
        const double small = fastest(session, info, 160);
        const double large = fastest(session, info, 1600);
        std::printf("tabledef load 1600 columns: ms %.1f scale ratio %.2f peak MB %.1f\n", large, large / small,
                    BenchSupport::peakMegabytes());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tabledef_bench: %s\n", error.what());
        return 1;
    }
}
