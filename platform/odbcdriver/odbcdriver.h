#pragma once

// The database's ODBC driver as the workbench sees it.
//
// Every ODBC call of the database layer goes through these functions. They
// keep the ODBC names and signatures (wide variants, SQLWCHAR is UTF-16) and
// forward to unixODBC and the PostgreSQL driver behind it, adding what the
// workbench expects of its own database's driver:
//  - connection attributes SqlModeAttr (1002), TimeoutAttr (1011) and
//    UnicodeDatabaseAttr (1014, read only: 1 when the server encoding is UTF8)
//    and PendingChangesAttr (1015, read only: 1 when the open transaction has
//    written anything a commit would keep, asked of the server);
//    isolation level IsoVersionizing (16) runs as REPEATABLE READ and reads
//    back as 16;
//  - statement attributes ParameterDirectionAttr (1001), SqlModeAttr (1002)
//    and KeysetAttr (3002), accepted and kept; FetchAheadAttr (3003) and
//    BlockRowsAttr (3004, read only) for reading rowsets (see below);
//  - diagnostic fields ConnectStringField (1001) and NIConnectionField (1002)
//    on the connection handle;
//  - messages in the form "[Tessary][VEXNOR32 DLL][PostgreSQL] short
//    text;<native> POS(<n>) long text" (the prefix and the text alone for
//    native error 0), the server's text kept as it wrote it (see
//    messageform.h), native errors mapped from the SQL state (see
//    nativeErrorForState);
//  - asynchronous execution: with SQL_ATTR_ASYNC_ENABLE on, an execution runs
//    on a worker thread; repeating the call answers SQL_STILL_EXECUTING until
//    it ends, then its real return code. SQLCancel reaches the server while
//    the execution runs and changes nothing once it has ended (see
//    servercancel.h). While it runs, every other call on the same connection
//    answers SQL_ERROR with state HY010. A fetch that may have to ask the
//    server for rows (the next block in declare/fetch mode, any scrolling
//    fetch) runs the same way, but answers with its outcome at once when it
//    ends within a few milliseconds; a fetch served from the rows the driver
//    holds never leaves the calling thread;
//  - every statement text passes the SQL dialect layer (platform/sqldialect);
//  - an open result keeps all its rows when another statement on its
//    connection fails, and a result lost anyway fails its next fetch, as
//    does every fetch after a failed or cancelled one (see openresults.h);
//  - standard_conforming_strings stays on (see standardstrings.h).
//  - narrow character data (SQL_C_CHAR values and parameters, character
//    values read as bytes) is UTF-8, whatever locale the process runs in;
//  - dates and time stamps read as text read as the server writes them, or
//    as UnreadableText where no read of the driver's can give that (see
//    exacttexts.h).
//
// Handles are the driver manager's own handles; the layer keeps its state
// beside them. Diagnostics are always read through this layer
// (SQLGetDiagRecW, SQLGetDiagFieldW, SQLErrorW), never from unixODBC directly.

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QString>

namespace OdbcDriver {

// Driver-specific connection and statement attributes.
constexpr SQLINTEGER ParameterDirectionAttr = 1001;  // statement: SQLDescribeParam encodes the direction
constexpr SQLINTEGER SqlModeAttr = 1002;             // connection and statement: SQL mode 1..5
constexpr SQLINTEGER TimeoutAttr = 1011;             // connection: session timeout (kept)
constexpr SQLINTEGER UnicodeDatabaseAttr = 1014;     // connection, read only: 1 = unicode database
constexpr SQLINTEGER PendingChangesAttr = 1015;      // connection, read only: 1 = the open transaction wrote data
constexpr SQLINTEGER KeysetAttr = 3002;              // statement: keyset cursor asked for
// statement: 1 = an asynchronous fetch that asks the server answers
// SQL_STILL_EXECUTING as it starts, so that its caller reads what it holds
// while the rows arrive (and collects them by calling the fetch again);
// 0 (the default) = it keeps its caller a few milliseconds first.
constexpr SQLINTEGER FetchAheadAttr = 3003;
// statement, read only: the rows of each block in which the server sends the
// result (the connect string's Fetch in declare/fetch mode), counted from its
// first row; 0 when the result came whole with its execution. A block comes
// whole or fails whole, and a rowset that reaches into a failing block fails
// whole too, with the rows the driver held before it: a rowset that ends
// where a block ends loses none of them.
constexpr SQLINTEGER BlockRowsAttr = 3004;

// What a date or time stamp read as text reads as where the driver wrote a
// text that may stand for another value than the server holds (see
// exacttexts.h).
inline const QString UnreadableText = QStringLiteral("<unreadable>");

// Isolation level beyond the ODBC bits: versioning, run as REPEATABLE READ.
constexpr SQLUINTEGER IsoVersionizing = 16;

// Driver-specific diagnostic fields of a connection handle (record 0).
constexpr SQLSMALLINT ConnectStringField = 1001;  // ";UID=u;PWD=***;SERVERDB=d;SERVERNODE=h[:p];"
constexpr SQLSMALLINT NIConnectionField = 1002;   // "Y" or "N"

// Native error numbers the workbench relies on.
constexpr SQLINTEGER NativeCancelled = -102;
constexpr SQLINTEGER NativeConnectionLost = -708;
constexpr SQLINTEGER NativeLoginRefused = -28000;  // the server refused the login itself

// The native error reported for a PostgreSQL SQL state: -102 for a cancelled
// statement (57014), -708 for a lost connection (class 08, 57P01..57P03),
// -28000 for a login the server refused (class 28; a failed connect reports
// it only when the server answered, see SQLDriverConnectW), 0
// for success and warnings (class 00, 01) and otherwise a stable negative
// number derived from the state (see the implementation for the table).
SQLINTEGER nativeErrorForState(const QString& sqlState);

// A trace of the statements executed or prepared on every connection, one
// line each (time, connection, call, return code, text with passwords masked
// by SqlDialect::maskPasswords), appended to `path`; the file is made
// readable by the user only. False when it cannot be opened. A new trace
// replaces the one running.
bool startTrace(const QString& path);
void stopTrace();

// What diagnostic field 1002 answers for new connections ("N" unless a test
// switches it on).
void setReportNIConnection(bool on);

// --- Environment and handles -------------------------------------------------
SQLRETURN SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE inputHandle, SQLHANDLE* outputHandle);
SQLRETURN SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle);
SQLRETURN SQLAllocStmt(SQLHDBC connection, SQLHSTMT* statement);
SQLRETURN SQLSetEnvAttr(SQLHENV environment, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length);

// --- Connections ------------------------------------------------------------
// The connect string is psqlODBC's (DRIVER, SERVER, PORT, DATABASE, UID,
// PWD={...}, pqopt={...} and driver options). After connecting, the layer
// makes sure standard_conforming_strings is on (refusing the server
// otherwise), applies the isolation level and reads the server encoding. A
// failed connect reports the server's own state when the server refused the
// login (class 28, NativeLoginRefused), and 08001 when it was not reached.
SQLRETURN SQLDriverConnectW(SQLHDBC connection, SQLHWND window, SQLWCHAR* inConnectionString,
                            SQLSMALLINT inLength, SQLWCHAR* outConnectionString, SQLSMALLINT outBufferLength,
                            SQLSMALLINT* outLength, SQLUSMALLINT driverCompletion);
SQLRETURN SQLDisconnect(SQLHDBC connection);
SQLRETURN SQLSetConnectAttrW(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length);
SQLRETURN SQLSetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length);
SQLRETURN SQLGetConnectAttrW(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                             SQLINTEGER* length);
SQLRETURN SQLGetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                            SQLINTEGER* length);
SQLRETURN SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completionType);
SQLRETURN SQLGetInfoW(SQLHDBC connection, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                      SQLSMALLINT* length);

// --- Statements -------------------------------------------------------------
SQLRETURN SQLSetStmtAttrW(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length);
SQLRETURN SQLSetStmtAttr(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length);
SQLRETURN SQLGetStmtAttrW(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                          SQLINTEGER* length);
SQLRETURN SQLGetStmtAttr(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* length);
SQLRETURN SQLGetStmtOption(SQLHSTMT statement, SQLUSMALLINT option, SQLPOINTER value);
SQLRETURN SQLExecDirectW(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER length);
SQLRETURN SQLPrepareW(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER length);
SQLRETURN SQLExecute(SQLHSTMT statement);
SQLRETURN SQLParamData(SQLHSTMT statement, SQLPOINTER* value);
SQLRETURN SQLPutData(SQLHSTMT statement, SQLPOINTER data, SQLLEN length);
SQLRETURN SQLCancel(SQLHSTMT statement);
SQLRETURN SQLFreeStmt(SQLHSTMT statement, SQLUSMALLINT option);
SQLRETURN SQLCloseCursor(SQLHSTMT statement);
SQLRETURN SQLMoreResults(SQLHSTMT statement);
SQLRETURN SQLNumResultCols(SQLHSTMT statement, SQLSMALLINT* count);
SQLRETURN SQLDescribeColW(SQLHSTMT statement, SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                          SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                          SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable);
SQLRETURN SQLColAttributeW(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                           SQLSMALLINT bufferLength, SQLSMALLINT* length, SQLLEN* number);
SQLRETURN SQLRowCount(SQLHSTMT statement, SQLLEN* count);
SQLRETURN SQLBindCol(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER value,
                     SQLLEN bufferLength, SQLLEN* indicator);
SQLRETURN SQLFetch(SQLHSTMT statement);
SQLRETURN SQLFetchScroll(SQLHSTMT statement, SQLSMALLINT orientation, SQLLEN offset);
SQLRETURN SQLExtendedFetch(SQLHSTMT statement, SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                           SQLUSMALLINT* rowStatus);
SQLRETURN SQLGetData(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER value,
                     SQLLEN bufferLength, SQLLEN* indicator);
SQLRETURN SQLSetPos(SQLHSTMT statement, SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lockType);
SQLRETURN SQLGetCursorNameW(SQLHSTMT statement, SQLWCHAR* name, SQLSMALLINT bufferLength, SQLSMALLINT* length);
SQLRETURN SQLSetCursorNameW(SQLHSTMT statement, SQLWCHAR* name, SQLSMALLINT length);
SQLRETURN SQLNumParams(SQLHSTMT statement, SQLSMALLINT* count);
SQLRETURN SQLDescribeParam(SQLHSTMT statement, SQLUSMALLINT parameter, SQLSMALLINT* dataType, SQLULEN* size,
                           SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable);
SQLRETURN SQLBindParameter(SQLHSTMT statement, SQLUSMALLINT parameter, SQLSMALLINT ioType, SQLSMALLINT cType,
                           SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits, SQLPOINTER value,
                           SQLLEN bufferLength, SQLLEN* indicator);

// --- Diagnostics ------------------------------------------------------------
// Records of the handle's last call, rewritten as described above. SQLErrorW
// reads the records of the first non-null handle of statement, connection,
// environment (in that order) one after the other, as ODBC 2 does.
SQLRETURN SQLGetDiagRecW(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLWCHAR* state,
                         SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                         SQLSMALLINT* messageLength);
SQLRETURN SQLGetDiagFieldW(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                           SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* length);
SQLRETURN SQLGetDiagField(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                          SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* length);
SQLRETURN SQLErrorW(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, SQLWCHAR* state,
                    SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                    SQLSMALLINT* messageLength);

}  // namespace OdbcDriver
