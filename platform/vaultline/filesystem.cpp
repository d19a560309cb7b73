/*
 * Carries out file system operations by calling functions in a database schema, and reports
 * failures as VaultError. An operation builds a SELECT on one server function, binds its arguments
 * to placeholders and hands both to call(), which connects when needed, repeats after a timeout
 * and translates other failures. connect() opens the session and applies its settings; open()
 * merely does this ahead of the first operation. The operations share that one session.
 */
#include "platform/vaultline/filesystem.h"

#include <QRegularExpression>

namespace PlatformVaultline {

namespace {

constexpr int timeoutAttempts = 3;

// Quoting keeps the schema name in upper case. The name passed in brings its argument list along,
// as in vlt_list(?).
QString function(const char* name)
{
    return QStringLiteral("\"SYSDBFILESYSTEM\".") + QLatin1String(name);
}

// The server functions fail with "VLT<id>: <text>".
VaultError statementError(const DbFailure& failure)
{
    static const QRegularExpression own(QStringLiteral("VLT(\\d+): ([^\\n]*)"));
    const auto match = own.match(failure.text);
    // Tested first, so a numbered error wins over the duplicate key check. The pattern is not
    // anchored, so text in front does not matter: "ERROR: VLT7: Name in use;" gives number 7 and
    // "Name in use".
    if (match.hasMatch()) {
        QString text = match.captured(2);
        if (text.endsWith(u';'))
            text.chop(1);
        return {VltErrorId(match.captured(1).toInt()), text};
    }
    if (failure.sqlState == u"23505" || failure.text.contains(u"duplicate key"))
        return {vltErrExists, QStringLiteral("The name is taken already.")};
    return {vltErrDatabase, failure.text};
}

// These characters could end or regroup an entry of the connection string. The password does not
// come through here, since connectString() puts it in braces instead.
void checkParameter(const QString& value, const char* what)
{
    if (value.contains(u';') || value.contains(u'{') || value.contains(u'}') || value.contains(QChar(0)))
        throw VaultError{vltErrBadArgument,
                         QStringLiteral("The %1 holds a character the connection cannot take.").arg(QLatin1String(what))};
}

}  // namespace

QString ConnectionParameters::connectString() const
{
    checkParameter(driver, "driver name");
    checkParameter(server, "server node");
    checkParameter(database, "database name");
    checkParameter(user, "user name");
    QString host = server;
    QString port;
    const qsizetype colon = server.lastIndexOf(u':');
    // Above 0 means that something stands before the colon. "db1:5433" splits into host and port,
    // while "db1:main" stays whole as the host.
    if (colon > 0) {
        bool numeric = false;
        server.mid(colon + 1).toUInt(&numeric);
        if (numeric) {
            host = server.left(colon);
            port = server.mid(colon + 1);
        }
    }
    // The driver takes braces around the password only; "}" inside is doubled.
    QString braced = password;
    braced.replace(QStringLiteral("}"), QStringLiteral("}}"));
    QString text = QStringLiteral("DRIVER={%1};SERVER=%2;").arg(driver.isEmpty() ? QStringLiteral("TESSARYODBC") : driver, host);
    if (!port.isEmpty())
        text += QStringLiteral("PORT=%1;").arg(port);
    // One arg() call with three values fills the places in a single pass, so a "%3" inside the
    // user name stays as typed; chained calls would put the password there.
    return text + QStringLiteral("DATABASE=%1;UID=%2;PWD={%3};ByteaAsLongVarBinary=1").arg(database, user, braced);
}

FileSystem::FileSystem(ConnectionParameters parameters) : parameters_(std::move(parameters)) {}

void FileSystem::open()
{
    connect();
}

void FileSystem::connect()
{
    DbFailure failure;
    if (!session_.connect(parameters_.connectString(), failure))
        throw VaultError{vltErrConnection, QStringLiteral("Cannot connect to the database: ") + failure.text};
    // One round trip: the settings take effect in order, before the root
    // is looked up, and the time limit from the next statement on.
    const QString setup = QStringLiteral("SELECT set_config('lock_timeout', '5s', false), "
                                         "set_config('statement_timeout', '60s', false), "
                                         "set_config('application_name', 'Tessary database file system', false), ")
                          + function("vlt_root()");
    std::vector<DbRow> rows;
    if (!session_.run(setup, {}, rows, failure)) {
        // Without this, call() would find a connected session and use it although its setup
        // failed; now the next call connects and sets up afresh.
        session_.disconnect();
        throw VaultError{vltErrConnection, QStringLiteral("The database has no usable file system: ") + failure.text};
    }
}

std::vector<DbRow> FileSystem::call(const QString& sql, const std::vector<DbParameter>& parameters)
{
    std::vector<DbRow> rows;
    for (int attempt = 1;; ++attempt) {
        // Checked on each attempt, so a dropped session comes back with its settings. An error
        // thrown by connect() leaves the loop without a retry.
        if (!session_.isConnected())
            connect();
        DbFailure failure;
        if (session_.run(sql, parameters, rows, failure))
            return rows;
        switch (failure.kind) {
        case DbFailure::Kind::Timeout:
            // Attempts 1 and 2 go round the for loop again and the third throws. If each runs to
            // the 60-second statement limit, the caller waits about three minutes.
            if (attempt < timeoutAttempts)
                continue;
            throw VaultError{vltErrTimeout,
                             QStringLiteral("The database file system did not answer in time; gave up after %1 attempts.")
                                 .arg(timeoutAttempts)};
        case DbFailure::Kind::ConnectionLost:
            // There is no second try here: the statement may have taken effect before the
            // connection broke, and repeating it could make a change twice.
            throw VaultError{vltErrConnection, QStringLiteral("The connection to the database was lost: ") + failure.text};
        case DbFailure::Kind::Statement:
            throw statementError(failure);
        }
    }
}

QStringList FileSystem::list(const VaultPath& folder)
{
    QStringList names;
    for (const DbRow& row : call(QStringLiteral("SELECT * FROM ") + function("vlt_list(?)"), {folder.text()}))
        names.append(row.at(0).toString());
    return names;
}

EntryInfo FileSystem::stat(const VaultPath& path)
{
    const auto rows = call(QStringLiteral("SELECT kind, size, link_target FROM ") + function("vlt_node(?)"), {path.text()});
    if (rows.size() != 1)
        throw VaultError{vltErrDatabase, QStringLiteral("The file system gave no entry for a path.")};
    // The values are taken by position, so this order must match the column list of the SELECT
    // above.
    return {VltKind(rows[0].at(0).toInt()), rows[0].at(1).toLongLong(), rows[0].at(2).toString()};
}

void FileSystem::makeFolder(const VaultPath& path)
{
    // The result is dropped, here and in the other changing calls that return nothing: coming back
    // without an exception is the sign of success.
    call(QStringLiteral("SELECT ") + function("vlt_mkdir(?)"), {path.text()});
}

void FileSystem::removeFolder(const VaultPath& path, bool recursive)
{
    // The flag travels as the number 0 or 1, and "? <> 0" makes it a boolean again on the server.
    call(QStringLiteral("SELECT ") + function("vlt_rmdir(?, ? <> 0)"), {path.text(), qint64(recursive)});
}

void FileSystem::rename(const VaultPath& oldPath, const VaultPath& newPath)
{
    call(QStringLiteral("SELECT ") + function("vlt_rename(?, ?)"), {oldPath.text(), newPath.text()});
}

void FileSystem::remove(const VaultPath& path)
{
    call(QStringLiteral("SELECT ") + function("vlt_delete(?)"), {path.text()});
}

void FileSystem::copy(const VaultPath& item, const VaultPath& folder)
{
    call(QStringLiteral("SELECT ") + function("vlt_copy(?, ?)"), {item.text(), folder.text()});
}

void FileSystem::move(const VaultPath& item, const VaultPath& folder)
{
    call(QStringLiteral("SELECT ") + function("vlt_move(?, ?)"), {item.text(), folder.text()});
}

void FileSystem::link(const VaultPath& target, const VaultPath& linkPath)
{
    call(QStringLiteral("SELECT ") + function("vlt_link(?, ?)"), {target.text(), linkPath.text()});
}

void FileSystem::checkNewFile(const VaultPath& path)
{
    // The selected folder id is not used; the call serves as a check whose only answer is the
    // exception thrown on failure.
    call(QStringLiteral("SELECT folder_id FROM ") + function("vlt_free_slot(?)"), {path.text()});
}

qint64 FileSystem::fileForWriting(const VaultPath& path)
{
    const auto rows = call(QStringLiteral("SELECT ") + function("vlt_open_write(?)"), {path.text()});
    // This number names the file for store(), which takes no path; storeNew() works from the path
    // instead.
    return rows.at(0).at(0).toLongLong();
}

QByteArray FileSystem::read(const VaultPath& path)
{
    const auto rows = call(QStringLiteral("SELECT ") + function("vlt_read(?)"), {path.text()});
    return rows.at(0).at(0).toByteArray();
}

void FileSystem::storeNew(const VaultPath& path, const QByteArray& content)
{
    call(QStringLiteral("SELECT ") + function("vlt_store_new(?, ?)"), {path.text(), content});
}

void FileSystem::store(qint64 fileId, const QByteArray& content)
{
    call(QStringLiteral("SELECT ") + function("vlt_store(?, ?)"), {fileId, content});
}

}  // namespace PlatformVaultline
