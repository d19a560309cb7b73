#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace PlatformRegistry;

namespace {

const bool isolated = [] {
    if (qEnvironmentVariableIsEmpty("TESSARY_REGISTRY"))
        qputenv("TESSARY_REGISTRY",
                QFile::encodeName(QDir::tempPath() + QStringLiteral("/tessary-platform-registry-test-%1.ini")
                                                         .arg(QCoreApplication::applicationPid())));
    return true;
}();

const char* const writerVariable = "TESSARY_REGISTRY_TEST_WRITER";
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

class PlatformRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(isolated);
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

    std::vector<std::unique_ptr<QProcess>> writers;
    for (const char* name : {"first", "second", "third"}) {
        auto process = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(writerVariable, name);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=RegistryWriter.WritesItsKeys"});
        writers.push_back(std::move(process));
    }
    for (auto& process : writers) {
        ASSERT_TRUE(process->waitForFinished(60000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
    }
    ASSERT_EQ(closeKey(own), Success);

    for (const char* name : {"first", "second", "third"}) {
        for (int i = 0; i < keysPerWriter; ++i) {
            Handle key = 0;
            ASSERT_EQ(openKey(CurrentUser, writerKey(name, i), allAccess, &key), Success) << name << i;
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
    EXPECT_EQ(openKey(CurrentUser, "Software\\\\TessaryPlatform", allAccess, &other), BadPathname);
    EXPECT_EQ(createKey(CurrentUser, "\\Software", 0, allAccess, &other, &disposition), BadPathname);
    EXPECT_EQ(deleteKey(CurrentUser, "Software\\TessaryPlatform\\Gone"), Success);
    EXPECT_EQ(setValue(key, "x", TypeDWord, &size, 4), KeyDeleted);
    EXPECT_EQ(closeKey(key), Success);
    EXPECT_EQ(closeKey(key), InvalidHandle);
    EXPECT_EQ(deleteKey(CurrentUser, ""), AccessDenied);
}

}  // namespace
