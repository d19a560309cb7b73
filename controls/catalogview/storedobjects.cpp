// Saving, reading and opening stored objects in either storage place, and the
// session settings an object is stored with (Session Mode).
#include "controls/catalogview/storedobjectbranch.h"

#include "controls/catalogview/catalogview.h"

#include "controls/catalogview/dbfolderstore.h"
#include "controls/catalogview/frmproperties.h"
#include "controls/catalogview/localfolderstore.h"
#include "controls/catalogview/reporter.h"
#include "controls/catalogview/storednames.h"
#include "controls/catalogview/strings.h"
#include "management/session/storedfilecontent.h"
#include "platform/treeview/treeview.h"
#include "util/prompt.h"

#include <QPointer>

namespace TessaryCV {

using PlatformTreeView::Node;
using TessaryMan::CvItemType;
namespace Keys = NodeKeys;

namespace {

void tell(const QString& text, TessaryUtil::PromptIcon icon = TessaryUtil::PromptIcon::NoIcon)
{
    TessaryUtil::messageBox(text, TessaryUtil::PromptButtons::Ok, icon);
}

// The digits come from maximumStoredObjectBytes, so the message follows the limit when that
// changes.
QString tooLargeText()
{
    return loadString(FileTooBigText) + QString::number(maximumStoredObjectBytes) + QLatin1Char(' ') +
           loadString(BytesText);
}

}  // namespace

// Checks the name, stores the text through SaveData, then fits a newly saved object into the tree.
// The state is settled before the tree is touched: SaveError for null content, NotSave when the
// name or the store refuses, Saved even when no node can be shown.
TessaryMan::FileSaveState StoredObjectBranch::saveFileInFolder(
    const std::shared_ptr<TessaryMan::StoredFileContent>& oSFC, const QString& sPath, const QString& sFileName,
    bool bUpdate)
{
    auto state = TessaryMan::SaveBegin;
    guarded(controlSource, "saveFileInFolder", [&] {
        if (!oSFC) {
            state = TessaryMan::SaveError;
            return;
        }
        Node* start = view_.tinyMode() ? tree().item(1) : tree().item(Keys::storedObjectsRootKey);
        const bool top = sPath == QLatin1String("/") || sPath == Keys::storedObjectMain + QLatin1Char('/');
        const bool local = Keys::isItemLocalByFullPath(sPath);
        // A top-level path must not gain a second slash: "/" with "q1" gives "/q1", while "/a"
        // with "q1" gives "/a/q1". Other folders are therefore expected without a trailing slash.
        const QString fullPath = top ? QLatin1Char('/') + sFileName : sPath + QLatin1Char('/') + sFileName;
        // The name becomes a path part: it must not reach another folder, nor take the local folder's place.
        QString problem = storedNameProblem(sFileName);
        if (problem.isEmpty() && top && sFileName == Keys::localFolder)
            problem = loadString(ObjectExistsText);
        if (!problem.isEmpty())
            tell(problem);
        // The view owns this branch, so once self is null none of the branch's members may be used
        // either.
        QPointer<CatalogView> self(&view_);
        // A refused name short-circuits, so SaveData never sees it. The particular cause is told
        // separately; this branch adds the general message.
        if (!problem.isEmpty() || !SaveData(local, fullPath, oSFC->getObjectToBuffer(), bUpdate)) {
            tell(loadString(CannotSaveObjectText), TessaryUtil::PromptIcon::Critical);
            state = TessaryMan::NotSave;
            return;
        }
        // Stored: whatever happens to the tree now, the host's object is saved.
        state = TessaryMan::Saved;
        if (bUpdate || !self)
            return;
        // In tiny mode the first node serves as the folder whatever sPath says. Otherwise the
        // search lists folders on its way, which can destroy the view, so self is tested again
        // before folder is used.
        Node* folder = view_.tinyMode() ? tree().item(1) : getSOFolderByPath(start, top ? QStringLiteral("/") : sPath);
        if (!self || !folder)
            return;
        if (!Keys::isItemSOFile(oSFC->storedIcon()))
            return;
        const QString owner = top ? QStringLiteral("/") : sPath + QLatin1Char('/');
        // The owner part ends in a slash ("/a/" for an object in "/a"). The same key guards
        // against adding a second node and finds the node at the end.
        const QString key = Keys::itemKey(owner, sFileName, Keys::storedObjectItemTag, oSFC->storedIcon());
        // A folder not listed yet shows the new object when it is listed, now.
        if (!folder->tag().endsWith(Keys::loadedMark)) {
            readDirectory(folder);
        } else if (!tree().contains(key)) {
            Node* node = tree().add(folder, PlatformTreeView::tvwChild, key, sFileName,
                                     Keys::imageOf(oSFC->storedIcon()));
            node->setSorted(true);
            node->setTag(Keys::storedObjectItemTag + (local ? Keys::localFolder : QString()) + sPath + sFileName);
        }
        // The node may come from readDirectory or from tree().add, or be absent, so it is looked
        // up by key. self goes first because listing can destroy the view.
        if (Node* node = self ? tree().find(key) : nullptr)
            node->ensureVisible();
    });
    return state;
}

// Converts to UTF-8 first, so the limit in saveBytes counts bytes, not characters: 600000 letters
// "é" make 1200000 bytes and are refused.
bool StoredObjectBranch::SaveData(bool local, const QString& fullPath, const QString& text, bool replace)
{
    return saveBytes(local, fullPath, text.toUtf8(), replace);
}

// On disk the store itself reports an existing file, guided by the replace flag. In the database
// the path is looked up first, because the answer decides both the refusal and how write is
// called.
bool StoredObjectBranch::saveBytes(bool local, const QString& fullPath, const QByteArray& bytes, bool replace)
{
    return guarded(controlSource, "SaveData", [&] {
        if (!local && fileSystemHandle() == 0)
            return false;
        // Tested before anything is written, so an oversized text leaves an object already stored
        // unchanged. Exactly 1048576 bytes still pass.
        if (bytes.size() > maximumStoredObjectBytes) {
            tell(tooLargeText());
            return false;
        }
        if (local) {
            const auto error = localStore().write(fullPath, bytes, replace);
            if (error == LocalFolderStore::AlreadyExists && !replace)
                tell(loadString(ObjectExistsText));
            else if (error != LocalFolderStore::NoError)
                tell(LocalFolderStore::describe(error), TessaryUtil::PromptIcon::Critical);
            return error == LocalFolderStore::NoError;
        }
        DbFolderStore store = dbStore();
        const int kind = store.kindAt(fullPath);
        // Negative means the lookup failed, 0 that nothing is there. Taking a failure for 0 would
        // start a write without knowing whether it replaces something.
        if (kind < 0) {
            showDBFSError(store);
            return false;
        }
        const bool exists = kind != 0;
        if (exists && !replace) {
            tell(loadString(ObjectExistsText));
            return false;
        }
        // Passes exists, not replace: an update of a path where nothing is found is written as a
        // new object.
        if (store.write(fullPath, bytes, exists))
            return true;
        showDBFSError(store);
        return false;
    }, false);
}

// Hands back at most limit bytes but the full size, so a caller can tell a cut file from a whole
// one. The disk store is given the limit; the database store's result is cut here.
bool StoredObjectBranch::readStoredBytes(bool local, const QString& fullPath, qint64 limit, QByteArray& bytes,
                                         qint64& size)
{
    return guarded(moduleSource, "readStoredBytes", [&] {
        bytes.clear();
        if (local) {
            const auto error = localStore().read(fullPath, limit, bytes, size);
            if (error != LocalFolderStore::NoError) {
                tell(LocalFolderStore::describe(error) + QStringLiteral(": ") + fullPath,
                     TessaryUtil::PromptIcon::Critical);
                return false;
            }
            return true;
        }
        // The disk case has returned by now, so reading a local object never waits for a login.
        if (fileSystemHandle() == 0)
            return false;
        DbFolderStore store = dbStore();
        if (!store.read(fullPath, bytes)) {
            showDBFSError(store);
            return false;
        }
        // Must be taken before truncate, or a longer file would seem to fit the limit.
        size = bytes.size();
        bytes.truncate(limit);
        return true;
    }, false);
}

// The text is emptied first, so a failed read does not leave the caller's old text behind. Invalid
// UTF-8 is no failure here: fromUtf8 puts replacement characters in its place.
bool StoredObjectBranch::readFile(bool local, const QString& fullPath, QString& text)
{
    text.clear();
    QByteArray bytes;
    if (!readWholeFile(local, fullPath, bytes))
        return false;
    text = QString::fromUtf8(bytes);
    return true;
}

// The size decides, not the bytes received: a file of 1048577 bytes arrives cut to 1048576 with
// size 1048577, and is refused instead of being parsed in part.
bool StoredObjectBranch::readWholeFile(bool local, const QString& fullPath, QByteArray& bytes)
{
    return guarded(moduleSource, "readFile", [&] {
        qint64 size = 0;
        if (!readStoredBytes(local, fullPath, maximumStoredObjectBytes, bytes, size))
            return false;
        // Nothing larger was ever saved: such a file is no stored object.
        if (size > maximumStoredObjectBytes) {
            bytes.clear();
            tell(tooLargeText(), TessaryUtil::PromptIcon::Critical);
            return false;
        }
        return true;
    }, false);
}

// Goes down one level per call, listing a folder before looking at its children. For "/a/b" the
// root's child "/a" is on the way, the recursive call lists it, and its child "/a/b" is returned.
// Null means that no such folder was found or that a node or the view went away.
Node* StoredObjectBranch::getSOFolderByPath(Node* start, const QString& folderPath)
{
    return guarded(controlSource, "getSOFolderByPath", [&]() -> Node* {
        if (!start)
            return nullptr;
        if (folderPath == QLatin1String("/"))
            return start;
        QPointer<CatalogView> self(&view_);
        // readDirectory can destroy nodes and the view, so start is not used after it; its copied
        // key finds the node again.
        const QString startKey = start->key();
        readDirectory(start);
        Node* listed = self ? tree().find(startKey) : nullptr;
        if (!listed)
            return nullptr;
        for (Node* child = listed->child(); child; child = child->next()) {
            QString owner, name, property;
            CvItemType itemType = TessaryMan::cmUnknown;
            if (!Keys::splitItemKeyInfo(child->key(), owner, name, property, itemType) ||
                itemType != TessaryMan::cmSOFolder)
                continue;
            if (owner + name == folderPath)
                return child;
            // Only a folder on the way to the path is listed.
            if (folderPath.startsWith(owner + name + QLatin1Char('/'))) {
                // The slash in the test keeps "/a" from being listed for "/ab/c". The key is
                // copied because the recursive call can remove child.
                const QString childKey = child->key();
                Node* found = getSOFolderByPath(child, folderPath);
                // Without a result the loop may go on only while the view and child still exist,
                // as it reads child->next().
                if (found || !self || !tree().find(childKey))
                    return found;
            }
        }
        return nullptr;
    }, nullptr);
}

// A folder gives its own path and an object the path of the folder holding it. A node of another
// kind counts as the root; no selection gives an empty text.
QString StoredObjectBranch::selectedSOFolder()
{
    return guarded(controlSource, "Get selectedSOFolder", [&] {
        Node* node = tree().selectedItem();
        if (!node)
            return QString();
        if (!node->tag().startsWith(Keys::storedObjectItemTag) && !node->tag().startsWith(Keys::storedObjectFolderTag))
            return QStringLiteral("/");
        QString owner, name, property;
        CvItemType itemType = TessaryMan::cmUnknown;
        if (!Keys::splitItemKeyInfo(node->key(), owner, name, property, itemType))
            return QString();
        if (itemType == TessaryMan::cmSOFolder)
            return name == QLatin1String("/") ? name : owner + name;
        // Drops the owner's closing slash: "/a/b/" becomes "/a/b". An owner of "/" becomes an
        // empty text, which setSelectedSOFolder takes as the first node.
        return owner.chopped(owner.endsWith(QLatin1Char('/')) ? 1 : 0);
    }, QString());
}

// Searches the nodes already in the tree and lists nothing, unlike getSOFolderByPath. A folder not
// listed yet is therefore not found, and the selection stays as it was.
void StoredObjectBranch::setSelectedSOFolder(const QString& sPath)
{
    guarded(controlSource, "Let selectedSOFolder", [&] {
        if (tree().count() == 0)
            return;
        Node* first = tree().item(1);
        if (sPath.isEmpty() || sPath == QLatin1String("/") || sPath == Keys::localFolder ||
            sPath == QLatin1Char('/') + Keys::localFolder) {
            tree().setSelectedItem(first);
            return;
        }
        // Held in a std::function so that the lambda can call itself; it searches depth first,
        // through folder nodes only.
        const std::function<Node*(Node*)> search = [&](Node* parent) -> Node* {
            for (Node* child = parent->child(); child; child = child->next()) {
                QString owner, name, property;
                CvItemType itemType = TessaryMan::cmUnknown;
                if (!Keys::splitItemKeyInfo(child->key(), owner, name, property, itemType) ||
                    itemType != TessaryMan::cmSOFolder)
                    continue;
                if (owner + name == sPath)
                    return child;
                if (Node* found = search(child))
                    return found;
            }
            return nullptr;
        };
        if (Node* found = search(first))
            tree().setSelectedItem(found);
    });
}

bool StoredObjectBranch::soFileExists(const QString& sFullPath)
{
    return guarded(controlSource, "soFileExists", [&] {
        // The disk is asked first, whatever the path. The order of the tests below keeps a local
        // path from waiting for a login, and a failed database lookup, being negative, counts as
        // not existing.
        if (localStore().kindAt(sFullPath) != 0)
            return true;
        return !Keys::isItemLocalByFullPath(sFullPath) && fileSystemHandle() != 0 && dbStore().kindAt(sFullPath) > 0;
    }, false);
}

// Null covers a failed read, a view deleted meanwhile and a text that does not parse. The last is
// returned without a message, so telling the user is up to the caller.
std::shared_ptr<TessaryMan::StoredFileContent> StoredObjectBranch::loadStoredObject(bool local, const QString& fullPath)
{
    QPointer<CatalogView> self(&view_);
    QString text;
    if (!readFile(local, fullPath, text) || !self)
        return nullptr;
    auto content = std::make_shared<TessaryMan::StoredFileContent>();
    content->setAppVersion(view_.appVersion());
    if (!content->setObjectFromBuffer(text))
        return nullptr;
    content->setFileName(fullPath);
    return content;
}

// The storage place comes from the selected node, not from the path, so fullPath must belong to
// the selection. After a failed load the caller still gets an object, carrying just the version
// and the path.
std::shared_ptr<TessaryMan::StoredFileContent> StoredObjectBranch::sendableStoredObject(const QString& fullPath)
{
    Node* selected = tree().selectedItem();
    auto content = loadStoredObject(selected && Keys::isItemLocal(*selected), fullPath);
    if (!content) {
        content = std::make_shared<TessaryMan::StoredFileContent>();
        content->setAppVersion(view_.appVersion());
        content->setFileName(fullPath);
    }
    return content;
}

// folderPath and name are joined without a separator, so folderPath must end in a slash: "/a/" and
// "q1" give "/a/q1".
std::shared_ptr<TessaryMan::StoredFileContent> StoredObjectBranch::openableStoredObject(CvItemType itemType,
                                                                                      const QString& folderPath,
                                                                                      const QString& name)
{
    return guarded(controlSource, "errRaiseHereIsSOFile", [&]() -> std::shared_ptr<TessaryMan::StoredFileContent> {
        if (!Keys::isItemSOFile(itemType))
            return nullptr;
        Node* selected = tree().selectedItem();
        // The selected node's tag picks the store; with nothing selected, the database file system
        // is read.
        const bool local = selected && selected->tag().startsWith(Keys::storedObjectItemTag + Keys::localFolder);
        auto content = loadStoredObject(local, folderPath + name);
        if (!content)
            tell(loadString(CannotLoadObjectText));
        return content;
    }, nullptr);
}

// Loads the whole object, lets the dialog change its settings and writes the object back to the
// same path, so what the dialog does not edit travels along in content.
void StoredObjectBranch::showSOFileProperties(const QString& fullPath)
{
    guarded(controlSource, "showSOFileProperties", [&] {
        const bool local = Keys::isItemLocalByFullPath(fullPath);
        QPointer<CatalogView> self(&view_);
        const auto content = loadStoredObject(local, fullPath);
        if (!self)
            return;
        if (!content) {
            TessaryUtil::messageBox(loadString(CannotLoadObjectText));
            return;
        }
        frmProperties dialog(&view_);
        dialog.setAutoCommitMode(content->autoCommit());
        dialog.setSQLMode(content->sqlMode());
        dialog.setIsoLevel(content->isoLevel());
        dialog.setFileType(content->fileType());
        TessaryUtil::prompt().exec(dialog, dialog.objectName());
        // The dialog runs a nested event loop in which the view can be deleted, so self is tested
        // before the answer is used.
        if (!self || !dialog.ok())
            return;
        // The file type is not copied back: the dialog receives it, but storing leaves it as
        // loaded.
        content->setAutoCommit(dialog.autoCommitMode());
        content->setSqlMode(dialog.SQLMode());
        content->setIsoLevel(dialog.IsoLevel());
        if (!SaveData(local, fullPath, content->getObjectToBuffer(), true)) {
            TessaryUtil::messageBox(loadString(CannotSaveObjectText), TessaryUtil::PromptButtons::Ok, TessaryUtil::PromptIcon::Critical);
            return;
        }
        // Saving can run a nested event loop too, hence another test before the view is refreshed.
        if (self)
            view_.mnuCMRefresh_Click();
    });
}

}  // namespace TessaryCV
