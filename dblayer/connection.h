#pragma once

#include "dblayer/connectahead.h"
#include "dblayer/enums.h"
#include "dblayer/protocolwindow.h"

#include <sql.h>

#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace TessaryDBL {

class Error;
class Result;

// One database connection of a session: a DBC of the connection pool with
// the isolation level, SQL mode and auto commit asked for it, the facts the
// connection manager learned about the database, its Error object and the
// protocol window it writes into. Made and connected by Connections.
//
// A statement must not outlive its DBC, whatever order windows let go of
// their results and connections in: disconnecting first closes every Result
// still open on the connection. Nor may the DBC go under a statement that is
// running while events run: a disconnect asked meanwhile (a window deleted
// from an event) waits until the last such statement has ended.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The connection's error object (created on first use).
    Error& error();
    int isoLevel() const { return isoLevel_; }
    int sqlMode() const { return sqlMode_; }
    int autoCommit() const { return autoCommit_; }
    // Shows the last database error in the "Database Error" dialog.
    void showLastDBError();
    // ODBC handles of the DBC, asked from the pool on every read; null while
    // not connected.
    SQLHDBC hDbc() const;
    SQLHENV hEnv() const;
    void setWaDBC(std::int32_t dbc)
    {
        waDBC_ = dbc;
        answersAhead_.clear();
        disconnectWhenIdle_ = false;
    }
    void setWaDBCPool(std::int32_t pool) { waDBCPool_ = pool; }
    QString userGroup() const { return userGroup_; }
    bool isNIConnection() const { return isNIConnection_; }
    void disconnect();
    // Whether the open transaction (auto commit off) has written anything that
    // a commit would keep; false when that cannot be learned (the session is
    // gone, or the transaction failed and can only roll back).
    bool hasUncommittedChanges();
    // Ends the open transaction keeping its changes; false on an error
    // (kept in the error object).
    bool commit();
    bool unicodeDatabase() const { return unicodeDatabase_; }
    void setUnicodeDatabase(bool unicode) { unicodeDatabase_ = unicode; }
    QString isoLevelAsString() const { return isoLevelText(isoLevel_); }
    QString sqlModeAsString() const { return sqlModeText(sqlMode_); }
    QString autoCommitAsString() const { return autoCommitText(autoCommit_); }
    bool statusVerbose() const { return statusVerbose_; }
    bool dataBaseHasSchemaCatalog() const { return dataBaseHasSchemaCatalog_; }
    short majorKernelVersion() const { return majorKernelVersion_; }
    void setMajorKernelVersion(short version) { majorKernelVersion_ = version; }
    short minorKernelVersion() const { return minorKernelVersion_; }
    void setMinorKernelVersion(short version) { minorKernelVersion_ = version; }

    // The display names of the settings.
    static QString isoLevelText(int level);
    static QString sqlModeText(int mode);
    static QString autoCommitText(int autoCommit);

    // The rows the connect ahead read for `statement` on this session before
    // the connection was taken, once; none while the status window shows
    // every statement, which then runs, and is shown, as ever.
    std::optional<OdbcDriver::QueryRows> takeAnswerAhead(const QString& statement);

    // The protocol window lent by the application, or null.
    ProtocolWindow* protWindow() const { return protWindow_; }

    // While held (a dialog asks the parameters of its next statement), the
    // connection runs no statement. Holds nest.
    void holdStatements(bool hold) { heldStatements_ += hold ? 1 : -1; }
    bool statementsHeld() const { return heldStatements_ > 0; }

    // Marks one of the connection's statements as running while events run
    // (a polled execution or fetch), for as long as it lives. When the last
    // one ends, a disconnect asked meanwhile follows once events run again.
    class RunningStatement {
    public:
        explicit RunningStatement(std::shared_ptr<Connection> connection);
        ~RunningStatement();
        RunningStatement(const RunningStatement&) = delete;
        RunningStatement& operator=(const RunningStatement&) = delete;

    private:
        std::shared_ptr<Connection> connection_;
    };

private:
    friend class Connections;
    friend class Result;

    // A result holds a statement on this connection from open to close.
    void resultOpened(Result* result);
    void resultClosed(Result* result);
    void closeOpenResults();

    void setIsoLevel(int level) { isoLevel_ = level; }
    void setSqlMode(int mode) { sqlMode_ = mode; }
    void setAutoCommit(int autoCommit) { autoCommit_ = autoCommit; }
    bool rollBack();
    bool endTransaction(const QString& statement);
    void setUserGroup(const QString& group) { userGroup_ = group; }
    void setIsNIConnection(bool ni) { isNIConnection_ = ni; }
    void setDataBaseHasSchemaCatalog(bool hasSchemas) { dataBaseHasSchemaCatalog_ = hasSchemas; }
    void setProtWindow(ProtocolWindow* window);
    void setStatusVerbose(bool verbose) { statusVerbose_ = verbose; }
    std::int32_t waDBC() const { return waDBC_; }
    // The pool destroyed the DBC this connection named: never use it again.
    void forgetDBC() { setWaDBC(0); }
    void showPoolError();

    int isoLevel_ = Committed;
    int sqlMode_ = Internal;
    int autoCommit_ = AutoCommitOn;
    QString userGroup_;
    std::unique_ptr<Error> error_;
    bool isNIConnection_ = false;
    int heldStatements_ = 0;
    bool unicodeDatabase_ = false;
    bool dataBaseHasSchemaCatalog_ = false;
    std::int32_t waDBC_ = 0;
    std::int32_t waDBCPool_ = 0;
    QPointer<ProtocolWindow> protWindow_;
    bool statusVerbose_ = true;
    short majorKernelVersion_ = 0;
    short minorKernelVersion_ = 0;
    std::vector<Result*> openResults_;
    ConnectAhead::Answers answersAhead_;
    int runningStatements_ = 0;
    bool disconnectWhenIdle_ = false;
    // The context of a disconnect put off: it goes with the connection.
    QObject putOffDisconnect_;
};

// "schema" when the database has a schema catalog, else "owner": the name of
// the owner column in catalog queries.
QString schemaOrOwner(const Connection& connection);

}  // namespace TessaryDBL
