/*
 * Checks the session object: the shared members it hands out, its flags, the splitting of catalog
 * drag texts, the type name tables and the collection of drag payloads. Tests that build a
 * GlobalInfo first force the spreadsheet answer, because the constructor asks the probe and keeps
 * what it says. Where a message is expected, or must not appear, a scripted prompt records it
 * instead of showing it. The desktop probe is run by itself against a temporary directory.
 */
#include "management/session/globalinfo.h"
#include "management/session/spreadsheetprobe.h"
#include "management/session/storedfilecontent.h"
#include "management/session/userprofile.h"

#include "dblayer/connections.h"
#include "util/hourglass.h"
#include "util/prompt.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TessaryMan;
using TessaryUtil::ScopedScriptedPrompt;

namespace {

// Stands between the fields here and not behind the last one. The first join in a text wraps it in
// QString, since a plain literal and a QChar do not add up to a string.
const QChar sep(4);

// Forces the spreadsheet answer for the life of the object.
class ForcedSpreadsheet {
public:
    // setProbe hands back the probe it replaces, which is kept for the destructor.
    explicit ForcedSpreadsheet(bool available)
        : previous_(SpreadsheetProbe::setProbe([available] { return available; }))
    {
    }
    // Forced answers can nest as long as they end in reverse order, which block scope gives.
    ~ForcedSpreadsheet() { SpreadsheetProbe::setProbe(previous_); }

private:
    std::function<bool()> previous_;
};

}  // namespace

TEST(GlobalInfoTest, MembersAreMadeOnceAndNewWithEachSession)
{
    ForcedSpreadsheet none(false);
    GlobalInfo first;
    const auto conMan = first.conMan();
    const auto profile = first.userProfile();
    const auto payloads = first.dragObjects();
    const auto hourglass = first.hourglass();
    ASSERT_TRUE(conMan && profile && payloads && hourglass);
    EXPECT_EQ(hourglass->state(), TessaryUtil::kxHourglassOff);
    // The getters must return the same pointer on every call, so callers share one instance per
    // session.
    EXPECT_EQ(first.hourglass(), hourglass);
    EXPECT_EQ(first.conMan(), conMan);
    EXPECT_EQ(first.userProfile(), profile);
    EXPECT_EQ(first.dragObjects(), payloads);

    // The first session and the pointers taken from it are still alive, so an equal address here
    // could only mean real sharing and not reused memory.
    GlobalInfo second;
    EXPECT_NE(second.conMan(), conMan);
    EXPECT_NE(second.userProfile(), profile);
    EXPECT_NE(second.dragObjects(), payloads);
    EXPECT_NE(second.hourglass(), hourglass);
}

TEST(GlobalInfoTest, FlagsKeepWhatWasLastWritten)
{
    ForcedSpreadsheet none(false);
    GlobalInfo info;
    // The starting values matter as much as the setters: nothing is cancelled or loaded, and auto
    // commit is 0.
    EXPECT_FALSE(info.disconnectCanceled());
    EXPECT_FALSE(info.systemtablesLoaded());
    EXPECT_FALSE(info.saveTessaryObjectCanceled());
    EXPECT_EQ(info.autoCommit(), 0);
    info.setSaveTessaryObjectCanceled(true);
    info.setDisconnectCanceled(true);
    EXPECT_TRUE(info.saveTessaryObjectCanceled());
    EXPECT_TRUE(info.disconnectCanceled());
}

TEST(GlobalInfoTest, SpreadsheetAnswerIsFixedWhenTheObjectIsMade)
{
    ScopedScriptedPrompt prompt;
    // Held by pointer so that the object outlives the block in which the answer is forced to true.
    std::unique_ptr<GlobalInfo> with;
    {
        ForcedSpreadsheet available(true);
        with = std::make_unique<GlobalInfo>();
    }
    ForcedSpreadsheet none(false);
    // The probe now says no, yet the older object still answers yes, so the answer was stored at
    // construction and is not asked again.
    EXPECT_TRUE(with->excelEnabled());
    EXPECT_FALSE(GlobalInfo().excelEnabled());
    // A missing spreadsheet is no reason for a message while the object is being made.
    EXPECT_TRUE(prompt.records().isEmpty());
}

TEST(GlobalInfoTest, DesktopProbeFindsAnXlsxHandlerInTheXdgDirectories)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // All four variables are redirected, so neither the user's nor the system's desktop entries
    // and default applications can influence the answer.
    const QByteArray names[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"};
    std::vector<QByteArray> saved;
    for (const QByteArray& name : names) {
        // qgetenv returns a null array for an unset variable and an empty one for a variable set
        // to nothing. The restoring loop relies on that difference.
        saved.push_back(qgetenv(name.constData()));
        qputenv(name.constData(), QFile::encodeName(dir.filePath(QString::fromLatin1(name))));
    }
    // None of the redirected directories exists yet, and the probe must take that as no handler.
    EXPECT_FALSE(SpreadsheetProbe::desktopHasXlsxHandler());

    // Desktop entries are looked up in the applications directory below a data directory.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("XDG_DATA_DIRS/applications")));
    QFile entry(dir.filePath("XDG_DATA_DIRS/applications/sheets.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The xlsx type stands second in the MimeType list, so the probe has to search the list and
    // not just compare the whole value.
    entry.write("[Desktop Entry]\nType=Application\nExec=sheets %f\n"
                "MimeType=text/csv;application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;\n");
    // Closing writes the buffered text to disk before the probe reads the file.
    entry.close();
    EXPECT_TRUE(SpreadsheetProbe::desktopHasXlsxHandler());

    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (saved[i].isNull())
            qunsetenv(names[i].constData());
        else
            qputenv(names[i].constData(), saved[i]);
    }
}

TEST(GlobalInfoTest, CatalogDragTextsAreReadFieldByField)
{
    ForcedSpreadsheet none(false);
    GlobalInfo info;
    struct Case {
        QString text;
        bool result;
        QString owner, name;
        CvItemType type;
    };
    // The type is the number in the third field; later fields are ignored and blanks around the
    // number are accepted, as in the case with 6. A text without separators becomes the owner as a
    // whole. In the last case a property stands where the type is expected, so the type stays
    // cmUnknown and the 16 is not looked at.
    const Case cases[] = {
        {"\"SCOTT\"" + QString(sep) + "\"EMP\"" + sep + "1", true, "SCOTT", "EMP", cmTable},
        {"\"SCOTT\"" + QString(sep) + "\"EMP\"" + sep + "27" + sep + "ignored", true, "SCOTT", "EMP", cmTrigger},
        {QString(), false, "", "", cmUnknown},
        {"\"whole text\"", true, "whole text", "", cmUnknown},
        {"X" + QString(sep) + "\"\"" + sep + "2", true, "X", "", cmView},
        {"ABC" + QString(sep) + "\"N\"" + sep + " 6 ", true, "B", "N", cmSynonym},
        {"\"S\"" + QString(sep) + "\"I\"" + sep + "\"P\"" + sep + "16", true, "S", "I", cmUnknown},
    };
    for (const Case& c : cases) {
        // No case expects these starting values, so an output left untouched shows up. The empty
        // text returns false and must still clear all three.
        QString owner = "old", name = "old";
        CvItemType type = cmSchema;
        EXPECT_EQ(info.splitCatalogDragInfo(c.text, owner, name, type), c.result) << c.text.toStdString();
        EXPECT_EQ(owner, c.owner) << c.text.toStdString();
        EXPECT_EQ(name, c.name) << c.text.toStdString();
        EXPECT_EQ(type, c.type) << c.text.toStdString();
    }
}

TEST(GlobalInfoTest, TheExtendedReaderTakesAPropertyBeforeTheType)
{
    ForcedSpreadsheet none(false);
    GlobalInfo info;
    QString owner, name, property;
    CvItemType type = cmUnknown;
    // Here the third field is the property and the fourth the type, so 16 arrives as cmIndex,
    // where the plain reader gave cmUnknown for a text of this shape.
    ASSERT_TRUE(info.splitCatalogDragInfoEx("\"S\"" + QString(sep) + "\"T\"" + sep + "\"IDX\"" + sep + "16", owner,
                                            name, property, type));
    EXPECT_EQ(QStringList({owner, name, property}), QStringList({"S", "T", "IDX"}));
    EXPECT_EQ(type, cmIndex);
    // A three-field text puts the type into the property.
    ASSERT_TRUE(info.splitCatalogDragInfoEx("\"S\"" + QString(sep) + "\"T\"" + sep + "1", owner, name, property,
                                            type));
    EXPECT_EQ(property, "1");
    // The variable still held cmIndex from the first call, so a missing fourth field resets it.
    EXPECT_EQ(type, cmUnknown);
}

TEST(GlobalInfoTest, ATypeBeyondThirtyTwoBitsIsReported)
{
    ForcedSpreadsheet none(false);
    ScopedScriptedPrompt prompt;
    GlobalInfo info;
    QString owner, name;
    CvItemType type = cmUnknown;
    // Owner and name are stored before the number fails to convert, so they are filled in although
    // the call returns false.
    EXPECT_FALSE(info.splitCatalogDragInfo("\"S\"" + QString(sep) + "\"T\"" + sep + "9999999999", owner, name, type));
    EXPECT_EQ(owner, "S");
    EXPECT_EQ(name, "T");
    // Stops the test when nothing was recorded, since the next line takes the first record.
    ASSERT_EQ(prompt.records().size(), 1);
    EXPECT_TRUE(prompt.records()[0].text.contains("Function:\tSplitCatalogDragInfo\r\n"));
}

TEST(GlobalInfoTest, ColumnTypeNamesMapExactly)
{
    using namespace TessaryDBL;
    // Names are compared with case and blanks, so char and "CHAR " give 0 like an unknown name.
    // INT and INTEGER share 7, SMALLINT and SMALLINTEGER share 8.
    const std::pair<const char*, int> types[] = {
        {"CHAR", 1},     {"VARCHAR", 2},  {"LONG", 3},       {"BOOLEAN", 4},       {"FIXED", 5},
        {"FLOAT", 6},    {"INT", 7},      {"INTEGER", 7},    {"SMALLINT", 8},      {"SMALLINTEGER", 8},
        {"DATE", 9},     {"TIME", 10},    {"TIMESTAMP", 11}, {"LONGFILE", 12},     {"char", 0},
        {"CHAR ", 0},    {"", 0},         {"NUMERIC", 0}};
    for (const auto& [name, type] : types)
        EXPECT_EQ(GlobalInfo::getColumnType(name), type) << name;
    // UNICODE gives 0, the same result as an unknown code name.
    const std::pair<const char*, int> codes[] = {
        {"ASCII", 1}, {"BYTE", 2}, {"EBCDIC", 3}, {"UNICODE", 0}, {"ascii", 0}, {"", 0}};
    for (const auto& [name, code] : codes)
        EXPECT_EQ(GlobalInfo::getColumnCodeType(name), code) << name;
}

TEST(GlobalInfoTest, PayloadsComeBackInOrderAndAClearLeavesOldHoldersAlone)
{
    ForcedSpreadsheet none(false);
    GlobalInfo info;
    auto content = std::make_shared<StoredFileContent>();
    ASSERT_TRUE(info.addStoredFileContent(content));
    ASSERT_TRUE(info.addTableObject(0, "\"S\"" + QString(sep) + "\"T\"" + sep + "1", DBOTable));
    QObject row;
    // The column text travels in the Tag property of the row object. Its fifth field, 2, leads to
    // the reference name S.T_1, and its seventh, 7, to the column type.
    row.setProperty("Tag", "\"S\"" + QString(sep) + "\"T\"" + sep + "1" + sep + "x" + sep + "2" + sep + "\"C\"" +
                               sep + "7" + sep + "1");
    ASSERT_TRUE(info.addColumnObject(0, nullptr, &row));
    ASSERT_TRUE(info.addStoredDragObject("key", "owner", "name", fileTypeStatement));

    const auto payloads = info.dragObjects();
    ASSERT_EQ(payloads->count(), 4);
    // Items are counted from 1, in the order in which they were added.
    EXPECT_EQ(payloads->item(1), content);
    EXPECT_EQ(dynamic_cast<StoredFileContent*>(payloads->item(2).get()), nullptr);
    const auto* table = dynamic_cast<TableObject*>(payloads->item(2).get());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->format(), DBOTable);
    const auto* column = dynamic_cast<VIQColumn*>(payloads->item(3).get());
    ASSERT_TRUE(column);
    EXPECT_EQ(column->format(), DBOColumn);
    // The payload points at the caller's own object, not at a copy of it.
    EXPECT_EQ(column->column(), &row);
    EXPECT_EQ(column->tableRefName(), "S.T_1");
    EXPECT_EQ(column->columnName(), "C");
    EXPECT_EQ(column->brivaneColType(), 7);
    const auto* stored = dynamic_cast<StoredDragObject*>(payloads->item(4).get());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->format(), DBOStoredObject);
    EXPECT_EQ(stored->storedObjectKey(), "key");
    EXPECT_EQ(stored->fileType(), fileTypeStatement);

    ASSERT_TRUE(info.clearDragObjects());
    EXPECT_EQ(info.dragObjects()->count(), 0);
    // Clearing puts a new collection in place and does not empty the old one, so a holder from
    // before, such as a drag still in progress, keeps its four items.
    EXPECT_NE(info.dragObjects(), payloads);
    EXPECT_EQ(payloads->count(), 4);
}

TEST(GlobalInfoTest, TheSpreadsheetObjectIsObsolete)
{
    ForcedSpreadsheet none(false);
    ScopedScriptedPrompt prompt;
    GlobalInfo info;
    EXPECT_EQ(info.excelApplication(), nullptr);
    info.setExcelApplication(nullptr);
    // The getter and the setter each show the message once.
    ASSERT_EQ(prompt.records().size(), 2);
    for (const auto& record : prompt.records()) {
        EXPECT_EQ(record.text, "Property not valid anymore");
        EXPECT_EQ(record.icon, TessaryUtil::PromptIcon::NoIcon);
        EXPECT_TRUE(record.title.isEmpty());
    }
}
