/*
 * Checks File, which describes one file on disk by name and path, and Files, an ordered collection
 * of them that counts from 1. Real files in temporary directories and samples with known versions
 * show what is read afresh and what is remembered. The file date is looked up at each request,
 * while a version, once found, stays until refresh. A file that cannot be found yields "?" and a
 * fixed zero date rather than an error.
 */
#include "controls/common/files.h"

#include "util/errorreporter.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TessaryCCon;

namespace {

// Day zero of OLE Automation dates, expected wherever a File has no file to take a date from.
const QDateTime zeroDate(QDate(1899, 12, 30), QTime(0, 0));

QString sample(const char* path)
{
    return QString::fromUtf8(path);
}

// Puts a copy of `source` at `target`, replacing what was there.
void copyOver(const QString& source, const QString& target)
{
    // QFile::copy refuses to overwrite, so the old file has to go first. The result is ignored
    // because the target may not exist yet.
    QFile::remove(target);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_TRUE(QFile::copy(source, target));
}

TEST(File, PathDropsATrailingSlashOnlyWhenTrimmingShowsOne)
{
    // Trimming decides first: "/opt/tessary/   " ends in a slash once trimmed, so it is stored
    // trimmed and without it. "  /opt/tessary  " does not, so it keeps its blanks. The root keeps
    // its slash and fullName adds no second one, and an empty path gives the bare name.
    const struct {
        const char* written;
        const char* stored;
        const char* fullName;
    } cases[] = {
        {"/opt/tessary/", "/opt/tessary", "/opt/tessary/tessary"},
        {"/opt/tessary/   ", "/opt/tessary", "/opt/tessary/tessary"},
        {"  /opt/tessary  ", "  /opt/tessary  ", "  /opt/tessary  /tessary"},
        {"/", "/", "/tessary"},
        {" / ", "/", "/tessary"},
        {"", "", "tessary"},
    };
    for (const auto& c : cases) {
        File file;
        file.setName(QStringLiteral("tessary"));
        file.setPath(QString::fromUtf8(c.written));
        EXPECT_EQ(file.path(), c.stored) << c.written;
        EXPECT_EQ(file.fullName(), c.fullName) << c.written;
    }
}

TEST(File, ReadsTheVersionTheBuildWroteIntoTheFile)
{
    const struct {
        const char* path;
        const char* version;
    } cases[] = {{VERSION_SAMPLE_7_5, "7.5.00.18"}, {VERSION_SAMPLE_10_2, "10.2.123.04"}};
    for (const auto& c : cases) {
        File file;
        file.setName(QFileInfo(sample(c.path)).fileName());
        file.setPath(QFileInfo(sample(c.path)).absolutePath() + QLatin1Char('/'));
        EXPECT_TRUE(file.exists());
        EXPECT_EQ(file.versionString(), c.version);
    }
}

TEST(File, AFileThatIsNotThereHasNoVersionAndTheZeroDate)
{
    QTemporaryDir dir;
    QFile hidden(dir.filePath(QStringLiteral(".tessary")));
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.close();
    // The expected text is built with the system locale, so the test does not depend on the date
    // format of the machine.
    const QLocale locale = QLocale::system();
    const QString zeroText = locale.toString(QDate(1899, 12, 30), QLocale::ShortFormat) + QLatin1Char(' ')
                             + locale.toString(QTime(0, 0), QLocale::ShortFormat);
    // The hidden file is on disk and the empty name leaves just the directory, yet both count as
    // not existing, like the name that is missing.
    for (const QString& name : {QStringLiteral("missing"), QStringLiteral(".tessary"), QString()}) {
        File file;
        file.setName(name);
        file.setPath(dir.path());
        EXPECT_FALSE(file.exists()) << name.toStdString();
        EXPECT_EQ(file.versionString(), "?");
        EXPECT_EQ(file.fileDate(), zeroDate);
        EXPECT_EQ(file.fileDateString(), zeroText);
    }
    // Neither name nor path is set here.
    File nameless;
    EXPECT_FALSE(nameless.exists());
    EXPECT_EQ(nameless.versionString(), "?");
}

TEST(File, KeepsAVersionOnceReadAndTriesAgainWhileItHasNone)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("libTessaryUtil.so"));
    File file;
    file.setName(QStringLiteral("libTessaryUtil.so"));
    file.setPath(dir.path());

    copyOver(sample(VERSION_SAMPLE_BARE), target);
    // The file exists but carries no version. The "?" is not remembered, which is why the next
    // copy is noticed without a refresh.
    EXPECT_EQ(file.versionString(), "?");
    EXPECT_EQ(file.fileDateString(), QLocale::system().toString(file.fileDate().date(), QLocale::ShortFormat)
                                         + QLatin1Char(' ')
                                         + QLocale::system().toString(file.fileDate().time(), QLocale::ShortFormat));
    EXPECT_NE(file.fileDate(), zeroDate);
    copyOver(sample(VERSION_SAMPLE_7_5), target);
    EXPECT_EQ(file.versionString(), "7.5.00.18");

    // Replaced on disk: the date follows at once, the version at refresh.
    copyOver(sample(VERSION_SAMPLE_10_2), target);
    // A fixed time in whole seconds, so that it cannot be taken for the time of the copy and
    // survives coarse file system time stamps.
    const QDateTime changed(QDate(2026, 3, 1), QTime(9, 30, 15));
    QFile replaced(target);
    // setFileTime works only on an open file.
    ASSERT_TRUE(replaced.open(QIODevice::ReadWrite));
    ASSERT_TRUE(replaced.setFileTime(changed, QFileDevice::FileModificationTime));
    replaced.close();
    EXPECT_EQ(file.fileDate(), changed);
    // The version found in the earlier copy is still answered although the file now holds another
    // one.
    EXPECT_EQ(file.versionString(), "7.5.00.18");
    file.refresh();
    EXPECT_EQ(file.versionString(), "10.2.123.04");
}

TEST(Files, KeepsTheFilesInTheOrderTheyWereAdded)
{
    Files files;
    files.clear();
    EXPECT_EQ(files.count(), 0);
    const auto first = files.add(QStringLiteral("tessary"), QStringLiteral("/opt/tessary/"));
    EXPECT_EQ(first->path(), "/opt/tessary");
    const auto second = files.add(QStringLiteral("libTessaryUtil.so"), QStringLiteral("/opt/tessary/lib"));
    EXPECT_EQ(files.item(files.count()), second);
    EXPECT_EQ(files.item(1), first);
    QStringList names;
    for (const auto& file : files)
        names << file->name();
    EXPECT_EQ(names, QStringList({"tessary", "libTessaryUtil.so"}));

    // Two files are held, so 1 and 2 are the valid positions and these lie just outside them or
    // below zero.
    for (std::int32_t outside : {0, 3, -1}) {
        try {
            files.item(outside);
            // Reached only if item did not throw.
            ADD_FAILURE() << "item " << outside;
        } catch (const TessaryUtil::RuntimeError& error) {
            EXPECT_EQ(error.number(), TessaryUtil::InvalidProcedureCall);
        }
    }
    EXPECT_THROW(files.remove(3), TessaryUtil::RuntimeError);
    files.remove(1);
    // Removal closes the gap: the second file moves to position 1.
    EXPECT_EQ(files.item(1), second);
    files.clear();
    EXPECT_EQ(files.count(), 0);
    EXPECT_EQ(second->name(), "libTessaryUtil.so");  // a caller still holds it
}

}  // namespace
