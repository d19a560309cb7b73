/*
 * Checks how a StoredFileContent is turned into one text of eleven fields and read back. Each
 * field is closed by character 30, and any such character inside a part is escaped on writing.
 * Reading takes the fields off the front of the caller's string and sets each one as it goes, so a
 * failed read leaves the earlier fields changed. The version is the last field and is compared
 * with appVersion, which is not part of the text. The stored icon can also be found from the first
 * bytes alone, without reading the object.
 */
#include "management/session/storedfilecontent.h"

#include "util/prompt.h"

#include <gtest/gtest.h>

using namespace TessaryMan;
using TessaryUtil::PromptIcon;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

const QChar rs(30);

// Closes each value with the separator but escapes nothing, so the tests can spell out the raw
// text, including forms the writer itself would not produce.
QString fields(const QStringList& values)
{
    QString text;
    for (const QString& value : values)
        text += value + rs;
    return text;
}

// A content whose every field differs from a new object's.
StoredFileContent filled()
{
    StoredFileContent content;
    content.setStoredIcon(cmStoredVIQ);
    content.setFileType(fileTypeVisualQuery);
    content.setSqlData(QStringLiteral("SELECT *\r\nFROM \"T\"\r\n-- 'x'\n"));
    // The literal is split because a hex escape takes in every hex digit after it: "\x01b" would
    // be one character, not code 1 and a "b".
    content.setTableData(QString::fromLatin1("a\x01" "b\x02" "c\x03" "d\x04" "e\x05" "f\x06"));
    // Every separator level, CR LF, the escape character alone and before the
    // letters that follow it when escaped.
    const QString dle(QChar(16));
    // The explicit length of 8 matters: the last run of characters starts with a zero, where
    // fromLatin1 would otherwise stop and return nothing.
    content.setJoinData(QString(QChar(30)) + QStringLiteral("R") + QChar(31) + QStringLiteral("0") + dle +
                        QStringLiteral("D\r\n") + dle + QStringLiteral("R") + dle + dle + QChar(30) + QChar(30) +
                        QString::fromLatin1("\0\x01\x02\x03\x04\x05\x06\t", 8) + QChar(31));
    content.setViewData(QStringLiteral("1") + QChar(31) + QStringLiteral("0") + QChar(31) + QChar(16));
    content.setLinkData(QStringLiteral("\t tabs and blanks \t"));
    content.setAutoCommit(0);
    content.setSqlMode(4);
    content.setIsoLevel(8);
    // Lower than the default appVersion of 72200, so the value differs from a new object's and is
    // still accepted on reading.
    content.setVersion(72100);
    return content;
}

// Covers the eleven fields of the text; appVersion and fileName are not written, so the caller
// checks them separately.
void expectEqual(const StoredFileContent& a, const StoredFileContent& b)
{
    EXPECT_EQ(a.storedIcon(), b.storedIcon());
    EXPECT_EQ(a.fileType(), b.fileType());
    EXPECT_EQ(a.sqlData(), b.sqlData());
    EXPECT_EQ(a.tableData(), b.tableData());
    EXPECT_EQ(a.joinData(), b.joinData());
    EXPECT_EQ(a.viewData(), b.viewData());
    EXPECT_EQ(a.linkData(), b.linkData());
    EXPECT_EQ(a.autoCommit(), b.autoCommit());
    EXPECT_EQ(a.sqlMode(), b.sqlMode());
    EXPECT_EQ(a.isoLevel(), b.isoLevel());
    EXPECT_EQ(a.version(), b.version());
}

}  // namespace

TEST(StoredFileContentTest, ANewObjectWritesItsDefaultsInTextOrder)
{
    // The order is icon, file type, the five texts, auto commit, the two modes and the version.
    // Empty texts still take up a field each.
    EXPECT_EQ(StoredFileContent().getObjectToBuffer(),
              fields({"0", "0", "", "", "", "", "", "1", "1", "2", "72200"}));
}

TEST(StoredFileContentTest, EveryFieldComesBackUnchangedWhateverItsPartsHold)
{
    const StoredFileContent original = filled();
    QString text = original.getObjectToBuffer();
    // One separator per field makes eleven, although the join data alone holds several of the same
    // character.
    EXPECT_EQ(text.count(rs), 11) << "a separator inside a part must not reach the text";

    StoredFileContent read;
    ASSERT_TRUE(read.setObjectFromBuffer(text));
    EXPECT_TRUE(text.isEmpty());
    expectEqual(read, original);
    // The text carried version 72100, yet appVersion keeps its own default.
    EXPECT_EQ(read.appVersion(), 72200);
    EXPECT_TRUE(read.fileName().isEmpty());
}

TEST(StoredFileContentTest, TextsOfEarlierVersionsReadAsTheyAlwaysDid)
{
    // Code 31 separates the controls' own tokens, Booleans among them.
    const QChar us(31);
    const QChar dle(16);
    // These parts hold unescaped control characters. Code 31 must pass through as it is, and code
    // 16 before an "x" or at the end of a part is no escape and must stay.
    const QString parts[] = {
        QStringLiteral("1") + us + QStringLiteral("0") + us,
        us + QStringLiteral("1") + us + QStringLiteral("0"),
        QStringLiteral("a") + us + QStringLiteral("x") + us,
        dle + QStringLiteral("x") + dle,
    };
    for (const QString& part : parts) {
        // The part stands in two places, and auto commit is "0" against a default of 1, so a part
        // that swallowed or split a field would show in the later values.
        QString text = fields({"13", "1", part, "", "", part, "", "0", "1", "2", "72200"});
        StoredFileContent content;
        ASSERT_TRUE(content.setObjectFromBuffer(text));
        EXPECT_EQ(content.sqlData(), part);
        EXPECT_EQ(content.viewData(), part);
        EXPECT_EQ(content.storedIcon(), cmStoredDSQL);
        EXPECT_EQ(content.autoCommit(), 0);
    }
}

TEST(StoredFileContentTest, ANewerVersionIsRefusedWithAMessage)
{
    ScopedScriptedPrompt prompt;
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    // The version is one above the default appVersion, the smallest that is refused.
    QString text = fields({"15", "5", "sql", "", "", "view", "", "1", "1", "2", "72201"});
    StoredFileContent content;
    EXPECT_FALSE(content.setObjectFromBuffer(text));
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].text, QStringLiteral("- 23070 Cannot open newer stored object version (72201) "));
    EXPECT_EQ(prompt.records()[0].icon, PromptIcon::Critical);
    EXPECT_TRUE(prompt.records()[0].title.isEmpty());
    // Everything was read all the same.
    EXPECT_EQ(content.version(), 72201);
    EXPECT_EQ(content.viewData(), QStringLiteral("view"));
    EXPECT_EQ(content.fileType(), fileTypeQueryByExample);
}

TEST(StoredFileContentTest, VersionsUpToAppVersionAreAccepted)
{
    ScopedScriptedPrompt prompt;
    // Only an upper limit applies: the limit itself passes, and so does a negative number.
    for (const char* version : {"72200", "1", "-5"}) {
        QString text = fields({"13", "1", "", "", "", "", "", "1", "1", "2", version});
        StoredFileContent content;
        EXPECT_TRUE(content.setObjectFromBuffer(text)) << version;
    }
    StoredFileContent raised;
    // The limit belongs to the object, so raising it lets in the 72201 refused above.
    raised.setAppVersion(80000);
    QString text = fields({"13", "1", "", "", "", "", "", "1", "1", "2", "72201"});
    EXPECT_TRUE(raised.setObjectFromBuffer(text));
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST(StoredFileContentTest, PartialReadsKeepWhatWasReadAndSayNothing)
{
    ScopedScriptedPrompt prompt;
    struct Case {
        QString text;
        CvItemType icon;      // expected afterwards
        QString sqlData;
        std::int32_t autoCommit;
    };
    // Each text breaks off at a different field. "abc" stops at the icon, so nothing is set; an
    // empty file type leaves the icon 13 but never reaches "x"; an empty auto commit keeps its
    // default 1. The last two fail only at the version, one missing and one not a number, so auto
    // commit is already 0.
    const Case cases[] = {
        {QString(), cmUnknown, QString(), 1},
        {fields({"abc", "1", "x", "", "", "", "", "0", "1", "2", "72200"}), cmUnknown, QString(), 1},
        {fields({"13", "", "x"}), cmStoredDSQL, QString(), 1},
        {fields({"13", "1", "x", "", "", "", "", "", "1", "2", "72200"}), cmStoredDSQL, "x", 1},
        {fields({"13", "1", "x", "", "", "", "", "0", "4", "8"}), cmStoredDSQL, "x", 0},
        {fields({"13", "1", "x", "", "", "", "", "0", "4", "8", "1.5e"}), cmStoredDSQL, "x", 0},
    };
    for (const Case& c : cases) {
        QString text = c.text;
        StoredFileContent content;
        EXPECT_FALSE(content.setObjectFromBuffer(text)) << c.text.toStdString();
        EXPECT_EQ(content.storedIcon(), c.icon);
        EXPECT_EQ(content.sqlData(), c.sqlData);
        EXPECT_EQ(content.autoCommit(), c.autoCommit);
        EXPECT_EQ(content.version(), 72200);
    }
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST(StoredFileContentTest, NumericFieldsAcceptBlanksAndSignsAndLeaveTheRestToTheCaller)
{
    QString text = fields({" 7 ", "-1", "", "", "", "", "", "+1", "1.5", "2.5", "72200"}) + QStringLiteral("more");
    StoredFileContent content;
    ASSERT_TRUE(content.setObjectFromBuffer(text));
    EXPECT_EQ(content.storedIcon(), 7);
    EXPECT_EQ(content.fileType(), -1);
    EXPECT_EQ(content.autoCommit(), 1);
    EXPECT_EQ(content.sqlMode(), 2);   // halves go to the even neighbour
    EXPECT_EQ(content.isoLevel(), 2);
    // Reading ends at the eleventh separator and leaves what follows in the string.
    EXPECT_EQ(text, QStringLiteral("more"));
}

TEST(StoredFileContentTest, ANumberBeyondThirtyTwoBitsIsReported)
{
    ScopedScriptedPrompt prompt;
    prompt.answer(TessaryUtil::PromptAnswer::Ok);
    // 4294967296 is 2 to the power of 32. Unlike text that is no number, which fails silently, a
    // number too large is reported, and the icon read before it stays set.
    QString text = fields({"13", "4294967296", "x"});
    StoredFileContent content;
    EXPECT_FALSE(content.setObjectFromBuffer(text));
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_EQ(prompt.records()[0].title, QStringLiteral("Unexpected Error:"));
    EXPECT_EQ(prompt.records()[0].text,
              QStringLiteral("Module:\tStoredFileContent\r\nFunction:\tsetObjectFromBuffer\r\nError No:\t6\r\n"
                             "Error:\tOverflow"));
    EXPECT_EQ(content.storedIcon(), cmStoredDSQL);
}

TEST(StoredFileContentTest, TheStoredIconIsReadFromTheHeaderAlone)
{
    const QByteArray object = fields({"14", "0", "select 1", "", "", "", "", "1", "1", "2", "72200"}).toUtf8();
    struct Case {
        QByteArray head;
        std::optional<CvItemType> icon;
    };
    // The icon counts only once its separator has arrived: "14" with it gives cmStoredVIQ, "14"
    // alone gives nothing. A separator that lies after the first headerBytes bytes is not
    // considered, so a number there is not found either.
    const Case cases[] = {
        {object, cmStoredVIQ},
        {object.left(3), cmStoredVIQ},
        {object.left(2), std::nullopt},                        // the separator is not there yet
        {"not a stored object", std::nullopt},
        {QByteArray(StoredFileContent::headerBytes, ' ') + "13\x1e", std::nullopt},  // beyond the header
        {QByteArray(1024, '\0'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.head.left(40).toStdString());
        EXPECT_EQ(StoredFileContent::storedIconOf(c.head), c.icon);
    }
}
