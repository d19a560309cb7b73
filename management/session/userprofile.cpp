/*
 * Holds a session's settings in memory and applies the rules for changing them; loading and
 * storing them uses the same fields from the settings-storage half of the class. Four font slots
 * are reached through one shared getter and setter, with thin public wrappers that add the slot
 * and the name used for reporting. Table types, password options and window defaults are created
 * when first asked for. The rest handles the local root, the export separator, the numbered filter
 * history and the conversion between stored colour numbers and QColor.
 */
#include "management/session/userprofile.h"

#include "management/session/appmanagement.h"
#include "management/session/passwordoptions.h"
#include "management/session/reporter.h"
#include "management/session/tabletypes.h"

#include "util/registry.h"

#include <cmath>

namespace TessaryMan {

namespace {

constexpr const char* source = "UserProfile";

using TessaryUtil::StdFont;
using TessaryUtil::StdFontPtr;

// Makes a new object at each call, so the four slots never start out sharing one font.
StdFontPtr profileDefaultFont()
{
    auto font = std::make_shared<StdFont>();
    font->setName(QStringLiteral("MS Sans Serif"));
    font->setSize(9);
    return font;
}

}  // namespace

UserProfile::UserProfile()
{
    // Every slot is filled here because getFont() dereferences its slot directly.
    for (auto& font : fonts_)
        font = profileDefaultFont();
}

// Defined here and not in the header, because destroying the unique_ptr members needs the full
// PasswordOptions and Registry types, which the header only declares.
UserProfile::~UserProfile() = default;

// Copies one slot's font into the caller's variables. The procedure name only tells guarded()
// which public method was called.
bool UserProfile::getFont(FontSlot slot, const char* procedure, QString& name, bool& fontBold, bool& fontItalic,
                          std::int32_t& fontSize, bool& fontStrikethrough, bool& fontUnderline) const
{
    return guarded(source, procedure, [&] {
        const StdFont& font = *fonts_[slot];
        name = font.name();
        fontBold = font.bold();
        fontItalic = font.italic();
        // A stored size of 8.25 comes out as 8, and 9.5 as 10. Passing the result back to
        // setFont() therefore stores the whole number; getUserStdFont() and its siblings keep the
        // fraction.
        fontSize = static_cast<std::int32_t>(std::nearbyint(font.size()));  // ties to even
        fontStrikethrough = font.strikethrough();
        fontUnderline = font.underline();
        return true;
    }, false);
}

bool UserProfile::setFont(FontSlot slot, const char* procedure, const QString& name, bool fontBold, bool fontItalic,
                          std::int32_t fontSize, bool fontStrikethrough, bool fontUnderline)
{
    return guarded(source, procedure, [&] {
        // A new object: holders of the previous one keep its values.
        fonts_[slot] = std::make_shared<StdFont>();
        StdFont& font = *fonts_[slot];
        font.setName(name);
        font.setBold(fontBold);
        font.setItalic(fontItalic);
        font.setSize(fontSize);
        font.setStrikethrough(fontStrikethrough);
        font.setUnderline(fontUnderline);
        return true;
    }, false);
}

bool UserProfile::getUserFont(QString& fontName, bool& fontBold, bool& fontItalic, std::int32_t& fontSize,
                              bool& fontStrikethrough, bool& fontUnderline) const
{
    return getFont(UserFont, "getUserFont", fontName, fontBold, fontItalic, fontSize, fontStrikethrough,
                   fontUnderline);
}

bool UserProfile::setUserFont(const QString& name, bool fontBold, bool fontItalic, std::int32_t fontSize,
                              bool fontStrikethrough, bool fontUnderline)
{
    return setFont(UserFont, "SetUserFont", name, fontBold, fontItalic, fontSize, fontStrikethrough, fontUnderline);
}

// Shares the held object, so a change made through the pointer shows in the profile. A later
// setUserFont() or a load puts another object in the slot, and the caller must fetch the pointer
// again to see it.
StdFontPtr UserProfile::getUserStdFont() const
{
    return fonts_[UserFont];
}

bool UserProfile::getReportFont(QString& name, bool& fontBold, bool& fontItalic, std::int32_t& fontSize,
                                bool& fontStrikethrough, bool& fontUnderline) const
{
    return getFont(ReportFont, "GetReportFont", name, fontBold, fontItalic, fontSize, fontStrikethrough,
                   fontUnderline);
}

bool UserProfile::setReportFont(const QString& name, bool fontBold, bool fontItalic, std::int32_t fontSize,
                                bool fontStrikethrough, bool fontUnderline)
{
    return setFont(ReportFont, "SetReportFont", name, fontBold, fontItalic, fontSize, fontStrikethrough,
                   fontUnderline);
}

StdFontPtr UserProfile::getReportStdFont() const
{
    return fonts_[ReportFont];
}

bool UserProfile::getSQLDialogFont(QString& name, bool& fontBold, bool& fontItalic, std::int32_t& fontSize,
                                   bool& fontStrikethrough, bool& fontUnderline) const
{
    return getFont(SqlDialogFont, "GetSQLDialogFont", name, fontBold, fontItalic, fontSize, fontStrikethrough,
                   fontUnderline);
}

bool UserProfile::setSQLDialogFont(const QString& name, bool fontBold, bool fontItalic, std::int32_t fontSize,
                                   bool fontStrikethrough, bool fontUnderline)
{
    return setFont(SqlDialogFont, "SetSQLDialogFont", name, fontBold, fontItalic, fontSize, fontStrikethrough,
                   fontUnderline);
}

StdFontPtr UserProfile::getSQLDialogStdFont() const
{
    return fonts_[SqlDialogFont];
}

bool UserProfile::getStatusFont(QString& name, bool& fontBold, bool& fontItalic, std::int32_t& fontSize,
                                bool& fontStrikethrough, bool& fontUnderline) const
{
    return getFont(StatusFont, "GetStatusFont", name, fontBold, fontItalic, fontSize, fontStrikethrough,
                   fontUnderline);
}

bool UserProfile::setStatusFont(const QString& name, bool fontBold, bool fontItalic, std::int32_t fontSize,
                                bool fontStrikethrough, bool fontUnderline)
{
    return setFont(StatusFont, "SetStatusFont", name, fontBold, fontItalic, fontSize, fontStrikethrough,
                   fontUnderline);
}

// Works on the same slot as getStatusFont(); the two differ only in the procedure name handed to
// guarded(). A value set through either setter is seen by both getters.
bool UserProfile::getStatusWindowFont(QString& name, bool& fontBold, bool& fontItalic, std::int32_t& fontSize,
                                      bool& fontStrikethrough, bool& fontUnderline) const
{
    return getFont(StatusFont, "GetStatusWindowFont", name, fontBold, fontItalic, fontSize, fontStrikethrough,
                   fontUnderline);
}

bool UserProfile::setStatusWindowFont(const QString& name, bool fontBold, bool fontItalic, std::int32_t fontSize,
                                      bool fontStrikethrough, bool fontUnderline)
{
    return setFont(StatusFont, "SetStatusWindowFont", name, fontBold, fontItalic, fontSize, fontStrikethrough,
                   fontUnderline);
}

StdFontPtr UserProfile::getStatusStdFont() const
{
    return fonts_[StatusFont];
}

// Never returns null, even after setSelectTableTypes() was given an empty pointer. The object is
// shared, so switches changed through it are what the next save writes.
std::shared_ptr<TableTypes> UserProfile::selectTableTypes()
{
    if (!tableTypes_)
        tableTypes_ = std::make_shared<TableTypes>();
    return tableTypes_;
}

void UserProfile::setSelectTableTypes(std::shared_ptr<TableTypes> tableTypes)
{
    tableTypes_ = std::move(tableTypes);
}

std::shared_ptr<AppManagement> UserProfile::appManagment()
{
    if (!appManagement_)
        appManagement_ = std::make_shared<AppManagement>();
    return appManagement_;
}

void UserProfile::setAppManagment(std::shared_ptr<AppManagement> appManagement)
{
    appManagement_ = std::move(appManagement);
}

// The profile is the sole owner. The reference stays valid as long as the profile, since nothing
// here replaces the object once it is made.
PasswordOptions& UserProfile::passwordOptions()
{
    if (!passwordOptions_)
        passwordOptions_ = std::make_unique<PasswordOptions>();
    return *passwordOptions_;
}

bool UserProfile::storePassword()
{
    return passwordOptions().storePassword();
}

void UserProfile::setStorePassword(bool on)
{
    passwordOptions().setStorePassword(on);
}

QString UserProfile::storedPasswordText(const QString& password)
{
    return passwordOptions().storedPasswordText(password);
}

void UserProfile::setLocalRoot(const QString& root)
{
    // Writing back the path this profile expanded keeps the %NAME% form.
    if (root == localRoot_)
        return;
    // A really new root replaces both forms and is not expanded here; a %NAME% in it is resolved
    // at the next loadUserProfileFromReg().
    localRoot_ = root;
    localRootAsStored_ = root;
}

void UserProfile::setExportSeparator(const QString& separator)
{
    // Keeps the separator from ever being empty, which matches the tab fallback used on loading.
    exportSeparator_ = separator.isEmpty() ? QStringLiteral("\t") : separator;
}

QString UserProfile::connectionFolder(const QString& server, const QString& database, const QString& user)
{
    // An empty server with database SALES and user ANN gives "localhost.SALES.ANN". The text names
    // the settings key, so another format would no longer find the values already stored.
    return (server.isEmpty() ? QStringLiteral("localhost") : server) + QLatin1Char('.') + database +
           QLatin1Char('.') + user;
}

QString UserProfile::getTableFilterList(std::int32_t lIndex) const
{
    // Index 1 maps to list position 0. Zero, negative numbers and anything above the count give an
    // empty text.
    if (lIndex < 1 || lIndex > tableFilterHistory_.size())
        return QString();
    return tableFilterHistory_.at(lIndex - 1);
}

void UserProfile::addTableFilterList(const QString& sNewFilter)
{
    // The cut comes before the append, so a history of 10 can grow to 11 and is cut back at the
    // next call. It is a loop because loading appends entries without a limit.
    while (tableFilterHistory_.size() > 10)
        tableFilterHistory_.removeLast();
    // A text that differs only in case counts as a new entry.
    if (!tableFilterHistory_.contains(sNewFilter, Qt::CaseSensitive))
        tableFilterHistory_.append(sNewFilter);
}

void UserProfile::clearFilterList()
{
    tableFilterHistory_.clear();
}

// Touches no setting and still returns true, while the two obsolete save methods return false. The
// connection is ignored.
bool UserProfile::loadUserProfile(const std::shared_ptr<TessaryDBL::Connection>&)
{
    showObsoleteFunction();
    return true;
}

bool UserProfile::saveUserProfile(const std::shared_ptr<TessaryDBL::Connection>&)
{
    showObsoleteFunction();
    return false;
}

bool UserProfile::saveHiddenUserProperties(const std::shared_ptr<TessaryDBL::Connection>&)
{
    showObsoleteFunction();
    return false;
}

// The answer is fixed at false and the matching setter discards its argument.
bool UserProfile::createTableColumnsCaseSensitiv()
{
    showObsoleteProperty(false);
    return false;
}

void UserProfile::setCreateTableColumnsCaseSensitiv(bool)
{
    showObsoleteProperty(false);
}

bool UserProfile::localFolderIndependent()
{
    showObsoleteProperty(true);
    return false;
}

void UserProfile::setLocalFolderIndependent(bool)
{
    showObsoleteProperty(true);
}

QColor UserProfile::qColor(std::int32_t colorValue)
{
    // The shifts work on an unsigned copy, and the top byte is ignored. 16711680 is 0xFF0000,
    // which splits into red 0, green 0 and blue 255.
    const auto value = static_cast<std::uint32_t>(colorValue);
    return QColor(int(value & 0xff), int((value >> 8) & 0xff), int((value >> 16) & 0xff));
}

std::int32_t UserProfile::colorValue(const QColor& color)
{
    // Reverses qColor(): red 255, green 128, blue 0 gives 255 + 256 * 128 = 33023. Alpha is
    // dropped, and the largest result, 16777215, fits the signed type.
    return std::int32_t(color.red()) + 256 * color.green() + 65536 * color.blue();
}

}  // namespace TessaryMan
