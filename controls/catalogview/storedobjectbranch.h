#pragma once

#include "controls/catalogview/filesystemahead.h"
#include "management/session/enums.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QByteArray;

namespace TessaryDBL {
class Connections;
}

namespace TessaryMan {
class StoredFileContent;
}

namespace PlatformTreeView {
class Node;
class TreeView;
}

namespace TessaryCV {

class CatalogView;
class DbFolderStore;
class LocalFolderStore;

// The stored-objects branch of the catalog tree: the folders and objects
// kept on disk below the local root ("Local Folder") and in the database file
// system, listed into the view's tree, and the commands on them. The view owns
// it and hands it its tree nodes; it reads the view's tree, settings and
// selection, and asks the view to refresh after a change. Every failure is
// shown to the user where it happens; the callers only learn whether it
// worked. Whatever runs a nested event loop may see the view deleted: every
// step after one checks that the view still lives.
class StoredObjectBranch {
public:
    explicit StoredObjectBranch(CatalogView& view);
    ~StoredObjectBranch();
    StoredObjectBranch(const StoredObjectBranch&) = delete;
    StoredObjectBranch& operator=(const StoredObjectBranch&) = delete;

    // --- the two storage places ---
    const QString& localRoot() const { return localRoot_; }
    // The user's setting; checkForLocalFolder makes it the folder actually used.
    void setLocalRoot(const QString& root) { localRoot_ = root; }
    // Makes the folders of the local root and points the local root at its user-independent folder.
    void checkForLocalFolder();
    // The database file system session's handle, 0 when there is none. A session still logging in ahead is
    // waited for here, the first time it is needed; one that cannot open is told then.
    std::int32_t fileSystemHandle();
    // Opens a database file system session on the user's login; false, after saying why, when it cannot.
    // The session opening ahead on that login is adopted as it is: nothing waits for its login here.
    bool openFileSystem();
    // Starts opening, on a worker thread, the session the next openFileSystem takes while the login is the same;
    // `conMan` holds the login.
    void openFileSystemAhead(const TessaryDBL::Connections& conMan);
    // Ends a session opened ahead that no openFileSystem adopted.
    void discardFileSystemAhead();
    // Ends the session; false, after showing the file system's error, when it cannot.
    bool closeFileSystem();

    // --- what hosts ask of the control: CatalogView's members of these names, which say what they do ---
    TessaryMan::FileSaveState saveFileInFolder(const std::shared_ptr<TessaryMan::StoredFileContent>& content,
                                               const QString& path, const QString& fileName, bool update);
    QString selectedSOFolder();
    void setSelectedSOFolder(const QString& path);
    bool soFileExists(const QString& fullPath);

    // --- the tree and the commands of the view ---
    // Replaces a folder node's children by the entries of its folder.
    void readDirectory(PlatformTreeView::Node* node);
    // New Folder below the selected folder, its label opened for editing.
    void newFolder();
    // The end of a label edit on a stored object or folder: false refuses the new name.
    bool renameStoredLabel(PlatformTreeView::Node* node, const QString& newName, TessaryMan::CvItemType itemType);
    // Drop Object on a stored object or folder, after its confirmation.
    void dropStoredItem(const QString& fullPath, bool local, TessaryMan::CvItemType itemType);
    // Copies (mode 2) or moves (mode 1) a stored object or folder into a folder and updates the tree.
    bool copyMoveLinkFolderOrItem(const QString& sourceKey, const QString& targetKey, int mode);
    // The Session Mode dialog of a stored object; Ok stores the object again with the chosen settings.
    void showSOFileProperties(const QString& fullPath);
    // Reads and parses a stored object, its fileName set to the full path; null when it cannot.
    std::shared_ptr<TessaryMan::StoredFileContent> loadStoredObject(bool local, const QString& fullPath);
    // The selected stored object for a Send To event; one with the defaults when it cannot be read.
    std::shared_ptr<TessaryMan::StoredFileContent> sendableStoredObject(const QString& fullPath);
    // The selected stored object for the host to open; null, after saying so, when it cannot be read.
    std::shared_ptr<TessaryMan::StoredFileContent> openableStoredObject(TessaryMan::CvItemType itemType,
                                                                       const QString& folderPath,
                                                                       const QString& name);

private:
    PlatformTreeView::TreeView& tree() const;
    bool checkLocalFolderInd();
    void setLocalFolderInd();
    LocalFolderStore localStore() const;
    DbFolderStore dbStore();
    void showDBFSError(const DbFolderStore& store);
    // Runs one change on disk or in the database file system and shows its failure.
    bool changeStore(bool local, const std::function<int(const LocalFolderStore&)>& onDisk,
                     const std::function<bool(const DbFolderStore&)>& inDatabase);
    // Adds one folder (kind 1) or stored object (else) below `parent`; 1 when a node was added.
    int addTreeItem(bool local, PlatformTreeView::Node* parent, int kind, const QString& path, const QString& name);
    // A file that cannot be a stored object: listed as not readable, never offered for deletion.
    void addUnreadableItem(bool local, PlatformTreeView::Node* parent, const QString& path, const QString& name);
    // Asks whether to delete an object whose text does not parse; Yes deletes it.
    void offerCorruptedDeletion(bool local, const QString& fullPath, const QString& shownName);
    bool SaveData(bool local, const QString& fullPath, const QString& text, bool replace);
    bool saveBytes(bool local, const QString& fullPath, const QByteArray& bytes, bool replace);
    // Reads a stored object's whole text; false, after saying why, when it cannot be read.
    bool readFile(bool local, const QString& fullPath, QString& text);
    bool readWholeFile(bool local, const QString& fullPath, QByteArray& bytes);
    // At most `limit` bytes from the start of a stored file, and its whole size; a failure is shown.
    bool readStoredBytes(bool local, const QString& fullPath, qint64 limit, QByteArray& bytes, qint64& size);
    bool deleteSOFile(bool local, const QString& fullPath);
    PlatformTreeView::Node* getSOFolderByPath(PlatformTreeView::Node* start, const QString& folderPath);
    // Makes a folder of a unique name below `parent` and selects its node; `name` gives back the name used.
    bool AddFolder(PlatformTreeView::Node* parent, QString& name, TessaryMan::CvItemType itemType);
    // A folder name below `parent` that no node of the tree has yet: wanted, or wanted (2), (3), ...
    QString getValidNewName(PlatformTreeView::Node* parent, const QString& wanted, TessaryMan::CvItemType itemType);
    bool makeDir(bool local, const QString& path);
    bool RenameSOItem(PlatformTreeView::Node* node, const QString& newName, TessaryMan::CvItemType itemType);
    // Rewrites the keys and tags of a renamed folder's direct children.
    bool changeKeyForAllChilds(PlatformTreeView::Node* folder);
    bool deleteExistingItem(const QString& path, bool local);
    bool removeSODir(const QString& path, bool local);
    // Whether a folder (1) or an object (2) is at the path; 0 when nothing is; -1, after saying why, when
    // the database file system failed.
    int storedKindAt(bool local, const QString& path);
    // Taken: the name is used in the target folder (the caller says so); Failed: the cause was shown.
    enum class CopyOutcome { Done, Taken, Failed };
    CopyOutcome copyOrMoveItem(bool copy, bool sourceLocal, bool targetLocal, const QString& sourcePath,
                               const QString& name, const QString& targetFolder);
    // Copies or moves between the disk and the database file system, entry by entry; a move removes
    // only what arrived. What cannot be stored there stays and is added to `stayed`.
    CopyOutcome copyAcross(bool copy, bool sourceLocal, const QString& sourcePath, const QString& destination,
                           QStringList& stayed);
    // Removes a folder that must be empty.
    bool removeEmptySODir(bool local, const QString& path);

    // Makes the session of `login` the one used: the one opened ahead when it opened, else a new one; false,
    // after saying so, when neither opens.
    bool openNow(const FileSystemAhead::Login& login, std::int32_t openedAhead);
    // The login of the file system of the session `conMan` holds, when it can have one.
    static std::optional<FileSystemAhead::Login> fileSystemLogin(const TessaryDBL::Connections& conMan);

    CatalogView& view_;
    QString localRoot_;
    std::int32_t fileSystemHandle_ = 0;
    FileSystemAhead ahead_;
    // The login of the session opening ahead that openFileSystem adopted, until it is needed.
    std::optional<FileSystemAhead::Login> adopted_;
};

}  // namespace TessaryCV
