#pragma once

#include "dblayer/protocolwindow.h"

#include <sql.h>

#include <QPointer>
#include <QString>

class QWidget;

namespace TessaryDBL {

class Connection;
class Connections;
class Functions;
class Parameter;
class Result;
class DBError;

// Judges the return codes of the ODBC calls made on one connection: the
// current outcome, rewritten by every check, and the last error, kept until
// the next error is recorded.
class Error {
public:
    SQLHENV hEnv() const { return hEnv_; }
    void setHEnv(SQLHENV handle) { hEnv_ = handle; }
    SQLHDBC hDbc() const { return hDbc_; }
    void setHDbc(SQLHDBC handle) { hDbc_ = handle; }

    bool isError() const { return isError_; }
    bool isWarning() const { return isWarning_; }
    QString rc() const { return rc_; }
    QString nativeError() const { return nativeError_; }
    QString text() const { return text_; }
    QString sqlState() const { return sqlState_; }
    QString sqlStateErrorNumber() const { return sqlStateErrorNumber_; }
    QString pos() const { return pos_; }
    // The server's message once, as a person reads it: the text without the
    // driver's prefix and without the native number and position, followed by
    // what the details add to it.
    QString message() const;
    QString time() const { return time_; }

    QString statement() const { return statement_; }
    void setStatement(const QString& statement) { statement_ = statement; }
    QString noSQLState() const { return noSQLState_; }
    void setNoSQLState(const QString& state) { noSQLState_ = state; }
    QString noNativeError() const { return noNativeError_; }
    void setNoNativeError(const QString& number) { noNativeError_ = number; }

    // Clears every outcome as after creation (statement, protocol window and
    // the handles stay); the text then reads "Statement successfully
    // executed.".
    void reset();
    // True when the call that returned `returnCode` counts as successful.
    bool checkRC(SQLRETURN returnCode, SQLHSTMT hStmt);
    // Shows the current error in a message box, unless the connection writes
    // its errors into a protocol window that the user can see.
    void showError();
    void showWarning();

    bool lastIsError() const { return last_.isError; }
    bool lastIsWarning() const { return last_.isWarning; }
    QString lastRC() const { return last_.rc; }
    QString lastNativeError() const { return last_.nativeError; }
    QString lastText() const { return last_.text; }
    QString lastSQLState() const { return last_.sqlState; }
    QString lastSQLStateErrorNumber() const { return last_.sqlStateErrorNumber; }
    QString lastPos() const { return last_.pos; }
    QString lastTime() const { return last_.time; }
    QString lastStatement() const { return last_.statement; }
    QString lastNoSQLState() const { return last_.noSQLState; }
    QString lastNoNativeError() const { return last_.noNativeError; }

    // Replaces every character with a code from 0 to 31 by a blank.
    static void replaceNonChars(QString& text);

    bool wasCancelled() const { return wasCancelled_; }
    // True when the last check found the connection to the server lost.
    bool connectionLost() const;

private:
    friend class Connection;
    friend class Connections;
    friend class Functions;
    friend class Parameter;
    friend class Result;
    friend void displaySQLOrError(Connection&, int, QWidget*, const QString&);

    void setIsError(bool isError) { isError_ = isError; }
    void setText(const QString& text) { text_ = text; }
    // The connection's errors go to `window` in place of the message box
    // while it is visible.
    void setProtocolWindow(ProtocolWindow* window) { protocolWindow_ = window; }
    void setWasCancelled(bool cancelled) { wasCancelled_ = cancelled; }

    // checkRC's steps: the fields start over as a success, then the
    // driver's diagnostic record of a failure or warning is read into them.
    void clearForCheck(SQLRETURN returnCode);
    bool readDiagnostic(SQLRETURN returnCode, SQLHSTMT hStmt);
    void scanErrorText(const QString& message, const QString& state, const QString& native);
    void setLastError();
    void cannotAnalyze();

    struct Outcome {
        bool isError = false;
        bool isWarning = false;
        QString rc, nativeError, text, sqlState, sqlStateErrorNumber, pos, time, statement, noSQLState,
            noNativeError;
    };

    SQLHENV hEnv_ = SQL_NULL_HENV;
    SQLHDBC hDbc_ = SQL_NULL_HDBC;
    QString statement_;
    QString noSQLState_;
    QString noNativeError_;
    QPointer<ProtocolWindow> protocolWindow_;

    bool isError_ = false;
    bool isWarning_ = false;
    QString rc_, nativeError_, text_, sqlState_, sqlStateErrorNumber_, pos_, time_, message_;
    bool wasCancelled_ = false;

    Outcome last_;
};

}  // namespace TessaryDBL
