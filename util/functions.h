#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

namespace TessaryUtil {

class FreeList;
class History;
class PlacedWindow;

// Nesting levels of token lists and their separator characters
// (see Functions::getTokenSeperator).
enum kxlTokenSeperator : std::int32_t {
    kxlSaveObjectLevel1 = 1,  // code 30
    kxlSaveObjectLevel2 = 2,  // code 31
    kxlObjectLevel1 = 3,      // code 0
    kxlObjectLevel2 = 4,      // code 1
    kxlObjectLevel3 = 5,      // code 2
    kxlObjectLevel4 = 6,      // code 3
    kxlObjectLevel5 = 7,      // code 4
    kxlObjectLevel6 = 8,      // code 5
    kxlObjectLevel7 = 9,      // code 6
};

// Platform family: the wide-character family is the one this system runs on.
enum platformId : std::int32_t {
    Win95_98 = 1,
    WinNT351_40_2000 = 2,
};

// Stateless helpers shared by every library: token lists, texts, numbers,
// times, UTF-8, the application's settings root, history and free lists.
// Every member guards itself: an unexpected error is reported through
// TessaryUtil's error reporter and the member returns its default result.
class Functions {
public:
    // --- texts ---
    // Makes a value fit between the single quotes of an SQL character
    // literal: doubles every quote; with `convertWholeString` false one pair
    // of enclosing quotes is removed first.
    static QString convertStringForCharCol(const QString& stringToConvert, bool convertWholeString);
    // A name as an SQL quoted identifier (SqlDialect::quoteName, the one
    // quoting in platform/sqldialect/sqltokens.h): "...", every " doubled.
    static QString quoteIdentifier(const QString& name);
    // The same for text that a script runner splits at line starts
    // (SqlDialect::quoteNameForScript): a name holding a control character
    // is written U&"..." with it as \XXXX, so no line break falls inside it.
    static QString quoteIdentifierForScript(const QString& name);
    // A value as an SQL string literal for such a script
    // (SqlDialect::quoteLiteralForScript): '...' with every quote doubled,
    // or E'...' with escapes when it holds a control character.
    static QString quoteLiteralForScript(const QString& value);
    // Tabs, CRs and LFs become blanks; the length stays.
    static void replaceTabAndCR(QString& text);
    // Characters with codes 0 to 31 become blanks; the length stays.
    static void replaceNonChars(QString& text);
    // Overwrites each occurrence of `replaceOf` in place with the characters
    // of `replaceTo`; the text never changes its length.
    static void replace(QString& text, const QString& replaceOf, const QString& replaceTo);

    // --- containers ---
    // nullptr when rangeTo - rangeFrom is less than 1.
    static std::unique_ptr<FreeList> createFreeList(std::int32_t rangeFrom, std::int32_t rangeTo);
    // nullptr for a negative dimension.
    static std::shared_ptr<History> createHistory(std::int32_t dimension);

    // --- token lists ---
    // Takes the first token off `tokenList`; false only for an empty list.
    static bool getNextToken(QString& tokenList, QString& nextToken, const QString& tokenSeparator);
    // Takes the token after the last separator off `tokenList`; false only
    // for an empty list (then `nextToken` is left alone).
    static bool getLastToken(QString& tokenList, QString& nextToken, const QString& tokenSeparator);
    // The one-character separator of a level; code 0 for unknown levels.
    static QString getTokenSeperator(kxlTokenSeperator sep);
    // A one-line caption of at most `maxLen` characters ("..." when cut).
    static QString makeCaption(const QString& newCaption, std::int32_t maxLen);
    // `srcText` without the whole repetitions of `skipText` at its start.
    static QString skip(const QString& srcText, const QString& skipText);
    static std::int16_t loWord(std::int32_t lWert);
    static std::int16_t hiWord(std::int32_t lWert);

    // --- settings ---
    // The key path below HKEY_CURRENT_USER that holds every setting; ends in
    // a backslash.
    static QString getRegBasicKey();

    // --- statements ---
    // False for statements that must not be typed as SQL (CONNECT ...,
    // COMMIT [WORK] RELEASE: each with a message) and for a blank text.
    static bool isStatementSupported(const QString& statement);
    static std::int32_t max(std::int32_t value1, std::int32_t value2);
    static std::int32_t min(std::int32_t value1, std::int32_t value2);

    // --- times, platform ---
    // Local time of day as hh:mm:ss.mmm.
    static QString getTime();
    // Name of the running system version; empty when it has none.
    static QString getVersion();
    static platformId getPlatformID();

    // --- white space, bytes ---
    // Removes every blank, tab, CR and LF.
    static QString stripWS(const QString& str);
    // Each run of blanks, tabs, CRs and CR LF pairs becomes one blank.
    static QString simplifyWS(const QString& str);
    // `text` without leading and trailing blanks (tabs and the like stay).
    static QString trimBlanks(const QString& text);
    static std::uint8_t loByte(std::int16_t nValue);

    // --- UTF-8 ---
    // The text before the first pair of zero bytes.
    static QString getStringFromUtf8(const QByteArray& bStartUtf8);
    // The UTF-8 encoding of `sData`, NUL-padded to 6 * length + 1 bytes.
    static QByteArray getUtf8FromString(const QString& sData);
    // Number of running processes started from the executable `mypath`.
    static std::int16_t getInstancecount(const QString& mypath);

    // --- Boolean tokens ---
    static QString makeBoolToNumericString(bool bValue);
    // True for "1", "True" and "Wahr".
    static bool getBoolValueFromToken(const QString& sValue);

    // --- window placement ---
    // Restores a window's state and rectangle from the values WindowState,
    // Left, Top, Height and Width of the key getRegBasicKey() + subKey. False
    // when there is no such key: the window is then placed by the screen.
    static bool getWindowSettings(PlacedWindow& oForm, const QString& sSubKey);
    // Stores them, the offsets added to the rectangle; a window that is not
    // in the normal state stores the screen defaults as its rectangle.
    static void setWindowSettings(PlacedWindow& oForm, const QString& sSubKey, std::int32_t lLOffset,
                                  std::int32_t lTOffset, std::int32_t lWOffset, std::int32_t lHOffset);

    // --- time differences ---
    // End minus start of two hh:mm:ss.mmm stamps in the format "m", "s" or
    // "hh:mm:ss.xxx"; an empty QVariant for any other format.
    static QVariant timeDiff(const QString& sTimeFormat, const QString& sStart, const QString& sEnd);
    // Local time `offset` milliseconds ago as hh:mm:ss.mmm.
    static QString getTimeWithOffset(std::int32_t offset);
};

}  // namespace TessaryUtil
