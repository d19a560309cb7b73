/*
 * Bundles helpers for quoting and cleaning text, splitting token lists, time stamps, halves of
 * words, counting program instances and saved window placement. Most bodies run in guarded, so an
 * exception is reported there and the caller gets the fallback or an empty value. Several helpers
 * build on others: isStatementSupported reads its words with getNextToken, makeCaption uses skip
 * and replaceTabAndCR, and the two placement methods share one Registry object and one base key.
 */
#include "util/functions.h"

#include "platform/sqldialect/sqltokens.h"
#include "platform/varnutil/varnutil.h"
#include "util/errorreporter.h"
#include "util/freelist.h"
#include "util/history.h"
#include "util/prompt.h"
#include "util/registry.h"
#include "util/timestamp.h"
#include "util/windowplacement.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TessaryUtil {

namespace {

// The module name that each report from these methods carries.
constexpr auto source = "TessaryUtil.Functions";

const QString pleaseDisconnect = QStringLiteral("Please use menu File/Disconnect to release the connection.");
const QString pleaseConnect = QStringLiteral("Please use menu File/Connect to create a connection.");

// Positions of a separator, -1 when there is none (or it is empty). A
// one-character separator is searched as a character: Qt's string search
// mishandles the code 0 separator.
qsizetype indexOf(const QString& text, const QString& separator)
{
    if (separator.size() == 1)
        return text.indexOf(separator.front());
    return separator.isEmpty() ? -1 : text.indexOf(separator);
}

qsizetype lastIndexOf(const QString& text, const QString& separator)
{
    if (separator.size() == 1)
        return text.lastIndexOf(separator.front());
    return separator.isEmpty() ? -1 : text.lastIndexOf(separator);
}

bool isTabOrLineBreak(QChar c)
{
    return c == u'\t' || c == u'\r' || c == u'\n';
}

// The field of a time stamp at a fixed position; a field that is not a
// number is a type mismatch.
int stampField(const QString& stamp, qsizetype position, qsizetype length)
{
    bool ok = false;
    // For "12:34:56.789", position 9 and length 3 give 789. A stamp that ends before the position
    // yields an empty view, which toInt refuses, so it ends in the same error.
    const int value = QStringView(stamp).mid(position, length).toInt(&ok);
    if (!ok)
        throw RuntimeError(TypeMismatch, QStringLiteral("Type mismatch"));
    return value;
}

// Sums in the 16-bit range of the "s" format.
std::int16_t checked16(std::int32_t value)
{
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        throw RuntimeError(Overflow, QStringLiteral("Overflow"));
    return static_cast<std::int16_t>(value);
}

QString twoDigits(int value)
{
    // Pads with zeros to at least two places: 7 gives "07", while a longer number is not cut.
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString threeDigits(int value)
{
    return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
}

// The one registry object of the placement operations; they report nothing
// of their own.
Registry& placementRegistry()
{
    static Registry registry;
    registry.setShowErrors(false);
    return registry;
}

// Rounded to the nearest integer, halves to the even neighbour.
std::int32_t roundedTwips(double twips)
{
    // nearbyint follows the current rounding mode, by default nearest with ties to even: 2.5 gives
    // 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(twips);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too
    // instead of reaching the cast.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max()))
        throw RuntimeError(Overflow, QStringLiteral("Overflow"));
    return static_cast<std::int32_t>(rounded);
}

}  // namespace

// The three quoting methods pass straight on to SqlDialect without guarded, so an exception from
// there would reach the caller unreported.
QString Functions::quoteIdentifier(const QString& name)
{
    return SqlDialect::quoteName(name);
}

QString Functions::quoteIdentifierForScript(const QString& name)
{
    return SqlDialect::quoteNameForScript(name);
}

QString Functions::quoteLiteralForScript(const QString& value)
{
    return SqlDialect::quoteLiteralForScript(value);
}

// With convertWholeString each quote is doubled. Otherwise a quote at either end is taken as a
// delimiter and dropped, and only the quotes between are doubled: 'it's' with its outer quotes
// becomes it''s. Each end is judged by itself, so a text that has a quote only at the front loses
// just that one.
QString Functions::convertStringForCharCol(const QString& stringToConvert, bool convertWholeString)
{
    return guarded(source, "convertStringForCharCol", [&] {
        const QChar quote(u'\'');
        const QString doubled = QStringLiteral("''");
        if (convertWholeString) {
            QString result = stringToConvert;
            return result.replace(quote, doubled);
        }
        const qsizetype n = stringToConvert.size();
        if (n == 0)
            return QString();
        const QChar first = stringToConvert.front();
        QString result = first == quote ? QString() : QString(first);
        // A single character is both first and last; going on would append it a second time.
        if (n == 1)
            return result;
        result += stringToConvert.mid(1, n - 2).replace(quote, doubled);
        const QChar last = stringToConvert.back();
        if (last != quote)
            result += last;
        return result;
    });
}

// Works in place with one blank for each character, so length and positions stay the same and a CR
// LF becomes two blanks.
void Functions::replaceTabAndCR(QString& text)
{
    guarded(source, "replaceTabAndCR", [&] {
        for (QChar& c : text) {
            if (isTabOrLineBreak(c))
                c = u' ';
        }
    });
}

// Covers all codes below 32, tabs and line breaks included, again one blank for each so that the
// length stays.
void Functions::replaceNonChars(QString& text)
{
    guarded(source, "replaceNonChars", [&] {
        // Most texts have none: those are not copied.
        const auto isControl = [](QChar c) { return c.unicode() < 32; };
        if (std::none_of(text.cbegin(), text.cend(), isControl))
            return;
        for (QChar& c : text) {
            if (c.unicode() < 32)
                c = u' ';
        }
    });
}

// Overwrites in place and never changes the length of text, unlike QString::replace. Putting "x"
// for "abc" turns "abc" into "xbc", and putting "xy" for "-" turns "a-b-c" into "axyxy", as the
// second character written covers what followed the match.
void Functions::replace(QString& text, const QString& replaceOf, const QString& replaceTo)
{
    guarded(source, "replace", [&] {
        // Empty texts would find the same place forever and change nothing.
        if (replaceOf.isEmpty() || replaceTo.isEmpty())
            return;
        // The search goes on behind the text just written, so a replaceTo that contains replaceOf
        // is not found again and the loop ends.
        for (qsizetype at = text.indexOf(replaceOf); at >= 0; at = text.indexOf(replaceOf, at + replaceTo.size())) {
            // Near the end of the text only the part of replaceTo that still fits is written.
            const qsizetype n = std::min(replaceTo.size(), text.size() - at);
            for (qsizetype i = 0; i < n; ++i)
                text[at + i] = replaceTo[i];
        }
    });
}

// Returns null when createList refuses the range or an exception was reported, so callers must
// test the result. The constructor of FreeList is private, which rules out std::make_unique;
// Functions reaches it as a friend.
std::unique_ptr<FreeList> Functions::createFreeList(std::int32_t rangeFrom, std::int32_t rangeTo)
{
    return guarded(source, "createFreeList", [&] {
        std::unique_ptr<FreeList> list(new FreeList);
        if (!list->createList(rangeFrom, rangeTo))
            list.reset();
        return list;
    });
}

// Returns null when the dimension is refused or an exception was reported.
std::shared_ptr<History> Functions::createHistory(std::int32_t dimension)
{
    return guarded(source, "createHistory", [&] {
        std::shared_ptr<History> history(new History);
        if (!history->createHistory(dimension))
            history.reset();
        return history;
    });
}

// Cuts the first token off the front of tokenList, which shrinks with each call. "a,b" gives "a",
// then "b", then false with nextToken cleared. An empty token in front counts, so ",a" gives ""
// first, but "a," gives only "a" because nothing is left after it.
bool Functions::getNextToken(QString& tokenList, QString& nextToken, const QString& tokenSeparator)
{
    return guarded(
        source, "getNextToken",
        [&] {
            if (tokenList.isEmpty()) {
                nextToken.clear();
                return false;
            }
            const qsizetype at = indexOf(tokenList, tokenSeparator);
            // Without a separator in the list, or with an empty one, the whole rest is the last
            // token.
            if (at < 0) {
                nextToken = tokenList;
                tokenList.clear();
            } else {
                nextToken = tokenList.left(at);
                tokenList.remove(0, at + tokenSeparator.size());
            }
            return true;
        },
        false);
}

// Cuts at the last separator: "a,b,c" gives "c" and leaves "a,b". Unlike getNextToken, an empty
// list leaves nextToken as it was. A list without the separator stays whole, with nextToken empty
// and true as the result.
bool Functions::getLastToken(QString& tokenList, QString& nextToken, const QString& tokenSeparator)
{
    return guarded(
        source, "getLastToken",
        [&] {
            if (tokenList.isEmpty())
                return false;
            nextToken.clear();
            const qsizetype at = lastIndexOf(tokenList, tokenSeparator);
            if (at >= 0) {
                nextToken = tokenList.mid(at + tokenSeparator.size());
                tokenList.truncate(at);
            }
            return true;
        },
        false);
}

// The result is always one character long, unless an exception was reported. For kxlObjectLevel1
// that character has code 0, so the text is not empty and must be handled by its length, not as
// zero-terminated text.
QString Functions::getTokenSeperator(kxlTokenSeperator sep)
{
    return guarded(source, "getTokenSeperator", [&] {
        // This is also the code for a value that the switch does not list.
        char16_t code = 0;
        switch (sep) {
        case kxlSaveObjectLevel1: code = 30; break;
        case kxlSaveObjectLevel2: code = 31; break;
        case kxlObjectLevel1: code = 0; break;
        case kxlObjectLevel2: code = 1; break;
        case kxlObjectLevel3: code = 2; break;
        case kxlObjectLevel4: code = 3; break;
        case kxlObjectLevel5: code = 4; break;
        case kxlObjectLevel6: code = 5; break;
        case kxlObjectLevel7: code = 6; break;
        }
        return QString(QChar(code));
    });
}

QString Functions::makeCaption(const QString& newCaption, std::int32_t maxLen)
{
    return guarded(source, "makeCaption", [&] {
        const QString tab(u'\t');
        const QString blank(u' ');
        const QString crlf = QStringLiteral("\r\n");
        QString caption = newCaption;
        // Repeats because one skip can uncover what another removes: with tab, CR LF, tab in
        // front, the first pass takes the tab and the CR LF, the second the other tab. A lone CR
        // or LF in front does not count here and becomes a blank below.
        while (caption.startsWith(tab) || caption.startsWith(blank) || caption.startsWith(crlf)) {
            caption = skip(caption, tab);
            caption = skip(caption, blank);
            caption = skip(caption, crlf);
        }
        replaceTabAndCR(caption);
        // The dots count towards the limit: with maxLen 10, a longer caption keeps 7 characters.
        // The lower bound of 0 is needed because QString::left returns the whole text for a
        // negative length.
        if (caption.size() > maxLen)
            caption = caption.left(std::max(maxLen - 3, 0)) + QStringLiteral("...");
        return caption;
    });
}

// Removes skipText from the front as often as it repeats there: skipping "ab" in "ababc" gives
// "c".
QString Functions::skip(const QString& srcText, const QString& skipText)
{
    return guarded(source, "skip", [&] {
        // Each text starts with the empty text, so without this return the loop below would never
        // advance or end.
        if (skipText.isEmpty())
            return srcText;
        qsizetype at = 0;
        // Only an offset moves here, over a view; the text is copied once, at the end.
        while (QStringView(srcText).mid(at).startsWith(skipText))
            at += skipText.size();
        return srcText.mid(at);
    });
}

// Zero and negative values give 0. The low half is taken as a signed number, so 0x00018001 gives
// -32767 and not 32769.
std::int16_t Functions::loWord(std::int32_t lWert)
{
    return guarded(source, "loWord", [&] {
        return lWert <= 0 ? std::int16_t(0) : static_cast<std::int16_t>(static_cast<std::uint16_t>(lWert & 0xFFFF));
    });
}

// Zero and negative values give 0. The upper half of a positive value is at most 0x7FFF, so the
// result is never negative: 0x00018001 gives 1.
std::int16_t Functions::hiWord(std::int32_t lWert)
{
    return guarded(source, "hiWord", [&] { return lWert <= 0 ? std::int16_t(0) : static_cast<std::int16_t>(lWert >> 16); });
}

// The key ends in a backslash, so callers append their sub key directly.
QString Functions::getRegBasicKey()
{
    return guarded(source, "getRegBasicKey",
                   [] { return QStringLiteral("Software\\Tarnis\\Tarnis Nodrix\\Applications\\KX\\"); });
}

// Refuses CONNECT and COMMIT [WORK] RELEASE, in upper or lower case, and points the user to the
// menu instead. An empty or all-blank text is refused without a message.
bool Functions::isStatementSupported(const QString& statement)
{
    return guarded(
        source, "isStatementSupported",
        [&] {
            if (std::all_of(statement.begin(), statement.end(), [](QChar c) { return c == u' '; }))
                return false;
            if (statement.left(7).toUpper() == QLatin1String("CONNECT")) {
                messageBox(pleaseConnect);
                return false;
            }
            // getNextToken consumes its list, so the words are read from a copy. Tabs and line
            // breaks become blanks first, which leaves the blank as the one separator.
            QString words = statement;
            replaceTabAndCR(words);
            const QString blank(u' ');
            const auto nextWord = [&] {
                QString word;
                // A run of blanks gives empty tokens, which this loop passes over. When the words
                // run out, getNextToken returns false with an empty word, and the comparisons
                // below fail.
                while (word.isEmpty() && getNextToken(words, word, blank)) {
                }
                return word.toUpper();
            };
            if (nextWord() == QLatin1String("COMMIT")) {
                const QString second = nextWord();
                // Each call of nextWord uses up a word, so the second is kept in a variable and a
                // third is read only after WORK.
                if (second == QLatin1String("RELEASE") ||
                    (second == QLatin1String("WORK") && nextWord() == QLatin1String("RELEASE"))) {
                    messageBox(pleaseDisconnect);
                    return false;
                }
            }
            return true;
        },
        false);
}

std::int32_t Functions::max(std::int32_t value1, std::int32_t value2)
{
    return value1 > value2 ? value1 : value2;
}

std::int32_t Functions::min(std::int32_t value1, std::int32_t value2)
{
    return value1 < value2 ? value1 : value2;
}

QString Functions::getTime()
{
    return guarded(source, "getTime", [] { return timeStamp(QTime::currentTime().msecsSinceStartOfDay()); });
}

QString Functions::getVersion()
{
    // The running system is of the wide-character family but none of the
    // versions that have a name here.
    return QString();
}

// A fixed answer; the running system is not asked.
platformId Functions::getPlatformID()
{
    return WinNT351_40_2000;
}

// Removes blanks, tabs and line breaks everywhere, so "a b" becomes "ab"; simplifyWS is the one
// that keeps a blank between words.
QString Functions::stripWS(const QString& str)
{
    return guarded(source, "StripWS", [&] {
        QString result = str;
        result.removeIf([](QChar c) { return c == u' ' || isTabOrLineBreak(c); });
        return result;
    });
}

// Cuts blanks at both ends and leaves tabs and line breaks alone. In an all-blank text first runs
// up to last, the second loop does not start and the result is empty.
QString Functions::trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// Shrinks a run of white space to one blank: "a", CR LF, tab, "b" becomes "a b". A run at the
// start or end also leaves its one blank.
QString Functions::simplifyWS(const QString& str)
{
    return guarded(source, "simplifyWS", [&] {
        QString result;
        result.reserve(str.size());
        bool inWhiteSpace = false;
        for (qsizetype i = 0; i < str.size(); ++i) {
            const QChar c = str.at(i);
            if (c == u' ' || c == u'\t' || c == u'\r') {
                // The line feed of a CR LF is taken along with the carriage return. A line feed by
                // itself is not white space here; the branch below copies it and the run ends.
                if (c == u'\r' && i + 1 < str.size() && str.at(i + 1) == u'\n')
                    ++i;
                if (!inWhiteSpace)
                    result += u' ';
                inWhiteSpace = true;
            } else {
                result += c;
                inWhiteSpace = false;
            }
        }
        return result;
    });
}

// Zero and negative values give 0, so -1 gives 0 and not 255; 0x1234 gives 0x34, which is 52.
std::uint8_t Functions::loByte(std::int16_t nValue)
{
    return guarded(source, "LoByte", [&] { return nValue <= 0 ? std::uint8_t(0) : static_cast<std::uint8_t>(nValue & 0xFF); });
}

QString Functions::getStringFromUtf8(const QByteArray& bStartUtf8)
{
    return guarded(source, "getStringFromUtf8", [&] {
        qsizetype n = bStartUtf8.indexOf(QByteArray(2, '\0'));
        if (n < 0)
            n = std::min<qsizetype>(2, bStartUtf8.size());
        // A lone terminator is not part of the text.
        if (n > 0 && bStartUtf8.at(n - 1) == '\0')
            --n;
        // The output size of 2 * n bytes has to fit the 32-bit argument of the converter.
        if (n > std::numeric_limits<std::int32_t>::max() / 2)
            throw RuntimeError(Overflow, QStringLiteral("Overflow"));
        // One UTF-16 unit for each input byte is enough, as UTF-8 never takes fewer bytes than
        // UTF-16 takes units.
        QString text(n, QChar(0));
        std::int32_t written = 0;
        PlatformVarnutil::convertUTF8ToVB_UCS2(bStartUtf8.constData(), static_cast<std::int32_t>(n), text.data(),
                                               static_cast<std::int32_t>(2 * n), &written);
        // The count is in bytes, two for each unit, so half of it is the length of the text.
        text.truncate(written / 2);
        return text;
    });
}

// Returns a zero-filled buffer of six bytes per UTF-16 unit plus one, not cut to the converted
// length: "ab" gives 13 bytes. size() therefore tells the room and not the length of the text.
QByteArray Functions::getUtf8FromString(const QString& sData)
{
    return guarded(source, "getUtf8FromString", [&] {
        const qsizetype n = sData.size();
        // Keeps 6 * n + 1 within 32 bits, and with it the sizes cast below.
        if (n > (std::numeric_limits<std::int32_t>::max() - 1) / 6)
            throw RuntimeError(Overflow, QStringLiteral("Overflow"));
        QByteArray bytes(6 * n + 1, '\0');
        // The converter is told of 6 * n bytes only, which keeps the last byte back as a
        // terminating zero.
        std::int32_t written = 0;
        PlatformVarnutil::convertVB_UCS2ToUTF8(sData.utf16(), static_cast<std::int32_t>(2 * n), bytes.data(),
                                               static_cast<std::int32_t>(6 * n), &written);
        return bytes;
    });
}

// Counts the processes whose executable is mypath by following the exe link of each process
// directory under /proc. mypath has to be the full path, and the calling process counts too if it
// runs from there.
std::int16_t Functions::getInstancecount(const QString& mypath)
{
    return guarded(source, "getInstancecount", [&] {
        const QString wanted = mypath.toLower();
        std::int16_t count = 0;
        const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& process : processes) {
            bool isProcess = false;
            // Only the success of the conversion matters. Process directories are named by their
            // number; other entries, such as "sys", are passed over.
            process.toLongLong(&isProcess);
            if (!isProcess)
                continue;
            // Processes of other users cannot be read and are skipped.
            const QString executable =
                QFileInfo(QStringLiteral("/proc/%1/exe").arg(process)).symLinkTarget();
            // Paths are compared in lower case on both sides, and the count stops at 32767 instead
            // of overflowing its 16 bits.
            if (!executable.isEmpty() && executable.toLower() == wanted && count < std::numeric_limits<std::int16_t>::max())
                ++count;
        }
        return count;
    });
}

QString Functions::makeBoolToNumericString(bool bValue)
{
    return guarded(source, "makeBoolToNumericString",
                   [&] { return bValue ? QStringLiteral("1") : QStringLiteral("0"); });
}

// Matches the whole text with its case: "True" and "1" give true, while "true" and unknown words
// give false.
bool Functions::getBoolValueFromToken(const QString& sValue)
{
    return guarded(
        source, "getBoolValueFromToken",
        [&] {
            // The words for true and false of this system, then the ones older
            // settings were written with, then the numeric tokens.
            struct Word {
                const char* text;
                bool value;
            };
            static constexpr Word words[] = {{"True", true}, {"False", false}, {"Wahr", true},
                                             {"Falsch", false}, {"1", true},   {"0", false}};
            for (const Word& word : words) {
                if (sValue == QLatin1String(word.text))
                    return word.value;
            }
            return false;
        },
        false);
}

// Applies the placement that setWindowSettings stored and returns true, or places the form by
// default proportions and returns false when the key cannot be opened. The defaults are not stored
// here.
bool Functions::getWindowSettings(PlacedWindow& oForm, const QString& sSubKey)
{
    return guarded(
        source, "getWindowSettings",
        [&] {
            Registry& registry = placementRegistry();
            std::int32_t key = 0;
            if (!registry.openKey(HKEY_CURRENT_USER, getRegBasicKey() + sSubKey, KEY_ALL_ACCESS, key)) {
                // The defaults take the screen's height for Left and its width
                // for Top, as the window has always been placed on a first run.
                const float screenHeight = static_cast<float>(oForm.screenHeight());
                const float screenWidth = static_cast<float>(oForm.screenWidth());
                // A screen 10800 high and 19200 wide gives Left 2160, Top 3840, Height 7200 and
                // Width 12800.
                oForm.setLeft(screenHeight / 5);
                oForm.setTop(screenWidth / 5);
                oForm.setHeight(screenHeight * 2 / 3);
                oForm.setWidth(screenWidth * 2 / 3);
                return false;
            }
            std::int32_t value = 0;
            // The state has to be set before the test below reads it back from the form. If the
            // value cannot be read, the form keeps its state.
            if (registry.queryValueLong(key, QStringLiteral("WindowState"), value))
                oForm.setWindowState(value);
            if (oForm.windowState() == 0) {
                using Setter = void (PlacedWindow::*)(double);
                const std::pair<const char*, Setter> rectangle[] = {{"Left", &PlacedWindow::setLeft},
                                                                     {"Top", &PlacedWindow::setTop},
                                                                     {"Height", &PlacedWindow::setHeight},
                                                                     {"Width", &PlacedWindow::setWidth}};
                // Each value stands alone: one that cannot be read leaves that part of the form's
                // rectangle as it was.
                for (const auto& [name, set] : rectangle) {
                    if (registry.queryValueLong(key, QString::fromLatin1(name), value) && oForm.windowState() == 0)
                        (oForm.*set)(value);
                }
            }
            registry.closeKey(getRegBasicKey() + sSubKey, key);
            return true;
        },
        false);
}

// Stores the state and rectangle under the sub key that getWindowSettings reads. The offset for
// the width comes before the one for the height in the parameters, and the offsets count only in
// window state 0.
void Functions::setWindowSettings(PlacedWindow& oForm, const QString& sSubKey, std::int32_t lLOffset,
                                  std::int32_t lTOffset, std::int32_t lWOffset, std::int32_t lHOffset)
{
    guarded(source, "setWindowSettings", [&] {
        Registry& registry = placementRegistry();
        const QString path = getRegBasicKey() + sSubKey;
        std::int32_t key = 0;
        std::int32_t disposition = 0;
        // The key is created only when it cannot be opened; if both fail, nothing is saved.
        if (!registry.openKey(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS, key) &&
            !registry.createKey(HKEY_CURRENT_USER, path, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, key, disposition))
            return;
        const std::int32_t state = oForm.windowState();
        // In a state other than 0 these default proportions are stored in place of the form's
        // current rectangle. getWindowSettings reads the rectangle only in state 0.
        double left = oForm.screenHeight() / 5;
        double top = oForm.screenWidth() / 5;
        double height = oForm.screenHeight() * 2 / 3;
        double width = oForm.screenWidth() * 2 / 3;
        if (state == 0) {
            left = oForm.left() + lLOffset;
            top = oForm.top() + lTOffset;
            height = oForm.height() + lHOffset;
            width = oForm.width() + lWOffset;
        }
        registry.setValueLong(key, QStringLiteral("WindowState"), state);
        registry.setValueLong(key, QStringLiteral("Left"), roundedTwips(left));
        registry.setValueLong(key, QStringLiteral("Top"), roundedTwips(top));
        registry.setValueLong(key, QStringLiteral("Height"), roundedTwips(height));
        registry.setValueLong(key, QStringLiteral("Width"), roundedTwips(width));
        registry.closeKey(path, key);
    });
}

QVariant Functions::timeDiff(const QString& sTimeFormat, const QString& sStart, const QString& sEnd)
{
    return guarded(source, "TimeDiff", [&]() -> QVariant {
        int h = stampField(sEnd, 0, 2) - stampField(sStart, 0, 2);
        int m = stampField(sEnd, 3, 2) - stampField(sStart, 3, 2);
        int s = stampField(sEnd, 6, 2) - stampField(sStart, 6, 2);
        int ms = stampField(sEnd, 9, 3) - stampField(sStart, 9, 3);
        // Stamps are times of day: an end before the start lies on the next day.
        if (((h * 60 + m) * 60 + s) * 1000 + ms < 0)
            h += 24;

        // Seconds do not count here: 10:00:59 to 10:01:00 gives "1 min".
        if (sTimeFormat == QLatin1String("m"))
            return QString::number(h * 60 + m) + QStringLiteral(" min");
        if (sTimeFormat == QLatin1String("s")) {
            // Each partial sum must fit 16 bits: 9 hours make 32400 and pass, 10 hours make 36000
            // and end as a reported overflow. Milliseconds are left out.
            const std::int16_t seconds = checked16(checked16(checked16(h * 3600) + m * 60) + s);
            return QString::number(seconds) + QStringLiteral(" sec");
        }
        if (sTimeFormat == QLatin1String("hh:mm:ss.xxx")) {
            // Borrows from the smallest unit upwards, since each borrow can turn the next unit
            // negative. One borrow per unit is enough for fields within their clock ranges:
            // seconds fall to -60 at the lowest.
            if (ms < 0) {
                --s;
                ms += 1000;
            }
            if (s < 0) {
                --m;
                s += 60;
            }
            if (m < 0) {
                --h;
                m += 60;
            }
            // Leading units that are zero are dropped, and the suffix names the largest unit kept.
            if (h > 0)
                return twoDigits(h) + u':' + twoDigits(m) + u':' + twoDigits(s) + u'.' + threeDigits(ms) +
                       QStringLiteral(" h");
            if (m > 0)
                return twoDigits(m) + u':' + twoDigits(s) + u'.' + threeDigits(ms) + QStringLiteral(" min");
            return twoDigits(s) + u'.' + threeDigits(ms) + QStringLiteral(" sec");
        }
        return QVariant();
    });
}

// The local time of day is passed on as milliseconds since midnight, together with the unchanged
// offset.
QString Functions::getTimeWithOffset(std::int32_t offset)
{
    return guarded(source, "getTimeWithOffset",
                   [&] { return timeStampWithOffset(QTime::currentTime().msecsSinceStartOfDay(), offset); });
}

}  // namespace TessaryUtil
