#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace TessaryDBL {
class Connection;
class Result;
}  // namespace TessaryDBL

namespace TessaryUtil {
class StdFont;
}

namespace TessaryMan {

// What kind of statement the current statement is, by its leading characters.
enum StatementShowType : std::int32_t {
    statementShowUnknown = 0,    // empty, or "(" / DECLARE without being a query
    statementShowSelect = 1,     // SELECT, "(" SELECT, DECLARE ... CURSOR
    statementShowShow = 2,
    statementShowExplain = 3,
    statementShowCommand = 4,    // any other statement
    statementCallProcedure = 5,  // CALL
};

// Runs SQL scripts: splits a script into statements at lines that begin with
// a comment marker, asks for the [name] parameters of each statement in a
// modal dialog, and runs the statements on a connection through the database
// access layer, handing back one Result per statement that returned rows.
//
// While the parameter dialog is open, no other runner executes on the same
// connection and the window that started the run (with every window around
// it) refuses to close.
class BreakStatement {
public:
    using Results = QList<std::shared_ptr<TessaryDBL::Result>>;

    BreakStatement();
    ~BreakStatement();
    BreakStatement(const BreakStatement&) = delete;
    BreakStatement& operator=(const BreakStatement&) = delete;

    // Markers accumulate for the life of the object.
    void addComment(const QString& sComment);
    // Off by default. On, the script is one statement run as it stands:
    // neither split at comment markers nor asked for [name] parameters, so
    // generated DDL holding "[" or a marker inside a name runs unchanged.
    void setRunAsWritten(bool asWritten) { runAsWritten_ = asWritten; }
    bool runAsWritten() const { return runAsWritten_; }
    void setCallingWindow(QWidget* window) { callingWindow_ = window; }
    void setConnection(std::shared_ptr<TessaryDBL::Connection> connection);

    // Stores the script and positions on its first statement.
    void setStatement(const QString& statement);
    QString statement() const { return statement_; }
    QString currentStatement() const { return currentStatement_; }
    std::int32_t currentStatementNo() const { return currentStatementNo_; }
    // True when there is no current statement (false before any script).
    bool eos() const { return eos_; }
    StatementShowType statementType() const;

    // Splits off the next statement, makes it current and returns it.
    QString nextStatement();

    // Runs the current statement once; `outResult` receives its Result when
    // it returned rows.
    bool execute(std::shared_ptr<TessaryDBL::Result>& outResult, int emSQLMode);
    // Runs from the current statement to the end; false when any statement
    // failed. A statement cancelled by the user ends the run, `results` then
    // stays as it was.
    bool executeStatements(Results& results, int emSQLMode);
    // Whether the runner has an open connection; without one the user is
    // told so and nothing runs.
    bool refuseWithoutConnection() const;

    // Replaces every [name] with the answer of an input box; knows no
    // literals.
    void getSQLParams(QString& sqlStatement);

    int resultMode() const { return resultMode_; }
    void setResultMode(int mode) { resultMode_ = mode; }
    bool asyncExecute() const { return asyncExecute_; }
    void setAsyncExecute(bool async) { asyncExecute_ = async; }
    std::int32_t asyncExecuteWaitTime() const { return asyncExecuteWaitTime_; }
    void setAsyncExecuteWaitTime(std::int32_t milliseconds) { asyncExecuteWaitTime_ = milliseconds; }
    // The font of the parameter dialog's boxes; held, not copied.
    bool setFont(std::shared_ptr<TessaryUtil::StdFont> newFont);

    // Whether a parameter dialog is open for a run on this connection, or for
    // a run started by this window.
    static bool isAskingParameters(const TessaryDBL::Connection* connection);
    static bool isAskingParameters(const QWidget* window);

private:
    static bool getLine(QString& text, QString& line);
    bool isLineComment(const QString& line) const;
    QString buildOneStatement(QString& rest) const;
    void initnewStatement();
    void getParameters(QString& text);
    QStringList getReplacements(const QStringList& names, const QString& text);
    bool runCurrent(const QString& statement, std::shared_ptr<TessaryDBL::Result>& outResult, int emSQLMode);

    std::shared_ptr<TessaryDBL::Connection> connection_;
    QString statement_;
    QString currentStatement_;
    std::int32_t currentStatementNo_ = 0;
    bool eos_ = false;
    int resultMode_ = 0;
    QPointer<QWidget> callingWindow_;
    QString rest_;
    QStringList comments_;
    bool asyncExecute_ = true;
    std::int32_t asyncExecuteWaitTime_ = 1;
    std::shared_ptr<TessaryUtil::StdFont> font_;
    bool runAsWritten_ = false;
};

}  // namespace TessaryMan
