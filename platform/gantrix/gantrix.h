#pragma once

// Gantrix: the connection pool of the database system.
//
// Pools, DBCs (one ODBC connection each, made through the driver layer of
// platform/odbcdriver), their attributes, connect and disconnect, and the
// error of a DBC's last operation. Handles of pools, DBCs and errors are
// positive numbers; 0 means none. Texts go in as NUL-terminated UTF-8 byte
// arrays and come back the same way.
//
// Connecting builds the driver's connect string for driver name
// "TESSARYODBC", server node "host[:port]", database, user and password; no
// value can add a keyword to it. When the user name or password is missing and
// prompting is allowed, the installed login question asks for them, and the
// user may give another server node and database there; a cancel ends the
// connect with an error that carries no native ODBC error. The password never
// appears in a message.

#include <sql.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace Gantrix {

// DBC attributes of brivanewa_DBCSetAttr / brivanewa_DBCGetAttr.
constexpr int32_t AttrAutoCommit = 102;
constexpr int32_t AttrIsolation = 108;
constexpr int32_t AttrSqlMode = 1002;
constexpr int32_t AttrTimeout = 1011;

// Pooling modes of brivanewa_DBCConnect.
constexpr int32_t WA_DBC_EXCL = 0;
constexpr int32_t WA_DBC_EXCL_AUTOCOMMIT_OFF = 1;
constexpr int32_t WA_DBC_SHARED = 2;

// Error ids of brivanewa_GetErrId (0 = no error).
constexpr int32_t ErrNone = 0;
constexpr int32_t ErrConnect = 1;          // the driver or the database refused the connect
constexpr int32_t ErrCancelled = 2;        // the user cancelled the login dialog
constexpr int32_t ErrInvalidHandle = 3;    // unknown pool or DBC
constexpr int32_t ErrAttribute = 4;        // attribute unknown or value refused
constexpr int32_t ErrNotConnected = 5;     // the operation needs a connected DBC
constexpr int32_t ErrInvalidArgument = 6;  // a connect value that cannot be passed safely

// Name of the login dialog in prompt recordings.
constexpr const char* LoginDialogName = "login";

// The login question of a connect that lacks the user name or password. It
// is asked without the pool's lock: events run while it is open, and the
// pool or the DBC may be gone when it returns. The workbench's database
// layer installs one that shows LoginDialog; with none installed such a
// connect ends as cancelled.
struct LoginQuestion {
    QString user, database, serverNode;
    intptr_t ownerWindow = 0;  // the window id given to brivanewa_DBCConnect
};
// The answer: the connect goes on with these values.
struct Login {
    QString user, password, database, serverNode;
};
// nullopt when the user cancels.
using AskLogin = std::function<std::optional<Login>(const LoginQuestion&)>;
// Installs `ask` and returns the one it replaces.
AskLogin installLoginQuestion(AskLogin ask);

// size: -1 = no limit. Returns the pool, 0 = none.
int32_t brivanewa_CreateDBCPool(int32_t size);
void brivanewa_DestroyDBCPool(int32_t pool);

// Returns the DBC, 0 = none.
int32_t brivanewa_CreateDBC();
void brivanewa_DestroyDBC(int32_t dbc);

// Non-zero = set (before connect the value is kept and applied at connect).
uint8_t brivanewa_DBCSetAttr(int32_t dbc, int32_t attribute, int32_t value);
// Non-zero = read; after connect the value in force (isolation and SQL mode
// report the driver's defaults 2 and 1 when none was set).
uint8_t brivanewa_DBCGetAttr(int32_t dbc, int32_t attribute, int32_t* value);

// Exactly 1 = connected. connectString: extra driver options ("KEY=value;..."
// of a fixed set, may be empty). prompt: 1 lets the pool ask for a missing
// user name or password (ownerWindow: the parent's window id, 0 = none).
uint8_t brivanewa_DBCConnect(int32_t pool, int32_t dbc, const char* connectString, const char* driver,
                             const char* serverNode, const char* serverDb, const char* user, const char* password,
                             const char* traceFile, int32_t prompt, intptr_t ownerWindow, int32_t poolingMode);
// Non-zero = disconnected.
uint8_t brivanewa_DBCDisconnect(int32_t pool, int32_t dbc);

// ODBC handles of a connected DBC; nullptr = none.
SQLHDBC brivanewa_DBCHandle(int32_t dbc);
SQLHENV brivanewa_DBCEnv(int32_t dbc);

// The error of the DBC's last operation (0 = unknown DBC).
int32_t brivanewa_DBCGetErr(int32_t dbc);
// Error id, 0 = no error.
int32_t brivanewa_GetErrId(int32_t error);
// The driver's native error of the failure; non-zero when the database or the
// driver refused (a cancelled login dialog gives 0).
int32_t brivanewa_GetNativeOdbcErr(int32_t error);
// Copies the message as NUL-terminated UTF-8: at most `length` bytes of text
// and a NUL, so `buffer` holds length + 1 bytes.
void brivanewa_CopyErrMsg(int32_t error, char* buffer, int32_t length);

// The values really used by the latest connect, as brivanewa_CopyErrMsg
// copies. Non-zero = copied.
uint8_t brivanewa_DBCGetUser(int32_t dbc, char* buffer, int32_t length);
uint8_t brivanewa_DBCGetPassword(int32_t dbc, char* buffer, int32_t length);
uint8_t brivanewa_DBCGetServerDb(int32_t dbc, char* buffer, int32_t length);
uint8_t brivanewa_DBCGetServerNode(int32_t dbc, char* buffer, int32_t length);

}  // namespace Gantrix
