/*
 * Hands out the objects that a session shares and gathers the payloads of a drag. The four shared
 * objects are made when first asked for and kept in members, so later callers get the same
 * instance. The add methods fill a payload and append it through dragObjects(), while the split
 * methods take a catalog drag text apart again. Nearly every body runs inside guarded, whose last
 * argument is the result for a failed call.
 */
#include "management/session/globalinfo.h"

#include "management/session/numbers.h"
#include "management/session/reporter.h"
#include "management/session/spreadsheetprobe.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"

#include "dblayer/connections.h"
#include "util/functions.h"
#include "util/hourglass.h"

#include <QVariant>

namespace TessaryMan {

namespace {

constexpr const char* source = "GlobalInfo";

}  // namespace

GlobalInfo::GlobalInfo()
{
    // Run under the guard, so a probe that fails leaves the flag at its default, false. The answer
    // is taken once; a probe installed later does not change this object.
    guarded(source, "Class_Initialize", [&] { excelEnabled_ = SpreadsheetProbe::spreadsheetAvailable(); });
}

GlobalInfo::~GlobalInfo() = default;

std::shared_ptr<TessaryDBL::Connections> GlobalInfo::conMan()
{
    return guarded(source, "P_Get conMan", [&] {
        // The member keeps its own reference, so the object lives at least as long as this
        // GlobalInfo, and longer if a caller still holds the pointer.
        if (!conMan_)
            conMan_ = std::make_shared<TessaryDBL::Connections>();
        return conMan_;
    }, std::shared_ptr<TessaryDBL::Connections>());
}

std::shared_ptr<DragObjects> GlobalInfo::dragObjects()
{
    return guarded(source, "P_Get dragObjects", [&] {
        // Also covers the time before the first clearDragObjects(), when no collection has been
        // made yet.
        if (!dragObjects_)
            dragObjects_ = std::make_shared<DragObjects>();
        return dragObjects_;
    }, std::shared_ptr<DragObjects>());
}

std::shared_ptr<UserProfile> GlobalInfo::userProfile()
{
    return guarded(source, "P_Get userProfile", [&] {
        if (!userProfile_)
            userProfile_ = std::make_shared<UserProfile>();
        return userProfile_;
    }, std::shared_ptr<UserProfile>());
}

std::shared_ptr<TessaryUtil::Hourglass> GlobalInfo::hourglass()
{
    return guarded(source, "P_Get hourglass", [&] {
        if (!hourglass_)
            hourglass_ = std::make_shared<TessaryUtil::Hourglass>();
        return hourglass_;
    }, std::shared_ptr<TessaryUtil::Hourglass>());
}

bool GlobalInfo::addTableObject(std::intptr_t hWnd, const QString& tableName, DBObjectType objFormat)
{
    return guarded(source, "AddTableObject", [&] {
        // The payload is filled completely before it is appended, so a failure in between leaves
        // the collection as it was. The other add methods that build a payload keep the same
        // order.
        auto payload = std::make_shared<TableObject>();
        payload->setFormat(objFormat);
        payload->setHWnd(hWnd);
        payload->setObjectName(tableName);
        dragObjects()->add(std::move(payload));
        return true;
    }, false);
}

bool GlobalInfo::addColumnObject(std::intptr_t hWnd, QObject* table, QObject* column)
{
    return guarded(source, "AddColumnObject", [&] {
        // The column is dereferenced below to read its property, so null must be stopped here. The
        // throw stays inside the guard and the caller gets false. The table is only passed on and
        // is not checked.
        if (!column)
            throw TessaryUtil::RuntimeError(TessaryUtil::ObjectRequired, QStringLiteral("Object required"));
        auto payload = std::make_shared<VIQColumn>();
        payload->setFormat(DBOColumn);
        payload->setHWnd(hWnd);
        payload->setTable(table);
        payload->setColumn(column);
        // The description is read now, as text, so a later change of the widget's property does
        // not reach this payload. A widget without the property gives an empty description.
        payload->setColumnInfo(column->property(columnTagProperty).toString());
        dragObjects()->add(std::move(payload));
        return true;
    }, false);
}

bool GlobalInfo::addStoredFileContent(std::shared_ptr<StoredFileContent> oSFC)
{
    return guarded(source, "addStoredFileContent", [&] {
        // The payload is the caller's own object, not a copy of its content, so changes made to it
        // after the call show in the collection too.
        dragObjects()->add(std::move(oSFC));
        return true;
    }, false);
}

bool GlobalInfo::addStoredDragObject(const QString& storedObjectKey, const QString& storedObjectOwner,
                                     const QString& storedObjectName, std::int32_t fileType)
{
    return guarded(source, "AddStoredDragObject", [&] {
        auto payload = std::make_shared<StoredDragObject>();
        payload->setFormat(DBOStoredObject);
        payload->setStoredObjectKey(storedObjectKey);
        payload->setStoredObjectOwner(storedObjectOwner);
        payload->setStoredObjectName(storedObjectName);
        payload->setFileType(fileType);
        dragObjects()->add(std::move(payload));
        return true;
    }, false);
}

bool GlobalInfo::clearDragObjects()
{
    return guarded(source, "ClearDragObjects", [&] {
        // A drop handler still walking the old collection keeps it.
        dragObjects_ = std::make_shared<DragObjects>();
        return true;
    }, false);
}

// Does the work of both public split methods; `procedure` carries the name of the one called, for
// the guard. `text` is taken by value because each step cuts the field it reads off the front, and
// the caller's string must stay whole. A null `sProperty` means that the text has no property
// field.
bool GlobalInfo::splitDragText(const char* procedure, QString text, QString& sOwner, QString& sName,
                               QString* sProperty, CvItemType& emTableType)
{
    return guarded(source, procedure, [&] {
        // The results are reset before anything can return or throw, so no value of an earlier
        // call survives. If the type then overflows, the call gives false with owner and name
        // already filled and the type still cmUnknown.
        sOwner.clear();
        sName.clear();
        if (sProperty)
            sProperty->clear();
        emTableType = cmUnknown;
        if (text.isEmpty())
            return false;
        // The order of these reads is the format. For "ADMIN" <4> "ORDERS" <4> 3 the first takes
        // ADMIN, the second ORDERS, and 3 is left for the type.
        sOwner = takeQuotedDragField(text);
        sName = takeQuotedDragField(text);
        if (sProperty)
            *sProperty = takeQuotedDragField(text);
        QString token;
        TessaryUtil::Functions::getNextToken(
            text, token, TessaryUtil::Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel5));
        if (const auto type = Numbers::wholeNumber(token))
            emTableType = static_cast<CvItemType>(*type);
        return true;
    }, false);
}

bool GlobalInfo::splitCatalogDragInfo(const QString& sTable, QString& sOwner, QString& sName,
                                      CvItemType& emTableType)
{
    // A text with a property field must not come here: the property would be read as the type, and
    // one such as "IDX" would give cmUnknown.
    return splitDragText("SplitCatalogDragInfo", sTable, sOwner, sName, nullptr, emTableType);
}

bool GlobalInfo::splitCatalogDragInfoEx(const QString& sTable, QString& sOwner, QString& sName, QString& sProperty,
                                        CvItemType& emTableType)
{
    return splitDragText("SplitCatalogDragInfoEx", sTable, sOwner, sName, &sProperty, emTableType);
}

TessaryDBL::BrivaneColumnType GlobalInfo::getColumnType(const QString& sDBColumn)
{
    using namespace TessaryDBL;
    // Whole names are compared, case included, so the order of the entries does not matter:
    // "LONGFILE" does not stop at "LONG", and "int" finds nothing. "INT" and "INTEGER" share one
    // type, as do "SMALLINT" and "SMALLINTEGER".
    static const std::pair<const char*, BrivaneColumnType> types[] = {
        {"CHAR", brivaneColTypeChar},         {"VARCHAR", brivaneColTypeVarChar},
        {"LONG", brivaneColTypeLong},         {"BOOLEAN", brivaneColTypeBoolean},
        {"FIXED", brivaneColTypeFixed},       {"FLOAT", brivaneColTypeFloat},
        {"INT", brivaneColTypeInt},           {"INTEGER", brivaneColTypeInt},
        {"SMALLINT", brivaneColTypeSmallInt}, {"SMALLINTEGER", brivaneColTypeSmallInt},
        {"DATE", brivaneColTypeDate},         {"TIME", brivaneColTypeTime},
        {"TIMESTAMP", brivaneColTypeTimeStamp}, {"LONGFILE", brivaneColTypeLongFile}};
    for (const auto& [name, type] : types) {
        if (sDBColumn == QLatin1String(name))
            return type;
    }
    return brivaneColTypeUnknown;
}

TessaryDBL::BrivaneColumnCodeType GlobalInfo::getColumnCodeType(const QString& sCodeTypeValue)
{
    using namespace TessaryDBL;
    // There is no entry for UNICODE: the catalog's code types map as they always did.
    if (sCodeTypeValue == QLatin1String("ASCII"))
        return brivaneColCodeTypeASCII;
    if (sCodeTypeValue == QLatin1String("BYTE"))
        return brivaneColCodeTypeBYTE;
    if (sCodeTypeValue == QLatin1String("EBCDIC"))
        return brivaneColCodeTypeEBCDIC;
    // "UNICODE", an empty value and any other spelling or case end here.
    return brivaneColCodeTypeUnknown;
}

// The result is null on every call, so a caller must not dereference it.
QObject* GlobalInfo::excelApplication()
{
    showObsoleteProperty(false);
    return nullptr;
}

// The argument is dropped; nothing is stored.
void GlobalInfo::setExcelApplication(QObject*)
{
    showObsoleteProperty(false);
}

}  // namespace TessaryMan
