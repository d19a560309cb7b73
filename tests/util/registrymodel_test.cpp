/*
 * Compares a tree of registry keys and values held in memory with what the platform registry
 * stores. A Registry holds top-level keys, and each Key holds further keys and values. Data gets
 * into the store either by raw handles through `writer` or by creating one model's tree; a second
 * model that starts out empty then reads it back, so that a result cannot come from memory alone.
 * The store is a file that is removed before each test, while the tests of collections and paths
 * work on the model without any stored data.
 */
#include "util/registrymodel.h"

#include "platform/registry/registry.h"
#include "util/errorreporter.h"
#include "util/prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace TessaryUtil;

namespace {

// Runs while static objects are set up, before the first test. A path already given in
// TESSARY_REGISTRY is kept; otherwise the process id in the file name keeps test programs that run
// at the same time apart.
const bool isolated = [] {
    if (qEnvironmentVariableIsEmpty("TESSARY_REGISTRY"))
        qputenv("TESSARY_REGISTRY",
                QFile::encodeName(QDir::tempPath() + QStringLiteral("/tessary-registrymodel-test-%1.ini")
                                                         .arg(QCoreApplication::applicationPid())));
    return true;
}();

// Parent of the keys that are looked up in the store; each test puts names of its own below it.
const QString base = QStringLiteral("Software\\TessaryModel");

// GoogleTest makes a new fixture object for each test, so `registry` starts without keys and only
// the store could carry data from one test into the next.
class RegistryModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(isolated);
        PlatformRegistry::flush();
        // The file need not exist: remove then returns false, which is deliberately not asserted.
        QFile::remove(PlatformRegistry::storePath());
    }

    // Writes values and sub keys straight into the registry, outside the model.
    void plant(const QString& path, const QString& name, const QVariant& value)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on with whatever was
        // planted so far.
        std::int32_t key = 0;
        std::int32_t disposition = 0;
        ASSERT_TRUE(writer.createKey(HKEY_CURRENT_USER, path, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, key,
                                     disposition));
        // An int is stored as a number, any other valid value as its text. An invalid QVariant
        // stores nothing, so plant(path, {}, {}) just creates the key.
        if (value.typeId() == QMetaType::Int) {
            ASSERT_TRUE(writer.setValueLong(key, name, value.toInt()));
        } else if (value.isValid()) {
            ASSERT_TRUE(writer.setValueString(key, name, value.toString()));
        }
        ASSERT_TRUE(writer.closeKey(path, key));
    }

    // Names come in the order of the collection, so comparisons with the result check the order
    // too.
    QStringList valueNames(Key& key)
    {
        QStringList names;
        for (const auto& value : key.values().entries())
            names += value->name;
        return names;
    }

    // Takes a collection instead of a key, so that it serves the top-level keys of a Registry as
    // well as sub keys.
    QStringList keyNames(Keys& keys)
    {
        QStringList names;
        for (const auto& key : keys.entries())
            names += key->name();
        return names;
    }

    // Messages are recorded, never shown.
    ScopedScriptedPrompt messages;
    // `writer` is used by handle and its own tree stays empty; `registry` holds the model under
    // test.
    Registry writer;
    Registry registry;
};

// A top-level key's name is itself a path; further down, each path is the parent's path, a
// backslash and the name. Nothing is created in the registry, so the model alone must know the
// paths.
TEST_F(RegistryModelTest, PathsJoinTheNamesBelowATopLevelPath)
{
    Key& top = registry.keys().add(HKEY_CURRENT_USER, "Software\\A");
    Key& sub = top.keys().add(HKEY_CURRENT_USER, "B");
    Key& leaf = sub.keys().add(HKEY_CURRENT_USER, "C");
    EXPECT_TRUE(top.isRootKey());
    EXPECT_FALSE(sub.isRootKey());
    EXPECT_EQ(top.path(), "Software\\A");
    EXPECT_EQ(sub.path(), "Software\\A\\B");
    EXPECT_EQ(leaf.path(), "Software\\A\\B\\C");
    EXPECT_EQ(sub.parentObject(), &top);
    EXPECT_EQ(leaf.hKey(), HKEY_CURRENT_USER);
}

TEST_F(RegistryModelTest, CheckOfAMissingKeyIsSilentAndRestoresTheSettings)
{
    Key& missing = registry.keys().add(HKEY_CURRENT_USER, base + "\\Missing");
    // With both ways of reporting switched on, the missing key must still give a plain false,
    // without a message or an exception.
    registry.setRaiseErrors(true);
    ScopedScriptedPrompt scripted;
    EXPECT_FALSE(missing.check(false, false));
    EXPECT_FALSE(registry.check(true, true));
    EXPECT_TRUE(scripted.records().isEmpty());
    // showErrors is not set in this test, so true is its initial state. If check left either flag
    // off, later failures would go unnoticed.
    EXPECT_TRUE(registry.showErrors());
    EXPECT_TRUE(registry.raiseErrors());
}

TEST_F(RegistryModelTest, CreateWritesTheTreeAndQueryReadsItBack)
{
    Key& top = registry.keys().add(HKEY_CURRENT_USER, base + "\\Tree");
    top.values().add("Name", "text", REG_SZ);
    top.values().add("Count", 7, REG_DWORD);
    top.values().add("", "the default", REG_SZ);
    Key& sub = top.keys().add(HKEY_CURRENT_USER, "Sub");
    sub.values().add("Rounded", 2.5, REG_DWORD);
    ASSERT_TRUE(registry.create(true, true));
    EXPECT_TRUE(registry.check(true, true));

    Registry reader;
    Key& again = reader.keys().add(HKEY_CURRENT_USER, base + "\\Tree");
    // The reader supplies names only, in another letter case; queryValues fills in value and type.
    again.values().add("name", {}, REG_NONE);
    again.values().add("COUNT", {}, REG_NONE);
    again.keys().add(HKEY_CURRENT_USER, "Sub").values().add("Rounded", {}, REG_NONE);
    ASSERT_TRUE(reader.queryValues(true));
    EXPECT_EQ(again.values().item("Name").value, QVariant("text"));
    EXPECT_EQ(again.values().item("Name").valueType, REG_SZ);
    // Positions count from 1, so 2 is the entry added as COUNT.
    EXPECT_EQ(again.values().item(2).value, QVariant(7));
    EXPECT_EQ(again.values().item(2).valueType, REG_DWORD);
    EXPECT_EQ(again.keys().item("sub").values().item(1).value, QVariant(2));  // halves round to even
    // `again` has no entry for the default value, yet defaultValue() finds it.
    ASSERT_NE(again.defaultValue(), nullptr);
    EXPECT_EQ(again.defaultValue()->value, QVariant("the default"));
    // Zero means that no handle is open: the query closed the key it had opened.
    EXPECT_EQ(again.key(), 0);

    EXPECT_TRUE(messages.records().isEmpty());
    // The values are deleted through `top`, and `again` is not queried anew. That its
    // defaultValue() turns null shows that it looks in the registry at each call.
    EXPECT_TRUE(top.deleteValues(false));
    EXPECT_FALSE(registry.check(false, true));
    EXPECT_EQ(again.defaultValue(), nullptr);
    ASSERT_EQ(messages.records().size(), 1);
    EXPECT_EQ(messages.records()[0].text, "Error: Bad key. ");
}

TEST_F(RegistryModelTest, EnumValuesTakesTextsAndNumbersOnly)
{
    plant(base + "\\Enum", "Text", "abc");
    plant(base + "\\Enum", "Number", 7);
    std::int32_t key = 0;
    ASSERT_TRUE(writer.openKey(HKEY_CURRENT_USER, base + "\\Enum", KEY_ALL_ACCESS, key));
    const char binary[] = {1, 2, 3};
    // plant() writes only numbers and texts, so this value goes straight to the platform layer. It
    // is stored but must not become an entry: three stored values give a count of 2.
    ASSERT_EQ(PlatformRegistry::setValue(std::uint32_t(key), "Binary", 3, binary, 3), 0);
    ASSERT_TRUE(writer.closeKey("Enum", key));

    Key& model = registry.keys().add(HKEY_CURRENT_USER, base + "\\Enum");
    ASSERT_TRUE(model.enumValues());
    ASSERT_EQ(model.values().count(), 2);
    EXPECT_EQ(model.values().item("Text").value, QVariant("abc"));
    EXPECT_EQ(model.values().item("Text").valueType, REG_SZ);
    EXPECT_EQ(model.values().item("Number").value, QVariant(7));
    EXPECT_EQ(model.values().item("Number").valueType, REG_DWORD);

    // Data beyond the 1025 bytes offered ends the enumeration with false and closes the key.
    plant(base + "\\Enum", "Huge", QString(600, 'h'));
    // At two bytes a character, 600 characters take 1200 bytes, more than the 1025 offered.
    EXPECT_FALSE(model.enumValues());
    EXPECT_EQ(model.key(), 0);
}

TEST_F(RegistryModelTest, EnumKeysLoadsTheTreeOnceAndKeepsEntriesTheRegistryLacks)
{
    // Creating the deepest key also creates Load and Beta above it.
    plant(base + "\\Load\\Beta\\Deep", "V", 1);
    plant(base + "\\Load\\alpha", "W", "w");
    Key& model = registry.keys().add(HKEY_CURRENT_USER, base + "\\Load");
    model.keys().add(HKEY_CURRENT_USER, "OnlyInModel");
    ASSERT_TRUE(model.enumKeys(true, true));
    // The second load meets entries that are already there; it must neither list them twice nor
    // fail as adding a used name does.
    ASSERT_TRUE(model.enumKeys(true, true));
    // The entry added by hand keeps its place in front. The loaded ones follow sorted without
    // regard to case; by character codes Beta would come before alpha.
    EXPECT_EQ(keyNames(model.keys()), QStringList({"OnlyInModel", "alpha", "Beta"}));
    EXPECT_EQ(keyNames(model.keys().item("beta").keys()), QStringList({"Deep"}));
    EXPECT_EQ(model.keys().item("Beta").keys().item("Deep").values().item("V").value, QVariant(1));
    EXPECT_EQ(valueNames(model.keys().item("alpha")), QStringList({"W"}));
}

TEST_F(RegistryModelTest, CollectionsAreKeyedByNameWithoutRegardToCase)
{
    Keys& keys = registry.keys();
    keys.add(HKEY_CURRENT_USER, "First");
    keys.add(HKEY_CURRENT_USER, "Second");
    keys.add(HKEY_CURRENT_USER, "Third");
    EXPECT_TRUE(keys.exists("FIRST"));
    EXPECT_FALSE(keys.exists("Fourth"));
    EXPECT_FALSE(keys.exists(4));

    // A renamed entry moves to the end: First, Second, Third becomes Second, Third, Renamed.
    keys.rename(1, "Renamed");
    EXPECT_EQ(keyNames(keys), QStringList({"Second", "Third", "Renamed"}));
    keys.remove("second");
    EXPECT_EQ(keyNames(keys), QStringList({"Third", "Renamed"}));

    // Gives the number of the RuntimeError that `call` throws, or 0 when it throws none.
    auto numberOf = [](auto&& call) {
        try {
            call();
        } catch (const RuntimeError& error) {
            return error.number();
        }
        return 0;
    };
    // A name in use gives 457 even in other letter case, an unknown name 5, and a position past
    // the end 9, here the third of two entries.
    EXPECT_EQ(numberOf([&] { keys.add(HKEY_CURRENT_USER, "third"); }), 457);
    EXPECT_EQ(numberOf([&] { keys.item("Missing"); }), 5);
    EXPECT_EQ(numberOf([&] { keys.item(3); }), 9);
    // A refused rename must not have taken the entry out already, so the names are compared once
    // more.
    EXPECT_EQ(numberOf([&] { keys.rename("Third", "RENAMED"); }), 457);
    EXPECT_EQ(keyNames(keys), QStringList({"Third", "Renamed"}));

    Values& values = keys.item("Third").values();
    values.add("N", "not a number", REG_DWORD);
    // Adding the value did not check that its text fits REG_DWORD; the conversion fails only on
    // writing.
    EXPECT_EQ(numberOf([&] { values.item("n").setValue(0); }), 13);
    values.clear();
    EXPECT_EQ(values.count(), 0);
}

TEST_F(RegistryModelTest, FindKeyByPathSearchesTheTreeWithLetterCase)
{
    Key& first = registry.keys().add(HKEY_CURRENT_USER, "Software\\One");
    Key& deep = first.keys().add(HKEY_CURRENT_USER, "Two").keys().add(HKEY_CURRENT_USER, "Three");
    registry.keys().add(HKEY_CURRENT_USER, "Software\\Other");
    // The first argument says whether to search below the keys of the collection itself. The path
    // is always the full one, even when the search starts at a key, and letter case counts, unlike
    // in item() and exists().
    EXPECT_EQ(registry.findKeyByPath(true, "Software\\One\\Two\\Three"), &deep);
    EXPECT_EQ(registry.findKeyByPath(false, "Software\\One\\Two\\Three"), nullptr);
    EXPECT_EQ(registry.findKeyByPath(true, "software\\one\\two\\three"), nullptr);
    EXPECT_EQ(registry.findKeyByPath(false, "Software\\Other"), &registry.keys().item(2));
    EXPECT_EQ(first.findKeyByPath(false, "Software\\One\\Two"), &first.keys().item(1));
}

TEST_F(RegistryModelTest, RenameMovesTheWholeKeyEvenWhenTheModelWasNotLoaded)
{
    plant(base + "\\Old", "Kept", "value");
    plant(base + "\\Old\\Child", "Inner", 3);
    Key& model = registry.keys().add(HKEY_CURRENT_USER, base + "\\Old");
    // The model knows only the key's path. Kept and Child were never loaded, so the rename has to
    // take them from the registry or they would be lost with the old key.
    ASSERT_TRUE(model.rename(base + "\\New"));
    EXPECT_EQ(model.path(), base + "\\New");

    Registry reader;
    Key& moved = reader.keys().add(HKEY_CURRENT_USER, base + "\\New");
    ASSERT_TRUE(moved.enumKeys(true, true));
    EXPECT_EQ(moved.values().item("Kept").value, QVariant("value"));
    EXPECT_EQ(moved.keys().item("Child").values().item("Inner").value, QVariant(3));
    // The old path must be gone, or the rename would have been a mere copy.
    EXPECT_FALSE(reader.keys().add(HKEY_CURRENT_USER, base + "\\Old").check(false, false));
}

TEST_F(RegistryModelTest, OnlyTextsAndNumbersAreWritten)
{
    plant(base + "\\Types", {}, {});
    Key& model = registry.keys().add(HKEY_CURRENT_USER, base + "\\Types");
    model.values().add("Nothing", "x", REG_NONE);
    // setValue and checkValue work on a handle, which openKey leaves in key().
    ASSERT_TRUE(model.openKey());
    // A value of type REG_NONE is refused with false, not with an exception, and nothing is stored
    // that checkValue could find.
    EXPECT_FALSE(model.values().item("Nothing").setValue(model.key()));
    EXPECT_FALSE(model.values().item("Nothing").checkValue(model.key()));
    EXPECT_TRUE(model.closeKey());
}

}  // namespace
