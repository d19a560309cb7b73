// Reconnecting to a server that was stopped and started again, on a cluster
// of the test's own (the shared test cluster keeps running for the others).
#include "dbfixture.h"

#include "dblayer/connections.h"
#include "platform/gantrix/gantrix.h"
#include "util/prompt.h"

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

using namespace TessaryDBL;
using DblTest::Session;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// A cluster started through scripts/testdb for this test alone; its server
// can be halted and resumed, and the cluster goes away with the object.
class PrivateCluster {
public:
    // Reads the script's output as NAME=value assignments into values_. When the start fails,
    // run() gives nullopt, the output counts as empty and nothing matches, so folder() stays
    // empty; the test has to check that before it uses the cluster.
    PrivateCluster()
    {
        const QString output = run({QStringLiteral("start")}).value_or(QString());
        // The quotes around a value are optional, and a value ends at a quote, a space or a line
        // end: PGPORT='5433' and PGPORT=5433 both store 5433 under PGPORT.
        static const QRegularExpression assignment(QStringLiteral("(\\w+)='?([^' \\n]*)'?"));
        for (auto it = assignment.globalMatch(output); it.hasNext();) {
            const auto match = it.next();
            values_.insert(match.captured(1), match.captured(2));
        }
    }
    ~PrivateCluster()
    {
        // Without a folder no cluster was started, so there is nothing to stop.
        if (!folder().isEmpty()) run({QStringLiteral("stop"), folder()});
    }
    // A copy would stop the same cluster a second time from its own destructor.
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    QString folder() const { return values_.value(QStringLiteral("TESSARY_TESTDB_DIR")); }
    QString value(const char* name) const { return values_.value(QLatin1String(name)); }
    bool halt() { return run({QStringLiteral("halt"), folder()}).has_value(); }
    bool resume() { return run({QStringLiteral("resume"), folder()}).has_value(); }

private:
    // The script's output; nullopt when it fails.
    static std::optional<QString> run(const QStringList& arguments)
    {
        QProcess script;
        script.start(QProcessEnvironment::systemEnvironment().value(QStringLiteral("TESSARY_SOURCE_DIR")) +
                         QStringLiteral("/scripts/testdb"),
                     arguments);
        script.waitForFinished(120000);
        // ADD_FAILURE marks the test as failed without returning from it, so run() can be used
        // from the constructor and the destructor too; the caller learns of the failure by
        // nullopt.
        if (script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0) {
            ADD_FAILURE() << "scripts/testdb " << arguments.join(u' ').toStdString() << ": "
                          << script.readAllStandardError().toStdString();
            return std::nullopt;
        }
        return QString::fromUtf8(script.readAllStandardOutput());
    }

    QMap<QString, QString> values_;
};

bool askedForLogin(const ScopedScriptedPrompt& prompt)
{
    for (const auto& record : prompt.records())
        if (record.kind == TessaryUtil::PromptKind::Dialog && record.text == QLatin1String(Gantrix::LoginDialogName))
            return true;
    return false;
}

}  // namespace

TEST(ReconnectDb, AServerThatWasDownTakesTheSameLoginWhenItIsBack)
{
    PrivateCluster cluster;
    ASSERT_FALSE(cluster.folder().isEmpty());
    ScopedScriptedPrompt prompt;
    Session session;
    // Server and login are set before open(), so that the session connects to the private cluster.
    session.manager.setDbServer(cluster.value("PGHOST") + u':' + cluster.value("PGPORT"));
    session.manager.setDataBase(cluster.value("PGDATABASE"));
    session.manager.setUid(cluster.value("PGUSER"));
    session.manager.setPwd(cluster.value("PGPASSWORD"));
    ASSERT_TRUE(session.open());

    ASSERT_TRUE(cluster.halt());
    // The answer is queued before the call, because the failing reconnect shows its message while
    // it runs.
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    EXPECT_FALSE(session.manager.reconnect());
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records().at(0).icon, TessaryUtil::PromptIcon::Critical);
    const QString told = prompt.records().at(0).text;
    // The message has to name the port that was tried, and must not show the password.
    EXPECT_TRUE(told.contains("port " + cluster.value("PGPORT")) && told.contains("failed")) << told.toStdString();
    EXPECT_FALSE(told.contains(cluster.value("PGPASSWORD")));
    // The failed attempt must leave the stored password in place: the reconnect after the resume
    // has nothing else to log in with, as no login dialog may come up.
    EXPECT_EQ(session.manager.pwd(), cluster.value("PGPASSWORD"));

    ASSERT_TRUE(cluster.resume());
    // Drops the record of the failure message, so that the checks below see just what the second
    // reconnect asks.
    prompt.clear();
    EXPECT_TRUE(session.manager.reconnect());
    EXPECT_FALSE(askedForLogin(prompt));
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_EQ(DblTest::firstValue(session.first, "select current_user"), cluster.value("PGUSER"));
}
