/*
 * Gathers helpers for ODBC handles, wide strings and connect strings, and writes executed
 * statements and errors to the protocol window. displaySQLOrError masks passwords, shortens the
 * driver's message, stores it back in the connection's Error and appends an entry; after a failure
 * errorTokenEnd helps it find the part of the statement to colour. The connect string readers
 * change their output only when they find the field with its end marker, so the caller's initial
 * value otherwise survives.
 */
#include "dblayer/common.h"

#include "dblayer/connection.h"
#include "dblayer/error.h"
#include "dblayer/reporter.h"
#include "dblayer/strings.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "platform/sqldialect/passwordmask.h"

#include <QColor>
#include <QStringList>

namespace TessaryDBL {

namespace {

constexpr QLatin1StringView crlf("\r\n");
constexpr QLatin1StringView driverMarker("[VEXNOR32 DLL]");

bool endsWithLineEnd(const QString& text)
{
    // A lone carriage return counts too, so such a statement gets no second line end.
    return text.endsWith(crlf) || text.endsWith(QLatin1Char('\r'));
}

void appendStatement(ProtocolWindow& window, const QString& statement)
{
    window.appendText(statement);
    if (!endsWithLineEnd(statement))
        window.appendText(crlf);
}

}  // namespace

void commonFreeStmt(SQLHSTMT& hStmt)
{
    guarded("Common", "commonFreeStmt", [&] {
        if (hStmt != SQL_NULL_HSTMT) {
            // SQL_DROP releases the handle itself, not just its cursor. Clearing the caller's
            // variable afterwards makes a second call do nothing.
            OdbcDriver::SQLFreeStmt(hStmt, SQL_DROP);
            hStmt = SQL_NULL_HSTMT;
        }
    });
}

std::vector<SQLWCHAR> toWide(const QString& text)
{
    // The extra element is the terminating zero, so the length in characters is size() - 1.
    std::vector<SQLWCHAR> buffer(text.size() + 1, 0);
    std::copy(text.utf16(), text.utf16() + text.size(), buffer.begin());
    return buffer;
}

QString errorTextWithoutPrefix(const QString& text)
{
    const qsizetype marker = text.indexOf(driverMarker);
    if (marker < 0)
        return text;
    QString rest = text.mid(marker + driverMarker.size());
    // The bracketed part that follows the marker goes as well: "[DB] Syntax error" behind it
    // leaves " Syntax error". The leading blank stays, and displaySQLOrError trims it.
    const qsizetype bracket = rest.indexOf(QLatin1Char(']'));
    if (bracket >= 0)
        rest = rest.mid(bracket + 1);
    return rest;
}

QString maskPasswordValues(const QString& message, const QString& statement)
{
    // The values come from the statement but are replaced in the message, which may quote parts of
    // it.
    QString masked = message;
    for (const QString& value : SqlDialect::passwordValues(statement))
        masked.replace(value, QStringLiteral("*****"));
    return masked;
}

// Returns the end of the token at the error position as the 1-based place of the blank or carriage
// return behind it, or 0 when there is nothing to mark. For "SELECT x FRM t" and position "10" the
// search starts at index 9, finds the blank at index 12 and returns 13.
int errorTokenEnd(bool lastIsError, const QString& lastPos, const QString& statement)
{
    if (!lastIsError || lastPos.isEmpty() || statement.isEmpty())
        return 0;
    const int position = lastPos.toInt();
    const qsizetype from = lastPos == QLatin1String("0") ? 0 : qMax(0, position - 1);
    // Adding 1 turns "not found" (-1) into 0, so a result above 0 means found.
    const qsizetype blank = statement.indexOf(QLatin1Char(' '), from) + 1;
    const qsizetype cr = statement.indexOf(QLatin1Char('\r'), from) + 1;
    if (blank > 0 && cr > 0)
        return int(qMin(blank, cr));
    if (blank > 0)
        return int(blank);
    if (cr > 0)
        return int(cr);
    // The last token has no delimiter, so its end is where one would stand right after the text.
    return int(statement.size() + 1);
}

void displaySQLOrError(Connection& connection, int returnCode, QWidget* /*callingWindow*/,
                       const QString& executionTime)
{
    ProtocolWindow* window = connection.protWindow();
    guarded("Common", "displaySQLOrError", [&] {
        // Success is logged only in verbose mode; any other return code goes on to the error
        // entry.
        if (!connection.statusVerbose() && returnCode == 0)
            return;
        Error& error = connection.error();
        const QString statement = SqlDialect::maskPasswords(error.statement());
        if (statement.isEmpty())
            return;
        const QString entryText = errorTextWithoutPrefix(error.text());
        // The Error is changed even without a window, and the success entry below reads this
        // shortened text back.
        error.setText(entryText.trimmed());
        if (!window)
            return;

        window->setReadOnly(false);
        // Makes room before the text limit is reached: with a limit of 30000, a log of 29500
        // characters is cut to its last 10000.
        const int limit = window->textLimit();
        if (window->textLength() >= limit - 500)
            window->setText(window->text().right(limit / 3));

        int entryStart = 0;
        if (returnCode == 0) {
            window->appendText(QStringLiteral("++++ ") + loadString(ExecuteText)
                               + QStringLiteral(" +++++++++++++++++++++++++++++++") + crlf);
        } else {
            // Taken after the cut above, which shifts every position in the window.
            entryStart = window->textLength();
            const QString header =
                QStringLiteral("---- ") + loadString(ErrorText) + QStringLiteral(" -------------------------------");
            const int headerLength = int(header.size());
            window->setRangeTextColor(entryStart - 1, entryStart - 1, QColor(0, 0, 0));
            window->appendText(header + crlf);
            window->setRangeTextColor(entryStart - 1, entryStart + headerLength, QColor(255, 0, 0));
            window->setRangeTextColor(entryStart + headerLength, entryStart + headerLength + 1, QColor(0, 0, 0));
            window->SetSelectionIndexes(entryStart - 1, entryStart - 1);
        }
        window->appendText(connection.autoCommitAsString());
        window->appendText(QStringLiteral(", "));
        window->appendText(loadString(SqlModeText) + connection.sqlModeAsString());
        window->appendText(QStringLiteral(", "));
        window->appendText(loadString(IsolationLevelText) + connection.isoLevelAsString() + crlf);

        if (returnCode == 0) {
            appendStatement(*window, statement);
            window->appendText(error.text());
            window->appendText(crlf);
            if (!executionTime.isEmpty())
                window->appendText(executionTime + crlf);
        } else {
            window->appendText(error.message() + crlf);
            const QString lastStatement = SqlDialect::maskPasswords(error.lastStatement());
            // The offsets from errorTokenEnd count from the start of the statement, so its place
            // in the window has to be noted before it is appended.
            const int statementStart = window->textLength();
            appendStatement(*window, lastStatement);
            const int end = errorTokenEnd(error.lastIsError(), error.lastPos(), lastStatement);
            int start = 0;
            int width = 0;
            if (end > 0) {
                const int position = error.lastPos().toInt();
                // For the statement "SELECT x FRM t" with position 10 and end 13, start is 8 and
                // width is 4. When end is 0, both stay 0.
                start = position > 0 ? position - 2 : 0;
                width = qMax(0, end - start - 1);
            }
            window->setRangeTextColor(statementStart + start, statementStart + start + width - 1, QColor(255, 0, 0));
            window->SetSelectionIndexes(entryStart - 1, entryStart - 1);
        }
        window->setReadOnly(true);
    });
    // Repeated outside the guarded body, so the window is locked again even if the body ended
    // early.
    if (window)
        window->setReadOnly(true);
}

void getUID(const QString& connectString, QString& uid)
{
    guarded("Common", "getUID", [&] {
        // The key is first sought with its semicolon, so that a longer key ending in UID is not
        // taken for it. The bare form is for a connect string that begins with UID.
        QString key = QStringLiteral(";UID=");
        qsizetype at = connectString.indexOf(key);
        if (at < 0) {
            key = QStringLiteral("UID=");
            at = connectString.indexOf(key);
        }
        if (at < 0)
            return;
        // The name runs up to ";PWD="; without that key behind it, uid is left alone.
        const qsizetype end = connectString.indexOf(QLatin1String(";PWD="), at);
        if (end < 0 || connectString.size() <= at + key.size())
            return;
        QString name = connectString.mid(at + key.size(), end - at - key.size());
        // One pair of enclosing quotes is removed, so "ab" in quotes gives ab; a bare pair of
        // quotes with nothing between stays.
        if (name.size() > 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        uid = name;
    });
}

namespace {

void readField(const QString& connectString, const QString& key, const QString& endMarker, QString& field)
{
    const qsizetype at = connectString.indexOf(key);
    if (at < 0 || connectString.size() <= at + key.size())
        return;
    // The search starts behind the key, since the key itself begins with a semicolon, which is
    // also the end marker for the server node.
    const qsizetype end = connectString.indexOf(endMarker, at + key.size());
    if (end < 0)
        return;
    field = connectString.mid(at + key.size(), end - at - key.size());
}

}  // namespace

void getServerDB(const QString& connectString, QString& dataBase)
{
    // The value ends only at ";SERVERNODE=", so that key has to come later in the string, and
    // anything between the two would be part of the name.
    guarded("Common", "getServerDB",
            [&] { readField(connectString, QStringLiteral(";SERVERDB="), QStringLiteral(";SERVERNODE="), dataBase); });
}

void getServerNode(const QString& connectString, QString& dbServer)
{
    // A semicolon must close the value: a node name that ends the string leaves dbServer
    // unchanged.
    guarded("Common", "getServerNode",
            [&] { readField(connectString, QStringLiteral(";SERVERNODE="), QStringLiteral(";"), dbServer); });
}

}  // namespace TessaryDBL
