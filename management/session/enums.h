#pragma once

#include <cstdint>

// Enumerations that the other libraries use by number. Their values travel in
// events, stored-object texts, drag texts and settings, so every value keeps
// its number, gaps included.
namespace TessaryMan {

// What a catalog item, a drag text or a stored object's icon stands for.
enum CvItemType : std::int32_t {
    cmUnknown = 0,
    cmTable = 1,
    cmView = 2,
    cmResult = 3,
    cmSystem = 4,
    cmSnapshot = 5,
    cmSynonym = 6,
    cmUser = 7,
    cmUserGroup = 8,
    cmTableOwner = 9,
    // 10 has no member.
    cmWebFolder = 11,
    cmWebItem = 12,
    cmStoredDSQL = 13,
    cmStoredVIQ = 14,
    cmStoredQBE = 15,
    cmIndex = 16,
    cmSequence = 17,
    cmSOFolder = 18,
    cmStoredDraft = 19,
    cmLinkDSQL = 20,
    cmLinkVIQ = 21,
    cmLinkQBE = 22,
    cmLinkDraft = 23,
    cmDBProcInt = 24,
    cmDBProcExt = 25,
    cmDBProcJava = 26,
    cmTrigger = 27,
    cmSchema = 28,
};

// The kind of a stored object.
enum FileType : std::int32_t {
    fileTypeUnknown = 0,
    fileTypeStatement = 1,
    fileTypeVisualQuery = 2,
    // 3 and 4 have no members.
    fileTypeQueryByExample = 5,
    fileTypeDraftTable = 6,
    fileTypeDraftView = 7,
    fileTypeDraftIndex = 8,
    fileTypeQuickQuery = 9,
};

// The outcome of saving a stored object; only Saved is success.
enum FileSaveState : std::int32_t {
    Saved = 0,
    NotSave = 1,
    SaveCanceled = 2,
    SaveError = 3,
    SaveBegin = 4,
    DeleteBegin = 5,
    DeleteEnd = 6,
};

// The kind of a drag payload (its format).
enum DBObjectType : std::int32_t {
    DBOUnknown = 0,
    DBOTable = 1,
    DBOColumn = 2,
    DBOStoredObject = 3,
    DBOUser = 4,
    DBOUserGroup = 5,
    DBOIndex = 6,
    DBOSequence = 7,
    DBODBProc = 8,
    DBOTrigger = 9,
};

// The kind of document window in the window defaults.
enum AppFileType : std::int32_t {
    AppStatement = 0,
    AppQueryByExample = 1,
    AppVisualQuery = 2,
    AppUserProfile = 3,
    AppDrafts = 4,
};

// Aggregate functions, numbered as the structured result numbers them.
enum AggregateTpye : std::int32_t {
    agMin = 0,
    agMax = 1,
    agSum = 2,
    agAvg = 3,
    agCount = 4,
    agMinMax = 5,
};

enum ColumnHeaders : std::int32_t {
    ColumnHeadersIncluded = 0,
    ColumnHeadersNotIncluded = 1,
};

}  // namespace TessaryMan
