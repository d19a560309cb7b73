/*
 * Runs one pool connection from its adopted DBC to its end: it hands out the ODBC handles, ends
 * transactions, and takes the connection down. Open results and running statements both register
 * here, and disconnect() depends on both: it closes the results itself, but while a statement runs
 * it only sets a flag that the last RunningStatement acts on. The DBC number is the shared state;
 * 0 means not connected and turns most operations into no-ops.
 */
#include "dblayer/connection.h"

#include "dblayer/common.h"
#include "dblayer/dberrordialog.h"
#include "dblayer/error.h"
#include "dblayer/reporter.h"
#include "dblayer/result.h"
#include "dblayer/strings.h"
#include "platform/gantrix/gantrix.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "util/functions.h"
#include "util/prompt.h"

#include <QTimer>

#include <utility>

namespace TessaryDBL {

// Constructor and destructor are defined here because the header only forward declares Error, and
// the unique_ptr member needs the complete type.
Connection::Connection() = default;

Connection::~Connection()
{
    // No statement can be running here, since each RunningStatement shares ownership of the
    // connection; the disconnect is therefore not put off.
    guarded("Connection", "Class_Terminate", [&] { disconnect(); });
}

Error& Connection::error()
{
    if (!error_)
        error_ = std::make_unique<Error>();
    return *error_;
}

SQLHDBC Connection::hDbc() const
{
    return waDBC_ > 0 ? Gantrix::brivanewa_DBCHandle(waDBC_) : SQL_NULL_HDBC;
}

SQLHENV Connection::hEnv() const
{
    return waDBC_ > 0 ? Gantrix::brivanewa_DBCEnv(waDBC_) : SQL_NULL_HENV;
}

QString Connection::isoLevelText(int level)
{
    switch (level) {
    case UnCommitted:
        return loadString(NotCommittedText);
    case Committed:
        return loadString(CommittedText);
    case Repeatable:
        return loadString(RepeatableText);
    case Serializable:
        return loadString(SerializableText);
    case Versionizing:
        return loadString(VersioningText);
    default:
        return QString();
    }
}

QString Connection::sqlModeText(int mode)
{
    // The names have consecutive string numbers: mode 2 loads SqlModeNamesText + 2, while -1 or 6
    // gives an empty text.
    return mode >= 0 && mode <= 5 ? loadString(SqlModeNamesText + mode) : QString();
}

QString Connection::autoCommitText(int autoCommit)
{
    return loadString(autoCommit == AutoCommitOff ? AutoCommitOffText : AutoCommitOnText);
}

void Connection::setProtWindow(ProtocolWindow* window)
{
    protWindow_ = window;
    error().setProtocolWindow(window);
}

bool Connection::rollBack()
{
    return endTransaction(QStringLiteral("RollBack"));
}

bool Connection::commit()
{
    return endTransaction(QStringLiteral("Commit"));
}

bool Connection::hasUncommittedChanges()
{
    return guarded(
        "Connection", "hasUncommittedChanges",
        [&] {
            // With auto commit on there is no open transaction to ask about.
            if (waDBC_ <= 0 || autoCommit_ != AutoCommitOff)
                return false;
            SQLINTEGER written = 0;
            const SQLRETURN rc =
                OdbcDriver::SQLGetConnectAttrW(hDbc(), OdbcDriver::PendingChangesAttr, &written, 0, nullptr);
            return SQL_SUCCEEDED(rc) && written == 1;
        },
        false);
}

// Executes the given word as a statement of its own. A return code other than SQL_SUCCESS ends it
// only when checkRC rejects it too.
bool Connection::endTransaction(const QString& statement)
{
    return guarded(
        "Connection", "endTransaction",
        [&] {
            Error& err = error();
            SQLHSTMT hStmt = SQL_NULL_HSTMT;
            SQLRETURN rc = OdbcDriver::SQLAllocStmt(hDbc(), &hStmt);
            if (rc != SQL_SUCCESS && !err.checkRC(rc, hStmt))
                return false;
            // Set per statement, so the word runs in Internal mode whatever SQL mode the
            // connection has.
            rc = OdbcDriver::SQLSetStmtAttr(hStmt, OdbcDriver::SqlModeAttr, reinterpret_cast<SQLPOINTER>(Internal), 0);
            if (rc != SQL_SUCCESS && !err.checkRC(rc, hStmt)) {
                commonFreeStmt(hStmt);
                return false;
            }
            // Must come before displaySQLOrError, which writes nothing while the statement is
            // empty.
            err.setStatement(statement);
            auto wide = toWide(statement);
            const SQLRETURN executed = OdbcDriver::SQLExecDirectW(hStmt, wide.data(), SQLINTEGER(statement.size()));
            if (executed != SQL_SUCCESS && !err.checkRC(executed, hStmt) && err.rc().toInt() != SQL_NEED_DATA) {
                commonFreeStmt(hStmt);
                return false;
            }
            commonFreeStmt(hStmt);
            displaySQLOrError(*this, executed, nullptr, QString());
            return true;
        },
        false);
}

void Connection::showPoolError()
{
    const std::int32_t poolError = Gantrix::brivanewa_DBCGetErr(waDBC_);
    if (Gantrix::brivanewa_GetErrId(poolError) == 0)
        return;
    // One byte more than the 2048 passed on, so the text keeps a final NUL.
    QByteArray buffer(2049, '\0');
    Gantrix::brivanewa_CopyErrMsg(poolError, buffer.data(), 2048);
    TessaryUtil::messageBox(TessaryUtil::Functions::getStringFromUtf8(buffer), TessaryUtil::PromptButtons::Ok,
                            TessaryUtil::PromptIcon::Critical);
}

void Connection::resultOpened(Result* result)
{
    openResults_.push_back(result);
}

void Connection::resultClosed(Result* result)
{
    std::erase(openResults_, result);
}

void Connection::closeOpenResults()
{
    // Taken first: each result's close reports back while the list is walked.
    for (Result* result : std::exchange(openResults_, {}))
        result->closeResult();
}

void Connection::disconnect()
{
    // The order matters: results close and the rollback runs while the DBC still exists, and the
    // pool's error is read before the DBC is destroyed. A second call finds waDBC_ at 0 and does
    // nothing.
    guarded("Connection", "disconnect", [&] {
        if (waDBC_ <= 0)
            return;
        if (runningStatements_ > 0) {
            disconnectWhenIdle_ = true;
            return;
        }
        closeOpenResults();
        if (autoCommit_ == AutoCommitOff)
            rollBack();
        Gantrix::brivanewa_DBCDisconnect(waDBCPool_, waDBC_);
        showPoolError();
        // The connection forgets the DBC whatever the pool reported, so it
        // ends here.
        Gantrix::brivanewa_DestroyDBC(waDBC_);
        // Also drops answers read ahead and a pending disconnect, which belonged to the old
        // session.
        setWaDBC(0);
    });
}

Connection::RunningStatement::RunningStatement(std::shared_ptr<Connection> connection)
    : connection_(std::move(connection))
{
    ++connection_->runningStatements_;
}

Connection::RunningStatement::~RunningStatement()
{
    // The count drops first: of two running statements, the first to end leaves 1 and returns, the
    // second reaches 0 and may schedule the disconnect.
    if (--connection_->runningStatements_ > 0 || !connection_->disconnectWhenIdle_)
        return;
    // The caller still holds the statement's handles as the poll returns:
    // the disconnect comes from the event loop, unless the connection was
    // made anew or went by then.
    Connection* connection = connection_.get();
    // A new DBC clears the flag, so a late timer leaves it alone. If another statement has started
    // by then, disconnect() sets the flag again and waits for that one.
    QTimer::singleShot(0, &connection->putOffDisconnect_, [connection] {
        if (std::exchange(connection->disconnectWhenIdle_, false))
            connection->disconnect();
    });
}

std::optional<OdbcDriver::QueryRows> Connection::takeAnswerAhead(const QString& statement)
{
    if (statusVerbose_ || !answersAhead_.contains(statement))
        return std::nullopt;
    // Removes the rows as it returns them: the same statement asked again gets none and has to
    // run.
    return answersAhead_.take(statement);
}

void Connection::showLastDBError()
{
    guarded("Connection", "showLastDBError", [&] {
        if (!error().lastIsError())
            return;
        frmShowDBError dialog;
        dialog.setConnection(this);
        TessaryUtil::prompt().exec(dialog, QStringLiteral("Database Error"));
    });
}

QString schemaOrOwner(const Connection& connection)
{
    return connection.dataBaseHasSchemaCatalog() ? QStringLiteral("schema") : QStringLiteral("owner");
}

}  // namespace TessaryDBL
