/*
 * Checks the shell's registry-backed settings in three states: key missing, key present without
 * the value, and value stored. The fixture's helper writes through the Registry class itself, so
 * the getters also meet values that the setters would not produce, while the setters are checked
 * by reading back. Both sides work on the one settings file that TESSARY_REGISTRY names.
 */
#include "shell/registrysettings.h"

#include "util/functions.h"
#include "util/registry.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

using namespace Moravel;
using namespace TessaryUtil;

namespace {

// Each test starts from an empty settings file and writes what it needs
// underneath the helpers.
class ShellRegistry : public ::testing::Test {
protected:
    void SetUp() override { QFile::remove(qEnvironmentVariable("TESSARY_REGISTRY")); }

    // Writes up to two values under one key; an empty optional leaves that kind out. The
    // ASSERT_TRUE returns from this helper alone, so when createKey fails the test is marked as
    // failed but the caller goes on.
    static void store(const QString& subKey, const QString& name, std::optional<QString> text,
                      std::optional<std::int32_t> number = std::nullopt)
    {
        Registry registry;
        std::int32_t key = 0, disposition = 0;
        const QString path = Functions::getRegBasicKey() + subKey;
        ASSERT_TRUE(registry.createKey(HKEY_CURRENT_USER, path, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, key,
                                       disposition));
        if (text)
            registry.setValueString(key, name, *text);
        if (number)
            registry.setValueLong(key, name, *number);
        registry.closeKey(path, key);
    }
};

TEST_F(ShellRegistry, AFreshProfileRemovesFailedSessionsShowsPanesAndHasNoSizes)
{
    EXPECT_TRUE(removeFailedConnectAttempts());
    EXPECT_TRUE(getVisible(catalogManagerKey));
    EXPECT_EQ(getRegistryLongValue(catalogManagerKey, "Width"), 0);
    EXPECT_FALSE(readNoTimeOut());
}

TEST_F(ShellRegistry, AKeyWithoutTheValueReadsFalseAndMinusOne)
{
    // The unrelated value named Other makes the key exist without the value asked for. That flips
    // the answers of a fresh profile: the flags turn false and the number becomes -1 instead of 0.
    store(remFailedConKey, "Other", QString("1"));
    store(statusWindowKey, "Other", std::nullopt, 1);
    EXPECT_FALSE(removeFailedConnectAttempts());
    EXPECT_FALSE(getVisible(statusWindowKey));
    EXPECT_EQ(getRegistryLongValue(statusWindowKey, "Height"), -1);
}

TEST_F(ShellRegistry, VisibleIsTrueOnlyForTheNumberOne)
{
    const struct {
        std::int32_t stored;
        bool visible;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        store(catalogManagerKey, "Visible", std::nullopt, c.stored);
        EXPECT_EQ(getVisible(catalogManagerKey), c.visible) << c.stored;
    }
    setVisible(catalogManagerKey, true);
    EXPECT_TRUE(getVisible(catalogManagerKey));
    setVisible(catalogManagerKey, false);
    EXPECT_FALSE(getVisible(catalogManagerKey));
}

TEST_F(ShellRegistry, RemFailedConIsReadTrimmedAsABooleanToken)
{
    const struct {
        const char* stored;
        bool remove;
    } cases[] = {{" 1 ", true}, {"1", true}, {"0", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        store(remFailedConKey, "RemFailedCon", QString(c.stored));
        EXPECT_EQ(removeFailedConnectAttempts(), c.remove) << c.stored;
    }
    setRemoveFailedConnectAttempts(true);
    EXPECT_TRUE(removeFailedConnectAttempts());
}

TEST_F(ShellRegistry, NumbersAndTheNoTimeOutFlagRoundTripAndCreateTheirKeys)
{
    // The settings file is still empty here, so the setter has to create the key before it can
    // write.
    setRegistryLongValue(statusWindowKey, "Height", 2345);
    EXPECT_EQ(getRegistryLongValue(statusWindowKey, "Height"), 2345);

    writeNoTimeOut(false);
    EXPECT_FALSE(readNoTimeOut());
    writeNoTimeOut(true);
    EXPECT_TRUE(readNoTimeOut());
    store(noTimeOutKey, "NoTimeOut", QString(" 1 "));
    EXPECT_TRUE(readNoTimeOut());
}

}  // namespace
