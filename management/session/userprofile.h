#pragma once

#include "util/stdfont.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace TessaryDBL {
class Connection;
}

namespace TessaryUtil {
class Registry;
}

namespace TessaryMan {

class AppManagement;
class PasswordOptions;
class TableTypes;

// Every user setting of a session: four fonts, colours, limits, texts,
// switches, the catalog's table filter and its history, and three member
// objects (table types, password option, window defaults). Loaded from and
// written to the settings below Functions::getRegBasicKey() + "Profile", and
// per connection below "Profile\<connection folder>".
//
// Colours are 0x00BBGGRR values; qColor()/colorValue() convert them at the
// widget edge.
class UserProfile {
public:
    UserProfile();
    ~UserProfile();
    UserProfile(const UserProfile&) = delete;
    UserProfile& operator=(const UserProfile&) = delete;

    // --- fonts: value getters fill the six values (size rounded to whole
    // points, a half to even) and return true; setters replace the held font
    // object by a new one; object getters hand out the held object ---
    bool getUserFont(QString& fontName, bool& fontBold, bool& fontItalic, std::int32_t& fontSize,
                     bool& fontStrikethrough, bool& fontUnderline) const;
    bool setUserFont(const QString& name, bool fontBold, bool fontItalic, std::int32_t fontSize,
                     bool fontStrikethrough, bool fontUnderline);
    TessaryUtil::StdFontPtr getUserStdFont() const;
    bool getReportFont(QString& name, bool& fontBold, bool& fontItalic, std::int32_t& fontSize,
                       bool& fontStrikethrough, bool& fontUnderline) const;
    bool setReportFont(const QString& name, bool fontBold, bool fontItalic, std::int32_t fontSize,
                       bool fontStrikethrough, bool fontUnderline);
    TessaryUtil::StdFontPtr getReportStdFont() const;
    bool getSQLDialogFont(QString& name, bool& fontBold, bool& fontItalic, std::int32_t& fontSize,
                          bool& fontStrikethrough, bool& fontUnderline) const;
    bool setSQLDialogFont(const QString& name, bool fontBold, bool fontItalic, std::int32_t fontSize,
                          bool fontStrikethrough, bool fontUnderline);
    TessaryUtil::StdFontPtr getSQLDialogStdFont() const;
    // The status window font has two names for each.
    bool getStatusFont(QString& name, bool& fontBold, bool& fontItalic, std::int32_t& fontSize,
                       bool& fontStrikethrough, bool& fontUnderline) const;
    bool setStatusFont(const QString& name, bool fontBold, bool fontItalic, std::int32_t fontSize,
                       bool fontStrikethrough, bool fontUnderline);
    bool getStatusWindowFont(QString& name, bool& fontBold, bool& fontItalic, std::int32_t& fontSize,
                             bool& fontStrikethrough, bool& fontUnderline) const;
    bool setStatusWindowFont(const QString& name, bool fontBold, bool fontItalic, std::int32_t fontSize,
                             bool fontStrikethrough, bool fontUnderline);
    TessaryUtil::StdFontPtr getStatusStdFont() const;

    // --- member objects: made on first read; a set keeps the caller's
    // object, a set to nothing makes the next read make a fresh one ---
    std::shared_ptr<TableTypes> selectTableTypes();
    void setSelectTableTypes(std::shared_ptr<TableTypes> tableTypes);
    std::shared_ptr<AppManagement> appManagment();
    void setAppManagment(std::shared_ptr<AppManagement> appManagement);
    bool storePassword();
    void setStorePassword(bool on);
    // What the recent-sessions list keeps for a password: see
    // PasswordOptions::storedPasswordText.
    QString storedPasswordText(const QString& password);

    // --- settings ---
    bool replaceNonCharsInLongColumns() const { return replaceNonCharsInLongColumns_; }
    void setReplaceNonCharsInLongColumns(bool on) { replaceNonCharsInLongColumns_ = on; }
    bool confirmation() const { return confirmation_; }
    void setConfirmation(bool on) { confirmation_ = on; }
    bool restoreCatalogState() const { return restoreCatalogState_; }
    void setRestoreCatalogState(bool on) { restoreCatalogState_ = on; }
    std::int32_t limitForLongColumn() const { return limitForLongColumn_; }
    void setLimitForLongColumn(std::int32_t bytes) { limitForLongColumn_ = bytes; }
    bool clippedResultView() const { return clippedResultView_; }
    void setClippedResultView(bool on) { clippedResultView_ = on; }
    const QString& tableFilter() const { return tableFilter_; }
    void setTableFilter(const QString& filter) { tableFilter_ = filter; }
    const QString& expandedNodes() const { return expandedNodes_; }
    void setExpandedNodes(const QString& nodes) { expandedNodes_ = nodes; }
    const QString& escapeCharacter() const { return escapeCharacter_; }
    void setEscapeCharacter(const QString& text) { escapeCharacter_ = text; }
    const QString& repOfNullValue() const { return repOfNullValue_; }
    void setRepOfNullValue(const QString& text) { repOfNullValue_ = text; }
    bool qbeReadOnly() const { return qbeReadOnly_; }
    void setQbeReadOnly(bool on) { qbeReadOnly_ = on; }
    std::int32_t forTextColor() const { return forTextColor_; }
    void setForTextColor(std::int32_t color) { forTextColor_ = color; }
    std::int32_t highlightColor() const { return highlightColor_; }
    void setHighlightColor(std::int32_t color) { highlightColor_ = color; }
    // The local stored-object root with its first %NAME% expanded; the
    // settings keep the text as the user gave it.
    const QString& localRoot() const { return localRoot_; }
    void setLocalRoot(const QString& root);
    bool cmFilterInputUpper() const { return cmFilterInputUpper_; }
    void setCmFilterInputUpper(bool on) { cmFilterInputUpper_ = on; }
    bool copyColumsTabSep() const { return copyColumsTabSep_; }
    void setCopyColumsTabSep(bool on) { copyColumsTabSep_ = on; }
    bool copyResultWithHeader() const { return copyResultWithHeader_; }
    void setCopyResultWithHeader(bool on) { copyResultWithHeader_ = on; }
    bool identifiersCaseSensitiv() const { return identifiersCaseSensitiv_; }
    void setIdentifiersCaseSensitiv(bool on) { identifiersCaseSensitiv_ = on; }
    bool statusVerbose() const { return statusVerbose_; }
    void setStatusVerbose(bool on) { statusVerbose_ = on; }
    std::int32_t forTextColorStatusWindow() const { return forTextColorStatusWindow_; }
    void setForTextColorStatusWindow(std::int32_t color) { forTextColorStatusWindow_ = color; }
    std::int32_t highlightColorStatusWindow() const { return highlightColorStatusWindow_; }
    void setHighlightColorStatusWindow(std::int32_t color) { highlightColorStatusWindow_ = color; }
    std::int32_t limitForZoom() const { return limitForZoom_; }
    void setLimitForZoom(std::int32_t bytes) { limitForZoom_ = bytes; }
    bool asyncExecute() const { return asyncExecute_; }
    void setAsyncExecute(bool on) { asyncExecute_ = on; }
    std::int32_t asyncExecuteWaitTime() const { return asyncExecuteWaitTime_; }
    void setAsyncExecuteWaitTime(std::int32_t milliseconds) { asyncExecuteWaitTime_ = milliseconds; }
    bool appendExportResult() const { return appendExportResult_; }
    void setAppendExportResult(bool on) { appendExportResult_ = on; }
    bool displayCharByteAsHex() const { return displayCharByteAsHex_; }
    void setDisplayCharByteAsHex(bool on) { displayCharByteAsHex_ = on; }
    // The per-connection settings folder, as connectionFolder() makes it.
    void setConnectionSpecificFolder(const QString& folder) { connectionSpecificFolder_ = folder; }
    const QString& exportSeparator() const { return exportSeparator_; }
    // An empty text stores a tab.
    void setExportSeparator(const QString& separator);

    // The per-connection folder of a session: server, database and user
    // joined by points ("localhost" for an empty server).
    static QString connectionFolder(const QString& server, const QString& database, const QString& user);

    // --- settings storage ---
    // Reads the profile; with `hiddenProps` also the per-connection values and
    // the colours. A value that cannot be read keeps or resets its property
    // as its rule says. False when a step failed (reported).
    bool loadUserProfileFromReg(bool hiddenProps);
    // Writes every setting and removes obsolete entries.
    bool saveUserProfileInReg();
    // Whether the profile key exists.
    bool checkProfileKey();
    bool saveExpandedNodesInReg();
    bool saveProtWindowVerbose();
    bool saveFonts();
    bool saveTableFilterInReg();

    // --- table filter history, counted from 1 ---
    // "" outside 1..count.
    QString getTableFilterList(std::int32_t lIndex) const;
    // Cuts the history to 10 entries and appends the text unless it is there.
    void addTableFilterList(const QString& sNewFilter);
    void clearFilterList();

    // --- obsolete: each only says so in a message box ---
    bool loadUserProfile(const std::shared_ptr<TessaryDBL::Connection>& connection);
    bool saveUserProfile(const std::shared_ptr<TessaryDBL::Connection>& oConnection);
    bool saveHiddenUserProperties(const std::shared_ptr<TessaryDBL::Connection>& connection);
    bool createTableColumnsCaseSensitiv();
    void setCreateTableColumnsCaseSensitiv(bool on);
    bool localFolderIndependent();
    void setLocalFolderIndependent(bool on);

    static QColor qColor(std::int32_t colorValue);
    static std::int32_t colorValue(const QColor& color);

private:
    enum FontSlot { UserFont, SqlDialogFont, ReportFont, StatusFont, FontCount };

    bool getFont(FontSlot slot, const char* procedure, QString& name, bool& fontBold, bool& fontItalic,
                 std::int32_t& fontSize, bool& fontStrikethrough, bool& fontUnderline) const;
    bool setFont(FontSlot slot, const char* procedure, const QString& name, bool fontBold, bool fontItalic,
                 std::int32_t fontSize, bool fontStrikethrough, bool fontUnderline);
    PasswordOptions& passwordOptions();

    TessaryUtil::Registry& registry();
    QString profileKeyPath(const QString& folder) const;
    QString readStringValue(const QString& valueName, const QString& folder);
    void writeStringValue(const QString& valueName, const QString& folder, const QString& text);
    void deleteRegValue(const QString& keyPath, const QString& valueName);
    void deleteRegEntry(const QString& keyPath);
    void readFontDescription(FontSlot slot, const QString& description);
    QString fontDescription(const TessaryUtil::StdFont& font) const;
    QString tableFilterText() const;
    static QString expandEnvironmentVarInPath(const QString& path);

    std::shared_ptr<TableTypes> tableTypes_;
    std::unique_ptr<PasswordOptions> passwordOptions_;
    std::shared_ptr<AppManagement> appManagement_;
    TessaryUtil::StdFontPtr fonts_[FontCount];
    bool replaceNonCharsInLongColumns_ = false;
    bool confirmation_ = true;
    bool restoreCatalogState_ = true;
    bool clippedResultView_ = true;
    std::int32_t limitForLongColumn_ = 1024;
    std::int32_t limitForZoom_ = 1048576;
    QString tableFilter_;
    QString connectionSpecificFolder_;
    QString expandedNodes_;
    QStringList tableFilterHistory_;
    QString escapeCharacter_ = QStringLiteral("\\");
    QString repOfNullValue_ = QStringLiteral("?");
    QString exportSeparator_ = QStringLiteral("\t");
    bool qbeReadOnly_ = true;
    std::int32_t highlightColor_ = 16711680;  // blue
    std::int32_t forTextColor_ = 0;
    std::int32_t highlightColorStatusWindow_ = 0;
    std::int32_t forTextColorStatusWindow_ = 0;
    QString localRoot_;
    QString localRootAsStored_;  // localRoot_ before the expansion
    bool cmFilterInputUpper_ = true;
    bool copyColumsTabSep_ = false;
    bool identifiersCaseSensitiv_ = false;
    bool copyResultWithHeader_ = false;
    bool statusVerbose_ = false;
    bool asyncExecute_ = true;
    std::int32_t asyncExecuteWaitTime_ = 1;
    bool appendExportResult_ = false;
    bool displayCharByteAsHex_ = true;
    std::unique_ptr<TessaryUtil::Registry> registry_;
};

}  // namespace TessaryMan
