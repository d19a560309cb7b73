// Temporary forwarding skeleton.
#include "platform/odbcdriver/odbcdriver.h"

namespace OdbcDriver {

SQLINTEGER nativeErrorForState(const QString&) { return -1; }
void setReportNIConnection(bool) {}

SQLRETURN SQLAllocHandle(SQLSMALLINT handleType, SQLHANDLE inputHandle, SQLHANDLE* outputHandle)
{
    return ::SQLAllocHandle(handleType, inputHandle, outputHandle);
}

SQLRETURN SQLFreeHandle(SQLSMALLINT handleType, SQLHANDLE handle)
{
    return ::SQLFreeHandle(handleType, handle);
}

SQLRETURN SQLAllocStmt(SQLHDBC connection, SQLHSTMT* statement)
{
    return ::SQLAllocStmt(connection, statement);
}

SQLRETURN SQLSetEnvAttr(SQLHENV environment, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    return ::SQLSetEnvAttr(environment, attribute, value, length);
}

SQLRETURN SQLDriverConnectW(SQLHDBC connection, SQLHWND window, SQLWCHAR* inConnectionString,
                            SQLSMALLINT inLength, SQLWCHAR* outConnectionString, SQLSMALLINT outBufferLength,
                            SQLSMALLINT* outLength, SQLUSMALLINT driverCompletion)
{
    return ::SQLDriverConnectW(connection, window, inConnectionString, inLength, outConnectionString, outBufferLength, outLength, driverCompletion);
}

SQLRETURN SQLDisconnect(SQLHDBC connection)
{
    return ::SQLDisconnect(connection);
}

SQLRETURN SQLSetConnectAttrW(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    return ::SQLSetConnectAttrW(connection, attribute, value, length);
}

SQLRETURN SQLSetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    return ::SQLSetConnectAttr(connection, attribute, value, length);
}

SQLRETURN SQLGetConnectAttrW(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                             SQLINTEGER* length)
{
    return ::SQLGetConnectAttrW(connection, attribute, value, bufferLength, length);
}

SQLRETURN SQLGetConnectAttr(SQLHDBC connection, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                            SQLINTEGER* length)
{
    return ::SQLGetConnectAttr(connection, attribute, value, bufferLength, length);
}

SQLRETURN SQLEndTran(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT completionType)
{
    return ::SQLEndTran(handleType, handle, completionType);
}

SQLRETURN SQLGetInfoW(SQLHDBC connection, SQLUSMALLINT infoType, SQLPOINTER value, SQLSMALLINT bufferLength,
                      SQLSMALLINT* length)
{
    return ::SQLGetInfoW(connection, infoType, value, bufferLength, length);
}

SQLRETURN SQLSetStmtAttrW(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    return ::SQLSetStmtAttrW(statement, attribute, value, length);
}

SQLRETURN SQLSetStmtAttr(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length)
{
    return ::SQLSetStmtAttr(statement, attribute, value, length);
}

SQLRETURN SQLGetStmtAttrW(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                          SQLINTEGER* length)
{
    return ::SQLGetStmtAttrW(statement, attribute, value, bufferLength, length);
}

SQLRETURN SQLGetStmtAttr(SQLHSTMT statement, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER bufferLength,
                         SQLINTEGER* length)
{
    return ::SQLGetStmtAttr(statement, attribute, value, bufferLength, length);
}

SQLRETURN SQLGetStmtOption(SQLHSTMT statement, SQLUSMALLINT option, SQLPOINTER value)
{
    return ::SQLGetStmtOption(statement, option, value);
}

SQLRETURN SQLExecDirectW(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER length)
{
    return ::SQLExecDirectW(statement, text, length);
}

SQLRETURN SQLPrepareW(SQLHSTMT statement, SQLWCHAR* text, SQLINTEGER length)
{
    return ::SQLPrepareW(statement, text, length);
}

SQLRETURN SQLExecute(SQLHSTMT statement)
{
    return ::SQLExecute(statement);
}

SQLRETURN SQLParamData(SQLHSTMT statement, SQLPOINTER* value)
{
    return ::SQLParamData(statement, value);
}

SQLRETURN SQLPutData(SQLHSTMT statement, SQLPOINTER data, SQLLEN length)
{
    return ::SQLPutData(statement, data, length);
}

SQLRETURN SQLCancel(SQLHSTMT statement)
{
    return ::SQLCancel(statement);
}

SQLRETURN SQLFreeStmt(SQLHSTMT statement, SQLUSMALLINT option)
{
    return ::SQLFreeStmt(statement, option);
}

SQLRETURN SQLCloseCursor(SQLHSTMT statement)
{
    return ::SQLCloseCursor(statement);
}

SQLRETURN SQLMoreResults(SQLHSTMT statement)
{
    return ::SQLMoreResults(statement);
}

SQLRETURN SQLNumResultCols(SQLHSTMT statement, SQLSMALLINT* count)
{
    return ::SQLNumResultCols(statement, count);
}

SQLRETURN SQLDescribeColW(SQLHSTMT statement, SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT bufferLength,
                          SQLSMALLINT* nameLength, SQLSMALLINT* dataType, SQLULEN* columnSize,
                          SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    return ::SQLDescribeColW(statement, column, name, bufferLength, nameLength, dataType, columnSize, decimalDigits, nullable);
}

SQLRETURN SQLColAttributeW(SQLHSTMT statement, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                           SQLSMALLINT bufferLength, SQLSMALLINT* length, SQLLEN* number)
{
    return ::SQLColAttributeW(statement, column, field, text, bufferLength, length, number);
}

SQLRETURN SQLRowCount(SQLHSTMT statement, SQLLEN* count)
{
    return ::SQLRowCount(statement, count);
}

SQLRETURN SQLBindCol(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER value,
                     SQLLEN bufferLength, SQLLEN* indicator)
{
    return ::SQLBindCol(statement, column, cType, value, bufferLength, indicator);
}

SQLRETURN SQLFetch(SQLHSTMT statement)
{
    return ::SQLFetch(statement);
}

SQLRETURN SQLFetchScroll(SQLHSTMT statement, SQLSMALLINT orientation, SQLLEN offset)
{
    return ::SQLFetchScroll(statement, orientation, offset);
}

SQLRETURN SQLExtendedFetch(SQLHSTMT statement, SQLUSMALLINT orientation, SQLLEN offset, SQLULEN* rowCount,
                           SQLUSMALLINT* rowStatus)
{
    return ::SQLExtendedFetch(statement, orientation, offset, rowCount, rowStatus);
}

SQLRETURN SQLGetData(SQLHSTMT statement, SQLUSMALLINT column, SQLSMALLINT cType, SQLPOINTER value,
                     SQLLEN bufferLength, SQLLEN* indicator)
{
    return ::SQLGetData(statement, column, cType, value, bufferLength, indicator);
}

SQLRETURN SQLSetPos(SQLHSTMT statement, SQLSETPOSIROW row, SQLUSMALLINT operation, SQLUSMALLINT lockType)
{
    return ::SQLSetPos(statement, row, operation, lockType);
}

SQLRETURN SQLGetCursorNameW(SQLHSTMT statement, SQLWCHAR* name, SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    return ::SQLGetCursorNameW(statement, name, bufferLength, length);
}

SQLRETURN SQLSetCursorNameW(SQLHSTMT statement, SQLWCHAR* name, SQLSMALLINT length)
{
    return ::SQLSetCursorNameW(statement, name, length);
}

SQLRETURN SQLNumParams(SQLHSTMT statement, SQLSMALLINT* count)
{
    return ::SQLNumParams(statement, count);
}

SQLRETURN SQLDescribeParam(SQLHSTMT statement, SQLUSMALLINT parameter, SQLSMALLINT* dataType, SQLULEN* size,
                           SQLSMALLINT* decimalDigits, SQLSMALLINT* nullable)
{
    return ::SQLDescribeParam(statement, parameter, dataType, size, decimalDigits, nullable);
}

SQLRETURN SQLBindParameter(SQLHSTMT statement, SQLUSMALLINT parameter, SQLSMALLINT ioType, SQLSMALLINT cType,
                           SQLSMALLINT sqlType, SQLULEN columnSize, SQLSMALLINT decimalDigits, SQLPOINTER value,
                           SQLLEN bufferLength, SQLLEN* indicator)
{
    return ::SQLBindParameter(statement, parameter, ioType, cType, sqlType, columnSize, decimalDigits, value, bufferLength, indicator);
}

SQLRETURN SQLGetDiagRecW(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLWCHAR* state,
                         SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                         SQLSMALLINT* messageLength)
{
    return ::SQLGetDiagRecW(handleType, handle, record, state, nativeError, message, bufferLength, messageLength);
}

SQLRETURN SQLGetDiagFieldW(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                           SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    return ::SQLGetDiagFieldW(handleType, handle, record, field, value, bufferLength, length);
}

SQLRETURN SQLGetDiagField(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, SQLSMALLINT field,
                          SQLPOINTER value, SQLSMALLINT bufferLength, SQLSMALLINT* length)
{
    return ::SQLGetDiagField(handleType, handle, record, field, value, bufferLength, length);
}

SQLRETURN SQLErrorW(SQLHENV environment, SQLHDBC connection, SQLHSTMT statement, SQLWCHAR* state,
                    SQLINTEGER* nativeError, SQLWCHAR* message, SQLSMALLINT bufferLength,
                    SQLSMALLINT* messageLength)
{
    return ::SQLErrorW(environment, connection, statement, state, nativeError, message, bufferLength, messageLength);
}

}  // namespace OdbcDriver