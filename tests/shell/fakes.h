/*
 * Stands in for the parts around the shell, so that tests can drive it without real dialogs or a
 * database and then read what it asked for. A test sets the public fields first, lets the shell
 * call the overridden methods, and then looks at the recorded calls or the kept state. Each
 * recording object has its own list, so the order of calls between two fakes is not captured.
 * Nothing here empties a call list or resets a counter; a test interested only in later calls has
 * to clear it.
 */
#pragma once

#include "shell/catalogpane.h"
#include "shell/documentopeners.h"
#include "shell/recentsessions.h"
#include "shell/sessionprocedures.h"

#include "controls/common/documentcontrol.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ShellTest {

// Records every opener call as "name(arg,arg,...)": texts as they are,
// Booleans as 0/1, objects as "content"/"table" or "-" for none.
class RecordingOpeners : public Moravel::DocumentOpeners {
public:
    // One entry per call in order of arrival, shared by all openers, so a test can check their
    // sequence as well as their arguments.
    QStringList calls;
    // The connections handed to showDirectSQLAutoCommitOff, in order.
    QList<std::shared_ptr<TessaryDBL::Connection>> directConnections;

    void openNewSQLDialog(std::int32_t autoCommit, const QString& text) override;
    void showDirectSQLAutoCommitOff(std::shared_ptr<TessaryDBL::Connection> connection) override;
    void openSQLDialog(Content content) override;
    void openNewFormDialog(Table table) override;
    void openNewVisualQuery(Table table) override;
    void openFormDialog(Content content) override;
    void openVisualQuery(Content content) override;
    void openNewTableDefinition(const QString& owner, const QString& table) override;
    void openAlterTableDefinition(const QString& name, const QString& owner, TessaryMan::CvItemType type) override;
    void showTableDefinition(const QString& name, const QString& owner, TessaryMan::CvItemType type) override;
    void openStoredTableDefinition(Content content) override;
    void openNewViewDefinition(Content content) override;
    void openViewDefinition(const QString& name, const QString& owner, bool asNew) override;
    void openIndexDefinition(const QString& name, const QString& owner, const QString& table, bool asNew) override;
    void openSynonymDefinition(const QString& name, const QString& owner, bool asNew) override;
    void openSequenceDefinition(const QString& name, const QString& owner, bool asNew) override;
    void openDBProcInfo(const QString& owner, const QString& name) override;
    void openTriggerDefinition(const QString& owner, const QString& name, const QString& table) override;
    void showContent(const QString& owner, const QString& name) override;
    void showUser(const QString& owner, const QString& name) override;
    void showUserGroup(const QString& owner, const QString& name) override;
    void showSchema(const QString& owner, const QString& name, const QString& property) override;
    void showResults(const Moravel::ResultList& results, const QString& caption, std::int32_t mode,
                     const QString& startTime, const QString& endTime) override;
    void execute(QWidget& window) override;

private:
    // Single place where the text form is built, so a change here alters the expected strings for
    // every opener.
    void record(const QString& name, const QStringList& arguments);
};

// Session procedures with a scripted outcome.
class FakeSessions : public Moravel::SessionProcedures {
public:
    bool connected = false;
    // False by default: a test that needs a session sets it before connect(), or sets connected
    // directly to start out connected.
    bool connectSucceeds = false;
    // Takes effect only while connected; otherwise disconnect() returns before looking at it.
    bool disconnectCancels = false;
    QStringList calls;
    // Runs inside connect(), where the real procedure reads the session object.
    std::function<void()> onConnect;

    // Leaves no entry in calls, so expected lists do not depend on how often the shell asks.
    bool isConnected() override { return connected; }
    bool connect() override;
    void disconnect(bool& cancel) override;
    void showSettings() override { calls << "showSettings"; }
    void showAboutForm() override { calls << "showAboutForm"; }
};

// A recent-sessions list held in memory: entries are "uid/pwd/db/server".
class FakeRecentSessions : public Moravel::RecentSessions {
public:
    // The newest login comes first, because addLRU() prepends; index 0 is the one added last.
    QStringList entries;
    QStringList calls;

    void setRegFunctions(TessaryUtil::Registry&) override { calls << "setRegFunctions"; }
    void setAppVersion(const QString& version) override { calls << "setAppVersion(" + version + ")"; }
    // Loading and saving leave entries alone, so a test fills the list itself and nothing outlives
    // the object.
    void loadConnections() override { calls << "loadConnections"; }
    void saveConnections() override { calls << "saveConnections"; }
    QString getCaption(int index) override;
    void getLRU(int index, QString& uid, QString& pwd, QString& database, QString& server) override;
    void RemoveLRU(int index) override;
    void clearLRUList() override;
    void addLRU(const QString& driver, const QString& uid, const QString& pwd, const QString& database,
                const QString& server) override;
    // Only noted: entries keep their passwords whatever is passed here.
    void setSavePassWord(bool save) override { calls << QString("setSavePassWord(%1)").arg(save ? 1 : 0); }
    void applyPasswordOption() override { calls << "applyPasswordOption"; }
};

// A catalog pane whose focus state the test sets.
class FakeCatalogPane : public Moravel::CatalogPanePlaceholder {
public:
    bool active = false;
    // Grows by one with each call, whether or not active is set.
    int executed = 0;

    bool isActive() const override { return active; }
    void executeSelectedTessaryObject() override { ++executed; }
};

// A catalog pane that records what the session asks of it: "name(arg,...)"
// with Booleans as 0/1; it keeps the connection it was given.
class RecordingCatalogPane : public Moravel::CatalogPanePlaceholder {
public:
    QStringList calls;
    // Ownership is shared until the next setConnection() or the end of the pane, so the pane alone
    // can keep a connection alive; setting null lets go of it.
    std::shared_ptr<TessaryDBL::Connection> connection;

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    void setTinyMode(bool tinyMode) override;
    void loadTableFilterList() override { calls << "loadTableFilterList"; }
    void saveTableFilterList() override { calls << "saveTableFilterList"; }
    // Answers true with nothing loaded, as setNodeInfo() does with nothing restored, so the caller
    // sees success. The items are logged as the enumerator's number.
    bool loadCatalog(const QString& user, const QString& filter, ItemsToLoad itemToLoad) override;
    bool setNodeInfo(const QString& nodeInfo, bool restore) override;
    void clearResults() override { calls << "clearResults"; }
};

// A tool control that records what its window calls: "name(arg,...)",
// objects as "set"/"-". Its queryUnload cancels when told to, marking the
// disconnect cancelled as the real controls do.
class RecordingControl : public TessaryCCon::DocumentControl {
public:
    RecordingControl();
    ~RecordingControl() override;

    QStringList calls;
    // Left false, queryUnload() only logs the call and raises no objection to the unload.
    bool cancels = false;
    std::shared_ptr<TessaryDBL::Connection> heldConnection;

    void setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo) override;
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection) override;
    // Gives back what setConnection() stored, without an entry in calls.
    std::shared_ptr<TessaryDBL::Connection> connection() const override { return heldConnection; }
    void setStoredFileContent(Content content) override;
    // Logged, but returns null even after content was set, because setStoredFileContent() notes
    // only whether there was any.
    Content storedFileContent() override;
    void setAppVersion(std::int32_t version) override;
    void setCallingWindow(QWidget* window) override;
    void execute() override { calls << "execute"; }
    void queryUnload(int& cancel, int unloadMode) override;
    void cleanUpTables() override { calls << "cleanUpTables"; }
    void setAutoSuppose(std::shared_ptr<TessaryCCon::ASObject> suggestions) override;
    void setKeyWordList(const QString& words) override { calls << "keyWordList(" + words + ")"; }
    void clearUnsavedMark() override { calls << "clearUnsavedMark"; }
    void setHostCaption(const QString& caption) override { calls << "hostCaption(" + caption + ")"; }
};

}  // namespace ShellTest
