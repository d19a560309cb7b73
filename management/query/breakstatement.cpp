/*
 * Cuts an SQL script into statements at comment-marker lines and runs them in turn over one
 * connection. setStatement stores the script, and nextStatement moves text from rest_ into
 * currentStatement_, which the type check and the run both read. Markers and the as-written switch
 * have to be set before setStatement, because that call already splits off the first statement.
 * execute fills the parameter answers into a copy, then opens a Result in the way that suits the
 * kind of statement. The list of asking windows is static and so shared by all runners.
 */
#include "management/query/breakstatement.h"

#include "dblayer/connection.h"
#include "dblayer/error.h"
#include "dblayer/functions.h"
#include "dblayer/result.h"
#include "management/query/parameterdialog.h"
#include "management/query/statementparameters.h"
#include "management/session/reporter.h"
#include "util/closerefuser.h"
#include "util/functions.h"
#include "util/prompt.h"
#include "util/stdfont.h"

namespace TessaryMan {

namespace {

constexpr const char* source = "BreakStatement";

const QString noConnection = QStringLiteral("No database connection.");

// Cuts only the blank character, unlike QString::trimmed, so tabs and line ends stay: " A\n "
// gives "A\n". A statement therefore keeps the line end of its last line.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// The text with its control characters as blanks, trimmed of blanks.
QString visibleText(const QString& text)
{
    QString copy = text;
    TessaryUtil::Functions::replaceNonChars(copy);
    return trimBlanks(copy);
}

bool startsWith(const QString& text, const char* word)
{
    return text.startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

// Held while a parameter dialog is open: holds the connection's statements
// and keeps the calling window and the windows around it from closing.
class ParameterDialogLock {
public:
    // Climbs parentWidget() so that each window around the caller gets the filter too. A null
    // window only adds a null entry to the list, which isAskingParameters skips. The filters need
    // no removal in the destructor, as Qt drops a filter when its object, here refuser_, is
    // destroyed.
    ParameterDialogLock(TessaryDBL::Connection* connection, QWidget* window) : connection_(connection), window_(window)
    {
        if (connection_)
            connection_->holdStatements(true);
        askingWindows().append(window_);
        for (QWidget* w = window; w; w = w->parentWidget())
            w->installEventFilter(&refuser_);
    }
    ~ParameterDialogLock()
    {
        if (connection_)
            connection_->holdStatements(false);
        // If the window was destroyed meanwhile, window_ and its list entry have both turned null
        // and still compare equal, so an entry is found. With two locks on one window, each
        // removes one entry.
        askingWindows().removeOne(window_);
    }
    ParameterDialogLock(const ParameterDialogLock&) = delete;
    ParameterDialogLock& operator=(const ParameterDialogLock&) = delete;

    static QList<QPointer<QWidget>>& askingWindows()
    {
        static QList<QPointer<QWidget>> windows;
        return windows;
    }

private:
    TessaryDBL::Connection* connection_;
    QPointer<QWidget> window_;
    TessaryUtil::CloseRefuser refuser_;
};

}  // namespace

BreakStatement::BreakStatement() = default;

BreakStatement::~BreakStatement() = default;

void BreakStatement::addComment(const QString& sComment)
{
    comments_.append(sComment);
}

void BreakStatement::setConnection(std::shared_ptr<TessaryDBL::Connection> connection)
{
    connection_ = std::move(connection);
}

void BreakStatement::setStatement(const QString& statement)
{
    guarded(source, "P_LET Statement", [&] {
        statement_ = statement;
        initnewStatement();
    });
}

bool BreakStatement::setFont(std::shared_ptr<TessaryUtil::StdFont> newFont)
{
    font_ = std::move(newFont);
    return true;
}

bool BreakStatement::isAskingParameters(const TessaryDBL::Connection* connection)
{
    return connection && connection->statementsHeld();
}

bool BreakStatement::isAskingParameters(const QWidget* window)
{
    if (!window)
        return false;
    for (const QPointer<QWidget>& asking : ParameterDialogLock::askingWindows()) {
        // True for the asking widget and for a widget that contains it within the same window. A
        // child of the asking widget gets false.
        if (asking && (asking == window || window->isAncestorOf(asking)))
            return true;
    }
    return false;
}

bool BreakStatement::getLine(QString& text, QString& line)
{
    line.clear();
    if (text.isEmpty())
        return false;
    // The kind of line end is chosen anew for every line.
    qsizetype at = text.indexOf(QLatin1String("\r\n"));
    if (at < 0)
        at = text.indexOf(QLatin1Char('\r'));
    if (at < 0)
        at = text.indexOf(QLatin1Char('\n'));
    if (at < 0) {
        line = text;
        text.clear();
    } else {
        // Only one character of the line end goes with the line, so after "\r\n" is found the "\n"
        // stays at the head of the rest: "A\r\n--\r\nB" yields "A\r", "\n--\r", "\n" and "B".
        // Joining the lines again restores the text exactly, and isLineComment still sees "--"
        // because visibleText blanks the "\n" before it.
        line = text.left(at + 1);
        text.remove(0, at + 1);
    }
    return true;
}

bool BreakStatement::isLineComment(const QString& line) const
{
    // Compares just the first two visible characters, with regard to case. With the marker "--",
    // both "  -- note" and "--note" match, while a marker of three or more characters can never
    // match.
    const QString start = visibleText(line).left(2);
    return comments_.contains(start);
}

QString BreakStatement::buildOneStatement(QString& rest) const
{
    return guarded(source, "buildOneStatement", [&] {
        if (runAsWritten_) {
            const QString statement = trimBlanks(rest);
            // Emptying the rest makes the next call return nothing, so nextStatement reports the
            // end after this one statement.
            rest.clear();
            return visibleText(statement).isEmpty() ? QString() : statement;
        }
        while (!rest.isEmpty()) {
            QString line;
            getLine(rest, line);
            // Passes over marker lines ahead of the statement. When the script ends on a marker
            // line, getLine clears the line, so the marker does not become a statement.
            while (isLineComment(line) && getLine(rest, line)) {
            }
            QString statement = line;
            // The marker line that ends the statement is taken from the rest and dropped. With the
            // marker "--", "--\nA\nB\n--\nC" gives "A\nB\n" first and "C" on the next call. A
            // stretch that holds nothing visible is skipped by the outer loop.
            while (getLine(rest, line) && !isLineComment(line))
                statement += line;
            if (!visibleText(statement).isEmpty())
                return trimBlanks(statement);
        }
        return QString();
    });
}

void BreakStatement::initnewStatement()
{
    eos_ = true;
    currentStatement_.clear();
    currentStatementNo_ = 0;
    rest_ = statement_;
    nextStatement();
}

QString BreakStatement::nextStatement()
{
    return guarded(source, "nextStatement", [&] {
        // Stays true until a statement is found, so a loop that tests eos_ also stops if the split
        // throws.
        eos_ = true;
        // Counts the call that finds the end as well: after a script of two statements the number
        // is 3.
        ++currentStatementNo_;
        currentStatement_ = buildOneStatement(rest_);
        eos_ = currentStatement_.isEmpty();
        return currentStatement_;
    });
}

StatementShowType BreakStatement::statementType() const
{
    return guarded(
        source, "P_Get statementType",
        [&] {
            // Blanking the control characters keeps a leading line end from hiding the first word.
            // The words are compared as plain prefixes, so WITH counts as a command, and
            // "((SELECT" is unknown because only one parenthesis is taken off.
            QString text = visibleText(currentStatement_);
            if (startsWith(text, "SELECT"))
                return statementShowSelect;
            if (text.startsWith(QLatin1Char('('))) {
                text = trimBlanks(text.mid(1));
                return startsWith(text, "SELECT") ? statementShowSelect : statementShowUnknown;
            }
            if (startsWith(text, "DECLARE"))
                return text.indexOf(QLatin1String("CURSOR"), 6, Qt::CaseInsensitive) >= 0 ? statementShowSelect
                                                                                          : statementShowUnknown;
            if (startsWith(text, "EXPLAIN"))
                return statementShowExplain;
            if (startsWith(text, "CALL"))
                return statementCallProcedure;
            if (startsWith(text, "SHOW"))
                return statementShowShow;
            return text.isEmpty() ? statementShowUnknown : statementShowCommand;
        },
        statementShowUnknown);
}

bool BreakStatement::execute(std::shared_ptr<TessaryDBL::Result>& outResult, int emSQLMode)
{
    outResult.reset();
    return guarded(
        source, "execute",
        [&] {
            if (isAskingParameters(connection_.get()))
                return false;
            // The answers go into a copy, so currentStatement_ keeps its [name] parameters and
            // running the same statement again asks for them anew.
            QString copy = currentStatement_;
            if (!runAsWritten_)
                getParameters(copy);
            return runCurrent(copy, outResult, emSQLMode);
        },
        false);
}

bool BreakStatement::runCurrent(const QString& statement, std::shared_ptr<TessaryDBL::Result>& outResult,
                                int emSQLMode)
{
    if (!connection_)
        throw TessaryUtil::RuntimeError(TessaryUtil::ObjectRequired, QStringLiteral("Object required"));
    TessaryDBL::Functions functions;
    functions.setAsyncExecution(asyncExecute_);
    functions.setAsyncExecuteWaitTime(asyncExecuteWaitTime_);
    functions.setCallingWindow(callingWindow_);
    functions.setConnection(connection_);
    auto result = std::make_shared<TessaryDBL::Result>();
    result->setAsyncExecute(asyncExecute_);
    result->setAsyncExecuteWaitTime(asyncExecuteWaitTime_);
    result->setCallingWindow(callingWindow_);
    result->setResultMode(resultMode_);
    result->setConnection(connection_);

    switch (statementType()) {
    case statementShowSelect:
        result->setAdditionalStatement(QString());
        if (!result->openResult(statement, emSQLMode))
            return false;
        break;
    case statementShowShow:
    case statementShowExplain:
        // Works in two steps: the statement is executed, then its output is read with a SELECT on
        // SHOW. If that read fails with native error -4004, the error is reset and the run goes
        // on, while another error ends it with false.
        if (functions.fullExecDirectStmt(statement, emSQLMode)) {
            if (!result->openResult(QStringLiteral("SELECT * FROM SHOW"), emSQLMode)) {
                if (connection_->error().nativeError() != QLatin1String("-4004"))
                    return false;
                connection_->error().reset();
            }
        } else {
            connection_->error().showError();
        }
        result->setAdditionalStatement(statement);
        break;
    case statementCallProcedure:
        result->setAdditionalStatement(QString());
        if (!result->openParamResult(statement, emSQLMode))
            return false;
        // A call without rows still succeeds; outResult then stays null, as execute reset it.
        if (connection_->error().rc() != QLatin1String("100") && !result->noRows())
            outResult = result;
        return true;
    case statementShowCommand:
    case statementShowUnknown:
        // Executed once: a command that returns rows (INSERT ... RETURNING,
        // a data-changing WITH) must not take effect twice, so its first
        // execution's result is the result.
        if (!result->openResult(statement, emSQLMode))
            return false;
        // Without columns there is nothing to hand back, so success comes with a null outResult,
        // which executeStatements leaves out of its list.
        if (result->colCount() < 1)
            return true;
        break;
    }
    if (!result->noRows())
        outResult = result;
    return true;
}

bool BreakStatement::refuseWithoutConnection() const
{
    // Returning true means refused. executeStatements asks this first because its loop uses
    // connection_ without a null check.
    if (connection_ && connection_->hDbc() != SQL_NULL_HDBC)
        return false;
    TessaryUtil::messageBox(noConnection);
    return true;
}

bool BreakStatement::executeStatements(Results& results, int emSQLMode)
{
    return guarded(
        source, "executeStatements",
        [&] {
            if (refuseWithoutConnection())
                return false;
            if (isAskingParameters(connection_.get()))
                return false;
            bool success = true;
            // Gathered apart from the caller's list, so a cancelled run can leave that list
            // untouched. After an ordinary failure the loop goes on, and the results of the other
            // statements are still handed over.
            Results collected;
            while (trimBlanks(currentStatement_) != QLatin1String("\r\n") && !currentStatement_.isEmpty() && !eos_) {
                std::shared_ptr<TessaryDBL::Result> result;
                if (execute(result, emSQLMode)) {
                    if (result)
                        collected.append(result);
                } else {
                    success = false;
                    connection_->error().showError();
                    // Returns before nextStatement, so the cancelled statement stays current and a
                    // further call would begin with it.
                    if (connection_->error().wasCancelled())
                        return false;
                }
                nextStatement();
            }
            results = collected;
            return success;
        },
        false);
}

void BreakStatement::getParameters(QString& text)
{
    guarded(source, "getParameters", [&] {
        const StatementParameters parameters(text);
        const QStringList values = getReplacements(parameters.names(), text);
        // The list is empty when the text has no parameters or the dialog did not end with OK; the
        // text then stays as written.
        if (!values.isEmpty())
            text = parameters.substituted(values);
    });
}

QStringList BreakStatement::getReplacements(const QStringList& names, const QString& text)
{
    return guarded(source, "getReplacements", [&] {
        if (names.isEmpty())
            return QStringList();
        const std::optional<QFont> font = font_ ? std::optional<QFont>(font_->toQFont()) : std::nullopt;
        frmGetParameters dialog(names, text, font, callingWindow_);
        // Has to stand before exec, so that the hold covers the whole time the dialog is open.
        // Being declared after the dialog, it is released before the dialog is destroyed.
        const ParameterDialogLock lock(connection_.get(), callingWindow_);
        TessaryUtil::prompt().exec(dialog, QStringLiteral("parameters"));
        return dialog.ok() ? dialog.parameters() : QStringList();
    });
}

void BreakStatement::getSQLParams(QString& sqlStatement)
{
    guarded(source, "getSQLParams", [&] {
        if (!sqlStatement.contains(QLatin1Char('[')))
            return;
        QString result;
        qsizetype from = 0;
        // Answers go into a separate text and are not searched for brackets again. In "a [x] b [y"
        // only x is asked for, and " b [y" is copied as it stands because its bracket never
        // closes. An input box without an answer puts in empty text.
        while (from < sqlStatement.size()) {
            const qsizetype open = sqlStatement.indexOf(QLatin1Char('['), from);
            const qsizetype close = open < 0 ? -1 : sqlStatement.indexOf(QLatin1Char(']'), open);
            if (close < 0) {
                result += sqlStatement.mid(from);
                break;
            }
            result += sqlStatement.mid(from, open - from);
            TessaryUtil::InputQuestion question;
            question.title = QStringLiteral("Input Parameter");
            question.text = sqlStatement.mid(open + 1, close - open - 1);
            result += TessaryUtil::prompt().input(question).value_or(QString());
            from = close + 1;
        }
        sqlStatement = result;
    });
}

}  // namespace TessaryMan
