#pragma once

#include <QString>

namespace TessaryUtil {
class Registry;
}

namespace Moravel {

// The list of the ten recent sessions, as the main window uses it. Entry 0
// is the most recent; an entry exists when its user name is not empty.
class RecentSessions {
public:
    static constexpr int size = 10;

    virtual ~RecentSessions() = default;

    // The registry object and the version sub key under which the list lives.
    virtual void setRegFunctions(TessaryUtil::Registry& registry) = 0;
    virtual void setAppVersion(const QString& version) = 0;
    virtual void loadConnections() = 0;
    virtual void saveConnections() = 0;
    // The menu caption of an entry; empty for a missing one.
    virtual QString getCaption(int index) = 0;
    // The entry's user, password, database and server node.
    virtual void getLRU(int index, QString& uid, QString& pwd, QString& database, QString& server) = 0;
    // Removes the entry and moves the later ones up; nothing is written.
    virtual void RemoveLRU(int index) = 0;
    // Writes empty values for all ten stored entries and empties the list.
    virtual void clearLRUList() = 0;
    // Puts the session at the top of the list (moving it when it is there).
    virtual void addLRU(const QString& driver, const QString& uid, const QString& pwd, const QString& database,
                        const QString& server) = 0;
    // Whether the list keeps passwords; applyPasswordOption blanks them when
    // it does not.
    virtual void setSavePassWord(bool save) = 0;
    virtual void applyPasswordOption() = 0;
};

// The list until the recent-sessions code exists: always empty.
class NoRecentSessions : public RecentSessions {
public:
    void setRegFunctions(TessaryUtil::Registry&) override {}
    void setAppVersion(const QString&) override {}
    void loadConnections() override {}
    void saveConnections() override {}
    QString getCaption(int) override { return {}; }
    void getLRU(int, QString&, QString&, QString&, QString&) override {}
    void RemoveLRU(int) override {}
    void clearLRUList() override {}
    void addLRU(const QString&, const QString&, const QString&, const QString&, const QString&) override {}
    void setSavePassWord(bool) override {}
    void applyPasswordOption() override {}
};

}  // namespace Moravel
