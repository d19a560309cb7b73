#pragma once

#include "dblayer/connectahead.h"
#include "dblayer/enums.h"
#include "dblayer/protocolwindow.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace TessaryDBL {

class Connection;

// The connections of one session: the connect parameters, one connection
// pool, and every Connection handed out. The first connection learns what
// the rest of the system needs to know about the database and the user.
class Connections {
public:
    Connections();
    ~Connections();
    Connections(const Connections&) = delete;
    Connections& operator=(const Connections&) = delete;

    std::intptr_t hwnd() const { return hwnd_; }
    void setHwnd(std::intptr_t window) { hwnd_ = window; }
    bool isNotExclusive() const { return multipleConnect_ && !isNIConnection_; }
    bool isResourceUser() const { return isResourceUser_; }
    int UserMode() const { return userMode_; }
    bool isConnected() const { return isConnected_; }
    QString driver() const { return driver_; }
    void setDriver(const QString& driver) { driver_ = driver; }
    QString uid() const { return uid_; }
    void setUid(const QString& uid) { uid_ = uid; }
    QString userGroup() const { return userGroup_; }
    QString pwd() const { return pwd_; }
    void setPwd(const QString& pwd) { pwd_ = pwd; }
    QString dataBase() const { return dataBase_; }
    void setDataBase(const QString& dataBase) { dataBase_ = dataBase; }
    QString dbServer() const { return dbServer_; }
    void setDbServer(const QString& dbServer) { dbServer_ = dbServer; }
    int driverIsoLevel() const { return driverIsoLevel_; }
    void setDriverIsoLevel(int level) { driverIsoLevel_ = level; }
    int driverSQLMode() const { return driverSQLMode_; }
    void setDriverSQLMode(int mode) { driverSQLMode_ = mode; }
    bool isNIConnection() const { return isNIConnection_; }
    void setTimeout(std::int32_t timeout) { timeout_ = timeout; }
    int poolingMode() const { return poolingMode_; }
    // Also creates the pool when there is none.
    void setPoolingMode(int mode);
    // Makes a new Connection (returned in every case) and connects it. A
    // later window's connection opening ahead is left to the window it was
    // opened for.
    bool getConnection(int emIsoLevel, int emSQLMode, int emAutoCommit, std::shared_ptr<Connection>& oConnection);
    // The same for the window a later connection was opened ahead for: takes
    // that one when it has these modes, and lets it go when it has others.
    bool getConnectionOpenedAhead(int emIsoLevel, int emSQLMode, int emAutoCommit,
                                  std::shared_ptr<Connection>& oConnection);
    // Starts opening, on a worker thread, the connection a later
    // getConnection (for the first connection) or getConnectionOpenedAhead
    // with these modes takes without waiting for the server;
    // only with the whole login. One already opening with the same values
    // goes on. Before the session's first connection it is that connection
    // (its isolation is the driver's own), so that it opens while the windows
    // are built. Once connected in auto commit, it asks the first
    // connection's questions about the database and the user, and runs
    // `warmUp`, keeping the rows for those questions (see
    // ConnectAhead::start). Asked again while that first connection is on
    // its way, it opens the connection of a later window, but only once the
    // first one's answer allows more connections (furtherConnectionsAhead).
    // Nothing else changes: getConnection tells and reports as ever.
    void openAhead(int isoLevel, int sqlMode, int autoCommit, const QStringList& warmUp = {});
    // Whether the session's first connection, opening ahead, got in (true:
    // the server took the login), once it knows; invalid when the first
    // connection is not opening ahead.
    std::shared_future<bool> firstLoginAhead() const;
    // The same, told only once that connection has also run its warm-up:
    // what a further login opening ahead waits for.
    std::shared_future<bool> firstConnectionWarmAhead() const;
    // Whether connections beside the first may open while the first,
    // opening ahead, is not yet taken, told once the first has run its
    // warm-up: true when the server took its login and the user's connect
    // mode says the user may hold more than one; false when the login
    // failed, the mode was not read or the user is exclusive.
    // Invalid when the first connection is not opening ahead, or opens
    // outside auto commit, where it reads nothing ahead.
    std::shared_future<bool> furtherConnectionsAhead() const;
    // Whether a later window's connection opening ahead is not yet taken,
    // and whether it is still on its way in (its login not yet answered).
    bool windowConnectionAhead() const { return laterAhead_.started(); }
    bool windowConnectionLoggingIn() const;
    // Lets a later window's connection opening ahead go.
    void discardAhead();
    bool disconnect();
    bool unicodeDatabase() const { return unicodeDatabase_; }
    QString traceFile() const { return traceFile_; }
    void setTraceFile(const QString& file) { traceFile_ = file; }
    bool reconnect();
    std::int32_t poolHandle() const { return poolHandle_; }
    void setProtWindow(ProtocolWindow* window) { protWindow_ = window; }
    ProtocolWindow* protWindow() const { return protWindow_; }
    bool statusVerbose() const { return statusVerbose_; }
    void setStatusVerbose(bool verbose);
    bool dataBaseHasSchemaCatalog() const { return dataBaseHasSchemaCatalog_; }
    short majorKernelVersion() const { return majorKernelVersion_; }
    short minorKernelVersion() const { return minorKernelVersion_; }

private:
    bool openConnection(int emIsoLevel, int emSQLMode, int emAutoCommit, std::shared_ptr<Connection>& oConnection,
                        bool windowAhead);
    // `windowAhead`: a later connection may take the window's connection
    // opening ahead.
    int getPoolConnection(int isoLevel, int sqlMode, int autoCommit, bool firstConnection,
                          const std::shared_ptr<Connection>& connection, bool windowAhead = false);
    ConnectValues connectValues(int isoLevel, int sqlMode, int autoCommit, bool firstConnection) const;
    // A new DBC with the attributes of a connection in these modes; 0 after
    // the pool's message when it cannot be made.
    std::int32_t createDBC(int isoLevel, int sqlMode, int autoCommit, bool firstConnection);
    int connectDBC(std::int32_t dbc, bool firstConnection);
    // Tells the failed connect of `dbc` and destroys it; the answer is
    // getPoolConnection's (0: the first connection's login was refused by
    // the server, -1: any other failure; 1: the pool recorded no error).
    int connectFailed(std::int32_t dbc, bool firstConnection);
    bool adoptDBC(Connection& connection, std::int32_t dbc, bool firstConnection);
    void handleConnectError(void* hDbc, std::int32_t nativeError);
    void showWAError(std::int32_t dbc);
    void getDataBaseHasSchemaCatalog(const std::shared_ptr<Connection>& connection);
    void getKernelVersions(const std::shared_ptr<Connection>& connection);
    void getUnicodeInfo(Connection& connection);
    void getUserInfo(const std::shared_ptr<Connection>& connection);
    // Reads an NI-connection answer of the driver; false when it gave none.
    bool readNIConnection(void* hDbc);

    std::intptr_t hwnd_ = 0;
    bool multipleConnect_ = true;
    bool isResourceUser_ = false;
    bool isConnected_ = false;
    QString pwd_;
    QString uid_;
    QString driver_;
    QString dataBase_;
    QString dbServer_;
    QString userGroup_;
    QString traceFile_;
    bool unicodeDatabase_ = false;
    int driverIsoLevel_ = 0;
    int driverSQLMode_ = 0;
    int poolingMode_ = WA_DBC_EXCL;
    std::int32_t poolHandle_ = 0;
    bool isNIConnection_ = false;
    int userMode_ = umUnkown;
    std::int32_t timeout_ = 0x40000000;
    QList<std::shared_ptr<Connection>> openConnections_;
    // A later window's connection may wait for the first connection's
    // answer: it is declared first so that the first goes first.
    ConnectAhead laterAhead_;
    ConnectAhead firstAhead_;
    bool statusVerbose_ = true;
    bool dataBaseHasSchemaCatalog_ = false;
    QPointer<ProtocolWindow> protWindow_;
    short majorKernelVersion_ = 0;
    short minorKernelVersion_ = 0;
};

}  // namespace TessaryDBL
