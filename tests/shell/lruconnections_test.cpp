/*
 * Checks the list of recent sessions against the registry keys that hold it. A test plants values
 * or adds sessions, loads a list, and then compares both the list in memory and the single values
 * below it. The newest session sits at place 0, and loading into a new list after a save shows
 * what really persisted. A list needs its registry and version set before it is loaded.
 */
#include "shell/lruconnections.h"

#include "scramble/ctpw.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/registry.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace Moravel;
using namespace TessaryUtil;

namespace {

using Values = std::map<QString, QString>;

// Each test starts from an empty settings file; `store` and `stored` work
// underneath the list, on the keys below LRUConnections\NoVersionDep.
class RecentSessionsList : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(qEnvironmentVariable("TESSARY_REGISTRY"));
        registry.setShowErrors(false);
    }

    static QString path(int place)
    {
        // Places count from 0, so the top entry of the list is kept in Connection0.
        return Functions::getRegBasicKey() + "LRUConnections\\NoVersionDep\\Connection" + QString::number(place);
    }

    static void store(int place, const Values& values)
    {
        Registry writer;
        std::int32_t key = 0, disposition = 0;
        ASSERT_TRUE(writer.createKey(HKEY_CURRENT_USER, path(place), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, key,
                                     disposition));
        for (const auto& [name, value] : values)
            writer.setValueString(key, name, value);
        writer.closeKey(path(place), key);
    }

    // A value as stored, or nothing when the key or value is missing.
    static std::optional<QString> stored(int place, const QString& name)
    {
        Registry reader;
        reader.setShowErrors(false);
        std::int32_t key = 0;
        if (!reader.openKey(HKEY_CURRENT_USER, path(place), KEY_QUERY_VALUE, key))
            return std::nullopt;
        QString value;
        std::int32_t capacity = 256;
        const bool read = reader.queryValueString(key, name, value, capacity);
        reader.closeKey(path(place), key);
        // A stored empty text comes back as an optional that holds "", so a cleared value and a
        // missing one stay distinguishable.
        return read ? std::optional(value) : std::nullopt;
    }

    static QString scrambled(const QString& password)
    {
        // The routine changes its argument in place, so it works on a copy.
        QString text = password;
        TessaryCt::CTPW().tessaryCt2(text);
        return text;
    }

    LRUConnections& load()
    {
        // A new list replaces the old one, so its entries come from the keys alone. The version
        // set here must match the folder name in path(), or the two would look at different keys.
        list = std::make_unique<LRUConnections>();
        list->setRegFunctions(registry);
        list->setAppVersion("NoVersionDep");
        list->loadConnections();
        return *list;
    }

    QStringList captions()
    {
        QStringList shown;
        for (int place = 0; place < LRUConnections::places; ++place)
            shown << list->getCaption(place);
        // Empty places at the end are cut off, but a gap in the middle stays as "", so the
        // position of an entry can still be checked.
        while (!shown.isEmpty() && shown.last().isEmpty())
            shown.removeLast();
        return shown;
    }

    QString password(int place)
    {
        QString pwd;
        list->getPWD(place, pwd);
        return pwd;
    }

    // Each session added goes on top, so the last number ends up at place 0.
    void addNumbered(int first, int last)
    {
        for (int n = first; n <= last; ++n)
            list->addLRU("TESSARYODBC", "U" + QString::number(n), "p", "DB", "node");
    }

    Registry registry;
    std::unique_ptr<LRUConnections> list;
};

TEST_F(RecentSessionsList, AFreshUserGetsTenEmptyKeysAndNoEntry)
{
    load();
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(captions().isEmpty());
    // The comparison needs a value that exists and is empty; a missing one would be nullopt and
    // fail. Loading alone has therefore created the ten keys.
    for (int place = 0; place < LRUConnections::places; ++place)
        for (const char* name : {"UID", "PWD", "SERVERDB", "SERVERNODE"})
            EXPECT_EQ(stored(place, name), QString()) << place << name;
}

TEST_F(RecentSessionsList, LoadingStopsAtTheFirstBlankUserAndReadsAKeyWithoutOne)
{
    // Place 1 has no UID value at all: it is counted but shows no caption. Place 3 has a UID of
    // blanks, which ends the loading, so DAVE at place 4 is not read and the count is 3.
    store(0, {{"UID", "ALICE"}, {"SERVERDB", "DB1"}, {"SERVERNODE", "host"}, {"DRIVER", "old"}});
    store(1, {{"SERVERDB", "DB2"}, {"SERVERNODE", "host"}});
    store(2, {{"UID", "CAROL"}, {"SERVERDB", "DB3"}, {"SERVERNODE", "host"}});
    store(3, {{"UID", "   "}});
    store(4, {{"UID", "DAVE"}, {"SERVERDB", "DB5"}, {"SERVERNODE", "host"}});
    load();
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(captions(), QStringList({"User=ALICE;DB=DB1;Node=host", "", "User=CAROL;DB=DB3;Node=host"}));
    // Loading removes the DRIVER value from the key; no save has run yet.
    EXPECT_EQ(stored(0, "DRIVER"), std::nullopt);
}

TEST_F(RecentSessionsList, PasswordsComeFromPwdFirstAndTheNextSaveKeepsOnlyCPwd)
{
    // Both password values are present and differ, so reading "plain" shows that PWD wins over
    // C_PWD.
    store(0, {{"UID", "A"}, {"PWD", "plain"}, {"C_PWD", scrambled("other")}, {"SERVERDB", "D"}});
    store(1, {{"UID", "B"}, {"C_PWD", scrambled("secret")}, {"SERVERDB", "D"}});
    // An entry with X in these four values is treated as a blank one and gets no caption.
    store(2, {{"UID", "X"}, {"PWD", "X"}, {"SERVERDB", "X"}, {"SERVERNODE", "X"}});
    load();
    EXPECT_EQ(password(0), "plain");
    EXPECT_EQ(password(1), "secret");
    EXPECT_EQ(list->getCaption(2), "");

    list->saveConnections();  // the plain password alone makes the list dirty
    // The save moves the password into C_PWD in scrambled form and deletes PWD, and the reload
    // below gives the same password from there.
    EXPECT_EQ(stored(0, "PWD"), std::nullopt);
    EXPECT_EQ(stored(0, "C_PWD"), scrambled("plain"));
    load();
    EXPECT_EQ(password(0), "plain");
}

TEST_F(RecentSessionsList, TheSameSessionMovesToTheTopWithItsNewPassword)
{
    load();
    list->addLRU("TESSARYODBC", "A", "one", "DB", "node");
    list->addLRU("TESSARYODBC", "B", "two", "DB", "node");
    list->addLRU("TESSARYODBC", "a", "three", "DB", "node");
    list->addLRU("TESSARYODBC", "A", "four", "DB", "node");
    // After an addition the count is 10 although three places are filled, whereas after loading it
    // covers only the entries read.
    EXPECT_EQ(list->count(), 10);
    // User names compare with case, so A and a are two sessions. The second A moves the existing
    // entry up from the bottom instead of adding a fourth, and its password "four" replaces "one".
    EXPECT_EQ(captions(), QStringList({"User=A;DB=DB;Node=node", "User=a;DB=DB;Node=node",
                                       "User=B;DB=DB;Node=node"}));
    EXPECT_EQ(password(0), "four");
}

TEST_F(RecentSessionsList, AnEleventhSessionDropsTheOldest)
{
    load();
    // Eleven sessions for ten places: U11 is on top, U2 is last and U1 has dropped out.
    addNumbered(1, 11);
    const QStringList shown = captions();
    ASSERT_EQ(shown.size(), 10);
    EXPECT_EQ(shown.first(), "User=U11;DB=DB;Node=node");
    EXPECT_EQ(shown.last(), "User=U2;DB=DB;Node=node");
}

TEST_F(RecentSessionsList, QuotesAroundAUserOrPasswordGoAndUnsafePasswordsAreNotStored)
{
    // Quotes go only as a pair, so "ab" loses them while a lone leading quote stays. The last
    // three passwords, one of 19 characters, one with a leading space and one in Cyrillic, are
    // kept in the list but stored as an empty C_PWD.
    const struct {
        QString given;
        QString kept;
        QString storedPassword;
    } cases[] = {
        {"\"ab\"", "ab", scrambled("ab")},
        {"\"abc", "\"abc", scrambled("\"abc")},
        {"\"a", "\"a", scrambled("\"a")},
        {"1234567890123456789", "1234567890123456789", ""},
        {" padded", " padded", ""},
        {QString::fromUtf8("пароль"), QString::fromUtf8("пароль"), ""},
    };
    for (const auto& c : cases) {
        // Earlier cases stay in the file, but the new session goes to place 0, where the checks
        // look.
        load();
        list->addLRU("TESSARYODBC", c.given, c.given, "DB", "node");
        QString uid, pwd, database, server;
        list->getLRU(0, uid, pwd, database, server);
        EXPECT_EQ(uid, c.kept) << c.given.toStdString();
        EXPECT_EQ(pwd, c.kept) << c.given.toStdString();
        list->saveConnections();
        EXPECT_EQ(stored(0, "C_PWD"), c.storedPassword) << c.given.toStdString();
    }
}

TEST_F(RecentSessionsList, WithoutStoringPasswordsTheSaveWritesAnEmptyCPwd)
{
    load();
    list->addLRU("TESSARYODBC", "A", "secret", "DB", "node");
    list->setSavePassWord(false);
    // The option is set first and then applied to the entries already in the list. The password is
    // dropped, while the user is still saved.
    list->applyPasswordOption();
    list->saveConnections();
    EXPECT_EQ(stored(0, "C_PWD"), "");
    EXPECT_EQ(stored(0, "UID"), "A");
}

TEST_F(RecentSessionsList, ARemovedEntryStaysRemovedAtTheNextLoad)
{
    load();
    addNumbered(1, 5);
    list->saveConnections();
    load();
    // After the reload the order is U5, U4, U3, so place 2 is U3, and the entries below it move
    // up.
    list->RemoveLRU(2);
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(captions(), QStringList({"User=U5;DB=DB;Node=node", "User=U4;DB=DB;Node=node",
                                       "User=U2;DB=DB;Node=node", "User=U1;DB=DB;Node=node"}));
    // The keys still hold U3, and a save builds on what is stored, so the removal has to be
    // carried into it.
    list->saveConnections();
    load();
    EXPECT_EQ(captions(), QStringList({"User=U5;DB=DB;Node=node", "User=U4;DB=DB;Node=node",
                                       "User=U2;DB=DB;Node=node", "User=U1;DB=DB;Node=node"}));
}

TEST_F(RecentSessionsList, ClearEmptiesEveryKeyWithTheScrambledPassword)
{
    load();
    addNumbered(1, 3);
    list->saveConnections();
    load();
    // No save follows, so clearing must write to the keys by itself.
    list->clearLRUList();
    EXPECT_TRUE(captions().isEmpty());
    for (int place = 0; place < 3; ++place) {
        EXPECT_EQ(stored(place, "UID"), "");
        EXPECT_EQ(stored(place, "C_PWD"), "");
    }
    load();
    EXPECT_TRUE(captions().isEmpty());
}

// Two programs read the list at start and save it at exit, one after the
// other: the later save goes on top of what the earlier one stored, its
// removal included, and the list keeps ten entries at most.
TEST_F(RecentSessionsList, TwoProgramsSavingInTurnKeepBothSessions)
{
    load();
    addNumbered(1, 9);
    list->saveConnections();
    load();
    // Moving the list out lets the next load build a second one from the same nine entries, as
    // another program would.
    const auto first = std::move(list);
    load();
    const auto second = std::move(list);

    first->addLRU("TESSARYODBC", "A", "pa", "DB", "node");
    second->addLRU("TESSARYODBC", "B", "pb", "DB", "node");
    // With B on top, the second list runs B, U9, U8, U7, U6, U5, which puts U5 at place 5.
    second->RemoveLRU(5);  // U5, below B
    first->saveConnections();
    // The second save finds A already stored and places B above it. Together with the eight
    // remaining numbered sessions that makes exactly ten.
    second->saveConnections();

    load();
    QStringList expected = {"User=B;DB=DB;Node=node", "User=A;DB=DB;Node=node"};
    for (int n : {9, 8, 7, 6, 4, 3, 2, 1})
        expected << "User=U" + QString::number(n) + ";DB=DB;Node=node";
    EXPECT_EQ(captions(), expected);
    EXPECT_EQ(password(0), "pb");
    EXPECT_EQ(password(1), "pa");
}

TEST_F(RecentSessionsList, TheDriverPropertyIsNotUsed)
{
    ScopedScriptedPrompt prompt;
    // Setting and reading the property each raise a message, so two answers are needed. The value
    // is not kept, and reading gives an empty text.
    prompt.answer(PromptAnswer::Ok).answer(PromptAnswer::Ok);
    LRUConnection entry;
    entry.setDriver("TESSARYODBC");
    EXPECT_EQ(entry.driver(), "");
    ASSERT_EQ(prompt.records().size(), 2);
    EXPECT_EQ(prompt.records().at(0).text, "Property not used.");
    EXPECT_EQ(prompt.records().at(1).buttons, PromptButtons::Ok);
}

TEST_F(RecentSessionsList, AnUnpreparedListAddsNothing)
{
    // Neither registry nor version is set and nothing is loaded. The addition must then have no
    // effect, and the list must not count as changed.
    LRUConnections unprepared;
    unprepared.addLRU("TESSARYODBC", "A", "p", "DB", "node");
    EXPECT_FALSE(unprepared.dirty());
    EXPECT_EQ(unprepared.getCaption(0), "");
}

}  // namespace
