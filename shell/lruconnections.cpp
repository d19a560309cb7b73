/*
 * Keeps a short list of recent database sessions, newest first, in numbered keys under the current
 * user's registry branch. loadConnections makes missing keys and fills the entries; putOnTop,
 * RemoveLRU and applyPasswordOption then work in memory and record each step in changes_.
 * saveConnections compares the registry with the texts it last saw there, and when they differ it
 * reads the list again and replays the recorded steps before writing. clearLRUList writes to the
 * registry at once instead. setRegFunctions has to come before loading, and adding or saving does
 * nothing until the keys have been prepared.
 */
#include "shell/lruconnections.h"

#include "shell/reporter.h"

#include "util/functions.h"
#include "util/prompt.h"
#include "util/registry.h"

#include <algorithm>

namespace Moravel {

using namespace TessaryUtil;

namespace {

constexpr char entrySource[] = "Tessary.LRUConnection";
// The source name as stored users and logs know it.
constexpr char listSource[] = "Tessaary.LRUConnections";
constexpr char propertyNotUsedText[] = "Property not used.";
// Scrambled passwords are 48 characters; a shorter text is a plain one.
constexpr qsizetype scrambledMinimum = 40;

bool isBlankUid(const QString& uid)
{
    // A name that starts with a NUL character counts as blank even when more text follows it.
    return uid.trimmed().isEmpty() || uid.startsWith(QChar(u'\0'));
}

// A user name or password written within double quotes loses them.
QString withoutQuotes(const QString& text)
{
    // More than two characters are needed, so a bare pair of quotes stays as it is. For "ab" with
    // its quotes the size is 4, and mid(1, 2) gives ab.
    if (text.size() > 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

}  // namespace

// --- one entry ---

QString LRUConnection::driver() const
{
    reporter().guard(entrySource, "Get driver", [] { messageBox(QString::fromLatin1(propertyNotUsedText)); });
    return {};
}

void LRUConnection::setDriver(const QString&)
{
    reporter().guard(entrySource, "Let driver", [] { messageBox(QString::fromLatin1(propertyNotUsedText)); });
}

// The password takes no part in the comparison. On a match it is copied from this entry into the
// other one, so the direction of the call matters: call it on the newer entry and pass the stored
// one.
bool LRUConnection::isEqual(LRUConnection& other) const
{
    return reporter().guard(entrySource, "Is Equal", [&] {
        if (uid_ != other.uid_ || database_ != other.database_ || dbServer_ != other.dbServer_)
            return false;
        other.pwd_ = pwd_;
        return true;
    }, false);
}

// Leaves value untouched when the name is missing or holds something other than a string, so
// callers may use it only after a true result.
bool LRUConnection::readText(std::int32_t key, const QString& name, QString& value) const
{
    registryTypeConstants type = REG_NONE;
    std::int32_t bytes = 0;
    if (!registry_->queryValueNull(key, name, type, bytes) || type != REG_SZ)
        return false;
    // The size is asked for in bytes, with two bytes to a UTF-16 unit, and one more unit leaves
    // room for the terminator: 20 bytes give a capacity of 11.
    std::int32_t capacity = bytes / 2 + 1;
    return registry_->queryValueString(key, name, value, capacity);
}

void LRUConnection::clear()
{
    uid_.clear();
    pwd_.clear();
    database_.clear();
    dbServer_.clear();
}

// Reads one session from an open key, which the caller closes. A blank UID gives false and an
// empty entry, which readEntries takes as the end of the list; a UID value that is missing
// altogether does not stop the read.
bool LRUConnection::ReadConnection(std::int32_t key, bool* legacyPassword)
{
    return reporter().guard(entrySource, "ReadConnection", [&] {
        clear();
        QString text;
        if (readText(key, QStringLiteral("UID"), text)) {
            if (isBlankUid(text))
                return false;
            uid_ = text;
        }
        if (readText(key, QStringLiteral("SERVERNODE"), text))
            dbServer_ = text;
        if (readText(key, QStringLiteral("SERVERDB"), text))
            database_ = text;
        // The older PWD value goes first and wins when it holds text. Only such a password sets
        // legacyPassword, which makes the list due for saving.
        if (readText(key, QStringLiteral("PWD"), text)) {
            if (text.size() >= scrambledMinimum)
                scrambler_.tessaryDeCt(text);
            pwd_ = text;
            if (legacyPassword)
                *legacyPassword = !pwd_.isEmpty();
        }
        if (pwd_.isEmpty() && readText(key, QStringLiteral("C_PWD"), text)) {
            if (text.size() >= scrambledMinimum)
                scrambler_.tessaryDeCt2(text);
            pwd_ = text;
        }
        // Four equal texts, or a password equal to the user name with no database and no server,
        // count as no session. The entry is emptied but the result stays true, so its place still
        // counts and reading goes on.
        const bool allEqual = uid_ == pwd_ && pwd_ == database_ && database_ == dbServer_;
        if (allEqual || (uid_ == pwd_ && database_.isEmpty() && dbServer_.isEmpty()))
            clear();
        return true;
    }, false);
}

bool LRUConnection::WriteConnection(std::int32_t key)
{
    return reporter().guard(entrySource, "Write Connection", [&] {
        QString password = pwd_;
        if (!password.isEmpty())
            scrambler_.tessaryCt2(password);  // a refused password becomes ""
        // The old value has to go, because ReadConnection prefers PWD and would otherwise never
        // reach the C_PWD written next.
        registry_->deleteValue(key, QStringLiteral("PWD"));
        registry_->setValueString(key, QStringLiteral("C_PWD"), password);
        registry_->setValueString(key, QStringLiteral("UID"), uid_);
        registry_->setValueString(key, QStringLiteral("SERVERDB"), database_);
        const bool written = registry_->setValueString(key, QStringLiteral("SERVERNODE"), dbServer_);
        clear();
        return written;
    }, false);
}

// --- the list ---

LRUConnections::LRUConnections()
{
    // Each place gets an object from the start, since the methods use entries_[place] without a
    // null check.
    for (int place = 0; place < places; ++place)
        entries_[place] = std::make_unique<LRUConnection>();
}

void LRUConnections::setRegFunctions(Registry& registry)
{
    registry_ = &registry;
    for (auto& entry : entries_)
        entry->setRegFunctions(registry_);
}

void LRUConnections::setAppVersion(const QString& version)
{
    appVersion_ = version;
}

// Places count from 0. With the version 1.0, place 3 ends in LRUConnections\1.0\Connection3;
// without a version that level is left out.
QString LRUConnections::keyPath(int place) const
{
    QString path = Functions::getRegBasicKey() + QStringLiteral("LRUConnections");
    if (!appVersion_.isEmpty())
        path += u'\\' + appVersion_;
    return path + QStringLiteral("\\Connection") + QString::number(place);
}

void LRUConnections::renewEntry(int place)
{
    entries_[place] = std::make_unique<LRUConnection>();
    entries_[place]->setRegFunctions(registry_);
}

// Returns 0 when there is no key; otherwise the caller must close it. A key made here is opened
// with full access whatever was asked for. created is only ever set to true, so the caller has to
// start it at false.
std::int32_t LRUConnections::openKey(int place, std::uint32_t access, bool create, bool* created) const
{
    std::int32_t key = 0;
    if (registry_->openKey(HKEY_CURRENT_USER, keyPath(place), access, key))
        return key;
    key = 0;
    std::int32_t disposition = 0;
    if (!create || !registry_->createKey(HKEY_CURRENT_USER, keyPath(place), REG_OPTION_NON_VOLATILE,
                                         KEY_ALL_ACCESS, key, disposition))
        return 0;
    if (created)
        *created = true;
    return key;
}

void LRUConnections::writeEmptyValues(std::int32_t key) const
{
    for (const char* name : {"UID", "PWD", "SERVERDB", "SERVERNODE"})
        registry_->setValueString(key, QString::fromLatin1(name), QString());
}

// Replaces the entries in memory with empty ones, so unsaved edits survive only in changes_. It
// stops at the first key it can neither open nor make, and initialized_ is set only after the last
// place.
bool LRUConnections::prepareKeys()
{
    return reporter().guard(listSource, "Init", [&] {
        for (int place = 0; place < places; ++place) {
            renewEntry(place);
            bool created = false;
            std::int32_t key = openKey(place, KEY_ALL_ACCESS, true, &created);
            if (!key)
                return false;
            // A new key gets an empty UID, which ends the list there at the next read. An existing
            // key keeps its values apart from DRIVER, which is no longer used.
            if (created)
                writeEmptyValues(key);
            else
                registry_->deleteValue(key, QStringLiteral("DRIVER"));
            registry_->closeKey(keyPath(place), key);
        }
        initialized_ = true;
        return true;
    }, false);
}

// Fills the places from 0 and stops at the first one that has no key or no valid entry, so the
// places counted in count_ have no unread gap between them. legacyPassword gathers the answers of
// the places read.
void LRUConnections::readEntries(bool* legacyPassword)
{
    count_ = 0;
    for (int place = 0; place < places; ++place) {
        std::int32_t key = openKey(place, KEY_QUERY_VALUE, false);
        if (!key)
            return;
        bool legacy = false;
        const bool read = entries_[place]->ReadConnection(key, &legacy);
        registry_->closeKey(keyPath(place), key);
        if (!read)
            return;
        count_ = std::int16_t(place + 1);
        if (legacyPassword)
            *legacyPassword = *legacyPassword || legacy;
    }
}

// Adds five texts for each place, with an empty one for a value or key that is missing. The length
// and order are therefore fixed, and two results can be compared directly to notice a change by
// another program.
QStringList LRUConnections::storedTexts() const
{
    QStringList texts;
    for (int place = 0; place < places; ++place) {
        std::int32_t key = openKey(place, KEY_QUERY_VALUE, false);
        for (const char* name : {"UID", "PWD", "C_PWD", "SERVERDB", "SERVERNODE"}) {
            QString text;
            registryTypeConstants type = REG_NONE;
            std::int32_t bytes = 0;
            if (key && registry_->queryValueNull(key, QString::fromLatin1(name), type, bytes) && type == REG_SZ) {
                std::int32_t capacity = bytes / 2 + 1;
                registry_->queryValueString(key, QString::fromLatin1(name), text, capacity);
            }
            texts << text;
        }
        if (key)
            registry_->closeKey(keyPath(place), key);
    }
    return texts;
}

void LRUConnections::loadConnections()
{
    reporter().guard(listSource, "Load Connections", [&] {
        if (!registry_)
            return;
        {
            // The keys a first start makes are written together, in one write.
            const RegistryUpdate update;
            if (!prepareKeys())
                return;
        }
        // The steps recorded so far belonged to the entries just replaced. Kept, they would be
        // replayed on the freshly read list at a later save.
        changes_.clear();
        bool legacyPassword = false;
        readEntries(&legacyPassword);
        // An older plain or first-variant password is replaced at the next save.
        dirty_ = dirty_ || legacyPassword;
        // Taken after prepareKeys, so that the keys and values this program has just made or
        // deleted do not look like another program's change.
        readTexts_ = storedTexts();
    });
}

void LRUConnections::saveConnections()
{
    reporter().guard(listSource, "Save Connections", [&] {
        if (!initialized_ || !dirty_)
            return;
        const RegistryUpdate update;
        // Read again only when another program saved meanwhile, so that a
        // password that cannot be read is not reported a second time.
        if (storedTexts() != readTexts_) {
            // prepareKeys empties the entries, readEntries brings in what the other program
            // stored, and replayChanges puts this program's own steps on top. A return here leaves
            // dirty_ and changes_ standing, so a later save tries again.
            if (!prepareKeys())
                return;
            readEntries();
            replayChanges();
        }
        std::int16_t written = 0;
        for (int place = 0; place < places; ++place) {
            std::int32_t key = openKey(place, KEY_SET_VALUE, false);
            if (!key)
                return;
            entries_[place]->setRegFunctions(registry_);
            const bool ok = entries_[place]->WriteConnection(key);
            registry_->closeKey(keyPath(place), key);
            ++written;
            if (!ok)
                break;
        }
        count_ = written;
        dirty_ = false;
        changes_.clear();
        readTexts_ = storedTexts();
    });
}

void LRUConnections::clearLRUList()
{
    reporter().guard(listSource, "Clear LRU List", [&] {
        if (!registry_)
            return;
        for (int place = 0; place < places; ++place) {
            renewEntry(place);
            std::int32_t key = openKey(place, KEY_ALL_ACCESS, true);
            if (!key)
                return;
            registry_->deleteValue(key, QStringLiteral("DRIVER"));
            writeEmptyValues(key);
            // The scrambled password goes too: a cleared list keeps no secret.
            registry_->setValueString(key, QStringLiteral("C_PWD"), QString());
            registry_->closeKey(keyPath(place), key);
        }
        initialized_ = true;
        // What came before is gone from the file as well.
        changes_.clear();
        readTexts_ = storedTexts();
    });
}

void LRUConnections::addLRU(const QString&, const QString& uid, const QString& pwd, const QString& database,
                            const QString& server)
{
    putOnTop(uid, pwd, database, server);
}

// Moves a known session to the front with its new password, or puts a new one there. The step is
// recorded with the quotes already removed, so a replay compares the same texts.
bool LRUConnections::putOnTop(const QString& uid, const QString& pwd, const QString& database,
                              const QString& server)
{
    return reporter().guard(listSource, "AddLRU", [&] {
        if (!initialized_)
            return false;
        dirty_ = true;
        const Change change{Change::PutOnTop, withoutQuotes(uid), withoutQuotes(pwd), database, server};
        changes_.push_back(change);
        auto entry = entryOf(change);
        for (int place = 0; place < count_; ++place) {
            if (entry->isEqual(*entries_[place])) {
                // Only the part up to the match turns: with A, B, C and a match at place 2 the
                // order becomes C, A, B.
                std::rotate(entries_.begin(), entries_.begin() + place, entries_.begin() + place + 1);
                return true;
            }
        }
        // The last place comes round to the front and is overwritten by the new entry, so the
        // oldest session drops out and the others move down by one.
        std::rotate(entries_.begin(), entries_.end() - 1, entries_.end());
        entries_[0] = std::move(entry);
        count_ = places;
        return true;
    }, false);
}

void LRUConnections::RemoveLRU(int index)
{
    reporter().guard(listSource, "RemoveLRU", [&] {
        if (index < 0 || index >= count_)
            return;
        const LRUConnection& entry = *entries_[index];
        // The identity must be copied before renewEntry destroys the object that entry refers to.
        // No password is needed to find the session again.
        changes_.push_back({Change::Remove, entry.uid(), {}, entry.database(), entry.dbServer()});
        // Removing place 0 of A, B, C gives B, C, A; the count falls to 2, and place 2, which now
        // holds A, is renewed.
        std::rotate(entries_.begin() + index, entries_.begin() + index + 1, entries_.begin() + count_);
        --count_;
        renewEntry(count_);
        // The user agreed to the removal: the next save writes it.
        dirty_ = true;
    });
}

std::unique_ptr<LRUConnection> LRUConnections::entryOf(const Change& change) const
{
    auto entry = std::make_unique<LRUConnection>();
    entry->setRegFunctions(registry_);
    entry->setUid(change.uid);
    entry->setPwd(change.pwd);
    entry->setDatabase(change.database);
    entry->setDbServer(change.server);
    return entry;
}

void LRUConnections::replayChanges()
{
    // Longer than ten on the way: a session removed here makes room for one
    // that the other program keeps.
    std::vector<std::unique_ptr<LRUConnection>> list;
    // The moved entries leave null pointers behind, which the last loop fills again for all
    // places.
    for (int place = 0; place < count_; ++place)
        list.push_back(std::move(entries_[place]));
    // The order of the steps counts: a session put on top after ForgetPasswords keeps its
    // password, one put there before loses it.
    for (const Change& change : changes_) {
        auto entry = entryOf(change);
        // A match takes the change's password.
        const auto same =
            std::find_if(list.begin(), list.end(), [&](const auto& other) { return entry->isEqual(*other); });
        switch (change.kind) {
        case Change::PutOnTop:
            if (same != list.end())
                std::rotate(list.begin(), same, same + 1);
            else
                list.insert(list.begin(), std::move(entry));
            break;
        case Change::Remove:
            if (same != list.end())
                list.erase(same);
            break;
        case Change::ForgetPasswords:
            for (auto& other : list)
                other->setPwd(QString());
            break;
        }
    }
    // The cut to the number of places comes only after the last step, and it drops the oldest
    // sessions at the end.
    count_ = std::int16_t(std::min<std::size_t>(list.size(), places));
    for (int place = 0; place < places; ++place) {
        if (place < count_)
            entries_[place] = std::move(list[place]);
        else
            renewEntry(place);
    }
}

void LRUConnections::applyPasswordOption()
{
    reporter().guard(listSource, "Apply Passwordoption", [&] {
        if (savePassWord_)
            return;
        // Recorded as well as applied, so that passwords read back from the registry during a
        // replay are blanked too.
        changes_.push_back({Change::ForgetPasswords, {}, {}, {}, {}});
        for (auto& entry : entries_)
            entry->setPwd(QString());
    });
}

void LRUConnections::getLRU(int index, QString& uid, QString& pwd, QString& database, QString& server)
{
    reporter().guard(listSource, "Get LRU", [&] {
        // A refused index leaves the four texts as the caller passed them, while getPWD empties
        // its text first.
        if (!isPlace(index))
            return;
        const LRUConnection& entry = *entries_[index];
        uid = entry.uid();
        pwd = entry.pwd();
        database = entry.database();
        server = entry.dbServer();
    });
}

QString LRUConnections::getCaption(int index)
{
    return reporter().guard(listSource, "Get caption", [&] {
        // A place without a user name has no caption. A filled one reads like
        // User=U1;DB=D1;Node=N1, without the password.
        if (!isPlace(index) || entries_[index]->uid().isEmpty())
            return QString();
        const LRUConnection& entry = *entries_[index];
        return QStringLiteral("User=") + entry.uid() + QStringLiteral(";DB=") + entry.database() +
               QStringLiteral(";Node=") + entry.dbServer();
    }, QString());
}

bool LRUConnections::getPWD(int index, QString& pwd)
{
    pwd.clear();
    return reporter().guard(listSource, "Get Password", [&] {
        if (!isPlace(index))
            return false;
        pwd = entries_[index]->pwd();
        return true;
    }, false);
}

}  // namespace Moravel
