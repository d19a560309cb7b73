// The stored-object branch on its own interface: save, read, rename, drop,
// copy and move in both storage places, with hostile names, taken names and a
// lost file-system connection.
#include "catalogfixture.h"

#include "controls/catalogview/dbfolderstore.h"
#include "controls/catalogview/localfolderstore.h"
#include "controls/catalogview/nodekeys.h"
#include "controls/catalogview/storedobjectbranch.h"
#include "management/session/storedfilecontent.h"
#include "support/testdb.h"
#include "util/prompt.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace CvTest;
using namespace TessaryCV;
using PlatformTreeView::Node;
using TessaryMan::StoredFileContent;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

const QString localTop = QStringLiteral("/Local Folder");

// A statement object with the smallest set of fields. Two calls with the same text give the same
// buffer, which is why the tests can compare stored bytes with a freshly built object.
std::shared_ptr<StoredFileContent> content(const QString& sql)
{
    auto object = std::make_shared<StoredFileContent>();
    object->setStoredIcon(TessaryMan::cmStoredDSQL);
    object->setFileType(TessaryMan::fileTypeUnknown);
    object->setSqlData(sql);
    return object;
}

// The folder as saveFileInFolder takes it: without a slash at the end, except for the database
// top, which is nothing but the slash.
QString folderOf(bool local)
{
    return local ? localTop : QStringLiteral("/");
}

// The database top adds nothing in front, so q becomes /q there and /Local Folder/q on disk.
QString pathOf(bool local, const QString& name)
{
    return (local ? localTop : QString()) + "/" + name;
}

// Unlike a folder path, the owner field of a key ends in a slash: /Local Folder/ on disk and / in
// the database.
QString objectKey(bool local, const QString& name, const QString& folder = {})
{
    return NodeKeys::itemKey((local ? localTop : QString()) + folder + "/", name, NodeKeys::storedObjectItemTag,
                             TessaryMan::cmStoredDSQL);
}

// The folder "sub" below the top of a storage place.
const QString sub = QStringLiteral("/sub");

// The property field names the place as well. For the disk it gets Local Folder appended, which is
// localTop without its slash.
QString subKey(bool local)
{
    return NodeKeys::itemKey(local ? localTop + "/" : QStringLiteral("/"), "sub",
                             NodeKeys::storedObjectFolderTag + (local ? localTop.mid(1) : QString()),
                             TessaryMan::cmSOFolder);
}

QString folderKey(bool local)
{
    return local ? NodeKeys::localFolderRootKey : NodeKeys::storedObjectsRootKey;
}

// A branch of its own on a loaded view, with its own file-system session; the view's tree holds its nodes.
class StoredObjectBranchDb : public ::testing::Test {
protected:
    StoredObjectBranchDb() : session("CvBranch", ownLogin("CvBranch")) {}

    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        session.view->show();
        ASSERT_TRUE(session.load({}, itemAll));
        // The branch is held in an optional because it can be built only now, when the session is
        // open and its view is loaded.
        branch.emplace(*session.view);
        branch->setLocalRoot(session.localRoot.path());
        branch->checkForLocalFolder();
        // dbStore() takes its handle from the branch, so the file system has to be open before the
        // cleaning below.
        ASSERT_TRUE(branch->openFileSystem());
        // Start from an empty database file system.
        QStringList names;
        // The database outlives a run, and objects left by an earlier test would make names count
        // as taken.
        ASSERT_TRUE(dbStore().list("/", names));
        for (const QString& name : names)
            ASSERT_TRUE(dbStore().removeAll("/" + name) || dbStore().remove("/" + name));
        prompt.clear();
    }

    void TearDown() override
    {
        // An assertion in SetUp can end it before the branch exists, and TearDown runs even then.
        if (branch)
            branch->closeFileSystem();
    }

    DbFolderStore dbStore() { return DbFolderStore(branch->fileSystemHandle()); }

    // What is stored at a path, read past the branch; empty when nothing is.
    QByteArray stored(bool local, const QString& path)
    {
        // The results of the reads are not looked at: a read that fails leaves these bytes empty,
        // and that is how a missing object shows.
        QByteArray bytes;
        if (local) {
            qint64 size = 0;
            LocalFolderStore(branch->localRoot()).read(path, 1 << 21, bytes, size);
        } else {
            dbStore().read(path, bytes);
        }
        return bytes;
    }

    bool save(bool local, const QString& name, const QString& sql)
    {
        // Saves without the replace flag, so a second call with the same name returns false.
        return branch->saveFileInFolder(content(sql), folderOf(local), name, false) == TessaryMan::Saved;
    }

    // Lists the tops of both storage places through the branch.
    void listed()
    {
        // Renaming, copying and moving find their source by its node, so a test lists the folders
        // after saving and before it uses a key.
        branch->readDirectory(session.node(NodeKeys::storedObjectsRootKey));
        branch->readDirectory(session.node(NodeKeys::localFolderRootKey));
    }

    void makeSub(bool local)
    {
        // An assertion in a helper ends only the helper. The test goes on, and a folder that is
        // missing then shows in its later steps.
        if (local)
            ASSERT_EQ(LocalFolderStore(branch->localRoot()).makeDir(localTop + sub), LocalFolderStore::NoError);
        else
            ASSERT_TRUE(dbStore().makeDir(sub));
    }

    QStringList texts() const
    {
        // The texts stay in the order in which they were shown, and several tests rely on the
        // cause coming first.
        QStringList result;
        for (const auto& record : prompt.records())
            result.append(record.text);
        return result;
    }

    // Everything on disk below the local root and in the database file system, as "path=content".
    QStringList everything()
    {
        QStringList found;
        // Held in a std::function because the walk calls itself for each folder inside.
        const std::function<void(bool, const QString&)> walk = [&](bool local, const QString& folder) {
            QStringList names;
            if (local) {
                LocalFolderStore::Listing listing;
                LocalFolderStore(branch->localRoot()).list(folder, listing);
                names = listing.folders + listing.files;
            } else {
                dbStore().list(folder, names);
            }
            for (const QString& name : names) {
                // The database top is a lone slash; dropping it here gives /name and not //name.
                const QString path = (folder == "/" ? QString() : folder) + "/" + name;
                const int kind = local ? LocalFolderStore(branch->localRoot()).kindAt(path) : dbStore().kindAt(path);
                // Kind 1 is a folder and is only walked into. An empty folder therefore leaves no
                // entry in the result.
                if (kind == 1)
                    walk(local, path);
                else
                    found << (local ? "disk:" : "db:") + path + "=" + QString::fromUtf8(stored(local, path));
            }
        };
        walk(true, localTop);
        walk(false, "/");
        // Sorted so that two snapshots compare equal whatever order the stores list in.
        found.sort();
        return found;
    }

    // The order of these three matters. Members are destroyed from the last to the first, so the
    // branch goes before the session whose view it uses, and the scripted prompt is in place
    // before the session and outlives it.
    ScopedScriptedPrompt prompt;
    CatalogSession session;
    std::optional<StoredObjectBranch> branch;
};

TEST_F(StoredObjectBranchDb, SaveAndReadRoundTripOrRefuseEveryNameSayingWhy)
{
    struct Case {
        QString name;
        // Why the disk and the database refuse the name; empty when it is saved.
        QString onDisk;
        QString inDatabase;
    };
    // Only the start of the message is compared, as the rest of the sentence lists the characters.
    const QString bad = QStringLiteral("The name holds one of");
    const QString longest(255, 'n');
    // The two places differ in three rows. Local Folder is free on disk but taken at the top of
    // the database, where the disk folder is shown under that name. The overlong names fail in
    // each place with its own text or, for the 510 bytes, on disk only.
    const Case cases[] = {
        {"it's", {}, {}},
        {"a \"quoted\" name", bad, bad},
        {"..", bad, bad},
        {"../escape", bad, bad},
        {"a/b", bad, bad},
        {"Local Folder", {}, "Object already exists."},
        // Every name a file on disk can have is saved, the longest too.
        {longest, {}, {}},
        {longest + "n", "Bad file name or number", "A name is longer than 255 characters."},
        // 255 characters but 510 bytes: more than a file name on disk takes.
        {QString(255, QChar(0xE4)), "Bad file name or number", {}},
    };
    for (const bool local : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((folderOf(local) + " " + c.name.left(20)).toStdString());
            // Taken for each case, because the objects saved by earlier rows stay in place.
            const QStringList before = everything();
            const QString why = local ? c.onDisk : c.inDatabase;
            prompt.clear();
            EXPECT_EQ(save(local, c.name, "select 1"), why.isEmpty());
            if (why.isEmpty()) {
                EXPECT_TRUE(prompt.records().isEmpty()) << texts().join('|').toStdString();
                // The branch reads the object back by its full path, and the object must then
                // carry this path as its file name.
                const auto read = branch->loadStoredObject(local, pathOf(local, c.name));
                ASSERT_TRUE(read);
                EXPECT_EQ(read->sqlData(), "select 1");
                EXPECT_EQ(read->fileName(), pathOf(local, c.name));
                EXPECT_TRUE(branch->soFileExists(pathOf(local, c.name)));
            } else {
                // Refused before anything was written, saying why before "Cannot save".
                EXPECT_EQ(everything(), before);
                // Stops the test unless there are exactly two messages, because both are accessed
                // by index below.
                ASSERT_EQ(texts().size(), 2) << texts().join('|').toStdString();
                EXPECT_TRUE(texts()[0].contains(why)) << texts()[0].toStdString();
                EXPECT_EQ(texts()[1], "Cannot save object data.");
            }
        }
    }
}

TEST_F(StoredObjectBranchDb, ATakenNameKeepsTheFirstObjectAndAReplaceOverwritesIt)
{
    for (const bool local : {true, false}) {
        SCOPED_TRACE(local);
        // Each place gets its own q, so the two rounds cannot disturb each other.
        ASSERT_TRUE(save(local, "q", "first"));
        prompt.clear();
        EXPECT_FALSE(save(local, "q", "second"));
        EXPECT_EQ(texts(), QStringList({"Object already exists.", "Cannot save object data."}));
        EXPECT_EQ(branch->loadStoredObject(local, pathOf(local, "q"))->sqlData(), "first");
        prompt.clear();
        // The same name and the same text as the refused call; the replace flag alone makes the
        // difference.
        EXPECT_EQ(branch->saveFileInFolder(content("second"), folderOf(local), "q", true), TessaryMan::Saved);
        EXPECT_EQ(branch->loadStoredObject(local, pathOf(local, "q"))->sqlData(), "second");
        EXPECT_TRUE(prompt.records().isEmpty());
    }
}

TEST_F(StoredObjectBranchDb, ReadingWhatIsNoStoredObjectGivesNothingAndSaysWhy)
{
    for (const bool local : {true, false}) {
        // A name that is not there, a path that climbs out of the folder and the folder above
        // itself. All three must give a message and not just an empty result.
        for (const QString& path : {pathOf(local, "missing"), pathOf(local, "../x"), folderOf(local) + "/.."}) {
            SCOPED_TRACE(path.toStdString());
            prompt.clear();
            EXPECT_FALSE(branch->loadStoredObject(local, path));
            EXPECT_FALSE(texts().isEmpty());
            EXPECT_FALSE(branch->soFileExists(path));
        }
    }
}

TEST_F(StoredObjectBranchDb, RenameTakesAGoodNameAndRefusesTheRestKeepingBothObjects)
{
    struct Case {
        QString newName;
        bool renamed;
        bool said;  // a refusal the store gives is shown; a name refused before is not
    };
    // Names with dots or a slash are turned down without a word. The taken name and the one of 256
    // characters get as far as the store and come back with its message.
    const Case cases[] = {
        {"it's", true, false},
        // The label committed unchanged.
        {"old", true, false},
        {"..", false, false},
        {"a/b", false, false},
        {"taken", false, true},
        {QString(256, 'n'), false, true},
    };
    for (const bool local : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE((folderOf(local) + " " + c.newName.left(20)).toStdString());
            // Every row starts with both objects and removes them at its end, since these saves do
            // not replace and would fail on a leftover.
            ASSERT_TRUE(save(local, "old", "old text"));
            ASSERT_TRUE(save(local, "taken", "taken text"));
            listed();
            Node* node = session.node(objectKey(local, "old"));
            ASSERT_TRUE(node);
            prompt.clear();
            EXPECT_EQ(branch->renameStoredLabel(node, c.newName, TessaryMan::cmStoredDSQL), c.renamed);
            EXPECT_EQ(!prompt.records().isEmpty(), c.said) << texts().join('|').toStdString();
            // Compared as raw bytes, so a rename that wrote over the taken name would show even if
            // the object could still be loaded.
            EXPECT_EQ(stored(local, pathOf(local, "taken")), content("taken text")->getObjectToBuffer().toUtf8());
            // The name under which the old object must be found afterwards: the new one after a
            // rename, otherwise still old.
            const QString now = c.renamed ? c.newName : QStringLiteral("old");
            EXPECT_EQ(stored(local, pathOf(local, now)), content("old text")->getObjectToBuffer().toUtf8());
            EXPECT_TRUE(session.node(objectKey(local, now)));
            EXPECT_EQ(branch->soFileExists(pathOf(local, "old")), now == "old");
            for (const QString& name : {now, QStringLiteral("taken")})
                branch->dropStoredItem(pathOf(local, name), local, TessaryMan::cmStoredDSQL);
            // Proves that the row left nothing behind under any other name.
            ASSERT_EQ(everything(), QStringList());
        }
    }
}

TEST_F(StoredObjectBranchDb, DropRemovesOnlyWhatItNamesAndNeverLeavesTheRoot)
{
    for (const bool local : {true, false}) {
        SCOPED_TRACE(local);
        ASSERT_TRUE(save(local, "keep", "k"));
        ASSERT_TRUE(save(local, "gone", "g"));
        const QStringList before = everything();
        // Paths that would name a folder above or the top itself.
        for (const QString& path : {folderOf(local) + "/..", pathOf(local, "gone/.."), pathOf(local, "missing")}) {
            // Dropping as a folder is the dangerous variant, since it takes the content along:
            // /Local Folder/gone/.. would resolve to Local Folder itself.
            branch->dropStoredItem(path, local, TessaryMan::cmSOFolder);
            branch->dropStoredItem(path, local, TessaryMan::cmStoredDSQL);
            EXPECT_EQ(everything(), before) << path.toStdString();
        }
        EXPECT_TRUE(QDir(branch->localRoot() + localTop).exists());
        branch->dropStoredItem(pathOf(local, "gone"), local, TessaryMan::cmStoredDSQL);
        EXPECT_FALSE(branch->soFileExists(pathOf(local, "gone")));
        EXPECT_TRUE(branch->soFileExists(pathOf(local, "keep")));
    }
}

TEST_F(StoredObjectBranchDb, CopyAndMoveIntoAFolderOfEitherPlaceAndATakenNameStopsThem)
{
    struct Case {
        bool fromDisk;
        bool toDisk;
        int mode;  // 1 moves, 2 copies
    };
    // All eight combinations of source place, target place and mode, including those that stay
    // within one place.
    const Case cases[] = {{true, false, 1}, {true, false, 2}, {false, true, 1}, {false, true, 2},
                          {false, false, 1}, {false, false, 2}, {true, true, 1}, {true, true, 2}};
    makeSub(true);
    makeSub(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromDisk) + std::to_string(c.toDisk) + std::to_string(c.mode));
        // For the database the target is /sub and not //sub, which joining the two parts would
        // give.
        const QString target = folderOf(c.toDisk) == "/" ? sub : localTop + sub;
        ASSERT_TRUE(save(c.fromDisk, "it's", "moving"));
        // The name is taken in the target: nothing moves and nothing is overwritten.
        ASSERT_EQ(branch->saveFileInFolder(content("there"), target, "it's", false), TessaryMan::Saved);
        listed();
        const QString source = objectKey(c.fromDisk, "it's");
        prompt.clear();
        // The taken name has to stop a move and a copy alike, before either side changes.
        EXPECT_FALSE(branch->copyMoveLinkFolderOrItem(source, subKey(c.toDisk), c.mode));
        EXPECT_EQ(texts(), QStringList("File or folder already exists.")) << texts().join('|').toStdString();
        EXPECT_EQ(branch->loadStoredObject(c.toDisk, target + "/it's")->sqlData(), "there");
        EXPECT_EQ(branch->loadStoredObject(c.fromDisk, pathOf(c.fromDisk, "it's"))->sqlData(), "moving");

        // Frees the name in the target, and the listing after it brings the tree in line with the
        // storage for the second attempt.
        branch->dropStoredItem(target + "/it's", c.toDisk, TessaryMan::cmStoredDSQL);
        listed();
        prompt.clear();
        EXPECT_TRUE(branch->copyMoveLinkFolderOrItem(source, subKey(c.toDisk), c.mode));
        EXPECT_TRUE(prompt.records().isEmpty()) << texts().join('|').toStdString();
        EXPECT_EQ(branch->loadStoredObject(c.toDisk, target + "/it's")->sqlData(), "moving");
        // The source is still there only for mode 2; a move has removed it.
        EXPECT_EQ(branch->soFileExists(pathOf(c.fromDisk, "it's")), c.mode == 2);
        // Both names are cleared for the next case. After a move the first path is already gone,
        // so whatever the drop says about it is discarded as well.
        for (const QString& path : {pathOf(c.fromDisk, "it's"), target + "/it's"})
            branch->dropStoredItem(path, NodeKeys::isItemLocalByFullPath(path), TessaryMan::cmStoredDSQL);
        prompt.clear();
    }
}

// The file system's backend dies before each command: the command fails, says the connection was lost,
// and everything stored stays; the next command connects again.
TEST_F(StoredObjectBranchDb, ALostConnectionFailsEachCommandWithItsCauseAndLosesNothing)
{
    ASSERT_TRUE(save(false, "db", "in the database"));
    ASSERT_TRUE(save(true, "disk", "on disk"));
    const QStringList before = everything();
    struct Case {
        const char* what;
        // Answers whether the command succeeded, so each of them must return false after the loss.
        std::function<bool()> command;
    };
    const Case cases[] = {
        {"save", [&] { return branch->saveFileInFolder(content("new"), "/", "db", true) == TessaryMan::Saved; }},
        {"read", [&] { return branch->loadStoredObject(false, "/db") != nullptr; }},
        {"rename",
         [&] { return branch->renameStoredLabel(session.node(objectKey(false, "db")), "other", TessaryMan::cmStoredDSQL); }},
        {"drop",
         [&] {
             // The drop itself returns nothing. Its success is read from the object being gone,
             // which also shows that the next call has connected again.
             branch->dropStoredItem("/db", false, TessaryMan::cmStoredDSQL);
             return !branch->soFileExists("/db");
         }},
        {"copy to disk", [&] { return branch->copyMoveLinkFolderOrItem(objectKey(false, "db"), folderKey(true), 2); }},
        {"move to disk", [&] { return branch->copyMoveLinkFolderOrItem(objectKey(false, "db"), folderKey(true), 1); }},
        {"move from disk",
         [&] { return branch->copyMoveLinkFolderOrItem(objectKey(true, "disk"), folderKey(false), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        listed();
        // The rename and the copies look the object up by this node, so without it they would fail
        // for the wrong reason.
        ASSERT_TRUE(session.node(objectKey(false, "db")));
        // Filters by application name too, so that only the file-system session dies and the
        // catalog session of the same login lives on.
        TessaryTest::adminSql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'CvBranch' "
                              "AND application_name = 'Tessary database file system'");
        prompt.clear();
        EXPECT_FALSE(c.command());
        ASSERT_FALSE(texts().isEmpty());
        // The cause must be the first text, ahead of any general message of the command.
        EXPECT_TRUE(texts()[0].startsWith("The connection to the database was lost")) << texts()[0].toStdString();
        prompt.clear();
        // Covers both places, so a copy half written to the disk would show here as well as an
        // object lost from the database.
        EXPECT_EQ(everything(), before);
    }
}

}  // namespace
