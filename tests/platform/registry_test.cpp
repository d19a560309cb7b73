/*
 * Checks a registry kept in a settings file, mostly for what happens when several processes use it
 * at once. The multi-process tests start this same program again with an environment variable set,
 * which turns an otherwise skipped writer or counter test into the child's job, then read the
 * stored keys back. Parent and children share one store because the child inherits the path in
 * TESSARY_REGISTRY. Another test counts file opens through inotify to pin down when the file is
 * read again. The rest check error codes, and the name lookup and ordering of a single in-memory
 * key.
 */
#include "platform/registry/keytree.h"
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <sys/inotify.h>
#include <unistd.h>

using namespace PlatformRegistry;

namespace {

// Runs during static initialization, before main, so the path is set before a test touches the
// registry. The process id gives each run its own file. A child finds the variable already filled
// in and keeps its parent's path instead of making one from its own id.
const bool isolated = [] {
    if (qEnvironmentVariableIsEmpty("TESSARY_REGISTRY"))
        qputenv("TESSARY_REGISTRY",
                QFile::encodeName(QDir::tempPath() + QStringLiteral("/tessary-platform-registry-test-%1.ini")
                                                         .arg(QCoreApplication::applicationPid())));
    return true;
}();

const char* const writerVariable = "TESSARY_REGISTRY_TEST_WRITER";
// Used by the writer and by the tests that check its keys, so both sides agree on the indexes 0 to
// 39.
constexpr int keysPerWriter = 40;
constexpr std::uint32_t allAccess = 63;

QString writerKey(const QString& writer, int index)
{
    return QStringLiteral("Software\\TessaryPlatform\\%1-%2").arg(writer).arg(index);
}

// Run as a child process by the test below: writes its keys one by one, each
// change written to the file when its key is closed.
TEST(RegistryWriter, WritesItsKeys)
{
    const QString writer = qEnvironmentVariable(writerVariable);
    // In an ordinary run the variable is unset and the test skips. A skipped run also exits with
    // 0, so it is the parent's look at the keys, not the exit code, that shows the writing took
    // place.
    if (writer.isEmpty())
        GTEST_SKIP() << "runs only as a writer process";
    for (int i = 0; i < keysPerWriter; ++i) {
        Handle key = 0;
        std::uint32_t disposition = 0;
        ASSERT_EQ(createKey(CurrentUser, writerKey(writer, i), 0, allAccess, &key, &disposition), Success);
        const std::uint32_t number = std::uint32_t(i);
        ASSERT_EQ(setValue(key, "Index", TypeDWord, &number, 4), Success);
        ASSERT_EQ(closeKey(key), Success);
    }
}

const char* const counterVariable = "TESSARY_REGISTRY_TEST_COUNTER";
constexpr int countsPerCounter = 100;
const QString counterKey = QStringLiteral("Software\\TessaryPlatform\\Counter");

// Run as a child process by the test below: adds one to a stored number,
// read and written within one update, again and again.
TEST(RegistryCounter, CountsWithinUpdates)
{
    if (qEnvironmentVariable(counterVariable).isEmpty())
        GTEST_SKIP() << "runs only as a counter process";
    for (int i = 0; i < countsPerCounter; ++i) {
        // The update has to open before the count is read. Otherwise two processes could both read
        // 5 and both store 6, losing one count.
        beginUpdate();
        Handle key = 0;
        std::uint32_t disposition = 0;
        ASSERT_EQ(createKey(CurrentUser, counterKey, 0, allAccess, &key, &disposition), Success);
        std::uint32_t count = 0;
        std::uint32_t size = 4;
        // The result is not checked because the value does not exist on the very first pass. The
        // count then stays at its initial 0 and 1 is stored.
        queryValue(key, "Count", nullptr, &count, &size);
        ++count;
        ASSERT_EQ(setValue(key, "Count", TypeDWord, &count, 4), Success);
        ASSERT_EQ(closeKey(key), Success);
        ASSERT_EQ(endUpdate(), Success);
    }
}

// This test program again, running only `test`, with `variable` set.
std::unique_ptr<QProcess> startChild(const char* variable, const QString& value, const QString& test)
{
    auto process = std::make_unique<QProcess>();
    // Starts from this process's environment, which carries TESSARY_REGISTRY, so the child opens
    // the same settings file.
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, value);
    process->setProcessEnvironment(environment);
    // The child's own test output, with any failure messages, appears in the parent's output.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + test});
    return process;
}

// Waits up to two minutes. ASSERT_TRUE needs a function returning void and leaves only this
// helper, so the calling test records the failure and carries on.
void expectSuccess(QProcess& process)
{
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

// The child jobs are plain tests outside this fixture. If they used it, each child would delete
// the store its parent and siblings are working on.
class PlatformRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(isolated);
        // Flushing comes before the removal, so that changes still pending from an earlier test do
        // not end up in the fresh file.
        flush();
        QFile::remove(storePath());
    }
};

TEST_F(PlatformRegistryTest, ProcessesWritingAtOnceKeepEachOthersKeys)
{
    // A change of this process, not yet written while the others write.
    Handle own = 0;
    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(CurrentUser, "Software\\TessaryPlatform\\Own", 0, allAccess, &own, &disposition), Success);

    // All the writers are started before the first wait, so that they can overlap. Waiting inside
    // the first loop would run them one after another.
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* name : {"first", "second", "third"})
        writers.push_back(startChild(writerVariable, name, "RegistryWriter.WritesItsKeys"));
    for (auto& process : writers)
        expectSuccess(*process);
    // Closed only after the children have finished, so this change must be added to their 3 * 40 =
    // 120 keys and not replace them.
    ASSERT_EQ(closeKey(own), Success);

    for (const char* name : {"first", "second", "third"}) {
        for (int i = 0; i < keysPerWriter; ++i) {
            Handle key = 0;
            ASSERT_EQ(openKey(CurrentUser, writerKey(name, i), allAccess, &key), Success) << name << i;
            // 99 lies outside the written range 0 to 39, so a query that stored nothing cannot
            // pass for a right answer.
            std::uint32_t number = 99;
            std::uint32_t size = 4;
            EXPECT_EQ(queryValue(key, "Index", nullptr, &number, &size), Success);
            EXPECT_EQ(number, std::uint32_t(i));
            EXPECT_EQ(closeKey(key), Success);
        }
    }
    ASSERT_EQ(openKey(CurrentUser, "Software\\TessaryPlatform\\Own", allAccess, &own), Success);
    EXPECT_EQ(closeKey(own), Success);
}

TEST_F(PlatformRegistryTest, AnUpdateLosesNoOtherProcesssUpdate)
{
    std::vector<std::unique_ptr<QProcess>> counters;
    for (int i = 0; i < 2; ++i)
        counters.push_back(startChild(counterVariable, "1", "RegistryCounter.CountsWithinUpdates"));
    for (auto& process : counters)
        expectSuccess(*process);
    Handle key = 0;
    ASSERT_EQ(openKey(CurrentUser, counterKey, allAccess, &key), Success);
    std::uint32_t count = 0;
    std::uint32_t size = 4;
    ASSERT_EQ(queryValue(key, "Count", nullptr, &count, &size), Success);
    // Two counters of 100 rounds must give exactly 200; one lost update would leave 199.
    EXPECT_EQ(count, std::uint32_t(2 * countsPerCounter));
    closeKey(key);
}

// Opens of the files in the settings file's folder, by name, as the kernel
// reports them.
class FolderOpens {
public:
    // Non-blocking, so that the read in take() fails once the queue is empty and ends the loop
    // instead of waiting for the next event.
    FolderOpens() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Watches the folder rather than the file, so the lock file is seen too and the watch
        // outlasts a replaced settings file.
        inotify_add_watch(fd_, QFile::encodeName(QFileInfo(storePath()).absolutePath()).constData(), IN_OPEN);
    }
    ~FolderOpens() { ::close(fd_); }

    // How often each file was opened since the last call.
    std::map<QString, int> take()
    {
        std::map<QString, int> opens;
        // The buffer is read in place as inotify_event records, so it needs their alignment. One
        // read can return several records.
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // An event about the watched folder itself carries no name and has a length of 0.
                if (event->len > 0)
                    ++opens[QFile::decodeName(event->name)];
                // Records vary in size: a 16-byte header, then len bytes of name including its
                // null padding. With a len of 16 the next record starts 32 bytes on.
                at += sizeof(inotify_event) + event->len;
            }
        }
        return opens;
    }

private:
    int fd_;
};

void setNumber(const QString& path, const char* name, std::uint32_t number)
{
    Handle key = 0;
    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(CurrentUser, path, 0, allAccess, &key, &disposition), Success);
    ASSERT_EQ(setValue(key, name, TypeDWord, &number, 4), Success);
    ASSERT_EQ(closeKey(key), Success);
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the query
// stores nothing, the caller gets 99.
std::uint32_t numberAt(const QString& path, const char* name)
{
    Handle key = 0;
    std::uint32_t number = 99;
    std::uint32_t size = 4;
    EXPECT_EQ(openKey(CurrentUser, path, allAccess, &key), Success) << path.toStdString();
    EXPECT_EQ(queryValue(key, name, nullptr, &number, &size), Success);
    closeKey(key);
    return number;
}

// What the process wrote itself it keeps without reading the file again, a
// value set to what it holds writes nothing, and what another process wrote
// is read once, as soon as the file on disk changed.
TEST_F(PlatformRegistryTest, ReadsTheFileAgainOnlyAfterAnotherProcessWroteIt)
{
    const QString path = QStringLiteral("Software\\TessaryPlatform\\Cached");
    // Written before the watch starts, so the opens needed to create the store are not counted.
    setNumber(path, "Round", 0);
    const QString file = QFileInfo(storePath()).fileName();
    const QString lock = file + QStringLiteral(".lock");
    FolderOpens opens;
    for (std::uint32_t round = 1; round <= 3; ++round) {
        setNumber(path, "Round", round);
        EXPECT_EQ(numberAt(path, "Round"), round);
    }
    // Round already holds 3 after the loop, so this call must not add a fourth lock open.
    setNumber(path, "Round", 3);
    auto seen = opens.take();
    // Opens are counted by file name, and a name that was never opened reads as 0.
    EXPECT_EQ(seen[file], 0);
    EXPECT_EQ(seen[lock], 3);

    const auto writer = startChild(writerVariable, "other", "RegistryWriter.WritesItsKeys");
    expectSuccess(*writer);
    // inotify reports opens by every process, so those made by the child are thrown away before
    // this process's own reads are counted.
    opens.take();
    for (int i = 0; i < keysPerWriter; ++i)
        EXPECT_EQ(numberAt(writerKey("other", i), "Index"), std::uint32_t(i));
    EXPECT_EQ(numberAt(path, "Round"), 3u);
    seen = opens.take();
    // One open has to serve all 41 reads, the writer's 40 keys and Round.
    EXPECT_EQ(seen[file], 1);
    EXPECT_EQ(seen[lock], 0);
}

TEST_F(PlatformRegistryTest, HandlesAndPathsAreChecked)
{
    Handle key = 0;
    Handle other = 0;
    std::uint32_t disposition = 0;
    ASSERT_EQ(createKey(CurrentUser, "Software\\TessaryPlatform\\Gone", 0, allAccess, &key, &disposition), Success);
    std::uint32_t type = 0;
    std::uint32_t size = 0;

    EXPECT_EQ(closeKey(0), InvalidHandle);
    EXPECT_EQ(queryValue(12345, "x", &type, nullptr, &size), InvalidHandle);
    // The literal holds two backslashes in a row, which leaves an empty name in the middle of the
    // path. The next case starts with a backslash.
    EXPECT_EQ(openKey(CurrentUser, "Software\\\\TessaryPlatform", allAccess, &other), BadPathname);
    EXPECT_EQ(createKey(CurrentUser, "\\Software", 0, allAccess, &other, &disposition), BadPathname);
    EXPECT_EQ(deleteKey(CurrentUser, "Software\\TessaryPlatform\\Gone"), Success);
    // The handle outlives its key: using it reports the deletion, yet it must still be closed, and
    // that works exactly once.
    EXPECT_EQ(setValue(key, "x", TypeDWord, &size, 4), KeyDeleted);
    EXPECT_EQ(closeKey(key), Success);
    EXPECT_EQ(closeKey(key), InvalidHandle);
    // An empty path means the root key itself, which may not be deleted.
    EXPECT_EQ(deleteKey(CurrentUser, ""), AccessDenied);
}

// The key's indexes of sub keys and values agree with its lists: names
// match without regard to case (beyond ASCII too), values keep the order
// they were first written in and sub keys stay alphabetical, through
// removals and re-additions.
TEST(KeyNodeIndex, FindsNamesWithoutRegardToCaseAndKeepsTheOrders)
{
    KeyNode key;
    // The last name lies beyond U+FFFF, so a QString holds it as two UTF-16 units. Folding case
    // unit by unit would not match it with its lower-case form.
    const QStringList names = {"Zeta", "alpha", QString::fromUtf8("Ärger"), QString::fromUtf8("ΣΟΦΙΑ"), "Mid",
                               QString::fromUtf8("\U00010400")};
    for (const QString& name : names) {
        key.setValue(name, TypeString, name.toUtf8());
        key.addChild(name);
    }
    const QStringList same = {"ZETA", "Alpha", QString::fromUtf8("äRGER"), QString::fromUtf8("σοφια"), "mID",
                              QString::fromUtf8("\U00010428")};
    for (qsizetype i = 0; i < names.size(); ++i) {
        ASSERT_NE(key.value(same[i]), nullptr) << same[i].toStdString();
        // A lookup in another case still returns the spelling the name was stored with.
        EXPECT_EQ(key.value(same[i])->name, names[i]);
        ASSERT_NE(key.child(same[i]), nullptr) << same[i].toStdString();
        EXPECT_EQ(key.child(same[i])->name(), names[i]);
    }
    EXPECT_EQ(key.value("Alph"), nullptr);
    EXPECT_EQ(key.child("Alph"), nullptr);

    EXPECT_TRUE(key.removeValue("ALPHA"));
    EXPECT_FALSE(key.removeValue("alpha"));
    EXPECT_TRUE(key.removeChild("mid"));
    // Zeta still exists, so it keeps its first place and only its type and data change. Alpha was
    // removed above, so it goes to the end with its new spelling.
    key.setValue("Zeta", TypeDWord, "1234");
    key.setValue("Alpha", TypeString, "back");
    key.addChild("Beta");
    QStringList values, children;
    for (const auto& value : key.values())
        values << value.name;
    for (const auto& child : key.children())
        children << child->name();
    EXPECT_EQ(values, QStringList({"Zeta", QString::fromUtf8("Ärger"), QString::fromUtf8("ΣΟΦΙΑ"), "Mid",
                                   QString::fromUtf8("\U00010400"), "Alpha"}));
    EXPECT_EQ(key.value("zeta")->type, TypeDWord);
    // Only the sub key of this name was removed; the value of the same name stays.
    EXPECT_EQ(key.value("MID")->data, QByteArray("Mid"));
    // Case is ignored in the order as well: by plain character codes, Beta and Zeta would come
    // before alpha.
    EXPECT_EQ(children, QStringList({"alpha", "Beta", "Zeta", QString::fromUtf8("Ärger"), QString::fromUtf8("ΣΟΦΙΑ"),
                                     QString::fromUtf8("\U00010400")}));
}

}  // namespace
