// The stored-object folders of the catalog tree: the local root on disk, the
// database file system session, listing a folder of either storage place, and
// the nodes of its entries.
#include "controls/catalogview/storedobjectbranch.h"

#include "controls/catalogview/catalogview.h"

#include "controls/catalogview/dbfolderstore.h"
#include "controls/catalogview/localfolderstore.h"
#include "controls/catalogview/reporter.h"
#include "controls/catalogview/storednames.h"
#include "controls/catalogview/strings.h"
#include "dblayer/connections.h"
#include "management/session/globalinfo.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"
#include "platform/treeview/treeview.h"
#include "platform/vaultline/vaultline.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/registry.h"

#include <QDir>
#include <QPointer>

#include <filesystem>
#include <utility>

namespace TessaryCV {

using PlatformTreeView::Node;
using TessaryMan::CvItemType;
using TessaryUtil::Functions;
namespace Keys = NodeKeys;

namespace {

// The last part of the local root: checkForLocalFolder appends it to the configured folder.
const QString independentFolder = QStringLiteral("Independent");
// Names both the registry key and the value inside it.
const QString localFlagKey = QStringLiteral("LocalFolderIndCheck");
const QString unreadableText = QStringLiteral("Not readable: larger than any stored object.");

// Makes a folder with mode 0700 unless it exists.
void makeFolder(const std::filesystem::path& folder)
{
    // Makes one level only, so the parent must exist. A folder that is already there returns early
    // and keeps the permissions it has.
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return;
    // The throw leaves checkForLocalFolder before localRoot_ is replaced, so a root that could not
    // be made is not taken over.
    if (!std::filesystem::create_directory(folder, error) || error)
        throw std::filesystem::filesystem_error("cannot create the folder", folder, error);
    // Set separately because the mode of a newly created directory depends on the process's umask.
    // A failure here is ignored.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
}

}  // namespace

// The view is held by reference and has to outlive this object.
StoredObjectBranch::StoredObjectBranch(CatalogView& view) : view_(view) {}

StoredObjectBranch::~StoredObjectBranch() = default;

PlatformTreeView::TreeView& StoredObjectBranch::tree() const
{
    return view_.tree();
}

// --- the local root ---

void StoredObjectBranch::checkForLocalFolder()
{
    // Turns the configured folder into the root used for local objects and makes each folder on
    // the way: "/data/x" ends as "/data/x/Independent". It reads localRoot_ and replaces it, so a
    // second run without a fresh setting would go one level deeper.
    guarded(controlSource, "checkForLocalFolder", [&] {
        QString root = localRoot_;
        // Without an absolute setting the objects live below the home folder, never at "/".
        if (root.isEmpty() || QDir::isRelativePath(root))
            root = QDir::homePath() + QStringLiteral("/tessary");
        std::filesystem::path built;
        // Goes down level by level because makeFolder creates no parents: "/data/x" makes "/data",
        // then "/data/x". Empty parts are skipped, so doubled or closing slashes do no harm.
        for (const QString& part : root.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            built = built.empty() ? std::filesystem::path("/") / part.toStdString() : built / part.toStdString();
            makeFolder(built);
        }
        const QString dependentRoot = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        makeFolder((dependentRoot + independentFolder).toStdString());
        makeFolder((dependentRoot + independentFolder + QLatin1Char('/') + Keys::localFolder).toStdString());
        // Assigned only after all folders exist, as localStore builds on this value from now on.
        localRoot_ = dependentRoot + independentFolder;
        // No earlier version kept user-dependent folders here: there is nothing to move, only the flag to set.
        if (!checkLocalFolderInd())
            setLocalFolderInd();
    });
}

// True only if the key opens, the value can be read and its text stands for true. A key that does
// not exist yet is the normal first run, so registry errors are not shown and the answer is simply
// false.
bool StoredObjectBranch::checkLocalFolderInd()
{
    return guarded(controlSource, "checkLocalFolderInd", [&] {
        TessaryUtil::Registry registry;
        registry.setShowErrors(false);
        const QString path = Functions::getRegBasicKey() + localFlagKey;
        std::int32_t key = 0;
        bool done = false;
        if (registry.openKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::KEY_ALL_ACCESS, key)) {
            QString value;
            std::int32_t length = 64;
            done = registry.queryValueString(key, localFlagKey, value, length) && Functions::getBoolValueFromToken(value);
            registry.closeKey(path, key);
        }
        return done;
    }, false);
}

// Opens the key if it exists and creates it otherwise; the value is written only when one of the
// two gave a key. What is written here is what checkLocalFolderInd reads back.
void StoredObjectBranch::setLocalFolderInd()
{
    guarded(controlSource, "setLocalFolderInd", [&] {
        TessaryUtil::Registry registry;
        registry.setShowErrors(false);
        const QString path = Functions::getRegBasicKey() + localFlagKey;
        std::int32_t key = 0;
        std::int32_t disposition = 0;
        if (registry.openKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::KEY_ALL_ACCESS, key) ||
            registry.createKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::REG_OPTION_NON_VOLATILE,
                               TessaryUtil::KEY_ALL_ACCESS, key, disposition)) {
            registry.setValueString(key, localFlagKey, Functions::makeBoolToNumericString(true));
            registry.closeKey(path, key);
        }
    });
}

// Built anew for each use, so it follows localRoot_ when checkForLocalFolder changes it.
LocalFolderStore StoredObjectBranch::localStore() const
{
    return LocalFolderStore(localRoot_);
}

// Not const, since asking for the handle may first have to finish opening an adopted session.
// Without a session the store is built on handle 0, which readDirectory tests with isOpen.
DbFolderStore StoredObjectBranch::dbStore()
{
    return DbFolderStore(fileSystemHandle());
}

void StoredObjectBranch::showDBFSError(const DbFolderStore& store)
{
    TessaryUtil::messageBox(store.lastError(), TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical);
}

// The one way to run an operation on either storage place. Exactly one callback is called: the
// disk's returns an error code, the database's a success flag with its text kept in the store. A
// failure is shown here, so a caller that gets false should not report it again.
bool StoredObjectBranch::changeStore(bool local, const std::function<int(const LocalFolderStore&)>& onDisk,
                              const std::function<bool(const DbFolderStore&)>& inDatabase)
{
    if (local) {
        const auto error = static_cast<LocalFolderStore::Error>(onDisk(localStore()));
        if (error != LocalFolderStore::NoError)
            TessaryUtil::messageBox(LocalFolderStore::describe(error), TessaryUtil::PromptButtons::Ok,
                                    TessaryUtil::PromptIcon::Critical);
        return error == LocalFolderStore::NoError;
    }
    // The same store object must serve the call and the message, because the error text is read
    // from it afterwards.
    DbFolderStore store = dbStore();
    if (inDatabase(store))
        return true;
    showDBFSError(store);
    return false;
}

// --- the database file system session ---

std::optional<FileSystemAhead::Login> StoredObjectBranch::fileSystemLogin(const TessaryDBL::Connections& conMan)
{
    // There is no login for an exclusive connection or without a pool, and so nothing is opened
    // ahead then.
    if (!conMan.isNotExclusive() || conMan.poolHandle() == 0)
        return std::nullopt;
    return FileSystemAhead::Login{conMan.poolHandle(), conMan.driver(), conMan.dbServer(), conMan.dataBase(),
                                  conMan.uid(), conMan.pwd()};
}

void StoredObjectBranch::openFileSystemAhead(const TessaryDBL::Connections& conMan)
{
    guarded(controlSource, "openFileSystemAhead", [&] {
        if (const auto login = fileSystemLogin(conMan))
            ahead_.start(*login, conMan.firstConnectionWarmAhead());
    });
}

// Makes the database file system available, but waits for nothing if opening was already started
// with the same login. In that case true only means that the session is adopted; fileSystemHandle
// takes it on first use, and a failure shows up there.
bool StoredObjectBranch::openFileSystem()
{
    return guarded(controlSource, "openDBFilesSystem", [&] {
        auto conMan = view_.globalInfo()->conMan();
        if (!conMan->isNotExclusive())
            return false;
        if (conMan->poolHandle() == 0) {
            TessaryUtil::messageBox(QStringLiteral("No connection pool: the database file system cannot be opened."));
            return false;
        }
        // Both cases in which fileSystemLogin gives nothing were ruled out above, so the login can
        // be used without a test.
        const auto login = fileSystemLogin(*conMan);
        if (ahead_.startedWith(*login)) {
            adopted_ = login;
            return true;
        }
        // What was started ahead belongs to another login, or nothing was started; it is given up
        // before a session is opened with the current one.
        ahead_.discard();
        return openNow(*login, 0);
    }, false);
}

// Every use of the database session gets its handle here, so this is where an adopted session is
// finally taken. The login is cleared before opening, so a nested call cannot take it twice and a
// failed attempt is not repeated on each access. The result is 0 if there is no session.
std::int32_t StoredObjectBranch::fileSystemHandle()
{
    if (const auto login = std::exchange(adopted_, std::nullopt))
        guarded(controlSource, "openDBFilesSystem", [&] { return openNow(*login, ahead_.take(*login)); }, false);
    return fileSystemHandle_;
}

// Uses the session opened ahead, or opens one now when given 0. The handle is stored only on
// success.
bool StoredObjectBranch::openNow(const FileSystemAhead::Login& login, std::int32_t openedAhead)
{
    // One that failed ahead is tried once more here, where its failure is told.
    const std::int32_t opened = openedAhead != 0 ? openedAhead : FileSystemAhead::open(login);
    if (opened == 0) {
        TessaryUtil::messageBox(loadString(CreateFileSystemFailedText), TessaryUtil::PromptButtons::Ok,
                                TessaryUtil::PromptIcon::Critical);
        return false;
    }
    fileSystemHandle_ = opened;
    return true;
}

void StoredObjectBranch::discardFileSystemAhead()
{
    // An adopted session has been promised by openFileSystem and is still to be taken, so it is
    // kept.
    if (!adopted_)
        ahead_.discard();
}

// Ends the session and returns true if none is left open. Having had none counts as success, but
// without a connection the answer is false and the handle is left alone.
bool StoredObjectBranch::closeFileSystem()
{
    return guarded(controlSource, "closeDBFilesSystem", [&] {
        // An adopted session that was never needed ends here too.
        if (adopted_) {
            adopted_.reset();
            ahead_.discard();
        }
        if (!view_.globalInfo() || !view_.globalInfo()->conMan()->isConnected())
            return false;
        if (fileSystemHandle_ == 0)
            return true;
        // The handle is cleared only after it was destroyed; on failure it is still needed to
        // fetch the error text.
        if (PlatformVaultline::vltDestroyDBFS(fileSystemHandle_)) {
            fileSystemHandle_ = 0;
            return true;
        }
        // One byte more than the length passed on, so the text always ends in a zero.
        QByteArray text(2049, '\0');
        PlatformVaultline::vltCopyErrorMsg(fileSystemHandle_, text.data(), 2048);
        TessaryUtil::messageBox(Functions::getStringFromUtf8(text), TessaryUtil::PromptButtons::Ok,
                                TessaryUtil::PromptIcon::Critical);
        return false;
    }, false);
}

// --- listing ---

void StoredObjectBranch::readDirectory(Node* node)
{
    // Lists a folder anew: removes its child nodes, adds one for each entry, and sets the loaded
    // mark at the very end. Each early return skips the mark, so a listing that broke off does not
    // pass for a complete one.
    guarded(controlSource, "readDirectory", [&] {
        QString owner, name, property;
        CvItemType itemType = TessaryMan::cmUnknown;
        if (!node || !Keys::splitItemKeyInfo(node->key(), owner, name, property, itemType))
            return;
        QPointer<CatalogView> self(&view_);
        const QString nodeKey = node->key();
        const QString path = name == QLatin1String("/") ? name : owner + name + QLatin1Char('/');
        // Stored-object folders hold no Continue node: nothing but the nodes goes.
        while (Node* child = node->child())
            tree().remove(child->key());
        // The disk's folder hangs below the database root. It is added first and does not depend
        // on the database, so it shows even without a session.
        if (nodeKey == Keys::storedObjectsRootKey)
            addTreeItem(false, node, 1, QStringLiteral("/"), Keys::localFolder);
        if (Keys::isItemLocal(*node)) {
            LocalFolderStore::Listing listing;
            if (!changeStore(true, [&](const LocalFolderStore& disk) { return disk.list(path, listing); }, {}))
                return;
            // Adding a folder asks the user nothing, so the node can be used directly here, unlike
            // in the loop over the files.
            for (const QString& folder : listing.folders)
                addTreeItem(true, node, 1, path, folder);
            // An unreadable object is left out; the objects after it still show.
            for (const QString& file : listing.files) {
                // Adding an object may show a question about a corrupted file, during which the
                // view or this folder can go. The folder is therefore found again by key for each
                // entry.
                Node* current = self ? tree().find(nodeKey) : nullptr;
                if (!current)
                    return;
                addTreeItem(true, current, 2, path, file);
            }
        } else {
            // Without a session the database part stays empty and without the loaded mark, so a
            // later attempt reads it again.
            if (!dbStore().isOpen())
                return;
            QStringList names;
            DbFolderStore store = dbStore();
            if (!store.list(path, names)) {
                showDBFSError(store);
                return;
            }
            for (const QString& entry : names) {
                Node* current = self ? tree().find(nodeKey) : nullptr;
                if (!current)
                    return;
                // "Local Folder" at the top belongs to the disk.
                if (path == QLatin1String("/") && entry == Keys::localFolder)
                    continue;
                // A link lists as the object it points to.
                const int kind = store.kindAt(path + entry);
                if (kind < 0) {
                    showDBFSError(store);
                    return;
                }
                // The entry was listed but nothing is found at its path now, so it gets no node.
                if (kind == 0)
                    continue;
                addTreeItem(false, current, kind == 1 ? 1 : 2, path, entry);
            }
        }
        if (!self)
            return;
        // Looked up once more, since the last entry added may have asked a question too.
        if (Node* listed = tree().find(nodeKey))
            listed->setTag(Keys::withLoadedMark(listed->tag()));
    });
}

// Adds the node of one entry, kind 1 being a folder and 2 an object, and returns 1 if a node was
// added, otherwise 0. For an object the header is read to find its type, which decides both image
// and key.
int StoredObjectBranch::addTreeItem(bool local, Node* parent, int kind, const QString& path, const QString& name)
{
    return guarded(controlSource, "addTreeItem", [&] {
        const QString localWord = local ? Keys::localFolder : QString();
        if (kind == 1) {
            // The disk's own folder arrives with local false, because it lies in the database
            // root. Its key is that of any top folder there; only its tag gets the local word.
            const bool localRoot = !local && path == QLatin1String("/") && name == Keys::localFolder;
            const QString property = Keys::storedObjectFolderTag + localWord;
            const QString key = Keys::itemKey(path, name, property, TessaryMan::cmSOFolder);
            Node* node = tree().add(parent, PlatformTreeView::tvwChild, key, name, QStringLiteral("FolderClosed"));
            node->setTag(localRoot ? Keys::storedObjectFolderTag + Keys::localFolder
                         : Keys::storedObjectFolderTag + localWord + (local && path == QLatin1String("/") ? QString() : path));
            // A filler child that lets the folder be expanded before its content is known. The
            // doubled key differs from the folder's own, and readDirectory removes the child
            // before listing.
            tree().add(node, PlatformTreeView::tvwChild, key + key, name + name);
            return 1;
        }
        if (kind != 2)
            return 0;
        const QString fullPath = path + name;
        QPointer<CatalogView> self(&view_);
        // The type is in the header: nothing more is read, however large the file.
        QByteArray head;
        qint64 size = 0;
        if (!readStoredBytes(local, fullPath, TessaryMan::StoredFileContent::headerBytes, head, size) || !self)
            return 0;
        // An object of exactly the maximum size is still listed normally; only larger ones become
        // disabled nodes.
        if (size > maximumStoredObjectBytes) {
            addUnreadableItem(local, parent, path, name);
            return 1;
        }
        // Only the type is read: an object of a newer version lists and stays; opening it says why it cannot.
        const auto icon = TessaryMan::StoredFileContent::storedIconOf(head);
        if (!icon) {
            // No node is added whatever the answer: the file is either deleted or left out of the
            // listing.
            offerCorruptedDeletion(local, fullPath, name);
            return 0;
        }
        // The header is readable but its type is not one of the stored objects, so the file is
        // passed over without a message.
        if (!Keys::isItemSOFile(*icon))
            return 0;
        const QString image = Keys::imageOf(*icon);
        const QString key = Keys::itemKey(path, name, Keys::storedObjectItemTag, *icon);
        Node* node = tree().add(parent, PlatformTreeView::tvwChild, key, name, image);
        node->setTag(Keys::storedObjectItemTag + localWord + path);
        return 1;
    }, 0);
}

// The unknown type in the key marks such a node; changeKeyForAllChilds recognises it by that and
// takes it along when the folder is renamed.
void StoredObjectBranch::addUnreadableItem(bool local, Node* parent, const QString& path, const QString& name)
{
    const QString key = Keys::itemKey(path, name, Keys::storedObjectItemTag, TessaryMan::cmUnknown);
    Node* node = tree().add(parent, PlatformTreeView::tvwChild, key, name, QStringLiteral("StoredObject"));
    node->setTag(Keys::storedObjectItemTag + (local ? Keys::localFolder : QString()) + path);
    node->setToolTip(0, unreadableText);
    // Shown, so that the folder's content is no mystery, but nothing can be done with it here.
    node->setDisabled(true);
}

// Asks before deleting, and only Yes deletes. The question comes up in the middle of a listing,
// which is why readDirectory does not keep node pointers across entries.
void StoredObjectBranch::offerCorruptedDeletion(bool local, const QString& fullPath, const QString& shownName)
{
    const QString question = loadString(FileText) + QLatin1Char(' ') + QLatin1Char('"') + shownName + QLatin1Char('"') +
                             QLatin1Char(' ') + loadString(IsCorruptedText) + QStringLiteral("\r\n") +
                             loadString(DeleteItText);
    if (TessaryUtil::messageBox(question, TessaryUtil::PromptButtons::YesNo) == TessaryUtil::PromptAnswer::Yes)
        deleteSOFile(local, fullPath);
}

// Removes a single object and leaves folders to removeSODir. Moving across places relies on the
// result: copyAcross reports a move as failed if the source could not be deleted.
bool StoredObjectBranch::deleteSOFile(bool local, const QString& fullPath)
{
    return guarded(controlSource, "deleteSOFile", [&] {
        return changeStore(local, [&](const LocalFolderStore& disk) { return disk.remove(fullPath); },
                           [&](const DbFolderStore& store) { return store.remove(fullPath); });
    }, false);
}

}  // namespace TessaryCV
