#include "catalogfixture.h"

#include "controls/catalogview/dbfolderstore.h"
#include "controls/catalogview/localfolderstore.h"
#include "controls/catalogview/nodekeys.h"
#include "management/session/storedfilecontent.h"
#include "platform/vaultline/vaultline.h"
#include "support/testdb.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/registry.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

using namespace CvTest;
using namespace TessaryCV;
using PlatformTreeView::Node;
using TessaryMan::StoredFileContent;
using TessaryUtil::PromptAnswer;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

const QString localTop = QStringLiteral("/Local Folder");

// A login of its own: its database file system is nobody else's.
QString storeLogin()
{
    static const QString password = [] {
        const QString secret = QString::number(QRandomGenerator::global()->generate64(), 36);
        QString database = TessaryTest::testDatabase().database;
        database.replace('"', "\"\"");
        TessaryTest::adminSql(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'CvStore') "
                                             "THEN CREATE ROLE \"CvStore\" LOGIN; END IF; END $$; "
                                             "ALTER ROLE \"CvStore\" PASSWORD '%1'; "
                                             "GRANT CONNECT ON DATABASE \"%2\" TO \"CvStore\"")
                                  .arg(secret, database));
        return secret;
    }();
    return password;
}

std::shared_ptr<StoredFileContent> content(TessaryMan::CvItemType icon, const QString& sql)
{
    auto object = std::make_shared<StoredFileContent>();
    object->setStoredIcon(icon);
    object->setFileType(TessaryMan::fileTypeUnknown);
    object->setSqlData(sql);
    return object;
}

class StoredObjectsDb : public ::testing::Test {
protected:
    StoredObjectsDb() : session("CvStore", storeLogin()) {}

    void SetUp() override
    {
        ASSERT_TRUE(session.open());
        session.view->show();
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.view->useFileSystem());
        // Start from an empty database file system.
        QStringList names;
        ASSERT_TRUE(store().list("/", names));
        for (const QString& name : names) {
            const QByteArray path = ("/" + name).toUtf8();
            if (!PlatformVaultline::vltRmDir(fs(), path.constData(), 1))
                PlatformVaultline::vltDelete(fs(), path.constData());
        }
        prompt.clear();
    }

    std::int32_t fs() const { return session.view->fileSystemHandle(); }
    DbFolderStore store() const { return DbFolderStore(fs()); }
    LocalFolderStore localStore() const { return LocalFolderStore(session.view->localRoot()); }
    QString disk(const QString& treePath) const { return session.view->localRoot() + treePath; }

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

    QStringList texts() const
    {
        QStringList result;
        for (const auto& record : prompt.records())
            result.append(record.text);
        return result;
    }

    ScopedScriptedPrompt prompt;
    CatalogSession session;
};

QString itemKey(const QString& owner, const QString& name, int type, const QString& property = "Stored Object Item")
{
    return key({owner, name, property, QString::number(type)});
}

TEST_F(StoredObjectsDb, LocalRootFoldersExistAndTheFlagIsWrittenOnce)
{
    EXPECT_EQ(session.view->localRoot(), session.localRoot.path() + "/Independent");
    EXPECT_TRUE(QDir(disk(localTop)).exists());
    const auto permissions = std::filesystem::status(disk(localTop).toStdString()).permissions();
    EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);

    TessaryUtil::Registry registry;
    const QString path = TessaryUtil::Functions::getRegBasicKey() + "LocalFolderIndCheck";
    std::int32_t handle = 0;
    ASSERT_TRUE(registry.openKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::KEY_ALL_ACCESS, handle));
    QString value;
    std::int32_t length = 64;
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
        const qsizetype room = 1048576 - object->getObjectToBuffer().toUtf8().size();
        object->setSqlData(QString(room / 2, QChar(0xE4)) + QString(room % 2, 'a'));
        ASSERT_EQ(object->getObjectToBuffer().toUtf8().size(), 1048576);
        EXPECT_EQ(session.view->saveFileInFolder(object, folder, "big", false), TessaryMan::Saved);
        EXPECT_EQ(stored(fullPath), object->getObjectToBuffer().toUtf8());

        prompt.clear();
        object->setSqlData(object->sqlData() + "a");
        EXPECT_EQ(session.view->saveFileInFolder(object, folder, "big", true), TessaryMan::NotSave);
        EXPECT_EQ(texts(), QStringList({"File too big. Maximum file size is 1048576 bytes.", "Cannot save object data."}));

        object->setSqlData("select 1");
        EXPECT_EQ(session.view->saveFileInFolder(object, folder, "big", true), TessaryMan::Saved);
        EXPECT_EQ(stored(fullPath), object->getObjectToBuffer().toUtf8());
        prompt.clear();
    }
}

TEST_F(StoredObjectsDb, ANewObjectGetsItsNodeAnUpdateAddsNoneAndATakenNameIsRefused)
{
    for (const QString& folder : {QString("/"), localTop}) {
        SCOPED_TRACE(folder.toStdString());
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        auto object = content(TessaryMan::cmStoredDSQL, "select 1");
        EXPECT_EQ(session.view->saveFileInFolder(object, folder, "q1", false), TessaryMan::Saved);
        const QString owner = folder == "/" ? QString("/") : folder + "/";
        Node* node = session.node(itemKey(owner, "q1", 13));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->image(), "STOREDSQL");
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
    ASSERT_TRUE(store().makeDir("/deep"));
    auto object = content(TessaryMan::cmStoredVIQ, "v");
    EXPECT_EQ(session.view->saveFileInFolder(object, "/deep/none", "q", false), TessaryMan::NotSave);
    prompt.clear();
    ASSERT_TRUE(store().makeDir("/deep/none"));
    EXPECT_EQ(session.view->saveFileInFolder(object, "/deep/none", "q", false), TessaryMan::Saved);
    EXPECT_TRUE(session.node(itemKey("/deep/none/", "q", 14)));
}

TEST_F(StoredObjectsDb, ListingShowsLocalFolderFirstThenEntriesInNameOrder)
{
    ASSERT_TRUE(store().makeDir("/zeta"));
    ASSERT_TRUE(store().makeDir("/Alpha"));
    putRaw("/m", content(TessaryMan::cmStoredQBE, "f")->getObjectToBuffer().toUtf8());
    putRaw("/b", content(TessaryMan::cmStoredDraft, "d")->getObjectToBuffer().toUtf8());
    ASSERT_TRUE(QDir().mkpath(disk(localTop + "/sub")));
    putRaw(localTop + "/a", content(TessaryMan::cmStoredDSQL, "s")->getObjectToBuffer().toUtf8());

    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
    EXPECT_EQ(childTexts(session.node(NodeKeys::storedObjectsRootKey)),
              QStringList({"Local Folder", "Alpha", "b", "m", "zeta"}));
    EXPECT_EQ(session.node(itemKey("/", "b", 19))->image(), "CreateTable");
    EXPECT_EQ(session.node(itemKey("/", "m", 15))->tag(), "Stored Object Item/");

    ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
    EXPECT_EQ(childTexts(session.node(NodeKeys::localFolderRootKey)), QStringList({"sub", "a"}));
    EXPECT_EQ(session.node(itemKey("/Local Folder/", "a", 13))->tag(), "Stored Object ItemLocal Folder/Local Folder/");

    // An empty folder says nothing and counts as listed.
    const QString zeta = itemKey("/", "zeta", 18, "Stored Object Folder");
    ASSERT_TRUE(session.expand(zeta));
    EXPECT_EQ(session.node(zeta)->children(), 0);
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
        newer->setVersion(StoredFileContent::currentVersion + 1);
        putRaw(owner + "new", newer->getObjectToBuffer().toUtf8());

        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        prompt.answer(PromptAnswer::No);
        if (folder != "/") {
            ASSERT_TRUE(session.expand(folderKey));
        }
        EXPECT_EQ(texts().filter("bad"), QStringList({"File \"bad\" is corrupted.\r\nDelete it?"}));
        EXPECT_FALSE(session.node(itemKey(owner, "bad", 0)));
        EXPECT_TRUE(session.node(itemKey(owner, "new", 14)));
        EXPECT_FALSE(stored(owner + "bad").isEmpty());

        prompt.clear();
        prompt.answer(PromptAnswer::Yes);
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        if (folder != "/") {
            ASSERT_TRUE(session.expand(folderKey));
        }
        EXPECT_TRUE(stored(owner + "bad").isEmpty());
        EXPECT_FALSE(stored(owner + "new").isEmpty());
        prompt.clear();
    }
}

TEST_F(StoredObjectsDb, ADoubleClickHandsTheObjectWithItsFullPath)
{
    auto object = content(TessaryMan::cmStoredDSQL, "select 'ä'");
    ASSERT_EQ(session.view->saveFileInFolder(object, localTop, "q", false), TessaryMan::Saved);
    auto newer = content(TessaryMan::cmStoredVIQ, "v");
    newer->setVersion(StoredFileContent::currentVersion + 1);
    putRaw("/new", newer->getObjectToBuffer().toUtf8());
    ASSERT_TRUE(session.load({}, itemAll));
    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
    ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));

    std::shared_ptr<StoredFileContent> handed;
    QObject::connect(session.view.get(), &CatalogView::HereIsAStoredFile,
                     [&](std::shared_ptr<StoredFileContent>& oSFC) { handed = oSFC; });
    session.tree().setSelectedItem(session.node(itemKey("/Local Folder/", "q", 13)));
    emit session.tree().DblClick();
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->fileName(), "/Local Folder/q");
    EXPECT_EQ(handed->sqlData(), "select 'ä'");

    handed.reset();
    session.tree().setSelectedItem(session.node(itemKey("/", "new", 14)));
    emit session.tree().DblClick();
    EXPECT_FALSE(handed);
    ASSERT_EQ(prompt.records().size(), 2);
    EXPECT_EQ(prompt.records().last().text, "Cannot load object description.");
}

TEST_F(StoredObjectsDb, NamesThatLeaveTheirFolderAndSymbolicLinksAreRefused)
{
    auto object = content(TessaryMan::cmStoredDSQL, "x");
    for (const QString& name : {QString("../x"), QString(".."), QString("a.b"), QString("a\nb"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(session.view->saveFileInFolder(object, localTop, name, false), TessaryMan::NotSave);
        EXPECT_EQ(session.view->saveFileInFolder(object, "/", name, false), TessaryMan::NotSave);
    }
    EXPECT_EQ(session.view->saveFileInFolder(object, "/", "Local Folder", false), TessaryMan::NotSave);
    EXPECT_FALSE(QFile::exists(session.view->localRoot() + "/x"));

    // A link below the local root leads out of it: neither listed nor written through.
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::link(outside.path(), disk(localTop + "/out")));
    QFile victim(outside.path() + "/v");
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write(object->getObjectToBuffer().toUtf8());
    victim.close();
    prompt.clear();
    ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
    ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
    EXPECT_EQ(childTexts(session.node(NodeKeys::localFolderRootKey)), QStringList());
    EXPECT_EQ(session.view->saveFileInFolder(object, localTop + "/out", "w", false), TessaryMan::NotSave);
    EXPECT_FALSE(QFile::exists(outside.path() + "/w"));
}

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
            ASSERT_TRUE(QDir().mkpath(disk("/Local Folder/New Folder")));
            ASSERT_TRUE(QDir().mkpath(disk("/Local Folder/New Folder (2)")));
        } else {
            ASSERT_TRUE(store().makeDir("/New Folder"));
            ASSERT_TRUE(store().makeDir("/New Folder (2)"));
        }
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        ASSERT_TRUE(session.expand(parentKey));
        session.tree().setSelectedItem(session.node(parentKey));
        session.choose("mnuCMNewFolder");
        Node* created = session.node(folderKey(parentPath, "New Folder (3)", local));
        ASSERT_TRUE(created);
        EXPECT_EQ(session.tree().selectedItem(), created);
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
        ASSERT_EQ(session.view->saveFileInFolder(content(TessaryMan::cmStoredDSQL, "s"), top + "old", "q", false),
                  TessaryMan::Saved);
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        if (local) {
            ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
        }
        ASSERT_TRUE(session.expand(folderKey(top, "old", local)));

        session.tree().setSelectedItem(session.node(folderKey(top, "old", local)));
        session.choose("mnuCMRenameItem");
        session.typeLabel("a.b");
        EXPECT_TRUE(session.node(folderKey(top, "old", local)));
        EXPECT_EQ(session.node(folderKey(top, "old", local))->nodeText(), "old");
        EXPECT_TRUE(prompt.records().isEmpty());

        session.choose("mnuCMRenameItem");
        session.typeLabel("O'New");
        Node* renamed = session.node(folderKey(top, "O'New", local));
        ASSERT_TRUE(renamed);
        EXPECT_EQ(renamed->nodeText(), "O'New");
        const QString word = local ? "Local Folder" : "";
        EXPECT_EQ(renamed->tag(), "Stored Object Folder" + word + top + "O'New");
        Node* child = session.node(itemKey(top + "O'New/", "q", 13));
        ASSERT_TRUE(child);
        EXPECT_EQ(child->tag(), "Stored Object Item" + word + top + "O'New/q");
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
        ASSERT_EQ(session.view->saveFileInFolder(content(TessaryMan::cmStoredQBE, "f"), top.chopped(top.size() > 1 ? 1 : 0), "obj", false),
                  TessaryMan::Saved);
        ASSERT_TRUE(session.load({}, itemAll));
        ASSERT_TRUE(session.expand(NodeKeys::storedObjectsRootKey));
        if (local) {
            ASSERT_TRUE(session.expand(NodeKeys::localFolderRootKey));
        }

        session.tree().setSelectedItem(session.node(itemKey(top, "obj", 15)));
        prompt.answer(PromptAnswer::Yes);
        session.choose("mnuCMDropItem");
        EXPECT_EQ(texts(), QStringList({"Drop Form Dialog obj ?"}));
        EXPECT_TRUE(stored(top + "obj").isEmpty());
        EXPECT_FALSE(session.node(itemKey(top, "obj", 15)));

        prompt.clear();
        session.tree().setSelectedItem(session.node(folderKey(top, "f", local)));
        prompt.answer(PromptAnswer::Yes);
        session.choose("mnuCMDropItem");
        EXPECT_EQ(texts(), QStringList({"Drop Folder f ?"}));
        EXPECT_FALSE(session.node(folderKey(top, "f", local)));
        EXPECT_EQ(local ? localStore().kindAt(folder) : store().kindAt(folder), 0);
        prompt.clear();
    }
}

}  // namespace
