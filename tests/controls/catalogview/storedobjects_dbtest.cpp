/*
 * Drives stored objects through the catalog view as a user does: select a node, choose a menu
 * item, drop or press a key, then compare tree, storage and messages. Content lives in two places,
 * the database file system and a disk folder shown as Local Folder, and many tests run the same
 * steps for both. The fixture loads the tree and empties the database file system. What a test
 * writes straight into storage gets its node only by a later listing, and answers to questions are
 * queued before the step that asks. Storage kinds are 0 for nothing, 1 for a folder, 2 for an
 * object.
 */
#include "catalogfixture.h"

#include "controls/catalogview/dbfolderstore.h"
#include "controls/catalogview/localfolderstore.h"
#include "controls/catalogview/nodekeys.h"
#include "dblayer/enums.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/vaultline/vaultline.h"
#include "support/testdb.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/registry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CvTest;
using namespace TessaryCV;
using PlatformTreeView::Node;
using TessaryMan::StoredFileContent;
using TessaryUtil::PromptAnswer;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

const QString localTop = QStringLiteral("/Local Folder");

// The icon becomes the type at the end of the node's key: 13 for a statement, 14 for a visual
// query, 15 for a form and 19 for a draft.
std::shared_ptr<StoredFileContent> content(TessaryMan::CvItemType icon, const QString& sql)
{
    auto object = std::make_shared<StoredFileContent>();
    object->setStoredIcon(icon);
    object->setFileType(TessaryMan::fileTypeUnknown);
    object->setSqlData(sql);
    return object;
}

// Each test gets its own session and a view that is shown and loaded. The helpers reach into the
// storage past the view, so that a test can prepare or check content without relying on the code
// it tests.
class StoredObjectsDb : public ::testing::Test {
protected:
    StoredObjectsDb() : session("CvStore", ownLogin("CvStore")) {}

    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        session.view->show();
        ASSERT_TRUE(session.load({}, itemAll));
        // The view's file system has to be in use before fs() can give a handle for the cleaning
        // below.
        ASSERT_TRUE(session.view->useFileSystem());
        // Start from an empty database file system.
        QStringList names;
        ASSERT_TRUE(store().list("/", names));
        for (const QString& name : names) {
            const QByteArray path = ("/" + name).toUtf8();
            // The listing gives bare names without their kind, so each is first removed as a
            // folder and, if that fails, deleted as a file.
            if (!PlatformVaultline::vltRmDir(fs(), path.constData(), 1))
                PlatformVaultline::vltDelete(fs(), path.constData());
        }
        prompt.clear();
    }

    // Asked from the view on each use and not kept, as are the stores built on it. A test that
    // loses its connection or changes the local root thus works with the current one.
    std::int32_t fs() const { return session.view->fileSystemHandle(); }
    DbFolderStore store() const { return DbFolderStore(fs()); }
    LocalFolderStore localStore() const { return LocalFolderStore(session.view->localRoot()); }
    // Tree paths start with a slash and are simply appended: /Local Folder/q lies at the local
    // root plus exactly this text.
    QString disk(const QString& treePath) const { return session.view->localRoot() + treePath; }

    // The leading /Local Folder decides the place. A file that is missing or cannot be read gives
    // empty bytes, which the tests take as nothing stored.
    QByteArray stored(const QString& fullPath) const
    {
        QByteArray bytes;
        if (fullPath.startsWith(localTop)) {
            QFile file(disk(fullPath));
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        } else {
            store().read(fullPath, bytes);
        }
        return bytes;
    }

    // Writes bytes that need not form an object and tells the view nothing, so the entry has no
    // node until its folder is listed.
    void putRaw(const QString& fullPath, const QByteArray& bytes)
    {
        if (fullPath.startsWith(localTop)) {
            QFile file(disk(fullPath));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        } else {
            ASSERT_TRUE(store().write(fullPath, bytes, false)) << store().lastError().toStdString();
        }
    }

    // The kinds mean the same in both stores, which lets one expectation serve both places.
    int storedKind(bool local, const QString& path) const
    {
        return local ? localStore().kindAt(path) : store().kindAt(path);
    }

    // The disk store answers with an error code and the database store with a truth value; this
    // brings them to one form.
    bool deleted(bool local, const QString& path) const
    {
        return local ? localStore().remove(path) == LocalFolderStore::NoError : store().remove(path);
    }

    QStringList texts() const
    {
        QStringList result;
        for (const auto& record : prompt.records())
            result.append(record.text);
        return result;
    }

    // Declared before the session so that the scripted prompt is already there when the session
    // starts and is still there while it closes.
    ScopedScriptedPrompt prompt;
    CatalogSession session;
};

// Builds a node key from its fields. The owner is the folder's path with a slash at the end, so q
// in the local top has the owner /Local Folder/.
QString itemKey(const QString& owner, const QString& name, int type, const QString& property = "Stored Object Item")
{
    return key({owner, name, property, QString::number(type)});
}

TEST_F(StoredObjectsDb, LocalRootFoldersExistAndTheFlagIsWrittenOnce)
{
    // The view does not use the configured folder itself but a folder Independent below it.
    EXPECT_EQ(session.view->localRoot(), session.localRoot.path() + "/Independent");
    EXPECT_TRUE(QDir(disk(localTop)).exists());
    const auto permissions = std::filesystem::status(disk(localTop).toStdString()).permissions();
    // The folder is open to its owner alone, mode 0700, with no rights for group or others.
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    TessaryUtil::Registry registry;
    const QString path = TessaryUtil::Functions::getRegBasicKey() + "LocalFolderIndCheck";
    std::int32_t handle = 0;
    ASSERT_TRUE(registry.openKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::KEY_ALL_ACCESS, handle));
    QString value;
    std::int32_t length = 64;
    // The value has the same name as the key that holds it.
    EXPECT_TRUE(registry.queryValueString(handle, "LocalFolderIndCheck", value, length));
    EXPECT_EQ(value, "1");
    registry.closeKey(path, handle);
    // Nothing is moved or asked on a later load.
    ASSERT_TRUE(session.load({}, itemAll));
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(StoredObjectsDb, TextAtTheLimitRoundTripsInBothPlacesAndOneByteMoreIsRefused)
{
    for (const QString& folder : {QString("/"), localTop}) {
        SCOPED_TRACE(folder.toStdString());
        const QString fullPath = (folder == "/" ? QString() : folder) + "/big";
        auto object = content(TessaryMan::cmStoredDSQL, {});
        // The limit counts bytes of the whole buffer, so the room for the text is what the empty
        // object leaves. An object of 100 bytes would leave 1048476.
        const qsizetype room = 1048576 - object->getObjectToBuffer().toUtf8().size();
        // The letter ä takes two bytes in UTF-8, so half as many letters fill the room, and a
        // plain a fills an odd last byte. A limit that counted characters would let far too much
        // through.
        object->setSqlData(QString(room / 2, QChar(0xE4)) + QString(room % 2, 'a'));
        ASSERT_EQ(object->getObjectToBuffer().toUtf8().size(), 1048576);
        EXPECT_EQ(session.view->saveFileInFolder(object, folder, "big", false), TessaryMan::Saved);
        EXPECT_EQ(stored(fullPath), object->getObjectToBuffer().toUtf8());
        if (folder == localTop) {
            // The file is readable and writable for its owner only, mode 0600.
            const auto permissions = std::filesystem::status(disk(fullPath).toStdString()).permissions();
            EXPECT_EQ(permissions & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }

        prompt.clear();
        // One more plain letter makes 1048577 bytes. The replace flag is set below, so the refusal
        // can only come from the size.
        object->setSqlData(object->sqlData() + "a");
        EXPECT_EQ(session.view->saveFileInFolder(object, folder, "big", true), TessaryMan::NotSave);
        EXPECT_EQ(texts(), QStringList({"File too big. Maximum file size is 1048576 bytes.", "Cannot save object data."}));

        object->setSqlData("select 1");
        EXPECT_EQ(session.view->saveFileInFolder(object, folder, "big", true), TessaryMan::Saved);
        // The short text replaces the file of full size, so any tail of the old content left
        // behind would show here.
        EXPECT_EQ(stored(fullPath), object->getObjectToBuffer().toUtf8());
        prompt.clear();
    }
}

TEST_F(StoredObjectsDb, ANewObjectGetsItsNodeAnUpdateAddsNoneAndATakenNameIsRefused)
{
    for (const QString& folder : {QString("/"), localTop}) {
        SCOPED_TRACE(folder.toStdString());
        // Only the top is expanded. In the second round the node has to appear below Local Folder
        // although this test never opens that folder.
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        auto object = content(TessaryMan::cmStoredDSQL, "select 1");
        EXPECT_EQ(session.view->saveFileInFolder(object, folder, "q1", false), TessaryMan::Saved);
        const QString owner = folder == "/" ? QString("/") : folder + "/";
        Node* node = session.node(itemKey(owner, "q1", 13));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->image(), "STOREDSQL");
        // Counts all nodes of the tree, so a duplicate added anywhere by the update is noticed.
        const int count = session.tree().count();
        EXPECT_EQ(session.view->saveFileInFolder(object, folder, "q1", true), TessaryMan::Saved);
        EXPECT_EQ(session.tree().count(), count);
        EXPECT_TRUE(prompt.records().isEmpty());
        // Without the replace flag an existing object stays as it is, on disk too.
        EXPECT_EQ(session.view->saveFileInFolder(content(TessaryMan::cmStoredVIQ, "x"), folder, "q1", false),
                  TessaryMan::NotSave);
        EXPECT_EQ(texts(), QStringList({"Object already exists.", "Cannot save object data."}));
        EXPECT_EQ(stored(owner + "q1"), object->getObjectToBuffer().toUtf8());
        prompt.clear();
    }
}

TEST_F(StoredObjectsDb, SavingIntoAFolderThatIsNotInTheTreeAnswersSaved)
{
    // Made directly in the store, so the tree knows nothing of the folder.
    ASSERT_TRUE(store().makeDir("/deep"));
    auto object = content(TessaryMan::cmStoredVIQ, "v");
    // The folder does not exist yet, and the save does not create it.
    EXPECT_EQ(session.view->saveFileInFolder(object, "/deep/none", "q", false), TessaryMan::NotSave);
    prompt.clear();
    ASSERT_TRUE(store().makeDir("/deep/none"));
    EXPECT_EQ(session.view->saveFileInFolder(object, "/deep/none", "q", false), TessaryMan::Saved);
    // The new object is found under its key although no step here expanded the folder.
    EXPECT_TRUE(session.node(itemKey("/deep/none/", "q", 14)));
}

TEST_F(StoredObjectsDb, ListingShowsLocalFolderFirstThenEntriesInNameOrder)
{
    // The entries are created out of order, so the expected order cannot come from the order of
    // creation.
    ASSERT_TRUE(store().makeDir("/zeta"));
    ASSERT_TRUE(store().makeDir("/Alpha"));
    putRaw("/m", content(TessaryMan::cmStoredQBE, "f")->getObjectToBuffer().toUtf8());
    putRaw("/b", content(TessaryMan::cmStoredDraft, "d")->getObjectToBuffer().toUtf8());
    ASSERT_TRUE(QDir().mkpath(disk(localTop + "/sub")));
    putRaw(localTop + "/a", content(TessaryMan::cmStoredDSQL, "s")->getObjectToBuffer().toUtf8());

    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
    // In the database, folders and objects are mixed by name below Local Folder. On disk the
    // folders come first, which is why sub stands before a further down.
    EXPECT_EQ(childTexts(session.node(NodeKeys::storedObjectsRootKey)),
              QStringList({"Local Folder", "Alpha", "b", "m", "zeta"}));
    EXPECT_EQ(session.node(itemKey("/", "b", 19))->image(), "CreateTable");
    // A listed object's tag is the item word followed by its folder path. On disk the place is put
    // in between, which gives Local Folder/Local Folder/ in the check further down.
    EXPECT_EQ(session.node(itemKey("/", "m", 15))->tag(), "Stored Object Item/");

    ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
    EXPECT_EQ(childTexts(session.node(NodeKeys::localFolderRootKey)), QStringList({"sub", "a"}));
    EXPECT_EQ(session.node(itemKey("/Local Folder/", "a", 13))->tag(), "Stored Object ItemLocal Folder/Local Folder/");

    // An empty folder says nothing and counts as listed.
    const QString zeta = itemKey("/", "zeta", 18, "Stored Object Folder");
    ASSERT_TRUE(session.expand(zeta));
    EXPECT_EQ(session.node(zeta)->children(), 0);
    // The X at the end of the tag marks the folder as listed even though it has no child.
    EXPECT_TRUE(session.node(zeta)->tag().endsWith("X"));
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(StoredObjectsDb, ACorruptedObjectIsOfferedForDeletionANewerOneListsAndStays)
{
    for (const QString& folder : {QString("/"), localTop}) {
        SCOPED_TRACE(folder.toStdString());
        const QString owner = folder == "/" ? QString("/") : folder + "/";
        const QString folderKey = folder == "/" ? NodeKeys::storedObjectsRootKey : NodeKeys::localFolderRootKey;
        putRaw(owner + "bad", "not a stored object");
        auto newer = content(TessaryMan::cmStoredVIQ, "v");
        // One version above what this code writes: the object has its proper form but comes from a
        // later program.
        newer->setVersion(StoredFileContent::currentVersion + 1);
        putRaw(owner + "new", newer->getObjectToBuffer().toUtf8());

        // Loads the tree again so that the entries written past the view are read from storage.
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        prompt.answer(PromptAnswer::No);
        if (folder != "/") {
            ASSERT_TRUE(session.expand(folderKey));
        }
        // Filters by the name because only the question about this entry matters here, and it must
        // come exactly once.
        EXPECT_EQ(texts().filter("bad"), QStringList({"File \"bad\" is corrupted.\r\nDelete it?"}));
        // Looked up with type 0, since a corrupted entry has no type that could be read.
        EXPECT_FALSE(session.node(itemKey(owner, "bad", 0)));
        EXPECT_TRUE(session.node(itemKey(owner, "new", 14)));
        EXPECT_FALSE(stored(owner + "bad").isEmpty());

        prompt.clear();
        // Queued before the folders are expanded, because the question comes up while their
        // entries are being listed.
        prompt.answer(PromptAnswer::Yes);
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        if (folder != "/") {
            ASSERT_TRUE(session.expand(folderKey));
        }
        EXPECT_TRUE(stored(owner + "bad").isEmpty());
        // The answer was meant for the corrupted entry alone; the newer object next to it has to
        // survive.
        EXPECT_FALSE(stored(owner + "new").isEmpty());
        prompt.clear();
    }
}

TEST_F(StoredObjectsDb, ADoubleClickHandsTheObjectWithItsFullPath)
{
    auto object = content(TessaryMan::cmStoredDSQL, "select 'ä'");
    ASSERT_EQ(session.view->saveFileInFolder(object, localTop, "q", false), TessaryMan::Saved);
    // This object can be listed but not loaded, and it serves for the second double click.
    auto newer = content(TessaryMan::cmStoredVIQ, "v");
    newer->setVersion(StoredFileContent::currentVersion + 1);
    putRaw("/new", newer->getObjectToBuffer().toUtf8());
    ASSERT_TRUE(session.load({}, itemAll));
    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
    ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));

    std::shared_ptr<StoredFileContent> handed;
    QObject::connect(session.view.get(), &CatalogView::HereIsAStoredFile,
                     [&](std::shared_ptr<StoredFileContent> oSFC) { handed = oSFC; });
    // The signal carries no node. The view acts on the selected one, so the selection has to be
    // set first.
    session.tree().setSelectedItem(session.node(itemKey("/Local Folder/", "q", 13)));
    emit session.tree().DblClick();
    ASSERT_TRUE(handed);
    // The object comes with its path in the tree, not with the path on disk.
    EXPECT_EQ(handed->fileName(), "/Local Folder/q");
    EXPECT_EQ(handed->sqlData(), "select 'ä'");

    // Emptied so that the object from the first double click cannot pass for a result of the
    // second.
    handed.reset();
    session.tree().setSelectedItem(session.node(itemKey("/", "new", 14)));
    emit session.tree().DblClick();
    EXPECT_FALSE(handed);
    // The reason comes first and the general message last, so the count is checked before the last
    // one is read.
    ASSERT_EQ(prompt.records().size(), 2);
    EXPECT_EQ(prompt.records().last().text, "Cannot load object description.");
}

TEST_F(StoredObjectsDb, NamesThatLeaveTheirFolderAndSymbolicLinksAreRefused)
{
    auto object = content(TessaryMan::cmStoredDSQL, "x");
    // Any dot in a name is refused, also in the middle as in a.b, as are a line break and the
    // empty name.
    for (const QString& name : {QString("../x"), QString(".."), QString("a.b"), QString("a\nb"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(session.view->saveFileInFolder(object, localTop, name, false), TessaryMan::NotSave);
        EXPECT_EQ(session.view->saveFileInFolder(object, "/", name, false), TessaryMan::NotSave);
    }
    // At the top of the database this name belongs to the disk folder that the tree shows there.
    EXPECT_EQ(session.view->saveFileInFolder(object, "/", "Local Folder", false), TessaryMan::NotSave);
    // The place where ../x would have landed, seen from Local Folder: one level up, in the local
    // root itself.
    EXPECT_FALSE(QFile::exists(session.view->localRoot() + "/x"));

    // A link below the local root leads out of it: neither listed nor written through.
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), disk(localTop + "/out")));
    QFile victim(outside.path() + "/v");
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    // The file outside holds a proper stored object, so it would be listed if the link were
    // followed.
    victim.write(object->getObjectToBuffer().toUtf8());
    victim.close();
    prompt.clear();
    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
    ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
    EXPECT_EQ(childTexts(session.node(NodeKeys::localFolderRootKey)), QStringList());
    // The folder part of the path is the link here, and the name itself is harmless, so the
    // refusal has to come from the folder.
    EXPECT_EQ(session.view->saveFileInFolder(object, localTop + "/out", "w", false), TessaryMan::NotSave);
    EXPECT_FALSE(QFile::exists(outside.path() + "/w"));
}

// Folders have type 18, and the property tells the two places apart: the disk one has Local Folder
// appended to the folder word.
QString folderKey(const QString& owner, const QString& name, bool local)
{
    return itemKey(owner, name, 18, local ? "Stored Object FolderLocal Folder" : "Stored Object Folder");
}

TEST_F(StoredObjectsDb, NewFolderTakesTheNextFreeNameInBothPlaces)
{
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local);
        const QString parentPath = local ? "/Local Folder/" : "/";
        const QString parentKey = local ? NodeKeys::localFolderRootKey : NodeKeys::storedObjectsRootKey;
        if (local) {
            // With the plain name and number 2 taken, the next free one is number 3. The count
            // starts at 2, so there is no New Folder (1).
            ASSERT_TRUE(QDir().mkpath(disk("/Local Folder/New Folder")));
            ASSERT_TRUE(QDir().mkpath(disk("/Local Folder/New Folder (2)")));
        } else {
            ASSERT_TRUE(store().makeDir("/New Folder"));
            ASSERT_TRUE(store().makeDir("/New Folder (2)"));
        }
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        ASSERT_TRUE(session.expand(parentKey));
        // The new folder goes below the selected node.
        session.tree().setSelectedItem(session.node(parentKey));
        session.choose("mnuCMNewFolder");
        Node* created = session.node(folderKey(parentPath, "New Folder (3)", local));
        ASSERT_TRUE(created);
        EXPECT_EQ(session.tree().selectedItem(), created);
        // The folder is already stored while its label is still being edited, so leaving the
        // editor does not undo it.
        EXPECT_EQ(local ? localStore().kindAt(parentPath + "New Folder (3)") : store().kindAt("/New Folder (3)"), 1);
        // The label editor opens on the new folder; Escape keeps the name.
        ASSERT_TRUE(session.labelEditor());
        QTest::keyClick(session.labelEditor(), Qt::Key_Escape);
        EXPECT_TRUE(prompt.records().isEmpty());
    }
}

TEST_F(StoredObjectsDb, RenamingAFolderRewritesItsChildrenAndADotIsRefusedSilently)
{
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local);
        const QString top = local ? "/Local Folder/" : "/";
        if (local)
            ASSERT_TRUE(QDir().mkpath(disk(top + "old/sub")));
        else
            ASSERT_TRUE(store().makeDir("/old") && store().makeDir("/old/sub"));
        // Gives the folder an object next to its subfolder, so that the rename has both kinds of
        // children to carry along.
        ASSERT_EQ(session.view->saveFileInFolder(content(TessaryMan::cmStoredDSQL, "s"), top + "old", "q", false),
                  TessaryMan::Saved);
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        if (local) {
            ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
        }
        // The children have nodes only after this expansion, and it is their keys and tags that
        // the rename has to rewrite.
        ASSERT_TRUE(session.expand(folderKey(top, "old", local)));

        session.tree().setSelectedItem(session.node(folderKey(top, "old", local)));
        session.choose("mnuCMRenameItem");
        // The dot makes the name invalid. The label goes back to old, and no message is shown.
        session.typeLabel("a.b");
        EXPECT_TRUE(session.node(folderKey(top, "old", local)));
        EXPECT_EQ(session.node(folderKey(top, "old", local))->nodeText(), "old");
        EXPECT_TRUE(prompt.records().isEmpty());

        session.choose("mnuCMRenameItem");
        // A quote is allowed in a name and has to pass unharmed through storage, keys and tags.
        session.typeLabel("O'New");
        Node* renamed = session.node(folderKey(top, "O'New", local));
        ASSERT_TRUE(renamed);
        EXPECT_EQ(renamed->nodeText(), "O'New");
        const QString word = local ? "Local Folder" : "";
        // On disk this reads Stored Object FolderLocal Folder/Local Folder/O'New: the folder word,
        // the place and then the path.
        EXPECT_EQ(renamed->tag(), "Stored Object Folder" + word + top + "O'New");
        // A child's key starts with the path of its folder. With the old path in it, the next
        // action on the child would look in a folder that no longer exists.
        Node* child = session.node(itemKey(top + "O'New/", "q", 13));
        ASSERT_TRUE(child);
        EXPECT_EQ(child->tag(), "Stored Object Item" + word + top + "O'New/q");
        // The subfolder's key has to follow as well, not only the key of the object.
        EXPECT_TRUE(session.node(folderKey(top + "O'New/", "sub", local)));
        EXPECT_FALSE(stored(top + "O'New/q").isEmpty());
        EXPECT_TRUE(prompt.records().isEmpty());
    }
}

TEST_F(StoredObjectsDb, DropRemovesAnObjectAndAFolderWithItsContentInBothPlaces)
{
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local);
        const QString top = local ? "/Local Folder/" : "/";
        if (local)
            ASSERT_TRUE(QDir().mkpath(disk(top + "f/g")));
        else
            ASSERT_TRUE(store().makeDir("/f") && store().makeDir("/f/g"));
        const QString folder = top + "f";
        ASSERT_EQ(session.view->saveFileInFolder(content(TessaryMan::cmStoredVIQ, "v"), folder + "/g", "inner", false),
                  TessaryMan::Saved);
        // Cuts the slash at the end, so /Local Folder/ becomes /Local Folder. The database top is
        // a single slash and stays, as cutting it would leave an empty path.
        ASSERT_EQ(session.view->saveFileInFolder(content(TessaryMan::cmStoredQBE, "f"), top.chopped(top.size() > 1 ? 1 : 0), "obj", false),
                  TessaryMan::Saved);
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        if (local) {
            ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
        }

        session.tree().setSelectedItem(session.node(itemKey(top, "obj", 15)));
        // The answer has to wait in the queue, because the question is asked inside the menu call.
        prompt.answer(PromptAnswer::Yes);
        session.choose("mnuCMDropItem");
        // The question names the kind in words, here Form Dialog for type 15, followed by the bare
        // name without its folder.
        EXPECT_EQ(texts(), QStringList({"Drop Form Dialog obj ?"}));
        EXPECT_TRUE(stored(top + "obj").isEmpty());
        EXPECT_FALSE(session.node(itemKey(top, "obj", 15)));

        prompt.clear();
        session.tree().setSelectedItem(session.node(folderKey(top, "f", local)));
        prompt.answer(PromptAnswer::Yes);
        session.choose("mnuCMDropItem");
        EXPECT_EQ(texts(), QStringList({"Drop Folder f ?"}));
        EXPECT_FALSE(session.node(folderKey(top, "f", local)));
        // The folder held another folder with an object inside. Kind 0 for its path shows that
        // nothing of the chain was left to keep it alive.
        EXPECT_EQ(local ? localStore().kindAt(folder) : store().kindAt(folder), 0);
        prompt.clear();
    }
}

// Selects the node of the key and runs a menu item on it.
void chooseOn(CatalogSession& session, const QString& nodeKey, const char* item)
{
    // A missing node ends this helper before the menu is used, so the item cannot run on whatever
    // was selected before.
    Node* node = session.node(nodeKey);
    ASSERT_TRUE(node) << nodeKey.toStdString();
    session.tree().setSelectedItem(node);
    session.choose(item);
}

TEST_F(StoredObjectsDb, ALocalFolderMovedIntoTheDatabaseArrivesWholeAndLeavesTheDisk)
{
    // A folder in a folder, with an object on each level, so that the move has to go down and not
    // just copy the first level.
    ASSERT_TRUE(QDir().mkpath(disk(localTop + "/L/s")));
    putRaw(localTop + "/L/b", content(TessaryMan::cmStoredDSQL, "b")->getObjectToBuffer().toUtf8());
    // The letter outside ASCII shows whether the bytes pass unchanged between the disk and the
    // database.
    putRaw(localTop + "/L/s/a", content(TessaryMan::cmStoredVIQ, "ä")->getObjectToBuffer().toUtf8());
    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
    ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));

    // The cut only marks the folder; the paste on the next line carries out the move, with the
    // selected node as the target.
    chooseOn(session, folderKey("/Local Folder/", "L", true), "mnuCMCut");
    chooseOn(session, NodeKeys::storedObjectsRootKey, "mnuCMPaste");
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_EQ(store().kindAt("/L/s"), 1);
    EXPECT_EQ(stored("/L/s/a"), content(TessaryMan::cmStoredVIQ, "ä")->getObjectToBuffer().toUtf8());
    EXPECT_EQ(store().kindAt("/L/b"), 2);
    // The source folder itself has to go too, not only the objects that arrived.
    EXPECT_FALSE(QFile::exists(disk(localTop + "/L")));
    EXPECT_TRUE(session.node(folderKey("/", "L", false)));
    EXPECT_FALSE(session.node(folderKey("/Local Folder/", "L", true)));
}

TEST_F(StoredObjectsDb, AClashStopsTheMoveWithItsMessageAndTheSourceStays)
{
    ASSERT_TRUE(QDir().mkpath(disk(localTop + "/L")));
    putRaw(localTop + "/L/b", content(TessaryMan::cmStoredDSQL, "b")->getObjectToBuffer().toUtf8());
    ASSERT_TRUE(store().makeDir("/L"));
    // The same path with another content, so that an overwrite would be visible in the bytes.
    putRaw("/L/b", content(TessaryMan::cmStoredDSQL, "other")->getObjectToBuffer().toUtf8());
    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
    ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));

    chooseOn(session, folderKey("/Local Folder/", "L", true), "mnuCMCut");
    chooseOn(session, NodeKeys::storedObjectsRootKey, "mnuCMPaste");
    EXPECT_EQ(texts(), QStringList({"File or folder already exists."}));
    // The object that clashed must still be on disk, since it has no copy in the database.
    EXPECT_TRUE(QFile::exists(disk(localTop + "/L/b")));
    EXPECT_EQ(stored("/L/b"), content(TessaryMan::cmStoredDSQL, "other")->getObjectToBuffer().toUtf8());
}

TEST_F(StoredObjectsDb, CopyAndPasteFromTheDatabaseToDiskKeepsTheSource)
{
    ASSERT_TRUE(store().makeDir("/D"));
    putRaw("/D/x", content(TessaryMan::cmStoredQBE, "x")->getObjectToBuffer().toUtf8());
    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
    ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));

    chooseOn(session, folderKey("/", "D", false), "mnuCMCopy");
    chooseOn(session, NodeKeys::localFolderRootKey, "mnuCMPaste");
    EXPECT_TRUE(prompt.records().isEmpty());
    // The bytes are compared between the two places, and the check after it rules out that both
    // are merely empty.
    EXPECT_EQ(stored(localTop + "/D/x"), stored("/D/x"));
    EXPECT_FALSE(stored("/D/x").isEmpty());
    EXPECT_TRUE(session.node(folderKey("/Local Folder/", "D", true)));
}

TEST_F(StoredObjectsDb, AFolderIsNeverMovedIntoItsOwnChild)
{
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local);
        const QString top = local ? "/Local Folder/" : "/";
        if (local)
            ASSERT_TRUE(QDir().mkpath(disk(top + "P/C")));
        else
            ASSERT_TRUE(store().makeDir("/P") && store().makeDir("/P/C"));
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        if (local) {
            ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
        }
        // The child needs a node, since it is selected as the target of the paste.
        ASSERT_TRUE(session.expand(folderKey(top, "P", local)));
        chooseOn(session, folderKey(top, "P", local), "mnuCMCut");
        chooseOn(session, folderKey(top + "P/", "C", local), "mnuCMPaste");
        // The check works on the paths and gives the same message in both places.
        EXPECT_EQ(texts(), QStringList({"A folder cannot be copied or moved into itself."}));
        // A move that had started would have taken the child away together with its parent.
        EXPECT_EQ(storedKind(local, top + "P/C"), 1);
        prompt.clear();
    }
}

TEST_F(StoredObjectsDb, DropsCopyWithCtrlAloneAndMoveOtherwise)
{
    for (const bool local : {false, true}) {
        SCOPED_TRACE(local);
        const QString top = local ? "/Local Folder/" : "/";
        if (local)
            ASSERT_TRUE(QDir().mkpath(disk(top + "T")));
        else
            ASSERT_TRUE(store().makeDir("/T"));
        putRaw(top + "o", content(TessaryMan::cmStoredDSQL, "select 2")->getObjectToBuffer().toUtf8());
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        if (local) {
            ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
        }
        const QString target = folderKey(top, "T", local);
        // Plays a whole drag by emitting the tree's signals in their natural order: start, over,
        // drop. Only the modifier keys vary, and the returned effect is what the view decided.
        const auto drag = [&](int shift) {
            session.tree().setSelectedItem(session.node(itemKey(top, "o", 13)));
            QMimeData data;
            Qt::DropActions allowed;
            emit session.tree().OLEStartDrag(data, allowed);
            // Dragging a statement also offers its SQL as plain text, for targets that know
            // nothing of stored objects.
            EXPECT_EQ(data.text(), "select 2");
            // The view finds the target folder from the position, so the point has to lie within
            // that node's row.
            const QPointF at = session.tree().visualItemRect(session.node(target)).center();
            // Begins with a value that is neither 1 for a copy nor 2 for a move, so the result
            // must come from the view.
            int effect = -1;
            emit session.tree().OLEDragOver(&data, effect, 1, shift, at.x(), at.y());
            emit session.tree().OLEDragDrop(&data, effect, 1, shift, at.x(), at.y());
            return effect;
        };
        EXPECT_EQ(drag(PlatformTreeView::vbCtrlMask), 1);
        EXPECT_EQ(storedKind(local, top + "T/o"), 2);
        EXPECT_EQ(storedKind(local, top + "o"), 2);
        ASSERT_TRUE(session.node(itemKey(top, "o", 13)));
        ASSERT_TRUE(deleted(local, top + "T/o"));  // so that the move finds the name free
        // Ctrl together with Shift does not count as Ctrl alone, so this moves.
        EXPECT_EQ(drag(PlatformTreeView::vbCtrlMask | PlatformTreeView::vbShiftMask), 2);
        EXPECT_EQ(storedKind(local, top + "T/o"), 2);
        EXPECT_EQ(storedKind(local, top + "o"), 0);
        // After the move the source's node has to disappear as well, or the tree would show an
        // object that is not there.
        EXPECT_FALSE(session.node(itemKey(top, "o", 13)));
        EXPECT_TRUE(prompt.records().isEmpty());
        prompt.clear();
    }
}

TEST_F(StoredObjectsDb, EscapeGivesTheCutNodeItsImageBackAndPasteStillMoves)
{
    ASSERT_TRUE(store().makeDir("/T"));
    putRaw("/o", content(TessaryMan::cmStoredDSQL, "s")->getObjectToBuffer().toUtf8());
    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
    chooseOn(session, itemKey("/", "o", 13), "mnuCMCut");
    // The cut shows only in the image until the paste; nothing has been moved in storage yet.
    EXPECT_EQ(session.node(itemKey("/", "o", 13))->image(), "SQLCUT");
    // Escape resets the image but not the pending cut, which is why the paste below still moves
    // the object and does not copy it.
    QTest::keyClick(&session.tree(), Qt::Key_Escape);
    EXPECT_EQ(session.node(itemKey("/", "o", 13))->image(), "STOREDSQL");
    chooseOn(session, folderKey("/", "T", false), "mnuCMPaste");
    EXPECT_EQ(store().kindAt("/T/o"), 2);
    EXPECT_EQ(store().kindAt("/o"), 0);
}

// A statement with a commit mode of its own, so that a run can be seen to follow the object and
// not the session.
std::shared_ptr<StoredFileContent> statement(const QString& sql, std::int32_t autoCommit)
{
    auto object = content(TessaryMan::cmStoredDSQL, sql);
    object->setFileType(TessaryMan::fileTypeStatement);
    object->setAutoCommit(autoCommit);
    return object;
}

TEST_F(StoredObjectsDb, F8RunsAStoredStatementOnANewConnectionWithItsOwnSettings)
{
    // The table outlives a run, so it is created only if missing and always emptied. The rights
    // are needed because the administrator makes it while the test login inserts.
    TessaryTest::adminSql("CREATE TABLE IF NOT EXISTS public.\"CvStoreRuns\" (n integer); "
                          "TRUNCATE public.\"CvStoreRuns\"; GRANT ALL ON public.\"CvStoreRuns\" TO \"CvStore\"");
    const QString insert = "INSERT INTO public.\"CvStoreRuns\" VALUES (1)";
    ASSERT_EQ(session.view->saveFileInFolder(statement(insert, TessaryDBL::AutoCommitOff), "/", "off", false),
              TessaryMan::Saved);
    ASSERT_EQ(session.view->saveFileInFolder(statement(insert, TessaryDBL::AutoCommitOn), "/", "on", false),
              TessaryMan::Saved);
    ASSERT_EQ(session.view->saveFileInFolder(statement("select 'ä' as x", TessaryDBL::AutoCommitOff), "/", "sel", false),
              TessaryMan::Saved);
    QStringList states;
    QStringList captions;
    // Collects what the view reports: one state text for each insert below and a caption for the
    // query.
    QObject::connect(session.view.get(), &CatalogView::SetState, [&](QString state, bool) { states.append(state); });
    QObject::connect(session.view.get(), &CatalogView::ShowResults,
                     [&](TessaryMan::BreakStatement::Results, QString caption, std::int32_t) { captions.append(caption); });
    // The key acts on the selected node, so selecting and pressing belong together.
    const auto runF8 = [&](const QString& name) {
        session.tree().setSelectedItem(session.node(itemKey("/", name, 13)));
        QTest::keyClick(&session.tree(), Qt::Key_F8);
    };

    const QString backends = "SELECT count(*) FROM pg_stat_activity WHERE usename = 'CvStore'";
    // Counts the login's connections before the first run, so that later checks show only what F8
    // adds.
    const QString before = TessaryTest::adminSql(backends);
    // Auto commit off: the insert is never committed, and its connection is let go.
    runF8("off");
    EXPECT_EQ(states.size(), 1);
    EXPECT_EQ(TessaryTest::adminSql(backends), before);
    // Asked on another connection, which sees committed rows only. The row of the first run was
    // never committed, so the count is 0.
    EXPECT_EQ(TessaryTest::adminSql("SELECT count(*) FROM public.\"CvStoreRuns\""), "0");
    runF8("on");
    EXPECT_EQ(states.size(), 2);
    // With auto commit on, the same insert stays: one row, and not two, since the first run left
    // none.
    EXPECT_EQ(TessaryTest::adminSql("SELECT count(*) FROM public.\"CvStoreRuns\""), "1");
    runF8("sel");
    EXPECT_EQ(captions, QStringList({"select 'ä' as x"}));
    // The results read from their connection: it stays.
    EXPECT_EQ(TessaryTest::adminSql(backends).toInt(), before.toInt() + 1);
    // The query reports through its results, so the number of state texts does not grow.
    EXPECT_EQ(states.size(), 2);
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(StoredObjectsDb, SessionModeOfAVisualQueryChangesOnlyItsIsolationLevel)
{
    auto query = content(TessaryMan::cmStoredVIQ, "select 1");
    query->setFileType(TessaryMan::fileTypeVisualQuery);
    // Chosen to be visible afterwards: the object is given Oracle here and reads back as Internal
    // further down.
    query->setSqlMode(TessaryDBL::Oracle);
    query->setAutoCommit(TessaryDBL::AutoCommitOff);
    query->setIsoLevel(TessaryDBL::Committed);
    ASSERT_EQ(session.view->saveFileInFolder(query, "/", "viq", false), TessaryMan::Saved);
    // Queued before the menu item is chosen, because the dialog opens and closes inside that call.
    // Index 3 is the entry that is stored as Serializable.
    prompt.answerDialog([](QDialog& dialog) {
        dialog.findChild<QComboBox*>("lstIsolationlevel")->setCurrentIndex(3);
        dialog.findChild<QAbstractButton*>("cmdOk")->click();
        return int(QDialog::Accepted);
    });
    chooseOn(session, itemKey("/", "viq", 14), "mnuCMContent");
    // Nothing left in the queue proves that the dialog really opened; otherwise the checks below
    // would only see the object as it was saved.
    EXPECT_EQ(prompt.pending(), 0);

    StoredFileContent stored;
    // Needs this-> because the local variable named stored hides the helper of the same name.
    QString text = QString::fromUtf8(this->stored("/viq"));
    ASSERT_TRUE(stored.setObjectFromBuffer(text));
    EXPECT_EQ(stored.isoLevel(), TessaryDBL::Serializable);
    // The Oracle mode set above is gone after OK, while the commit mode, the text and the file
    // type keep their values.
    EXPECT_EQ(stored.sqlMode(), TessaryDBL::Internal);
    EXPECT_EQ(stored.autoCommit(), TessaryDBL::AutoCommitOff);
    EXPECT_EQ(stored.sqlData(), "select 1");
    EXPECT_EQ(stored.fileType(), TessaryMan::fileTypeVisualQuery);
}

TEST_F(StoredObjectsDb, SendToHandsTheStoredObjectToItsHost)
{
    ASSERT_EQ(session.view->saveFileInFolder(content(TessaryMan::cmStoredDSQL, "select 1"), "/", "s", false),
              TessaryMan::Saved);
    ASSERT_EQ(session.view->saveFileInFolder(content(TessaryMan::cmStoredVIQ, "v"), "/Local Folder", "v", false),
              TessaryMan::Saved);
    ASSERT_EQ(session.view->saveFileInFolder(content(TessaryMan::cmStoredQBE, "f"), "/", "f", false), TessaryMan::Saved);
    ASSERT_EQ(session.view->saveFileInFolder(content(TessaryMan::cmStoredDraft, "d"), "/", "d", false),
              TessaryMan::Saved);
    // All signals write into one list, so the final comparison checks order, number and receiver
    // together.
    QStringList handed;
    auto* view = session.view.get();
    // Makes one handler for each signal that passes an object. The inner function keeps its own
    // copy of the event word, since the parameter is gone by the time a signal arrives.
    const auto record = [&](const char* event) {
        return [&handed, event](std::shared_ptr<StoredFileContent> object) {
            handed.append(QString(event) + " " + object->fileName() + " " + object->sqlData());
        };
    };
    // The SQL dialog gets only the text; the other receivers get the whole object with its path.
    QObject::connect(view, &CatalogView::SendToSqlDialog, [&](QString text) { handed.append("sql " + text); });
    QObject::connect(view, &CatalogView::SendStoredObjectToVisualQuery, record("viq"));
    QObject::connect(view, &CatalogView::SendStoredObjectToFormDialog, record("form"));
    QObject::connect(view, &CatalogView::SendToTableDefinition, record("table"));
    QObject::connect(view, &CatalogView::SendToViewDefinition, record("view"));

    chooseOn(session, itemKey("/", "s", 13), "mnuCMSendToSQLDialog");
    chooseOn(session, itemKey("/Local Folder/", "v", 14), "mnuCMSendToVisualQuery");
    chooseOn(session, itemKey("/", "f", 15), "mnuCMSendToFormDialog");
    // A draft can go to the table definition as well as to the view definition, and so the same
    // node is used twice.
    chooseOn(session, itemKey("/", "d", 19), "mnuCMSendToTable");
    chooseOn(session, itemKey("/", "d", 19), "mnuCMSendToView");
    EXPECT_EQ(handed, QStringList({"sql select 1", "viq /Local Folder/v v", "form /f f", "table /d d", "view /d d"}));
    // The table chooser takes the selected stored object as it is.
    session.tree().setSelectedItem(session.node(itemKey("/", "s", 13)));
    // The view hands out a general object, and the cast gives null if it is not a stored file.
    const auto chosen = std::dynamic_pointer_cast<StoredFileContent>(session.view->getSelectedCatalogObject());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->fileName(), "/s");
    EXPECT_EQ(chosen->sqlData(), "select 1");
    // The path alone tells the place, so one call serves the disk and the database.
    EXPECT_TRUE(session.view->soFileExists("/Local Folder/v"));
    EXPECT_TRUE(session.view->soFileExists("/d"));
    EXPECT_FALSE(session.view->soFileExists("/none"));
}

TEST_F(StoredObjectsDb, AnEmptyOrRelativeLocalRootLiesBelowTheHomeFolder)
{
    QTemporaryDir home;
    // The variable belongs to the whole process, so the old value is kept and put back for the
    // tests that follow.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    // Both settings give the same folder. The relative one is not appended to the home folder; it
    // is replaced just like the empty one.
    for (const QString& setting : {QString(), QString("relative/root")}) {
        session.info->userProfile()->setLocalRoot(setting);
        // The root is worked out anew while loading, so the setting has no effect before this
        // call.
        ASSERT_TRUE(session.load({}, itemAll));
        EXPECT_EQ(session.view->localRoot(), home.path() + "/tessary/Independent");
        EXPECT_TRUE(QDir(home.path() + "/tessary/Independent/Local Folder").exists());
    }
    qputenv("HOME", oldHome);
}

TEST_F(StoredObjectsDb, ALostConnectionIsReportedAndNeverOffersADeletion)
{
    putRaw("/a", content(TessaryMan::cmStoredDSQL, "a")->getObjectToBuffer().toUtf8());
    // Ends every connection of the login, the view's own as well as the one of the file system.
    TessaryTest::adminSql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'CvStore'");
    // The expansion itself counts as done even though the listing behind it fails; the failure
    // shows in the messages.
    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
    EXPECT_FALSE(prompt.records().isEmpty());
    // An object that cannot be read because the connection is gone must not be taken for a
    // corrupted one, or a Yes would delete it.
    EXPECT_TRUE(texts().filter("corrupted").isEmpty());
    // Without the X the folder is not taken as listed, so it can be read again later.
    EXPECT_FALSE(session.node(NodeKeys::storedObjectsRootKey)->tag().endsWith("X"));
    // The file system connects again for the next call: the object is still there.
    prompt.clear();
    session.tree().setSelectedItem(session.node(NodeKeys::storedObjectsRootKey));
    session.view->mnuCMRefresh_Click();
    EXPECT_TRUE(session.node(itemKey("/", "a", 13)));
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST_F(StoredObjectsDb, AnOverwriteAfterTheFileSystemSessionDiedReportsTheLossNotATakenName)
{
    // Saved before the loss, so the name really is taken and the wrong message would be a likely
    // one.
    auto object = content(TessaryMan::cmStoredDSQL, "select 1");
    ASSERT_EQ(session.view->saveFileInFolder(object, "/", "q", false), TessaryMan::Saved);
    // Ends only the file-system session; the catalog connection of the same login is kept.
    TessaryTest::adminSql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'CvStore' "
                          "AND application_name = 'Tessary database file system'");
    object->setSqlData("select 2");
    // With the replace flag set, a taken name is no reason to refuse, so the text has to name the
    // lost connection.
    EXPECT_EQ(session.view->saveFileInFolder(object, "/", "q", true), TessaryMan::NotSave);
    ASSERT_EQ(texts().size(), 2);
    EXPECT_TRUE(texts()[0].startsWith("The connection to the database was lost")) << texts()[0].toStdString();
    EXPECT_EQ(texts()[1], "Cannot save object data.");
    // Saving again connects again and replaces the object.
    prompt.clear();
    // The failed save already noticed the loss, so this call finds a new connection and needs no
    // message.
    EXPECT_EQ(session.view->saveFileInFolder(object, "/", "q", true), TessaryMan::Saved);
    EXPECT_EQ(stored("/q"), object->getObjectToBuffer().toUtf8());
    EXPECT_TRUE(prompt.records().isEmpty());
}

// Moving a folder across the two places moves what the other place can store and leaves the rest, and says so.
TEST_F(StoredObjectsDb, AMoveAcrossPlacesRemovesOnlyWhatArrivedAndNamesWhatStayed)
{
    // Two different contents, so that an object arriving in the wrong case or from the wrong place
    // would not compare equal.
    const QByteArray q1 = content(TessaryMan::cmStoredDSQL, "q1")->getObjectToBuffer().toUtf8();
    const QByteArray x = content(TessaryMan::cmStoredQBE, "x")->getObjectToBuffer().toUtf8();
    struct Case {
        bool fromDisk;
        QString sourceTop;   // the folder's owner path
        QString name;
        QStringList moved;   // entries that arrive
        QStringList stayed;  // entries that stay, as the message names them
    };
    // The dot in the name is what keeps an entry back. The folder old.versions stays with all it
    // holds, although the q1 inside has a name that could be stored.
    const Case cases[] = {
        {true, "/Local Folder/", "Proj", {"q1"}, {"notes.txt", "old.versions", "q2.bak"}},
        {false, "/", "D", {"x"}, {"q.v1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromDisk);
        const QString source = c.sourceTop + c.name;
        // The folder keeps its name at the top of the other place: /Local Folder/Proj goes to
        // /Proj, and /D goes to /Local Folder/D.
        const QString target = (c.fromDisk ? QString() : localTop) + "/" + c.name;
        if (c.fromDisk) {
            ASSERT_TRUE(QDir().mkpath(disk(source + "/old.versions")));
            putRaw(source + "/q1", q1);
            putRaw(source + "/notes.txt", "notes");
            // A proper object under a name with a dot, which shows that the name and not the
            // content holds it back.
            putRaw(source + "/q2.bak", q1);
            putRaw(source + "/old.versions/q1", q1);
        } else {
            ASSERT_TRUE(store().makeDir(source));
            putRaw(source + "/x", x);
            putRaw(source + "/q.v1", x);
        }
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));

        chooseOn(session, folderKey(c.sourceTop, c.name, c.fromDisk), "mnuCMCut");
        chooseOn(session, c.fromDisk ? NodeKeys::storedObjectsRootKey : NodeKeys::localFolderRootKey, "mnuCMPaste");
        // The message lists full paths, one on each line, in the order given in the case.
        QStringList named;
        for (const QString& entry : c.stayed)
            named.append(source + "/" + entry);
        EXPECT_EQ(texts(), QStringList({"These entries cannot be stored there and stay where they were:\r\n" +
                                        named.join("\r\n")}));
        for (const QString& entry : c.moved) {
            EXPECT_EQ(stored(target + "/" + entry), c.fromDisk ? q1 : x) << entry.toStdString();
            // What arrived must be gone from the source, otherwise the move would have turned into
            // a copy.
            EXPECT_EQ(storedKind(c.fromDisk, source + "/" + entry), 0) << entry.toStdString();
        }
        if (c.fromDisk) {
            // The entries that stayed are compared by content, since a file that was emptied would
            // still exist.
            EXPECT_EQ(stored(source + "/notes.txt"), "notes");
            EXPECT_EQ(stored(source + "/q2.bak"), q1);
            EXPECT_EQ(stored(source + "/old.versions/q1"), q1);
        } else {
            EXPECT_EQ(stored(source + "/q.v1"), x);
        }
        // The folder that still holds them stays in the tree, and the moved one shows at the target.
        ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
        EXPECT_TRUE(session.node(folderKey(c.sourceTop, c.name, c.fromDisk)));
        EXPECT_TRUE(session.node(folderKey(c.fromDisk ? "/" : "/Local Folder/", c.name, !c.fromDisk)));
        prompt.clear();
    }
}

// A second thread keeps swapping a link to a file or a folder outside the local root in for a file or
// folder that a save, a copy or a rename writes: none may ever write through it.
TEST_F(StoredObjectsDb, NoLocalWriteEverFollowsALinkSwappedInDuringIt)
{
    QTemporaryDir outside;
    const QString victim = outside.path() + "/victim";
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("outside");
    file.close();
    ASSERT_TRUE(QDir().mkpath(outside.path() + "/folder"));
    ASSERT_TRUE(QDir().mkpath(disk(localTop + "/d")));
    auto object = content(TessaryMan::cmStoredDSQL, "inside");
    // The source for the copy and the rename; the two saves write the object directly.
    putRaw(localTop + "/o", object->getObjectToBuffer().toUtf8());

    struct Case {
        const char* what;
        QString swapped;     // the tree path a link replaces again and again
        QString linkTarget;  // what the link points at, outside the root
        std::function<void()> write;
    };
    // The first case swaps the file itself, the others the folder above it. Both matter, because a
    // link can stand at the last part of a path or before it.
    const Case cases[] = {
        {"save over a file", localTop + "/s", victim,
         [&] { session.view->saveFileInFolder(object, localTop, "s", true); }},
        {"save into a folder", localTop + "/d", outside.path() + "/folder",
         [&] { session.view->saveFileInFolder(object, localTop + "/d", "s", true); }},
        {"copy into a folder", localTop + "/d", outside.path() + "/folder",
         [&] {
             // A copy that succeeds is removed again, so the name is free for the next attempt.
             if (localStore().copy(localTop + "/o", localTop + "/d/c") == LocalFolderStore::NoError)
                 localStore().remove(localTop + "/d/c");
         }},
        {"rename into a folder", localTop + "/d", outside.path() + "/folder",
         [&] {
             // A rename that succeeds is turned back, because the next attempt needs the source
             // under its first name.
             if (localStore().rename(localTop + "/o", localTop + "/d/r") == LocalFolderStore::NoError)
                 localStore().rename(localTop + "/d/r", localTop + "/o");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Worked out before the thread starts, so that the thread does not have to ask the view
        // for a path.
        const QByteArray place = disk(c.swapped).toUtf8();
        // Atomic because the main thread sets it while the other one reads it.
        std::atomic<bool> stop = false;
        std::thread swapper([&] {
            // The real entry steps aside, a link takes its place, and the real one comes back.
            const QByteArray aside = place + ".aside";
            while (!stop) {
                ::rename(place.constData(), aside.constData());
                ::symlink(c.linkTarget.toUtf8().constData(), place.constData());
                ::unlink(place.constData());
                ::rename(aside.constData(), place.constData());
            }
        });
        // The results are ignored: an attempt may well fail while the link is in place. Many
        // attempts are made so that some of them meet the swap halfway.
        for (int attempt = 0; attempt < 300; ++attempt)
            c.write();
        stop = true;
        // The thread uses locals of this round by reference and has to end before they go. Its
        // last turn also puts the real entry back.
        swapper.join();
        prompt.clear();
    }
    QFile check(victim);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // A write through the link to the file would have replaced this text.
    EXPECT_EQ(check.readAll(), "outside");
    // Hidden entries are listed too, so a temporary file with a leading dot would not go
    // unnoticed.
    EXPECT_EQ(QDir(outside.path() + "/folder").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}

TEST_F(StoredObjectsDb, AListedObjectReplacedByAFifoIsRefusedWithoutWaiting)
{
    ASSERT_EQ(session.view->saveFileInFolder(content(TessaryMan::cmStoredDSQL, "s"), localTop, "q", false),
              TessaryMan::Saved);
    // The tree is listed while q is still a plain file, so its node exists before the file is
    // exchanged.
    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
    ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
    const QByteArray fifo = disk(localTop + "/q").toUtf8();
    ASSERT_EQ(::unlink(fifo.constData()), 0);
    // Opening a FIFO for reading normally waits for a writer, which would block the view for good.
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // A writer that opens the FIFO once someone reads it: a blocking open then reads an empty text.
    std::thread writer([&] { ::close(::open(fifo.constData(), O_WRONLY)); });

    std::shared_ptr<StoredFileContent> handed;
    QObject::connect(session.view.get(), &CatalogView::HereIsAStoredFile,
                     [&](std::shared_ptr<StoredFileContent> oSFC) { handed = oSFC; });
    // The node still has type 13 from the listing, so the double click really tries to read the
    // object.
    session.tree().setSelectedItem(session.node(itemKey("/Local Folder/", "q", 13)));
    emit session.tree().DblClick();
    // Let the writer go if nothing opened the FIFO for reading.
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    // The writer's open returns only once the FIFO has a reader, so the descriptor opened above
    // stays open until the thread has ended.
    writer.join();
    ::close(reader);
    EXPECT_FALSE(handed);
    ASSERT_FALSE(prompt.records().isEmpty());
    // The first message names the cause with the tree path and keeps the place on disk out of it.
    EXPECT_EQ(prompt.records().first().text, "Not a regular file: /Local Folder/q");
}

// Reads the bytes this process has read so far through read() and its kin.
qint64 bytesRead()
{
    QFile io("/proc/self/io");
    // Gives -1 if the file cannot be opened or has no such line.
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        // The label has six characters, so a line such as rchar: 4096 gives 4096 after the cut and
        // the trim.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

TEST_F(StoredObjectsDb, AFileLargerThanAnyObjectListsAsNotReadableAndIsReadNoFurtherThanItsHeader)
{
    const QString big = disk(localTop + "/big");
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Begins like a real object and breaks off after 16 bytes, so the start of the file gives no
    // reason to reject it.
    file.write(content(TessaryMan::cmStoredDSQL, "s")->getObjectToBuffer().toUtf8().left(16));
    ASSERT_TRUE(file.resize(qint64(512) << 20));  // sparse: no disk is used
    file.close();
    // Expanded before the measuring starts, so that the difference below covers the listing of the
    // local folder alone.
    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));

    const qint64 before = bytesRead();
    ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
    // The file has 536870912 bytes, and the whole listing may read fewer than 1048576. Reading the
    // file in full would exceed this more than five hundred times.
    EXPECT_LT(bytesRead() - before, qint64(1) << 20);
    // The entry has type 0, as its kind is not known. Unlike a corrupted entry it keeps a node,
    // which is disabled and gives the reason in its tool tip.
    Node* node = session.node(itemKey("/Local Folder/", "big", 0));
    ASSERT_TRUE(node);
    EXPECT_TRUE(node->isDisabled());
    EXPECT_EQ(node->toolTip(0), "Not readable: larger than any stored object.");
    // No question is asked, so there is no answer that could delete the file.
    EXPECT_TRUE(prompt.records().isEmpty());
    EXPECT_EQ(QFileInfo(big).size(), qint64(512) << 20);
}

}  // namespace
