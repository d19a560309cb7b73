#pragma once

#include "shell/recentsessions.h"

#include "scramble/ctpw.h"

#include <QString>

#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace TessaryUtil {
class Registry;
}

namespace Moravel {

// One remembered session: user, password (plain while in memory), database
// and server node. It reads and writes itself in one open registry key; the
// password is stored scrambled as "C_PWD". Errors are reported with the
// source "Tessary.LRUConnection".
class LRUConnection {
public:
    QString uid() const { return uid_; }
    void setUid(const QString& uid) { uid_ = uid; }
    QString pwd() const { return pwd_; }
    void setPwd(const QString& pwd) { pwd_ = pwd; }
    QString database() const { return database_; }
    void setDatabase(const QString& database) { database_ = database; }
    QString dbServer() const { return dbServer_; }
    void setDbServer(const QString& dbServer) { dbServer_ = dbServer; }
    void setRegFunctions(TessaryUtil::Registry* registry) { registry_ = registry; }

    // The entry keeps no driver: both say "Property not used." and reading
    // gives "".
    QString driver() const;
    void setDriver(const QString& driver);

    // Whether user, database and server node equal those of `other`, letter
    // case included; when they do, `other` takes this entry's password.
    bool isEqual(LRUConnection& other) const;

    // Fills the entry from the open key. False, with the entry empty, only
    // for a present but blank "UID". `legacyPassword` tells whether an older
    // "PWD" value gave the password (the next save replaces it).
    bool ReadConnection(std::int32_t key, bool* legacyPassword = nullptr);
    // Deletes "PWD", writes "C_PWD" (a password that cannot be scrambled so
    // that it comes back exactly is stored as ""), "UID", "SERVERDB" and
    // "SERVERNODE", and empties the entry. True when the last write worked.
    bool WriteConnection(std::int32_t key);

private:
    // A string value that exists and can be read; false otherwise.
    bool readText(std::int32_t key, const QString& name, QString& value) const;
    void clear();

    QString uid_;
    QString pwd_;
    QString database_;
    QString dbServer_;
    TessaryUtil::Registry* registry_ = nullptr;
    TessaryCt::CTPW scrambler_;
};

// The ten recent sessions below "LRUConnections[\<appVersion>]\Connection0"
// to "Connection9" of the application key; place 0 is the most recent.
// Errors are reported with the source "Tessaary.LRUConnections" and end the
// operation with its default.
class LRUConnections : public RecentSessions {
public:
    static constexpr int places = RecentSessions::size;

    LRUConnections();

    void setRegFunctions(TessaryUtil::Registry& registry) override;
    void setAppVersion(const QString& version) override;
    QString appVersion() const { return appVersion_; }
    std::int16_t count() const { return count_; }
    bool savePassWord() const { return savePassWord_; }
    void setSavePassWord(bool save) override { savePassWord_ = save; }
    bool initialized() const { return initialized_; }
    bool dirty() const { return dirty_; }

    // Prepares the ten keys (creating missing ones with empty values) and
    // reads the entries up to the first blank user name.
    void loadConnections() override;
    // Writes every entry when the list changed since it was loaded. Another
    // program may have saved the list meanwhile: then its list, as stored
    // now, takes this program's changes in the order they were made, so
    // that the sessions of both stay. Read and write hold the settings file.
    void saveConnections() override;
    // Empties the list and writes empty values, the scrambled password
    // included, into the ten keys.
    void clearLRUList() override;
    void addLRU(const QString& driver, const QString& uid, const QString& pwd, const QString& database,
                const QString& server) override;
    // Puts a session on top; false while the list is not prepared. Text in
    // double quotes at both ends loses them.
    bool putOnTop(const QString& uid, const QString& pwd, const QString& database, const QString& server);
    // Removes the entry and moves the later ones up; the next save writes it.
    void RemoveLRU(int index) override;
    void applyPasswordOption() override;
    void getLRU(int index, QString& uid, QString& pwd, QString& database, QString& server) override;
    // "User=<uid>;DB=<database>;Node=<server>", or "" for an entry without user.
    QString getCaption(int index) override;
    bool getPWD(int index, QString& pwd);

private:
    // One change this program made to the list since reading it.
    struct Change {
        enum Kind { PutOnTop, Remove, ForgetPasswords };
        Kind kind = PutOnTop;
        QString uid, pwd, database, server;
    };

    QString keyPath(int place) const;
    bool isPlace(int index) const { return initialized_ && index >= 0 && index < places; }
    void renewEntry(int place);
    bool prepareKeys();
    // Opens the key of `place`, creating it when `create` allows; 0 on failure.
    std::int32_t openKey(int place, std::uint32_t access, bool create, bool* created = nullptr) const;
    void writeEmptyValues(std::int32_t key) const;
    // Reads the entries up to the first blank user name; the keys are prepared.
    void readEntries(bool* legacyPassword = nullptr);
    // The stored texts of the ten keys: what tells whether another program
    // saved the list since this one read it.
    QStringList storedTexts() const;
    std::unique_ptr<LRUConnection> entryOf(const Change& change) const;
    // Makes this program's changes, in their order, on the entries read.
    void replayChanges();

    std::array<std::unique_ptr<LRUConnection>, places> entries_;
    std::int16_t count_ = 0;
    bool savePassWord_ = false;
    QString appVersion_;
    TessaryUtil::Registry* registry_ = nullptr;
    bool initialized_ = false;
    bool dirty_ = false;
    std::vector<Change> changes_;
    QStringList readTexts_;
};

}  // namespace Moravel
