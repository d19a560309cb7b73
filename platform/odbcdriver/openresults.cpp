/*
 * Tracks, for one connection, which statements hold open results and whether a pending implicit
 * transaction holds their cursors. One mutex guards the handle set, the connection and both
 * transaction flags: `opened` raises the implicit flag, and a successful `protect`, the last
 * `closed`, `clear` or `transactionEnded` lowers it. Lost cursors are found apart from that,
 * without the mutex: an atomic risk count is compared with the count stored in each
 * `ResultReading`, and `checkCursor` looks the cursor up in pg_cursors and stores the newer count.
 */
#include "platform/odbcdriver/openresults.h"

#include "platform/odbcdriver/internalquery.h"
#include "platform/sqldialect/sqltokens.h"

#include <sqlext.h>
#include <sqlucode.h>

namespace OdbcDriver {

namespace {

// The first word of a statement as the driver sees it: leading blanks
// skipped, nothing else.
QString firstWord(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace()) ++start;
    // Stops at the first non-letter, so "  select*" gives "SELECT", while "(SELECT 1)" or a
    // leading comment gives an empty word.
    qsizetype end = start;
    while (end < text.size() && text[end].isLetter()) ++end;
    return text.mid(start, end - start).toUpper();
}

bool autoCommitOn(SQLHDBC connection)
{
    // Preset to on, so a connection that cannot be asked counts as auto commit.
    SQLULEN autoCommit = SQL_AUTOCOMMIT_ON;
    ::SQLGetConnectAttrW(connection, SQL_ATTR_AUTOCOMMIT, &autoCommit, 0, nullptr);
    return autoCommit == SQL_AUTOCOMMIT_ON;
}

QString cursorName(SQLHSTMT statement)
{
    SQLWCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(::SQLGetCursorNameW(statement, name, 255, &length))) return {};
    // The reported length is that of the full name and may exceed the buffer when the name was
    // cut, hence the clamp.
    return fromWide(name, std::min<SQLSMALLINT>(length, 255));
}

DiagRecords lostResult(const QString& reason)
{
    return {makeRecord(QStringLiteral("24000"), QStringLiteral("The rest of the result is lost"),
                       QStringLiteral("The rest of the result is lost: ") + reason +
                           QStringLiteral(". Run the statement again to read it"))};
}

}  // namespace

bool OpenResults::readsThroughCursor(const QString& text)
{
    const QString word = firstWord(text);
    return word == QLatin1String("SELECT") || word == QLatin1String("WITH");
}

bool OpenResults::endsTransaction(const QString& text)
{
    const auto tokens = SqlDialect::TokenList::lex(text);
    // Text that does not lex or holds no token ends nothing.
    if (!tokens || tokens->size() == 0) return false;
    for (const auto word : {u"COMMIT", u"END", u"ROLLBACK", u"ABORT"})
        if (tokens->isWord(0, word)) return true;
    return false;
}

void OpenResults::setBlockRows(qint64 rows) { blockRows_.store(rows); }

void OpenResults::opened(SQLHDBC connection, SQLHSTMT statement, bool throughCursor)
{
    std::lock_guard lock(mutex_);
    // A set, so a statement opened again without a close still needs only one `closed`.
    open_.insert(statement);
    connection_ = connection;
    // Only raised here, never lowered: a result read without a cursor leaves a pending transaction
    // marked.
    if (throughCursor && blockRows_ > 0 && autoCommitOn(connection)) implicitTransaction_ = true;
}

void OpenResults::closed(SQLHSTMT statement)
{
    std::lock_guard lock(mutex_);
    open_.erase(statement);
    // While another result is open the flags must stay, as its cursor may still live in the
    // transaction.
    if (!open_.empty()) return;
    // The driver commits when it closes the last cursor, but not in a
    // transaction the layer began.
    if (ownTransaction_ && implicitTransaction_ && autoCommitOn(connection_))
        runInternal(connection_, QStringLiteral("COMMIT"));
    implicitTransaction_ = false;
    ownTransaction_ = false;
}

void OpenResults::clear()
{
    std::lock_guard lock(mutex_);
    open_.clear();
    implicitTransaction_ = false;
    ownTransaction_ = false;
}

bool OpenResults::protect(SQLHDBC connection, DiagRecords* errors)
{
    std::lock_guard lock(mutex_);
    if (!implicitTransaction_ || !autoCommitOn(connection)) return true;
    // The mutex stays held during this round trip and is not recursive, so nothing `runInternal`
    // reaches may call back into this object. On failure the flags stay set and the next call
    // tries again.
    if (!runInternal(connection, QStringLiteral("COMMIT"), errors)) return false;
    implicitTransaction_ = false;
    ownTransaction_ = false;
    return true;
}

bool OpenResults::protectOthers(SQLHDBC connection, SQLHSTMT statement, DiagRecords* errors)
{
    {
        std::lock_guard lock(mutex_);
        // With only `statement` open nothing else can be lost; with {A, B} open and A passed, the
        // commit is needed for B. The inner block releases the mutex before `protect` locks it
        // again and rechecks the flag.
        if (!implicitTransaction_ || (open_.size() == 1 && open_.count(statement) == 1)) return true;
    }
    return protect(connection, errors);
}

void OpenResults::beganTransaction()
{
    std::lock_guard lock(mutex_);
    ownTransaction_ = true;
}

void OpenResults::transactionEnded()
{
    std::lock_guard lock(mutex_);
    implicitTransaction_ = false;
    ownTransaction_ = false;
}

ResultReading OpenResults::reading(bool throughCursor) const
{
    // Starting from the current count makes only later risks trigger a check.
    return {throughCursor, 0, risks_.load(std::memory_order_relaxed)};
}

std::optional<DiagRecords> OpenResults::checkCursor(SQLHDBC connection, SQLHSTMT statement,
                                                    ResultReading& reading) const
{
    const QString name = cursorName(statement);
    if (name.isEmpty()) return std::nullopt;
    // Read before the query: a risk raised while it runs leaves `knownAlive` behind the count, so
    // the next fetch that needs rows asks again.
    const std::uint64_t risks = risks_.load(std::memory_order_relaxed);
    DiagRecords errors;
    const auto rows = queryInternal(
        connection, QStringLiteral("SELECT count(*) FROM pg_cursors WHERE name = ") + SqlDialect::quoteLiteral(name),
        &errors);
    if (!rows) return errors;
    if (!rows->rows.isEmpty() && rows->rows.first().value(0) != QStringLiteral("0")) {
        reading.knownAlive = risks;
        return std::nullopt;
    }
    return cursorLost();
}

std::optional<DiagRecords> OpenResults::lostAfterScroll(SQLHDBC connection, SQLHSTMT statement,
                                                        ResultReading& reading, bool broughtRow) const
{
    // Checked before `broughtRow`, since a row returned on a dead session cannot be relied on.
    if (connectionDead(connection))
        return DiagRecords{makeRecord(QStringLiteral("08S01"), QStringLiteral("The connection to the server was lost"),
                                      QStringLiteral("The connection to the server was lost while the result was "
                                                     "read; reconnect and run the statement again"))};
    if (broughtRow) return std::nullopt;
    return checkCursor(connection, statement, reading);
}

DiagRecords OpenResults::cursorLost()
{
    return lostResult(QStringLiteral("the transaction that held its cursor ended (a ROLLBACK or a failed statement)"));
}

DiagRecords OpenResults::failedBefore()
{
    return lostResult(QStringLiteral("a fetch of it failed or was cancelled"));
}

}  // namespace OdbcDriver
