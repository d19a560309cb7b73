#pragma once

#include "management/session/enums.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace PlatformTreeView {
class Node;
}

// The node model of the catalog tree: what a node stands for is written in
// its key (owner <3> name <3> property <3> item type [<3> counter]) and its
// tag (the node kind; "X" appended once its children were read). Commands
// read the selected node's key and tag and keep no model of their own.
namespace TessaryCV {

// What loadCatalog builds, and the kind of objects a loader reads.
enum CmItemsToLoad : std::int32_t {
    itemAll = 0,
    itemTables = 1,
    itemFavorites = 2,
    itemOwnedUser = 3,
    itemWebFolders = 4,
    itemSequence = 5,
    itemIndexes = 6,
    itemStoredObjects = 7,
    itemNone = 8,
    itemDBProc = 9,
    itemTriggers = 10,
    itemSchemata = 11,
};

namespace NodeKeys {

// The field separator of keys and tags, Chr(3).
QString separator();
// The loaded mark that a loader appends to the tag of a node it filled.
inline const QString loadedMark = QStringLiteral("X");
// Appends the loaded mark unless the tag already ends with it.
QString withLoadedMark(const QString& tag);
// Removes the loaded mark, so that the next expansion reads the node again.
QString withoutLoadedMark(const QString& tag);

inline const QString rootKey = QStringLiteral("Brivane");
inline const QString storedObjectsRootKey = QStringLiteral("Stored Object Main\x03/\x03Nothing\x03" "18");
inline const QString localFolderRootKey = QStringLiteral("/\x03Local Folder\x03Stored Object Folder\x03" "18");
inline const QString storedObjectFolderTag = QStringLiteral("Stored Object Folder");
inline const QString storedObjectItemTag = QStringLiteral("Stored Object Item");
inline const QString storedObjectMain = QStringLiteral("Stored Object Main");
inline const QString localFolder = QStringLiteral("Local Folder");
inline const QString itemOwnerTag = QStringLiteral("Item Owner");
inline const QString ownedUserTag = QStringLiteral("ONEOWNEDUSER");
inline const QString continueMarker = QStringLiteral("_CONTINUE");

// The folder word of a kind ("TABLES", ...) and back; empty and itemNone for others.
QString kindWord(CmItemsToLoad kind);
CmItemsToLoad kindOfWord(const QString& word);

// The key of a category folder: "Brivane." caption <3> " n" <3> " n" <3> "0".
QString categoryFolderKey(const QString& caption, CmItemsToLoad kind);
// The key and tag of the Continue node of slot number n below an owner node.
QString continueKey(const QString& ownerKey, int slotNumber);
QString continueTag(int slotNumber, CmItemsToLoad kind);
// True when the node is the Continue node its key and tag say it is; gives its slot number and kind.
bool readContinueNode(const PlatformTreeView::Node& node, int& slotNumber, CmItemsToLoad& kind);

// The key owner <3> name <3> property <3> item type [<3> tail part ...].
// Every part is escaped, so no name can hold a separator of the key (or of
// the lists that keys are kept in); splitItemKeyInfo gives the parts back as
// they were. Keys of catalog nodes are built and read here only.
QString itemKey(const QString& owner, const QString& name, const QString& property, std::int32_t itemType,
                const QStringList& tail = {});
// The key with a number as its last part, which keeps keys of equal parts apart.
QString itemKey(const QString& owner, const QString& name, const QString& property, std::int32_t itemType,
                qlonglong number);
bool splitItemKeyInfo(const QString& key, QString& sOwner, QString& sName, QString& sProperty,
                      TessaryMan::CvItemType& itemType);
QString changeKey(const QString& oldKey, const QString& owner, const QString& name, const QString& property,
                  std::int32_t itemType, bool keepCounter);
QString getItemTypeAsString(TessaryMan::CvItemType itemType);
// The normal image of an item type (the owner image for owner nodes is the caller's).
QString imageOf(TessaryMan::CvItemType itemType);
// Maps a table type of the catalog to item type, image and text (the text only for a known type).
void switchTableType(const QString& typeText, const QString& name, TessaryMan::CvItemType& itemType,
                     QString& imageKey, QString& displayText);

bool isItemDBObject(TessaryMan::CvItemType itemType);
bool isItemTableType(TessaryMan::CvItemType itemType);
bool isItemMainFolder(const QString& tag);
bool isItemAnyDBFSFolder(TessaryMan::CvItemType itemType);
bool isItemAnyDBFSObject(TessaryMan::CvItemType itemType);
bool isItemSOFile(TessaryMan::CvItemType itemType);
bool isItemSOLink(TessaryMan::CvItemType itemType);
bool isItemLocal(const PlatformTreeView::Node& node);
bool isItemLocal(const QString& tag);
// True for "/Local Folder" and every path below it, not for "/Local Folder2/...".
bool isItemLocalByFullPath(const QString& path);

}  // namespace NodeKeys

// The catalog drag texts: "owner" <4> "name" <4> type, and with "property" before the type.
QString buildDBODesc(const QString& owner, const QString& name, TessaryMan::CvItemType itemType);
QString buildDBODescEx(const QString& owner, const QString& name, const QString& property,
                       TessaryMan::CvItemType itemType);

}  // namespace TessaryCV
