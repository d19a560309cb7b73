#include "dblayer/connections.h"

#include "dblayer/column.h"
#include "dblayer/common.h"
#include "dblayer/connection.h"
#include "dblayer/error.h"
#include "dblayer/poollogin.h"
#include "dblayer/reporter.h"
#include "dblayer/result.h"
#include "dblayer/strings.h"
#include "platform/gantrix/gantrix.h"
#include "platform/odbcdriver/odbcdriver.h"
#include "util/functions.h"
#include "util/prompt.h"

#include <chrono>

namespace TessaryDBL {

namespace {

using Util = TessaryUtil::Functions;
constexpr const char* source = "Connections";
constexpr int textBufferSize = 30000;

QString readBack(uint8_t (*reader)(int32_t, char*, int32_t), std::int32_t dbc)
{
    QByteArray buffer(textBufferSize + 1, '\0');
    reader(dbc, buffer.data(), textBufferSize);
    return Util::getStringFromUtf8(buffer);
}

QString withoutEnclosingQuotes(const QString& text)
{
    if (text.size() > 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

// A diagnostic text field of a connection handle, or nullopt when the driver
// gives none.
std::optional<QString> diagnosticText(SQLHDBC hDbc, SQLSMALLINT field)
{
    std::vector<SQLWCHAR> buffer(7501, 0);
    SQLSMALLINT length = 0;
    const SQLRETURN rc = OdbcDriver::SQLGetDiagFieldW(SQL_HANDLE_DBC, hDbc, 0, field, buffer.data(), 15000, &length);
    if (rc != SQL_SUCCESS)
        return std::nullopt;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()), qBound(0, length / 2, 7500));
}

// What the first connection asks about the database and the user.

// Does DOMAIN.COLUMNS list a SCHEMA column of itself? Asked of the system
// catalog by key: the view would read every relation first.
constexpr char schemaColumnQuery[] =
    "select n.nspname from pg_catalog.pg_attribute a "
    "join pg_catalog.pg_class c on c.oid = a.attrelid "
    "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
    "where a.attrelid = to_regclass('domain.columns') and a.attnum > 0 "
    "and not a.attisdropped and lower(a.attname::text) = 'schema' "
    "and has_table_privilege(a.attrelid, 'SELECT')";
constexpr char kernelQuery[] = "select KERNEL from DOMAIN.VERSIONS";
// The user's row of DOMAIN.USERS (GROUPNAME, CONNECTMODE, USERMODE), asked of
// the system catalog by key: a new server session plans the view, several
// views deep, for milliseconds before its first connection is ready. Every
// row the view has for the user carries these three values: the alphabetically
// first group the user is a direct member of ('' for none), SINGLE for a user
// in DOMAIN.EXCLUSIVE_USERS, and the mode its attributes give.
constexpr char userQuery[] =
    "select coalesce((select min(g.rolname::text) from pg_catalog.pg_auth_members m "
    "join pg_catalog.pg_roles g on g.oid = m.roleid where m.member = r.oid and g.rolname !~ '^pg_'), '') "
    "as groupname, "
    "case when exists (select 1 from domain.exclusive_users e where e.username = r.rolname) "
    "then 'SINGLE' else 'MULTIPLE' end as connectmode, "
    "case when r.rolsuper then 'SYSDBA' when r.rolcreaterole then 'DBA' when r.rolcreatedb then 'RESOURCE' "
    "else 'STANDARD' end as usermode "
    "from pg_catalog.pg_roles r where r.rolname = current_user";
// The CONNECTMODE of a user who may hold more than one connection.
constexpr char multipleConnect[] = "MULTIPLE";

// The user's CONNECTMODE alone, the first question a connect ahead asks: it
// reads one small table, a fifth of the user's row on a new server session,
// and the connections that wait for it open that much sooner.
constexpr char connectModeQuery[] =
    "select case when exists (select 1 from domain.exclusive_users e where e.username = current_user) "
    "then 'SINGLE' else 'MULTIPLE' end as connectmode";

// Whether the connect mode, read ahead, lets the user hold more than one
// connection.
bool allowsFurtherConnections(const OdbcDriver::QueryRows& rows)
{
    return !rows.rows.isEmpty() && rows.rows.first().value(0) == QLatin1String(multipleConnect);
}

// The first row of a catalog query, or nullopt.
std::optional<QStringList> firstRow(const std::shared_ptr<Connection>& connection, const QString& query)
{
    Result result;
    result.setConnection(connection);
    if (!result.openResult(query, Internal))
        return std::nullopt;
    std::optional<QStringList> row;
    if (!result.noRows() && result.fetch() && !result.noRows() && result.getData()) {
        QStringList values;
        for (const auto& column : result.columns())
            values.append(column->colValue());
        row = values;
    }
    result.closeResult();
    return row;
}

// The first row of one of the first connection's questions, as firstRow reads
// it: what its connect ahead read when it did, else asked now.
std::optional<QStringList> firstQuestion(const std::shared_ptr<Connection>& connection, const char* query)
{
    const QString text = QString::fromLatin1(query);
    const auto answer = connection->takeAnswerAhead(text);
    if (!answer)
        return firstRow(connection, text);
    if (answer->rows.isEmpty())
        return std::nullopt;
    QStringList values;
    for (const std::optional<QString>& value : answer->rows.first())
        values.append(value.value_or(Result::defaultNullText));
    return values;
}

// Sets the attributes a connection in these modes is opened with.
bool setConnectAttributes(std::int32_t dbc, int isoLevel, int sqlMode, int autoCommit, std::int32_t timeout,
                          bool firstConnection)
{
    using namespace Gantrix;
    if (!brivanewa_DBCSetAttr(dbc, AttrAutoCommit, autoCommit) || !brivanewa_DBCSetAttr(dbc, AttrTimeout, timeout))
        return false;
    // The first connection learns the driver's isolation and SQL mode.
    if (firstConnection)
        return sqlMode != Oracle || brivanewa_DBCSetAttr(dbc, AttrSqlMode, Oracle);
    return brivanewa_DBCSetAttr(dbc, AttrSqlMode, sqlMode) && brivanewa_DBCSetAttr(dbc, AttrIsolation, isoLevel);
}

bool isReadableNumber(const QString& text, short& value)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (ok)
        value = short(number);
    return ok;
}

}  // namespace

Connections::Connections()
{
    installPoolLoginQuestion();
}

Connections::~Connections() = default;

void Connections::setPoolingMode(int mode)
{
    guarded(source, "P_Let poolingMode", [&] {
        poolingMode_ = mode;
        if (poolHandle_ == 0)
            poolHandle_ = Gantrix::brivanewa_CreateDBCPool(-1);
    });
}

void Connections::setStatusVerbose(bool verbose)
{
    guarded(source, "P_Let statusVerbose", [&] {
        for (const auto& connection : openConnections_)
            connection->setStatusVerbose(verbose);
        statusVerbose_ = verbose;
    });
}

bool Connections::getConnection(int emIsoLevel, int emSQLMode, int emAutoCommit,
                                std::shared_ptr<Connection>& oConnection)
{
    return openConnection(emIsoLevel, emSQLMode, emAutoCommit, oConnection, false);
}

bool Connections::getConnectionOpenedAhead(int emIsoLevel, int emSQLMode, int emAutoCommit,
                                           std::shared_ptr<Connection>& oConnection)
{
    return openConnection(emIsoLevel, emSQLMode, emAutoCommit, oConnection, true);
}

bool Connections::openConnection(int emIsoLevel, int emSQLMode, int emAutoCommit,
                                 std::shared_ptr<Connection>& oConnection, bool windowAhead)
{
    oConnection = std::make_shared<Connection>();
    std::shared_ptr<Connection> connection = oConnection;
    return guarded(
        source, "getConnection",
        [&] {
            connection->setIsoLevel(emIsoLevel);
            connection->setSqlMode(emSQLMode);
            connection->setAutoCommit(emAutoCommit);
            if (!protWindow_)
                throw TessaryUtil::RuntimeError(TessaryUtil::ObjectRequired, QStringLiteral("Object required"));
            protWindow_->setVisible(true);
            connection->setProtWindow(protWindow_);
            connection->setStatusVerbose(statusVerbose_);
            if (pwd_.isEmpty() && isConnected_)
                return false;

            int answer = getPoolConnection(emIsoLevel, emSQLMode, emAutoCommit, !isConnected_, connection, windowAhead);
            // A refused first login is asked again once (the pool asks for the
            // emptied password); a second refusal ends the attempt.
            if (answer == 0 && !isNIConnection_)
                answer = getPoolConnection(emIsoLevel, emSQLMode, emAutoCommit, !isConnected_, connection, windowAhead);
            if (answer == 1) {
                openConnections_.append(connection);
                isConnected_ = true;
                return true;
            }
            // A later window's connection opening ahead waited for this one.
            if (!isConnected_)
                laterAhead_.discard();
            if (answer == -1) {
                connection->error().setIsError(false);
                connection->error().setText(loadString(CancelPressedText));
            }
            return false;
        },
        false);
}

int Connections::getPoolConnection(int isoLevel, int sqlMode, int autoCommit, bool firstConnection,
                                   const std::shared_ptr<Connection>& shared, bool windowAhead)
{
    return guarded(
        source, "getPoolConnection",
        [&] {
            using namespace Gantrix;
            Connection& connection = *shared;
            if (poolHandle_ == 0) {
                TessaryUtil::messageBox(loadString(CannotCreatePoolText));
                return -1;
            }
            const ConnectValues values = connectValues(isoLevel, sqlMode, autoCommit, firstConnection);
            const auto ahead = firstConnection ? firstAhead_.take(values)
                               : windowAhead   ? laterAhead_.take(values)
                                               : ConnectAhead::Taken{};
            std::int32_t dbc = ahead.dbc;
            if (dbc == 0) {
                dbc = createDBC(isoLevel, sqlMode, autoCommit, firstConnection);
                if (dbc == 0)
                    return -1;
                if (const int connected = connectDBC(dbc, firstConnection); connected != 1)
                    return connected;
            } else if (!ahead.connected) {
                if (const int connected = connectFailed(dbc, firstConnection); connected != 1)
                    return connected;
            }
            auto refuse = [&] {
                showWAError(dbc);
                brivanewa_DestroyDBC(dbc);
                return -1;
            };
            SQLHDBC hDbc = brivanewa_DBCHandle(dbc);
            if (hDbc == SQL_NULL_HDBC || brivanewa_DBCEnv(dbc) == SQL_NULL_HENV)
                return refuse();

            if (!adoptDBC(connection, dbc, firstConnection))
                return refuse();
            if (readNIConnection(hDbc))
                connection.setIsNIConnection(isNIConnection_);

            connection.answersAhead_ = ahead.answers;
            if (firstConnection) {
                getDataBaseHasSchemaCatalog(shared);
                getKernelVersions(shared);
                getUnicodeInfo(connection);
                getUserInfo(shared);
            }
            connection.setUserGroup(userGroup_);
            connection.setUnicodeDatabase(unicodeDatabase_);
            connection.setDataBaseHasSchemaCatalog(dataBaseHasSchemaCatalog_);
            connection.setMajorKernelVersion(majorKernelVersion_);
            connection.setMinorKernelVersion(minorKernelVersion_);
            return 1;
        },
        -1);
}

void Connections::openAhead(int isoLevel, int sqlMode, int autoCommit, const QStringList& warmUp)
{
    guarded(source, "openAhead", [&] {
        if (poolHandle_ == 0 || uid_.isEmpty() || pwd_.isEmpty())
            return;
        const bool firstConnection = !isConnected_ && !firstAhead_.started();
        const ConnectValues values = connectValues(isoLevel, sqlMode, autoCommit, firstConnection);
        ConnectAhead& slot = firstConnection ? firstAhead_ : laterAhead_;
        if (slot.startedWith(values))
            return;
        // Quietly: whatever fails here is told by the getConnection that
        // takes it, or fails again there.
        const std::int32_t dbc = Gantrix::brivanewa_CreateDBC();
        if (dbc == 0)
            return;
        if (!setConnectAttributes(dbc, isoLevel, sqlMode, autoCommit, timeout_, firstConnection)) {
            Gantrix::brivanewa_DestroyDBC(dbc);
            return;
        }
        if (!firstConnection) {
            laterAhead_.start(values, dbc, warmUp, {}, furtherConnectionsAhead());
            return;
        }
        // The connect mode first: whether more connections may follow.
        const QStringList firstQuestions = {QString::fromLatin1(userQuery), QString::fromLatin1(schemaColumnQuery),
                                            QString::fromLatin1(kernelQuery)};
        firstAhead_.start(values, dbc, firstQuestions + warmUp,
                          {QString::fromLatin1(connectModeQuery), allowsFurtherConnections});
    });
}

std::shared_future<bool> Connections::firstLoginAhead() const
{
    return isConnected_ ? std::shared_future<bool>() : firstAhead_.outcome();
}

std::shared_future<bool> Connections::firstConnectionWarmAhead() const
{
    return isConnected_ ? std::shared_future<bool>() : firstAhead_.warm();
}

std::shared_future<bool> Connections::furtherConnectionsAhead() const
{
    return isConnected_ ? std::shared_future<bool>() : firstAhead_.answer();
}

bool Connections::windowConnectionLoggingIn() const
{
    const auto login = laterAhead_.outcome();
    return login.valid() && login.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

void Connections::discardAhead()
{
    guarded(source, "discardAhead", [&] { laterAhead_.discard(); });
}

ConnectValues Connections::connectValues(int isoLevel, int sqlMode, int autoCommit, bool firstConnection) const
{
    return {poolHandle_, firstConnection, firstConnection ? 0 : isoLevel, sqlMode, autoCommit, timeout_,
            poolingMode_, driver_, dbServer_, dataBase_, uid_, pwd_, traceFile_};
}

std::int32_t Connections::createDBC(int isoLevel, int sqlMode, int autoCommit, bool firstConnection)
{
    using namespace Gantrix;
    const std::int32_t dbc = brivanewa_CreateDBC();
    if (dbc == 0) {
        TessaryUtil::messageBox(loadString(CannotCreateHandleText));
        return 0;
    }
    if (setConnectAttributes(dbc, isoLevel, sqlMode, autoCommit, timeout_, firstConnection))
        return dbc;
    showWAError(dbc);
    brivanewa_DestroyDBC(dbc);
    return 0;
}

// Connects `dbc` through the pool: 1 when connected; else the handle is told
// and destroyed, and the answer is getPoolConnection's (0: the first
// connection's login was refused by the server, -1: any other failure).
int Connections::connectDBC(std::int32_t dbc, bool firstConnection)
{
    using namespace Gantrix;
    const QByteArray empty = Util::getUtf8FromString(QString());
    const QByteArray driver = Util::getUtf8FromString(driver_);
    const QByteArray server = Util::getUtf8FromString(dbServer_);
    const QByteArray database = Util::getUtf8FromString(dataBase_);
    const QByteArray user = Util::getUtf8FromString(uid_);
    const QByteArray password = Util::getUtf8FromString(pwd_);
    const QByteArray trace = Util::getUtf8FromString(traceFile_);
    const uint8_t connected =
        brivanewa_DBCConnect(poolHandle_, dbc, empty.constData(), driver.constData(), server.constData(),
                             database.constData(), user.constData(), password.constData(), trace.constData(),
                             1, hwnd_, poolingMode_);
    return connected == 1 ? 1 : connectFailed(dbc, firstConnection);
}

int Connections::connectFailed(std::int32_t dbc, bool firstConnection)
{
    using namespace Gantrix;
    const std::int32_t poolError = brivanewa_DBCGetErr(dbc);
    if (brivanewa_GetErrId(poolError) == 0)
        return 1;
    if (const std::int32_t native = brivanewa_GetNativeOdbcErr(poolError); native != 0) {
        showWAError(dbc);
        handleConnectError(brivanewa_DBCHandle(dbc), native);
        brivanewa_DestroyDBC(dbc);
        return firstConnection ? 0 : -1;
    }
    // A login the driver was never asked with (a server node or database
    // that cannot be passed) is told like a refusal; only a cancelled login
    // dialog ends silently.
    if (brivanewa_GetErrId(poolError) != ErrCancelled)
        showWAError(dbc);
    brivanewa_DestroyDBC(dbc);
    return -1;
}

// Takes the connected `dbc` into `connection` and reads back the login and
// the attributes the driver settled on; false when it cannot tell them. Only
// the session's first connection, opened in the driver's own modes, tells
// the driver's isolation level and SQL mode: a later one runs in the modes
// its window asked for.
bool Connections::adoptDBC(Connection& connection, std::int32_t dbc, bool firstConnection)
{
    using namespace Gantrix;
    connection.setWaDBCPool(poolHandle_);
    connection.setWaDBC(dbc);
    uid_ = withoutEnclosingQuotes(readBack(brivanewa_DBCGetUser, dbc));
    pwd_ = withoutEnclosingQuotes(readBack(brivanewa_DBCGetPassword, dbc));
    dataBase_ = readBack(brivanewa_DBCGetServerDb, dbc);
    dbServer_ = readBack(brivanewa_DBCGetServerNode, dbc);

    std::int32_t value = 0;
    if (!brivanewa_DBCGetAttr(dbc, AttrIsolation, &value)) {
        connection.forgetDBC();
        return false;
    }
    const std::int32_t isoLevel = value;
    if (!brivanewa_DBCGetAttr(dbc, AttrSqlMode, &value)) {
        connection.forgetDBC();
        return false;
    }
    if (firstConnection) {
        driverIsoLevel_ = isoLevel;
        driverSQLMode_ = value;
    }
    return true;
}

bool Connections::readNIConnection(void* hDbc)
{
    const auto answer = diagnosticText(static_cast<SQLHDBC>(hDbc), OdbcDriver::NIConnectionField);
    if (!answer)
        return false;
    isNIConnection_ = *answer == QLatin1String("Y");
    return true;
}

void Connections::showWAError(std::int32_t dbc)
{
    guarded(source, "showWAError", [&] {
        const std::int32_t poolError = Gantrix::brivanewa_DBCGetErr(dbc);
        if (Gantrix::brivanewa_GetErrId(poolError) == 0)
            return;
        QByteArray buffer(2049, '\0');
        Gantrix::brivanewa_CopyErrMsg(poolError, buffer.data(), 2048);
        TessaryUtil::messageBox(Util::getStringFromUtf8(buffer), TessaryUtil::PromptButtons::Ok,
                                TessaryUtil::PromptIcon::Critical);
    });
}

void Connections::handleConnectError(void* hDbc, std::int32_t nativeError)
{
    guarded(source, "handleConnectError", [&] {
        readNIConnection(hDbc);
        if (isNIConnection_)
            return;
        // Only a password the server refused is forgotten: a server that
        // could not be reached takes the same login once it is back.
        if (nativeError == OdbcDriver::NativeLoginRefused)
            pwd_.clear();
        if (const auto connectString = diagnosticText(static_cast<SQLHDBC>(hDbc), OdbcDriver::ConnectStringField)) {
            getUID(*connectString, uid_);
            getServerDB(*connectString, dataBase_);
            getServerNode(*connectString, dbServer_);
        }
    });
}

void Connections::getDataBaseHasSchemaCatalog(const std::shared_ptr<Connection>& connection)
{
    guarded(source, "getDataBaseHasSchemaCatalog", [&] {
        dataBaseHasSchemaCatalog_ = false;
        const auto row = firstQuestion(connection, schemaColumnQuery);
        if (row && !row->isEmpty() && row->first() != Result::defaultNullText && !row->first().isEmpty())
            dataBaseHasSchemaCatalog_ = true;
    });
}

void Connections::getKernelVersions(const std::shared_ptr<Connection>& connection)
{
    guarded(source, "getKernelVersions", [&] {
        majorKernelVersion_ = -1;
        minorKernelVersion_ = -1;
        const auto row = firstQuestion(connection, kernelQuery);
        if (!row || row->isEmpty())
            return;
        const QString text = row->first().toUpper();
        if (text == Result::defaultNullText || text.isEmpty())
            return;
        qsizetype keywordAt = text.indexOf(QLatin1String("KERNEL"));
        qsizetype keywordLength = 6;
        if (keywordAt < 0) {
            keywordAt = text.indexOf(QLatin1String("KNL"));
            keywordLength = 3;
        }
        if (keywordAt < 0)
            return;
        // Positions below count from 1, as the kernel text is read.
        const qsizetype dot = text.indexOf(QLatin1Char('.'), keywordAt) + 1;
        if (dot <= keywordLength)
            return;
        const qsizetype blank = text.lastIndexOf(QLatin1Char(' '), dot - 1) + 1;
        if (blank <= keywordLength || blank >= dot)
            return;
        isReadableNumber(text.mid(blank, dot - blank - 1), majorKernelVersion_);
        const qsizetype nextDot = text.indexOf(QLatin1Char('.'), dot) + 1;
        if (nextDot > 0)
            isReadableNumber(text.mid(dot, nextDot - dot - 1), minorKernelVersion_);
    });
}

void Connections::getUnicodeInfo(Connection& connection)
{
    guarded(source, "getUnicodeInfo", [&] {
        unicodeDatabase_ = false;
        SQLINTEGER value = 0;
        const SQLRETURN rc = OdbcDriver::SQLGetConnectAttrW(connection.hDbc(), OdbcDriver::UnicodeDatabaseAttr, &value,
                                                            SQL_IS_INTEGER, nullptr);
        if (rc == SQL_SUCCESS && value == 1)
            unicodeDatabase_ = true;
    });
}

void Connections::getUserInfo(const std::shared_ptr<Connection>& connection)
{
    guarded(source, "getUserInfo", [&] {
        isResourceUser_ = false;
        multipleConnect_ = true;
        userMode_ = umUnkown;
        userGroup_ = uid_;
        const auto row = firstQuestion(connection, userQuery);
        if (!row || row->size() < 3)
            return;
        const QString group = row->at(0);
        userGroup_ = group == Result::defaultNullText || group.isEmpty() ? uid_ : group;
        if (userGroup_.endsWith(u'"')) {
            userGroup_.chop(1);
            if (userGroup_.startsWith(u'"'))
                userGroup_.remove(0, 1);
        }
        if (row->at(1) != QLatin1String(multipleConnect))
            multipleConnect_ = false;
        const QString mode = row->at(2);
        if (mode == QLatin1String("STANDARD")) {
            userMode_ = umSTANDARD;
        } else if (mode == QLatin1String("RESOURCE")) {
            userMode_ = umRESOURCE;
            isResourceUser_ = true;
        } else if (mode == QLatin1String("DBA")) {
            userMode_ = umDBA;
            isResourceUser_ = true;
        } else if (mode == QLatin1String("SYSDBA")) {
            userMode_ = umSYSDBA;
            isResourceUser_ = true;
        } else if (mode == QLatin1String("ADMIN")) {
            userMode_ = umCOLDUSER;
        }
    });
}

bool Connections::disconnect()
{
    return guarded(
        source, "Disconnect",
        [&] {
            firstAhead_.discard();
            laterAhead_.discard();
            while (!openConnections_.isEmpty())
                openConnections_.takeFirst()->disconnect();
            if (poolHandle_ != 0) {
                Gantrix::brivanewa_DestroyDBCPool(poolHandle_);
                poolHandle_ = 0;
            }
            isConnected_ = false;
            return true;
        },
        false);
}

bool Connections::reconnect()
{
    return guarded(
        source, "Reconnect",
        [&] {
            bool result = true;
            firstAhead_.discard();
            laterAhead_.discard();
            for (const auto& connection : openConnections_)
                connection->disconnect();
            if (poolHandle_ != 0) {
                Gantrix::brivanewa_DestroyDBCPool(poolHandle_);
                poolHandle_ = Gantrix::brivanewa_CreateDBCPool(-1);
            }
            for (const auto& connection : openConnections_) {
                if (getPoolConnection(connection->isoLevel(), connection->sqlMode(), connection->autoCommit(), false,
                                      connection)
                    == -1)
                    result = false;
            }
            return result;
        },
        false);
}

}  // namespace TessaryDBL
