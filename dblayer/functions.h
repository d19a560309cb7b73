#pragma once

#include <sql.h>

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace TessaryDBL {

class Connection;
class Parameter;

// Runs SQL statements on a connection: allocates, prepares and executes
// statements (synchronously, or asynchronously by polling with cancel by
// Escape or a Cancel button; a Result's fetches that wait for the server are
// polled alike), writes every execution with its outcome and time into the
// protocol window, counts affected rows, describes result columns, and binds
// parameters and long data.
class Functions {
public:
    Functions();
    ~Functions();

    void setConnection(std::shared_ptr<Connection> connection) { connection_ = std::move(connection); }
    std::shared_ptr<Connection> connection() const { return connection_; }
    void setAsyncExecution(bool async) { asyncExecution_ = async; }
    bool asyncExecution() const { return asyncExecution_; }
    void setCallingWindow(QWidget* window) { callingWindow_ = window; }
    QWidget* callingWindow() const { return callingWindow_; }
    int asyncExecuteWaitTime() const { return asyncExecuteWaitTime_; }
    void setAsyncExecuteWaitTime(int milliseconds) { asyncExecuteWaitTime_ = milliseconds; }
    // Rows of the last execution that ended in success; -1 when unknown.
    int affectedRows() const { return affectedRows_; }
    // Cancels the statement this object is polling, as Escape does (a Cancel
    // button that stays clickable, see PollScope); nothing when none is
    // polled.
    void cancelPolled();

    bool allocStmt(SQLHSTMT& hStmt);
    bool execDirectStmt(SQLHSTMT hStmt, const QString& statement);
    bool prepareStmt(SQLHSTMT hStmt, const QString& statement, int emSQLMode);
    bool executeStmt(SQLHSTMT hStmt);

    // Data at execution: which marker needs data next (its tag in paramNo).
    bool paramData(SQLHSTMT hStmt, std::intptr_t& paramNo);
    // Sends one piece of bytes; a negative length sends only that length
    // (-1: the NULL value).
    bool putBinaryData(SQLHSTMT hStmt, const QByteArray& data, std::int32_t dataLen);
    bool bindBlob(SQLHSTMT hStmt, int paramNum, std::intptr_t paramTag, SQLLEN& objectLen);
    bool bindLongObjects(SQLHSTMT hStmt, int paramNum, std::intptr_t paramTag, std::vector<SQLLEN>& objectLen);
    bool setPosition(SQLHSTMT hStmt, int position);

    bool fullExecDirectStmt(const QString& statement, int emSQLMode);
    bool fullExecuteStmt(const QString& statement, int emSQLMode);
    bool fullParameterExecute(const QString& statement, int emSQLMode);
    const QList<std::shared_ptr<Parameter>>& parameterDefinitions() const { return parameterDefinitions_; }
    short numberOfCols(SQLHSTMT hStmt);
    bool getColumnDescription(SQLHSTMT hStmt, short index, QString& colName, short& nameLength, QString& type,
                              int& length, short& decimals, bool& notNull);
    void freeStmt(SQLHSTMT hStmt);
    bool bindLongColumns(SQLHSTMT hStmt, int paramNum, std::intptr_t paramTag, int sqlDataType,
                         std::vector<SQLLEN>& objectLen);
    bool fullExecStmtCheckResult(const QString& statement, int emSQLMode, bool& hasResult);

private:
    friend class Result;

    bool handlesOk() const;
    bool rejected(SQLRETURN rc, SQLHSTMT hStmt);
    void writeError(int rc);
    bool execute(SQLHSTMT hStmt, const QString* directText);
    // Repeats `call` while it answers SQL_STILL_EXECUTING (its answer so far
    // `rc`), letting the application run; Escape in the calling window or
    // cancelPolled cancels the statement once. The last answer; `slept` tells
    // whether it waited.
    SQLRETURN poll(SQLHSTMT hStmt, const std::function<SQLRETURN()>& call, SQLRETURN rc, bool& slept);
    // Runs a call on an asynchronous statement (a fetch) to its end, polled
    // as an execution when the driver answers SQL_STILL_EXECUTING.
    SQLRETURN complete(SQLHSTMT hStmt, const std::function<SQLRETURN()>& call);
    bool cancelStmt(SQLHSTMT hStmt);
    void addAffectedRows(SQLHSTMT hStmt);
    int getAffectedRows(SQLHSTMT hStmt);
    bool setSqlMode(SQLHSTMT hStmt, int emSQLMode);
    // Allocates a statement in `emSQLMode`, runs `body` on it and frees it.
    bool onNewStatement(const QString& statement, int emSQLMode, const std::function<bool(SQLHSTMT)>& body);
    bool prepareForParamaters(SQLHSTMT hStmt, const QString& statement, bool bindAll);
    bool getParameterDescription(SQLHSTMT hStmt, bool bindAll);
    bool bindParameters();
    bool bindForDataAtExecution(SQLHSTMT hStmt, int paramNum, std::intptr_t paramTag, SQLSMALLINT cType,
                                SQLSMALLINT sqlType, SQLLEN* indicator);

    bool asyncExecution_ = true;
    int asyncExecuteWaitTime_ = 1;
    QPointer<QWidget> callingWindow_;
    QList<std::shared_ptr<Parameter>> parameterDefinitions_;
    int affectedRows_ = 0;
    std::shared_ptr<Connection> connection_;
    bool polling_ = false;
    bool cancelAsked_ = false;
};

}  // namespace TessaryDBL
