#pragma once

#include "management/session/dragpayloads.h"
#include "management/session/enums.h"

#include "dblayer/enums.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace TessaryDBL {
class Connections;
}

namespace TessaryUtil {
class Hourglass;
}

namespace TessaryMan {

class StoredFileContent;
class UserProfile;

// The property of a column's widget that holds the column's description,
// which a column drag payload carries.
inline constexpr char columnTagProperty[] = "Tag";

// The one object of a session that every window and control receives: it
// owns the session's connections, user profile, wait pointer and drag
// payloads (each made on first read, the same object afterwards, new ones in
// a new GlobalInfo), four session flags, the readers of catalog drag texts,
// the look-ups from catalog type names to column types, and whether a
// spreadsheet export is possible.
class GlobalInfo {
public:
    GlobalInfo();
    ~GlobalInfo();
    GlobalInfo(const GlobalInfo&) = delete;
    GlobalInfo& operator=(const GlobalInfo&) = delete;

    std::shared_ptr<TessaryDBL::Connections> conMan();
    // The current payloads; a reference taken before clearDragObjects() keeps
    // the old ones.
    std::shared_ptr<DragObjects> dragObjects();
    std::shared_ptr<UserProfile> userProfile();
    std::shared_ptr<TessaryUtil::Hourglass> hourglass();

    bool disconnectCanceled() const { return disconnectCanceled_; }
    void setDisconnectCanceled(bool canceled) { disconnectCanceled_ = canceled; }
    bool systemtablesLoaded() const { return systemtablesLoaded_; }
    void setSystemtablesLoaded(bool loaded) { systemtablesLoaded_ = loaded; }
    bool saveTessaryObjectCanceled() const { return saveTessaryObjectCanceled_; }
    void setSaveTessaryObjectCanceled(bool canceled) { saveTessaryObjectCanceled_ = canceled; }
    // A TessaryDBL autoCommit value that is only kept.
    std::int32_t autoCommit() const { return autoCommit_; }
    void setAutoCommit(std::int32_t value) { autoCommit_ = value; }

    // --- drag payloads, appended in order ---
    // hWnd: the dragging widget's window, as TessaryUtil::topLevelWindowId
    // gives it (never the widget's own winId()).
    bool addTableObject(std::intptr_t hWnd, const QString& tableName, DBObjectType objFormat);
    // The payload reads its description from the columnTagProperty of `column`.
    bool addColumnObject(std::intptr_t hWnd, QObject* table, QObject* column);
    bool addStoredFileContent(std::shared_ptr<StoredFileContent> oSFC);
    bool addStoredDragObject(const QString& storedObjectKey, const QString& storedObjectOwner,
                             const QString& storedObjectName, std::int32_t fileType);
    // Puts a new, empty collection in place of the current one.
    bool clearDragObjects();

    // Reads a catalog drag text: "owner" <4> "name" <4> type. The quotes (any
    // first and last character of a longer field) are removed; missing fields
    // stay empty and a type that is not a number reads as cmUnknown. False
    // only for an empty text (or a type beyond 32 bits, reported).
    bool splitCatalogDragInfo(const QString& sTable, QString& sOwner, QString& sName, CvItemType& emTableType);
    // The same with a property field before the type (indexes, triggers).
    bool splitCatalogDragInfoEx(const QString& sTable, QString& sOwner, QString& sName, QString& sProperty,
                                CvItemType& emTableType);

    // Exact look-ups of the catalog's data type and code type names.
    static TessaryDBL::BrivaneColumnType getColumnType(const QString& sDBColumn);
    static TessaryDBL::BrivaneColumnCodeType getColumnCodeType(const QString& sCodeTypeValue);

    // Whether results can be exported to a spreadsheet; fixed when the object is made.
    bool excelEnabled() const { return excelEnabled_; }

    // Obsolete: only say so in a message box.
    QObject* excelApplication();
    void setExcelApplication(QObject* application);

private:
    bool splitDragText(const char* procedure, QString text, QString& sOwner, QString& sName, QString* sProperty,
                       CvItemType& emTableType);

    bool disconnectCanceled_ = false;
    bool saveTessaryObjectCanceled_ = false;
    bool systemtablesLoaded_ = false;
    std::int32_t autoCommit_ = 0;  // AutoCommitOff
    std::shared_ptr<DragObjects> dragObjects_;
    std::shared_ptr<TessaryDBL::Connections> conMan_;
    std::shared_ptr<UserProfile> userProfile_;
    std::shared_ptr<TessaryUtil::Hourglass> hourglass_;
    bool excelEnabled_ = false;
};

}  // namespace TessaryMan
