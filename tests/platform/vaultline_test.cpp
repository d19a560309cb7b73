/*
 * Drives a file system kept in database tables through its C interface, against a real server.
 * Work starts with an opened handle; files are written through a second handle and saved when that
 * is closed, and each call leaves an error id that the next call on the same file system resets.
 * Most tests work below a folder named after the test. The others use login roles of their own and
 * a helper psql session that holds locks, to show how users, broken connections and concurrent
 * changes are kept apart.
 */
#include "platform/vaultline/vaultline.h"
#include "support/testdb.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>

using namespace PlatformVaultline;

namespace {

// One byte more than the size passed, and zeroed, so the text is terminated even when it fills the
// buffer. Number 0 gives the error of an opening that failed, which has no handle of its own.
std::string errorText(std::int32_t fs)
{
    char buffer[2049] = {};
    vltCopyErrorMsg(fs, buffer, 2048);
    return buffer;
}

// An open file system of one user, closed at the end of the test.
class Vault {
public:
    explicit Vault(const QString& user, const QString& password)
    {
        // The UTF-8 temporaries in the call below live until the call returns.
        const auto& db = TessaryTest::testDatabase();
        handle = vltCreateDbcDBFS(1, "", "TESSARYODBC", db.serverNode().toUtf8().constData(),
                                  db.database.toUtf8().constData(), user.toUtf8().constData(),
                                  password.toUtf8().constData(), "", 7);
        // Constructors cannot use fatal checks, so after a failed opening the object lives on with
        // handle 0 and the calls that follow fail too.
        EXPECT_NE(handle, 0) << errorText(0);
    }
    Vault() : Vault(TessaryTest::testDatabase().user, TessaryTest::testDatabase().password) {}
    ~Vault() { EXPECT_TRUE(vltDestroyDBFS(handle)) << errorText(handle); }

    // With `create` false the file must already exist and its content is replaced. Returns false
    // when the opening or the final save fails; the error id then tells why.
    bool write(const char* path, const QByteArray& content, bool create = true)
    {
        const std::int32_t file = create ? vltCreate(handle, path, vltModeWrite) : vltOpen(handle, path, vltModeWrite);
        if (file == -1)
            return false;
        // Content goes over in pieces of 64 KiB: a mebibyte takes 16 calls. Empty content skips
        // the loop and still makes a file.
        for (qsizetype at = 0; at < content.size(); at += 65536) {
            const auto piece = content.mid(at, 65536);
            EXPECT_EQ(vltWrite(handle, file, piece.constData(), std::int32_t(piece.size())), piece.size());
        }
        // Closing is what stores the content, so its result is the result of the whole save.
        return vltClose(handle, file) != 0;
    }

    QByteArray read(const char* path)
    {
        const std::int32_t file = vltOpen(handle, path, vltModeRead);
        EXPECT_NE(file, -1) << errorText(handle);
        QByteArray content;
        std::vector<char> buffer(1048577);
        std::int32_t count;
        // The loop stops at the end of the file and on an error alike; the error id below tells
        // them apart.
        while ((count = vltRead(handle, file, buffer.data(), 1048576)) > 0)
            content.append(buffer.data(), count);
        // Asked before vltClose, which would reset the id.
        EXPECT_EQ(vltGetErrorId(handle), 0);
        EXPECT_TRUE(vltClose(handle, file));
        return content;
    }

    QStringList list(const char* path)
    {
        QStringList names;
        const std::int32_t dir = vltOpenDir(handle, path, 6);
        EXPECT_NE(dir, -1) << errorText(handle);
        char buffer[2049];
        // -1 means the end of the folder or a failure. The id below separates the two and is read
        // before closing the folder replaces it.
        while (vltGetDirEntry(handle, dir, buffer, 2047, 0) != -1)
            names.append(QString::fromUtf8(buffer));
        EXPECT_EQ(vltGetErrorId(handle), vltErrEndOfDirectory);
        EXPECT_TRUE(vltCloseDir(handle, dir));
        return names;
    }

    // 0 stands for a path that cannot be looked up. The record is read only after a successful
    // call.
    std::int16_t kind(const char* path)
    {
        VltStatRecord record;
        return vltStat(handle, path, &record) ? record.kind : std::int16_t(0);
    }

    std::int32_t handle = 0;
};

// Each test works below a folder of its own name, made afresh.
class VaultlineTest : public ::testing::Test {
protected:
    // The folder is cleared before a test and not after it, so a run's files remain until the same
    // test starts again.
    void SetUp() override
    {
        folder = "/" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The result is ignored, since on the first run there is nothing to remove. -1 removes the
        // folder with its contents.
        vltRmDir(vault.handle, folder.c_str(), -1);
        ASSERT_TRUE(vltMkDir(vault.handle, folder.c_str())) << errorText(vault.handle);
    }
    std::string at(const std::string& name) const { return folder + "/" + name; }

    Vault vault;
    std::string folder;
};

// A second login role with a fresh password; made by the superuser.
QString loginRole(const QString& role)
{
    // Base 36 gives digits and lower-case letters, so the password can stand in the SQL literal
    // below without escaping.
    const QString password = QString::number(QRandomGenerator::global()->generate64(), 36);
    // CREATE ROLE has no IF NOT EXISTS, hence the block. The password is set on each call, so one
    // returned earlier for the same role no longer logs in.
    TessaryTest::adminSql(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN "
                                         "CREATE ROLE \"%1\" LOGIN; END IF; END $$; "
                                         "ALTER ROLE \"%1\" PASSWORD '%2'")
                              .arg(role, password));
    return password;
}

// Each statement run as `role` in one session: its row count, or the SQLSTATE it failed with.
QStringList outcomesAs(const QString& role, const QStringList& statements)
{
    // Dollar quoting lets the statements keep their single quotes; a statement must not contain
    // $q$ itself.
    QStringList quoted;
    for (const QString& sql : statements)
        quoted.append("$q$" + sql + "$q$");
    // The exception handler wraps each statement in its own subtransaction, so a failing one is
    // undone alone and the rest still run. The function uses the rights of whoever calls it, which
    // after SET ROLE is the tested role. The ordinal number keeps the outcomes in the order of the
    // statements.
    const QString script = QStringLiteral(
        "CREATE FUNCTION pg_temp.attempt(q text) RETURNS text LANGUAGE plpgsql AS $f$ "
        "DECLARE n bigint; BEGIN EXECUTE q; GET DIAGNOSTICS n = ROW_COUNT; RETURN n::text; "
        "EXCEPTION WHEN others THEN RETURN SQLSTATE; END $f$; "
        "SET ROLE \"%1\"; "
        "SELECT string_agg(pg_temp.attempt(q), ',' ORDER BY i) FROM unnest(ARRAY[%2]) WITH ORDINALITY c(q, i)")
                               .arg(role, quoted.join(','));
    // Counts and SQLSTATEs contain no commas, so the split gives one entry for each statement.
    return TessaryTest::adminSql(script).split(',');
}

// A superuser session that does `work` in a transaction and keeps it open
// for `seconds` before it commits; ended early, it rolls back.
class HeldTransaction {
public:
    HeldTransaction(const QString& work, int seconds)
        : sleeping(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE wait_event = 'PgSleep' "
                                  "AND application_name = '%1'").arg(name))
    {
        const auto& db = TessaryTest::testDatabase();
        auto env = QProcessEnvironment::systemEnvironment();
        // Passed through the environment, so psql does not stop to ask and the password is not on
        // its command line.
        env.insert("PGPASSWORD", db.adminPassword);
        // Other tests sleep on the same server: this session is found by its name.
        env.insert("PGAPPNAME", name);
        // The environment is read when the process starts, so it has to be set before.
        session_.setProcessEnvironment(env);
        // The sleep comes after the work, so a session seen sleeping has already done its work and
        // holds its locks.
        session_.start("psql", {"-X", "-q", "-h", db.host, "-p", QString::number(db.port), "-U", db.adminUser, "-d",
                                db.database, "-c",
                                QStringLiteral("BEGIN; %1; SELECT pg_sleep(%2); COMMIT").arg(work).arg(seconds)});
        // A loaded machine may take seconds to start psql: wait generously.
        // Asking again after the session was seen asleep could find its
        // short sleep over already.
        bool seen = false;
        // Up to 1200 tries with pauses of 50 ms, about a minute. The loop ends at the first
        // sighting and keeps that answer in `seen`.
        for (int i = 0; i < 1200 && !(seen = TessaryTest::adminSql(sleeping) == "1"); ++i)
            QThread::msleep(50);
        EXPECT_TRUE(seen) << "the helper session never slept";
    }
    ~HeldTransaction()
    {
        // The server session is ended directly, which interrupts the sleep and rolls back. If it
        // has already committed and gone, the query finds nothing to end.
        TessaryTest::adminSql(
            QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '%1'").arg(name));
        session_.waitForFinished(10000);
    }
    void waitForCommit() { EXPECT_TRUE(session_.waitForFinished(30000)); }

private:
    // Declared before `sleeping`, because members are initialised in this order and the query text
    // is built from the name. The process id keeps two test runs on one server apart.
    const QString name = QStringLiteral("tessary-held-%1").arg(QCoreApplication::applicationPid());
    const QString sleeping;
    QProcess session_;
};

// Holds the content rows of `role`'s files.
class ContentLock : public HeldTransaction {
public:
    // FOR UPDATE makes a save of these rows wait while reading them remains possible. The 60
    // seconds are an upper limit: destroying the object ends the session sooner.
    explicit ContentLock(const QString& role)
        : HeldTransaction(QStringLiteral("SELECT 1 FROM \"SYSDBFILESYSTEM\".\"MY_CONTENT\" WHERE owner = '%1' FOR UPDATE")
                              .arg(role),
                          60)
    {
    }
};

}  // namespace

TEST_F(VaultlineTest, StoresAMebibyteOfTextAndAShorterSaveLeavesNoTail)
{
    QByteArray content;
    // A line is 50 bytes long in UTF-8, with characters of one to four bytes. 1048576 leaves a
    // rest of 26, so the cut falls just before the emoji and splits no character.
    while (content.size() < 1048576)
        content += QStringLiteral("Grüße aus Köln – ✓ 😀 SELECT * FROM \"T\"\r\n").toUtf8();
    content.truncate(1048576);
    const std::string file = at("big");
    ASSERT_TRUE(vault.write(file.c_str(), content)) << errorText(vault.handle);
    EXPECT_EQ(vault.read(file.c_str()), content);
    VltStatRecord record;
    ASSERT_TRUE(vltStat(vault.handle, file.c_str(), &record));
    EXPECT_EQ(record.kind, vltKindFile);
    EXPECT_EQ(record.size, 1048576);

    // Opens the existing file instead of creating it. The five bytes must replace the whole
    // mebibyte, not just its start.
    ASSERT_TRUE(vault.write(file.c_str(), "short", false)) << errorText(vault.handle);
    EXPECT_EQ(vault.read(file.c_str()), QByteArray("short"));

    // Creating does not overwrite: a taken name is refused, and so is opening a folder as a file.
    EXPECT_EQ(vltCreate(vault.handle, file.c_str(), vltModeWrite), -1);
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrExists);
    EXPECT_EQ(vltOpen(vault.handle, folder.c_str(), vltModeRead), -1);
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrNotFile);
}

TEST_F(VaultlineTest, NothingOfAFileExistsBeforeItIsClosed)
{
    const std::string file = at("f");
    // This is the handle of the open file; the file system's own is vault.handle.
    const std::int32_t handle = vltCreate(vault.handle, file.c_str(), vltModeWrite);
    ASSERT_NE(handle, -1) << errorText(vault.handle);
    ASSERT_EQ(vltWrite(vault.handle, handle, "abc", 3), 3);
    // Even the session that wrote the bytes does not find the path before the close.
    EXPECT_EQ(vault.kind(file.c_str()), 0);
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrNotFound);
    ASSERT_TRUE(vltClose(vault.handle, handle));
    EXPECT_EQ(vault.read(file.c_str()), QByteArray("abc"));
    // The first close used up the handle, so a second one is refused instead of saving again.
    EXPECT_FALSE(vltClose(vault.handle, handle));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrBadHandle);
}

TEST_F(VaultlineTest, ListsAFolderInNameOrderAndEndsWithId131)
{
    for (const char* name : {"b", "Ä", "a"})
        ASSERT_TRUE(vault.write(at(name).c_str(), name)) << errorText(vault.handle);
    ASSERT_TRUE(vltMkDir(vault.handle, at("c-folder").c_str()));
    // The order follows the bytes and not a language: Ä begins with C3 in UTF-8 and so comes after
    // "c-folder", although it was written before "a".
    EXPECT_EQ(vault.list(folder.c_str()), QStringList({"a", "b", "c-folder", "Ä"}));
    EXPECT_EQ(vault.list(at("c-folder").c_str()), QStringList());

    // A file and a missing path both fail to open as a folder, with different ids.
    EXPECT_EQ(vltOpenDir(vault.handle, at("a").c_str(), 6), -1);
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrNotFolder);
    EXPECT_EQ(vltOpenDir(vault.handle, at("missing").c_str(), 6), -1);
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrNotFound);
}

TEST_F(VaultlineTest, ListsTenThousandEntries)
{
    const auto& db = TessaryTest::testDatabase();
    // One INSERT stands in for ten thousand calls. The numbers run downwards, so an ascending list
    // must come from sorting and not from the order of insertion. Padding to five digits makes
    // name order and number order the same.
    TessaryTest::adminSql(QStringLiteral("SET ROLE \"%1\"; INSERT INTO \"SYSDBFILESYSTEM\".\"MY_INODE\" (parent_id, name, kind) "
                                         "SELECT (\"SYSDBFILESYSTEM\".vlt_node('%2')).id, 'e' || lpad(i::text, 5, '0'), 1 "
                                         "FROM generate_series(10000, 1, -1) i")
                              .arg(db.user, QString::fromStdString(folder)));
    const QStringList names = vault.list(folder.c_str());
    ASSERT_EQ(names.size(), 10000);
    EXPECT_EQ(names.first(), "e00001");
    EXPECT_EQ(names.last(), "e10000");
}

TEST_F(VaultlineTest, MakesRenamesAndRemovesFolders)
{
    ASSERT_TRUE(vltMkDir(vault.handle, at("x").c_str()));
    // A trailing slash is accepted and does not become part of the name.
    ASSERT_TRUE(vltMkDir(vault.handle, at("x/y/").c_str()));
    ASSERT_TRUE(vault.write(at("x/y/f").c_str(), "data"));
    EXPECT_EQ(vault.kind(at("x/y").c_str()), vltKindFolder);

    // The calls are stored and run in the loop below, where each id is read straight after its own
    // call.
    const struct {
        std::function<std::uint8_t()> call;
        VltErrorId id;
    } refused[] = {
        {[&] { return vltMkDir(vault.handle, at("x").c_str()); }, vltErrExists},
        {[&] { return vltMkDir(vault.handle, at("none/z").c_str()); }, vltErrNotFound},
        {[&] { return vltMkDir(vault.handle, "/"); }, vltErrBadPath},
        {[&] { return vltRename(vault.handle, at("x/y").c_str(), at("y").c_str()); }, vltErrOtherFolder},
        {[&] { return vltRename(vault.handle, "/", "/x"); }, vltErrBadPath},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(r.call());
        EXPECT_EQ(vltGetErrorId(vault.handle), r.id) << errorText(vault.handle);
    }

    ASSERT_TRUE(vltMkDir(vault.handle, at("other").c_str()));
    // Renaming does not replace an existing folder, even an empty one.
    EXPECT_FALSE(vltRename(vault.handle, at("x").c_str(), at("other").c_str()));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrExists);
    ASSERT_TRUE(vltRename(vault.handle, at("x").c_str(), at("z").c_str())) << errorText(vault.handle);
    // Whatever lies below a renamed folder is reached through the new path, and the old path is
    // gone.
    EXPECT_EQ(vault.read(at("z/y/f").c_str()), QByteArray("data"));
    EXPECT_EQ(vault.kind(at("x").c_str()), 0);

    // With 0 a folder that has entries is refused; with -1 it goes with everything below it.
    // Neither turns this call into a way to remove a file.
    EXPECT_FALSE(vltRmDir(vault.handle, at("z").c_str(), 0));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrNotEmpty);
    EXPECT_FALSE(vltRmDir(vault.handle, at("z/y/f").c_str(), -1));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrNotFolder);
    ASSERT_TRUE(vltRmDir(vault.handle, at("z").c_str(), -1)) << errorText(vault.handle);
    EXPECT_EQ(vault.kind(at("z/y/f").c_str()), 0);
    EXPECT_EQ(vault.list(folder.c_str()), QStringList({"other"}));
}

TEST_F(VaultlineTest, CopiesAndMovesUnderTheOwnNameButNeverIntoItself)
{
    ASSERT_TRUE(vltMkDir(vault.handle, at("src").c_str()));
    ASSERT_TRUE(vltMkDir(vault.handle, at("src/sub").c_str()));
    ASSERT_TRUE(vault.write(at("src/sub/f").c_str(), "content"));
    ASSERT_TRUE(vltMkDir(vault.handle, at("dst").c_str()));

    // The target is the folder to copy into and the source keeps its name, so src arrives as
    // dst/src.
    ASSERT_TRUE(vltCopy(vault.handle, at("src").c_str(), at("dst").c_str())) << errorText(vault.handle);
    EXPECT_EQ(vault.read(at("dst/src/sub/f").c_str()), QByteArray("content"));
    EXPECT_EQ(vault.read(at("src/sub/f").c_str()), QByteArray("content"));
    // A second copy meets the first one's name and is refused rather than merged.
    EXPECT_FALSE(vltCopy(vault.handle, at("src").c_str(), at("dst").c_str()));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrExists);

    // The folder itself and one below it: either target would make the folder its own descendant.
    // The copy is held to the same rule as the move.
    for (const std::string& target : {at("src"), at("src/sub")}) {
        EXPECT_FALSE(vltMv(vault.handle, at("src").c_str(), target.c_str()));
        EXPECT_EQ(vltGetErrorId(vault.handle), vltErrIntoItself) << target;
        EXPECT_FALSE(vltCopy(vault.handle, at("src").c_str(), target.c_str()));
        EXPECT_EQ(vltGetErrorId(vault.handle), vltErrIntoItself) << target;
    }
    // src already lies in this folder, so its own name counts as taken there.
    EXPECT_FALSE(vltMv(vault.handle, at("src").c_str(), folder.c_str()));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrExists);

    ASSERT_TRUE(vltMv(vault.handle, at("dst/src/sub/f").c_str(), folder.c_str())) << errorText(vault.handle);
    EXPECT_EQ(vault.read(at("f").c_str()), QByteArray("content"));
    EXPECT_EQ(vault.list(at("dst/src/sub").c_str()), QStringList());
    // dst/src is still there from the copy, although its file has been moved out. The move
    // succeeds once that folder is removed.
    EXPECT_FALSE(vltMv(vault.handle, at("src").c_str(), at("dst").c_str()));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrExists);
    ASSERT_TRUE(vltRmDir(vault.handle, at("dst/src").c_str(), -1));
    ASSERT_TRUE(vltMv(vault.handle, at("src").c_str(), at("dst").c_str())) << errorText(vault.handle);
    EXPECT_EQ(vault.list(folder.c_str()), QStringList({"dst", "f"}));
}

TEST_F(VaultlineTest, ConcurrentMovesCannotPutTwoFoldersIntoEachOther)
{
    ASSERT_TRUE(vltMkDir(vault.handle, at("a").c_str()));
    ASSERT_TRUE(vltMkDir(vault.handle, at("b").c_str()));
    // Another session of the same user moves a into b and commits a moment later;
    // the move of b into a waits for it and then finds a gone from its path.
    HeldTransaction first(QStringLiteral("SET ROLE \"%1\"; SELECT \"SYSDBFILESYSTEM\".vlt_move('%2', '%3')")
                              .arg(TessaryTest::testDatabase().user, QString::fromStdString(at("a")),
                                   QString::fromStdString(at("b"))),
                          2);
    // If both moves went through, a and b would be each other's parent and neither could be
    // reached from the root. When the first move commits, a is at b/a, so the target path of this
    // one no longer exists.
    EXPECT_FALSE(vltMv(vault.handle, at("b").c_str(), at("a").c_str()));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrNotFound) << errorText(vault.handle);
    // The helper must have ended normally, or the listing below would not show its committed move.
    first.waitForCommit();
    EXPECT_EQ(vault.list(folder.c_str()), QStringList({"b"}));
    EXPECT_EQ(vault.list(at("b").c_str()), QStringList({"a"}));
}

TEST_F(VaultlineTest, LinksPointAtAPathAndAreDeletedAlone)
{
    ASSERT_TRUE(vault.write(at("f").c_str(), "linked content"));
    ASSERT_TRUE(vltCreateLink(vault.handle, at("f").c_str(), at("l").c_str())) << errorText(vault.handle);
    EXPECT_EQ(vault.kind(at("l").c_str()), vltKindLink);

    VltStatRecord record;
    char target[2049] = {};
    ASSERT_TRUE(vltLinkStat(vault.handle, at("l").c_str(), &record, target, 2048)) << errorText(vault.handle);
    EXPECT_EQ(record.kind, vltKindLink);
    // The target is reported as a path without its leading slash.
    EXPECT_EQ(std::string(target), at("f").substr(1));
    // Opening the link for reading gives the content of the file it points at.
    EXPECT_EQ(vault.read(at("l").c_str()), QByteArray("linked content"));

    EXPECT_FALSE(vltLinkStat(vault.handle, at("f").c_str(), &record, target, 2048));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrNotLink);
    // The target has to exist when the link is made.
    EXPECT_FALSE(vltCreateLink(vault.handle, at("missing").c_str(), at("l2").c_str()));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrNotFound);

    // Deleting works on files and links; folders are left to vltRmDir.
    EXPECT_FALSE(vltDelete(vault.handle, folder.c_str()));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrNotFile);
    ASSERT_TRUE(vltDelete(vault.handle, at("l").c_str())) << errorText(vault.handle);
    // Deleting the link has not touched the file it pointed at.
    EXPECT_EQ(vault.read(at("f").c_str()), QByteArray("linked content"));
    ASSERT_TRUE(vltDelete(vault.handle, at("f").c_str()));
    EXPECT_EQ(vault.list(folder.c_str()), QStringList());
}

TEST_F(VaultlineTest, RefusesBadNames)
{
    const std::string tooLong(256, 'n');
    // The literal for the control character is split because "\x01b" would be read as the single
    // character 0x1B. The other cases are an empty and a relative path, a doubled slash, dot
    // names, a tab, DEL and a name of 256 characters.
    for (const std::string& bad : {std::string(), std::string("relative"), folder + "//x", at("."), at(".."),
                                   at("./x"), at("a\x01" "b"), at("tab\there"), at("\x7f"), at(tooLong)}) {
        EXPECT_FALSE(vltMkDir(vault.handle, bad.c_str())) << bad;
        EXPECT_EQ(vltGetErrorId(vault.handle), vltErrBadPath) << bad;
        EXPECT_EQ(vltCreate(vault.handle, bad.c_str(), vltModeWrite), -1) << bad;
        EXPECT_EQ(vltGetErrorId(vault.handle), vltErrBadPath) << bad;
    }
    EXPECT_FALSE(vltMkDir(vault.handle, nullptr));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrBadPath);
    // Neither the folder calls nor the create calls left an entry behind.
    EXPECT_EQ(vault.list(folder.c_str()), QStringList());
    // 255 characters is the longest name accepted; the list above has the first length that is
    // refused.
    EXPECT_TRUE(vltMkDir(vault.handle, at(std::string(255, 'n')).c_str())) << errorText(vault.handle);
}

TEST_F(VaultlineTest, EveryCallResetsTheLastError)
{
    EXPECT_EQ(vault.kind(at("missing").c_str()), 0);
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrNotFound);
    // The message carries the full path as the caller gave it.
    EXPECT_NE(errorText(vault.handle).find("No such file or folder: " + at("missing")), std::string::npos)
        << errorText(vault.handle);
    // A successful call clears both the id and the text of the failure before it.
    EXPECT_EQ(vault.kind(folder.c_str()), vltKindFolder);
    EXPECT_EQ(vltGetErrorId(vault.handle), 0);
    EXPECT_EQ(errorText(vault.handle), "");

    // An empty file reads as nothing, without an error.
    ASSERT_TRUE(vault.write(at("empty").c_str(), QByteArray()));
    EXPECT_EQ(vault.read(at("empty").c_str()), QByteArray());

    EXPECT_EQ(vltOpenDir(4711, "/", 6), -1);
    // The error is kept under the number that was passed, even though nothing is open there, and
    // the last error of the real file system is unaffected.
    EXPECT_EQ(vltGetErrorId(4711), vltErrNotOpen);
    EXPECT_EQ(vltGetErrorId(vault.handle), 0);
}

TEST(Vaultline, UsersSeeAndChangeOnlyTheirOwnTree)
{
    const auto& db = TessaryTest::testDatabase();
    const QString other = QStringLiteral("VLT_OTHER");
    const QString password = loginRole(other);
    Vault mine;
    Vault theirs(other, password);
    // This test works in the root folders, which are not cleared by a fixture, so earlier
    // leftovers are deleted first. The results are ignored because the files may not exist.
    vltDelete(mine.handle, "/private");
    vltDelete(theirs.handle, "/private");
    vltDelete(mine.handle, "/plans.txt");
    ASSERT_TRUE(mine.write("/private", "mine")) << errorText(mine.handle);
    // The same path is free in the other tree, and holds the other's own content.
    ASSERT_TRUE(theirs.write("/private", "theirs")) << errorText(theirs.handle);
    EXPECT_EQ(mine.read("/private"), QByteArray("mine"));
    EXPECT_EQ(theirs.read("/private"), QByteArray("theirs"));
    EXPECT_FALSE(theirs.list("/").contains("StoresAMebibyteOfTextAndAShorterSaveLeavesNoTail"));

    // The rule holds in the database for plain SQL too. As the other user,
    // nothing of the first tree is seen or changed, no key answers whether a
    // name or a file id exists there, and ids and owners are never chosen.
    ASSERT_TRUE(mine.write("/plans.txt", "secret")) << errorText(mine.handle);
    // Fetches three numbers as superuser: the first user's root folder, the id of plans.txt and
    // the highest id plus one, which no entry has yet. The other user could only guess them, so
    // the probes below are handed the real ones.
    const QString ids = TessaryTest::adminSql(
        QStringLiteral("SELECT c.root_id || ',' || i.id || ',' || (SELECT max(id) + 1 FROM \"SYSDBFILESYSTEM\".\"MY_INODE\") "
                       "FROM \"SYSDBFILESYSTEM\".\"MY_CONTAINER\" c JOIN \"SYSDBFILESYSTEM\".\"MY_INODE\" i "
                       "ON i.parent_id = c.root_id AND i.name = 'plans.txt' WHERE c.owner = '%1'")
            .arg(db.user));
    // An empty answer would split into one part and fail here, before the statements are built
    // from it.
    ASSERT_EQ(ids.split(',').size(), 3) << ids.toStdString();
    const QString root = ids.section(',', 0, 0), file = ids.section(',', 1, 1), nextId = ids.section(',', 2, 2);
    const QString inode = QStringLiteral("\"SYSDBFILESYSTEM\".\"MY_INODE\""),
                  content = QStringLiteral("\"SYSDBFILESYSTEM\".\"MY_CONTENT\""),
                  container = QStringLiteral("\"SYSDBFILESYSTEM\".\"MY_CONTAINER\"");
    // Run by the other user, this sees that user's rows alone and so yields a single id, although
    // both trees hold a file named private.
    const QString ownFile = QStringLiteral("(SELECT id FROM %1 WHERE parent_id IS NOT NULL AND name = 'private')").arg(inode);
    // PostgreSQL's codes for a missing privilege and for a foreign key without its parent row.
    // 428C9, used below, refuses a value for a column that is generated.
    const QString noPrivilege = "42501", noParent = "23503";
    // "0" means the statement ran but found no row it may see, so the answer is the same as for
    // rows that do not exist. The paired cases with a taken and a free name must give the same
    // code, or the code itself would reveal the name.
    const struct {
        QString sql;
        QString outcome;
    } cases[] = {
        {"SELECT * FROM " + inode + " WHERE owner <> current_user", "0"},
        {"SELECT * FROM " + content + " WHERE owner <> current_user", "0"},
        {"SELECT * FROM " + container + " WHERE owner <> current_user", "0"},
        {"UPDATE " + inode + " SET name = 'taken' WHERE id = " + file, "0"},
        {"UPDATE " + content + " SET data = 'taken' WHERE inode_id = " + file, "0"},
        {"UPDATE " + inode + " SET removed = true WHERE id IN (" + root + ", " + file + ")", "0"},
        // Nobody deletes directly (nor may lock the tables so).
        {"DELETE FROM " + inode + " WHERE id IN (" + root + ", " + file + ")", noPrivilege},
        {"DELETE FROM " + content + " WHERE inode_id = " + file, noPrivilege},
        {"DELETE FROM " + container + " WHERE root_id = " + root, noPrivilege},
        // A name in a foreign folder fails on the missing parent whether it is taken there or not.
        {"INSERT INTO " + inode + " (parent_id, name, kind) VALUES (" + root + ", 'plans.txt', 2)", noParent},
        {"INSERT INTO " + inode + " (parent_id, name, kind) VALUES (" + root + ", 'absent.txt', 2)", noParent},
        {"UPDATE " + inode + " SET parent_id = " + root + ", name = 'plans.txt' WHERE id = " + ownFile, noParent},
        {"UPDATE " + inode + " SET parent_id = " + root + ", name = 'absent.txt' WHERE id = " + ownFile, noParent},
        // So does content for a foreign file id, existing or not.
        {"INSERT INTO " + content + " (inode_id, data) VALUES (" + file + ", 'x')", noParent},
        {"INSERT INTO " + content + " (inode_id, data) VALUES (" + nextId + ", 'x')", noParent},
        // Ids and owners are not the client's to write.
        {"INSERT INTO " + inode + " (id, parent_id, name, kind) VALUES (" + nextId + ", NULL, '', 1)", "428C9"},
        {"INSERT INTO " + inode + " (id, parent_id, name, kind) OVERRIDING SYSTEM VALUE VALUES (" + nextId + ", NULL, '', 1)",
         noPrivilege},
        {"UPDATE " + inode + " SET id = " + nextId + " WHERE id = " + ownFile, "428C9"},
        {"INSERT INTO " + inode + " (parent_id, name, kind, owner) VALUES (" + root + ", 'intruder', 1, '" + db.user + "')",
         noPrivilege},
        {"UPDATE " + inode + " SET owner = '" + db.user + "' WHERE id = " + ownFile, noPrivilege},
        {"UPDATE " + content + " SET owner = '" + db.user + "', inode_id = " + file, noPrivilege},
        {"INSERT INTO " + container + " (owner, root_id) VALUES ('" + db.user + "', " + root + ")", noPrivilege},
        {"UPDATE " + container + " SET root_id = " + root, noPrivilege},
        {"SELECT nextval(pg_get_serial_sequence('" + inode + "', 'id'))", noPrivilege},
    };
    QStringList statements;
    for (const auto& c : cases)
        statements.append(c.sql);
    const QStringList outcomes = outcomesAs(other, statements);
    // Checked before the loop indexes into the list; a script that failed as a whole would give
    // fewer parts.
    ASSERT_EQ(outcomes.size(), qsizetype(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(outcomes[qsizetype(i)].toStdString(), cases[i].outcome.toStdString()) << cases[i].sql.toStdString();
    // The outcomes alone do not prove that nothing changed, so the first user's file is read
    // again, and the tree must still take and drop a folder.
    EXPECT_EQ(mine.read("/plans.txt"), QByteArray("secret"));
    EXPECT_EQ(theirs.read("/private"), QByteArray("theirs"));
    EXPECT_EQ(mine.list("/").count("intruder"), 0);
    EXPECT_TRUE(vltMkDir(mine.handle, "/made-after-the-probe")) << errorText(mine.handle);
    EXPECT_TRUE(vltRmDir(mine.handle, "/made-after-the-probe", 0)) << errorText(mine.handle);
}

TEST(Vaultline, AConnectionKilledWhileTheSaveRunsLeavesTheOldContent)
{
    const QString role = QStringLiteral("VLT_KILLED");
    Vault vault(role, loginRole(role));
    vltDelete(vault.handle, "/saved");
    ASSERT_TRUE(vault.write("/saved", "old content")) << errorText(vault.handle);

    const std::int32_t file = vltOpen(vault.handle, "/saved", vltModeWrite);
    ASSERT_NE(file, -1) << errorText(vault.handle);
    ASSERT_EQ(vltWrite(vault.handle, file, "new content", 11), 11);
    // Starts as success, so the check below passes only if vltClose really reported a failure.
    std::uint8_t closed = 1;
    {
        // The save waits for the held row; its connection ends while it waits.
        ContentLock lock(role);
        // The close blocks on the held row, so it runs in its own thread while this one looks for
        // its session. The vault is not used here again until the join.
        std::thread save([&] { closed = vltClose(vault.handle, file); });
        // A session of this role that waits for a lock is the save: the role belongs to this test
        // alone.
        const QString waiting = QStringLiteral("SELECT pid FROM pg_stat_activity WHERE usename = '%1' "
                                               "AND wait_event_type = 'Lock'").arg(role);
        QString pid;
        // Up to 1500 tries with pauses of 20 ms, about half a minute.
        for (int i = 0; i < 1500 && (pid = TessaryTest::adminSql(waiting)).isEmpty(); ++i)
            QThread::msleep(20);
        EXPECT_FALSE(pid.isEmpty());
        // Without a pid the call becomes pg_terminate_backend(NULL), which is valid SQL and ends
        // nothing.
        TessaryTest::adminSql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.isEmpty() ? "NULL" : pid));
        // Joined while the lock is still held. Were the lock released first, the save could get
        // through; the join also makes `closed` readable here.
        save.join();
    }
    EXPECT_FALSE(closed);
    // The lost connection is reported as such and not as a lock that took too long.
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrConnection) << errorText(vault.handle);

    // The next call connects again.
    EXPECT_EQ(vault.read("/saved"), QByteArray("old content"));
}

TEST(Vaultline, AFailedOpeningSaysWhyWithoutThePassword)
{
    const auto& db = TessaryTest::testDatabase();
    // The closing brace has a meaning of its own in ODBC connection strings, so the value also
    // checks that the password arrives whole.
    const QByteArray wrong = "wrong-" + db.password.toUtf8() + "}";
    EXPECT_EQ(vltCreateDbcDBFS(1, "", "TESSARYODBC", db.serverNode().toUtf8().constData(), db.database.toUtf8().constData(),
                               db.user.toUtf8().constData(), wrong.constData(), "", 7),
              0);
    // No handle came back, so the reason is read under number 0.
    EXPECT_EQ(vltGetErrorId(0), vltErrConnection);
    EXPECT_NE(errorText(0).find("password authentication failed"), std::string::npos) << errorText(0);
    // The message quotes the server's refusal but must not contain the password that was tried.
    EXPECT_EQ(errorText(0).find(wrong.toStdString()), std::string::npos);

    // The semicolon would start a further setting in the connection string. Such a driver name is
    // refused as a bad argument, not as a failed connection.
    EXPECT_EQ(vltCreateDbcDBFS(1, "", "TESSARYODBC;X=1", db.serverNode().toUtf8().constData(),
                               db.database.toUtf8().constData(), db.user.toUtf8().constData(), "", "", 7),
              0);
    EXPECT_EQ(vltGetErrorId(0), vltErrBadArgument);
}

TEST(Vaultline, ALockThatOutlastsTheRetriesIsReportedAndLeavesTheOldContent)
{
    const QString role = QStringLiteral("VLT_LOCKED");
    Vault vault(role, loginRole(role));
    vltDelete(vault.handle, "/locked");
    ASSERT_TRUE(vault.write("/locked", "old content")) << errorText(vault.handle);

    // The superuser holds the file's content row while the save runs.
    std::optional<ContentLock> lock(std::in_place, role);
    // The row stays locked for longer than the save keeps trying, so the close gives up and write
    // returns false.
    EXPECT_FALSE(vault.write("/locked", "new content", false));
    EXPECT_EQ(vltGetErrorId(vault.handle), vltErrTimeout) << errorText(vault.handle);
    // Callers repeat at once on a text that speaks of an expired timeout: this one must not.
    EXPECT_EQ(QString::fromStdString(errorText(vault.handle)).toUpper().indexOf("TIMEOUT"), -1);

    // The optional exists for this line: it ends the helper session in the middle of the test,
    // before the content is read back.
    lock.reset();
    EXPECT_EQ(vault.read("/locked"), QByteArray("old content"));
}
