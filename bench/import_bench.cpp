// What the table editor's column import costs a large user group: the import
// dialog reading the columns of a group that owns 100,000 columns (1,000
// tables of 100) and of one that owns 100, from the catalog query until the
// first page is in the grid, the fastest of 3 rounds. Each group signs in as
// itself. Run through bench/run-import, which starts a private cluster,
// creates both groups and hands the cluster's parameters over in the
// environment. The last line printed is
//   import first page 100000 columns: ms <t> scale ratio <t(100000)/t(100)> peak MB <n>
// Only the fetched rows are held, so the peak stays far below what all rows
// would take.
#include "benchsession.h"
#include "failfast.h"
#include "fastest.h"
#include "controls/design/table/frmimporttabledefinition.h"
#include "controls/query/results/resultgrid.h"
#include "management/session/globalinfo.h"
#include "platform/plinthos/plinthos.h"
#include "platform/sqleditor/tessarydsqlinput.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <stdexcept>

using TessaryCDCon::FrmImportTableDefinition;

namespace {

const QString password = QStringLiteral("bench");

QString groupName(int columns)
{
    return QStringLiteral("IMPORT_%1").arg(columns);
}

// The session of one group: its own connection manager, signed in as it.
// The manager hands every connection its protocol window.
struct GroupSession {
    PlatformSqlEditor::TessaryDSQLInput protocol;
    std::shared_ptr<TessaryMan::GlobalInfo> info = std::make_shared<TessaryMan::GlobalInfo>();
    std::shared_ptr<TessaryDBL::Connection> connection;

    explicit GroupSession(const QString& group)
    {
        auto manager = info->conMan();
        manager->setPoolingMode(TessaryDBL::WA_DBC_EXCL_AUTOCOMMIT_OFF);
        manager->setDriver(QStringLiteral("TESSARYODBC"));
        manager->setDbServer(QString::fromStdString(BenchSupport::env("PGHOST") + ":" + BenchSupport::env("PGPORT")));
        manager->setDataBase(QString::fromStdString(BenchSupport::env("PGDATABASE")));
        manager->setUid(group);
        manager->setPwd(password);
        manager->setProtWindow(&protocol);
        manager->setStatusVerbose(false);
        if (!manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn, connection))
            throw std::runtime_error("cannot sign in as " + group.toStdString());
    }
    ~GroupSession()
    {
        connection.reset();
        info->conMan()->disconnect();
    }
};

// One round: a new dialog reads the group's columns; ms until the first page
// is shown.
double round(GroupSession& session, int columns)
{
    const std::int32_t table = Plinthos::table_new();
    FrmImportTableDefinition dialog;
    dialog.setGlobalInfo(session.info);
    dialog.setConnection(session.connection);
    dialog.setTableDef(table);
    dialog.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    const bool found = dialog.importDefinitions(QStringLiteral("Columns"));
    QCoreApplication::processEvents();
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const int shown = dialog.resDefinitions().rowsShown();
    dialog.done(QDialog::Rejected);
    Plinthos::table_delete(table);
    if (!found || shown <= 0 || (columns > 1000 && shown >= columns))
        throw std::runtime_error("the first page of " + std::to_string(columns) + " columns was not read");
    return ms;
}

double fastest(int columns)
{
    GroupSession session(groupName(columns));
    round(session, columns);  // warms the connection and the catalog caches
    const double best = BenchSupport::fastestOf(3, [&] { return round(session, columns); });
    std::printf("%d columns: %.1f ms\n", columns, best);
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    QApplication application(argc, argv);
    BenchSupport::failOnAnyQuestion("import_bench");
    try {
        const double small = fastest(100);
        const double large = fastest(100000);
        std::printf("import first page 100000 columns: ms %.1f scale ratio %.2f peak MB %.1f\n", large,
                    large / small, BenchSupport::peakMegabytes());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "import_bench: %s\n", error.what());
        return 1;
    }
}
