/*
 * Tests the Registry wrapper together with the file-backed store below it. The fixture empties the
 * store before each test and makes keys under one test root; handles are then opened, used and
 * closed through the wrapper. Several tests rewrite the store file in between, so that what they
 * read back comes from the file and not from memory. The store belongs to the whole process, and
 * so does its path, which is set from the environment before the first test runs. Failures show a
 * message only while error display is switched on, and a scripted prompt catches it.
 */
#include "util/registry.h"

#include "platform/registry/registry.h"
#include "util/prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

using namespace TessaryUtil;

namespace {

// Run outside CTest, the tests still never touch the user's settings.
const bool isolated = [] {
    // A path given from outside is left as it is. Otherwise the process number goes into the file
    // name, so that test programs running side by side do not share a store.
    if (qEnvironmentVariableIsEmpty("TESSARY_REGISTRY"))
        qputenv("TESSARY_REGISTRY",
                QFile::encodeName(QDir::tempPath() + QStringLiteral("/tessary-registry-test-%1.ini")
                                                         .arg(QCoreApplication::applicationPid())));
    return true;
}();

const QString base = QStringLiteral("Software\\TessaryTest");

// Each test gets its own Registry object, but the store behind it is shared, so SetUp has to clear
// it. Keys from makeKey() are open, and the test closes them.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(isolated);
        // The flush comes before the removal, so that a save still waiting from the test before
        // cannot bring the file back afterwards.
        PlatformRegistry::flush();
        QFile::remove(PlatformRegistry::storePath());
        // Many tests expect a call to fail; with errors shown, each of those would put up a
        // question.
        registry.setShowErrors(false);
    }

    // A fresh key below the test root, open with all rights.
    std::int32_t makeKey(const QString& name)
    {
        // Both are out parameters of createKey. Parents in `name`, as in "Case\\MixedKey", are
        // made along the way, and a failure is noted without ending the test.
        std::int32_t key = 0;
        std::int32_t disposition = 0;
        EXPECT_TRUE(registry.createKey(HKEY_CURRENT_USER, base + "\\" + name, REG_OPTION_NON_VOLATILE,
                                       KEY_ALL_ACCESS, key, disposition));
        return key;
    }

    // Makes the store read the file from disk again, as another process would.
    static void rereadFromDisk()
    {
        // Without the flush, the bytes read below could lack the latest changes.
        PlatformRegistry::flush();
        const QString path = PlatformRegistry::storePath();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        // Removing and writing again gives a new file with the same content. It gets the ordinary
        // permissions of a new QFile, so a test of the file's mode must not go through here.
        QFile::remove(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    Registry registry;
};

TEST_F(RegistryTest, FailuresShowTheTextOfTheirReturnCodeAndTheSubject)
{
    // This key gets a sub key, which makes the deleteKey case below fail. The sub key's own handle
    // is closed at once, so it is the key's existence that counts and not an open handle.
    std::int32_t key = makeKey("Codes");
    std::int32_t sub = makeKey("Codes\\Sub");
    ASSERT_TRUE(registry.closeKey("Sub", sub));
    // 64 characters and a terminator need room for 65, one more than the capacity of 64 that is
    // offered below.
    ASSERT_TRUE(registry.setValueString(key, "Long", QString(64, 'x')));
    registry.setShowErrors(true);

    struct Case {
        // Run twice, first with errors shown and then silently, so an operation must fail the same
        // way both times and change nothing that the next ones need.
        std::function<bool()> operation;
        QString text;
    };
    std::int32_t none = 0;
    std::int32_t opened = 0;
    QString text;
    std::int32_t capacity = 64;
    const Case cases[] = {
        {[&] { return registry.openKey(HKEY_CURRENT_USER, base + "\\Missing", KEY_ALL_ACCESS, opened); },
         "Error: Bad key. Software\\TessaryTest\\Missing"},
        {[&] { return registry.closeKey("Nothing open", none); }, "Error: Out of memory. Nothing open"},
        {[&] {
             // The argument works both ways: room on the way in, length on the way out. It is set
             // again because the operation is repeated later.
             capacity = 64;
             return registry.queryValueString(key, "Long", text, capacity);
         },
         "Error: More data. Long"},
        {[&] { return registry.deleteValue(key, "Absent"); }, "Error: Bad key. Absent"},
        {[&] { return registry.deleteKey(HKEY_CURRENT_USER, base + "\\Codes"); },
         "Error: RC=5. Software\\TessaryTest\\Codes"},
    };
    for (const auto& c : cases) {
        // A new script for each case, so its record count covers this one operation.
        ScopedScriptedPrompt scripted;
        scripted.answer(PromptAnswer::Ok);
        EXPECT_FALSE(c.operation()) << c.text.toStdString();
        ASSERT_EQ(scripted.records().size(), 1) << c.text.toStdString();
        EXPECT_EQ(scripted.records()[0].text, c.text);
        EXPECT_EQ(scripted.records()[0].title, QString());
        EXPECT_EQ(scripted.records()[0].icon, PromptIcon::Exclamation);
        EXPECT_EQ(scripted.records()[0].buttons, PromptButtons::Ok);
    }
    EXPECT_EQ(none, 0);

    registry.setShowErrors(false);
    // No answer is queued: with errors switched off, the same failures must only return false and
    // ask nothing.
    ScopedScriptedPrompt silent;
    for (const auto& c : cases)
        EXPECT_FALSE(c.operation());
    EXPECT_TRUE(silent.records().isEmpty());
    EXPECT_TRUE(registry.closeKey("Codes", key));
    // A successful close sets the caller's handle to 0, the value with which the "Nothing open"
    // case was refused.
    EXPECT_EQ(key, 0);
}

TEST_F(RegistryTest, TextCapacityCountsTheTerminator)
{
    std::int32_t key = makeKey("Capacity");
    // 63 characters and the terminator fill the room of 64 exactly; the next value is one
    // character longer.
    ASSERT_TRUE(registry.setValueString(key, "Fits", QString(63, 'a')));
    ASSERT_TRUE(registry.setValueString(key, "TooLong", QString(64, 'b')));
    ASSERT_TRUE(registry.setValueString(key, "Empty", ""));

    QString value;
    std::int32_t length = 64;
    EXPECT_TRUE(registry.queryValueString(key, "Fits", value, length));
    EXPECT_EQ(value, QString(63, 'a'));
    // Room goes in as characters, but the length comes back in bytes: (63 + 1) * 2 = 128.
    EXPECT_EQ(length, 128);

    // Has to be set back: the 128 left by the last query would be taken as room for 128
    // characters, and the long text would fit.
    length = 64;
    EXPECT_FALSE(registry.queryValueString(key, "TooLong", value, length));

    registryTypeConstants type = REG_NONE;
    ASSERT_TRUE(registry.queryValueNull(key, "Empty", type, length));
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(length, 2);  // only the terminator
    // Shows that an empty text is really written to the result and the old content does not stay.
    value = "stale";
    // `length` is still 2 from the query before, which as room for two characters is enough for
    // the terminator alone.
    EXPECT_TRUE(registry.queryValueString(key, "Empty", value, length));
    EXPECT_EQ(value, "");
    EXPECT_EQ(length, 2);
    EXPECT_TRUE(registry.closeKey("Capacity", key));
}

TEST_F(RegistryTest, NumbersAreFourBytesLowByteFirst)
{
    std::int32_t key = makeKey("Numbers");
    ASSERT_TRUE(registry.setValueLong(key, "Two", 2));
    ASSERT_TRUE(registry.setValueLong(key, "Negative", -5));
    // Text is stored in two-byte units, so "A" and its terminator are as long as a number and can
    // be read as one: 65 + 0 + 0 + 0 = 65.
    ASSERT_TRUE(registry.setValueString(key, "Short", "A"));  // four bytes: 'A', 0, 0, 0
    rereadFromDisk();

    std::int32_t value = 99;
    EXPECT_TRUE(registry.queryValueLong(key, "Two", value));
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(registry.queryValueLong(key, "Negative", value));
    EXPECT_EQ(value, -5);
    EXPECT_TRUE(registry.queryValueLong(key, "Short", value));
    EXPECT_EQ(value, 65);
    EXPECT_FALSE(registry.queryValueLong(key, "Missing", value));
    // A failed query sets the result to 0, so the 65 from the line before does not linger. Callers
    // who need to tell a missing value from a stored 0 must look at the return value.
    EXPECT_EQ(value, 0);

    registryTypeConstants type = REG_NONE;
    std::int32_t length = 0;
    ASSERT_TRUE(registry.queryValueNull(key, "Two", type, length));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(length, 4);
    EXPECT_TRUE(registry.closeKey("Numbers", key));
}

TEST_F(RegistryTest, NamesMatchWithoutRegardToCaseAndKeepTheirCase)
{
    std::int32_t key = makeKey("Case\\MixedKey");
    ASSERT_TRUE(registry.setValueString(key, "MixedValue", "one"));
    // Replaces the text but not the name: the enumeration below finds a single value, still called
    // "MixedValue", holding "two".
    ASSERT_TRUE(registry.setValueString(key, "MIXEDVALUE", "two"));  // the same value
    ASSERT_TRUE(registry.closeKey("MixedKey", key));
    rereadFromDisk();

    // The path differs in case at every level, including the test root, so the match cannot depend
    // on the last part alone.
    ASSERT_TRUE(registry.openKey(HKEY_CURRENT_USER, "SOFTWARE\\tessarytest\\case\\MIXEDKEY", KEY_ALL_ACCESS, key));
    QString value;
    std::int32_t length = 64;
    EXPECT_TRUE(registry.queryValueString(key, "mixedvalue", value, length));
    EXPECT_EQ(value, "two");
    QString name;
    QByteArray data(64, '\0');
    registryTypeConstants type = REG_NONE;
    EXPECT_EQ(registry.enumValue(key, 0, name, 256, type, data), ERROR_SUCCESS);
    EXPECT_EQ(name, "MixedValue");
    // Index 1 being past the end proves that the second spelling made no second value.
    EXPECT_EQ(registry.enumValue(key, 1, name, 256, type, data), ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(registry.closeKey("MixedKey", key));

    ASSERT_TRUE(registry.openKey(HKEY_CURRENT_USER, base + "\\Case", KEY_ALL_ACCESS, key));
    // The handle is now on the parent, and its sub key is listed in the spelling it was made with,
    // not the one it was last opened with.
    EXPECT_EQ(registry.enumKey(key, 0, name, 256), ERROR_SUCCESS);
    EXPECT_EQ(name, "MixedKey");
    EXPECT_TRUE(registry.closeKey("Case", key));
}

TEST_F(RegistryTest, TextsWithControlCharactersAndEdgeBlanksRoundTripThroughTheFile)
{
    // Built character by character because the set includes code 0, which would end a plain C
    // string.
    QString controls;
    for (const char16_t code : {0, 1, 2, 3, 4, 5, 6, 9, 30, 31})
        controls += QChar(code);
    // Texts that a line-based file could spoil: blanks at the edges, null characters, line ends,
    // separators and brackets, a "%41" that must not be read as an escape, characters beyond
    // ASCII, and half of a surrogate pair, which has no valid UTF-8 form.
    const QString texts[] = {
        "  edge blanks  ",
        "a" + controls + "b",
        QString(QChar(u'\0')) + "Font" + QChar(u'\0'),
        "back\\slash/and=equals;[brackets]%41\r\nline",
        QString::fromUtf8("Ümlaut ✓ 😀"),
        QString(QChar(0xD800)) + "lone surrogate",
    };
    // The control characters and edge blanks go into the value names too, so names have to survive
    // the file as well as texts.
    std::int32_t key = makeKey("Texts");
    for (int i = 0; i < int(std::size(texts)); ++i)
        ASSERT_TRUE(registry.setValueString(key, QStringLiteral(" name %1 ").arg(i) + controls, texts[i]));
    // The empty name is a value of its own, and one named "@" must not be mixed up with it in the
    // file.
    ASSERT_TRUE(registry.setValueString(key, "", "default value"));
    ASSERT_TRUE(registry.setValueString(key, "@", "at sign"));
    rereadFromDisk();

    for (int i = 0; i < int(std::size(texts)); ++i) {
        QString value;
        // Set anew on each turn, since the query overwrites it with the length in bytes.
        std::int32_t length = 2048;
        ASSERT_TRUE(registry.queryValueString(key, QStringLiteral(" name %1 ").arg(i) + controls, value, length));
        EXPECT_EQ(value, texts[i]) << i;
        // size() counts UTF-16 units, so the emoji counts as two. The first text has 15 units and
        // gives (15 + 1) * 2 = 32.
        EXPECT_EQ(length, (texts[i].size() + 1) * 2);
    }
    QString value;
    std::int32_t length = 64;
    EXPECT_TRUE(registry.queryValueString(key, "", value, length));
    EXPECT_EQ(value, "default value");
    length = 64;
    EXPECT_TRUE(registry.queryValueString(key, "@", value, length));
    EXPECT_EQ(value, "at sign");
    EXPECT_TRUE(registry.closeKey("Texts", key));
}

TEST_F(RegistryTest, KeysAreMadeWithTheirParentsAndExistWithoutValues)
{
    std::int32_t key = 0;
    std::int32_t disposition = 0;
    // Neither "Deep" nor "Er" exists yet, so one call makes the whole path. The backslash at the
    // end adds no nameless key: the second call leaves it out and still finds the same key.
    ASSERT_TRUE(registry.createKey(HKEY_CURRENT_USER, base + "\\Deep\\Er\\host/db\\", REG_OPTION_NON_VOLATILE,
                                   KEY_ALL_ACCESS, key, disposition));
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_TRUE(registry.closeKey("Deep", key));
    // The key holds no value, so this also shows that an empty key is written to the file.
    rereadFromDisk();

    ASSERT_TRUE(registry.createKey(HKEY_CURRENT_USER, base + "\\deep\\er\\HOST/DB", REG_OPTION_NON_VOLATILE,
                                   KEY_ALL_ACCESS, key, disposition));
    // The different case finds the existing key, and the disposition tells the caller that nothing
    // new was made.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    ASSERT_TRUE(registry.closeKey("Deep", key));

    // The slash stays inside the one key's name.
    ASSERT_TRUE(registry.openKey(HKEY_CURRENT_USER, base + "\\Deep\\Er", KEY_ALL_ACCESS, key));
    QString name;
    EXPECT_EQ(registry.enumKey(key, 0, name, 256), ERROR_SUCCESS);
    EXPECT_EQ(name, "host/db");
    EXPECT_EQ(registry.enumKey(key, 1, name, 256), ERROR_NO_MORE_ITEMS);
    ASSERT_TRUE(registry.closeKey("Er", key));
    // Had the slash split the name, a key "host" would exist here.
    EXPECT_FALSE(registry.openKey(HKEY_CURRENT_USER, base + "\\Deep\\Er\\host", KEY_ALL_ACCESS, key));

    // Deleting goes from the leaf up; a key with sub keys stays.
    EXPECT_FALSE(registry.deleteKey(HKEY_CURRENT_USER, base + "\\Deep\\Er"));
    EXPECT_TRUE(registry.deleteKey(HKEY_CURRENT_USER, base + "\\Deep\\Er\\host/db"));
    EXPECT_TRUE(registry.deleteKey(HKEY_CURRENT_USER, base + "\\Deep\\Er"));
    // A deleted key cannot be opened again, although its parent "Deep" is still there.
    EXPECT_FALSE(registry.openKey(HKEY_CURRENT_USER, base + "\\Deep\\Er", KEY_ALL_ACCESS, key));
}

TEST_F(RegistryTest, EnumerationListsValuesInWritingOrderAndKeysAlphabetically)
{
    std::int32_t key = makeKey("Order");
    // Written in an order that is not alphabetical, and used for values and sub keys alike, so the
    // two lists can show their different orders: zeta, Alpha, mid against Alpha, mid, zeta.
    for (const char* name : {"zeta", "Alpha", "mid"}) {
        ASSERT_TRUE(registry.setValueLong(key, name, 1));
        std::int32_t sub = makeKey(QStringLiteral("Order\\") + name);
        ASSERT_TRUE(registry.closeKey(name, sub));
    }
    rereadFromDisk();

    QStringList values;
    QStringList keys;
    QString name;
    registryTypeConstants type = REG_NONE;
    std::uint32_t index = 0;
    std::int32_t rc = 0;
    for (;; ++index) {
        // A fresh buffer for each value; 16 bytes are more than the four that a number takes.
        QByteArray data(16, '\0');
        rc = registry.enumValue(key, index, name, 256, type, data);
        if (rc != ERROR_SUCCESS)
            break;
        values += name;
    }
    // The loop stops at any code but success, so this tells the regular end of the list from
    // another failure that would cut it short.
    EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
    for (index = 0; (rc = registry.enumKey(key, index, name, 256)) == ERROR_SUCCESS; ++index)
        keys += name;
    EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(values, QStringList({"zeta", "Alpha", "mid"}));
    EXPECT_EQ(keys, QStringList({"Alpha", "mid", "zeta"}));

    // Room for a name counts its terminator.
    EXPECT_EQ(registry.enumKey(key, 0, name, 5), ERROR_MORE_DATA);
    // "Alpha" has five characters: room for 5 lacks the terminator, room for 6 is just enough.
    EXPECT_EQ(registry.enumKey(key, 0, name, 6), ERROR_SUCCESS);
    EXPECT_TRUE(registry.closeKey("Order", key));
}

TEST_F(RegistryTest, AccessRightsOfAHandleAreKept)
{
    // makeKey() opens with all rights, so the handle is closed and the key opened again with
    // fewer. The rights belong to the handle, not to the key.
    std::int32_t key = makeKey("Rights");
    ASSERT_TRUE(registry.setValueLong(key, "Flag", 1));
    ASSERT_TRUE(registry.closeKey("Rights", key));

    ASSERT_TRUE(registry.openKey(HKEY_CURRENT_USER, base + "\\Rights", KEY_QUERY_VALUE, key));
    std::int32_t value = 0;
    EXPECT_TRUE(registry.queryValueLong(key, "Flag", value));
    // A handle opened for queries only refuses the write, and one opened for setting values,
    // further down, refuses the read.
    EXPECT_FALSE(registry.setValueLong(key, "Flag", 2));
    ASSERT_TRUE(registry.closeKey("Rights", key));
    ASSERT_TRUE(registry.openKey(HKEY_CURRENT_USER, base + "\\Rights", KEY_SET_VALUE, key));
    EXPECT_TRUE(registry.setValueLong(key, "Flag", 2));
    EXPECT_FALSE(registry.queryValueLong(key, "Flag", value));
    ASSERT_TRUE(registry.closeKey("Rights", key));
}

TEST_F(RegistryTest, TheFileIsPrivateAndReplacedWhole)
{
    std::int32_t key = makeKey("Private");
    ASSERT_TRUE(registry.setValueString(key, "Password", "scrambled"));
    ASSERT_TRUE(registry.closeKey("Private", key));

    const QString path = PlatformRegistry::storePath();
    struct stat info {};
    // Asks the system for the mode bits directly, so the whole of the permissions can be compared
    // and not only single flags.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Reading and writing for the owner, nothing for the group or for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const QFileInfo file(path);
    // Looks for files named like the store with a dot and exactly six letters or digits after it,
    // the form of Qt's temporary files. Copies ending in ".damaged" do not match, as that word has
    // seven letters.
    const QStringList leftovers =
        file.dir().entryList({file.fileName() + ".*"}, QDir::Files).filter(QRegularExpression("\\.[A-Za-z0-9]{6}$"));
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(' ').toStdString();
}

TEST_F(RegistryTest, AnUnreadableFileIsReportedOnceKeptAsACopyAndLeftUntilTheNextSave)
{
    const QString path = PlatformRegistry::storePath();
    std::int32_t key = makeKey("Damage");
    // The long text gives the file some length, so that cutting it in half leaves a real beginning
    // with the rest missing.
    ASSERT_TRUE(registry.setValueString(key, "Kept", QString(200, 'k')));
    ASSERT_TRUE(registry.closeKey("Damage", key));
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray valid = original.readAll();
    original.close();

    // One file that starts out valid and breaks off, and one that was never a settings file. The
    // length 18 is given so that the array holds exactly these bytes, without the literal's
    // terminator.
    const QByteArray damages[] = {valid.left(valid.size() / 2), QByteArray("\x89PNG\r\n\x1a\n\xff\xfe garbage", 18)};
    for (const auto& damaged : damages) {
        // Copies from earlier rounds or runs have to go, since exactly one is expected below.
        for (const auto& old : QDir(QFileInfo(path).path()).entryInfoList({QFileInfo(path).fileName() + ".damaged*"}))
            QFile::remove(old.filePath());
        // Replaces the file behind the store's back, so the store has to notice the change at the
        // next access.
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();

        // New on each round, so the message count starts from zero for each damage.
        ScopedScriptedPrompt scripted;
        scripted.answer(PromptAnswer::Ok);
        // The second damage is met while the problems are held (as while the
        // program starts): the message waits for the holder's end.
        const bool held = &damaged == &damages[1];
        // An optional, so that the holder can be ended by reset() in the middle of the round
        // instead of at its closing brace.
        std::optional<HeldSettingsProblems> holder;
        if (held)
            holder.emplace();
        // Falls back to the defaults: the key is gone, and the message comes once.
        EXPECT_FALSE(registry.openKey(HKEY_CURRENT_USER, base + "\\Damage", KEY_ALL_ACCESS, key));
        // The same call again: the damage is already known, so neither a second message nor a
        // second copy may follow.
        EXPECT_FALSE(registry.openKey(HKEY_CURRENT_USER, base + "\\Damage", KEY_ALL_ACCESS, key));
        if (held) {
            EXPECT_TRUE(scripted.records().isEmpty());
            // Ending the holder is what lets the waiting message out, so it has to come before the
            // record count is checked.
            holder.reset();
        }
        ASSERT_EQ(scripted.records().size(), 1);
        const QString text = scripted.records()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("The settings file \"%1\" cannot be read: ").arg(path)))
            << text.toStdString();
        EXPECT_TRUE(text.contains("goes on with default settings")) << text.toStdString();
        EXPECT_EQ(scripted.records()[0].icon, PromptIcon::Exclamation);

        const auto copies = QDir(QFileInfo(path).path()).entryInfoList({QFileInfo(path).fileName() + ".damaged*"});
        // One copy for two failed opens.
        ASSERT_EQ(copies.size(), 1);
        EXPECT_TRUE(text.contains(copies[0].filePath())) << text.toStdString();
        QFile copy(copies[0].filePath());
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), damaged);
        // The copy can hold the same private values as the store, so neither the group nor others
        // may read it.
        EXPECT_EQ(copy.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

        // Reading leaves the file alone; the next save replaces it.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), damaged);
        file.close();
        // Making a key causes the save that replaces the damaged file; the reread then proves that
        // the new file is valid.
        key = makeKey("Fresh");
        ASSERT_TRUE(registry.closeKey("Fresh", key));
        rereadFromDisk();
        EXPECT_TRUE(registry.openKey(HKEY_CURRENT_USER, base + "\\Fresh", KEY_ALL_ACCESS, key));
        EXPECT_TRUE(registry.closeKey("Fresh", key));
        // Still the one message from the start of the round: saving over the damage and reading
        // the new file report nothing more.
        EXPECT_EQ(scripted.records().size(), 1);
    }
}

}  // namespace
