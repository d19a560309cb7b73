// The settings-storage half of UserProfile.

#include "management/session/appmanagement.h"
#include "management/session/numbers.h"
#include "management/session/passwordoptions.h"
#include "management/session/reporter.h"
#include "management/session/tabletypes.h"
#include "management/session/userprofile.h"

#include "util/functions.h"
#include "util/registry.h"

#include <QtGlobal>

using TessaryUtil::Functions;
using TessaryUtil::StdFont;

namespace TessaryMan {

namespace {

constexpr const char* source = "UserProfile";
// Room for a value read: 2047 characters and the terminator.
constexpr std::int32_t valueCapacity = 2048;

// Fonts and the table filter are stored with this separator, the same one TableTypes uses. Reader
// and writer must agree on it, or stored texts no longer split into their fields.
QString listSeparator()
{
    return Functions::getTokenSeperator(TessaryUtil::kxlObjectLevel2);
}

QString boolText(bool value)
{
    return Functions::makeBoolToNumericString(value);
}

// A connection folder is one key: a backslash in a server name must not
// split it into nested keys. "%" is escaped as well so that no two folder
// names meet.
QString folderKeyName(const QString& folder)
{
    QString name = folder;
    // The percent sign has to go first. In the other order the "%5C" made from a backslash would
    // itself be escaped to "%255C". As it stands, "SRV\A%1" becomes "SRV%5CA%251".
    name.replace(QLatin1Char('%'), QLatin1String("%25"));
    name.replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return name;
}

QString sizeText(double points)
{
    // The fixed format always contains a decimal point, and that stops the loop from eating zeros
    // of the whole part: 10 becomes "10.0000", then "10.", then "10", while 8.25 ends as "8.25".
    // Digits past the fourth decimal are rounded away.
    QString text = QString::number(points, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

}  // namespace

// Creates the registry object on first use and keeps it for the life of the profile. Error display
// is switched off at every call, so the helpers below go by return values; a key that does not
// exist yet is a normal case for them.
TessaryUtil::Registry& UserProfile::registry()
{
    if (!registry_)
        registry_ = std::make_unique<TessaryUtil::Registry>();
    registry_->setShowErrors(false);
    return *registry_;
}

// An empty folder gives the common Profile key. A connection folder such as "localhost.SALES.ANN"
// gives a key directly below it, with the name escaped so that it stays a single level.
QString UserProfile::profileKeyPath(const QString& folder) const
{
    QString path = Functions::getRegBasicKey() + QStringLiteral("Profile");
    if (!folder.isEmpty())
        path += QLatin1Char('\\') + folderKeyName(folder);
    return path;
}

// Returns an empty text for a missing key, a missing value and a value stored as empty alike.
// Callers cannot tell these apart, which is why the load rules treat empty as "nothing stored".
QString UserProfile::readStringValue(const QString& valueName, const QString& folder)
{
    return guarded(source, "readStringValue", [&] {
        TessaryUtil::Registry& reg = registry();
        const QString path = profileKeyPath(folder);
        std::int32_t key = 0;
        QString value;
        if (reg.openKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::KEY_ALL_ACCESS, key)) {
            std::int32_t length = valueCapacity;
            // Clears whatever the failed query may have left, so that callers see the empty text
            // that stands for "nothing stored".
            if (!reg.queryValueString(key, valueName, value, length))
                value.clear();
        }
        reg.closeKey(path, key);
        return value;
    }, QString());
}

void UserProfile::writeStringValue(const QString& valueName, const QString& folder, const QString& text)
{
    guarded(source, "writeStringValue", [&] {
        TessaryUtil::Registry& reg = registry();
        const QString path = profileKeyPath(folder);
        std::int32_t key = 0;
        std::int32_t disposition = 0;
        // The key is created only when it cannot be opened, so the first save of a profile or
        // connection makes its own key. If both attempts fail the value is not written, and the
        // caller gets no result to check.
        if (reg.openKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::KEY_ALL_ACCESS, key) ||
            reg.createKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::REG_OPTION_NON_VOLATILE,
                          TessaryUtil::KEY_ALL_ACCESS, key, disposition))
            reg.setValueString(key, valueName, text);
        reg.closeKey(path, key);
    });
}

// Takes a path relative to the basic key, such as "Profile", and uses it unescaped, unlike
// profileKeyPath(). The key is opened but never created, so a missing key means there is nothing
// to delete.
void UserProfile::deleteRegValue(const QString& keyPath, const QString& valueName)
{
    guarded(source, "deleteRegValue", [&] {
        TessaryUtil::Registry& reg = registry();
        const QString path = Functions::getRegBasicKey() + keyPath;
        std::int32_t key = 0;
        if (reg.openKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::KEY_ALL_ACCESS, key))
            reg.deleteValue(key, valueName);
        reg.closeKey(path, key);
    });
}

void UserProfile::deleteRegEntry(const QString& keyPath)
{
    guarded(source, "deleteRegEntry", [&] {
        TessaryUtil::Registry& reg = registry();
        const QString path = Functions::getRegBasicKey() + keyPath;
        std::int32_t key = 0;
        // Opening serves only as the test that the key exists; the deletion itself goes by path
        // and not by the opened handle.
        if (reg.openKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::KEY_ALL_ACCESS, key))
            reg.deleteKey(TessaryUtil::HKEY_CURRENT_USER, path);
        reg.closeKey(path, key);
    });
}

// Looks at the common Profile key only, not at a connection's key, and does not create it. A
// caller can therefore use it to tell a first start from a later one.
bool UserProfile::checkProfileKey()
{
    return guarded(source, "checkProfileKey", [&] {
        TessaryUtil::Registry& reg = registry();
        const QString path = profileKeyPath(QString());
        std::int32_t key = 0;
        const bool opened = reg.openKey(TessaryUtil::HKEY_CURRENT_USER, path, TessaryUtil::KEY_ALL_ACCESS, key);
        reg.closeKey(path, key);
        return opened;
    }, false);
}

// Rebuilds one font from its stored fields in the order name, bold, italic, size, strikethrough,
// underline. Writing | for the separator, "Arial|1|0|9|0|0|" is Arial, bold, 9 points. The order
// must match fontDescription().
void UserProfile::readFontDescription(FontSlot slot, const QString& description)
{
    guarded(source, "GetFont", [&] {
        // Always a new object, starting from the font object's own defaults.
        fonts_[slot] = std::make_shared<StdFont>();
        StdFont& font = *fonts_[slot];
        // With nothing stored, the slot ends up with StdFont's own defaults and not with the name
        // and size that the UserProfile constructor had put there.
        if (description.isEmpty())
            return;
        QString text = description;
        QString token;
        const QString separator = listSeparator();
        Functions::getNextToken(text, token, separator);
        if (!token.isEmpty())
            font.setName(token);
        // Stops at the end of the text, so a short description is accepted: "Arial|1|" sets the
        // name and bold, and the remaining attributes keep their defaults.
        const auto next = [&] { return !text.isEmpty() && Functions::getNextToken(text, token, separator); };
        if (!next())
            return;
        font.setBold(Functions::getBoolValueFromToken(token));
        if (!next())
            return;
        font.setItalic(Functions::getBoolValueFromToken(token));
        if (!next())
            return;
        // An empty size field is skipped, so the default size stays instead of being overwritten
        // by a number read from no digits.
        if (!token.isEmpty())
            font.setSize(Numbers::leadingDecimal(token));
        if (!next())
            return;
        font.setStrikethrough(Functions::getBoolValueFromToken(token));
        if (!next())
            return;
        font.setUnderline(Functions::getBoolValueFromToken(token));
    });
}

// Ends every field with a separator, the last one included. The size is written by sizeText() with
// its fraction, so 8.25 points survive a save, which they would not through the whole-number
// getters.
QString UserProfile::fontDescription(const StdFont& font) const
{
    const QString separator = listSeparator();
    return font.name() + separator + boolText(font.bold()) + separator + boolText(font.italic()) + separator +
           sizeText(font.size()) + separator + boolText(font.strikethrough()) + separator +
           boolText(font.underline()) + separator;
}

QString UserProfile::tableFilterText() const
{
    const QString separator = listSeparator();
    // The filter in use always takes the first field, even when it is empty, because the loader
    // reads field one as the filter and the rest as history. Filter "A%" with history "A%" and
    // "B%" gives "A%|A%|B%|", with | for the separator.
    QString text = tableFilter_.trimmed() + separator;
    for (const QString& entry : tableFilterHistory_)
        text += entry.trimmed() + separator;
    return text;
}

// Replaces only the first %NAME% pair and does not scan the inserted value again. A path with
// fewer than two percent signs, an empty name, or a variable that is unset or empty comes back
// unchanged.
QString UserProfile::expandEnvironmentVarInPath(const QString& path)
{
    return guarded(source, "expandEnvironmentVarInPath", [&] {
        const qsizetype first = path.indexOf(QLatin1Char('%'));
        if (first < 0)
            return path;
        const qsizetype second = path.indexOf(QLatin1Char('%'), first + 1);
        if (second < 0)
            return path;
        // For "D:\%USER%\x" the signs are at 3 and 8, so the name is the 4 characters from
        // position 4. If USER is "dev", the result is "D:\dev\x".
        const QString name = path.mid(first + 1, second - first - 1);
        const QString value = name.isEmpty() ? QString() : qEnvironmentVariable(name.toLocal8Bit().constData());
        if (value.isEmpty())
            return path;
        return path.left(first) + value + path.mid(second + 1);
    }, QString());
}

// Fills the properties from the registry, each by its own rule for an absent value. Call
// setConnectionSpecificFolder() before loading with hiddenProps, since the expanded nodes and the
// table filter are looked up under that folder.
bool UserProfile::loadUserProfileFromReg(bool hiddenProps)
{
    return guarded(source, "loadUserProfileFromReg", [&] {
        const QString folder = connectionSpecificFolder_;
        // Without a second argument the value comes from the common Profile key; only the two
        // per-connection values pass a folder.
        const auto read = [&](const char* name, const QString& where = QString()) {
            return readStringValue(QString::fromLatin1(name), where);
        };
        // An empty Boolean keeps the property; an empty number or text gets the fallback.
        const auto readBool = [&](const char* name, bool& field) {
            const QString text = read(name);
            if (!text.isEmpty())
                field = Functions::getBoolValueFromToken(text);
        };
        const auto readNumber = [&](const char* name, std::int32_t& field, std::int32_t fallback) {
            const QString text = read(name);
            field = text.isEmpty() ? fallback : Numbers::leadingNumber(text);
        };
        // Because empty counts as absent, a text property saved as empty comes back as its
        // fallback after the next load.
        const auto readText = [&](const char* name, QString& field, const QString& fallback) {
            const QString text = read(name);
            field = text.isEmpty() ? fallback : text;
        };

        // The colours depend on the flag too, but they are read from the common key and not from
        // the connection's. Without the flag, these properties keep their present values.
        if (hiddenProps) {
            expandedNodes_ = read("STD_EXPANDED_NODES", folder);
            readNumber("DSQL_FORTEXTCOLOR", forTextColor_, 0);
            readNumber("DSQL_HIGHLIGHTCOLOR", highlightColor_, 16711680);
            readNumber("STATUS_FORTEXTCOLOR", forTextColorStatusWindow_, 0);
            readNumber("STATUS_HIGHLIGHTCOLOR", highlightColorStatusWindow_, 16711680);
            QString filter = read("STD_TABLEFILTER", folder);
            // An empty stored text leaves both the filter and the history as they are.
            if (!filter.isEmpty()) {
                QString field;
                Functions::getNextToken(filter, field, listSeparator());
                tableFilter_ = field;
                // Ends because getNextToken shortens the text at each pass. Entries are added
                // behind those already in the history, without the duplicate check and the cut
                // that addTableFilterList() makes.
                while (!filter.isEmpty()) {
                    Functions::getNextToken(filter, field, listSeparator());
                    tableFilterHistory_.append(field);
                }
            }
        }

        // Each of the four reads puts a new object in its slot, stored text or not, so font
        // pointers handed out before the load no longer follow the profile.
        readFontDescription(UserFont, read("STD_TESSARY_FONT"));
        readFontDescription(SqlDialogFont, read("STD_FONT"));
        readFontDescription(ReportFont, read("FONT_REPORT"));
        readFontDescription(StatusFont, read("STATUS_FONT"));

        // A missing value leaves the switches as they are. The object is changed in place, so
        // holders of the shared pointer see the loaded switches.
        if (const QString text = read("TABLE_TYPES"); !text.isEmpty())
            selectTableTypes()->GetTableTypesFromDescription(text);
        if (const QString text = read("STORE_PASSWORDS"); !text.isEmpty())
            passwordOptions().getPasswordOptionsFromDescription(text);

        readBool("REPLACE_NON_CHARS", replaceNonCharsInLongColumns_);
        readBool("STDOBJ_CONFIRMATION", confirmation_);
        readNumber("LIMIT_FORLONG", limitForLongColumn_, 1024);
        readNumber("LIMIT_FORZOOM", limitForZoom_, 1048576);
        readBool("RESTORE_CATALOG", restoreCatalogState_);

        if (QString text = read("OBJECT_SETTINGS"); !text.isEmpty())
            appManagment()->GetTessaryObjectsFromDescription(text);

        readBool("CLIPPED_RESULTVIEW", clippedResultView_);
        readText("ESCAPE_CHAR", escapeCharacter_, QStringLiteral("\\"));
        readText("REP_NULLVALUE", repOfNullValue_, QStringLiteral("?"));
        readBool("QBE_READONLY", qbeReadOnly_);

        // Kept as stored; only the value in use is expanded.
        localRootAsStored_ = read("STD_LOCALROOT").trimmed();
        // Has to follow the assignment above, whose trimmed text it expands. With nothing stored,
        // both forms become empty.
        localRoot_ = expandEnvironmentVarInPath(localRootAsStored_);

        readBool("FILTERINPUT_UPPER", cmFilterInputUpper_);
        readBool("COPY_TABSEP", copyColumsTabSep_);
        readBool("ID_CASE_SENSITIV", identifiersCaseSensitiv_);
        readBool("COPY_RESULT_HEADER", copyResultWithHeader_);
        readBool("STATUS_WINDOW_VERBOSE", statusVerbose_);
        readBool("ASYNC_EXECUTE", asyncExecute_);
        readNumber("ASYNC_EXECUTE_WAIT_TIME", asyncExecuteWaitTime_, 1);
        readBool("APPEND_EXPORT_RESULT", appendExportResult_);
        readBool("DISPLAY_CHAR_BYTE_AS_HEX", displayCharByteAsHex_);
        readText("EXPORT_SEPARATOR", exportSeparator_, QStringLiteral("\t"));
        return true;
    }, false);
}

// Writes the properties under the names that loadUserProfileFromReg() reads; a name changed in one
// place must change in the other. Values go to the common Profile key, apart from the table filter
// and the expanded nodes, which go to the connection's key.
bool UserProfile::saveUserProfileInReg()
{
    return guarded(source, "saveUserProfileInReg", [&] {
        const auto write = [&](const char* name, const QString& text) {
            writeStringValue(QString::fromLatin1(name), QString(), text);
        };
        const auto writeBool = [&](const char* name, bool value) { write(name, boolText(value)); };
        const auto writeNumber = [&](const char* name, std::int32_t value) { write(name, QString::number(value)); };

        QString description;
        // Creates the object if none was made yet, so the stored text is complete even when the
        // switches were never touched.
        selectTableTypes()->GetDescriptionFromTableTypes(description);
        write("TABLE_TYPES", description);
        passwordOptions().getDescriptionFromPasswordOptions(description);
        write("STORE_PASSWORDS", description);
        writeBool("REPLACE_NON_CHARS", replaceNonCharsInLongColumns_);
        writeBool("STDOBJ_CONFIRMATION", confirmation_);
        // Removes the copy in the common key, because the filter belongs to a connection. This
        // happens even with no connection folder set, when the save that follows writes nothing.
        deleteRegValue(QStringLiteral("Profile"), QStringLiteral("STD_TABLEFILTER"));
        saveTableFilterInReg();
        writeNumber("LIMIT_FORLONG", limitForLongColumn_);
        writeNumber("LIMIT_FORZOOM", limitForZoom_);
        // The same move for the expanded nodes: off the common key, then stored under the
        // connection.
        deleteRegValue(QStringLiteral("Profile"), QStringLiteral("STD_EXPANDED_NODES"));
        saveExpandedNodesInReg();
        writeBool("RESTORE_CATALOG", restoreCatalogState_);
        appManagment()->GetDescriptionFromTessaryObjects(description);
        write("OBJECT_SETTINGS", description);
        writeBool("CLIPPED_RESULTVIEW", clippedResultView_);
        write("ESCAPE_CHAR", escapeCharacter_);
        write("REP_NULLVALUE", repOfNullValue_);
        writeBool("QBE_READONLY", qbeReadOnly_);
        writeNumber("DSQL_FORTEXTCOLOR", forTextColor_);
        writeNumber("DSQL_HIGHLIGHTCOLOR", highlightColor_);
        writeNumber("STATUS_FORTEXTCOLOR", forTextColorStatusWindow_);
        writeNumber("STATUS_HIGHLIGHTCOLOR", highlightColorStatusWindow_);
        // Stores the unexpanded form. Writing localRoot_ would fix the variable's present value in
        // the settings, and later changes to the variable would have no effect.
        write("STD_LOCALROOT", localRootAsStored_);
        writeBool("FILTERINPUT_UPPER", cmFilterInputUpper_);
        writeBool("COPY_TABSEP", copyColumsTabSep_);
        writeBool("ID_CASE_SENSITIV", identifiersCaseSensitiv_);
        writeBool("COPY_RESULT_HEADER", copyResultWithHeader_);
        saveProtWindowVerbose();
        writeBool("ASYNC_EXECUTE", asyncExecute_);
        writeNumber("ASYNC_EXECUTE_WAIT_TIME", asyncExecuteWaitTime_);
        writeBool("APPEND_EXPORT_RESULT", appendExportResult_);
        writeBool("DISPLAY_CHAR_BYTE_AS_HEX", displayCharByteAsHex_);
        write("EXPORT_SEPARATOR", exportSeparator_);
        saveFonts();
        // Entries of older versions, child before parent.
        deleteRegEntry(QStringLiteral("LocalRoot\\NoVersionDep"));
        // This is a key next to Profile, not the STD_LOCALROOT value written above, so the user's
        // local root is not affected.
        deleteRegEntry(QStringLiteral("LocalRoot"));
        return true;
    }, false);
}

// Can be called alone to store just the fonts; saveUserProfileInReg() also goes through it, so
// both write the same form.
bool UserProfile::saveFonts()
{
    return guarded(source, "saveFonts", [&] {
        // Pairs each value name with its slot. The pairs must match the readFontDescription()
        // calls of the loader, or fonts would change places at the next start; note that STD_FONT
        // belongs to the SQL dialog and not to the user font.
        const std::pair<const char*, FontSlot> names[] = {
            {"STD_TESSARY_FONT", UserFont}, {"STD_FONT", SqlDialogFont}, {"FONT_REPORT", ReportFont},
            {"STATUS_FONT", StatusFont}};
        for (const auto& [name, slot] : names) {
            // An empty slot is filled first, since the next step dereferences it.
            if (!fonts_[slot])
                fonts_[slot] = std::make_shared<StdFont>();
            writeStringValue(QString::fromLatin1(name), QString(), fontDescription(*fonts_[slot]));
        }
        return true;
    }, false);
}

// Stores this one switch without rewriting the whole profile. The full save calls it too, so the
// value name is written in one place only.
bool UserProfile::saveProtWindowVerbose()
{
    return guarded(source, "saveProtWindowVerbose", [&] {
        writeStringValue(QStringLiteral("STATUS_WINDOW_VERBOSE"), QString(), boolText(statusVerbose_));
        return true;
    }, false);
}

bool UserProfile::saveTableFilterInReg()
{
    return guarded(source, "saveTableFilterInReg", [&] {
        // Without a connection folder the path would fall back to the common Profile key, so
        // nothing is written. The method still returns true, as having no connection is not a
        // failure.
        if (!connectionSpecificFolder_.isEmpty())
            writeStringValue(QStringLiteral("STD_TABLEFILTER"), connectionSpecificFolder_, tableFilterText());
        return true;
    }, false);
}

bool UserProfile::saveExpandedNodesInReg()
{
    return guarded(source, "saveExpandedNodesInReg", [&] {
        // The same guard as for the table filter: the node list is only meaningful for the
        // connection it was recorded under. An empty list is written too, and so replaces an older
        // one.
        if (!connectionSpecificFolder_.isEmpty())
            writeStringValue(QStringLiteral("STD_EXPANDED_NODES"), connectionSpecificFolder_, expandedNodes_);
        return true;
    }, false);
}

}  // namespace TessaryMan
