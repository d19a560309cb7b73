// How fast the workbench finds a relation by name on a catalog of 100,000
// tables: the statements its windows send (the Table Definition's read, the
// Form Dialog's and a Visual Query box's columns, an index's kind, the SQL
// Dialog's check that a table exists), each for the name as the catalog
// spells it, in another letter case and for a name that does not exist,
// against the bare scan
//   SELECT oid FROM pg_class WHERE lower(relname) = lower('<name>')
// that reads every name. Run through bench/run-catalog-lookups, which starts
// a private cluster, creates TESSARY_BENCH_TABLE among 100,000 tables of
// schema TESSARY_BENCH_SCHEMA and hands both over in the environment.
//
// Each statement and the bare scan run in turns, 15 times, in one session
// that ran each once before; the fastest of each counts. The last line
// printed is
//   catalog lookups 100k: exact ms <slowest exact lookup> scan ratio <largest t(other case or missing)/t(bare scan)>
#include "benchsession.h"

#include "controls/query/visualquery/tablecolumns.h"
#include "dblayer/result.h"
#include "platform/plinthos/catalogreader.h"
#include "platform/sqldialect/sqltokens.h"
#include "util/catalognames.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

using TessaryUtil::RelationKind;

BenchSupport::Session* session = nullptr;

// Runs `statement` and reads every row; the number of rows, -1 when it failed.
int rowsOf(const QString& statement)
{
    TessaryDBL::Result result;
    result.setConnection(session->connection);
    if (!result.openResult(statement, TessaryDBL::Internal))
        return -1;
    int rows = 0;
    for (bool more = result.fetch() && !result.noRows(); more; more = result.fetch() && !result.noRows())
        ++rows;
    return rows;
}

struct Lookup {
    const char* what;
    // Looks `schema`.`name` up; whether it found the relation.
    std::function<bool(const QString& schema, const QString& name)> find;
};

bool foundRows(const QString& statement)
{
    const int rows = rowsOf(statement);
    if (rows < 0)
        throw std::runtime_error("a statement failed: " + statement.toStdString());
    return rows > 0;
}

const std::vector<Lookup> lookups = {
    {"table definition",
     [](const QString& schema, const QString& name) {
         return Plinthos::readTable(session->connection->hDbc(), name, schema, true).has_value();
     }},
    {"form dialog columns",
     [](const QString& schema, const QString& name) {
         return foundRows(QStringLiteral("SELECT mode, columnprivileges, columnname, datatype, codetype, len, dec, "
                                         "\"DEFAULT\" FROM domain.columns WHERE ")
                          + TessaryUtil::relationNamed(RelationKind::Table, schema, name));
     }},
    {"visual query box",
     [](const QString& schema, const QString& name) {
         return foundRows(TessaryQCon::CatalogColumnSource::columnQuery(schema, name));
     }},
    {"index kind",
     [](const QString& schema, const QString& name) {
         return foundRows(QStringLiteral("SELECT type, comment FROM indexes WHERE ")
                          + TessaryUtil::indexNamed(schema, name, QStringLiteral("SYSPRIMARYKEYINDEX"),
                                                    QStringLiteral("relationid")));
     }},
    {"table exists",
     [](const QString&, const QString& name) {
         return foundRows(QStringLiteral("SELECT TABLENAME FROM DOMAIN.TABLES WHERE ")
                          + TessaryUtil::relationNamed(RelationKind::Table, {}, name)
                          + QStringLiteral(" AND TYPE <> 'SYNONYM'"));
     }},
};

double secondsOf(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Figures {
    double exactMs = 0;
    double worstRatio = 0;
};

Figures measure(const QString& schema, const QString& table)
{
    struct Spelling {
        const char* what;
        QString name;
        bool exists;
    };
    const Spelling spellings[] = {{"exact", table, true},
                                  {"other case", table.toLower(), true},
                                  {"missing", table + QStringLiteral("x"), false}};
    Figures figures;
    for (const auto& spelling : spellings) {
        const QString bare =
            QStringLiteral("SELECT oid FROM pg_class WHERE lower(relname) = lower(%1)").arg(SqlDialect::quoteLiteral(spelling.name));
        for (const auto& lookup : lookups) {
            const auto run = [&] {
                if (lookup.find(schema, spelling.name) != spelling.exists)
                    throw std::runtime_error(std::string(lookup.what) + " answered wrongly for " + spelling.what);
            };
            run();
            rowsOf(bare);
            double lookupBest = std::numeric_limits<double>::infinity();
            double bareBest = lookupBest;
            for (int turn = 0; turn < 15; ++turn) {
                lookupBest = std::min(lookupBest, secondsOf(run));
                bareBest = std::min(bareBest, secondsOf([&] { rowsOf(bare); }));
            }
            const double ratio = lookupBest / bareBest;
            std::printf("%-20s %-10s ms %8.1f bare scan ms %8.1f ratio %.3f\n", lookup.what, spelling.what,
                        lookupBest * 1000, bareBest * 1000, ratio);
            if (spelling.exists && spelling.name == table)
                figures.exactMs = std::max(figures.exactMs, lookupBest * 1000);
            else
                figures.worstRatio = std::max(figures.worstRatio, ratio);
        }
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    // the session's protocol window is a widget, never shown
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    try {
        BenchSupport::Session workbench;
        session = &workbench;
        const auto figures = measure(QString::fromStdString(BenchSupport::env("TESSARY_BENCH_SCHEMA")),
                                     QString::fromStdString(BenchSupport::env("TESSARY_BENCH_TABLE")));
        std::printf("catalog lookups 100k: exact ms %.1f scan ratio %.3f\n", figures.exactMs, figures.worstRatio);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "catalog_lookups_bench: %s\n", failure.what());
        return 1;
    }
}
