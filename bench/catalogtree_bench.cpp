// How long the catalog tree takes to open an owner: from expanding the owner
// node until the loader returns with its first batch of 32 items and a
// Continue node, on an owner of 100,000 tables and on one of 100; and how
// long a click on Continue takes per batch in a shown tree and in a hidden
// one, over the first 100 batches of the large owner. Run through
// bench/run-catalogtree, which starts a private cluster, creates both schemas
// and hands their names over in TESSARY_BENCH_SCHEMA and
// TESSARY_BENCH_SMALL_SCHEMA (the cluster's parameters in PGHOST, PGPORT,
// PGUSER, PGPASSWORD, PGDATABASE).
//
// A line before the last gives the fastest of five listings of the owners
// (expanding the Tables folder), which precede any owner's first batch.
// The last line compares the fastest of five openings of each owner, and
// the fastest of three mean Continues of the shown tree with that of the
// hidden one:
//   catalog first batch: scale ratio <big/small> ms <big> peak MB <peak resident size>
//     continue ratio <shown/hidden>
#include "failfast.h"
#include "fastest.h"

#include "controls/catalogview/catalogview.h"
#include "dblayer/connection.h"
#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "platform/sqleditor/tessarydsqlinput.h"
#include "platform/treeview/treeview.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

QString env(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string("missing environment variable ") + name);
    return value;
}

// A session on the benchmark cluster with a catalog view on its connection.
class Tree {
public:
    Tree() : info_(std::make_shared<TessaryMan::GlobalInfo>())
    {
        auto manager = info_->conMan();
        manager->setPoolingMode(TessaryDBL::WA_DBC_EXCL_AUTOCOMMIT_OFF);
        manager->setDriver(QStringLiteral("TESSARYODBC"));
        manager->setDbServer(env("PGHOST") + ":" + env("PGPORT"));
        manager->setDataBase(env("PGDATABASE"));
        manager->setUid(env("PGUSER"));
        manager->setPwd(env("PGPASSWORD"));
        manager->setProtWindow(&protocol_);
        if (!manager->getConnection(TessaryDBL::Committed, TessaryDBL::Internal, TessaryDBL::AutoCommitOn,
                                    connection_))
            throw std::runtime_error("cannot connect to the benchmark cluster");
        view_.resize(400, 600);
        view_.setTinyMode(true);
        view_.setGlobalInfo(info_);
        view_.setConnection(connection_);
    }
    ~Tree() { info_->conMan()->disconnect(); }

    // Milliseconds from expanding the owner until its first batch is in.
    double openOwner(const QString& schema)
    {
        const double ms = expandOwner(schema);
        if (owner(schema)->children() != 33)
            throw std::runtime_error("the owner did not open with 32 items and a Continue node");
        view_.clearResults();
        return ms;
    }

    // Milliseconds from expanding the Tables folder until its owners are in.
    double listOwners()
    {
        view_.loadCatalog(info_->conMan()->uid(), QString(), TessaryCV::itemTables);
        PlatformTreeView::Node* folder =
            view_.tree().item(TessaryCV::NodeKeys::categoryFolderKey("Tables", TessaryCV::itemTables));
        QElapsedTimer clock;
        clock.start();
        folder->setExpanded(true);
        return clock.nsecsElapsed() / 1e6;
    }

    // Mean milliseconds of a click on the owner's Continue node, over
    // `batches` clicks, in a shown or a hidden tree.
    double continueOwner(const QString& schema, bool shown, int batches)
    {
        view_.setVisible(shown);
        QCoreApplication::processEvents();
        expandOwner(schema);
        auto& tree = view_.tree();
        double total = 0;
        for (int i = 0; i < batches; ++i) {
            const int before = owner(schema)->children();
            // A click selects on the press, and the tree shows that before
            // the release runs Continue.
            tree.setSelectedItem(owner(schema)->lastChild());
            QCoreApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            emit tree.Click();
            QCoreApplication::processEvents();  // the repaint the batch left pending
            total += clock.nsecsElapsed() / 1e6;
            if (owner(schema)->children() <= before)
                throw std::runtime_error("Continue read no further batch");
        }
        view_.clearResults();
        view_.hide();
        return total / batches;
    }

private:
    static QString ownerKey(const QString& schema)
    {
        return QStringList{"Tables", schema, "0", "9", "2"}.join(QChar(3));
    }

    PlatformTreeView::Node* owner(const QString& schema)
    {
        PlatformTreeView::Node* node = view_.tree().item(ownerKey(schema));
        if (!node->lastChild() || !node->lastChild()->key().contains("_CONTINUE"))
            throw std::runtime_error("the owner has no Continue node");
        return node;
    }

    double expandOwner(const QString& schema)
    {
        listOwners();
        PlatformTreeView::Node* node = view_.tree().item(ownerKey(schema));
        QElapsedTimer clock;
        clock.start();
        node->setExpanded(true);
        return clock.nsecsElapsed() / 1e6;
    }

    PlatformSqlEditor::TessaryDSQLInput protocol_;
    std::shared_ptr<TessaryMan::GlobalInfo> info_;
    std::shared_ptr<TessaryDBL::Connection> connection_;
    TessaryCV::CatalogView view_;
};

// Made in main(), inside the QApplication's lifetime.
Tree* theTree = nullptr;

Tree& tree()
{
    return *theTree;
}

void openOwner(benchmark::State& state, const char* schemaVariable)
{
    const QString schema = env(schemaVariable);
    for (auto _ : state)
        state.SetIterationTime(tree().openOwner(schema) / 1000.0);
}

void OwnerOf100000Tables(benchmark::State& state)
{
    openOwner(state, "TESSARY_BENCH_SCHEMA");
}

void OwnerOf100Tables(benchmark::State& state)
{
    openOwner(state, "TESSARY_BENCH_SMALL_SCHEMA");
}

// Continue is clicked this often: 100 batches of 32 leave 3,200 children.
constexpr int continueBatches = 100;

void ContinueInShownTree(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(tree().continueOwner(env("TESSARY_BENCH_SCHEMA"), true, continueBatches) / 1000.0);
}

void ContinueInHiddenTree(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(tree().continueOwner(env("TESSARY_BENCH_SCHEMA"), false, continueBatches) / 1000.0);
}

double fastestOpening(const char* schemaVariable)
{
    return BenchSupport::fastestOf(5, [schema = env(schemaVariable)] { return tree().openOwner(schema); });
}

double fastestContinue(bool shown)
{
    return BenchSupport::fastestOf(
        3, [shown] { return tree().continueOwner(env("TESSARY_BENCH_SCHEMA"), shown, continueBatches); });
}

}  // namespace

BENCHMARK(OwnerOf100000Tables)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(OwnerOf100Tables)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ContinueInShownTree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ContinueInHiddenTree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchSupport::failOnAnyQuestion("catalogtree_bench");
    Tree session;
    theTree = &session;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double owners = BenchSupport::fastestOf(5, [] { return tree().listOwners(); });
    const double big = fastestOpening("TESSARY_BENCH_SCHEMA");
    const double small = fastestOpening("TESSARY_BENCH_SMALL_SCHEMA");
    const double shown = fastestContinue(true);
    const double hidden = fastestContinue(false);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("catalog owner list: ms %.1f\n", owners);
    std::printf("catalog continue per batch: shown %.1f ms hidden %.1f ms\n", shown, hidden);
    std::printf("catalog first batch: scale ratio %.1f ms %.1f peak MB %ld continue ratio %.1f\n", big / small, big,
                usage.ru_maxrss / 1024, shown / hidden);
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
