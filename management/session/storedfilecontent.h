#pragma once

#include "management/session/dragpayload.h"
#include "management/session/enums.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace TessaryMan {

// One stored object (SQL Dialog, Form Dialog, Visual Query or table draft):
// its data parts, the session settings it runs under and its format version.
// Its text form is what the stored-object folders hold: eleven fields, each
// followed by the record separator (code 30):
//   storedIcon, fileType, sqlData, tableData, joinData, viewData, linkData,
//   autoCommit, sqlMode, isoLevel, version
// Numbers are written in decimal. A record separator inside a data part is
// written as DLE (code 16) followed by "R", and DLE itself as DLE "D", so no
// data part can shift the fields after it; texts without DLE read as they
// always did.
class StoredFileContent : public DragPayload {
public:
    static constexpr std::int32_t currentVersion = 72200;

    CvItemType storedIcon() const { return storedIcon_; }
    void setStoredIcon(CvItemType icon) { storedIcon_ = icon; }
    FileType fileType() const { return fileType_; }
    void setFileType(FileType type) { fileType_ = type; }

    const QString& sqlData() const { return sqlData_; }
    void setSqlData(const QString& data) { sqlData_ = data; }
    const QString& tableData() const { return tableData_; }
    void setTableData(const QString& data) { tableData_ = data; }
    const QString& joinData() const { return joinData_; }
    void setJoinData(const QString& data) { joinData_ = data; }
    const QString& viewData() const { return viewData_; }
    void setViewData(const QString& data) { viewData_ = data; }
    const QString& linkData() const { return linkData_; }
    void setLinkData(const QString& data) { linkData_ = data; }

    // TessaryDBL autoCommit, sqlMode and isoLevel values; any 32-bit value is kept.
    std::int32_t autoCommit() const { return autoCommit_; }
    void setAutoCommit(std::int32_t value) { autoCommit_ = value; }
    std::int32_t sqlMode() const { return sqlMode_; }
    void setSqlMode(std::int32_t value) { sqlMode_ = value; }
    std::int32_t isoLevel() const { return isoLevel_; }
    void setIsoLevel(std::int32_t value) { isoLevel_ = value; }

    // Reads the text form field by field, consuming `sData`; what followed the
    // version field stays in it. True when all eleven fields were read and
    // the version is not above appVersion(). On false the fields read so far
    // keep their new values; a newer version is told to the user.
    bool setObjectFromBuffer(QString& sData);
    QString getObjectToBuffer() const;

    // How many bytes from the start of a text form always hold its storedIcon field.
    static constexpr qsizetype headerBytes = 32;
    // The storedIcon of a text form from its first bytes, or nothing when they do not start one.
    static std::optional<CvItemType> storedIconOf(const QByteArray& head);

    // The format version of the content and the highest version a read accepts.
    std::int32_t version() const { return version_; }
    void setVersion(std::int32_t version) { version_ = version; }
    std::int32_t appVersion() const { return appVersion_; }
    void setAppVersion(std::int32_t version) { appVersion_ = version; }

    // Full name in the folder tree ("/folder/name"); not part of the text.
    const QString& fileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }

private:
    CvItemType storedIcon_ = cmUnknown;
    FileType fileType_ = fileTypeUnknown;
    QString sqlData_;
    QString tableData_;
    QString joinData_;
    QString viewData_;
    QString linkData_;
    std::int32_t autoCommit_ = 1;  // AutoCommitOn
    std::int32_t sqlMode_ = 1;     // Internal
    std::int32_t isoLevel_ = 2;    // Committed
    std::int32_t version_ = currentVersion;
    std::int32_t appVersion_ = currentVersion;
    QString fileName_;
};

// The caption of a stored object's window: its full name without the "/"
// that every full name begins with ("/Reports/open orders" shows as
// "Reports/open orders", an object of the top folder by its name alone).
QString storedObjectCaption(const QString& fileName);

}  // namespace TessaryMan
