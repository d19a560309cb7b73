/*
 * Writes calls down as lines of text that a test can compare, and keeps just enough state for the
 * caller to go on. Openers pass their arguments through record(), while the other fakes append to
 * their own lists directly. What a call reports back is either fixed or read from public fields
 * set beforehand, such as connectSucceeds and cancels.
 */
#include "fakes.h"

#include "shell/shellvalues.h"

#include "management/session/globalinfo.h"

#include <QWidget>

namespace ShellTest {

namespace {

QString flag(bool value)
{
    return value ? "1" : "0";
}

// Only whether the value is set reaches the text, so two different connections look the same. The
// type need only be testable in a condition.
template <typename Object>
QString object(const Object& value, const char* name)
{
    return value ? QString::fromLatin1(name) : QStringLiteral("-");
}

}  // namespace

// Arguments are joined without quoting, so a comma inside a text looks like a separator, and an
// empty text leaves nothing between its commas: {"a", "", "1"} gives name(a,,1).
void RecordingOpeners::record(const QString& name, const QStringList& arguments)
{
    calls << name + "(" + arguments.join(',') + ")";
}

void RecordingOpeners::openNewSQLDialog(std::int32_t autoCommit, const QString& text)
{
    record("openNewSQLDialog", {QString::number(autoCommit), text});
}
void RecordingOpeners::showDirectSQLAutoCommitOff(std::shared_ptr<TessaryDBL::Connection> connection)
{
    // The text says only that a connection came; the list keeps the pointer itself for comparison.
    // A null one is appended too, which keeps the list in step with this opener's recorded calls.
    // The entry shares ownership, so it keeps the connection alive.
    directConnections << connection;
    record("showDirectSQLAutoCommitOff", {object(connection, "connection")});
}
void RecordingOpeners::openSQLDialog(Content content)
{
    record("openSQLDialog", {object(content, "content")});
}
void RecordingOpeners::openNewFormDialog(Table table)
{
    record("openNewFormDialog", {object(table, "table")});
}
void RecordingOpeners::openNewVisualQuery(Table table)
{
    record("openNewVisualQuery", {object(table, "table")});
}
void RecordingOpeners::openFormDialog(Content content)
{
    record("openFormDialog", {object(content, "content")});
}
void RecordingOpeners::openVisualQuery(Content content)
{
    record("openVisualQuery", {object(content, "content")});
}
void RecordingOpeners::openNewTableDefinition(const QString& owner, const QString& table)
{
    record("openNewTableDefinition", {owner, table});
}
void RecordingOpeners::openAlterTableDefinition(const QString& name, const QString& owner,
                                                TessaryMan::CvItemType type)
{
    record("openAlterTableDefinition", {name, owner, QString::number(type)});
}
void RecordingOpeners::showTableDefinition(const QString& name, const QString& owner, TessaryMan::CvItemType type)
{
    record("showTableDefinition", {name, owner, QString::number(type)});
}
void RecordingOpeners::openStoredTableDefinition(Content content)
{
    record("openStoredTableDefinition", {object(content, "content")});
}
void RecordingOpeners::openNewViewDefinition(Content content)
{
    record("openNewViewDefinition", {object(content, "content")});
}
void RecordingOpeners::openViewDefinition(const QString& name, const QString& owner, bool asNew)
{
    record("openViewDefinition", {name, owner, flag(asNew)});
}
void RecordingOpeners::openIndexDefinition(const QString& name, const QString& owner, const QString& table,
                                           bool asNew)
{
    // Texts keep the order of the signature, which differs between openers: here the name precedes
    // the owner, while openTriggerDefinition() puts the owner first.
    record("openIndexDefinition", {name, owner, table, flag(asNew)});
}
void RecordingOpeners::openSynonymDefinition(const QString& name, const QString& owner, bool asNew)
{
    record("openSynonymDefinition", {name, owner, flag(asNew)});
}
void RecordingOpeners::openSequenceDefinition(const QString& name, const QString& owner, bool asNew)
{
    record("openSequenceDefinition", {name, owner, flag(asNew)});
}
void RecordingOpeners::openDBProcInfo(const QString& owner, const QString& name)
{
    record("openDBProcInfo", {owner, name});
}
void RecordingOpeners::openTriggerDefinition(const QString& owner, const QString& name, const QString& table)
{
    record("openTriggerDefinition", {owner, name, table});
}
void RecordingOpeners::showContent(const QString& owner, const QString& name)
{
    record("showContent", {owner, name});
}
void RecordingOpeners::showUser(const QString& owner, const QString& name)
{
    record("showUser", {owner, name});
}
void RecordingOpeners::showUserGroup(const QString& owner, const QString& name)
{
    record("showUserGroup", {owner, name});
}
void RecordingOpeners::showSchema(const QString& owner, const QString& name, const QString& property)
{
    record("showSchema", {owner, name, property});
}
void RecordingOpeners::showResults(const Moravel::ResultList& results, const QString& caption, std::int32_t mode,
                                   const QString& startTime, const QString& endTime)
{
    // Only the number of results is recorded, not what they hold: two results with caption C, mode
    // 0 and empty times give showResults(2,C,0,,).
    record("showResults", {QString::number(results.size()), caption, QString::number(mode), startTime, endTime});
}
void RecordingOpeners::execute(QWidget& window)
{
    record("execute", {window.objectName()});
}

// The callback runs before connected is assigned, so it sees the state from before this call and
// can still choose the outcome through connectSucceeds. A failed attempt also ends an earlier
// connection, since the result overwrites connected.
bool FakeSessions::connect()
{
    calls << "connect";
    if (onConnect)
        onConnect();
    connected = connectSucceeds;
    return connectSucceeds;
}

// cancel is written only when the disconnect is refused, so the caller must pass it in as false. A
// refusal leaves the session connected; a call without a connection is logged and changes nothing
// else.
void FakeSessions::disconnect(bool& cancel)
{
    calls << "disconnect";
    if (!connected)
        return;
    if (disconnectCancels) {
        cancel = true;
        return;
    }
    connected = false;
}

// An index past the last entry yields an empty caption. The password is left out: u/p/d/s becomes
// User=u;DB=d;Node=s.
QString FakeRecentSessions::getCaption(int index)
{
    if (index >= entries.size())
        return {};
    const QStringList parts = entries.at(index).split('/');
    return "User=" + parts.value(0) + ";DB=" + parts.value(2) + ";Node=" + parts.value(3);
}

void FakeRecentSessions::getLRU(int index, QString& uid, QString& pwd, QString& database, QString& server)
{
    calls << QString("getLRU(%1)").arg(index);
    // value() gives an empty string for a missing entry or part, so an index outside the list
    // empties all four outputs.
    const QStringList parts = entries.value(index).split('/');
    uid = parts.value(0);
    pwd = parts.value(1);
    database = parts.value(2);
    server = parts.value(3);
}

void FakeRecentSessions::RemoveLRU(int index)
{
    calls << QString("RemoveLRU(%1)").arg(index);
    // The index must name an existing entry; those behind it move down by one.
    entries.removeAt(index);
}

void FakeRecentSessions::clearLRUList()
{
    calls << "clearLRUList";
    entries.clear();
}

void FakeRecentSessions::addLRU(const QString& driver, const QString& uid, const QString& pwd,
                                const QString& database, const QString& server)
{
    calls << "addLRU(" + driver + ")";
    // getLRU() splits the entry at each slash, so no part may contain one. Removing equal entries
    // before the prepend moves a known login to the front instead of listing it twice; with
    // another password it counts as a new entry. The driver appears in the log only.
    const QString entry = uid + "/" + pwd + "/" + database + "/" + server;
    entries.removeAll(entry);
    entries.prepend(entry);
}

void RecordingCatalogPane::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    calls << "setGlobalInfo(" + object(globalInfo, "globalInfo") + ")";
}

void RecordingCatalogPane::setConnection(std::shared_ptr<TessaryDBL::Connection> given)
{
    // Logged before the move, which leaves given empty and would make the text read "-".
    calls << "setConnection(" + object(given, "connection") + ")";
    connection = std::move(given);
}

void RecordingCatalogPane::setTinyMode(bool tinyMode)
{
    calls << "setTinyMode(" + flag(tinyMode) + ")";
}

bool RecordingCatalogPane::loadCatalog(const QString& user, const QString& filter, ItemsToLoad itemToLoad)
{
    calls << "loadCatalog(" + user + "," + filter + "," + QString::number(itemToLoad) + ")";
    return true;
}

bool RecordingCatalogPane::setNodeInfo(const QString& nodeInfo, bool restore)
{
    calls << "setNodeInfo(" + nodeInfo + "," + flag(restore) + ")";
    return true;
}

RecordingControl::RecordingControl()
{
    setObjectName(QStringLiteral("ctlRecording"));
}

RecordingControl::~RecordingControl() = default;

void RecordingControl::setGlobalInfo(std::shared_ptr<TessaryMan::GlobalInfo> globalInfo)
{
    calls << QString("globalInfo(%1)").arg(globalInfo ? "set" : "-");
}

void RecordingControl::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    calls << QString("connection(%1)").arg(connection ? "set" : "-");
    heldConnection = std::move(connection);
}

void RecordingControl::setStoredFileContent(Content content)
{
    calls << QString("storedFileContent(%1)").arg(content ? "set" : "-");
}

RecordingControl::Content RecordingControl::storedFileContent()
{
    calls << "storedFileContent";
    return nullptr;
}

void RecordingControl::setAppVersion(std::int32_t version)
{
    calls << QString("appVersion(%1)").arg(version);
}

void RecordingControl::setCallingWindow(QWidget* window)
{
    calls << QString("callingWindow(%1)").arg(window ? window->objectName() : "-");
}

// Nothing is written to cancel unless the control refuses, so the caller's starting value stands
// for consent. Without a session there is no global info to mark, and the refusal then shows in
// cancel alone.
void RecordingControl::queryUnload(int& cancel, int unloadMode)
{
    calls << QString("queryUnload(%1)").arg(unloadMode);
    if (!cancels)
        return;
    cancel = 1;
    if (const auto& globalInfo = Moravel::shell().sessionGlobalInfo)
        globalInfo->setDisconnectCanceled(true);
}

void RecordingControl::setAutoSuppose(std::shared_ptr<TessaryCCon::ASObject> suggestions)
{
    calls << QString("autoSuppose(%1)").arg(suggestions ? "set" : "-");
}

}  // namespace ShellTest
