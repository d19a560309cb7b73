/*
 * Holds the numeric codes by which the database layer names isolation levels, SQL modes, column
 * types, result modes and parameter directions, with no logic of its own.
 */
#pragma once

// Enumerations shared through the interface of the database access layer.
// Their values are fixed: they reach the driver and stored objects unchanged.

namespace TessaryDBL {

// Each level is a bit of its own, numbered like ODBC's transaction isolation masks, so the values
// are not consecutive.
enum isoLevel { UnCommitted = 1, Committed = 2, Repeatable = 4, Serializable = 8, Versionizing = 16 };

enum sqlMode { Internal = 1, DB2 = 2, Ansi = 3, Oracle = 4, TarnisQuadra = 5 };

enum autoCommit { AutoCommitOff = 0, AutoCommitOn = 1 };

enum UserMode { umUnkown = 0, umSTANDARD = 1, umRESOURCE = 2, umDBA = 3, umSYSDBA = 4, umCOLDUSER = 5 };

enum poolingMode { WA_DBC_EXCL = 0, WA_DBC_EXCL_AUTOCOMMIT_OFF = 1, WA_DBC_SHARED = 2 };

// These are ODBC's own SQL type codes, so a type the driver reports compares directly: 12 is
// SQL_VARCHAR, -4 is SQL_LONGVARBINARY.
enum odbcColumnType {
    odbcColTypeChar = 1,
    odbcColTypeNumeric = 2,
    odbcColTypeDecimal = 3,
    odbcColTypeInteger = 4,
    odbcColTypeSmallInt = 5,
    odbcColTypeFloat = 6,
    odbcColTypeReal = 7,
    odbcColTypeDouble = 8,
    odbcColTypeDate = 9,
    odbcColTypeTime = 10,
    odbcColTypeTimeStamp = 11,
    odbcColTypeVarChar = 12,
    odbcColTypeLongVarChar = -1,
    odbcColTypeBinary = -2,
    odbcColTypeVarBinary = -3,
    odbcColTypeLongVarBinary = -4,
    odbcColTypeBigInt = -5,
    odbcColTypeTinyInt = -6,
    odbcColTypeBit = -7,
    odbcColTypeWChar = -8,
    odbcColTypeWVarChar = -9,
    odbcColTypeWLongVarChar = -10,
};

// Numbered independently of odbcColumnType, so a code must not be carried over by value: 7 is an
// integer here but REAL there.
enum BrivaneColumnType {
    brivaneColTypeUnknown = 0,
    brivaneColTypeChar = 1,
    brivaneColTypeVarChar = 2,
    brivaneColTypeLong = 3,
    brivaneColTypeBoolean = 4,
    brivaneColTypeFixed = 5,
    brivaneColTypeFloat = 6,
    brivaneColTypeInt = 7,
    brivaneColTypeSmallInt = 8,
    brivaneColTypeDate = 9,
    brivaneColTypeTime = 10,
    brivaneColTypeTimeStamp = 11,
    brivaneColTypeLongFile = 12,
};

enum BrivaneColumnCodeType {
    brivaneColCodeTypeUnknown = 0,
    brivaneColCodeTypeASCII = 1,
    brivaneColCodeTypeBYTE = 2,
    brivaneColCodeTypeEBCDIC = 3,
    brivaneColCodeTypeUNICODE = 4,
};

enum brivaneTableType {
    brivaneTableTypeUnknown = 0,
    brivaneTableTypeResult = 1,
    brivaneTableTypeSystem = 2,
    brivaneTableTypeView = 3,
    brivaneTableTypeTable = 4,
};

enum brivaneResultMode { brivaneSimpleMode = 0, brivaneSimpleUpdateMode = 1, brivaneVirtualMode = 2 };

// Parameter::bindParameter casts these straight to ODBC's direction argument, which works because
// ptIn, ptInOut and ptOut equal SQL_PARAM_INPUT (1), SQL_PARAM_INPUT_OUTPUT (2) and
// SQL_PARAM_OUTPUT (4).
enum parameterType { ptUnknown = 0, ptIn = 1, ptInOut = 2, ptResultCol = 3, ptOut = 4, ptReturnValue = 5 };

}  // namespace TessaryDBL
