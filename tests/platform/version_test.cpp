/*
 * Exercises two lookups against real files: reading a four-part version out of a binary, and
 * finding the folder of a library loaded into the running process. Sample paths and the project
 * version text arrive as macros that the compile command must define. Damaged inputs are built in
 * a temporary directory from one good sample.
 */
#include "platform/version/modulefolder.h"
#include "platform/version/versionnote.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <gtest/gtest.h>

using namespace PlatformVersion;

namespace {

FileVersion projectVersion()
{
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(PROJECT_VERSION_TEXT));
    // segmentAt returns 0 for a segment that isn't there, so a text such as 1.2.3 gives a fourth
    // part of 0.
    return {std::uint16_t(version.majorVersion()), std::uint16_t(version.minorVersion()),
            std::uint16_t(version.microVersion()), std::uint16_t(version.segmentAt(3))};
}

TEST(VersionNote, ReadsTheVersionTheBuildWroteIntoEachBinary)
{
    const struct {
        const char* path;
        FileVersion version;
    } cases[] = {
        {VERSION_SAMPLE_7_5, {7, 5, 0, 18}},
        {VERSION_SAMPLE_10_2, {10, 2, 123, 4}},
        {PLATFORM_VERSION_LIBRARY, projectVersion()},
    };
    for (const auto& c : cases) {
        const auto version = readVersionNote(QString::fromUtf8(c.path));
        ASSERT_TRUE(version.has_value()) << c.path;
        EXPECT_EQ(*version, c.version) << c.path;
    }
    const FileVersion sample{10, 2, 123, 4};
    // Each half packs two parts, the first in the upper 16 bits: 10 and 2 give 0x000A0002, 123
    // (0x7B) and 4 give 0x007B0004.
    EXPECT_EQ(sample.fileVersionMS(), 0x000A0002u);
    EXPECT_EQ(sample.fileVersionLS(), 0x007B0004u);
}

TEST(VersionNote, AFileWithoutOurNoteHasNoVersion)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    const QString cut = dir.filePath(QStringLiteral("cut.so"));
    const QString emptied = dir.filePath(QStringLiteral("empty.so"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The literal is split after \x7f because a hex escape takes in every hex digit that
        // follows, and E is one.
        file.write("\x7f" "ELF is not enough");
    }
    // The sample with its section headers cut off, and an empty file.
    QFile sample(QString::fromUtf8(VERSION_SAMPLE_7_5));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray bytes = sample.readAll();
    // qsizetype(0) gives both pairs the same type, which the braced list needs.
    for (const auto& [path, size] : {std::pair{cut, bytes.size() / 2}, std::pair{emptied, qsizetype(0)}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(size));
    }
    for (const QString& path : {QString::fromUtf8(VERSION_SAMPLE_BARE), text, cut, emptied, dir.path(),
                                dir.filePath(QStringLiteral("missing.so"))})
        EXPECT_FALSE(readVersionNote(path).has_value()) << path.toStdString();
}

TEST(ModuleFolder, NamesTheFolderALoadedLibraryCameFrom)
{
    const QFileInfo library(QString::fromUtf8(PLATFORM_VERSION_LIBRARY));
    EXPECT_EQ(loadedModuleFolder(QStringLiteral("libplatform_version.so")), library.absolutePath());
    // A name that matches no loaded module yields an empty string, not an error.
    EXPECT_EQ(loadedModuleFolder(QStringLiteral("libnot_loaded_here.so")), QString());
    EXPECT_EQ(loadedModuleFolder(QString()), QString());
}

}  // namespace
