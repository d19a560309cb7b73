/*
 * Fixes the exact results of the helpers in Functions, along with the time stamp and version
 * functions: splitting token lists, quoting for SQL, rewriting text, taking numbers apart,
 * computing time differences and converting UTF-8. Most tests are tables of input and expected
 * output, and many rows record an edge that callers may depend on, so a changed row is a changed
 * contract. The token functions consume the list passed to them, which is why the tests work on
 * named variables and look at what remains. Boxes are caught by a ScopedScriptedPrompt and read
 * from its records.
 */
#include "util/functions.h"
#include "util/prompt.h"
#include "util/timestamp.h"
#include "util/version.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace TessaryUtil;

namespace {

// Built from a code unit, so that code 0 gives a string of one character; a C string literal would
// end there.
QString chr(char16_t code)
{
    return QString(QChar(code));
}

// Takes int, because a value such as 0xC3 in braces would be a narrowing error where char is
// signed.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(static_cast<char>(v));
    return result;
}

}  // namespace

TEST(Functions, TokenSeparatorOfEveryLevel)
{
    // Levels 3 to 9 give the codes 0 to 6. A level outside 1 to 9 also gives code 0, so the result
    // is one character long here even for a bad level.
    const std::pair<int, char16_t> levels[] = {{1, 30}, {2, 31}, {3, 0}, {4, 1}, {5, 2}, {6, 3},
                                               {7, 4},  {8, 5},  {9, 6}, {0, 0}, {10, 0}, {-1, 0}};
    for (const auto& [level, code] : levels) {
        const QString separator = Functions::getTokenSeperator(static_cast<kxlTokenSeperator>(level));
        ASSERT_EQ(separator.size(), 1) << level;
        EXPECT_EQ(separator.at(0).unicode(), code) << level;
    }
}

TEST(Functions, GetNextTokenWalksAListWithSeparatorsAtBothEnds)
{
    const QString sep = Functions::getTokenSeperator(kxlObjectLevel1);  // code 0 is an ordinary character
    QString list = sep + "a" + sep + sep + "b" + sep;
    QString token = "untouched";
    QStringList tokens;
    while (Functions::getNextToken(list, token, sep))
        tokens << token;
    // The leading separator yields an empty first token, but the trailing one just ends "b": the
    // list is empty after it and the loop stops.
    EXPECT_EQ(tokens, QStringList({"", "a", "", "b"}));
    EXPECT_TRUE(token.isEmpty()) << "an empty list gives an empty token";
    EXPECT_TRUE(list.isEmpty());

    QString single = "field";
    EXPECT_TRUE(Functions::getNextToken(single, token, sep));
    EXPECT_EQ(token, "field");
    EXPECT_TRUE(single.isEmpty());

    QString multi = "a::b";
    EXPECT_TRUE(Functions::getNextToken(multi, token, "::"));
    EXPECT_EQ(token, "a");
    EXPECT_EQ(multi, "b");
}

TEST(Functions, GetLastTokenWalksBackwardsFromTheTrailingSeparator)
{
    QString list = ";a;b;";
    QString token = "untouched";
    QStringList tokens;
    while (Functions::getLastToken(list, token, ";"))
        tokens << token;
    // The first call takes the empty field behind the trailing separator and leaves ";a;b". Then
    // come "b", leaving ";a", and "a", leaving nothing.
    EXPECT_EQ(tokens, QStringList({"", "b", "a"})) << "the field before a leading separator is lost with it";
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(token, "a") << "an empty list leaves the token as it was";

    // The call returns true and yet consumes nothing, so a loop like the one above would not end
    // on a list that lacks the separator.
    QString whole = "a,b";
    token = "x";
    EXPECT_TRUE(Functions::getLastToken(whole, token, ";"));
    EXPECT_EQ(token, "");
    EXPECT_EQ(whole, "a,b") << "without the separator the list stays whole";

    QString empty;
    token = "kept";
    EXPECT_FALSE(Functions::getLastToken(empty, token, ";"));
    EXPECT_EQ(token, "kept");
}

// The object-level separators include code 0, which must split like any other.
TEST(Functions, TokensSplitOnTheCodeZeroSeparator)
{
    const QString separator = Functions::getTokenSeperator(kxlObjectLevel1);
    const QString fields = separator + "a" + separator + "b" + separator + "c";

    QString list = fields;
    QString token;
    QStringList backwards;
    // The limit of five makes a separator that is not found fail the test instead of hanging it,
    // because getLastToken then returns true without shortening the list.
    while (Functions::getLastToken(list, token, separator) && backwards.size() < 5)
        backwards << token;
    EXPECT_EQ(backwards, QStringList({"c", "b", "a"}));

    list = fields;
    QStringList forwards;
    while (Functions::getNextToken(list, token, separator) && forwards.size() < 5)
        forwards << token;
    // Forwards the empty field before the leading separator is kept, unlike backwards, so the two
    // directions differ by one token.
    EXPECT_EQ(forwards, QStringList({"", "a", "b", "c"}));
}

TEST(Functions, BooleanTokens)
{
    EXPECT_EQ(Functions::makeBoolToNumericString(true), "1");
    EXPECT_EQ(Functions::makeBoolToNumericString(false), "0");
    for (const char* yes : {"1", "True", "Wahr"})
        EXPECT_TRUE(Functions::getBoolValueFromToken(yes)) << yes;
    // The match is exact: other case, a leading blank or another word for yes counts as false,
    // with no error.
    for (const char* no : {"0", "False", "Falsch", "", "wahr", "true", "yes", " 1"})
        EXPECT_FALSE(Functions::getBoolValueFromToken(no)) << no;
}

TEST(Functions, ConvertStringForCharCol)
{
    struct Case {
        QString text;
        bool whole;
        QString expected;
    };
    // With whole set, every quote is doubled, the outer ones too. Without it, a quote at either
    // end is first taken off, even when it has no partner, and those left inside are doubled:
    // 'it's' becomes it''s.
    const Case cases[] = {
        {"O'Neil", true, "O''Neil"}, {"''", true, "''''"},   {"", true, ""},     {"'it's'", false, "it''s"},
        {"'", false, ""},            {"a", false, "a"},      {"", false, ""},    {"it's", false, "it''s"},
        {"'ab", false, "ab"},        {"ab'", false, "ab"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Functions::convertStringForCharCol(c.text, c.whole), c.expected) << c.text.toStdString();
}

TEST(Functions, QuoteIdentifierDoublesEmbeddedQuotes)
{
    // Quotes are all that changes; a line break stays in the name as it is, which the script form
    // in the next test avoids.
    const std::pair<QString, QString> cases[] = {
        {"T1", "\"T1\""}, {"", "\"\""}, {"Tab\"Q", "\"Tab\"\"Q\""}, {"\"", "\"\"\"\""},
        {"O'X", "\"O'X\""}, {"a\n--b", "\"a\n--b\""},
    };
    for (const auto& [name, quoted] : cases)
        EXPECT_EQ(Functions::quoteIdentifier(name), quoted) << name.toStdString();
}

// Script forms never carry a line break, so a runner that splits at lines
// starting with "//" or "--" cannot cut inside them.
TEST(Functions, ScriptQuotingKeepsEveryNameAndLiteralOnItsLine)
{
    // A name without a line break keeps the plain quoted form. One with a break changes to
    // U&"...", where the break is written as \000A or \000D; a backslash starts an escape there
    // and so must be doubled, while quotes are doubled as before.
    const std::pair<QString, QString> names[] = {
        {"T1", "\"T1\""}, {"a\"b", "\"a\"\"b\""}, {"a\n//b", "U&\"a\\000A//b\""},
        {"x\\\"\r", "U&\"x\\\\\"\"\\000D\""}, {"[x];", "\"[x];\""},
    };
    for (const auto& [name, quoted] : names)
        EXPECT_EQ(Functions::quoteIdentifierForScript(name), quoted) << name.toStdString();
    const std::pair<QString, QString> literals[] = {
        {"", "''"}, {"it's", "'it''s'"}, {"a\\b", "'a\\b'"},
        {"it's\n--x\\", "E'it''s\\n--x\\\\'"}, {"a\r\tb" + QString(QChar(1)), "E'a\\r\\tb\\u0001'"},
    };
    for (const auto& [value, quoted] : literals)
        EXPECT_EQ(Functions::quoteLiteralForScript(value), quoted) << value.toStdString();
}

TEST(Functions, ReplaceKeepsTheLength)
{
    QString text = "a\r\nb\tc\n\rd";
    Functions::replaceTabAndCR(text);
    // CR and LF are replaced one by one, so a CR LF pair leaves two blanks.
    EXPECT_EQ(text, "a  b c  d");

    QString controls = chr(0) + "x" + chr(31) + "\r\n" + chr(127);
    Functions::replaceNonChars(controls);
    // Code 127 stays; the codes replaced here all lie below 32.
    EXPECT_EQ(controls, " x   " + chr(127));

    QString sql = "a--b--c";
    Functions::replace(sql, "--", "//");
    EXPECT_EQ(sql, "a//b//c");
    QString shorter = "xabyab";
    Functions::replace(shorter, "ab", "Z");
    // The replacement is written over the start of the match and the rest stays: "ab" with "Z"
    // becomes "Zb". An empty search text or an empty replacement therefore changes nothing.
    EXPECT_EQ(shorter, "xZbyZb");
    QString unchanged = "abc";
    Functions::replace(unchanged, "", "x");
    Functions::replace(unchanged, "b", "");
    EXPECT_EQ(unchanged, "abc");
}

TEST(Functions, CaptionsSkipAndWhiteSpace)
{
    EXPECT_EQ(Functions::makeCaption("\t \r\nSELECT\nx", 100), "SELECT x");
    EXPECT_EQ(Functions::makeCaption("\r\n \t\r\nab", 100), "ab");
    // The limit includes the dots: of 12 characters 7 remain, plus "..." makes 10. A text of
    // exactly 10 is not cut.
    EXPECT_EQ(Functions::makeCaption("123456789012", 10), "1234567...");
    EXPECT_EQ(Functions::makeCaption("1234567890", 10), "1234567890");

    // The prefix is removed as often as it repeats; an empty prefix has to end at once with the
    // text unchanged.
    EXPECT_EQ(Functions::skip("ababc", "ab"), "c");
    EXPECT_EQ(Functions::skip("abc", ""), "abc");

    EXPECT_EQ(Functions::stripWS(" a b\tc \r\n"), "abc");
    EXPECT_EQ(Functions::simplifyWS("a  \t b"), "a b");
    // A run of several white space characters becomes one blank, but the lone line break between b
    // and c stays, and the ends are not trimmed.
    EXPECT_EQ(Functions::simplifyWS(" a\r\n\r\nb\nc "), " a b\nc ");
}

TEST(Functions, NumberHalvesAndExtremes)
{
    // The low word is read as a signed 16-bit number, so 65535 gives -1. The negative inputs to
    // the word and byte functions in this test give 0, not their bit pattern.
    EXPECT_EQ(Functions::loWord(65535), -1);
    EXPECT_EQ(Functions::loWord(65536), 0);
    EXPECT_EQ(Functions::loWord(-1), 0);
    EXPECT_EQ(Functions::loWord(1033), 1033);
    EXPECT_EQ(Functions::hiWord(65536), 1);
    // 98304 is one and a half times 65536; the high word is cut to 1, not rounded.
    EXPECT_EQ(Functions::hiWord(98304), 1);
    EXPECT_EQ(Functions::hiWord(-65536), 0);
    EXPECT_EQ(Functions::loByte(200), 200);
    EXPECT_EQ(Functions::loByte(256), 0);
    EXPECT_EQ(Functions::loByte(-5), 0);
    EXPECT_EQ(Functions::max(3, -4), 3);
    EXPECT_EQ(Functions::min(3, -4), -4);
}

TEST(Functions, IsStatementSupportedRefusesConnectAndCommitRelease)
{
    const QString connectText = "Please use menu File/Connect to create a connection.";
    const QString disconnectText = "Please use menu File/Disconnect to release the connection.";
    struct Case {
        QString statement;
        bool supported;
        QString message;  // empty: no message box
    };
    // CONNECT is matched as a prefix in any case, so "CoNnEcTion" is refused too, but a leading
    // blank lets it through. COMMIT RELEASE allows white space before and between its words, yet
    // not a semicolon after them. An empty text or one of blanks is refused without a box, while
    // tab and line break alone pass.
    const Case cases[] = {
        {"connect sysdba", false, connectText},
        {"CoNnEcTion", false, connectText},
        {" connect", true, {}},
        {"commit   work\r\nrelease", false, disconnectText},
        {"COMMIT RELEASE", false, disconnectText},
        {"\tcommit\trelease", false, disconnectText},
        {"COMMIT RELEASE;", true, {}},
        {"COMMIT", true, {}},
        {"COMMIT WORK", true, {}},
        {"", false, {}},
        {"   ", false, {}},
        {"\t\r\n", true, {}},
        {"SELECT 1", true, {}},
    };
    for (const Case& c : cases) {
        ScopedScriptedPrompt scripted;
        // Queued for every row, though rows without a message leave it unused.
        scripted.answer(PromptAnswer::Ok);
        EXPECT_EQ(Functions::isStatementSupported(c.statement), c.supported) << c.statement.toStdString();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(scripted.records().isEmpty()) << c.statement.toStdString();
            continue;
        }
        ASSERT_EQ(scripted.records().size(), 1) << c.statement.toStdString();
        const PromptRecord& box = scripted.records().first();
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.title, "");
        EXPECT_EQ(box.icon, PromptIcon::NoIcon);
        EXPECT_EQ(box.buttons, PromptButtons::Ok);
    }
}

TEST(Functions, TimeDiffInEachFormat)
{
    struct Case {
        const char* format;
        const char* start;
        const char* end;
        QString expected;
    };
    // An end earlier than the start is taken as the next day: 23:59:59.500 to 00:00:00.250 is
    // 0.750 seconds. The long format picks sec, min or h by the size of the difference. "m" and
    // "s" count the boundaries crossed, so 10:00:59 to 10:01:00 is 1 min, and 08:30:10.999 to
    // 10:15:00 is 6290 sec, the start's milliseconds being ignored.
    const Case cases[] = {
        {"hh:mm:ss.xxx", "10:00:00.500", "10:00:02.250", "01.750 sec"},
        {"hh:mm:ss.xxx", "10:00:00.000", "10:05:03.004", "05:03.004 min"},
        {"hh:mm:ss.xxx", "08:30:00.000", "10:15:00.000", "01:45:00.000 h"},
        {"hh:mm:ss.xxx", "10:00:00.000", "10:00:00.000", "00.000 sec"},
        {"hh:mm:ss.xxx", "23:59:59.500", "00:00:00.250", "00.750 sec"},
        {"hh:mm:ss.xxx", "23:00:00.000", "01:30:00.000", "02:30:00.000 h"},
        {"m", "10:00:59.000", "10:01:00.000", "1 min"},
        {"m", "08:30:10.000", "10:15:00.000", "105 min"},
        {"m", "23:59:00.000", "00:01:00.000", "2 min"},
        {"s", "10:00:59.000", "10:01:00.000", "1 sec"},
        {"s", "08:30:10.999", "10:15:00.000", "6290 sec"},
        {"s", "23:59:59.000", "00:00:01.000", "2 sec"},
    };
    for (const Case& c : cases) {
        ScopedScriptedPrompt scripted;
        const QVariant diff = Functions::timeDiff(c.format, c.start, c.end);
        EXPECT_EQ(diff.toString(), c.expected) << c.format << " " << c.start << " " << c.end;
        EXPECT_TRUE(scripted.records().isEmpty());
    }
    EXPECT_FALSE(Functions::timeDiff("H", "10:00:00.000", "10:00:01.000").isValid());
}

TEST(Functions, TimeDiffReportsWhatItCannotCompute)
{
    struct Case {
        const char* format;
        const char* start;
        const char* end;
        const char* errorLines;
    };
    // Ten hours are 36000 seconds, which "s" reports as an overflow, whereas the 6290 seconds of
    // the previous test still fit. An empty time is a type mismatch, just like a malformed one.
    const Case cases[] = {
        {"s", "00:00:00.000", "10:00:00.000", "Error No:\t6\r\nError:\tOverflow"},
        {"hh:mm:ss.xxx", "10:00:xx.000", "10:00:01.000", "Error No:\t13\r\nError:\tType mismatch"},
        {"m", "", "10:00:01.000", "Error No:\t13\r\nError:\tType mismatch"},
    };
    for (const Case& c : cases) {
        ScopedScriptedPrompt scripted;
        EXPECT_FALSE(Functions::timeDiff(c.format, c.start, c.end).isValid());
        ASSERT_EQ(scripted.records().size(), 1);
        EXPECT_EQ(scripted.records().first().text,
                  QString("Module:\tTessaryUtil.Functions\r\nFunction:\tTimeDiff\r\n") + c.errorLines);
    }
}

TEST(Functions, TimeStamps)
{
    // The argument counts milliseconds since midnight, here 32703007.
    EXPECT_EQ(timeStamp(((9 * 60 + 5) * 60 + 3) * 1000 + 7), "09:05:03.007");
    EXPECT_EQ(timeStampWithOffset((12 * 3600 + 1) * 1000, 1500), "11:59:59.500");
    // The offset is subtracted, and 500 - 1000 = -500 wraps round to the end of the day before.
    EXPECT_EQ(timeStampWithOffset(500, 1000), "23:59:59.500");
    // The current time has no fixed value to compare with, so just the shape is checked.
    const QRegularExpression stamp("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$");
    EXPECT_TRUE(stamp.match(Functions::getTime()).hasMatch());
    EXPECT_TRUE(stamp.match(Functions::getTimeWithOffset(1500)).hasMatch());
}

TEST(Functions, Utf8ArraysAreNulPadded)
{
    // The array has six bytes for each UTF-16 unit plus one: 1 for an empty text, 7 for one unit,
    // 13 for two.
    EXPECT_EQ(Functions::getUtf8FromString(""), bytes({0}));
    EXPECT_EQ(Functions::getUtf8FromString("ab"), bytes({97, 98, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Functions::getUtf8FromString(QString(QChar(0xE9))), bytes({0xC3, 0xA9, 0, 0, 0, 0, 0}));
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QByteArray expected = emoji.toUtf8();
    // The emoji is one character but two UTF-16 units, so its four bytes are padded to 13.
    expected.append(QByteArray(13 - expected.size(), '\0'));
    EXPECT_EQ(Functions::getUtf8FromString(emoji), expected);

    // Reading ends at the first pair of zero bytes, which the padding supplies for any text that
    // is not empty.
    EXPECT_EQ(Functions::getStringFromUtf8(bytes({97, 98, 0, 0})), "ab");
    EXPECT_EQ(Functions::getStringFromUtf8(bytes({0, 0})), "");
    EXPECT_EQ(Functions::getStringFromUtf8(bytes({0})), "");
    EXPECT_EQ(Functions::getStringFromUtf8(bytes({97, 98, 99})), "ab") << "without a zero pair two bytes are read";
    EXPECT_EQ(Functions::getStringFromUtf8(bytes({97, 0})), "a");
    EXPECT_EQ(Functions::getStringFromUtf8(QByteArray()), "");
    // The null QString comes back empty, which compares equal to it.
    for (const QString& text : {QString(), QString("SELECT 'x'"), QString::fromUtf8("Grüße, ÉTÉ, 日本語"), emoji})
        EXPECT_EQ(Functions::getStringFromUtf8(Functions::getUtf8FromString(text)), text) << text.toStdString();
}

TEST(Functions, PlatformAndProcesses)
{
    EXPECT_EQ(Functions::getPlatformID(), WinNT351_40_2000);
    EXPECT_EQ(Functions::getVersion(), "");
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(buildVersion()).hasMatch()) << buildVersion().toStdString();
    // The test program counts itself, and the upper-case path shows that case is ignored. Further
    // instances may be running, so the check sets just a lower bound.
    EXPECT_GE(Functions::getInstancecount(QCoreApplication::applicationFilePath().toUpper()), 1);
    EXPECT_EQ(Functions::getInstancecount("/no/such/program"), 0);
    EXPECT_EQ(Functions::getRegBasicKey(), "Software\\Tarnis\\Tarnis Nodrix\\Applications\\KX\\");
}
